/*
 * Checks the graph's cubes, islands, measure statistics, copies and adjacency lists against
 * networks built from short plans. build() turns PointPlan values into a ControlNet, the graph is
 * made from that finished net, and islandsOf() flattens its islands into one string that a test
 * compares in a single step. Expected strings are written by hand in the table test, while the
 * generated network gets its string from a breadth-first search run in Python. Both follow the
 * convention that a connected graph reports no islands, so its string is empty.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ControlGraph.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  //! One point of a test network: its cubes, and whether it or a measure is ignored.
  struct PointPlan {
    std::vector<std::string> cubes;
    bool ignored = false;
    // Index into cubes of the measure to ignore; -1 matches no index, so no measure is ignored.
    int ignoredMeasure = -1;
  };

  // Each measure gets its serial number before it joins a point, and each point its measures
  // before it joins the net, because a serial number can't be set once the point is in a network.
  // A point is ignored only after AddPoint, while it belongs to the net.
  void build(ControlNet &net, std::vector<PointPlan> const &plans) {
    for (std::size_t i = 0; i < plans.size(); i++) {
      ControlPoint *p = new ControlPoint("P" + iString((int) i));
      for (std::size_t j = 0; j < plans[i].cubes.size(); j++) {
        ControlMeasure *m = new ControlMeasure;
        m->SetCubeSerialNumber(plans[i].cubes[j]);
        m->SetIgnored((int) j == plans[i].ignoredMeasure);
        p->Add(m);
      }
      net.AddPoint(p);
      if (plans[i].ignored) p->SetIgnored(true);
    }
  }

  // Gives "x y z | a b c" for two islands, and an empty string when the island count is 0.
  std::string islandsOf(ControlGraph const &graph) {
    std::string text;
    for (int i = 0; i < graph.GetIslandCount(); i++) {
      text += i ? " | " : "";
      QVector<QString> cubes = graph.GetCubesOnIsland(i);
      for (int c = 0; c < cubes.size(); c++) text += (c ? " " : "") + cubes[c].toStdString();
    }
    return text;
  }

  std::string rangeMessage(int island, int count) {
    return "\n\nA list of cubes was requested from island " + iString(island) +
           "\nbut that island does not exist!!!\n\nThere are " + iString(count) +
           " islands numbered from 0 to " + iString(count - 1) + "\n\n";
  }

  //! The messages of the island lookup span lines, so the whole report is compared.
  void expectIslandError(ControlGraph const &graph, int island, std::string const &message) {
    std::string errors = errorsOf([&] { graph.GetCubesOnIsland(island); });
    // With position 0, rfind can match only at the start, so this is a prefix test: whatever the
    // report carries after the message is not compared.
    EXPECT_EQ(errors.rfind("**PROGRAMMER ERROR** " + message, 0), 0u) << errors;
  }

  std::string const connectedMessage =
      "\n\nGetCubesOnIsland called on connected graph with no islands!!!\n\n";
}

TEST(ControlGraph, Islands) {
  struct Case {
    char const *name;
    std::vector<PointPlan> points;
    std::string islands;   // cubes of each island, islands split by " | "
    int cubes;
  };
  // Islands are listed by the cube met first: in "two groups" x is met before a, so its island
  // leads, and z joins it through y although z is met last.
  std::vector<Case> const cases = {
      {"empty", {}, "", 0},
      {"all tied", {{{"a", "b"}}, {{"b", "c"}}, {{"c", "d", "a"}}}, "", 4},
      {"two groups", {{{"x", "y"}}, {{"a", "b"}}, {{"b", "c"}}, {{"y", "z"}}},
       "x y z | a b c", 6},
      {"an ignored point ties nothing", {{{"a", "b"}}, {{"b", "c"}, true}, {{"c", "d"}}},
       "a b | c d", 4},
      {"an ignored measure ties like any other", {{{"a", "b"}, false, 1}, {{"b", "c"}}}, "", 3},
      {"a cube of a single-measure point is an island of its own",
       {{{"a", "b"}}, {{"q"}}, {{"b", "c"}}}, "a b c | q", 4},
      {"only single-measure points", {{{"q"}}, {{"r"}}}, "q | r", 2},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    ControlNet net;
    build(net, c.points);
    ControlGraph graph(&net);
    EXPECT_EQ(islandsOf(graph), c.islands);
    // A network without points counts as connected too.
    EXPECT_EQ(graph.IsConnected(), c.islands.empty());
    EXPECT_EQ(graph.GetCubeList().size(), c.cubes);
    int count = graph.GetIslandCount();
    if (count == 0) {
      expectIslandError(graph, 0, connectedMessage);
    }
    else {
      // Both indexes lie just outside the valid range: for two islands, -1 and 2.
      expectIslandError(graph, -1, rangeMessage(-1, count));
      expectIslandError(graph, count, rangeMessage(count, count));
    }
  }
}

TEST(ControlGraph, MeasureStatisticsAndCopies) {
  ControlNet net;
  // Cube q is met first in a single-measure point, before any point ties it.
  build(net, {{{"q"}}, {{"a", "b", "q"}}, {{"a", "b"}}, {{"a", "b"}, true}});
  ControlGraph graph(&net);
  QVector<QString> names = graph.GetMeasureStats("a").GetStatisticTypes();
  EXPECT_EQ(names.size(), 6);
  // Cube a has a measure in three points, but the ignored one adds no value, which leaves 2. For q
  // the single-measure point adds none either, which leaves 1.
  EXPECT_EQ(graph.GetMeasureStats("a").GetStatistics("Type").ValidPixels(), 2);
  EXPECT_EQ(graph.GetMeasureStats("b").GetStatistics("Ignore").ValidPixels(), 2);
  EXPECT_EQ(graph.GetMeasureStats("q").GetStatistics("Ignore").ValidPixels(), 1);
  expectError([&] { graph.GetMeasureStats("never"); }, iException::ProgrammerError,
              "Serial number [never] is not a cube of the control graph");

  ControlGraph copy(graph);
  ControlNet other;
  build(other, {{{"x", "y"}}, {{"z", "w"}}});
  ControlGraph assigned(&other);
  EXPECT_EQ(assigned.GetIslandCount(), 2);
  assigned = copy;
  // The graph keeps its tables behind pointers, so a self-assignment that freed them before
  // copying would lose them.
  ControlGraph const &self = assigned;
  assigned = self;
  EXPECT_TRUE(assigned.IsConnected());
  EXPECT_EQ(assigned.GetMeasureStats("a").GetStatistics("Type").ValidPixels(), 2);
}

TEST(ControlGraph, AdjacentCubeList) {
  // The list takes its arguments by non-const reference, so they must be variables, not literals.
  int b = 1, c = 2, d = 3, p0 = 0, p1 = 1, m0 = 0, m2 = 2;
  ControlGraph::AdjacentCubeList list(c, p0, m2);
  list.AddConnection(b, p0, m0);
  // A second tie to cube 2, through another point, must not list that cube twice.
  list.AddConnection(c, p1, m0);
  list.AddConnection(d, p1, m2);
  EXPECT_EQ(list.GetAdjacentCubes(), QVector<int>({1, 2, 3}));
  ControlGraph::AdjacentCubeList copy(list);
  ControlGraph::AdjacentCubeList assigned(b, p0, m0);
  assigned = copy;
  EXPECT_EQ(assigned.GetAdjacentCubes(), QVector<int>({1, 2, 3}));
}

// A generated network of three islands against a breadth-first search in Python.
TEST(ControlGraph, GeneratedNetworkMatchesBreadthFirstModel) {
  std::vector<PointPlan> plans;
  unsigned seed = 7;
  // The fixed seed and wrapping unsigned arithmetic give the same network on each run. The low 16
  // bits are dropped because they repeat with short periods in such a generator.
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return (int) ((seed >> 16) % n);
  };
  for (int i = 0; i < 60; i++) {
    int group = next(3);
    PointPlan plan;
    // Two or three distinct cubes of the point's group.
    int first = next(6);
    // The offset of 1 to 5 modulo 6 can't lead back to the first cube: first 4 and a draw of 3
    // give 8 % 6 = 2.
    std::vector<int> cubes = {first, (first + 1 + next(5)) % 6};
    // This offset only rules out the second cube; the third may equal the first, which is why
    // repeated names are dropped below.
    if (next(2)) cubes.push_back((cubes[1] + 1 + next(4)) % 6);
    for (int cube : cubes) {
      std::string name = "G" + iString(group) + "C" + iString(cube);
      bool seen = false;
      for (std::string const &s : plan.cubes) seen = seen || s == name;
      if (!seen) plan.cubes.push_back(name);
    }
    plan.ignored = next(10) == 0;
    plans.push_back(plan);
  }
  std::ostringstream py;
  py << "points = [";
  for (PointPlan const &s : plans) {
    py << "(" << (s.ignored ? "True" : "False") << ", [";
    for (std::string const &c : s.cubes) py << "'" << c << "', ";
    py << "]), ";
  }
  // The model numbers cubes in the order they are first met and starts each island at the lowest
  // number left, so its text can match the graph's exactly.
  py << "]\n"
        "index = {}\n"
        "adj = {}\n"
        "for ignored, cubes in points:\n"
        "    if ignored: continue\n"
        "    for c in cubes: index.setdefault(c, len(index))\n"
        "    for a in cubes:\n"
        "        for b in cubes:\n"
        "            if a != b: adj.setdefault(index[a], set()).add(index[b])\n"
        "left = sorted(index.values())\n"
        "name = {v: k for k, v in index.items()}\n"
        "islands = []\n"
        "while left:\n"
        "    seen = {left[0]}\n"
        "    queue = [left[0]]\n"
        "    while queue:\n"
        "        for n in sorted(adj.get(queue.pop(0), ())):\n"
        "            if n not in seen: seen.add(n); queue.append(n)\n"
        "    islands.append(sorted(seen))\n"
        "    left = [i for i in left if i not in seen]\n"
        "if len(islands) == 1: islands = []\n"
        "print(' | '.join(' '.join(name[i] for i in isl) for isl in islands))\n";
  std::string expected = python(py.str());
  while (!expected.empty() && expected.back() == '\n') expected.pop_back();

  ControlNet net;
  build(net, plans);
  ControlGraph graph(&net);
  // Makes sure that the comparison below is not one of two empty strings.
  EXPECT_EQ(graph.GetIslandCount(), 3);
  EXPECT_EQ(islandsOf(graph), expected);
}
