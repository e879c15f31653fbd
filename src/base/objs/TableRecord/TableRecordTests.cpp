/*
 * Checks how a record built from fields packs, unpacks, swaps byte order and finds its fields.
 * Several tests start from ExampleRecord, whose expected bytes come from small encoders that do
 * not use Pack, so a layout error there cannot hide in the expectation. Pack and Unpack work in
 * host byte order and are compared with little-endian strings, so those expectations hold on a
 * little-endian host.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "TableField.h"
#include "TableRecord.h"

using namespace Orva;
using OrvaTest::expectError;

namespace {
  // Byte encoders written independently of the library: explicit shifts of
  // the IEEE bit patterns.
  std::string le32(uint32_t v) {
    // The lowest byte goes first: 7 becomes 07 00 00 00.
    std::string s;
    for (int i = 0; i < 4; i++) s += char((v >> (8 * i)) & 0xFF);
    return s;
  }
  std::string be32(uint32_t v) {
    // The shift runs down from 24 to 0, so the highest byte goes first: 7 becomes 00 00 00 07.
    std::string s;
    for (int i = 3; i >= 0; i--) s += char((v >> (8 * i)) & 0xFF);
    return s;
  }
  std::string le64(uint64_t v) {
    std::string s;
    for (int i = 0; i < 8; i++) s += char((v >> (8 * i)) & 0xFF);
    return s;
  }
  std::string be64(uint64_t v) {
    std::string s;
    for (int i = 7; i >= 0; i--) s += char((v >> (8 * i)) & 0xFF);
    return s;
  }

  /**
   * The record of the layout example: an Integer of size 1, a Double of size
   * 3 and a Text of size 8, holding 7, (1.5, -2, 0.25) and "abc".
   */
  struct ExampleRecord {
      ExampleRecord() {
        TableField i("Id", TableField::Integer, 1);
        TableField d("Vec", TableField::Double, 3);
        TableField t("Label", TableField::Text, 8);
        rec += i;
        rec += d;
        rec += t;
        // Values are set through the record because += stored copies; changing i, d or t now would
        // not reach it.
        rec[0] = 7;
        rec[1] = std::vector<double>({1.5, -2.0, 0.25});
        rec[2] = "abc";
      }

      // 1.5 = 0x3FF8000000000000, -2 = 0xC000000000000000, 0.25 = 0x3FD0000000000000.
      std::string expectedLittle() const {
        // The explicit length 8 keeps the NUL padding, which a string built from the bare literal
        // would lose.
        return le32(7) + le64(0x3FF8000000000000ULL) + le64(0xC000000000000000ULL) +
               le64(0x3FD0000000000000ULL) + std::string("abc\0\0\0\0\0", 8);
      }
      std::string expectedBig() const {
        // The text part is the same as in the little-endian form, since Swap reverses numbers
        // only.
        return be32(7) + be64(0x3FF8000000000000ULL) + be64(0xC000000000000000ULL) +
               be64(0x3FD0000000000000ULL) + std::string("abc\0\0\0\0\0", 8);
      }

      TableRecord rec;
  };
}

TEST(TableRecord, SizeAndPackedLayout) {
  ExampleRecord ex;
  TableRecord &rec = ex.rec;
  EXPECT_EQ(3, rec.FieldCount());
  // 4 for the Integer, 3 * 8 for the doubles and 8 for the text.
  EXPECT_EQ(36, rec.RecordSize());

  // The filler differs from the NUL padding, so a byte that Pack leaves unwritten shows up in the
  // comparison.
  std::vector<char> buf(36, 'Z');
  rec.Pack(buf.data());
  std::string packed(buf.begin(), buf.end());
  EXPECT_EQ(ex.expectedLittle(), packed);
  // The doubles start at byte 4 and the text at byte 28.
  EXPECT_EQ(le64(0x3FF8000000000000ULL), packed.substr(4, 8));
  EXPECT_EQ("abc", packed.substr(28, 3));
}

TEST(TableRecord, TextIsCutOrPaddedToItsSize) {
  ExampleRecord ex;
  TableRecord &rec = ex.rec;
  // The field keeps all ten characters; Pack writes the first eight.
  rec["label"] = "0123456789";
  std::vector<char> buf(36, 'Z');
  rec.Pack(buf.data());
  EXPECT_EQ("01234567", std::string(buf.begin() + 28, buf.end()));

  rec["label"] = "";
  // The buffer still holds the digits of the previous Pack, so the padding has to overwrite them.
  rec.Pack(buf.data());
  EXPECT_EQ(std::string(8, '\0'), std::string(buf.begin() + 28, buf.end()));
}

TEST(TableRecord, UnpackRestoresValuesAndFullText) {
  ExampleRecord ex;
  TableRecord &rec = ex.rec;
  std::string bytes = ex.expectedLittle();
  // The copy supplies the same layout. Its values are then changed, so the expected ones can only
  // come from Unpack.
  TableRecord other = rec;
  other[0] = 0;
  other[1] = std::vector<double>({0.0, 0.0, 0.0});
  other[2] = "zzzzzzzzzzzz";
  other.Unpack(bytes.data());
  EXPECT_EQ(7, int(other[0]));
  EXPECT_EQ(std::vector<double>({1.5, -2.0, 0.25}), std::vector<double>(other[1]));
  // The padding becomes part of the text: eight characters come back, not the three that were
  // assigned.
  EXPECT_EQ(std::string("abc\0\0\0\0\0", 8), std::string(other[2]));
}

TEST(TableRecord, SwapReversesEveryNumber) {
  ExampleRecord ex;
  TableRecord &rec = ex.rec;
  std::string bytes = ex.expectedLittle();
  // Swap takes only types and counts from the record; the numbers it reverses are those in the
  // buffer.
  rec.Swap(&bytes[0]);
  EXPECT_EQ(ex.expectedBig(), bytes);
  rec.Swap(&bytes[0]);
  EXPECT_EQ(ex.expectedLittle(), bytes);
}

TEST(TableRecord, SwapOfRealFieldsAndTextOnly) {
  TableRecord rec;
  TableField r("R", TableField::Real, 2);
  rec += r;
  // 1.0f = 0x3F800000, -3.5f = 0xC0600000.
  std::string bytes = le32(0x3F800000) + le32(0xC0600000);
  // Each 4-byte value is reversed on its own, so the two values keep their order.
  rec.Swap(&bytes[0]);
  EXPECT_EQ(be32(0x3F800000) + be32(0xC0600000), bytes);

  TableRecord text;
  TableField a("A", TableField::Text, 3);
  TableField b("B", TableField::Text, 2);
  text += a;
  text += b;
  std::string t = "abcde";
  text.Swap(&t[0]);
  EXPECT_EQ("abcde", t);
}

TEST(TableRecord, FieldsByName) {
  ExampleRecord ex;
  TableRecord &rec = ex.rec;
  // Names compare ignoring case, whole.
  EXPECT_EQ("Id", rec["ID"].Name());
  EXPECT_EQ("Vec", rec["vec"].Name());
  // The space counts, so this does not match "Id".
  expectError([&] { rec["I d"]; }, iException::ProgrammerError,
              "Field [I d] does not exist in record");
  expectError([&] { rec["Ve"]; }, iException::ProgrammerError,
              "Field [Ve] does not exist in record");
}

TEST(TableRecord, FirstFieldOfANameWins) {
  TableRecord rec;
  // Both names are equal once upper-cased. Appending accepts the duplicate, and the lookup returns
  // the first match from the front.
  TableField a("ET", TableField::Integer);
  TableField b("et", TableField::Double);
  rec += a;
  rec += b;
  EXPECT_EQ(TableField::Integer, rec["et"].GetType());
}

TEST(TableRecord, FieldPositionsOutsideTheRecordAreErrors) {
  ExampleRecord ex;
  TableRecord &rec = ex.rec;
  // Three fields make 0 to 2 the valid positions, so 3 is the first one past the end.
  expectError([&] { rec[3]; }, iException::ProgrammerError,
              "Array subscript [3] is out of array bounds");
  expectError([&] { rec[-1]; }, iException::ProgrammerError,
              "Array subscript [-1] is out of array bounds");
}

TEST(TableRecord, AppendCopiesTheField) {
  TableRecord rec;
  TableField f("F", TableField::Integer);
  f = 5;
  rec += f;
  f = 6;
  EXPECT_EQ(5, int(rec[0]));
  // A record without fields sums to 0 bytes.
  EXPECT_EQ(0, TableRecord().RecordSize());
}
