#include "SparseBlockMatrix.h"

#include <ostream>

#include <boost/numeric/ublas/io.hpp>

namespace Orva {

  // ---------------------------------------------------------------------------
  // Blocks keyed by index

  //! Frees every block and empties the map.
  void SparseBlockMap::wipe() {
    for (iterator it = begin(); it != end(); ++it) delete it.value();
    clear();
  }

  //! Rows x columns summed over the entries that hold a block.
  int SparseBlockMap::numberOfElements() const {
    int count = 0;
    for (const_iterator it = begin(); it != end(); ++it) {
      if (it.value()) count += (int) (it.value()->size1() * it.value()->size2());
    }
    return count;
  }

  //! Sets every element of every block to 0; keys and sizes stay.
  void SparseBlockMap::zeroBlocks() {
    for (iterator it = begin(); it != end(); ++it) {
      if (it.value()) it.value()->clear();
    }
  }

  //! Replaces the entries by deep copies of the source's; empty entries stay empty.
  void SparseBlockMap::copyFrom(SparseBlockMap const &src) {
    wipe();
    for (const_iterator it = src.begin(); it != src.end(); ++it) {
      insert(it.key(), it.value() ? new SparseBlock(*it.value()) : nullptr);
    }
  }

  /**
   * A new zero block of the size under the index; false, and nothing
   * changed, when the index already has an entry.
   */
  bool SparseBlockMap::insertBlock(int index, int rows, int columns) {
    // One search: the position found is the place of a new entry.
    iterator place = lowerBound(index);
    if (place != end() && place.key() == index) return false;
    SparseBlock *block = new SparseBlock(rows, columns);
    block->clear();
    insert(place, index, block);
    return true;
  }

  //! The text form: a heading, then each key and its block in the uBLAS stream form.
  void SparseBlockMap::printBlocks(std::ostream &out, char const *kind, char const *axis) const {
    if (isEmpty()) {
      out << "Empty " << kind << "..." << std::endl;
      return;
    }
    out << "Printing " << kind << "..." << std::endl;
    for (const_iterator it = begin(); it != end(); ++it) {
      if (it.value()) {
        out << it.key() << std::endl << *it.value() << std::endl << std::endl;
      }
      else {
        out << "NULL block pointer at " << axis << "[" << it.key() << "]!" << std::endl;
      }
    }
  }

  // ---------------------------------------------------------------------------
  // Block column

  SparseBlockColumnMatrix::SparseBlockColumnMatrix(SparseBlockColumnMatrix const &src)
      : SparseBlockMap() {
    copy(src);
  }

  SparseBlockColumnMatrix &SparseBlockColumnMatrix::operator=(SparseBlockColumnMatrix const &src) {
    if (this != &src) copy(src);
    return *this;
  }

  void SparseBlockColumnMatrix::copy(SparseBlockColumnMatrix const &src) {
    copyFrom(src);
  }

  //! A zero block under the row-block index unless one is there; true either way.
  bool SparseBlockColumnMatrix::InsertMatrixBlock(int nColumnBlock, int nRows, int nCols) {
    insertBlock(nColumnBlock, nRows, nCols);
    return true;
  }

  void SparseBlockColumnMatrix::print(std::ostream &outstream) const {
    printBlocks(outstream, "SparseBlockColumnMatrix", "row");
  }

  // ---------------------------------------------------------------------------
  // Block row

  SparseBlockRowMatrix::SparseBlockRowMatrix(SparseBlockRowMatrix const &src)
      : SparseBlockMap() {
    copy(src);
  }

  SparseBlockRowMatrix &SparseBlockRowMatrix::operator=(SparseBlockRowMatrix const &src) {
    if (this != &src) copy(src);
    return *this;
  }

  void SparseBlockRowMatrix::copy(SparseBlockRowMatrix const &src) {
    copyFrom(src);
  }

  //! A zero block under the column-block index; false when one is there already.
  bool SparseBlockRowMatrix::InsertMatrixBlock(int nRowBlock, int nRows, int nCols) {
    return insertBlock(nRowBlock, nRows, nCols);
  }

  void SparseBlockRowMatrix::print(std::ostream &outstream) const {
    printBlocks(outstream, "SparseBlockRowMatrix", "column");
  }

  /**
   * Writes the row's blocks into B, which keeps its dimensions and loses its
   * stored entries: block k of width w fills rows 0 to 2 and columns k·w to
   * k·w + w − 1.
   */
  void SparseBlockRowMatrix::copyToBoost(
      boost::numeric::ublas::compressed_matrix<double> &B) const {
    B.clear();
    for (const_iterator it = begin(); it != end(); ++it) {
      SparseBlock const *block = it.value();
      if (!block) continue;
      std::size_t width = block->size2();
      std::size_t first = (std::size_t) it.key() * width;
      for (std::size_t r = 0; r < block->size1(); r++) {
        for (std::size_t c = 0; c < width; c++) B(r, first + c) = (*block)(r, c);
      }
    }
  }

  // ---------------------------------------------------------------------------
  // Block matrix

  SparseBlockMatrix::SparseBlockMatrix(SparseBlockMatrix const &src)
      : QList<SparseBlockColumnMatrix *>() {
    copy(src);
  }

  SparseBlockMatrix::~SparseBlockMatrix() {
    wipe();
  }

  SparseBlockMatrix &SparseBlockMatrix::operator=(SparseBlockMatrix const &src) {
    if (this != &src) copy(src);
    return *this;
  }

  //! Replaces the columns by deep copies of the source's, in order.
  void SparseBlockMatrix::copy(SparseBlockMatrix const &src) {
    wipe();
    for (SparseBlockColumnMatrix const *column : src) {
      append(column ? new SparseBlockColumnMatrix(*column) : nullptr);
    }
  }

  //! Frees every column and its blocks; the matrix has no columns afterwards.
  void SparseBlockMatrix::wipe() {
    for (SparseBlockColumnMatrix *column : *this) delete column;
    clear();
  }

  //! Appends n empty columns after the existing ones.
  bool SparseBlockMatrix::setNumberOfColumns(int n) {
    for (int i = 0; i < n; i++) append(new SparseBlockColumnMatrix());
    return true;
  }

  /**
   * A zero block of the size at (row block, column block) unless one is
   * there. False for a column the matrix does not have.
   */
  bool SparseBlockMatrix::InsertMatrixBlock(int nColumnBlock, int nRowBlock, int nRows,
                                            int nCols) {
    if (nColumnBlock < 0 || nColumnBlock >= size() || !at(nColumnBlock)) return false;
    return (*this)[nColumnBlock]->InsertMatrixBlock(nRowBlock, nRows, nCols);
  }

  /**
   * The block at (row block, column block), or none; a missing block leaves
   * an empty entry under the row-block index, as a map lookup does. A column
   * the matrix does not have gives none and records nothing.
   */
  SparseBlock *SparseBlockMatrix::getBlock(int column, int row) {
    if (column < 0 || column >= size() || !at(column)) return nullptr;
    return (*(*this)[column])[row];
  }

  void SparseBlockMatrix::zeroBlocks() {
    for (SparseBlockColumnMatrix *column : *this) {
      if (column) column->zeroBlocks();
    }
  }

  //! Entries over all columns, empty entries included.
  int SparseBlockMatrix::numberOfBlocks() const {
    int count = 0;
    for (SparseBlockColumnMatrix const *column : *this) {
      if (column) count += column->size();
    }
    return count;
  }

  //! Columns j with an entry (empty or not) under row-block index j.
  int SparseBlockMatrix::numberOfDiagonalBlocks() const {
    int count = 0;
    for (int j = 0; j < size(); j++) {
      if (at(j) && at(j)->contains(j)) count++;
    }
    return count;
  }

  int SparseBlockMatrix::numberOfOffDiagonalBlocks() const {
    return numberOfBlocks() - numberOfDiagonalBlocks();
  }

  int SparseBlockMatrix::numberOfElements() const {
    int count = 0;
    for (SparseBlockColumnMatrix const *column : *this) {
      if (column) count += column->numberOfElements();
    }
    return count;
  }

  void SparseBlockMatrix::print(std::ostream &outstream) const {
    if (isEmpty()) {
      outstream << "Empty SparseBlockMatrix..." << std::endl;
      return;
    }
    outstream << "Printing SparseBlockMatrix..." << std::endl;
    for (int j = 0; j < size(); j++) {
      if (at(j)) at(j)->print(outstream);
      else outstream << "NULL column pointer at column[" << j << "]!" << std::endl;
    }
  }
}
