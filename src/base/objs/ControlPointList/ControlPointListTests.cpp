/*
 * Exercises the id list through temporary files: order and found flags, the statistics, and the
 * errors. The statistics are compared as one flat string, so a change in keyword order, count or
 * value shows up in a single expectation.
 */
#include <string>

#include <gtest/gtest.h>

#include "ControlPointList.h"
#include "Filename.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlKeyword.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  // Uses a fresh Pvl on each call, so the text holds only the keywords of that one registration,
  // in the order they were added, each with its first value.
  std::string statistics(ControlPointList &list) {
    Pvl pvl;
    list.RegisterStatistics(pvl);
    std::string text;
    for (int i = 0; i < pvl.Keywords(); i++) {
      text += pvl[i].Name() + "=" + std::string(pvl[i][0]) + ";";
    }
    return text;
  }
}

TEST(ControlPointList, SortsRecordsAndReports) {
  TempDir dir;
  // Six lines give five ids, since the comment line is not taken as one.
  writeFile(dir.file("ids.lis"), "P2\n# a comment\nP10\np1\nP1\nP2\n");
  ControlPointList list(Filename(dir.file("ids.lis")));
  ASSERT_EQ(list.Size(), 5);
  // Character order, case-sensitive, duplicates kept side by side.
  std::string const order[] = {"P1", "P10", "P2", "P2", "p1"};
  for (int i = 0; i < 5; i++) EXPECT_EQ(list.ControlPointId(i), order[i]);
  // Reading all five ids by index has set no flag, so ValidPoints is still 0.
  EXPECT_EQ(statistics(list),
            "TotalPoints=5;ValidPoints=0;InvalidPoints=5;InvalidPointIds=P1, P10, P2, P2, p1;");

  EXPECT_TRUE(list.HasControlPoint("P2"));
  EXPECT_TRUE(list.HasControlPoint("P2"));
  EXPECT_FALSE(list.HasControlPoint("P3"));
  // P10 is listed, but the lookup is case-sensitive.
  EXPECT_FALSE(list.HasControlPoint("p10"));
  EXPECT_EQ(list.ControlPointIndex("P10"), 1);  // recorded like HasControlPoint
  // P2, asked for twice, and P10 make 2 found; 5 - 2 leaves P1, the second P2 and p1.
  EXPECT_EQ(statistics(list),
            "TotalPoints=5;ValidPoints=2;InvalidPoints=3;InvalidPointIds=P1, P2, p1;");

  EXPECT_TRUE(list.HasControlPoint("P1"));
  EXPECT_TRUE(list.HasControlPoint("p1"));
  // The second copy of P2 can never be found.
  EXPECT_EQ(statistics(list),
            "TotalPoints=5;ValidPoints=4;InvalidPoints=1;InvalidPointIds=P2;");

  // Statistics append to what the document holds.
  Pvl pvl;
  pvl.AddKeyword(PvlKeyword("TotalPoints", "99"));
  list.RegisterStatistics(pvl);
  list.RegisterStatistics(pvl);
  // One existing keyword plus four from each of the two calls; index 5 is therefore the
  // TotalPoints of the second call.
  EXPECT_EQ(pvl.Keywords(), 9);
  EXPECT_EQ(std::string(pvl[0][0]), "99");
  EXPECT_EQ(std::string(pvl[5][0]), "5");
}

TEST(ControlPointList, AllFound) {
  TempDir dir;
  writeFile(dir.file("one.lis"), "OnlyPoint\n");
  ControlPointList list(Filename(dir.file("one.lis")));
  EXPECT_EQ(list.ControlPointId(0), "OnlyPoint");
  EXPECT_EQ(list.ControlPointIndex("OnlyPoint"), 0);
  // Joining an empty list of missing ids gives an empty value, but the keyword is still written.
  EXPECT_EQ(statistics(list), "TotalPoints=1;ValidPoints=1;InvalidPoints=0;InvalidPointIds=;");
}

TEST(ControlPointList, Errors) {
  TempDir dir;
  writeFile(dir.file("one.lis"), "P1\n");
  writeFile(dir.file("empty.lis"), "# nothing\n");
  ControlPointList list(Filename(dir.file("one.lis")));
  // With one id only index 0 is valid, so 1 is the first index past the end.
  expectError([&] { list.ControlPointId(1); }, iException::ProgrammerError, "Index [1] is invalid");
  expectError([&] { list.ControlPointId(-1); }, iException::ProgrammerError,
              "Index [-1] is invalid");
  expectError([&] { list.ControlPointIndex("P9"); }, iException::ProgrammerError,
              "Requested control point id [P9] does not exist in the list");
  // A missing file and one holding only a comment must give the same user error.
  for (std::string name : {"missing.lis", "empty.lis"}) {
    std::string file = dir.file(name);
    // The braces matter: with parentheses the statement would declare a function and construct
    // nothing.
    expectError([&] { ControlPointList bad{Filename(file)}; }, iException::UserError,
                "Can't open or invalid file list [" + file + "]");
  }
}
