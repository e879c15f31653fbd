// Every keyword statement the writer produces reads back as the keyword it
// was written from: seeded random keywords whose names, values and units mix
// the bytes that mean something to the reader (hyphens at line ends, comment
// marks, quotes, blanks, brackets, unit marks) with plain ones, written at
// indents and name widths that make their values wrap and cut.

#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "iException.h"
#include "PvlFormat.h"
#include "PvlKeyword.h"
#include "RandomText.h"

using namespace Orva;

namespace {

  class KeywordGenerator : public OrvaTest::RandomText {
    public:
      explicit KeywordGenerator(unsigned seed) : RandomText(seed) {}

      std::string name() {
        switch (pick(4)) {
          case 0: return from("abcXYZ09_:.", 1, 12);
          case 1: return from("ab-/*$^+", 1, 6);
          case 2: return from("ab", 1, 3) + from("#'\"=<(", 1, 1) + from("ab", 0, 2);
          default: return "Name_" + from("0123456789", 1, 3);
        }
      }

      std::string value() {
        switch (pick(8)) {
          case 0: return from("0123456789.-", 1, 10);
          case 1: return from("abc-/*", 1, 120);                   // long tokens: cut with a hyphen
          case 2: return from("ab -", 1, 40);                      // blanks and hyphens: quoted
          case 3: return from("ab ,(){}<>=", 1, 60);               // punctuation inside quotes
          case 4: return from("ab/*#'\"", 1, 12);                  // comment marks and quotes
          case 5: return from("ab", 1, 3) + (pick(2) ? "-" : "  ") + from("ab", 1, 3);
          case 6: return "";
          default: return from("abcdefghij", 70, 160);             // longer than a line
        }
      }

      std::string unit() {
        switch (pick(5)) {
          case 0: return "";
          case 1: return "km";
          case 2: return from("m/s*-", 1, 6);
          case 3: return from("ab <>", 1, 5);
          default: return "KM";
        }
      }

      PvlKeyword keyword() {
        PvlKeyword keyword;
        try {
          keyword.SetName(name());
        }
        catch (iException &) {
          iException::Clear();
        }
        int count = pick(4) == 0 ? 0 : 1 + pick(pick(2) ? 2 : 30);
        std::string shared = unit();
        for (int i = 0; i < count; i++) keyword.AddValue(value(), pick(3) ? shared : unit());
        return keyword;
      }
  };

  //! What the keyword's values read back as: line ends dropped, an empty value as Null.
  std::string expectedValue(std::string const &value) {
    std::string kept;
    for (char c : value) {
      if (c != '\r' && c != '\n') kept += c;
    }
    return kept.empty() ? "Null" : kept;
  }
}


TEST(PvlKeywordReadBack, WrittenStatementsReadBackAsTheirKeywords) {
  KeywordGenerator generate(20261227);
  int written = 0;
  for (int n = 0; n < 4000; n++) {
    PvlKeyword keyword = generate.keyword();
    keyword.SetIndent(generate.pick(40));
    keyword.SetWidth(generate.pick(3) ? 0 : generate.pick(50));

    std::ostringstream out;
    const int errors = iException::Count();
    try {
      out << keyword;
    }
    catch (iException &) {
      // A keyword no text writes faithfully is refused, and that is checked elsewhere.
      iException::ClearNewerThan(errors);
      continue;
    }
    written++;

    std::string const text = out.str();
    SCOPED_TRACE(text);
    std::istringstream in(text);
    PvlKeyword back;
    ASSERT_NO_THROW(in >> back);
    in >> std::ws;
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());

    EXPECT_EQ(back.Name(), keyword.Name());
    if (keyword.Size() == 0) {
      ASSERT_EQ(back.Size(), 1);
      EXPECT_EQ(std::string(back[0]), "Null");
      continue;
    }
    ASSERT_EQ(back.Size(), keyword.Size());
    PvlFormat format;
    const bool singleUnit = format.IsSingleUnit(keyword);
    for (int i = 0; i < keyword.Size(); i++) {
      EXPECT_EQ(std::string(back[i]), expectedValue(keyword[i])) << "value " << i;
      EXPECT_EQ(back.Unit(i), keyword.Unit(singleUnit ? keyword.Size() - 1 : i)) << "unit " << i;
    }
  }
  // Most of the keywords are written; the refused ones are few.
  EXPECT_GT(written, 2000);
}
