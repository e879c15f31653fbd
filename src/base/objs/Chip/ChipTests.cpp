/*
 * GoogleTest cases that check a Chip's geometry, pixel values, validity, extraction, clipping,
 * writing and loading from cubes. Most build a small chip or cube whose pixel values encode their
 * own position, so a wrong pixel shows up as a wrong number. A chip is first tacked to a cube
 * position with TackCube, then filled by a load that maps each chip pixel through the transform
 * into the cube. Chip and cube positions both start at 1, while the vectors handed to Python start
 * at 0. The two fixtures at the end build on each other: one supplies a plain cube without ground
 * model, the other adds two map-projected cubes showing the same ground.
 */
#include "CameraFixture.h"
#include "Chip.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <geos/geom/MultiPolygon.h>

#include "Affine.h"
#include "ChipTestSupport.h"
#include "Cube.h"
#include "iException.h"
#include "LineManager.h"
#include "MapCubeTestSupport.h"
#include "OrvaTestSupport.h"
#include "PolygonTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Statistics.h"

using namespace Orva;

namespace {

  //! A chip whose pixel (s, l) holds 10 s + l.
  Chip numbered(int samples, int lines) {
    Chip chip(samples, lines);
    for (int l = 1; l <= lines; l++) {
      // Values are unique only while the chip has fewer than 10 lines: pixel (3, 2) holds 32, but
      // (1, 11) and (2, 1) would both hold 21.
      for (int s = 1; s <= samples; s++) chip.SetValue(s, l, 10 * s + l);
    }
    return chip;
  }

  //! A Real cube whose pixel (s, l) holds 1000 s + l, with an optional group.
  void writeNumberedCube(std::string const &path, int samples, int lines,
                         PvlGroup const *group = nullptr) {
    std::vector<double> values;
    for (int l = 1; l <= lines; l++) {
      // The sample index runs fastest, line after line. The largest value used here, 30040 for a
      // 30 by 40 cube, is a whole number that a 32-bit Real holds exactly, so tests can compare
      // with EXPECT_EQ.
      for (int s = 1; s <= samples; s++) values.push_back(1000.0 * s + l);
    }
    OrvaTest::writeTextureCube(path, samples, lines, values, group);
  }

  // Flattens a chip in the same order as the cube writer and numpy's reshape(lines, samples), so
  // index i can be compared directly between them; pixel (s, l) sits at (l - 1) * samples + s - 1.
  std::vector<double> valuesOf(Chip const &chip) {
    std::vector<double> values;
    for (int l = 1; l <= chip.Lines(); l++) {
      for (int s = 1; s <= chip.Samples(); s++) values.push_back(chip.GetValue(s, l));
    }
    return values;
  }
}

TEST(Chip, TackRuleAndDefaults) {
  struct Case { int samples, lines, tackSample, tackLine; };
  // The tack is the middle pixel, (n + 1) / 2 in whole numbers: 5 gives 3, 7 gives 4, and an even
  // size takes the lower of its two middle pixels, so 4 gives 2.
  for (Case c : {Case{4, 4, 2, 2}, Case{5, 5, 3, 3}, Case{1, 1, 1, 1}, Case{6, 3, 3, 2},
                 Case{2, 7, 1, 4}}) {
    Chip chip(c.samples, c.lines);
    EXPECT_EQ(c.tackSample, chip.TackSample()) << c.samples << "x" << c.lines;
    EXPECT_EQ(c.tackLine, chip.TackLine()) << c.samples << "x" << c.lines;
  }

  Chip chip;
  EXPECT_EQ(3, chip.Samples());
  EXPECT_EQ(3, chip.Lines());
  EXPECT_EQ(Interpolator::CubicConvolutionType, chip.GetReadInterpolator());
  EXPECT_EQ(ValidMinimum, chip.GetValidMinimum());
  // The literal is the largest finite double, so by default no finite value is too high to be
  // valid.
  EXPECT_EQ(1.7976931348623157e308, chip.GetValidMaximum());
  EXPECT_EQ(nullptr, chip.GetClipPolygon());
  EXPECT_EQ("", chip.Filename());
  for (double v : valuesOf(chip)) EXPECT_EQ(0.0, v);

  // A resize rebuilds the values and the transform but keeps the rest.
  chip.TackCube(50, 60);
  chip.SetValidRange(1, 2);
  chip.SetReadInterpolator(Interpolator::BiLinearType);
  chip.SetAllValues(9.0);
  chip.SetSize(4, 6);
  EXPECT_EQ(2, chip.TackSample());
  EXPECT_EQ(3, chip.TackLine());
  EXPECT_EQ(50, chip.CubeTackSample());
  EXPECT_EQ(1, chip.GetValidMinimum());
  EXPECT_EQ(Interpolator::BiLinearType, chip.GetReadInterpolator());
  for (double v : valuesOf(chip)) EXPECT_EQ(0.0, v);
  // (2, 3) is the new tack, yet it maps to cube position 0, 0 although the stored cube tack is
  // still 50. After a resize the chip therefore has to be tacked or loaded again before its cube
  // positions mean anything.
  chip.SetChipPosition(2, 3);
  EXPECT_EQ(0.0, chip.CubeSample());
  EXPECT_EQ(0.0, chip.CubeLine());
}

TEST(Chip, ChipAndCubePositionsFollowTheTransform) {
  Chip chip(4, 4);
  chip.TackCube(100.5, 200.5);
  chip.SetChipPosition(2, 2);
  EXPECT_DOUBLE_EQ(100.5, chip.CubeSample());
  EXPECT_DOUBLE_EQ(200.5, chip.CubeLine());
  // The offset from the tack (2, 2) is (2, -1), which is added to the cube tack: 100.5 + 2 and
  // 200.5 - 1.
  chip.SetChipPosition(4, 1);
  EXPECT_DOUBLE_EQ(102.5, chip.CubeSample());
  EXPECT_DOUBLE_EQ(199.5, chip.CubeLine());

  // The transform acts on offsets from the chip tack, in the order the steps are added. Pixel (3,
  // 2) has offset (1, 0), which scales to (2, 0), rotates to (0, 2) and moves to (10, 22).
  // Translating first would scale and rotate the shift too.
  Affine affine;
  affine.Scale(2.0);
  affine.Rotate(90.0);
  affine.Translate(10.0, 20.0);
  chip.SetTransform(affine);
  chip.SetChipPosition(3, 2);
  EXPECT_NEAR(10.0, chip.CubeSample(), 1e-12);
  EXPECT_NEAR(22.0, chip.CubeLine(), 1e-12);
  // Setting a cube position runs the transform backwards, so the same point must lead back to chip
  // pixel (3, 2).
  chip.SetCubePosition(10.0, 22.0);
  EXPECT_NEAR(3.0, chip.ChipSample(), 1e-12);
  EXPECT_NEAR(2.0, chip.ChipLine(), 1e-12);
}

TEST(Chip, SizeErrorsLeaveTheChipAsItWas) {
  struct Case { int samples, lines; std::string message; };
  std::string const positive = ".  Samples and lines must be greater than zero.";
  // The last two cases have positive sizes but too many pixels. In 32-bit arithmetic 65536 * 65536
  // would wrap to 0 and 2147483647 * 2 to -2, so the limit has to be tested without letting the
  // product overflow.
  for (Case c : {Case{0, 5, "Unable to set chip size to [0, 5]" + positive},
                 Case{5, 0, "Unable to set chip size to [5, 0]" + positive},
                 Case{-2, -3, "Unable to set chip size to [-2, -3]" + positive},
                 Case{65536, 65536, "Unable to set chip size to [65536, 65536].  The number of "
                                    "pixels must not exceed 2147483647."},
                 Case{2147483647, 2, "Unable to set chip size to [2147483647, 2].  The number "
                                     "of pixels must not exceed 2147483647."}}) {
    Chip chip = numbered(3, 2);
    OrvaTest::expectError([&] { chip.SetSize(c.samples, c.lines); }, iException::UserError,
                          c.message);
    EXPECT_EQ(3, chip.Samples());
    EXPECT_EQ(2, chip.Lines());
    EXPECT_EQ(valuesOf(numbered(3, 2)), valuesOf(chip));
    // The constructor must refuse the same sizes with the same message as SetSize.
    OrvaTest::expectError([&] { Chip made(c.samples, c.lines); }, iException::UserError,
                          c.message);
  }
}

TEST(Chip, ValueAccessAndValidRangeAreChecked) {
  Chip chip = numbered(3, 2);
  EXPECT_EQ(32, chip.GetValue(3, 2));
  struct Position { int sample, line; };
  // Each position is one step beyond one edge of the 3 by 2 chip, so every bound is tested on its
  // own, for reading and for writing.
  for (Position p : {Position{0, 1}, Position{4, 1}, Position{1, 0}, Position{1, 3}}) {
    std::ostringstream message;
    message << "Chip position [" << p.sample << ", " << p.line
            << "] is outside the chip of size [3, 2]";
    OrvaTest::expectError([&] { chip.GetValue(p.sample, p.line); },
                          iException::ProgrammerError, message.str());
    OrvaTest::expectError([&] { chip.SetValue(p.sample, p.line, 1.0); },
                          iException::ProgrammerError, message.str());
  }

  // Equal bounds are refused as well as reversed ones: the minimum must be strictly smaller.
  OrvaTest::expectError([&] { chip.SetValidRange(3, 3); }, iException::ProgrammerError,
                        "Unable to set valid chip range to [3.0, 3.0].  First parameter must "
                        "be smaller than the second.");
  OrvaTest::expectError([&] { chip.SetValidRange(4.5, 3); }, iException::ProgrammerError,
                        "Unable to set valid chip range to [4.5, 3.0].  First parameter must "
                        "be smaller than the second.");
  // Two refused calls have left the default range in place.
  EXPECT_EQ(ValidMinimum, chip.GetValidMinimum());
}

TEST(Chip, ValidityCountsPixelsInTheRange) {
  Chip chip(2, 2);
  chip.SetAllValues(5.0);
  chip.SetValue(1, 1, Null);
  chip.SetValue(2, 2, Lrs);
  // The argument is a percentage that must at least be reached. Null and Lrs are special pixels
  // and don't count, so 2 of 4 pixels are valid: exactly 50 passes and 50.001 fails.
  EXPECT_TRUE(chip.IsValid(50));
  EXPECT_FALSE(chip.IsValid(50.001));

  chip.SetValidRange(0, 4);  // 5 is now out of range
  EXPECT_FALSE(chip.IsValid(0.001));
  // With no valid pixel the share is 0 percent, which still meets a threshold of 0.
  EXPECT_TRUE(chip.IsValid(0));

  chip.SetValidRange(5, 6);  // the bounds are inside the range
  EXPECT_TRUE(chip.IsValid(50));
}

TEST(Chip, StatisticsOfEveryPixelWithTheValidRange) {
  Chip chip = numbered(7, 3);
  chip.SetValue(1, 1, Null);
  chip.SetValidRange(12.5, 1000);
  // The caller owns the returned object, hence the unique_ptr.
  std::unique_ptr<Statistics> stats(chip.Statistics());
  EXPECT_EQ(21, stats->TotalPixels());
  EXPECT_EQ(1, stats->NullPixels());
  EXPECT_EQ(19, stats->ValidPixels());  // 12 and the Null fall out
  // The values start at 11, which was replaced by Null, and 12, which lies below 12.5. That leaves
  // 21 - 2 = 19 valid pixels, with 13 the smallest and 73, at pixel (7, 3), the largest.
  EXPECT_EQ(13, stats->Minimum());
  EXPECT_EQ(73, stats->Maximum());
}

TEST(Chip, InsideChipUsesTheCubeTackAndHalfWidths) {
  Chip chip(5, 5);
  chip.TackCube(10, 10);
  struct Case { double sample, line; bool inside; };
  // Five pixels reach 2 to either side of the tack, so 8 to 12 is inside with both ends included,
  // while 12.5 and 7.9 are not.
  for (Case c : {Case{12, 8, true}, Case{8, 12, true}, Case{12.5, 10, false},
                 Case{10, 7.9, false}, Case{10, 10, true}}) {
    EXPECT_EQ(c.inside, chip.IsInsideChip(c.sample, c.line)) << c.sample << " " << c.line;
  }
  Chip even(4, 4);
  even.TackCube(10, 10);
  // With four pixels the reach is the same on both sides of the cube tack, although the tack pixel
  // itself is off centre: 1 pixel away is inside, 2 pixels away is not.
  EXPECT_TRUE(even.IsInsideChip(11, 9));
  EXPECT_FALSE(even.IsInsideChip(12, 10));
}

TEST(Chip, SubChipsKeepTheirCubePositions) {
  Chip chip = numbered(5, 5);
  chip.TackCube(100, 200);

  // The last two arguments name the source pixel that lands on the sub-chip's tack (2, 2). Here
  // that is (1, 1), so the first row and column would come from source index 0 and are filled with
  // Null.
  Chip sub = chip.Extract(3, 3, 1, 1);
  for (int i = 1; i <= 3; i++) {
    EXPECT_EQ(Null, sub.GetValue(i, 1));
    EXPECT_EQ(Null, sub.GetValue(1, i));
  }
  EXPECT_EQ(11, sub.GetValue(2, 2));
  EXPECT_EQ(22, sub.GetValue(3, 3));
  EXPECT_EQ(Interpolator::CubicConvolutionType, sub.GetReadInterpolator());

  // Every sub-chip pixel maps to the cube position of the pixel it came from.
  Chip centred = chip.Extract(3, 3, 4, 2);
  for (int l = 1; l <= 3; l++) {
    for (int s = 1; s <= 3; s++) {
      centred.SetChipPosition(s, l);
      // The sub-chip's tack is (2, 2), so its pixel (s, l) comes from source pixel (4 + s - 2, 2 +
      // l - 2): (1, 1) from (3, 1) and (3, 3) from (5, 3).
      chip.SetChipPosition(4 + s - 2, 2 + l - 2);
      EXPECT_DOUBLE_EQ(chip.CubeSample(), centred.CubeSample());
      EXPECT_DOUBLE_EQ(chip.CubeLine(), centred.CubeLine());
      double expected = (2 + l - 2 >= 1) ? chip.GetValue(4 + s - 2, 2 + l - 2) : Null;
      EXPECT_EQ(expected, centred.GetValue(s, l));
    }
  }

  // One side that is too large is enough for a refusal, even though the 5 lines would fit.
  OrvaTest::expectError([&] { chip.Extract(6, 5, 3, 3); }, iException::ProgrammerError,
                        "Cannot extract sub-chip of size [6, 5] from chip of size [5, 5]");

  // Into an existing chip: its size, cube tack and file stay; the tack is re-centred first.
  Chip target(3, 3);
  target.TackCube(7, 8);
  target.SetReadInterpolator(Interpolator::NearestNeighborType);
  // The valid range travels from the source to the target, while the read interpolator set on the
  // target stays; both are checked below.
  chip.SetValidRange(1, 50);
  chip.Extract(4, 2, target);
  // The second call starts from the tack and transform the first one left behind, and must give
  // the same result, so nothing may add up from call to call.
  chip.Extract(4, 2, target);
  EXPECT_EQ(valuesOf(centred), valuesOf(target));
  EXPECT_EQ(centred.TackSample(), target.TackSample());
  EXPECT_EQ(7, target.CubeTackSample());
  EXPECT_EQ(1, target.GetValidMinimum());
  EXPECT_EQ(Interpolator::NearestNeighborType, target.GetReadInterpolator());
}

TEST(Chip, AffineExtractMatchesBilinearResampling) {
  std::vector<double> texture = OrvaTest::blobTexture(
      12, 10, "(5.3, 4.6, 2.0, 1.5, 40.0), (9.1, 7.2, 1.2, 2.4, -25.0)", 0.7, -0.3);
  Chip source(12, 10);
  OrvaTest::fillChip(source, texture, 12);
  source.TackCube(40, 50);
  source.SetValidRange(-1000, 1000);

  Affine affine;
  affine.Scale(0.8);
  affine.Rotate(25.0);
  affine.Translate(0.4, -0.3);
  Chip target(7, 6);
  // The values still have to match linear interpolation below, so neither this setting nor the
  // source's own interpolator decides how the extract resamples.
  target.SetReadInterpolator(Interpolator::NearestNeighborType);
  source.Extract(target, affine);

  // The peer: map_coordinates(order=1) at the same source positions.
  std::vector<double> rows, cols;
  for (int l = 1; l <= target.Lines(); l++) {
    for (int s = 1; s <= target.Samples(); s++) {
      // Target offsets from its tack go through the affine to offsets from the source tack; the -1
      // turns chip positions into numpy indices. No offset exceeds about 4.25 * 0.8 + 0.5 = 3.9
      // pixels, so around the source tack (6, 5) every point stays inside the 12 by 10 source,
      // away from any edge rule.
      affine.Compute(s - target.TackSample(), l - target.TackLine());
      cols.push_back(source.TackSample() + affine.xp() - 1);
      rows.push_back(source.TackLine() + affine.yp() - 1);
    }
  }
  // numpy indexes rows first, hence the shape (10, 12) for 12 samples by 10 lines and the rows
  // ahead of the columns.
  std::string script = "import numpy as np\nfrom scipy.ndimage import map_coordinates\n"
                       "t = np.array(" + OrvaTest::pythonList(texture) + ").reshape(10, 12)\n"
                       "v = map_coordinates(t, [" + OrvaTest::pythonList(rows) + ", " +
                       OrvaTest::pythonList(cols) + "], order=1)\n"
                       "print(' '.join(repr(float(x)) for x in v))\n";
  std::vector<double> expected = OrvaTest::numbersOf(OrvaTest::python(script));
  std::vector<double> actual = valuesOf(target);
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < actual.size(); i++) EXPECT_NEAR(expected[i], actual[i], 1e-9) << i;

  // The target's transform is the given affine followed by the source's.
  EXPECT_EQ(-1000, target.GetValidMinimum());
  EXPECT_EQ(Interpolator::NearestNeighborType, target.GetReadInterpolator());
  // The affine takes offset (0, 0) to its translation (0.4, -0.3), so the target's cube tack
  // becomes (40.4, 49.7): the source's cube tack plus that shift. The extract also leaves the
  // current position on the target's tack.
  affine.Compute(0, 0);
  EXPECT_DOUBLE_EQ(40 + affine.xp(), target.CubeTackSample());
  EXPECT_DOUBLE_EQ(50 + affine.yp(), target.CubeTackLine());
  EXPECT_DOUBLE_EQ(target.CubeTackSample(), target.CubeSample());
  EXPECT_EQ(target.TackSample(), target.ChipSample());
  target.SetChipPosition(5, 2);
  affine.Compute(5 - target.TackSample(), 2 - target.TackLine());
  source.SetChipPosition(source.TackSample() + affine.xp(), source.TackLine() + affine.yp());
  EXPECT_NEAR(source.CubeSample(), target.CubeSample(), 1e-9);
  EXPECT_NEAR(source.CubeLine(), target.CubeLine(), 1e-9);

  // Positions beyond the source are Null.
  Affine far;
  // The source tack is sample 6, so the target reads around sample 26 of a chip only 12 samples
  // wide.
  far.Translate(20, 0);
  source.Extract(target, far);
  for (double v : valuesOf(target)) EXPECT_EQ(Null, v);

}

TEST(Chip, AffineExtractRefusesASingularProduct) {
  // Two tiny scales multiply to a transform without inverse.
  Chip source = numbered(5, 5);
  Affine tiny;
  // The two scales multiply to 1e-340, which is smaller than any double can hold and becomes 0.
  tiny.Scale(1e-170);
  source.SetTransform(tiny);
  Chip target(3, 3);
  target.TackCube(4, 4);
  target.SetChipPosition(1, 1);
  // All target pixels shrink onto the source tack (3, 3), so the values are written as 33 before
  // the combined transform fails.
  std::string errors = OrvaTest::errorsOf([&] { source.Extract(target, tiny); });
  EXPECT_EQ(0u, errors.find("**MATH ERROR** Affine transform not invertible")) << errors;
  // The values were replaced, the transform and positions not.
  EXPECT_EQ(33, target.GetValue(2, 2));
  EXPECT_EQ(4, target.CubeTackSample());
  EXPECT_EQ(1, target.ChipSample());
  // The tack still maps to 4, which shows that the old transform is also the one in use.
  target.SetChipPosition(2, 2);
  EXPECT_EQ(4, target.CubeSample());
}

TEST(Chip, MovePointsShrinksByAQuarterAndAThird) {
  struct Case { int in[4]; int out[4]; };
  // The results are start sample, start line, end sample, end line. From (1, 1) to (17, 13) the
  // samples move by 16 / 4 = 4 and the lines by 12 / 3 = 4, giving (5, 5) to (13, 9). Each
  // coordinate moves by at least 1, so a span of 1 makes the ends cross: 1 and 2 become 2 and 1.
  for (Case c : {Case{{1, 1, 2, 2}, {2, 2, 1, 1}}, Case{{1, 1, 17, 13}, {5, 5, 13, 9}},
                 Case{{3, 4, 11, 10}, {5, 6, 9, 8}}}) {
    Chip chip;
    std::vector<int> moved = chip.MovePoints(c.in[0], c.in[1], c.in[2], c.in[3]);
    EXPECT_EQ(std::vector<int>(c.out, c.out + 4), moved);
  }
}

TEST(Chip, PointsColinearComparesTheSmallestAngle) {
  struct Case { double p[6]; double tolerance; bool colinear; };
  // The angle must be strictly smaller than the tolerance. Points on one line have a smallest
  // angle of 0, so they pass for 0.001 degrees and fail for a tolerance of 0.
  for (Case c : {Case{{0, 0, 1, 1, 3, 3}, 0.001, true}, Case{{0, 0, 1, 1, 3, 3}, 90, true},
                 Case{{0, 0, 1, 1, 3, 3}, 179.9, true}, Case{{0, 0, 1, 1, 3, 3}, 0, false},
                 Case{{0, 0, 1, 0, 0, 1}, 0, false},
                 // the right isosceles triangle's smallest angle is 45 degrees
                 Case{{0, 0, 1, 0, 0, 1}, 44.9, false}, Case{{0, 0, 1, 0, 0, 1}, 45.1, true},
                 // a thin triangle: smallest angle atan(0.01 / 5) ~ 0.115 degrees
                 Case{{0, 0, 10, 0, 5, 0.01}, 0.1, false}, Case{{0, 0, 10, 0, 5, 0.01}, 1, true},
                 // coincident points form no triangle
                 Case{{2, 3, 2, 3, 7, 1}, 1, true}, Case{{2, 3, 2, 3, 2, 3}, 1, true}}) {
    Chip chip;
    EXPECT_EQ(c.colinear, chip.PointsColinear(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5],
                                              c.tolerance))
        << c.p[0] << "," << c.p[1] << " " << c.p[2] << "," << c.p[3] << " " << c.p[4] << ","
        << c.p[5] << " tolerance " << c.tolerance;
  }
}

TEST(Chip, CopiesOwnTheirClipPolygon) {
  std::unique_ptr<geos::geom::MultiPolygon> square =
      OrvaTest::multiPolygon("MULTIPOLYGON (((0 0, 4 0, 4 4, 0 4, 0 0)))");
  Chip target(2, 2);
  {
    Chip chip = numbered(3, 3);
    chip.SetClipPolygon(*square);
    // The chip must hold its own copy of the polygon, because the caller's is destroyed here.
    square.reset();
    ASSERT_NE(nullptr, chip.GetClipPolygon());
    // The target already has a polygon, so the assignment has to replace one rather than fill an
    // empty place. The triangle has area 0.5 and the square 16, which tells them apart.
    target.SetClipPolygon(*OrvaTest::multiPolygon("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)))"));
    target = chip;
    Chip copy(chip);
    EXPECT_NE(chip.GetClipPolygon(), target.GetClipPolygon());
    EXPECT_NE(chip.GetClipPolygon(), copy.GetClipPolygon());
    EXPECT_DOUBLE_EQ(16.0, copy.GetClipPolygon()->getArea());
    EXPECT_EQ(valuesOf(chip), valuesOf(target));
  }
  // The source chip has been destroyed by now; a shared pointer value would dangle here.
  ASSERT_NE(nullptr, target.GetClipPolygon());
  EXPECT_DOUBLE_EQ(16.0, target.GetClipPolygon()->getArea());
  Chip const &self = target;
  // Self-assignment must keep the polygon, so the old one can't be released before it has been
  // copied.
  target = self;
  EXPECT_DOUBLE_EQ(16.0, target.GetClipPolygon()->getArea());
}

TEST(Chip, WritesAOneBandCube) {
  OrvaTest::TempDir dir;
  Chip chip = numbered(4, 3);
  // A special pixel has to survive the trip through the file as well.
  chip.SetValue(2, 2, Null);
  chip.Write(dir.file("chip.cub"));

  Cube cube;
  cube.open(dir.file("chip.cub"));
  EXPECT_EQ(4, cube.getSampleCount());
  EXPECT_EQ(3, cube.getLineCount());
  EXPECT_EQ(1, cube.getBandCount());
  LineManager line(cube);
  for (int l = 1; l <= 3; l++) {
    line.SetLine(l, 1);
    cube.read(line);
    // The line buffer counts from 0 while chip samples count from 1.
    for (int s = 1; s <= 4; s++) EXPECT_EQ(chip.GetValue(s, l), line[s - 1]) << s << "," << l;
  }
}

// ---------------------------------------------------------------------------
// Loading from cubes

class ChipLoad : public ::testing::Test {
  protected:
    void SetUp() override {
      writeNumberedCube(dir.file("plain.cub"), 30, 40);
      plain.open(dir.file("plain.cub"));
    }

    // Members are destroyed in reverse order, so the cube is gone before the directory that holds
    // its file.
    OrvaTest::TempDir dir;
    Cube plain;
};

TEST_F(ChipLoad, ByTackPointReadsTheCubePixels) {
  Chip chip(3, 3);
  // Nearest neighbor returns stored pixels without mixing them, so the values can be compared
  // exactly.
  chip.SetReadInterpolator(Interpolator::NearestNeighborType);
  chip.TackCube(10, 20);
  chip.Load(plain);
  for (int l = 1; l <= 3; l++) {
    for (int s = 1; s <= 3; s++) {
      // The chip tack (2, 2) sits on cube (10, 20), so chip (s, l) reads cube (8 + s, 18 + l):
      // chip (1, 1) reads (9, 19) and holds 9019.
      EXPECT_EQ(1000.0 * (8 + s) + (18 + l), chip.GetValue(s, l));
    }
  }
  EXPECT_EQ(dir.file("plain.cub"), chip.Filename());
  // Loading moves the current position, and it ends on the last pixel read. Code that needs
  // another position has to set it again afterwards.
  EXPECT_EQ(3, chip.ChipSample());
  EXPECT_EQ(3, chip.ChipLine());
  EXPECT_EQ(11, chip.CubeSample());
  EXPECT_EQ(21, chip.CubeLine());

  // Rotation by 90 degrees turns the chip's rows into cube columns.
  chip.Load(plain, 90.0, 1.0);
  chip.SetChipPosition(3, 2);  // offset (1, 0) -> cube offset (0, 1)
  EXPECT_NEAR(10.0, chip.CubeSample(), 1e-12);
  EXPECT_NEAR(21.0, chip.CubeLine(), 1e-12);
  EXPECT_EQ(1000.0 * 10 + 21, chip.GetValue(3, 2));
}

TEST_F(ChipLoad, PositionsBeyondTheCubeAreNull) {
  Chip chip(3, 3);
  chip.SetReadInterpolator(Interpolator::NearestNeighborType);
  // A cube pixel reaches half a pixel around its centre, so positions from 0.5 up to the size plus
  // 0.5 count as inside. Chip samples 1 to 3 fall on cube samples 0.5, 1.5 and 2.5, and nearest
  // neighbor rounds the first two to 1 and 2.
  chip.TackCube(1.5, 40);
  chip.Load(plain);
  // cube sample 0.5 is still read; cube line 41 is beyond 40.5
  EXPECT_EQ(1000.0 * 1 + 39, chip.GetValue(1, 1));
  EXPECT_EQ(1000.0 * 2 + 40, chip.GetValue(2, 2));
  for (int s = 1; s <= 3; s++) EXPECT_EQ(Null, chip.GetValue(s, 3));

  // Chip sample 1 now falls on cube sample 0.4, below the limit of 0.5, so its whole column is
  // Null.
  chip.TackCube(1.4, 20);
  chip.Load(plain);
  for (int l = 1; l <= 3; l++) EXPECT_EQ(Null, chip.GetValue(1, l));
  EXPECT_NE(Null, chip.GetValue(2, 2));

  chip.TackCube(29.4, 20);
  chip.Load(plain);
  EXPECT_EQ(1000.0 * 30 + 20, chip.GetValue(3, 2));  // cube sample 30.4 is read
  // Chip sample 3 now falls on 30.6, beyond 30.5.
  chip.TackCube(29.6, 20);
  chip.Load(plain);
  EXPECT_EQ(Null, chip.GetValue(3, 2));
}

TEST_F(ChipLoad, InterpolatorsMatchScipyOnInteriorPoints) {
  std::vector<double> texture = OrvaTest::blobTexture(
      40, 36, "(14.3, 11.6, 4.0, 3.0, 60.0), (25.2, 22.7, 3.5, 5.0, -35.0)", 0.4, 0.25);
  for (double &v : texture) v = (float) v;  // as the Real cube holds it
  OrvaTest::writeTextureCube(dir.file("texture.cub"), 40, 36, texture);
  Cube cube;
  cube.open(dir.file("texture.cub"));

  struct Case { Interpolator::interpType type; int order; double tolerance; };
  for (Case c : {Case{Interpolator::NearestNeighborType, 0, 1e-9},
                 Case{Interpolator::BiLinearType, 1, 1e-6},
                 // cubic convolution and the cubic spline agree to within 2% of the
                 // blobs' heights on a smooth texture
                 Case{Interpolator::CubicConvolutionType, 3, 1.2},
                 // and the library's cubic convolution (a = -1) to a numpy transcription
                 Case{Interpolator::CubicConvolutionType, -1, 1e-6}}) {
    Chip chip(9, 8);
    chip.SetReadInterpolator(c.type);
    // The fractional tack, the rotation and the scale make the points fall between pixels. The
    // farthest is about 7.4 pixels from the tack, which leaves room for a 4 by 4 window inside the
    // 40 by 36 cube.
    chip.TackCube(19.37, 17.21);
    chip.Load(cube, 33.0, 1.3);

    std::vector<double> rows, cols;
    for (int l = 1; l <= chip.Lines(); l++) {
      for (int s = 1; s <= chip.Samples(); s++) {
        // Positions come from the chip's own transform, so this test compares interpolation alone
        // and not the geometry.
        chip.SetChipPosition(s, l);
        cols.push_back(chip.CubeSample() - 1);
        rows.push_back(chip.CubeLine() - 1);
      }
    }
    std::string script = "import numpy as np\nfrom scipy.ndimage import map_coordinates\n"
                         "t = np.array(" + OrvaTest::pythonList(texture) + ").reshape(36, 40)\n"
                         "rows = np.array(" + OrvaTest::pythonList(rows) + ")\n"
                         "cols = np.array(" + OrvaTest::pythonList(cols) + ")\n";
    if (c.order >= 0) {
      script += "v = map_coordinates(t, [rows, cols], order=" + std::to_string(c.order) + ")\n";
    }
    else {
      // Weights for the four pixels around a point, f being the fraction past the second one. They
      // add up to 1: f = 0.5 gives -0.125, 0.625, 0.625, -0.125. The slices stop before their end
      // index, so r0-1:r0+3 takes four rows.
      script += "def w(f):\n"
                "    return np.array([-f*(1-f)**2, 1-2*f*f+f**3, f+f*f-f**3, -f*f*(1-f)])\n"
                "v = []\n"
                "for r, c in zip(rows, cols):\n"
                "    r0, c0 = int(np.floor(r)), int(np.floor(c))\n"
                "    win = t[r0-1:r0+3, c0-1:c0+3]\n"
                "    v.append(w(r - r0) @ win @ w(c - c0))\n";
    }
    script += "print(' '.join(repr(float(x)) for x in v))\n";
    std::vector<double> expected = OrvaTest::numbersOf(OrvaTest::python(script));
    std::vector<double> actual = valuesOf(chip);
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < actual.size(); i++) {
      EXPECT_NEAR(expected[i], actual[i], c.tolerance) << "order " << c.order << " pixel " << i;
    }
  }
}

TEST_F(ChipLoad, ClipPolygonMasksPixelsUntilDropped) {
  Chip chip(5, 5);
  chip.SetReadInterpolator(Interpolator::NearestNeighborType);
  chip.TackCube(10, 10);
  chip.SetClipPolygon(*OrvaTest::multiPolygon(
      "MULTIPOLYGON (((8.5 8.5, 10.5 8.5, 10.5 10.5, 8.5 10.5, 8.5 8.5)))"));
  chip.Load(plain);
  for (int l = 1; l <= 5; l++) {
    for (int s = 1; s <= 5; s++) {
      // The polygon is in cube coordinates, 8.5 to 10.5. Chip pixel s lies on cube sample 7 + s,
      // so only 2 and 3, at 9 and 10, are inside; 4 lies on 11.
      bool inside = s >= 2 && s <= 3 && l >= 2 && l <= 3;
      double expected = inside ? 1000.0 * (7 + s) + (7 + l) : Null;
      EXPECT_EQ(expected, chip.GetValue(s, l)) << s << "," << l;
    }
  }

  // Through a transform, keeping the polygon, then dropping it.
  Affine shift = chip.GetTransform();
  // The last argument says whether the clip polygon is kept. Pixel (5, 5) lies on cube (12, 12),
  // outside the polygon, so it is Null now and holds 12012 once the polygon is dropped.
  chip.Load(plain, shift, true);
  EXPECT_EQ(Null, chip.GetValue(5, 5));
  EXPECT_NE(nullptr, chip.GetClipPolygon());
  chip.Load(plain, shift, false);
  EXPECT_EQ(nullptr, chip.GetClipPolygon());
  EXPECT_EQ(1000.0 * 12 + 12, chip.GetValue(5, 5));
}

TEST_F(ChipLoad, ThroughATransformKeepsTheCubeTack) {
  Chip chip(3, 3);
  chip.SetReadInterpolator(Interpolator::BiLinearType);
  chip.TackCube(5, 5);
  Affine affine;
  affine.Scale(2.0);
  affine.Translate(12.5, 20.25);
  chip.Load(plain, affine);
  // The transform alone decides where pixels are read; the cube tack keeps the 5 set earlier even
  // though the chip's centre now reads cube (12.5, 20.25).
  EXPECT_EQ(5, chip.CubeTackSample());
  EXPECT_EQ(5, chip.CubeTackLine());
  EXPECT_DOUBLE_EQ(1000.0 * 12.5 + 20.25, chip.GetValue(2, 2));
  // Offset (1, -1) is doubled to (2, -2) and added to (12.5, 20.25). Cube values are linear in
  // sample and line, so a bilinear read gives exactly 1000 * 14.5 + 18.25.
  EXPECT_DOUBLE_EQ(1000.0 * 14.5 + 18.25, chip.GetValue(3, 1));
  EXPECT_EQ(3, chip.ChipSample());  // the read leaves the last position
  EXPECT_DOUBLE_EQ(14.5, chip.CubeSample());
}

// ---------------------------------------------------------------------------
// Geometric loads

class ChipGeomLoad : public ChipLoad {
  protected:
    void SetUp() override {
      // The base fixture has to run too: the refusal test needs its cube without ground model.
      ChipLoad::SetUp();
      // Ground texture: value = 100 + 3 lon + 2 lat (degrees), linear so bilinear reads are exact.
      auto ground = [](double lon, double lat) { return 100.0 + 3.0 * lon + 2.0 * lat; };
      // Cube A: 1 degree a pixel, upper-left corner at lon 10, lat 50.
      PvlGroup a = OrvaTest::degreeMapping(10.0, 50.0, 1.0);
      // Half a pixel is taken off because ground positions belong to pixel centres: pixel (1, 1)
      // lies at lon 10.5, lat 49.5. This cube covers 10 to 50 degrees both ways, and the next one,
      // 15 to 45, lies within it.
      OrvaTest::writeMapCube(dir.file("a.cub"), 40, 40, 1, a, [&](int s, int l, int) {
        return ground(10.0 + s - 0.5, 50.0 - (l - 0.5));
      });
      // Cube B: half a degree a pixel, upper-left corner at lon 15, lat 45.
      PvlGroup b = OrvaTest::degreeMapping(15.0, 45.0, 0.5);
      OrvaTest::writeMapCube(dir.file("b.cub"), 60, 60, 1, b, [&](int s, int l, int) {
        return ground(15.0 + 0.5 * (s - 0.5), 45.0 - 0.5 * (l - 0.5));
      });
    }
};

TEST_F(ChipGeomLoad, SameProjectedCubeReproducesTheTackLoad) {
  Cube first, second;
  first.open(dir.file("a.cub"));
  second.open(dir.file("a.cub"));

  Chip match(9, 7);
  match.TackCube(20.3, 18.6);
  match.Load(first);

  Chip chip(9, 7);
  chip.TackCube(20.3, 18.6);
  chip.Load(second, match, first);

  Chip reference(9, 7);
  reference.TackCube(20.3, 18.6);
  reference.Load(second, 0.0, 1.0);
  std::vector<double> expected = valuesOf(reference);
  std::vector<double> actual = valuesOf(chip);
  for (size_t i = 0; i < actual.size(); i++) EXPECT_NEAR(expected[i], actual[i], 1e-6) << i;
  // The tack of a 9 by 7 chip is (5, 4), so the corner is 4 samples and 3 lines before it: 20.3 -
  // 4 and 18.6 - 3.
  chip.SetChipPosition(1, 1);
  EXPECT_NEAR(16.3, chip.CubeSample(), 1e-9);
  EXPECT_NEAR(15.6, chip.CubeLine(), 1e-9);
  EXPECT_EQ(dir.file("a.cub"), chip.Filename());
  EXPECT_EQ("", iException::Errors());  // the failed camera attempts were cleared
}

TEST_F(ChipGeomLoad, AnotherProjectionCoversTheSameGround) {
  Cube a, b;
  a.open(dir.file("a.cub"));
  b.open(dir.file("b.cub"));

  Chip match(7, 7);
  match.SetReadInterpolator(Interpolator::BiLinearType);
  match.TackCube(15.0, 20.0);  // lon 24.5, lat 30.5
  match.Load(a);

  Chip chip(7, 7);
  chip.SetReadInterpolator(Interpolator::BiLinearType);
  chip.TackCube(20.0, 30.0);  // lon 24.75, lat 30.25 in cube B
  // The last argument scales the match chip's pixel size. At 1.0 a chip pixel spans 1 degree,
  // which is two half-degree pixels of B.
  chip.Load(b, match, a, 1.0);

  // One match-chip pixel spans two pixels of B; the tack sits on the cube tack.
  chip.SetChipPosition(chip.TackSample(), chip.TackLine());
  EXPECT_NEAR(20.0, chip.CubeSample(), 1e-9);
  EXPECT_NEAR(30.0, chip.CubeLine(), 1e-9);
  chip.SetChipPosition(chip.TackSample() + 1, chip.TackLine() - 1);
  EXPECT_NEAR(22.0, chip.CubeSample(), 1e-9);
  EXPECT_NEAR(28.0, chip.CubeLine(), 1e-9);
  // The ground offsets between neighbours are those of the match chip.
  for (int l = 1; l < 7; l++) {
    for (int s = 1; s < 7; s++) {
      // The two tacks are a quarter of a degree apart on the ground, so the values themselves
      // differ; only the steps between neighbours can agree, 3 per sample and -2 per line.
      EXPECT_NEAR(match.GetValue(s + 1, l) - match.GetValue(s, l),
                  chip.GetValue(s + 1, l) - chip.GetValue(s, l), 1e-6);
      EXPECT_NEAR(match.GetValue(s, l + 1) - match.GetValue(s, l),
                  chip.GetValue(s, l + 1) - chip.GetValue(s, l), 1e-6);
    }
  }

  // A scale of 0.5 brings B's own resolution back.
  chip.Load(b, match, a, 0.5);
  chip.SetChipPosition(chip.TackSample() + 1, chip.TackLine());
  EXPECT_NEAR(21.0, chip.CubeSample(), 1e-9);
}

TEST_F(ChipGeomLoad, CubesWithoutGroundModelsAreRefusedFirst) {
  Cube a;
  a.open(dir.file("a.cub"));
  Chip match(5, 5);
  match.TackCube(10, 10);
  match.Load(a);
  Chip chip(5, 5);
  chip.TackCube(10, 10);
  chip.SetAllValues(7.0);
  // Values, transform and file name are all compared after the two refusals, so both cubes must be
  // checked before the chip is changed.
  Affine before = chip.GetTransform();

  std::string errors = OrvaTest::errorsOf([&] { chip.Load(a, match, plain); });
  // The text must begin with this message; other errors may follow it.
  EXPECT_EQ(0u, errors.find("**USER ERROR** Can not geom chip.  Match chip cube [" +
                            dir.file("plain.cub") + "] is not a camera or map projection"))
      << errors;
  errors = OrvaTest::errorsOf([&] { chip.Load(plain, match, a); });
  EXPECT_EQ(0u, errors.find("**USER ERROR** Can not geom chip.  Chip cube [" +
                            dir.file("plain.cub") + "] is not a camera or map projection"))
      << errors;
  for (double v : valuesOf(chip)) EXPECT_EQ(7.0, v);
  EXPECT_EQ(before.Forward()[0][2], chip.GetTransform().Forward()[0][2]);
  EXPECT_EQ("", chip.Filename());
}

TEST_F(ChipGeomLoad, ThinChipsNeverFindEnoughPoints) {
  Cube a;
  a.open(dir.file("a.cub"));
  Chip match(5, 5);
  match.TackCube(10, 10);
  match.Load(a);
  // An affine fit needs three points that are not on one line, and a chip one pixel wide or high
  // has none to offer.
  for (auto size : {std::make_pair(1, 7), std::make_pair(7, 1), std::make_pair(1, 1)}) {
    Chip chip(size.first, size.second);
    chip.TackCube(10, 10);
    OrvaTest::expectError([&] { chip.Load(a, match, a); }, iException::UserError,
                          "Cannot find enough points to perform Affine transformation.  Unable "
                          "to load chip from [" + dir.file("a.cub") + "] to match chip from [" +
                          dir.file("a.cub") + "].");
  }
}

TEST_F(ChipGeomLoad, CornersOffTheGroundAreMovedInward) {
  // Cube C reaches beyond the pole: its top 10 lines have no ground.
  PvlGroup c = OrvaTest::degreeMapping(0.0, 100.0, 1.0);
  // Values follow the pixel position here, since the top lines have no latitude to compute one
  // from.
  OrvaTest::writeMapCube(dir.file("c.cub"), 30, 40, 1, c,
                         [](int s, int l, int) { return 1000.0 * s + l; });
  Cube polar, a;
  polar.open(dir.file("c.cub"));
  a.open(dir.file("a.cub"));

  // The match chip's upper rows lie beyond latitude 90 and its lower ones on it.
  Chip match(9, 9);
  match.TackCube(15, 12);
  match.Load(polar);
  Chip chip(9, 9);
  chip.TackCube(15, 12);
  chip.Load(polar, match, polar);
  chip.SetChipPosition(chip.TackSample() + 2, chip.TackLine() + 3);
  EXPECT_NEAR(17.0, chip.CubeSample(), 1e-6);
  EXPECT_NEAR(15.0, chip.CubeLine(), 1e-6);

  // A match chip wholly beyond the pole gives no point at all.
  Chip offGround(9, 9);
  offGround.TackCube(15, 4);
  offGround.Load(polar);
  std::string errors = OrvaTest::errorsOf([&] { chip.Load(polar, offGround, polar); });
  EXPECT_EQ(0u, errors.find("**USER ERROR** Cannot find enough points")) << errors;
}

TEST_F(ChipGeomLoad, SameCameraCubeReproducesTheTackLoad) {
  // A framing image of the test camera, whose pixels hold sample + 10 line.
  OrvaTest::CameraCube camera;
  camera.scene.samples = 40;
  camera.scene.lines = 40;
  OrvaTest::writeCameraCube(dir.file("framing.cub"), camera);
  Cube first, second;
  first.open(dir.file("framing.cub"));
  second.open(dir.file("framing.cub"));
  // Without a camera model the load below would be refused instead of going through the camera.
  ASSERT_NE(nullptr, first.getCamera());

  Chip match(7, 7);
  match.TackCube(20.3, 18.6);
  match.Load(first);
  Chip chip(7, 7);
  chip.TackCube(20.3, 18.6);
  chip.Load(second, match, first);

  // Through the camera to the ground and back the chip lands on the same pixels.
  for (int l = 1; l <= 7; l++) {
    for (int s = 1; s <= 7; s++) {
      chip.SetChipPosition(s, l);
      EXPECT_NEAR(20.3 + s - 4, chip.CubeSample(), 1e-4) << s << " " << l;
      EXPECT_NEAR(18.6 + l - 4, chip.CubeLine(), 1e-4) << s << " " << l;
      // A line step changes the value by 10, so a position error of 1e-4 moves it by about 1e-3,
      // within this tolerance.
      EXPECT_NEAR(match.GetValue(s, l), chip.GetValue(s, l), 2e-3) << s << " " << l;
    }
  }
  EXPECT_EQ(dir.file("framing.cub"), chip.Filename());
}
