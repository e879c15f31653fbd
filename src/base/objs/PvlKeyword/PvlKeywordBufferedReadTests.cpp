// Keywords read from a stream whose bytes are buffered read exactly as from
// a stream that hands out one byte at a time, whatever the text: the same
// name, values, units and comments, the same errors and the same stream
// position afterwards. Keywords as the reader makes them behave like
// keywords built value by value when they are copied, changed and read.

#include <functional>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "PvlKeyword.h"
#include "RandomText.h"

using namespace Orva;
using OrvaTest::errorsOf;

namespace {

  //! A seekable buffer over a text that never holds more than one byte in its get area.
  class OneByteBuffer : public std::streambuf {
    public:
      // The get area starts empty, all three pointers at m_byte, so the first read goes to
      // underflow(). Only the address of m_byte is used here; its value is not read before
      // underflow() has set it.
      explicit OneByteBuffer(std::string const &text) : m_text(text) { setg(m_byte, m_byte, m_byte); }

    protected:
      // Called by the stream when the get area is used up. It moves one byte of the text into
      // m_byte and shows just that byte, so a reader that looks for more bytes in the buffer never
      // finds a second one. At the end of the text nothing changes, so further calls report the
      // end again.
      int_type underflow() override {
        if (m_next >= m_text.size()) return traits_type::eof();
        m_byte[0] = m_text[m_next++];
        setg(m_byte, m_byte, m_byte + 1);
        // to_int_type() keeps the byte 0xFF, which some texts below contain, distinct from eof();
        // a plain conversion of a signed char would make it -1.
        return traits_type::to_int_type(m_byte[0]);
      }

      // tellg() ends up here with offset 0 from cur. The byte in the get area may still be unread,
      // so it is taken off m_next: with bytes 0 to 4 fetched and byte 4 only peeked at, m_next is
      // 5, one byte is left and the position is 4. Once byte 4 is consumed it is 5.
      pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        off_type here = static_cast<off_type>(m_next) - (egptr() - gptr());
        off_type base = dir == std::ios_base::beg ? 0 :
                        dir == std::ios_base::cur ? here : static_cast<off_type>(m_text.size());
        return seekpos(pos_type(base + off), std::ios_base::in);
      }

      // Positions from 0 up to and including the text's size are valid. Any other gives -1, the
      // failure value of a stream buffer, and leaves the state as it was. A valid one drops the
      // buffered byte, so that the next read fetches from m_next again instead of handing out a
      // byte from the old place.
      pos_type seekpos(pos_type pos, std::ios_base::openmode) override {
        off_type at = pos;
        if (at < 0 || at > static_cast<off_type>(m_text.size())) return pos_type(off_type(-1));
        m_next = static_cast<size_t>(at);
        setg(m_byte, m_byte, m_byte);
        return pos;
      }

    private:
      std::string m_text;
      // Index of the next byte to fetch, thus one past the byte in m_byte after underflow().
      size_t m_next = 0;
      char m_byte[1];
  };

  //! Everything a keyword holds, in one text.
  std::string describe(PvlKeyword const &k) {
    // The marks keep the parts apart: "A = (1 <m>, 2) # c" gives "A|1<m>|2<> #|# c", the comment
    // with its own mark. Width, indent and formatter do not show in the text. The keyword is
    // const, so the values are read through the const operator[].
    std::string text = k.Name();
    for (int i = 0; i < k.Size(); i++) text += "|" + k[i] + "<" + k.Unit(i) + ">";
    for (int i = 0; i < k.Comments(); i++) text += " #|" + k.Comment(i);
    return text;
  }

  /**
   * The statements read one after another from the stream until it ends or
   * fails: each keyword or error, and the position after it.
   */
  std::string readAll(std::istream &in) {
    std::string out;
    // The bound of 20 ends the loop even when a reader leaves the stream good without moving on.
    for (int n = 0; n < 20 && in.good(); n++) {
      PvlKeyword k;
      std::string errors = errorsOf([&]() { in >> k; });
      out += errors.empty() ? describe(k) : errors;
      // On a stream that has reached its end or failed, tellg() would give -1 and set the fail
      // bit. The state is therefore saved, cleared for the call and put back before the flags are
      // written; without this, positions at the end of a text would not be compared.
      std::ios::iostate state = in.rdstate();
      in.clear();
      out += " @" + std::to_string(static_cast<long long>(in.tellg()));
      in.clear(state);
      out += (in.eof() ? "e" : "") + std::string(in.fail() ? "f" : "") + "\n";
      // The position and flags after an error are already in the text at this point, so they are
      // compared too; only the statements behind the error are not read.
      if (!errors.empty()) break;
    }
    return out;
  }

  std::string readBuffered(std::string const &text) {
    // A string stream has its text in the get area at once, which is the buffered case.
    std::istringstream in(text);
    return readAll(in);
  }

  std::string readByteByByte(std::string const &text) {
    // The buffer is declared before the stream because the stream only points to it and must be
    // destroyed first.
    OneByteBuffer buffer(text);
    std::istream in(&buffer);
    return readAll(in);
  }

  //! Random statement texts that mix plain lines with every byte that means something.
  class StatementGenerator : private OrvaTest::RandomText {
    public:
      explicit StatementGenerator(unsigned seed) : RandomText(seed) {}

      // The statements are simply joined, so an open quote or array in one of them takes in text
      // of those that follow.
      std::string text() {
        std::string out;
        int statements = 1 + pick(3);
        for (int s = 0; s < statements; s++) out += statement();
        return out;
      }

    private:
      std::string blanks() { return from("  \t\r", 0, 2); }

      // The empty token of case 6 yields a name with "=" and no value, or an array with nothing
      // between two commas. The open quote of case 2 carries on through commas, brackets and line
      // ends until a later token brings another quote.
      std::string token() {
        switch (pick(10)) {
          case 0: return "\"" + from("ab ,()<>=", 0, 6) + "\"";
          case 1: return "'" + from("ab \"", 0, 4) + "'";
          case 2: return "\"" + from("ab", 1, 3);                     // a quote that goes on
          case 3: return from("ab-", 1, 4);                           // hyphens
          case 4: return from("ab(){}", 1, 3);                        // brackets inside
          case 5: return from("ab#/*", 1, 3);                         // comment marks
          case 6: return "";
          default: return from("abc0123456789._", 1, 8);
        }
      }

      std::string unit() {
        switch (pick(6)) {
          case 0: return blanks() + "<" + from("km/s", 0, 3) + ">";
          case 1: return blanks() + "<" + from("km", 1, 2);           // not closed
          case 2: return blanks() + "<>";
          default: return "";
        }
      }

      std::string lineEnd() {
        switch (pick(8)) {
          case 0: return "\n\n";
          case 1: return "\r\n";
          case 2: return " \n\t";
          default: return "\n";
        }
      }

      // With no values the loop adds nothing and the result is an empty array, "()" or "{}",
      // unless the close is varied below.
      std::string array() {
        bool braces = pick(4) == 0;
        std::string out = braces ? "{" : "(";
        int values = pick(5);
        for (int v = 0; v < values; v++) {
          out += blanks() + token() + unit() + blanks();
          // A value that has a successor gets a comma, the last one only now and then, which makes
          // a trailing comma. With two values, v = 0 gives 1 < 2 and a comma, v = 1 gives 2 < 2
          // and mostly none. The inner choice sometimes leaves the comma out, so that two values
          // stand side by side.
          if (v + 1 < values || pick(6) == 0) out += pick(10) == 0 ? "" : ",";
          if (pick(3) == 0) out += lineEnd();
        }
        switch (pick(8)) {
          case 0: out += braces ? ")" : "}"; break;                   // the wrong close
          case 1: break;                                              // never closed
          default: out += braces ? "}" : ")";
        }
        // A unit after the close belongs to the array as a whole, beside those that single values
        // may have.
        return out + unit();
      }

      std::string statement() {
        std::string out;
        switch (pick(10)) {
          case 0: out += "# comment " + from("ab", 1, 3) + lineEnd(); break;
          case 1: out += "/* block " + from("ab", 1, 3) + " */" + lineEnd(); break;
          default: break;
        }
        // Now and then a comment mark, an equals sign or a quote sticks to the name without a
        // blank.
        out += blanks() + from("ABCabc_", 1, 6) + (pick(12) == 0 ? from("#=\"", 1, 1) : "");
        switch (pick(10)) {
          case 0: break;                                              // a bare name
          // The value stands on a line after the equals sign, so the statement cannot be read from
          // its first line alone.
          case 1: out += blanks() + "=" + lineEnd() + token(); break;
          case 2: case 3: case 4: out += blanks() + "=" + blanks() + array(); break;
          default: out += blanks() + "=" + blanks() + token() + unit(); break;
        }
        switch (pick(10)) {
          case 0: out += " # trailing"; break;
          case 1: out += " extra"; break;
          case 2: out += "-"; break;
          default: break;
        }
        out += lineEnd();
        // A unit may follow on the line below its value. To find it the reader has to look beyond
        // the line end, and when there is none the next statement must still be read from its
        // start.
        if (pick(8) == 0) out += blanks() + "<m>" + lineEnd();       // units on the next line
        return out;
      }
  };
}


TEST(PvlKeywordBufferedRead, TrickyStatementsReadAsByteByByte) {
  // Most rows end in a second statement, so a reader that takes too much or too little of the
  // first shows it in the second keyword as well as in the position. The last row gives its
  // length, 9, because it ends in three zero bytes that a plain literal would lose: six bytes of
  // "A = 5\n" and the three.
  const std::vector<std::string> texts = {
    "A = 5\nB = 6\n",
    "A = 5\n  <km>\nB = 6\n",
    "A = (1, 2)\n<km>\nB = 6\n",
    "A = (1,\n)\nB = 6\n",
    "A = (\n)\nB = 6\n",
    "A = (1, 2\n)\nB = 6\n",
    "A = (1, 2\n 3)\nB = 6\n",
    "A = (1 <m>, 2) <s>\nB = 6\n",
    "A = (1, 2) <s> # note\nB = 6\n",
    "A = {a, \"b c\", 'd'}\nB = 6\n",
    "A = (1, (2, 3))\nB = 6\n",
    "A = \"x\"y\nB = 6\n",
    "A = \"open\nclose\"\nB = 6\n",
    "A = b=c\nB = 6\n",
    "A) = 5\nB = 6\n",
    "= 5\nB = 6\n",
    "\"A\" = 5\nB = 6\n",
    "A = (,1)\nB = 6\n",
    "A = (1,,2)\nB = 6\n",
    "A = 5 6\nB = 6\n",
    "A = first-\nsecond\nB = 6\n",
    "A = 5\t<km>\t\nB\t=\t6\n",
    "A = 5\r\nB = 6\r\n",
    "\tA = 5\n\t\tB = 6\n",
    "End_Group\nGroup = X\n",
    "A = 1\n\n\n   \nB = 2\n",
    "A = 1\n \t \nB = 2\n",
    "A = 1\nB = 2",
    "A = 1\n  ",
    "A = (1,\n2,\n3)",
    "A = x/y\nB = 2\n",
    "A = 5 /* c */\nB = 6\n",
    "A = <km>\nB = 6\n",
    std::string("A = 5\nB = \x01\n"),
    std::string("A = 5\nB = \xC3\xA9\n"),
    std::string("A = 5\n\0\0\0", 9),
  };
  // The byte-by-byte reading serves as the expected result, so a new row needs only its text. A
  // change that alters both readings alike is not noticed here; the tests with written results
  // below catch that kind.
  for (std::string const &text : texts) {
    EXPECT_EQ(readBuffered(text), readByteByByte(text)) << text;
  }
}


TEST(PvlKeywordBufferedRead, CommentsAndQuotesOverLinesReadAsByteByByte) {
  // The rows vary where a comment stands (above, behind or inside a statement), how it is marked
  // and closed, and whether shorter or longer comment lines come first. Quoted values that run
  // over lines are here too, some with comment marks inside the quotes, where they are part of the
  // value.
  const std::vector<std::string> texts = {
    "# one\n# two\nA = 5\nB = 6\n",
    "// one\nA = 5\nB = 6\n",
    "/* one */\nA = 5\nB = 6\n",
    "/*one*/\nA = 5\nB = 6\n",
    "/*   one   */\nA = 5\nB = 6\n",
    "/* one\n   two three */\nA = 5\nB = 6\n",
    "/* one\n\n   two\n   three */\nA = 5\nB = 6\n",
    "/* short */\n# a longer line comment\n/* b */\nA = 5\nB = 6\n",
    "/* short */\n/* a longer block comment */\nA = 5\nB = 6\n",
    "# a longer line comment\n/* short */\nA = 5\nB = 6\n",
    "/* short */\n# a longer line comment\nA = 5\nB = 6\n",
    "/**/\nA = 5\nB = 6\n",
    "/* */\nA = 5\nB = 6\n",
    "/*\n one */\nA = 5\nB = 6\n",
    "/* one\n*/\nA = 5\nB = 6\n",
    "/* one */ A = 5\nB = 6\n",
    "/* one */ /* two */\nA = 5\nB = 6\n",
    "/*/ one */\nA = 5\nB = 6\n",
    "/* one *//\nA = 5\nB = 6\n",
    "/* one **/\nA = 5\nB = 6\n",
    "/* one /* two */\nA = 5\nB = 6\n",
    "/* one\n two /* three */\nA = 5\nB = 6\n",
    "/* one\n # two */\nA = 5\nB = 6\n",
    "/* one-\n two */\nA = 5\nB = 6\n",
    "# one /* two */ three\nA = 5\nB = 6\n",
    "# one */ two\nA = 5\nB = 6\n",
    "# ends in a hyphen-\nA = 5\nB = 6\n",
    "#\nA = 5\nB = 6\n",
    "\t# tab\n\t/* tab */\nA = 5\nB = 6\n",
    "# one\r\n/* two */\r\nA = 5\r\nB = 6\r\n",
    "# one\n\nA = 5\nB = 6\n",
    "# only a comment\n",
    "/* not closed\nA = 5\n",
    "A = 5 #\nB = 6\n",
    "A = 5 # note /* x */\nB = 6\n",
    "A = 5 <m> # note\nB = 6\n",
    "A = \"x\" # note\nB = 6\n",
    "A = x#y\nB = 6\n",
    "A#y = 1\nB = 6\n",
    "A = # note\nB = 6\n",
    "A # note\nB = 6\n",
    "End_Group # note\nB = 6\n",
    "A = (1, # note\n 2)\nB = 6\n",
    "A = (1,\n# note\n 2)\nB = 6\n",
    "A = (1,\n 2) # note\nB = 6\n",
    "A = 5 # note\n<m>\nB = 6\n",
    "# c\nA = 5\n<m>\nB = 6\n",
    "# c\nGroup = G\nEnd_Group\n",
    "A = \"one\n two\n   three\"\nB = 6\n",
    "A = 'one\n\n two'\nB = 6\n",
    "A = \"one  two\n  three  four \"\nB = 6\n",
    "A = \"one-\n two\"\nB = 6\n",
    "A = \"one\n# two\"\nB = 6\n",
    "A = \"one\n/* two */\"\nB = 6\n",
    "A = \"one\r\n two\"\r\nB = 6\r\n",
    "A = \"one\n two\" <m>\nB = 6\n",
    "A = (\"one\n two\", 'three\n four', five)\nB = 6\n",
    "A = (\"one\n two\"\n, three)\nB = 6\n",
    "A = \"never closed\nB = 6\n",
    "# c\nA = \"one\n two\" # d\nB = 6\n",
    "# c\n",
  };
  for (std::string const &text : texts) {
    EXPECT_EQ(readBuffered(text), readByteByByte(text)) << text;
  }
}


TEST(PvlKeywordBufferedRead, LongLinesWithAMeaningfulByteAnywhere) {
  // Lines are looked at many bytes at a time: every byte that makes a line
  // other than plain is tried at every place of lines longer than such a step.
  const std::string specials = std::string("#/*\x7F\x80\xFF\x01\x1F\r\t\n\v\0 ", 14);
  // The set is built with an explicit length of 14 since it contains a zero byte.
  for (char special : specials) {
    for (size_t at = 0; at < 48; at++) {
      // The line is 63 bytes long: the name fills places 0 to 24, " = (" 25 to 28, and the long
      // value starts at 29. Places 0 to 47 thus put the byte into the name, onto the equals sign
      // (26) and the bracket (28), and well into the value.
      std::string line = "Name_" + std::string(20, 'n') + " = (" + std::string(30, 'v') + ", w)";
      if (at < line.size()) line[at] = special;
      for (char const *end : {"\n", "\r\n", " \t\n"}) {
        std::string text = line + end + "Next = " + std::string(40, 'x') + "\n";
        // A failure prints the byte as a number, by way of unsigned char so that 0xFF shows as 255
        // and not as -1.
        EXPECT_EQ(readBuffered(text), readByteByByte(text))
            << "byte " << static_cast<int>(static_cast<unsigned char>(special)) << " at " << at;
      }
    }
  }
}


TEST(PvlKeywordBufferedRead, NamesAndValuesEndAtEveryStopByteAnywhere) {
  // Names and undelimited values are looked at many bytes at a time: every
  // byte that ends one is tried at every place of names and values longer
  // than such a step, near the line's end too.
  for (char stop : std::string(" \t,=<)}")) {
    for (size_t at = 0; at < 40; at++) {
      std::string name = "N" + std::string(38, 'n');
      std::string value = "v" + std::string(38, 'w');
      if (at > 0) name[at] = stop;
      value[at] = stop;
      // The texts put the stop byte into a name, a single value, the first and the last value of
      // an array, and a value cut off right behind it: with at 5 the last text has five bytes of
      // value, the stop byte and then the line end.
      for (std::string const &text :
           {name + " = 5\nB = 6\n", "A = " + value + "\nB = 6\n",
            "A = (" + value + ", x)\nB = 6\n", "A = {x, " + value + "}\nB = 6\n",
            "A = " + value.substr(0, at + 1) + "\nB = " + std::string(30, 'b') + "\n"}) {
        EXPECT_EQ(readBuffered(text), readByteByByte(text))
            << "byte " << static_cast<int>(stop) << " at " << at << " of [" << text << "]";
      }
    }
  }
}


TEST(PvlKeywordBufferedRead, IndentsOfContinuedLines) {
  for (size_t blanks = 0; blanks <= 20; blanks++) {
    // What follows the indent decides the kind of line: a value straight away, a tab, a blank
    // line, a comment inside the array, a hyphen that joins the value as in "-22", or a control
    // byte.
    for (char const *after : {"", "\t", "\r\n", "\n", "# c\n", "-", "\x01"}) {
      std::string text = "A = (1,\n" + std::string(blanks, ' ') + after + "22, 33,\n" +
                         std::string(blanks, ' ') + "44)\nB = 5\n";
      EXPECT_EQ(readBuffered(text), readByteByByte(text)) << blanks << " blanks, then [" << after << "]";
    }
  }
}


TEST(PvlKeywordBufferedRead, TextsOfEveryShortLength) {
  // Unlike the comparisons above, this test spells out the expected result, so it also notices an
  // error that both ways of reading share.
  std::string text;
  std::string expected;
  for (size_t n = 1; n <= 40; n++) {
    std::string name(n, 'N'), value(n, 'v'), unit(n, 'u');
    // Marked bytes at the ends of name and value and in the middle of the unit reveal a lost or
    // shifted byte, which a run of equal letters would hide. For n = 3 the statement is "NNe =
    // (bve <umu>, x)" and the expected line "NNe|bve<umu>|x<>". For n = 1 the 'e' overwrites the
    // 'b', so the value is "e".
    name[n - 1] = 'e';
    value[0] = 'b';
    value[n - 1] = 'e';
    unit[n / 2] = 'm';
    text += name + " = (" + value + " <" + unit + ">, x)\n";
    expected += name + "|" + value + "<" + unit + ">|x<>\n";
  }
  // All 40 statements come from one stream, so each read has to start exactly where the one before
  // it stopped.
  std::istringstream in(text);
  std::string read;
  for (size_t n = 1; n <= 40; n++) {
    PvlKeyword k;
    in >> k;
    read += describe(k) + "\n";
  }
  EXPECT_EQ(read, expected);
}


TEST(PvlKeywordBufferedRead, RandomStatementsReadAsByteByByte) {
  // The seed is fixed so that a failing text comes up again in the next run.
  StatementGenerator generator(20261227);
  for (int i = 0; i < 3000; i++) {
    std::string text = generator.text();
    // ASSERT_EQ stops at the first text that differs, instead of reporting possibly thousands of
    // them.
    ASSERT_EQ(readBuffered(text), readByteByByte(text)) << "text [" << text << "]";
  }
}


namespace {
  /**
   * Each run of the first changes of a list, made to a keyword as the reader
   * makes it (read anew for each run) and to a copy of the same keyword built
   * value by value, leaves both (and a copy of the read one) holding and
   * writing the same.
   */
  void expectChangesAlike(std::function<PvlKeyword()> const &read, PvlKeyword const &built,
                          std::vector<std::function<void(PvlKeyword &)> > const &changes) {
    // Run i makes changes 0 to i, so three changes are tried as runs of one, two and three.
    // Starting anew matters: describe() takes references to the values, which gives a read keyword
    // value lists beside its packed bytes. Checking between the changes of a single keyword would
    // mean that later changes never meet the packed form after earlier ones.
    for (size_t i = 0; i < changes.size(); i++) {
      PvlKeyword a = read();
      PvlKeyword b = built;
      for (size_t j = 0; j <= i; j++) {
        changes[j](a);
        changes[j](b);
      }
      EXPECT_EQ(describe(a), describe(b)) << "after change " << i;
      // This copy is taken after describe() has gone through the values of a, so it covers copying
      // a keyword that has been looked at as well as changed.
      PvlKeyword copy(a);
      EXPECT_EQ(describe(copy), describe(b)) << "copy after change " << i;
      std::ostringstream wa, wb;
      wa << a;
      wb << b;
      EXPECT_EQ(wa.str(), wb.str()) << "written after change " << i;
    }
  }
}


TEST(PvlKeywordReadStorage, ReadKeywordsChangeLikeBuiltOnes) {
  auto read = [](std::string const &text) {
    std::istringstream in(text);
    PvlKeyword k;
    in >> k;
    return k;
  };
  // The second value gets no unit while the first has one, so the keyword describes itself as
  // "Coefficients|1<m>|2<>".
  PvlKeyword built("Coefficients");
  built.AddValue("1", "m");
  built.AddValue("2");
  PvlKeyword fromText = read("Coefficients = (1 <m>, 2)\n");
  EXPECT_EQ(describe(fromText), describe(built));

  // Each change, made to both.
  std::vector<std::function<void(PvlKeyword &)> > changes = {
    [](PvlKeyword &k) { k.AddValue("3", "s"); },
    [](PvlKeyword &k) { k.SetName("Renamed_Longer_Name"); },
    [](PvlKeyword &k) { k.SetName("C"); },
    [](PvlKeyword &k) { k[0] = "changed"; },
    [](PvlKeyword &k) { k.SetUnits("2", "kg"); },
    [](PvlKeyword &k) { k.SetUnits("deg"); },
    [](PvlKeyword &k) { k.AddComment("note"); },
    [](PvlKeyword &k) { k.SetValue("only"); },
    [](PvlKeyword &k) { k.Clear(); },
    [](PvlKeyword &k) { k.AddValue("after", ""); },
    [](PvlKeyword &k) { k.SetName(""); },
  };
  // The order of the list counts. SetUnits("2", "kg") names a value by its text, so it has to come
  // before SetValue("only") replaces the values; AddValue() after Clear() fills an emptied
  // keyword; and the empty name comes last, leaving an unnamed keyword that still has a value.
  expectChangesAlike([&read] { return read("Coefficients = (1 <m>, 2)\n"); }, built, changes);
}


TEST(PvlKeywordReadStorage, ReadCommentsChangeLikeBuiltOnes) {
  auto read = [](std::string const &text) {
    std::istringstream in(text);
    PvlKeyword k;
    in >> k;
    return k;
  };
  // Comments above and behind the statement go into one list in the order of the text: first,
  // second, third. The statement for B only shows that the reader stops after A.
  const std::string text = "# first\n/* second */\nA = 5 # third\nB = 6\n";
  PvlKeyword built("A", "5");
  built.AddComment("# first");
  built.AddComment("/* second */");
  built.AddComment("# third");
  EXPECT_EQ(describe(read(text)), describe(built));

  std::vector<std::function<void(PvlKeyword &)> > changes = {
    [](PvlKeyword &k) { k.AddComment("fourth"); },
    [](PvlKeyword &k) { k.AddValue("6"); },
    [](PvlKeyword &k) { k.SetName("Renamed_Longer_Name"); },
    [](PvlKeyword &k) { k = PvlKeyword(k); },
    [](PvlKeyword &k) { k.ClearComments(); },
    [](PvlKeyword &k) { k.AddCommentWrapped("a comment wrapped into lines"); },
  };
  // Adding a value and renaming come while the comments are still there, so comments must survive
  // both. ClearComments() precedes AddCommentWrapped(), which thus starts from an empty list.
  expectChangesAlike([&read, &text] { return read(text); }, built, changes);

  // A copy of a read keyword keeps its comments when the original goes.
  PvlKeyword copy;
  {
    PvlKeyword original = read(text);
    // The original has not been looked at or changed before this assignment, and it is destroyed
    // at the end of the block. The copy must therefore hold comments of its own.
    copy = original;
  }
  EXPECT_EQ(describe(copy), describe(built));
  // Three comments have the indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_THROW(copy.Comment(3), iException);
  iException::Clear();
}


TEST(PvlKeywordReadStorage, CopiesAndReferencesOfReadValues) {
  std::istringstream in("Names = (alpha, beta, \"gamma delta\") <u>\n");
  PvlKeyword k;
  in >> k;
  // The copy is made before any change to k, so that the checks below can tell whether a change to
  // one reaches the other.
  PvlKeyword copy = k;
  EXPECT_FALSE(k.IsNull(1));
  EXPECT_TRUE(k.IsEquivalent("GAMMA DELTA", 2));
  EXPECT_EQ(QString(k).toStdString(), "alpha");
  EXPECT_EQ(errorsOf([&]() { k.Unit(3); }),
            "**PROGRAMMER ERROR** Array subscript [3] is out of array bounds");

  // A reference stays valid and changes the keyword it came from only.
  iString &second = k[1];
  second = "BETA";
  EXPECT_EQ(k[1], "BETA");
  EXPECT_EQ(copy[1], "beta");
  k.AddValue("epsilon");
  // The unit behind the bracket went to the three values that were read; the value added later has
  // an empty one, although the keyword has units.
  EXPECT_EQ(describe(k), "Names|alpha<u>|BETA<u>|gamma delta<u>|epsilon<>");

  // Readers on several threads share one set of values.
  PvlKeyword const shared = copy;
  // One slot per thread, allocated up front: the threads write to different elements and the
  // vector does not grow, so no lock is needed.
  std::vector<iString const *> seen(4, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    // Nothing has read a value of shared before the threads start, so they may all be the first to
    // ask for a reference at the same moment. The index t is captured by value because the loop
    // goes on changing it.
    threads.emplace_back([&shared, &seen, t]() { seen[t] = &shared[2]; });
  }
  for (std::thread &thread : threads) thread.join();
  // Equal addresses, not just equal texts, show that one list was made and that no thread was
  // given a list of its own. The threads are joined first, so their slots can be read here.
  for (iString const *value : seen) EXPECT_EQ(value, &shared[2]);
  EXPECT_EQ(shared[2], "gamma delta");
}


TEST(PvlKeywordReadStorage, ClearingReadValuesLeavesAnEmptyKeyword) {
  for (char const *text : {"K = (1 <m>, 2, 3) # c\n", "K = 5 <km>\n", "K = (a, b)\n"}) {
    std::istringstream in(text);
    PvlKeyword k;
    in >> k;
    // One comment for the first text and none for the others; Clear() must keep this number, as it
    // lets go of values and units only.
    int comments = k.Comments();
    k.Clear();
    EXPECT_EQ(k.Size(), 0) << text;
    // Without values, index 0 gives an empty unit and raises no error.
    EXPECT_EQ(k.Unit(0), "") << text;
    EXPECT_EQ(k.Comments(), comments) << text;
    PvlKeyword empty(k);
    EXPECT_EQ(empty.Size(), 0) << text;
    EXPECT_EQ(empty.Name(), "K") << text;

    // Renaming and new values see nothing of the values let go.
    k.SetName("LongerName");
    EXPECT_EQ(k.Size(), 0) << text;
    k.AddValue("x");
    k.AddValue("y", "s");
    EXPECT_EQ(k.Size(), 2) << text;
    EXPECT_EQ(k[0], "x") << text;
    // "LongerName" has 10 characters, "|x<>" 4 and "|y<s>" 5, in all 19. Cutting there leaves out
    // the comment that the first text brings along.
    EXPECT_EQ(describe(k).substr(0, 19), "LongerName|x<>|y<s>") << text;
    PvlKeyword copy(k);
    EXPECT_EQ(copy.Name(), "LongerName") << text;
    EXPECT_EQ(copy[1], "y") << text;
    EXPECT_EQ(describe(copy), describe(k)) << text;
    k.Clear();
    // The keyword had a units list from "y" before this Clear(); the single new value must not
    // pick up anything from it.
    k.SetValue("z");
    EXPECT_EQ(k.Size(), 1) << text;
    EXPECT_EQ(k.Unit(0), "") << text;
    std::ostringstream out;
    out << k;
    // Comments are written on lines above the statement, so only the text after the last line end
    // is compared. Without one, rfind() gives npos, npos + 1 wraps to 0 and the whole output is
    // taken.
    EXPECT_EQ(out.str().substr(out.str().rfind('\n') + 1), "LongerName = z") << text;
  }
}


TEST(PvlKeywordReadStorage, LongTextsAndManyValues) {
  // Packed texts of 255 bytes or more have their length in four extra bytes instead of one byte,
  // as nextPacked() reads it. The value of 300 bytes and the unit of 260 both need that form,
  // while the numbers in the array use the short one.
  std::string longValue(300, 'v');
  std::string text = "Many = (";
  for (int i = 0; i < 1000; i++) text += (i ? ", " : "") + std::to_string(i);
  text += ") <" + std::string(260, 'u') + ">\nLong = " + longValue + "\n";
  std::istringstream in(text);
  PvlKeyword many, lengthy;
  in >> many >> lengthy;
  ASSERT_EQ(many.Size(), 1000);
  EXPECT_EQ(many[999], "999");
  // The unit after the bracket reaches a value in the middle of the list too.
  EXPECT_EQ(many.Unit(500), std::string(260, 'u'));
  EXPECT_EQ(lengthy[0], longValue);
  // The second keyword has no unit of its own and must not take over the long one read just before
  // it.
  EXPECT_EQ(lengthy.Unit(0), "");
}
