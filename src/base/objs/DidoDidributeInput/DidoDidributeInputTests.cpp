/*
 * Checks how a cube name becomes an ordered band list and how that list is written back. Names go
 * through the constructor, Set or Bands, which share one parser; Set adds to the selection, while
 * Bands empties it first. Failing input is tested for what remains as well as for its message,
 * since bands stored before the failing token are kept. The size limit is tested on both sides of
 * its edge.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DidoDidributeInput.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {
  typedef std::vector<std::string> Bands;
}

// Parsing of cube names into band selections, with the written forms.
TEST(DidoDidributeInput, ParsesNames) {
  struct Case {
    std::string name;
    Bands bands;
    std::string written;
  };
  // Cleaning removes white space, upper-cases and drops leading "+" signs before the text is cut
  // at commas. In a+b.cub+2 the first "+" lies inside the file name, so everything after it is one
  // token, B.CUB+2. An empty token ends the parse, which is why +1,,3 gives only 1 and +,3 gives
  // nothing.
  std::vector<Case> cases = {
    {"in.cub", {}, ""},
    {"in.cub+", {}, ""},
    {"in.cub+2", {"2"}, "+2"},
    {"in.cub+ 1 , 2", {"1", "2"}, "+1,2"},
    {"in.cub+\t1,\n2\r,\f3\v", {"1", "2", "3"}, "+1,2,3"},
    {"in.cub++2", {"2"}, "+2"},
    {"in.cub+++2,3", {"2", "3"}, "+2,3"},
    {"in.cub+red,2", {"RED", "2"}, "+RED,2"},
    {"in.cub+5-3", {"5", "4", "3"}, "+5,4,3"},
    {"in.cub+1,3-5", {"1", "3", "4", "5"}, "+1,3,4,5"},
    {"in.cub+3-3", {"3"}, "+3"},
    {"in.cub+1-3-9", {"1", "2", "3"}, "+1,2,3"},
    {"in.cub+ 2 - 4", {"2", "3", "4"}, "+2,3,4"},
    {"in.cub+1,,3", {"1"}, "+1"},
    {"in.cub+,3", {}, ""},
    {"in.cub+2,2", {"2", "2"}, "+2,2"},
    {"a+b.cub+2", {"B.CUB+2"}, "+B.CUB+2"},
    {"$base/x.cub+nir", {"NIR"}, "+NIR"},
  };
  for (const Case &c : cases) {
    DidoDidributeInput att(c.name);
    EXPECT_EQ(att.Bands(), c.bands) << c.name;

    std::string written = "old";
    att.Write(written);
    EXPECT_EQ(written, c.written) << c.name;

    std::ostringstream os;
    att.Write(os);
    EXPECT_EQ(os.str(), c.written) << c.name;

    // BandsStr is the written form without its leading "+", so the expected text is derived from
    // the same column.
    std::string joined = c.written.empty() ? "" : c.written.substr(1);
    EXPECT_EQ(att.BandsStr(), joined) << c.name;
  }
}

TEST(DidoDidributeInput, DefaultSelectsNothing) {
  DidoDidributeInput att;
  EXPECT_TRUE(att.Bands().empty());
  EXPECT_EQ(att.BandsStr(), "");
  std::string written = "old";
  att.Write(written);
  EXPECT_EQ(written, "");
}

// A range end that is not an integer stops the parse with the conversion error.
TEST(DidoDidributeInput, BadRangeEnds) {
  struct Case { std::string name; std::string message; };
  // The messages quote the end after cleaning, hence X for x. A dash at either edge of the token
  // leaves an empty end, which fails conversion too.
  std::vector<Case> cases = {
    {"in.cub+-2", "Cannot convert () to an integer"},
    {"in.cub+3-", "Cannot convert () to an integer"},
    {"in.cub+1-x", "Cannot convert (X) to an integer"},
    {"in.cub+a-3", "Cannot convert (A) to an integer"},
    {"in.cub+1.5-3", "Cannot convert (1.5) to an integer"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    OrvaTest::expectError([&]() { DidoDidributeInput att(c.name); },
                          iException::ParseError, c.message);
  }
}

// A range may bring a selection to at most 1048576 bands: every band of it
// becomes a text before any cube is known.
TEST(DidoDidributeInput, RangesLongerThanASelectionAreRefused) {
  struct Case { std::string name; std::string message; };
  // The limit applies to the whole selection, not to one range: in 7,2-1048577 the range alone has
  // 1048576 bands and would fit, but band 7 makes it 1048577. Counting down is measured the same
  // way, so 2147483647-1 counts 2147483647 bands.
  std::vector<Case> cases = {
    {"in.cub+1-2000000000", "The band range [1-2000000000] would make a selection of "
                            "[2000000000] bands; a selection holds at most [1048576] bands"},
    {"in.cub+2147483647-1", "The band range [2147483647-1] would make a selection of "
                            "[2147483647] bands; a selection holds at most [1048576] bands"},
    {"in.cub+1-1048577", "The band range [1-1048577] would make a selection of [1048577] "
                         "bands; a selection holds at most [1048576] bands"},
    {"in.cub+7,2-1048577", "The band range [2-1048577] would make a selection of [1048577] "
                           "bands; a selection holds at most [1048576] bands"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    OrvaTest::expectError([&]() { DidoDidributeInput att(c.name); }, iException::ParseError,
                          c.message);
  }

  // Up to the bound, ranges add up across tokens and Set calls.
  DidoDidributeInput att("in.cub+1048576-3");
  // Both ends are included: 1048576 - 3 + 1 = 1048574.
  EXPECT_EQ(att.Bands().size(), 1048574u);
  // The single band and the one-band range add 2, filling the selection to exactly 1048576, which
  // is still accepted.
  att.Set("+1,1-1");
  EXPECT_EQ(att.Bands().size(), 1048576u);
  EXPECT_EQ(att.Bands().front(), "1048576");
  EXPECT_EQ(att.Bands().back(), "1");
  OrvaTest::expectError([&]() { att.Set("+5-5"); }, iException::ParseError,
                        "The band range [5-5] would make a selection of [1048577] bands; a "
                        "selection holds at most [1048576] bands");
  // The count is checked before the range stores its first band, so the refused call adds nothing.
  EXPECT_EQ(att.Bands().size(), 1048576u);

  // The written form of the longest selection reads back, token by token in
  // one pass.
  std::string written;
  // Ranges are written out band by band, so this text holds over a million single tokens and no
  // dash.
  att.Write(written);
  DidoDidributeInput back("in.cub" + written);
  EXPECT_EQ(back.Bands(), att.Bands());
}

TEST(DidoDidributeInput, FailedSetKeepsEarlierBands) {
  DidoDidributeInput att("in.cub+7");
  // Band 1 and the range 2-3 are stored, then 4-y fails. Both ends are converted before any band
  // of a range is stored, so 4 is not added, and 5 is never reached.
  OrvaTest::expectError([&]() { att.Set("x.cub+1,2-3,4-y,5"); },
                        iException::ParseError, "Cannot convert (Y) to an integer");
  EXPECT_EQ(att.Bands(), (Bands{"7", "1", "2", "3"}));
}

TEST(DidoDidributeInput, SetAccumulatesUntilReset) {
  DidoDidributeInput att;
  att.Set("+1");
  att.Set("x.cub+2");
  EXPECT_EQ(att.Bands(), (Bands{"1", "2"}));
  // Without a "+" there is no attribute text, so the call adds nothing and raises no error.
  att.Set("no attributes here");
  EXPECT_EQ(att.Bands(), (Bands{"1", "2"}));

  att.Reset();
  EXPECT_TRUE(att.Bands().empty());
  att.Set("+4-2");
  EXPECT_EQ(att.Bands(), (Bands{"4", "3", "2"}));
}

TEST(DidoDidributeInput, BandsReplaceSelection) {
  DidoDidributeInput att("in.cub+9");

  // The text form must carry the "+": text before it is never parsed.
  att.Bands("+1,3");
  EXPECT_EQ(att.Bands(), (Bands{"1", "3"}));
  // The old selection is emptied before parsing, so text without a "+" leaves nothing rather than
  // the previous bands.
  att.Bands("1,3");
  EXPECT_TRUE(att.Bands().empty());

  // The list form is taken as it is: no case change, no range expansion.
  att.Bands(Bands{"red", "2", "4-6"});
  EXPECT_EQ(att.Bands(), (Bands{"red", "2", "4-6"}));
  EXPECT_EQ(att.BandsStr(), "red,2,4-6");
  std::string written;
  att.Write(written);
  EXPECT_EQ(written, "+red,2,4-6");
}

TEST(DidoDidributeInput, WritesInputAttributesGroup) {
  Pvl pvl;
  DidoDidributeInput("in.cub+2,red").Write(pvl);
  // An empty selection still writes its group, with a Bands keyword that has no values.
  DidoDidributeInput("in.cub").Write(pvl);

  ASSERT_EQ(pvl.Groups(), 2);
  for (int g = 0; g < 2; g++) {
    PvlGroup &group = pvl.Group(g);
    EXPECT_EQ(group.Name(), "InputAttributes");
    ASSERT_EQ(group.Keywords(), 1);
    EXPECT_EQ(group[0].Name(), "Bands");
  }
  PvlKeyword &bands = pvl.Group(0)[0];
  ASSERT_EQ(bands.Size(), 2);
  EXPECT_EQ(std::string(bands[0]), "2");
  EXPECT_EQ(std::string(bands[1]), "RED");
  EXPECT_EQ(pvl.Group(1)[0].Size(), 0);
}

TEST(DidoDidributeInput, CopiesAreIndependent) {
  DidoDidributeInput a("in.cub+1");
  DidoDidributeInput b(a);
  // Set appends to the copy's own list, so the source must still hold band 1 alone.
  b.Set("+2");
  EXPECT_EQ(a.Bands(), (Bands{"1"}));
  EXPECT_EQ(b.Bands(), (Bands{"1", "2"}));
}
