/*
 * Checks a two-variable polynomial basis: how many coefficients a degree gives, which term stands
 * at which index, and the sum Evaluate() forms. Expand() fills the values that Term() reads, so it
 * runs before any term is examined.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "PolynomialBivariate.h"

using namespace Orva;

TEST(PolynomialBivariate, CoefficientCounts) {
  struct Case { int degree; int count; };
  // For degree 5 the count is 6 * 7 / 2 = 21.
  std::vector<Case> cases = {{0, 1}, {1, 3}, {2, 6}, {3, 10}, {5, 21}};
  for (const Case &c : cases) {
    PolynomialBivariate poly(c.degree);
    EXPECT_EQ("PolynomialBivariate", poly.Name());
    EXPECT_EQ(2, poly.VariableCount());
    EXPECT_EQ(c.count, poly.CoefficientCount()) << "degree " << c.degree;
  }
}

TEST(PolynomialBivariate, TermsGroupedByTotalDegree) {
  PolynomialBivariate poly(2);
  poly.Expand({2, 3});
  // With x = 2 and y = 3 the order is 1, x, y, x^2, xy, y^2.
  std::vector<double> expected = {1, 2, 3, 4, 6, 9};
  for (int i = 0; i < 6; i++) EXPECT_DOUBLE_EQ(expected[i], poly.Term(i)) << i;
}

TEST(PolynomialBivariate, EveryTermIsAtItsIndex) {
  // The coefficient of x^(k-j) y^j stands at index k(k+1)/2 + j.
  const int degree = 4;
  // Unequal values of opposite sign expose swapped variables: index 1 must hold 1.7 and index 2
  // must hold -0.6.
  const double x = 1.7, y = -0.6;
  PolynomialBivariate poly(degree);
  poly.Expand({x, y});
  for (int k = 0; k <= degree; k++) {
    for (int j = 0; j <= k; j++) {
      EXPECT_NEAR(std::pow(x, k - j) * std::pow(y, j), poly.Term(k * (k + 1) / 2 + j), 1e-14)
          << "k " << k << " j " << j;
    }
  }
}

TEST(PolynomialBivariate, EvaluatesTheSum) {
  PolynomialBivariate poly(1);
  poly.SetCoefficients({1, 2, 3});
  EXPECT_DOUBLE_EQ(1 + 2 * 4 + 3 * 5, poly.Evaluate({4, 5}));
  EXPECT_THROW(poly.Evaluate({4}), iException);
  iException::Clear();
  EXPECT_THROW(poly.Expand({4}), iException);
  iException::Clear();
}
