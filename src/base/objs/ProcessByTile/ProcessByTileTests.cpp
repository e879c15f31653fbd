/*
 * Runs ProcessByTile over small cubes and checks the tile walk, the pixels stored from partial
 * tiles, the order of the setup checks and the lifetime of the tile size. The callbacks note each
 * buffer in g_seen; tests of refused setups expect it to stay empty, which shows that the function
 * was not called before the error. A run needs its cubes and SetTileSize first, and output pixels
 * are read back after EndProcess.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Buffer.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "iException.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"
#include "ProcessTestCubes.h"
#include "Preference.h"
#include "ProcessByTile.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

using namespace Orva;
using OrvaTest::TempDir;
using OrvaTest::expectError;

using OrvaTest::CubeFixture;
using OrvaTest::where;
using OrvaTest::Seen;
using OrvaTest::seen;

namespace {
  std::vector<Seen> g_seen;

  void record(Buffer &buf) {
    g_seen.push_back(seen(buf));
  }

  void negate(Buffer &in, Buffer &out) {
    g_seen.push_back(seen(in));
    for (int i = 0; i < in.size(); i++) out[i] = -in[i];
  }

  // The constant written is of no interest to the tests; they look at the order and shape of the
  // notes, inputs before outputs in each step.
  void records(std::vector<Buffer *> &in, std::vector<Buffer *> &out) {
    for (Buffer *b : in) g_seen.push_back(seen(*b));
    for (Buffer *b : out) {
      g_seen.push_back(seen(*b));
      for (int i = 0; i < b->size(); i++) (*b)[i] = 1.0;
    }
  }

  class ProcessByTileTest : public CubeFixture {
    protected:
      ProcessByTileTest() { g_seen.clear(); }
  };
}


TEST_F(ProcessByTileTest, TilesOfAThreeHundredPixelCube) {
  ProcessByTile p;
  input(p, "in.cub", 300, 300, 2);
  p.SetTileSize(256, 256);
  p.StartProcess(record);
  // 2 x 2 tiles per band.
  ASSERT_EQ(g_seen.size(), 8u);
  EXPECT_EQ(g_seen[0].ns, 256);
  EXPECT_EQ(g_seen[0].nl, 256);
  EXPECT_EQ(g_seen[0].nb, 1);
  // Tiles advance by sample, then by line, then by band: index 1 is the right neighbour, index 2
  // starts the lower row and index 7 is the last corner of band 2.
  EXPECT_EQ(g_seen[1].s, 257);
  EXPECT_EQ(g_seen[2].l, 257);
  EXPECT_EQ(g_seen[7].s, 257);
  EXPECT_EQ(g_seen[7].l, 257);
  EXPECT_EQ(g_seen[7].b, 2);
  EXPECT_EQ(g_seen[7].first, where(257, 257, 2));
}

TEST_F(ProcessByTileTest, OneToOneKeepsPartialTilesInsideTheOutput) {
  ProcessByTile p;
  input(p, "in.cub", 5, 3, 1);
  output(p, "out.cub", 5, 3, 1);
  p.SetTileSize(2, 2);
  p.StartProcess(negate);
  EXPECT_EQ(g_seen.size(), 6u);
  p.EndProcess();
  // The corner tile starts here and has only this one of its four pixels inside the cube.
  EXPECT_EQ(pixel(dir.file("out.cub"), 5, 3, 1), -where(5, 3, 1));
  EXPECT_EQ(pixel(dir.file("out.cub"), 1, 1, 1), -where(1, 1, 1));
}

TEST_F(ProcessByTileTest, OneToOneErrorsInOrder) {
  struct Case {
    int inputs, outputs;
    int ins, inl, inb, outs, outl, outb;
    bool tile;
    const char *error;
  };
  // Rows differ in more than one way on purpose, to pin the order of the checks: 3 x 3 against 2 x
  // 2 must report lines before samples, and the fourth row samples before bands. The last row has
  // two inputs, which VerifyCubeIO lets pass because it only refuses an empty list; the count is
  // refused later with the same text.
  std::vector<Case> cases = {
    {0, 1, 2, 2, 1, 2, 2, 1, true, "You must specify exactly one input cube"},
    {1, 0, 2, 2, 1, 2, 2, 1, true, "You must specify exactly one output cube"},
    {1, 1, 2, 2, 1, 3, 3, 1, true,
     "The number of lines in the input and output cubes must match"},
    {1, 1, 2, 2, 1, 3, 2, 2, true,
     "The number of samples in the input and output cubes must match"},
    {1, 1, 2, 2, 1, 2, 2, 2, true,
     "The number of bands in the input and output cubes must match"},
    {1, 1, 2, 2, 1, 2, 2, 1, false, "Use the SetTileSize method to set the tile size"},
    {2, 1, 2, 2, 1, 2, 2, 1, true, "You must specify exactly one input cube"},
  };
  // Runs on across all cases, so that no two cubes share a file name.
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    ProcessByTile p;
    for (int i = 0; i < c.inputs; i++) input(p, "i" + iString(k++) + ".cub", c.ins, c.inl, c.inb);
    for (int i = 0; i < c.outputs; i++) {
      output(p, "o" + iString(k++) + ".cub", c.outs, c.outl, c.outb);
    }
    if (c.tile) p.SetTileSize(1, 1);
    expectError([&] { p.StartProcess(negate); }, iException::ProgrammerError, c.error);
  }
  EXPECT_TRUE(g_seen.empty());
}

TEST_F(ProcessByTileTest, InPlaceErrors) {
  ProcessByTile none;
  none.SetTileSize(2, 2);
  expectError([&] { none.StartProcess(record); }, iException::ProgrammerError,
              "You must specify exactly one input cube");

  // An output alone is not enough in place: the check looks at the input list only.
  ProcessByTile outputOnly;
  output(outputOnly, "o.cub", 2, 2, 1);
  outputOnly.SetTileSize(2, 2);
  expectError([&] { outputOnly.StartProcess(record); }, iException::ProgrammerError,
              "You must specify exactly one input cube");

  ProcessByTile both;
  input(both, "a.cub", 2, 2, 1);
  output(both, "b.cub", 2, 2, 1);
  both.SetTileSize(2, 2);
  // The single input satisfies VerifyCubeInPlace, so the extra output is caught by the brick loop,
  // hence the different message.
  expectError([&] { both.StartProcess(record); }, iException::ProgrammerError,
              "You can only specify exactly one input or output cube");

  ProcessByTile unset;
  input(unset, "c.cub", 2, 2, 1);
  expectError([&] { unset.StartProcess(record); }, iException::ProgrammerError,
              "Use the SetTileSize method to set the tile size");
  EXPECT_TRUE(g_seen.empty());
}

TEST_F(ProcessByTileTest, ListModeNeedsATileSizeToo) {
  ProcessByTile p;
  input(p, "a.cub", 4, 4, 1);
  output(p, "b.cub", 4, 4, 1);
  // Never a run with an unset size.
  expectError([&] { p.StartProcess(records); }, iException::ProgrammerError,
              "Use the SetTileSize method to set the tile size");
  EXPECT_TRUE(g_seen.empty());
  p.SetTileSize(2, 4);
  // The refused run leaves the cubes attached, so setting the size is enough to try again.
  p.StartProcess(records);
  ASSERT_EQ(g_seen.size(), 4u);
  EXPECT_EQ(g_seen[0].ns, 2);
  EXPECT_EQ(g_seen[0].nl, 4);
  // Two tiles of 2 x 4 give two notes each; index 2 is the input of the second tile, which starts
  // at sample 3.
  EXPECT_EQ(g_seen[2].s, 3);
}

TEST_F(ProcessByTileTest, ListModeErrors) {
  ProcessByTile none;
  none.SetTileSize(2, 2);
  expectError([&] { none.StartProcess(records); }, iException::ProgrammerError,
              "You have not specified any input or output cubes");

  ProcessByTile bands;
  input(bands, "a.cub", 2, 2, 2);
  output(bands, "b.cub", 2, 2, 2);
  // The first output matches the input's two bands, so the error shows that later outputs are
  // compared as well.
  output(bands, "c.cub", 2, 2, 1);
  bands.SetTileSize(2, 2);
  expectError([&] { bands.StartProcess(records); }, iException::ProgrammerError,
              "All output cubes must have the same number of bands as the first input cube "
              "or output cube");

  // Without an input the first output is the reference.
  ProcessByTile outputs;
  output(outputs, "d.cub", 2, 2, 3);
  output(outputs, "e.cub", 2, 2, 1);
  outputs.SetTileSize(2, 2);
  expectError([&] { outputs.StartProcess(records); }, iException::ProgrammerError,
              "All output cubes must have the same number of bands as the first input cube "
              "or output cube");
}

TEST_F(ProcessByTileTest, EndProcessForgetsTheTileSize) {
  ProcessByTile p;
  input(p, "a.cub", 2, 2, 1);
  p.SetTileSize(1, 1);
  p.StartProcess(record);
  EXPECT_EQ(g_seen.size(), 4u);
  p.EndProcess();
  input(p, "b.cub", 2, 2, 1);
  // The number of inputs is tested before the tile size, so this message also shows that
  // EndProcess dropped a.cub and left b.cub as the only input.
  expectError([&] { p.StartProcess(record); }, iException::ProgrammerError,
              "Use the SetTileSize method to set the tile size");
}

TEST_F(ProcessByTileTest, FunctionObjects) {
  ProcessByTile p;
  input(p, "in.cub", 4, 2, 1);
  output(p, "out.cub", 4, 2, 1);
  p.SetTileSize(2, 2);
  int calls = 0;
  // A lambda with a capture does not convert to a function pointer, so this needs a StartProcess
  // that takes function objects. Capturing by reference lets the count reach the test.
  p.StartProcess([&calls](Buffer &in, Buffer &out) {
    calls++;
    for (int i = 0; i < in.size(); i++) out[i] = in[i] + 1.0;
  });
  EXPECT_EQ(calls, 2);
  p.EndProcess();
  EXPECT_EQ(pixel(dir.file("out.cub"), 4, 2, 1), where(4, 2, 1) + 1.0);
}
