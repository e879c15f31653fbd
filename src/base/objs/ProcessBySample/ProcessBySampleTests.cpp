/*
 * Runs column-by-column processing in place, from one input to one output, and over lists of
 * cubes, the mode following from the function's signature. The functions append what they see to
 * g_seen, and the tests check the walk, samples fastest and then bands, along with pixels read
 * back after EndProcess. A column holds all lines of one sample in one band, so here line counts
 * may differ between input and output while samples and bands must agree.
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
#include "ProcessBySample.h"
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
  // In the in-place and one-to-one tests this holds one entry per call. The list function adds one
  // per cube, so with three cubes the entry for cube c of step n is 3n + c.
  std::vector<Seen> g_seen;

  void record(Buffer &buf) {
    g_seen.push_back(seen(buf));
  }

  //! Output line k is input line k + 1 of the column; the last is Null.
  void shiftUp(Buffer &in, Buffer &out) {
    g_seen.push_back(seen(in));
    // The test on the input's size keeps the read inside the column when both columns are equally
    // long.
    for (int i = 0; i < out.size(); i++) out[i] = (i + 1 < in.size()) ? in[i + 1] : Null;
  }

  // Needs two inputs and one output. Doubling only the first input makes a swap of the two visible
  // in the result.
  void product(std::vector<Buffer *> &in, std::vector<Buffer *> &out) {
    std::vector<Buffer *> all(in);
    all.insert(all.end(), out.begin(), out.end());
    for (Buffer *b : all) g_seen.push_back(seen(*b));
    for (int i = 0; i < out[0]->size(); i++) (*out[0])[i] = (*in[0])[i] * 2.0 + (*in[1])[i];
  }

  class ProcessBySampleTest : public CubeFixture {
    protected:
      ProcessBySampleTest() { g_seen.clear(); }
  };
}


TEST_F(ProcessBySampleTest, InPlaceWalksColumns) {
  ProcessBySample p;
  input(p, "in.cub", 3, 4, 2);
  p.StartProcess(record);
  ASSERT_EQ(g_seen.size(), 6u);
  EXPECT_EQ(g_seen[0].ns, 1);
  EXPECT_EQ(g_seen[0].nl, 4);
  EXPECT_EQ(g_seen[0].nb, 1);
  // Three samples per band: call 2 is the last column of band 1, and call 4 is sample 2 of band 2.
  EXPECT_EQ(g_seen[2].s, 3);
  EXPECT_EQ(g_seen[4].s, 2);
  EXPECT_EQ(g_seen[4].b, 2);
  EXPECT_EQ(g_seen[4].first, where(2, 1, 2));
}

TEST_F(ProcessBySampleTest, OneToOneWithDifferentLineCounts) {
  ProcessBySample p;
  input(p, "in.cub", 2, 5, 1);
  output(p, "out.cub", 2, 3, 1);
  p.StartProcess(shiftUp);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].nl, 5);
  p.EndProcess();
  EXPECT_EQ(pixel(dir.file("out.cub"), 2, 3, 1), where(2, 4, 1));
}

TEST_F(ProcessBySampleTest, OneToOneErrors) {
  struct Case {
    int inputs, outputs, inNs, inNb, outNs, outNb;
    const char *error;
  };
  // All cubes have 2 lines, as the line count is not among the rules being tested.
  std::vector<Case> cases = {
    {0, 1, 2, 1, 2, 1, "You must specify exactly one input cube"},
    {1, 2, 2, 1, 2, 1, "You must specify exactly one output cube"},
    {1, 1, 2, 1, 3, 1, "The number of samples in the input and output cubes must match"},
    {1, 1, 2, 2, 2, 1, "The number of bands in the input and output cubes must match"},
  };
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    ProcessBySample p;
    for (int i = 0; i < c.inputs; i++) input(p, "i" + iString(k++) + ".cub", c.inNs, 2, c.inNb);
    for (int i = 0; i < c.outputs; i++) {
      output(p, "o" + iString(k++) + ".cub", c.outNs, 2, c.outNb);
    }
    expectError([&] { p.StartProcess(shiftUp); }, iException::ProgrammerError, c.error);
  }
  EXPECT_TRUE(g_seen.empty());
}

TEST_F(ProcessBySampleTest, InPlaceAndListErrors) {
  ProcessBySample none;
  expectError([&] { none.StartProcess(record); }, iException::ProgrammerError,
              "You haven't specified an input or output cube");
  expectError([&] { none.StartProcess(product); }, iException::ProgrammerError,
              "You have not specified any input or output cubes");

  // With no input the first output is the reference for the list mode. The same two cubes fail in
  // place for their number and in the list for their sample counts.
  ProcessBySample samples;
  output(samples, "a.cub", 2, 2, 1);
  output(samples, "b.cub", 3, 2, 1);
  expectError([&] { samples.StartProcess(record); }, iException::ProgrammerError,
              "You can only specify exactly one input or output cube");
  expectError([&] { samples.StartProcess(product); }, iException::ProgrammerError,
              "All output cubes must have the same number of samples as the first input cube "
              "or output cube");

  ProcessBySample bands;
  output(bands, "c.cub", 2, 2, 1);
  output(bands, "d.cub", 2, 2, 3);
  expectError([&] { bands.StartProcess(product); }, iException::ProgrammerError,
              "All output cubes must have the same number of bands as the first input cube "
              "or output cube");
}

TEST_F(ProcessBySampleTest, ListWithAOneBandInput) {
  ProcessBySample p;
  input(p, "two.cub", 2, 3, 2);
  input(p, "one.cub", 2, 3, 1);
  // The refused cube has 2 lines instead of 3. It must leave the process as it was, since product
  // reads the first two inputs and the run goes on with them.
  expectError([&] { input(p, "bad.cub", 2, 2, 1); }, iException::UserError,
              "The number of lines in the input cubes must match");
  output(p, "out.cub", 2, 3, 2);
  p.StartProcess(product);
  // Four columns of the two-band cube; the one-band columns start again for band 2.
  ASSERT_EQ(g_seen.size(), 12u);
  // Entry 9 opens step 3, the last column: sample 2 of band 2 in the first cube, paired with
  // sample 2 of band 1 in the one-band cube.
  EXPECT_EQ(g_seen[3 * 3 + 0].b, 2);
  EXPECT_EQ(g_seen[3 * 3 + 1].b, 1);
  EXPECT_EQ(g_seen[3 * 3 + 1].s, 2);
  p.EndProcess();
  EXPECT_EQ(pixel(dir.file("out.cub"), 2, 3, 2), 2.0 * where(2, 3, 2) + where(2, 3, 1));
}
