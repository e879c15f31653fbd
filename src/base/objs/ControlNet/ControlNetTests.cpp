/*
 * Builds small control networks from short texts, edits them through their public calls, and
 * compares the outcome with a second account of the same state: a Python script for the cube
 * graph, a vector of ids for the order of points, plain lists for the connections. The helpers
 * point() and fill() turn text into points, while table() and graph() turn a network back into
 * text, so whole states compare as strings. File tests write into a TempDir, read back, and
 * compare that text or the protobuf messages. A point passed to a successful AddPoint belongs to
 * the network from then on, whereas a refused one stays with the caller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QSignalSpy>
#include <google/protobuf/util/field_comparator.h>
#include <google/protobuf/util/message_differencer.h>
#include <QtGlobal>

#include "Angle.h"
#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlNetFixtures.h"
#include "ControlNetTargetRadii.h"
#include "ControlPoint.h"
#include "Displacement.h"
#include "Distance.h"
#include "Filename.h"
#include "iException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifLayer.h"
#include "OrvaTestSupport.h"
#include "RandomText.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"

// Qt's per-thread generator, which the island walk reseeds; the library is
// built with the Qt 5.15 deprecations hidden, so the two are declared here.
Q_CORE_EXPORT void qsrand(uint seed);
Q_CORE_EXPORT int qrand();

using namespace Orva;
using namespace OrvaTest;

namespace {
  /**
   * A point from a short text: "P1 S1 S2 -S3" is point P1 with measures on
   * S1, S2 and an ignored one on S3; a leading "-" on the id ignores the point.
   */
  ControlPoint *point(std::string const &text) {
    std::istringstream in(text);
    std::string id;
    in >> id;
    // For "-P2 S1 -S2" the first word is "-P2", so the flag is set and the point is built as P2.
    // An empty text is tolerated, because indexing an empty std::string at 0 gives the null
    // character; the point then has an empty id and no measures.
    bool ignored = id[0] == '-';
    ControlPoint *p = new ControlPoint(ignored ? id.substr(1) : id);
    for (std::string serial; in >> serial;) {
      ControlMeasure *m = new ControlMeasure;
      // The serial number goes in before Add. Once the point belongs to a network, changing the
      // serial number of one of its measures is refused with an error, so it cannot be filled in
      // later.
      m->SetCubeSerialNumber(serial[0] == '-' ? serial.substr(1) : serial);
      // The flag is also set before Add, so an ignored first measure is not picked as the
      // reference: "Q -S1 S2" ends up with S2 as its reference. Ignoring a measure after it became
      // the reference gives a different result, which the tests on references rely on.
      m->SetIgnored(serial[0] == '-');
      p->Add(m);
    }
    // The point is still outside a network here, so a later AddPoint meets it as an ignored point
    // from the start. The caller owns the returned point until a network or a smart pointer takes
    // it.
    p->SetIgnored(ignored);
    return p;
  }

  // Adds the points in the order of the vector, which is the order GetPointIds and GetPoint(int)
  // later report. An id that occurs twice, or that the network already holds, makes AddPoint
  // throw; the points before it stay added.
  void fill(ControlNet &net, std::vector<std::string> const &points) {
    for (std::string const &p : points) net.AddPoint(point(p));
  }

  //! The point/measure table of a network, one point per line, as point() reads it.
  std::string table(ControlNet const &net) {
    std::string text;
    // GetPointIds follows the order of adding, while getPoints() lists the points by id. Using the
    // former makes two tables differ when merely the order differs. For {"Z1 A B", "-M2 A C"} the
    // result is "Z1 A B", then "-M2 A C".
    for (QString const &id : net.GetPointIds()) {
      ControlPoint const *p = net.GetPoint(id);
      text += (p->IsIgnored() ? "-" : "") + p->GetId();
      for (ControlMeasure *m : p->getMeasures()) {
        text += std::string(" ") + (m->IsIgnored() ? "-" : "") + m->GetCubeSerialNumber();
      }
      text += "\n";
    }
    return text;
  }

  //! The graph as the network holds it, in the canonical form of the Python model.
  std::string graph(ControlNet &net) {
    // Reads the structure from the nodes rather than from the points, so that a comparison with
    // model(), which starts from the points, shows a graph that has fallen behind its points.
    std::string text;
    QList<QString> serials = net.GetCubeSerials();
    std::sort(serials.begin(), serials.end());
    for (QString const &serial : serials) {
      ControlCubeGraphNode *node = net.getGraphNode(serial);
      QStringList measures;
      // getMeasures includes the ignored measures, which stay attached to their node although they
      // link nothing. The Python side likewise files a measure under its cube before it looks at
      // the ignore flags.
      for (ControlMeasure *m : node->getMeasures()) measures << m->Parent()->GetId().ToQt();
      measures.sort();
      text += serial.toStdString() + " measures " + measures.join(",").toStdString() + "\n";
      // The neighbours are taken in the order the node gives them and are not sorted here, whereas
      // the model prints them sorted. A match therefore also shows that getAdjacentNodes gives
      // ascending serial numbers.
      QList<ControlCubeGraphNode *> adjacent = node->getAdjacentNodes();
      for (ControlCubeGraphNode *other : adjacent) {
        QStringList ids;
        // Recovers the points behind a link from the node's text. For neighbour Y the line "    Y
        // :  P1, P2" has the prefix "    Y :  ", and the rest splits into P1 and P2. A neighbour
        // without such a line keeps an empty id list, which the model does not produce, so the
        // comparison fails.
        for (QString const &line : node->connectionsToString().split("\n")) {
          QString prefix = "    " + other->getSerialNumber().ToQt() + " :  ";
          if (line.startsWith(prefix)) ids = line.mid(prefix.size()).split(", ");
        }
        ids.sort();
        text += "  " + other->getSerialNumber() + " " + ids.join(",").toStdString() + "\n";
      }
    }
    // The island walk uses random numbers, so neither the order of the islands nor that of the
    // cubes within one is compared here. Both are sorted away; the test of the graph analysis pins
    // the exact order instead.
    QStringList islands;
    for (QList<QString> island : net.GetSerialConnections()) {
      std::sort(island.begin(), island.end());
      islands << QStringList(island).join(",");
    }
    islands.sort();
    text += "islands " + islands.join(" ").toStdString() + "\n";
    text += "edges " + std::to_string(net.getEdgeCount()) + "\n";
    return text;
  }

  //! The same graph computed by a plain Python model from the point/measure table.
  std::string model(ControlNet const &net) {
    // Links come just from valid measures of valid points, but a cube with nothing else still gets
    // an empty entry, so it forms an island of its own. A link is stored in both directions: three
    // cubes sharing one valid point give 6 edges. The table is pasted into the script between
    // triple quotes and split at blanks, so the ids and serial numbers used with it have to be
    // plain words.
    return python(
        "table = '''" + table(net) + "'''\n"
        "points = []\n"
        "for line in table.splitlines():\n"
        "    words = line.split()\n"
        "    points.append((words[0].lstrip('-'), words[0].startswith('-'),\n"
        "                   [(w.lstrip('-'), w.startswith('-')) for w in words[1:]]))\n"
        "measures, links = {}, {}\n"
        "for pid, pign, ms in points:\n"
        "    for s, ign in ms:\n"
        "        measures.setdefault(s, []).append(pid)\n"
        "        links.setdefault(s, {})\n"
        "    valid = [s for s, ign in ms if not ign] if not pign else []\n"
        "    for a in valid:\n"
        "        for b in valid:\n"
        "            if a != b:\n"
        "                links[a].setdefault(b, set()).add(pid)\n"
        "out = []\n"
        "for s in sorted(measures):\n"
        "    out.append(s + ' measures ' + ','.join(sorted(measures[s])))\n"
        "    for b in sorted(links[s]):\n"
        "        out.append('  ' + b + ' ' + ','.join(sorted(links[s][b])))\n"
        "seen, islands = set(), []\n"
        "for s in sorted(measures):\n"
        "    if s in seen: continue\n"
        "    queue, comp = [s], []\n"
        "    seen.add(s)\n"
        "    while queue:\n"
        "        n = queue.pop(0); comp.append(n)\n"
        "        for b in sorted(links[n]):\n"
        "            if b not in seen: seen.add(b); queue.append(b)\n"
        "    islands.append(','.join(sorted(comp)))\n"
        "out.append('islands ' + ' '.join(sorted(islands)))\n"
        "out.append('edges ' + str(sum(len(v) for v in links.values())))\n"
        "print('\\n'.join(out))\n");
  }

  // Compares the graph with a model derived from the points of the same network. It proves that
  // the two agree, not that the points are the right ones: a change that did nothing at all would
  // pass. Tests that need to know the change happened check ids, counts or the table as well.
  void expectGraphMatchesModel(ControlNet &net, char const *step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(graph(net), model(net));
  }
}

TEST(ControlNet, EmptyNetworkAndHeader) {
  ControlNet net;
  EXPECT_EQ(net.GetNumPoints(), 0);
  EXPECT_EQ(net.GetNumValidPoints(), 0);
  EXPECT_EQ(net.GetNumMeasures(), 0);
  EXPECT_EQ(net.GetNumValidMeasures(), 0);
  EXPECT_EQ(net.GetNumIgnoredMeasures(), 0);
  EXPECT_EQ(net.GetNumEditLockPoints(), 0);
  // With no points to divide by, the average has to come out as plain 0 instead of a Null or a
  // not-a-number value.
  EXPECT_EQ(net.AverageResidual(), 0.0);
  EXPECT_EQ(net.GetMaximumResidual(), 0.0);
  EXPECT_TRUE(net.GetTargetRadii().isEmpty());
  // A fresh network already has a creation time. Nineteen characters is the length of a form such
  // as 2026-01-01T00:00:00: ten for the date, one for the T and eight for the time.
  EXPECT_EQ(net.CreatedDate().size(), 19u);
  EXPECT_TRUE(net.IsValid());
  EXPECT_TRUE(net.GetNodeConnections().isEmpty());
  EXPECT_EQ(net.getEdgeCount(), 0);
  EXPECT_EQ(net.CubeGraphToString(), "");
  EXPECT_EQ(net.CalcBWAndCE({}), qMakePair(0, 0));

  net.SetTarget("");
  // Setting a target leaves three entries in the list even where no radii are known; they are then
  // invalid distances. A network whose target was not set has an empty list, so size and validity
  // are separate questions.
  ASSERT_EQ(net.GetTargetRadii().size(), 3);
  for (Distance const &d : net.GetTargetRadii()) EXPECT_FALSE(d.Valid());
  net.SetTarget("Mars");
  QList<Distance> radii = net.GetTargetRadii();
  ASSERT_EQ(radii.size(), 3);
  // The order of the list is two equatorial radii and then the polar one. Mars is flattened at the
  // poles, so the first two agree and the third is smaller.
  EXPECT_EQ(radii[0].GetMeters(), radii[1].GetMeters());
  EXPECT_DOUBLE_EQ(radii[0].GetMeters(), 3396190.0);
  EXPECT_DOUBLE_EQ(radii[2].GetMeters(), 3376200.0);
  expectError([&] { net.SetTarget("Vulcan"); }, iException::IoError,
              "Could not convert target name [Vulcan] to NAIF code");
  // The failed call is not rolled back. The new name stays and the Mars radii are gone, so the
  // network does not pair the name of one body with the radii of another.
  EXPECT_EQ(net.GetTarget(), "Vulcan");
  EXPECT_TRUE(net.GetTargetRadii().isEmpty());
}

TEST(ControlNet, AddFindRenameDelete) {
  ControlNet net;
  // S3 occurs in P2 alone. Deleting that point further down must therefore remove the node of S3
  // as well, while S1 and S2 live on through P1 and P3.
  fill(net, {"P1 S1 S2", "P2 S2 S3", "P3 S1"});
  expectError([&] { net.AddPoint(nullptr); }, iException::ProgrammerError,
              "Null pointer passed to ControlNet::AddPoint!");
  ControlPoint *duplicate = point("P2 S9");
  expectError([&] { net.AddPoint(duplicate); }, iException::ProgrammerError,
              "ControlPoint must have unique Id");
  // AddPoint threw before taking the point, so the caller still owns it and has to delete it. The
  // checks below show that the refusal also came before the graph was touched: there is no node
  // for S9.
  delete duplicate;
  EXPECT_EQ(net.GetNumPoints(), 3);
  EXPECT_FALSE(net.GetCubeSerials().contains("S9"));

  struct Bad { char const *what; std::function<void()> run; iException::errType type;
               std::string message; };
  // Shares its id with a member of the network on purpose. Deletion by pointer must recognise that
  // this is another object, and its error gives the address as a signed decimal number instead of
  // the id.
  ControlPoint stranger("P1");
  // The rows are stored as callables and run later, one after the other, on the same network. That
  // works because a refused call changes nothing. The error types differ by call: looking up an
  // unknown id is a programmer error, whereas deleting a point that is not there is a user error.
  Bad const bad[] = {
    {"index", [&] { net.GetPoint(3); }, iException::ProgrammerError, "Index [3] out of range"},
    {"index-1", [&] { net[-1]; }, iException::ProgrammerError, "Index [-1] out of range"},
    {"delete index", [&] { net.DeletePoint(3); }, iException::ProgrammerError,
     "Index [3] out of range"},
    {"id", [&] { net.GetPoint(QString("P9")); }, iException::ProgrammerError,
     "The control network has no control points with an ID equal to [P9]"},
    {"delete id", [&] { net.DeletePoint(iString("P9")); }, iException::UserError,
     "point Id [P9] does not exist in the network"},
    {"delete stranger", [&] { net.DeletePoint(&stranger); }, iException::UserError,
     "point [" + std::to_string(reinterpret_cast<std::intptr_t>(&stranger)) +
     "] does not exist in the network"},
    {"rename to taken id", [&] { net.GetPoint(0)->SetId("P3"); }, iException::ProgrammerError,
     "ControlPoint must have unique Id"},
    {"cube", [&] { net.GetMeasuresInCube("S9"); }, iException::ProgrammerError,
     "Cube Serial Number [S9] not found in the network"},
    {"delete cube", [&] { net.DeleteMeasuresWithId("S9"); }, iException::ProgrammerError,
     "Cube Serial Number [S9] not found in the network"},
    {"node", [&] { net.getGraphNode("S9"); }, iException::ProgrammerError,
     "Serial Number [S9] does not exist in the network."},
    {"serial change", [&] { net.GetPoint(0)->GetMeasure(0)->SetCubeSerialNumber("S9"); },
     iException::ProgrammerError,
     "Cannot change the cube serial number of a measure of point [P1] while the point belongs "
     "to a control network"},
  };
  for (Bad const &b : bad) {
    SCOPED_TRACE(b.what);
    expectError(b.run, b.type, b.message);
  }
  EXPECT_EQ(net.GetPoint(0)->GetId(), "P1");
  EXPECT_EQ(net.GetPointIds(), (QList<QString>{"P1", "P2", "P3"}));

  // Renaming keeps the position; the old id is gone.
  EXPECT_EQ(net.GetPoint(1)->SetId("Q2"), 1);
  EXPECT_EQ(net.GetPointIds(), (QList<QString>{"P1", "Q2", "P3"}));
  EXPECT_TRUE(net.ContainsPoint("Q2"));
  EXPECT_FALSE(net.ContainsPoint("P2"));
  EXPECT_EQ(net[QString("Q2")], net[1]);
  // Renaming a point to the id it already has succeeds. The check for a taken id must not count
  // the point itself as the other holder.
  EXPECT_EQ(net.GetPoint(0)->SetId("P1"), 1);

  // Deleting: locked points stay, the others go, the order of the rest holds.
  net.GetPoint(0)->SetEditLock(true);
  // The result 2 tells that the edit lock kept the point, and 1 that it was deleted. No exception
  // is thrown for a locked point, so callers have to look at the result.
  EXPECT_EQ(net.DeletePoint(0), 2);
  EXPECT_EQ(net.DeletePoint(net.GetPoint(1)), 1);
  EXPECT_EQ(net.GetPointIds(), (QList<QString>{"P1", "P3"}));
  EXPECT_EQ(net.GetPoint(1)->GetId(), "P3");
  EXPECT_FALSE(net.GetCubeSerials().contains("S3"));
  // The same call threw in the table above. Now that P1 is locked it returns 1 instead, so the
  // lock is looked at before the rule that forbids changing serial numbers inside a network.
  EXPECT_EQ(net.GetPoint(0)->GetMeasure(0)->SetCubeSerialNumber("S9"), 1);  // locked reference
}

// Deleting points by index, id and object among adds and renames keeps the
// order of adding in GetPointIds, GetPoint(int), copies and written files,
// on a network large enough that deleted places are squeezed out on the way.
TEST(ControlNet, OrderHoldsThroughDeletionsAndAdds) {
  ControlNet net;
  std::vector<std::string> model;
  // Counts on through deletions and is not reset, so an id made from it does not come up twice.
  // P40 returns once below, but there it is written out by hand.
  int next = 0;
  auto add = [&] {
    std::string const id = "P" + std::to_string(next);
    // The two serial numbers come from separate ranges, S0 to S6 and S7 to S11, so a point cannot
    // get the same cube twice, which would be refused. For next = 8 they are S1 and S10.
    net.AddPoint(point(id + " S" + std::to_string(next % 7) + " S" + std::to_string(next % 5 + 7)));
    model.push_back(id);
    next++;
  };
  // Takes the network as a parameter because the same list also judges copies and networks read
  // from files. It compares three ways in: the id list, the index and the id, the last two of
  // which must give the same object. A failing ASSERT leaves this lambda, not the whole test.
  auto expectOrder = [&](ControlNet &n, std::string const &step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(n.GetNumPoints(), static_cast<int>(model.size()));
    QList<QString> const ids = n.GetPointIds();
    ASSERT_EQ(ids.size(), static_cast<int>(model.size()));
    for (int i = 0; i < static_cast<int>(model.size()); i++) {
      ASSERT_EQ(ids[i].toStdString(), model[i]) << i;
      ASSERT_EQ(n.GetPoint(i)->GetId(), model[i]) << i;
      ASSERT_EQ(n.GetPoint(i), n.GetPoint(QString::fromStdString(model[i]))) << i;
    }
    expectError([&] { n.GetPoint(n.GetNumPoints()); }, iException::ProgrammerError,
                "Index [" + std::to_string(n.GetNumPoints()) + "] out of range");
  };
  // The index counts the points that are left, not the places they were first put in, so the same
  // number is right for the network and for the vector.
  auto deleteAt = [&](int index) {
    EXPECT_EQ(net.DeletePoint(index), 1);
    model.erase(model.begin() + index);
  };
  for (int i = 0; i < 120; i++) add();
  expectOrder(net, "filled");

  deleteAt(0);
  expectOrder(net, "first");
  deleteAt(static_cast<int>(model.size()) - 1);
  expectOrder(net, "last");
  // P0 and P119 are gone by now, which leaves 118 points. Index 59 holds P60, so P40 and P7, which
  // are deleted by name next, are still there.
  deleteAt(static_cast<int>(model.size()) / 2);
  expectOrder(net, "middle");
  EXPECT_EQ(net.DeletePoint(iString("P40")), 1);
  model.erase(std::find(model.begin(), model.end(), "P40"));
  EXPECT_EQ(net.DeletePoint(net.GetPoint(QString("P7"))), 1);
  model.erase(std::find(model.begin(), model.end(), "P7"));
  expectOrder(net, "by id and object");

  // A deleted id added again goes to the end; a renamed point keeps its place.
  net.AddPoint(point("P40 S1 S2"));
  model.push_back("P40");
  // Index 10 is reached after deletions in front of it, so the rename has to find the right object
  // and also keep its place. The vector changes in place accordingly.
  EXPECT_EQ(net.GetPoint(10)->SetId("R10"), 1);
  model[10] = "R10";
  expectOrder(net, "add again and rename");

  // Every third point from the back, adding now and then: most places empty.
  for (int i = static_cast<int>(model.size()) - 1; i >= 0; i -= 3) {
    // Going from the back keeps the indexes still to come valid, since a deletion shifts just the
    // places behind it.
    deleteAt(i);
    if (i % 9 == 0) add();
  }
  expectOrder(net, "thinned");
  while (model.size() > 5) deleteAt(static_cast<int>(model.size()) % 4);
  expectOrder(net, "few left");
  for (int i = 0; i < 40; i++) add();
  deleteAt(2);
  expectOrder(net, "refilled");

  ControlNet copy(net);
  expectOrder(copy, "copy");
  // The target of the assignment starts with points of its own. X1 and X2 must be gone afterwards,
  // or the counts and positions no longer match.
  ControlNet assigned;
  fill(assigned, {"X1 S1", "X2 S2"});
  assigned = net;
  expectOrder(assigned, "assigned");

  TempDir dir;
  net.Write(dir.file("order.net"));
  ControlNet back(dir.file("order.net"));
  expectOrder(back, "written and read");

  while (!model.empty()) deleteAt(static_cast<int>(model.size()) / 2);
  // On an empty network the loop in expectOrder has nothing to compare, but it still checks that
  // asking for index 0 is refused.
  expectOrder(net, "emptied");
  // The first point after emptying has to land at index 0, whatever room the deleted ones left
  // behind in the table.
  add();
  expectOrder(net, "one after emptying");
}

// A point that a connection list holds already when it is added is not put
// in that list a second time; a fresh point goes in each of its lists once.
TEST(ControlNet, AddingAPointAlreadyInAConnectionKeepsItOnce) {
  ControlNet net;
  fill(net, {"P1 S1 S2 S3"});
  // The node pointers are kept across the AddPoint calls below. That holds because adding a point
  // to existing cubes extends their nodes and does not replace them.
  ControlCubeGraphNode *s1 = net.getGraphNode("S1");
  ControlCubeGraphNode *s2 = net.getGraphNode("S2");
  ControlPoint *q = point("Q S1 S2");
  // Puts Q into the connection between S1 and S2 before the network knows the point. AddPoint then
  // ties the same two cubes and must notice that Q is listed, in both directions, or the text
  // would read "P1, Q, Q".
  s1->addConnection(s2, q);
  net.AddPoint(q);
  EXPECT_EQ(s1->connectionsToString().toStdString(), "    S2 :  P1, Q\n    S3 :  P1");
  EXPECT_EQ(s2->connectionsToString().toStdString(), "    S1 :  P1, Q\n    S3 :  P1");

  ControlPoint *r = point("R S2 S3");
  s2->addConnection(net.getGraphNode("S3"), r);
  // Adds R and takes it out again. A removed point must not count as still listed: AddPoint has to
  // put R at the end of the list, once.
  s2->removeConnection(net.getGraphNode("S3"), r);
  net.AddPoint(r);
  EXPECT_EQ(s2->connectionsToString().toStdString(), "    S1 :  P1, Q\n    S3 :  P1, R");
  expectGraphMatchesModel(net, "after the adds");
}

TEST(ControlNet, CountersAndCubeQueries) {
  ControlNet net;
  // Seven measures in all. Four are valid: two on P1 and two on P3, since the ignored P2
  // contributes none. Two are ignored themselves, S3 on P1 and S2 on P2. S1 on P2 falls in neither
  // group, being a valid measure of an ignored point, so valid and ignored do not add up to the
  // total.
  fill(net, {"P1 S1 S2 -S3", "-P2 S1 -S2", "P3 S1 S3"});
  net.GetPoint(2)->SetEditLock(true);
  EXPECT_EQ(net.GetNumPoints(), 3);
  EXPECT_EQ(net.GetNumValidPoints(), 2);
  EXPECT_EQ(net.GetNumMeasures(), 7);
  EXPECT_EQ(net.GetNumValidMeasures(), 4);
  EXPECT_EQ(net.GetNumIgnoredMeasures(), 2);
  EXPECT_EQ(net.GetNumEditLockPoints(), 1);
  // Locking P3 shows up as one locked measure although it has two: the lock of a point extends to
  // its reference measure and not to the others.
  EXPECT_EQ(net.GetNumEditLockMeasures(), 1);
  EXPECT_EQ(net.GetMeasuresInCube("S1").size(), 3);

  net.GetPoint(0)->GetMeasure(0)->SetResidual(3, 4);
  net.GetPoint(0)->GetMeasure(1)->SetResidual(0, 1);
  // The residual of 30 and 40 has length 50 and sits on an ignored point. The maximum counts it,
  // while the average leaves that point out.
  net.GetPoint(1)->GetMeasure(0)->SetResidual(30, 40);
  EXPECT_EQ(net.GetMaximumResidual(), 50.0);
  // P1 averages 3, P3 has no residuals (Null) and still counts.
  EXPECT_EQ(net.AverageResidual(), (3.0 + Null) / 2);

  // The closest measure on a cube; the first of equal distances wins.
  for (int i = 0; i < 3; i++) {
    ControlMeasure *m = net.GetPoint(i)->GetMeasure(0);
    m->SetEditLock(false);
  }
  net.GetPoint(0)->GetMeasure(0)->SetCoordinate(10, 10);
  net.GetPoint(1)->GetMeasure(0)->SetCoordinate(20, 20);
  // P3 is still edit-locked from the counting above. Its lock comes off before its reference
  // measure is moved.
  net.GetPoint(2)->SetEditLock(false);
  net.GetPoint(2)->GetMeasure(0)->SetCoordinate(30, 10);
  // P2 at (20, 20) is nearest to (19, 19) and is found although it is ignored. From (20, 10) the
  // three measures at (10, 10), (20, 20) and (30, 10) are 10 pixels away alike, so the answer is
  // decided by order and P1 wins.
  EXPECT_EQ(net.FindClosest("S1", 19, 19)->GetId(), "P2");
  EXPECT_EQ(net.FindClosest("S1", 20, 10)->GetId(), "P1");
  expectError([&] { net.FindClosest("S9", 1, 1); }, iException::ProgrammerError,
              "serialNumber [S9] not found in ControlNet");
  // The search accepts distances below 99999999 pixels. A sample of 2e8 is farther than that from
  // the three measures, so nothing qualifies even though the cube exists; this is a different
  // error from the unknown cube above.
  expectError([&] { net.FindClosest("S1", 2e8, 0.5); }, iException::ProgrammerError,
              "No point found within 99999999.0pixels of sample/line [200000000.0, 0.5]");

  // Deleting a cube's measures keeps the locked ones.
  net.GetPoint(2)->GetMeasure(1)->SetEditLock(true);
  // S3 had two measures, the ignored one on P1 and the locked one on P3. One is left, so the node
  // of the cube stays. S2 has no locked measure and disappears from the graph altogether.
  net.DeleteMeasuresWithId("S3");
  EXPECT_EQ(net.GetMeasuresInCube("S3").size(), 1);
  net.DeleteMeasuresWithId("S2");
  EXPECT_FALSE(net.GetCubeSerials().contains("S2"));

  net.GetPoint(0)->GetMeasure(0)->SetRejected(true);
  net.GetPoint(0)->SetRejected(true);
  net.ClearNetfitRejected();
  EXPECT_FALSE(net.GetPoint(0)->IsRejected());
}

TEST(ControlNet, GraphFollowsEveryChange) {
  ControlNet net;
  // Covers the cases in which a node has no links: W has a single, ignored measure, V is measured
  // by one point alone, and P4 is ignored as a whole, so its Z and Y are not tied through it.
  fill(net, {"P1 X Y Z", "P2 X Y", "P3 Y -W", "-P4 Z Y", "P5 V"});
  expectGraphMatchesModel(net, "built");
  EXPECT_EQ(net.getGraphNode("X")->connectionsToString(), "    Y :  P1, P2\n    Z :  P1");
  EXPECT_TRUE(net.getGraphNode("W")->getAdjacentNodes().isEmpty());

  net.GetPoint(QString("P1"))->GetMeasure(iString("X"))->SetIgnored(true);
  expectGraphMatchesModel(net, "measure ignored");
  EXPECT_EQ(net.getGraphNode("X")->getMeasureCount(), 2);
  // Ignoring a measure does not take it off its node. X still counts two measures, of which one is
  // valid; the link to Z, which rested on P1, is gone, and the link to Y remains through P2.
  EXPECT_EQ(net.getGraphNode("X")->getValidMeasures().size(), 1);
  net.GetPoint(QString("P1"))->GetMeasure(iString("X"))->SetIgnored(false);
  expectGraphMatchesModel(net, "measure un-ignored");
  net.GetPoint(QString("P1"))->SetIgnored(true);
  expectGraphMatchesModel(net, "point ignored");
  net.GetPoint(QString("P1"))->SetIgnored(false);
  net.GetPoint(QString("P4"))->SetIgnored(false);
  expectGraphMatchesModel(net, "points un-ignored");

  ControlMeasure *added = new ControlMeasure;
  added->SetCubeSerialNumber("W");
  // The point is already in the network, so this Add has to reach the graph as well. W gains links
  // to X and Y, its first ones, since its other measure is ignored.
  net.GetPoint(QString("P2"))->Add(added);
  expectGraphMatchesModel(net, "measure added");
  net.GetPoint(QString("P3"))->Delete(iString("Y"));
  expectGraphMatchesModel(net, "measure deleted");
  // The connection lists name points by id, so a rename has to show there too, without any change
  // to the links themselves.
  net.GetPoint(QString("P2"))->SetId("P0");
  expectGraphMatchesModel(net, "renamed");
  net.DeletePoint(iString("P5"));
  EXPECT_FALSE(net.GetCubeSerials().contains("V"));
  expectGraphMatchesModel(net, "point deleted");
  // Takes measures from several points at once, among them the ignored P4. The points stay, with
  // fewer measures, and the links through Y must go in both directions.
  net.DeleteMeasuresWithId("Y");
  expectGraphMatchesModel(net, "cube deleted");
}

TEST(ControlNet, SignalTable) {
  ControlNet net;
  QSignalSpy spy(&net, &ControlNet::networkStructureModified);
  struct Step { char const *what; std::function<void()> run; int emits; };
  // The three points are given to the network by the first steps and used through these pointers
  // afterwards. They are valid until the steps that delete them, which is one reason why the order
  // of the table matters.
  ControlPoint *p = point("P X Y");
  ControlPoint *ignored = point("-I X Y");
  ControlPoint *locked = point("L X Y");
  // The steps build on one another and must run in this order: "add measure" puts Z at index 2,
  // which the next three steps ignore, ignore again and delete. The signal tells of changes to
  // valid structure. Repeating a flag, touching a locked point or changing measures that were
  // ignored already emits nothing. Adding an ignored point still emits once, while deleting it
  // does not.
  Step const steps[] = {
    {"add", [&] { net.AddPoint(p); }, 1},
    {"add ignored", [&] { net.AddPoint(ignored); }, 1},
    {"add locked", [&] { net.AddPoint(locked); locked->SetEditLock(true); }, 1},
    {"add measure", [&] { ControlMeasure *m = new ControlMeasure; m->SetCubeSerialNumber("Z");
                          p->Add(m); }, 1},
    {"ignore measure", [&] { p->GetMeasure(2)->SetIgnored(true); }, 1},
    {"ignore it again", [&] { p->GetMeasure(2)->SetIgnored(true); }, 0},
    {"delete ignored measure", [&] { p->Delete(2); }, 0},
    {"measure of ignored point", [&] { ignored->GetMeasure(0)->SetIgnored(true); }, 0},
    {"delete measure of ignored point", [&] { ignored->Delete(1); }, 0},
    {"ignore point", [&] { p->SetIgnored(true); }, 1},
    {"un-ignore point", [&] { p->SetIgnored(false); }, 1},
    {"ignore locked point", [&] { locked->SetIgnored(true); }, 0},
    {"rename", [&] { p->SetId("P2"); }, 0},
    {"copy", [&] { ControlNet copy(net); ControlNet other; other = net; }, 0},
    {"delete locked point", [&] { EXPECT_EQ(net.DeletePoint(iString("L")), 2); }, 0},
    {"delete ignored point", [&] { net.DeletePoint(iString("I")); }, 0},
    {"delete measure", [&] { p->Delete(1); }, 1},
    {"delete point", [&] { net.DeletePoint(iString("P2")); }, 1},
  };
  for (Step const &step : steps) {
    // Without this the count would include the signals of the earlier steps. The spy listens to
    // this one network, so work on copies is not counted either.
    spy.clear();
    step.run();
    EXPECT_EQ(spy.count(), step.emits) << step.what;
  }
}

TEST(ControlNet, GraphUpkeepErrors) {
  ControlNet net;
  fill(net, {"P X Y"});
  ControlMeasure orphan;
  orphan.SetCubeSerialNumber("X");
  // A point in no network, holding a measure on a cube this network lacks. It separates two
  // complaints: a measure with no point at all, and a measure whose point is unknown here.
  ControlPoint outside("Q");
  ControlMeasure *outsider = new ControlMeasure;
  outsider->SetCubeSerialNumber("Z");
  outside.Add(outsider);
  std::string const nullText = "NULL measure passed to ControlNet::AddControlCubeGraphNode!";
  std::string const orphanText =
      "Control measure with NULL parent passed to ControlNet::AddControlCubeGraphNode!";
  struct Case { std::function<void()> run; std::string message; };
  // Adding and un-ignoring look for the point first, so their error names Q. Ignoring goes by the
  // node of the cube and stumbles over the missing Z instead.
  Case const cases[] = {
    {[&] { net.measureAdded(nullptr); }, nullText},
    {[&] { net.measureIgnored(nullptr); }, nullText},
    {[&] { net.measureUnIgnored(nullptr); }, nullText},
    {[&] { net.measureAdded(&orphan); }, orphanText},
    {[&] { net.measureUnIgnored(&orphan); }, orphanText},
    {[&] { net.measureAdded(outsider); }, "ControlNet does not contain the point [Q]"},
    {[&] { net.measureUnIgnored(outsider); }, "ControlNet does not contain the point [Q]"},
    {[&] { net.measureIgnored(outsider); }, "Node does not exist for [Z]"},
  };
  for (Case const &c : cases) expectError(c.run, iException::ProgrammerError, c.message);
  // None of the refused calls may leave a node behind. A node made for Z before the point was
  // checked would show up here.
  EXPECT_EQ(net.GetCubeSerials(), (QList<QString>{"X", "Y"}));
}

TEST(ControlNet, CopyAndAssignment) {
  ControlNet source;
  source.SetNetworkId("Net");
  source.SetTarget("Mars");
  source.SetDescription("d");
  // The ids are out of alphabetical order, so order of adding and order by id can be told apart.
  // C, D and F have no links, being reached just through ignored measures or points, and a copy
  // that followed the valid ones alone would lose them.
  fill(source, {"Z1 A B", "-M2 A C", "A3 B -C", "-K4 D", "Q5 E -F"});
  std::string const points = table(source);
  std::string const nodes = graph(source);

  // A copy holds every point and measure, ignored ones included, in the
  // same order, with the whole graph, its connections included.
  ControlNet copy(source);
  EXPECT_EQ(copy.GetPointIds(), (QList<QString>{"Z1", "M2", "A3", "K4", "Q5"}));
  EXPECT_EQ(table(copy), points);
  EXPECT_EQ(graph(copy), nodes);
  EXPECT_EQ(copy.GetCubeSerials(), (QList<QString>{"A", "B", "C", "D", "E", "F"}));
  EXPECT_EQ(copy.getEdgeCount(), source.getEdgeCount());
  EXPECT_EQ(copy.GetMeasuresInCube("C").size(), 2);
  EXPECT_EQ(copy.GetNetworkId(), "Net");
  EXPECT_EQ(copy.GetTargetRadii().size(), 3);
  // Copied points must name the copy as their parent. With the source as parent, an edit of the
  // copy would update the wrong graph, and the pointer would dangle once the source is gone.
  for (ControlPoint *p : copy.getPoints()) EXPECT_EQ(p->Parent(), &copy);
  for (ControlCubeGraphNode *node : copy.GetCubeGraphNodes()) {
    for (ControlMeasure *m : node->getMeasures()) EXPECT_EQ(m->Parent()->Parent(), &copy);
  }

  // The copy's graph follows its own changes; the source keeps its own.
  EXPECT_EQ(copy.DeletePoint(iString("Z1")), 1);
  copy.GetPoint(QString("M2"))->SetIgnored(false);
  copy.DeleteMeasuresWithId("D");
  expectGraphMatchesModel(copy, "copy edited");
  EXPECT_EQ(graph(source), nodes);

  ControlNet assigned;
  fill(assigned, {"Old X Y"});
  assigned = source;
  EXPECT_EQ(assigned.GetPointIds(), source.GetPointIds());
  EXPECT_EQ(table(assigned), points);
  EXPECT_EQ(graph(assigned), nodes);
  for (int i = 0; i < assigned.GetNumPoints(); i++) EXPECT_NO_THROW(assigned.GetPoint(i));
  EXPECT_EQ(assigned.Description(), "d");
  assigned.GetPoint(QString("A3"))->SetIgnored(true);
  expectGraphMatchesModel(assigned, "assigned edited");
  EXPECT_EQ(source.getPoints().size(), 5);
  // getPoints lists by id, so A3 comes first, although Z1 was added first and heads GetPointIds.
  EXPECT_EQ(source.getPoints()[0]->GetId(), "A3");
}

// What a copy holds survives its save. A point whose measures were added out
// of serial-number order keeps its first measure as its implicit reference,
// but its copies (of the network, by assignment, or of the point assigned
// back to it) list the measures otherwise; a reference ignored after it was
// chosen, or kept by the edit lock, is not the one that reading the measures
// finds either. Each is written with its reference, in both forms, and reads
// back with the reference, the measure order and the locked measures it had.
TEST(ControlNet, CopiesKeepTheirReferenceThroughTheirFiles) {
  auto build = [](ControlNet &net) {
    net.SetNetworkId("N");
    net.SetTarget("");
    // Four ways to a reference that a reader would not choose by itself: P1 got S2 first, L2 keeps
    // S3 under its lock, the S1 of I3 is ignored after it became the reference, and E4 has S2 set
    // by hand.
    fill(net, {"P1 S2 S1", "L2 S3 S2 S1", "I3 S1 S2", "E4 S1 S2"});
    net.GetPoint(QString("L2"))->SetEditLock(true);
    net.GetPoint(QString("I3"))->GetMeasure(iString("S1"))->SetIgnored(true);
    net.GetPoint(QString("E4"))->SetRefMeasure(iString("S2"));
  };
  //! Per point: its measures in order, its reference and the locked measures.
  auto state = [](ControlNet const &net) {
    std::string text;
    for (QString const &id : net.GetPointIds()) {
      ControlPoint const *p = net.GetPoint(id);
      text += p->GetId() + ":";
      for (ControlMeasure *m : p->getMeasures()) {
        text += " " + m->GetCubeSerialNumber() + (m->IsEditLocked() ? "(locked)" : "");
      }
      text += " reference " + p->GetReferenceSN().toStdString() + "\n";
    }
    return text;
  };
  std::map<std::string, std::string> const references = {
    {"P1", "S2"}, {"L2", "S3"}, {"I3", "S1"}, {"E4", "S2"}};

  ControlNet source;
  build(source);
  ControlNet copy(source);
  ControlNet assigned;
  fill(assigned, {"Old X Y"});
  assigned = source;
  ControlNet selfAssigned;
  build(selfAssigned);
  // Assigns to a point a temporary copy of itself while it sits in the network. Id and reference
  // are to stay as they were, even though the measures are rebuilt.
  for (ControlPoint *p : selfAssigned.getPoints()) *p = ControlPoint(*p);
  ControlNet assignedFromCopy;
  build(assignedFromCopy);
  ControlNet copyOfCopy(copy);
  // The target already holds points with the same ids. They are replaced as a whole, so the equal
  // ids must not be taken for duplicates.
  assignedFromCopy = copyOfCopy;

  struct Variant { char const *name; ControlNet *net; };
  Variant const variants[] = {{"source", &source}, {"copy", &copy}, {"assigned", &assigned},
                              {"points assigned their copies", &selfAssigned},
                              {"assigned a copy of a copy", &assignedFromCopy}};
  TempDir dir;
  for (Variant const &v : variants) {
    SCOPED_TRACE(v.name);
    for (QString const &id : v.net->GetPointIds()) {
      EXPECT_EQ(v.net->GetPoint(id)->GetReferenceSN().toStdString(),
                references.at(id.toStdString())) << id.toStdString();
    }
    // The locked point's reference is locked, its other measures are not.
    ControlPoint *locked = v.net->GetPoint(QString("L2"));
    EXPECT_EQ(locked->GetNumLockedMeasures(), 1);
    EXPECT_TRUE(locked->GetMeasure(iString("S3"))->IsEditLocked());
    // The measure order may differ from one variant to the next, so the files are compared with
    // the state of the network they were written from and not with the source.
    std::string const held = state(*v.net);
    for (bool pvl : {false, true}) {
      SCOPED_TRACE(pvl ? "PVL" : "binary");
      std::string const file = dir.file(pvl ? "net.pvl" : "net.net");
      v.net->Write(file, pvl);
      ControlNet back(file);
      EXPECT_EQ(state(back), held);
      EXPECT_EQ(table(back), table(*v.net));
      // Written again, it reads back the same once more.
      back.Write(file, pvl);
      // A reference that survives one reading could still be lost at the next save, for example if
      // the reader kept it without marking it. Writing what was read and reading it again covers
      // that.
      EXPECT_EQ(state(ControlNet(file)), held);
    }
  }

  // A reference that reading finds by itself is still left implicit.
  ControlNet plain;
  plain.SetTarget("");
  // In both points the first measure that is not ignored is the reference: S1 for P, S2 for Q.
  // Reading arrives at the same choice, so no index needs to be stored.
  fill(plain, {"P S1 S2", "Q -S1 S2"});
  ControlPointFileEntryV0002 const first = plain.GetPoint(0)->ToFileEntry();
  ControlPointFileEntryV0002 const second = plain.GetPoint(1)->ToFileEntry();
  EXPECT_FALSE(first.has_referenceindex());
  EXPECT_FALSE(second.has_referenceindex());
  EXPECT_EQ(plain.GetPoint(1)->GetReferenceSN(), "S2");
}

TEST(ControlNet, PointAssignmentKeepsTheTablesAndTheGraph) {
  ControlNet net;
  fill(net, {"P1 X Y", "P2 Y Z", "P3 Z"});

  // A point assigned another point's contents is found under its new id,
  // at its old position.
  std::unique_ptr<ControlPoint> other(point("-Q X Z -W"));
  // The address is kept to show that assignment changes the contents of the point inside the
  // network and does not swap the object.
  ControlPoint *p2 = net.GetPoint(1);
  *p2 = *other;
  EXPECT_EQ(net.GetPointIds(), (QList<QString>{"P1", "Q", "P3"}));
  EXPECT_EQ(net.GetPoint(QString("Q")), p2);
  EXPECT_FALSE(net.ContainsPoint("P2"));
  EXPECT_TRUE(p2->IsIgnored());
  // The copied measures entered the graph as measures of an ignored point.
  expectGraphMatchesModel(net, "assigned an ignored point");
  // X and Z become linked now, while W stays alone because its measure is ignored by itself. This
  // shows that the assigned measures are known to the graph and not just to the point.
  p2->SetIgnored(false);
  expectGraphMatchesModel(net, "un-ignored");

  // An id held by another point of the network is refused; nothing changes.
  std::string const before = table(net);
  ControlPoint taken("P3");
  // The measure would become visible in P1 if the contents were replaced before the id is checked.
  // The comparison with the earlier table shows that the id comes first.
  taken.Add(new ControlMeasure);
  expectError([&] { *net.GetPoint(0) = taken; }, iException::ProgrammerError,
              "ControlPoint must have unique Id");
  EXPECT_EQ(table(net), before);
  expectGraphMatchesModel(net, "refused");

  // Assigning a point of the same id keeps its key.
  std::unique_ptr<ControlPoint> same(point("P1 V"));
  *net.GetPoint(0) = *same;
  // Just V is left. The measures on X and Y belonged to the old contents and have to leave the
  // graph with them.
  EXPECT_EQ(net.GetPoint(QString("P1"))->GetNumMeasures(), 1);
  EXPECT_EQ(net.GetPointIds(), (QList<QString>{"P1", "Q", "P3"}));
  expectGraphMatchesModel(net, "same id");
}

TEST(ControlNet, SetTargetReadsTheRadiiUnderTheLookupLock) {
  // The lookup lock, taken once to learn which mutex it is.
  std::recursive_mutex *lookupMutex = ControlNetTargetRadii::Lock().mutex();

  // A kernel reader that recognizes nothing and, while a kernel is loaded
  // on the thread of a SetTarget, asks from another thread whether that
  // lock is free.
  struct LockProbe : NaifLayer::KernelReader {
    // Static functions holding static variables, because a local class cannot have static data
    // members. They make the counters reachable from the probing thread, and atomics keep the
    // access from several threads defined.
    static std::atomic<bool> &probing() { static std::atomic<bool> on(false); return on; }
    static std::atomic<int> &freeSeen() { static std::atomic<int> n(0); return n; }
    static std::atomic<int> &heldSeen() { static std::atomic<int> n(0); return n; }
    static std::recursive_mutex *&mutex() { static std::recursive_mutex *m = nullptr; return m; }
    bool recognizes(std::string const &) const override {
      if (!probing()) return false;
      // The question must come from another thread. The mutex is recursive, so try_lock on the
      // thread that holds it would succeed and report the lock as free.
      std::thread probe([] {
        // try_lock and not lock: the thread being asked about waits for this one to finish, so
        // blocking here would stop both for good. If the mutex is obtained it is given back at
        // once.
        if (mutex()->try_lock()) {
          mutex()->unlock();
          freeSeen()++;
        }
        else {
          heldSeen()++;
        }
      });
      probe.join();
      return false;
    }
    bool load(std::string const &, std::string &, std::string &, int &) override {
      return false;
    }
    void unload(int) override {}
  };
  // A static initialiser runs once, so repeating the test in one process does not register a
  // second reader. The reader stays registered afterwards, which is why it answers false
  // immediately while probing is off.
  static bool const added = [] { NaifLayer::addKernelReader(new LockProbe); return true; }();
  ASSERT_TRUE(added);
  LockProbe::mutex() = lookupMutex;

  std::string error;
  QList<Distance> radii;
  LockProbe::probing() = true;
  // The error is caught inside the thread and carried out as text, because an exception that
  // leaves a thread function ends the program.
  std::thread setter([&] {
    error = errorsOf([&] {
      ControlNet net;
      net.SetTarget("Mars");
      radii = net.GetTargetRadii();
    });
  });
  // Joining first makes it defined to read the error and the radii, which the other thread wrote
  // without a lock.
  setter.join();
  LockProbe::probing() = false;

  EXPECT_EQ(error, "");
  ASSERT_EQ(radii.size(), 3);
  EXPECT_DOUBLE_EQ(radii[2].GetMeters(), 3376200.0);
  EXPECT_EQ(LockProbe::freeSeen(), 0);
  // The count of free sightings would be 0 as well if no kernel had been offered to the probe.
  // This line shows that the question was asked at least once.
  EXPECT_GT(LockProbe::heldSeen(), 0);
}

TEST(ControlNet, GraphAnalysis) {
  ControlNet net;
  fill(net, {"P1 X Z", "P2 Y -W", "P3 V U"});
  // The first number is the largest distance in the list between two linked cubes. X and Z are
  // linked through P1 and stand two places apart here, next to each other in the second call. Y
  // and W share a point, but the measure on W is ignored, so they give 0.
  EXPECT_EQ(net.CalcBWAndCE({"X", "Y", "Z"}), qMakePair(2, 2));
  EXPECT_EQ(net.CalcBWAndCE({"X", "Z", "Y"}), qMakePair(1, 2));
  EXPECT_EQ(net.CalcBWAndCE({"Y", "W"}), qMakePair(0, 2));
  size_t nodes = net.GetCubeSerials().size();
  expectError([&] { net.CalcBWAndCE({"X", "Q"}); }, iException::ProgrammerError,
              "Serial Number [Q] does not exist in the network.");
  // Asking about an unknown serial number must not create a node for it along the way.
  EXPECT_EQ(size_t(net.GetCubeSerials().size()), nodes);

  // Cubes appear in ascending order, with their neighbours indented below. W and Y have no valid
  // link and are still listed, followed by an empty line.
  EXPECT_EQ(net.CubeGraphToString(),
            "  U\n    V :  P3\n  V\n    U :  P3\n  W\n\n  X\n    Z :  P1\n  Y\n\n"
            "  Z\n    X :  P1\n");

  ControlNet one;
  fill(one, {"P X Y Z"});
  // Three cubes in one valid point make three pairs, and a pair counts once in either direction: 3
  // * 2 = 6.
  EXPECT_EQ(one.getEdgeCount(), 6);

  // The islands are the same in every run: the order below is fixed by the
  // ordered tables and the reseeded generator.
  ControlNet islands;
  // The points chain the cubes into three groups: A, B, C and G through P1, P2 and P5; D, E and H
  // through P3 and P6; F alone.
  fill(islands, {"P1 A B", "P2 B C", "P3 D E", "P4 F", "P5 C G", "P6 E H"});
  // The exact order is part of the expectation. The second call has to repeat it, so the walk must
  // reseed the generator itself and not continue from where the first call left it.
  QList<QList<QString>> expected = {{"H", "E", "D"}, {"B", "A", "C", "G"}, {"F"}};
  EXPECT_EQ(islands.GetSerialConnections(), expected);
  EXPECT_EQ(islands.GetSerialConnections(), expected);
  QList<QList<ControlCubeGraphNode *>> byNode = islands.GetNodeConnections();
  ASSERT_EQ(byNode.size(), 3);
  EXPECT_EQ(byNode[2][0]->getSerialNumber(), "F");
}

TEST(ControlNet, Shuffle) {
  ControlNet net;
  ControlCubeGraphNode a("A"), b("B");
  QList<ControlCubeGraphNode *> single = {&a};
  // Seeds and draws once to learn the first number, then seeds alike again. If Shuffle drew a
  // number for the single entry, the next draw would be the second of the sequence and differ.
  qsrand(7);
  int next = qrand();
  qsrand(7);
  net.Shuffle(single);
  EXPECT_EQ(single, (QList<ControlCubeGraphNode *>{&a}));
  EXPECT_EQ(qrand(), next);  // no number was drawn

  for (unsigned seed = 1; seed < 40; seed++) {
    qsrand(seed);
    // The limit is 2^30. With two entries the first draw decides alone: below the limit the
    // entries change places, otherwise they stay. Seeding again gives Shuffle the same draw that
    // was looked at here.
    bool swaps = qrand() < 1073741824;
    qsrand(seed);
    QList<ControlCubeGraphNode *> pair = {&a, &b};
    net.Shuffle(pair);
    EXPECT_EQ(pair[0], swaps ? &b : &a) << seed;
  }
}

TEST(ControlNet, ReadEditWriteKeepsPointsInOrder) {
  TempDir dir;
  std::string const input = dir.file("in.net");
  // The input mixes fields that read back changed with fields that stay. Z carries a covariance
  // and two of the three constraints, A is locked with a reference that is not its first measure,
  // and M is ignored and later removed.
  writeNetworkV2(dir, input,
                 "networkId: \"Net\" targetName: \"Mars\" userName: \"me\" "
                 "created: \"2026-01-01T00:00:00\" lastModified: \"2026-01-02T00:00:00\" "
                 "description: \"a network\"",
                 {"id: \"Z\" type: Fixed aprioriX: 1000 aprioriY: 2000 aprioriZ: 3000 "
                  "aprioriSurfPointSource: Ellipsoid aprioriRadiusSource: DEM "
                  "aprioriCovar: [100, 1, 2, 400, 3, 900] latitudeConstrained: true "
                  "radiusConstrained: true "
                  "measures { serialnumber: \"S1\" type: Manual sample: 1 line: 2 } "
                  "measures { serialnumber: \"S2\" type: Manual ignore: true }",
                  "id: \"A\" type: obsolete_Ground editLock: true referenceIndex: 1 "
                  "measures { serialnumber: \"S2\" type: Candidate } "
                  "measures { serialnumber: \"S3\" type: RegisteredPixel }",
                  "id: \"M\" type: Free ignore: true "
                  "measures { serialnumber: \"S1\" type: Candidate } "
                  "measures { serialnumber: \"S3\" type: Candidate }"});
  ControlNet net(input);
  EXPECT_EQ(net.GetPointIds(), (QList<QString>{"Z", "A", "M"}));
  EXPECT_EQ(net.GetNetworkId(), "Net");
  EXPECT_EQ(net.Description(), "a network");
  EXPECT_EQ(net.CreatedDate(), "2026-01-01T00:00:00");
  // The older type obsolete_Ground is taken over as Fixed, so it is no longer told apart from Z
  // after reading.
  EXPECT_EQ(net.GetPoint(1)->GetType(), ControlPoint::Fixed);
  EXPECT_EQ(net.GetPoint(1)->GetReferenceSN(), "S3");
  ControlPoint *z = net.GetPoint(0);
  // Ellipsoid is not kept as the source of the surface point and becomes None, which is then left
  // out of the written file. DEM as the source of the radius is kept.
  EXPECT_EQ(z->GetAprioriSurfacePointSource(), ControlPoint::SurfacePointSource::None);
  EXPECT_EQ(z->GetAprioriRadiusSource(), ControlPoint::RadiusSource::DEM);
  EXPECT_TRUE(z->IsLatitudeConstrained() && z->IsRadiusConstrained());
  EXPECT_FALSE(z->IsLongitudeConstrained());
  EXPECT_TRUE(z->GetAprioriSurfacePoint().GetLatSigmaDistance().Valid());  // Mars radii
  expectGraphMatchesModel(net, "read");

  fill(net, {"B S4 S1"});
  // Renames M and deletes it under the new name, so the id table and the graph have to follow the
  // rename for the deletion to find the point.
  net.GetPoint(QString("M"))->SetId("K");
  net.GetPoint(QString("Z"))->SetIgnored(true);
  net.DeletePoint(iString("K"));
  expectGraphMatchesModel(net, "edited");
  std::string const output = dir.file("out.net");
  net.Write(output);

  std::vector<std::string> messages = decodeNetworkV2(output, "protoc");
  // One header and three points: Z, A and the added B. The deleted point leaves no entry.
  ASSERT_EQ(messages.size(), 4u);
  auto header = fromText<ControlNetFileHeaderV0002>(messages[0]);
  EXPECT_EQ(header.targetname(), "Mars");
  // The modification date is the one that was read. Editing and writing the network do not replace
  // it.
  EXPECT_EQ(header.lastmodified(), "2026-01-02T00:00:00");
  auto fixed = fromText<ControlPointFileEntryV0002>(messages[1]);
  EXPECT_EQ(fixed.id(), "Z");
  EXPECT_EQ(fixed.type(), ControlPointFileEntryV0002::Fixed);
  EXPECT_TRUE(fixed.ignore());
  EXPECT_EQ(fixed.apriorix(), 1000.0);
  ASSERT_EQ(fixed.aprioricovar_size(), 6);
  // The upper triangle of a symmetric 3 by 3 matrix, row by row: 100, 1, 2, then 400, 3, then 900.
  // The variances are at positions 0, 3 and 5, and their roots are sigmas of 10, 20 and 30 meters.
  double const upper[] = {100, 1, 2, 400, 3, 900};
  for (int i = 0; i < 6; i++) EXPECT_DOUBLE_EQ(fixed.aprioricovar(i), upper[i]) << i;
  EXPECT_TRUE(fixed.latitudeconstrained());
  // A constraint that is off is left out, not written as false. The tests on has_ fields below
  // follow the same rule for flags that are not set.
  EXPECT_FALSE(fixed.has_longitudeconstrained());
  EXPECT_TRUE(fixed.radiusconstrained());
  EXPECT_FALSE(fixed.has_apriorisurfpointsource());
  EXPECT_EQ(fixed.aprioriradiussource(), ControlPointFileEntryV0002::DEM);
  EXPECT_FALSE(fixed.has_netfitrejected());
  // By field number: type 2 is 4 for Fixed, the radius source 11 is 5.
  std::string const raw = decodeNetworkV2(output, "raw").at(1);
  EXPECT_NE(raw.find("\n2: 4\n"), std::string::npos) << raw;
  EXPECT_NE(raw.find("\n11: 5\n"), std::string::npos) << raw;
  EXPECT_EQ(raw.find("\n9: "), std::string::npos) << raw;
  EXPECT_FALSE(fixed.has_referenceindex());
  EXPECT_FALSE(fixed.has_editlock());
  EXPECT_FALSE(fixed.measures(0).has_ignore());
  EXPECT_TRUE(fixed.measures(1).ignore());
  auto locked = fromText<ControlPointFileEntryV0002>(messages[2]);
  EXPECT_TRUE(locked.editlock());
  EXPECT_EQ(locked.referenceindex(), 1);
  // The input locked the point and said nothing about its measures. The lock of the reference is
  // written out on the measure itself.
  EXPECT_TRUE(locked.measures(1).editlock());
  EXPECT_EQ(fromText<ControlPointFileEntryV0002>(messages[3]).id(), "B");

  ControlNet back(output);
  EXPECT_EQ(back.GetPointIds(), (QList<QString>{"Z", "A", "B"}));
  EXPECT_EQ(table(back), table(net));
  expectGraphMatchesModel(back, "read back");

  // Without a target the points hold no radii.
  std::string const untargeted = dir.file("untargeted.net");
  writeNetworkV2(dir, untargeted, "networkId: \"N\" targetName: \"\"",
                 {"id: \"Z\" type: Free aprioriX: 1000 aprioriY: 2000 aprioriZ: 3000 "
                  "aprioriCovar: [100, 1, 2, 400, 3, 900]"});
  ControlNet noRadii(untargeted);
  // Reading such a point works, and so does holding its covariance. The error comes when a sigma
  // in meters is asked for, as turning an angle into a length needs a radius.
  expectError([&] { noRadii.GetPoint(0)->GetAprioriSurfacePoint().GetLatSigmaDistance(); },
              iException::ProgrammerError,
              "In order to calculate sigmas in meter units, the equitorial radius must be set "
              "with a call to SetRadii.");
  EXPECT_EQ(noRadii.GetTargetRadii().size(), 3);

  std::string const pvl = dir.file("out.pvl");
  net.Write(pvl, true);
  ControlNet fromPvl(pvl);
  EXPECT_EQ(table(fromPvl), table(net));
}

// A network that opens saves in binary with what it read: log entries that
// are no valid datum, or of a type without a name, and texts with line ends.
// Its PVL form, which cannot give these back, is refused with a user error
// naming the point, and no file is written.
TEST(ControlNet, WhatOpensSavesInBinaryAndPvlRefusesWhatItCannotHold) {
  TempDir dir;
  std::string const input = dir.file("in.net");
  writeNetworkV2(dir, input, "networkId: \"N\" targetName: \"Mars\"",
                 {"id: \"P1\" type: Free measures { serialnumber: \"S1\" type: Manual "
                  "log { doubleDataType: 2 doubleDataValue: 0.875 } "
                  "log { boolDataType: 5 boolDataValue: true } "
                  "log { doubleDataType: 99 doubleDataValue: 1.5 } }"});
  ControlNet net(input);
  std::string const binary = dir.file("out.net");
  net.Write(binary);
  ControlNet back(binary);
  typedef ControlPointFileEntryV0002_Measure Message;
  // The entries are compared in serialized form, so a value of the wrong kind or an unknown type
  // has to come back bit for bit and not just as an equal number.
  Message const before = net.GetPoint(0)->GetMeasure(0)->ToProtocolBuffer();
  Message const after = back.GetPoint(0)->GetMeasure(0)->ToProtocolBuffer();
  ASSERT_EQ(after.log_size(), 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(after.log(i).SerializeAsString(), before.log(i).SerializeAsString()) << i;
  }
  EXPECT_TRUE(after.log(1).booldatavalue());
  EXPECT_EQ(after.log(2).doubledatatype(), 99);

  std::string const pvl = dir.file("out.pvl");
  std::string const refused = "**USER ERROR** Unable to write the network as PVL: Control point ";
  std::string errors = errorsOf([&] { net.Write(pvl, true); });
  // Searching backwards from position 0 with rfind can match at the start alone, so this tests for
  // a prefix and leaves the rest of the message free. The entry index counts from 0: the boolean
  // is the second of three.
  EXPECT_EQ(errors.rfind(refused + "[P1] holds a boolean datum in its log entry [1] of measure "
                         "[S1]", 0), 0u) << errors;
  // The argument is a data type, not a position. It removes the boolean entry, which has no
  // numeric type set, and so the entry of type 99 moves up to index 1. With the first entry
  // removed instead, the boolean would be reported again.
  net.GetPoint(0)->GetMeasure(0)->DeleteLogData(0);
  errors = errorsOf([&] { net.Write(pvl, true); });
  EXPECT_EQ(errors.rfind(refused + "[P1] holds data type [99], which has no name, in its log "
                         "entry [1] of measure [S1]", 0), 0u) << errors;
  EXPECT_FALSE(Filename(pvl).Exists());

  // Two ids that differ by a line end, which PVL text would lose.
  ControlNet lines;
  lines.SetNetworkId("N");
  lines.SetTarget("");
  for (char const *id : {"P1", "P\n1"}) {
    ControlPoint *p = new ControlPoint(id);
    ControlMeasure *m = new ControlMeasure;
    m->SetCubeSerialNumber("S1");
    p->Add(m);
    lines.AddPoint(p);
  }
  // This point now holds two texts with line ends. The error names the id, so that is checked
  // before the chooser name.
  lines.GetPoint(1)->SetChooserName("user\r\nname");
  errors = errorsOf([&] { lines.Write(pvl, true); });
  EXPECT_EQ(errors.rfind(refused + "[P\n1] holds a line end in its PointId", 0), 0u) << errors;
  EXPECT_FALSE(Filename(pvl).Exists());
  // A text that the PVL writer refuses is named with its point and measure.
  ControlNet quoted;
  quoted.SetNetworkId("N");
  quoted.SetTarget("");
  fill(quoted, {"P1 S1"});
  // Contains both kinds of quote, so neither can enclose the whole text in PVL. The error is
  // expected to name the place and to carry the message of the PVL writer along.
  quoted.GetPoint(0)->GetMeasure(0)->SetChooserName("say \"it's\"");
  errors = errorsOf([&] { quoted.Write(pvl, true); });
  EXPECT_EQ(errors.rfind(refused + "[P1] holds a text that PVL text cannot write in its "
                         "ChooserName of measure [S1]", 0), 0u) << errors;
  EXPECT_NE(errors.find("Unable to write keyword [ChooserName]"), std::string::npos) << errors;
  EXPECT_FALSE(Filename(pvl).Exists());
  lines.Write(binary);
  ControlNet kept(binary);
  // In binary the ids remain two different ones. Dropping the line end would make them equal, and
  // reading would then fail on a duplicate.
  EXPECT_EQ(kept.GetPointIds(), (QList<QString>{"P1", "P\n1"}));
  EXPECT_EQ(kept.GetPoint(1)->GetChooserName(), "user\r\nname");
}

// Points on the polar axis, where latitude and longitude have no sigmas, with
// the covariances the library made there from spherical sigmas: written in
// both forms they open again, with their rectangular covariances as written,
// their radius sigmas and constraints, and invalid latitude and longitude
// sigmas.
TEST(ControlNet, PointsOnThePolarAxisOpenWithTheirCovariances) {
  ControlNet net;
  net.SetNetworkId("N");
  net.SetTarget("Mars");
  QList<Distance> const radii = net.GetTargetRadii();
  fill(net, {"North S1 S2", "South S1 S2"});
  auto meters = [](double value) { return Displacement(value, Displacement::Meters); };
  auto length = [](double value) { return Distance(value, Distance::Meters); };

  SurfacePoint north(meters(0), meters(0), meters(radii[2].GetMeters()));
  north.SetRadii(radii[0], radii[1], radii[2]);
  // Gives the sigmas as lengths, which needs the radii set one line earlier. The southern point
  // gives its latitude and longitude sigmas as angles instead, so both ways of making a covariance
  // are covered.
  north.SetSphericalSigmasDistance(length(10), length(10), length(5));
  ASSERT_EQ(net.GetPoint(0)->SetAprioriSurfacePoint(north), ControlPoint::Success);
  SurfacePoint south(meters(0), meters(0), meters(-radii[2].GetMeters()));
  south.SetSphericalSigmas(Angle(1e-6, Angle::Radians), Angle(1e-6, Angle::Radians), length(2));
  net.GetPoint(1)->SetAdjustedSurfacePoint(south);

  auto expectSame = [](SurfacePoint const &expected, SurfacePoint const &actual, double tol) {
    SurfacePoint::CovarianceMatrix const a = expected.GetRectangularMatrix();
    SurfacePoint::CovarianceMatrix const b = actual.GetRectangularMatrix();
    for (int i = 0; i < 3; i++) {
      for (int j = i; j < 3; j++) {
        // The tolerance is relative to the expected entry. With tol 0 the numbers must be
        // identical, and an entry that is 0 must come back as 0 in either form. The matrix is
        // symmetric, so its upper triangle is enough.
        EXPECT_NEAR(b(i, j), a(i, j), tol * std::fabs(a(i, j))) << i << j;
      }
    }
    EXPECT_EQ(actual.GetX().GetMeters(), 0.0);
    EXPECT_EQ(actual.GetY().GetMeters(), 0.0);
    EXPECT_EQ(actual.GetZ().GetMeters(), expected.GetZ().GetMeters());
    EXPECT_FALSE(actual.GetLatSigma().Valid());
    EXPECT_FALSE(actual.GetLonSigma().Valid());
    EXPECT_FALSE(actual.GetLatSigmaDistance().Valid());
    EXPECT_FALSE(actual.GetLonSigmaDistance().Valid());
    EXPECT_NEAR(actual.GetLocalRadiusSigma().GetMeters(),
                expected.GetLocalRadiusSigma().GetMeters(), 1e-9);
  };

  TempDir dir;
  for (bool pvl : {false, true}) {
    SCOPED_TRACE(pvl ? "PVL" : "binary");
    std::string const file = dir.file(pvl ? "polar.pvl" : "polar.net");
    net.Write(file, pvl);
    ControlNet back(file);
    ASSERT_EQ(back.GetNumPoints(), 2);
    ControlPoint const *p = back.GetPoint(0);
    // Binary keeps a double exactly, while PVL goes through decimal text and may lose the last
    // digits.
    double const tol = pvl ? 1e-13 : 0.0;
    expectSame(net.GetPoint(0)->GetAprioriSurfacePoint(), p->GetAprioriSurfacePoint(), tol);
    EXPECT_NEAR(p->GetAprioriSurfacePoint().GetLocalRadiusSigma().GetMeters(), 5.0, 1e-9);
    // The three constraints survive together, although two of the sigmas that go with them cannot
    // be given at the pole.
    EXPECT_TRUE(p->IsLatitudeConstrained() && p->IsLongitudeConstrained() &&
                p->IsRadiusConstrained());
    expectSame(south, back.GetPoint(1)->GetAdjustedSurfacePoint(), tol);
    EXPECT_NEAR(back.GetPoint(1)->GetAdjustedSurfacePoint().GetLocalRadiusSigma().GetMeters(),
                2.0, 1e-9);
    EXPECT_EQ(table(back), table(net));

    // Saved again in the other form, it opens once more.
    std::string const again = dir.file(pvl ? "again.net" : "again.pvl");
    back.Write(again, !pvl);
    ControlNet twice(again);
    // One of the two files on the way was PVL, whichever form came first, so the tolerance for
    // text applies in both passes.
    expectSame(net.GetPoint(0)->GetAprioriSurfacePoint(),
               twice.GetPoint(0)->GetAprioriSurfacePoint(), 1e-13);
  }
  // The PVL form's comment has no latitude or longitude sigma to give.
  std::ifstream in(dir.file("polar.pvl"));
  // The extra parentheses round the first iterator keep this from being read as the declaration of
  // a function. The file is the one left by the second pass of the loop and exists as long as the
  // TempDir does.
  std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("AprioriLatitudeSigma = Null <meters>  AprioriLongitudeSigma = Null "
                      "<meters>  AprioriRadiusSigma = "), std::string::npos) << text;
}

TEST(ControlNet, BadEntriesFailTheWholeRead) {
  TempDir dir;
  struct Bad { char const *what; std::vector<std::string> points; std::string message; };
  Bad const bad[] = {
    {"duplicate id", {"id: \"P\" type: Free measures { serialnumber: \"S1\" type: Manual }",
                      "id: \"P\" type: Free measures { serialnumber: \"S2\" type: Manual }"},
     "ControlPoint must have unique Id"},
    {"duplicate serial", {"id: \"P\" type: Free measures { serialnumber: \"S1\" type: Manual } "
                          "measures { serialnumber: \"S1\" type: Candidate }"},
     "The SerialNumber is not unique. A measure with serial number [S1] already exists for "
     "ControlPoint [P]"},
    {"reference index", {"id: \"P\" type: Free referenceIndex: 1 "
                         "measures { serialnumber: \"S1\" type: Manual }"},
     "Control point [P] names the reference measure [1] but has [1] measures"},
  };
  // In the last row the index is 1 with a single measure. Indexes count from 0, so 0 would be the
  // highest one allowed; the limit itself is already out of range.
  for (Bad const &b : bad) {
    SCOPED_TRACE(b.what);
    std::string const file = dir.file("bad.net");
    writeNetworkV2(dir, file, "networkId: \"N\" targetName: \"\"", b.points);
    expectError([&] { ControlNet net(file); }, iException::ProgrammerError, b.message);
  }
}

// A read that fails gives the error of the first step that fails, in the
// order file, target, then each point built and added, and leaves a network
// it read into as that step left it: a file that fails changes nothing, a
// point that fails keeps the header and the points added before it.
TEST(ControlNet, AFailedReadStopsAtItsFirstFailingStep) {
  TempDir dir;
  std::string const broken = dir.file("broken.bin");
  writeFile(broken, "\xff\xff\xff");
  std::string const one = "id: \"P\" type: Free measures { serialnumber: \"S1\" type: Manual }";
  std::string const twice = "id: \"Q\" type: Free measures { serialnumber: \"S1\" type: Manual } "
                            "measures { serialnumber: \"S1\" type: Candidate }";
  std::string const again = "id: \"P\" type: Free measures { serialnumber: \"S2\" type: Manual }";
  // One failure, seen two ways: the error a constructor gives, and what remains of a network that
  // already held a point when it read the file.
  struct Case {
    char const *what;
    char const *target;
    std::vector<std::string> points;
    std::string error;
    QList<QString> ids;       // of the filled network after the failure
    char const *networkId;    // of the filled network after the failure
  };
  // A broken message wins although it comes last, because the whole file is decoded before the
  // network changes; the old id stays. An unknown target comes next, when the header is already
  // taken over but no point is. After that the points count one by one: with the good P in front
  // it is kept, with the doubled serial in front nothing is added.
  Case const cases[] = {
    {"taken id, then a broken message", "", {one, again, "raw:" + broken},
     "Reading the control network [bad.net] failed", {"Old"}, "Old"},
    {"unknown target, then a broken message", "Vulcan", {one, "raw:" + broken},
     "Reading the control network [bad.net] failed", {"Old"}, "Old"},
    {"unknown target, then a taken id", "Vulcan", {one, again},
     "Could not convert target name [Vulcan] to NAIF code", {"Old"}, "N"},
    {"doubled serial, then a taken id", "", {twice, one, again},
     "The SerialNumber is not unique. A measure with serial number [S1] already exists for "
     "ControlPoint [Q]", {"Old"}, "N"},
    {"taken id, then a doubled serial", "", {one, again, twice},
     "ControlPoint must have unique Id", {"Old", "P"}, "N"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    std::string const file = dir.file("bad.net");
    writeNetworkV2(dir, file, "networkId: \"N\" targetName: \"" + std::string(c.target) + "\"",
                   c.points);
    std::string const errors = errorsOf([&] { ControlNet net(file); });
    // The first line alone is searched, so the expected text must be the outermost error and not a
    // cause listed further down.
    EXPECT_NE(errors.substr(0, errors.find('\n')).find(c.error), std::string::npos) << errors;

    ControlNet filled;
    filled.SetNetworkId("Old");
    fill(filled, {"Old S9"});
    // The text of this second failure is ignored, since it was checked above. What matters is that
    // the network is still usable, with its earlier point and a consistent graph.
    errorsOf([&] { filled.ReadControl(file); });
    EXPECT_EQ(filled.GetPointIds(), c.ids);
    EXPECT_EQ(filled.GetNetworkId(), c.networkId);
    expectGraphMatchesModel(filled, "after the failure");
  }
}

namespace {
  /**
   * The connection lists of a network as plain lists of ids in the order of
   * adding: a point joins the end of a list unless it is in it, and leaves
   * it wherever it is.
   */
  class ConnectionModel {
    public:
      //! Ties the point's cube to each of its other valid cubes, both ways.
      void tie(std::string const &id, std::string const &cube,
               std::vector<std::string> const &validCubes) {
        // The list may contain the cube itself, which is skipped. The cube has to be valid too
        // when this is called, because that is not checked here.
        for (std::string const &other : validCubes) {
          if (other == cube) continue;
          join(lists[cube][other], id);
          join(lists[other][cube], id);
        }
      }

      void tieAll(std::string const &id, std::vector<std::string> const &validCubes) {
        // Visits a pair of cubes twice, once from either side. The second visit changes nothing,
        // because join leaves a list alone that already has the id.
        for (std::string const &cube : validCubes) tie(id, cube, validCubes);
      }

      //! Takes the point out of every list of the cube, both ways.
      void untie(std::string const &id, std::string const &cube) {
        for (auto &entry : lists[cube]) leave(entry.second, id);
        // Indexing creates empty lists where none were, in the inner maps alone, so the loop over
        // the outer map stays valid. text() passes over empty lists, so they do not show.
        for (auto &from : lists) leave(from.second[cube], id);
      }

      //! What connectionsToString of the cube's node gives.
      std::string text(std::string const &cube) const {
        std::vector<std::string> lines;
        auto found = lists.find(cube);
        if (found != lists.end()) {
          for (auto const &entry : found->second) {
            if (entry.second.empty()) continue;
            std::string line = "    " + entry.first + " :  ";
            for (size_t i = 0; i < entry.second.size(); i++) {
              line += (i ? ", " : "") + entry.second[i];
            }
            lines.push_back(line);
          }
        }
        // The lines are sorted as whole texts. For C0 to C4 this is the order of the serial
        // numbers.
        std::sort(lines.begin(), lines.end());
        std::string joined;
        for (size_t i = 0; i < lines.size(); i++) joined += (i ? "\n" : "") + lines[i];
        return joined;
      }

    private:
      static void join(std::vector<std::string> &list, std::string const &id) {
        if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
      }
      static void leave(std::vector<std::string> &list, std::string const &id) {
        // Keeps the remaining ids in their order. The test compares order, so swapping the last id
        // into the gap would not do.
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
      }

      // From cube to neighbouring cube to the ids of the points that tie them, in the order they
      // joined. A tie is held twice, under either cube, as the nodes do.
      std::map<std::string, std::map<std::string, std::vector<std::string>>> lists;
  };

  //! The cubes of the point's valid measures; none for an ignored point.
  std::vector<std::string> validCubes(ControlPoint const *point) {
    // Reads the present state of the point, so the moment of the call matters: before a change
    // when ties are to be removed, after it when ties are to be made.
    std::vector<std::string> cubes;
    if (point->IsIgnored()) return cubes;
    for (ControlMeasure *m : point->getMeasures(true)) cubes.push_back(m->GetCubeSerialNumber());
    return cubes;
  }
}

// Long connection lists through scattered deletions, points and measures
// ignored and valid again, measures added and deleted, and new points: each
// node lists exactly the points a plain list model holds, in the same order.
TEST(ControlNet, ConnectionListsKeepTheirOrderThroughLongEditSequences) {
  for (std::uint32_t seed : {12345u, 777u, 31337u, 4242u}) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  ControlNet net;
  ConnectionModel model;
  int const cubes = 5;
  int nextId = 0;
  std::uint32_t state = seed;
  auto random = [&state](std::uint32_t range) {
    // The arithmetic wraps at 32 bits, which is defined for unsigned numbers. The low bits of such
    // a sequence repeat after a short cycle, so they are shifted out before the remainder is
    // taken. A range of 0 would divide by zero.
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % range;
  };
  auto cube = [](int k) { return "C" + std::to_string(k); };
  // Three cubes of five drawn at random, so that the points of a list are
  // spread unevenly over the order of adding.
  auto addPoint = [&] {
    ControlPoint *p = new ControlPoint("P" + std::to_string(nextId++));
    // Draws until the point has three different cubes; a cube it already has is skipped, since a
    // second measure on it would be refused. With five cubes this ends after a few draws.
    while (p->GetNumMeasures() < 3) {
      std::string const c = cube(static_cast<int>(random(cubes)));
      if (p->HasSerialNumber(c)) continue;
      ControlMeasure *m = new ControlMeasure;
      m->SetCubeSerialNumber(c);
      p->Add(m);
    }
    net.AddPoint(p);
    model.tieAll(p->GetId(), validCubes(p));
  };
  // Walks the cubes the network holds and compares both the ids and their order. A mismatch leaves
  // the lambda and the edits go on, with the step number in the trace.
  auto expectModel = [&](std::string const &step) {
    SCOPED_TRACE(step);
    for (QString const &serial : net.GetCubeSerials()) {
      ASSERT_EQ(net.getGraphNode(serial)->connectionsToString().toStdString(),
                model.text(serial.toStdString()))
          << serial.toStdString();
    }
  };

  for (int i = 0; i < 200; i++) addPoint();
  expectModel("added");

  // The loop ends early if no points are left, which also keeps the range passed to the generator
  // above 0.
  for (int step = 0; step < 1500 && net.GetNumPoints() > 0; step++) {
    ControlPoint *p = net.GetPoint(static_cast<int>(random(net.GetNumPoints())));
    // Copied out because the point may be deleted in this step, and the model is told about it by
    // id.
    std::string const id = p->GetId();
    // Deletions outnumber additions in the first part, so lists thin out
    // far enough to be squeezed; later the network fills again.
    std::uint32_t const kind = random(step < 300 ? 7 : 9);
    if (kind <= 2) {
      // The valid cubes are read from the point while it still exists. An ignored point yields
      // none, so the model stays as it is.
      for (std::string const &c : validCubes(p)) model.untie(id, c);
      if (kind == 0) {
        net.DeletePoint(iString(id));
      }
      else {
        // Kinds 1 and 2 delete by position and kind 0 by id, so both ways in are mixed through the
        // sequence.
        net.DeletePoint(static_cast<int>(net.GetPointIds().indexOf(QString::fromStdString(id))));
      }
    }
    else if (kind == 3) {
      if (p->IsIgnored()) {
        p->SetIgnored(false);
        model.tieAll(id, validCubes(p));
      }
      else {
        // Before the flag is set, since afterwards the point would report no valid cubes and the
        // model would keep the ties. The branch above has the opposite order for the same reason.
        for (std::string const &c : validCubes(p)) model.untie(id, c);
        p->SetIgnored(true);
      }
    }
    else if (kind == 4 && p->GetNumMeasures() > 0) {
      ControlMeasure *m = p->GetMeasure(static_cast<int>(random(p->GetNumMeasures())));
      std::string const c = m->GetCubeSerialNumber();
      bool const wasValid = !m->IsIgnored();
      m->SetIgnored(wasValid);
      // While the point is ignored, the flag of a measure changes nothing in the lists. It takes
      // effect when the point becomes valid, through tieAll.
      if (!p->IsIgnored()) {
        if (wasValid) {
          model.untie(id, c);
        }
        else {
          // Ties this one cube to the others. The others were tied among themselves all along and
          // must keep their places in the lists.
          model.tie(id, c, validCubes(p));
        }
      }
    }
    else if (kind == 5) {
      std::string const c = cube(static_cast<int>(random(cubes)));
      if (p->HasSerialNumber(c)) {
        // Both flags have to be off for the measure to have ties. The question is settled before
        // Delete, which destroys the measure.
        bool const tied = !p->IsIgnored() && !p->GetMeasure(iString(c))->IsIgnored();
        if (tied) model.untie(id, c);
        p->Delete(iString(c));
      }
      else {
        ControlMeasure *m = new ControlMeasure;
        m->SetCubeSerialNumber(c);
        p->Add(m);
        if (!p->IsIgnored()) model.tie(id, c, validCubes(p));
      }
    }
    else {
      // Reached by kinds 6 and above, and by kind 4 when the point has no measures to choose from.
      addPoint();
    }
    expectModel("step " + std::to_string(step));
  }
  expectModel("edited");

  // Every list empties and its entry goes; the points come back in another order.
  for (QString const &pid : net.GetPointIds()) {
    ControlPoint *p = net.GetPoint(pid);
    for (std::string const &c : validCubes(p)) model.untie(p->GetId(), c);
    p->SetIgnored(true);
  }
  expectModel("all ignored");
  // The nodes are still there because their measures are, but without neighbours. An entry kept
  // with an empty list would show up here as a neighbour.
  for (ControlCubeGraphNode *node : net.GetCubeGraphNodes()) {
    EXPECT_TRUE(node->getAdjacentNodes().isEmpty()) << node->getSerialNumber();
  }
  QList<QString> ids = net.GetPointIds();
  // Takes every second point from the back, so the points join the lists in an order unlike the
  // one they were added in. The lists must follow the order of joining.
  for (int i = ids.size() - 1; i >= 0; i -= 2) {
    ControlPoint *p = net.GetPoint(ids[i]);
    p->SetIgnored(false);
    model.tieAll(p->GetId(), validCubes(p));
  }
  expectModel("half valid again");
  while (net.GetNumPoints() > 0) net.DeletePoint(0);
  EXPECT_TRUE(net.GetCubeSerials().isEmpty());
  }
}

// Every listing and order-dependent computation visits the points by id,
// whatever order the table keeps them in.
TEST(ControlNet, PointsAreVisitedByIdWhateverTheTableOrder) {
  ControlNet net;
  std::vector<std::string> ids;
  for (int i = 0; i < 300; i++) {
    // 7919 and 1000 share no factor, so the 300 numbers are all different and so are the ids. The
    // first three are b0, A919 and a838: the order of adding has nothing to do with the order by
    // id.
    std::string const id = std::string(i % 3 == 0 ? "b" : i % 3 == 1 ? "A" : "a") +
                           std::to_string((i * 7919) % 1000);
    ids.push_back(id);
    ControlPoint *p = new ControlPoint(id);
    p->SetType(ControlPoint::Fixed);
    net.AddPoint(p);
  }
  QStringList expected;
  for (std::string const &id : ids) expected << QString::fromStdString(id);
  // Upper case sorts before lower case, so the ids with A come first, then a, then b. The digits
  // compare as text, not as numbers.
  expected.sort(Qt::CaseSensitive);

  QStringList listed;
  for (ControlPoint *p : net.getPoints()) listed << p->GetId().ToQt();
  EXPECT_EQ(listed, expected);

  // Every point is fixed without a position; the first by id is named.
  expectError([&] { net.ComputeApriori(); }, iException::UserError,
              "ControlPoint [" + expected.first().toStdString() +
              "] is a fixed point and requires an apriori x/y/z");
}

TEST(ControlNet, NamesWithAPlusAreRefusedInBothForms) {
  // A network file takes no attributes: such a name would have another file written.
  TempDir dir;
  // A writer that took the part after the "+" for attributes would open this very file. Its
  // contents show afterwards whether that happened.
  OrvaTest::writeFile(dir.file("plus"), "unrelated");
  ControlNet net;
  fill(net, {"A S1 S2"});
  for (bool pvl : {false, true}) {
    SCOPED_TRACE(pvl ? "PVL" : "binary");
    std::string name = dir.file("plus+sign.net");
    OrvaTest::expectError([&] { net.Write(name, pvl); }, iException::UserError,
                          "The file name [" + name + "] holds a \"+\", but this file takes no "
                          "attributes; no file of another name is written");
  }
  EXPECT_EQ(OrvaTest::readFile(dir.file("plus")), "unrelated");
  EXPECT_FALSE(std::ifstream(dir.file("plus+sign.net")).good());
}

namespace {
  //! Random networks built through the setters a program uses.
  class NetworkGenerator : private RandomText {
    public:
      explicit NetworkGenerator(unsigned seed) : RandomText(seed) {}

      //! Texts of every kind a writer must keep or refuse: blanks, quotes, comment marks, "Null".
      std::string text() {
        static std::vector<std::string> const texts = {
            "", "a", "x y", "  lead", "trail  ", "q'uote", "d\"q", "#c", "/* c */", "x=y",
            "{a}", "(a,b)", "-", "Null", "2", "1e5", "a;b", "caf\xc3\xa9", "line\nend"};
        // The result is used as an index, so pick has to stay below the number it is given;
        // elsewhere in the class it stands for a choice among that many cases.
        return texts[pick(static_cast<int>(texts.size()))];
      }

      void fill(ControlNet &net) {
        net.SetNetworkId("N" + text());
        net.SetTarget(pick(2) ? "Mars" : "");
        net.SetUserName(text());
        net.SetDescription(text());
        net.SetCreatedDate(text());
        net.SetModifiedDate(text());
        for (int p = 1 + pick(3); p > 0; p--) {
          // The digit right after the P differs from point to point, so the ids stay unique
          // whatever text follows. The serial numbers within a point are built the same way.
          ControlPoint *point = new ControlPoint("P" + std::to_string(p) + text());
          for (int m = pick(4); m > 0; m--) point->Add(measure("S" + std::to_string(m) + text()));
          // The edits come before the lock, because a locked point refuses them and the network
          // would end up plainer than intended. The measures are locked last for the same reason.
          edit(*point);
          if (pick(4) == 0) point->SetEditLock(true);
          net.AddPoint(point);
        }
      }

    private:
      // One time in three exactly 0, otherwise a seventh of a whole number with either sign. Most
      // sevenths have no finite decimal form, so they test the digits that PVL writes.
      double number() { return pick(3) == 0 ? 0.0 : (pick(2) ? -1 : 1) * pick(100000) / 7.0; }

      ControlMeasure *measure(std::string const &serial) {
        ControlMeasure *measure = new ControlMeasure;
        measure->SetCubeSerialNumber(serial);
        for (int k = pick(8); k > 0; k--) {
          // Up to seven setters run in random order and may repeat, so a later one can overwrite
          // an earlier one. The twelve listed cases leave the value 12 for the default.
          switch (pick(13)) {
            case 0: measure->SetCoordinate(number(), number()); break;
            case 1: measure->SetType(ControlMeasure::MeasureType(pick(4))); break;
            case 2: measure->SetChooserName("c" + text()); break;
            case 3: measure->SetDateTime("d" + text()); break;
            case 4: measure->SetDiameter(number()); break;
            case 5: measure->SetIgnored(pick(2)); break;
            case 6: measure->SetAprioriSample(number()); break;
            case 7: measure->SetAprioriLine(number()); break;
            case 8: measure->SetSampleSigma(number()); break;
            case 9: measure->SetLineSigma(number()); break;
            case 10: measure->SetResidual(number(), number()); break;
            case 11:
              measure->SetLogData(ControlMeasureLogData(
                  ControlMeasureLogData::NumericLogDataType(
                      1 + pick(ControlMeasureLogData::MaximumNumericLogDataType)),
                  number()));
              break;
            default: measure->SetRejected(pick(2)); break;
          }
        }
        if (pick(4) == 0) measure->SetEditLock(true);
        return measure;
      }

      SurfacePoint place() {
        SurfacePoint place(Latitude(pick(180) - 90.0 + pick(10) / 7.0, Angle::Degrees),
                           Longitude(pick(360) + 0.25, Angle::Degrees),
                           Distance(3396190.0 + pick(1000), Distance::Meters));
        // Three kinds of position: sigmas as lengths, which need the radii set first, sigmas as
        // angles, and no covariance at all.
        switch (pick(3)) {
          case 0:
            place.SetRadii(Distance(3396190, Distance::Meters), Distance(3396190, Distance::Meters),
                           Distance(3376200, Distance::Meters));
            place.SetSphericalSigmasDistance(Distance(1 + pick(50), Distance::Meters),
                                             Distance(1 + pick(50), Distance::Meters),
                                             Distance(1 + pick(50), Distance::Meters));
            break;
          case 1:
            place.SetSphericalSigmas(Angle(1e-6 * (1 + pick(9)), Angle::Radians),
                                     Angle(1e-6 * (1 + pick(9)), Angle::Radians),
                                     Distance(1 + pick(50), Distance::Meters));
            break;
          default:
            break;
        }
        return place;
      }

      void edit(ControlPoint &point) {
        for (int k = pick(8); k > 0; k--) {
          switch (pick(11)) {
            case 0: point.SetType(ControlPoint::PointType(pick(3))); break;
            case 1: point.SetChooserName("c" + text()); break;
            case 2: point.SetDateTime("d" + text()); break;
            case 3: point.SetIgnored(pick(2)); break;
            case 4:
              point.SetAprioriSurfacePointSource(ControlPoint::SurfacePointSource::Source(pick(6)));
              break;
            case 5: point.SetAprioriSurfacePointSourceFile(text()); break;
            case 6: point.SetAprioriRadiusSource(ControlPoint::RadiusSource::Source(pick(6))); break;
            case 7: point.SetAprioriRadiusSourceFile(text()); break;
            case 8: point.SetAprioriSurfacePoint(place()); break;
            case 9: point.SetAdjustedSurfacePoint(place()); break;
            default:
              // Asked first because pick cannot choose among 0 measures, and a point without any
              // has no reference to set.
              if (point.GetNumMeasures()) point.SetRefMeasure(pick(point.GetNumMeasures()));
              break;
          }
        }
      }
  };

  /**
   * Whether two points hold the same fields: in binary the same numbers, in
   * PVL the same to its 14 digits. Times are left out: a point or measure
   * without one is written with the time of writing.
   */
  bool samePoint(ControlPointFileEntryV0002 a, ControlPointFileEntryV0002 b, bool exact,
                 std::string *differences) {
    // The entries are passed by value, so clearing the times changes copies and the caller's list
    // stays complete.
    for (ControlPointFileEntryV0002 *entry : {&a, &b}) {
      entry->clear_datetime();
      for (auto &measure : *entry->mutable_measures()) measure.clear_datetime();
    }
    google::protobuf::util::DefaultFieldComparator numbers;
    numbers.set_treat_nan_as_equal(true);
    if (!exact) {
      numbers.set_float_comparison(google::protobuf::util::DefaultFieldComparator::APPROXIMATE);
      // Two numbers count as equal if either limit admits them. For a coordinate near 3.4e6 the
      // fraction allows about 3.4e-6, while for values around 1 the margin of 1e-9 is the wider
      // one.
      numbers.SetDefaultFractionAndMargin(1e-12, 1e-9);
    }
    google::protobuf::util::MessageDifferencer differencer;
    // The differencer keeps just a pointer, so the comparator has to outlive it. The string for
    // the report must likewise be set before Compare, which fills it.
    differencer.set_field_comparator(&numbers);
    differencer.ReportDifferencesToString(differences);
    return differencer.Compare(a, b);
  }

  //! A PVL text without its comment lines, which give the numbers' ground form.
  std::string withoutComments(std::string const &text) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
      std::string::size_type const first = line.find_first_not_of(' ');
      // Drops a line whose first character after blanks is "#". Blank lines are kept, and so is a
      // "#" further along a line, where it belongs to a value.
      if (first == std::string::npos || line[first] != '#') kept += line + "\n";
    }
    return kept;
  }
}

TEST(ControlNet, NetworksBuiltBySettersReadBackInBothForms) {
  // The fixed seed gives the same networks in each run, so the number in the trace is enough to
  // find a failing one again.
  NetworkGenerator generator(20261229);
  TempDir dir;
  int written[2] = {0, 0};
  for (int trial = 0; trial < 200; trial++) {
    SCOPED_TRACE("network " + std::to_string(trial));
    ControlNet net;
    generator.fill(net);
    for (bool pvl : {false, true}) {
      SCOPED_TRACE(pvl ? "PVL" : "binary");
      std::string const first = dir.file(pvl ? "first.pvl" : "first.net");
      std::string const second = dir.file(pvl ? "second.pvl" : "second.net");
      QList<ControlPointFileEntryV0002> expected;
      // Taken before Write, so that the comparison is with the network as it was built, even if
      // writing should alter something in it.
      for (int i = 0; i < net.GetNumPoints(); i++) expected << net.GetPoint(i)->ToFileEntry();
      std::string const errors = errorsOf([&] { net.Write(first, pvl); });
      if (!errors.empty()) {
        // Only PVL may refuse, and only as a user error naming what it cannot hold.
        ASSERT_TRUE(pvl) << errors;
        EXPECT_EQ(errors.rfind("**USER ERROR** Unable to write the network as PVL: ", 0), 0u)
            << errors;
        continue;
      }
      // The flag serves as the index: 0 counts the binary files and 1 the PVL files.
      written[pvl]++;
      ControlNet back(first);
      EXPECT_EQ(back.GetNetworkId(), net.GetNetworkId());
      EXPECT_EQ(back.GetTarget(), net.GetTarget());
      EXPECT_EQ(back.GetUserName(), net.GetUserName());
      EXPECT_EQ(back.Description(), net.Description());
      EXPECT_EQ(back.CreatedDate(), net.CreatedDate());
      ASSERT_EQ(back.GetNumPoints(), net.GetNumPoints());
      for (int i = 0; i < net.GetNumPoints(); i++) {
        std::string differences;
        EXPECT_TRUE(samePoint(expected[i], back.GetPoint(i)->ToFileEntry(), !pvl, &differences))
            << "point " << i << ":\n" << differences;
      }
      // Written again from what was read, the file is the same.
      back.Write(second, pvl);
      std::string const one = readFile(first);
      std::string const two = readFile(second);
      // The comments of a PVL file are worked out from numbers that have been through text once
      // more, so they may differ in the last digits. The keywords themselves must agree, and
      // binary must agree byte for byte.
      if (pvl) {
        EXPECT_EQ(withoutComments(two), withoutComments(one));
      }
      else {
        EXPECT_TRUE(one == two);
      }
    }
  }
  // Both forms were written often enough to matter.
  EXPECT_GT(written[0], 150);
  // A refused PVL file skips the comparisons, so a writer that refused nearly all of them would
  // pass unnoticed without this count.
  EXPECT_GT(written[1], 50);
}
