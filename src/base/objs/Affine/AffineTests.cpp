// Expected values of the noisy fit come from AffineExpected.py (numpy),
// beside this file.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Affine.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {
  // Builds a matrix from values listed row by row, which must hold at least rows * cols numbers:
  // in a 3x3 matrix, values[5] lands in m[1][2].
  Affine::AMatrix matrix(std::vector<double> const &values, int rows, int cols) {
    Affine::AMatrix m(rows, cols);
    for (int i = 0; i < rows; i++) {
      for (int j = 0; j < cols; j++) m[i][j] = values[i * cols + j];
    }
    return m;
  }

  // Checks one point pair in both directions. The mapped side is compared within tol, the given
  // side exactly, because Compute and ComputeInverse store their arguments unchanged. A tol of 0.0
  // demands exact results both ways.
  void expectMaps(Affine &affine, double x, double y, double xp, double yp, double tol) {
    affine.Compute(x, y);
    EXPECT_NEAR(xp, affine.xp(), tol);
    EXPECT_NEAR(yp, affine.yp(), tol);
    EXPECT_EQ(x, affine.x());
    EXPECT_EQ(y, affine.y());
    affine.ComputeInverse(xp, yp);
    EXPECT_NEAR(x, affine.x(), tol);
    EXPECT_NEAR(y, affine.y(), tol);
    EXPECT_EQ(xp, affine.xp());
    EXPECT_EQ(yp, affine.yp());
  }

  // Shared by both ways invert fails: a singular value of exactly 0 and an element that is not
  // finite.
  const std::string notInvertible = "Affine transform not invertible";
}

TEST(Affine, IdentityByDefault) {
  Affine affine;
  // Read before any Compute, so these are the zeros set by the constructor.
  EXPECT_EQ(0.0, affine.x());
  EXPECT_EQ(0.0, affine.yp());
  expectMaps(affine, 3.5, -2, 3.5, -2, 0.0);
  Affine::AMatrix identity = Affine::getIdentity();
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) EXPECT_EQ(i == j ? 1.0 : 0.0, identity[i][j]);
  }
}

TEST(Affine, TranslateRotateScale) {
  Affine t;
  t.Translate(2, 3);
  expectMaps(t, 1, 1, 3, 4, 0.0);

  Affine r;
  r.Rotate(90);
  // The cosine of a rounded 90 degrees is about 6e-17 rather than 0, hence a small tolerance
  // instead of 0.0.
  expectMaps(r, 1, 0, 0, 1, 1e-15);

  // Later steps apply after earlier ones.
  Affine tr;
  // The origin moves to (1, 0) and the quarter turn carries it to (0, 1). With the steps swapped,
  // as in rt below, the turn leaves the origin alone and it ends at (1, 0).
  tr.Translate(1, 0);
  tr.Rotate(90);
  expectMaps(tr, 0, 0, 0, 1, 1e-15);

  Affine rt;
  rt.Rotate(90);
  rt.Translate(1, 0);
  expectMaps(rt, 0, 0, 1, 0, 1e-15);

  Affine s;
  s.Scale(2);
  s.Translate(-1, 4);
  s.Rotate(-30);
  double x = 3, y = -1;
  // The point after scaling and translating, here (5, 2); the expected value below then turns it
  // by -30 degrees, giving about (5.33, -0.77).
  double sx = 2 * x - 1, sy = 2 * y + 4;
  double c = std::cos(-M_PI / 6), n = std::sin(-M_PI / 6);
  expectMaps(s, x, y, c * sx - n * sy, n * sx + c * sy, 1e-13);

  // Identity replaces both matrices, so none of the three earlier steps remains.
  s.Identity();
  expectMaps(s, 7, 8, 7, 8, 0.0);
}

TEST(Affine, ScaleByZeroFailsAndKeepsTheTransform) {
  Affine affine;
  affine.Translate(1, 2);
  // Scale inverts the candidate matrix before it assigns either member, so the throw leaves the
  // translation in force and (1, 1) still maps to (2, 3).
  OrvaTest::expectError([&]() { affine.Scale(0); }, iException::MathError, notInvertible);
  expectMaps(affine, 1, 1, 2, 3, 1e-15);
}

TEST(Affine, FromAMatrix) {
  // Means x' = 2x + 1 and y' = 4y - 2, so (1, 1) maps to (3, 2). Solved for x this is 0.5x' - 0.5,
  // the inverse row checked below.
  Affine::AMatrix given = matrix({2, 0, 1, 0, 4, -2, 0, 0, 1}, 3, 3);
  Affine affine(given);
  given[0][0] = 100;  // the transform keeps its own copy
  expectMaps(affine, 1, 1, 3, 2, 1e-15);
  std::vector<double> inverse = affine.InverseCoefficients(1);
  EXPECT_NEAR(0.5, inverse[0], 1e-15);
  EXPECT_NEAR(0.0, inverse[1], 1e-15);
  EXPECT_NEAR(-0.5, inverse[2], 1e-15);

  struct Case { int rows; int cols; std::string size; };
  // Rows wrong, columns wrong, then both wrong, so each half of the size check is exercised.
  std::vector<Case> cases = {{2, 3, "2x3"}, {3, 2, "3x2"}, {4, 4, "4x4"}};
  for (const Case &c : cases) {
    OrvaTest::expectError([&]() { Affine bad(Affine::AMatrix(c.rows, c.cols, 1.0)); },
                          iException::ProgrammerError,
                          "Affine matrices must be 3x3 - this one is " + c.size);
    // The check serves callers directly too.
    OrvaTest::expectError([&]() { affine.checkDims(Affine::AMatrix(c.rows, c.cols, 1.0)); },
                          iException::ProgrammerError,
                          "Affine matrices must be 3x3 - this one is " + c.size);
  }
  // The accepted case: it passes by returning without an exception.
  affine.checkDims(Affine::getIdentity());

  // The second row is twice the first, so the determinant is 0 although every element is finite.
  OrvaTest::expectError([]() { Affine bad(matrix({1, 2, 0, 2, 4, 0, 0, 0, 1}, 3, 3)); },
                        iException::MathError, notInvertible);
  // The scan for non-finite elements rejects this one before the decomposition starts.
  Affine::AMatrix nan = Affine::getIdentity();
  nan[0][1] = std::numeric_limits<double>::quiet_NaN();
  OrvaTest::expectError([&]() { Affine bad(nan); }, iException::MathError, notInvertible);
}

TEST(Affine, SolveReproducesAnExactRelation) {
  // x' = 2x - y + 3, y' = 0.5x + 4y - 1
  std::vector<double> x = {0, 1, 0, 2, -3}, y = {0, 0, 1, 5, 1.5};
  // Five points for three unknowns per output: overdetermined but consistent, so the fit should
  // return the coefficients themselves up to rounding.
  std::vector<double> xp, yp;
  for (size_t i = 0; i < x.size(); i++) {
    xp.push_back(2 * x[i] - y[i] + 3);
    yp.push_back(0.5 * x[i] + 4 * y[i] - 1);
  }
  Affine affine;
  affine.Solve(x.data(), y.data(), xp.data(), yp.data(), (int) x.size());
  std::vector<double> c1 = affine.Coefficients(1), c2 = affine.Coefficients(2),
                      c3 = affine.Coefficients(3);
  std::vector<double> e1 = {2, -1, 3}, e2 = {0.5, 4, -1}, e3 = {0, 0, 1};
  for (int j = 0; j < 3; j++) {
    EXPECT_NEAR(e1[j], c1[j], 1e-13);
    EXPECT_NEAR(e2[j], c2[j], 1e-13);
    // Compared exactly because the third row is not fitted: Solve takes it from the identity
    // matrix.
    EXPECT_EQ(e3[j], c3[j]);
  }
  expectMaps(affine, 1, 1, 4, 3.5, 1e-12);
  // Rows are numbered 1 to 3; 4 here and 0 below are the nearest values outside either end.
  EXPECT_THROW(affine.Coefficients(4), iException);
  iException::Clear();
  EXPECT_THROW(affine.InverseCoefficients(0), iException);
  iException::Clear();
}

TEST(Affine, SolveMatchesNumpyForANoisyFit) {
  std::vector<double> x = {0.0, 10.0, 0.0, 10.0, 5.0, 2.0};
  std::vector<double> y = {0.0, 0.0, 10.0, 10.0, 5.0, 7.0};
  std::vector<double> xp = {1.02, 21.1, -2.95, 17.0, 9.1, 2.3};
  std::vector<double> yp = {3.0, 8.05, 18.1, 22.9, 12.98, 16.0};
  Affine affine;
  affine.Solve(x.data(), y.data(), xp.data(), yp.data(), 6);
  // The first two rows of each matrix, three values per row, so var 2 starts at index 3 in the
  // loop below. The third row is not compared.
  std::vector<double> forward = {2.000203007518797, -0.4026353383458645, 1.0748082706766922,
                                 0.45919548872180393, 1.5197030075187983, 3.3335375939849623};
  std::vector<double> inverse = {0.47128377503991986, 0.12486354325897273, -0.9227770148205926,
                                 -0.14240373437139214, 0.6202943730227496, -1.9147179003310484};
  for (int var = 1; var <= 2; var++) {
    std::vector<double> f = affine.Coefficients(var), i = affine.InverseCoefficients(var);
    for (int j = 0; j < 3; j++) {
      EXPECT_NEAR(forward[(var - 1) * 3 + j], f[j], 1e-12);
      EXPECT_NEAR(inverse[(var - 1) * 3 + j], i[j], 1e-12);
    }
  }
}

TEST(Affine, SolveErrorsPropagateAndKeepTheTransform) {
  Affine affine;
  affine.Translate(5, 5);
  // Serves as all four arrays. A count of 0 supplies no points, and a count of 2 is one short of
  // the three unknowns.
  std::vector<double> v = {0, 1};
  OrvaTest::expectError([&]() { affine.Solve(v.data(), v.data(), v.data(), v.data(), 0); },
                        iException::MathError,
                        "No solution available because no input data was provided");
  OrvaTest::expectError([&]() { affine.Solve(v.data(), v.data(), v.data(), v.data(), 2); },
                        iException::MathError,
                        "No solution available ... Not enough knowns or knowns are co-linear ... "
                        "[Unknowns = 3] [Knowns = 2]");
  // Points on one line leave the fitted matrix singular.
  std::vector<double> line = {0, 1, 2, 3};
  // Four points satisfy the count that stopped two. The expected message is the one from invert,
  // so the failure comes after the fit but before p_forward is written.
  OrvaTest::expectError(
      [&]() { affine.Solve(line.data(), line.data(), line.data(), line.data(), 4); },
      iException::MathError, notInvertible);
  // The translation by (5, 5) has survived all three failed fits, in the forward and the inverse
  // matrix.
  expectMaps(affine, 0, 0, 5, 5, 1e-15);
}

TEST(Affine, CopiesOwnTheirMatrices) {
  Affine original;
  original.Translate(1, 1);
  Affine copy(original);
  Affine assigned;
  assigned = original;

  // Solve writes the forward matrix in place; neither the original nor
  // another copy may change with it.
  std::vector<double> x = {0, 1, 0}, y = {0, 0, 1}, xp = {10, 12, 10}, yp = {20, 20, 23};
  // The pairs follow x' = 2x + 10 and y' = 3y + 20, which takes (1, 1) to (12, 23).
  copy.Solve(x.data(), y.data(), xp.data(), yp.data(), 3);
  expectMaps(copy, 1, 1, 12, 23, 1e-12);
  expectMaps(original, 0, 0, 1, 1, 0.0);
  expectMaps(assigned, 0, 0, 1, 1, 0.0);

  // Repeats the check for operator=, which copies the matrices separately from the copy
  // constructor.
  assigned.Solve(x.data(), y.data(), xp.data(), yp.data(), 3);
  expectMaps(original, 0, 0, 1, 1, 0.0);

  Affine::AMatrix forward = original.Forward();
  // Forward hands out a copy, so this write must not reach the transform.
  forward[0][2] = 99;
  expectMaps(original, 0, 0, 1, 1, 0.0);
  // Exact, since Translate puts -tx straight into the inverse step instead of inverting
  // numerically.
  EXPECT_EQ(-1.0, original.Inverse()[0][2]);
}
