// Expected values of the weighted fits come from LeastSquaresExpected.py
// (numpy), beside this file.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BasisFunction.h"
#include "iException.h"
#include "LeastSquares.h"
#include "OrvaTestSupport.h"
#include "PolynomialUnivariate.h"

using namespace Orva;

namespace {
  // Compares two vectors element by element within an absolute tolerance. The `what` text labels
  // each failure, which matters when the same check runs for several methods or iterations in one
  // test. A NaN in either vector fails, because EXPECT_NEAR cannot hold for it.
  void expectVectorNear(std::vector<double> const &expected, std::vector<double> const &actual,
                        double tolerance, std::string const &what) {
    // The sizes must agree before the loop indexes `actual` by the size of `expected`. ASSERT_EQ
    // returns from this helper only, so the calling test goes on to its next statement after a
    // mismatch.
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); i++) {
      EXPECT_NEAR(expected[i], actual[i], tolerance) << what << " [" << i << "]";
    }
  }

  // The weighted quadratic fit of LeastSquaresExpected.py.
  const std::vector<double> quadX = {-2.0, -1.25, -0.5, 0.0, 0.75, 1.5, 2.25, 3.0};
  const std::vector<double> quadY = {7.1, 3.2, 0.95, 1.1, 2.05, 5.3, 10.2, 15.4};
  const std::vector<double> quadW = {1.0, 2.0, 0.5, 4.0, 1.0, 3.0, 1.0, 0.25};
  // Ordered by rising power: constant, x, x squared. At x = 0 only the constant is left, so the
  // fitted value there is 1.10634.
  const std::vector<double> quadCoefs =
      {1.1063423139319335, 0.30509477974515997, 1.609202457977593};
  // Fitted minus expected, without the weight. The known at x = 0 has weight 4 and expected value
  // 1.1, and its residual is 1.10634 - 1.1 = 0.00634, not twice that.
  const std::vector<double> quadResiduals =
      {-0.16703741364801417, 0.039352679840472415, 0.4060955385537517, 0.006342313931933408,
       0.19033978135319973, -0.11530998600074227, -0.2606069881298918, 1.1044487749657517};
  // Root of the weighted sum of squared residuals over the degrees of freedom. The weighted sum is
  // about 0.5626 and there are 8 - 3 = 5 degrees of freedom, so sqrt(0.5626 / 5) = 0.33544.
  const double quadSigma0 = 0.3354407979817529;

  // Reads the coefficients back from the basis rather than from the solver, since a solution is
  // delivered by writing it into the basis.
  std::vector<double> coefficients(BasisFunction const &basis) {
    std::vector<double> coefs;
    for (int i = 0; i < basis.CoefficientCount(); i++) coefs.push_back(basis.Coefficient(i));
    return coefs;
  }

  // The sparse problem of LeastSquaresExpected.py: rows of A, b and weights.
  const std::vector<std::vector<double> > sparseRowsA = {
      {1.0, 0.0, 2.0, 0.0}, {0.0, 3.0, 0.0, -1.0}, {2.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 1.0},
      {1.0, -1.0, 0.0, 2.0}, {0.0, 2.0, -1.0, 0.0}, {1.0, 1.0, 1.0, 1.0}};
  const std::vector<double> sparseB = {3.0, 1.5, 4.0, 2.0, -0.5, 1.0, 5.5};
  const std::vector<double> sparseW = {1.0, 4.0, 0.5, 2.0, 1.0, 9.0, 0.25};

  // Fills all seven rows in one go, so the solver must have been built with 7 rows and 4 columns.
  // Calling it a second time on the same solver needs a Reset() in between, because a full sparse
  // solver refuses further knowns.
  void addSparseKnowns(LeastSquares &lsq) {
    for (size_t i = 0; i < sparseRowsA.size(); i++) {
      lsq.AddKnown(sparseRowsA[i], sparseB[i], sparseW[i]);
    }
  }

  // Shared by the tests that ask for a method whose data store is empty, whether nothing was added
  // or the knowns went to the store of the other mode.
  const std::string noData = "No solution available because no input data was provided";
}

// The knowns lie on 1 + 2x, so the residuals and sigma0 vanish up to rounding. Three knowns less
// two coefficients leave 1 degree of freedom, and evaluating at 10 gives 1 + 2 * 10 = 21.
TEST(LeastSquares, SvdFitsAnExactLine) {
  PolynomialUnivariate line(1);
  LeastSquares lsq(line, false, 0, 0, false);
  lsq.AddKnown({0}, 1, 1);
  lsq.AddKnown({1}, 3, 1);
  lsq.AddKnown({2}, 5, 1);
  EXPECT_EQ(3, lsq.Rows());
  EXPECT_EQ(3, lsq.KnownCount());

  EXPECT_EQ(0, lsq.Solve(LeastSquares::SVD));
  EXPECT_NEAR(1.0, line.Coefficient(0), 1e-12);
  EXPECT_NEAR(2.0, line.Coefficient(1), 1e-12);
  EXPECT_EQ(1, lsq.DegreesOfFreedom());
  EXPECT_NEAR(0.0, lsq.Sigma0(), 1e-12);
  expectVectorNear({0, 0, 0}, lsq.Residuals(), 1e-12, "residuals");
  EXPECT_NEAR(0.0, lsq.Residual(2), 1e-12);
  EXPECT_NEAR(21.0, lsq.Evaluate({10}), 1e-10);
}

TEST(LeastSquares, QrFitsAnExactLineWithSigma0AndDegreesOfFreedom) {
  PolynomialUnivariate line(1);
  LeastSquares lsq(line, false, 0, 0, false);
  lsq.AddKnown({0}, 1, 1);
  lsq.AddKnown({1}, 3, 1);
  lsq.AddKnown({2}, 5, 1);
  EXPECT_EQ(0, lsq.Solve(LeastSquares::QRD));
  EXPECT_NEAR(1.0, line.Coefficient(0), 1e-12);
  EXPECT_NEAR(2.0, line.Coefficient(1), 1e-12);
  EXPECT_NEAR(0.0, lsq.Sigma0(), 1e-12);
  EXPECT_EQ(1, lsq.DegreesOfFreedom());
  expectVectorNear({0, 0, 0}, lsq.Residuals(), 1e-12, "residuals");
}

// Both dense methods are held to the same reference values, so a change that alters how one of
// them applies the weights shows up here.
TEST(LeastSquares, WeightedQuadraticMatchesNumpy) {
  for (LeastSquares::SolveMethod method : {LeastSquares::SVD, LeastSquares::QRD}) {
    PolynomialUnivariate quad(2);
    LeastSquares lsq(quad, false, 0, 0, false);
    for (size_t i = 0; i < quadX.size(); i++) lsq.AddKnown({quadX[i]}, quadY[i], quadW[i]);
    EXPECT_EQ(0, lsq.Solve(method));
    expectVectorNear(quadCoefs, coefficients(quad), 1e-12, "coefficients");
    expectVectorNear(quadResiduals, lsq.Residuals(), 1e-12, "residuals");
    EXPECT_EQ(5, lsq.DegreesOfFreedom());
    EXPECT_NEAR(quadSigma0, lsq.Sigma0(), 1e-13);
  }
}

TEST(LeastSquares, WeightReplacesTheWeightOfAKnown) {
  // Knowns added with weight 1 and then re-weighted fit like knowns added
  // with those weights.
  PolynomialUnivariate quad(2);
  // In dense mode the weight is kept apart from the variables of the known and applied when
  // solving, which is why re-weighting between AddKnown() and Solve() has its full effect.
  LeastSquares lsq(quad, false, 0, 0, false);
  for (size_t i = 0; i < quadX.size(); i++) lsq.AddKnown({quadX[i]}, quadY[i], 1.0);
  for (size_t i = 0; i < quadX.size(); i++) lsq.Weight(i, quadW[i]);
  lsq.Solve(LeastSquares::SVD);
  expectVectorNear(quadCoefs, coefficients(quad), 1e-12, "coefficients");
  EXPECT_NEAR(quadSigma0, lsq.Sigma0(), 1e-13);

  // Eight knowns give valid indices 0 to 7, so 8 is the first one past the end. The next check
  // covers the other side of the range.
  OrvaTest::expectError([&]() { lsq.Weight(8, 1.0); }, iException::ProgrammerError,
                        "Index out of bounds [Given = 8]");
  OrvaTest::expectError([&]() { lsq.Weight(-1, 1.0); }, iException::ProgrammerError,
                        "Index out of bounds [Given = -1]");
}

TEST(LeastSquares, ZeroNegativeOrNonFiniteWeightIsAnError) {
  PolynomialUnivariate line(1);
  LeastSquares lsq(line, false, 0, 0, false);
  lsq.AddKnown({0}, 1, 1);
  OrvaTest::expectError(
      [&]() { lsq.AddKnown({1}, 3, 0.0); }, iException::ProgrammerError,
      "Invalid weight [0.0]: the weight of a known must be a finite number greater than 0");
  OrvaTest::expectError(
      [&]() { lsq.Weight(0, -2.0); }, iException::ProgrammerError,
      "Invalid weight [-2.0]: the weight of a known must be a finite number greater than 0");
  // NaN needs its own case because it compares false with everything: a test written as `weight <=
  // 0` would let it through. Infinity is greater than 0 and is caught only by a finiteness test.
  for (double weight : {-1.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
    // A find() result of 0 means that the error text begins with this prefix. Just the prefix is
    // compared, so the test does not depend on how NaN or infinity is printed.
    EXPECT_EQ(0u, OrvaTest::errorsOf([&]() { lsq.AddKnown({1}, 3, weight); })
                      .find("**PROGRAMMER ERROR** ")) << "weight " << weight;
    EXPECT_THROW(lsq.Weight(0, weight), iException) << weight;
    // iException keeps its errors in static state, so an error caught by EXPECT_THROW is cleared
    // here before it can mix with those of later checks.
    iException::Clear();
  }
  // Nothing was added and the weight of known 0 is still 1.
  EXPECT_EQ(1, lsq.KnownCount());
  EXPECT_EQ(1, lsq.Rows());

  // Sparse mode refuses them too, leaving the design row free.
  BasisFunction plain("plain", 1, 1);
  // With a single row, a refused known that still used up the row would make the next AddKnown()
  // fail. The accepted known then gives 2x = 4, hence the coefficient 2.
  LeastSquares sparse(plain, true, 1, 1, false);
  EXPECT_THROW(sparse.AddKnown({1}, 1, 0.0), iException);
  iException::Clear();
  sparse.AddKnown({2}, 4, 1.0);
  // A sparse solve writes its report to standard error, and capturing keeps that out of the test
  // log. Google Test allows one capture of a stream at a time, so each capture must be ended by
  // GetCapturedStderr() before the next begins.
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, sparse.Solve(LeastSquares::SPARSE));
  testing::internal::GetCapturedStderr();
  EXPECT_NEAR(2.0, plain.Coefficient(0), 1e-14);
}

// Residuals and the weighted sum behind sigma0 must start afresh in every solve. If they were
// appended or added to, the second call would leave 16 residuals for 8 knowns and a larger sigma0.
TEST(LeastSquares, SolvingAgainWithoutResetDoesNotAccumulate) {
  for (LeastSquares::SolveMethod method : {LeastSquares::SVD, LeastSquares::QRD}) {
    PolynomialUnivariate quad(2);
    LeastSquares lsq(quad, false, 0, 0, false);
    for (size_t i = 0; i < quadX.size(); i++) lsq.AddKnown({quadX[i]}, quadY[i], quadW[i]);
    lsq.Solve(method);
    lsq.Solve(method);
    expectVectorNear(quadResiduals, lsq.Residuals(), 1e-12, "residuals");
    EXPECT_NEAR(quadSigma0, lsq.Sigma0(), 1e-13);

    // A further known joins the next solution: one residual per known.
    lsq.AddKnown({4.0}, 25.0, 1.0);
    lsq.Solve(method);
    EXPECT_EQ(9u, lsq.Residuals().size());
  }
}

// Covers the three ways a dense fit can lack information: fewer knowns than coefficients, exactly
// as many, and enough knowns that do not determine every coefficient. The two methods differ here,
// as SVD can still answer the last case while QR refuses it.
TEST(LeastSquares, UnderdeterminedAndRankDeficientFits) {
  PolynomialUnivariate quad(2);
  LeastSquares lsq(quad, false, 0, 0, false);
  lsq.AddKnown({0}, 1, 1);
  lsq.AddKnown({1}, 2, 1);
  // SVD reports the shortage by comparing counts, 3 unknowns against 2 knowns, while QR describes
  // the same input as a lack of rank.
  OrvaTest::expectError([&]() { lsq.Solve(LeastSquares::SVD); }, iException::MathError,
                        "No solution available ... Not enough knowns or knowns are co-linear ... "
                        "[Unknowns = 3] [Knowns = 2]");
  OrvaTest::expectError([&]() { lsq.Solve(LeastSquares::QRD); }, iException::MathError,
                        "Not full rank");

  // The failed solves leave the knowns in place, so one more is enough to make the same solver
  // work. Three knowns for three coefficients give 0 degrees of freedom.
  lsq.AddKnown({2}, 5, 1);
  EXPECT_EQ(0, lsq.Solve(LeastSquares::SVD));
  EXPECT_EQ(0, lsq.DegreesOfFreedom());
  // 1 + 0x + x^2 through the three points.
  expectVectorNear({1, 0, 1}, coefficients(quad), 1e-12, "coefficients");

  // Two knowns at the same x: QR has a zero column, SVD gives the
  // minimum-norm solution and sigma0 is the root of the weighted sum.
  PolynomialUnivariate line(1);
  LeastSquares same(line, false, 0, 0, false);
  same.AddKnown({0}, 1, 1);
  same.AddKnown({0}, 2, 1);
  OrvaTest::expectError([&]() { same.Solve(LeastSquares::QRD); }, iException::MathError,
                        "Not full rank");
  EXPECT_EQ(0, same.Solve(LeastSquares::SVD));
  // The best constant for the values 1 and 2 is their mean, 1.5, and the undetermined slope gets 0
  // as the smallest choice. The residuals are 0.5 and -0.5, so the weighted sum is 0.5; with 0
  // degrees of freedom it is not divided before the root is taken.
  EXPECT_NEAR(1.5, line.Coefficient(0), 1e-12);
  EXPECT_NEAR(0.0, line.Coefficient(1), 1e-12);
  EXPECT_EQ(0, same.DegreesOfFreedom());
  EXPECT_NEAR(std::sqrt(0.5), same.Sigma0(), 1e-12);
}

// The mode chosen in the constructor decides which store AddKnown() fills. A dense solver
// therefore has no data for SPARSE, and a sparse one has none for SVD, however many knowns were
// added.
TEST(LeastSquares, NoDataForTheMethod) {
  PolynomialUnivariate line(1);
  LeastSquares dense(line, false, 0, 0, false);
  OrvaTest::expectError([&]() { dense.Solve(LeastSquares::SVD); }, iException::MathError, noData);
  OrvaTest::expectError([&]() { dense.Solve(LeastSquares::QRD); }, iException::MathError, noData);
  dense.AddKnown({0}, 1, 1);
  dense.AddKnown({1}, 2, 1);
  OrvaTest::expectError(
      [&]() { dense.Solve(LeastSquares::SPARSE); }, iException::MathError, noData);

  // A failed solve clears the solved flag.
  dense.Solve(LeastSquares::SVD);
  // The two knowns lie on 1 + x, which gives 3 at x = 2. The same call must fail after the next,
  // unsuccessful solve, so a caller cannot take an earlier fit for the result of the latest one.
  EXPECT_NEAR(3.0, dense.Evaluate({2}), 1e-12);
  OrvaTest::expectError(
      [&]() { dense.Solve(LeastSquares::SPARSE); }, iException::MathError, noData);
  OrvaTest::expectError([&]() { dense.Evaluate({2}); }, iException::ProgrammerError,
                        "Unable to evaluate until a solution has been computed");

  BasisFunction plain("plain", 2, 2);
  LeastSquares sparse(plain, true, 2, 2, false);
  sparse.AddKnown({1, 0}, 1, 1);
  sparse.AddKnown({0, 1}, 1, 1);
  OrvaTest::expectError([&]() { sparse.Solve(LeastSquares::SVD); }, iException::MathError, noData);
}

TEST(LeastSquares, AccessBeforeASolutionAndOutOfRange) {
  PolynomialUnivariate line(1);
  LeastSquares lsq(line, false, 0, 0, false);
  lsq.AddKnown({0.5}, 1, 1);
  // The weight of 4 shows that the getters return the values as they were given. Had they been
  // stored scaled by the square root of the weight, GetInput(1) and GetExpected(1) would yield 3
  // and 4 instead of 1.5 and 2.
  lsq.AddKnown({1.5}, 2, 4);
  OrvaTest::expectError([&]() { lsq.Residual(0); }, iException::ProgrammerError,
                        "Unable to return residuals until a solution has been computed");
  OrvaTest::expectError([&]() { lsq.Residuals(); }, iException::ProgrammerError,
                        "Unable to return residuals until a solution has been computed");
  OrvaTest::expectError([&]() { lsq.Evaluate({1}); }, iException::ProgrammerError,
                        "Unable to evaluate until a solution has been computed");

  EXPECT_EQ(std::vector<double>{1.5}, lsq.GetInput(1));
  EXPECT_EQ(2.0, lsq.GetExpected(1));
  OrvaTest::expectError([&]() { lsq.GetInput(2); }, iException::ProgrammerError,
                        "Index out of bounds [Given = 2]");
  OrvaTest::expectError([&]() { lsq.GetExpected(-1); }, iException::ProgrammerError,
                        "Index out of bounds [Given = -1]");

  // The polynomial takes one variable, x, and builds its own powers. A known therefore has one
  // element whatever the degree, and two are refused.
  OrvaTest::expectError(
      [&]() { lsq.AddKnown({1, 2}, 3, 1); }, iException::ProgrammerError,
      "Number of elements in data does not match basis [PolynomialUnivariate] requirements");
  lsq.Solve(LeastSquares::SVD);
  // Two knowns make index 2 out of range. This is checked after a solve, because before one
  // Residual() fails for lack of a solution whatever the index.
  EXPECT_THROW(lsq.Residual(2), iException);
  iException::Clear();
}

// Reset() must drop knowns, residuals, sigma0 and the solved state together. The second fit would
// reveal leftovers: its two knowns determine -1 + 2x exactly, and any of the earlier three would
// pull it off that line.
TEST(LeastSquares, ResetForgetsTheKnowns) {
  PolynomialUnivariate line(1);
  LeastSquares lsq(line, false, 0, 0, false);
  lsq.AddKnown({0}, 5, 1);
  lsq.AddKnown({1}, 4, 1);
  lsq.AddKnown({2}, 4, 1);
  lsq.Solve(LeastSquares::SVD);
  // These knowns are not on a line. The fit is 4.8333 - 0.5x with residuals -1/6, 1/3 and -1/6, so
  // sigma0 is sqrt(1/6), about 0.408, and the later check for 0 is a real change.
  EXPECT_GT(lsq.Sigma0(), 0.0);

  lsq.Reset();
  EXPECT_EQ(0, lsq.Rows());
  EXPECT_EQ(0, lsq.KnownCount());
  EXPECT_EQ(0.0, lsq.Sigma0());
  EXPECT_THROW(lsq.Residuals(), iException);
  iException::Clear();
  OrvaTest::expectError([&]() { lsq.Solve(LeastSquares::SVD); }, iException::MathError, noData);

  lsq.AddKnown({0}, -1, 1);
  lsq.AddKnown({1}, 1, 1);
  lsq.Solve(LeastSquares::SVD);
  EXPECT_NEAR(-1.0, line.Coefficient(0), 1e-12);
  EXPECT_NEAR(2.0, line.Coefficient(1), 1e-12);
  EXPECT_EQ(2u, lsq.Residuals().size());
}

// AddKnown() accepts such values and the refusal comes from Solve(), unlike a bad weight, which is
// refused at once. The cases put the bad value once in the expected result and twice in the
// variable, so both sides of the system have to be checked.
TEST(LeastSquares, NonFiniteKnownsFailInsteadOfHangingOrSolving) {
  // SVD would iterate forever on them; QR would report coefficients that are NaN as a solution.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case { double x, expected; };
  for (LeastSquares::SolveMethod method : {LeastSquares::SVD, LeastSquares::QRD}) {
    for (Case bad : {Case{nan, 3}, Case{1, inf}, Case{-inf, 3}}) {
      SCOPED_TRACE(testing::Message() << "method " << method << ", x " << bad.x
                                      << ", expected " << bad.expected);
      PolynomialUnivariate line(1);
      // Recognisable starting values, compared exactly below: the failure must come before
      // anything is written to the basis.
      line.SetCoefficients({7, 8});
      LeastSquares lsq(line, false, 0, 0, false);
      lsq.AddKnown({0}, 1, 1);
      lsq.AddKnown({bad.x}, bad.expected, 1);
      lsq.AddKnown({2}, 5, 1);
      OrvaTest::expectError([&]() { lsq.Solve(method); }, iException::MathError,
                            "No solution available because the weighted knowns hold values "
                            "that are not finite numbers");
      EXPECT_EQ(7.0, line.Coefficient(0));
      EXPECT_EQ(8.0, line.Coefficient(1));
    }
  }
}

// One dimension is 0 in each case, so rows and columns are shown to be checked separately. The
// error comes from the constructor, and no solver object exists afterwards.
TEST(LeastSquares, SparseConstructionNeedsRowsAndColumns) {
  BasisFunction plain("plain", 2, 2);
  const std::string msg = "If solving using sparse matrices, you must enter the number of rows/columns";
  OrvaTest::expectError([&]() { LeastSquares lsq(plain, true, 0, 2, false); },
                        iException::ProgrammerError, msg);
  OrvaTest::expectError([&]() { LeastSquares lsq(plain, true, 3, 0, false); },
                        iException::ProgrammerError, msg);
}

TEST(LeastSquares, SparseSolutionMatchesNumpy) {
  BasisFunction plain("plain", 4, 4);
  LeastSquares lsq(plain, true, 7, 4, false);
  addSparseKnowns(lsq);
  // Rows() counts dense knowns and stays 0 in sparse mode, whereas KnownCount() works for both.
  // GetExpected() has no valid index here either, as the next check shows.
  EXPECT_EQ(0, lsq.Rows());
  EXPECT_EQ(7, lsq.KnownCount());
  OrvaTest::expectError([&]() { lsq.GetExpected(0); }, iException::ProgrammerError,
                        "Index out of bounds [Given = 0]");

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, lsq.Solve(LeastSquares::SPARSE));
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();

  expectVectorNear({0.9934357911141409, 0.8728067123992933, 0.9382609542627356, 0.5882706944772987},
                   coefficients(plain), 1e-12, "solution");
  // Fitted minus expected with the weight taken out again. Row 1 has weight 4, and its residual is
  // 3 * 0.87281 - 0.58827 - 1.5 = 0.53015, not doubled by the square root of the weight.
  expectVectorNear({-0.13004230036038766, 0.5301494427205813, -1.1403217053724246,
                    -0.47346835125996556, 1.797170467669445, -0.19264752946414898,
                    -2.1072258477465313}, lsq.Residuals(), 1e-12, "residuals");
  // The weighted squares of the residuals add up to about 6.9136. Seven observations less four
  // parameters leave 3 degrees of freedom, and sqrt(6.9136 / 3) = 1.51807.
  const double sigma0 = 1.5180684657601289;
  EXPECT_NEAR(sigma0, lsq.Sigma0(), 1e-12);
  EXPECT_EQ(3, lsq.DegreesOfFreedom());
  EXPECT_NEAR(0.9934357911141409 + 2 * 0.8728067123992933, lsq.Evaluate({1, 2, 0, 0}), 1e-12);

  // The report keeps its text but never reaches standard output.
  char sigmaLine[64];
  // Repeats the layout of the report line, a field of 20 characters with 10 decimals. The texts
  // match only if the computed sigma0 rounds to the same ten decimals as the reference value.
  std::snprintf(sigmaLine, sizeof(sigmaLine), "Sigma0 = %20.10lf\n", sigma0);
  std::string report = std::string(sigmaLine) +
                       "Number of Observations = 7\n"
                       "Number of Parameters = 4\n"
                       "Number of Constrained Parameters = 0\n"
                       "DOF = 3\n";
  EXPECT_EQ("", out);
  EXPECT_EQ(report, lsq.SparseReport());
  EXPECT_EQ(report, err);

  // The normal matrix, then the covariance sigma0^2 (A'WA)^-1.
  LeastSquares::SparseMatrix normals = lsq.NormalMatrix();
  // Rebuilds one element of A'WA by hand. Rows 0, 2, 4 and 6 have an entry in column 0 and
  // contribute 1 + 0.5 * 4 + 1 + 0.25 = 4.25.
  double n00 = 0.0;
  for (size_t i = 0; i < sparseRowsA.size(); i++) n00 += sparseW[i] * sparseRowsA[i][0] * sparseRowsA[i][0];
  EXPECT_NEAR(n00, normals(0, 0), 1e-12);

  // Replaces the normal matrix by the covariance in place, so the normal matrix has to be examined
  // before this call.
  EXPECT_TRUE(lsq.SparseErrorPropagation());
  // The 4 x 4 matrix is stored row after row, so element (i, j) is at i * 4 + j. For example, (1,
  // 2) is element 6.
  const std::vector<double> covariance =
      {0.7876043169301535, -0.09741839524596656, -0.1909887959463386, -0.26164759578981694,
       -0.09741839524596656, 0.06881496912371436, 0.08029481951807117, 0.09607159715500847,
       -0.1909887959463386, 0.08029481951807117, 0.2590662327821473, 0.0927687351700399,
       -0.26164759578981694, 0.09607159715500849, 0.09276873517003992, 0.3907798794157245};
  LeastSquares::SparseMatrix cov = lsq.NormalMatrix();
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) {
      EXPECT_NEAR(covariance[i * 4 + j], cov(i, j), 1e-12) << i << "," << j;
    }
  }
}

// An empty column is signalled by the return value, counted from 1 because 0 means success. Here
// the third column has no entry, so the result is 3. No report is produced, and the solver does
// not count as solved.
TEST(LeastSquares, SparseEmptyColumnIsReportedAndChangesNothing) {
  BasisFunction plain("plain", 3, 3);
  LeastSquares lsq(plain, true, 4, 3, false);
  lsq.AddKnown({1, 0, 0}, 1, 1);
  lsq.AddKnown({0, 1, 0}, 2, 1);
  lsq.AddKnown({1, 1, 0}, 3, 1);
  lsq.AddKnown({2, -1, 0}, 0, 1);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(3, lsq.Solve(LeastSquares::SPARSE));
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ("", lsq.SparseReport());
  EXPECT_THROW(lsq.Evaluate({1, 1, 1}), iException);
  iException::Clear();
  EXPECT_THROW(lsq.SparseErrorPropagation(), iException);
  iException::Clear();

  // The first empty column counts.
  LeastSquares first(plain, true, 2, 3, false);
  // Columns 1 and 3 are both empty, counting from 1, and the lower number is returned.
  first.AddKnown({0, 1, 0}, 1, 1);
  first.AddKnown({0, 2, 0}, 1, 1);
  EXPECT_EQ(1, first.Solve(LeastSquares::SPARSE));

  // The empty column is found before the knowns are counted, so a solver
  // still short of its rows reports it too, and reads no missing row.
  struct Short { int knowns; int emptyColumn; };
  // With no knowns at all every column is empty, hence 1 in the last case. In the other two the
  // knowns fill the first two columns, which leaves the third.
  std::vector<Short> shortCases = {{2, 3}, {1, 3}, {0, 1}};
  for (const Short &c : shortCases) {
    LeastSquares partial(plain, true, 4, 3, false);
    for (int i = 0; i < c.knowns; i++) partial.AddKnown({1.0 + i, 1, 0}, 1, 1);
    EXPECT_EQ(c.emptyColumn, partial.Solve(LeastSquares::SPARSE)) << c.knowns << " knowns";
    // The column is reported through the return value alone, so no error may be left behind in
    // iException.
    EXPECT_EQ(0, iException::Count()) << c.knowns << " knowns";
  }
}

// Two knowns fix two parameters: x + y = 3 and x - y = 1 give 2 and 1. With 0 degrees of freedom
// sigma0 cannot be estimated and is set to exactly 1, and the report starts with four additional
// lines of counts.
TEST(LeastSquares, SparseWithoutDegreesOfFreedomReportsObservations) {
  BasisFunction plain("plain", 2, 2);
  LeastSquares lsq(plain, true, 2, 2, false);
  lsq.AddKnown({1, 1}, 3, 1);
  lsq.AddKnown({1, -1}, 1, 1);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, lsq.Solve(LeastSquares::SPARSE));
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NEAR(2.0, plain.Coefficient(0), 1e-13);
  EXPECT_NEAR(1.0, plain.Coefficient(1), 1e-13);
  EXPECT_EQ(1.0, lsq.Sigma0());
  EXPECT_EQ(0, lsq.DegreesOfFreedom());
  std::string report = "Observations: 2\n"
                       "Constrained: 0\n"
                       "Parameters: 2\n"
                       "DOF: 0\n"
                       "Sigma0 =         1.0000000000\n"
                       "Number of Observations = 2\n"
                       "Number of Parameters = 2\n"
                       "Number of Constrained Parameters = 0\n"
                       "DOF = 0\n";
  EXPECT_EQ(report, lsq.SparseReport());
  EXPECT_EQ(report, err);
  EXPECT_EQ("", out);
}

// The parameter weights pull the sum of all corrections towards 0, not just the latest one. The
// second solve uses the same knowns yet gives another solution, because the sum survives Reset().
// For parameter 1, with weight 2, its row of A'WA times the second solution is 36.725, and adding
// 2 * (0.81418 + 0.76075) = 3.150 gives the right-hand side, 39.875.
TEST(LeastSquares, SparseParameterWeightingAccumulatesCorrectionsOverResets) {
  BasisFunction plain("plain", 4, 4);
  LeastSquares lsq(plain, true, 7, 4, true);
  lsq.SetParameterWeights({0.0, 2.0, 0.0, 0.5});
  // The count enters the degrees of freedom as given and is not derived from the weights, two of
  // which are nonzero: 7 + 1 - 4 = 4. It is set once and must outlast the Reset() in the loop, as
  // must the weights.
  lsq.SetConstrainedCount(1);

  struct Iteration {
    std::vector<double> solution;
    std::vector<double> residuals;
    double sigma0;
  };
  // Sigma0 includes the weighted corrections. In the first iteration the residuals contribute
  // 7.0351 and the parameters 2 * 0.81418^2 + 0.5 * 0.47971^2 = 1.4409, so sqrt(8.4760 / 4) =
  // 1.45567.
  std::vector<Iteration> iterations = {
      {{1.0895034321822012, 0.8141833224735956, 0.8718697437607019, 0.4797145151758519},
       {-0.1667570802963949, 0.4628354522449347, -1.0068098131620018, -0.6484157410634461,
        1.7347491400603094, -0.24350309881351073, -2.244728986407649},
       1.4556738932243403},
      {{1.1756059199047986, 0.7607512678270569, 0.8111334354382016, 0.38374968609417276},
       {-0.20212720921879823, 0.3985041173869981, -0.8880368923633459, -0.8051168784676257,
        1.682354024266087, -0.28963089978408774, -2.36875969073577},
       1.7810444279301574}};

  testing::internal::CaptureStderr();
  for (size_t it = 0; it < iterations.size(); it++) {
    // The rows are full after the first pass and must be freed before the same knowns can be added
    // again.
    if (it > 0) lsq.Reset();
    addSparseKnowns(lsq);
    EXPECT_EQ(0, lsq.Solve(LeastSquares::SPARSE));
    expectVectorNear(iterations[it].solution, coefficients(plain), 1e-12, "solution");
    expectVectorNear(iterations[it].residuals, lsq.Residuals(), 1e-12, "residuals");
    EXPECT_NEAR(iterations[it].sigma0, lsq.Sigma0(), 1e-12);
    EXPECT_EQ(4, lsq.DegreesOfFreedom());
  }
  testing::internal::GetCapturedStderr();

  OrvaTest::expectError(
      [&]() { lsq.SetParameterWeights({1.0, 2.0}); }, iException::ProgrammerError,
      "Number of parameter weights [2] does not match the number of parameters [4]");
}

// The sparse counterpart of the dense check: the second solve must leave 7 residuals rather than
// 14, and an unchanged sigma0.
TEST(LeastSquares, SparseSolvingAgainWithoutResetDoesNotAccumulate) {
  BasisFunction plain("plain", 4, 4);
  LeastSquares lsq(plain, true, 7, 4, false);
  addSparseKnowns(lsq);
  testing::internal::CaptureStderr();
  lsq.Solve(LeastSquares::SPARSE);
  lsq.Solve(LeastSquares::SPARSE);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(7u, lsq.Residuals().size());
  EXPECT_NEAR(1.5180684657601289, lsq.Sigma0(), 1e-12);
}

TEST(LeastSquares, SparseKnownCountMustMatchTheRows) {
  BasisFunction plain("plain", 2, 2);
  LeastSquares lsq(plain, true, 2, 2, false);
  // This known has an entry in both columns, so the solve gets past the search for an empty column
  // and reaches the comparison of counts.
  lsq.AddKnown({1, 1}, 3, 1);
  OrvaTest::expectError(
      [&]() { lsq.Solve(LeastSquares::SPARSE); }, iException::ProgrammerError,
      "Unable to solve: the sparse solver holds [2] rows but [1] knowns were added");
  lsq.AddKnown({1, -1}, 1, 1);
  OrvaTest::expectError(
      [&]() { lsq.AddKnown({1, 0}, 1, 1); }, iException::ProgrammerError,
      "Unable to add a known: the sparse solver holds [2] rows and all are filled");
  // The refused known is not counted, and the solver remains usable with the two it holds.
  EXPECT_EQ(2, lsq.KnownCount());
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, lsq.Solve(LeastSquares::SPARSE));
  testing::internal::GetCapturedStderr();
}

TEST(LeastSquares, SparseSingularNormalMatrixIsAMathError) {
  // Columns 0 and 1 are always equal: the normal matrix is singular.
  BasisFunction plain("plain", 3, 3);
  LeastSquares lsq(plain, true, 3, 3, false);
  // Every column has an entry and all three rows are filled, so the earlier checks pass and the
  // failure arises in the factorization. The normal matrix has the rows (5, 5, 2), (5, 5, 2) and
  // (2, 2, 2), the first two being equal.
  lsq.AddKnown({1, 1, 0}, 1, 1);
  lsq.AddKnown({2, 2, 1}, 2, 1);
  lsq.AddKnown({0, 0, 1}, 3, 1);
  std::string errors = OrvaTest::errorsOf([&]() { lsq.Solve(LeastSquares::SPARSE); });
  EXPECT_EQ(0u, errors.find("**MATH ERROR** ")) << errors;
  EXPECT_NE(std::string::npos, errors.find("the normal matrix is singular"));
  EXPECT_THROW(lsq.SparseErrorPropagation(), iException);
  iException::Clear();
}

// Error propagation needs the factorization left by a sparse solve. A dense solution does not
// provide one, nor do sparse knowns that have not been solved, and Reset() takes it away again.
TEST(LeastSquares, ErrorPropagationNeedsASparseSolution) {
  PolynomialUnivariate line(1);
  LeastSquares dense(line, false, 0, 0, false);
  dense.AddKnown({0}, 1, 1);
  dense.AddKnown({1}, 2, 1);
  dense.Solve(LeastSquares::SVD);
  const std::string msg = "Unable to propagate errors until a sparse solution has been computed";
  OrvaTest::expectError(
      [&]() { dense.SparseErrorPropagation(); }, iException::ProgrammerError, msg);

  BasisFunction plain("plain", 2, 2);
  LeastSquares sparse(plain, true, 2, 2, false);
  sparse.AddKnown({1, 1}, 3, 1);
  sparse.AddKnown({1, -1}, 1, 1);
  OrvaTest::expectError([&]() { sparse.SparseErrorPropagation(); }, iException::ProgrammerError,
                        msg);
  testing::internal::CaptureStderr();
  sparse.Solve(LeastSquares::SPARSE);
  testing::internal::GetCapturedStderr();
  sparse.Reset();
  OrvaTest::expectError([&]() { sparse.SparseErrorPropagation(); }, iException::ProgrammerError,
                        msg);
}

TEST(LeastSquares, SparseWeightChangesOnlyRightHandSideAndResiduals) {
  // One parameter, rows a_i = sqrt(w_i) * x_i filled with weight 1; a later
  // weight of 4 on row 1 scales its right-hand side by 2 but not its row:
  // N = 1 + 1 = 2, A'P = 1*1*3 + 1*2*5 = 13, x = 6.5.
  BasisFunction plain("plain", 1, 1);
  LeastSquares lsq(plain, true, 2, 1, false);
  lsq.AddKnown({1}, 3, 1);
  lsq.AddKnown({1}, 5, 1);
  // The row is already in the design matrix at this point, so the order of calls matters. Adding
  // the second known with weight 4 from the start would give N = 1 + 4 = 5, A'P = 3 + 20 = 23 and
  // x = 4.6.
  lsq.Weight(1, 4);
  testing::internal::CaptureStderr();
  lsq.Solve(LeastSquares::SPARSE);
  testing::internal::GetCapturedStderr();
  EXPECT_NEAR(6.5, plain.Coefficient(0), 1e-13);
  // Residuals: 6.5 / 1 - 3 and 6.5 / 2 - 5.
  expectVectorNear({3.5, -1.75}, lsq.Residuals(), 1e-13, "residuals");
}
