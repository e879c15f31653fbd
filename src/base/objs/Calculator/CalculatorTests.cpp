/*
 * Runs calculator operations through the public stack interface and compares the popped vectors
 * with expected ones, without a tolerance. Most tests hand a table of rows to check, which passes
 * each row to evaluate: a new calculator, operands pushed in order, the operation called through a
 * member pointer, then Pop(true). That pop turns NaN into Null and infinities into Hrs or Lrs, so
 * the tables state undefined and overflowing results as special pixels. Tests that depend on what
 * stays on the stack between calls keep a calculator of their own, and failures go through
 * expectError with an error type and message.
 */
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Buffer.h"
#include "Calculator.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"

using namespace Orva;
using OrvaTest::expectError;

namespace {
  typedef void (Calculator::*Operation)();
  typedef std::vector<double> Values;

  const double qnan = NAN;
  // The value that both high saturations take on the stack; its negative stands for both low ones.
  const double big = DBL_MAX;

  QVector<double> vec(const Values &v) {
    return QVector<double>(v.begin(), v.end());
  }

  //! Elementwise equality where Null equals Null and NaN equals NaN.
  ::testing::AssertionResult sameValues(const Values &expected, const QVector<double> &actual) {
    // The size test comes first because it guards expected[i]: with unequal sizes the loop never
    // runs.
    bool same = (int) expected.size() == actual.size();
    for (int i = 0; same && i < actual.size(); i++) {
      double e = expected[i], a = actual[i];
      // The sign bits are compared because -0.0 == 0.0 is true, and the NaN test is separate
      // because NaN never equals itself.
      same = (e == a && std::signbit(e) == std::signbit(a)) || (std::isnan(e) && std::isnan(a));
    }
    if (same) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "got [";
    for (double a : actual) failure << " " << a;
    return failure << " ]";
  }

  //! Pushes the operands in order, runs the operation and pops the result with specials.
  QVector<double> evaluate(const std::vector<Values> &operands, Operation op) {
    Calculator calc;
    for (const Values &v : operands) {
      // Push takes a non-const reference, so the converted operand needs a named variable; a
      // temporary would not bind.
      QVector<double> q = vec(v);
      calc.Push(q);
    }
    (calc.*op)();
    QVector<double> result = calc.Pop(true);
    // An empty stack here shows that the operation consumed all its operands and left exactly one
    // result.
    EXPECT_TRUE(calc.Empty());
    return result;
  }

  // One table row. Operands are listed in push order, so the last one is the right-hand side, and
  // expected holds the values after Pop(true), where an undefined result reads Null and not NaN.
  struct Case {
    const char *name;
    Operation op;
    std::vector<Values> operands;
    Values expected;
  };

  void check(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
      // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the name tells
      // which row failed.
      EXPECT_TRUE(sameValues(c.expected, evaluate(c.operands, c.op))) << c.name;
    }
  }

  Buffer line(const Values &pixels) {
    Buffer buf((int) pixels.size(), 1, 1, Real);
    for (size_t i = 0; i < pixels.size(); i++) buf[(int) i] = pixels[i];
    return buf;
  }
}

TEST(Calculator, VectorsAndScalarsBroadcast) {
  // A scalar may stand on either side and keeps its place in the operation: {10} then {1, 2} under
  // Subtract gives 10 - 1 and 10 - 2, so {9, 8}.
  check({
    {"scalar times line", &Calculator::Multiply, {{2}, {1, 2, 3}}, {2, 4, 6}},
    {"line times scalar", &Calculator::Multiply, {{1, 2, 3}, {2}}, {2, 4, 6}},
    {"two scalars", &Calculator::Multiply, {{2}, {3}}, {6}},
    {"two lines", &Calculator::Add, {{1, 2}, {10, 20}}, {11, 22}},
    {"first minus last", &Calculator::Subtract, {{7}, {2}}, {5}},
    {"divide", &Calculator::Divide, {{7}, {2}}, {3.5}},
    {"exponent", &Calculator::Exponent, {{7}, {2}}, {49}},
    {"atan2 of first and last", &Calculator::Arctangent2, {{1}, {0}}, {M_PI / 2}},
    {"line scalar subtract", &Calculator::Subtract, {{10}, {1, 2}}, {9, 8}},
  });
  // Sizes 2 and 3 differ and neither is 1, so there is no scalar to spread.
  expectError([] { evaluate({{1, 2}, {1, 2, 3}}, &Calculator::Multiply); },
              iException::MathError, "Cannot operate on vectors of differing sizes.");
}

TEST(Calculator, SpecialPixelsTravelAsIeeeValues) {
  Calculator calc;
  Buffer buf = line({Null, 4, His, Hrs, Lrs, Lis, -INFINITY});
  calc.Push(buf);
  // Pop(false) shows the raw stack values: His and Hrs have merged into one number, as have Lrs
  // and Lis. The -INFINITY pixel arrives as 0, unlike the -INFINITY pushed as a vector below,
  // which comes back as Lrs.
  EXPECT_TRUE(sameValues({qnan, 4, big, big, -big, -big, 0}, calc.Pop(false)));

  // A low saturation comes back low: the largest negative double has the
  // bits of Hrs, so it is mapped to Lrs; the largest double stays a value.
  calc.Push(buf);
  EXPECT_TRUE(sameValues({Null, 4, big, big, Lrs, Lrs, 0}, calc.Pop(true)));
  QVector<double> extremes = vec({-big, big, -INFINITY, INFINITY});
  calc.Push(extremes);
  QVector<double> popped = calc.Pop(true);
  EXPECT_TRUE(sameValues({Lrs, big, Lrs, Hrs}, popped));
  EXPECT_TRUE(IsLrsPixel(popped[0]));
  EXPECT_FALSE(IsSpecial(popped[1]));

  calc.Push(buf);
  calc.Push(2.0);
  calc.Multiply();
  // Doubling pushes the saturations past the finite range, so they become infinities: the high
  // ones now return as Hrs, where without arithmetic they came back as the largest double.
  EXPECT_TRUE(sameValues({Null, 8, Hrs, Hrs, Lrs, Lrs, 0}, calc.Pop(true)));

  // The power function yields 1 for any base to the 0 and for 1 to any exponent, even with NaN, so
  // those two rows are not Null. The largest double plus 1 rounds back to itself, while adding it
  // to itself overflows to infinity and pops as Hrs.
  check({
    {"1 / 0", &Calculator::Divide, {{1}, {0}}, {Hrs}},
    {"-1 / 0", &Calculator::Divide, {{-1}, {0}}, {Lrs}},
    {"0 / 0", &Calculator::Divide, {{0}, {0}}, {Null}},
    {"log 0", &Calculator::Log, {{0}}, {Lrs}},
    {"sqrt -1", &Calculator::SquareRoot, {{-1}}, {Null}},
    {"asin 2", &Calculator::Arcsine, {{2}}, {Null}},
    {"NaN plus", &Calculator::Add, {{qnan}, {1}}, {Null}},
    {"sine of NaN", &Calculator::Sine, {{qnan}}, {Null}},
    {"NaN to the 0", &Calculator::Exponent, {{qnan}, {0}}, {1}},
    {"1 to the NaN", &Calculator::Exponent, {{1}, {qnan}}, {1}},
    {"saturation doubled", &Calculator::Add, {{big}, {big}}, {Hrs}},
    {"saturation kept", &Calculator::Add, {{big}, {1}}, {big}},
  });
}

TEST(Calculator, ElementOperations) {
  // Negating 0 must give -0.0, which sameValues tells from 0. The cotangent of 0 and the inverse
  // hyperbolic tangent of 1 are infinite and pop as Hrs; the inverse hyperbolic cosine of 0.5 is
  // undefined and pops as Null.
  check({
    {"negative", &Calculator::Negative, {{2, -3, 0}}, {-2, 3, -0.0}},
    {"sqrt", &Calculator::SquareRoot, {{9, 2.25}}, {3, 1.5}},
    {"abs", &Calculator::AbsoluteValue, {{-2, 3}}, {2, 3}},
    {"log", &Calculator::Log, {{1}}, {0}},
    {"log10", &Calculator::Log10, {{1000, 0.01}}, {3, -2}},
    {"sine", &Calculator::Sine, {{0}}, {0}},
    {"cosine", &Calculator::Cosine, {{0}}, {1}},
    {"tangent", &Calculator::Tangent, {{0}}, {0}},
    {"secant", &Calculator::Secant, {{0}}, {1}},
    {"cosecant", &Calculator::Cosecant, {{M_PI / 2}}, {1}},
    {"cotangent", &Calculator::Cotangent, {{0}}, {Hrs}},
    {"arcsine", &Calculator::Arcsine, {{1}}, {M_PI / 2}},
    {"arccosine", &Calculator::Arccosine, {{1}}, {0}},
    {"arctangent", &Calculator::Arctangent, {{INFINITY}}, {M_PI / 2}},
    {"sinh", &Calculator::SineH, {{0}}, {0}},
    {"cosh", &Calculator::CosineH, {{0}}, {1}},
    {"tanh", &Calculator::TangentH, {{INFINITY}}, {1}},
    {"asinh", &Calculator::ArcsineH, {{0}}, {0}},
    {"acosh", &Calculator::ArccosineH, {{1, 0.5}}, {0, Null}},
    {"atanh", &Calculator::ArctangentH, {{0, 1}}, {0, Hrs}},
  });
}

TEST(Calculator, ComparisonsAndPixelExtremes) {
  // Comparisons yield 1 or 0, and with NaN only NotEqual yields 1. The pixel extremes depend on
  // operand order: NaN is kept when pushed first, but loses to 5 when pushed second.
  check({
    {"greater", &Calculator::GreaterThan, {{3, 2, 1}, {2}}, {1, 0, 0}},
    {"less", &Calculator::LessThan, {{3, 2, 1}, {2}}, {0, 0, 1}},
    {"greater or equal", &Calculator::GreaterThanOrEqual, {{3, 2, 1}, {2}}, {1, 1, 0}},
    {"less or equal", &Calculator::LessThanOrEqual, {{3, 2, 1}, {2}}, {0, 1, 1}},
    {"equal", &Calculator::Equal, {{3, 2}, {2}}, {0, 1}},
    {"not equal", &Calculator::NotEqual, {{3, 2}, {2}}, {1, 0}},
    {"NaN equal NaN", &Calculator::Equal, {{qnan}, {qnan}}, {0}},
    {"NaN not equal NaN", &Calculator::NotEqual, {{qnan}, {qnan}}, {1}},
    {"NaN greater", &Calculator::GreaterThan, {{qnan}, {1}}, {0}},
    {"NaN less", &Calculator::LessThan, {{qnan}, {1}}, {0}},
    {"maximum", &Calculator::MaximumPixel, {{3, 7}, {5, 5}}, {5, 7}},
    {"minimum", &Calculator::MinimumPixel, {{3, 7}, {5, 5}}, {3, 5}},
    {"maximum of NaN and 5", &Calculator::MaximumPixel, {{qnan}, {5}}, {Null}},
    {"maximum of 5 and NaN", &Calculator::MaximumPixel, {{5}, {qnan}}, {5}},
    {"minimum of NaN and 5", &Calculator::MinimumPixel, {{qnan}, {5}}, {Null}},
    {"minimum of 5 and NaN", &Calculator::MinimumPixel, {{5}, {qnan}}, {5}},
  });
}

TEST(Calculator, IntegerOperationsRoundAndStayDefined) {
  // Held as doubles so that adding 0.4 or subtracting 0.5 neither overflows nor loses the
  // fraction.
  const double imin = INT_MIN, imax = INT_MAX;
  // Operands are rounded to integers first, halves away from zero: 7.5 % 2 becomes 8 % 2 = 0, and
  // -2.5 % 2 becomes -3 % 2 = -1, with the sign of the dividend. A divisor of 0.4 rounds to 0 and
  // gives Null. The largest int plus 0.4 still rounds into range, plus 0.5 does not. The smallest
  // int by -1 needs care because the plain int expression is undefined in C++.
  check({
    {"7 % 3", &Calculator::Modulus, {{7}, {3}}, {1}},
    {"-7 % 3", &Calculator::Modulus, {{-7}, {3}}, {-1}},
    {"7 % -3", &Calculator::Modulus, {{7}, {-3}}, {1}},
    {"7.5 % 2", &Calculator::Modulus, {{7.5}, {2}}, {0}},
    {"-2.5 % 2", &Calculator::Modulus, {{-2.5}, {2}}, {-1}},
    {"by 0", &Calculator::Modulus, {{7}, {0.4}}, {Null}},
    {"smallest by -1", &Calculator::Modulus, {{imin}, {-1}}, {0}},
    {"largest by 2", &Calculator::Modulus, {{imax + 0.4}, {2}}, {1}},
    {"rounds beyond the largest", &Calculator::Modulus, {{imax + 0.5}, {2}}, {Null}},
    {"rounds below the smallest", &Calculator::Modulus, {{5}, {imin - 0.5}}, {Null}},
    {"saturation", &Calculator::Modulus, {{big}, {3}}, {Null}},
    {"NaN", &Calculator::Modulus, {{qnan}, {3}}, {Null}},
    {"and", &Calculator::And, {{6, -1}, {3, 5}}, {2, 5}},
    {"or", &Calculator::Or, {{6, 1.6}, {3}}, {7, 3}},
    {"and of NaN", &Calculator::And, {{qnan}, {1}}, {Null}},
    {"or beyond the range", &Calculator::Or, {{1}, {1e10}}, {Null}},
  });

  // Round clamps to the int limits and maps NaN to 0, whereas Modulus, And and Or must give Null
  // for such operands. They therefore cannot rely on the rounded value alone to detect them.
  const struct { double in; int out; } rounding[] = {
    {2.5, 3}, {-2.5, -3}, {2.4, 2}, {-2.4, -2}, {0.0, 0}, {imax, INT_MAX}, {imin, INT_MIN},
    {1e300, INT_MAX}, {-1e300, INT_MIN}, {INFINITY, INT_MAX}, {-INFINITY, INT_MIN}, {qnan, 0},
  };
  for (const auto &r : rounding) EXPECT_EQ(Round(r.in), r.out) << r.in;
}

TEST(Calculator, Shifts) {
  const Values x = {1, 2, 3, 4};
  // Vacated places pop as Null and elements pushed past an end are dropped. The amount is
  // truncated, so 1.9 shifts by 1, and a negative one reverses the direction. A shift by the full
  // length, 4 here, is still allowed and clears the line.
  check({
    {"left by 2", &Calculator::LeftShift, {x, {2}}, {3, 4, Null, Null}},
    {"right by 1", &Calculator::RightShift, {x, {1}}, {Null, 1, 2, 3}},
    {"left by 4", &Calculator::LeftShift, {x, {4}}, {Null, Null, Null, Null}},
    {"left by 1.9", &Calculator::LeftShift, {x, {1.9}}, {2, 3, 4, Null}},
    {"left by -1", &Calculator::LeftShift, {x, {-1}}, {Null, 1, 2, 3}},
    {"right by -2", &Calculator::RightShift, {x, {-2}}, {3, 4, Null, Null}},
    {"left by a huge negative", &Calculator::LeftShift, {x, {-1e300}}, {Null, Null, Null, Null}},
    {"specials move unchanged", &Calculator::RightShift, {{qnan, big, 5}, {1}}, {Null, Null, big}},
  });

  // The limit is one-sided for finite amounts: 5 exceeds the 4 samples and fails, while -1e300
  // above merely empties the line. NaN and both infinities are refused.
  const struct { Values amount; const char *message; } failures[] = {
    {{5}, "Shift value must be <= to number of samples."},
    {{1e300}, "Shift value must be <= to number of samples."},
    {{qnan}, "Shift value must be <= to number of samples."},
    {{INFINITY}, "Shift value must be <= to number of samples."},
    {{-INFINITY}, "Shift value must be <= to number of samples."},
    {{1, 2}, "Must use scalars for shifting."},
  };
  for (const auto &f : failures) {
    expectError([&] { evaluate({x, f.amount}, &Calculator::LeftShift); },
                iException::MathError, f.message);
  }
}

TEST(Calculator, LineExtremesOfValidElements) {
  // NaN and the low saturation are skipped wherever they stand, including in first place, so the
  // first element cannot serve as an unchecked starting value. The high saturation does count. The
  // result is a single element, Null if nothing valid was found.
  check({
    {"max with a leading NaN", &Calculator::MaximumLine, {{qnan, 3, 9}}, {9}},
    {"max with a NaN inside", &Calculator::MaximumLine, {{3, qnan, 9}}, {9}},
    {"min skips the low saturation", &Calculator::MinimumLine, {{5, -big, 2}}, {2}},
    {"min with a leading low saturation", &Calculator::MinimumLine, {{-big, 4, 7}}, {4}},
    {"max takes the high saturation", &Calculator::MaximumLine, {{1, big, 2}}, {big}},
    {"max without valid elements", &Calculator::MaximumLine, {{qnan, -big}}, {Null}},
    {"min of a scalar", &Calculator::MinimumLine, {{-3}}, {-3}},
  });
  Calculator calc;
  Buffer buf = line({Null, Lrs, 7, Lis, 3, Null});
  calc.Push(buf);
  calc.MinimumLine();
  // On the stack the buffer is NaN, -big, 7, -big, 3, NaN, which leaves 7 and 3 as candidates.
  EXPECT_TRUE(sameValues({3}, calc.Pop(true)));
}

TEST(Calculator, StackHandling) {
  Calculator calc;
  EXPECT_TRUE(calc.Empty());
  calc.Push(1.0);
  QVector<double> two = vec({1, 2});
  calc.Push(two);
  // The size counts vectors, not elements: three numbers were pushed, in two entries.
  EXPECT_EQ(calc.StackSize(), 2);
  calc.Clear();
  EXPECT_TRUE(calc.Empty());

  expectError([&] { calc.Pop(); }, iException::MathError,
              "Stack is empty, cannot perform any more operations.");
  calc.Push(1.0);
  expectError([&] { calc.Add(); }, iException::MathError,
              "Stack is empty, cannot perform any more operations.");
  // The failed Add has already popped its one operand and does not put it back, so callers cannot
  // retry with the old stack.
  EXPECT_TRUE(calc.Empty());

  QVector<double> none;
  expectError([&] { calc.Push(none); }, iException::MathError,
              "Cannot push an empty vector onto the stack.");
  EXPECT_TRUE(calc.Empty());
}

TEST(Calculator, PrintTopWritesTheTopVector) {
  Calculator calc;
  testing::internal::CaptureStdout();
  // With an empty stack this prints nothing and does not throw; the captured text below holds only
  // the second call's line.
  calc.PrintTop();
  QVector<double> top = vec({1.5, 2});
  calc.Push(3.0);
  calc.Push(top);
  calc.PrintTop();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ 1.5 2 ]\n");
  // Printing leaves the vector on the stack.
  EXPECT_EQ(calc.StackSize(), 2);
}

TEST(Calculator, PerformOperationForms) {
  Calculator calc;
  QVector<double> a = vec({1, 2, 3});
  QVector<double> b = vec({10});
  QVector<double> result;
  // These overloads work on iterator ranges and leave the result in the caller's vector. The same
  // vector is reused for the three calls, and each must replace the old contents, not append to
  // them.
  calc.PerformOperation(result, a.constBegin(), a.constEnd(), NegateOperator);
  EXPECT_TRUE(sameValues({-1, -2, -3}, result));
  calc.PerformOperation(result, a.constBegin(), a.constEnd(), b.constBegin(), b.constEnd(),
                        SubtractOperator);
  EXPECT_TRUE(sameValues({-9, -8, -7}, result));
  // With the one-element range first, it is the dividend that is repeated: 10 / 1, 10 / 2, 10 / 3.
  calc.PerformOperation(result, b.constBegin(), b.constEnd(), a.constBegin(), a.constEnd(),
                        DivideOperator);
  EXPECT_TRUE(sameValues({10, 5, 10.0 / 3}, result));
}
