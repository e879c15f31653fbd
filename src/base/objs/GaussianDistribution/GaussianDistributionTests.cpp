/*
 * Checks the normal distribution's density, cumulative percentage and inverse against reference
 * values, then at the limits of the double range. The two tables hold standard normal deviations
 * z, and the tests that use them scale z by their own mean and deviation, so the shift and scaling
 * are covered too. Percentages run from 0 to 100, not 0 to 1. Further tests cover the joins
 * between the inverse's formulas, rejected arguments and the polynomials behind the approximation.
 */
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GaussianDistribution.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {
  // The meaning depends on the table: cumulative maps z to a percentage, inverse maps a percentage
  // to z.
  struct Pair { double in; double out; };

  // Expected values from scipy.special (test/fixtures/statistics/make_gaussian_values.py).
  const std::vector<Pair> cumulative = {
    {-37.5, 4.605353009581954e-306},
    {-30.0, 4.906713927147908e-196},
    {-20.0, 2.7536241186061554e-87},
    {-12.0, 1.776482112077653e-31},
    {-8.0, 6.220960574271741e-14},
    {-6.0, 9.865876450376946e-08},
    {-5.0, 2.8665157187919328e-05},
    {-3.0, 0.13498980316300932},
    {-1.0, 15.865525393145708},
    {-0.5, 30.853753872598688},
    {0.0, 50.0},
    {0.25, 59.87063256829237},
    {1.0, 84.1344746068543},
    {2.0, 97.72498680518208},
    {3.0, 99.86501019683699},
    {5.0, 99.99997133484281},
    {8.0, 99.99999999999993},
  };

  // Entries lie on and around 2.425 and 97.575, where the inverse changes formula. 2.425 itself
  // uses the central formula, 97.575 the upper tail one.
  const std::vector<Pair> inverse = {
    {1e-300, -37.17110451428608},
    {1e-100, -21.48837243297123},
    {1e-20, -9.741789943090927},
    {1e-08, -6.361340902404056},
    {0.0001, -4.753424308822899},
    {0.01, -3.7190164854556804},
    {1.0, -2.3263478740408408},
    {2.4, -1.977368428181947},
    {2.425, -1.972961051311885},
    {2.45, -1.9685916691865946},
    {10.0, -1.2815515655446004},
    {25.0, -0.6744897501960817},
    {50.0, 0.0},
    {60.0, 0.2533471031357997},
    {84.1344746068543, 1.0},
    {97.5, 1.959963984540054},
    {97.575, 1.972961051311885},
    {97.6, 1.9773684281819461},
    {99.0, 2.3263478740408408},
    {99.99, 3.719016485455428},
    {99.9999, 4.753424308817087},
  };
}


TEST(GaussianDistribution, StandardNormal) {
  GaussianDistribution g(0.0, 1.0);
  EXPECT_EQ(50.0, g.CumulativeDistribution(0.0));
  EXPECT_DOUBLE_EQ(84.1344746068543, g.CumulativeDistribution(1.0));
  EXPECT_DOUBLE_EQ(0.3989422804014327, g.Probability(0.0));
  EXPECT_DOUBLE_EQ(0.24197072451914337, g.Probability(1.0));
  // Exact, because the central formula multiplies by p - 0.5, which is 0 here, and the refinement
  // then finds no error to correct.
  EXPECT_EQ(0.0, g.InverseCumulativeDistribution(50.0));
  EXPECT_NEAR(1.0, g.InverseCumulativeDistribution(84.1344746068543), 1e-12);
}


TEST(GaussianDistribution, CumulativeMatchesScipyIntoTheTails) {
  // mean 10, sigma 2: value = 10 + 2 z.
  GaussianDistribution g(10.0, 2.0);
  for (Pair const &c : cumulative) {
    double value = 10.0 + 2.0 * c.in;
    // The tolerance is relative, with a floor for the smallest percentages: at z = -37.5 it is
    // 1e-312 instead of about 4.6e-318.
    EXPECT_NEAR(c.out, g.CumulativeDistribution(value), 1e-12 * std::max(c.out, 1e-300))
        << "z = " << c.in;
  }
}


TEST(GaussianDistribution, CumulativeEndsForEveryInput) {
  // Far beyond any deviation the percentages settle at 0 and 100 instead of
  // looping forever or overflowing.
  GaussianDistribution g(0.0, 1.0);
  // The bound below allows either zero or a tiny remainder, as the tail area underflows.
  const double lows[] = {-40.0, -1e3, -1e10, -1e300, -DBL_MAX, -INFINITY};
  for (double v : lows) {
    double p = g.CumulativeDistribution(v);
    EXPECT_GE(p, 0.0) << v;
    EXPECT_LT(p, 1e-300) << v;
  }
  const double highs[] = {40.0, 1e3, 1e10, 1e300, DBL_MAX, INFINITY};
  for (double v : highs) EXPECT_EQ(100.0, g.CumulativeDistribution(v)) << v;

  // Ends of the double range are exact whatever the distribution.
  GaussianDistribution wide(1e308, 1e308);
  // Without the special case for DBL_MAX, z would be about 0.8 in this distribution and the result
  // near 79 instead of 100.
  EXPECT_EQ(0.0, wide.CumulativeDistribution(-DBL_MAX));
  EXPECT_EQ(100.0, wide.CumulativeDistribution(DBL_MAX));
}


TEST(GaussianDistribution, InverseMatchesScipy) {
  GaussianDistribution g(-3.0, 0.5);
  for (Pair const &c : inverse) {
    double expected = -3.0 + 0.5 * c.out;
    // The tolerance is 1e-12 absolute for expected values up to 1 in size and relative beyond
    // that.
    EXPECT_NEAR(expected, g.InverseCumulativeDistribution(c.in), 1e-12 * std::max(1.0, std::fabs(expected)))
        << "percent " << c.in;
  }
}


TEST(GaussianDistribution, InverseRisesAcrossTheBreakPoints) {
  GaussianDistribution g(0.0, 1.0);
  for (double centre : {2.425, 97.575}) {
    double last = -DBL_MAX;
    // Each step of 0.0005 percent moves x by roughly 9e-5 here, so a jump backwards of that size
    // where the formulas meet would fail the test.
    for (double p = centre - 0.01; p <= centre + 0.01; p += 0.0005) {
      double x = g.InverseCumulativeDistribution(p);
      EXPECT_GT(x, last) << p;
      last = x;
    }
  }
}


TEST(GaussianDistribution, InverseEndsAndErrors) {
  GaussianDistribution g(5.0, 3.0);
  EXPECT_EQ(-DBL_MAX, g.InverseCumulativeDistribution(0.0));
  EXPECT_EQ(DBL_MAX, g.InverseCumulativeDistribution(100.0));

  // The smallest positive percents still give finite, ordered answers.
  double tiny = g.InverseCumulativeDistribution(1e-320);
  EXPECT_TRUE(std::isfinite(tiny));
  EXPECT_LT(tiny, g.InverseCumulativeDistribution(1e-300));
  // Doubles just below 100 are about 1.4e-14 apart, so this percentage stays below 100 and does
  // not return DBL_MAX.
  double top = g.InverseCumulativeDistribution(100.0 - 1e-13);
  EXPECT_TRUE(std::isfinite(top));
  EXPECT_GT(top, g.InverseCumulativeDistribution(99.9999));

  // NaN is rejected as well, because it fails both comparisons of the range check.
  for (double percent : {-0.1, 100.1, (double) NAN}) {
    std::string errors = OrvaTest::errorsOf([&] { g.InverseCumulativeDistribution(percent); });
    std::string expected = "**PROGRAMMER ERROR** Argument percent outside of the range 0 to 100 "
                           "in [GaussianDistribution::InverseCumulativeDistribution]";
    // rfind with position 0 tests only the start of the report, so a location added after the
    // message does no harm.
    EXPECT_EQ(0u, errors.rfind(expected, 0)) << "percent " << percent << ": " << errors;
  }
}


TEST(GaussianDistribution, Polynomials) {
  // At 0 each polynomial is its constant term.
  GaussianDistribution g(0.0, 1.0);
  EXPECT_EQ(2.506628277459239, g.A(0.0));
  EXPECT_EQ(1.0, g.B(0.0));
  EXPECT_EQ(2.938163982698783, g.C(0.0));
  EXPECT_EQ(1.0, g.D(0.0));
  // At 1 each is the sum of its coefficients.
  EXPECT_DOUBLE_EQ(-39.69683028665376 + 220.9460984245205 - 275.9285104469687 +
                   138.3577518672690 - 30.66479806614716 + 2.506628277459239, g.A(1.0));
  // D has four coefficients and a constant term of 1, which is the last number of the sum.
  EXPECT_DOUBLE_EQ(0.007784695709041462 + 0.3224671290700398 + 2.445134137142996 +
                   3.754408661907416 + 1.0, g.D(1.0));

  // The inherited statistics are empty.
  EXPECT_EQ(0, g.TotalPixels());
}
