/*
 * Pins down the text the base formatter produces and the way its keyword-to-type map is filled and
 * looked up. Keywords are built in memory, the pieces of FormatValue() are joined as a writer
 * would join them, and the result is compared with the exact text. Small subclasses override one
 * virtual operation to show which other operations go through it, or expose the protected map and
 * file name. Maps come from parsed text or from files in a temporary directory, and the failure
 * cases also check what the formatter still holds afterwards.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlFormat.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {
  //! One value and its unit.
  typedef std::pair<std::string, std::string> V;

  // An empty list leaves the keyword without values (Size() 0), which differs from one value with
  // empty text, though both read "Null".
  PvlKeyword keyword(std::string const &name, std::vector<V> const &values) {
    PvlKeyword k(name);
    for (V const &v : values) k.AddValue(v.first, v.second);
    return k;
  }

  //! The value text of a keyword as the keyword writer joins it.
  std::string joined(PvlFormat &format, PvlKeyword const &k) {
    // The loop below would give an empty text for a keyword without values; index 0 is then past
    // the end, which FormatValue() answers with "Null".
    if (k.Size() == 0) return format.FormatValue(k, 0);
    std::string text;
    for (int i = 0; i < k.Size(); i++) text += format.FormatValue(k, i);
    return text;
  }

  // A map parsed from text reaches the formatter without a file, so p_keywordMapFile is left as it
  // was.
  Pvl parse(std::string const &text) {
    std::istringstream in(text);
    Pvl doc;
    in >> doc;
    return doc;
  }

  //! Exposes the map and the map file name of the base formatter.
  class MapProbe : public PvlFormat {
    public:
      MapProbe() : PvlFormat() {}
      std::string file() const { return p_keywordMapFile; }
      Pvl &map() { return p_keywordMap; }
      int limit() const { return p_charLimit; }
  };
}

TEST(PvlFormatValue, PiecesJoinIntoTheValueText) {
  struct Case {
    std::vector<V> values;
    std::string expected;
  };
  // Units: for KM and k_m the names count as equal, so one unit follows the parenthesis, spelled
  // as on the last value. With m and no unit they differ, so each value carries its own. Quotes:
  // in it's "x" the first quote is single, so the double ones turn single and the blank brings
  // enclosing double quotes. In say"hi' nothing calls for enclosing, yet the last quote still
  // becomes double. A lone ( does not end with ), so it is no array and is quoted.
  const std::vector<Case> cases = {
    { {}, "Null" },
    { { V("", "") }, "Null" },
    { { V("", "m") }, "Null <m>" },
    { { V("5", "m") }, "5 <m>" },
    { { V("5", "") }, "5" },
    { { V("1", "m"), V("2", "m") }, "(1, 2) <m>" },
    { { V("1", "m"), V("2", "") }, "(1 <m>, 2)" },
    { { V("1", ""), V("2", "m") }, "(1, 2 <m>)" },
    { { V("1", "m"), V("2", "km") }, "(1 <m>, 2 <km>)" },
    { { V("1", "KM"), V("2", "k_m") }, "(1, 2) <k_m>" },
    { { V("1", ""), V("2", ""), V("3", "") }, "(1, 2, 3)" },
    { { V("1", ""), V("", ""), V("3", "") }, "(1, Null, 3)" },
    { { V("a b", ""), V("c", "") }, "(\"a b\", c)" },
    { { V("a b", "deg") }, "\"a b\" <deg>" },
    { { V("(a, b)", "") }, "(a, b)" },
    { { V("{a, b}", "") }, "{a, b}" },
    { { V("(a, b", "") }, "\"(a, b\"" },
    { { V("abc-", "") }, "\"abc-\"" },
    { { V("a-b", "") }, "a-b" },
    { { V("it's", "") }, "it's" },
    { { V("a \"b\"", "") }, "'a \"b\"'" },
    { { V("it's \"x\"", "") }, "\"it's 'x'\"" },
    { { V("say\"hi'", "") }, "say\"hi\"" },
    { { V("x,y", "") }, "\"x,y\"" },
    { { V("(", "") }, "\"(\"" },
  };
  PvlFormat format;
  for (Case const &c : cases) {
    PvlKeyword k = keyword("Key", c.values);
    // The cases have no names, so the expected text identifies the one that failed.
    EXPECT_EQ(joined(format, k), c.expected) << "case " << c.expected;
  }
}

TEST(PvlFormatValue, IndexOutsideTheValues) {
  PvlFormat format;
  PvlKeyword two = keyword("Two", { V("1", ""), V("2", "") });
  // An index equal to the size gives a bare "Null", with no separator or parenthesis; the closing
  // parenthesis belongs to the piece of the last value, index 1.
  EXPECT_EQ(format.FormatValue(two, 2), "Null");
  EXPECT_EQ(format.FormatValue(two, 1), "2)");
  OrvaTest::expectError([&]() { format.FormatValue(two, -1); },
                        iException::ProgrammerError,
                        "Array subscript [-1] is out of array bounds");
}

TEST(PvlFormatValue, SingleUnit) {
  PvlFormat format;
  EXPECT_TRUE(format.IsSingleUnit(PvlKeyword("Empty")));
  EXPECT_TRUE(format.IsSingleUnit(keyword("K", { V("1", ""), V("2", "") })));
  // The bytes differ, so the result rests on the PVL name comparison, which ignores case and
  // blanks.
  EXPECT_TRUE(format.IsSingleUnit(keyword("K", { V("1", "Km"), V("2", "K M") })));
  EXPECT_FALSE(format.IsSingleUnit(keyword("K", { V("1", "m"), V("2", "") })));
  // The first two units match; the scan must go on to the third value to find the difference.
  EXPECT_FALSE(format.IsSingleUnit(keyword("K", { V("1", "m"), V("2", "m"), V("3", "s") })));
}

TEST(PvlFormatPieces, NameEndLineEndAndLimit) {
  PvlFormat format;
  EXPECT_EQ(format.FormatName(PvlKeyword("Samples", "5")), "Samples");
  EXPECT_EQ(format.FormatName(PvlKeyword()), "");
  EXPECT_EQ(format.FormatEnd("End_Object", PvlKeyword("Object", "Image")), "End_Object");
  // The end word passed in has no effect: the result is "End_" and the name of the keyword.
  EXPECT_EQ(format.FormatEnd("anything", PvlKeyword("Group", "Dimensions")), "End_Group");
  EXPECT_EQ(format.FormatEOL(), "\n");
  EXPECT_EQ(format.CharLimit(), 80);
  // Empty text gets no quotes and no "Null" here; that word is put in by the value formatting
  // before it quotes.
  EXPECT_EQ(format.AddQuotes(""), "");
}

TEST(PvlFormatPieces, FormatEndUsesTheVirtualName) {
  class Shouting : public PvlFormat {
    public:
      std::string FormatName(const PvlKeyword &k) override { return "<" + k.Name() + ">"; }
  };
  Shouting format;
  EXPECT_EQ(format.FormatEnd("End_Group", PvlKeyword("Group", "G")), "End_<Group>");
}

TEST(PvlFormatPieces, QuotesComeFromTheVirtualTable) {
  class Bracketing : public PvlFormat {
    public:
      std::string AddQuotes(const std::string text) override { return "[" + text + "]"; }
  };
  Bracketing format;
  // "Null" replaces the empty value before AddQuotes() is called, so it is bracketed too, while
  // parentheses, separator and unit stay outside the override.
  EXPECT_EQ(joined(format, keyword("K", { V("a", "m"), V("", "m") })), "([a], [Null]) <m>");
}

// ------------------------------------------------------------------- type map

class PvlFormatTypeMap : public ::testing::Test {
  protected:
    void SetUp() override {
      Pvl map = parse(
          "StartTime = STRING\n"
          "Scale = (REAL, 3)\n"
          "A = Real\n"
          "B = re_al\n"
          "C = in-teger\n"
          "D = \"Hex\"\n"
          "E = octal\n"
          "F = Binary\n"
          "G = enum\n"
          "H = bool\n"
          "I = float\n"
          "Odd = (REAL, abc)\n"
          "Group = Ignored\n"
          "  J = STRING\n"
          "End_Group\n"
          "End\n");
      // The parsed document ends with this function; Add() builds entries of its own, so the tests
      // can go on using the formatter.
      format.Add(map);
    }
    PvlFormat format;
};

TEST_F(PvlFormatTypeMap, TypesByLooseNames) {
  struct Case {
    const char *name;
    PvlFormat::ValueType type;
  };
  const std::vector<Case> cases = {
    { "StartTime", PvlFormat::StringType }, { "start_time", PvlFormat::StringType },
    { "STARTTIME", PvlFormat::StringType }, { "Scale", PvlFormat::RealType },
    { "A", PvlFormat::RealType }, { "B", PvlFormat::RealType },
    { "C", PvlFormat::IntegerType }, { "D", PvlFormat::HexType },
    { "E", PvlFormat::OctalType }, { "F", PvlFormat::BinaryType },
    { "G", PvlFormat::EnumType }, { "H", PvlFormat::BoolType },
    { "I", PvlFormat::NoType }, { "J", PvlFormat::NoType },
    { "Missing", PvlFormat::NoType },
  };
  for (Case const &c : cases) {
    EXPECT_EQ(format.Type(PvlKeyword(c.name, "1")), c.type) << c.name;
  }
  EXPECT_EQ(format.Type(PvlKeyword()), PvlFormat::NoType);
  // Type() casts the position in its word list plus one to the enum, so the order of the words and
  // these codes must change together.
  EXPECT_EQ(static_cast<int>(PvlFormat::EnumType), 8);
}

TEST_F(PvlFormatTypeMap, Accuracy) {
  EXPECT_EQ(format.Accuracy(PvlKeyword("scale")), 3);
  EXPECT_EQ(format.Accuracy(PvlKeyword("StartTime")), -1);
  EXPECT_EQ(format.Accuracy(PvlKeyword("Missing")), -1);
  // A second value that is no number raises an error; -1 is kept for a missing entry or a missing
  // second value.
  std::string errors = OrvaTest::errorsOf([&]() { format.Accuracy(PvlKeyword("Odd")); });
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(errors.rfind("**PARSE ERROR** ", 0), 0u) << errors;
  EXPECT_NE(errors.find("abc"), std::string::npos) << errors;
}

TEST_F(PvlFormatTypeMap, BaseOutputIgnoresTheMap) {
  EXPECT_EQ(format.FormatValue(PvlKeyword("StartTime", "abc"), 0), "abc");
  // The map gives Scale an accuracy of 3, yet the digits are written unrounded.
  EXPECT_EQ(format.FormatValue(PvlKeyword("Scale", "1.23456"), 0), "1.23456");
  EXPECT_EQ(format.FormatName(PvlKeyword("StartTime", "abc")), "StartTime");
}

TEST(PvlFormatMap, EntriesAreUpperCasedAndReplacedAtTheEnd) {
  MapProbe format;
  Pvl first = parse("a = string\nscale = (real, Three_x, more)\nwidth = (real <m>, 2 <km>)\n");
  format.Add(first);
  Pvl again = parse("A = integer\n");
  // A stood first; its old entry is deleted and the new one appended, so the order becomes SCALE,
  // WIDTH, A.
  format.Add(again);

  Pvl &map = format.map();
  ASSERT_EQ(map.Keywords(), 3);
  EXPECT_EQ(map[0].Name(), "SCALE");
  EXPECT_EQ(map[0].Size(), 3);
  EXPECT_EQ(map[0][0], "REAL");
  // Only the name and the type word are put in upper case; later values keep their spelling.
  EXPECT_EQ(map[0][1], "Three_x");
  EXPECT_EQ(map[0][2], "more");
  EXPECT_EQ(map[1].Name(), "WIDTH");
  EXPECT_EQ(map[1].Unit(0), "");
  EXPECT_EQ(map[1].Unit(1), "");
  EXPECT_EQ(map[2].Name(), "A");
  ASSERT_EQ(map[2].Size(), 1);
  EXPECT_EQ(map[2][0], "INTEGER");
  EXPECT_EQ(map.Groups(), 0);
  EXPECT_EQ(format.Type(PvlKeyword("a")), PvlFormat::IntegerType);
  EXPECT_EQ(format.file(), "");
}

TEST(PvlFormatMap, KeywordWithoutValuesStopsTheAdd) {
  MapProbe format;
  Pvl map;
  map.AddKeyword(PvlKeyword("Good", "STRING"));
  map.AddKeyword(PvlKeyword("Empty"));
  map.AddKeyword(PvlKeyword("Later", "REAL"));
  // Reading value 0 of Empty raises the error before its entry is added, so Good stays and Later
  // is never reached. Only the overload that takes a file name wraps such an error in its own
  // message.
  OrvaTest::expectError([&]() { format.Add(map); }, iException::ProgrammerError,
                        "Array subscript [0] is out of array bounds");
  ASSERT_EQ(format.map().Keywords(), 1);
  EXPECT_EQ(format.map()[0].Name(), "GOOD");
}

TEST(PvlFormatMap, FilesAddAndReplace) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("one.typ"), "StartTime = STRING\nScale = (REAL, 2)\nEnd\n");
  OrvaTest::writeFile(dir.file("two.typ"), "Scale = (REAL, 5)\nLines = INTEGER\n");

  PvlFormat format(dir.file("one.typ"));
  EXPECT_EQ(format.Accuracy(PvlKeyword("Scale")), 2);
  format.Add(dir.file("two.typ"));
  EXPECT_EQ(format.Accuracy(PvlKeyword("Scale")), 5);
  EXPECT_EQ(format.Type(PvlKeyword("StartTime")), PvlFormat::StringType);
  EXPECT_EQ(format.Type(PvlKeyword("Lines")), PvlFormat::IntegerType);
}

TEST(PvlFormatMap, UnreadableFiles) {
  OrvaTest::TempDir dir;
  const std::string missing = dir.file("missing.typ");

  // The reading error stays beneath the formatter's own.
  std::string errors = OrvaTest::errorsOf([&]() { PvlFormat format(missing); });
  EXPECT_EQ(errors,
            "**PROGRAMMER ERROR** Unable to open or read keyword to type mapping file [" +
            missing + "]\n**I/O ERROR** Unable to open [" + missing + "]");

  // The name stays recorded, and what came before the failure stays in the map.
  OrvaTest::writeFile(dir.file("bad.typ"), "Good = STRING\nEmpty\nLater = REAL\n");
  MapProbe format;
  OrvaTest::expectError([&]() { format.Add(dir.file("bad.typ")); },
                        iException::ProgrammerError,
                        "Unable to open or read keyword to type mapping file [" +
                        dir.file("bad.typ") + "]");
  EXPECT_EQ(format.file(), dir.file("bad.typ"));
  ASSERT_EQ(format.map().Keywords(), 1);
  EXPECT_EQ(format.map()[0].Name(), "GOOD");

  // Here the reading itself fails, before any entry is added: the recorded name changes, but the
  // map still holds just GOOD from the file before.
  OrvaTest::writeFile(dir.file("broken.typ"), "A = (1, 2\nB = )\n");
  OrvaTest::expectError([&]() { format.Add(dir.file("broken.typ")); },
                        iException::ProgrammerError,
                        "Unable to open or read keyword to type mapping file [" +
                        dir.file("broken.typ") + "]");
  EXPECT_EQ(format.file(), dir.file("broken.typ"));
  EXPECT_EQ(format.map().Keywords(), 1);
}

TEST(PvlFormatMap, InitForgetsEverything) {
  MapProbe format;
  Pvl map = parse("A = STRING\n");
  format.Add(map);
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("b.typ"), "B = REAL\n");
  format.Add(dir.file("b.typ"));
  // Makes sure there is a name to forget, since adding a document alone records none.
  EXPECT_EQ(format.file(), dir.file("b.typ"));

  format.Init();
  EXPECT_EQ(format.file(), "");
  EXPECT_EQ(format.map().Keywords(), 0);
  EXPECT_EQ(format.limit(), 80);
  EXPECT_EQ(format.Type(PvlKeyword("A")), PvlFormat::NoType);
}

TEST(PvlFormatMap, ConstructedFromADocument) {
  // The constructor takes a non-const reference, so the parsed document needs a variable of its
  // own.
  Pvl map = parse("Lines = (INTEGER, 4)\n");
  PvlFormat format(map);
  EXPECT_EQ(format.Type(PvlKeyword("LINES")), PvlFormat::IntegerType);
  EXPECT_EQ(format.Accuracy(PvlKeyword("LINES")), 4);
}
