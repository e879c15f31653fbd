/*
 * Exercises the reader through temporary files, string streams and a stream that breaks part way.
 * The tests load a few lines, then compare sizes, row counts and split fields with expected
 * values. They also fix the edge behavior callers can rely on: requests out of range give empty
 * arrays, streaming appends where reading replaces, and a failed open leaves the stored lines
 * alone.
 */
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CSVReader.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {

  // Copies the fields into a standard vector, so that EXPECT_EQ can compare a whole row at once.
  std::vector<std::string> values(CSVReader::CSVAxis const &axis) {
    std::vector<std::string> out;
    for (int i = 0; i < axis.dim1(); i++) out.push_back(axis[i]);
    return out;
  }

  typedef std::vector<std::string> Strings;

  //! A stream buffer that delivers some text and then fails as a broken device would.
  class FailingBuffer : public std::streambuf {
    public:
      explicit FailingBuffer(std::string const &text) : m_text(text) {
        // The get area points into the buffer's own m_text, so the text must not change while the
        // stream is in use.
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
      }
    protected:
      // Called once the text is used up. getline catches the exception and sets badbit rather than
      // eofbit, which is how load tells a failure from a normal end.
      int_type underflow() override { throw std::ios_base::failure("device error"); }
    private:
      std::string m_text;
  };
}

TEST(CSVReader, HeaderEmptyLinesAndComments) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("t.csv"), "a,b,c\n\n#note\n1,2,3\n");
  CSVReader reader(dir.file("t.csv"), true);
  // The blank line and "#note" are not stored, which leaves the header and one data row.
  EXPECT_EQ(2, reader.size());
  EXPECT_EQ(1, reader.rows());
  // The extra parentheses keep the preprocessor from taking the commas in the braces as macro
  // argument separators.
  EXPECT_EQ((Strings{"a", "b", "c"}), values(reader.getHeader()));
  EXPECT_EQ((Strings{"1", "2", "3"}), values(reader.getRow(0)));
  EXPECT_EQ(3, reader.columns());

  CSVReader keepComments;
  keepComments.setComment(false);
  std::istringstream in("a\n #x\n#y\n");
  in >> keepComments;
  // With comments kept, "#y" counts as well; " #x" would be stored under either setting because it
  // starts with a blank.
  EXPECT_EQ(3, keepComments.size());
}

TEST(CSVReader, SplittingRules) {
  struct Case { std::string line; bool keepEmpty; Strings fields; };
  // Quotes do not protect a delimiter, blanks around fields are kept, and a carriage return stays
  // in the last field.
  std::vector<Case> cases = {
    {"1,,3", true, {"1", "", "3"}},
    {"1,,3", false, {"1", "3"}},
    {",1,2", true, {"", "1", "2"}},
    {"1,2,", true, {"1", "2", ""}},
    {",1,2,", false, {"1", "2"}},
    {",", true, {"", ""}},
    {" a , b ", true, {" a ", " b "}},
    {"\"x,y\"", true, {"\"x", "y\""}},
    {"1,2\r", true, {"1", "2\r"}},
  };
  for (Case const &c : cases) {
    CSVReader reader;
    reader.setKeepEmptyParts(c.keepEmpty);
    std::istringstream in(c.line + "\n");
    reader.load(in);
    EXPECT_EQ(c.fields, values(reader.getRow(0))) << c.line;
  }
}

TEST(CSVReader, OtherDelimiterAndHeaderNameLookup) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("t.txt"), "skip me\n Id ; Name \n1;one\n2;two\n");
  // The skip of 1 passes over "skip me", so the next line is the header and data starts at the
  // third stored line.
  CSVReader reader(dir.file("t.txt"), true, 1, ';');
  EXPECT_EQ(2, reader.rows());
  EXPECT_EQ((Strings{"one", "two"}), values(reader.getColumn("name")));
  EXPECT_EQ((Strings{"one", "two"}), values(reader.getColumn("  NAME ")));
  EXPECT_EQ((Strings{"1", "2"}), values(reader.getColumn("id")));
  EXPECT_EQ(0, reader.getColumn("missing").dim1());
  reader.setHeader(false);
  // Without a header there are no names to search, although the lines are still held.
  EXPECT_EQ(0, reader.getColumn("id").dim1());
}

TEST(CSVReader, RaggedTable) {
  std::istringstream in("1,2,3\n4,5,6\n7,8\n");
  CSVReader reader;
  in >> reader;
  CSVReader::CSVTable table = reader.getTable();
  EXPECT_EQ(3, table.dim1());
  EXPECT_FALSE(reader.isTableValid(table));
  // The shortest row decides the count, so column 2 below can still be read and is padded for the
  // last row.
  EXPECT_EQ(2, reader.columns());
  EXPECT_EQ((Strings{"3", "6", ""}), values(reader.getColumn(2)));
  // No row has a fourth field, so the result is empty rather than three blank fields.
  EXPECT_EQ(0, reader.getColumn(3).dim1());
  EXPECT_EQ(0, reader.getColumn(-1).dim1());

  CSVReader::CSVColumnSummary summary = reader.getColumnSummary(table);
  ASSERT_EQ(2, summary.size());
  // Entries are ordered by field count: one row has 2 fields, two rows have 3.
  EXPECT_EQ(2, summary.key(0));
  EXPECT_EQ(1, summary.value(0));
  EXPECT_EQ(3, summary.key(1));
  EXPECT_EQ(2, summary.value(1));

  EXPECT_TRUE(reader.isTableValid(CSVReader::CSVTable()));
  EXPECT_EQ(0, reader.columns(CSVReader::CSVTable()));
}

TEST(CSVReader, OutOfRangeRequestsGiveEmptyArrays) {
  std::istringstream in("1,2\n3,4\n");
  CSVReader reader;
  reader.load(in);
  EXPECT_EQ(0, reader.getRow(-1).dim1());
  // rows() is one past the last valid index.
  EXPECT_EQ(0, reader.getRow(reader.rows()).dim1());
  EXPECT_EQ(0, reader.getHeader().dim1());

  CSVReader empty;
  EXPECT_EQ(0, empty.rows());
  EXPECT_EQ(0, empty.columns());
  EXPECT_EQ(0, empty.getColumn(0).dim1());
  EXPECT_EQ(0, empty.getTable().dim1());
}

TEST(CSVReader, SkipCount) {
  std::ostringstream text;
  for (int i = 0; i < 25; i++) text << "line" << i << "\n";
  std::istringstream in(text.str());
  CSVReader reader;
  reader.load(in);
  reader.setSkip(20);
  // 25 stored lines less 20 skipped leave 5, and row 0 is the first line after the skip.
  EXPECT_EQ(5, reader.rows());
  EXPECT_EQ((Strings{"line20"}), values(reader.getRow(0)));
  reader.setSkip(30);
  // 25 - 30 is negative, and rows() clamps it to 0.
  EXPECT_EQ(0, reader.rows());
  // A header line exists at the skip position even with no data rows after it.
  reader.setSkip(24);
  reader.setHeader(true);
  EXPECT_EQ(0, reader.rows());
  EXPECT_EQ((Strings{"line24"}), values(reader.getHeader()));
}

TEST(CSVReader, StreamingAppendsAndReadReplaces) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("a.csv"), "1\n2\n");
  OrvaTest::writeFile(dir.file("b.csv"), "3\n");
  CSVReader reader(dir.file("a.csv"));
  std::ifstream b(dir.file("b.csv"));
  b >> reader;
  // Two lines from the constructor plus one streamed in; the read that follows clears all three
  // first.
  EXPECT_EQ(3, reader.size());
  reader.read(dir.file("b.csv"));
  EXPECT_EQ(1, reader.size());
}

TEST(CSVReader, Errors) {
  CSVReader reader;
  std::istringstream in("x\n");
  // One line is loaded beforehand so that the checks after each failed read can show it survived.
  reader.load(in);
  OrvaTest::expectError([&] { reader.read("/nonexistent/file.csv"); }, iException::UserError,
                        "Unable to open file /nonexistent/file.csv");
  EXPECT_EQ(1, reader.size()) << "a failed read keeps the stored lines";

  // A directory cannot be opened as a file either.
  OrvaTest::TempDir dir;
  OrvaTest::expectError([&] { reader.read(dir.path()); }, iException::UserError,
                        "Unable to open file " + dir.path());
  EXPECT_EQ(1, reader.size()) << "a directory keeps the stored lines";

  FailingBuffer buffer("a,b\nc,d\n");
  std::istream broken(&buffer);
  CSVReader partial;
  OrvaTest::expectError([&] { partial.load(broken); }, iException::UserError,
                        "Error reading line 3");
  EXPECT_EQ(2, partial.size());
}
