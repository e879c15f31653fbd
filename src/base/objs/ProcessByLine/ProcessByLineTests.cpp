/*
 * Runs line-by-line processing over small cubes in three modes, one cube in place, one input to
 * one output, and lists of cubes, where the signature of the function passed to StartProcess picks
 * the mode. The functions note the shape, position and first pixel of their buffers in shared
 * vectors, and the tests compare these with the expected walk, lines fastest and then bands.
 * Results are read back from the output file with pixel after EndProcess. Error tests also check
 * that the vectors stayed empty, so a bad set of cubes is refused before the function runs.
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
#include "ProcessByLine.h"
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

  // These are globals because plain functions, unlike the capturing lambdas below, have nowhere
  // else to leave their records.
  std::vector<Seen> g_in;
  std::vector<Seen> g_out;
  std::vector<std::vector<Seen> > g_steps;

  // The buffer is noted before it is changed, so the recorded first pixel is the input value and
  // not the doubled one.
  void doubleInPlace(Buffer &buf) {
    g_in.push_back(seen(buf));
    for (int i = 0; i < buf.size(); i++) buf[i] *= 2.0;
  }

  //! Output sample i is input sample 2i - 1.
  void everyOther(Buffer &in, Buffer &out) {
    // The input needs at least 2n - 1 samples for n output samples, since the last read is in[2n -
    // 2].
    g_in.push_back(seen(in));
    g_out.push_back(seen(out));
    for (int i = 0; i < out.size(); i++) out[i] = in[2 * i];
  }

  //! The output is the sum of the inputs.
  void sum(std::vector<Buffer *> &in, std::vector<Buffer *> &out) {
    // One entry per call, holding the inputs first and then the outputs; with two inputs, index 2
    // is the first output.
    std::vector<Seen> step;
    for (Buffer *b : in) step.push_back(seen(*b));
    for (Buffer *b : out) step.push_back(seen(*b));
    g_steps.push_back(step);
    for (Buffer *o : out) {
      for (int i = 0; i < o->size(); i++) {
        double total = 0.0;
        // Buffers may differ in length, so an input that ends early adds 0: with 4 input and 6
        // output samples, the last two outputs are 0.
        for (Buffer *b : in) total += (i < b->size()) ? (*b)[i] : 0.0;
        (*o)[i] = total;
      }
    }
  }

  // Opens the list of accepted inputs to the tests, so they can check that a refused cube was not
  // kept.
  class TestLine : public ProcessByLine {
    public:
      const std::vector<Cube *> &inputs() const { return p_inputCubes; }
  };

  class ProcessByLineTest : public CubeFixture {
    protected:
      // GoogleTest builds a new fixture for each test, so clearing here keeps the records of one
      // test out of the next.
      ProcessByLineTest() {
        g_in.clear();
        g_out.clear();
        g_steps.clear();
      }

  };
}


TEST_F(ProcessByLineTest, InPlaceWalksEveryLineOfEveryBand) {
  ProcessByLine p;
  std::string path = makeCube("in.cub", 4, 3, 2);
  // The input is opened for reading and writing because the doubled lines go back into the same
  // cube.
  p.SetInputCube(path, DidoDidributeInput(), OpenReadWrite);
  p.StartProcess(doubleInPlace);
  ASSERT_EQ(g_in.size(), 6u);
  EXPECT_EQ(g_in[0].ns, 4);
  EXPECT_EQ(g_in[0].nl, 1);
  EXPECT_EQ(g_in[0].nb, 1);
  EXPECT_EQ(g_in[4].l, 2);
  EXPECT_EQ(g_in[4].b, 2);
  EXPECT_EQ(g_in[4].first, where(1, 2, 2));
  p.EndProcess();
  EXPECT_EQ(pixel(path, 4, 3, 2), 2.0 * where(4, 3, 2));
}

TEST_F(ProcessByLineTest, InPlaceOnAnOutputFillsIt) {
  ProcessByLine p;
  output(p, "out.cub", 3, 2, 1);
  int line = 0;
  p.StartProcess([&line](Buffer &buf) {
    line++;
    for (int i = 0; i < buf.size(); i++) buf[i] = 10.0 * line + i;
  });
  p.EndProcess();
  EXPECT_EQ(line, 2);
  // Sample 3 has i = 2 on the second line: 10 x 2 + 2 = 22.
  EXPECT_EQ(pixel(dir.file("out.cub"), 3, 2, 1), 22.0);
}

// Inputs and outputs are counted together here, so one of each is already one cube too many for
// the in-place mode.
TEST_F(ProcessByLineTest, InPlaceNeedsExactlyOneCube) {
  ProcessByLine none;
  expectError([&] { none.StartProcess(doubleInPlace); }, iException::ProgrammerError,
              "You haven't specified an input or output cube");
  ProcessByLine two;
  input(two, "a.cub", 2, 2, 1);
  output(two, "b.cub", 2, 2, 1);
  expectError([&] { two.StartProcess(doubleInPlace); }, iException::ProgrammerError,
              "You can only specify exactly one input or output cube");
  EXPECT_TRUE(g_in.empty());
}

TEST_F(ProcessByLineTest, OneToOneWithDifferentSampleCounts) {
  ProcessByLine p;
  input(p, "in.cub", 1000, 3, 2);
  output(p, "out.cub", 500, 3, 2);
  p.StartProcess(everyOther);
  ASSERT_EQ(g_in.size(), 6u);
  EXPECT_EQ(g_in[0].ns, 1000);
  EXPECT_EQ(g_out[0].ns, 500);
  EXPECT_EQ(g_out[5].l, 3);
  EXPECT_EQ(g_out[5].b, 2);
  p.EndProcess();
  // Output sample 500 has index 499 and takes in[998], which is input sample 999.
  EXPECT_EQ(pixel(dir.file("out.cub"), 500, 3, 2), where(999, 3, 2));
}

// The first three cases have a wrong number of cubes and the last two a size mismatch. The
// function should not run in any of them, which the final check on g_in confirms.
TEST_F(ProcessByLineTest, OneToOneErrorsComeBeforeAnyPixel) {
  struct Case {
    int inputs, outputs;
    int inNl, inNb, outNl, outNb;
    const char *error;
  };
  std::vector<Case> cases = {
    {0, 1, 2, 1, 2, 1, "You must specify exactly one input cube"},
    {2, 1, 2, 1, 2, 1, "You must specify exactly one input cube"},
    {1, 0, 2, 1, 2, 1, "You must specify exactly one output cube"},
    {1, 1, 2, 1, 3, 1, "The number of lines in the input and output cubes must match"},
    {1, 1, 2, 3, 2, 1, "The number of bands in the input and output cubes must match"},
  };
  // Counts on across all cases, so no two cubes share a file name.
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    ProcessByLine p;
    for (int i = 0; i < c.inputs; i++) input(p, "i" + iString(k++) + ".cub", 2, c.inNl, c.inNb);
    for (int i = 0; i < c.outputs; i++) {
      output(p, "o" + iString(k++) + ".cub", 2, c.outNl, c.outNb);
    }
    expectError([&] { p.StartProcess(everyOther); }, iException::ProgrammerError, c.error);
  }
  EXPECT_TRUE(g_in.empty());
}

TEST_F(ProcessByLineTest, OneToOneWithAFunctionObject) {
  ProcessByLine p;
  input(p, "in.cub", 3, 2, 1);
  output(p, "out.cub", 3, 2, 1);
  int calls = 0;
  p.StartProcess([&calls](Buffer &in, Buffer &out) {
    calls++;
    for (int i = 0; i < in.size(); i++) out[i] = -in[i];
  });
  EXPECT_EQ(calls, 2);
  p.EndProcess();
  EXPECT_EQ(pixel(dir.file("out.cub"), 2, 2, 1), -where(2, 2, 1));
}

// The limits apply when an input is added, not at StartProcess. Each refused cube breaks just one
// rule against the first input of 4 samples, 3 lines and 3 bands, and the final count shows that
// only a, b and c remain.
TEST_F(ProcessByLineTest, InputsNeedTheSpatialSizeAndBandsMatchingOrOne) {
  TestLine p;
  input(p, "a.cub", 4, 3, 3);
  input(p, "b.cub", 4, 3, 1);
  input(p, "c.cub", 4, 3, 3);
  expectError([&] { input(p, "d.cub", 4, 3, 2); }, iException::UserError,
              "The number of bands in the secondary input cubes must match the primary input "
              "cube or be exactly one");
  expectError([&] { input(p, "e.cub", 4, 1, 3); }, iException::UserError,
              "The number of lines in the input cubes must match");
  expectError([&] { input(p, "f.cub", 5, 3, 3); }, iException::UserError,
              "The number of samples in the input cubes must match");
  EXPECT_EQ(p.inputs().size(), 3u);
}

TEST_F(ProcessByLineTest, ListModeOffersAOneBandInputWithEveryBand) {
  ProcessByLine p;
  input(p, "three.cub", 3, 2, 3);
  input(p, "one.cub", 3, 2, 1);
  output(p, "out.cub", 3, 2, 3);
  p.StartProcess(sum);
  ASSERT_EQ(g_steps.size(), 6u);
  for (int step = 0; step < 6; step++) {
    SCOPED_TRACE(step);
    int line = step % 2 + 1;
    int band = step / 2 + 1;
    EXPECT_EQ(g_steps[step][0].l, line);
    EXPECT_EQ(g_steps[step][0].b, band);
    // The one-band line is read again for every band of the first input.
    EXPECT_EQ(g_steps[step][1].l, line);
    EXPECT_EQ(g_steps[step][1].b, 1);
    EXPECT_EQ(g_steps[step][1].first, where(1, line, 1));
    EXPECT_EQ(g_steps[step][2].b, band);
  }
  p.EndProcess();
  EXPECT_EQ(pixel(dir.file("out.cub"), 3, 2, 3), where(3, 2, 3) + where(3, 2, 1));
}

// Only lines and bands must agree between the cubes here; the buffers keep widths of 4, 6 and 2
// samples within the same step.
TEST_F(ProcessByLineTest, ListModeGivesEachCubeItsOwnLineLength) {
  ProcessByLine p;
  input(p, "in.cub", 4, 2, 1);
  output(p, "wide.cub", 6, 2, 1);
  output(p, "narrow.cub", 2, 2, 1);
  p.StartProcess(sum);
  ASSERT_EQ(g_steps.size(), 2u);
  EXPECT_EQ(g_steps[0][0].ns, 4);
  EXPECT_EQ(g_steps[0][1].ns, 6);
  EXPECT_EQ(g_steps[0][2].ns, 2);
}

TEST_F(ProcessByLineTest, ListModeErrors) {
  ProcessByLine none;
  expectError([&] { none.StartProcess(sum); }, iException::ProgrammerError,
              "You have not specified any input or output cubes");

  ProcessByLine lines;
  input(lines, "a.cub", 2, 2, 1);
  output(lines, "b.cub", 2, 2, 1);
  output(lines, "c.cub", 2, 3, 1);
  expectError([&] { lines.StartProcess(sum); }, iException::ProgrammerError,
              "All output cubes must have the same number of lines as the first input cube "
              "or output cube");

  // Without an input the first output sets the size, so the second output's one band is measured
  // against two.
  ProcessByLine bands;
  output(bands, "d.cub", 2, 2, 2);
  output(bands, "e.cub", 2, 2, 1);
  expectError([&] { bands.StartProcess(sum); }, iException::ProgrammerError,
              "All output cubes must have the same number of bands as the first input cube "
              "or output cube");
  EXPECT_TRUE(g_steps.empty());
}

// EndProcess must drop the earlier cubes: if a.cub and b.cub were still held, the 4 x 3 input
// would not match a.cub, and the in-place run would find more than one cube. The records add up to
// 2 lines from the first run and 3 from the second.
TEST_F(ProcessByLineTest, ASecondRunAfterEndProcess) {
  ProcessByLine p;
  input(p, "a.cub", 2, 2, 1);
  output(p, "b.cub", 1, 2, 1);
  p.StartProcess(everyOther);
  p.EndProcess();
  input(p, "c.cub", 4, 3, 1);
  p.StartProcess(doubleInPlace);
  EXPECT_EQ(g_in.size(), 2u + 3u);
  EXPECT_EQ(g_in.back().ns, 4);
}
