#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AlphaCube.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {
  //! A cube label of samples x lines without an AlphaCube group.
  Pvl cubeLabel(int samples, int lines) {
    PvlGroup dims("Dimensions");
    dims.AddKeyword(PvlKeyword("Samples", iString(samples)));
    dims.AddKeyword(PvlKeyword("Lines", iString(lines)));
    dims.AddKeyword(PvlKeyword("Bands", "1"));
    PvlObject core("Core");
    core.AddGroup(dims);
    PvlObject cube("OrvaCube");
    cube.AddObject(core);
    Pvl label;
    label.AddObject(cube);
    return label;
  }

  const std::vector<std::string> keywordOrder = {
    "AlphaSamples", "AlphaLines", "AlphaStartingSample", "AlphaStartingLine",
    "AlphaEndingSample", "AlphaEndingLine", "BetaSamples", "BetaLines"};

  //! The group's keyword names and first values, in order.
  std::vector<std::pair<std::string, std::string>> contents(PvlGroup &group) {
    std::vector<std::pair<std::string, std::string>> list;
    for (int i = 0; i < group.Keywords(); i++) {
      list.push_back({group[i].Name(), std::string(group[i][0])});
    }
    return list;
  }

  std::vector<std::pair<std::string, std::string>> expected(
      const std::vector<std::string> &values) {
    std::vector<std::pair<std::string, std::string>> list;
    for (size_t i = 0; i < keywordOrder.size(); i++) list.push_back({keywordOrder[i], values[i]});
    return list;
  }
}


TEST(AlphaCube, IdentityFromALabelWithoutTheGroup) {
  Pvl label = cubeLabel(512, 256);
  AlphaCube a(label);
  EXPECT_EQ(a.AlphaSamples(), 512);
  EXPECT_EQ(a.AlphaLines(), 256);
  EXPECT_EQ(a.BetaSamples(), 512);
  EXPECT_EQ(a.BetaLines(), 256);
  // Edges 0.5 and N + 0.5, slopes 1: every coordinate maps onto itself.
  for (double x : {0.5, 1.0, 17.0, 256.5, 512.5}) {
    EXPECT_DOUBLE_EQ(a.AlphaSample(x), x);
    EXPECT_DOUBLE_EQ(a.BetaSample(x), x);
  }
  for (double y : {0.5, 1.0, 100.25, 256.5}) {
    EXPECT_DOUBLE_EQ(a.AlphaLine(y), y);
    EXPECT_DOUBLE_EQ(a.BetaLine(y), y);
  }
}


TEST(AlphaCube, CountsConstructorMapsWholeImages) {
  // A 2 x reduction: 100 alpha samples onto 50 beta samples.
  AlphaCube a(100, 40, 50, 10);
  // Beta sample 1 covers alpha 0.5 to 2.5: its centre is alpha 1.5.
  EXPECT_DOUBLE_EQ(a.AlphaSample(1.0), 1.5);
  EXPECT_DOUBLE_EQ(a.AlphaSample(50.5), 100.5);
  // Beta line 1 covers alpha lines 0.5 to 4.5: centre 2.5.
  EXPECT_DOUBLE_EQ(a.AlphaLine(1.0), 2.5);
  EXPECT_DOUBLE_EQ(a.BetaLine(40.5), 10.5);
  EXPECT_DOUBLE_EQ(a.BetaSample(1.5), 1.0);
}


TEST(AlphaCube, CutOutMapsBothWays) {
  // Samples 101 to 300 and lines 201 to 400 of a 1000 x 1000 cube.
  AlphaCube a(1000, 1000, 200, 200, 100.5, 200.5, 300.5, 400.5);
  EXPECT_DOUBLE_EQ(a.AlphaSample(1), 101.0);
  EXPECT_DOUBLE_EQ(a.AlphaLine(1), 201.0);
  EXPECT_DOUBLE_EQ(a.BetaSample(101), 1.0);
  EXPECT_DOUBLE_EQ(a.BetaLine(201), 1.0);
  EXPECT_DOUBLE_EQ(a.AlphaSample(200), 300.0);
  EXPECT_DOUBLE_EQ(a.BetaLine(400.5), 200.5);
}


TEST(AlphaCube, UpdateGroupAppendsThenComposes) {
  Pvl label = cubeLabel(1000, 1000);
  AlphaCube cut(1000, 1000, 200, 200, 100.5, 200.5, 300.5, 400.5);
  cut.UpdateGroup(label);
  PvlObject &cube = label.FindObject("OrvaCube");
  ASSERT_TRUE(cube.HasGroup("AlphaCube"));
  EXPECT_EQ(contents(cube.FindGroup("AlphaCube")),
            expected({"1000", "1000", "100.5", "200.5", "300.5", "400.5", "200", "200"}));
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(cube.FindGroup("AlphaCube")[i].Unit(0), "");
    EXPECT_EQ(cube.FindGroup("AlphaCube")[i].Size(), 1);
  }

  // A 2 x reduction of the cut-out: beta (1, 1) now covers alpha 100.5 to 102.5.
  AlphaCube reduce(200, 200, 100, 100, 0.5, 0.5, 200.5, 200.5);
  reduce.UpdateGroup(label);
  EXPECT_EQ(contents(cube.FindGroup("AlphaCube")),
            expected({"1000", "1000", "100.5", "200.5", "300.5", "400.5", "100", "100"}));
  EXPECT_EQ(reduce.AlphaSamples(), 1000);
  EXPECT_EQ(reduce.BetaSamples(), 100);
  EXPECT_DOUBLE_EQ(reduce.AlphaSample(1), 101.5);   // slope 2
  EXPECT_DOUBLE_EQ(reduce.AlphaLine(1), 201.5);
  EXPECT_DOUBLE_EQ(reduce.BetaSample(300.5), 100.5);

  // The group read back gives the same mapping.
  AlphaCube reread(label);
  EXPECT_DOUBLE_EQ(reread.AlphaSample(1), 101.5);
  EXPECT_EQ(reread.BetaLines(), 100);
}


TEST(AlphaCube, UpdateKeepsOrderAndOtherKeywordsOfAnExistingGroup) {
  Pvl label = cubeLabel(10, 10);
  PvlGroup group("alpha_cube");
  group.AddKeyword(PvlKeyword("Comment", "kept"));
  // Written in reverse order.
  std::vector<std::string> values = {"40", "30", "0.5", "0.5", "40.5", "30.5", "40", "30"};
  for (int i = 7; i >= 0; i--) group.AddKeyword(PvlKeyword(keywordOrder[i], values[i]));
  label.FindObject("OrvaCube").AddGroup(group);

  // Sample 11 to 20, lines 1 to 30 of that cube, and a third of the samples
  // kept: every value gets 14 significant digits.
  AlphaCube add(40, 30, 3, 30, 10.5, 0.5, 20.5, 30.5);
  add.UpdateGroup(label);
  PvlGroup &g = label.FindObject("OrvaCube").FindGroup("AlphaCube");
  ASSERT_EQ(g.Keywords(), 9);
  EXPECT_EQ(g[0].Name(), "Comment");
  EXPECT_EQ(std::string(g[0][0]), "kept");
  EXPECT_EQ(g[1].Name(), "BetaLines");
  EXPECT_EQ(std::string(g["BetaSamples"][0]), "3");
  EXPECT_EQ(std::string(g["AlphaStartingSample"][0]), "10.5");
  EXPECT_EQ(std::string(g["AlphaEndingSample"][0]), "20.5");
  EXPECT_EQ(std::string(g["AlphaSamples"][0]), "40");
  // Beta sample 1 of the new cube: alpha 10.5 + 10 / 3 / 2.
  EXPECT_NEAR(add.AlphaSample(1), 10.5 + 10.0 / 6.0, 1e-12);

  // 14 significant digits.
  AlphaCube third(3, 3, 3, 3, 1.0 / 3.0, 0.5, 3.5, 2.0 / 3.0);
  Pvl other = cubeLabel(3, 3);
  third.UpdateGroup(other);
  PvlGroup &t = other.FindObject("OrvaCube").FindGroup("AlphaCube");
  EXPECT_EQ(std::string(t["AlphaStartingSample"][0]), "0.33333333333333");
  EXPECT_EQ(std::string(t["AlphaEndingLine"][0]), "0.66666666666667");
}


TEST(AlphaCube, MappedCubeIsLeftAlone) {
  Pvl label = cubeLabel(100, 100);
  PvlGroup mapping("Mapping");
  mapping.AddKeyword(PvlKeyword("ProjectionName", "Sinusoidal"));
  label.FindObject("OrvaCube").AddGroup(mapping);

  AlphaCube a(100, 100, 50, 50, 0.5, 0.5, 100.5, 100.5);
  a.UpdateGroup(label);
  EXPECT_FALSE(label.FindObject("OrvaCube").HasGroup("AlphaCube"));
  EXPECT_EQ(label.FindObject("OrvaCube").Groups(), 1);
  EXPECT_EQ(a.BetaSamples(), 50);
  EXPECT_DOUBLE_EQ(a.AlphaSample(1), 1.5);
}


TEST(AlphaCube, RehashComposesTwoCuts) {
  // Samples 11 to 60 of a 100-sample cube, then samples 6 to 15 of that.
  AlphaCube first(100, 20, 50, 20, 10.5, 0.5, 60.5, 20.5);
  AlphaCube second(50, 20, 10, 20, 5.5, 0.5, 15.5, 20.5);
  first.Rehash(second);
  EXPECT_EQ(first.AlphaSamples(), 100);
  EXPECT_EQ(first.BetaSamples(), 10);
  EXPECT_DOUBLE_EQ(first.AlphaSample(1), 16.0);
  EXPECT_DOUBLE_EQ(first.AlphaSample(10), 25.0);
  EXPECT_DOUBLE_EQ(first.BetaSample(16.0), 1.0);
  EXPECT_DOUBLE_EQ(first.AlphaLine(7), 7.0);
}


TEST(AlphaCube, BadLabels) {
  Pvl noCube;
  std::string errors = OrvaTest::errorsOf([&]() { AlphaCube a(noCube); });
  EXPECT_NE(errors.find("Unable to find object [OrvaCube]"), std::string::npos) << errors;

  Pvl noDims;
  noDims.AddObject(PvlObject("OrvaCube"));
  errors = OrvaTest::errorsOf([&]() { AlphaCube a(noDims); });
  EXPECT_NE(errors.find("Unable to find group [Dimensions]"), std::string::npos) << errors;

  // An AlphaCube group without BetaLines: UpdateGroup changes nothing.
  Pvl label = cubeLabel(10, 10);
  PvlGroup group("AlphaCube");
  std::vector<std::string> values = {"40", "30", "0.5", "0.5", "40.5", "30.5", "40"};
  for (size_t i = 0; i < values.size(); i++) group.AddKeyword(PvlKeyword(keywordOrder[i], values[i]));
  label.FindObject("OrvaCube").AddGroup(group);
  AlphaCube a(40, 30, 20, 15);
  errors = OrvaTest::errorsOf([&]() { a.UpdateGroup(label); });
  EXPECT_NE(errors.find("Keyword [BetaLines] does not exist"), std::string::npos) << errors;
  PvlGroup &g = label.FindObject("OrvaCube").FindGroup("AlphaCube");
  EXPECT_EQ(std::string(g["AlphaStartingSample"][0]), "0.5");
  EXPECT_EQ(std::string(g["AlphaSamples"][0]), "40");
  EXPECT_EQ(a.BetaSamples(), 20);
  EXPECT_DOUBLE_EQ(a.AlphaSample(1), 1.5);

  // A value that is not a number.
  g.AddKeyword(PvlKeyword("BetaLines", "many"));
  errors = OrvaTest::errorsOf([&]() { AlphaCube b(label); });
  EXPECT_NE(errors.find("Cannot convert (many) to an integer"), std::string::npos) << errors;
}


TEST(AlphaCube, ZeroBetaCountGivesInfiniteSlopeWithoutError) {
  AlphaCube a(10, 10, 0, 10);
  EXPECT_EQ(OrvaTest::errorsOf([&]() { a.ComputeSlope(); }), "");
  EXPECT_TRUE(std::isinf(a.AlphaSample(1.0)));
}


TEST(AlphaCube, ComposedStartingEdgesComeFromTheAddedEdgesEvenWithoutBetaPixels) {
  // A 10 x 10 cube cut from a 100 x 100 one (slopes 10), then a cut of it
  // whose beta counts are 0 (infinite slopes): the starting edges are those
  // of the added cut mapped through the existing group; the ending edges
  // are undefined.
  Pvl label = cubeLabel(10, 10);
  AlphaCube(100, 100, 10, 10).UpdateGroup(label);
  AlphaCube add(10, 10, 0, 0, 2.5, 3.5, 8.5, 9.5);
  add.UpdateGroup(label);
  PvlGroup &g = label.FindObject("OrvaCube").FindGroup("AlphaCube");
  EXPECT_EQ(std::string(g["AlphaStartingSample"][0]), "20.5");
  EXPECT_EQ(std::string(g["AlphaStartingLine"][0]), "30.5");
  EXPECT_EQ(std::string(g["BetaSamples"][0]), "0");
  EXPECT_EQ(std::string(g["BetaLines"][0]), "0");
}
