#ifndef SparseBlockMatrix_h
#define SparseBlockMatrix_h

#include <iosfwd>

#include <QList>
#include <QMap>

#include <boost/numeric/ublas/fwd.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/matrix_sparse.hpp>

namespace Orva {

  //! A dense block of a block-sparse matrix.
  typedef boost::numeric::ublas::matrix<double> SparseBlock;

  /**
   * Owned dense blocks keyed by a block index, in ascending key order; the
   * common part of a block column and a block row. A key may hold no block
   * (an empty entry), which is counted but never dereferenced. Copies are
   * deep; destruction frees every block.
   */
  class SparseBlockMap : public QMap<int, SparseBlock *> {
    public:
      void wipe();
      int numberOfElements() const;
      void zeroBlocks();

    protected:
      SparseBlockMap() {}
      ~SparseBlockMap() { wipe(); }
      SparseBlockMap(SparseBlockMap const &) = delete;

      void copyFrom(SparseBlockMap const &src);
      bool insertBlock(int index, int rows, int columns);
      void printBlocks(std::ostream &out, char const *kind, char const *axis) const;
  };

  //! One block column; the key is the row-block index.
  class SparseBlockColumnMatrix : public SparseBlockMap {
    public:
      SparseBlockColumnMatrix() {}
      SparseBlockColumnMatrix(SparseBlockColumnMatrix const &src);
      ~SparseBlockColumnMatrix() {}

      SparseBlockColumnMatrix &operator=(SparseBlockColumnMatrix const &src);
      void copy(SparseBlockColumnMatrix const &src);

      bool InsertMatrixBlock(int nColumnBlock, int nRows, int nCols);
      void print(std::ostream &outstream) const;
  };

  //! One block row (three rows high for a ground point); the key is the column-block index.
  class SparseBlockRowMatrix : public SparseBlockMap {
    public:
      SparseBlockRowMatrix() {}
      SparseBlockRowMatrix(SparseBlockRowMatrix const &src);
      ~SparseBlockRowMatrix() {}

      SparseBlockRowMatrix &operator=(SparseBlockRowMatrix const &src);
      void copy(SparseBlockRowMatrix const &src);

      bool InsertMatrixBlock(int nRowBlock, int nRows, int nCols);
      void print(std::ostream &outstream) const;
      void copyToBoost(boost::numeric::ublas::compressed_matrix<double> &B) const;
  };

  /**
   * The upper triangle of a symmetric block matrix as a list of owned block
   * columns; column j holds the blocks of row-block indices up to j.
   */
  class SparseBlockMatrix : public QList<SparseBlockColumnMatrix *> {
    public:
      SparseBlockMatrix() {}
      SparseBlockMatrix(SparseBlockMatrix const &src);
      ~SparseBlockMatrix();

      SparseBlockMatrix &operator=(SparseBlockMatrix const &src);
      void copy(SparseBlockMatrix const &src);
      void wipe();

      bool setNumberOfColumns(int n);
      bool InsertMatrixBlock(int nColumnBlock, int nRowBlock, int nRows, int nCols);
      SparseBlock *getBlock(int column, int row);
      void zeroBlocks();

      int numberOfBlocks() const;
      int numberOfDiagonalBlocks() const;
      int numberOfOffDiagonalBlocks() const;
      int numberOfElements() const;

      void print(std::ostream &outstream) const;
  };
}

#endif
