/*
 * Checks the sliding box sums of QuickFilter against hand-worked numbers and against sums taken
 * directly from the lines. In the randomized test, compareAll asks the filter for its statistics
 * in a given sample order and compares them with bruteForce, which finds mirrored columns through
 * reflect. The filter stores column sums and not the lines, so that test keeps its own list in
 * step with AddLine and RemoveLine. The other tests cover the value range, the minimum count, the
 * height limit and rejected arguments.
 */
#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "QuickFilter.h"
#include "SpecialPixel.h"

using namespace Orva;

namespace {

  //! Reflects a column position into [0, ns) by repeated mirroring at the edges.
  int reflect(int c, int ns) {
    // With one sample the loop below would never end: 1 maps to -1, which maps back to 1.
    if (ns == 1) return 0;
    // A wide box can need several reflections. For ns = 4, position -7 becomes 7, then 6 - 7 = -1,
    // then 1.
    while (c < 0 || c >= ns) {
      if (c < 0) c = -c;
      if (c >= ns) c = 2 * ns - 2 - c;
    }
    return c;
  }

  //! Box statistics computed directly from the held lines.
  struct Box { int count; double sum; double sumsq; };

  // Adds up the box from the raw lines on every call, with no cached state, so an error in the
  // filter's incremental updates cannot repeat itself here.
  Box bruteForce(std::vector<std::vector<double> > const &lines, int ns, int width,
                 int index, double low, double high) {
    Box box = {0, 0.0, 0.0};
    for (auto const &line : lines) {
      for (int c = index - width / 2; c <= index + width / 2; c++) {
        double v = line[reflect(c, ns)];
        // The same rule as in the filter. NaN fails these comparisons and is left out.
        if (v >= ValidMinimum && v >= low && v <= high) {
          box.count++;
          box.sum += v;
          box.sumsq += v * v;
        }
      }
    }
    return box;
  }

  //! Compares every sample of the filter with the direct computation, in the given order.
  void compareAll(QuickFilter &filter, std::vector<std::vector<double> > const &lines,
                  std::vector<int> const &order) {
    // The order selects the path in Compute: a step of +1 slides the box by one column, and a
    // repeated index reuses the sums.
    for (int index : order) {
      Box box = bruteForce(lines, filter.Samples(), filter.Width(), index, filter.Low(), filter.High());
      EXPECT_EQ(box.count, filter.Count(index)) << "sample " << index;
      double average = filter.Average(index);
      double variance = filter.Variance(index);
      if (box.count < filter.MinimumPixels() || box.count < 1) {
        EXPECT_EQ(Null, average) << index;
      }
      else {
        EXPECT_NEAR(box.sum / box.count, average, 1e-9) << index;
      }
      // The variance divides by n * (n - 1), so one value is not enough even when the minimum is
      // 0.
      if (box.count < filter.MinimumPixels() || box.count <= 1) {
        EXPECT_EQ(Null, variance) << index;
      }
      else {
        double n = box.count;
        // Rounding can leave the difference slightly below zero when the values are nearly equal,
        // and the filter also clamps it to 0.
        double expected = std::max(0.0, (n * box.sumsq - box.sum * box.sum) / (n * (n - 1)));
        // The tolerance is absolute up to a variance of 1 and relative above it; at 800 it is
        // 8e-5.
        EXPECT_NEAR(expected, variance, 1e-7 * std::max(1.0, expected)) << index;
      }
    }
  }
}


TEST(QuickFilter, SmallBoxWithMirroredEdges) {
  QuickFilter filter(5, 3, 3);
  const double line[] = {1, 2, 3, 4, 5};
  // Three equal lines triple each column. The box at sample 0 then has count 9, sum 15 and sum of
  // squares 27, so its variance is (9 * 27 - 225) / (9 * 8) = 0.25.
  for (int i = 0; i < 3; i++) filter.AddLine(line);

  EXPECT_EQ(9, filter.Count(0));                       // columns 1, 0, 1
  EXPECT_DOUBLE_EQ(5.0 / 3.0, filter.Average(0));
  EXPECT_DOUBLE_EQ(3.0, filter.Average(2));
  EXPECT_DOUBLE_EQ(13.0 / 3.0, filter.Average(4));     // columns 3, 4, 3
  // Column values 2, 1, 2 three times each: mean 5/3, sample variance 1/4.
  EXPECT_DOUBLE_EQ(0.25, filter.Variance(0));

  EXPECT_EQ(3, filter.Width());
  EXPECT_EQ(1, filter.HalfWidth());
  EXPECT_EQ(3, filter.Height());
  EXPECT_EQ(1, filter.HalfHeight());
  EXPECT_EQ(5, filter.Samples());
  EXPECT_EQ(0, filter.MinimumPixels());
  EXPECT_EQ(-DBL_MAX, filter.Low());
  EXPECT_EQ(DBL_MAX, filter.High());
}


TEST(QuickFilter, MatchesDirectSumsInAnyOrder) {
  struct Case { int ns; int width; int height; double low; double high; int minimum; };
  // In the 9 x 1 case the minimum of 20 is lowered to the box size 9, so a single special pixel in
  // the box makes the average Null.
  const std::vector<Case> cases = {
    {40, 5, 3, -DBL_MAX, DBL_MAX, 0},
    {40, 7, 5, 10.0, 80.0, 0},
    {17, 9, 1, -DBL_MAX, DBL_MAX, 20},
    {3, 5, 3, -DBL_MAX, DBL_MAX, 0},     // as wide as the mirroring allows
    {4, 15, 3, 20.0, 90.0, 2},           // much wider than twice the line
    {1, 7, 3, -DBL_MAX, DBL_MAX, 0},     // a line of one sample
    {6, 1, 1, -DBL_MAX, DBL_MAX, 0},
  };

  // A fixed seed keeps the sequence of engine values the same from run to run.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> uniform(0.0, 100.0);
  const double specials[] = {Null, Lrs, Lis, His, Hrs};

  for (Case const &c : cases) {
    SCOPED_TRACE("ns " + std::to_string(c.ns) + " width " + std::to_string(c.width));
    QuickFilter filter(c.ns, c.width, c.height);
    // The range has to be set before any line is added, because lines already in the sums are not
    // counted again.
    if (c.low != -DBL_MAX) filter.SetMinMax(c.low, c.high);
    filter.SetMinimumPixels(c.minimum);

    std::vector<std::vector<double> > lines;
    // The first passes fill the box, which also tests it partly filled; the last three slide it
    // down by a line.
    for (int pass = 0; pass < c.height + 3; pass++) {
      std::vector<double> line(c.ns);
      for (int i = 0; i < c.ns; i++) {
        line[i] = (random() % 9 == 0) ? specials[random() % 5] : uniform(random);
      }
      // At full height AddLine would throw, so the oldest line goes first. RemoveLine needs the
      // values that were added, so it runs before the erase.
      if ((int) lines.size() == c.height) {
        filter.RemoveLine(lines.front().data());
        lines.erase(lines.begin());
      }
      filter.AddLine(line.data());
      lines.push_back(line);

      std::vector<int> forward, backward, jumping;
      for (int i = 0; i < c.ns; i++) forward.push_back(i);
      for (int i = c.ns - 1; i >= 0; i--) backward.push_back(i);
      // Even samples and then odd ones: no query follows its predecessor by +1, so Compute cannot
      // slide.
      for (int i = 0; i < c.ns; i += 2) jumping.push_back(i);
      for (int i = 1; i < c.ns; i += 2) jumping.push_back(i);
      compareAll(filter, lines, forward);
      // Begins at the sample where the forward run ended, so the first query reuses the sums; the
      // steps of -1 after it sum the whole box.
      compareAll(filter, lines, backward);
      compareAll(filter, lines, jumping);
    }
  }
}


TEST(QuickFilter, UncountedValuesLeaveTheBoxAlone) {
  QuickFilter filter(5, 3, 3);
  filter.SetMinMax(0.0, 10.0);
  const double line[] = {1, 2, 3, 4, 5};
  filter.AddLine(line);
  EXPECT_DOUBLE_EQ(2.0, filter.Average(1));

  // Two special pixels, one value above the range, one below it, and NaN.
  const double ignored[] = {Null, His, 11.0, -1.0, NAN};
  filter.AddLine(ignored);
  EXPECT_EQ(3, filter.Count(1));
  EXPECT_DOUBLE_EQ(2.0, filter.Average(1));
  // RemoveLine applies the same test as AddLine, so nothing is subtracted and the cached box sums
  // stay valid.
  filter.RemoveLine(ignored);
  EXPECT_EQ(3, filter.Count(1));

  // After a line that did count, the next query sums afresh.
  filter.AddLine(line);
  EXPECT_EQ(6, filter.Count(1));
}


TEST(QuickFilter, MinimumPixels) {
  QuickFilter filter(5, 3, 3);
  filter.SetMinimumPixels(5);
  const double line[] = {1, Null, 3, Null, 5};
  filter.AddLine(line);
  filter.AddLine(line);
  // Sample 1 sees columns 0, 1, 2 of two lines: four counted values.
  EXPECT_EQ(4, filter.Count(1));
  EXPECT_EQ(Null, filter.Average(1));
  EXPECT_EQ(Null, filter.Variance(1));
  // The minimum is compared at query time, so lowering it takes effect without adding the lines
  // again. The four values 1, 3, 1, 3 have sum 8 and sum of squares 20, giving the variance (4 *
  // 20 - 64) / (4 * 3) = 4/3.
  filter.SetMinimumPixels(4);
  EXPECT_DOUBLE_EQ(2.0, filter.Average(1));
  EXPECT_DOUBLE_EQ(4.0 / 3.0, filter.Variance(1));

  QuickFilter single(3, 1, 1);
  const double one[] = {7, Null, 8};
  single.AddLine(one);
  EXPECT_EQ(7.0, single.Average(0));
  EXPECT_EQ(Null, single.Variance(0));
  // An empty box yields Null even though the minimum is still 0.
  EXPECT_EQ(Null, single.Average(1));
  EXPECT_EQ(0, single.Count(1));

  filter.SetMinimumPixels(100);
  EXPECT_EQ(9, filter.MinimumPixels());
  filter.SetMinimumPixels(0);
  EXPECT_EQ(0, filter.MinimumPixels());
  OrvaTest::expectError(
      [&] { filter.SetMinimumPixels(-1); }, iException::ProgrammerError,
      "Pixels must be greater than or equal to zero in [QuickFilter::SetMinimumPixels]");
  // The negative value is rejected before it is stored.
  EXPECT_EQ(0, filter.MinimumPixels());
}


TEST(QuickFilter, LinesHeldAreLimitedByTheHeight) {
  QuickFilter filter(4, 3, 3);
  const double line[] = {1, 2, 3, 4};
  for (int i = 0; i < 3; i++) filter.AddLine(line);
  OrvaTest::expectError(
      [&] { filter.AddLine(line); }, iException::ProgrammerError,
      "Number of lines added exceeds boxcar height ... use RemoveLine before AddLine");
  EXPECT_EQ(9, filter.Count(0));  // the refused line changed nothing
  filter.RemoveLine(line);
  filter.AddLine(line);
  EXPECT_EQ(9, filter.Count(0));

  // Reset must also clear the number of lines held, or the three AddLine calls below would exceed
  // the height.
  filter.Reset();
  EXPECT_EQ(0, filter.Count(0));
  for (int i = 0; i < 3; i++) filter.AddLine(line);
  EXPECT_EQ(9, filter.Count(3));
}


TEST(QuickFilter, SetMinMax) {
  QuickFilter filter(4, 3, 3);
  OrvaTest::expectError([&] { filter.SetMinMax(5.0, 5.0); }, iException::ProgrammerError,
                        "Minimum must be less than maximum in [QuickFilter::SetMinMax]");
  OrvaTest::expectError([&] { filter.SetMinMax(6.0, 5.0); }, iException::ProgrammerError,
                        "Minimum must be less than maximum in [QuickFilter::SetMinMax]");
  // A refused range leaves the previous limits in place.
  EXPECT_EQ(-DBL_MAX, filter.Low());
  filter.SetMinMax(2.0, 3.0);
  EXPECT_EQ(2.0, filter.Low());
  EXPECT_EQ(3.0, filter.High());
  const double line[] = {1, 2, 3, 4};
  filter.AddLine(line);
  // Both limits are inclusive: 2 and 3 lie exactly on them.
  EXPECT_EQ(2, filter.Count(1));   // columns 0, 1, 2: only 2 and 3 count
}


TEST(QuickFilter, ConstructorErrors) {
  struct Case { int ns; int width; int height; std::string message; };
  // The order of the checks matters. The row with -4, 2, 2 breaks all three sizes but reports ns,
  // and a size of 0 is even, yet it reports the lower bound because that is checked before
  // oddness.
  const std::vector<Case> cases = {
    {0, 3, 3, "Invalid value for [ns] in QuickFilter constructor"},
    {-4, 2, 2, "Invalid value for [ns] in QuickFilter constructor"},
    {10, 0, 3, "[Width] must be must be greater than or equal to one in QuickFilter constructor"},
    {10, -3, 3, "[Width] must be must be greater than or equal to one in QuickFilter constructor"},
    {10, 2, 3, "[Width] must be must be odd in QuickFilter constructor"},
    {10, 3, 0, "[Height] must be must be greater than or equal to one in QuickFilter constructor"},
    {10, 3, 4, "[Height] must be must be odd in QuickFilter constructor"},
  };
  for (Case const &c : cases) {
    OrvaTest::expectError([&] { QuickFilter filter(c.ns, c.width, c.height); },
                          iException::ProgrammerError, c.message);
  }
}
