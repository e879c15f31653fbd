/*
 * Checks the series that ID hands out: a fresh object is built from a pattern and a start number,
 * and Next is called repeatedly with its results compared in order. The first tests cover padding,
 * start numbers and the default start, and the later ones cover where a series ends and which
 * patterns are refused. Failures are compared as the full error text that errorsOf returns, so a
 * change of wording in ID breaks these tests.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ID.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;

TEST(ID, Sequences) {
  struct Case {
    std::string pattern;
    int start;
    std::vector<std::string> expected;
  };
  std::vector<Case> const cases = {
    {"Point???", 1, {"Point001", "Point002", "Point003"}},
    {"??abc", 7, {"07abc", "08abc", "09abc", "10abc"}},
    {"abc??", 98, {"abc98", "abc99"}},
    {"???", 1, {"001", "002"}},
    {"a????b", 0, {"a0000b", "a0001b"}},
    {"x?", 0, {"x0", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9"}},
    // A negative number's sign takes one of the run's places.
    {"n???", -12, {"n-12", "n-11"}},
    {"n????", -3, {"n-003", "n-002", "n-001", "n0000", "n0001"}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.pattern);
    ID id(c.pattern, c.start);
    for (std::string const &e : c.expected) {
      EXPECT_EQ(id.Next(), e);
    }
  }
}

TEST(ID, StartsAtOneByDefault) {
  ID id("P??");
  EXPECT_EQ(id.Next(), "P01");
}

TEST(ID, MaximumNumberReached) {
  ID id("Point???", 998);
  EXPECT_EQ(id.Next(), "Point998");
  EXPECT_EQ(id.Next(), "Point999");
  EXPECT_EQ(OrvaTest::errorsOf([&] { id.Next(); }),
            "**USER ERROR** Maximum number reached for string [Point???]");
  // The counter does not advance, so the error repeats.
  EXPECT_EQ(OrvaTest::errorsOf([&] { id.Next(); }),
            "**USER ERROR** Maximum number reached for string [Point???]");

  // With one place the last number is 9, because 10 needs two digits.
  ID one("x?", 9);
  EXPECT_EQ(one.Next(), "x9");
  EXPECT_EQ(OrvaTest::errorsOf([&] { one.Next(); }),
            "**USER ERROR** Maximum number reached for string [x?]");

  // The number -10 takes three characters and the run has two. Construction succeeds, and the
  // first call of Next fails.
  ID negative("n??", -10);
  EXPECT_EQ(OrvaTest::errorsOf([&] { negative.Next(); }),
            "**USER ERROR** Maximum number reached for string [n??]");
}

// The largest int has no successor: it is handed out once, then the maximum
// error follows instead of an overflowing counter.
TEST(ID, LargestIntegerIsTheLast) {
  // The run has ten places and 2147483647 has ten digits. The number after it would have ten too,
  // so the width check alone could not end this series.
  ID id("big??????????", INT_MAX);
  EXPECT_EQ(id.Next(), "big2147483647");
  EXPECT_EQ(OrvaTest::errorsOf([&] { id.Next(); }),
            "**USER ERROR** Maximum number reached for string [big??????????]");
  EXPECT_EQ(OrvaTest::errorsOf([&] { id.Next(); }),
            "**USER ERROR** Maximum number reached for string [big??????????]");

  // Eleven places leave one padding zero. Starting one below the limit shows that the step up to
  // the largest int still works.
  ID wider("w???????????", INT_MAX - 1);
  EXPECT_EQ(wider.Next(), "w02147483646");
  EXPECT_EQ(wider.Next(), "w02147483647");
  EXPECT_EQ(OrvaTest::errorsOf([&] { wider.Next(); }),
            "**USER ERROR** Maximum number reached for string [w???????????]");
}

// The lambdas only construct an ID, so these errors come from the constructor and not from Next.
TEST(ID, RefusedPatterns) {
  EXPECT_EQ(OrvaTest::errorsOf([] { ID id("abc", 1); }),
            "**USER ERROR** No replacement set in string [abc]");
  EXPECT_EQ(OrvaTest::errorsOf([] { ID id("", 1); }),
            "**USER ERROR** No replacement set in string []");
  EXPECT_EQ(OrvaTest::errorsOf([] { ID id("a?b?c", 1); }),
            "**USER ERROR** iString [a?b?c] contains more than one replacement set");
  EXPECT_EQ(OrvaTest::errorsOf([] { ID id("??x??", 1); }),
            "**USER ERROR** iString [??x??] contains more than one replacement set");
}
