// Keywords whose names, values and units hold only plain bytes are written
// by the base formatter exactly as a formatter that changes nothing but its
// type writes them, which takes the writer's general way: the same
// statements, wrapped alike, at every indent and name width, for keywords as
// the reader makes them and as they are built value by value, alone and in
// whole documents.

#include <cstring>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Pvl.h"
#include "RandomText.h"
#include "PvlFormat.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlKeywordAccess.h"
#include "PvlObject.h"

using namespace Orva;

namespace {

  //! A formatter of the base style that is not the base formatter itself.
  class SameStyleFormat : public PvlFormat {
  };

  class PlainKeywordGenerator : public OrvaTest::RandomText {
    public:
      /**
       * With quoted set, some values are texts the base formatter puts in
       * double quotes and that read back from between them.
       */
      explicit PlainKeywordGenerator(unsigned seed, bool quoted = false)
          : RandomText(seed), m_quoted(quoted) {}

      PvlKeyword keyword() {
        PvlKeyword k(from("ABCabc_:.09", 1, 14));
        int values = pick(6) == 0 ? 1 + pick(60) : 1 + pick(4);
        bool oneUnit = pick(2) == 0;
        std::string shared = unit();
        for (int v = 0; v < values; v++) {
          std::string value;
          if (m_quoted && pick(3) == 0) {
            value = quotedValue();
          }
          else {
            value = pick(10) == 0 ? "" : from("0123456789.abcXYZ-+/:", 1, pick(8) == 0 ? 90 : 8);
            if (!value.empty() && value.back() == '-') value += "0";
          }
          k.AddValue(value, oneUnit ? shared : unit());
        }
        return k;
      }

    private:
      /**
       * Words of letters, digits and the bytes that need quotes or may stand
       * in them, joined by single blanks, beginning with a letter; or a word
       * ending in a hyphen.
       */
      std::string quotedValue() {
        if (pick(6) == 0) return from("abc09.", 1, 6) + "-";
        std::string text = from("abc", 1, 1);
        const int words = 1 + pick(pick(6) == 0 ? 30 : 4);
        for (int w = 0; w < words; w++) {
          text += from("abcXY09.(){},<>=:", 0, 7);
          if (w + 1 < words) text += " ";
        }
        if (text.find_first_of(" (){},") == std::string::npos) text += ",";
        return text;
      }

      std::string unit() {
        switch (pick(4)) {
          case 0: return "km";
          case 1: return from("KMkms/", 1, 5);
          default: return "";
        }
      }

      bool m_quoted;
  };

  /**
   * A container written the usual way (no formatter) and through a
   * formatter of the same style, which takes the general way; the container
   * keeps no formatter afterwards.
   */
  template <class Container>
  std::pair<std::string, std::string> usualAndGeneral(Container &container) {
    static SameStyleFormat same;
    std::ostringstream usual, general;
    usual << container;
    container.SetFormat(&same);
    general << container;
    container.SetFormat(nullptr);
    return {usual.str(), general.str()};
  }

  std::string written(PvlKeyword &k, PvlFormat *format, int indent, int width) {
    k.SetFormat(format);
    k.SetIndent(indent);
    k.SetWidth(width);
    std::ostringstream out;
    out << k;
    return out.str();
  }
}


TEST(PvlKeywordPlainWrite, PlainKeywordsAreWrittenAsByTheGeneralWay) {
  PlainKeywordGenerator generator(1227);
  PvlFormat base;
  SameStyleFormat same;
  for (int i = 0; i < 1500; i++) {
    PvlKeyword built = generator.keyword();
    const int indent = generator.pick(4) * 2;
    const int width = generator.pick(3) == 0 ? 20 : 0;
    std::string expected = written(built, &same, indent, width);

    EXPECT_EQ(written(built, &base, indent, width), expected);

    // The same keyword as the reader makes it.
    std::istringstream in(written(built, &base, 0, 0) + "\n");
    PvlKeyword read;
    in >> read;
    EXPECT_EQ(written(read, &base, indent, width), expected);
    // And a copy of it.
    PvlKeyword copy(read);
    EXPECT_EQ(written(copy, &base, indent, width), expected);
  }
}


TEST(PvlKeywordPlainWrite, QuotedValuesAreWrittenAsByTheGeneralWay) {
  PlainKeywordGenerator generator(3301, true);
  PvlFormat base;
  SameStyleFormat same;
  for (int i = 0; i < 1500; i++) {
    PvlKeyword built = generator.keyword();
    const int indent = generator.pick(4) * 2;
    const int width = generator.pick(3) == 0 ? 20 : 0;
    std::string expected = written(built, &same, indent, width);
    EXPECT_EQ(written(built, &base, indent, width), expected);

    std::istringstream in(written(built, &base, 0, 0) + "\n");
    PvlKeyword read;
    in >> read;
    ASSERT_EQ(read.Size(), built.Size()) << expected;
    for (int v = 0; v < built.Size(); v++) {
      EXPECT_EQ(read[v], built[v].empty() ? std::string("Null") : std::string(built[v])) << expected;
    }
    EXPECT_EQ(written(read, &base, indent, width), expected);
  }

  // In a document, with comments.
  for (int i = 0; i < 20; i++) {
    Pvl pvl;
    for (int g = 0; g < 3; g++) {
      PvlGroup group("G" + std::to_string(g));
      for (int k = 0; k < 6; k++) {
        PvlKeyword keyword = generator.keyword();
        if (generator.pick(4) == 0) keyword.AddComment("# about it");
        group.AddKeyword(keyword);
      }
      pvl.AddGroup(group);
    }
    auto texts = usualAndGeneral(pvl);
    EXPECT_EQ(texts.first, texts.second);
  }
}


TEST(PvlKeywordPlainWrite, ValuesBeginningWithABracketAreWrittenAsByTheGeneralWay) {
  // Values that begin with a parenthesis or a brace and do not end like an
  // array or a set go in quotes. Those that do are written as they are among
  // other values (alone, see below, the base formatter quotes them).
  std::string words;
  for (int w = 0; w < 30; w++) words += " word" + std::to_string(w);
  const std::string longWord(90, 'q');
  const std::vector<std::vector<std::string> > cases = {
    {"(nominal) dark"}, {"{a b"}, {"(a, b"}, {"{x} y"}, {"( a"}, {"(a}"}, {"{a)"},
    {"(nominal)" + words}, {"{set" + words}, {"(nominal) dark", "plain", "{a b"},
    {"(a, b", "{c d", "(e) f"}, {"(x" + words, "y"},
    {"(nominal)", "dark"}, {"dark", "{set}", "(x)"},
    {"(a b)", "c"}, {"(a/b)", "c"}, {"{a,b}", "c"}, {"()", "c"}, {"{}", "c"},
    {"(" + longWord + ")", "c"}, {"c", "(" + longWord + ")", "{" + longWord + "}"},
    {"(a)", "(b)", "(c)", "(d)", "(e)", "(f)", "(g)", "(h)", "(i)", "(j)", "(k)", "(l)",
     "(m)", "(n)", "(o)", "(p)", "(q)", "(r)", "(s)", "(t)", "(u)", "(v)", "(w)", "(x)"},
  };
  PvlFormat base;
  SameStyleFormat same;
  for (auto const &values : cases) {
    for (int indent : {0, 6}) {
      for (int width : {0, 30}) {
        PvlKeyword k("Key");
        for (std::string const &value : values) k.AddValue(value);
        const std::string expected = written(k, &same, indent, width);
        EXPECT_EQ(written(k, &base, indent, width), expected) << values[0];
        std::istringstream in(written(k, &base, 0, 0) + "\n");
        PvlKeyword read;
        in >> read;
        EXPECT_EQ(written(read, &base, indent, width), expected) << values[0];
      }
    }
    // Within a group, whose keywords are written in one run.
    PvlGroup group("Group");
    group.AddKeyword(PvlKeyword("Before", "1"));
    PvlKeyword k("Key");
    for (std::string const &value : values) k.AddValue(value, values.size() % 2 ? "km" : "");
    group.AddKeyword(k);
    group.AddKeyword(PvlKeyword("After", "2"));
    auto both = usualAndGeneral(group);
    EXPECT_EQ(both.first, both.second) << values[0];
  }

  // Alone, such a value would read back as an array or a set: the base
  // formatter writes it in quotes, in a group as on its own.
  const std::vector<std::pair<std::string, std::string> > alone = {
    {"(nominal)", "Key = \"(nominal)\""}, {"{set}", "Key = \"{set}\""}, {"()", "Key = \"()\""},
    {"(a b)", "Key = \"(a b)\""}, {"(a/b)", "Key = \"(a/b)\""},
  };
  for (auto const &c : alone) {
    PvlKeyword k("Key", c.first);
    EXPECT_EQ(written(k, &base, 0, 0), c.second) << c.first;
    k.SetFormat(nullptr);
    PvlGroup group("Group");
    group.AddKeyword(k);
    std::ostringstream out;
    out << group;
    EXPECT_EQ(out.str(), "Group = Group\n  " + c.second + "\nEnd_Group") << c.first;
    std::istringstream in(c.second + "\n");
    PvlKeyword read;
    in >> read;
    ASSERT_EQ(read.Size(), 1) << c.first;
    EXPECT_EQ(std::string(read[0]), c.first);
  }
}


TEST(PvlKeywordPlainWrite, LongQuotedValuesWrapAsByTheGeneralWay) {
  // One quoted value over several lines: broken at blanks, and cut with a
  // hyphen where a word is longer than the room of its line.
  std::vector<std::string> values;
  for (size_t word : {1, 5, 40, 60, 66, 67, 68, 69, 70, 100, 150}) {
    values.push_back(std::string(word, 'a') + " b");
    values.push_back("a " + std::string(word, 'b') + " c(d) e");
    values.push_back("x-" + std::string(word, 'y') + " z," + std::string(word / 2, 'w'));
    std::string words;
    for (int w = 0; w < 12; w++) words += (w ? " " : "") + std::string(word % 13 + w, 'k');
    values.push_back(words);
  }
  PvlFormat base;
  SameStyleFormat same;
  for (std::string const &value : values) {
    for (int indent : {0, 4, 30}) {
      for (int width : {0, 25}) {
        PvlKeyword k("Key", value);
        const std::string expected = written(k, &same, indent, width);
        EXPECT_EQ(written(k, &base, indent, width), expected) << value;
        std::istringstream in(written(k, &base, 0, 0) + "\n");
        PvlKeyword read;
        in >> read;
        EXPECT_EQ(read[0], value);
        EXPECT_EQ(written(read, &base, indent, width), expected) << value;
      }
    }
  }
}


TEST(PvlKeywordPlainWrite, TextsOfEveryShortLengthAreWrittenAsByTheGeneralWay) {
  // Names, values and units of 1 to 40 bytes in a group, whose writer reads
  // short ones as blocks of sixteen, each with a byte that changes how it is
  // written at its start, its end or nowhere. The group holds copies, whose
  // values are packed as the reader's are.
  for (size_t n = 1; n <= 40; n++) {
    PvlGroup group("Lengths");
    for (char const *mark : {"", "-", "/", " ", "#"}) {
      for (int at = 0; at < 3; at++) {
        std::string name(n, 'N'), value(n, 'v'), unit(n, 'u');
        if (*mark && at == 1) value[0] = *mark;
        if (*mark && at == 2) value[n - 1] = *mark;
        if (*mark && at == 0) unit[n / 2] = *mark;
        group.AddKeyword(PvlKeyword(name, value, unit));
        group.AddKeyword(PvlKeyword(name, value));
        if (at == 0) group.AddKeyword(PvlKeyword(std::string(n / 2 + 1, 'S'), value));
      }
    }
    auto texts = usualAndGeneral(group);
    EXPECT_EQ(texts.first, texts.second) << n << " bytes";
  }
}


TEST(PvlKeywordPlainWrite, FieldWidthOfTheStreamPadsTheWholeStatement) {
  PvlFormat base;
  SameStyleFormat same;
  PvlKeyword k("Samples", "512");
  k.SetIndent(4);
  std::ostringstream a, b;
  k.SetFormat(&base);
  a << std::setw(30) << k << "|";
  k.SetFormat(&same);
  b << std::setw(30) << k << "|";
  EXPECT_EQ(a.str(), b.str());
  EXPECT_EQ(a.str(), "    " + std::string(30 - 13, ' ') + "Samples = 512|");
}


namespace {
  //! A document of objects and groups of plain keywords, some with comments.
  Pvl plainDocument(PlainKeywordGenerator &generator) {
    Pvl pvl;
    pvl.AddKeyword(generator.keyword());
    for (int o = 0; o < 6; o++) {
      PvlObject object("Object_" + std::to_string(o));
      if (o % 2 == 0) object.AddComment("# object " + std::to_string(o));
      for (int k = 0; k < o % 3; k++) object.AddKeyword(generator.keyword());
      if (o == 3) {
        PvlObject inner("Inner");
        inner.AddGroup(PvlGroup("Empty"));
        object.AddObject(inner);
      }
      for (int g = 0; g < o % 4; g++) {
        PvlGroup group("Group " + std::to_string(g));
        if (g == 1) group.AddComment("/* group */");
        for (int k = 0; k < 1 + generator.pick(8); k++) {
          PvlKeyword keyword = generator.keyword();
          if (generator.pick(5) == 0) keyword.AddComment("# about " + keyword.Name());
          group.AddKeyword(keyword);
        }
        object.AddGroup(group);
      }
      pvl.AddObject(object);
    }
    pvl.AddGroup(PvlGroup("Last"));
    return pvl;
  }
}


TEST(PvlKeywordPlainWrite, DocumentsAreWrittenAsByTheGeneralWay) {
  PlainKeywordGenerator generator(611);
  for (int i = 0; i < 40; i++) {
    Pvl pvl = plainDocument(generator);
    SameStyleFormat same;
    pvl.SetFormat(&same);
    std::ostringstream general;
    general << pvl;
    pvl.SetFormat(nullptr);

    std::ostringstream usual;
    usual << pvl;
    EXPECT_EQ(usual.str(), general.str());

    // A stream that reports its failures by exceptions is written straight,
    // not through a text collected for it.
    std::ostringstream straight;
    straight.exceptions(std::ios::badbit);
    straight << pvl;
    EXPECT_EQ(straight.str(), general.str());

    // Objects and groups written alone.
    PvlObject &object = pvl.Object(i % 6);
    auto alone = usualAndGeneral(object);
    EXPECT_EQ(alone.first, alone.second);
  }
}


namespace {
  /**
   * Whether the classes and copied bytes of a text told sixteen bytes a
   * step are those told byte by byte.
   */
  bool wideClassesAgree(char const *text, size_t n) {
    char wideCopy[64 + 16], narrowCopy[64 + 16];
    const unsigned wide = PvlKeywordAccess::copyClasses(wideCopy, text, n, true);
    const unsigned narrow = PvlKeywordAccess::copyClasses(narrowCopy, text, n, false);
    return wide == narrow && std::memcmp(wideCopy, text, n) == 0 &&
           std::memcmp(narrowCopy, text, n) == 0;
  }
}


TEST(PvlKeywordPlainWrite, WideByteClassesAgreeWithByteByByte) {
  if (!PvlKeywordAccess::wideClassesWork()) {
    GTEST_SKIP() << "the processor has no byte shuffles; only the byte-by-byte classes run";
  }
  // Every byte at every place of texts of 0 to 40 bytes, at every offset of
  // a 16-byte block, among plain, marked and blank neighbours.
  char buffer[128];
  int failures = 0;
  for (char filler : {'a', '/', ' '}) {
    for (size_t offset = 0; offset < 16; offset++) {
      for (size_t n = 0; n <= 40; n++) {
        std::memset(buffer, filler, sizeof(buffer));
        char *text = buffer + offset;
        if (!wideClassesAgree(text, n)) {
          ADD_FAILURE() << "filler '" << filler << "', " << n << " bytes at offset " << offset;
          failures++;
        }
        for (size_t at = 0; at < n && failures < 10; at++) {
          for (int byte = 0; byte < 256; byte++) {
            text[at] = static_cast<char>(byte);
            if (!wideClassesAgree(text, n)) {
              ADD_FAILURE() << "byte " << byte << " at " << at << " of " << n
                            << " bytes at offset " << offset << ", filler '" << filler << "'";
              failures++;
            }
          }
          text[at] = filler;
        }
      }
    }
  }
  // Bytes after the text never count: quotes and line ends just past its end.
  for (size_t n = 0; n < 17; n++) {
    std::memset(buffer, 'x', sizeof(buffer));
    for (size_t k = n; k < 32; k++) buffer[k] = (k % 2) ? '"' : '\n';
    EXPECT_TRUE(wideClassesAgree(buffer, n)) << n << " bytes before quotes";
  }
}


TEST(PvlKeywordPlainWrite, WideByteClassesNeverReadPastTheTextsPage) {
  // A text that ends at the end of a page followed by one that may not be
  // read is told without touching that page; so is an empty text at the
  // start of such a page.
  const long page = sysconf(_SC_PAGESIZE);
  void *memory = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                      -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  char *pages = static_cast<char *>(memory);
  ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
  for (size_t n = 0; n <= 20; n++) {
    char *text = pages + page - n;
    for (size_t i = 0; i < n; i++) text[i] = (i % 3 == 1) ? ',' : static_cast<char>('A' + i);
    EXPECT_TRUE(wideClassesAgree(text, n)) << n << " bytes at the page's end";
  }
  munmap(memory, 2 * page);
}


TEST(PvlKeywordPlainWrite, ArraysOfPlainValuesAreWrittenAsByTheGeneralWay) {
  // Arrays of values without units, as groups hold and write them, at every
  // name width that leaves some room and at several indents: mostly plain
  // values of 1 to 17 bytes, now and then a value the array's own loop does
  // not take (empty, ending in a hyphen, holding a comment mark byte).
  OrvaTest::RandomText random(907);
  int arrays = 0;
  for (int width = 1; width <= 76; width++) {
    for (int indent : {0, 2, 6}) {
      PvlGroup group("Arrays");
      for (int k = 0; k < 3; k++) {
        PvlKeyword keyword(std::string(static_cast<size_t>(width), 'N') + std::to_string(k));
        keyword.SetName(keyword.Name().substr(0, static_cast<size_t>(width)));
        const int values = 2 + random.pick(k == 0 ? 4 : 40);
        const int maxLength = random.pick(3) == 0 ? 17 : 6;
        for (int v = 0; v < values; v++) {
          std::string value = random.from("0123456789.eE+", 1, maxLength);
          switch (random.pick(60)) {
            case 0: value = ""; break;
            case 1: value += "-"; break;
            case 2: value = "/" + value; break;
            default: break;
          }
          keyword.AddValue(value);
        }
        group.AddKeyword(keyword);
        arrays++;
      }
      group.SetIndent(indent);

      auto texts = usualAndGeneral(group);
      ASSERT_EQ(texts.first, texts.second) << "width " << width << ", indent " << indent;
    }
  }
  EXPECT_EQ(arrays, 76 * 3 * 3);
}


TEST(PvlKeywordPlainWrite, SingleValuesInGroupsAreWrittenAsByTheGeneralWay) {
  // Keywords of one value with or without a unit, as groups hold and write
  // them: names, values and units of 1 to 18 bytes, at every name width and
  // at several indents, so that value texts end on both sides of their
  // line's room; now and then a value or unit of bytes that need the general
  // writer.
  OrvaTest::RandomText random(4711);
  for (int width = 1; width <= 76; width++) {
    for (int indent : {0, 2, 8}) {
      PvlGroup group("Values");
      for (int k = 0; k < 8; k++) {
        const int nameLength = k == 0 ? width : 1 + random.pick(std::min(width, 18));
        std::string name = random.from("ABCabc_:.09", nameLength, nameLength);
        std::string value = random.from("0123456789.eE+abc", 1, 1 + random.pick(18));
        std::string unit = random.pick(3) == 0 ? "" : random.from("KMkms", 1, 1 + random.pick(18));
        switch (random.pick(40)) {
          case 0: value += "-"; break;
          case 1: value = "a/" + value; break;
          case 2: unit = "k/" + unit; break;
          case 3: value = "two words"; break;
          default: break;
        }
        group.AddKeyword(PvlKeyword(name, value, unit));
      }
      group.SetIndent(indent);

      auto texts = usualAndGeneral(group);
      ASSERT_EQ(texts.first, texts.second) << "width " << width << ", indent " << indent;
    }
  }
}
