/*
 * Checks the moving-window process by giving it a function that copies the filter's state at each
 * line into g_calls. The cubes are built so that a window sum reveals which lines were in the
 * window, including the mirrored ones at the edges. Other tests cover the size limits, the order
 * of the cube checks and errors raised by the filter itself. The last group runs inside a small
 * application to show where the window size, range and least count come from when
 * SetFilterParameters is not called.
 */
#include <gtest/gtest.h>


#include <cfloat>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Application.h"
#include "Buffer.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "iException.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"
#include "ProcessTestCubes.h"
#include "Preference.h"
#include "ProcessByQuickFilter.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "QuickFilter.h"
#include "SpecialPixel.h"

using namespace Orva;
using OrvaTest::TempDir;
using OrvaTest::expectError;

using OrvaTest::CubeFixture;
using OrvaTest::where;

namespace {
  //! Per call: the line, and per sample the sum of the window (average x count).
  struct Call {
    // The filter is updated between calls, so its settings and per-sample results are copied out
    // while the function runs.
    int line, band;
    std::vector<double> sums;
    std::vector<int> counts;
    int width, height, minimum;
    double low, high;
  };
  // Filled in call order, lines first and then bands, so with nl lines the entry for line l of
  // band b is (b - 1) x nl + l - 1.
  std::vector<Call> g_calls;

  void recordWindow(Buffer &in, Buffer &out, QuickFilter &filter) {
    Call call;
    call.line = in.Line();
    call.band = in.Band();
    call.width = filter.Width();
    call.height = filter.Height();
    call.minimum = filter.MinimumPixels();
    call.low = filter.Low();
    call.high = filter.High();
    for (int i = 0; i < in.size(); i++) {
      double average = filter.Average(i);
      int count = filter.Count(i);
      call.counts.push_back(count);
      // Average times count gives back the sum, which is easier to predict than the mean. A
      // special average is no number to multiply, so it is stored as Null.
      call.sums.push_back(IsSpecial(average) ? Null : average * count);
      out[i] = average;
    }
    g_calls.push_back(call);
  }

  class ProcessByQuickFilterTest : public CubeFixture {
    protected:
      ProcessByQuickFilterTest() { g_calls.clear(); }

      //! A one-sample cube whose line l holds 10^(l-1) in band 1 and 2 x that in band 2.
      std::string powersCube(const std::string &name, int nl) {
        std::string path = dir.file(name);
        Cube cube;
        cube.setDimensions(1, nl, 2);
        cube.create(path);
        LineManager line(cube);
        for (line.begin(); !line.end(); line.next()) {
          line[0] = std::pow(10.0, line.Line() - 1) * line.Band();
          cube.write(line);
        }
        // The cube is closed before its path is returned, because the caller opens the file again
        // as the input.
        cube.close();
        return path;
      }
  };
}


TEST_F(ProcessByQuickFilterTest, TheWindowHoldsMirroredLines) {
  const int nl = 6;
  ProcessByQuickFilter p;
  p.SetInputCube(powersCube("in.cub", nl), DidoDidributeInput(), 0);
  output(p, "out.cub", 1, nl, 2);
  p.SetFilterParameters(1, 5, -DBL_MAX, DBL_MAX, 0);
  p.StartProcess(recordWindow);
  ASSERT_EQ(g_calls.size(), 2u * nl);

  // The decimal digits of a sum count each line in the window: digit k-1 is line k.
  // Line 1 holds 3, 2, 1, 2, 3; line 2 holds 2, 1, 2, 3, 4; line 6 holds 4, 5, 6, 5, 4.
  std::vector<double> expected = {
    1 + 2 * 10 + 2 * 100.0,                 // lines 1, 2, 2, 3, 3
    1 + 2 * 10 + 100 + 1000.0,              // 1, 2, 2, 3, 4
    1 + 10 + 100 + 1000 + 10000.0,          // 1 .. 5
    10 + 100 + 1000 + 10000 + 100000.0,     // 2 .. 6
    100 + 1000 + 2 * 10000 + 100000.0,      // 3, 4, 5, 6, 5
    2 * 1000 + 2 * 10000 + 100000.0,        // 4, 5, 6, 5, 4
  };
  for (int l = 0; l < nl; l++) {
    SCOPED_TRACE(l + 1);
    EXPECT_EQ(g_calls[l].line, l + 1);
    EXPECT_EQ(g_calls[l].band, 1);
    EXPECT_EQ(g_calls[l].counts[0], 5);
    EXPECT_NEAR(g_calls[l].sums[0], expected[l], 1e-6);
    // Band 2 holds twice the values, and the window starts afresh.
    EXPECT_EQ(g_calls[nl + l].band, 2);
    EXPECT_NEAR(g_calls[nl + l].sums[0], 2.0 * expected[l], 1e-6);
  }
}

// The largest window is 2n - 1 in either direction, since mirroring may reach the far edge but not
// pass it. The refused sizes, 21 lines and 7 samples, are the next odd ones above the limits of 19
// and 5.
TEST_F(ProcessByQuickFilterTest, HeightLimits) {
  // A 10-line cube takes a window of up to 19 lines.
  std::string path = makeCube("in.cub", 3, 10, 1);
  {
    ProcessByQuickFilter p;
    p.SetInputCube(path, DidoDidributeInput(), 0);
    output(p, "a.cub", 3, 10, 1);
    p.SetFilterParameters(1, 19, -DBL_MAX, DBL_MAX, 0);
    p.StartProcess(recordWindow);
    ASSERT_EQ(g_calls.size(), 10u);
    // Line 10 with h = 9: lines 1 .. 10 and 9 .. 2 mirrored, each once but 1 and 10.
    EXPECT_EQ(g_calls[9].counts[0], 19);
  }
  ProcessByQuickFilter p;
  p.SetInputCube(path, DidoDidributeInput(), 0);
  output(p, "b.cub", 3, 10, 1);
  p.SetFilterParameters(1, 21, -DBL_MAX, DBL_MAX, 0);
  expectError([&] { p.StartProcess(recordWindow); }, iException::UserError,
              "Boxcar height is too big for cube size");
  p.SetFilterParameters(7, 3, -DBL_MAX, DBL_MAX, 0);
  expectError([&] { p.StartProcess(recordWindow); }, iException::UserError,
              "Boxcar width is too big for cube size");
  // The same process runs again after two refusals, as its cubes are still attached. Width 5 is
  // exactly 2 x 3 - 1, and an empty error text means the run succeeded.
  p.SetFilterParameters(5, 3, -DBL_MAX, DBL_MAX, 0);
  EXPECT_EQ(OrvaTest::errorsOf([&] { p.StartProcess(recordWindow); }), "");
}

TEST_F(ProcessByQuickFilterTest, TheFilterGetsTheParameters) {
  ProcessByQuickFilter p;
  input(p, "in.cub", 5, 4, 1);
  output(p, "out.cub", 5, 4, 1);
  double low = where(1, 2, 1);
  double high = where(2, 3, 1);
  p.SetFilterParameters(3, 3, low, high, 2);
  p.StartProcess(recordWindow);
  ASSERT_EQ(g_calls.size(), 4u);
  EXPECT_EQ(g_calls[0].width, 3);
  EXPECT_EQ(g_calls[0].height, 3);
  EXPECT_EQ(g_calls[0].low, low);
  EXPECT_EQ(g_calls[0].high, high);
  EXPECT_EQ(g_calls[0].minimum, 2);
  // Line 2, sample 1: the window columns are samples 2, 1, 2 (mirrored) over lines 1 to
  // 3; in range are the pixels of line 2 and samples 1 and 2 of line 3.
  EXPECT_EQ(g_calls[1].counts[0], 6);
  EXPECT_NEAR(g_calls[1].sums[0], where(1, 2, 1) + 2 * where(2, 2, 1) + where(1, 3, 1) +
              2 * where(2, 3, 1), 1e-6);
}

// Width 2 is within the limit of 2 x 5 - 1 = 9, so it passes the process's own size check and is
// refused by the filter's constructor. The reversed range is refused later, when the limits are
// set. Both happen before the first line is handed out.
TEST_F(ProcessByQuickFilterTest, FilterErrorsPassOn) {
  ProcessByQuickFilter p;
  input(p, "in.cub", 5, 4, 1);
  output(p, "out.cub", 5, 4, 1);
  p.SetFilterParameters(2, 3, -DBL_MAX, DBL_MAX, 0);
  expectError([&] { p.StartProcess(recordWindow); }, iException::ProgrammerError,
              "[Width] must be must be odd in QuickFilter constructor");
  p.SetFilterParameters(3, 3, 5.0, 1.0, 0);
  std::string errors = OrvaTest::errorsOf([&] { p.StartProcess(recordWindow); });
  EXPECT_NE(errors.find("Minimum must be less than maximum"), std::string::npos) << errors;
  EXPECT_TRUE(g_calls.empty());
}

// Several rows break more than one rule to fix which error comes first: the fifth differs in
// lines, samples and bands and must report lines, the sixth differs in samples and bands and must
// report samples. Reordering the checks in StartProcess would fail here.
TEST_F(ProcessByQuickFilterTest, ErrorsInOrder) {
  struct Case {
    int inputs, outputs;
    int ins, inl, inb, outs, outl, outb;
    const char *error;
  };
  std::vector<Case> cases = {
    {0, 1, 2, 2, 1, 2, 2, 1, "StartProcess only supports exactly one input file"},
    {2, 1, 2, 2, 1, 2, 2, 1, "StartProcess only supports exactly one input file"},
    {1, 0, 2, 2, 1, 2, 2, 1, "StartProcess only supports exactly one output file"},
    {1, 2, 2, 2, 1, 2, 2, 1, "StartProcess only supports exactly one output file"},
    {1, 1, 2, 2, 1, 3, 3, 2, "The lines in the input and output cube must match"},
    {1, 1, 2, 2, 1, 3, 2, 2, "The samples in the input and output cube must match"},
    {1, 1, 2, 2, 1, 2, 2, 2, "The bands in the input and output cube must match"},
  };
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    ProcessByQuickFilter p;
    for (int i = 0; i < c.inputs; i++) input(p, "i" + iString(k++) + ".cub", c.ins, c.inl, c.inb);
    for (int i = 0; i < c.outputs; i++) {
      output(p, "o" + iString(k++) + ".cub", c.outs, c.outl, c.outb);
    }
    // A 1 x 1 window fits any cube, so only the cube checks can be the reason for an error.
    p.SetFilterParameters(1, 1, -DBL_MAX, DBL_MAX, 0);
    expectError([&] { p.StartProcess(recordWindow); }, iException::ProgrammerError, c.error);
  }
  EXPECT_TRUE(g_calls.empty());
}


// --- Filter parameters from the program ---

namespace {
  // The defaults of LOW and MINIMUM differ from the widest range and the zero count, so a test
  // would notice if they were used. SAMPLES and LINES are read whether entered or not, so their
  // defaults of 3 and 1 do take effect.
  const char *filterXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<application name=\"filterparams\">\n"
    "  <brief>A quick filter</brief>\n"
    "  <description>Filters a cube.</description>\n"
    "  <category><item>Test</item></category>\n"
    "  <history><change name=\"Test Author\" date=\"2026-01-01\">First.</change></history>\n"
    "  <groups>\n"
    "    <group name=\"Filter\">\n"
    "      <parameter name=\"SAMPLES\"><type>integer</type><brief>Width</brief>\n"
    "        <default><item>3</item></default></parameter>\n"
    "      <parameter name=\"LINES\"><type>integer</type><brief>Height</brief>\n"
    "        <default><item>1</item></default></parameter>\n"
    "      <parameter name=\"LOW\"><type>double</type><brief>Low</brief>\n"
    "        <default><item>1000</item></default></parameter>\n"
    "      <parameter name=\"HIGH\"><type>double</type><brief>High</brief>\n"
    "        <internalDefault>None</internalDefault></parameter>\n"
    "      <parameter name=\"MINIMUM\"><type>integer</type><brief>Least count</brief>\n"
    "        <default><item>4</item></default></parameter>\n"
    "    </group>\n"
    "  </groups>\n"
    "</application>\n";

  //! A running Application of the program "filterparams" with the given arguments.
  class RunningApplication : public OrvaTest::RunningApplication {
    public:
      // Fixes the program name and its parameter description, so a test passes just a folder and
      // the arguments.
      RunningApplication(const std::string &dir, const std::vector<std::string> &args)
          : OrvaTest::RunningApplication(dir, "filterparams", filterXml, args) {}
  };
}

// SetFilterParameters is left out on purpose, as calling it would stop StartProcess from reading
// the program. With only HIGH=7 entered, the window is 3 x 1 from the defaults, while the low end
// stays at -DBL_MAX and the least count at 0.
TEST_F(ProcessByQuickFilterTest, ParametersFromTheProgram) {
  struct Case {
    std::vector<std::string> args;
    int width, height, minimum;
    double low, high;
  };
  // Defaults of LOW and MINIMUM do not count: only entered values are read.
  std::vector<Case> cases = {
    {{"SAMPLES=5"}, 5, 1, 0, -DBL_MAX, DBL_MAX},
    {{"SAMPLES=1", "LINES=3", "LOW=2.5", "HIGH=9", "MINIMUM=2"}, 1, 3, 2, 2.5, 9.0},
    {{"HIGH=7"}, 3, 1, 0, -DBL_MAX, 7.0},
  };
  std::string in = makeCube("in.cub", 5, 4, 1);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0]);
    // The cases share one fixture, so the records are cleared here; otherwise g_calls[0] would
    // still belong to the first case.
    g_calls.clear();
    // Declared before the process, so the application outlives it and is there when StartProcess
    // asks for the parameters.
    RunningApplication app(dir.path(), c.args);
    ProcessByQuickFilter p;
    p.SetInputCube(in, DidoDidributeInput(), 0);
    output(p, "out.cub", 5, 4, 1);
    p.StartProcess(recordWindow);
    ASSERT_EQ(g_calls.size(), 4u);
    EXPECT_EQ(g_calls[0].width, c.width);
    EXPECT_EQ(g_calls[0].height, c.height);
    EXPECT_EQ(g_calls[0].minimum, c.minimum);
    EXPECT_EQ(g_calls[0].low, c.low);
    EXPECT_EQ(g_calls[0].high, c.high);
  }
}

// The program offers 5 x 3, but the 1 x 1 window set by the call must win.
TEST_F(ProcessByQuickFilterTest, SetFilterParametersTurnsTheProgramParametersOff) {
  RunningApplication app(dir.path(), {"SAMPLES=5", "LINES=3"});
  ProcessByQuickFilter p;
  input(p, "in.cub", 5, 4, 1);
  output(p, "out.cub", 5, 4, 1);
  p.SetFilterParameters(1, 1, 0.0, 10.0, 1);
  p.StartProcess(recordWindow);
  ASSERT_FALSE(g_calls.empty());
  EXPECT_EQ(g_calls[0].width, 1);
  EXPECT_EQ(g_calls[0].height, 1);
  EXPECT_EQ(g_calls[0].high, 10.0);
}

// No application is running here. The cubes must be valid, because their checks come before the
// parameters are read and would otherwise raise the error instead. The test asks just for some
// error, not for a certain text.
TEST_F(ProcessByQuickFilterTest, WithoutAProgramTheParametersCannotBeRead) {
  ProcessByQuickFilter p;
  input(p, "in.cub", 5, 4, 1);
  output(p, "out.cub", 5, 4, 1);
  std::string errors = OrvaTest::errorsOf([&] { p.StartProcess(recordWindow); });
  EXPECT_FALSE(errors.empty());
  EXPECT_TRUE(g_calls.empty());
}
