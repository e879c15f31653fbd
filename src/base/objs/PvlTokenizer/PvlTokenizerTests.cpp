/*
 * Checks PvlToken by itself and then PvlTokenizer through its public calls: text goes into a
 * string stream, Load cuts it into tokens, and flatten turns the list into strings that one
 * EXPECT_EQ can compare. Failing input goes through loadErrors, whose text is compared exactly.
 * Other tests pin down what surrounds a Load: where the stream stands afterwards, that a second
 * Load appends, and that tokens read before a failure stay.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "PvlToken.h"
#include "PvlTokenizer.h"

using namespace Orva;

namespace {

  //! Key followed by its values, "|"-separated, for compact comparisons.
  std::vector<std::string> flatten(std::vector<PvlToken> const &tokens) {
    std::vector<std::string> out;
    // A token without values gives the bare key, while one empty value gives a trailing bar: "A ="
    // becomes "A" but "A = ()" becomes "A|".
    for (PvlToken const &t : tokens) {
      std::string s = t.GetKey();
      for (int i = 0; i < t.ValueSize(); i++) s += "|" + t.GetValue(i);
      out.push_back(s);
    }
    return out;
  }

  std::vector<std::string> tokenize(std::string const &text, std::string const &terminator = "END") {
    std::istringstream in(text);
    PvlTokenizer tok;
    tok.Load(in, terminator);
    // The list is a reference into tok, so it is turned into independent strings before tok goes
    // out of scope.
    return flatten(tok.GetTokenList());
  }

  std::string loadErrors(std::string const &text) {
    std::istringstream in(text);
    PvlTokenizer tok;
    return OrvaTest::errorsOf([&] { tok.Load(in); });
  }
}

TEST(PvlToken, KeyAndValues) {
  PvlToken t("Filter");
  EXPECT_EQ("Filter", t.GetKey());
  EXPECT_EQ("FILTER", t.GetKeyUpper());
  t.AddValue("red");
  t.AddValue("Blue");
  EXPECT_EQ(2, t.ValueSize());
  EXPECT_EQ("BLUE", t.GetValueUpper(1));
  t.SetKey("x");
  EXPECT_EQ("x", t.GetKey());
  t.ValueClear();
  EXPECT_EQ(0, t.ValueSize());
}

TEST(PvlToken, SubscriptOutOfRange) {
  PvlToken t("A");
  // A new token has no values, so index 0 is already one past the end; -1 covers the other side of
  // the range.
  for (int index : {0, -1}) {
    OrvaTest::expectError([&] { t.GetValue(index); }, iException::ProgrammerError,
                          "Array subscript [" + std::to_string(index) + "] is out of array bounds");
  }
}

TEST(PvlTokenizer, Tokens) {
  struct Case { std::string text; std::vector<std::string> tokens; };
  // In (a b, "c, d", (1, 2)) the unquoted blank is dropped, the quoted comma does not split, and
  // the inner list stays one value with its blank, giving ab, then c, d, then (1, 2). A comment on
  // the same line as a value comes out before that keyword's token. The NUL case passes its
  // length, 12, because a plain C string would end at the first NUL.
  std::vector<Case> cases = {
    {"A = 1\nB = 2\nEnd\nX = 3\n", {"A|1", "B|2", "End"}},
    {"A = 1 # note\n", {"_COMMENT_|# note", "A|1"}},
    {"A = 1\n# note\n", {"A|1", "_COMMENT_|# note"}},
    {"/* block */ A = 1", {"_COMMENT_|/* block */ A = 1"}},
    {"A = 1 /* c */\n", {"_COMMENT_|/* c */", "A|1"}},
    {"a/b = 1", {"a/b|1"}},
    {"A = 5 <m>", {"A|5", "<m>"}},
    {"A = (a b, \"c, d\", (1, 2))", {"A|ab|c, d|(1, 2)"}},
    {"A = {x, 'y z'}", {"A|x|y z"}},
    {"A = ()", {"A|"}},
    {"A = (1,)", {"A|1|"}},
    {"A = ({1, 2}, 3)", {"A|{1, 2}|3"}},
    {"Flag\nB = 2", {"Flag", "B|2"}},
    {"A =", {"A"}},
    {"A", {"A"}},
    {"A = \"x\r\ny\"", {"A|x y"}},
    {"A = \"x\ny\"", {"A|xy"}},
    {"A = \"x \ny\"", {"A|x y"}},
    {"A = \"x\n  y\"", {"A|x y"}},
    {"A = \"x\n, y\"", {"A|x, y"}},
    {"A = \"one\r\ntwo\r\nthree\"", {"A|one two three"}},
    {std::string("A = 1\0\0B = 2", 12), {"A|1", "B|2"}},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(c.tokens, tokenize(c.text)) << c.text;
  }
}

TEST(PvlTokenizer, TerminatorIsCaseInsensitiveAndLeavesTheRestInTheStream) {
  std::istringstream in("A = 1\nstop\nX = 3\n");
  PvlTokenizer tok;
  tok.Load(in, "STOP");
  EXPECT_EQ((std::vector<std::string>{"A|1", "stop"}), flatten(tok.GetTokenList()));
  // Stream buffer iterators do not skip white space, so the newline right after the terminator
  // shows up as still unread.
  std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ("\nX = 3\n", rest);
}

TEST(PvlTokenizer, LoadAppendsUntilCleared) {
  PvlTokenizer tok;
  std::istringstream first("A = 1"), second("B = 2");
  tok.Load(first);
  tok.Load(second);
  EXPECT_EQ((std::vector<std::string>{"A|1", "B|2"}), flatten(tok.GetTokenList()));
  tok.Clear();
  EXPECT_TRUE(tok.GetTokenList().empty());
}

TEST(PvlTokenizer, Errors) {
  struct Case { std::string text; std::string errors; };
  // A bad value yields two entries, the keyword first and then the cause; unprintable data yields
  // one without a keyword. In (x, "y) the open quote swallows the parenthesis, so the missing
  // delimiter is the quote and the text shown is what came before it.
  std::vector<Case> cases = {
    {"A = (1, 2", "**PARSE ERROR** Keyword [A] has bad value\n"
                  "**PARSE ERROR** Missing delimiter [)] at or near [1, 2]"},
    {"A = {1", "**PARSE ERROR** Keyword [A] has bad value\n"
               "**PARSE ERROR** Missing delimiter [}] at or near [1]"},
    {"A = \"open", "**PARSE ERROR** Keyword [A] has bad value\n"
                   "**PARSE ERROR** Missing delimiter [\"] at or near [open]"},
    {"A = 'open", "**PARSE ERROR** Keyword [A] has bad value\n"
                  "**PARSE ERROR** Missing delimiter ['] at or near [open]"},
    {"A = (x, \"y)", "**PARSE ERROR** Keyword [A] has bad value\n"
                     "**PARSE ERROR** Missing delimiter [\"] at or near [x, ]"},
    {"A = 1\nB\x01 = 2", "**PARSE ERROR** ASCII data expected but found unprintable (binary) data"},
    {"A = caf\xe9", "**PARSE ERROR** ASCII data expected but found unprintable (binary) data"},
    {"A = 1\x7f", "**PARSE ERROR** ASCII data expected but found unprintable (binary) data"},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(c.errors, loadErrors(c.text)) << c.text;
  }
}

TEST(PvlTokenizer, TokensBeforeAFailureStay) {
  std::istringstream in("A = 1\nB = (2\n");
  PvlTokenizer tok;
  EXPECT_THROW(tok.Load(in), iException);
  // EXPECT_THROW consumes the exception but not the recorded error entries, which would otherwise
  // show up in the error text of a later test.
  iException::Clear();
  EXPECT_EQ((std::vector<std::string>{"A|1"}), flatten(tok.GetTokenList()));
}
