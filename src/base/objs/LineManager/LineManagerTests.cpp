/*
 * Checks the order in which a LineManager walks a cube and how SetLine turns a line and band into
 * a step of that walk. Most cases share a cube of 6 samples, 4 lines and 3 bands, so a walk has 12
 * steps, numbered from 0. Forward, the line changes fastest; reversed, the band does.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LineManager.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {
  // Sample, line and band of the buffer's first pixel, in that order.
  typedef std::array<int, 3> Pos;

  Pos base(Buffer const &b) {
    return Pos{{b.Sample(), b.Line(), b.Band()}};
  }
}

TEST(LineManager, WalksLineAfterLineThenBandAfterBand) {
  LineManager mgr(6, 4, 3, UnsignedByte, false);
  EXPECT_EQ(mgr.SampleDimension(), 6);
  EXPECT_EQ(mgr.LineDimension(), 1);
  EXPECT_EQ(mgr.BandDimension(), 1);
  EXPECT_EQ(mgr.PixelType(), UnsignedByte);
  EXPECT_EQ(mgr.MaxMap(), 12);

  std::vector<Pos> seen;
  for (mgr.begin(); !mgr.end(); mgr.next()) seen.push_back(base(mgr));
  std::vector<Pos> expected;
  for (int b = 1; b <= 3; b++)
    for (int l = 1; l <= 4; l++) expected.push_back(Pos{{1, l, b}});
  EXPECT_EQ(seen, expected);
}

TEST(LineManager, ReversedWalksBandAfterBandForEachLine) {
  LineManager mgr(6, 4, 3, Real, true);
  EXPECT_EQ(mgr.MaxMap(), 12);
  std::vector<Pos> seen;
  for (mgr.begin(); !mgr.end(); mgr.next()) seen.push_back(base(mgr));
  std::vector<Pos> expected;
  for (int l = 1; l <= 4; l++)
    for (int b = 1; b <= 3; b++) expected.push_back(Pos{{1, l, b}});
  EXPECT_EQ(seen, expected);
}

TEST(LineManager, SetLine) {
  LineManager mgr(6, 4, 3, Real, false);
  struct Case { int line, band; bool inside; long long map; Pos pos; };
  std::vector<Case> const cases = {
    {1, 1, true, 0, {{1, 1, 1}}},
    {3, 2, true, 6, {{1, 3, 2}}},
    {4, 3, true, 11, {{1, 4, 3}}},      // the last line of the last band
    {5, 1, true, 4, {{1, 1, 2}}},       // past the last line: the next band
    {1, 4, false, 12, {{1, 1, 1}}},     // past the last band
  };
  for (Case const &c : cases) {
    EXPECT_EQ(mgr.SetLine(c.line, c.band), c.inside) << c.line << ", " << c.band;
    EXPECT_EQ(mgr.MapPosition(), c.map);
    EXPECT_EQ(base(mgr), c.pos) << c.line << ", " << c.band;
  }
}

// SetLine on a reversed manager still reaches the named line of the named band.
TEST(LineManager, SetLineOnAReversedManager) {
  LineManager mgr(6, 4, 3, Real, true);
  for (int b = 1; b <= 3; b++) {
    for (int l = 1; l <= 4; l++) {
      EXPECT_TRUE(mgr.SetLine(l, b));
      EXPECT_EQ(base(mgr), (Pos{{1, l, b}})) << l << ", " << b;
    }
  }
  EXPECT_TRUE(mgr.SetLine(2, 3));
  EXPECT_EQ(mgr.MapPosition(), 5);
  EXPECT_FALSE(mgr.SetLine(5, 1));
}

TEST(LineManager, SetLineChecksLineThenBand) {
  struct Case { int line, band; std::string message; };
  std::vector<Case> const cases = {
    {0, 0, "Invalid value for argument [line]"},
    {-1, 1, "Invalid value for argument [line]"},
    {1, 0, "Invalid value for argument [band]"},
    {2, -4, "Invalid value for argument [band]"},
  };
  for (Case const &c : cases) {
    LineManager mgr(6, 4, 3, Real, false);
    mgr.SetLine(2, 2);
    OrvaTest::expectError([&]() { mgr.SetLine(c.line, c.band); },
                          iException::ProgrammerError, c.message);
    // A rejected argument throws before setpos, so the manager stays at step 4 + 1 = 5 from
    // SetLine(2, 2).
    EXPECT_EQ(mgr.MapPosition(), 5);
    EXPECT_EQ(base(mgr), (Pos{{1, 2, 2}}));
  }
}

// Step numbers are computed in 64 bits.
TEST(LineManager, LargeBandNumbers) {
  // 100000 * 30000 steps exceed the 32-bit limit of 2147483647, so SetLine must widen before it
  // multiplies.
  LineManager mgr(2, 100000, 30000, Real, false);
  EXPECT_EQ(mgr.MaxMap(), 3000000000LL);
  EXPECT_TRUE(mgr.SetLine(100000, 30000));
  EXPECT_EQ(mgr.MapPosition(), 2999999999LL);
  EXPECT_EQ(base(mgr), (Pos{{1, 100000, 30000}}));
  EXPECT_FALSE(mgr.SetLine(1, 30001));
}

TEST(LineManager, ConstructionChecks) {
  // maxsamps is both the cube's width and the buffer's, and the buffer's size is the one reported.
  OrvaTest::expectError([]() { LineManager m(0, 5, 2, Real); }, iException::ProgrammerError,
                        "Invalid value for sample dimensions (nsamps)");
  OrvaTest::expectError([]() { LineManager m(5, 0, 2, Real); }, iException::ProgrammerError,
                        "Invalid value for cube lines [0]");
}
