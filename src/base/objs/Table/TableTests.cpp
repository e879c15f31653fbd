/*
 * Exercises Table through its public interface and checks it against bytes and label text that the
 * tests build or decode themselves, so an error made the same way in reading and writing still
 * shows. Most tests follow one of two paths: a hand-written label and data go through
 * writeTableFile() into a Table, or a Table is filled, written, and its raw file compared.
 * Failures are run inside lambdas, and the collected messages are compared one line at a time,
 * outermost first. Files are created in temporary directories local to each test or case, so the
 * tests share no state.
 */
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Cube.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

using namespace Orva;
using OrvaTest::errorsOf;
using OrvaTest::expectError;

namespace {
  // Byte encoders of the tests' own: explicit shifts of IEEE bit patterns
  // (the patterns come from Python's struct module).
  std::string enc32(uint32_t v, bool big) {
    std::string s;
    // Byte i takes the bits from 8 * (3 - i) when big and from 8 * i otherwise. The value 7
    // becomes 00 00 00 07 when big and 07 00 00 00 when not.
    for (int i = 0; i < 4; i++) s += char((v >> (8 * (big ? 3 - i : i))) & 0xFF);
    return s;
  }
  // The eight-byte twin of enc32(). It takes the bit pattern of a double, not the double, so the
  // expected bytes do not depend on how the host stores one.
  std::string enc64(uint64_t v, bool big) {
    std::string s;
    for (int i = 0; i < 8; i++) s += char((v >> (8 * (big ? 7 - i : i))) & 0xFF);
    return s;
  }
  // Decodes little-endian only, whatever the host. The caller must make sure that four bytes exist
  // at the offset, as the index is not checked.
  uint32_t dec32(std::string const &s, size_t at) {
    uint32_t v = 0;
    // Starts at the last byte, the most significant one, and shifts it up as the others follow.
    // Without the unsigned cast a byte such as FE could be sign-extended and its ones would cover
    // the bytes already gathered.
    for (int i = 3; i >= 0; i--) v = (v << 8) | (unsigned char) s[at + i];
    return v;
  }
  uint64_t dec64(std::string const &s, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; i--) v = (v << 8) | (unsigned char) s[at + i];
    return v;
  }

  // Gives one entry per message, in the order of the text. A final line end adds no empty entry
  // and an empty text gives no entries, so the size can be compared with the number of messages
  // expected.
  std::vector<std::string> errorLines(std::string const &errors) {
    std::vector<std::string> lines;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  //! The record layout Id (Integer 1), Vec (Double 2).
  TableRecord intDoubleRecord() {
    // A packed record takes 4 + 2 * 8 = 20 bytes, with Id at offset 0 and the two doubles at 4 and
    // 12. Many of the sizes and offsets expected below rest on this, so a change of layout here
    // changes them too.
    TableRecord rec;
    TableField id("Id", TableField::Integer, 1);
    TableField vec("Vec", TableField::Double, 2);
    rec += id;
    rec += vec;
    return rec;
  }

  /**
   * Writes a table file by hand: a label of the given object text padded with
   * zeros to 1024 bytes, then data at StartByte 1025.
   */
  std::string writeTableFile(OrvaTest::TempDir const &dir, std::string const &objectText,
                             std::string const &data) {
    // The name is fixed, so a second call with the same directory replaces the first file. A test
    // that calls this twice has to finish with the first table before the second call.
    std::string file = dir.file("table.tbl");
    std::string label = objectText + "End\n";
    // The object text has to stay short: the padding is an unsigned subtraction, which would wrap
    // to a huge count for a label above 1024 bytes, and this check does not stop the function.
    EXPECT_LT(label.size(), 1024u);
    // StartByte counts from 1, so data placed at offset 1024 is at StartByte 1025, the value the
    // callers write in their object text.
    std::string content = label + std::string(1024 - label.size(), '\0') + data;
    OrvaTest::writeFile(file, content);
    return file;
  }

  // The size is a signed int and is written as it comes, which lets a test declare a column with a
  // size such as -5.
  std::string fieldText(std::string const &name, std::string const &type, int size) {
    return "  Group = Field\n    Name = " + name + "\n    Type = " + type + "\n    Size = " +
           std::to_string(size) + "\n  End_Group\n";
  }

  //! Names of the object's keywords, in order.
  std::vector<std::string> keywordNames(PvlObject const &obj) {
    std::vector<std::string> names;
    for (int i = 0; i < obj.Keywords(); i++) names.push_back(obj[i].Name());
    return names;
  }
}

TEST(Table, NewTableFromARecord) {
  TableRecord rec = intDoubleRecord();
  Table t("Camera", rec);
  EXPECT_EQ("Camera", t.Name());
  EXPECT_EQ("Table", t.Type());
  EXPECT_EQ(0, t.RecordCount());
  EXPECT_EQ(2, t.FieldCount());
  EXPECT_EQ(20, t.RecordSize());
  EXPECT_EQ(Table::None, t.GetAssociation());

  // The label object is already complete before any write: the keywords stand in their final
  // order, with ByteOrder still at its placeholder NULL. Writing turns that into Lsb.
  PvlObject const &obj = t.Label();
  EXPECT_EQ("Table", obj.Name());
  EXPECT_EQ(std::vector<std::string>({"Name", "StartByte", "Bytes", "Records", "ByteOrder"}),
            keywordNames(obj));
  EXPECT_EQ("0", std::string(obj["Records"][0]));
  EXPECT_EQ("NULL", std::string(obj["ByteOrder"][0]));
  ASSERT_EQ(2, obj.Groups());
  EXPECT_EQ("Field", obj.Group(0).Name());
  EXPECT_EQ("Id", std::string(obj.Group(0)["Name"][0]));
  EXPECT_EQ("Integer", std::string(obj.Group(0)["Type"][0]));
  EXPECT_EQ("1", std::string(obj.Group(0)["Size"][0]));
  EXPECT_EQ("Vec", std::string(obj.Group(1)["Name"][0]));
  EXPECT_EQ("Double", std::string(obj.Group(1)["Type"][0]));
  EXPECT_EQ("2", std::string(obj.Group(1)["Size"][0]));
}

TEST(Table, WrittenTableIsReadByAnIndependentReader) {
  OrvaTest::TempDir dir;
  TableRecord rec = intDoubleRecord();
  Table t("Camera", rec);
  struct Row {
    int id;
    double a, b;
  };
  // The values cover a negative and the largest int, a double with a large exponent, and negative
  // zero. Since -0.0 == 0.0, only the comparison of bit patterns below can tell whether the sign
  // was kept.
  std::vector<Row> rows = {{1, 0.5, -1.0}, {-2, 2.0, 3.0}, {2147483647, 1e300, -0.0}};
  // One record is refilled for each row. This works because += stores the packed bytes of the
  // moment, so later changes to rec do not reach rows already added.
  for (Row const &r : rows) {
    rec["Id"] = r.id;
    rec["Vec"] = std::vector<double>({r.a, r.b});
    t += rec;
  }
  std::string file = dir.file("camera.tbl");
  t.Write(file);
  EXPECT_EQ(3, t.RecordCount());

  std::string raw = OrvaTest::readFile(file);
  // The line end right after End keeps this from stopping at End_Object or End_Group. The match is
  // five characters long, hence end + 5 to keep the whole End line in the label.
  std::string::size_type end = raw.find("\nEnd\n");
  ASSERT_NE(std::string::npos, end);
  std::string label = raw.substr(0, end + 5);
  Pvl pvl;
  std::istringstream in(label);
  in >> pvl;
  PvlObject &obj = pvl.FindObject("Table");
  EXPECT_EQ(std::vector<std::string>({"Name", "StartByte", "Bytes", "Records", "ByteOrder"}),
            keywordNames(obj));
  EXPECT_EQ("3", std::string(obj["Records"][0]));
  EXPECT_EQ("60", std::string(obj["Bytes"][0]));
  EXPECT_EQ("Lsb", std::string(obj["ByteOrder"][0]));
  EXPECT_EQ(2, obj.Groups());

  long long start = std::stoll(std::string(obj["StartByte"][0])) - 1;
  // Three records of 20 bytes must end exactly at the end of the file. It is an assertion because
  // the loop below indexes raw without checking bounds.
  ASSERT_EQ((size_t) start + 60, raw.size());
  // Records back to back, little-endian: int32 then two doubles.
  std::vector<uint32_t> ids = {1, (uint32_t) -2, 2147483647u};
  // Two patterns per row, in row order, so row r uses the entries 2 * r and 2 * r + 1.
  std::vector<uint64_t> doubles = {0x3fe0000000000000ULL, 0xbff0000000000000ULL,
                                   0x4000000000000000ULL, 0x4008000000000000ULL,
                                   0x7e37e43c8800759cULL, 0x8000000000000000ULL};
  for (int r = 0; r < 3; r++) {
    size_t at = start + 20 * r;
    EXPECT_EQ(ids[r], dec32(raw, at)) << r;
    EXPECT_EQ(doubles[2 * r], dec64(raw, at + 4)) << r;
    EXPECT_EQ(doubles[2 * r + 1], dec64(raw, at + 12)) << r;
  }

  // And it reads back by name.
  Table back("camera", file);
  // The table was stored as Camera and asked for as camera, so a table is found whatever the case
  // of its name. The lookup of vec below shows the same for columns.
  ASSERT_EQ(3, back.RecordCount());
  ASSERT_EQ(2, back.FieldCount());
  for (int r = 0; r < 3; r++) {
    EXPECT_EQ(rows[r].id, int(back[r]["Id"]));
    EXPECT_EQ(std::vector<double>({rows[r].a, rows[r].b}), std::vector<double>(back[r]["vec"]));
  }
}

TEST(Table, ByteOrderDecidesSwapping) {
  struct Case {
    std::string byteOrder;
    bool big;
  };
  // Only Msb, in any mix of case, asks for swapping. Every other value here, the placeholder NULL
  // and an unknown word included, is read as little-endian.
  std::vector<Case> cases = {
    {"Msb", true}, {"msb", true}, {"MSB", true},
    {"Lsb", false}, {"NULL", false}, {"lsb", false}, {"Other", false},
  };
  // The data is encoded in the order the case expects, so a wrong decision shows in the values:
  // the integer 1 read without its swap would come out as 16777216.
  for (Case const &c : cases) {
    SCOPED_TRACE(c.byteOrder);
    OrvaTest::TempDir dir;
    // Records: Integer 1, Real 1, Double 1, Text 4 = 20 bytes each.
    // 1.5f = 3fc00000, -0.75f = bf400000, -2.5 = c004000000000000, 0.1 = 3fb999999999999a.
    std::string data = enc32(1, c.big) + enc32(0x3fc00000, c.big) +
                       enc64(0xc004000000000000ULL, c.big) + std::string("ab\0\0", 4) +
                       enc32((uint32_t) -300, c.big) + enc32(0xbf400000, c.big) +
                       enc64(0x3fb999999999999aULL, c.big) + "wxyz";
    ASSERT_EQ(40u, data.size());
    std::string file = writeTableFile(dir,
        "Object = Table\n  Name = T\n  StartByte = 1025\n  Bytes = 40\n  Records = 2\n"
        "  ByteOrder = " + c.byteOrder + "\n" + fieldText("I", "Integer", 1) +
        fieldText("R", "Real", 1) + fieldText("D", "Double", 1) + fieldText("S", "Text", 4) +
        "End_Object\n", data);
    Table t("T", file);
    ASSERT_EQ(2, t.RecordCount());
    EXPECT_EQ(20, t.RecordSize());
    EXPECT_EQ(1, int(t[0]["I"]));
    EXPECT_EQ(1.5f, float(t[0]["R"]));
    EXPECT_EQ(-2.5, double(t[0]["D"]));
    // Text is the same in both byte orders and must not be swapped. The explicit length matters,
    // since a plain literal would end at the first NUL and compare two characters instead of four.
    EXPECT_EQ(std::string("ab\0\0", 4), std::string(t[0]["S"]));
    EXPECT_EQ(-300, int(t[1]["I"]));
    EXPECT_EQ(-0.75f, float(t[1]["R"]));
    EXPECT_EQ(0.1, double(t[1]["D"]));
    EXPECT_EQ("wxyz", std::string(t[1]["S"]));
  }
}

TEST(Table, SwappedTableIsWrittenLittleEndian) {
  OrvaTest::TempDir dir;
  std::string data = enc32(7, true) + enc64(0x4008000000000000ULL, true) +
                     enc64(0xbff0000000000000ULL, true);
  std::string file = writeTableFile(dir,
      "Object = Table\n  Name = T\n  StartByte = 1025\n  Bytes = 20\n  Records = 1\n"
      "  ByteOrder = MSB\n" + fieldText("Id", "Integer", 1) + fieldText("Vec", "Double", 2) +
      "End_Object\n", data);
  Table t("T", file);
  std::string out = dir.file("out.tbl");
  t.Write(out);
  std::string raw = OrvaTest::readFile(out);
  ASSERT_GE(raw.size(), 20u);
  // The data is the end of the file, so taking the last 20 bytes avoids having to know how long
  // the written label is.
  EXPECT_EQ(enc32(7, false) + enc64(0x4008000000000000ULL, false) +
            enc64(0xbff0000000000000ULL, false),
            raw.substr(raw.size() - 20));
  Table back("T", out);
  // The label has to change along with the data. If it still said MSB, the next read would swap
  // the bytes once more and turn 7 into 117440512.
  EXPECT_EQ("Lsb", std::string(back.Label()["ByteOrder"][0]));
  EXPECT_EQ(7, int(back[0]["Id"]));
}

TEST(Table, ShortDataFailsOnTheRecordThatDoesNotFit) {
  OrvaTest::TempDir dir;
  // 59 bytes hold two whole records and 19 bytes of the third. The message below counts records
  // from 1, so it names record 3, whose index would be 2.
  std::string data(3 * 20 - 1, '\0');
  std::string file = writeTableFile(dir,
      "Object = Table\n  Name = T\n  StartByte = 1025\n  Bytes = 60\n  Records = 3\n"
      "  ByteOrder = Lsb\n" + fieldText("Id", "Integer", 1) + fieldText("Vec", "Double", 2) +
      "End_Object\n", data);
  std::vector<std::string> lines = errorLines(errorsOf([&] { Table t("T", file); }));
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("**I/O ERROR** Unable to open Table [T] in file [" + file + "]", lines[0]);
  EXPECT_EQ("**I/O ERROR** Unable to read Table [T]", lines[1]);
  EXPECT_EQ("**I/O ERROR** Error reading record [3] from Table [T]", lines[2]);
}

TEST(Table, CraftedLabelsDoNotAllocateBeyondTheFile) {
  struct Case {
    std::string records;
    std::string fields;
    std::string message;
  };
  // Each file holds 24 bytes of data. With records of 4 bytes six fit, so the seventh is the one
  // reported. A Double column of size 100000000 takes 800000000 bytes. With Records at 0 no record
  // is read that could fail, so the record size needs a check of its own. The two Text columns add
  // up to 4294967294 bytes, more than an int can hold, and must still end in an ordinary read
  // error.
  std::vector<Case> cases = {
    // Two thousand million records in a file of a few.
    {"2000000000", fieldText("Id", "Integer", 1), "Error reading record [7] from Table [T]"},
    // One record of 800 MB.
    {"1", fieldText("Big", "Double", 100000000), "Error reading record [1] from Table [T]"},
    // No records, but columns of 800 MB.
    {"0", fieldText("Big", "Double", 100000000),
     "Table [T] declares records of [800000000] bytes, more than its file holds"},
    {"1", fieldText("Neg", "Double", -5), "Field [Neg] has invalid size [-5]"},
    {"1", fieldText("Huge", "Text", 2147483647) + fieldText("More", "Text", 2147483647),
     "Error reading record [1] from Table [T]"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.records + " " + c.message);
    OrvaTest::TempDir dir;
    std::string file = writeTableFile(dir,
        "Object = Table\n  Name = T\n  StartByte = 1025\n  Bytes = 24\n  Records = " +
        c.records + "\n  ByteOrder = Lsb\n" + c.fields + "End_Object\n", std::string(24, 'x'));
    std::vector<std::string> lines = errorLines(errorsOf([&] { Table t("T", file); }));
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("**I/O ERROR** Unable to read Table [T]", lines[1]);
    // Only the message is searched for, so the kind of error in front of it may differ from case
    // to case.
    EXPECT_NE(std::string::npos, lines[2].find(c.message)) << lines[2];
  }
}

TEST(Table, TableWithoutRecordsInAnEmptyDetachedFile) {
  OrvaTest::TempDir dir;
  // StartByte 1 lies just past the end of a file of no bytes, and that has to be accepted when
  // there is nothing to read.
  OrvaTest::writeFile(dir.file("x.Table.T"), "");
  OrvaTest::writeFile(dir.file("x.lbl"),
      "Object = Table\n  Name = T\n  StartByte = 1\n  Bytes = 0\n  Records = 0\n"
      "  ByteOrder = Lsb\n  ^Table = x.Table.T\n" + fieldText("Id", "Integer", 1) +
      fieldText("Name", "Text", 64) + "End_Object\nEnd\n");
  Table t("T", dir.file("x.lbl"));
  EXPECT_EQ(0, t.RecordCount());
  EXPECT_EQ(2, t.FieldCount());
  // 4 bytes for Id and 64 for Name. The record size is larger than the empty data file, yet the
  // table opens, so a limit on the record size cannot simply be the length of that file.
  EXPECT_EQ(68, t.RecordSize());
}

TEST(Table, MissingKeywordsAreLookupErrors) {
  OrvaTest::TempDir dir;
  std::string noRecords = writeTableFile(dir,
      "Object = Table\n  Name = T\n  StartByte = 1025\n  Bytes = 0\n  ByteOrder = Lsb\n"
      "End_Object\n", "");
  std::vector<std::string> lines = errorLines(errorsOf([&] { Table t("T", noRecords); }));
  ASSERT_EQ(3u, lines.size());
  // The file name at the end of the message is cut off. If it is not there, find() gives npos and
  // the whole line is compared.
  EXPECT_EQ("**PVL ERROR** Keyword [Records] does not exist in [Object = Table]",
            lines[2].substr(0, lines[2].find(" in file")));

  std::string noOrder = writeTableFile(dir,
      "Object = Table\n  Name = T\n  StartByte = 1025\n  Bytes = 0\n  Records = 0\n"
      "End_Object\n", "");
  lines = errorLines(errorsOf([&] { Table t("T", noOrder); }));
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("**PVL ERROR** Keyword [ByteOrder] does not exist in [Object = Table]",
            lines[2].substr(0, lines[2].find(" in file")));

  // A table made from a name alone and never read has no Records to write.
  Table empty("E");
  std::string out = dir.file("e.tbl");
  lines = errorLines(errorsOf([&] { empty.Write(out); }));
  // Writing reports two lines where reading reports three: the lookup error comes directly under
  // the line that names the file.
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("**I/O ERROR** Unable to create Table file [" + out + "]", lines[0]);
  EXPECT_EQ("**PVL ERROR** Keyword [Records] does not exist in [Object = Table]", lines[1]);

  // A bad Field group fails as the field says.
  std::string badType = writeTableFile(dir,
      "Object = Table\n  Name = T\n  StartByte = 1025\n  Bytes = 0\n  Records = 0\n"
      "  ByteOrder = Lsb\n" + fieldText("Id", "integer", 1) + "End_Object\n", "");
  lines = errorLines(errorsOf([&] { Table t("T", badType); }));
  ASSERT_EQ(3u, lines.size());
  // Type names are matched by case, unlike ByteOrder, Association and the names of tables and
  // columns. The group is checked even though the table has no records.
  EXPECT_EQ("**PROGRAMMER ERROR** Field [Id] has invalid type", lines[2]);
}

TEST(Table, AssociationIsReadAndWrittenAtTheEnd) {
  OrvaTest::TempDir dir;
  std::string file = writeTableFile(dir,
      "Object = Table\n  Name = T\n  StartByte = 1025\n  Bytes = 4\n  Records = 1\n"
      "  ByteOrder = Lsb\n  Association = lines\n  Extra = 5\n" + fieldText("Id", "Integer", 1) +
      "  Group = Notes\n    Note = kept\n  End_Group\nEnd_Object\n", enc32(9, false));
  Table t("T", file);
  EXPECT_EQ(Table::Lines, t.GetAssociation());
  // The Notes group must not be taken for a column; only groups named Field are.
  EXPECT_EQ(1, t.FieldCount());

  std::string out = dir.file("out.tbl");
  t.Write(out);
  Pvl pvl(out);
  PvlObject &obj = pvl.FindObject("Table");
  // Association stood before Extra in the file that was read and is now last, because writing puts
  // it anew at the end. Its value also comes out as Lines, although it was read as lines.
  EXPECT_EQ(std::vector<std::string>({"Name", "StartByte", "Bytes", "Records", "ByteOrder",
                                      "Extra", "Association"}),
            keywordNames(obj));
  EXPECT_EQ("Lines", std::string(obj["Association"][0]));
  // Groups other than Field stay with the object.
  EXPECT_TRUE(obj.HasGroup("Notes"));

  struct Case {
    Table::Association assoc;
    std::string written;
  };
  // None is written as no keyword at all. It comes last on purpose of the check: the same table
  // has just been written with Bands, so an old Association left in its label would show here.
  std::vector<Case> cases = {
    {Table::Samples, "Samples"}, {Table::Bands, "Bands"}, {Table::None, "<absent>"},
  };
  for (Case const &c : cases) {
    t.AssociateWith(c.assoc);
    t.Write(out);
    Pvl again(out);
    PvlObject &o = again.FindObject("Table");
    EXPECT_EQ(c.written, o.HasKeyword("Association") ? std::string(o["Association"][0])
                                                     : std::string("<absent>"));
    Table back("T", out);
    EXPECT_EQ(c.assoc, back.GetAssociation());
  }

  // An unknown value leaves the association as it was.
  std::string odd = writeTableFile(dir,
      "Object = Table\n  Name = T\n  StartByte = 1025\n  Bytes = 0\n  Records = 0\n"
      "  ByteOrder = Lsb\n  Association = Pixels\nEnd_Object\n", "");
  Table u("T", odd);
  EXPECT_EQ(Table::None, u.GetAssociation());
}

TEST(Table, RecordOperations) {
  TableRecord rec;
  TableField id("Id", TableField::Integer);
  TableField name("Name", TableField::Text, 6);
  rec += id;
  rec += name;
  Table t("T", rec);
  // The Id values become 0, 10, 20, 30 and 40, so each tells which record it came from.
  for (int i = 0; i < 5; i++) {
    rec["Id"] = i * 10;
    rec["Name"] = "r" + std::to_string(i);
    t += rec;
  }
  ASSERT_EQ(5, t.RecordCount());

  // Two successive lookups return the same working record, holding the second.
  TableRecord &first = t[1];
  TableRecord &second = t[3];
  EXPECT_EQ(&first, &second);
  // The second lookup has overwritten what the first returned: first now reads 30, not 10. Code
  // that needs two records at once has to copy the values of one before it looks up the other.
  EXPECT_EQ(30, int(first["Id"]));
  // A Text column holds its full size, trailing NULs included.
  EXPECT_EQ(std::string("r3\0\0\0\0", 6), std::string(second["Name"]));

  rec["Id"] = 99;
  rec["Name"] = "upd";
  t.Update(rec, 2);
  EXPECT_EQ(99, int(t[2]["Id"]));

  // Later records move down by one. The Id values 0, 10, 99, 30, 40 become 10, 99, 30, 40, so an
  // index kept from before a deletion points to another record.
  t.Delete(0);
  ASSERT_EQ(4, t.RecordCount());
  EXPECT_EQ(10, int(t[0]["Id"]));
  EXPECT_EQ(99, int(t[1]["Id"]));

  // Assigning a table of two records to one of four leaves two, equal to the source's.
  Table two("Two", rec);
  rec["Id"] = -1;
  two += rec;
  rec["Id"] = -2;
  two += rec;
  // Assignment replaces everything, the name included, and the four records held before must give
  // way to the two of the source.
  t = two;
  ASSERT_EQ(2, t.RecordCount());
  EXPECT_EQ("Two", t.Name());
  EXPECT_EQ(-1, int(t[0]["Id"]));
  EXPECT_EQ(-2, int(t[1]["Id"]));

  // Copies own their records.
  Table copy(two);
  rec["Id"] = 123;
  // The records are held through raw pointers, so a copy needs buffers of its own. With shared
  // ones this update would also change two, and both destructors would free the same memory.
  copy.Update(rec, 0);
  EXPECT_EQ(-1, int(two[0]["Id"]));
  EXPECT_EQ(123, int(copy[0]["Id"]));

  t.Clear();
  EXPECT_EQ(0, t.RecordCount());
  // Clearing drops the records but keeps the columns, so the table can be filled again with
  // records of the same layout.
  EXPECT_EQ(2, t.FieldCount());
}

TEST(Table, BadIndexesAndRecordsAreRefused) {
  TableRecord rec = intDoubleRecord();
  Table t("T", rec);
  t += rec;
  // With one record held, 0 is the only valid index, and 1 is the first one past the end.
  expectError([&] { t[1]; }, iException::ProgrammerError,
              "Array subscript [1] is out of array bounds for Table [T]");
  expectError([&] { t.Delete(-1); }, iException::ProgrammerError,
              "Array subscript [-1] is out of array bounds for Table [T]");
  // An update replaces an existing record and does not extend the table.
  expectError([&] { t.Update(rec, 5); }, iException::ProgrammerError,
              "Array subscript [5] is out of array bounds for Table [T]");

  // A record of another layout would overrun the table's record buffers.
  TableRecord other;
  TableField big("Big", TableField::Text, 100);
  other += big;
  expectError([&] { t += other; }, iException::ProgrammerError,
              "Record of [100] bytes does not fit Table [T] whose records are [20] bytes");
  expectError([&] { t.Update(other, 0); }, iException::ProgrammerError,
              "Record of [100] bytes does not fit Table [T] whose records are [20] bytes");
  // The refused append must leave the table as it was, with no extra record counted.
  EXPECT_EQ(1, t.RecordCount());
}

TEST(Table, StoredInACubeFileAndReadWithItsLabel) {
  // A cube-like file: 512 bytes of label space and 100 of pixels, the table after them.
  OrvaTest::TempDir dir;
  std::string file = dir.file("c.cub");
  OrvaTest::writeFile(file, std::string(612, 'P'));
  Pvl label;
  label.AddObject(PvlObject("OrvaCube"));

  TableRecord rec = intDoubleRecord();
  Table t("Sun", rec);
  rec["Id"] = 5;
  rec["Vec"] = std::vector<double>({2.0, 3.0});
  t += rec;
  t.AssociateWith(Table::Bands);
  {
    // Opening for both input and output keeps the 612 bytes in place, where output alone would
    // truncate the file. The block ends the stream's life, so its buffer is flushed before the
    // file is read back below.
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    // The table goes where the stream stands. At offset 612 that gives StartByte 613.
    stream.seekp(0, std::ios::end);
    t.Write(label, stream);
  }
  ASSERT_EQ(2, label.Objects());
  PvlObject &obj = label.Object(1);
  EXPECT_EQ("613", std::string(obj["StartByte"][0]));
  EXPECT_EQ("20", std::string(obj["Bytes"][0]));
  EXPECT_EQ("1", std::string(obj["Records"][0]));
  EXPECT_EQ("Bands", std::string(obj["Association"][0]));

  std::string raw = OrvaTest::readFile(file);
  // 612 bytes from before plus 20 of data: this form of Write() adds the table's object to the Pvl
  // it is given and puts no label text into the file.
  ASSERT_EQ(632u, raw.size());
  EXPECT_EQ(enc32(5, false) + enc64(0x4000000000000000ULL, false) +
            enc64(0x4008000000000000ULL, false), raw.substr(612));

  // The file has no label to read, so the columns, the record count and the position come from the
  // Pvl passed in.
  Table back("SUN", file, label);
  ASSERT_EQ(1, back.RecordCount());
  EXPECT_EQ(5, int(back[0]["Id"]));
  EXPECT_EQ(Table::Bands, back.GetAssociation());
}

TEST(Table, LabelTextOfATableFileIsExact) {
  OrvaTest::TempDir dir;
  TableRecord rec = intDoubleRecord();
  Table t("Camera", rec);
  for (int i = 0; i < 3; i++) t += rec;
  std::string file = dir.file("camera.tbl");
  t.Write(file);

  auto labelText = [](std::string const &startByte, std::string const &bytes) {
    return "Object = Table\n"
           "  Name      = Camera\n"
           "  StartByte = " + startByte + "\n"
           "  Bytes     = " + bytes + "\n"
           "  Records   = 3\n"
           "  ByteOrder = Lsb\n"
           "\n"
           "  Group = Field\n"
           "    Name = Id\n"
           "    Type = Integer\n"
           "    Size = 1\n"
           "  End_Group\n"
           "\n"
           "  Group = Field\n"
           "    Name = Vec\n"
           "    Type = Double\n"
           "    Size = 2\n"
           "  End_Group\n"
           "End_Object\n"
           "End\n";
  };
  // The data starts 66 bytes after the label as formatted before StartByte
  // and Bytes took their values.
  long long startByte = (long long) labelText("0", "0").size() + 66;
  // With one digit for each value the label has 267 characters, so StartByte is 333. The real
  // values add three characters, giving 270, and leave 332 - 270 = 62 bytes of NUL padding before
  // the data.
  std::string expected = labelText(std::to_string(startByte), "60");
  std::string raw = OrvaTest::readFile(file);
  ASSERT_EQ((size_t) startByte - 1 + 60, raw.size());
  EXPECT_EQ(expected, raw.substr(0, expected.size()));
  EXPECT_EQ(std::string(startByte - 1 - expected.size(), '\0'),
            raw.substr(expected.size(), startByte - 1 - expected.size()));
  // The record was never given values, so its 60 bytes are expected to be zero.
  EXPECT_EQ(std::string(60, '\0'), raw.substr(startByte - 1));
}

TEST(Table, DetachedCubeTableIsFoundBesideItsLabel) {
  OrvaTest::TempDir dir;
  std::string base = dir.file("det");
  {
    Cube cube;
    cube.setDimensions(2, 2, 1);
    cube.setLabelsAttached(false);
    cube.create(base);
    TableRecord rec = intDoubleRecord();
    Table t("Camera", rec);
    rec["Id"] = 42;
    rec["Vec"] = std::vector<double>({-1.0, 0.5});
    t += rec;
    cube.write(t);
    cube.close();
  }
  std::string blobFile = dir.file("det.Table.Camera");
  std::string raw = OrvaTest::readFile(blobFile);
  // The detached file holds nothing but the 20 bytes of the record, which is why StartByte is 1
  // below.
  EXPECT_EQ(enc32(42, false) + enc64(0xbff0000000000000ULL, false) +
            enc64(0x3fe0000000000000ULL, false), raw);
  Pvl label(dir.file("det.lbl"));
  // The pointer is a bare file name without its directory, so a reader has to look for it beside
  // the label.
  EXPECT_EQ("det.Table.Camera", std::string(label.FindObject("Table")["^Table"][0]));
  EXPECT_EQ("1", std::string(label.FindObject("Table")["StartByte"][0]));

  // Read from another working directory, through the cube and through the label file.
  OrvaTest::TempDir elsewhere;
  // From here on the bare name does not lead to the file from the working directory. The reads
  // below succeed only if the name is resolved against the label's directory.
  OrvaTest::WorkingDirectory cwd(elsewhere.path());
  Cube cube;
  cube.open(dir.file("det.lbl"), "r");
  Table viaCube("Camera");
  cube.read(viaCube);
  ASSERT_EQ(1, viaCube.RecordCount());
  EXPECT_EQ(42, int(viaCube[0]["Id"]));
  Table viaFile("Camera", dir.file("det.lbl"));
  EXPECT_EQ(std::vector<double>({-1.0, 0.5}), std::vector<double>(viaFile[0]["Vec"]));
}

TEST(Table, NamesALabelDoesNotGiveBackAreRefused) {
  // An empty name reads back as Null and a line end is lost: such a table or
  // field could not be found again by its name, so neither is written.
  struct Case { std::string table, field, refused; };
  // An empty refused text means that the write must succeed. Those cases use the word Null and
  // names with outer blanks, which a label has to keep apart from a missing value and from plain
  // spacing.
  std::vector<Case> const cases = {
    {"", "T", "**USER ERROR** Unable to write Table []: it is empty"},
    {"a\nb", "T", "**USER ERROR** Unable to write Table [a\nb]: it holds a line end"},
    {"Tab", "", "**USER ERROR** Unable to write Field []: it is empty"},
    {"Tab", "x\r", "**USER ERROR** Unable to write Field [x\r]: it holds a line end"},
    {"Null", " lead", ""},
    {"trail ", "Null", ""},
  };
  OrvaTest::TempDir dir;
  for (Case const &c : cases) {
    SCOPED_TRACE("[" + c.table + "] [" + c.field + "]");
    TableField text(c.field, TableField::Text, 3);
    TableRecord rec;
    rec += text;
    Table t(c.table, rec);
    // The column is addressed by index because its name may be empty here. The trailing blank
    // fills the third byte and has to survive the reading.
    rec[0] = std::string("ab ");
    t += rec;
    std::string const file = dir.file("t.tbl");
    // A file left by an earlier case would make the check that a refused write creates nothing
    // fail, so it is removed first.
    std::remove(file.c_str());
    std::string errors = errorsOf([&] { t.Write(file); });
    std::string const cube = dir.file("c.cub");
    OrvaTest::writeFile(cube, std::string(100, 'P'));
    Pvl label;
    label.AddObject(PvlObject("OrvaCube"));
    std::string cubeErrors = errorsOf([&] {
      std::fstream stream(cube, std::ios::in | std::ios::out | std::ios::binary);
      stream.seekp(0, std::ios::end);
      t.Write(label, stream);
    });
    if (!c.refused.empty()) {
      EXPECT_NE(errors.find(c.refused + ", which a label does not give back"), std::string::npos)
          << errors;
      EXPECT_NE(cubeErrors.find(c.refused), std::string::npos) << cubeErrors;
      EXPECT_FALSE(std::ifstream(file).good());
      // The refusal has to come before anything is touched: the label still holds just its first
      // object, and the cube file keeps its 100 bytes.
      EXPECT_EQ(1, label.Objects());
      EXPECT_EQ(100u, OrvaTest::readFile(cube).size());
      continue;
    }
    ASSERT_EQ("", errors);
    ASSERT_EQ("", cubeErrors);
    // Reads the table back both ways, through the label inside its own file and through the Pvl
    // that went with the cube file.
    for (Table back : {Table(c.table, file), Table(c.table, cube, label)}) {
      ASSERT_EQ(1, back.RecordCount());
      EXPECT_EQ(c.field, back[0][0].Name());
      EXPECT_EQ("ab ", std::string(back[0][0]));
    }
  }
}
