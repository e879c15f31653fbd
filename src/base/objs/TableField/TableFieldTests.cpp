/*
 * Checks a TableField from construction, by arguments or from a label group, through typed reads
 * and writes to loading packed bytes. Values are read back through the conversion operators, so an
 * expectation on a value also passes the type check inside them. Error cases hand expectError a
 * lambda, an error kind and message text. Each test builds its own fields and shares no state with
 * the others.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TableField.h"

using namespace Orva;
using OrvaTest::expectError;

namespace {
  // The size is text, so a test can pass one that is no number, such as "three", and reach the
  // conversion error.
  PvlGroup fieldGroup(std::string const &name, std::string const &type, std::string const &size) {
    PvlGroup g("Field");
    g.AddKeyword(PvlKeyword("Name", name));
    g.AddKeyword(PvlKeyword("Type", type));
    g.AddKeyword(PvlKeyword("Size", size));
    return g;
  }
}

TEST(TableField, ConstructionGivesZerosAndPackedSize) {
  struct Case {
    TableField::Type type;
    int size;
    // The expected ByteSize(), which is the count times the width of one value: 5 Real values of 4
    // bytes give 20. A count of 0 is valid and gives 0 bytes.
    int bytes;
  };
  std::vector<Case> cases = {
    {TableField::Integer, 3, 12},
    {TableField::Double, 3, 24},
    {TableField::Text, 7, 7},
    {TableField::Real, 5, 20},
    {TableField::Double, 0, 0},
  };
  for (Case const &c : cases) {
    TableField f("F", c.type, c.size);
    EXPECT_EQ("F", f.Name());
    EXPECT_EQ(c.type, f.GetType());
    EXPECT_EQ(c.size, f.ValueCount());
    EXPECT_EQ(c.bytes, f.ByteSize());
  }

  TableField i("I", TableField::Integer, 3);
  EXPECT_EQ(std::vector<int>({0, 0, 0}), std::vector<int>(i));
  TableField d("D", TableField::Double, 2);
  EXPECT_EQ(std::vector<double>({0.0, 0.0}), std::vector<double>(d));
  TableField r("R", TableField::Real, 2);
  EXPECT_EQ(std::vector<float>({0.0f, 0.0f}), std::vector<float>(r));
  // A new Text field holds four NUL characters rather than an empty string, so the expected string
  // is built with an explicit length.
  TableField t("T", TableField::Text, 4);
  EXPECT_EQ(std::string(4, '\0'), std::string(t));

  // The default size is one value.
  EXPECT_EQ(1, TableField("One", TableField::Double).ValueCount());
}

TEST(TableField, FromLabelGroup) {
  struct Case {
    std::string type;
    TableField::Type expected;
    // Every row uses a count of 2, so these are twice the width of the type, such as 2 * 8 = 16
    // for Double.
    int bytes;
  };
  std::vector<Case> cases = {
    {"Integer", TableField::Integer, 8},
    {"Double", TableField::Double, 16},
    {"Text", TableField::Text, 2},
    {"Real", TableField::Real, 8},
  };
  for (Case const &c : cases) {
    // The group needs a name of its own because the constructor takes a non-const reference, which
    // a temporary cannot bind to.
    PvlGroup g = fieldGroup("Col", c.type, "2");
    TableField f(g);
    EXPECT_EQ("Col", f.Name());
    EXPECT_EQ(c.expected, f.GetType());
    EXPECT_EQ(2, f.ValueCount());
    EXPECT_EQ(c.bytes, f.ByteSize());
  }
}

TEST(TableField, LabelGroupErrors) {
  // Type names are case-sensitive.
  for (std::string type : {"double", "INTEGER", "Float", ""}) {
    // The size has to be valid here: the constructor converts Size before it looks at Type, so a
    // bad size would be reported first.
    PvlGroup g = fieldGroup("Col", type, "1");
    expectError([&] { TableField f(g); }, iException::ProgrammerError,
                "Field [Col] has invalid type");
  }

  // A missing keyword is reported by the group lookup, so the error kind is PvlError and not the
  // ProgrammerError that TableField raises itself.
  PvlGroup noSize("Field");
  noSize.AddKeyword(PvlKeyword("Name", "Col"));
  noSize.AddKeyword(PvlKeyword("Type", "Double"));
  expectError([&] { TableField f(noSize); }, iException::PvlError,
              "Keyword [Size] does not exist in [Group = Field]");

  PvlGroup noName("Field");
  noName.AddKeyword(PvlKeyword("Type", "Double"));
  noName.AddKeyword(PvlKeyword("Size", "1"));
  expectError([&] { TableField f(noName); }, iException::PvlError,
              "Keyword [Name] does not exist in [Group = Field]");

  // The conversion of the size text fails before the type is read and before initialize() runs,
  // hence a third error kind, ParseError.
  PvlGroup badSize = fieldGroup("Col", "Double", "three");
  expectError([&] { TableField f(badSize); }, iException::ParseError,
              "Cannot convert (three) to an integer");

  // Sizes that no record could hold are refused before anything is allocated.
  PvlGroup negative = fieldGroup("Col", "Double", "-1");
  expectError([&] { TableField f(negative); }, iException::ProgrammerError,
              "Field [Col] has invalid size [-1]");
  // The count itself fits in an int, but 1000000000 * 8 = 8000000000 bytes does not. initialize()
  // multiplies in long long, so the product is compared with INT_MAX before it can overflow.
  PvlGroup huge = fieldGroup("Col", "Double", "1000000000");
  expectError([&] { TableField f(huge); }, iException::ProgrammerError,
              "Field [Col] has invalid size [1000000000]");
  // The constructor with plain arguments ends in the same initialize(), so it refuses a negative
  // count with the same message.
  expectError([&] { TableField f("Col", TableField::Integer, -4); }, iException::ProgrammerError,
              "Field [Col] has invalid size [-4]");
}

TEST(TableField, LabelGroupOfField) {
  TableField f("Et", TableField::Real, 4);
  PvlGroup g = f.PvlGroup();
  EXPECT_EQ("Field", g.Name());
  ASSERT_EQ(3, g.Keywords());
  EXPECT_EQ("Name", g[0].Name());
  EXPECT_EQ("Et", std::string(g[0][0]));
  EXPECT_EQ("Type", g[1].Name());
  EXPECT_EQ("Real", std::string(g[1][0]));
  EXPECT_EQ("Size", g[2].Name());
  EXPECT_EQ("4", std::string(g[2][0]));

  // The group reads back into the same field.
  TableField back(g);
  // Only name, type and count are compared, because the label group does not carry the field's
  // values.
  EXPECT_EQ(f.Name(), back.Name());
  EXPECT_EQ(f.GetType(), back.GetType());
  EXPECT_EQ(f.ValueCount(), back.ValueCount());
}

TEST(TableField, ScalarAccess) {
  TableField i("I", TableField::Integer);
  i = 42;
  EXPECT_EQ(42, int(i));
  TableField d("D", TableField::Double, 2);
  d = 2.5;
  EXPECT_EQ(2.5, double(d));
  // A scalar assignment writes the first value only; the second keeps its zero from construction.
  EXPECT_EQ(std::vector<double>({2.5, 0.0}), std::vector<double>(d));
  TableField r("R", TableField::Real);
  // The f suffix matters: a plain 1.25 would choose the double overload, which throws for a Real
  // field.
  r = 1.25f;
  EXPECT_EQ(1.25f, float(r));
  TableField t("T", TableField::Text, 3);
  // Assignment does not cut the text to the field's size, so all 17 characters read back from a
  // field of size 3. Cutting happens when a record is packed.
  t = std::string("longer than three");
  EXPECT_EQ("longer than three", std::string(t));
  // The literal matches the char const * overload, which is a better match than void const *; the
  // latter would treat it as packed bytes.
  t = "ab";
  EXPECT_EQ("ab", std::string(t));
}

TEST(TableField, WrongTypeMessages) {
  TableField i("I", TableField::Integer);
  TableField d("D", TableField::Double);
  TableField r("R", TableField::Real);
  TableField t("T", TableField::Text, 2);

  struct Case {
    std::function<void()> op;
    std::string message;
  };
  // The static type on the right, or the type converted to, picks the operator, and no operator
  // converts between numeric types: assigning the int 1 to a Real field is an error. Reads and
  // writes word their messages differently, for example "is not Integer" against "is not an
  // Integer", so both forms are listed.
  std::vector<Case> cases = {
    {[&] { (void) int(r); }, "Field [R] is not Integer"},
    {[&] { r = 1; }, "Field [R] is not an Integer"},
    {[&] { (void) double(i); }, "Field [I] is not a Double"},
    {[&] { i = 1.0; }, "Field [I] is not a Double"},
    {[&] { (void) float(d); }, "Field [D] is not Real"},
    {[&] { d = 1.0f; }, "Field [D] is not Real"},
    {[&] { (void) std::string(i); }, "Field [I] is not Text"},
    {[&] { i = std::string("x"); }, "Field [I] is not Text"},
    {[&] { d = "x"; }, "Field [D] is not Text"},
    {[&] { (void) std::vector<int>(d); }, "Field [D] is not an Integer array"},
    {[&] { (void) std::vector<double>(t); }, "Field [T] is not a Double array"},
    {[&] { (void) std::vector<float>(i); }, "Field [I] is not a Real array"},
    {[&] { t = std::vector<int>({1}); }, "Field [T] is not an Integer"},
    {[&] { r = std::vector<double>({1.0}); }, "Field [R] is not a Double"},
    {[&] { i = std::vector<float>({1.0f}); }, "Field [I] is not a Real"},
  };
  // The trace adds the expected message to a failure report, which narrows it down to a row; some
  // rows share a message.
  for (Case const &c : cases) {
    SCOPED_TRACE(c.message);
    expectError(c.op, iException::ProgrammerError, c.message);
  }
  // Failed assignments leave the fields unchanged.
  EXPECT_EQ(0, int(i));
  // requireType throws before a value holder is written, so the values from construction remain.
  EXPECT_EQ(0.0, double(d));
  EXPECT_EQ(std::string(2, '\0'), std::string(t));
}

TEST(TableField, VectorAssignmentChecksTypeBeforeCount) {
  TableField d("D", TableField::Double, 3);
  expectError([&] { d = std::vector<double>({1.0, 2.0}); }, iException::ProgrammerError,
              "Field [D] values vector is not the correct size");
  d = std::vector<double>({1.0, 2.0, 3.0});
  EXPECT_EQ(std::vector<double>({1.0, 2.0, 3.0}), std::vector<double>(d));

  TableField i("I", TableField::Integer, 3);
  // Wrong type and wrong count: the type is reported.
  expectError([&] { i = std::vector<double>({1.0}); }, iException::ProgrammerError,
              "Field [I] is not a Double");
  // With the right type the check goes on to the count, and 4 values do not fit a field of 3.
  expectError([&] { i = std::vector<int>({1, 2, 3, 4}); }, iException::ProgrammerError,
              "Field [I] values vector is not the correct size");
  i = std::vector<int>({-1, 0, 7});
  EXPECT_EQ(std::vector<int>({-1, 0, 7}), std::vector<int>(i));

  TableField r("R", TableField::Real, 2);
  expectError([&] { r = std::vector<float>({1.0f}); }, iException::ProgrammerError,
              "Field [R] values vector is not the correct size");
  r = std::vector<float>({0.5f, -2.0f});
  EXPECT_EQ(std::vector<float>({0.5f, -2.0f}), std::vector<float>(r));
}

TEST(TableField, ScalarAccessOfEmptyFieldIsAnError) {
  TableField d("D", TableField::Double, 0);
  // The type matches, so the error comes from requireValue(), which guards the access to element
  // 0.
  expectError([&] { (void) double(d); }, iException::ProgrammerError,
              "Array subscript [0] is out of array bounds for Field [D]");
  expectError([&] { d = 1.0; }, iException::ProgrammerError,
              "Array subscript [0] is out of array bounds for Field [D]");
  // Conversion to a vector skips requireValue(), so a field of size 0 gives an empty vector
  // instead of an error.
  EXPECT_TRUE(std::vector<double>(d).empty());
}

TEST(TableField, LoadsFromPackedBytes) {
  // Little-endian bytes written out by hand: int32 -2 and 258, double 1.5 (0x3FF8000000000000),
  // float -0.25 (0xBE800000).
  unsigned char ints[] = {0xFE, 0xFF, 0xFF, 0xFF, 0x02, 0x01, 0x00, 0x00};
  TableField i("I", TableField::Integer, 2);
  // The bytes are copied as they are, so the expected numbers hold on a little-endian host: 02 01
  // 00 00 reads as 2 + 1 * 256 = 258.
  i = static_cast<void const *>(ints);
  EXPECT_EQ(std::vector<int>({-2, 258}), std::vector<int>(i));

  unsigned char dbl[] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  TableField d("D", TableField::Double);
  d = static_cast<void const *>(dbl);
  EXPECT_EQ(1.5, double(d));

  unsigned char flt[] = {0x00, 0x00, 0x80, 0xBE};
  TableField r("R", TableField::Real);
  r = static_cast<void const *>(flt);
  EXPECT_EQ(-0.25f, float(r));

  // Text takes exactly its size, NUL bytes included.
  char text[] = {'a', '\0', 'b', 'c', 'X', 'Y'};
  TableField t("T", TableField::Text, 4);
  // The cast is essential: a bare char array would choose the char const * overload, which stops
  // at the first NUL and would store just "a". The X and Y lie past the field's 4 bytes and must
  // not be taken.
  t = static_cast<void const *>(text);
  EXPECT_EQ(std::string("a\0bc", 4), std::string(t));
}

TEST(TableField, CopiesAreIndependent) {
  TableField a("A", TableField::Integer, 2);
  a = std::vector<int>({1, 2});
  TableField b(a);
  b = std::vector<int>({3, 4});
  EXPECT_EQ(std::vector<int>({1, 2}), std::vector<int>(a));
  EXPECT_EQ(std::vector<int>({3, 4}), std::vector<int>(b));
  TableField c("C", TableField::Text, 5);
  // Copy assignment replaces name, type, count and values together and makes no type check, unlike
  // the assignments of values. The 5-byte Text field becomes an Integer field of 2 * 4 = 8 bytes.
  c = a;
  EXPECT_EQ("A", c.Name());
  EXPECT_EQ(TableField::Integer, c.GetType());
  EXPECT_EQ(8, c.ByteSize());
  EXPECT_EQ(std::vector<int>({1, 2}), std::vector<int>(c));
}
