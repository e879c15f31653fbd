/*
 * Checks the walk order and direct positioning of a band manager on small extents. The walk tests
 * step a manager from begin() to end() and compare the positions visited with a list built by
 * nested loops, where the inner loop is the axis that moves fastest. The others jump with
 * SetBand() and compare the resulting map position, or check the errors raised for bad arguments.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BandManager.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {
  typedef std::array<int, 3> Pos;

  // Reduces the buffer's position to one comparable value; the band is 1 in the expected positions
  // because a spectrum starts at the first band.
  Pos base(Buffer const &b) {
    return Pos{{b.Sample(), b.Line(), b.Band()}};
  }
}

TEST(BandManager, OneSpectrumPerPixel) {
  BandManager mgr(10, 4, 7, Real);
  EXPECT_EQ(mgr.SampleDimension(), 1);
  EXPECT_EQ(mgr.LineDimension(), 1);
  EXPECT_EQ(mgr.BandDimension(), 7);
  EXPECT_EQ(mgr.MaxMap(), 40);

  std::vector<Pos> seen;
  for (mgr.begin(); !mgr.end(); mgr.next()) seen.push_back(base(mgr));
  std::vector<Pos> expected;
  for (int l = 1; l <= 4; l++)
    for (int s = 1; s <= 10; s++) expected.push_back(Pos{{s, l, 1}});
  EXPECT_EQ(seen, expected);

  // The buffer holds bands 1 to 7 of one pixel.
  mgr.SetBand(3, 2);
  EXPECT_EQ(mgr.Band(6), 7);
  EXPECT_EQ(mgr.Sample(6), 3);
}

TEST(BandManager, ReversedWalksLinesFirst) {
  BandManager mgr(3, 2, 5, Real, true);
  // 3 samples x 2 lines give 6 positions; the 5 bands lie inside each buffer and add none.
  EXPECT_EQ(mgr.MaxMap(), 6);
  std::vector<Pos> seen;
  for (mgr.begin(); !mgr.end(); mgr.next()) seen.push_back(base(mgr));
  std::vector<Pos> expected;
  for (int s = 1; s <= 3; s++)
    for (int l = 1; l <= 2; l++) expected.push_back(Pos{{s, l, 1}});
  EXPECT_EQ(seen, expected);
}

TEST(BandManager, SetBandMovesToTheSpectrum) {
  BandManager mgr(10, 5, 3, Real);
  EXPECT_TRUE(mgr.SetBand(2, 3));
  // Map positions count from 0 with samples fastest: (3 - 1) x 10 + 2 - 1 = 21.
  EXPECT_EQ(mgr.MapPosition(), 21);
  EXPECT_EQ(base(mgr), (Pos{{2, 3, 1}}));
  EXPECT_TRUE(mgr.SetBand(10, 5));
  EXPECT_EQ(mgr.MapPosition(), 49);
  // No upper bound check: sample 11 of line 1 is the first of line 2 ...
  EXPECT_TRUE(mgr.SetBand(11, 1));
  EXPECT_EQ(base(mgr), (Pos{{1, 2, 1}}));
  // ... and a pixel past the last line is past the end.
  EXPECT_FALSE(mgr.SetBand(1, 6));
  EXPECT_TRUE(mgr.end());
}

// A reversed manager numbers its positions lines first; SetBand still
// reaches the spectrum it names.
TEST(BandManager, SetBandOnAReversedManager) {
  BandManager mgr(10, 5, 3, Real, true);
  for (int l = 1; l <= 5; l++) {
    for (int s = 1; s <= 10; s++) {
      EXPECT_TRUE(mgr.SetBand(s, l));
      EXPECT_EQ(base(mgr), (Pos{{s, l, 1}})) << s << ", " << l;
    }
  }
  EXPECT_TRUE(mgr.SetBand(2, 3));
  // Lines run fastest here, so the same spectrum is at (2 - 1) x 5 + 3 - 1 = 7.
  EXPECT_EQ(mgr.MapPosition(), 7);
  // (11 - 1) x 5 + 0 = 50 equals the number of positions, so it is past the end, unlike in the
  // forward walk.
  EXPECT_FALSE(mgr.SetBand(11, 1));
}

TEST(BandManager, SetBandChecksSampleThenLine) {
  struct Case { int s, l; std::string message; };
  // With both arguments 0 the sample is the one reported, which fixes the order of the checks.
  std::vector<Case> const cases = {
    {0, 1, "Invalid value for argument [sample]"},
    {0, 0, "Invalid value for argument [sample]"},
    {1, 0, "Invalid value for argument [line]"},
    {3, -2, "Invalid value for argument [line]"},
  };
  for (Case const &c : cases) {
    BandManager mgr(10, 5, 3, Real);
    mgr.SetBand(4, 2);
    OrvaTest::expectError([&]() { mgr.SetBand(c.s, c.l); }, iException::ProgrammerError,
                          c.message);
    // The arguments are checked before the move, so the manager stays at (2 - 1) x 10 + 4 - 1 =
    // 13.
    EXPECT_EQ(mgr.MapPosition(), 13);
    EXPECT_EQ(base(mgr), (Pos{{4, 2, 1}}));
  }
}

TEST(BandManager, ConstructionChecks) {
  OrvaTest::expectError([]() { BandManager m(10, 5, 0, Real); }, iException::ProgrammerError,
                        "Invalid value for band dimensions (nbands)");
  OrvaTest::expectError([]() { BandManager m(0, 5, 2, Real); }, iException::ProgrammerError,
                        "Invalid value for cube samples [0]");
}
