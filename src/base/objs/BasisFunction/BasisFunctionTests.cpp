/*
 * Checks how a plain basis evaluates and how it rejects lists of the wrong length. Evaluate()
 * checks the variable count, expands the variables into terms, checks the term count and then
 * sums, so the tests look at Term() and Coefficient() afterwards to see what state a call left
 * behind.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BasisFunction.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;

TEST(BasisFunction, PlainBasisTakesTheVariablesAsTerms) {
  BasisFunction basis("x", 3, 3);
  EXPECT_EQ("x", basis.Name());
  EXPECT_EQ(3, basis.VariableCount());
  EXPECT_EQ(3, basis.CoefficientCount());

  basis.SetCoefficients({1, 1, 1});
  EXPECT_DOUBLE_EQ(9.0, basis.Evaluate({2, 3, 4}));
  EXPECT_DOUBLE_EQ(2.0, basis.Term(0));
  EXPECT_DOUBLE_EQ(4.0, basis.Term(2));

  basis.SetCoefficients({0.5, -2, 3});
  // The new coefficients replace the first set, and the sum is 1 - 6 + 12 = 7.
  EXPECT_DOUBLE_EQ(0.5 * 2 - 2 * 3 + 3 * 4, basis.Evaluate({2, 3, 4}));
  EXPECT_DOUBLE_EQ(-2.0, basis.Coefficient(1));
}

TEST(BasisFunction, EmptyBasisAndUnsetCoefficientsEvaluateToZero) {
  BasisFunction empty("none", 0, 0);
  // Zero variables pass both size checks, as 0 matches 0.
  EXPECT_DOUBLE_EQ(0.0, empty.Evaluate({}));

  BasisFunction unset("x", 2, 2);
  // The terms become 5 and 6, but the empty coefficient list returns 0 before the summing loop
  // could index it.
  EXPECT_DOUBLE_EQ(0.0, unset.Evaluate({5, 6}));
}

TEST(BasisFunction, EvaluateChecksVariablesBeforeExpanding) {
  BasisFunction basis("x", 1, 1);
  basis.SetCoefficients({2});
  EXPECT_DOUBLE_EQ(6.0, basis.Evaluate({3}));
  OrvaTest::expectError([&]() { basis.Evaluate({1, 2}); }, iException::ProgrammerError,
                        "[vars] does not match the number of variables in the basis equation");
  // The terms of the last good expansion remain.
  EXPECT_DOUBLE_EQ(3.0, basis.Term(0));
}

TEST(BasisFunction, EvaluateChecksTheNumberOfTerms) {
  // A plain basis whose coefficient count differs from its variable count
  // cannot be expanded into the right number of terms.
  BasisFunction basis("odd", 2, 3);
  // Two variables pass the first check and expand to two terms where three are expected; this
  // check comes before the coefficients are looked at, so none need to be set.
  OrvaTest::expectError(
      [&]() { basis.Evaluate({1, 2}); }, iException::ProgrammerError,
      "Expansion of [terms] does not match number of coefficients in the basis equation");
}

TEST(BasisFunction, SetCoefficientsOfWrongLengthKeepsTheOldOnes) {
  BasisFunction basis("x", 6, 6);
  basis.SetCoefficients({1, 2, 3, 4, 5, 6});
  OrvaTest::expectError([&]() { basis.SetCoefficients({1, 2, 3, 4, 5}); },
                        iException::ProgrammerError,
                        "[coefs] does not match number of coefficients in the basis equation");
  for (int i = 0; i < 6; i++) EXPECT_DOUBLE_EQ(i + 1.0, basis.Coefficient(i));
}

TEST(BasisFunction, AccessOutsideTheListsFails) {
  BasisFunction basis("x", 2, 2);
  // The index is checked against the coefficients actually set, so 0 fails here although the basis
  // declares two.
  EXPECT_THROW(basis.Coefficient(0), iException);
  iException::Clear();
  basis.Evaluate({1, 2});
  // Evaluating filled terms 0 and 1 even without coefficients, so 2 is the first index out of
  // range.
  EXPECT_THROW(basis.Term(2), iException);
  iException::Clear();
  EXPECT_THROW(basis.Term(-1), iException);
  iException::Clear();
}
