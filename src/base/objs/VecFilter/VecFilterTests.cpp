/*
 * Checks the boxcar mean and both high-pass filters on short lists whose results can be worked out
 * by hand. Refused calls go through OrvaTest::expectError with the error type and the full
 * message, so rewording a message in VecFilter breaks a test here.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "VecFilter.h"

using namespace Orva;

namespace {
  typedef std::vector<double> V;
}

TEST(VecFilter, LowPass) {
  VecFilter filter;
  struct Case { V in; int box; V expected; };
  // With box 5 the window reaches 2 to either side: in the list of seven, position 3 averages 4, 8
  // and 10 to 22/3, its zeros left out of both sum and divisor. A 0.0 at the centre still gets its
  // neighbours' mean, as 1, 0, 3 shows.
  std::vector<Case> cases = {
      {{1, 2, 3, 4, 5}, 3, {1.5, 2, 3, 4, 4.5}},
      {{1, 0, 3}, 3, {1, 2, 3}},
      {{0, 0, 0}, 3, {0, 0, 0}},
      {{2, 4, 0, 8, 10, 0, 14}, 5, {3, 14.0 / 3, 6, 22.0 / 3, 32.0 / 3, 32.0 / 3, 12}},
      // A box wider than the list: every window is clipped to the list.
      {{1, 2, 0, 6}, 9, {3, 3, 3, 3}},
      {{3, 5}, 3, {4, 4}},
      {{}, 3, {}},
  };
  for (const Case &c : cases) {
    V out = filter.LowPass(c.in, c.box);
    ASSERT_EQ(c.expected.size(), out.size());
    for (size_t i = 0; i < out.size(); i++) EXPECT_NEAR(c.expected[i], out[i], 1e-14) << i;
  }
}

TEST(VecFilter, LowPassBoxSizes) {
  VecFilter filter;
  const std::string msg = "Boxcar size must be odd and greater than 1 in [VecFilter::LowPass]";
  // 2, 0 and 4 fail as even. 1 and -3 are odd, -3 % 2 being -1, and fail on the lower bound.
  for (int box : {2, 1, -3, 0, 4}) {
    OrvaTest::expectError([&]() { filter.LowPass({1, 2, 3}, box); }, iException::ProgrammerError,
                          msg);
  }
}

TEST(VecFilter, HighPass) {
  VecFilter filter;
  V out = filter.HighPass({5, 0, 7, -1}, {2, 3, 0, 2});
  EXPECT_EQ((V{3, 0, 0, -3}), out);
  EXPECT_TRUE(filter.HighPass({}, {}).empty());
  OrvaTest::expectError([&]() { filter.HighPass({1, 2}, {1}); }, iException::ProgrammerError,
                        "Both vectors must be the same size in [VecFilter::HighPass]");
}

TEST(VecFilter, SelectiveHighPass) {
  VecFilter filter;
  // Position 0 has two nonzero values and count 9: 6 - 2 = 4, or 6 / 2 = 3. Position 1 has count
  // 8, so it is filled in only for n = 8, as 6 / 3 = 2. Position 2 fails on its 0.0.
  V in1 = {6, 6, 0}, in2 = {2, 3, 3};
  std::vector<int> counts = {9, 8, 9};
  EXPECT_EQ((V{4, -999999, -999999}), filter.HighPass(in1, in2, counts, 9, "SUBTRACT"));
  EXPECT_EQ((V{3, -999999, -999999}), filter.HighPass(in1, in2, counts, 9, "DIVIDE"));
  // The mode is case-sensitive: anything but "SUBTRACT" divides.
  EXPECT_EQ((V{3, -999999, -999999}), filter.HighPass(in1, in2, counts, 9, "subtract"));
  EXPECT_EQ((V{-999999, 2, -999999}), filter.HighPass(in1, in2, counts, 8, "DIVIDE"));
  EXPECT_TRUE(filter.HighPass({}, {}, {}, 1, "SUBTRACT").empty());

  OrvaTest::expectError([&]() { filter.HighPass({1, 2}, {1}, {1, 1}, 1, "SUBTRACT"); },
                        iException::ProgrammerError,
                        "Both vectors must be the same size in [VecFilter::HighPass]");
  OrvaTest::expectError([&]() { filter.HighPass({1, 2}, {1, 2}, {1}, 1, "SUBTRACT"); },
                        iException::ProgrammerError,
                        "The counts vector must be at least as long as the input vectors "
                        "in [VecFilter::HighPass]");
  // A longer counts list is fine.
  EXPECT_EQ((V{1, 1}), filter.HighPass({2, 3}, {1, 2}, {1, 1, 5}, 1, "SUBTRACT"));
}
