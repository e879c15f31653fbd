/*
 * Checks the pair statistics on small sets whose sums can be worked by hand, then on rows read
 * from a text fixture. Each test builds its own accumulators, adds pairs through the array or the
 * repeated-pair overload, and compares the counts, the sum of products and the derived covariance,
 * correlation and line. Failing calls are checked for their error type and message, and the
 * removal test also reads the counts left behind by a failure.
 */
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "MultivariateStatistics.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"

using namespace Orva;

namespace {

  // Maps the first word of each line to the numbers after it. A key that occurs on several lines
  // collects all their values in file order, and a blank line or a key without values adds no
  // entry.
  std::map<std::string, std::vector<double> > readFixture() {
    std::map<std::string, std::vector<double> > rows;
    std::ifstream in(OrvaTest::sourceDir() + "/test/fixtures/statistics/statistics_fixture.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string key;
      words >> key;
      std::string word;
      while (words >> word) rows[key].push_back(std::strtod(word.c_str(), NULL));
    }
    return rows;
  }

  // Must stay in step with the message thrown by LinearRegression; the degenerate cases below
  // share it.
  const char *regressionError = "Unable to compute linear regression in Multivariate Statistics";
}


TEST(MultivariateStatistics, PerfectLineWithOneInvalidPair) {
  MultivariateStatistics m;
  const double x[] = {1.0, 2.0, 3.0, Null};
  const double y[] = {2.0, 4.0, 6.0, 5.0};
  m.AddData(x, y, 4);

  EXPECT_EQ(4, m.TotalPixels());
  EXPECT_EQ(3, m.ValidPixels());
  EXPECT_EQ(1, m.InvalidPixels());
  // 1*2 + 2*4 + 3*6 = 28. With means 2 and 4 the covariance is (28 - 24 - 24 + 24) / 2 = 2, and
  // the deviations 1 and 2 make the correlation 2 / (1*2) = 1.
  EXPECT_EQ(28.0, m.SumXY());
  EXPECT_DOUBLE_EQ(2.0, m.Covariance());
  EXPECT_DOUBLE_EQ(1.0, m.Correlation());
  double a, b;
  m.LinearRegression(a, b);
  // An absolute tolerance, because EXPECT_DOUBLE_EQ leaves almost no room for rounding around
  // zero.
  EXPECT_NEAR(0.0, a, 1e-12);
  EXPECT_DOUBLE_EQ(2.0, b);

  // The invalid pair reached neither member statistics.
  EXPECT_EQ(3, m.X().TotalPixels());
  EXPECT_EQ(3, m.Y().TotalPixels());
  EXPECT_EQ(0, m.Y().NullPixels());
  // The 5.0 paired with Null is an ordinary value, yet it is dropped with its partner; otherwise
  // the sum would be 17.
  EXPECT_EQ(12.0, m.Y().Sum());
}


TEST(MultivariateStatistics, AddingOnePairManyTimes) {
  MultivariateStatistics m;
  m.AddData(2.0, 3.0, 4);
  EXPECT_EQ(24.0, m.SumXY());
  EXPECT_EQ(8.0, m.X().Sum());
  EXPECT_EQ(12.0, m.Y().Sum());
  EXPECT_EQ(4, m.ValidPixels());
  EXPECT_EQ(4, m.TotalPixels());
  EXPECT_EQ(4, m.X().ValidPixels());

  MultivariateStatistics special;
  // One special coordinate rejects the pair, and the repeat count of 4 goes entirely to the
  // invalid count, so the valid 3.0 never reaches Y.
  special.AddData(Lis, 3.0, 4);
  EXPECT_EQ(4, special.InvalidPixels());
  EXPECT_EQ(4, special.TotalPixels());
  EXPECT_EQ(0, special.ValidPixels());
  EXPECT_EQ(0, special.Y().TotalPixels());
  EXPECT_EQ(0.0, special.SumXY());
}


// A value that is not a number is no valid pixel: the pair it is in is
// invalid in each of the three ways of adding and removing pairs.
TEST(MultivariateStatistics, PairsWithNotANumberAreInvalid) {
  const double nan = std::nan("");
  const double xs[][2] = {{nan, 1.0}, {1.0, nan}, {nan, nan}};
  for (const auto &pair : xs) {
    SCOPED_TRACE(std::to_string(pair[0]) + ", " + std::to_string(pair[1]));
    const double x[] = {1.0, 2.0, pair[0]};
    const double y[] = {2.0, 4.0, pair[1]};

    MultivariateStatistics arrays;
    arrays.AddData(x, y, 3);
    EXPECT_EQ(3, arrays.TotalPixels());
    EXPECT_EQ(2, arrays.ValidPixels());
    EXPECT_EQ(1, arrays.InvalidPixels());
    EXPECT_EQ(10.0, arrays.SumXY());
    EXPECT_EQ(2, arrays.X().TotalPixels());
    EXPECT_EQ(0, arrays.Y().UnderRangePixels());

    // Offset 2 selects just the pair holding the NaN. Removal must classify it as adding did, or
    // the valid count and the sum of 10 would change.
    arrays.RemoveData(x + 2, y + 2, 1);
    EXPECT_EQ(2, arrays.TotalPixels());
    EXPECT_EQ(2, arrays.ValidPixels());
    EXPECT_EQ(0, arrays.InvalidPixels());
    EXPECT_EQ(10.0, arrays.SumXY());

    MultivariateStatistics repeated;
    repeated.AddData(pair[0], pair[1], 4);
    EXPECT_EQ(4, repeated.TotalPixels());
    EXPECT_EQ(0, repeated.ValidPixels());
    EXPECT_EQ(4, repeated.InvalidPixels());
    EXPECT_EQ(0.0, repeated.SumXY());
    EXPECT_EQ(0, repeated.X().TotalPixels());
  }
}


TEST(MultivariateStatistics, TooFewOrDegeneratePairs) {
  MultivariateStatistics empty;
  EXPECT_EQ(Null, empty.Covariance());
  EXPECT_EQ(Null, empty.Correlation());
  // LinearRegression assigns these only when it succeeds, so they hold no value until the sameY
  // case at the end.
  double a, b;
  OrvaTest::expectError([&] { empty.LinearRegression(a, b); }, iException::ProgrammerError,
                        regressionError);

  MultivariateStatistics one;
  one.AddData(1.0, 2.0, 1);
  EXPECT_EQ(Null, one.Covariance());
  EXPECT_EQ(Null, one.Correlation());
  OrvaTest::expectError([&] { one.LinearRegression(a, b); }, iException::ProgrammerError,
                        regressionError);

  MultivariateStatistics sameX;
  const double x[] = {2.0, 2.0, 2.0};
  const double y[] = {1.0, 5.0, 9.0};
  sameX.AddData(x, y, 3);
  // The products sum to 30 and the means are 2 and 5, giving 30 - 30 - 30 + 30 = 0: a defined
  // covariance, while the zero spread of x leaves the correlation Null.
  EXPECT_EQ(0.0, sameX.Covariance());
  EXPECT_EQ(Null, sameX.Correlation());
  OrvaTest::expectError([&] { sameX.LinearRegression(a, b); }, iException::ProgrammerError,
                        regressionError);

  // Equal x values whose sums do not cancel exactly in doubles still have no
  // line through them.
  for (double v : {0.1, 0.3, 0.7, 1.1, 1e-5}) {
    // The allowance for rounding grows with n and the size of the sums: for v = 0.1 and n = 3,
    // n*Sxx is about 0.09 and a denominator up to about 1.2e-16 counts as zero.
    for (int n : {3, 5, 7, 11}) {
      MultivariateStatistics m;
      for (int i = 0; i < n; i++) m.AddData(v, (double) i, 1);
      OrvaTest::expectError([&] { m.LinearRegression(a, b); }, iException::ProgrammerError,
                            regressionError);
    }
  }

  MultivariateStatistics sameY;
  // Swapping the arrays makes y constant, which is a valid horizontal line: the denominator is
  // 3*107 - 15*15 = 96, a = (642 - 450) / 96 = 2 and b = 0.
  sameY.AddData(y, x, 3);
  EXPECT_EQ(Null, sameY.Correlation());
  sameY.LinearRegression(a, b);
  EXPECT_DOUBLE_EQ(2.0, a);
  EXPECT_DOUBLE_EQ(0.0, b);
}


TEST(MultivariateStatistics, CloseButDistinctXStillRegress) {
  // x values a hundredth apart around 1000: the spread is small but well
  // above the rounding of the sums, so the line is still found.
  MultivariateStatistics m;
  for (int i = 0; i < 5; i++) m.AddData(1000.0 + i * 0.01, 3.0 + 2.0 * i, 1);
  double a, b;
  m.LinearRegression(a, b);
  // y rises by 2 for each 0.01 in x, hence 200. The denominator is about 0.005, a small difference
  // of terms near 2.5e7, so the tolerance is far wider than elsewhere.
  EXPECT_NEAR(200.0, b, 200.0 * 1e-4);
}


TEST(MultivariateStatistics, MatchesNumpyOnFixture) {
  auto fixture = readFixture();
  std::vector<double> const &x = fixture["x"];
  std::vector<double> const &y = fixture["y"];
  // Stops the test on unequal lengths, since AddData reads as many y values as there are x values.
  ASSERT_EQ(x.size(), y.size());

  MultivariateStatistics m;
  m.AddData(x.data(), y.data(), x.size());
  // The tolerance scales with the expected covariance, which therefore has to be positive in the
  // fixture.
  EXPECT_NEAR(fixture["pair_covariance"][0], m.Covariance(), 1e-9 * fixture["pair_covariance"][0]);
  EXPECT_NEAR(fixture["pair_correlation"][0], m.Correlation(), 1e-11);
  double a, b;
  m.LinearRegression(a, b);
  // The fixture row holds the intercept first, then the slope.
  EXPECT_NEAR(fixture["pair_regression"][0], a, 1e-8);
  EXPECT_NEAR(fixture["pair_regression"][1], b, 1e-10);
}


TEST(MultivariateStatistics, RemoveData) {
  MultivariateStatistics m;
  const double x[] = {1.0, 2.0, 3.0, 10.0, His};
  const double y[] = {2.0, 4.0, 6.0, 1.0, 1.0};
  m.AddData(x, y, 5);
  const double rx[] = {10.0, His};
  const double ry[] = {1.0, 1.0};
  // Takes out one valid and one invalid pair, so both counts drop by one and the sum of products
  // returns from 38 to 28, leaving the perfect line.
  m.RemoveData(rx, ry, 2);

  EXPECT_EQ(3, m.TotalPixels());
  EXPECT_EQ(3, m.ValidPixels());
  EXPECT_EQ(0, m.InvalidPixels());
  EXPECT_DOUBLE_EQ(28.0, m.SumXY());
  EXPECT_DOUBLE_EQ(1.0, m.Correlation());
  // The member statistics were removed from.
  OrvaTest::expectError([&] { m.X().Minimum(); }, iException::ProgrammerError,
                        "Minimum is invalid since you removed data");

  // Removing invalid pairs that were never added: only the total can fail.
  const double bad[] = {Null, Null, Null, Null};
  OrvaTest::expectError(
      [&] { m.RemoveData(bad, bad, 4); }, iException::ProgrammerError,
      "You are removing non-existant data in [MultivariateStatistics::RemoveData]");
  // The total is checked only after the loop, so the failed call keeps its decrements: 3 - 4 = -1
  // in total and 0 - 4 = -4 invalid.
  EXPECT_EQ(-1, m.TotalPixels());
  EXPECT_EQ(-4, m.InvalidPixels());

  // A valid pair never added: the member statistics fail first.
  MultivariateStatistics fresh;
  const double one = 1.0;
  OrvaTest::expectError([&] { fresh.RemoveData(&one, &one, 1); }, iException::ProgrammerError,
                        "You are removing non-existant data in [Statistics::RemoveData]");
}


TEST(MultivariateStatistics, ResetAndCopy) {
  MultivariateStatistics m;
  m.AddData(1.0, 1.0, 2);
  // The copy must hold its own member statistics and counts, so that resetting the source leaves
  // it at two pairs.
  MultivariateStatistics copy = m;
  m.Reset();
  EXPECT_EQ(0, m.TotalPixels());
  EXPECT_EQ(0.0, m.SumXY());
  EXPECT_EQ(0, m.X().TotalPixels());
  EXPECT_EQ(2, copy.TotalPixels());
  EXPECT_EQ(2.0, copy.SumXY());
}
