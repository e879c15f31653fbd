/*
 * Runs ProcessBySpectra over small generated cubes and checks the bricks its function receives,
 * the pixels written and the setups refused. The callbacks note each buffer in g_seen, and the
 * tests compare the number, sizes and start positions of those notes with the cube's dimensions.
 * Since g_seen is shared, it must be empty before a run whose notes are counted.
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
#include "ProcessBySpectra.h"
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

  //! Reverses the band order of each spectrum.
  void reverse(Buffer &in, Buffer &out) {
    g_seen.push_back(seen(in));
    int nb = in.BandDimension();
    // Values of one band lie together, so whole blocks of this length change places: with 3
    // samples, 1 line and 4 bands, out[0] to out[2] come from in[9] to in[11].
    int per = in.SampleDimension() * in.LineDimension();
    for (int b = 0; b < nb; b++) {
      for (int k = 0; k < per; k++) out[b * per + k] = in[(nb - 1 - b) * per + k];
    }
  }

  // Needs two inputs as soon as there is an output, the first at least as large as that output.
  // The modulo repeats a shorter second input, so a single value is added to every band.
  void records(std::vector<Buffer *> &in, std::vector<Buffer *> &out) {
    for (Buffer *b : in) g_seen.push_back(seen(*b));
    for (Buffer *b : out) {
      g_seen.push_back(seen(*b));
      for (int i = 0; i < b->size(); i++) (*b)[i] = (*in[0])[i] + (*in[1])[i % in[1]->size()];
    }
  }

  class ProcessBySpectraTest : public CubeFixture {
    protected:
      // GoogleTest builds a new fixture for each test, so no notes carry over between tests.
      ProcessBySpectraTest() { g_seen.clear(); }
  };
}


TEST_F(ProcessBySpectraTest, TypesGiveTheirBricks) {
  // The expected steps are the positions the brick does not span: 5 * 4 = 20 pixels, 4 lines or 5
  // sample columns.
  struct Case { int type; int ns, nl, nb; size_t steps; };
  // A 5 x 4 x 10 cube.
  std::vector<Case> cases = {
    {ProcessBySpectra::PerPixel, 1, 1, 10, 20},
    {ProcessBySpectra::PerLine, 5, 1, 10, 4},
    {ProcessBySpectra::PerSample, 1, 4, 10, 5},
  };
  std::string path = makeCube("in.cub", 5, 4, 10);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    // The fixture clears only once per test, so without this the counts of the three cases would
    // add up.
    g_seen.clear();
    ProcessBySpectra p;
    p.SetType(c.type);
    p.SetInputCube(path, DidoDidributeInput(), 0);
    p.StartProcess(record);
    ASSERT_EQ(g_seen.size(), c.steps);
    for (const Seen &v : g_seen) {
      EXPECT_EQ(v.ns, c.ns);
      EXPECT_EQ(v.nl, c.nl);
      EXPECT_EQ(v.nb, c.nb);
      // A brick holds all 10 bands, so the walk has no second band position to move to.
      EXPECT_EQ(v.b, 1);
    }
    EXPECT_EQ(g_seen[1].first, c.type == ProcessBySpectra::PerSample ? where(2, 1, 1) :
                               c.type == ProcessBySpectra::PerLine ? where(1, 2, 1) :
                               where(2, 1, 1));
  }
}

TEST_F(ProcessBySpectraTest, ANewProcessIsPerPixel) {
  ProcessBySpectra p;
  input(p, "in.cub", 2, 3, 4);
  p.StartProcess(record);
  ASSERT_EQ(g_seen.size(), 6u);
  EXPECT_EQ(g_seen[0].nb, 4);
  EXPECT_EQ(g_seen[0].ns, 1);
}

TEST_F(ProcessBySpectraTest, SetType) {
  ProcessBySpectra p;
  // The valid types run from 0 to 2, so 3 and -1 lie just outside either end.
  for (int bad : {3, -1, 99}) {
    expectError([&] { p.SetType(bad); }, iException::ProgrammerError,
                "The specified spectra type is invalid");
  }
  EXPECT_EQ(OrvaTest::errorsOf([&] { p.SetType(2); }), "");
}

TEST_F(ProcessBySpectraTest, OneToOneReversesSpectra) {
  ProcessBySpectra p;
  p.SetType(ProcessBySpectra::PerLine);
  input(p, "in.cub", 3, 2, 4);
  output(p, "out.cub", 3, 2, 4);
  p.StartProcess(reverse);
  EXPECT_EQ(g_seen.size(), 2u);
  p.EndProcess();
  // With four bands, output band b holds input band 5 - b: band 1 gets 4 and band 3 gets 2.
  EXPECT_EQ(pixel(dir.file("out.cub"), 3, 2, 1), where(3, 2, 4));
  EXPECT_EQ(pixel(dir.file("out.cub"), 1, 1, 3), where(1, 1, 2));
}

TEST_F(ProcessBySpectraTest, Errors) {
  ProcessBySpectra none;
  // The function's signature selects the mode, so one empty process meets three different checks
  // and messages.
  expectError([&] { none.StartProcess(record); }, iException::ProgrammerError,
              "You haven't specified an input or output cube");
  expectError([&] { none.StartProcess(reverse); }, iException::ProgrammerError,
              "You must specify exactly one input cube");
  expectError([&] { none.StartProcess(records); }, iException::ProgrammerError,
              "You have not specified any input or output cubes");

  ProcessBySpectra two;
  input(two, "a.cub", 2, 2, 2);
  output(two, "b.cub", 2, 2, 2);
  output(two, "c.cub", 2, 2, 2);
  // In place, inputs and outputs count together as one set of cubes; one-to-one accepts the single
  // input and then stops at the two outputs.
  expectError([&] { two.StartProcess(record); }, iException::ProgrammerError,
              "You can only specify exactly one input or output cube");
  expectError([&] { two.StartProcess(reverse); }, iException::ProgrammerError,
              "You must specify exactly one output cube");
}

TEST_F(ProcessBySpectraTest, InputsEachMatchOrAreOne) {
  ProcessBySpectra p;
  input(p, "a.cub", 3, 2, 4);
  // One line, one sample and one band are each accepted.
  input(p, "b.cub", 3, 1, 4);
  input(p, "c.cub", 1, 2, 1);
  // Thrown while the cube is being added, before any run: 2 samples are neither the 3 of the first
  // input nor 1.
  expectError([&] { input(p, "d.cub", 2, 2, 4); }, iException::UserError,
              "The number of samples in the secondary input cubes must match the primary "
              "input cube or be exactly one");
}

TEST_F(ProcessBySpectraTest, ListGivesEachCubeItsOwnSpectra) {
  ProcessBySpectra p;
  input(p, "a.cub", 3, 2, 4);
  input(p, "b.cub", 3, 2, 1);
  output(p, "out.cub", 3, 2, 4);
  p.StartProcess(records);
  // Six pixels; per step: the four-band spectrum, the one-band "spectrum", the output.
  ASSERT_EQ(g_seen.size(), 18u);
  EXPECT_EQ(g_seen[0].nb, 4);
  EXPECT_EQ(g_seen[1].nb, 1);
  EXPECT_EQ(g_seen[2].nb, 4);
  EXPECT_EQ(g_seen[3 * 5 + 1].first, where(3, 2, 1));
  p.EndProcess();
  EXPECT_EQ(pixel(dir.file("out.cub"), 3, 2, 3), where(3, 2, 3) + where(3, 2, 1));
}
