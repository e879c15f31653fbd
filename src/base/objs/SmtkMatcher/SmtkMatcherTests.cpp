/*
 * Exercises SmtkMatcher on synthetic camera cubes, from a matcher with no images or definition up
 * to a grid of points grown from one seed. The helpers write a registration definition and two
 * cubes whose textures differ by a known shift, so the expected right point is the left point plus
 * that shift. Tests that register points use a StereoPair for the files and cubes, then a matcher
 * that holds plain pointers to those cubes, so the pair is declared first and outlives it. Seed
 * selection and cloning are checked on hand-built points, which need no registration run. Textures
 * come from a Python script using numpy and scipy, so both must be available to the interpreter.
 */
#include "SmtkMatcher.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gsl/gsl_rng.h>
#include <gtest/gtest.h>

#include "CameraFixture.h"
#include "Camera.h"
#include "ChipTestSupport.h"
#include "Cube.h"
#include "Filename.h"
#include "iException.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"

using namespace Orva;

namespace {

  // Lines and samples of the left image, and of the right one unless a test passes another camera.
  // Valid positions run from 0.5 to 64.5, which is why samples 70, 80 and 90 serve as off-image
  // points below.
  const int imageSize = 64;

  //! A registration definition file for the stereo tests.
  std::string writeDefinition(OrvaTest::TempDir const &dir, std::string const &extra = "") {
    // The name is fixed, so a second call in the same directory reuses the path. A matcher built
    // earlier is unaffected, because setGruenDef reads the file once while building. The extra
    // text lands just before the Algorithm group closes, so it must consist of complete keyword
    // lines for that group.
    std::string path = dir.file("stereo.def");
    OrvaTest::writeFile(path,
        "Object = AutoRegistration\n  Group = Algorithm\n    Name = Gruen\n"
        "    Tolerance = 1.0\n    AffineTranslationTolerance = 0.01\n"
        "    AffineScaleTolerance = 0.01\n    ChipInterpolator = BiLinearType\n" + extra + "  End_Group\n"
        "  Group = PatternChip\n    Samples = 15\n    Lines = 15\n  End_Group\n"
        "  Group = SearchChip\n    Samples = 30\n    Lines = 30\n  End_Group\n"
        "End_Object\nEnd\n");
    return path;
  }

  // The single boresight value goes to both axes. Passing the boresight of a larger camera to a
  // smaller one keeps their upper left pixels on the same ground, which the SPICE error test
  // relies on.
  OrvaTest::CameraCube frameCamera(int samples, int lines, double boresight = -1.0) {
    OrvaTest::CameraCube c;
    c.scene.samples = samples;
    c.scene.lines = lines;
    c.boresightSample = boresight;
    c.boresightLine = boresight;
    return c;
  }

  /**
   * A smooth scipy texture of the image size, moved by (ds, dl) pixels with
   * scipy.ndimage.shift: the left image uses (0, 0), the right image the
   * disparity, so a left pixel's match lies at its position + (ds, dl).
   */
  std::vector<double> texture(int samples, int lines, double ds, double dl) {
    // The generator seed is fixed, so two calls of equal size start from the same base and differ
    // only by the shift. Calls of different sizes fill the random array differently and do not
    // show the same picture. The base is 10 pixels larger on each side than the result, so the
    // border values that the shift fills in are cropped away; shifts must stay well below 10
    // pixels. Numpy axes run line first, hence (dl, ds).
    std::ostringstream script;
    // Seventeen significant digits let a double pass through the script text unchanged.
    script.precision(17);
    script << "import numpy as np\nfrom scipy import ndimage\n"
           << "rng = np.random.default_rng(5)\n"
           << "base = ndimage.gaussian_filter(rng.normal(size=(" << lines + 20 << ", "
           << samples + 20 << ")), 4.0) * 900 + 100\n"
           << "moved = ndimage.shift(base, (" << dl << ", " << ds << "), order=3)\n"
           << "t = moved[10:" << lines + 10 << ", 10:" << samples + 10 << "]\n"
           << "print(' '.join(repr(float(v)) for v in t.ravel()))\n";
    return OrvaTest::numbersOf(OrvaTest::python(script.str()));
  }

  //! Writes a camera cube whose pixels hold values (row by row).
  void writeImage(std::string const &path, OrvaTest::CameraCube const &camera,
                  std::vector<double> const &values) {
    // This creates the cube with its camera; the file is then reopened for writing to replace the
    // pixels.
    OrvaTest::writeCameraCube(path, camera);
    Cube cube;
    cube.open(path, "rw");
    LineManager line(cube);
    for (int l = 1; l <= cube.getLineCount(); l++) {
      line.SetLine(l, 1);
      for (int s = 0; s < cube.getSampleCount(); s++) {
        line[s] = values[(l - 1) * cube.getSampleCount() + s];
      }
      cube.write(line);
    }
    cube.close();
  }

  //! A left and right image of the same camera, the right texture moved by the disparity.
  struct StereoPair {
    // The parameter named right hides the member of the same name, so the body reaches the cube
    // through this->right.
    StereoPair(double ds, double dl, OrvaTest::CameraCube right = frameCamera(imageSize,
                                                                               imageSize))
        : ds(ds), dl(dl) {
      writeImage(dir.file("left.cub"), frameCamera(imageSize, imageSize),
                 texture(imageSize, imageSize, 0.0, 0.0));
      writeImage(dir.file("right.cub"), right,
                 texture(right.scene.samples, right.scene.lines, ds, dl));
      left.open(dir.file("left.cub"));
      this->right.open(dir.file("right.cub"));
    }

    // Declared before the cubes so that it is destroyed after them; the directory outlasts the
    // open files in it.
    OrvaTest::TempDir dir;
    Cube left, right;
    double ds, dl;
  };

  // With the second eigenvalue at zero, the goodness of fit equals the given non-negative value,
  // so tests can order points directly.
  SmtkPoint pointWith(double eigen) {
    SmtkPoint p;
    p.m_matchpt.analysis.eigen[0] = eigen;
    p.m_matchpt.analysis.eigen[1] = 0.0;
    return p;
  }
}

TEST(SmtkMatcher, NothingRunsBeforeImagesAndADefinition) {
  OrvaTest::TempDir dir;
  SmtkMatcher none;
  EXPECT_FALSE(none.validate(false));
  EXPECT_EQ(nullptr, none.GruenMatcher());

  SmtkMatcher noImages(writeDefinition(dir));
  EXPECT_FALSE(noImages.validate(false));
  std::string const msg = "Images/match algorithm not initialized!";
  OrvaTest::expectError([&] { noImages.Register(Coordinate(10, 10)); },
                        iException::ProgrammerError, msg);
  OrvaTest::expectError([&] { noImages.validate(true); }, iException::ProgrammerError, msg);
  OrvaTest::expectError([&] { noImages.setWriteSubsearchChipPattern("fit"); },
                        iException::ProgrammerError, msg);
  OrvaTest::expectError([&] { noImages.isValid(Coordinate(10, 10)); },
                        iException::ProgrammerError, msg);

  // cubes without a camera model raise the camera's error, never a null camera
  OrvaTest::writeTextureCube(dir.file("plain.cub"), 8, 8, std::vector<double>(64, 1.0));
  Cube a, b;
  a.open(dir.file("plain.cub"));
  b.open(dir.file("plain.cub"));
  noImages.setImages(&a, &b);
  // Passing false silences only the missing image or matcher case. With all three set, validate
  // goes on to fetch the cameras, and their error still escapes.
  EXPECT_NE("", OrvaTest::errorsOf([&] { noImages.validate(false); }));
  EXPECT_NE("", OrvaTest::errorsOf([&] { noImages.Register(Coordinate(4, 4)); }));
}

TEST(SmtkMatcher, DefinitionsReplaceTheMatcherOnlyWhenTheyBuild) {
  OrvaTest::TempDir dir;
  SmtkMatcher m(writeDefinition(dir, "    MaximumIterations = 12\n"));
  Gruen *first = m.GruenMatcher();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(12, first->getMaxIterations());
  EXPECT_NE("", OrvaTest::errorsOf([&] { m.setGruenDef(dir.file("missing.def")); }));
  EXPECT_EQ(first, m.GruenMatcher());
  // This file exists, so the failure comes from its content, the iteration count that is not a
  // number. The new matcher is moved in only after it is fully built, so the old pointer must
  // survive.
  OrvaTest::writeFile(dir.file("bad.def"), "Object = AutoRegistration\n  Group = Algorithm\n"
                      "    Name = Gruen\n    Tolerance = 1\n    MaximumIterations = many\n"
                      "  End_Group\n  Group = PatternChip\n    Samples = 5\n    Lines = 5\n"
                      "  End_Group\n  Group = SearchChip\n    Samples = 9\n    Lines = 9\n"
                      "  End_Group\nEnd_Object\nEnd\n");
  EXPECT_NE("", OrvaTest::errorsOf([&] { m.setGruenDef(dir.file("bad.def")); }));
  EXPECT_EQ(first, m.GruenMatcher());
  m.setGruenDef(writeDefinition(dir));
  EXPECT_EQ(30, m.GruenMatcher()->getMaxIterations());
}

TEST(SmtkMatcher, ImageBoundsAndGeometry) {
  StereoPair pair(0.0, 0.0);
  SmtkMatcher m(writeDefinition(pair.dir), &pair.left, &pair.right);
  ASSERT_TRUE(m.validate(false));
  Camera &camera = *pair.left.getCamera();
  struct Case { double line, sample; bool inside; };
  // Pixel centres lie at whole numbers, so the outer edges 0.5 and 64.5 are inside and 0.01 beyond
  // them is outside. A Null line fails the validity test before any comparison.
  for (Case c : {Case{0.5, 0.5, true}, Case{imageSize + 0.5, imageSize + 0.5, true},
                 Case{10, 0.49, false}, Case{0.49, 10, false},
                 Case{10, imageSize + 0.51, false}, Case{Null, 10, false}}) {
    EXPECT_EQ(c.inside, m.inCube(camera, Coordinate(c.line, c.sample)))
        << c.line << " " << c.sample;
  }

  // a pixel's ground point comes back to the pixel
  Coordinate ground = m.getLatLon(camera, Coordinate(20.0, 30.0));
  ASSERT_TRUE(ground.isValid());
  Coordinate back = m.getLineSample(camera, ground);
  EXPECT_NEAR(20.0, back.y, 1e-6);
  EXPECT_NEAR(30.0, back.x, 1e-6);
  EXPECT_FALSE(m.getLatLon(camera, Coordinate(20.0, 0.0)).isValid());
  EXPECT_FALSE(m.getLineSample(camera, Coordinate()).isValid());
  EXPECT_TRUE(m.isValid(Coordinate(20.0, 30.0)));
  EXPECT_FALSE(m.isValid(Coordinate(20.0, 70.0)));

  // candidates
  SmtkPoint c = m.Create(Coordinate(20, 30), Coordinate(21, 31));
  // Create runs no match: it zeroes the eigenvalues and the analysis status, while the match
  // status keeps its initial -1.
  EXPECT_TRUE(c.isValid());
  EXPECT_FALSE(c.isRegistered());
  EXPECT_EQ(0.0, c.GoodnessOfFit());
  EXPECT_EQ(0, c.m_matchpt.analysis.status);
  EXPECT_EQ(-1, c.m_matchpt.status);
  EXPECT_TRUE(c.m_geom.right.isValid());
  // The left ground point is computed first, so it is kept when the right one fails. The failed
  // isValid call above does not raise the count, as that check never touches the counters.
  SmtkPoint off = m.Create(Coordinate(20, 30), Coordinate(21, 90));
  EXPECT_FALSE(off.isValid());
  EXPECT_TRUE(off.m_geom.left.isValid());
  EXPECT_FALSE(off.m_geom.right.isValid());
  EXPECT_EQ(1, m.OffImageErrorCount());
}

TEST(SmtkMatcher, RegistersTheDisparityAndCountsFailures) {
  StereoPair pair(0.4, -0.3);
  SmtkMatcher m(writeDefinition(pair.dir), &pair.left, &pair.right);

  SmtkPoint p = m.Register(Coordinate(32, 30));
  ASSERT_TRUE(p.isRegistered());
  EXPECT_TRUE(p.isValid());
  EXPECT_NEAR(32 - 0.3, p.getRight().y, 0.1);
  EXPECT_NEAR(30 + 0.4, p.getRight().x, 0.1);
  EXPECT_TRUE(p.m_regpnt.geom.isValid());
  EXPECT_EQ(32.0, p.getLeft().y);
  EXPECT_EQ(0, m.OffImageErrorCount());
  EXPECT_EQ(0, m.SpiceErrorCount());

  // fit chips of the next registration only
  m.setWriteSubsearchChipPattern(pair.dir.file("fit"));
  SmtkPoint written = m.Register(Coordinate(30, 32));
  ASSERT_TRUE(written.isRegistered());
  EXPECT_TRUE(Filename(pair.dir.file("fitC000002I000.cub")).Exists());
  m.Register(Coordinate(30, 34));
  EXPECT_FALSE(Filename(pair.dir.file("fitC000003I000.cub")).Exists());

  // a registered point comes back unchanged without a new run
  long long steps = m.GruenMatcher()->TotalIterations();
  SmtkPoint again = m.Register(p);
  EXPECT_EQ(steps, m.GruenMatcher()->TotalIterations());
  EXPECT_EQ(p.getRight().x, again.getRight().x);
  EXPECT_EQ(p.GoodnessOfFit(), again.GoodnessOfFit());

  // a left point off the left image
  SmtkPoint off = m.Register(Coordinate(32, 80));
  EXPECT_FALSE(off.isValid());
  EXPECT_FALSE(off.getRight().isValid());
  EXPECT_EQ(1, m.OffImageErrorCount());

  OrvaTest::expectError([&] { m.Register(PointPair(Coordinate())); },
                        iException::ProgrammerError,
                        "Left point is not defined which is required");

  // a registration farther than the SPICE tolerance from the prediction
  m.setGruenDef(writeDefinition(pair.dir, "    SpiceTolerance = 0.05\n"));
  // The match lies about sqrt(0.4² + 0.3²) = 0.5 pixels from the prediction, beyond the tolerance
  // of 0.05. The match itself succeeded, so the point stays registered but is marked invalid.
  SmtkPoint far = m.Register(Coordinate(32, 30));
  EXPECT_TRUE(far.isRegistered());
  EXPECT_FALSE(far.isValid());
  EXPECT_EQ(1, m.SpiceErrorCount());
  EXPECT_EQ(1, m.OffImageErrorCount());  // the counts outlive the matcher
}

TEST(SmtkMatcher, GroundOutsideTheRightImageIsASpiceError) {
  // the right camera sees only the upper left 40 x 40 of the left image's ground
  double centre = OrvaTest::CameraCube(frameCamera(imageSize, imageSize)).boresightS();
  StereoPair pair(0.0, 0.0, frameCamera(40, 40, centre));
  SmtkMatcher m(writeDefinition(pair.dir), &pair.left, &pair.right);
  // The left ground point is found, but it projects to about (50, 50), past the right image's edge
  // at 40.5. Without a right point this counts as a SPICE error, not an off-image one.
  SmtkPoint p = m.Register(Coordinate(50, 50));
  EXPECT_FALSE(p.isValid());
  EXPECT_FALSE(p.isRegistered());
  EXPECT_EQ(1, m.SpiceErrorCount());
  EXPECT_EQ(0, m.OffImageErrorCount());
  EXPECT_TRUE(p.m_geom.left.isValid());
}

TEST(SmtkMatcher, ClonesMoveThroughTheFullAffine) {
  StereoPair pair(0.0, 0.0);
  SmtkMatcher m(writeDefinition(pair.dir), &pair.left, &pair.right);
  SmtkPoint source;
  source.m_matchpt.point = PointPair(Coordinate(20, 30), Coordinate(20, 30));
  // The registered right point differs from the initial right point (20, 30), so a clone that
  // started from the wrong one would miss the expected values.
  source.m_regpnt = PointGeometry(Coordinate(21, 31), Coordinate(1, 2));
  source.m_matchpt.affine.affine[0][0] = 1.1;
  source.m_matchpt.affine.affine[0][1] = 0.2;
  source.m_matchpt.affine.affine[0][2] = 0.5;
  source.m_matchpt.affine.affine[1][0] = 0.1;
  source.m_matchpt.affine.affine[1][1] = 0.9;
  source.m_matchpt.affine.affine[1][2] = -0.25;
  source.m_matchpt.iterations = 7;
  source.m_registered = source.m_isValid = true;

  struct Case { Coordinate left; double line, sample; bool valid; };
  for (Case c : {Case{Coordinate(22, 34), 21 + 0.1 * 4 + 0.9 * 2 - 0.25,
                      31 + 1.1 * 4 + 0.2 * 2 + 0.5, true},
                 Case{Coordinate(20, 30), 21 - 0.25, 31 + 0.5, true},
                 Case{Coordinate(20, 62), 21 + 0.1 * 32 - 0.25, 31 + 1.1 * 32 + 0.5, false},
                 Case{Coordinate(Null, 30), Null, Null, false}}) {
    SmtkPoint clone = m.Clone(source, c.left);
    EXPECT_EQ(c.valid, clone.isValid()) << c.left.x;
    EXPECT_FALSE(clone.isRegistered());
    EXPECT_NEAR(c.line, clone.getRight().y, 1e-12);
    EXPECT_NEAR(c.sample, clone.getRight().x, 1e-12);
    EXPECT_EQ(c.left.x, clone.getLeft().x);
    // The match record is copied whole and only its points are replaced, while the ground points
    // are left empty.
    EXPECT_EQ(7, clone.m_matchpt.iterations);
    EXPECT_FALSE(clone.m_regpnt.geom.isValid());
    EXPECT_FALSE(clone.m_geom.left.isValid());
  }

  // the point checks say which part failed
  SmtkPoint bad = source;
  bad.m_isValid = false;
  // The left point remains good, so exactly two messages are due; the check reports all failures
  // instead of stopping at the first.
  bad.m_regpnt.point = Coordinate(5, 99);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(m.isValid(bad));
  EXPECT_EQ("Point status is invalid!\nRight point (5,99) is invalid!\n",
            testing::internal::GetCapturedStdout());
  testing::internal::CaptureStdout();
  EXPECT_TRUE(m.isValid(source));
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

TEST(SmtkMatcher, SeedChoices) {
  SmtkMatcher m;
  SmtkQStack empty;
  EXPECT_TRUE(m.FindSmallestEV(empty) == empty.end());

  SmtkQStack points;
  points.insert(qMakePair(0, 0), pointWith(0.5));
  points.insert(qMakePair(0, 1), pointWith(0.25));
  points.insert(qMakePair(1, 0), pointWith(0.25));
  points.insert(qMakePair(1, 1), pointWith(0.75));
  SmtkQStackIter first;
  // QHash iterates in its own order, not by key, so the first of the two tied points is looked up
  // here. The strict comparison in FindSmallestEV keeps that one.
  for (SmtkQStackIter it = points.begin(); it != points.end(); ++it) {
    if (it.value().GoodnessOfFit() == 0.25) {
      first = it;
      break;
    }
  }
  EXPECT_TRUE(m.FindSmallestEV(points) == first);

  for (double bad : {-1.0, (double) NAN, (double) INFINITY}) {
    EXPECT_NE("", OrvaTest::errorsOf([&] { m.FindExpDistEV(points, bad, 0.0, 1.0); }));
  }
}

TEST(SmtkMatcher, ExponentialSeedDrawsFromGslsGenerator) {
  // The matcher's constructor reads these variables, so they must be set before it is built.
  setenv("GSL_RNG_TYPE", "mt19937", 1);
  setenv("GSL_RNG_SEED", "4242", 1);
  SmtkQStack points;
  // Values run from 0 to 1 in steps of 0.1, so the nearest point to a target x is x rounded to one
  // decimal.
  for (int i = 0; i <= 10; i++) points.insert(qMakePair(i, 0), pointWith(i / 10.0));
  SmtkQStack empty;

  struct Case { double rate; };
  for (Case c : {Case{0.0}, Case{2.5}}) {
    // A new matcher for each rate restarts the sequence at the seed, matching the fresh generator
    // below.
    SmtkMatcher m;
    // an empty stack draws nothing, so the first draw below is the generator's first
    EXPECT_TRUE(m.FindExpDistEV(empty, c.rate, 0.0, 1.0) == empty.end());
    SmtkQStackIter chosen = m.FindExpDistEV(points, c.rate, 0.0, 1.0);

    gsl_rng_env_setup();
    gsl_rng *r = gsl_rng_alloc(gsl_rng_default);
    double u = gsl_rng_uniform(r);
    gsl_rng_free(r);
    // At rate 2.5 a draw of 0.5 gives x of about 0.246, so the point 0.2 is expected; at rate 0
    // the draw is used as it is. Higher rates favour small eigenvalues.
    double x = c.rate == 0.0 ? u : -std::log(1.0 - (1.0 - std::exp(-c.rate)) * u) / c.rate;
    double nearest = std::round(x * 10.0) / 10.0;
    ASSERT_TRUE(chosen != points.end());
    EXPECT_NEAR(nearest, chosen.value().GoodnessOfFit(), 1e-12) << c.rate << " " << x;
  }
  unsetenv("GSL_RNG_TYPE");
  unsetenv("GSL_RNG_SEED");
}

TEST(SmtkMatcher, AStereoPairGrowsFromOneSeed) {
  double const ds = 0.35, dl = -0.45;
  StereoPair pair(ds, dl);
  SmtkMatcher m(writeDefinition(pair.dir), &pair.left, &pair.right);
  // The grid is 5 x 5 with left positions from 20 to 44, which leaves room for the 30-pixel search
  // chip inside the 64-pixel image. Cells are (line, sample) steps from the centre.
  int const spacing = 6, reach = 2, centre = 32;
  auto leftOf = [&](QPair<int, int> cell) {
    return Coordinate(centre + cell.second * spacing, centre + cell.first * spacing);
  };

  SmtkQStack grown, frontier;
  frontier.insert(qMakePair(0, 0), m.Register(leftOf(qMakePair(0, 0))));
  while (!frontier.isEmpty()) {
    SmtkQStackIter best = m.FindSmallestEV(frontier);
    // Key and point are copied before the erase, which invalidates the iterator.
    QPair<int, int> cell = best.key();
    SmtkPoint seed = best.value();
    frontier.erase(best);
    // A failed cell enters neither stack, so a neighbour grown later may try it again from its own
    // prediction.
    if (!seed.isValid()) continue;
    grown.insert(cell, seed);
    for (QPair<int, int> step : {qMakePair(1, 0), qMakePair(-1, 0), qMakePair(0, 1),
                                 qMakePair(0, -1)}) {
      QPair<int, int> next(cell.first + step.first, cell.second + step.second);
      if (std::abs(next.first) > reach || std::abs(next.second) > reach) continue;
      if (grown.contains(next) || frontier.contains(next)) continue;
      SmtkPoint clone = m.Clone(seed, leftOf(next));
      if (!clone.isValid()) continue;
      // Clones are not marked registered, so this runs a real match with the clone's right point
      // as the prediction. A registered point would be returned unchanged.
      frontier.insert(next, m.Register(clone));
    }
  }

  EXPECT_EQ((2 * reach + 1) * (2 * reach + 1), grown.size());
  for (SmtkQStackIter it = grown.begin(); it != grown.end(); ++it) {
    SmtkPoint const &p = it.value();
    Coordinate left = leftOf(it.key());
    EXPECT_EQ(left.x, p.getLeft().x);
    EXPECT_NEAR(left.x + ds, p.getRight().x, 0.1) << it.key().first << "," << it.key().second;
    EXPECT_NEAR(left.y + dl, p.getRight().y, 0.1) << it.key().first << "," << it.key().second;
  }
}
