#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlFormatPds.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {
  typedef std::pair<std::string, std::string> V;

  PvlKeyword keyword(std::string const &name, std::vector<V> const &values) {
    PvlKeyword k(name);
    for (V const &v : values) k.AddValue(v.first, v.second);
    return k;
  }

  std::string joined(PvlFormat &format, PvlKeyword const &k) {
    if (k.Size() == 0) return format.FormatValue(k, 0);
    std::string text;
    for (int i = 0; i < k.Size(); i++) text += format.FormatValue(k, i);
    return text;
  }

  Pvl parse(std::string const &text) {
    std::istringstream in(text);
    Pvl doc;
    in >> doc;
    return doc;
  }

  //! The type map of the tests: one keyword name per type and accuracy.
  const char *const c_typeMap =
      "Str = STRING\n"
      "Flag = BOOL\n"
      "Count = (INTEGER, 3)\n"
      "Real2 = (REAL, 2)\n"
      "Real0 = (REAL, 0)\n"
      "Real3 = (REAL, 3)\n"
      "RealAsIs = REAL\n"
      "Hex2 = (HEX, 2)\n"
      "Hex4 = (HEX, 4)\n"
      "Hex = HEX\n"
      "Bin8 = (BINARY, 8)\n"
      "Bin4 = (BINARY, 4)\n"
      "Bin64 = (BINARY, 64)\n"
      "Bin = BINARY\n"
      "Oct = OCTAL\n"
      "Kind = ENUM\n";

  //! The type map, with an entry for the name word Object besides.
  Pvl typeMap() {
    Pvl map = parse(c_typeMap);
    map.AddKeyword(PvlKeyword("Object", "STRING"));
    return map;
  }

  class PvlFormatPdsTyped : public ::testing::Test {
    protected:
      PvlFormatPdsTyped() : map(typeMap()), format(map) {}
      Pvl map;
      PvlFormatPds format;
  };
}

TEST_F(PvlFormatPdsTyped, ValuesByType) {
  struct Case {
    const char *name;
    std::vector<V> values;
    std::string expected;
  };
  const std::vector<Case> cases = {
    // Frame shared by all writers.
    { "Count", {}, "NULL" },
    { "Count", { V("1", ""), V("", "m"), V("3", "") }, "(1, NULL, 3)" },
    { "Count", { V("5", "m") }, "5 <m>" },
    { "Count", { V("1", "m"), V("2", "m") }, "(1 <m>, 2 <m>)" },
    { "Count", { V("007", "") }, "007" },
    { "Str", {}, "NULL" },
    { "Str", { V("", "") }, "NULL" },
    // PDS null words, whatever the type.
    { "Count", { V("n/a", "") }, "\"N/A\"" },
    { "Str", { V("Null", "") }, "\"NULL\"" },
    { "Untyped", { V("unk", "") }, "\"UNK\"" },
    { "Hex", { V("unk", "") }, "\"UNK\"" },
    { "Real2", { V("N/a", ""), V("1", "") }, "(\"N/A\", 1.00)" },
    { "Untyped", { V("UNKNOWN", "") }, "UNKNOWN" },
    { "Str", { V("UNKNOWN", "") }, "\"UNKNOWN\"" },
    // Strings.
    { "Str", { V("abc", "") }, "\"abc\"" },
    { "Str", { V("abc", "km") }, "\"abc\" <km>" },
    { "Str", { V("\"quoted\" already", "") }, "\"quoted\" already" },
    { "Str", { V("'single'", "") }, "'single'" },
    { "Str", { V("(a, b)", "") }, "(a, b)" },
    { "Str", { V("a \"b\"", "") }, "'a \"b\"'" },
    { "Str", { V("a\"b", "") }, "\"a\"b\"" },
    { "Str", { V("a", ""), V("b c", "") }, "(\"a\", \"b c\")" },
    // Untyped values and OCTAL: the base quoting.
    { "Untyped", { V("abc", "") }, "abc" },
    { "Untyped", { V("a b", "m") }, "\"a b\" <m>" },
    { "Untyped", { V("it's", "") }, "it's" },
    { "Oct", { V("8#17#", "") }, "8#17#" },
    { "Oct", { V("a b", "") }, "\"a b\"" },
    // Booleans, integers and enumerations as stored.
    { "Flag", { V("True", "m") }, "True" },
    { "Flag", { V("true", ""), V("FALSE", "s") }, "(true, FALSE)" },
    { "Kind", { V("Tile", "") }, "Tile" },
    { "Kind", { V("a b", "") }, "a b" },
    // Reals.
    { "Real2", { V("1.23456", "") }, "1.23" },
    { "Real2", { V("1.005", "") }, "1.00" },
    { "Real2", { V("-0.125", "") }, "-0.12" },
    { "Real0", { V("2.5", "") }, "2" },
    { "Real0", { V("1.5", "") }, "2" },
    { "Real3", { V("123456789.987654321", "km") }, "123456789.988 <km>" },
    { "Real3", { V("1e-7", "") }, "0.000" },
    { "Real3", { V("16#3F800000#", "") }, "1.000" },
    { "RealAsIs", { V("1.23456", "") }, "1.23456" },
    { "RealAsIs", { V("not a number", "") }, "not a number" },
    // Hexadecimal.
    { "Hex", { V("255", "") }, "16#FF#" },
    { "Hex", { V("0", "") }, "16#0#" },
    { "Hex", { V("-1", "") }, "16#FFFFFFFFFFFFFFFF#" },
    { "Hex2", { V("-1", "") }, "16#FFFF#" },
    { "Hex2", { V("65535", "") }, "16#FFFF#" },
    { "Hex2", { V("-32768", "") }, "16#8000#" },
    { "Hex4", { V("65536", "") }, "16#10000#" },
    { "Hex4", { V("-1", "") }, "16#FFFFFFFF#" },
    { "Hex4", { V("4294967295", "") }, "16#FFFFFFFF#" },
    { "Hex4", { V("-2147483648", "") }, "16#80000000#" },
    { "Hex4", { V("10", "b"), V("11", "") }, "(16#A# <b>, 16#B#)" },
    // Binary.
    { "Bin8", { V("5", "") }, "2#00000101#" },
    { "Bin", { V("5", "") }, "2#101#" },
    { "Bin", { V("0", "") }, "2#0#" },
    { "Bin4", { V("300", "") }, "2#100101100#" },
    { "Bin8", { V("-1", "") }, "2#11111111#" },
    { "Bin8", { V("-128", "") }, "2#10000000#" },
    { "Bin4", { V("-3", "") }, "2#1101#" },
    { "Bin64", { V("-1", "") }, "2#" + std::string(64, '1') + "#" },
  };
  for (Case const &c : cases) {
    PvlKeyword k = keyword(c.name, c.values);
    EXPECT_EQ(joined(format, k), c.expected) << c.name << " -> " << c.expected;
  }
}

TEST_F(PvlFormatPdsTyped, NumbersThatDoNotFitAreErrors) {
  struct Case {
    const char *name;
    const char *value;
    std::string message;
  };
  const std::vector<Case> cases = {
    { "Hex2", "65536",
      "Value [65536] of keyword [Hex2] does not fit in a HEX value of accuracy [2]" },
    { "Hex2", "-32769",
      "Value [-32769] of keyword [Hex2] does not fit in a HEX value of accuracy [2]" },
    { "Hex4", "4294967296",
      "Value [4294967296] of keyword [Hex4] does not fit in a HEX value of accuracy [4]" },
    { "Hex4", "-2147483649",
      "Value [-2147483649] of keyword [Hex4] does not fit in a HEX value of accuracy [4]" },
    { "Bin8", "-129",
      "Value [-129] of keyword [Bin8] does not fit in a BINARY value of accuracy [8]" },
    { "Bin", "-1",
      "Value [-1] of keyword [Bin] does not fit in a BINARY value of accuracy [-1]" },
  };
  for (Case const &c : cases) {
    PvlKeyword k(c.name, c.value);
    OrvaTest::expectError([&]() { format.FormatValue(k, 0); }, iException::UserError,
                          c.message);
  }
}

TEST_F(PvlFormatPdsTyped, UnreadableNumbersRaiseTheConversionError) {
  for (const char *name : { "Real2", "Hex", "Hex2", "Hex4", "Bin8" }) {
    PvlKeyword k(name, "12abc");
    std::string errors = OrvaTest::errorsOf([&]() { format.FormatValue(k, 0); });
    EXPECT_EQ(errors.rfind("**PARSE ERROR** ", 0), 0u) << name << ": " << errors;
    EXPECT_NE(errors.find("12abc"), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), std::string::npos) << "nothing caught: " << errors;
  }
}

TEST_F(PvlFormatPdsTyped, ObjectAndGroupNamesAreUpperCased) {
  // The map's STRING entry for Object does not apply to the name keyword.
  EXPECT_EQ(format.FormatValue(PvlKeyword("Object", "image"), 0), "IMAGE");
  EXPECT_EQ(format.FormatValue(PvlKeyword("group", "Image_Map"), 3), "IMAGE_MAP");
  PvlKeyword pair("GROUP", "a");
  pair.AddValue("b");
  EXPECT_EQ(format.FormatValue(pair, 1), "A");
  OrvaTest::expectError([&]() { format.FormatValue(PvlKeyword("Object"), 0); },
                        iException::ProgrammerError,
                        "Array subscript [0] is out of array bounds");
}

TEST_F(PvlFormatPdsTyped, TypedWritersDirectly) {
  PvlKeyword k("Anything", "12");
  k.AddValue("1.5", "m");
  EXPECT_EQ(format.FormatReal(k, 1, 3), "1.500 <m>)");
  EXPECT_EQ(format.FormatHex(k, 0, 2), "(16#C#, ");
  EXPECT_EQ(format.FormatBinary(k, 0, -1), "(2#1100#, ");
  EXPECT_EQ(format.FormatString(k, 0), "(\"12\", ");
  EXPECT_EQ(format.FormatInteger(k, 5, 0), "NULL");
  EXPECT_EQ(format.FormatBool(k, 1), "1.5)");
  OrvaTest::expectError([&]() { format.FormatEnum(k, -1); }, iException::ProgrammerError,
                        "Array subscript [-1] is out of array bounds");
}

TEST(PvlFormatPds, NamesEndsAndLineEnds) {
  PvlFormatPds format;
  EXPECT_EQ(format.FormatName(PvlKeyword("Start_time", "x")), "START_TIME");
  EXPECT_EQ(format.FormatName(PvlKeyword()), "");
  EXPECT_EQ(format.FormatEnd("End_Group", PvlKeyword("Group", "Image_Map_Projection")),
            "END_GROUP = IMAGE_MAP_PROJECTION");
  EXPECT_EQ(format.FormatEnd("End_Object", PvlKeyword("Object", "Image")),
            "END_OBJECT = IMAGE");
  EXPECT_EQ(format.FormatEOL(), "\r\n");
  EXPECT_EQ(format.CharLimit(), 80);
  OrvaTest::expectError([&]() { format.FormatEnd("End_Group", PvlKeyword("Group")); },
                        iException::ProgrammerError,
                        "Array subscript [0] is out of array bounds");
}

TEST(PvlFormatPds, QuotingRule) {
  PvlFormatPds format;
  struct Case {
    const char *text;
    const char *expected;
  };
  const std::vector<Case> cases = {
    { "", "\"\"" },
    { "abc", "\"abc\"" },
    { "a b", "\"a b\"" },
    { "a\"b", "\"a\"b\"" },
    { "a \"b\"", "'a \"b\"'" },
    { "\"q\"", "\"q\"" },
    { "'q'", "'q'" },
    { "(1, 2)", "(1, 2)" },
    { "{1, 2}", "\"{1, 2}\"" },
  };
  for (Case const &c : cases) EXPECT_EQ(format.AddQuotes(c.text), c.expected) << c.text;
}

TEST(PvlFormatPds, OnlyStringsReachTheVirtualQuotes) {
  class Bracketing : public PvlFormatPds {
    public:
      explicit Bracketing(Pvl &map) : PvlFormatPds(map) {}
      std::string AddQuotes(const std::string text) override { return "[" + text + "]"; }
  };
  Pvl map = parse("S = STRING\n");
  Bracketing format(map);
  EXPECT_EQ(format.FormatValue(PvlKeyword("S", "a b"), 0), "[a b]");
  EXPECT_EQ(format.FormatValue(PvlKeyword("U", "a b"), 0), "\"a b\"");
}

TEST(PvlFormatPds, TypeMapFromAFile) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("export.typ"), "Scale = (REAL, 1)\nEnd\n");
  PvlFormatPds format(dir.file("export.typ"));
  EXPECT_EQ(format.FormatValue(PvlKeyword("SCALE", "0.25"), 0), "0.2");
  EXPECT_EQ(format.Type(PvlKeyword("scale")), PvlFormat::RealType);

  const std::string missing = dir.file("none.typ");
  OrvaTest::expectError([&]() { PvlFormatPds bad(missing); }, iException::ProgrammerError,
                        "Unable to open or read keyword to type mapping file [" + missing + "]");
}
