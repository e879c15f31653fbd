/*
 * Runs the brick loops over small generated cubes and checks which positions the callbacks get,
 * what reaches the cubes on disk and which set-up errors stop a run before its first call. A
 * typical test adds cubes, sets brick sizes, starts the process, compares the recorded bricks with
 * a traced walk, and reads pixels back after EndProcess(). Plain callback functions cannot
 * capture, so they record into file-wide vectors that the fixture empties for each test. Tests
 * that need state of their own pass lambdas or a function object instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Brick.h"
#include "Buffer.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "iException.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"
#include "ProcessTestCubes.h"
#include "Preference.h"
#include "ProcessByBrick.h"
#include "Progress.h"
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

  //! A brick process that shows its cube lists.
  class TestBrick : public ProcessByBrick {
    public:
      // Opens the protected list to the tests, which use it to check that EndProcess() empties it
      // and that a refused input is not kept.
      const std::vector<Cube *> &inputs() const { return p_inputCubes; }
      const std::vector<Cube *> &outputs() const { return p_outputCubes; }
  };

  // Plain functions record into these.
  std::vector<Seen> g_in;
  std::vector<Seen> g_out;
  // One entry per call of the list callback. Within an entry the inputs come first and then the
  // outputs, so g_lists[k][0] is the first input at step k when there is one.
  std::vector<std::vector<Seen> > g_lists;

  // Leaves the buffer as it is, so a test using it checks only the walk.
  void recordInPlace(Buffer &buf) {
    g_in.push_back(seen(buf));
  }

  void copyAndRecord(Buffer &in, Buffer &out) {
    g_in.push_back(seen(in));
    // The two bricks may differ in size. Output elements with no input counterpart get Null, which
    // also keeps the index inside the input buffer.
    for (int i = 0; i < out.size(); i++) out[i] = (i < in.size()) ? in[i] : Null;
  }

  void recordLists(std::vector<Buffer *> &in, std::vector<Buffer *> &out) {
    std::vector<Seen> step;
    for (Buffer *b : in) step.push_back(seen(*b));
    for (Buffer *b : out) {
      // Recorded before the fill below, so the entry shows the brick as the loop handed it over.
      step.push_back(seen(*b));
      for (int i = 0; i < b->size(); i++) (*b)[i] = (double) g_lists.size();
    }
    // Has to follow the fill: until this push g_lists.size() is the zero-based index of the
    // current step, so the first call writes 0 and the second writes 1.
    g_lists.push_back(step);
  }

  class ProcessByBrickTest : public CubeFixture {
    protected:
      // GoogleTest builds a new fixture object for each test, but the record vectors outlive it.
      // Without clearing them here, counts would include calls from earlier tests.
      ProcessByBrickTest() {
        g_in.clear();
        g_out.clear();
        g_lists.clear();
      }

      //! An input handed over already open, so that no size rule applies.
      Cube *openInput(ProcessByBrick &p, const std::string &name, int ns, int nl, int nb) {
        Cube *cube = new Cube();
        cube->open(makeCube(name, ns, nl, nb));
        p.SetInputCube(cube);
        return cube;
      }
  };
}


// --- Sizes ---

TEST_F(ProcessByBrickTest, BrickSizeSetBeforeTheCubesCoversThemAll) {
  TestBrick p;
  // No cube exists yet, so only a default can be stored. It has to serve the two inputs and the
  // output added afterwards.
  p.SetBrickSize(10, 10, 1);
  input(p, "a.cub", 20, 10, 1);
  input(p, "b.cub", 20, 10, 1);
  output(p, "o.cub", 20, 10, 1);
  p.StartProcess(recordLists);
  ASSERT_EQ(g_lists.size(), 2u);
  for (const std::vector<Seen> &step : g_lists) {
    ASSERT_EQ(step.size(), 3u);
    for (const Seen &v : step) {
      EXPECT_EQ(v.ns, 10);
      EXPECT_EQ(v.nl, 10);
      EXPECT_EQ(v.nb, 1);
    }
  }
  // Samples advance first: 20 samples in bricks of 10 give two positions, starting at 1 and 1 + 10
  // = 11.
  EXPECT_EQ(g_lists[1][0].s, 11);
}

TEST_F(ProcessByBrickTest, PerCubeSizes) {
  TestBrick p;
  input(p, "a.cub", 14, 14, 1);
  input(p, "b.cub", 14, 14, 1);
  p.SetInputBrickSize(5, 5, 1);
  // Cubes are numbered from 1 here, so this changes b.cub only. With two inputs, 3 is past the end
  // and -1 is below the range; with no outputs even output 1 is refused.
  p.SetInputBrickSize(7, 7, 1, 2);
  expectError([&] { p.SetInputBrickSize(7, 7, 1, 3); }, iException::ProgrammerError,
              "The specified cube is out of range");
  expectError([&] { p.SetInputBrickSize(7, 7, 1, -1); }, iException::ProgrammerError,
              "The specified cube is out of range");
  expectError([&] { p.SetOutputBrickSize(7, 7, 1, 1); }, iException::ProgrammerError,
              "The specified cube is out of range");

  p.StartProcess(recordLists);
  ASSERT_FALSE(g_lists.empty());
  EXPECT_EQ(g_lists[0][0], (Seen{5, 5, 1, 1, 1, 1, where(1, 1, 1)}));
  EXPECT_EQ(g_lists[0][1], (Seen{7, 7, 1, 1, 1, 1, where(1, 1, 1)}));
  // Wrap is off: both walk the common extent, 3 x 3 bricks of 5 for the first input.
  EXPECT_EQ(g_lists.size(), 9u);
  // Each cube advances by its own brick size: the second brick of b.cub starts at 1 + 7 = 8, while
  // a.cub is at 1 + 5 = 6.
  EXPECT_EQ(g_lists[1][1].s, 8);
}

TEST_F(ProcessByBrickTest, PerCubeSizeOnAnEmptyListFillsEveryEntry) {
  TestBrick p;
  input(p, "a.cub", 4, 4, 1);
  input(p, "b.cub", 4, 4, 1);
  // The first per-cube call fills the default and every cube with its size.
  p.SetInputBrickSize(2, 2, 1, 2);
  p.StartProcess(recordLists);
  ASSERT_EQ(g_lists.size(), 4u);
  // The call named only cube 2, yet cube 1 has the size as well.
  EXPECT_EQ(g_lists[0][0].ns, 2);
  EXPECT_EQ(g_lists[0][1].ns, 2);
}

TEST_F(ProcessByBrickTest, SizesMustCoverCubesAddedLater) {
  // Sizes of its own for one cube, then a second cube: the second has none.
  TestBrick p;
  input(p, "a.cub", 4, 4, 1);
  p.SetInputBrickSize(2, 2, 1, 0);
  // The lists now hold a default of 2 and an entry of 4 for the only input. The input added next
  // has no entry, and the run is refused instead of falling back on the default.
  p.SetInputBrickSize(4, 4, 1, 1);
  input(p, "b.cub", 4, 4, 1);
  expectError([&] { p.StartProcess(recordLists); }, iException::ProgrammerError,
              "The input brick sizes were set for [1] cubes but there are [2] input cubes: "
              "set the brick size of every input cube");
  // The sizes are checked before the loop starts, so the callback has not run.
  EXPECT_TRUE(g_lists.empty());

  // The same for outputs.
  TestBrick q;
  output(q, "o1.cub", 4, 4, 1);
  q.SetOutputBrickSize(2, 2, 1, 0);
  q.SetOutputBrickSize(1, 1, 1, 1);
  output(q, "o2.cub", 4, 4, 1);
  expectError([&] { q.StartProcess(recordLists); }, iException::ProgrammerError,
              "The output brick sizes were set for [1] cubes but there are [2] output "
              "cubes: set the brick size of every output cube");

  // One size for every cube covers cubes added after it.
  TestBrick r;
  input(r, "c.cub", 4, 4, 1);
  r.SetBrickSize(2, 2, 1);
  input(r, "d.cub", 4, 4, 1);
  output(r, "o3.cub", 4, 4, 1);
  r.StartProcess(recordLists);
  ASSERT_EQ(g_lists.size(), 4u);
  // The last of the four steps holds both inputs and the output, so this covers d.cub and o3.cub,
  // which were added after the size was set.
  for (const Seen &v : g_lists[3]) EXPECT_EQ(v.ns, 2);
}

TEST_F(ProcessByBrickTest, CalculateMaxDimensions) {
  TestBrick p;
  // An empty list gives zeros and is not an error.
  EXPECT_EQ(p.CalculateMaxDimensions({}), (std::vector<int>{0, 0, 0}));
  // Handed over already open because 7 lines against 2 would be refused for an input added by
  // name.
  Cube *a = openInput(p, "a.cub", 5, 2, 3);
  Cube *b = openInput(p, "b.cub", 1, 7, 1);
  Cube *c = output(p, "c.cub", 2, 1, 4);
  EXPECT_EQ(p.CalculateMaxDimensions({a}), (std::vector<int>{5, 2, 3}));
  // Each axis is taken separately, here from three different cubes: 5 samples from a, 7 lines from
  // b and 4 bands from c.
  EXPECT_EQ(p.CalculateMaxDimensions({a, b, c}), (std::vector<int>{5, 7, 4}));
}


// --- Set-up errors come before any pixel is read ---

TEST_F(ProcessByBrickTest, InPlaceErrors) {
  TestBrick none;
  // With a size set, the missing cube is the only thing left to complain about.
  none.SetBrickSize(1, 1, 1);
  expectError([&] { none.StartProcess(recordInPlace); }, iException::ProgrammerError,
              "You can only specify exactly one input or output cube");

  TestBrick two;
  input(two, "a.cub", 2, 2, 1);
  // In place means one cube in total, so one input plus one output is already too many.
  output(two, "o.cub", 2, 2, 1);
  two.SetBrickSize(1, 1, 1);
  expectError([&] { two.StartProcess(recordInPlace); }, iException::ProgrammerError,
              "You can only specify exactly one input or output cube");

  TestBrick in;
  input(in, "b.cub", 2, 2, 1);
  // The size must be set for the side the cube is on. An output size does not count for an input,
  // and the next case shows the reverse.
  in.SetOutputBrickSize(1, 1, 1);
  expectError([&] { in.StartProcess(recordInPlace); }, iException::ProgrammerError,
              "Use the SetBrickSize() or SetInputBrickSize() method to set the input brick "
              "size");

  TestBrick out;
  output(out, "o2.cub", 2, 2, 1);
  out.SetInputBrickSize(1, 1, 1);
  expectError([&] { out.StartProcess(recordInPlace); }, iException::ProgrammerError,
              "Use the SetBrickSize() or SetOutputBrickSize() method to set the output brick "
              "size");
  EXPECT_TRUE(g_in.empty());
}

TEST_F(ProcessByBrickTest, OneToOneErrors) {
  const char *sizes = "Use the SetBrickSize(), SetInputBrickSize(), or SetOutputBrickSize() "
                      "method to set the brick sizes";
  struct Case {
    int inputs, outputs;
    bool inSize, outSize;
    const char *error;
  };
  // Each row breaks one condition and keeps the others valid, so the expected message can come
  // only from that condition.
  std::vector<Case> cases = {
    {0, 1, true, true, "You must specify exactly one input cube"},
    {2, 1, true, true, "You must specify exactly one input cube"},
    {1, 0, true, true, "You must specify exactly one output cube"},
    {1, 2, true, true, "You must specify exactly one output cube"},
    {1, 1, false, true, sizes},
    {1, 1, true, false, sizes},
  };
  // Runs on across the cases, so no two cubes in this test share a file name.
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    TestBrick p;
    for (int i = 0; i < c.inputs; i++) input(p, "i" + iString(k++) + ".cub", 2, 2, 1);
    for (int i = 0; i < c.outputs; i++) output(p, "o" + iString(k++) + ".cub", 2, 2, 1);
    if (c.inSize) p.SetInputBrickSize(1, 1, 1);
    if (c.outSize) p.SetOutputBrickSize(1, 1, 1);
    expectError([&] { p.StartProcess(copyAndRecord); }, iException::ProgrammerError,
                c.error);
  }
  EXPECT_TRUE(g_in.empty());
}

TEST_F(ProcessByBrickTest, ListErrors) {
  TestBrick none;
  none.SetBrickSize(1, 1, 1);
  expectError([&] { none.StartProcess(recordLists); }, iException::ProgrammerError,
              "You have not specified any input or output cubes");

  TestBrick in;
  input(in, "a.cub", 2, 2, 1);
  // A size is demanded for the kind of cube that is present. PerCubeSizes shows the other half:
  // inputs alone run without any output size.
  in.SetOutputBrickSize(1, 1, 1);
  expectError([&] { in.StartProcess(recordLists); }, iException::ProgrammerError,
              "Use the SetBrickSize() or SetInputBrick() method to set the input brick "
              "size(s)");

  TestBrick out;
  output(out, "o.cub", 2, 2, 1);
  out.SetInputBrickSize(1, 1, 1);
  expectError([&] { out.StartProcess(recordLists); }, iException::ProgrammerError,
              "Use the SetBrickSize() or SetOutputBrick() method to set the output brick "
              "size(s)");
  EXPECT_TRUE(g_lists.empty());
}

TEST_F(ProcessByBrickTest, EndProcessForgetsTheSizes) {
  TestBrick p;
  input(p, "a.cub", 2, 2, 1);
  p.SetBrickSize(1, 1, 1);
  p.StartProcess(recordInPlace);
  EXPECT_EQ(g_in.size(), 4u);
  p.EndProcess();
  EXPECT_TRUE(p.inputs().empty());

  // The new cube meets a process whose sizes are gone. The size from the first run must be set
  // again, or the start is refused.
  input(p, "b.cub", 2, 2, 1);
  expectError([&] { p.StartProcess(recordInPlace); }, iException::ProgrammerError,
              "Use the SetBrickSize() or SetInputBrickSize() method to set the input brick "
              "size");
}

TEST_F(ProcessByBrickTest, InputsMustEachMatchOrBeOne) {
  TestBrick p;
  input(p, "a.cub", 4, 3, 2);
  // One sample and one band are accepted against 4 and 2 because a count of one always passes. The
  // next cube has 2 lines against 3, and is refused while being added, not when the run starts.
  input(p, "b.cub", 1, 3, 1);
  expectError([&] { input(p, "c.cub", 4, 2, 2); }, iException::UserError,
              "The number of lines in the secondary input cubes must match the primary input "
              "cube or be exactly one");
  EXPECT_EQ(p.inputs().size(), 2u);
}


// --- In place ---

TEST_F(ProcessByBrickTest, InPlaceOnAReadOnlyInputWritesNothing) {
  std::string path = makeCube("in.cub", 5, 3, 2);
  TestBrick p;
  p.SetInputCube(path, DidoDidributeInput(), 0);
  p.SetBrickSize(2, 2, 1);
  p.StartProcess([](Buffer &buf) {
    g_in.push_back(seen(buf));
    // Changes only the buffer in memory. The file must still hold its old value at the end, since
    // the cube was not opened for writing.
    for (int i = 0; i < buf.size(); i++) buf[i] = -1.0;
  });
  // 3 x 2 bricks per band, 2 bands, with partial bricks at the edges.
  ASSERT_EQ(g_in.size(), 12u);
  EXPECT_EQ(g_in[0], (Seen{2, 2, 1, 1, 1, 1, where(1, 1, 1)}));
  // Samples start at 1, 3 and 5. The brick at 5 reaches past the 5-sample cube but keeps its full
  // size of 2 x 2.
  EXPECT_EQ(g_in[2], (Seen{2, 2, 1, 5, 1, 1, where(5, 1, 1)}));
  EXPECT_EQ(g_in[5], (Seen{2, 2, 1, 5, 3, 1, where(5, 3, 1)}));
  // Six bricks finish band 1, so index 6 is the first brick of band 2: samples move fastest, then
  // lines, then bands.
  EXPECT_EQ(g_in[6], (Seen{2, 2, 1, 1, 1, 2, where(1, 1, 2)}));
  p.EndProcess();
  EXPECT_EQ(pixel(path, 5, 3, 2), where(5, 3, 2));
}

TEST_F(ProcessByBrickTest, InPlaceOnAReadWriteInputWritesBack) {
  std::string path = makeCube("in.cub", 3, 2, 1);
  TestBrick p;
  // The read-write requirement is what makes the loop write each brick back to an input.
  p.SetInputCube(path, DidoDidributeInput(), OpenReadWrite);
  p.SetBrickSize(3, 1, 1);
  p.StartProcess([](Buffer &buf) {
    for (int i = 0; i < buf.size(); i++) buf[i] = buf[i] * 2.0;
  });
  p.EndProcess();
  EXPECT_EQ(pixel(path, 2, 2, 1), 2.0 * where(2, 2, 1));
}

TEST_F(ProcessByBrickTest, InPlaceOnAnOutputDoesNotReadTheBrick) {
  TestBrick p;
  output(p, "o.cub", 2, 3, 1);
  p.SetBrickSize(2, 1, 1);
  int call = 0;
  std::vector<double> firstSeen;
  p.StartProcess([&](Buffer &buf) {
    // Taken before the overwrite, so from the second call on it shows what the previous call left
    // in the brick.
    firstSeen.push_back(buf[0]);
    call++;
    for (int i = 0; i < buf.size(); i++) buf[i] = 100.0 * call;
  });
  p.EndProcess();
  ASSERT_EQ(call, 3);
  // A read of the new cube would give Null; the brick still holds the last call's values.
  EXPECT_EQ(firstSeen[1], 100.0);
  EXPECT_EQ(firstSeen[2], 200.0);
  EXPECT_EQ(pixel(dir.file("o.cub"), 2, 3, 1), 300.0);
}


// --- One to one ---

TEST_F(ProcessByBrickTest, OneToOneWalksTheLargerExtentWithoutWrap) {
  TestBrick p;
  input(p, "in.cub", 4, 4, 1);
  output(p, "out.cub", 2, 2, 1);
  p.SetBrickSize(2, 2, 1);
  p.StartProcess(copyAndRecord);
  // Both walk 4 x 4: four bricks.
  ASSERT_EQ(g_in.size(), 4u);
  EXPECT_EQ(g_in[3], (Seen{2, 2, 1, 3, 3, 1, where(3, 3, 1)}));
  p.EndProcess();
  // Only the first output brick lies inside the output cube.
  EXPECT_EQ(pixel(dir.file("out.cub"), 2, 2, 1), where(2, 2, 1));
}

TEST_F(ProcessByBrickTest, OneToOneWithWrapWalksEachExtent) {
  TestBrick p;
  p.SetWrap(true);
  input(p, "in.cub", 2, 2, 1);
  output(p, "out.cub", 4, 4, 1);
  p.SetBrickSize(2, 2, 1);
  p.StartProcess(copyAndRecord);
  // The larger count; the input then runs past its last brick and reads Null.
  ASSERT_EQ(g_in.size(), 4u);
  EXPECT_EQ(g_in[0].first, where(1, 1, 1));
  // The input has one brick and the output four. Restarting a short input belongs to the list
  // loop; here the input is not sent back to its first brick.
  for (int i = 1; i < 4; i++) EXPECT_TRUE(IsNullPixel(g_in[i].first)) << i;
  p.EndProcess();
  EXPECT_EQ(pixel(dir.file("out.cub"), 1, 1, 1), where(1, 1, 1));
  EXPECT_TRUE(IsNullPixel(pixel(dir.file("out.cub"), 3, 3, 1)));
}

TEST_F(ProcessByBrickTest, OneToOneWithAFunctionObject) {
  struct Offset {
    double by;
    int calls;
    void operator()(Buffer &in, Buffer &out) {
      calls++;
      for (int i = 0; i < in.size(); i++) out[i] = in[i] + by;
    }
  };
  TestBrick p;
  input(p, "in.cub", 3, 2, 2);
  output(p, "out.cub", 3, 2, 2);
  p.SetBrickSize(3, 2, 1);
  Offset offset{0.5, 0};
  // Passed as a named object and held by reference, so the calls are counted in this very object.
  // Two bands in one-band bricks make two calls.
  p.StartProcess(offset);
  EXPECT_EQ(offset.calls, 2);
  p.EndProcess();
  EXPECT_EQ(pixel(dir.file("out.cub"), 3, 2, 2), where(3, 2, 2) + 0.5);
}

TEST_F(ProcessByBrickTest, AnErrorInTheFunctionEndsTheRunAndKeepsWhatWasWritten) {
  TestBrick p;
  input(p, "in.cub", 2, 4, 1);
  output(p, "out.cub", 2, 4, 1);
  p.SetBrickSize(2, 1, 1);
  int calls = 0;
  std::string errors = OrvaTest::errorsOf([&] {
    p.StartProcess([&](Buffer &in, Buffer &out) {
      if (++calls == 3) {
        throw iException::Message(iException::UserError, "stop here", "Test", __LINE__);
      }
      for (int i = 0; i < in.size(); i++) out[i] = in[i];
    });
  });
  EXPECT_NE(errors.find("stop here"), std::string::npos);
  EXPECT_EQ(calls, 3);
  p.EndProcess();
  EXPECT_EQ(pixel(dir.file("out.cub"), 1, 2, 1), where(1, 2, 1));
  EXPECT_TRUE(IsNullPixel(pixel(dir.file("out.cub"), 1, 3, 1)));
}


// --- Lists ---

TEST_F(ProcessByBrickTest, ListWithoutWrapWalksTheCommonExtent) {
  TestBrick p;
  openInput(p, "big.cub", 100, 100, 1);
  openInput(p, "small.cub", 50, 50, 1);
  p.SetBrickSize(10, 10, 1);
  p.StartProcess(recordLists);
  ASSERT_EQ(g_lists.size(), 100u);
  // The small cube's bricks follow the big one's over 100 x 100; outside it they read Null.
  EXPECT_EQ(g_lists[44][1], (Seen{10, 10, 1, 41, 41, 1, where(41, 41, 1)}));
  EXPECT_EQ(g_lists[99][1].s, 91);
  EXPECT_EQ(g_lists[99][1].l, 91);
  EXPECT_TRUE(IsNullPixel(g_lists[99][1].first));
}

TEST_F(ProcessByBrickTest, ListWithWrapRestartsShortInputsAndFollowsTheFirstBand) {
  TestBrick p;
  p.SetWrap(true);
  openInput(p, "one.cub", 2, 2, 1);
  openInput(p, "three.cub", 2, 2, 3);
  p.SetBrickSize(2, 1, 1);
  p.StartProcess(recordLists);
  // The three-band input has 6 bricks, the one-band input 2.
  ASSERT_EQ(g_lists.size(), 6u);
  for (int step = 0; step < 6; step++) {
    SCOPED_TRACE(step);
    // Two one-line bricks fill a band, so the line alternates 1, 2, 1, 2 over the six steps.
    int line = step % 2 + 1;
    // The first input starts again at its first brick after its last one.
    EXPECT_EQ(g_lists[step][0], (Seen{2, 1, 1, 1, line, 1, where(1, line, 1)}));
    // The second input is set to the first input's band after each advance.
    EXPECT_EQ(g_lists[step][1].b, 1);
    // Left to itself the second input would reach band 2 at step 2. The first input is back on
    // band 1 by then, so the second shows band 1 again and its values repeat every two steps.
    EXPECT_EQ(g_lists[step][1].first, where(1, line, 1));
  }
}

TEST_F(ProcessByBrickTest, ListWritesEveryOutput) {
  TestBrick p;
  input(p, "in.cub", 3, 2, 1);
  output(p, "o1.cub", 3, 2, 1);
  output(p, "o2.cub", 3, 2, 1);
  p.SetBrickSize(3, 1, 1);
  p.StartProcess(recordLists);
  ASSERT_EQ(g_lists.size(), 2u);
  ASSERT_EQ(g_lists[0].size(), 3u);
  p.EndProcess();
  // Each step wrote its index into every output brick.
  EXPECT_EQ(pixel(dir.file("o1.cub"), 3, 1, 1), 0.0);
  EXPECT_EQ(pixel(dir.file("o2.cub"), 1, 2, 1), 1.0);
}


// --- Progress ---

TEST_F(ProcessByBrickTest, ProgressCountsOneStepPerBrick) {
  TestBrick p;
  input(p, "in.cub", 4, 4, 2);
  p.SetBrickSize(2, 2, 1);
  p.GetProgress()->SetText("Bricks");
  std::ostringstream captured;
  // Progress text goes to std::cout, so the stream is redirected for the run.
  std::streambuf *old = std::cout.rdbuf(captured.rdbuf());
  // The error text is collected instead of letting an exception escape, so the next line can
  // restore std::cout before the captured stream goes out of scope.
  std::string errors = OrvaTest::errorsOf([&] { p.StartProcess(recordInPlace); });
  std::cout.rdbuf(old);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(g_in.size(), 8u);
  std::string text = captured.str();
  EXPECT_EQ(text.find("Bricks\n"), 0u) << text;
  // 8 steps at 10 % increments: 0, 10 (1/8 = 12.5), ... 100 reached with the last brick.
  size_t hundred = text.find("100% Processed\n");
  ASSERT_NE(hundred, std::string::npos) << text;
  // The 100% line must be the very end of the text, and the next check makes sure it appears once
  // only.
  EXPECT_EQ(hundred + std::string("100% Processed\n").size(), text.size());
  EXPECT_EQ(text.find("100% Processed", hundred + 1), std::string::npos);
}

TEST_F(ProcessByBrickTest, MorePositionsThanARunCanCount) {
  // Without wrap both walk 65536 x 32768: as one-pixel bricks that is 2^31 positions,
  // one more than an int holds.
  TestBrick p;
  // The common extent takes 65536 samples from one cube and 32768 lines from the other: 2^16 *
  // 2^15 = 2^31, against an int maximum of 2147483647. Small files are enough, as neither cube is
  // large itself.
  openInput(p, "wide.cub", 65536, 1, 1);
  openInput(p, "tall.cub", 1, 32768, 1);
  p.SetBrickSize(1, 1, 1);
  expectError([&] { p.StartProcess(recordLists); }, iException::ProgrammerError,
              "The brick walk has [2147483648] positions, more than one run can count; use "
              "larger bricks");
  // The count is tested before the walk begins, so no brick was handed out.
  EXPECT_TRUE(g_lists.empty());
}
