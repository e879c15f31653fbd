#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OrvaTestSupport.h"
#include "SampleManager.h"

using namespace Orva;

namespace {
  typedef std::array<int, 3> Pos;

  // Position of the buffer's first pixel as sample, line, band.
  Pos base(Buffer const &b) {
    return Pos{{b.Sample(), b.Line(), b.Band()}};
  }
}

TEST(SampleManager, WalksColumnAfterColumnThenBandAfterBand) {
  SampleManager mgr(5, 7, 2, SignedWord, false);
  EXPECT_EQ(mgr.SampleDimension(), 1);
  EXPECT_EQ(mgr.LineDimension(), 7);
  EXPECT_EQ(mgr.BandDimension(), 1);
  EXPECT_EQ(mgr.PixelType(), SignedWord);
  // 5 columns in each of 2 bands.
  EXPECT_EQ(mgr.MaxMap(), 10);

  std::vector<Pos> seen;
  for (mgr.begin(); !mgr.end(); mgr.next()) seen.push_back(base(mgr));
  std::vector<Pos> expected;
  for (int b = 1; b <= 2; b++)
    for (int s = 1; s <= 5; s++) expected.push_back(Pos{{s, 1, b}});
  EXPECT_EQ(seen, expected);

  // The buffer holds the whole column.
  mgr.SetSample(3, 1);
  // Index 6 is the last of the 7 pixels: the line advances while the sample stays.
  EXPECT_EQ(mgr.Line(6), 7);
  EXPECT_EQ(mgr.Sample(6), 3);
}

TEST(SampleManager, ReversedWalksBandAfterBandForEachColumn) {
  SampleManager mgr(5, 7, 2, Real, true);
  std::vector<Pos> seen;
  for (mgr.begin(); !mgr.end(); mgr.next()) seen.push_back(base(mgr));
  std::vector<Pos> expected;
  for (int s = 1; s <= 5; s++)
    for (int b = 1; b <= 2; b++) expected.push_back(Pos{{s, 1, b}});
  EXPECT_EQ(seen, expected);
}

TEST(SampleManager, SetSample) {
  SampleManager mgr(5, 7, 2, Real, false);
  // The map position is (band - 1) * 5 + sample - 1, so (4, 2) gives 8. For (1, 3) it is 10, equal
  // to MaxMap: the call returns false, the map position still becomes 10, and the buffer goes to
  // the first column instead of staying where the case before left it.
  struct Case { int sample, band; bool inside; long long map; Pos pos; };
  std::vector<Case> const cases = {
    {1, 1, true, 0, {{1, 1, 1}}},
    {4, 2, true, 8, {{4, 1, 2}}},
    {5, 2, true, 9, {{5, 1, 2}}},
    {6, 1, true, 5, {{1, 1, 2}}},       // past the last sample: the next band
    {1, 3, false, 10, {{1, 1, 1}}},     // past the last band
  };
  for (Case const &c : cases) {
    EXPECT_EQ(mgr.SetSample(c.sample, c.band), c.inside) << c.sample << ", " << c.band;
    EXPECT_EQ(mgr.MapPosition(), c.map);
    EXPECT_EQ(base(mgr), c.pos) << c.sample << ", " << c.band;
  }
}

// SetSample on a reversed manager still reaches the named column and band.
TEST(SampleManager, SetSampleOnAReversedManager) {
  SampleManager mgr(5, 7, 2, Real, true);
  for (int b = 1; b <= 2; b++) {
    for (int s = 1; s <= 5; s++) {
      EXPECT_TRUE(mgr.SetSample(s, b));
      EXPECT_EQ(base(mgr), (Pos{{s, 1, b}})) << s << ", " << b;
    }
  }
  // Reversed, the position is (sample - 1) * 2 + band - 1 = 5; the plain order would give 7.
  EXPECT_TRUE(mgr.SetSample(3, 2));
  EXPECT_EQ(mgr.MapPosition(), 5);
}

TEST(SampleManager, SetSampleChecksSampleThenBand) {
  struct Case { int sample, band; std::string message; };
  // With both arguments invalid, the sample is the one reported.
  std::vector<Case> const cases = {
    {0, 0, "Invalid value for argument [sample]"},
    {-2, 1, "Invalid value for argument [sample]"},
    {1, 0, "Invalid value for argument [band]"},
  };
  for (Case const &c : cases) {
    SampleManager mgr(5, 7, 2, Real, false);
    // Map position 1 * 5 + 2 - 1 = 6, which a rejected call must leave unchanged because the
    // arguments are checked before the move.
    mgr.SetSample(2, 2);
    OrvaTest::expectError([&]() { mgr.SetSample(c.sample, c.band); },
                          iException::ProgrammerError, c.message);
    EXPECT_EQ(mgr.MapPosition(), 6);
    EXPECT_EQ(base(mgr), (Pos{{2, 1, 2}}));
  }
}

TEST(SampleManager, ConstructionChecks) {
  // The line count is also the buffer's height, and the expected message names that buffer
  // dimension.
  OrvaTest::expectError([]() { SampleManager m(5, 0, 2, Real); }, iException::ProgrammerError,
                        "Invalid value for line dimensions (nlines)");
  OrvaTest::expectError([]() { SampleManager m(0, 5, 2, Real); }, iException::ProgrammerError,
                        "Invalid value for cube samples [0]");
}
