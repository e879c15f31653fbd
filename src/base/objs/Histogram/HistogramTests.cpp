#include <cfloat>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Histogram.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"

using namespace Orva;

namespace {

  //! Runs f, which must fail with a PROGRAMMER ERROR whose newest message is given.
  void expectError(std::function<void()> f, std::string const &message) {
    try {
      f();
      ADD_FAILURE() << "no error raised, expected: " << message;
    }
    catch (iException &e) {
      EXPECT_EQ((int) iException::ProgrammerError, (int) e.Type());
      std::string errors = e.Errors();
      std::string newest = errors.substr(0, errors.find('\n'));
      std::string expected = "**PROGRAMMER ERROR** " + message;
      EXPECT_TRUE(newest == expected || newest.rfind(expected + " in ", 0) == 0)
          << "got: " << newest << "\nexpected: " << expected;
      iException::Clear();
    }
  }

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
    for (int i = 0; i < h.Bins(); i++) {
      if (h.BinCount(i) == 1) found = i;
      else EXPECT_EQ(0, h.BinCount(i)) << "bin " << i;
    }
    return found;
  }
}


TEST(Histogram, BinningOfSingleValues) {
  // Histogram(0, 10, 11): bins one wide, centred on 0 .. 10.
  struct Case { double value; int bin; };
  const std::vector<Case> cases = {
    {5.0, 5}, {4.49, 4}, {4.5, 5}, {0.0, 0}, {10.0, 10}, {9.6, 10}, {0.4999, 0},
    {-3.0, -1}, {12.0, -1}, {Null, -1}, {His, -1}, {NAN, -1},
  };
  for (Case const &c : cases) {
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
  h.SetBinRange(0.0, 10.0);
  const double values[] = {-3.0, 12.0, -100.0, 100.0, 101.0};
  h.AddData(values, 5);
  EXPECT_EQ(2, h.BinCount(0));
  EXPECT_EQ(2, h.BinCount(10));
  EXPECT_EQ(4, h.ValidPixels());
  EXPECT_EQ(1, h.OverRangePixels());  // 101 is outside the valid range

  // Values so far out that the bin index does not fit in an int.
  Histogram wide(-DBL_MAX, DBL_MAX, 5);
  wide.SetBinRange(0.0, 1.0);
  const double extremes[] = {-1e300, 1e300};
  wide.AddData(extremes, 2);
  EXPECT_EQ(1, wide.BinCount(0));
  EXPECT_EQ(1, wide.BinCount(4));
}


TEST(Histogram, EqualBinRangeEndsPutEverythingInBinZero) {
  Histogram h(-10.0, 10.0, 4);
  h.SetBinRange(2.0, 2.0);
  const double values[] = {-7.0, 2.0, 9.0};
  h.AddData(values, 3);
  EXPECT_EQ(3, h.BinCount(0));
  EXPECT_EQ(0, h.BinCount(3));
  EXPECT_EQ(2.0, h.BinMiddle(0));
  EXPECT_EQ(0.0, h.BinSize());
}


TEST(Histogram, BinGeometry) {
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
  q.BinRange(1, low, high);
  EXPECT_DOUBLE_EQ(1.0 + 1.0 / 6.0, low);
  EXPECT_DOUBLE_EQ(1.5, high);
  EXPECT_DOUBLE_EQ(2.0, q.BinMiddle(3));
}


TEST(Histogram, IndexErrors) {
  Histogram h(0.0, 10.0, 11);
  double low, high;
  for (int index : {-1, 11, 1000}) {
    std::string text = "Array subscript [" + std::to_string(index) + "] is out of array bounds";
    expectError([&] { h.BinCount(index); }, text);
    expectError([&] { h.BinRange(index, low, high); }, text);
    expectError([&] { h.BinMiddle(index); }, text);
  }
  Histogram none(0.0, 1.0, 0);
  expectError([&] { none.BinSize(); }, "Array subscript [0] is out of array bounds");
}


TEST(Histogram, RangeErrors) {
  expectError([] { Histogram h(5.5, 1.0, 10); },
              "Invalid Range: Minimum [5.5] must be less than the Maximum [1.0]");

  Histogram h(0.0, 10.0, 11);
  expectError([&] { h.SetBinRange(5.5, 1.25); },
              "The binning range start [5.5 must be less than the end [1.25.");
  // Nothing was stored: 4 still lands in bin 4.
  const double v = 4.0;
  h.AddData(&v, 1);
  EXPECT_EQ(1, h.BinCount(4));

  Histogram equal(3.0, 3.0, 2);  // equal ends are accepted
  equal.AddData(&v, 1);
  EXPECT_EQ(1, equal.OverRangePixels());
}


TEST(Histogram, PercentMedianModeSkewMatchNumpy) {
  auto fixture = readFixture();
  std::vector<double> const &x = fixture["x"][0];

  Histogram h(40.0, 160.0, 121);
  h.AddData(x.data(), x.size());

  EXPECT_EQ((std::int64_t) fixture["hist_valid"][0][0], h.ValidPixels());
  EXPECT_EQ((std::int64_t) fixture["hist_under"][0][0], h.UnderRangePixels());
  EXPECT_EQ((std::int64_t) fixture["hist_over"][0][0], h.OverRangePixels());
  EXPECT_NEAR(fixture["hist_mean"][0][0], h.Average(), 1e-11);
  EXPECT_NEAR(fixture["hist_stddev"][0][0], h.StandardDeviation(), 1e-9);

  std::vector<double> const &counts = fixture["hist_counts"][0];
  ASSERT_EQ(121u, counts.size());
  std::int64_t most = 0;
  for (int i = 0; i < 121; i++) {
    EXPECT_EQ((std::int64_t) counts[i], h.BinCount(i)) << "bin " << i;
    most = std::max(most, (std::int64_t) counts[i]);
  }
  EXPECT_EQ(most, h.MaxBinCount());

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
  h.AddData(values, 4);
  EXPECT_EQ(0.0, h.Percent(0.0));      // bin 0 is empty, still its middle
  EXPECT_EQ(3.0, h.Percent(50.0));     // exactly reached at bin 3
  EXPECT_EQ(6.0, h.Percent(50.0001));
  EXPECT_EQ(7.0, h.Percent(100.0));    // last non-empty bin
  EXPECT_EQ(3.0, h.Median());

  for (double percent : {-0.1, 100.1, (double) NAN}) {
    expectError([&] { h.Percent(percent); },
                "Argument percent outside of the range 0 to 100 in [Histogram::Percent]");
  }

  Histogram empty(0.0, 10.0, 11);
  EXPECT_EQ(Null, empty.Percent(50.0));
  EXPECT_EQ(Null, empty.Median());
  EXPECT_EQ(Null, empty.Mode());
  EXPECT_EQ(Null, empty.Skew());
  EXPECT_EQ(0, empty.MaxBinCount());
}


TEST(Histogram, ModeTakesTheLowestFullestBin) {
  Histogram h(0.0, 10.0, 11);
  const double values[] = {5.0, 5.0, 2.0, 2.0, 8.0};
  h.AddData(values, 5);
  EXPECT_EQ(2.0, h.Mode());
  EXPECT_EQ(2, h.MaxBinCount());
}


TEST(Histogram, SkewOfEqualValuesIsZero) {
  Histogram h(0.0, 10.0, 11);
  const double values[] = {4.0, 4.0, 4.0};
  h.AddData(values, 3);
  EXPECT_EQ(0.0, h.Skew());

  Histogram one(0.0, 10.0, 11);
  one.AddData(values, 1);
  EXPECT_EQ(Null, one.Skew());  // no deviation with a single value

  // 1, 2, 9: average 4, median 2, deviation sqrt(19).
  Histogram skewed(0.0, 10.0, 11);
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
  h.SetBinRange(0.0, 4.0);
  EXPECT_EQ(1, h.BinCount(0));
  h.AddData(values, 1);
  EXPECT_EQ(1, h.BinCount(1));
}


TEST(Histogram, RemoveData) {
  Histogram h(0.0, 10.0, 11);
  const double values[] = {1.0, 2.0, 2.0, 9.0, Null, -1.0};
  h.AddData(values, 6);
  const double gone[] = {2.0, 9.0, Null, -1.0};
  h.RemoveData(gone, 4);
  EXPECT_EQ(1, h.BinCount(1));
  EXPECT_EQ(1, h.BinCount(2));
  EXPECT_EQ(0, h.BinCount(9));
  EXPECT_EQ(2, h.ValidPixels());
  EXPECT_EQ(0, h.UnderRangePixels());
  EXPECT_EQ(2.0, h.Percent(100.0));
  expectError([&] { h.Minimum(); }, "Minimum is invalid since you removed data");

  const double more[] = {1.0, 2.0, 3.0};
  expectError([&] { h.RemoveData(more, 3); },
              "You are removing non-existant data in [Statistics::RemoveData]");
  // Bins and counts were taken down together before the failure.
  EXPECT_EQ(0, h.BinCount(1));
  EXPECT_EQ(-1, h.BinCount(3));
  EXPECT_EQ(-1, h.ValidPixels());
}


TEST(Histogram, OneBinCoversTheWholeRange) {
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
  EXPECT_EQ(5.0, h.Percent(0.0));
  EXPECT_EQ(5.0, h.Percent(100.0));
  EXPECT_EQ(5.0, h.Median());
  EXPECT_EQ(5.0, h.Mode());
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
  h.AddData(values, 3);
  EXPECT_EQ(0, h.Bins());
  EXPECT_EQ(2, h.ValidPixels());
  EXPECT_EQ(3.0, h.Average());
  EXPECT_EQ(Null, h.Percent(50.0));
  EXPECT_EQ(Null, h.Mode());
  EXPECT_EQ(Null, h.Skew());
  EXPECT_EQ(0, h.MaxBinCount());
  h.RemoveData(values, 1);
  EXPECT_EQ(1, h.ValidPixels());

  expectError([&] { h.SetBins(-1); },
              "The number of bins [-1] must be greater than or equal to zero");
  expectError([] { Histogram bad(0.0, 1.0, -5); },
              "The number of bins [-5] must be greater than or equal to zero");
}


TEST(Histogram, CopiesAreIndependent) {
  Histogram a(0.0, 10.0, 11);
  const double v = 3.0;
  a.AddData(&v, 1);
  Histogram b = a;
  b.AddData(&v, 1);
  EXPECT_EQ(1, a.BinCount(3));
  EXPECT_EQ(2, b.BinCount(3));
  a = b;
  EXPECT_EQ(2, a.BinCount(3));
}
