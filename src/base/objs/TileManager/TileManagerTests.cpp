/*
 * Checks which tile SetTile and the begin/next walk select, the map position that goes with it,
 * and the errors for bad arguments. Extents are given as plain numbers, so no cube is needed. The
 * expected positions are written out or built by nested loops, then compared with the first pixel
 * of the buffer and, in some tests, with the last one, which shows how far a tile reaches.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OrvaTestSupport.h"
#include "TileManager.h"

using namespace Orva;

namespace {
  typedef std::array<int, 3> Pos;

  Pos base(Buffer const &b) {
    return Pos{{b.Sample(), b.Line(), b.Band()}};
  }

  // Pixel indexes count from 0, so a 4 x 3 x 1 tile ends at index 11. The position is that of the
  // full buffer shape, even where it lies past the edge.
  Pos lastPixel(Buffer const &b) {
    int i = b.size() - 1;
    return Pos{{b.Sample(i), b.Line(i), b.Band(i)}};
  }
}

// 10 x 7 x 2 in tiles of 4 x 3: 3 tile columns and 3 tile rows per band,
// the last column and row partial.
TEST(TileManager, PartialTilesAtTheRightAndBottom) {
  TileManager mgr(10, 7, 2, 4, 3, Real);
  EXPECT_EQ(mgr.SampleDimension(), 4);
  EXPECT_EQ(mgr.LineDimension(), 3);
  EXPECT_EQ(mgr.BandDimension(), 1);
  // 3 columns x 3 rows x 2 bands.
  EXPECT_EQ(mgr.MaxMap(), 18);

  struct Case { int tile, band; long long map; Pos first, last; };
  // The map position is (band - 1) * 9 + tile - 1: tile 9 of band 2 gives 9 + 8 = 17, and tile 10
  // of band 1 gives 9, the same as tile 1 of band 2.
  std::vector<Case> const cases = {
    {1, 1, 0, {{1, 1, 1}}, {{4, 3, 1}}},
    {3, 1, 2, {{9, 1, 1}}, {{12, 3, 1}}},
    {4, 1, 3, {{1, 4, 1}}, {{4, 6, 1}}},
    {9, 1, 8, {{9, 7, 1}}, {{12, 9, 1}}},     // bottom right, past the edge
    {1, 2, 9, {{1, 1, 2}}, {{4, 3, 2}}},
    {9, 2, 17, {{9, 7, 2}}, {{12, 9, 2}}},
    {10, 1, 9, {{1, 1, 2}}, {{4, 3, 2}}},     // past a band's last tile
  };
  for (Case const &c : cases) {
    EXPECT_TRUE(mgr.SetTile(c.tile, c.band)) << c.tile << ", " << c.band;
    EXPECT_EQ(mgr.MapPosition(), c.map);
    EXPECT_EQ(base(mgr), c.first) << c.tile << ", " << c.band;
    EXPECT_EQ(lastPixel(mgr), c.last) << c.tile << ", " << c.band;
  }
  // Band 3 would start at map position 18, one past the last valid position 17.
  EXPECT_FALSE(mgr.SetTile(1, 3));
  EXPECT_TRUE(mgr.end());
}

TEST(TileManager, WalkOrderAndSetTileAgree) {
  struct Case { int ns, nl, nb, ts, tl; };
  // Partial tiles on both edges, an exact multiple, one tile larger than the whole extent, and
  // single-sample tiles with a partial last row.
  std::vector<Case> const cases = {
    {10, 7, 2, 4, 3}, {8, 6, 3, 4, 3}, {5, 5, 1, 128, 128}, {1, 9, 2, 1, 2},
  };
  for (Case const &c : cases) {
    TileManager mgr(c.ns, c.nl, c.nb, c.ts, c.tl, Real);
    std::vector<Pos> expected;
    // Samples vary fastest and bands slowest, which is the order the walk must follow.
    for (int b = 1; b <= c.nb; b++)
      for (int l = 1; l <= c.nl; l += c.tl)
        for (int s = 1; s <= c.ns; s += c.ts) expected.push_back(Pos{{s, l, b}});
    ASSERT_EQ(mgr.MaxMap(), (long long) expected.size());

    std::vector<Pos> seen;
    for (mgr.begin(); !mgr.end(); mgr.next()) seen.push_back(base(mgr));
    EXPECT_EQ(seen, expected);

    int perBand = (int) expected.size() / c.nb;
    for (int b = 1; b <= c.nb; b++) {
      for (int t = 1; t <= perBand; t++) {
        EXPECT_TRUE(mgr.SetTile(t, b));
        // Tiles and bands count from 1 but the list from 0: in the first case, tile 2 of band 2 is
        // entry 1 * 9 + 2 - 1 = 10.
        EXPECT_EQ(base(mgr), expected[(b - 1) * perBand + t - 1]) << t << ", " << b;
      }
    }
  }
}

TEST(TileManager, ExactMultipleHasNoPartialTiles) {
  TileManager mgr(8, 6, 1, 4, 3, SignedWord);
  // (8 - 1) / 4 + 1 = 2 columns and (6 - 1) / 3 + 1 = 2 rows; without the - 1 an exact multiple
  // would gain an empty column and row.
  EXPECT_EQ(mgr.MaxMap(), 4);
  EXPECT_TRUE(mgr.SetTile(4, 1));
  EXPECT_EQ(base(mgr), (Pos{{5, 4, 1}}));
  EXPECT_EQ(lastPixel(mgr), (Pos{{8, 6, 1}}));
  EXPECT_FALSE(mgr.SetTile(5, 1));
}

// The case with both arguments at 0 must name the tile, because that check comes first.
TEST(TileManager, SetTileChecksTileThenBand) {
  struct Case { int tile, band; std::string message; };
  std::vector<Case> const cases = {
    {0, 0, "Invalid value for argument [tile]"},
    {-1, 1, "Invalid value for argument [tile]"},
    {1, 0, "Invalid value for argument [band]"},
  };
  for (Case const &c : cases) {
    TileManager mgr(10, 7, 2, 4, 3, Real);
    // A valid position, 9 + 5 - 1 = 13, is set first to show that a refused call leaves it
    // untouched.
    mgr.SetTile(5, 2);
    OrvaTest::expectError([&]() { mgr.SetTile(c.tile, c.band); },
                          iException::ProgrammerError, c.message);
    EXPECT_EQ(mgr.MapPosition(), 13);
    EXPECT_EQ(base(mgr), (Pos{{5, 4, 2}}));
  }
}

// A tile size below 1 is refused as a buffer shape before any tile count is
// computed from it.
TEST(TileManager, DegenerateTileSizes) {
  OrvaTest::expectError([]() { TileManager m(10, 7, 2, 0, 3, Real); },
                        iException::ProgrammerError,
                        "Invalid value for sample dimensions (nsamps)");
  OrvaTest::expectError([]() { TileManager m(10, 7, 2, 4, 0, Real); },
                        iException::ProgrammerError,
                        "Invalid value for line dimensions (nlines)");
  // Here the tile shape is valid and the extent is refused.
  OrvaTest::expectError([]() { TileManager m(10, 7, 0, 4, 3, Real); },
                        iException::ProgrammerError, "Invalid value for cube bands [0]");
}
