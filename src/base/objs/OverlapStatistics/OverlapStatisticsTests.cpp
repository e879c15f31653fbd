/*
 * Checks the overlap measurement on small map cubes written to a temporary directory. The fixture
 * writes the cubes, the tests open them in pairs, and the results are read through the band
 * statistics or the PVL report. Expected values come from counting pixels by hand, from an exact
 * linear relation between the cubes, or from numpy. The cases also fix the order of the input
 * checks and the treatment of touching cubes, sampled lines and bands without valid pairs.
 */
#include "OverlapStatistics.h"

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "Cube.h"
#include "iException.h"
#include "MapCubeTestSupport.h"
#include "OrvaTestSupport.h"
#include "iString.h"
#include "SpecialPixel.h"

using Orva::Cube;
using Orva::iException;
using Orva::OverlapStatistics;
using Orva::PvlObject;

namespace {
  //! A fixed pseudo-random value of a pixel, different per cube seed.
  double valueOf(int seed, int s, int l, int b) {
    // Depends on the seed and pixel position alone, so a test can recompute what a cube holds.
    // Values run from 0.0 to 99.9 plus 5 per band, hence 5.0 to 104.9 in band 1.
    unsigned h = static_cast<unsigned>(seed * 7919 + s * 104729 + l * 1299709 + b * 15485863);
    h ^= h >> 13;
    h *= 2654435761u;
    return static_cast<double>(h % 1000) / 10.0 + 5.0 * b;
  }

  std::string keywordValues(PvlObject const &o, std::string const &name) {
    std::string text;
    Orva::PvlKeyword const &k = o.FindKeyword(name);
    // Several values are joined with commas and none gives an empty string, so one comparison
    // checks both count and contents.
    for (int i = 0; i < k.Size(); i++) text += (i ? "," : "") + std::string(k[i]);
    return text;
  }

  class OverlapStatisticsTest : public ::testing::Test {
    protected:
      // Writes a cube and returns its path. x0 and y0 are the west and north edges in degrees at
      // one degree per pixel, so y0 = 3 with 3 lines reaches down to 0.
      std::string cube(std::string const &name, int ns, int nl, int nb, double x0, double y0,
                       std::function<double(int, int, int)> value) {
        OrvaTest::writeMapCube(dir.file(name), ns, nl, nb, OrvaTest::degreeMapping(x0, y0), value);
        return dir.file(name);
      }
      OrvaTest::TempDir dir;
  };
}

TEST_F(OverlapStatisticsTest, SamplingPercentIsCheckedFirst) {
  Cube a, b;
  a.open(cube("a.cub", 4, 3, 1, 0, 3, [](int, int, int) { return 1.0; }));
  b.open(cube("b.cub", 4, 3, 2, 0, 3, [](int, int, int) { return 1.0; }));
  // The cubes also differ in band count, yet the percentage error is the one reported, which shows
  // the order of the checks.
  for (double percent : {0.0, -5.0, 100.0001}) {
    OrvaTest::expectError([&] { OverlapStatistics s(a, b, "Testing", percent); },
                          iException::ProgrammerError,
                          "The sampling percent must be a decimal (0.0, 100.0]");
  }
  OrvaTest::expectError([&] { OverlapStatistics s(a, b, "Testing", 100); }, iException::UserError,
                        "Number of bands do not match between cubes [a.cub] and [b.cub]");

  Cube c;
  // This cube has one band like a.cub, so the band check passes and the mapping check is reached.
  Orva::PvlGroup other = OrvaTest::degreeMapping(100, 100, 1.0, 1000.0);
  OrvaTest::writeMapCube(dir.file("c.cub"), 4, 3, 1, other, [](int, int, int) { return 1.0; });
  c.open(dir.file("c.cub"));
  OrvaTest::expectError([&] { OverlapStatistics s(a, c, "Testing", 100); },
                        iException::ProgrammerError,
                        "Mapping groups do not match between cubes [a.cub] and [c.cub]");
}

TEST_F(OverlapStatisticsTest, SameGridReadsOneColumnAndLineBeyond) {
  const int N = 4, L = 3;
  Cube a, b;
  a.open(cube("a.cub", N, L, 1, 10, 20, [](int s, int l, int bd) { return valueOf(1, s, l, bd); }));
  b.open(cube("b.cub", N, L, 1, 10, 20, [](int s, int l, int bd) { return valueOf(2, s, l, bd); }));
  OverlapStatistics stats(a, b, "Gathering", 100);
  ASSERT_TRUE(stats.HasOverlap());
  Orva::MultivariateStatistics band = stats.GetBandStatistics(1);
  // The rectangle read is 5 by 4, or 20 pixels. Twelve lie inside the cubes; the extra column and
  // line supply the other 8 = N + L + 1, counted as invalid.
  EXPECT_EQ(N * L, band.ValidPixels());
  EXPECT_EQ(N + L + 1, band.InvalidPixels());
  EXPECT_EQ((N + 1) * (L + 1), band.TotalPixels());

  PvlObject report = stats.toPvl();
  EXPECT_EQ("a.cub", keywordValues(report, "File1"));
  EXPECT_EQ("5", keywordValues(report, "Width"));
  EXPECT_EQ("4", keywordValues(report, "Height"));
  EXPECT_EQ("100.0", keywordValues(report, "SamplingPercent"));
  for (char const *group : {"File1", "File2"}) {
    Orva::PvlGroup const &g = report.FindGroup(group);
    EXPECT_EQ("1", std::string(g["StartSample"][0]));
    EXPECT_EQ("5", std::string(g["EndSample"][0]));
    EXPECT_EQ("1", std::string(g["StartLine"][0]));
    EXPECT_EQ("4", std::string(g["EndLine"][0]));
  }
  std::vector<std::string> names;
  // The order of the keywords is compared as well as their presence.
  for (int i = 0; i < report.Keywords(); i++) names.push_back(report[i].Name());
  std::vector<std::string> expected = {"File1", "File2", "Width", "Height", "SamplingPercent",
                                       "ValidOverlap", "Covariance", "Correlation", "ValidPixels",
                                       "InvalidPixels", "TotalPixels", "LinearRegression1"};
  EXPECT_EQ(expected, names);

  // The statistics of the valid pairs against numpy, on the values as the
  // Real cubes store them (single precision).
  std::ostringstream xs, ys;
  xs.precision(17);
  ys.precision(17);
  for (int l = 1; l <= L; l++) {
    for (int s = 1; s <= N; s++) {
      xs << valueOf(1, s, l, 1) << ",";
      ys << valueOf(2, s, l, 1) << ",";
    }
  }
  // polyfit returns the slope first while LinearRegression gives the intercept first, hence "b,
  // a". ddof=1 divides by n - 1, the sample form that Statistics is expected to match.
  std::string out = OrvaTest::python(
      "import numpy as np\n"
      "x = np.array([" + xs.str() + "], dtype=np.float32).astype(np.float64)\n"
      "y = np.array([" + ys.str() + "], dtype=np.float32).astype(np.float64)\n"
      "b, a = np.polyfit(x, y, 1)\n"
      "print(repr(np.cov(x, y)[0, 1]), repr(np.corrcoef(x, y)[0, 1]), repr(a), repr(b),"
      " repr(x.mean()), repr(y.std(ddof=1)), repr(y.var(ddof=1)))\n");
  std::istringstream in(out);
  double cov, corr, a0, b0, meanX, sdY, varY;
  ASSERT_TRUE(in >> cov >> corr >> a0 >> b0 >> meanX >> sdY >> varY) << out;
  EXPECT_NEAR(cov, std::stod(keywordValues(report, "Covariance")), 1e-9 * std::fabs(cov));
  EXPECT_NEAR(corr, std::stod(keywordValues(report, "Correlation")), 1e-12);
  Orva::PvlKeyword const &regression = report.FindKeyword("LinearRegression1");
  EXPECT_NEAR(a0, regression[0].ToDouble(), 1e-9 * std::fabs(a0));
  EXPECT_NEAR(b0, regression[1].ToDouble(), 1e-9);
  EXPECT_NEAR(meanX, report.FindGroup("File1")["Average"][0].ToDouble(), 1e-9);
  EXPECT_NEAR(sdY, report.FindGroup("File2")["StandardDeviation"][0].ToDouble(), 1e-9);
  EXPECT_NEAR(varY, report.FindGroup("File2")["Variance"][0].ToDouble(), 1e-8);

  std::ostringstream written;
  written << stats;
  EXPECT_EQ(0u, written.str().find("Object = OverlapStatistics")) << written.str();
}

TEST_F(OverlapStatisticsTest, OffsetCubesShareTheirCommonRectangle) {
  Cube a, b;
  a.open(cube("a.cub", 10, 8, 1, 0, 8, [](int s, int l, int) { return s + 10.0 * l; }));
  // The second cube starts 4 degrees east and 3 degrees south.
  b.open(cube("b.cub", 10, 8, 1, 4, 5, [](int s, int l, int) { return s + 10.0 * l; }));
  OverlapStatistics stats(a, b, "Gathering", 100);
  PvlObject report = stats.toPvl();
  EXPECT_EQ("5", std::string(report.FindGroup("File1")["StartSample"][0]));
  EXPECT_EQ("11", std::string(report.FindGroup("File1")["EndSample"][0]));
  EXPECT_EQ("4", std::string(report.FindGroup("File1")["StartLine"][0]));
  EXPECT_EQ("1", std::string(report.FindGroup("File2")["StartSample"][0]));
  EXPECT_EQ("1", std::string(report.FindGroup("File2")["StartLine"][0]));
  // Pairs: x = s + 4 + 10 (l + 3) against y = s + 10 l, so y = x - 34.
  Orva::MultivariateStatistics band = stats.GetBandStatistics(1);
  double a0, b0;
  band.LinearRegression(a0, b0);
  EXPECT_NEAR(-34.0, a0, 1e-9);
  EXPECT_NEAR(1.0, b0, 1e-12);
  EXPECT_EQ(6 * 5, band.ValidPixels());
}

TEST_F(OverlapStatisticsTest, TouchingCubesDoNotOverlap) {
  Cube a, b;
  a.open(cube("a.cub", 4, 3, 1, 0, 3, [](int, int, int) { return 1.0; }));
  b.open(cube("b.cub", 4, 3, 1, 4, 3, [](int, int, int) { return 1.0; }));
  // The first cube ends at 4 degrees, where the second starts. That edge has no width, so no line
  // is read, yet band 1 can still be asked for.
  OverlapStatistics stats(a, b, "Gathering", 100);
  EXPECT_FALSE(stats.HasOverlap());
  EXPECT_EQ(0, stats.GetBandStatistics(1).TotalPixels());
}

TEST_F(OverlapStatisticsTest, SampledLinesAlwaysIncludeTheLast) {
  // Same-grid cubes of L lines have a height of L + 1 and a width of 3.
  struct Case {
    int lines;
    double percent;
    int linesRead;
  };
  Case cases[] = {{9, 30, 4}, {10, 30, 5}, {9, 100, 10}, {9, 50, 6}, {3, 1, 2}};
  for (Case const &c : cases) {
    Cube a, b;
    a.open(cube("a.cub", 2, c.lines, 1, 0, c.lines, [](int, int, int) { return 2.0; }));
    b.open(cube("b.cub", 2, c.lines, 1, 0, c.lines, [](int, int, int) { return 3.0; }));
    OverlapStatistics stats(a, b, "Gathering", c.percent);
    // TotalPixels includes invalid pixels, so with a width of 3 it gives the number of lines read.
    EXPECT_EQ(3 * c.linesRead, stats.GetBandStatistics(1).TotalPixels())
        << c.lines << " lines at " << c.percent;
  }
}

TEST_F(OverlapStatisticsTest, BandsWithoutValidPairsGiveNoValues) {
  Cube a, b;
  // Band 1 of the first cube is all Null; in band 2 the first cube is constant.
  a.open(cube("a.cub", 3, 3, 2, 0, 3, [](int, int, int bd) { return bd == 1 ? Orva::Null : 7.0; }));
  b.open(cube("b.cub", 3, 3, 2, 0, 3, [](int s, int l, int) { return s * l; }));
  OverlapStatistics stats(a, b, "Gathering", 100);
  ASSERT_TRUE(stats.HasOverlap());
  PvlObject report = stats.toPvl();
  // There is one value for two bands because band 1 is skipped. The constant 7 in band 2 leaves
  // its correlation undefined, reported as Null, and its regression keyword empty.
  EXPECT_EQ("9", keywordValues(report, "ValidPixels"));
  EXPECT_EQ(std::string(Orva::iString(Orva::Null, 14)), keywordValues(report, "Correlation"));
  EXPECT_FALSE(report.HasKeyword("LinearRegression1"));
  ASSERT_TRUE(report.HasKeyword("LinearRegression2"));
  EXPECT_EQ(0, report.FindKeyword("LinearRegression2").Size());
  // The regression that failed inside toPvl must leave no error text behind.
  EXPECT_EQ("", iException::Errors());

  // ValidOverlap: strictly more valid pairs than the minimum.
  stats.SetMinValidCount(9);
  EXPECT_EQ("false", keywordValues(stats.toPvl(), "ValidOverlap"));
  stats.SetMinValidCount(8);
  EXPECT_EQ("true", keywordValues(stats.toPvl(), "ValidOverlap"));

  // A copy keeps the statistics.
  OverlapStatistics copy(stats);
  EXPECT_EQ(9, copy.GetBandStatistics(2).ValidPixels());
}
