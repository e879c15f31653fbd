/*
 * Compares the text of each message function with the exact string expected. One test runs a table
 * of plain messages, another covers the length limit on quoted values, and the last covers how a
 * list of allowed values is joined. Empty names and an empty list are included, since they must
 * still give well-formed brackets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Message.h"

using namespace Orva;

TEST(MessageTexts, FileAndKeywordTexts) {
  struct Row {
    // Holds the returned text by value, because the function's result is a temporary that ends
    // with the row's initialization.
    std::string got;
    const char *expected;
  };
  const std::vector<Row> rows = {
    { Message::ArraySubscriptNotInRange(7), "Array subscript [7] is out of array bounds" },
    { Message::ArraySubscriptNotInRange(-1), "Array subscript [-1] is out of array bounds" },
    { Message::FileCreate("out.pvl"), "Unable to create [out.pvl]" },
    { Message::FileOpen("in.pvl"), "Unable to open [in.pvl]" },
    { Message::FileOpen(""), "Unable to open []" },
    { Message::FileRead("r"), "Unable to read [r]" },
    { Message::FileWrite("w"), "Unable to write [w]" },
    { Message::KeywordAmbiguous("K"), "Keyword [K] ambiguous" },
    { Message::KeywordBlockEndMissing("B", "F"),
      "Expecting end of keyword block [B] but found [F]" },
    { Message::KeywordBlockInvalid("B"), "Keyword block [B] is invalid" },
    { Message::KeywordBlockStartMissing("B", "F"),
      "Expecting start of keyword block [B] but found [F]" },
    { Message::KeywordDuplicated("K"), "Keyword [K] duplicated" },
    { Message::KeywordNotArray("K"), "Keyword [K] is not an array" },
    { Message::KeywordNotFound("K"), "Keyword [K] required but was not found" },
    { Message::KeywordNotFound(""), "Keyword [] required but was not found" },
    { Message::KeywordUnrecognized("K"), "Keyword [K] unrecognized" },
    { Message::KeywordValueBad("K"), "Keyword [K] has bad value" },
    { Message::KeywordValueExpected("K"), "Keyword value for [K] expected but was not found" },
    { Message::KeywordValueNotInRange("K", "5", "[1,3]"),
      "Keyword [K=5] is not in the range of [1,3]" },
    { Message::KeywordValueNotInRange("K", "5", "one to three"),
      "Keyword [K=5] is not in the range of one to three" },
    { Message::MemoryAllocationFailed(), "Unable to allocate dynamic memory" },
    { Message::MissingDelimiter(')'), "Missing delimiter [)]" },
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong text.
  for (const Row &r : rows) EXPECT_EQ(r.got, r.expected);
}

TEST(MessageTexts, ShortenedValues) {
  const std::string twenty = "abcdefghijklmnopqrst";
  // The cases below depend on this text being exactly at the limit, so the test stops here if its
  // length is changed.
  ASSERT_EQ(twenty.size(), 20u);
  EXPECT_EQ(Message::KeywordValueBad("K", twenty),
            "Keyword [K] has bad value [abcdefghijklmnopqrst]");
  // One byte over the limit is enough: the "u" is dropped and the mark takes its place, inside the
  // bracket.
  EXPECT_EQ(Message::KeywordValueBad("K", twenty + "u"),
            "Keyword [K] has bad value [abcdefghijklmnopqrst ...]");
  EXPECT_EQ(Message::KeywordValueBad("K", ""), "Keyword [K] has bad value []");
  EXPECT_EQ(Message::MissingDelimiter('"', twenty),
            "Missing delimiter [\"] at or near [abcdefghijklmnopqrst]");
  // Three extra bytes give the same result as one would, since the mark doesn't tell how much was
  // cut.
  EXPECT_EQ(Message::MissingDelimiter('"', twenty + "uvw"),
            "Missing delimiter [\"] at or near [abcdefghijklmnopqrst ...]");
}

TEST(MessageTexts, ValueNotInList) {
  // Zero, one and three entries cover the separator: none, none, and a comma between neighbours
  // without a space.
  EXPECT_EQ(Message::KeywordValueNotInList("K", "v", {}),
            "Keyword [K=v] must be one of []");
  EXPECT_EQ(Message::KeywordValueNotInList("K", "v", { "one" }),
            "Keyword [K=v] must be one of [one]");
  EXPECT_EQ(Message::KeywordValueNotInList("K", "v", { "one", "two", "three" }),
            "Keyword [K=v] must be one of [one,two,three]");
}
