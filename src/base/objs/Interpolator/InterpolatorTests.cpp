/*
 * Checks the interpolator's three methods against hand-computed values and, for cubic convolution,
 * against an independent form of the kernel. Positions carry arbitrary whole parts such as 10 or
 * 100 because only the fraction affects the result; the caller has already chosen the window.
 * Special pixels are tested along the whole fallback chain, from cubic to bilinear to the nearest
 * pixel.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "Interpolator.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"

using namespace Orva;

namespace {

  //! Keys' cubic convolution kernel with a = -1, as a function of distance.
  double keys(double d) {
    // The kernel is symmetric, so the sign of the distance is dropped. For example, keys(0.5) =
    // 0.125 - 0.5 + 1 = 0.625 and keys(1.5) = -3.375 + 11.25 - 12 + 4 = -0.125; the four weights
    // at a half-way position thus sum to 1.
    d = std::fabs(d);
    if (d <= 1.0) return d * d * d - 2.0 * d * d + 1.0;
    // Both pieces give 0 at distance 1, and this one reaches 0 again at 2, so the kernel has no
    // jumps where the branches meet.
    if (d < 2.0) return -d * d * d + 5.0 * d * d - 8.0 * d + 4.0;
    return 0.0;
  }
}


TEST(Interpolator, TypeNotSetOrInvalid) {
  const double window[16] = {0};
  Interpolator unset;
  Interpolator invalid;
  // 3 lies between the valid window sizes but is no enumerator, so it passes the None check and
  // reaches the second one.
  invalid.SetType((Interpolator::interpType) 3);
  struct Case { Interpolator *interp; std::string message; };
  for (Case c : {Case {&unset, "Interpolator type not set"}, Case {&invalid, "Invalid interpolator"}}) {
    OrvaTest::expectError([&] { c.interp->Samples(); }, iException::ProgrammerError, c.message);
    OrvaTest::expectError([&] { c.interp->Lines(); }, iException::ProgrammerError, c.message);
    OrvaTest::expectError([&] { c.interp->HotSample(); }, iException::ProgrammerError, c.message);
    OrvaTest::expectError([&] { c.interp->HotLine(); }, iException::ProgrammerError, c.message);
    OrvaTest::expectError([&] { c.interp->Interpolate(1.5, 1.5, window); },
                          iException::ProgrammerError, c.message);
  }

  // Init must discard a type that was already set, not just prepare a new object.
  Interpolator reset(Interpolator::BiLinearType);
  reset.Init();
  OrvaTest::expectError([&] { reset.Samples(); }, iException::ProgrammerError,
                        "Interpolator type not set");
}


TEST(Interpolator, WindowSizesAndHotPixels) {
  struct Case { Interpolator::interpType type; int size; double hot; };
  const std::vector<Case> cases = {
    {Interpolator::NearestNeighborType, 1, -0.5},
    {Interpolator::BiLinearType, 2, 0.0},
    {Interpolator::CubicConvolutionType, 4, 1.0},
  };
  for (Case const &c : cases) {
    Interpolator interp(c.type);
    EXPECT_EQ(c.size, interp.Samples());
    EXPECT_EQ(c.size, interp.Lines());
    EXPECT_EQ(c.hot, interp.HotSample());
    EXPECT_EQ(c.hot, interp.HotLine());
    Interpolator set;
    set.SetType(c.type);
    EXPECT_EQ(c.size, set.Samples());
  }
}


TEST(Interpolator, NearestNeighbor) {
  Interpolator interp(Interpolator::NearestNeighborType);
  const double window[] = {42.0};
  EXPECT_EQ(42.0, interp.Interpolate(10.3, 7.9, window));
  // Nearest neighbour has no special-pixel test; the value passes through unchanged.
  const double null[] = {Null};
  EXPECT_EQ(Null, interp.Interpolate(1.0, 1.0, null));
}


TEST(Interpolator, BiLinear) {
  Interpolator interp(Interpolator::BiLinearType);
  const double window[] = {0.0, 4.0, 8.0, 12.0};
  // Fractions 0.25 and 0.5 give 0.125 * 4 + 0.375 * 8 + 0.125 * 12 = 0.5 + 3 + 1.5 = 5.
  EXPECT_DOUBLE_EQ(5.0, interp.Interpolate(10.25, 20.5, window));
  EXPECT_EQ(0.0, interp.Interpolate(10.0, 20.0, window));
  EXPECT_DOUBLE_EQ(12.0 * 0.99 * 0.99 + 4.0 * 0.99 * 0.01 + 8.0 * 0.01 * 0.99,
                   interp.Interpolate(3.99, 5.99, window));

  // With a special pixel the nearest window pixel is returned, special or not.
  struct Case { double sample; double line; int nearest; };
  // The index is the rounded sample fraction plus twice the rounded line fraction, so (10.25,
  // 20.75) gives 0 + 2 = 2. Halves round up, which sends (10.5, 20.5) to pixel 3. Index 1 is the
  // Null itself.
  const std::vector<Case> cases = {
    {10.25, 20.75, 2}, {10.25, 20.25, 0}, {10.75, 20.25, 1}, {10.75, 20.75, 3}, {10.5, 20.5, 3},
  };
  const double withNull[] = {1.0, Null, 3.0, 4.0};
  for (Case const &c : cases) {
    EXPECT_EQ(withNull[c.nearest], interp.Interpolate(c.sample, c.line, withNull))
        << c.sample << ", " << c.line;
  }
}


TEST(Interpolator, CubicConvolutionMatchesTheKernel) {
  Interpolator interp(Interpolator::CubicConvolutionType);
  std::vector<double> window(16);
  // Irregular values make a swap of rows and columns, or a shifted window, change the result.
  for (int i = 0; i < 16; i++) window[i] = std::sin(0.7 * i) * 50.0 + i;

  for (double s : {0.0, 0.1, 0.5, 0.77, 0.999}) {
    for (double t : {0.0, 0.3, 0.5, 0.9}) {
      // Window pixel (column j, row r) lies at distance s - (j - 1), t - (r - 1).
      double expected = 0.0;
      for (int r = 0; r < 4; r++) {
        for (int j = 0; j < 4; j++) {
          expected += keys(s - (j - 1)) * keys(t - (r - 1)) * window[4 * r + j];
        }
      }
      // Adding 100 to s costs some low-order bits of the fraction, so the comparison needs a
      // tolerance.
      EXPECT_NEAR(expected, interp.Interpolate(100.0 + s, 7.0 + t, window.data()), 1e-11)
          << s << ", " << t;
    }
  }

  // At a whole position the weights are 0, 1, 0, 0 in both directions, so pixel 5 comes back
  // exactly.
  EXPECT_EQ(window[5], interp.Interpolate(3.0, 9.0, window.data()));

  // The weights sum to 1 for any fraction, so a constant window must reproduce its constant.
  const std::vector<double> flat(16, 17.25);
  for (double f : {0.0, 0.2, 0.5, 0.8}) {
    EXPECT_NEAR(17.25, interp.Interpolate(2.0 + f, 5.0 + f / 2.0, flat.data()), 1e-12);
  }
}


TEST(Interpolator, CubicConvolutionFallsBackToBiLinear) {
  Interpolator interp(Interpolator::CubicConvolutionType);
  Interpolator bilinear(Interpolator::BiLinearType);
  std::vector<double> window(16);
  for (int i = 0; i < 16; i++) window[i] = i * i;
  const double centre[] = {window[5], window[6], window[9], window[10]};

  // None of these indices belongs to the centre (5, 6, 9, 10), so the bilinear step sees four
  // valid pixels and interpolates normally.
  for (int special : {0, 3, 12, 15, 7}) {
    std::vector<double> w = window;
    w[special] = His;
    EXPECT_DOUBLE_EQ(bilinear.Interpolate(4.3, 8.6, centre), interp.Interpolate(4.3, 8.6, w.data()))
        << special;
  }

  // A special pixel inside the centre falls back further, to its nearest pixel.
  std::vector<double> w = window;
  w[6] = Null;
  // Fractions 0.3 and 0.6 round to 0 and 1, which is centre index 2, or window pixel 9. In the
  // next check 0.7 and 0.2 round to 1 and 0, which picks the Null itself.
  EXPECT_EQ(window[9], interp.Interpolate(4.3, 8.6, w.data()));
  EXPECT_EQ(Null, interp.Interpolate(4.7, 8.2, w.data()));
}
