/*
 * Runs ProcessByBoxcar over small cubes and compares the output pixels, the order of the windows
 * and the error messages with values worked out by hand. Each test adds cubes to a process through
 * the fixture, sets a window size and starts a run. Output files are read back only after
 * EndProcess() has closed the cubes. Two of the tests and the error cases share windowSum, whose
 * call counter shows how far a run got.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <iostream>
#include <sstream>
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
#include "ProcessByBoxcar.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

using namespace Orva;
using OrvaTest::TempDir;
using OrvaTest::expectError;

using OrvaTest::CubeFixture;
using OrvaTest::where;

namespace {
  // Lives outside the fixture because StartProcess takes a plain function pointer, which cannot
  // carry state. The fixture constructor resets it, and gtest builds a new fixture for each test.
  int g_calls = 0;

  //! The sum of the window's valid pixels.
  void windowSum(Buffer &in, double &out) {
    g_calls++;
    double total = 0.0;
    for (int i = 0; i < in.size(); i++) {
      // Window positions outside the cube read as Null, which is special, so a 3 x 3 window on a
      // corner pixel adds only four values.
      if (!IsSpecial(in[i])) total += in[i];
    }
    out = total;
  }

  class ProcessByBoxcarTest : public CubeFixture {
    protected:
      ProcessByBoxcarTest() { g_calls = 0; }
  };
}


TEST_F(ProcessByBoxcarTest, WindowSumsOverAThreeBandCube) {
  const int ns = 5, nl = 4, nb = 3;
  ProcessByBoxcar p;
  input(p, "in.cub", ns, nl, nb);
  output(p, "out.cub", ns, nl, nb);
  p.SetBoxcarSize(3, 3);

  std::ostringstream captured;
  std::streambuf *old = std::cout.rdbuf(captured.rdbuf());
  std::string errors = OrvaTest::errorsOf([&] { p.StartProcess(windowSum); });
  // Restored before the first ASSERT, which would return from the test and leave std::cout
  // pointing at a destroyed buffer.
  std::cout.rdbuf(old);
  ASSERT_EQ(errors, "");
  EXPECT_EQ(g_calls, ns * nl * nb);
  // lines x bands = 12 progress steps, the last one reaching 100 percent.
  std::string text = captured.str();
  EXPECT_EQ(text.find("Working\n"), 0u);
  size_t hundred = text.find("100% Processed\n");
  ASSERT_NE(hundred, std::string::npos);
  // The searched text is 15 characters long with its newline, so nothing may follow it.
  EXPECT_EQ(hundred + 15, text.size());
  p.EndProcess();

  // Each output pixel is the sum over the 3 x 3 window inside the cube.
  for (int b = 1; b <= nb; b++) {
    for (int l = 1; l <= nl; l++) {
      for (int s = 1; s <= ns; s++) {
        double expected = 0.0;
        for (int dl = -1; dl <= 1; dl++) {
          for (int ds = -1; ds <= 1; ds++) {
            int ws = s + ds, wl = l + dl;
            // Positions are 1-based: at pixel (1,1) only offsets 0 and 1 pass.
            if (ws >= 1 && ws <= ns && wl >= 1 && wl <= nl) expected += where(ws, wl, b);
          }
        }
        // The Real output stores the sum as a float.
        EXPECT_EQ(pixel(dir.file("out.cub"), s, l, b), (double) (float) expected)
            << s << "," << l << "," << b;
      }
    }
  }
}

TEST_F(ProcessByBoxcarTest, WindowsFollowThePixelsInOrder) {
  ProcessByBoxcar p;
  input(p, "in.cub", 3, 2, 2);
  output(p, "out.cub", 3, 2, 2);
  p.SetBoxcarSize(3, 1);
  // A plain function cannot capture: record through a static.
  static std::vector<std::vector<int> > *positions;
  std::vector<std::vector<int> > seenPositions;
  // Must be set before the run, since the lambda writes through it.
  positions = &seenPositions;
  p.StartProcess([](Buffer &in, double &out) {
    positions->push_back({in.Sample(), in.Line(), in.Band(), in.SampleDimension(),
                          in.LineDimension()});
    out = in[1];
  });
  ASSERT_EQ(seenPositions.size(), 12u);
  int k = 0;
  for (int b = 1; b <= 2; b++) {
    for (int l = 1; l <= 2; l++) {
      for (int s = 1; s <= 3; s++) {
        // A window reports its first sample, one left of its pixel: 0 for s = 1. Samples vary
        // fastest, then lines, then bands.
        EXPECT_EQ(seenPositions[k], (std::vector<int>{s - 1, l, b, 3, 1})) << k;
        k++;
      }
    }
  }
  p.EndProcess();
  // The centre of each window is its pixel.
  EXPECT_EQ(pixel(dir.file("out.cub"), 3, 2, 2), where(3, 2, 2));
  EXPECT_EQ(pixel(dir.file("out.cub"), 1, 1, 1), where(1, 1, 1));
}

TEST_F(ProcessByBoxcarTest, ErrorsInOrder) {
  struct Case {
    int inputs, outputs;
    int ins, inl, inb, outs, outl, outb;
    bool size;
    const char *error;
  };
  // Rows with several mismatches fix the order of the checks: the fourth differs in lines, samples
  // and bands, yet lines are reported.
  std::vector<Case> cases = {
    {0, 1, 2, 2, 1, 2, 2, 1, true, "You must specify exactly one input cube"},
    {2, 1, 2, 2, 1, 2, 2, 1, true, "You must specify exactly one input cube"},
    {1, 0, 2, 2, 1, 2, 2, 1, true, "You must specify exactly one output cube"},
    {1, 1, 2, 2, 1, 3, 3, 2, true,
     "The number of lines in the input and output cubes must match"},
    {1, 1, 2, 2, 1, 3, 2, 2, true,
     "The number of samples in the input and output cubes must match"},
    {1, 1, 2, 2, 1, 2, 2, 2, true,
     "The number of bands in the input and output cubes must match"},
    {1, 1, 2, 2, 1, 2, 2, 1, false, "Use the SetBoxcarSize method to set the boxcar size"},
  };
  // Runs on across the cases so that no file name repeats: o0, then i1, i2, o3.
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    ProcessByBoxcar p;
    for (int i = 0; i < c.inputs; i++) input(p, "i" + iString(k++) + ".cub", c.ins, c.inl, c.inb);
    for (int i = 0; i < c.outputs; i++) {
      output(p, "o" + iString(k++) + ".cub", c.outs, c.outl, c.outb);
    }
    if (c.size) p.SetBoxcarSize(3, 3);
    expectError([&] { p.StartProcess(windowSum); }, iException::ProgrammerError, c.error);
  }
  // Every refusal comes before the first pixel is processed.
  EXPECT_EQ(g_calls, 0);
}

TEST_F(ProcessByBoxcarTest, EndProcessForgetsTheSize) {
  ProcessByBoxcar p;
  input(p, "a.cub", 2, 2, 1);
  output(p, "b.cub", 2, 2, 1);
  p.SetBoxcarSize(1, 1);
  p.StartProcess(windowSum);
  EXPECT_EQ(g_calls, 4);
  p.EndProcess();
  // New cubes of matching size let the second run pass the cube checks, leaving the forgotten size
  // as the only error.
  input(p, "c.cub", 2, 2, 1);
  output(p, "d.cub", 2, 2, 1);
  expectError([&] { p.StartProcess(windowSum); }, iException::ProgrammerError,
              "Use the SetBoxcarSize method to set the boxcar size");
}
