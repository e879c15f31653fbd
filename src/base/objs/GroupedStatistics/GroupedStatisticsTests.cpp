/*
 * Exercises adding, lookup, name listing and copying through the public interface, with values
 * small enough to check by hand.
 */
#include <string>

#include <gtest/gtest.h>

#include "GroupedStatistics.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;

TEST(GroupedStatistics, AddsByName) {
  GroupedStatistics g;
  g.AddStatistic("Residual", 1.0);
  g.AddStatistic("Residual", 3.0);
  g.AddStatistic("Other", 10.0);
  // (1.0 + 3.0) / 2 = 2.0; the 10.0 under the other name must not count.
  EXPECT_EQ(2.0, g.GetStatistics("Residual").Average());
  EXPECT_EQ(2, g.GetStatistics("Residual").ValidPixels());
  EXPECT_EQ(10.0, g.GetStatistics("Other").Maximum());
}


TEST(GroupedStatistics, UnknownNameFails) {
  GroupedStatistics g;
  g.AddStatistic("a", 1.0);
  std::string errors = OrvaTest::errorsOf([&] { g.GetStatistics("Sigma"); });
  std::string expected = "**PROGRAMMER ERROR** Sigma passed to GetStats but does not exist "
                         "within the map";
  // Searching backwards from position 0 can match only at the start, so text after the expected
  // message is ignored.
  EXPECT_EQ(0u, errors.rfind(expected, 0)) << errors;
}


TEST(GroupedStatistics, TypesComeInNameOrder) {
  GroupedStatistics g;
  EXPECT_TRUE(g.GetStatisticTypes().isEmpty());
  g.AddStatistic("b", 1.0);
  g.AddStatistic("a", 1.0);
  g.AddStatistic("c", 1.0);
  // A repeated name extends its entry and must not be listed twice.
  g.AddStatistic("a", 2.0);
  QVector<QString> types = g.GetStatisticTypes();
  EXPECT_EQ((QVector<QString> {"a", "b", "c"}), types);
}


TEST(GroupedStatistics, CopiesAreDeep) {
  GroupedStatistics g;
  g.AddStatistic("a", 1.0);

  GroupedStatistics copy(g);
  copy.AddStatistic("a", 5.0);
  copy.AddStatistic("z", 5.0);
  // The copy now holds 1.0 and 5.0 under "a", while the source keeps its single value.
  EXPECT_EQ(1, g.GetStatistics("a").ValidPixels());
  EXPECT_EQ(1, g.GetStatisticTypes().size());
  EXPECT_EQ(3.0, copy.GetStatistics("a").Average());

  GroupedStatistics assigned;
  assigned.AddStatistic("q", 1.0);
  // Assignment replaces the contents, so "q" must disappear.
  assigned = copy;
  EXPECT_EQ((QVector<QString> {"a", "z"}), assigned.GetStatisticTypes());
  // Written after the assignment, so the assigned object must still count 2 values, not 3.
  copy.AddStatistic("a", 100.0);
  EXPECT_EQ(2, assigned.GetStatistics("a").ValidPixels());

  GroupedStatistics &self = assigned;
  assigned = self;
  EXPECT_EQ(3.0, assigned.GetStatistics("a").Average());
}
