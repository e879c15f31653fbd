#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BufferManager.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {
  typedef std::array<int, 3> Pos;

  Pos base(Buffer const &b) {
    return Pos{{b.Sample(), b.Line(), b.Band()}};
  }

  /**
   * The start positions of a walk enumerated by nested loops, independently
   * of the manager's arithmetic: the innermost loop is the fastest axis.
   */
  std::vector<Pos> expectedWalk(int ns, int nl, int nb, int si, int li, int bi,
                                bool reverse) {
    std::vector<Pos> walk;
    if (!reverse) {
      for (int b = 1; b <= nb; b += bi)
        for (int l = 1; l <= nl; l += li)
          for (int s = 1; s <= ns; s += si)
            walk.push_back(Pos{{s, l, b}});
    }
    else {
      for (int s = 1; s <= ns; s += si)
        for (int l = 1; l <= nl; l += li)
          for (int b = 1; b <= nb; b += bi)
            walk.push_back(Pos{{s, l, b}});
    }
    return walk;
  }

  struct WalkCase {
    int ns, nl, nb;     // extent
    int bs, bl, bb;     // buffer shape (and increments)
    bool reverse;
  };

  std::vector<WalkCase> const walkCases = {
    {12, 3, 2, 5, 1, 1, false},
    {12, 3, 2, 5, 1, 1, true},
    {10, 7, 3, 4, 3, 2, false},    // partial bricks along every axis
    {10, 7, 3, 4, 3, 2, true},
    {8, 6, 4, 4, 3, 2, false},     // shape divides the extent
    {3, 2, 2, 1, 1, 1, false},
    {3, 2, 2, 1, 1, 1, true},
    {5, 5, 1, 20, 20, 3, false},   // shape larger than the extent
    {1, 1, 1, 1, 1, 1, true},
    {7, 1, 5, 2, 1, 5, true},
  };
}

TEST(BufferManager, ShapeExtentAndMapCount) {
  BufferManager mgr(12, 3, 2, 5, 1, 1, Real, false);
  EXPECT_EQ(mgr.SampleDimension(), 5);
  EXPECT_EQ(mgr.LineDimension(), 1);
  EXPECT_EQ(mgr.BandDimension(), 1);
  EXPECT_EQ(mgr.size(), 5);
  EXPECT_EQ(mgr.PixelType(), Real);
  EXPECT_EQ(mgr.MaxSamples(), 12);
  EXPECT_EQ(mgr.MaxLines(), 3);
  EXPECT_EQ(mgr.MaxBands(), 2);
  EXPECT_EQ(mgr.MaxMap(), 18);
  EXPECT_EQ(mgr.MapPosition(), 0);
  EXPECT_FALSE(mgr.end());
  // The base position is not set until the first move.
  EXPECT_EQ(base(mgr), (Pos{{0, 0, 0}}));
}

TEST(BufferManager, SampleFirstPositionsAtTheEdges) {
  BufferManager mgr(12, 3, 2, 5, 1, 1, SignedWord, false);
  struct Case { long long map; Pos pos; };
  std::vector<Case> const cases = {
    {0, {{1, 1, 1}}}, {1, {{6, 1, 1}}}, {2, {{11, 1, 1}}}, {3, {{1, 2, 1}}},
    {8, {{11, 3, 1}}}, {9, {{1, 1, 2}}}, {17, {{11, 3, 2}}},
  };
  for (Case const &c : cases) {
    EXPECT_TRUE(mgr.setpos(c.map)) << c.map;
    EXPECT_EQ(base(mgr), c.pos) << "map " << c.map;
    EXPECT_EQ(mgr.MapPosition(), c.map);
  }
  // The window at position 2 overhangs the last sample.
  mgr.setpos(2);
  EXPECT_EQ(mgr.Sample(mgr.size() - 1), 15);
}

TEST(BufferManager, BandFirstPositions) {
  BufferManager mgr(12, 3, 2, 5, 1, 1, Real, true);
  EXPECT_EQ(mgr.MaxMap(), 18);
  struct Case { long long map; Pos pos; };
  std::vector<Case> const cases = {
    {0, {{1, 1, 1}}}, {1, {{1, 1, 2}}}, {2, {{1, 2, 1}}}, {5, {{1, 3, 2}}},
    {6, {{6, 1, 1}}}, {17, {{11, 3, 2}}},
  };
  for (Case const &c : cases) {
    mgr.setpos(c.map);
    EXPECT_EQ(base(mgr), c.pos) << "map " << c.map;
  }
}

// Forward steps, backward steps and jumps all agree with the enumerated walk.
TEST(BufferManager, StepsAndJumpsFollowTheWalkOrder) {
  for (WalkCase const &c : walkCases) {
    std::vector<Pos> walk = expectedWalk(c.ns, c.nl, c.nb, c.bs, c.bl, c.bb, c.reverse);
    std::string label = std::to_string(c.ns) + "x" + std::to_string(c.nl) + "x" +
                        std::to_string(c.nb) + " by " + std::to_string(c.bs) + "x" +
                        std::to_string(c.bl) + "x" + std::to_string(c.bb) +
                        (c.reverse ? " band-first" : " sample-first");

    BufferManager mgr(c.ns, c.nl, c.nb, c.bs, c.bl, c.bb, Real, c.reverse);
    ASSERT_EQ(mgr.MaxMap(), (long long) walk.size()) << label;

    // begin / next / end
    std::vector<Pos> seen;
    for (mgr.begin(); !mgr.end(); mgr.next()) {
      seen.push_back(base(mgr));
    }
    EXPECT_EQ(seen, walk) << label;

    // Step back from the last position to the first.
    std::vector<Pos> back;
    for (long long i = mgr.MaxMap() - 1; i >= 0; i--) {
      EXPECT_TRUE(mgr.setpos(i));
      back.push_back(base(mgr));
    }
    std::vector<Pos> reversedWalk(walk.rbegin(), walk.rend());
    EXPECT_EQ(back, reversedWalk) << label;

    // Jumps to every position, each from a position far from it.
    long long n = mgr.MaxMap();
    for (long long map = 0; map < n; map++) {
      mgr.setpos(n + 5);
      EXPECT_TRUE(mgr.setpos(map));
      EXPECT_EQ(base(mgr), walk[map]) << label << " jump to " << map;
    }
  }
}

TEST(BufferManager, StepBackMatchesJump) {
  struct Case { bool reverse; long long from, to; };
  std::vector<Case> const cases = {{false, 3, 2}, {true, 2, 1}, {false, 9, 8}, {true, 6, 5}};
  for (Case const &c : cases) {
    BufferManager stepped(12, 3, 2, 5, 1, 1, Real, c.reverse);
    BufferManager jumped(12, 3, 2, 5, 1, 1, Real, c.reverse);
    stepped.setpos(c.from);
    stepped.setpos(c.to);
    jumped.setpos(c.to);
    EXPECT_EQ(base(stepped), base(jumped)) << c.from << " -> " << c.to;
  }
}

TEST(BufferManager, PastTheEnd) {
  BufferManager mgr(12, 3, 2, 5, 1, 1, Real, false);
  EXPECT_FALSE(mgr.setpos(18));
  EXPECT_TRUE(mgr.end());
  EXPECT_EQ(mgr.MapPosition(), 18);
  // A jump past the end leaves the walk at (1, 1, 1).
  EXPECT_EQ(base(mgr), (Pos{{1, 1, 1}}));
  EXPECT_FALSE(mgr.setpos(1000));
  EXPECT_EQ(base(mgr), (Pos{{1, 1, 1}}));

  // Stepping from the last position puts the base past the last band position.
  EXPECT_TRUE(mgr.setpos(17));
  EXPECT_FALSE(mgr.end());
  EXPECT_FALSE(mgr.next());
  EXPECT_TRUE(mgr.end());
  EXPECT_EQ(base(mgr), (Pos{{1, 1, 3}}));
  // ... and stepping back returns to it.
  EXPECT_TRUE(mgr.setpos(17));
  EXPECT_EQ(base(mgr), (Pos{{11, 3, 2}}));

  BufferManager rev(12, 3, 2, 5, 1, 1, Real, true);
  rev.setpos(17);
  EXPECT_FALSE(rev.next());
  EXPECT_EQ(base(rev), (Pos{{16, 1, 1}}));
}

// After a jump past the end the walk position is not where stepping would
// have left it, so the step back to the last position must be computed
// afresh rather than undone.
TEST(BufferManager, StepBackAfterJumpPastTheEnd) {
  for (bool reverse : {false, true}) {
    BufferManager mgr(12, 3, 2, 5, 1, 1, Real, reverse);
    EXPECT_FALSE(mgr.setpos(18));
    EXPECT_TRUE(mgr.setpos(17));
    EXPECT_EQ(base(mgr), (Pos{{11, 3, 2}})) << reverse;
    EXPECT_TRUE(mgr.setpos(16));
    EXPECT_EQ(base(mgr), reverse ? (Pos{{11, 3, 1}}) : (Pos{{6, 3, 2}}));
  }
}

TEST(BufferManager, NegativeMapFailsAndKeepsThePosition) {
  BufferManager mgr(12, 3, 2, 5, 1, 1, Real, false);
  mgr.setpos(4);
  OrvaTest::expectError([&]() { mgr.setpos(-1); }, iException::ProgrammerError,
                        "Invalid value for argument [map]");
  EXPECT_EQ(mgr.MapPosition(), 4);
  EXPECT_EQ(base(mgr), (Pos{{6, 2, 1}}));
  mgr.next();
  EXPECT_EQ(base(mgr), (Pos{{11, 2, 1}}));
}

TEST(BufferManager, BeginFromAnywhere) {
  BufferManager mgr(12, 3, 2, 5, 1, 1, Real, false);
  mgr.setpos(11);
  EXPECT_TRUE(mgr.begin());
  EXPECT_EQ(mgr.MapPosition(), 0);
  EXPECT_EQ(base(mgr), (Pos{{1, 1, 1}}));
}

TEST(BufferManager, Increments) {
  BufferManager mgr(12, 3, 2, 5, 1, 1, Real, false);
  mgr.SetOffsets(2, 2, 2);
  mgr.setpos(7);
  mgr.SetIncrements(3, 2, 1);
  // 4 sample positions x 2 line positions x 2 bands.
  EXPECT_EQ(mgr.MaxMap(), 16);
  EXPECT_EQ(mgr.MapPosition(), 0);
  // The base position stays until the next move, and the offsets are reset.
  EXPECT_EQ(base(mgr), (Pos{{8, 5, 3}}));
  std::vector<Pos> seen;
  for (mgr.begin(); !mgr.end(); mgr.next()) seen.push_back(base(mgr));
  EXPECT_EQ(seen, expectedWalk(12, 3, 2, 3, 2, 1, false));
}

// Degenerate increments would divide by zero in the map count and the
// position arithmetic; they are refused and the walk is left as it was.
TEST(BufferManager, DegenerateIncrementsAreRefused) {
  struct Case { int s, l, b; std::string message; };
  std::vector<Case> const cases = {
    {0, 1, 1, "Invalid value for sample increment [0]"},
    {-3, 1, 1, "Invalid value for sample increment [-3]"},
    {1, 0, 1, "Invalid value for line increment [0]"},
    {1, 1, 0, "Invalid value for band increment [0]"},
    {1, -1, -1, "Invalid value for line increment [-1]"},
  };
  for (Case const &c : cases) {
    BufferManager mgr(12, 3, 2, 5, 1, 1, Real, false);
    mgr.setpos(4);
    OrvaTest::expectError([&]() { mgr.SetIncrements(c.s, c.l, c.b); },
                          iException::ProgrammerError, c.message);
    EXPECT_EQ(mgr.MaxMap(), 18);
    EXPECT_EQ(mgr.MapPosition(), 4);
    mgr.next();
    EXPECT_EQ(base(mgr), (Pos{{11, 2, 1}}));
  }
}

TEST(BufferManager, ConstructionChecks) {
  struct Case { int ns, nl, nb, bs, bl, bb; std::string message; };
  std::vector<Case> const cases = {
    {10, 10, 1, 0, 1, 1, "Invalid value for sample dimensions (nsamps)"},
    {10, 10, 1, 1, -1, 1, "Invalid value for line dimensions (nlines)"},
    {10, 10, 1, 1, 1, 0, "Invalid value for band dimensions (nbands)"},
    // The buffer's shape is checked before the extent.
    {0, 10, 1, 0, 1, 1, "Invalid value for sample dimensions (nsamps)"},
    {0, 10, 1, 1, 1, 1, "Invalid value for cube samples [0]"},
    {10, -5, 1, 1, 1, 1, "Invalid value for cube lines [-5]"},
    {10, 10, 0, 1, 1, 1, "Invalid value for cube bands [0]"},
  };
  for (Case const &c : cases) {
    OrvaTest::expectError([&]() {
      BufferManager mgr(c.ns, c.nl, c.nb, c.bs, c.bl, c.bb, Real, false);
    }, iException::ProgrammerError, c.message);
  }
}

TEST(BufferManager, OffsetsApplyAtTheNextMove) {
  BufferManager mgr(12, 3, 2, 5, 1, 1, Real, false);
  mgr.setpos(3);
  mgr.SetOffsets(-2, -1, 4);
  EXPECT_EQ(base(mgr), (Pos{{1, 2, 1}}));
  mgr.next();
  EXPECT_EQ(base(mgr), (Pos{{4, 1, 5}}));
  mgr.setpos(0);
  EXPECT_EQ(base(mgr), (Pos{{-1, 0, 5}}));
}

// Map counts and positions beyond 32 bits.
TEST(BufferManager, LargeWalks) {
  BufferManager mgr(100000, 100000, 10, 1, 1, 1, Real, false);
  EXPECT_EQ(mgr.MaxMap(), 100000000000LL);
  EXPECT_TRUE(mgr.setpos(99999999999LL));
  EXPECT_EQ(base(mgr), (Pos{{100000, 100000, 10}}));
  // 5e10 + 123456 = band 6 (5 full bands), line 2, sample 23457.
  EXPECT_TRUE(mgr.setpos(50000123456LL));
  EXPECT_EQ(base(mgr), (Pos{{23457, 2, 6}}));
  EXPECT_FALSE(mgr.setpos(100000000000LL));
}

TEST(BufferManager, CopiesWalkIndependently) {
  BufferManager mgr(12, 3, 2, 5, 1, 1, Real, false);
  mgr.setpos(4);
  mgr = 2.5;
  BufferManager copy(mgr);
  EXPECT_EQ(copy.MapPosition(), 4);
  EXPECT_EQ(base(copy), (Pos{{6, 2, 1}}));
  for (int i = 0; i < copy.size(); i++) EXPECT_EQ(copy[i], 2.5);
  copy.next();
  EXPECT_EQ(base(copy), (Pos{{11, 2, 1}}));
  EXPECT_EQ(base(mgr), (Pos{{6, 2, 1}}));
  mgr.next();
  EXPECT_EQ(base(mgr), (Pos{{11, 2, 1}}));

  BufferManager other(4, 4, 4, 2, 2, 2, SignedWord, true);
  other = mgr;
  EXPECT_EQ(other.MaxMap(), 18);
  EXPECT_EQ(other.size(), 5);
  EXPECT_EQ(other.PixelType(), Real);
  other.next();
  EXPECT_EQ(base(other), (Pos{{1, 3, 1}}));
}
