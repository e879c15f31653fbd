#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoxcarManager.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {
  typedef std::array<int, 3> Pos;

  Pos base(Buffer const &b) {
    return Pos{{b.Sample(), b.Line(), b.Band()}};
  }
}

// The window's base at the first pixel (1, 1, 1) is the pixel minus the
// offsets (-((box - 1) div 2)).
TEST(BoxcarManager, WindowOffsets) {
  struct Case { int bs, bl; Pos first; };
  std::vector<Case> const cases = {
    {3, 3, {{0, 0, 1}}},
    {4, 4, {{0, 0, 1}}},    // the pixel is the second of four
    {1, 1, {{1, 1, 1}}},
    {5, 2, {{-1, 1, 1}}},
    {2, 7, {{1, -2, 1}}},
    {11, 6, {{-4, -1, 1}}},
  };
  for (Case const &c : cases) {
    BoxcarManager mgr(20, 20, 2, c.bs, c.bl, Real);
    EXPECT_EQ(mgr.SampleDimension(), c.bs);
    EXPECT_EQ(mgr.LineDimension(), c.bl);
    EXPECT_EQ(mgr.BandDimension(), 1);
    EXPECT_TRUE(mgr.begin());
    EXPECT_EQ(base(mgr), c.first) << c.bs << " x " << c.bl;
  }
}

TEST(BoxcarManager, VisitsEveryPixelOfEveryBand) {
  BoxcarManager mgr(4, 3, 2, 3, 3, SignedWord);
  EXPECT_EQ(mgr.MaxMap(), 24);
  EXPECT_EQ(mgr.PixelType(), SignedWord);
  std::vector<Pos> seen;
  for (mgr.begin(); !mgr.end(); mgr.next()) seen.push_back(base(mgr));
  std::vector<Pos> expected;
  for (int b = 1; b <= 2; b++)
    for (int l = 1; l <= 3; l++)
      for (int s = 1; s <= 4; s++) expected.push_back(Pos{{s - 1, l - 1, b}});
  EXPECT_EQ(seen, expected);

  // The last window hangs over the bottom right corner of the last band.
  mgr.setpos(23);
  int last = mgr.size() - 1;
  EXPECT_EQ((Pos{{mgr.Sample(last), mgr.Line(last), mgr.Band(last)}}), (Pos{{5, 4, 2}}));
  // Jumps and steps back agree with the walk.
  mgr.setpos(13);
  EXPECT_EQ(base(mgr), (Pos{{1, 0, 2}}));
  mgr.setpos(12);
  EXPECT_EQ(base(mgr), (Pos{{0, 0, 2}}));
  mgr.setpos(11);
  EXPECT_EQ(base(mgr), (Pos{{3, 2, 1}}));
}

TEST(BoxcarManager, ConstructionChecks) {
  OrvaTest::expectError([]() { BoxcarManager m(10, 10, 1, 0, 3, Real); },
                        iException::ProgrammerError,
                        "Invalid value for sample dimensions (nsamps)");
  OrvaTest::expectError([]() { BoxcarManager m(10, 10, 1, 3, -3, Real); },
                        iException::ProgrammerError,
                        "Invalid value for line dimensions (nlines)");
}
