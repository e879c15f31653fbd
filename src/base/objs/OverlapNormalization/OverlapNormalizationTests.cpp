/*
 * Checks the gain and offset solver on inputs small enough to work out by hand, then on a weighted
 * network compared with numpy. The tests follow one path: build image statistics, add overlaps,
 * hold an image, solve, then read gains, offsets or corrected values. Two helpers turn plain
 * number lists into statistics, so expected results can be traced from the literals. Error cases
 * compare the message as well as the exception type.
 */
#include "OverlapNormalization.h"

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"
#include "Statistics.h"

using Orva::iException;
using Orva::OverlapNormalization;
using Orva::Statistics;

namespace {
  Statistics statsOf(std::vector<double> const &values) {
    Statistics s;
    s.AddData(values.data(), static_cast<unsigned int>(values.size()));
    return s;
  }

  //! Whole-image statistics for n images (the object takes them over).
  std::vector<Statistics *> images(std::vector<std::vector<double>> const &values) {
    std::vector<Statistics *> list;
    for (auto const &v : values) list.push_back(new Statistics(statsOf(v)));
    return list;
  }
}

TEST(OverlapNormalization, TwoImagesWithTheFirstHeld) {
  // The areas average 13 and 27, and the second spreads twice as wide, so with image 0 held image
  // 1 gets offset 13 - 27 = -14 and gain 0.5.
  Statistics area1 = statsOf({10, 12, 14, 16});
  Statistics area2 = statsOf({21, 25, 29, 33});
  OverlapNormalization norm(images({{10, 20}, {20, 40}}));
  // Gain and Offset can be read before Solve and start at the neutral 1 and 0, whereas Evaluate
  // throws until a solution exists.
  EXPECT_EQ(1.0, norm.Gain(0));
  EXPECT_EQ(0.0, norm.Offset(0));
  EXPECT_EQ(OverlapNormalization::Added, norm.AddOverlap(area1, 0, area2, 1, 1.0));
  norm.AddHeldImage(0);
  norm.Solve(OverlapNormalization::GainsAndOffsets);
  EXPECT_NEAR(0.0, norm.Offset(0), 1e-9);
  EXPECT_NEAR(area1.Average() - area2.Average(), norm.Offset(1), 1e-9);
  EXPECT_NEAR(1.0, norm.Gain(0), 1e-12);
  EXPECT_NEAR(area1.StandardDeviation() / area2.StandardDeviation(), norm.Gain(1), 1e-12);

  // A value at the image's average comes back as average + offset; specials unchanged.
  EXPECT_NEAR(30.0 + norm.Offset(1), norm.Evaluate(30.0, 1), 1e-9);
  EXPECT_EQ(Orva::Null, norm.Evaluate(Orva::Null, 1));
  EXPECT_EQ(Orva::Hrs, norm.Evaluate(Orva::Hrs, 0));
  // Image 1 averages (20 + 40) / 2 = 30, so 50 becomes (50 - 30) * 0.5 + 30 - 14 = 26. The pivot
  // is the whole image's average, not the 27 of its overlap area.
  double dn = 50.0;
  EXPECT_NEAR(((dn - 30.0) * norm.Gain(1) + 30.0) + norm.Offset(1), norm.Evaluate(dn, 1), 1e-12);
}

TEST(OverlapNormalization, OffsetsOnlyKeepTheGains) {
  OverlapNormalization norm(images({{1, 2}, {3, 4}}));
  // The averages 2 and 7 give offset 2 - 7 = -5. The deviations 1 and 2 would give gain 0.5 if
  // gains were solved too, so a gain of exactly 1 shows they were left alone.
  norm.AddOverlap(statsOf({1, 2, 3}), 0, statsOf({5, 7, 9}), 1);
  norm.AddHeldImage(0);
  norm.Solve(OverlapNormalization::OffsetsOnly);
  EXPECT_EQ(1.0, norm.Gain(0));
  EXPECT_EQ(1.0, norm.Gain(1));
  EXPECT_NEAR(-5.0, norm.Offset(1), 1e-9);

  // A type outside the three solves neither part and leaves the object unsolved.
  OverlapNormalization other(images({{1, 2}, {3, 4}}));
  other.AddOverlap(statsOf({1, 2, 3}), 0, statsOf({5, 8, 11}), 1);
  other.AddHeldImage(0);
  // Solve reports no error for this value; the caller learns of it at Evaluate, while Gain and
  // Offset keep their neutral values.
  other.Solve(static_cast<OverlapNormalization::SolutionType>(3));
  EXPECT_EQ(1.0, other.Gain(1));
  EXPECT_EQ(0.0, other.Offset(1));
  OrvaTest::expectError([&] { other.Evaluate(5.0, 1); }, iException::ProgrammerError,
                        "The least squares equation has not been successfully solved yet.");
}

TEST(OverlapNormalization, AddOverlapTestsInOrder) {
  OverlapNormalization norm(images({{1}, {2}, {3}}));
  Statistics good = statsOf({1, 2, 3});
  Statistics none;
  // The average is exactly 0 although both pixels are valid, which separates ZeroAverage from
  // NoValidPixels.
  Statistics zero = statsOf({-1, 1});
  OrvaTest::expectError([&] { norm.AddOverlap(good, 3, good, 0); }, iException::ProgrammerError,
                        "The index 1 is outside the bounds of the list.");
  OrvaTest::expectError([&] { norm.AddOverlap(good, 0, good, 7); }, iException::ProgrammerError,
                        "The index 2 is outside the bounds of the list.");
  // No valid pixel is found before the weight is looked at.
  EXPECT_EQ(OverlapNormalization::NoValidPixels, norm.AddOverlap(none, 0, good, 1, -1.0));
  EXPECT_EQ(OverlapNormalization::NoValidPixels, norm.AddOverlap(good, 0, none, 1, 0.0));
  // Both areas have valid pixels now, so the weight test is reached.
  OrvaTest::expectError([&] { norm.AddOverlap(good, 0, good, 1, 0.0); },
                        iException::ProgrammerError, "All weights must be positive real numbers.");
  EXPECT_EQ(OverlapNormalization::ZeroAverage, norm.AddOverlap(zero, 0, good, 1));
  EXPECT_EQ(OverlapNormalization::Added, norm.AddOverlap(statsOf({-5, -3}), 0, good, 1));

  OrvaTest::expectError([&] { norm.Evaluate(1.0, 0); }, iException::ProgrammerError,
                        "The least squares equation has not been successfully solved yet.");
  // With three images, 3 is the first index out of range. AddHeldImage takes a signed int, so -1
  // is tried there as well.
  for (auto f : std::vector<std::function<void()>>{[&] { norm.Gain(3); }, [&] { norm.Offset(3); },
                                                   [&] { norm.Average(3); },
                                                   [&] { norm.AddHeldImage(3); },
                                                   [&] { norm.AddHeldImage(-1); }}) {
    OrvaTest::expectError(f, iException::ProgrammerError,
                          "The index was out of bounds for the list of statistics.");
  }
}

TEST(OverlapNormalization, SolveNeedsOverlapsAndEnoughRows) {
  Statistics good = statsOf({1, 2, 3});
  {
    OverlapNormalization norm(images({{1}, {2}, {3}}));
    // Three holds give as many rows as images, so the error must come from the lack of overlaps
    // and not from the row count.
    norm.AddHeldImage(0);
    norm.AddHeldImage(1);
    norm.AddHeldImage(2);
    OrvaTest::expectError([&] { norm.Solve(); }, iException::UserError,
                          "None of the input images overlap");
  }
  {
    OverlapNormalization norm(images({{1}, {2}, {3}}));
    norm.AddOverlap(good, 0, good, 1);
    norm.AddHeldImage(0);
    OrvaTest::expectError([&] { norm.Solve(); }, iException::UserError,
                          "The number of overlaps and holds must be greater than the number of "
                          "input images");
    // One overlap and one hold gave two rows for three images. This overlap makes three, and an
    // equal count is enough. The failed Solve did not stop the object from taking more overlaps.
    norm.AddOverlap(statsOf({2, 4, 6}), 1, statsOf({3, 7, 8}), 2);
    EXPECT_NO_THROW(norm.Solve());
  }
}

TEST(OverlapNormalization, WeightedSolutionAgreesWithNumpy) {
  // Four images, five overlaps of different weights, image 2 held; one
  // overlap whose first area does not vary ties its gains with the hold weight.
  std::vector<std::vector<double>> areas = {
    {10, 12, 15, 11}, {22, 27, 30, 26}, {5, 9, 7, 6}, {14, 18, 21, 16},
    {30, 31, 35, 33}, {8, 12, 11, 9}, {40, 41, 45, 44}, {13, 15, 12, 19},
    {7, 7, 7, 7}, {17, 19, 23, 20}};
  struct Pair {
    int first, second;
    double weight;
  };
  // Five overlaps and one hold give six rows for four unknowns, so the system is overdetermined
  // and the weights affect the answer. The last pair names the higher index first, which exercises
  // the sign of the difference.
  std::vector<Pair> pairs = {{0, 1, 1.0}, {1, 2, 2.5}, {2, 3, 0.5}, {0, 3, 4.0}, {3, 1, 1.5}};
  OverlapNormalization norm(images({{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
  std::ostringstream rows;
  // Seventeen significant digits carry a double through text unchanged, so Python solves the same
  // numbers and 1e30 still meets its >= test.
  rows.precision(17);
  for (std::size_t k = 0; k < pairs.size(); k++) {
    Statistics a = statsOf(areas[2 * k]);
    Statistics b = statsOf(areas[2 * k + 1]);
    ASSERT_EQ(OverlapNormalization::Added,
              norm.AddOverlap(a, pairs[k].first, b, pairs[k].second, pairs[k].weight));
    double s1 = a.StandardDeviation(), s2 = b.StandardDeviation();
    // A row states log g1 - log g2 = log(s2 / s1), that is g1 * s1 = g2 * s2. A flat first area
    // has no usable ratio, so its row asks for equal gains instead, here for images 3 and 1.
    double gainValue = s1 == 0.0 ? 0.0 : std::log(s2 / s1);
    double gainWeight = s1 == 0.0 ? 1e30 : pairs[k].weight;
    rows << "(" << pairs[k].first << "," << pairs[k].second << "," << b.Average() - a.Average()
         << "," << pairs[k].weight << "," << gainValue << "," << gainWeight << "),";
  }
  norm.AddHeldImage(2);
  norm.Solve(OverlapNormalization::GainsAndOffsets);

  // The expected solution: rows of the hold weight are constraints, the others
  // are solved in the constraints' null space (numpy lstsq on the 1e30-scaled
  // rows itself drops singular values and is less exact than the solution).
  std::string out = OrvaTest::python(
      "import numpy as np\n"
      "from scipy.linalg import null_space\n"
      "rows = [" + rows.str() + "]\n"
      "def solve(col, wcol):\n"
      "    A = []; b = []; C = []; d = []\n"
      "    for r in rows:\n"
      "        row = np.zeros(4); row[r[0]] = 1; row[r[1]] = -1\n"
      "        if r[wcol] >= 1e30: C.append(row); d.append(r[col])\n"
      "        else: w = np.sqrt(r[wcol]); A.append(row * w); b.append(r[col] * w)\n"
      "    hold = np.zeros(4); hold[2] = 1; C.append(hold); d.append(0.0)\n"
      "    C = np.array(C); d = np.array(d); A = np.array(A); b = np.array(b)\n"
      "    xp = np.linalg.lstsq(C, d, rcond=None)[0]; N = null_space(C)\n"
      "    z = np.linalg.lstsq(A @ N, b - A @ xp, rcond=None)[0]\n"
      "    return xp + N @ z\n"
      "o = solve(2, 3); g = np.exp(solve(4, 5))\n"
      "print(' '.join(repr(v) for v in list(o) + list(g)))\n");
  // Python prints the four offsets before the four gains, so the two loops must read the stream in
  // this order.
  std::istringstream in(out);
  for (int i = 0; i < 4; i++) {
    double offset;
    ASSERT_TRUE(in >> offset) << out;
    // The held image's offset is 0, where a purely relative tolerance would shrink to nothing; the
    // floor of 1.0 prevents that.
    EXPECT_NEAR(offset, norm.Offset(i), 1e-9 * std::max(1.0, std::fabs(offset))) << i;
  }
  for (int i = 0; i < 4; i++) {
    double gain;
    ASSERT_TRUE(in >> gain) << out;
    EXPECT_NEAR(gain, norm.Gain(i), 1e-9 * gain) << i;
  }
}
