// Statistics of camera geometry over a grid of image positions.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Camera.h"
#include "CameraFactory.h"
#include "CameraFixture.h"
#include "CameraStatistics.h"
#include "iException.h"
#include "iString.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Statistics.h"

using namespace Orva;
using OrvaTest::CameraCube;

namespace {
  // Writes synthetic camera cubes into a temporary directory and builds cameras from their labels.
  // Googletest creates a new fixture for each test, so path and labels start out empty every time.
  class CameraStats : public ::testing::Test {
    protected:
      // Leaves the file's location in path for tests that need the name. Reusing a name writes to
      // the same location again, so a test with two cameras alive passes different names.
      std::unique_ptr<Camera> open(CameraCube const &c, std::string const &name = "camera.cub") {
        path = dir.file(name);
        OrvaTest::writeCameraCube(path, c);
        labels.emplace_back(new Pvl(path));
        return std::unique_ptr<Camera>(CameraFactory::Create(*labels.back()));
      }

      OrvaTest::TempDir dir;
      std::string path;
      // Holding the labels by pointer keeps each Pvl at a fixed address while the vector grows.
      std::vector<std::unique_ptr<Pvl> > labels;
  };

  CameraCube sized(int samples, int lines, int bands = 1) {
    CameraCube c;
    c.scene.samples = samples;
    c.scene.lines = lines;
    c.scene.bands = bands;
    return c;
  }

  // Index 0 is the parameter group, so the quantities occupy 1 to 12.
  std::vector<std::string> const groups = {
    "User Parameters", "Latitude", "Longitude", "SampleResolution", "LineResolution",
    "Resolution", "AspectRatio", "PhaseAngle", "EmissionAngle", "IncidenceAngle",
    "LocalSolarTime", "LocalRadius", "NorthAzimuth"};

  //! The expected grid positions of one axis.
  std::vector<int> positions(int count, int inc) {
    // Restates the sampling rule independently of the class: a count of 10 with inc 4 gives 1, 5,
    // 9, 10, and a count of 1 gives just 1.
    std::vector<int> p;
    for (int i = 1; i < count; i += inc) p.push_back(i);
    p.push_back(count);
    return p;
  }
}

TEST_F(CameraStats, TheReportAgreesWithNumpyOnTheSameGridPoints) {
  // 10 samples by sinc 4: 1, 5, 9, 10; 9 lines by linc 4: 1, 5, 9.
  std::unique_ptr<Camera> camera = open(sized(10, 9));
  // Sampling is finished once this returns, so moving the same camera around below cannot change
  // the statistics.
  CameraStatistics stats(camera.get(), 4, 4, "my.cub");
  EXPECT_DOUBLE_EQ(camera->Sample(), 10.0);
  EXPECT_DOUBLE_EQ(camera->Line(), 9.0);

  // The twelve quantities at every grid point, in the report's group order.
  std::ostringstream values;
  // Seventeen significant digits carry a double through text without loss, so the Python side
  // works on the same values.
  values.precision(17);
  int points = 0;
  for (int line : positions(9, 4)) {
    for (int sample : positions(10, 4)) {
      // Each point has to hit the target, since addStats skips misses and the two sets of points
      // would then differ.
      ASSERT_TRUE(camera->SetImage(sample, line));
      values << "[" << camera->UniversalLatitude() << ", " << camera->UniversalLongitude() << ", "
             << camera->SampleResolution() << ", " << camera->LineResolution() << ", "
             << camera->PixelResolution() << ", "
             << camera->LineResolution() / camera->SampleResolution() << ", "
             << camera->PhaseAngle() << ", " << camera->EmissionAngle() << ", "
             << camera->IncidenceAngle() << ", " << camera->LocalSolarTime() << ", "
             << camera->LocalRadius().GetMeters() << ", " << camera->NorthAzimuth() << "],\n";
      points++;
    }
  }
  EXPECT_EQ(points, 12);
  // Each column of the array is one quantity, and its output line follows the keyword order
  // minimum, maximum, average, deviation. With ddof=1 the squares are divided by n - 1, here 11
  // for 12 points.
  std::string out = OrvaTest::python(
      "import numpy as np\n"
      "v = np.array([" + values.str() + "])\n"
      "for c in v.T:\n"
      "    print('%.17g %.17g %.17g %.17g' % (c.min(), c.max(), c.mean(), c.std(ddof=1)))\n");
  std::istringstream in(out);

  Pvl pvl = stats.toPvl();
  ASSERT_EQ(pvl.Groups(), 13);
  PvlGroup &user = pvl.Group(0);
  EXPECT_EQ(user.Name(), "User Parameters");
  ASSERT_EQ(user.Keywords(), 3);
  EXPECT_EQ(user[0].Name(), "Filename");
  EXPECT_EQ(std::string(user[0][0]), "my.cub");
  EXPECT_EQ(user[1].Name(), "Linc");
  EXPECT_EQ(user[2].Name(), "Sinc");

  std::vector<std::string> const units = {"", "", "meters/pixel", "meters/pixel",
                                          "meters/pixel", "", "", "", "", "hours", "", ""};
  // The numbers are read in one stream, four per group, so the group order here must match the
  // column order above.
  for (int g = 1; g < 13; g++) {
    PvlGroup &group = pvl.Group(g);
    SCOPED_TRACE(group.Name());
    EXPECT_EQ(group.Name(), groups[g]);
    ASSERT_EQ(group.Keywords(), 4);
    double average = group[2][0].ToDouble();
    for (int k = 0; k < 4; k++) {
      double expected;
      in >> expected;
      // The tolerance is relative for values above 1 and absolute below: an expected 200 allows
      // 2e-10, an expected 0.5 allows 1e-12. For the deviation, an error of 1e-16 in the square
      // can become 1e-8 after the root, so 1e-7 leaves a margin of ten.
      double tolerance = 1e-12 * std::max(1.0, std::fabs(expected));
      // The deviation comes from sums of squares: about 1e-16 of the square
      // of the values is lost, much more than that of a small deviation.
      if (k == 3) tolerance = 1e-7 * std::max(1.0, std::fabs(average));
      EXPECT_NEAR(group[k][0].ToDouble(), expected, tolerance) << group[k].Name();
      EXPECT_EQ(group[k].Unit(), units[g - 1]);
    }
  }
  // Prefixes and the aspect ratio's maximum as named.
  EXPECT_EQ(pvl.Group(6)[1].Name(), "AspectRatioMaximun");
  EXPECT_EQ(pvl.Group(7)[0].Name(), "PhaseMinimum");
  EXPECT_EQ(pvl.Group(9)[3].Name(), "IncidenceStandardDeviation");
  EXPECT_EQ(pvl.Group(12)[1].Name(), "NorthAzimuthMaximum");

  // Written as text there is no End line.
  std::ostringstream text;
  text << pvl;
  EXPECT_EQ(text.str().find("End\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("Group = \"User Parameters\""), std::string::npos) << text.str();
}

TEST_F(CameraStats, GridPositionsBandsAndProgress) {
  struct Case {
    int samples, lines, bands, sinc, linc;
  } const cases[] = {
    {10, 9, 1, 4, 4}, {9, 10, 1, 4, 4}, {8, 8, 1, 20, 20}, {1, 1, 1, 1, 1}, {8, 8, 3, 3, 2},
    {7, 5, 1, 1, 1},
  };
  for (Case const &k : cases) {
    SCOPED_TRACE(iString(k.samples) + "x" + iString(k.lines) + "x" + iString(k.bands));
    std::unique_ptr<Camera> camera = open(sized(k.samples, k.lines, k.bands));
    CameraStatistics stats(camera.get(), k.sinc, k.linc);
    // The test camera is band independent: one band is sampled.
    std::size_t expected = positions(k.samples, k.sinc).size() *
                           positions(k.lines, k.linc).size();
    // Latitude is the first quantity addStats records; equal counts here and for north azimuth
    // show that no point was missed or taken twice.
    EXPECT_EQ(stats.getLatStat()->ValidPixels(), std::int64_t(expected));
    EXPECT_EQ(stats.getNorthAzimuthStat()->ValidPixels(), std::int64_t(expected));
    EXPECT_DOUBLE_EQ(camera->Sample(), k.samples);
    EXPECT_DOUBLE_EQ(camera->Line(), k.lines);
    Pvl pvl = stats.toPvl();
    EXPECT_EQ(pvl.Group(0).Keywords(), 2) << "no Filename without a name";
    EXPECT_EQ(pvl.Group(0)["Sinc"][0].ToInteger(), k.sinc);
    EXPECT_EQ(pvl.Group(0)["Linc"][0].ToInteger(), k.linc);
    labels.clear();
  }
}

TEST_F(CameraStats, OneOrNoSurfacePoints) {
  // All pixels past the limb: every statistic is NULL without unit.
  CameraCube off = sized(4, 4);
  // Places the boresight about 10000 samples away from an image only 4 samples wide.
  off.boresightSample = 10000.5;
  std::unique_ptr<Camera> camera = open(off, "off.cub");
  // The report is returned by value, so it outlives the temporary statistics object.
  Pvl pvl = CameraStatistics(camera.get(), 1, 1, "off.cub").toPvl();
  ASSERT_EQ(pvl.Groups(), 13);
  EXPECT_EQ(pvl.Group(0).Keywords(), 3);
  for (int g = 1; g < 13; g++) {
    for (int k = 0; k < 4; k++) {
      EXPECT_EQ(std::string(pvl.Group(g)[k][0]), "NULL") << g << " " << k;
      EXPECT_EQ(pvl.Group(g)[k].Unit(), "");
    }
  }

  // A single pixel: minimum, maximum and average agree, no deviation.
  std::unique_ptr<Camera> one = open(sized(1, 1), "one.cub");
  Pvl single = CameraStatistics(one.get(), 1, 1).toPvl();
  for (int g = 1; g < 13; g++) {
    PvlGroup &group = single.Group(g);
    SCOPED_TRACE(group.Name());
    // The values are compared as text, so even the last printed digit has to agree.
    EXPECT_EQ(std::string(group[0][0]), std::string(group[1][0]));
    EXPECT_EQ(std::string(group[0][0]), std::string(group[2][0]));
    EXPECT_EQ(std::string(group[3][0]), "NULL");
  }
}

TEST_F(CameraStats, TheFileConstructorAndIncrementsBelowOne) {
  std::unique_ptr<Camera> camera = open(sized(6, 6));
  // Both objects sample the same file, one through its own cube and one through the open camera.
  // Passing path to the second makes the Filename keywords match, so the whole reports can be
  // compared.
  Pvl fromFile = CameraStatistics(path, 2, 3).toPvl();
  Pvl fromCamera = CameraStatistics(camera.get(), 2, 3, path).toPvl();
  std::ostringstream a, b;
  a << fromFile;
  b << fromCamera;
  EXPECT_EQ(a.str(), b.str());

  // Each increment is refused on its own, even when the other is valid, and a negative one is
  // refused like zero.
  for (auto const &inc : std::vector<std::pair<int, int> >{{0, 1}, {1, 0}, {-2, 3}}) {
    OrvaTest::expectError([&]() { CameraStatistics(camera.get(), inc.first, inc.second); },
                          iException::UserError,
                          "The sample and line increments must be at least 1, not [" +
                          std::to_string(inc.first) + "] and [" + std::to_string(inc.second) + "]");
  }
  EXPECT_NE(OrvaTest::errorsOf([&]() { CameraStatistics(dir.file("none.cub"), 1, 1); }), "");
}

TEST_F(CameraStats, ProgressEndsWithTheLastGridLine) {
  // (Lines - 2) / linc + 2 steps per band, one for each grid line after the first report.
  struct Case {
    // Both 1000 and 1001 lines take 11 steps: 1 to 901 by hundreds, then the last line, which for
    // 1001 lies on the stride. Two lines take 998-free arithmetic, 0 / 5 + 2 = 2, and one line
    // takes -1 / 1 + 2 = 1.
    int lines, linc;
  } const cases[] = {{1000, 100}, {1001, 100}, {2, 5}, {1, 1}};
  for (Case const &k : cases) {
    SCOPED_TRACE(iString(k.lines) + " lines, linc " + iString(k.linc));
    std::unique_ptr<Camera> camera = open(sized(2, k.lines));
    testing::internal::CaptureStdout();
    // Errors come back as text instead of leaving the test, so the capture of standard output is
    // ended in either case.
    std::string errors = OrvaTest::errorsOf([&]() { CameraStatistics(camera.get(), 1, k.linc); });
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(errors, "");
    std::size_t done = out.find("100% Processed\n");
    EXPECT_NE(done, std::string::npos) << out;
    // Completion must be reported exactly once; a second report after the first would mean more
    // steps than announced.
    EXPECT_EQ(out.find("100% Processed", done + 1), std::string::npos) << out;
    labels.clear();
  }
}
