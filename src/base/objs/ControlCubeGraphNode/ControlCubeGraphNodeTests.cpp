/*
 * Checks a ControlCubeGraphNode against real points and measures: first lookup by point, then ties
 * to other nodes, then both together at a size where the node's tables grow and are squeezed.
 * Measures are attached to their points before they reach a node, because the node files each one
 * under its Parent(). The last test keeps a plain list of indices as a model and compares the
 * node's whole visible state with it after each phase.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;
using OrvaTest::expectError;

namespace {
  // Returns a raw new measure; the tests never delete it themselves and hand each one to a point
  // with Add.
  ControlMeasure *measure(char const *serial, bool ignored = false) {
    ControlMeasure *m = new ControlMeasure;
    m->SetCubeSerialNumber(serial);
    m->SetIgnored(ignored);
    return m;
  }
}

TEST(ControlCubeGraphNode, MeasuresByPoint) {
  ControlPoint p1("P1"), p2("P2");
  ControlMeasure *m1 = measure("X");
  ControlMeasure *m2 = measure("X", true);
  p1.Add(m1);
  p2.Add(m2);
  p2.Add(measure("Y"));

  ControlCubeGraphNode node("X");
  EXPECT_EQ(node.getSerialNumber(), "X");
  // Added in the opposite order to the points, so the listing below can only match if it follows
  // the order of adding.
  node.addMeasure(m2);
  node.addMeasure(m1);
  EXPECT_EQ(node.getMeasureCount(), 2);
  EXPECT_EQ(node.getMeasures(), (QList<ControlMeasure *>{m2, m1}));
  EXPECT_EQ(node.getValidMeasures(), (QList<ControlMeasure *>{m1}));
  EXPECT_TRUE(node.contains(&p1));
  EXPECT_EQ(node[&p2], m2);
  EXPECT_EQ(m1->ControlSN(), &node);

  // The serial number is compared before anything is stored, so the count stays at 2.
  expectError([&] { node.addMeasure(p2.GetMeasure(1)); }, iException::UserError,
              "Attempted to add Control Measure with Cube Serial Number [Y] does not match "
              "Serial Number [X]");
  EXPECT_EQ(node.getMeasureCount(), 2);

  // A copy lists the same measures but does not claim them: ControlSN() still names the first
  // node.
  ControlCubeGraphNode copy(node);
  EXPECT_EQ(copy.getMeasures(), node.getMeasures());
  EXPECT_EQ(m1->ControlSN(), &node);

  node.removeMeasure(m2);
  EXPECT_FALSE(node.contains(&p2));
  EXPECT_EQ(m2->ControlSN(), nullptr);
  expectError([&] { node.getMeasure(&p2); }, iException::ProgrammerError,
              "point [P2] not found in the ControlCubeGraphNode");
}

TEST(ControlCubeGraphNode, Connections) {
  ControlPoint p1("P1"), p2("P2"), p3("P10");
  ControlCubeGraphNode x("X"), y("Y"), z("Z");
  EXPECT_EQ(x.connectionsToString(), "");
  x.addConnection(&z, &p1);
  x.addConnection(&y, &p2);
  x.addConnection(&y, &p1);
  x.addConnection(&y, &p2);
  x.addConnection(&y, &p3);
  EXPECT_TRUE(x.isConnected(&y));
  EXPECT_FALSE(y.isConnected(&x));  // one side only
  EXPECT_EQ(x.getAdjacentNodes(), (QList<ControlCubeGraphNode *>{&y, &z}));
  EXPECT_EQ(x.connectionsToString(), "    Y :  P2, P1, P10\n    Z :  P1");

  x.removeConnection(&z, &p2);  // not listed: nothing happens
  x.removeConnection(&z, &p1);
  EXPECT_FALSE(x.isConnected(&z));
  // Removing the last point erased the whole entry for z, so this call finds no connection and
  // returns.
  x.removeConnection(&z, &p1);

  ControlCubeGraphNode assigned("W");
  assigned.addConnection(&z, &p1);
  // Assignment takes the serial number and measures but no ties: the one to z is dropped, and x's
  // tie to y is not taken over.
  assigned = x;
  EXPECT_EQ(assigned.getSerialNumber(), "X");
  EXPECT_TRUE(assigned.getAdjacentNodes().isEmpty());
  ControlCubeGraphNode copy(x);
  EXPECT_TRUE(copy.getAdjacentNodes().isEmpty());
}

// Many points on one cube and on one pair of cubes, most removed again in a
// scattered order and some added anew: the node's measures and connection
// lists keep the order of adding and find exactly the points they hold.
TEST(ControlCubeGraphNode, LargeTablesFollowAddsAndRemovals) {
  // Enough to double the slot table from 16 entries up to 512, as 256 entries hold at most 192
  // points, and to pass the 32 places below which removed places are never squeezed out.
  int const count = 300;
  std::vector<std::unique_ptr<ControlPoint>> points;
  std::vector<ControlMeasure *> measures;
  for (int i = 0; i < count; i++) {
    points.emplace_back(new ControlPoint("P" + std::to_string(i)));
    measures.push_back(measure("X"));
    points.back()->Add(measures.back());
  }
  ControlCubeGraphNode x("X"), y("Y");
  std::vector<int> held;   // the model: indices in the order of adding
  auto expectHeld = [&](std::string const &step) {
    SCOPED_TRACE(step);
    QList<ControlMeasure *> expected;
    std::string ids;
    for (int i : held) {
      expected.append(measures[i]);
      ids += (ids.empty() ? "" : ", ") + points[i]->GetId();
    }
    EXPECT_EQ(x.getMeasures(), expected);
    EXPECT_EQ(x.getMeasureCount(), static_cast<int>(held.size()));
    EXPECT_EQ(x.connectionsToString().toStdString(), held.empty() ? "" : "    Y :  " + ids);
    EXPECT_EQ(x.isConnected(&y), !held.empty());
    for (int i = 0; i < count; i++) {
      bool const in = std::find(held.begin(), held.end(), i) != held.end();
      // A failed ASSERT leaves only this lambda, so the later phases still run.
      ASSERT_EQ(x.contains(points[i].get()), in) << i;
      if (in) {
        ASSERT_EQ(x.getMeasure(points[i].get()), measures[i]) << i;
      }
    }
  };
  auto add = [&](int i) {
    x.addMeasure(measures[i]);
    x.addConnection(&y, points[i].get());
    x.addConnection(&y, points[i].get());  // a second time adds nothing
    held.push_back(i);
    x.addConnection(&y, points[held[held.size() / 2]].get());  // nor does a point inside
  };
  auto remove = [&](int i) {
    x.removeMeasure(measures[i]);
    x.removeConnection(&y, points[i].get());
    x.removeConnection(&y, points[i].get());  // nor does a second removal take more
    held.erase(std::find(held.begin(), held.end(), i));
  };
  for (int i = 0; i < count; i++) add(i);
  expectHeld("all");
  // 7 and 300 share no factor, so no index comes up twice. Skipping every fifth step removes 240
  // points and leaves the 60 multiples of 5. Both lists are squeezed when 149 of their 300 places
  // are still held, since 300 > 2 * 149.
  for (int i = 0; i < count; i++) {
    if (i % 5 != 0) remove((i * 7) % count);
  }
  expectHeld("scattered removals");
  // These 30 indices (1, 11, ... 291) were all removed above, so each is entered anew, behind 295.
  for (int i = 1; i < count; i += 10) add(i);
  expectHeld("added anew");
  while (!held.empty()) remove(held[held.size() / 2]);
  expectHeld("emptied");
  // The tie to y was erased with its last point, so this builds a new connection from nothing.
  add(42);
  expectHeld("one again");
}
