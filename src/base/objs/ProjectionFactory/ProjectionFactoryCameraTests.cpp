/*
 * Checks the size and corner that CreateForCube derives from a camera's view, where possible by
 * working them out a second time in Python with PROJ and numpy. Each test writes a camera cube to
 * a temporary directory, opens its camera and passes that with a Mapping label to the factory. The
 * sizing helpers then walk the image through the same camera, send the ground points to a script
 * and compare its answer with the returned size and with the corner written into the label. The
 * label is both input and output, so its corner can be read only after the factory call.
 */
#include "ProjectionFactory.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Camera.h"
#include "CameraFactory.h"
#include "CameraFixture.h"
#include "iException.h"
#include "iString.h"
#include "OrvaTestSupport.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;
using OrvaTest::CameraCube;

// Map cubes sized from the test framing camera's image. Each test runs in a
// process of its own, as CTest runs them.

namespace {
  //! An equirectangular Mapping group on the test scene's sphere.
  Pvl mapLabel(double centerLongitude, double resolution) {
    PvlGroup mapping("Mapping");
    // Equal equatorial and polar radii make the target a sphere; the Python scripts repeat the
    // same radius as R=3396190.0, so a change here must be made there too.
    std::string const radius = "3396190.0";
    std::pair<std::string, std::string> const keywords[] = {
      {"ProjectionName", "Equirectangular"}, {"EquatorialRadius", radius},
      {"PolarRadius", radius}, {"LatitudeType", "Planetocentric"},
      {"LongitudeDirection", "PositiveEast"}, {"LongitudeDomain", "360"},
      {"CenterLongitude", iString(centerLongitude)}, {"CenterLatitude", "0"},
      {"PixelResolution", iString(resolution)}};
    for (auto const &k : keywords) mapping.AddKeyword(PvlKeyword(k.first, k.second));
    Pvl label;
    label.AddGroup(mapping);
    return label;
  }

  class CameraSizing : public ::testing::Test {
    protected:
      // Each call writes its own file, camera0.cub, camera1.cub and so on, because count goes up
      // with every cube. The caller owns the returned camera.
      std::unique_ptr<Camera> open(CameraCube const &c) {
        std::string path = dir.file("camera" + iString(count++) + ".cub");
        OrvaTest::writeCameraCube(path, c);
        // The label is kept in the fixture, not in this function, so it outlives the camera a test
        // body holds. Holding it by pointer also keeps its address fixed when the vector grows.
        labels.emplace_back(new Pvl(path));
        return std::unique_ptr<Camera>(CameraFactory::Create(*labels.back()));
      }

      /**
       * The size and corner PROJ and numpy give for the camera's image edges
       * (every edge position maps here) and the extra ground points.
       */
      void expectPeerSize(Camera &camera, double centerLongitude, double res, Pvl &label,
                          int samples, int lines, std::string const &extra = "") {
        std::ostringstream py;
        // Seventeen significant digits carry a double through text unchanged, so the script starts
        // from the same longitudes and latitudes the camera gave.
        py.precision(17);
        py << "import numpy as np\nfrom pyproj import Proj\n"
           << "p = Proj(proj='eqc', R=3396190.0, lon_0=" << centerLongitude << ")\n"
           << "pts = [";
        int ns = camera.Samples(), nl = camera.Lines();
        // Both loops include their upper bound: pixel centers are whole numbers, so an image of ns
        // samples has its outer edges at 0.5 and ns + 0.5, which takes ns + 1 steps.
        for (int l = 0; l <= nl; l++) {
          for (int s = 0; s <= ns; s++) {
            // Skips the interior, leaving 2 * (ns + nl) positions on the outline. That is enough
            // only while the extremes of the projected range lie on the outline; a pole inside the
            // image has to come in through extra.
            if (l != 0 && l != nl && s != 0 && s != ns) continue;
            EXPECT_TRUE(camera.SetImage(s + 0.5, l + 0.5));
            py << "(" << camera.UniversalLongitude() << ", " << camera.UniversalLatitude()
               << "), ";
          }
        }
        py << extra << "]\n";
        expectSnappedSize(py.str(), res, label, samples, lines);
      }

      /**
       * Projects the ground points "pts" of a script with its projection "p",
       * snaps the range to the resolution as the sizing does and expects the
       * size and corner numpy gives.
       */
      void expectSnappedSize(std::string const &script, double res, Pvl &label, int samples,
                             int lines) {
        // The script passed in must already define np, p and pts and end with a newline, since the
        // projection and snapping code is appended straight after it. Only the left and top limits
        // are snapped, both outward; the right and bottom limits enter the size as they are. With
        // res 10, a minx of -12.34 becomes -20. A remainder within 1e-6 of 0 or of res counts as
        // on the grid and is left alone.
        std::ostringstream py;
        py.precision(17);
        py << script
           << "x, y = p([q[0] for q in pts], [q[1] for q in pts])\n"
           << "res = " << res << "\n"
           << "minx, maxx, miny, maxy = min(x), max(x), min(y), max(y)\n"
           << "r = abs(np.fmod(minx, res))\n"
           << "if r > 1e-6 and res - r > 1e-6: minx = np.floor(minx / res) * res\n"
           << "r = abs(np.fmod(maxy, res))\n"
           << "if r > 1e-6 and res - r > 1e-6: maxy = np.ceil(maxy / res) * res\n"
           << "print(int((maxx - minx) / res + 0.5), int((maxy - miny) / res + 0.5), "
              "repr(minx), repr(maxy))\n";
        std::string out = OrvaTest::python(py.str());
        std::istringstream in(out);
        int wantSamples, wantLines;
        double cornerX, cornerY;
        // A script that fails or prints something else is caught here, with its output as the
        // message. The assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(in >> wantSamples >> wantLines >> cornerX >> cornerY) << out;
        EXPECT_EQ(samples, wantSamples);
        EXPECT_EQ(lines, wantLines);
        PvlGroup &mapping = label.FindGroup("Mapping", Pvl::Traverse);
        // A millimeter of tolerance absorbs the rounding differences between the two projection
        // implementations, while a corner off by a whole pixel still fails.
        EXPECT_NEAR(mapping["UpperLeftCornerX"][0].ToDouble(), cornerX, 1e-3);
        EXPECT_NEAR(mapping["UpperLeftCornerY"][0].ToDouble(), cornerY, 1e-3);
      }

      OrvaTest::TempDir dir;
      std::vector<std::unique_ptr<Pvl> > labels;
      int count = 0;
  };
}

TEST_F(CameraSizing, ANadirImageIsSizedToItsOutline) {
  std::unique_ptr<Camera> camera = open(CameraCube());
  ASSERT_TRUE(camera->SetImage(4.5, 4.5));
  // A whole degree near the middle of the view keeps the image close to the projection's center
  // and has the same value in the label text and in the script.
  double center = std::round(camera->UniversalLongitude());
  Pvl label = mapLabel(center, 10.0);
  // A size in the label is ignored.
  label.FindGroup("Mapping").AddKeyword(PvlKeyword("MinimumLatitude", "-80"));
  int samples = 0, lines = 0;
  std::unique_ptr<Projection> proj(
      ProjectionFactory::CreateForCube(label, samples, lines, *camera));
  ASSERT_TRUE(proj);
  expectPeerSize(*camera, center, 10.0, label, samples, lines);
  PvlGroup &mapping = label.FindGroup("Mapping");
  EXPECT_EQ(mapping["PixelResolution"].Unit(), "meters/pixel");
  EXPECT_EQ(mapping["UpperLeftCornerX"].Unit(), "meters");

  // The projection maps the corner's outer edge to world position (0.5, 0.5).
  double ulx = mapping["UpperLeftCornerX"][0].ToDouble();
  double uly = mapping["UpperLeftCornerY"][0].ToDouble();
  // World 0.5 is the outer edge of the first pixel, not its center, so the returned projection
  // must give back exactly the corner stored in the label.
  ASSERT_TRUE(proj->SetWorld(0.5, 0.5));
  EXPECT_NEAR(proj->XCoordinate(), ulx, 1e-6);
  EXPECT_NEAR(proj->YCoordinate(), uly, 1e-6);
}

TEST_F(CameraSizing, APoleInViewWidensTheRangeToThePole) {
  // A polar orbit over an upright target, the spacecraft above the north pole at et 1765.
  CameraCube c;
  // The right-angle inclination with no pole tilt or spin carries the orbit over the pole, and et
  // is the midpoint of the 1760 to 1770 time span.
  c.scene.inclination = M_PI / 2;
  c.scene.poleTilt = 0.0;
  c.scene.spinRate = 0.0;
  c.scene.startTime = 1760.0;
  c.scene.endTime = 1770.0;
  c.et = 1765.0;
  c.focalLength = 5.0;
  std::unique_ptr<Camera> camera = open(c);
  // Confirms the setup before anything is sized: if the pole were not in the image, the extra
  // point below would widen the expected range wrongly.
  ASSERT_TRUE(camera->SetUniversalGround(90.0, 0.0));
  ASSERT_TRUE(camera->InCube());

  Pvl label = mapLabel(180.0, 50.0);
  int samples = 0, lines = 0;
  std::unique_ptr<Projection> proj(
      ProjectionFactory::CreateForCube(label, samples, lines, *camera));
  ASSERT_TRUE(proj);
  // The walk along the outline never reaches a pole inside the image, so the pole is added by
  // hand. Longitude 0 is half a turn from the center longitude 180.
  expectPeerSize(*camera, 180.0, 50.0, label, samples, lines, "(0.0, 90.0)");
  double uly = label.FindGroup("Mapping")["UpperLeftCornerY"][0].ToDouble();
  // Equirectangular y at the pole is a quarter of the circumference, about 5334722.78 meters; at
  // 50 meters per pixel this snaps up to 106695 pixels, or 5334750.
  EXPECT_NEAR(uly, std::ceil(3396190.0 * M_PI / 2 / 50.0) * 50.0, 1e-6);
}

TEST_F(CameraSizing, AnImageMissingTheTargetHasNoSize) {
  CameraCube c;
  c.boresightSample = 20000.0;   // every look passes 80 degrees off nadir, beyond the limb
  std::unique_ptr<Camera> camera = open(c);
  ASSERT_FALSE(camera->SetImage(4.5, 4.5));
  Pvl label = mapLabel(0.0, 10.0);
  // The odd starting values show whether a failed call touched its outputs; zero could be mistaken
  // for a computed size.
  int samples = -7, lines = -7;
  std::string errors = OrvaTest::errorsOf([&] {
    delete ProjectionFactory::CreateForCube(label, samples, lines, *camera);
  });
  EXPECT_NE(errors.find("**PROJECTION ERROR** Unable to create projection\n"
                        "**PROJECTION ERROR** No position of the camera image maps into the "
                        "projection"), std::string::npos) << errors;
  EXPECT_EQ(samples, -7);
  EXPECT_EQ(lines, -7);
  EXPECT_FALSE(label.FindGroup("Mapping").HasKeyword("UpperLeftCornerX"));
}

// A missing PixelResolution records an error before Scale is tried. When Scale answers, that error
// must go while the caller's older entry stays; when Scale is absent too, both errors must remain.
TEST_F(CameraSizing, TheScaleFallbackDropsTheResolutionErrorOnlyWhenScaleIsRead) {
  std::unique_ptr<Camera> camera = open(CameraCube());
  ASSERT_TRUE(camera->SetImage(4.5, 4.5));
  double center = std::round(camera->UniversalLongitude());
  struct Case {
    std::string what;
    bool scale;   // the group carries Scale instead of PixelResolution
  } const cases[] = {{"scale only", true}, {"neither", false}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    Pvl label = mapLabel(center, 10.0);
    PvlGroup &mapping = label.FindGroup("Mapping");
    mapping.DeleteKeyword("PixelResolution");
    // On this sphere a degree is about 59274.7 meters, so 5000 pixels per degree comes to roughly
    // 11.85 meters per pixel.
    if (c.scale) mapping.AddKeyword(PvlKeyword("Scale", "5000"));
    iException::Clear();
    iException::Message(iException::UserError, "an earlier entry", "test", 1);
    int samples = 0, lines = 0;
    std::string errors = OrvaTest::errorsOf([&] {
      delete ProjectionFactory::CreateForCube(label, samples, lines, *camera);
      // The successful case throws nothing of its own, so this entry gives errorsOf something to
      // catch and exposes what is left on the error list. In the failing case the factory throws
      // first and this line is not reached.
      throw iException::Message(iException::UserError, "done", "test", 2);
    });
    EXPECT_NE(errors.find("an earlier entry"), std::string::npos) << errors;
    size_t scaleError = errors.find("Keyword [Scale]");
    size_t resolutionError = errors.find("Keyword [PixelResolution]");
    if (c.scale) {
      EXPECT_EQ(errors.find("**USER ERROR** done"), 0u) << errors;
      EXPECT_EQ(resolutionError, std::string::npos) << errors;
      EXPECT_GT(samples, 0);
      continue;
    }
    EXPECT_EQ(errors.find("**PROJECTION ERROR** Unable to create projection"), 0u) << errors;
    ASSERT_NE(scaleError, std::string::npos) << errors;
    ASSERT_NE(resolutionError, std::string::npos) << errors;
    // The text lists the newest entry first, so the Scale error, recorded after the resolution
    // error, has to appear before it.
    EXPECT_LT(scaleError, resolutionError) << errors;
  }
}

TEST_F(CameraSizing, AnImageAcrossTheLimbIsSizedByItsOutermostMappingPositions) {
  // Detector sample 7000 from the boresight looks 63.4 degrees off nadir, where
  // the limb lies: the image's left part sees the target, the right part space,
  // and the limb crosses every line at another sample.
  CameraCube c;
  c.scene.samples = 40;
  c.scene.lines = 30;
  // With 40 samples, putting the boresight at 7020 sets sample 20 exactly 7000 samples away from
  // it, so the limb falls inside the frame.
  c.boresightSample = 7020.0;
  std::unique_ptr<Camera> camera = open(c);
  int ns = camera->Samples(), nl = camera->Lines();

  // Every edge position with whether it maps; Python applies the walk's rule.
  std::ostringstream py;
  py.precision(17);
  py << "import numpy as np\nfrom pyproj import Proj\n"
     << "p = Proj(proj='eqc', R=3396190.0, lon_0=0)\n"
     << "ns, nl = " << ns << ", " << nl << "\n"
     << "rows = {}\n";
  bool seen = false, missed = false;
  for (int l = 0; l <= nl; l++) {
    py << "rows[" << l << "] = [";
    for (int s = 0; s <= ns; s++) {
      // Unlike the outline walk, this visits the interior as well, because the last position that
      // maps on a line may be anywhere along it. Misses are stored as None to keep the row's
      // order.
      if (camera->SetImage(s + 0.5, l + 0.5)) {
        seen = true;
        py << "(" << camera->UniversalLongitude() << ", " << camera->UniversalLatitude() << "), ";
      }
      else {
        missed = true;
        py << "None, ";
      }
    }
    py << "]\n";
  }
  // Without both hits and misses the limb would not cross the image, and the script's rule for
  // partly mapped lines would go unchecked.
  ASSERT_TRUE(seen && missed);
  // The first and last rows give every position that maps; a row between them gives just its first
  // and last hit, and nothing if it has none.
  py << "pts = []\n"
     << "for l in range(nl + 1):\n"
     << "    row = rows[l]\n"
     << "    if l in (0, nl):\n"
     << "        pts += [q for q in row if q is not None]\n"
     << "        continue\n"
     << "    hits = [q for q in row if q is not None]\n"
     << "    if hits:\n"
     << "        pts += [hits[0], hits[-1]]\n";

  Pvl label = mapLabel(0.0, 1000.0);
  int samples = 0, lines = 0;
  std::unique_ptr<Projection> proj(
      ProjectionFactory::CreateForCube(label, samples, lines, *camera));
  ASSERT_TRUE(proj);
  expectSnappedSize(py.str(), 1000.0, label, samples, lines);
}
