// Keywords whose names, values and units hold only plain bytes are written
// by the base formatter exactly as a formatter that changes nothing but its
// type writes them, which takes the writer's general way: the same
// statements, wrapped alike, at every indent and name width, for keywords as
// the reader makes them and as they are built value by value.

#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PvlFormat.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {

  //! A formatter of the base style that is not the base formatter itself.
  class SameStyleFormat : public PvlFormat {
  };

  class PlainKeywordGenerator {
    public:
      explicit PlainKeywordGenerator(unsigned seed) : m_random(seed) {}

      PvlKeyword keyword() {
        PvlKeyword k(from("ABCabc_:.09", 1, 14));
        int values = pick(6) == 0 ? 1 + pick(60) : 1 + pick(4);
        bool oneUnit = pick(2) == 0;
        std::string shared = unit();
        for (int v = 0; v < values; v++) {
          std::string value = pick(10) == 0 ? "" : from("0123456789.abcXYZ-+/:", 1, pick(8) == 0 ? 90 : 8);
          if (!value.empty() && value.back() == '-') value += "0";
          k.AddValue(value, oneUnit ? shared : unit());
        }
        return k;
      }

      int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    private:
      std::string from(std::string const &alphabet, int minLength, int maxLength) {
        int length = minLength + pick(maxLength - minLength + 1);
        std::string text;
        for (int i = 0; i < length; i++) text += alphabet[pick(static_cast<int>(alphabet.size()))];
        return text;
      }

      std::string unit() {
        switch (pick(4)) {
          case 0: return "km";
          case 1: return from("KMkms/", 1, 5);
          default: return "";
        }
      }

      std::mt19937 m_random;
  };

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
