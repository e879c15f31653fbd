/*
 * Exercises the block containers on small matrices whose contents can be worked out by hand. The
 * first three tests take a block column and a block row on their own: inserting, zeroing, deep
 * copying and writing into a uBLAS sparse matrix. The last two work on the whole matrix, where a
 * lookup can itself change the entry counts, so the order of calls matters to the expected
 * numbers.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "SparseBlockMatrix.h"

using namespace Orva;

namespace {
  std::string printed(SparseBlockMatrix const &m) {
    std::ostringstream out;
    m.print(out);
    return out.str();
  }

  //! Fills a block with 10 * row + column + base.
  void fill(SparseBlock *b, double base) {
    for (std::size_t r = 0; r < b->size1(); r++) {
      for (std::size_t c = 0; c < b->size2(); c++) (*b)(r, c) = 10.0 * r + c + base;
    }
  }
}

TEST(SparseBlockColumnAndRow, InsertingKeepsAnExistingBlock) {
  SparseBlockColumnMatrix column;
  SparseBlockRowMatrix row;
  EXPECT_TRUE(column.InsertMatrixBlock(2, 3, 3));
  EXPECT_TRUE(row.InsertMatrixBlock(2, 3, 6));
  EXPECT_EQ(9, column.numberOfElements());
  EXPECT_EQ(18, row.numberOfElements());
  // A uBLAS matrix built from sizes alone does not initialise its elements, so this holds only
  // because insertBlock clears the new block.
  for (std::size_t i = 0; i < 9; i++) EXPECT_EQ(0.0, column[2]->data()[i]);
  fill(column[2], 1.0);

  // The column answers true, the row false; neither replaces the block.
  EXPECT_TRUE(column.InsertMatrixBlock(2, 5, 5));
  EXPECT_FALSE(row.InsertMatrixBlock(2, 1, 1));
  EXPECT_EQ(3u, column[2]->size1());
  EXPECT_EQ(6u, row[2]->size2());
  // fill gave 10 * 2 + 2 + 1 = 23 here; the refused 5 x 5 insert left the values as well as the
  // size.
  EXPECT_EQ(23.0, (*column[2])(2, 2));

  // Zeroing keeps keys and sizes.
  column.InsertMatrixBlock(0, 2, 2);
  column.zeroBlocks();
  EXPECT_EQ(2, column.size());
  EXPECT_EQ(0.0, (*column[2])(2, 2));
  // 3 * 3 + 2 * 2 = 13.
  EXPECT_EQ(13, column.numberOfElements());
  std::ostringstream out;
  column.print(out);
  // Key 0 comes first although it was inserted after key 2, because the map iterates in ascending
  // key order.
  EXPECT_EQ("Printing SparseBlockColumnMatrix...\n"
            "0\n[2,2]((0,0),(0,0))\n\n"
            "2\n[3,3]((0,0,0),(0,0,0),(0,0,0))\n\n", out.str());
  column.wipe();
  out.str("");
  column.print(out);
  EXPECT_EQ("Empty SparseBlockColumnMatrix...\n", out.str());
  out.str("");
  SparseBlockRowMatrix().print(out);
  EXPECT_EQ("Empty SparseBlockRowMatrix...\n", out.str());
}

TEST(SparseBlockColumnAndRow, CopiesAreDeep) {
  SparseBlockRowMatrix row;
  row.InsertMatrixBlock(1, 3, 2);
  fill(row[1], 0.5);
  SparseBlockRowMatrix copy(row);
  // Each map deletes its own blocks, so a shared pointer would be freed twice.
  ASSERT_NE(row[1], copy[1]);
  EXPECT_EQ(21.5, (*copy[1])(2, 1));
  (*copy[1])(0, 0) = 99.0;
  EXPECT_EQ(0.5, (*row[1])(0, 0));

  SparseBlockRowMatrix other;
  // Key 4 must be gone after the assignment, since copyFrom wipes the target before inserting.
  other.InsertMatrixBlock(4, 3, 2);
  other = row;
  EXPECT_EQ(1, other.size());
  EXPECT_TRUE(other.contains(1));
  SparseBlock *before = row[1];
  SparseBlockRowMatrix const &self = row;
  // Without the guard in operator=, the wipe would empty the source before it was read.
  row = self;  // self-assignment changes nothing
  EXPECT_EQ(before, row[1]);
  EXPECT_EQ(21.5, (*row[1])(2, 1));
}

TEST(SparseBlockColumnAndRow, CopyToBoostPlacesBlocksOnTheirImageColumns) {
  SparseBlockRowMatrix row;
  row.InsertMatrixBlock(2, 3, 2);
  row.InsertMatrixBlock(0, 3, 2);
  fill(row[0], 100.0);
  fill(row[2], 200.0);
  // Four block columns of width 2; key 2 starts at column 2 * 2 = 4.
  boost::numeric::ublas::compressed_matrix<double> B(3, 8);
  B(1, 7) = 5.0;  // an earlier entry is dropped
  row.copyToBoost(B);
  EXPECT_EQ(3u, B.size1());
  EXPECT_EQ(8u, B.size2());
  // Two 3 x 2 blocks give 12 entries. The count is taken before the lookups below, because element
  // access on a non-const compressed_matrix can store a zero for a missing entry.
  EXPECT_EQ(12u, B.nnz());
  EXPECT_EQ(100.0, B(0, 0));
  EXPECT_EQ(121.0, B(2, 1));
  EXPECT_EQ(0.0, B(0, 2));
  EXPECT_EQ(200.0, B(0, 4));
  EXPECT_EQ(221.0, B(2, 5));
  EXPECT_EQ(0.0, B(1, 7));

  SparseBlockRowMatrix().copyToBoost(B);
  EXPECT_EQ(0u, B.nnz());
}

TEST(SparseBlockMatrixTest, UpperTriangleBlocksAndCounts) {
  SparseBlockMatrix m;
  EXPECT_EQ("Empty SparseBlockMatrix...\n", printed(m));
  EXPECT_TRUE(m.setNumberOfColumns(0));
  EXPECT_EQ(0, m.size());
  // Columns are appended, not resized: 2 + 1 = 3.
  EXPECT_TRUE(m.setNumberOfColumns(2));
  EXPECT_TRUE(m.setNumberOfColumns(1));
  ASSERT_EQ(3, m.size());

  for (int j = 0; j < 3; j++) EXPECT_TRUE(m.InsertMatrixBlock(j, j, 2, 2));
  EXPECT_EQ(0, m.numberOfOffDiagonalBlocks());
  EXPECT_EQ(3, m.numberOfDiagonalBlocks());
  // The column comes first in the arguments: this is column 2, row 0, above the diagonal.
  EXPECT_TRUE(m.InsertMatrixBlock(2, 0, 2, 2));
  EXPECT_TRUE(m.InsertMatrixBlock(2, 0, 4, 4));  // already there: unchanged
  EXPECT_EQ(4, m.numberOfBlocks());
  EXPECT_EQ(1, m.numberOfOffDiagonalBlocks());
  EXPECT_EQ(16, m.numberOfElements());
  ASSERT_NE(nullptr, m.getBlock(2, 0));
  EXPECT_EQ(2u, m.getBlock(2, 0)->size1());

  // A missing block: none, and an empty entry is left under its row.
  EXPECT_EQ(nullptr, m.getBlock(1, 0));
  // The lookup raised the count from 4 to 5 but added no elements; off the diagonal there are now
  // 5 - 3 = 2.
  EXPECT_EQ(5, m.numberOfBlocks());
  EXPECT_EQ(16, m.numberOfElements());
  EXPECT_EQ(2, m.numberOfOffDiagonalBlocks());
  EXPECT_NE(std::string::npos, printed(m).find("NULL block pointer at row[0]!\n"));
  // An empty diagonal entry counts as diagonal.
  SparseBlockMatrix d;
  d.setNumberOfColumns(2);
  d.InsertMatrixBlock(0, 0, 1, 1);
  EXPECT_EQ(nullptr, d.getBlock(1, 1));
  // The diagonal count tests only for the key, so the empty entry left at (1, 1) is included.
  EXPECT_EQ(2, d.numberOfDiagonalBlocks());
  EXPECT_EQ(0, d.numberOfOffDiagonalBlocks());

  fill(m.getBlock(2, 2), 7.0);
  SparseBlockMatrix copy(m);
  EXPECT_NE(m.getBlock(2, 2), copy.getBlock(2, 2));
  EXPECT_EQ(18.0, (*copy.getBlock(2, 2))(1, 1));
  // The texts match only if the empty entry in column 1 was copied too.
  EXPECT_EQ(printed(m), printed(copy));
  m.zeroBlocks();
  EXPECT_EQ(0.0, (*m.getBlock(2, 2))(1, 1));
  EXPECT_EQ(18.0, (*copy.getBlock(2, 2))(1, 1));
  EXPECT_EQ(5, m.numberOfBlocks());

  SparseBlockMatrix const &self = copy;
  copy = self;
  EXPECT_EQ(3, copy.size());
  m.wipe();
  EXPECT_EQ(0, m.size());
  EXPECT_EQ("Empty SparseBlockMatrix...\n", printed(m));

  // A column the matrix does not have (none at all after wipe) holds no block
  // and records nothing.
  for (int column : {-1, 0, 3}) {
    EXPECT_FALSE(m.InsertMatrixBlock(column, 0, 2, 2)) << column;
    EXPECT_EQ(nullptr, m.getBlock(column, 0)) << column;
  }
  EXPECT_EQ(0, m.size());
  EXPECT_EQ(0, m.numberOfBlocks());
}

TEST(SparseBlockMatrixTest, PrintsColumnsInOrder) {
  SparseBlockMatrix m;
  m.setNumberOfColumns(2);
  m.InsertMatrixBlock(1, 0, 1, 2);
  (*m.getBlock(1, 0))(0, 1) = 2.5;
  // A null column is legal in the list: print reports it and the counts skip it.
  m.append(nullptr);
  EXPECT_EQ("Printing SparseBlockMatrix...\n"
            "Empty SparseBlockColumnMatrix...\n"
            "Printing SparseBlockColumnMatrix...\n"
            "0\n[1,2]((0,2.5))\n\n"
            "NULL column pointer at column[2]!\n", printed(m));
}
