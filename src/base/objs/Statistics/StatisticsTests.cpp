#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"
#include "Statistics.h"

using namespace Orva;

namespace {

  //! The numpy-computed fixture: keyed rows of numbers.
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

  void expectRelative(double expected, double actual, double tolerance, char const *what) {
    EXPECT_NEAR(expected, actual, tolerance * std::fabs(expected)) << what;
  }

  std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }

  //! Every count, in the order of the data model.
  std::vector<std::int64_t> countsOf(Statistics const &stats) {
    return {stats.TotalPixels(), stats.ValidPixels(), stats.NullPixels(), stats.LrsPixels(),
            stats.LisPixels(), stats.HrsPixels(), stats.HisPixels(), stats.UnderRangePixels(),
            stats.OverRangePixels()};
  }

  //! The sums and every result that follows from them, as bit patterns (so 0 and -0 differ).
  std::vector<std::uint64_t> resultBitsOf(Statistics const &stats) {
    return {bitsOf(stats.Sum()), bitsOf(stats.SumSquare()), bitsOf(stats.Minimum()),
            bitsOf(stats.Maximum()), bitsOf(stats.Average()), bitsOf(stats.Variance()),
            bitsOf(stats.StandardDeviation()), bitsOf(stats.Rms())};
  }

  //! A small xorshift generator, so that the data are the same everywhere.
  struct Xorshift {
    std::uint64_t state;
    std::uint64_t next() {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      return state;
    }
  };
}


TEST(Statistics, EmptyGivesNullEverywhere) {
  Statistics stats;
  EXPECT_EQ(0, stats.TotalPixels());
  EXPECT_EQ(0, stats.ValidPixels());
  EXPECT_EQ(Null, stats.Average());
  EXPECT_EQ(Null, stats.Variance());
  EXPECT_EQ(Null, stats.Rms());
  EXPECT_EQ(Null, stats.StandardDeviation());
  EXPECT_EQ(Null, stats.Minimum());
  EXPECT_EQ(Null, stats.Maximum());
  EXPECT_EQ(Null, stats.ChebyshevMinimum(50.0));
  EXPECT_EQ(Null, stats.ChebyshevMaximum(50.0));
  EXPECT_EQ(Null, stats.BestMinimum(50.0));
  EXPECT_EQ(Null, stats.BestMaximum(50.0));
  EXPECT_EQ(Null, stats.ZScore(1.0));

  // The percent is checked by the Chebyshev limits even without data, but a
  // best limit answers Null before looking at it.
  OrvaTest::expectError([&] { stats.ChebyshevMinimum(0.0); }, iException::ProgrammerError,
                        "Invalid value for percent");
  EXPECT_EQ(Null, stats.BestMinimum(0.0));
  EXPECT_EQ(Null, stats.BestMaximum(100.0));
}


TEST(Statistics, OneValidValue) {
  Statistics stats;
  stats.AddData(-4.5);
  EXPECT_EQ(-4.5, stats.Average());
  EXPECT_EQ(4.5, stats.Rms());
  EXPECT_EQ(Null, stats.Variance());
  EXPECT_EQ(Null, stats.StandardDeviation());
  EXPECT_EQ(-4.5, stats.Minimum());
  EXPECT_EQ(-4.5, stats.Maximum());
  // Without a deviation there is no Chebyshev limit or z-score; the best
  // limits fall back to the observed ones.
  EXPECT_EQ(Null, stats.ChebyshevMinimum(90.0));
  EXPECT_EQ(Null, stats.ChebyshevMaximum(90.0));
  EXPECT_EQ(-4.5, stats.BestMinimum(90.0));
  EXPECT_EQ(-4.5, stats.BestMaximum(90.0));
  EXPECT_EQ(Null, stats.ZScore(-4.5));
}


TEST(Statistics, EqualValuesHaveZeroVarianceNotNegative) {
  // Seven times 0.3 makes n*q - s*s come out slightly negative in doubles.
  Statistics stats;
  std::vector<double> values(7, 0.3);
  stats.AddData(values.data(), values.size());
  EXPECT_EQ(0.0, stats.Variance());
  EXPECT_EQ(0.0, stats.StandardDeviation());

  Statistics two;
  two.AddData(5.0);
  two.AddData(5.0);
  EXPECT_EQ(0.0, two.Variance());
}


TEST(Statistics, MatchesNumpyOnFixture) {
  auto fixture = readFixture();
  std::vector<double> const &x = fixture["x"][0];
  ASSERT_EQ(3000u, x.size());

  Statistics stats;
  stats.AddData(x.data(), x.size());

  EXPECT_EQ(3000, stats.TotalPixels());
  EXPECT_EQ(3000, stats.ValidPixels());
  expectRelative(fixture["sum"][0][0], stats.Sum(), 1e-13, "sum");
  expectRelative(fixture["mean"][0][0], stats.Average(), 1e-13, "mean");
  expectRelative(fixture["variance"][0][0], stats.Variance(), 1e-10, "variance");
  expectRelative(fixture["stddev"][0][0], stats.StandardDeviation(), 1e-10, "stddev");
  expectRelative(fixture["rms"][0][0], stats.Rms(), 1e-13, "rms");
  EXPECT_EQ(fixture["minimum"][0][0], stats.Minimum());
  EXPECT_EQ(fixture["maximum"][0][0], stats.Maximum());

  for (std::vector<double> const &row : fixture["chebyshev"]) {
    double percent = row[0];
    expectRelative(row[1], stats.ChebyshevMinimum(percent), 1e-10, "chebyshev minimum");
    expectRelative(row[2], stats.ChebyshevMaximum(percent), 1e-10, "chebyshev maximum");
    EXPECT_EQ(std::max(stats.Minimum(), stats.ChebyshevMinimum(percent)),
              stats.BestMinimum(percent));
    EXPECT_EQ(std::min(stats.Maximum(), stats.ChebyshevMaximum(percent)),
              stats.BestMaximum(percent));
  }
  // At 50 percent the Chebyshev limits are tighter than the data, at 99.5
  // percent the data are.
  EXPECT_EQ(stats.ChebyshevMinimum(50.0), stats.BestMinimum(50.0));
  EXPECT_EQ(stats.ChebyshevMaximum(50.0), stats.BestMaximum(50.0));
  EXPECT_EQ(stats.Minimum(), stats.BestMinimum(99.5));
  EXPECT_EQ(stats.Maximum(), stats.BestMaximum(99.5));

  double z = (120.0 - fixture["mean"][0][0]) / fixture["stddev"][0][0];
  EXPECT_NEAR(z, stats.ZScore(120.0), 1e-10);
}


TEST(Statistics, ExactResultsOnFixedArrays) {
  // The expected values were computed in Python, adding one value after the
  // other as the classification rules say. Sums in any other order give
  // other bits: in "cancelling" every 1 is lost against 1e16, so the sum is
  // the nineteen halves alone.
  struct Case {
    const char *name;
    std::vector<std::vector<double> > chunks;
    double validMinimum;
    double validMaximum;
    // total, valid, Null, Lrs, Lis, Hrs, His, under range, over range
    std::vector<std::int64_t> counts;
    // sum, sum of squares, minimum, maximum, average, variance, deviation, rms
    std::vector<double> results;
  };

  auto repeat = [](std::vector<double> values, std::size_t times, double value) {
    values.insert(values.end(), times, value);
    return values;
  };
  std::vector<double> cancelling = repeat(repeat(repeat({1e16}, 19, 1.0), 1, -1e16), 19, 0.5);
  std::vector<double> cancellingWithSpecials = repeat({1e16}, 5, 1.0);
  cancellingWithSpecials.push_back(Null);
  cancellingWithSpecials = repeat(repeat(cancellingWithSpecials, 13, 1.0), 1, -1e16);
  cancellingWithSpecials = repeat(repeat(repeat(cancellingWithSpecials, 9, 0.5), 1, NAN), 10, 0.5);

  const std::vector<Case> cases = {
    {"cancelling", {cancelling}, ValidMinimum, DBL_MAX,
     {40, 40, 0, 0, 0, 0, 0, 0, 0},
     {0x1.3p+3, 0x1.3b8b5b5056e17p+107, -0x1.1c37937e08p+53, 0x1.1c37937e08p+53,
      0x1.e666666666666p-3, 0x1.02e87f6fde42dp+102, 0x1.0173329a14d4fp+51, 0x1.fc6c495f85237p+50}},
    {"cancelling with specials", {cancellingWithSpecials}, ValidMinimum, DBL_MAX,
     {41, 39, 1, 0, 0, 0, 0, 1, 0},
     {0x1.3p+3, 0x1.3b8b5b5056e17p+107, -0x1.1c37937e08p+53, 0x1.1c37937e08p+53,
      0x1.f2df2df2df2dfp-3, 0x1.09b8b8af71957p+102, 0x1.04d0c4276fda4p+51, 0x1.0173329a14d4fp+51}},
    {"range", {{5, Lis, -5, 11, 0, 10, NAN, Null, His, Hrs, Lrs, 2.5, 7.25, -INFINITY, INFINITY,
                ValidMinimum, 3, 3, 1e-300, 9.75, 10.0000001, -0.0, 4, 6, 8}}, 0.0, 10.0,
     {25, 13, 1, 1, 1, 1, 1, 4, 3},
     {0x1.d4p+5, 0x1.9cep+8, 0.0, 0x1.4p+3, 0x1.2p+2, 0x1.8fp+3, 0x1.c3fb780c4f584p+1,
      0x1.68ad21334b4a2p+2}},
    // Of equal extremes the first one seen is kept: -0 before 0 for the
    // minimum, 0 before -0 for the maximum, the earlier call's 0 before both.
    {"zero minimum", {{-0.0, 0.0, 4, 6, 5, 1, 2, 3, 9, 0.0, -0.0, 8, 7, 1, 2, 3, 0.5, 0.25}},
     ValidMinimum, DBL_MAX,
     {18, 18, 0, 0, 0, 0, 0, 0, 0},
     {0x1.9ep+5, 0x1.2b5p+8, -0.0, 0x1.2p+3, 0x1.7p+1, 0x1.1b5a5a5a5a5a6p+3, 0x1.7ce3ad35eb143p+1,
      0x1.04fab6d1b6305p+2}},
    {"zero maximum", {{0.0, -0.0, -4, -1, -2, -5, -2, -3, -9, -8, -7, -1, -2, -3, -0.5}},
     ValidMinimum, DBL_MAX,
     {15, 15, 0, 0, 0, 0, 0, 0, 0},
     {-0x1.7cp+5, 0x1.0b4p+8, -0x1.2p+3, 0.0, -0x1.9555555555555p+1, 0x1.0b0c30c30c30cp+3,
      0x1.71c49c479a7abp+1, 0x1.0e24869183829p+2}},
    {"zero kept from an earlier call", {{0.0}, {-0.0, 0.0, 4, 6, 5, 1, 2, 3, 9, 0.0, -0.0, 8, 7, 1, 2, 3}},
     ValidMinimum, DBL_MAX,
     {17, 17, 0, 0, 0, 0, 0, 0, 0},
     {0x1.98p+5, 0x1.2bp+8, 0.0, 0x1.2p+3, 0x1.8p+1, 0x1.24p+3, 0x1.82a8500794e6cp+1,
      0x1.0c67c28ef0038p+2}},
    {"squares overflow", {{1e200, 2, 3, 4, 5, 6, 7, 8, -1e200, 1, 2, 3}}, ValidMinimum, DBL_MAX,
     {12, 12, 0, 0, 0, 0, 0, 0, 0},
     {0x1.8p+2, INFINITY, -0x1.4e718d7d7625ap+664, 0x1.4e718d7d7625ap+664, 0x1p-1, INFINITY,
      INFINITY, INFINITY}},
    {"only values outside the range", {repeat(repeat({}, 9, 11.0), 3, -1.0)}, 0.0, 10.0,
     {12, 0, 0, 0, 0, 0, 0, 3, 9},
     {0.0, 0.0, Null, Null, Null, Null, Null, Null}},
    {"nothing", {{}}, ValidMinimum, DBL_MAX,
     {0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0.0, 0.0, Null, Null, Null, Null, Null, Null}},
    {"one value", {{-4.5}}, ValidMinimum, DBL_MAX,
     {1, 1, 0, 0, 0, 0, 0, 0, 0},
     {-4.5, 20.25, -4.5, -4.5, -4.5, Null, Null, 4.5}},
  };

  for (Case const &c : cases) {
    Statistics stats;
    stats.SetValidRange(c.validMinimum, c.validMaximum);
    for (std::vector<double> const &chunk : c.chunks) stats.AddData(chunk.data(), chunk.size());

    EXPECT_EQ(c.counts, countsOf(stats)) << c.name;
    std::vector<std::uint64_t> expected;
    for (double value : c.results) expected.push_back(bitsOf(value));
    EXPECT_EQ(expected, resultBitsOf(stats)) << c.name;
  }
}


TEST(Statistics, ArraysGiveTheResultsOfOneValueAfterTheOther) {
  // Arrays of every short length and a few long ones, with invalid values
  // scattered at several densities and zeros of both signs, under valid
  // ranges that make a zero the minimum or the maximum or neither, added whole
  // and in uneven chunks onto earlier data: every count and every result is
  // the same, bit for bit, as adding the values one at a time.
  const double invalid[] = {Null, Lrs, Lis, His, Hrs, NAN, INFINITY, -INFINITY, ValidMinimum,
                            -1e300, 1e300};
  // Valid range, then the span of the other values: mostly inside the range,
  // so that most runs of values are valid.
  const double ranges[][4] = {{ValidMinimum, DBL_MAX, -312.5, 312.5},
                              {-300.0, 200.0, -330.0, 220.0},
                              {-0.0, 40.0, -0.25, 40.0},
                              {-40.0, 0.0, -40.0, 0.25}};
  const unsigned int densities[] = {0, 300, 9, 2, 1};  // one invalid value in so many; 0: none

  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 70; n++) lengths.push_back(n);
  lengths.insert(lengths.end(), {255, 256, 257, 1000, 4099});

  Xorshift random = {0x9E3779B97F4A7C15ULL};
  for (std::size_t n : lengths) {
    for (unsigned int density : densities) {
      for (auto const &range : ranges) {
        std::vector<double> values(n);
        for (double &v : values) {
          std::uint64_t r = random.next();
          if (density != 0 && r % density == 0) {
            v = invalid[(r >> 32) % (sizeof invalid / sizeof invalid[0])];
          }
          else if ((r >> 8) % 6 == 0) {
            v = ((r >> 12) & 1) ? 0.0 : -0.0;
          }
          else {
            v = range[2] + (range[3] - range[2]) * (double) ((r >> 16) % 4096) / 4096.0;
          }
        }
        // Earlier data, with or without a zero that then stays the extreme.
        const double earlier[] = {12.5, Null, (n % 2) ? -0.0 : 1.0};

        Statistics oneByOne;
        oneByOne.SetValidRange(range[0], range[1]);
        for (double v : earlier) oneByOne.AddData(v);
        for (double v : values) oneByOne.AddData(v);

        Statistics whole = oneByOne;
        whole.Reset();
        whole.AddData(earlier, 3);
        whole.AddData(values.data(), values.size());

        Statistics chunked = oneByOne;
        chunked.Reset();
        chunked.AddData(earlier, 3);
        std::size_t done = 0;
        for (std::size_t chunk = 1; done < n; chunk = chunk * 2 + 5) {
          std::size_t m = std::min(chunk, n - done);
          chunked.AddData(values.data() + done, m);
          done += m;
        }

        std::ostringstream what;
        what << "length " << n << " density " << density << " range " << range[0] << " "
             << range[1];
        EXPECT_EQ(countsOf(oneByOne), countsOf(whole)) << what.str();
        EXPECT_EQ(resultBitsOf(oneByOne), resultBitsOf(whole)) << what.str();
        EXPECT_EQ(countsOf(oneByOne), countsOf(chunked)) << what.str();
        EXPECT_EQ(resultBitsOf(oneByOne), resultBitsOf(chunked)) << what.str();
      }
    }
  }
}


TEST(Statistics, SpecialValuesAreCountedApartFromTheSums) {
  auto fixture = readFixture();
  std::vector<double> const &x = fixture["x"][0];

  // The fixture with special values mixed in, added in uneven chunks.
  std::vector<double> mixed;
  const double specials[] = {Null, Lrs, Lis, His, Hrs, Null, NAN};
  for (std::size_t i = 0; i < x.size(); i++) {
    mixed.push_back(x[i]);
    if (i % 100 == 0) mixed.push_back(specials[(i / 100) % 7]);
  }

  Statistics stats;
  std::size_t done = 0;
  unsigned int chunk = 1;
  while (done < mixed.size()) {
    unsigned int n = std::min<std::size_t>(chunk, mixed.size() - done);
    stats.AddData(mixed.data() + done, n);
    done += n;
    chunk = chunk * 3 + 1;
  }

  Statistics plain;
  plain.AddData(x.data(), x.size());

  EXPECT_EQ((std::int64_t) mixed.size(), stats.TotalPixels());
  EXPECT_EQ(3000, stats.ValidPixels());
  // 30 special values cycling through Null, Lrs, Lis, His, Hrs, Null, NaN:
  // the first two of the cycle come five times, the others four.
  EXPECT_EQ(9, stats.NullPixels());
  EXPECT_EQ(5, stats.LrsPixels());
  EXPECT_EQ(4, stats.LisPixels());
  EXPECT_EQ(4, stats.HisPixels());
  EXPECT_EQ(4, stats.HrsPixels());
  EXPECT_EQ(4, stats.UnderRangePixels());
  EXPECT_EQ(0, stats.OverRangePixels());
  EXPECT_EQ(plain.Sum(), stats.Sum());
  EXPECT_EQ(plain.SumSquare(), stats.SumSquare());
  EXPECT_EQ(plain.Minimum(), stats.Minimum());
  EXPECT_EQ(plain.Maximum(), stats.Maximum());
  EXPECT_EQ(stats.TotalPixels(),
            stats.ValidPixels() + stats.NullPixels() + stats.LrsPixels() + stats.LisPixels() +
            stats.HisPixels() + stats.HrsPixels() + stats.OutOfRangePixels());
}


TEST(Statistics, ClassificationWithAValidRange) {
  const std::vector<std::pair<double, std::string> > cases = {
    {5.0, "valid"}, {0.0, "valid"}, {10.0, "valid"},
    {-5.0, "under"}, {-1e-300, "under"}, {11.0, "over"}, {DBL_MAX, "over"},
    {NAN, "under"}, {-INFINITY, "under"}, {INFINITY, "over"},
    {Null, "null"}, {Lrs, "lrs"}, {Lis, "lis"}, {His, "his"}, {Hrs, "hrs"},
    {ValidMinimum, "under"},
  };

  for (auto const &c : cases) {
    Statistics stats;
    stats.SetValidRange(0.0, 10.0);
    stats.AddData(c.first);

    std::map<std::string, std::int64_t> counts = {
      {"valid", stats.ValidPixels()}, {"under", stats.UnderRangePixels()},
      {"over", stats.OverRangePixels()}, {"null", stats.NullPixels()},
      {"lrs", stats.LrsPixels()}, {"lis", stats.LisPixels()},
      {"his", stats.HisPixels()}, {"hrs", stats.HrsPixels()}};
    for (auto const &count : counts) {
      EXPECT_EQ(count.first == c.second ? 1 : 0, count.second)
          << "value " << c.first << " counter " << count.first;
    }
    EXPECT_EQ(1, stats.TotalPixels());
    if (c.second != "valid") {
      EXPECT_EQ(0.0, stats.Sum()) << c.first;
      EXPECT_EQ(0.0, stats.SumSquare()) << c.first;
      EXPECT_EQ(Null, stats.Average()) << c.first;
    }
  }
}


TEST(Statistics, SpecialValuesKeepTheirClassUnderAWideRange) {
  // Even a range reaching below ValidMinimum cannot make a special pixel valid.
  Statistics stats;
  stats.SetValidRange(-DBL_MAX, DBL_MAX);
  const double values[] = {Null, Lrs, Lis, His, Hrs, -1e308};
  stats.AddData(values, 6);
  EXPECT_EQ(1, stats.ValidPixels());
  EXPECT_EQ(1, stats.NullPixels());
  EXPECT_EQ(1, stats.LrsPixels());
  EXPECT_EQ(1, stats.LisPixels());
  EXPECT_EQ(1, stats.HisPixels());
  EXPECT_EQ(1, stats.HrsPixels());
  EXPECT_EQ(-1e308, stats.Minimum());
}


TEST(Statistics, SetValidRange) {
  Statistics stats;
  stats.SetValidRange(3.0, 3.0);  // equal limits are accepted
  stats.AddData(3.0);
  EXPECT_EQ(1, stats.ValidPixels());

  OrvaTest::expectError([&] { stats.SetValidRange(10.5, -2.25); }, iException::ProgrammerError,
                        "Invalid Range: Minimum [10.5] must be less than the Maximum [-2.25]");
  // The refused limits are stored all the same: 5 now lies above the maximum.
  stats.AddData(5.0);
  EXPECT_EQ(1, stats.OverRangePixels());

  // Reset keeps the range.
  stats.SetValidRange(0.0, 1.0);
  stats.Reset();
  stats.AddData(2.0);
  EXPECT_EQ(0, stats.ValidPixels());
  EXPECT_EQ(1, stats.OverRangePixels());
}


TEST(Statistics, ResetEmptiesEverything) {
  Statistics stats;
  const double values[] = {1.0, 2.0, Null, His};
  stats.AddData(values, 4);
  stats.RemoveData(2.0);
  stats.Reset();
  EXPECT_EQ(0, stats.TotalPixels());
  EXPECT_EQ(0, stats.NullPixels());
  EXPECT_EQ(0, stats.HisPixels());
  EXPECT_EQ(0.0, stats.Sum());
  // The removal flag is cleared: minimum and maximum answer again.
  EXPECT_EQ(Null, stats.Minimum());
  stats.AddData(7.0);
  EXPECT_EQ(7.0, stats.Minimum());
  EXPECT_EQ(7.0, stats.Maximum());
}


TEST(Statistics, RemoveData) {
  Statistics stats;
  const double values[] = {1.0, 2.0, 3.0, 10.0, Null, Lis};
  stats.AddData(values, 6);
  const double gone[] = {10.0, Null};
  stats.RemoveData(gone, 2);

  EXPECT_EQ(4, stats.TotalPixels());
  EXPECT_EQ(3, stats.ValidPixels());
  EXPECT_EQ(0, stats.NullPixels());
  EXPECT_EQ(1, stats.LisPixels());
  EXPECT_DOUBLE_EQ(2.0, stats.Average());
  EXPECT_DOUBLE_EQ(1.0, stats.Variance());

  OrvaTest::expectError([&] { stats.Minimum(); }, iException::ProgrammerError,
                        "Minimum is invalid since you removed data");
  OrvaTest::expectError([&] { stats.Maximum(); }, iException::ProgrammerError,
                        "Maximum is invalid since you removed data");
  OrvaTest::expectError([&] { stats.BestMinimum(50.0); }, iException::ProgrammerError,
                        "Minimum is invalid since you removed data");
}


TEST(Statistics, RemovingWhatWasNeverAdded) {
  Statistics stats;
  stats.AddData(Null);
  // A valid value that was never added: counts go negative, the total does
  // not, so nothing fails.
  stats.RemoveData(5.0);
  EXPECT_EQ(0, stats.TotalPixels());
  EXPECT_EQ(-1, stats.ValidPixels());
  EXPECT_EQ(1, stats.NullPixels());

  // Removing with count 0 still marks the statistics as removed from.
  Statistics untouched;
  untouched.AddData(1.0);
  untouched.RemoveData(NULL, 0);
  OrvaTest::expectError([&] { untouched.Maximum(); }, iException::ProgrammerError,
                        "Maximum is invalid since you removed data");

  const double more[] = {His, His};
  OrvaTest::expectError([&] { stats.RemoveData(more, 2); }, iException::ProgrammerError,
                        "You are removing non-existant data in [Statistics::RemoveData]");
  // Every decrement was made before the failure.
  EXPECT_EQ(-2, stats.TotalPixels());
  EXPECT_EQ(-2, stats.HisPixels());
}


TEST(Statistics, ChebyshevPercentOutOfRange) {
  Statistics stats;
  const double values[] = {1.0, 2.0, 3.0};
  stats.AddData(values, 3);
  for (double percent : {0.0, 100.0, -1.0, 101.0, (double) NAN}) {
    OrvaTest::expectError([&] { stats.ChebyshevMinimum(percent); }, iException::ProgrammerError,
                          "Invalid value for percent");
    OrvaTest::expectError([&] { stats.ChebyshevMaximum(percent); }, iException::ProgrammerError,
                          "Invalid value for percent");
    OrvaTest::expectError([&] { stats.BestMaximum(percent); }, iException::ProgrammerError,
                          "Invalid value for percent");
  }
  // k = sqrt(1 / (1 - 0.75)) = 2, deviation 1.
  EXPECT_DOUBLE_EQ(0.0, stats.ChebyshevMinimum(75.0));
  EXPECT_DOUBLE_EQ(4.0, stats.ChebyshevMaximum(75.0));
  EXPECT_DOUBLE_EQ(1.0, stats.BestMinimum(75.0));
  EXPECT_DOUBLE_EQ(3.0, stats.BestMaximum(75.0));
}


TEST(Statistics, ZScore) {
  Statistics stats;
  const double values[] = {2.0, 4.0, 6.0};
  stats.AddData(values, 3);
  EXPECT_DOUBLE_EQ(1.0, stats.ZScore(6.0));
  EXPECT_DOUBLE_EQ(-1.5, stats.ZScore(1.0));

  Statistics same;
  const double equal[] = {2.5, 2.5, 2.5};
  same.AddData(equal, 3);
  EXPECT_EQ(0.0, same.ZScore(2.5));
  OrvaTest::expectError([&] { same.ZScore(3.75); }, iException::ProgrammerError,
                        "Undefined Z-score. Standard deviation is zero and the input value[3.75] "
                        "is out of range [2.5].");
}


TEST(Statistics, CopiesAreIndependent) {
  Statistics a;
  a.SetValidRange(0.0, 100.0);
  a.AddData(10.0);
  Statistics b = a;
  b.AddData(30.0);
  b.AddData(200.0);
  EXPECT_EQ(1, a.TotalPixels());
  EXPECT_EQ(10.0, a.Average());
  EXPECT_EQ(20.0, b.Average());
  EXPECT_EQ(1, b.OverRangePixels());  // the copy kept the valid range
  a = b;
  EXPECT_EQ(3, a.TotalPixels());
}
