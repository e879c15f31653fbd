/*
 * Checks the band statistics and histograms of cubes against the numbers of fixture cases, and
 * checks which lines are read, in which order and with which progress text. A test opens a fixture
 * cube through the shared test class, calls getStatistics or getHistogram, and hands the result to
 * a comparison helper together with its case. Standard output is captured around the calls, since
 * progress is printed there. Read order is checked through a log of (line, band) pairs that
 * recordReads attaches to an open cube.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <stdexcept>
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
#include "RawCubeChunk.h"
#include "SpecialPixel.h"
#include "Statistics.h"

using namespace Orva;
using namespace OrvaTest;

namespace {




  // Pixel counts, minimum and maximum are compared exactly. Sum, average and deviation depend on
  // the order of floating point additions, so they get a tolerance of 1e-12 relative to the
  // expected value, but not below 1e-12 itself: 5000 allows 5e-9, 0.2 allows 1e-12.
  void expectStatistics(Statistics const &s, FixtureCase const &c) {
    std::map<std::string, double> const &e = c.expect;
    EXPECT_EQ((std::int64_t) e.at("total"), s.TotalPixels());
    EXPECT_EQ((std::int64_t) e.at("valid"), s.ValidPixels());
    EXPECT_EQ((std::int64_t) e.at("null"), s.NullPixels());
    EXPECT_EQ((std::int64_t) e.at("lrs"), s.LrsPixels());
    EXPECT_EQ((std::int64_t) e.at("lis"), s.LisPixels());
    EXPECT_EQ((std::int64_t) e.at("his"), s.HisPixels());
    EXPECT_EQ((std::int64_t) e.at("hrs"), s.HrsPixels());
    EXPECT_EQ((std::int64_t) e.at("under"), s.UnderRangePixels());
    EXPECT_EQ((std::int64_t) e.at("over"), s.OverRangePixels());
    EXPECT_EQ(e.at("minimum"), s.Minimum());
    EXPECT_EQ(e.at("maximum"), s.Maximum());
    for (const char *key : {"sum", "average", "stddev"}) {
      double expected = e.at(key);
      std::string k = key;
      double got = k == "sum" ? s.Sum() : k == "average" ? s.Average() : s.StandardDeviation();
      // Null is itself a double, so it is compared exactly; the tolerance below grows with the
      // expected value and would blur it.
      if (expected == Null) {
        EXPECT_EQ(Null, got) << key;
      }
      else {
        EXPECT_NEAR(expected, got, 1e-12 * std::max(1.0, std::fabs(expected))) << key;
      }
    }
  }

  // The word "-" stands for the default limit, so a case can bound one side of the range only.
  // Other words go through strtod, which gives 0.0 for text that is no number.
  double lowBound(const std::string &word) {
    return word == "-" ? ValidMinimum : std::strtod(word.c_str(), NULL);
  }

  double highBound(const std::string &word) {
    return word == "-" ? ValidMaximum : std::strtod(word.c_str(), NULL);
  }

  //! The first fixture case of a kind, cube and band over the default valid range.
  FixtureCase const &fixtureCase(const std::string &kind, const std::string &cube,
                                 const std::string &band) {
    // The band is compared as text, so it must be spelled as in the fixture, "3" for band 3.
    for (FixtureCase const &c : cubeFixture().cases) {
      if (c.kind == kind && c.cube == cube && c.arguments[0] == band &&
          c.arguments[1] == "-" && c.arguments[2] == "-") {
        return c;
      }
    }
    // With no match there is no case to return a reference to; the exception ends the test and
    // names the case that was asked for.
    throw std::runtime_error("no fixture case " + kind + " " + cube + " " + band);
  }

  // GoogleTest builds a new object of this class for each test, so directory and cubes are not
  // shared between tests.
  class CubeBandStatistics : public ::testing::Test {
    protected:
      //! The fixture cube of that name, created in the test's directory and opened.
      Cube &open(const std::string &name, const std::vector<std::string> &bands = {}) {
        std::string path = dir.file(name + ".cub");
        // The cube file is written on the first request for its name; later calls in the same test
        // open the file already there, through a new Cube object.
        if (!std::ifstream(path).good()) writeFixtureCube(name, path);
        cubes.push_back(std::unique_ptr<Cube>(new Cube()));
        // The selection must come before open, because the setter refuses a cube that is already
        // open.
        if (!bands.empty()) cubes.back()->setVirtualBands(bands);
        cubes.back()->open(path);
        // The reference survives later calls: when the vector grows it moves the pointers, not the
        // cubes they own.
        return *cubes.back();
      }

      // Declared before the cubes, so it is destroyed after them and the cubes close while their
      // directory still exists.
      OrvaTest::TempDir dir;
      std::vector<std::unique_ptr<Cube> > cubes;
  };
}


TEST_F(CubeBandStatistics, StatisticsMatchNumpy) {
  int count = 0;
  for (FixtureCase const &c : cubeFixture().cases) {
    if (c.kind != "stats") continue;
    count++;
    SCOPED_TRACE(c.cube + " band " + c.arguments[0] + " range " + c.arguments[1] + " " +
                 c.arguments[2]);
    Cube &cube = open(c.cube);
    const int band = std::atoi(c.arguments[0].c_str());
    std::unique_ptr<Statistics> s;
    testing::internal::CaptureStdout();
    // Cases over the default range use the short overload and the others the one with limits, so
    // both are covered.
    if (c.arguments[1] == "-" && c.arguments[2] == "-") {
      s.reset(cube.getStatistics(band, "Gathering statistics"));
    }
    else {
      s.reset(cube.getStatistics(band, lowBound(c.arguments[1]), highBound(c.arguments[2]),
                                 "Gathering statistics"));
    }
    EXPECT_EQ(progressOutput("Gathering statistics"), testing::internal::GetCapturedStdout());
    expectStatistics(*s, c);
  }
  // Pins the number of cases run; without it a fixture that lost its "stats" cases would pass with
  // nothing compared.
  EXPECT_EQ(10, count);
}


TEST_F(CubeBandStatistics, HistogramsMatchNumpy) {
  int count = 0;
  for (FixtureCase const &c : cubeFixture().cases) {
    if (c.kind != "hist") continue;
    count++;
    SCOPED_TRACE(c.cube + " band " + c.arguments[0] + " range " + c.arguments[1] + " " +
                 c.arguments[2]);
    Cube &cube = open(c.cube);
    const int band = std::atoi(c.arguments[0].c_str());
    std::unique_ptr<Histogram> h;
    testing::internal::CaptureStdout();
    if (c.arguments[1] == "-" && c.arguments[2] == "-") {
      h.reset(cube.getHistogram(band, "Gathering histogram"));
    }
    else {
      h.reset(cube.getHistogram(band, lowBound(c.arguments[1]), highBound(c.arguments[2]),
                                "Gathering histogram"));
    }
    // The text is dropped here because it depends on the pixel type: a Real cube reports an extra
    // pass for its minimum and maximum.
    testing::internal::GetCapturedStdout();
    expectHistogram(*h, c);
  }
  EXPECT_EQ(12, count);
}


TEST_F(CubeBandStatistics, EveryBandIsReadLineByLineWithOneStepPerLine) {
  const std::string path = dir.file("tall.cub");
  writeConstantCube(path, 2, 100, 3, Real, 4.0);
  Cube cube;
  cube.open(path);
  std::shared_ptr<ReadRecorder::Log> reads = recordReads(cube);

  ReadRecorder::Log everyLine;
  for (int b = 1; b <= 3; b++) {
    for (int l = 1; l <= 100; l++) everyLine.push_back(std::make_pair(l, b));
  }

  testing::internal::CaptureStdout();
  std::unique_ptr<Statistics> s(cube.getStatistics(0, "All bands"));
  EXPECT_EQ(progressOutput("All bands"), testing::internal::GetCapturedStdout());
  EXPECT_EQ(everyLine, *reads);
  // 2 samples x 100 lines x 3 bands make 600 pixels.
  EXPECT_EQ(600, s->ValidPixels());
  EXPECT_EQ(4.0, s->Average());

  // A Real histogram reads every line twice: once for its range, once for
  // the counts.
  reads->clear();
  testing::internal::CaptureStdout();
  std::unique_ptr<Histogram> h(cube.getHistogram(0, "Counting"));
  EXPECT_EQ(progressOutput("Computing min/max for histogram") + progressOutput("Counting"),
            testing::internal::GetCapturedStdout());
  ReadRecorder::Log twice = everyLine;
  twice.insert(twice.end(), everyLine.begin(), everyLine.end());
  EXPECT_EQ(twice, *reads);
  EXPECT_EQ(600, h->ValidPixels());
  // All pixels are 4.0, so the range found by the first pass shrinks to a single value and bin 0
  // takes all 600 counts.
  EXPECT_EQ(4.0, h->BinRangeStart());
  EXPECT_EQ(4.0, h->BinRangeEnd());
  EXPECT_EQ(600, h->BinCount(0));

  // One band of a byte cube: one pass.
  Cube &byte = open("byte");
  // Points to a new log for the byte cube. Its bins follow from the pixel type, so no pass for a
  // minimum and maximum precedes the count.
  reads = recordReads(byte);
  testing::internal::CaptureStdout();
  h.reset(byte.getHistogram(2, "Band two"));
  EXPECT_EQ(progressOutput("Band two"), testing::internal::GetCapturedStdout());
  const ReadRecorder::Log band2 = {{1, 2}, {2, 2}, {3, 2}, {4, 2}};
  EXPECT_EQ(band2, *reads);
}


// The cube has three bands, so -1 and 4 lie just outside the accepted 0 to 3. Both overloads of
// both methods must refuse them before any progress is printed or any line is read. The delete in
// each lambda frees the result should a call return after all.
TEST_F(CubeBandStatistics, BandNumbersAreChecked) {
  Cube &real = open("real");
  std::shared_ptr<ReadRecorder::Log> reads = recordReads(real);
  for (int band : {-1, 4}) {
    testing::internal::CaptureStdout();
    OrvaTest::expectError([&] { delete real.getStatistics(band, "s"); },
                          iException::ProgrammerError, "Invalid band in [CubeInfo::Statistics]");
    OrvaTest::expectError([&] { delete real.getStatistics(band, 0.0, 1.0, "s"); },
                          iException::ProgrammerError, "Invalid band in [CubeInfo::Statistics]");
    OrvaTest::expectError([&] { delete real.getHistogram(band, "h"); },
                          iException::ProgrammerError, "Invalid band in [CubeInfo::Histogram]");
    OrvaTest::expectError([&] { delete real.getHistogram(band, 0.0, 1.0, "h"); },
                          iException::ProgrammerError, "Invalid band in [CubeInfo::Histogram]");
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << band;
  }
  EXPECT_TRUE(reads->empty());

  // The last band is accepted.
  std::unique_ptr<Statistics> s(real.getStatistics(3, "s"));
  expectStatistics(*s, fixtureCase("stats", "real", "3"));
}


// With the selection 3, 1 the band argument counts within the selection: 1 means file band 3, and
// 2 means file band 1.
TEST_F(CubeBandStatistics, VirtualBandsAreCountedInTheirOrder) {
  Cube &cube = open("real", {"3", "1"});
  ASSERT_EQ(2, cube.getBandCount());

  std::unique_ptr<Statistics> first(cube.getStatistics(1, "s"));
  expectStatistics(*first, fixtureCase("stats", "real", "3"));
  std::unique_ptr<Statistics> second(cube.getStatistics(2, "s"));
  expectStatistics(*second, fixtureCase("stats", "real", "1"));
  std::unique_ptr<Histogram> h(cube.getHistogram(1, "h"));
  expectHistogram(*h, fixtureCase("hist", "real", "3"));

  std::unique_ptr<Statistics> all(cube.getStatistics(0, "s"));
  EXPECT_EQ(first->ValidPixels() + second->ValidPixels(), all->ValidPixels());
  EXPECT_EQ(first->NullPixels() + second->NullPixels(), all->NullPixels());
  // Band 0 covers the two selected bands of 30 pixels each; the file's band 2 is left out.
  EXPECT_EQ(60, all->TotalPixels());
  EXPECT_NEAR(first->Sum() + second->Sum(), all->Sum(), 1e-9);
  EXPECT_EQ(std::min(first->Minimum(), second->Minimum()), all->Minimum());

  // The file has a band 3, but the selection has only two entries, and the selection decides.
  OrvaTest::expectError([&] { delete cube.getStatistics(3, "s"); },
                        iException::ProgrammerError, "Invalid band in [CubeInfo::Statistics]");
}


TEST_F(CubeBandStatistics, FailuresPassThrough) {
  // A cube that is not open: no band but 0 exists, and reading fails.
  Cube closed;
  OrvaTest::expectError([&] { delete closed.getStatistics(0, "s"); },
                        iException::ProgrammerError, "Try opening a file before you read it");
  OrvaTest::expectError([&] { delete closed.getHistogram(0, "h"); },
                        iException::ProgrammerError, "Try opening a file before you read it");
  // A closed cube counts 0 bands, so band 1 already fails the band check. Band 0 passes that check
  // and reaches the one for an open cube, hence the different messages.
  OrvaTest::expectError([&] { delete closed.getStatistics(1, "s"); },
                        iException::ProgrammerError, "Invalid band in [CubeInfo::Statistics]");

  // Histograms need a pixel type they can bin; statistics do not.
  const std::string path = dir.file("words.cub");
  writeConstantCube(path, 3, 2, 1, UnsignedWord, 100.0);
  Cube words;
  words.open(path);
  testing::internal::CaptureStdout();
  OrvaTest::expectError([&] { delete words.getHistogram(1, "h"); },
                        iException::ProgrammerError, "Unsupported pixel type");
  std::unique_ptr<Statistics> s(words.getStatistics(1, "s"));
  testing::internal::GetCapturedStdout();
  // 3 samples x 2 lines x 1 band.
  EXPECT_EQ(6, s->ValidPixels());
  EXPECT_EQ(100.0, s->Average());

  // A reversed valid range is refused by the statistics.
  Cube &real = open("real");
  OrvaTest::expectError([&] { delete real.getStatistics(1, 5.0, 1.0, "s"); },
                        iException::ProgrammerError,
                        "Invalid Range: Minimum [5.0] must be less than the Maximum [1.0]");
}
