/*
 * Checks how PvlSequence turns array texts, strings and numbers into rows, and how a PvlKeyword
 * takes them back as text. Since assignment and += both append, several tests reuse one sequence
 * and look at the rows by position.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "PvlKeyword.h"
#include "PvlSequence.h"

using namespace Orva;

namespace {
  // Converts the iString elements to plain strings so that a row can be compared with a Row
  // literal.
  std::vector<std::string> row(PvlSequence &seq, int i) {
    return std::vector<std::string>(seq[i].begin(), seq[i].end());
  }

  using Row = std::vector<std::string>;
}

TEST(PvlSequence, KeywordValuesBecomeRows) {
  PvlKeyword k("K", "(1, 2)");
  k += "(3, 4, 5)";
  k += "7";
  // Either kind of quote is removed and the unit <m> is dropped, while "()" below gives a row
  // without elements.
  k += "('a b', \"c\", d <m>)";
  k += "()";
  PvlSequence seq;
  EXPECT_EQ(seq.Size(), 0);
  seq = k;
  ASSERT_EQ(seq.Size(), 5);
  EXPECT_EQ(row(seq, 0), (Row{"1", "2"}));
  EXPECT_EQ(row(seq, 1), (Row{"3", "4", "5"}));
  EXPECT_EQ(row(seq, 2), (Row{"7"}));
  EXPECT_EQ(row(seq, 3), (Row{"a b", "c", "d"}));
  EXPECT_EQ(row(seq, 4), (Row{}));

  // Rows already held stay in front.
  PvlKeyword more("M", "(9)");
  // Assigning appends and does not replace: five rows become six, with the new one at index 5.
  seq = more;
  ASSERT_EQ(seq.Size(), 6);
  EXPECT_EQ(row(seq, 5), (Row{"9"}));
}

TEST(PvlSequence, RoundTripThroughAKeyword) {
  PvlKeyword k("K", "(1, 2)");
  k += "(3, 4, 5)";
  PvlSequence seq;
  seq = k;
  PvlKeyword back("Back");
  back = seq;
  ASSERT_EQ(back.Size(), 2);
  EXPECT_EQ(back[0], "(1, 2)");
  EXPECT_EQ(back[1], "(3, 4, 5)");

  // An element with a space is quoted on the way out and unquoted on the way in.
  PvlSequence spaced;
  Row items = {"1", "a b", "3"};
  spaced += items;
  PvlKeyword written("W");
  written = spaced;
  EXPECT_EQ(written[0], "(1, \"a b\", 3)");
  PvlSequence reread;
  reread = written;
  EXPECT_EQ(row(reread, 0), items);
}

TEST(PvlSequence, RowsFromNumbers) {
  PvlSequence seq;
  std::vector<int> ints = {-3, 0, 42};
  // With 14 significant digits, 1/3 ends after fourteen threes. 42.0 keeps its decimal point, and
  // 0.0005 switches to exponent form.
  std::vector<double> doubles = {1.5, 1.0 / 3.0, 0.0005, 42.0};
  seq += ints;
  seq += doubles;
  EXPECT_EQ(row(seq, 0), (Row{"-3", "0", "42"}));
  EXPECT_EQ(row(seq, 1), (Row{"1.5", "0.33333333333333", "5.0e-04", "42.0"}));
}

TEST(PvlSequence, MalformedArraysRaiseTheReaderErrors) {
  PvlSequence seq;
  seq += std::string("(1, 2)");
  try {
    seq += std::string("(1 2)");
    FAIL() << "no exception";
  }
  catch (iException &) {
    std::string errors = iException::Errors();
    iException::Clear();
    EXPECT_EQ(errors, "**PVL ERROR** Error in pvl on line [1]\n"
                      "**PVL ERROR** Unable to read keyword [temp = (1 2)]\n"
                      "**PVL ERROR** Found extra data after [1] in array");
  }
  // Parsing fails before the row is appended, so the earlier row remains alone.
  EXPECT_EQ(seq.Size(), 1);

  PvlKeyword k("K", "(1)");
  k += "(2 3)";
  k += "(4)";
  // Rows are appended one by one: "(1)" is already stored when "(2 3)" throws, and "(4)" is not
  // reached.
  PvlSequence partial;
  EXPECT_THROW(partial = k, iException);
  iException::Clear();
  EXPECT_EQ(partial.Size(), 1);
}

TEST(PvlSequence, RowIndexIsChecked) {
  PvlSequence seq;
  EXPECT_THROW(seq[0], iException);
  EXPECT_EQ(iException::Errors(),
            "**PROGRAMMER ERROR** Array subscript [0] is out of array bounds");
  iException::Clear();
}
