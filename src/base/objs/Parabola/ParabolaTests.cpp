/*
 * Checks the parabola's counts, its terms, its evaluation with coefficients, and that a call with
 * the wrong number of variables raises an error without touching the terms.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "Parabola.h"

using namespace Orva;

TEST(Parabola, OneVariableThreeTerms) {
  Parabola parabola;
  EXPECT_EQ(1, parabola.VariableCount());
  EXPECT_EQ(3, parabola.CoefficientCount());
  parabola.Expand({-3});
  EXPECT_DOUBLE_EQ(1.0, parabola.Term(0));
  EXPECT_DOUBLE_EQ(-3.0, parabola.Term(1));
  EXPECT_DOUBLE_EQ(9.0, parabola.Term(2));

  parabola.SetCoefficients({1, -2, 0.5});
  // The terms 1, -3, 9 times the coefficients 1, -2, 0.5 give 1 + 6 + 4.5 = 11.5.
  EXPECT_DOUBLE_EQ(1 + 6 + 4.5, parabola.Evaluate({-3}));
}

TEST(Parabola, ExpandChecksTheVariableCount) {
  Parabola parabola;
  // Leaves the terms 1, 2, 4, so the last check can tell whether the failed call changed them.
  parabola.Expand({2});
  std::string errors = OrvaTest::errorsOf([&] { parabola.Expand({1, 2}); });
  EXPECT_EQ(0u, errors.find("**PROGRAMMER ERROR** ")) << errors;
  EXPECT_NE(std::string::npos,
            errors.find("Number of variables given (2) does not match expected (1)!"))
      << errors;
  // Nothing changed.
  EXPECT_DOUBLE_EQ(4.0, parabola.Term(2));
}
