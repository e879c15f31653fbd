#ifndef Matrix_h
#define Matrix_h

#include <iosfwd>
#include <vector>

#include <tnt/tnt_array2d.h>

namespace Orva {
  /**
   * A small dense matrix of doubles with the arithmetic of model fitting:
   * sums, differences, products, transpose, trace, determinant, inverse,
   * eigenvalues and eigenvectors. Every operation returns a new matrix and
   * leaves its operands unchanged; copies are independent values.
   */
  class Matrix {
    public:
      Matrix(const int n, const int m, const double value = 0.0);
      Matrix(TNT::Array2D<double> matrix);
      Matrix(const Matrix &other);
      Matrix &operator=(const Matrix &other);
      ~Matrix();

      static Matrix Identity(const int n);

      //! The number of rows.
      int Rows() const { return p_matrix.dim1(); }
      //! The number of columns.
      int Columns() const { return p_matrix.dim2(); }

      //! Row index (0-based), to be indexed by column: m[row][column].
      double *operator[](int index) { return p_matrix[index]; }
      //! Row index (0-based), to be indexed by column: m[row][column].
      const double *operator[](int index) const { return p_matrix[index]; }

      double Trace();
      double Determinant();
      Matrix Transpose();
      Matrix Multiply(Matrix &matrix);
      Matrix Multiply(double scalar);
      Matrix MultiplyElementWise(Matrix &matrix);
      Matrix Add(Matrix &matrix);
      Matrix Subtract(Matrix &matrix);
      Matrix Inverse();
      std::vector<double> Eigenvalues();
      Matrix Eigenvectors();

    private:
      TNT::Array2D<double> p_matrix; //!< The elements, owned
  };

  std::ostream &operator<<(std::ostream &os, Matrix &matrix);
}

#endif
