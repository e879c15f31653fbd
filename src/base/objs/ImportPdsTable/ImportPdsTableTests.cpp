/*
 * Checks loading and exporting from end to end: each test builds an ImportPdsTable from a label
 * and table on disk, then asserts on names, types, record values or exact error text. Input comes
 * either from the stored fixtures or from labels composed by tableLabel() and written to a
 * TempDir. Generated labels point to T.TAB by default, so a test has to write that file beside its
 * label before constructing a table that is expected to load. Conversion errors surface in the
 * export calls, label errors in the constructor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iException.h"
#include "ImportPdsTable.h"
#include "OrvaTestSupport.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

using namespace Orva;
using OrvaTest::TempDir;
using OrvaTest::errorsOf;
using OrvaTest::expectError;
using OrvaTest::writeFile;

namespace {

  std::string fixture(const std::string &name) {
    return OrvaTest::sourceDir() + "/test/fixtures/pds/" + name;
  }

  //! The text of a Text field as a packed record holds it: cut or padded to its size.
  std::string packed(const TableField &f) {
    std::string text = (std::string) f;
    // Export appends ValueCount() blanks to the trimmed text, so the cut leaves blank padding:
    // "first one" plus 12 blanks is 21 characters, cut here to 12.
    text.resize(f.ValueCount(), '\0');
    return text;
  }

  // start is written to START_BYTE as it stands, so it counts from 1, while the loaded m_startByte
  // counts from 0.
  struct Column { std::string name, type; int start, bytes; };

  //! A table label with the given columns and row count.
  std::string tableLabel(const std::vector<Column> &cols, int rows, int columns,
                         const std::string &file = "\"T.TAB\"") {
    // The COLUMNS value comes from the columns argument, not from cols.size(), so a test can make
    // the two disagree.
    std::string text = "PDS_VERSION_ID = PDS3\r\n^TABLE = " + file + "\r\nOBJECT = TABLE\r\n"
                       "  ROWS = " + std::to_string(rows) + "\r\n  COLUMNS = " +
                       std::to_string(columns) + "\r\n";
    for (const Column &c : cols) {
      // An empty type is written as a quoted empty string, which keeps the DATA_TYPE keyword
      // present with an empty value.
      text += "  OBJECT = COLUMN\r\n    NAME = \"" + c.name + "\"\r\n    DATA_TYPE = " +
              (c.type.empty() ? std::string("\"\"") : c.type) + "\r\n    START_BYTE = " +
              std::to_string(c.start) + "\r\n    BYTES = " + std::to_string(c.bytes) +
              "\r\n  END_OBJECT = COLUMN\r\n";
    }
    return text + "END_OBJECT = TABLE\r\nEND\r\n";
  }
}


TEST(ImportPdsTable, ColumnsNamesAndTypes) {
  // The label names TABLE.TAB; only table.tab exists.
  ImportPdsTable t(fixture("table.lbl"));
  EXPECT_EQ(t.getColumnNames(false), (std::vector<std::string>{
      "SPACECRAFT_CLOCK_START_COUNT", "ET (SEC)", "LINE_COUNT", "REMARK"}));
  EXPECT_EQ(t.getColumnNames(true), (std::vector<std::string>{
      "SpacecraftClockStartCount", "EtSec", "LineCount", "Remark"}));
  EXPECT_EQ(t.getColumnName(1, false), "ET (SEC)");
  EXPECT_EQ(t.getColumnName(1, true), "EtSec");

  // Request and column name are both formatted before comparison. "SpacecraftClockStartCount"
  // itself becomes "Spacecraftclockstartcount", having no separators, so it matches only because
  // the comparison ignores case.
  for (const char *name : {"SPACECRAFT_CLOCK_START_COUNT", "SpacecraftClockStartCount",
                            "spacecraft clock start count"}) {
    EXPECT_TRUE(t.hasColumn(name)) << name;
    EXPECT_EQ(t.getType(name), "CHARACTER") << name;
  }
  EXPECT_EQ(t.getType("et (sec)"), "REAL");
  EXPECT_EQ(t.getType("LINE_COUNT"), "INTEGER");
  EXPECT_FALSE(t.hasColumn("NOTE"));
  EXPECT_EQ(t.getType("NOTE"), "");
  EXPECT_FALSE(t.setType("NOTE", "integer"));
  // setType() does not split at underscores as label loading does: the whole text is kept, not
  // just "ISH".
  EXPECT_TRUE(t.setType("Remark", "double_ish"));
  EXPECT_EQ(t.getType("REMARK"), "DOUBLE_ISH");

  // The fixture has four columns, so these are the nearest indexes outside the valid 0 to 3.
  for (int index : {-1, 4}) {
    expectError([&] { t.getColumnName(index); }, iException::ProgrammerError,
                "Requested column index (" + std::to_string(index) +
                "exceeds numnber of columns (4)");
  }
}


TEST(ImportPdsTable, FieldNameForms) {
  TempDir dir;
  // In "x__y" the first underscore asks for a capital and the second one takes that turn, so it is
  // kept and y stays lower case: "X_y". A tab counts as a blank, a run of blanks as one, and
  // brackets and commas vanish without starting a new word.
  std::vector<Column> cols = {
    {"two  blanks", "CHARACTER", 1, 1}, {"a(b,c)d", "CHARACTER", 1, 1},
    {"x__y", "CHARACTER", 1, 1}, {"MiXeD_case", "CHARACTER", 1, 1},
    {"tab\there", "CHARACTER", 1, 1}};
  writeFile(dir.file("n.lbl"), tableLabel(cols, 1, 5));
  // The constructor reads the table as well as the label, so a row file is needed even though only
  // names are checked.
  writeFile(dir.file("T.TAB"), "x\r\n");
  ImportPdsTable t(dir.file("n.lbl"));
  EXPECT_EQ(t.getColumnNames(true), (std::vector<std::string>{
      "TwoBlanks", "Abcd", "X_y", "MixedCase", "TabHere"}));
}


TEST(ImportPdsTable, ExportsEveryColumnAndRow) {
  ImportPdsTable t(fixture("table.lbl"));
  Table table = t.exportAsTable("Times");
  // ROWS = 3 although the file holds four lines.
  ASSERT_EQ(table.RecordCount(), 3);
  TableRecord &r0 = table[0];
  ASSERT_EQ(r0.FieldCount(), 4);
  EXPECT_EQ(r0[0].Name(), "SpacecraftClockStartCount");
  EXPECT_EQ(r0[0].GetType(), TableField::Text);
  EXPECT_EQ(r0[0].ValueCount(), 8);
  EXPECT_EQ(r0[1].GetType(), TableField::Double);
  EXPECT_EQ(r0[2].GetType(), TableField::Integer);
  EXPECT_EQ(r0[3].ValueCount(), 12);

  struct { std::string clock; double et; int count; std::string remark; } rows[] = {
    {"12/34567", 12.5, 42, "first one   "},
    {"99/00001", -325.0, 7, "            "},  // the line ends before the column
    {"00/00002", 0.0, 123, "third       "},
  };
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    TableRecord &r = table[i];
    EXPECT_EQ(packed(r[0]), rows[i].clock);
    EXPECT_EQ((double) r[1], rows[i].et);
    EXPECT_EQ((int) r[2], rows[i].count);
    EXPECT_EQ(packed(r[3]), rows[i].remark);
  }

  // A row count beyond the file's lines keeps what there is.
  TempDir dir;
  // Reading stops at ROWS or at the end of the file, whichever comes first: 5 declared, 2 present,
  // 2 kept.
  writeFile(dir.file("few.lbl"), tableLabel({{"N", "ASCII_INTEGER", 1, 3}}, 5, 1));
  writeFile(dir.file("T.TAB"), "  1\r\n  2\r\n");
  EXPECT_EQ(ImportPdsTable(dir.file("few.lbl")).exportAsTable("N").RecordCount(), 2);

  // A table file given by the caller replaces the label's.
  writeFile(dir.file("other.tab"), "  9\r\n");
  // T.TAB with its two lines is still there, so a single record holding 9 shows that the caller's
  // file was read. Its path is used as given, not joined to the label's directory.
  Table other = ImportPdsTable(dir.file("few.lbl"), dir.file("other.tab")).exportAsTable("N");
  ASSERT_EQ(other.RecordCount(), 1);
  EXPECT_EQ((int) other[0][0], 9);
}


TEST(ImportPdsTable, ExportsNamedColumnsInTheirOrder) {
  ImportPdsTable t(fixture("table.lbl"));
  // Either name form may appear in one list, and the fields follow the request although LINE_COUNT
  // precedes REMARK in the label.
  Table table = t.exportAsTable("REMARK,LineCount", "Part");
  ASSERT_EQ(table.FieldCount(), 2);
  EXPECT_EQ(table[0][0].Name(), "Remark");
  EXPECT_EQ(table[0][1].Name(), "LineCount");
  // LineCount is field 1 here but column 2 of the stored row; its value is fetched by
  // m_columnIndex, not by its place in the request.
  EXPECT_EQ((int) table[2][1], 123);

  // The blank after a comma stays in the name: " LINE_COUNT" formats to " lineCount", which
  // differs from "LineCount". Two commas in a row request an empty name, which matches no column.
  struct { std::string names, missing; } bad[] = {
    {"REMARK, LINE_COUNT", " LINE_COUNT"}, {"REMARK,,LINE_COUNT", ""}, {"NOTE", "NOTE"}};
  for (const auto &c : bad) {
    SCOPED_TRACE(c.names);
    expectError([&] { t.exportAsTable(c.names, "Part"); }, iException::ProgrammerError,
                "Requested column name (" + c.missing + ") does not exist in table");
  }
  expectError([&] { t.exportAsTable(std::vector<std::string>{"Remark", "Missing"}, "P"); },
              iException::ProgrammerError, "Requested column name (Missing) does not exist in table");
}


TEST(ImportPdsTable, ConversionFailuresNameTheRowAndColumn) {
  // Loading succeeds because rows are held as raw text; numbers are converted only on export.
  ImportPdsTable t(fixture("badint.lbl"));
  std::string errors = errorsOf([&] { t.exportAsTable("Bad"); });
  size_t row = errors.find("**PROGRAMMER ERROR** Failed to convert data in row 1");
  size_t column = errors.find("**PROGRAMMER ERROR** Conversion failure of column LINE_COUNT");
  size_t cause = errors.find("abc");
  ASSERT_NE(row, std::string::npos) << errors;
  ASSERT_NE(column, std::string::npos) << errors;
  ASSERT_NE(cause, std::string::npos) << errors;
  // Each level catches the error below and throws its own, so the text runs from the row, counted
  // from 0, through the column to the cause.
  EXPECT_LT(row, column);
  EXPECT_LT(column, cause);
  EXPECT_EQ(row, 0u);

  // The same column read as text exports.
  EXPECT_TRUE(t.setType("LINE_COUNT", "CHARACTER"));
  EXPECT_EQ(packed(t.exportAsTable("Bad")[1][2]), "abc  ");
}


TEST(ImportPdsTable, LabelEdges) {
  TempDir dir;
  writeFile(dir.file("T.TAB"), "abc\r\n");

  std::string notable = dir.file("notable.lbl");
  // The TABLE object is checked before ^TABLE is looked up, so a label lacking both reports the
  // missing object.
  writeFile(notable, "PDS_VERSION_ID = PDS3\r\nOBJECT = IMAGE\r\nEND_OBJECT = IMAGE\r\nEND\r\n");
  expectError([&] { ImportPdsTable t(notable); }, iException::UserError,
              "File " + notable + " does not have the required TABLE object, probably not a "
              "valid PDS table label!");

  // A COLUMNS count that differs from the COLUMN objects is a line on standard output.
  writeFile(dir.file("count.lbl"), tableLabel({{"A", "CHARACTER", 1, 1}, {"B", "CHARACTER", 2, 1},
                                               {"C", "CHARACTER", 3, 1}}, 1, 4));
  // Capture has to start before construction, since the message is printed while the label loads.
  testing::internal::CaptureStdout();
  ImportPdsTable counted(dir.file("count.lbl"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Number of columns in the COLUMNS label keyword (4) does not match number of COLUMN "
            "objects found (3)\n");
  // Loading goes on after a count mismatch with the columns actually found.
  EXPECT_EQ(counted.getColumnNames().size(), 3u);

  // A type with no part between underscores is generic "" and exports as text.
  writeFile(dir.file("type.lbl"), tableLabel({{"U", "_", 1, 3}, {"E", "", 1, 2}}, 1, 2));
  ImportPdsTable typed(dir.file("type.lbl"));
  EXPECT_EQ(typed.getType("U"), "");
  EXPECT_EQ(typed.getType("E"), "");
  // Both columns start at byte 1, and overlapping is allowed: widths 3 and 2 cut "abc" and "ab"
  // from the same line.
  Table text = typed.exportAsTable("T");
  EXPECT_EQ(text[0][0].GetType(), TableField::Text);
  EXPECT_EQ(packed(text[0][0]), "abc");
  EXPECT_EQ(packed(text[0][1]), "ab");

  // Each case breaks one limit and keeps the other value valid, so either check alone must reject
  // the column.
  struct { std::string name; Column col; } bad[] = {
    {"start 0", {"ZERO", "CHARACTER", 0, 3}}, {"start -4", {"NEG", "CHARACTER", -4, 3}},
    {"no bytes", {"EMPTY", "CHARACTER", 1, 0}}};
  for (const auto &c : bad) {
    SCOPED_TRACE(c.name);
    writeFile(dir.file("bad.lbl"), tableLabel({c.col}, 1, 1));
    expectError([&] { ImportPdsTable t(dir.file("bad.lbl")); }, iException::UserError,
                "Column [" + c.col.name + "] has START_BYTE [" + std::to_string(c.col.start) +
                "] and BYTES [" + std::to_string(c.col.bytes) + "]; both must be at least 1");
  }
}
