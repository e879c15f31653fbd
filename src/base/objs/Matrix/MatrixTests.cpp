// Expected values of the decompositions come from MatrixExpected.py (numpy),
// beside this file.
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tnt/tnt_array2d.h>

#include "iException.h"
#include "Matrix.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {
  // The first row fixes the column count, so there must be at least one row and no later row may
  // be longer.
  Matrix fromRows(std::vector<std::vector<double> > const &rows) {
    Matrix m((int) rows.size(), (int) rows[0].size());
    for (size_t i = 0; i < rows.size(); i++) {
      for (size_t j = 0; j < rows[i].size(); j++) m[i][j] = rows[i][j];
    }
    return m;
  }

  // The expected values are listed row by row: in a 2 x 3 matrix, element (1, 2) is entry 1 * 3 +
  // 2 = 5. A tolerance of 0.0 demands equality.
  void expectMatrixNear(std::vector<double> const &expected, Matrix &m, int rows, int cols,
                        double tolerance) {
    // A size mismatch ends this helper before the loops could index outside the matrix, but the
    // calling test carries on.
    ASSERT_EQ(rows, m.Rows());
    ASSERT_EQ(cols, m.Columns());
    for (int i = 0; i < rows; i++) {
      for (int j = 0; j < cols; j++) {
        EXPECT_NEAR(expected[i * cols + j], m[i][j], tolerance) << i << "," << j;
      }
    }
  }

  // The stream operator takes a non-const reference, so a result must be held in a named matrix
  // before it can be passed here.
  std::string text(Matrix &m) {
    std::ostringstream os;
    os << m;
    return os.str();
  }
}

TEST(Matrix, ConstructionAndInvalidDimensions) {
  Matrix m(2, 3, 1.5);
  EXPECT_EQ(2, m.Rows());
  EXPECT_EQ(3, m.Columns());
  EXPECT_EQ(1.5, m[1][2]);

  // The dimensions are checked before the array is allocated; Identity makes its own check with
  // the same message.
  OrvaTest::expectError([]() { Matrix bad(0, 3, 0); }, iException::ProgrammerError,
                        "Invalid matrix dimensions");
  OrvaTest::expectError([]() { Matrix bad(3, -1, 0); }, iException::ProgrammerError,
                        "Invalid matrix dimensions");
  OrvaTest::expectError([]() { Matrix::Identity(0); }, iException::ProgrammerError,
                        "Invalid matrix dimensions");

  Matrix identity = Matrix::Identity(3);
  EXPECT_EQ("1 0 0\n0 1 0\n0 0 1", text(identity));
}

TEST(Matrix, CopiesAreIndependent) {
  TNT::Array2D<double> array(2, 2, 1.0);
  Matrix m(array);
  // TNT arrays share their storage when copied, so without the deep copy in the constructor this
  // write would show up in the matrix.
  array[0][0] = 9.0;
  EXPECT_EQ(1.0, m[0][0]);

  Matrix copy(m);
  copy[0][1] = 5.0;
  EXPECT_EQ(1.0, m[0][1]);
  // Starting at 1 x 1 shows that assignment takes over the size as well; index [1][1] exists only
  // after it.
  Matrix assigned(1, 1);
  assigned = m;
  assigned[1][1] = 7.0;
  EXPECT_EQ(1.0, m[1][1]);
}

TEST(Matrix, TraceAndDeterminant) {
  Matrix a = fromRows({{2.0, -1.0, 0.5}, {4.0, 3.0, -2.0}, {-1.0, 0.25, 6.0}});
  EXPECT_DOUBLE_EQ(11.0, a.Trace());
  // By hand, expanding along the first row: 2 * 18.5 + 1 * 22 + 0.5 * 4 = 61. The LU route may
  // differ in the last digits.
  EXPECT_NEAR(61.00000000000001, a.Determinant(), 1e-12);

  // The first pivot is 0, so the decomposition must exchange the rows, and that exchange makes the
  // determinant negative.
  Matrix swap = fromRows({{0, 1}, {1, 0}});
  EXPECT_EQ(-1.0, swap.Determinant());
  // Elimination with pivot row (2, 4) and factor 0.5 leaves 2 - 0.5 * 4 = 0 without rounding.
  // Inverse compares the determinant with exactly 0, so it relies on this result to detect the
  // singular matrix.
  Matrix singular = fromRows({{1, 2}, {2, 4}});
  EXPECT_EQ(0.0, singular.Determinant());

  Matrix wide(2, 3);
  OrvaTest::expectError([&]() { wide.Trace(); }, iException::ProgrammerError,
                        "Unable to calculate the trace, the matrix is not square.");
  OrvaTest::expectError([&]() { wide.Determinant(); }, iException::ProgrammerError,
                        "Unable to calculate the determinant, the matrix is not square.");
}

TEST(Matrix, Inverse) {
  Matrix a = fromRows({{2.0, -1.0, 0.5}, {4.0, 3.0, -2.0}, {-1.0, 0.25, 6.0}});
  Matrix inverse = a.Inverse();
  // Each entry is a cofactor over the determinant 61; the first is 18.5 / 61 = 0.30328.
  expectMatrixNear({0.30327868852459017, 0.1004098360655738, 0.008196721311475405,
                    -0.36065573770491804, 0.20491803278688522, 0.09836065573770493,
                    0.06557377049180328, 0.008196721311475409, 0.1639344262295082},
                   inverse, 3, 3, 1e-15);
  Matrix product = a.Multiply(inverse);
  expectMatrixNear({1, 0, 0, 0, 1, 0, 0, 0, 1}, product, 3, 3, 1e-15);
  EXPECT_EQ(2.0, a[0][0]);  // operand unchanged

  Matrix singular = fromRows({{1, 2}, {2, 4}});
  OrvaTest::expectError([&]() { singular.Inverse(); }, iException::ProgrammerError,
                        "Cannot take the inverse of the matrix");
  // The shape is tested before the decomposition, so a matrix that is not square gets its own
  // message rather than the singular one.
  Matrix wide(2, 3);
  OrvaTest::expectError([&]() { wide.Inverse(); }, iException::ProgrammerError,
                        "Unable to calculate the inverse, the matrix is not square.");
}

TEST(Matrix, Products) {
  Matrix b = fromRows({{1, 2, 3}, {4, 5, 6}});
  Matrix c = fromRows({{1, 0, 2, -1}, {0.5, 1, 0, 3}, {2, -2, 1, 0}});
  // A 2 x 3 by a 3 x 4 matrix gives 2 x 4; the first element is 1 * 1 + 2 * 0.5 + 3 * 2 = 8. Whole
  // numbers and halves are exact in binary, so no tolerance is needed.
  Matrix bc = b.Multiply(c);
  expectMatrixNear({8.0, -4.0, 5.0, 5.0, 18.5, -7.0, 14.0, 11.0}, bc, 2, 4, 0.0);

  // Two 2 x 3 matrices cannot be multiplied as matrices, since 3 columns meet 2 rows, yet they
  // suit the element-wise product.
  Matrix b2 = fromRows({{2, 0, -1}, {1, 1, 0.5}});
  OrvaTest::expectError([&]() { b.Multiply(b2); }, iException::ProgrammerError,
                        "Incompatible matrix dimensions, cannot multiply the matrices.");
  Matrix elementWise = b.MultiplyElementWise(b2);
  expectMatrixNear({2, 0, -3, 4, 5, 3}, elementWise, 2, 3, 0.0);
  OrvaTest::expectError([&]() { b.MultiplyElementWise(c); }, iException::ProgrammerError,
                        "Incompatible matrix dimensions, cannot multiply the matrices.");

  Matrix scaled = b.Multiply(-2.0);
  expectMatrixNear({-2, -4, -6, -8, -10, -12}, scaled, 2, 3, 0.0);
  // The scalar product works on a copy, so the operand keeps its values.
  EXPECT_EQ(1.0, b[0][0]);
}

TEST(Matrix, SumsDifferencesAndTranspose) {
  Matrix b = fromRows({{1, 2, 3}, {4, 5, 6}});
  Matrix b2 = fromRows({{2, 0, -1}, {1, 1, 0.5}});
  Matrix sum = b.Add(b2);
  expectMatrixNear({3, 2, 2, 5, 6, 6.5}, sum, 2, 3, 0.0);
  Matrix difference = b.Subtract(b2);
  expectMatrixNear({-1, 2, 4, 3, 4, 5.5}, difference, 2, 3, 0.0);

  Matrix transpose = b.Transpose();
  expectMatrixNear({1, 4, 2, 5, 3, 6}, transpose, 3, 2, 0.0);
  // The transpose is 3 x 2 and also holds six elements, but rows and columns are compared
  // separately, so it is refused.
  OrvaTest::expectError([&]() { b.Add(transpose); }, iException::ProgrammerError,
                        "Incompatible matrix dimensions, cannot add the matrices.");
  OrvaTest::expectError([&]() { b.Subtract(transpose); }, iException::ProgrammerError,
                        "Incompatible matrix dimensions, cannot subtract the matrices.");
}

TEST(Matrix, EigenvaluesOfSymmetricMatricesAscend) {
  // The diagonal is in descending order, so the ascending result shows that the values are sorted
  // and not just read off.
  Matrix diagonal = fromRows({{2, 0}, {0, 1}});
  std::vector<double> values = diagonal.Eigenvalues();
  ASSERT_EQ(2u, values.size());
  EXPECT_DOUBLE_EQ(1.0, values[0]);
  EXPECT_DOUBLE_EQ(2.0, values[1]);
  Matrix vectors = diagonal.Eigenvectors();
  // Column 0 belongs to eigenvalue 1, whose direction is the second axis, so the vector is (0, 1)
  // or (0, -1).
  EXPECT_NEAR(0.0, vectors[0][0], 1e-15);
  EXPECT_NEAR(1.0, std::fabs(vectors[1][0]), 1e-15);

  Matrix s = fromRows({{4.0, 1.0, -2.0}, {1.0, 3.0, 0.5}, {-2.0, 0.5, 5.0}});
  values = s.Eigenvalues();
  // These add up to 12, the trace of the matrix, as eigenvalues must.
  std::vector<double> expected = {1.5842066930926224, 3.8393364524664815, 6.576456854440894};
  for (int i = 0; i < 3; i++) EXPECT_NEAR(expected[i], values[i], 1e-13);
  // Listed row by row, with eigenvector k in column k, so its components stand three entries
  // apart.
  std::vector<double> expectedVectors =
      {-0.6382426181957055, 0.4453394849537664, -0.6279483286543613, 0.6145469400410333,
       0.7860144038136982, -0.06718195802147686, -0.46365765258959596, 0.4287821126615604,
       0.7753499087873776};
  Matrix v = s.Eigenvectors();
  for (int k = 0; k < 3; k++) {
    // Eigenvectors are determined up to sign.
    double sign = (v[0][k] * expectedVectors[k] < 0) ? -1.0 : 1.0;
    // The sign is taken from the first component, which is well away from zero in all three
    // columns, and then applied to the whole vector.
    for (int i = 0; i < 3; i++) {
      EXPECT_NEAR(expectedVectors[i * 3 + k], sign * v[i][k], 1e-13) << i << "," << k;
    }
  }
}

TEST(Matrix, EigenvaluesOfARotationAreRealParts) {
  // A 90 degree rotation has eigenvalues +-i: the real parts are 0.
  Matrix rotation = fromRows({{0, -1}, {1, 0}});
  std::vector<double> values = rotation.Eigenvalues();
  // A complex pair still yields two entries, one for each diagonal element of its 2 x 2 block.
  ASSERT_EQ(2u, values.size());
  EXPECT_NEAR(0.0, values[0], 1e-15);
  EXPECT_NEAR(0.0, values[1], 1e-15);

  Matrix wide(2, 3);
  OrvaTest::expectError([&]() { wide.Eigenvalues(); }, iException::ProgrammerError,
                        "Unable to calculate eigenvalues, the matrix is not square.");
  OrvaTest::expectError([&]() { wide.Eigenvectors(); }, iException::ProgrammerError,
                        "Unable to calculate eigenvectors, the matrix is not square.");
}

TEST(Matrix, EigenOfNonFiniteMatricesFailsInsteadOfHanging) {
  Matrix m = fromRows({{1, 2, 0}, {2, 1, 0}, {0, 0, 1}});
  // One bad element is enough: the sum of absolute values, 7 with the original elements, becomes
  // NaN here and infinity below, and the check refuses both before the decomposition starts.
  m[1][0] = std::numeric_limits<double>::quiet_NaN();
  OrvaTest::expectError(
      [&]() { m.Eigenvalues(); }, iException::ProgrammerError,
      "Unable to calculate eigenvalues, the matrix holds values that are not finite numbers.");
  m[1][0] = std::numeric_limits<double>::infinity();
  OrvaTest::expectError(
      [&]() { m.Eigenvectors(); }, iException::ProgrammerError,
      "Unable to calculate eigenvectors, the matrix holds values that are not finite numbers.");
}

TEST(Matrix, TextForm) {
  Matrix half(1, 1, 0.5);
  EXPECT_EQ("0.5", text(half));
  Matrix identity = Matrix::Identity(2);
  EXPECT_EQ("1 0\n0 1", text(identity));
  // The default stream format drops trailing zeros and switches to an exponent for large numbers,
  // so 1e20 is written as 1e+20.
  Matrix row = fromRows({{1.25, -3, 1e20}});
  EXPECT_EQ("1.25 -3 1e+20", text(row));
}
