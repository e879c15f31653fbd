/*
 * Checks the binning, the bin geometry, the percentiles and the cube constructor of Histogram
 * against hand-traced values and against fixture data. The first tests feed small arrays to
 * AddData and compare bin counts with the statistics, since a value can be counted by the
 * statistics and still be in no bin. The cube tests open their cubes through HistogramOfCube,
 * which owns the directory and the Cube objects, and some of them log the reads to pin the number
 * and order of passes. The last test compares three routes to the same bins: one block, single
 * values and the plain formula.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Buffer.h"
#include "Cube.h"
#include "CubeCachingAlgorithm.h"
#include "Histogram.h"
#include "iException.h"
#include "LineManager.h"
#include "CubeStatsFixture.h"
#include "OrvaTestSupport.h"
#include "Progress.h"
#include "RawCubeChunk.h"
#include "SpecialPixel.h"

using namespace Orva;
using namespace OrvaTest;

namespace {

  // Maps the first word of each line to the numbers after it. A key that occurs on several lines
  // gets one row per line, in file order, which is how the percent rows are kept apart.
  std::map<std::string, std::vector<std::vector<double> > > readFixture() {
    std::map<std::string, std::vector<std::vector<double> > > rows;
    std::ifstream in(OrvaTest::sourceDir() + "/test/fixtures/statistics/statistics_fixture.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string key;
      words >> key;
      std::vector<double> values;
      std::string word;
      while (words >> word) values.push_back(std::strtod(word.c_str(), NULL));
      rows[key].push_back(values);
    }
    return rows;
  }

  //! The index of the one bin whose count is 1, -1 when there is none.
  int onlyBin(Histogram const &h) {
    int found = -1;
    // A bin holding anything but 0 or 1 fails the test here, so a value counted twice is noticed
    // too.
    for (int i = 0; i < h.Bins(); i++) {
      if (h.BinCount(i) == 1) found = i;
      else EXPECT_EQ(0, h.BinCount(i)) << "bin " << i;
    }
    return found;
  }
}


// The factor is (11 - 1) / (10 - 0) = 1, so the bin is floor(value + 0.5): 4.49 gives floor(4.99)
// = 4, while 4.5 gives floor(5.0) = 5. A value halfway between two centres goes to the upper bin.
TEST(Histogram, BinningOfSingleValues) {
  // Histogram(0, 10, 11): bins one wide, centred on 0 .. 10.
  struct Case { double value; int bin; };
  // Bin -1 stands for a value that must be in no bin. -3 and 12 belong here because the
  // constructor makes the valid range equal to the binning range.
  const std::vector<Case> cases = {
    {5.0, 5}, {4.49, 4}, {4.5, 5}, {0.0, 0}, {10.0, 10}, {9.6, 10}, {0.4999, 0},
    {-3.0, -1}, {12.0, -1}, {Null, -1}, {His, -1}, {NAN, -1},
  };
  for (Case const &c : cases) {
    // A new histogram for each value, since onlyBin expects at most one count in total.
    Histogram h(0.0, 10.0, 11);
    h.AddData(&c.value, 1);
    EXPECT_EQ(c.bin, onlyBin(h)) << "value " << c.value;
    EXPECT_EQ(c.bin >= 0 ? 1 : 0, h.ValidPixels()) << "value " << c.value;
  }

  Histogram h(0.0, 10.0, 11);
  const double outside[] = {-3.0, 12.0};
  h.AddData(outside, 2);
  EXPECT_EQ(1, h.UnderRangePixels());
  EXPECT_EQ(1, h.OverRangePixels());
}


TEST(Histogram, ValuesOutsideTheBinningRangeGoToTheEndBins) {
  Histogram h(-100.0, 100.0, 11);
  // Narrows the binning only. The valid range stays -100 to 100, so -3 and 12 are now valid and
  // are held to bins 0 and 10 instead of being left out.
  h.SetBinRange(0.0, 10.0);
  const double values[] = {-3.0, 12.0, -100.0, 100.0, 101.0};
  h.AddData(values, 5);
  EXPECT_EQ(2, h.BinCount(0));
  EXPECT_EQ(2, h.BinCount(10));
  EXPECT_EQ(4, h.ValidPixels());
  EXPECT_EQ(1, h.OverRangePixels());  // 101 is outside the valid range

  // Values so far out that the bin index does not fit in an int.
  Histogram wide(-DBL_MAX, DBL_MAX, 5);
  // With 5 bins over 0 to 1 the factor is 4, so 1e300 has position 4e300. It must be limited while
  // still a double, because converting it to int is undefined.
  wide.SetBinRange(0.0, 1.0);
  const double extremes[] = {-1e300, 1e300};
  wide.AddData(extremes, 2);
  EXPECT_EQ(1, wide.BinCount(0));
  EXPECT_EQ(1, wide.BinCount(4));
}


TEST(Histogram, EqualBinRangeEndsPutEverythingInBinZero) {
  Histogram h(-10.0, 10.0, 4);
  // The factor would be 3 / 0 here. AddData takes a separate path for equal ends and adds the
  // number of valid values to bin 0 in one go.
  h.SetBinRange(2.0, 2.0);
  const double values[] = {-7.0, 2.0, 9.0};
  h.AddData(values, 3);
  EXPECT_EQ(3, h.BinCount(0));
  EXPECT_EQ(0, h.BinCount(3));
  // The bin width is 0 / 3 = 0, so the bin starts and ends at 2 and its middle is 2 as well.
  EXPECT_EQ(2.0, h.BinMiddle(0));
  EXPECT_EQ(0.0, h.BinSize());
}


TEST(Histogram, BinGeometry) {
  // The width is 10 / (11 - 1) = 1, and the range ends are bin centres. The outer bins therefore
  // reach half a width beyond the range, to -0.5 and 10.5.
  Histogram h(0.0, 10.0, 11);
  double low, high;
  h.BinRange(0, low, high);
  EXPECT_DOUBLE_EQ(-0.5, low);
  EXPECT_DOUBLE_EQ(0.5, high);
  h.BinRange(10, low, high);
  EXPECT_DOUBLE_EQ(9.5, low);
  EXPECT_DOUBLE_EQ(10.5, high);
  EXPECT_DOUBLE_EQ(7.0, h.BinMiddle(7));
  EXPECT_DOUBLE_EQ(1.0, h.BinSize());
  EXPECT_EQ(11, h.Bins());

  // Four bins over [1, 2]: width 1/3, first bin centred on 1.
  Histogram q(1.0, 2.0, 4);
  // Bin 1 starts at 1 - 1/6 + 1/3 = 1 + 1/6 and ends one width later, at 1.5.
  q.BinRange(1, low, high);
  EXPECT_DOUBLE_EQ(1.0 + 1.0 / 6.0, low);
  EXPECT_DOUBLE_EQ(1.5, high);
  EXPECT_DOUBLE_EQ(2.0, q.BinMiddle(3));
}


TEST(Histogram, IndexErrors) {
  Histogram h(0.0, 10.0, 11);
  double low, high;
  // 11 is the first index past the end of 11 bins. BinMiddle gets its error from BinRange, which
  // makes the same index check as BinCount.
  for (int index : {-1, 11, 1000}) {
    std::string text = "Array subscript [" + std::to_string(index) + "] is out of array bounds";
    OrvaTest::expectError([&] { h.BinCount(index); }, iException::ProgrammerError, text);
    OrvaTest::expectError([&] { h.BinRange(index, low, high); }, iException::ProgrammerError, text);
    OrvaTest::expectError([&] { h.BinMiddle(index); }, iException::ProgrammerError, text);
  }
  // BinSize measures bin 0, so without bins the error names subscript 0 although the caller passed
  // no index.
  Histogram none(0.0, 1.0, 0);
  OrvaTest::expectError([&] { none.BinSize(); }, iException::ProgrammerError,
                        "Array subscript [0] is out of array bounds");
}


TEST(Histogram, RangeErrors) {
  // The constructor sets the valid range before the binning range, so reversed ends are reported
  // with the valid range message and not with that of SetBinRange.
  OrvaTest::expectError([] { Histogram h(5.5, 1.0, 10); }, iException::ProgrammerError,
                        "Invalid Range: Minimum [5.5] must be less than the Maximum [1.0]");

  Histogram h(0.0, 10.0, 11);
  OrvaTest::expectError([&] { h.SetBinRange(5.5, 1.25); }, iException::ProgrammerError,
                        "The binning range start [5.5 must be less than the end [1.25.");
  // Nothing was stored: 4 still lands in bin 4.
  const double v = 4.0;
  h.AddData(&v, 1);
  EXPECT_EQ(1, h.BinCount(4));

  Histogram equal(3.0, 3.0, 2);  // equal ends are accepted
  equal.AddData(&v, 1);
  // 4 is above the valid range of 3 to 3, so it is counted as over range and reaches no bin.
  EXPECT_EQ(1, equal.OverRangePixels());
}


TEST(Histogram, PercentMedianModeSkewMatchNumpy) {
  auto fixture = readFixture();
  std::vector<double> const &x = fixture["x"][0];

  // 121 bins over 40 to 160 are 120 / 120 = 1 wide and centred on whole numbers. The expected
  // counts hold only for this binning.
  Histogram h(40.0, 160.0, 121);
  h.AddData(x.data(), x.size());

  EXPECT_EQ((std::int64_t) fixture["hist_valid"][0][0], h.ValidPixels());
  EXPECT_EQ((std::int64_t) fixture["hist_under"][0][0], h.UnderRangePixels());
  EXPECT_EQ((std::int64_t) fixture["hist_over"][0][0], h.OverRangePixels());
  EXPECT_NEAR(fixture["hist_mean"][0][0], h.Average(), 1e-11);
  EXPECT_NEAR(fixture["hist_stddev"][0][0], h.StandardDeviation(), 1e-9);

  std::vector<double> const &counts = fixture["hist_counts"][0];
  // An assertion that ends the test, because the loop below indexes counts up to 120.
  ASSERT_EQ(121u, counts.size());
  std::int64_t most = 0;
  for (int i = 0; i < 121; i++) {
    EXPECT_EQ((std::int64_t) counts[i], h.BinCount(i)) << "bin " << i;
    most = std::max(most, (std::int64_t) counts[i]);
  }
  EXPECT_EQ(most, h.MaxBinCount());

  // Each row holds the percentage asked for and then the expected bin middle.
  for (std::vector<double> const &row : fixture["percent"]) {
    EXPECT_DOUBLE_EQ(row[1], h.Percent(row[0])) << "percent " << row[0];
  }
  EXPECT_DOUBLE_EQ(h.Percent(50.0), h.Median());
  EXPECT_DOUBLE_EQ(fixture["mode"][0][0], h.Mode());
  EXPECT_NEAR(fixture["skew"][0][0], h.Skew(), 1e-9);
}


TEST(Histogram, PercentEdges) {
  Histogram h(0.0, 10.0, 11);
  const double values[] = {3.0, 3.0, 6.0, 7.0};
  // The running share is 50 percent at bin 3, 75 at bin 6 and 100 at bin 7. Percent returns the
  // first bin whose share is not below the argument, so anything just over 50 moves on to bin 6.
  h.AddData(values, 4);
  EXPECT_EQ(0.0, h.Percent(0.0));      // bin 0 is empty, still its middle
  EXPECT_EQ(3.0, h.Percent(50.0));     // exactly reached at bin 3
  EXPECT_EQ(6.0, h.Percent(50.0001));
  EXPECT_EQ(7.0, h.Percent(100.0));    // last non-empty bin
  EXPECT_EQ(3.0, h.Median());

  // Not a number is refused as well, because the check asks whether the value is inside 0 to 100
  // and negates the answer.
  for (double percent : {-0.1, 100.1, (double) NAN}) {
    OrvaTest::expectError([&] { h.Percent(percent); }, iException::ProgrammerError,
                          "Argument percent outside of the range 0 to 100 in [Histogram::Percent]");
  }

  Histogram empty(0.0, 10.0, 11);
  // Null is returned before the running count is divided by the number of valid values, which is 0
  // here.
  EXPECT_EQ(Null, empty.Percent(50.0));
  EXPECT_EQ(Null, empty.Median());
  EXPECT_EQ(Null, empty.Mode());
  EXPECT_EQ(Null, empty.Skew());
  EXPECT_EQ(0, empty.MaxBinCount());
}


TEST(Histogram, ModeTakesTheLowestFullestBin) {
  Histogram h(0.0, 10.0, 11);
  // Bins 2 and 5 both hold two values. Mode replaces its candidate only for a strictly larger
  // count, so the lower bin stays even though the fives were added first.
  const double values[] = {5.0, 5.0, 2.0, 2.0, 8.0};
  h.AddData(values, 5);
  EXPECT_EQ(2.0, h.Mode());
  EXPECT_EQ(2, h.MaxBinCount());
}


TEST(Histogram, SkewOfEqualValuesIsZero) {
  Histogram h(0.0, 10.0, 11);
  const double values[] = {4.0, 4.0, 4.0};
  h.AddData(values, 3);
  // The deviation is 0 and would be the divisor, so Skew returns 0 before it gets to the division.
  EXPECT_EQ(0.0, h.Skew());

  Histogram one(0.0, 10.0, 11);
  one.AddData(values, 1);
  EXPECT_EQ(Null, one.Skew());  // no deviation with a single value

  // 1, 2, 9: average 4, median 2, deviation sqrt(19).
  Histogram skewed(0.0, 10.0, 11);
  // The squared distances from the average 4 are 9, 4 and 25; their sum 38 over 3 - 1 gives 19.
  // The median is exactly 2 because the bins are centred on whole numbers and the share passes 50
  // percent at bin 2.
  const double three[] = {1.0, 2.0, 9.0};
  skewed.AddData(three, 3);
  EXPECT_DOUBLE_EQ(3.0 * 2.0 / std::sqrt(19.0), skewed.Skew());
}


TEST(Histogram, SetBinsAndResetDiscardData) {
  Histogram h(0.0, 10.0, 11);
  const double values[] = {1.0, 2.0, Null};
  h.AddData(values, 3);
  h.SetBins(5);
  EXPECT_EQ(5, h.Bins());
  // SetBins ends in Reset, which clears the statistics together with the bins, including the count
  // of Null pixels.
  EXPECT_EQ(0, h.TotalPixels());
  EXPECT_EQ(0, h.ValidPixels());
  EXPECT_EQ(0, h.MaxBinCount());
  EXPECT_DOUBLE_EQ(2.5, h.BinSize());  // range kept: 5 bins over [0, 10]

  h.AddData(values, 3);
  h.Reset();
  EXPECT_EQ(5, h.Bins());
  EXPECT_EQ(0, h.BinCount(0));
  EXPECT_EQ(0, h.NullPixels());
  EXPECT_DOUBLE_EQ(2.5, h.BinSize());

  // The binning range changes without re-binning what is counted.
  h.AddData(values, 1);
  // Under the old range the value 1 had position 0.4 * 1 + 0.5 = 0.9 and went to bin 0. With
  // centres 0 to 4 the bins are 1 wide and the same value goes to bin 1, while the earlier count
  // stays where it is.
  h.SetBinRange(0.0, 4.0);
  EXPECT_EQ(1, h.BinCount(0));
  h.AddData(values, 1);
  EXPECT_EQ(1, h.BinCount(1));
}


TEST(Histogram, RemoveData) {
  Histogram h(0.0, 10.0, 11);
  const double values[] = {1.0, 2.0, 2.0, 9.0, Null, -1.0};
  // The first four values are valid. -1 is below the valid range, so it raises the under range
  // count and no bin.
  h.AddData(values, 6);
  const double gone[] = {2.0, 9.0, Null, -1.0};
  h.RemoveData(gone, 4);
  EXPECT_EQ(1, h.BinCount(1));
  EXPECT_EQ(1, h.BinCount(2));
  EXPECT_EQ(0, h.BinCount(9));
  EXPECT_EQ(2, h.ValidPixels());
  // Removing -1 lowers the under range count again, and no bin changes.
  EXPECT_EQ(0, h.UnderRangePixels());
  EXPECT_EQ(2.0, h.Percent(100.0));
  // The remaining counts cannot tell what the new extremes are, so Minimum throws. Percent above
  // still answers, as it needs only the bins and the number of valid values.
  OrvaTest::expectError([&] { h.Minimum(); }, iException::ProgrammerError,
                        "Minimum is invalid since you removed data");

  // Only 1 and 2 are left, so removing three values takes bin 3 and the valid count down to -1.
  // The exception comes from the statistics, after RemoveData has already updated the bins.
  const double more[] = {1.0, 2.0, 3.0};
  OrvaTest::expectError([&] { h.RemoveData(more, 3); }, iException::ProgrammerError,
                        "You are removing non-existant data in [Statistics::RemoveData]");
  // Bins and counts were taken down together before the failure.
  EXPECT_EQ(0, h.BinCount(1));
  EXPECT_EQ(-1, h.BinCount(3));
  EXPECT_EQ(-1, h.ValidPixels());
}


TEST(Histogram, OneBinCoversTheWholeRange) {
  // The last bin number is 0, which makes the factor 0 and every position 0.5, so each valid value
  // goes to bin 0. BinRange returns the range itself here, since the usual width would divide by 1
  // - 1.
  Histogram h(0.0, 10.0, 1);
  const double values[] = {3.0, 7.0, 10.0};
  h.AddData(values, 3);
  EXPECT_EQ(3, h.BinCount(0));
  double low, high;
  h.BinRange(0, low, high);
  EXPECT_EQ(0.0, low);
  EXPECT_EQ(10.0, high);
  EXPECT_EQ(5.0, h.BinMiddle(0));
  EXPECT_EQ(10.0, h.BinSize());
  // Every percentage gives the middle of the only bin, whatever values it holds.
  EXPECT_EQ(5.0, h.Percent(0.0));
  EXPECT_EQ(5.0, h.Percent(100.0));
  EXPECT_EQ(5.0, h.Median());
  EXPECT_EQ(5.0, h.Mode());
  // The average is about 6.67 and the median is the bin middle 5, so the result is about 1.42.
  // Only finiteness is checked.
  EXPECT_TRUE(std::isfinite(h.Skew()));

  Histogram point(4.0, 4.0, 1);
  const double four = 4.0;
  point.AddData(&four, 1);
  EXPECT_EQ(1, point.BinCount(0));
  EXPECT_EQ(4.0, point.Median());
  EXPECT_EQ(0.0, point.BinSize());
}


TEST(Histogram, NoBins) {
  Histogram h(0.0, 10.0, 0);
  const double values[] = {1.0, 5.0, Null};
  // AddData returns after updating the statistics when there are no bins, so the average (1 + 5) /
  // 2 = 3 is still available.
  h.AddData(values, 3);
  EXPECT_EQ(0, h.Bins());
  EXPECT_EQ(2, h.ValidPixels());
  EXPECT_EQ(3.0, h.Average());
  EXPECT_EQ(Null, h.Percent(50.0));
  EXPECT_EQ(Null, h.Mode());
  // Two valid values do have a deviation; the Null comes from the median, which needs bins.
  EXPECT_EQ(Null, h.Skew());
  EXPECT_EQ(0, h.MaxBinCount());
  h.RemoveData(values, 1);
  EXPECT_EQ(1, h.ValidPixels());

  // The sign is checked before the vector is resized, where a negative count would turn into a
  // huge unsigned size.
  OrvaTest::expectError([&] { h.SetBins(-1); }, iException::ProgrammerError,
                        "The number of bins [-1] must be greater than or equal to zero");
  OrvaTest::expectError([] { Histogram bad(0.0, 1.0, -5); }, iException::ProgrammerError,
                        "The number of bins [-5] must be greater than or equal to zero");
}


TEST(Histogram, CopiesAreIndependent) {
  Histogram a(0.0, 10.0, 11);
  const double v = 3.0;
  a.AddData(&v, 1);
  // The bins are held in a vector member, so the copy has its own counts and adding to b leaves a
  // unchanged. Assignment copies them in the same way.
  Histogram b = a;
  b.AddData(&v, 1);
  EXPECT_EQ(1, a.BinCount(3));
  EXPECT_EQ(2, b.BinCount(3));
  a = b;
  EXPECT_EQ(2, a.BinCount(3));
}


// =======================================================================
// Histograms of cube bands.
// =======================================================================

namespace {


  // A dash in the fixture means no bound. It becomes Null, which the histogram replaces by the
  // edge of the cube.
  double windowBound(const std::string &word) {
    return word == "-" ? Null : std::strtod(word.c_str(), NULL);
  }



  // Gives each test its own directory and keeps the opened cubes until the test ends. Members are
  // destroyed in reverse order, so the cubes go before the directory object.
  class HistogramOfCube : public ::testing::Test {
    protected:
      //! The fixture cube of that name, created in the test's directory and opened.
      Cube &open(const std::string &name) {
        std::string path = dir.file(name + ".cub");
        // The file is written on first use only. Opening the same name again in one test gives a
        // second Cube on the same file.
        if (!std::ifstream(path).good()) writeFixtureCube(name, path);
        // Held by pointer so that references returned earlier stay valid when the vector grows.
        cubes.push_back(std::unique_ptr<Cube>(new Cube()));
        cubes.back()->open(path);
        return *cubes.back();
      }

      OrvaTest::TempDir dir;
      std::vector<std::unique_ptr<Cube> > cubes;
  };
}


TEST_F(HistogramOfCube, WindowsMatchNumpy) {
  int count = 0;
  for (FixtureCase const &c : cubeFixture().cases) {
    // The fixture also holds other kinds of cases, which do not describe a window. In a window
    // case the arguments are the band, the start sample and line, the end sample and line, and the
    // bin count.
    if (c.kind != "window") continue;
    count++;
    SCOPED_TRACE(c.cube + " band " + c.arguments[0] + " window " + c.arguments[1] + " " +
                 c.arguments[2] + " " + c.arguments[3] + " " + c.arguments[4] + " bins " +
                 c.arguments[5]);
    Cube &cube = open(c.cube);
    Progress progress;
    Histogram h(cube, std::atoi(c.arguments[0].c_str()), &progress,
                windowBound(c.arguments[1]), windowBound(c.arguments[2]),
                windowBound(c.arguments[3]), windowBound(c.arguments[4]),
                std::atoi(c.arguments[5].c_str()), true);
    expectHistogram(h, c);
  }
  // Guards against a loop that finds no window cases, or too few, and would otherwise pass.
  EXPECT_EQ(9, count);
}


TEST_F(HistogramOfCube, ReadingPassesAndProgress) {
  // Fractional bounds: samples from 2.4 rounded (2) over trunc(5.2 - 2.4 + 1) = 3
  // samples, lines from trunc(1.6) = 1 through 4: four lines per pass.
  Cube &real = open("real");
  // The log gets one {line, band} pair per read, so it shows the order of the reads as well as
  // their number.
  std::shared_ptr<ReadRecorder::Log> reads = recordReads(real);
  Progress progress;
  testing::internal::CaptureStdout();
  // Real pixels without a bin count need two passes: one to find the minimum and maximum, one to
  // add the data.
  Histogram h(real, 2, &progress, 2.4, 1.6, 5.2, 4.0, 0, true);
  std::string output = testing::internal::GetCapturedStdout();

  EXPECT_EQ(progressOutput("Computing min/max for histogram") +
            progressOutput("Gathering histogram"), output);
  EXPECT_EQ("Gathering histogram", progress.Text());
  const ReadRecorder::Log pass = {{1, 2}, {2, 2}, {3, 2}, {4, 2}};
  // Both passes must visit the same lines in the same order, because they use the same window and
  // the same loop.
  ReadRecorder::Log both = pass;
  both.insert(both.end(), pass.begin(), pass.end());
  EXPECT_EQ(both, *reads);
  // 3 samples by 4 lines. The first pass feeds a separate Statistics object, so its pixels are not
  // counted here.
  EXPECT_EQ(12, h.TotalPixels());

  // Every band of a window, without a progress: no output.
  reads->clear();
  testing::internal::CaptureStdout();
  Histogram all(real, 0, NULL, Null, 4.0, Null, 5.0, 3, true);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  const ReadRecorder::Log allPass = {{4, 1}, {5, 1}, {4, 2}, {5, 2}, {4, 3}, {5, 3}};
  ReadRecorder::Log allBoth = allPass;
  allBoth.insert(allBoth.end(), allPass.begin(), allPass.end());
  EXPECT_EQ(allBoth, *reads);
  // Six reads of six samples each, from the second pass alone.
  EXPECT_EQ(36, all.TotalPixels());
  EXPECT_EQ(3, all.Bins());
}


TEST_F(HistogramOfCube, BinningChosenByPixelType) {
  Cube &byte = open("byte");
  std::shared_ptr<ReadRecorder::Log> reads = recordReads(byte);

  // Bytes with no bin count: the whole stored range, without reading.
  Progress progress;
  testing::internal::CaptureStdout();
  Histogram bytes(byte, 1, &progress, Null, Null, Null, Null, 0, false);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  // The range follows from the base and the multiplier of the cube, so no pixel is needed to find
  // it.
  EXPECT_TRUE(reads->empty());
  EXPECT_EQ(256, bytes.Bins());
  EXPECT_EQ(0.0, bytes.BinRangeStart());
  EXPECT_EQ(255.0, bytes.BinRangeEnd());
  EXPECT_EQ(1.0, bytes.BinSize());
  EXPECT_EQ(0, bytes.TotalPixels());

  // With a bin count: one pass for the range, no data added.
  testing::internal::CaptureStdout();
  // A given bin count overrides the fixed byte range, so the limits now have to be found by
  // reading the band.
  Histogram hundred(byte, 2, &progress, Null, Null, Null, Null, 100, false);
  EXPECT_EQ(progressOutput("Computing min/max for histogram"),
            testing::internal::GetCapturedStdout());
  const ReadRecorder::Log band2 = {{1, 2}, {2, 2}, {3, 2}, {4, 2}};
  EXPECT_EQ(band2, *reads);
  EXPECT_EQ(100, hundred.Bins());
  FixtureCube const &source = cubeFixture().cubes.at("byte");
  double lo = DBL_MAX, hi = -DBL_MAX;
  // Each band has 20 pixels and the bands are stored one after another, so band 2 is at indexes 20
  // to 39.
  for (std::size_t i = 20; i < 40; i++) {
    // Special pixels are no part of the minimum and maximum the histogram finds, so they are
    // skipped here too.
    if (IsSpecial(source.values[i])) continue;
    lo = std::min(lo, source.values[i]);
    hi = std::max(hi, source.values[i]);
  }
  EXPECT_EQ(lo, hundred.BinRangeStart());
  EXPECT_EQ(hi, hundred.BinRangeEnd());
  EXPECT_EQ(0, hundred.TotalPixels());

  // Scaled bytes and words: base + code x multiplier over the stored codes.
  Histogram scaled(open("scaledbyte"), 1, NULL, 1, 1, Null, Null, 0, false);
  EXPECT_EQ(256, scaled.Bins());
  // Base 5 and multiplier 2 give 5 + 0 * 2 = 5 for the lowest code and 5 + 255 * 2 = 515 for the
  // highest.
  EXPECT_EQ(5.0, scaled.BinRangeStart());
  EXPECT_EQ(515.0, scaled.BinRangeEnd());
  Histogram words(open("word"), 0, NULL, 1, 1, Null, Null, 0, false);
  EXPECT_EQ(65536, words.Bins());
  // Base 10 and multiplier 0.5 turn code -32768 into 10 - 16384 and code 32767 into 10 + 16383.5.
  // One code step is then one bin of width 0.5.
  EXPECT_EQ(10.0 - 16384.0, words.BinRangeStart());
  EXPECT_EQ(10.0 + 16383.5, words.BinRangeEnd());
  EXPECT_EQ(0.5, words.BinSize());

  // A Real band with no valid pixel: [0, 1].
  writeConstantCube(dir.file("nulls.cub"), 3, 2, 2, Real, Null);
  Cube nulls;
  nulls.open(dir.file("nulls.cub"));
  // Band 0 takes in both bands, 3 * 2 * 2 = 12 pixels. All are Null, so the statistics count them
  // while the bins stay empty and the range falls back to 0 to 1.
  Histogram empty(nulls, 0, NULL, Null, Null, Null, Null, 0, true);
  EXPECT_EQ(65536, empty.Bins());
  EXPECT_EQ(0.0, empty.BinRangeStart());
  EXPECT_EQ(1.0, empty.BinRangeEnd());
  EXPECT_EQ(12, empty.NullPixels());
  EXPECT_EQ(0, empty.MaxBinCount());
  EXPECT_EQ(Null, empty.Median());
}


TEST_F(HistogramOfCube, ValidRangeIsNeverChanged) {
  // Pixels beyond the binning range still count and land in the end bins.
  Cube &byte = open("byte");
  FixtureCube const &source = cubeFixture().cubes.at("byte");
  const double first = std::min(source.values[0], source.values[1]);
  const double second = std::max(source.values[0], source.values[1]);
  // The two pixels must differ. With equal ends everything would go to bin 0 and the counts below
  // would not hold.
  ASSERT_LT(first, second);
  Histogram narrow(byte, 1, NULL, 1, 1, 2, 1, 2, false);  // range of two pixels
  // The first value is below the binning range and the last is on its start, so both go to bin 0;
  // 1000 is held to bin 1. All three are valid, as the valid range is still the default one.
  const double values[] = {first - 0.5, 1000.0, first};
  narrow.AddData(values, 3);
  EXPECT_EQ(first, narrow.BinRangeStart());
  EXPECT_EQ(second, narrow.BinRangeEnd());
  EXPECT_EQ(3, narrow.ValidPixels());
  EXPECT_EQ(2, narrow.BinCount(0));
  EXPECT_EQ(1, narrow.BinCount(1));

  // Initializing an existing histogram rebins and discards its data, and
  // keeps the valid range it had.
  Histogram h(0.0, 10.0, 11);
  const double five = 5.0;
  h.AddData(&five, 1);
  h.InitializeFromCube(byte, 2, NULL, 0, Null, Null, Null, Null);
  EXPECT_EQ(256, h.Bins());
  EXPECT_EQ(0, h.TotalPixels());
  EXPECT_EQ(0.0, h.BinRangeStart());
  EXPECT_EQ(255.0, h.BinRangeEnd());
  const double fifty = 50.0;
  // 50 lies inside the new binning range of 0 to 255 but above the valid range of 0 to 10 kept
  // from the constructor, so it is counted as over range and in no bin.
  h.AddData(&fifty, 1);
  EXPECT_EQ(1, h.OverRangePixels());
  EXPECT_EQ(0, h.MaxBinCount());
}


TEST_F(HistogramOfCube, Errors) {
  Cube &real = open("real");
  // The cube has three bands, so 4 is the first one too many. 0 is missing here because it stands
  // for all bands.
  for (int band : {-1, 4}) {
    OrvaTest::expectError([&] { Histogram h(real, band, NULL, 1, 1, Null, Null, 0, true); },
                          iException::ProgrammerError,
                          "Cannot gather histogram for band [" + std::to_string(band) + "]");
    Histogram h(0.0, 1.0, 2);
    OrvaTest::expectError([&] { h.InitializeFromCube(real, band, NULL, 0, 1, 1, 1, 1); },
                          iException::ProgrammerError,
                          "Cannot gather histogram for band [" + std::to_string(band) + "]");
  }

  for (PixelType type : {UnsignedWord, SignedInteger}) {
    std::string path = dir.file("other" + std::to_string((int) type) + ".cub");
    writeConstantCube(path, 2, 2, 1, type, 100.0);
    Cube other;
    other.open(path);
    OrvaTest::expectError([&] { Histogram h(other, 1, NULL, 1, 1, Null, Null, 0, true); },
                          iException::ProgrammerError, "Unsupported pixel type");
    // Giving a bin count does not help: the pixel type is checked whether or not the count is 0.
    OrvaTest::expectError([&] { Histogram h(other, 1, NULL, 1, 1, Null, Null, 9, false); },
                          iException::ProgrammerError, "Unsupported pixel type");
  }

  // A window less than one sample wide fails when its buffer is made.
  OrvaTest::expectError([&] { Histogram h(real, 1, NULL, 3, 1, 2.5, 5, 0, true); },
                        iException::ProgrammerError,
                        "Invalid value for sample dimensions (nsamps)");

  // A cube that is not open has no bands.
  Cube closed;
  // Band 1 is more than a band count of 0, and this check comes before the window or the pixel
  // type is looked at.
  OrvaTest::expectError([&] { Histogram h(closed, 1, NULL, 1, 1, 1, 1, 0, true); },
                        iException::ProgrammerError, "Cannot gather histogram for band [1]");
}


// Many values in one call are binned a block at a time: the bins must be
// those of adding the values one by one, and of the bin formula itself, for
// values on bin edges, outside the binning range, at the ends of the valid
// range, special, not numbers, and far out; odd and even counts.
TEST(Histogram, ArraysAreBinnedAsValueAfterValue) {
  std::vector<double> values;
  for (int i = -40; i <= 1100; i++) values.push_back(i * 0.25);      // edges every half bin
  for (double v : {-DBL_MAX, DBL_MAX, -1e300, 1e300, (double) NAN, (double) INFINITY,
                   -(double) INFINITY, -0.0, 0.0, Null, Lrs, Lis, His, Hrs, 99.5, 100.5}) {
    values.push_back(v);
  }
  // Adds values between -30 and 230 in no sorted order, so that neighbours in a block fall into
  // distant bins and differ in validity.
  for (int i = 0; i < 300; i++) values.push_back(std::fmod(i * 37.77, 260.0) - 30.0);

  struct Case { double validMin, validMax, binStart, binEnd; int bins; };
  const Case cases[] = {
    {0.0, 200.0, 0.0, 200.0, 1024},
    {-50.0, 300.0, 0.0, 100.0, 101},       // valid values beyond the binning range
    {-DBL_MAX, DBL_MAX, 0.0, 1.0, 5},      // positions past any int
    {-DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, 7},   // a range wider than a double reaches
    {10.0, 20.0, 15.0, 15.0, 3},           // one bin centre for everything
    {NAN, 20.0, 0.0, 20.0, 9},             // nothing valid
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.validMin << ".." << c.validMax << " binned "
                 << c.binStart << ".." << c.binEnd << " in " << c.bins);
    // One of the two counts is odd. Where values are taken in pairs, the odd count leaves a last
    // one for the loop that handles single values.
    for (size_t count : {values.size(), values.size() - 1}) {
      Histogram whole(0.0, 1.0, c.bins);
      whole.SetValidRange(c.validMin, c.validMax);
      whole.SetBinRange(c.binStart, c.binEnd);
      // Copied while still empty, so both histograms have the same ranges and bins and differ only
      // in how the data is added.
      Histogram single = whole;
      whole.AddData(values.data(), (unsigned int) count);
      std::vector<std::int64_t> formula(c.bins, 0);
      for (size_t i = 0; i < count; i++) {
        // A call with one value never fills a pair, so this histogram is built by the single value
        // loop alone.
        single.AddData(&values[i], 1);
        double v = values[i];
        // Written with negated comparisons so that a value or a valid minimum that is not a number
        // makes the test fail and the value is skipped.
        if (!(v >= ValidMinimum && v >= c.validMin && v <= c.validMax)) continue;
        int last = c.bins - 1;
        // From -DBL_MAX to DBL_MAX the difference overflows to infinity and the factor becomes 0.
        // For 1e300 the distance from the start overflows too, and 0 times infinity is not a
        // number.
        double x = c.binStart == c.binEnd ? 0.0 :
                   std::floor((double) last / (c.binEnd - c.binStart) * (v - c.binStart) + 0.5);
        // The first test sends negative positions and those that are not a number to bin 0. The
        // comparison with last has to come before the conversion, as a position may not fit in an
        // int.
        formula[!(x >= 0.0) ? 0 : (x > last ? last : (int) x)]++;
      }
      for (int b = 0; b < c.bins; b++) {
        ASSERT_EQ(whole.BinCount(b), single.BinCount(b)) << "bin " << b;
        ASSERT_EQ(whole.BinCount(b), formula[b]) << "bin " << b;
      }
      EXPECT_EQ(whole.ValidPixels(), single.ValidPixels());
    }
  }
}
