/*
 * Checks a one-variable polynomial basis: its powers, its evaluated sum, and its derivatives by
 * the variable and by a coefficient. Term() needs a preceding Expand(), DerivativeVar() works from
 * the coefficients set before it, and DerivativeCoef() needs neither.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "PolynomialUnivariate.h"

using namespace Orva;

TEST(PolynomialUnivariate, ExpandsToPowers) {
  PolynomialUnivariate poly(3);
  EXPECT_EQ("PolynomialUnivariate", poly.Name());
  EXPECT_EQ(1, poly.VariableCount());
  EXPECT_EQ(4, poly.CoefficientCount());

  poly.Expand({2});
  std::vector<double> expected = {1, 2, 4, 8};
  for (int i = 0; i < 4; i++) EXPECT_DOUBLE_EQ(expected[i], poly.Term(i));

  poly.SetCoefficients({5, 1, 1, 1});
  EXPECT_DOUBLE_EQ(5 + 2 + 4 + 8, poly.Evaluate({2}));
  EXPECT_DOUBLE_EQ(5 - 0.5 + 0.25 - 0.125, poly.Evaluate({-0.5}));
}

TEST(PolynomialUnivariate, DegreeZeroIsTheConstant) {
  PolynomialUnivariate poly(0);
  EXPECT_EQ(1, poly.CoefficientCount());
  poly.Expand({123.0});
  EXPECT_DOUBLE_EQ(1.0, poly.Term(0));
  // Degree 0 expands to a single term, so index 1 is already out of range.
  EXPECT_THROW(poly.Term(1), iException);
  iException::Clear();
  poly.SetCoefficients({7});
  // The derivative sum starts at coefficient 1, so a lone constant of 7 contributes nothing.
  EXPECT_DOUBLE_EQ(0.0, poly.DerivativeVar(3.0));
}

TEST(PolynomialUnivariate, DerivativeWithRespectToTheVariable) {
  PolynomialUnivariate poly(3);
  poly.SetCoefficients({5, 1, 1, 1});
  EXPECT_DOUBLE_EQ(1 + 2 * 2 + 3 * 4, poly.DerivativeVar(2));

  // 2 - 6x + 12x^2 at x = -1.5 for 1 + 2x - 3x^2 + 4x^3
  poly.SetCoefficients({1, 2, -3, 4});
  // The middle part is -6 * -1.5 = 9 and the last is 12 * 2.25 = 27.
  EXPECT_DOUBLE_EQ(2 + 9 + 27, poly.DerivativeVar(-1.5));
}

TEST(PolynomialUnivariate, DerivativeWithRespectToACoefficient) {
  PolynomialUnivariate poly(3);
  EXPECT_DOUBLE_EQ(1.0, poly.DerivativeCoef(2, 0));
  EXPECT_DOUBLE_EQ(2.0, poly.DerivativeCoef(2, 1));
  EXPECT_DOUBLE_EQ(8.0, poly.DerivativeCoef(2, 3));
  // Degree 3 accepts indexes 0 to 3; 4 and -1 are the nearest values outside on either side.
  OrvaTest::expectError([&]() { poly.DerivativeCoef(2, 4); }, iException::ProgrammerError,
                        "Coeff index, 4 exceeds degree of polynomial");
  OrvaTest::expectError([&]() { poly.DerivativeCoef(2, -1); }, iException::ProgrammerError,
                        "Coeff index, -1 exceeds degree of polynomial");
}

TEST(PolynomialUnivariate, ExpandWithoutAVariableFails) {
  PolynomialUnivariate poly(2);
  // The size check comes before vars[0] is read, so an empty vector throws instead of being
  // indexed.
  EXPECT_THROW(poly.Expand({}), iException);
  iException::Clear();
}

TEST(PolynomialUnivariate, UsableThroughItsBases) {
  PolynomialUnivariate poly(2);
  Basis1VariableFunction &one = poly;
  BasisFunction &base = poly;
  poly.SetCoefficients({1, 1, 1});
  // Calls through base references must reach the overrides: 1 + 2 + 4 = 7 here, then 1 + 2 * 2 = 5
  // and 2^2 = 4.
  EXPECT_DOUBLE_EQ(7.0, base.Evaluate({2}));
  EXPECT_DOUBLE_EQ(5.0, one.DerivativeVar(2));
  EXPECT_DOUBLE_EQ(4.0, one.DerivativeCoef(2, 2));
}
