/*
 * Checks how a Brick walks its extent, takes a position and changes shape, against positions
 * worked out by hand. SetBrick() moves the walk and with it the base position, which base() reads
 * back as a sample, line, band triple. The recurring 4 x 3 x 2 shape does not divide its 10 x 7 x
 * 3 extent along any axis, so edge bricks overhang. Where a call on an existing brick is refused,
 * the test also checks that the brick kept its state.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Brick.h"
#include "Message.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {
  typedef std::array<int, 3> Pos;

  Pos base(Buffer const &b) {
    return Pos{{b.Sample(), b.Line(), b.Band()}};
  }
}

// A 4 x 3 x 2 brick over 10 x 7 x 3: 3 x 3 x 2 bricks, partial along every axis.
TEST(Brick, WalksWithPartialBricksAtTheEdges) {
  Brick brick(10, 7, 3, 4, 3, 2, UnsignedByte);
  EXPECT_EQ(brick.size(), 24);
  EXPECT_EQ(brick.MaxMap(), 18);

  struct Case { int number; Pos first; Pos last; };
  std::vector<Case> const cases = {
    {1, {{1, 1, 1}}, {{4, 3, 2}}},
    {3, {{9, 1, 1}}, {{12, 3, 2}}},      // right edge: samples 11, 12 overhang
    {7, {{1, 7, 1}}, {{4, 9, 2}}},       // bottom edge: lines 8, 9 overhang
    {10, {{1, 1, 3}}, {{4, 3, 4}}},      // last band position: band 4 overhangs
    {18, {{9, 7, 3}}, {{12, 9, 4}}},     // the last, partial along every axis
  };
  // Brick 10 is map position 9. One band step holds 3 x 3 = 9 positions, so the walk is at the
  // start of the second, at band 1 + 2 = 3.
  for (Case const &c : cases) {
    EXPECT_TRUE(brick.SetBrick(c.number)) << c.number;
    EXPECT_EQ(brick.MapPosition(), c.number - 1);
    EXPECT_EQ(base(brick), c.first) << c.number;
    int last = brick.size() - 1;
    EXPECT_EQ((Pos{{brick.Sample(last), brick.Line(last), brick.Band(last)}}), c.last)
        << c.number;
  }
  // SetBrick() raises an error only below 1; a number past the last brick returns false and leaves
  // the walk at its end.
  EXPECT_FALSE(brick.SetBrick(19));
  EXPECT_TRUE(brick.end());
}

TEST(Brick, BandFirstWalk) {
  // With the last argument true, bands run fastest, then lines, then samples: brick 3 moves on a
  // line step, and brick 7 follows 2 x 3 = 6 bricks at sample 1.
  Brick brick(10, 7, 3, 4, 3, 2, Real, true);
  EXPECT_TRUE(brick.SetBrick(2));
  EXPECT_EQ(base(brick), (Pos{{1, 1, 3}}));
  EXPECT_TRUE(brick.SetBrick(3));
  EXPECT_EQ(base(brick), (Pos{{1, 4, 1}}));
  EXPECT_TRUE(brick.SetBrick(7));
  EXPECT_EQ(base(brick), (Pos{{5, 1, 1}}));
}

TEST(Brick, SetBrickChecksItsArgument) {
  Brick brick(10, 7, 3, 4, 3, 2, Real);
  brick.SetBrick(5);
  for (int bad : {0, -1}) {
    // The number is checked before setpos() is called, so the brick stays where SetBrick(5) put
    // it.
    OrvaTest::expectError([&]() { brick.SetBrick(bad); }, iException::ProgrammerError,
                          "Invalid value for argument [brick]");
    EXPECT_EQ(brick.MapPosition(), 4);
    EXPECT_EQ(base(brick), (Pos{{5, 4, 1}}));
  }
}

TEST(Brick, StandAloneBlock) {
  Brick brick(3, 2, 1, SignedWord);
  EXPECT_EQ(brick.MaxSamples(), 3);
  EXPECT_EQ(brick.MaxLines(), 2);
  EXPECT_EQ(brick.MaxBands(), 1);
  EXPECT_EQ(brick.MaxMap(), 1);
  EXPECT_EQ(brick.PixelType(), SignedWord);
  EXPECT_TRUE(brick.begin());
  EXPECT_FALSE(brick.next());
  brick.SetBasePosition(40, 17, 2);
  EXPECT_EQ(base(brick), (Pos{{40, 17, 2}}));
  // (42 - 40) + 3 * ((18 - 17) + 2 * 0) = 5, the last of the six pixels.
  EXPECT_EQ(brick.Index(42, 18, 2), 5);

  brick = 7.0;
  for (int i = 0; i < brick.size(); i++) EXPECT_EQ(brick[i], 7.0);
}

TEST(Brick, ResizeKeepsTheWalkUntilIncrementsChange) {
  Brick brick(10, 7, 3, 4, 3, 2, Real);
  brick.SetBrick(4);
  brick.Resize(5, 4, 3);
  EXPECT_EQ(brick.SampleDimension(), 5);
  EXPECT_EQ(brick.LineDimension(), 4);
  EXPECT_EQ(brick.BandDimension(), 3);
  EXPECT_EQ(brick.size(), 60);
  EXPECT_EQ(brick.PixelType(), Real);
  EXPECT_EQ(brick.MaxMap(), 18);
  EXPECT_EQ(brick.MapPosition(), 3);
  // The old increments still step the walk.
  brick.next();
  EXPECT_EQ(base(brick), (Pos{{5, 4, 1}}));
  // The new arrays are usable over their full size.
  brick = 1.5;
  EXPECT_EQ(brick.at(59), 1.5);

  // New increments recount the map, 10 / 5, 7 / 4 and 3 / 3 rounding up to 2, 2 and 1, and restart
  // the walk. Brick 4 then starts at (1 + 5, 1 + 4, 1).
  brick.SetIncrements(5, 4, 3);
  EXPECT_EQ(brick.MaxMap(), 2 * 2 * 1);
  EXPECT_EQ(brick.MapPosition(), 0);
  EXPECT_TRUE(brick.SetBrick(4));
  EXPECT_EQ(base(brick), (Pos{{6, 5, 1}}));

  // Shrinking works the same way.
  brick.Resize(1, 1, 1);
  EXPECT_EQ(brick.size(), 1);
  EXPECT_EQ(brick.MaxMap(), 4);
}

TEST(Brick, ResizeRefusesDegenerateShapes) {
  struct Case { int s, l, b; std::string message; };
  std::vector<Case> const cases = {
    {0, 2, 2, "Invalid value for sample dimensions (nsamps)"},
    {2, -1, 2, "Invalid value for line dimensions (nlines)"},
    {2, 2, 0, "Invalid value for band dimensions (nbands)"},
  };
  for (Case const &c : cases) {
    Brick brick(10, 7, 3, 4, 3, 2, Real);
    brick = 3.0;
    // Resize() checks the three dimensions before it assigns a field or frees an array, so shape
    // and values survive.
    OrvaTest::expectError([&]() { brick.Resize(c.s, c.l, c.b); },
                          iException::ProgrammerError, c.message);
    EXPECT_EQ(brick.size(), 24);
    EXPECT_EQ(brick.SampleDimension(), 4);
    EXPECT_EQ(brick.at(23), 3.0);
  }
}

TEST(Brick, ResizeBeyondAPixelCountThatFits) {
  Brick brick(10, 7, 3, 4, 3, 2, Real);
  // The product is 2^33, too large for the int pixel count. This is raised before any field
  // changes; a failure inside Allocate() would leave the brick empty instead.
  OrvaTest::expectError([&]() { brick.Resize(65536, 65536, 2); },
                        iException::SystemError, Message::MemoryAllocationFailed());
  EXPECT_EQ(brick.size(), 24);
}

TEST(Brick, ConstructionChecks) {
  OrvaTest::expectError([]() { Brick b(0, 1, 1, Real); }, iException::ProgrammerError,
                        "Invalid value for sample dimensions (nsamps)");
  OrvaTest::expectError([]() { Brick b(10, 10, 0, 2, 2, 1, Real); },
                        iException::ProgrammerError, "Invalid value for cube bands [0]");
}
