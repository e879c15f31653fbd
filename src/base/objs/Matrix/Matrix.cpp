#include "Matrix.h"

#include <cmath>
#include <ostream>
#include <string>

#include <tnt/tnt_array1d.h>
#include <tnt/tnt_array2d.h>
#include <tnt/tnt_array2d_utils.h>
#include <tnt/tnt_math_utils.h>
#include <jama/jama_eig.h>
// jama_lu.h pulls in all of TNT; its sparse matrix header does not compile with
// every compiler and is not used here.
#define TNT_SPARSE_MATRIX_CSR_H
#include <jama/jama_lu.h>

#include "iException.h"

namespace Orva {
  namespace {
    /**
     * Whether the sum of the absolute values of the elements is a finite
     * number. The eigenvalue decomposition never ends on elements that are
     * not numbers or that overflow its scaling sums.
     */
    bool finite(const TNT::Array2D<double> &a) {
      double sum = 0.0;
      for (int i = 0; i < a.dim1(); i++) {
        for (int j = 0; j < a.dim2(); j++) sum += std::fabs(a[i][j]);
      }
      return std::isfinite(sum);
    }
  }

  //! An n x m matrix with every element value.
  Matrix::Matrix(const int n, const int m, const double value) {
    if (n < 1 || m < 1) {
      std::string msg = "Invalid matrix dimensions";
      throw iException::Message(iException::ProgrammerError, msg, "Matrix", __LINE__);
    }
    p_matrix = TNT::Array2D<double>(n, m, value);
  }

  //! A deep copy of the array: later changes to the array do not reach the matrix.
  Matrix::Matrix(TNT::Array2D<double> matrix) {
    p_matrix = matrix.copy();
  }

  Matrix::Matrix(const Matrix &other) : p_matrix(other.p_matrix.copy()) {
  }

  Matrix &Matrix::operator=(const Matrix &other) {
    if (this != &other) p_matrix = other.p_matrix.copy();
    return *this;
  }

  Matrix::~Matrix() {
  }

  //! The n x n identity matrix.
  Matrix Matrix::Identity(const int n) {
    if (n < 1) {
      std::string msg = "Invalid matrix dimensions";
      throw iException::Message(iException::ProgrammerError, msg, "Matrix", __LINE__);
    }
    Matrix identity(n, n, 0.0);
    for (int i = 0; i < n; i++) identity.p_matrix[i][i] = 1.0;
    return identity;
  }

  //! The sum of the diagonal elements.
  double Matrix::Trace() {
    if (Rows() != Columns()) {
      std::string msg = "Unable to calculate the trace, the matrix is not square.";
      throw iException::Message(iException::ProgrammerError, msg, "Matrix", __LINE__);
    }
    double trace = 0.0;
    for (int i = 0; i < Rows(); i++) trace += p_matrix[i][i];
    return trace;
  }

  //! The determinant, from the LU decomposition with partial pivoting.
  double Matrix::Determinant() {
    if (Rows() != Columns()) {
      std::string msg = "Unable to calculate the determinant, the matrix is not square.";
      throw iException::Message(iException::ProgrammerError, msg, "Matrix", __LINE__);
    }
    JAMA::LU<double> lu(p_matrix);
    return lu.det();
  }

  //! The transpose.
  Matrix Matrix::Transpose() {
    TNT::Array2D<double> transpose(Columns(), Rows());
    for (int i = 0; i < Rows(); i++) {
      for (int j = 0; j < Columns(); j++) transpose[j][i] = p_matrix[i][j];
    }
    return Matrix(transpose);
  }

  //! The matrix product this x matrix.
  Matrix Matrix::Multiply(Matrix &matrix) {
    if (Columns() != matrix.Rows()) {
      std::string msg = "Incompatible matrix dimensions, cannot multiply the matrices.";
      throw iException::Message(iException::ProgrammerError, msg, "Matrix", __LINE__);
    }
    return Matrix(TNT::matmult(p_matrix, matrix.p_matrix));
  }

  //! Every element times scalar.
  Matrix Matrix::Multiply(double scalar) {
    Matrix product(*this);
    for (int i = 0; i < Rows(); i++) {
      for (int j = 0; j < Columns(); j++) product.p_matrix[i][j] *= scalar;
    }
    return product;
  }

  //! The element-wise product of two matrices of the same size.
  Matrix Matrix::MultiplyElementWise(Matrix &matrix) {
    if (Rows() != matrix.Rows() || Columns() != matrix.Columns()) {
      std::string msg = "Incompatible matrix dimensions, cannot multiply the matrices.";
      throw iException::Message(iException::ProgrammerError, msg, "Matrix", __LINE__);
    }
    Matrix product(*this);
    for (int i = 0; i < Rows(); i++) {
      for (int j = 0; j < Columns(); j++) product.p_matrix[i][j] *= matrix.p_matrix[i][j];
    }
    return product;
  }

  //! The sum of two matrices of the same size.
  Matrix Matrix::Add(Matrix &matrix) {
    if (Rows() != matrix.Rows() || Columns() != matrix.Columns()) {
      std::string msg = "Incompatible matrix dimensions, cannot add the matrices.";
      throw iException::Message(iException::ProgrammerError, msg, "Matrix", __LINE__);
    }
    Matrix sum(*this);
    for (int i = 0; i < Rows(); i++) {
      for (int j = 0; j < Columns(); j++) sum.p_matrix[i][j] += matrix.p_matrix[i][j];
    }
    return sum;
  }

  //! The difference of two matrices of the same size.
  Matrix Matrix::Subtract(Matrix &matrix) {
    if (Rows() != matrix.Rows() || Columns() != matrix.Columns()) {
      std::string msg = "Incompatible matrix dimensions, cannot subtract the matrices.";
      throw iException::Message(iException::ProgrammerError, msg, "Matrix", __LINE__);
    }
    Matrix difference(*this);
    for (int i = 0; i < Rows(); i++) {
      for (int j = 0; j < Columns(); j++) difference.p_matrix[i][j] -= matrix.p_matrix[i][j];
    }
    return difference;
  }

  /**
   * The inverse, solving this x X = I with the LU decomposition. A matrix
   * whose determinant is exactly 0 is singular.
   */
  Matrix Matrix::Inverse() {
    if (Rows() != Columns()) {
      std::string msg = "Unable to calculate the inverse, the matrix is not square.";
      throw iException::Message(iException::ProgrammerError, msg, "Matrix", __LINE__);
    }
    JAMA::LU<double> lu(p_matrix);
    if (lu.det() == 0.0) {
      std::string msg = "Cannot take the inverse of the matrix";
      throw iException::Message(iException::ProgrammerError, msg, "Matrix", __LINE__);
    }
    Matrix identity = Identity(Rows());
    return Matrix(lu.solve(identity.p_matrix));
  }

  /**
   * The eigenvalues: the diagonal of the decomposition's block-diagonal
   * eigenvalue matrix (ascending for a symmetric matrix; real parts of
   * complex pairs).
   */
  std::vector<double> Matrix::Eigenvalues() {
    if (Rows() != Columns()) {
      std::string msg = "Unable to calculate eigenvalues, the matrix is not square.";
      throw iException::Message(iException::ProgrammerError, msg, "Matrix", __LINE__);
    }
    if (!finite(p_matrix)) {
      std::string msg = "Unable to calculate eigenvalues, the matrix holds values that are "
                        "not finite numbers.";
      throw iException::Message(iException::ProgrammerError, msg, "Matrix", __LINE__);
    }
    JAMA::Eigenvalue<double> eigen(p_matrix);
    TNT::Array2D<double> d;
    eigen.getD(d);
    std::vector<double> values;
    for (int i = 0; i < d.dim1(); i++) values.push_back(d[i][i]);
    return values;
  }

  //! The eigenvectors as columns, column k belonging to eigenvalue k.
  Matrix Matrix::Eigenvectors() {
    if (Rows() != Columns()) {
      std::string msg = "Unable to calculate eigenvectors, the matrix is not square.";
      throw iException::Message(iException::ProgrammerError, msg, "Matrix", __LINE__);
    }
    if (!finite(p_matrix)) {
      std::string msg = "Unable to calculate eigenvectors, the matrix holds values that are "
                        "not finite numbers.";
      throw iException::Message(iException::ProgrammerError, msg, "Matrix", __LINE__);
    }
    JAMA::Eigenvalue<double> eigen(p_matrix);
    TNT::Array2D<double> v;
    eigen.getV(v);
    return Matrix(v);
  }

  /**
   * Writes the rows, elements separated by one blank in the stream's number
   * format, with a line end between rows and none after the last.
   */
  std::ostream &operator<<(std::ostream &os, Matrix &matrix) {
    for (int i = 0; i < matrix.Rows(); i++) {
      for (int j = 0; j < matrix.Columns(); j++) {
        os << matrix[i][j];
        if (j < matrix.Columns() - 1) os << " ";
      }
      if (i < matrix.Rows() - 1) os << std::endl;
    }
    return os;
  }
}
