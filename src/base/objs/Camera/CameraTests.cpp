#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AlphaCube.h"
#include "Camera.h"
#include "CameraDetectorMap.h"
#include "CameraDistortionMap.h"
#include "CameraFactory.h"
#include "CameraFixture.h"
#include "CameraFocalPlaneMap.h"
#include "CameraGroundMap.h"
#include "FramingCamera.h"
#include "iException.h"
#include "iString.h"
#include "iTime.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SurfacePoint.h"

using namespace Orva;
using OrvaTest::CameraCube;

namespace {
  struct Pixel {
    double sample, line;
  };

  //! What the numpy peer sees through a pixel: a ground point, or none.
  struct PeerPoint {
    bool hit;
    double lat, lon, radius;   // degrees, degrees, km
    double ra, dec;            // degrees
  };

  //! The sub-area of a cube, as the peer needs it.
  struct SubArea {
    double startSample = 0.5, startLine = 0.5, sampleSlope = 1.0, lineSlope = 1.0;
  };

  class CameraCubes : public ::testing::Test {
    protected:
      //! A camera of the cube, made through the factory from the file's label.
      std::unique_ptr<Camera> open(CameraCube const &c, std::string const &name = "camera.cub") {
        std::string path = dir.file(name);
        OrvaTest::writeCameraCube(path, c);
        labels.emplace_back(new Pvl(path));
        return std::unique_ptr<Camera>(CameraFactory::Create(*labels.back()));
      }

      /**
       * The peer: each pixel through the sub-area, summing, the affine and
       * radial formulas, the analytic pointing and body rotation at the time
       * of the pixel, and a ray-ellipsoid quadratic.
       */
      std::vector<PeerPoint> peer(CameraCube const &c, std::vector<Pixel> const &pixels,
                                  std::vector<double> const &times, SubArea const &sub = {},
                                  std::string const &scene = "") {
        std::ostringstream py;
        py.precision(17);
        py << (scene.empty() ? OrvaTest::pythonScene(c.scene) : scene)
           << "f, summing, fs, fl = " << c.focalLength << ", " << c.summing << ", "
           << c.firstSample << ", " << c.firstLine << "\n"
           << "bs, bl, line = " << c.boresightS() << ", " << c.boresightL() << ", "
           << (c.kind == CameraCube::Line ? "True" : "False") << "\n"
           << "tx = [" << c.transx[0] << ", " << c.transx[1] << ", " << c.transx[2] << "]\n"
           << "ty = [" << c.transy[0] << ", " << c.transy[1] << ", " << c.transy[2] << "]\n"
           << "k = [" << c.odk[0] << ", " << c.odk[1] << ", " << c.odk[2] << "]\n"
           << "ss, sl, slopeS, slopeL = " << sub.startSample << ", " << sub.startLine << ", "
           << sub.sampleSlope << ", " << sub.lineSlope << "\n"
           << "sensor, zdir = " << c.sensorLine << ", " << c.zDirection << "\n"
           << "pixels = [";
        for (std::size_t i = 0; i < pixels.size(); i++) {
          py << "(" << pixels[i].sample << ", " << pixels[i].line << ", " << times[i] << "), ";
        }
        py << "]\n"
           << "for s, l, et in pixels:\n"
           << "    ps = (s - 0.5) * slopeS + ss\n"
           << "    pl = (l - 0.5) * slopeL + sl\n"
           << "    ds = (ps - 1) * summing + summing * 0.5 + 0.5 + (fs - 1)\n"
           << "    dl = bl + sensor if line else (pl - 1) * summing + summing * 0.5 + 0.5 + (fl - 1)\n"
           << "    cs, cl = ds - bs, dl - bl\n"
           << "    x = tx[0] + tx[1] * cs + tx[2] * cl\n"
           << "    y = ty[0] + ty[1] * cs + ty[2] * cl\n"
           << "    r2 = x * x + y * y\n"
           << "    D = k[0] + r2 * (k[1] + r2 * k[2]) if r2 > 1e-6 else 0.0\n"
           << "    look = np.array([x - x * D, y - y * D, zdir * f])\n"
           << "    look /= np.linalg.norm(look)\n"
           << "    lookJ = pointing(et).T @ look\n"
           << "    ra = np.degrees(np.arctan2(lookJ[1], lookJ[0])) % 360.0\n"
           << "    dec = np.degrees(np.arcsin(lookJ[2]))\n"
           << "    d = body(et) @ lookJ\n"
           << "    p = body(et) @ spacecraft(et)[0]\n"
           << "    qa = np.sum(d * d / radii**2)\n"
           << "    qb = 2 * np.sum(p * d / radii**2)\n"
           << "    qc = np.sum(p * p / radii**2) - 1\n"
           << "    disc = qb * qb - 4 * qa * qc\n"
           << "    if disc < 0:\n"
           << "        print('miss 0 0 0 %.17g %.17g' % (ra, dec))\n"
           << "        continue\n"
           << "    t = (-qb - np.sqrt(disc)) / (2 * qa)\n"
           << "    X = p + t * d\n"
           << "    lat = np.degrees(np.arcsin(X[2] / np.linalg.norm(X)))\n"
           << "    lon = np.degrees(np.arctan2(X[1], X[0])) % 360.0\n"
           << "    print('hit %.17g %.17g %.17g %.17g %.17g' % (lat, lon, np.linalg.norm(X), ra, dec))\n";
        std::istringstream out(OrvaTest::python(py.str()));
        std::vector<PeerPoint> points;
        std::string word;
        while (out >> word) {
          PeerPoint p;
          p.hit = word == "hit";
          out >> p.lat >> p.lon >> p.radius >> p.ra >> p.dec;
          points.push_back(p);
        }
        EXPECT_EQ(points.size(), pixels.size()) << py.str();
        return points;
      }

      /**
       * The camera's pixels against the peer, and each ground point back to
       * its pixel. scene, when given, is the peer's geometry instead of the
       * cube's analytic one.
       */
      void checkPixels(Camera &camera, CameraCube const &c, std::vector<Pixel> const &pixels,
                       SubArea const &sub, double pixelTolerance,
                       std::string const &scene = "") {
        std::vector<double> times;
        std::vector<bool> hits;
        for (Pixel const &p : pixels) {
          hits.push_back(camera.SetImage(p.sample, p.line));
          times.push_back(camera.Time().Et());
        }
        std::vector<PeerPoint> expected = peer(c, pixels, times, sub, scene);
        ASSERT_EQ(expected.size(), pixels.size());
        for (std::size_t i = 0; i < pixels.size(); i++) {
          SCOPED_TRACE("pixel " + iString(pixels[i].sample) + ", " + iString(pixels[i].line));
          ASSERT_EQ(hits[i], expected[i].hit);
          ASSERT_TRUE(camera.SetImage(pixels[i].sample, pixels[i].line));
          EXPECT_TRUE(camera.HasIntersection());
          EXPECT_DOUBLE_EQ(camera.Sample(), pixels[i].sample);
          EXPECT_DOUBLE_EQ(camera.Line(), pixels[i].line);
          EXPECT_NEAR(camera.UniversalLatitude(), expected[i].lat, 1e-9);
          EXPECT_NEAR(camera.UniversalLongitude(), expected[i].lon, 1e-9);
          EXPECT_NEAR(camera.LocalRadius().GetKilometers(), expected[i].radius, 1e-6);

          double lat = camera.UniversalLatitude(), lon = camera.UniversalLongitude();
          ASSERT_TRUE(camera.SetUniversalGround(lat, lon));
          EXPECT_NEAR(camera.Sample(), pixels[i].sample, pixelTolerance);
          EXPECT_NEAR(camera.Line(), pixels[i].line, pixelTolerance);
          EXPECT_TRUE(camera.HasIntersection());
        }
      }

      OrvaTest::TempDir dir;
      std::vector<std::unique_ptr<Pvl> > labels;
  };

  std::vector<Pixel> const corners = {{0.5, 0.5}, {8.5, 0.5}, {0.5, 8.5}, {8.5, 8.5},
                                      {4.5, 4.5}, {1.0, 1.0}, {3.25, 7.75}, {6.0, 2.0}};
}

TEST_F(CameraCubes, FramingPixelsAgreeWithARayEllipsoidPeerAndComeBack) {
  struct Case {
    std::string name;
    std::function<void(CameraCube &)> set;
    double pixelTolerance;
  };
  std::vector<Case> cases = {
    {"sphere", [](CameraCube &) {}, 1e-6},
    {"triaxial", [](CameraCube &c) {
       c.scene.radii[0] = 3500.0; c.scene.radii[1] = 3300.0; c.scene.radii[2] = 3100.0;
     }, 1e-6},
    {"summing 2 from detector sample 3", [](CameraCube &c) {
       c.summing = 2.0; c.firstSample = 3.0; c.firstLine = 2.0;
     }, 1e-6},
    // The inverse stops once a step is below a hundredth of a pixel.
    {"radial distortion", [](CameraCube &c) { c.odk[1] = 5.0; c.odk[2] = -100.0; }, 1e-3},
    {"rotated detector", [](CameraCube &c) {
       double a = 0.3, p = 0.01;
       c.transx[1] = p * std::cos(a); c.transx[2] = -p * std::sin(a);
       c.transy[1] = p * std::sin(a); c.transy[2] = p * std::cos(a);
       c.itranss[1] = std::cos(a) / p; c.itranss[2] = std::sin(a) / p;
       c.itransl[1] = -std::sin(a) / p; c.itransl[2] = std::cos(a) / p;
     }, 1e-6},
    // The focal plane's z axis reversed, and the instrument's -z axis on the planet.
    {"mirrored focal plane", [](CameraCube &c) {
       c.zDirection = -1.0; c.scene.reversedBoresight = true; c.odk[1] = 5.0;
     }, 1e-3},
  };
  for (Case const &k : cases) {
    SCOPED_TRACE(k.name);
    CameraCube c;
    k.set(c);
    std::unique_ptr<Camera> camera = open(c, "frame.cub");
    EXPECT_EQ(camera->GetCameraType(), 0);
    EXPECT_NEAR(camera->Time().Et(), c.et, 1e-6);
    checkPixels(*camera, c, corners, SubArea(), k.pixelTolerance);
    labels.clear();
  }
}

TEST_F(CameraCubes, ASubAreaIsMappedToItsParentImage) {
  // A 2x sub-sampled sub-area starting at parent sample 100.5 and line 40.5.
  CameraCube c;
  c.boresightSample = 108.5;
  c.boresightLine = 48.5;
  c.edit = [](Pvl &label) {
    PvlGroup alpha("AlphaCube");
    for (auto const &k : std::vector<std::pair<std::string, std::string> >{
             {"AlphaSamples", "300"}, {"AlphaLines", "100"}, {"AlphaStartingSample", "100.5"},
             {"AlphaStartingLine", "40.5"}, {"AlphaEndingSample", "116.5"},
             {"AlphaEndingLine", "56.5"}, {"BetaSamples", "8"}, {"BetaLines", "8"}}) {
      alpha.AddKeyword(PvlKeyword(k.first, k.second));
    }
    label.FindObject("OrvaCube").AddGroup(alpha);
  };
  std::unique_ptr<Camera> camera = open(c);
  ASSERT_TRUE(camera->SetImage(1.0, 1.0));
  EXPECT_DOUBLE_EQ(camera->DetectorMap()->ParentSample(), 101.5);
  EXPECT_DOUBLE_EQ(camera->DetectorMap()->ParentLine(), 41.5);
  SubArea sub;
  sub.startSample = 100.5;
  sub.startLine = 40.5;
  sub.sampleSlope = sub.lineSlope = 2.0;
  checkPixels(*camera, c, corners, sub, 1e-6);
  // The cache has one point per line of this cube, and one more, for a range of times.
  EXPECT_EQ(camera->CacheSize(1000.0, 1000.0), 1);
  EXPECT_EQ(camera->CacheSize(1000.0, 1001.0), 9);
}

TEST_F(CameraCubes, APixelOffThePlanetMissesAndTheFarSideIsNotSeen) {
  // 20 mm per detector pixel: the corners look past the limb.
  CameraCube c;
  c.transx[1] = 20.0;
  c.transy[2] = 20.0;
  c.itranss[1] = 0.05;
  c.itransl[2] = 0.05;
  std::unique_ptr<Camera> camera = open(c);
  std::vector<Pixel> pixels = {{0.5, 0.5}, {4.5, 4.5}, {8.5, 4.5}};
  std::vector<double> times(3, camera->Time().Et());
  std::vector<PeerPoint> expected = peer(c, pixels, times);
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_FALSE(expected[0].hit);
  EXPECT_TRUE(expected[1].hit);

  EXPECT_TRUE(camera->SetImage(4.5, 4.5));
  double lat = camera->UniversalLatitude(), lon = camera->UniversalLongitude();
  for (std::size_t i = 0; i < pixels.size(); i++) {
    EXPECT_EQ(camera->SetImage(pixels[i].sample, pixels[i].line), expected[i].hit) << i;
    EXPECT_EQ(camera->HasIntersection(), expected[i].hit) << i;
    EXPECT_DOUBLE_EQ(camera->Sample(), pixels[i].sample);
    // Off the planet the look direction still has a place on the sky.
    EXPECT_NEAR(camera->RightAscension(), expected[i].ra, 1e-9);
    EXPECT_NEAR(camera->Declination(), expected[i].dec, 1e-9);
  }

  // The antipode of the centre is on the far side, for the setters and for GetXY.
  double x = 7.0, y = 7.0;
  EXPECT_FALSE(camera->SetUniversalGround(-lat, lon + 180.0));
  EXPECT_FALSE(camera->HasIntersection());
  EXPECT_FALSE(camera->GroundMap()->GetXY(-lat, lon + 180.0, 3396190.0, &x, &y));
  EXPECT_EQ(x, 7.0);
  EXPECT_EQ(y, 7.0);
  // GetXY of the centre's point is its undistorted focal-plane position.
  ASSERT_TRUE(camera->GroundMap()->GetXY(lat, lon, 3396190.0, &x, &y));
  EXPECT_NEAR(x, 0.0, 1e-9);
  EXPECT_NEAR(y, 0.0, 1e-9);
  // A point that is not valid is not set.
  EXPECT_FALSE(camera->SetGround(SurfacePoint()));
}

TEST_F(CameraCubes, AToolkitErrorLeftPendingIsRaisedByTheNextPixel) {
  std::unique_ptr<Camera> camera = open(CameraCube());
  ASSERT_TRUE(camera->SetImage(4.5, 4.5));
  double lat = camera->UniversalLatitude();
  sigerr_c("SPICE(EARLIER)");
  std::string errors = OrvaTest::errorsOf([&] { camera->SetImage(2.5, 3.5); });
  EXPECT_NE(errors.find("SPICE(EARLIER)"), std::string::npos) << errors;
  EXPECT_EQ(camera->UniversalLatitude(), lat);
  EXPECT_TRUE(camera->SetImage(2.5, 3.5));
  EXPECT_NE(camera->UniversalLatitude(), lat);
}

TEST_F(CameraCubes, ASkyTargetHasDirectionsButNoSurface) {
  // Either sign of the focal plane's z axis: the way back undoes the way there.
  for (double z : {1.0, -1.0}) {
    CameraCube c;
    c.scene.target = "Sky";
    c.scene.bodyFrameCode = 1;
    c.zDirection = z;
    std::unique_ptr<Camera> camera = open(c, z > 0 ? "camera.cub" : "mirrored.cub");
    ASSERT_EQ(camera->DistortionMap()->ZDirection(), z);
    std::vector<double> times(corners.size(), camera->Time().Et());
    std::vector<PeerPoint> expected = peer(c, corners, times);
    ASSERT_EQ(expected.size(), corners.size());
    for (std::size_t i = 0; i < corners.size(); i++) {
      SCOPED_TRACE(iString(z) + ": " + iString((int) i));
      EXPECT_FALSE(camera->SetImage(corners[i].sample, corners[i].line));
      EXPECT_FALSE(camera->HasIntersection());
      double ra = camera->RightAscension(), dec = camera->Declination();
      EXPECT_NEAR(ra, expected[i].ra, 1e-9);
      EXPECT_NEAR(dec, expected[i].dec, 1e-9);

      ASSERT_TRUE(camera->SetRightAscensionDeclination(ra, dec));
      EXPECT_NEAR(camera->Sample(), corners[i].sample, 1e-6);
      EXPECT_NEAR(camera->Line(), corners[i].line, 1e-6);
      EXPECT_FALSE(camera->HasIntersection()) << "the flag is left as the look direction set it";
      // The opposite direction lies behind the camera, though it projects onto the same pixel.
      EXPECT_FALSE(camera->SetRightAscensionDeclination(std::fmod(ra + 180.0, 360.0), -dec));

      double x = 0.0, y = 0.0;
      EXPECT_FALSE(camera->GroundMap()->GetXY(0.0, 0.0, 1000.0, &x, &y));
      EXPECT_FALSE(camera->SetUniversalGround(0.0, 0.0));
    }
  }
}

TEST_F(CameraCubes, InstrumentValuesBandsAndTheCubeEdges) {
  CameraCube c;
  c.scene.bands = 3;
  c.edit = [](Pvl &label) {
    label.FindGroup("Instrument", Pvl::Traverse).AddKeyword(PvlKeyword("ReferenceBand", "2"));
  };
  std::unique_ptr<Camera> camera = open(c);
  EXPECT_EQ(camera->Samples(), 8);
  EXPECT_EQ(camera->Lines(), 8);
  EXPECT_EQ(camera->Bands(), 3);
  EXPECT_EQ(camera->ReferenceBand(), 2);
  EXPECT_TRUE(camera->HasReferenceBand());
  EXPECT_DOUBLE_EQ(camera->FocalLength(), 35.0);
  EXPECT_DOUBLE_EQ(camera->PixelPitch(), 0.01);
  EXPECT_FALSE(camera->HasProjection());
  EXPECT_TRUE(camera->IsBandIndependent());
  EXPECT_EQ(camera->SpkTargetId(), -999);
  EXPECT_EQ(camera->SpkCenterId(), 499);
  // LoadCache left the camera at band 1.
  EXPECT_EQ(camera->Band(), 1);
  camera->SetBand(3);
  EXPECT_EQ(camera->Band(), 3);
  std::pair<double, double> times = camera->StartEndEphemerisTimes();
  EXPECT_EQ(times.first, camera->Time().Et());
  EXPECT_EQ(times.second, times.first);
  EXPECT_EQ(camera->CacheStartTime().Et(), times.first);

  // InCube takes the outer edges of the cube's pixels.
  struct Edge {
    double sample, line;
    bool in;
  } edges[] = {{0.5, 0.5, true}, {8.5, 8.5, true}, {0.4999, 4.0, false},
               {8.5001, 4.0, false}, {4.0, 8.5001, false}, {4.0, 0.4999, false}};
  for (Edge const &e : edges) {
    camera->SetImage(e.sample, e.line);
    EXPECT_EQ(camera->InCube(), e.in) << e.sample << " " << e.line;
  }

  // The resolution from the spacecraft's distance to the centre's point.
  ASSERT_TRUE(camera->SetImage(4.5, 4.5));
  double spacecraft[3], point[3];
  camera->InstrumentPosition(spacecraft);
  camera->Coordinate(point);
  double d = std::sqrt(std::pow(spacecraft[0] - point[0], 2) + std::pow(spacecraft[1] - point[1], 2) +
                       std::pow(spacecraft[2] - point[2], 2));
  EXPECT_NEAR(camera->PixelResolution(), d * 1000.0 * 0.01 / 35.0, 1e-9);
  EXPECT_DOUBLE_EQ(camera->Resolution(), camera->PixelResolution());
  camera->SetImage(0.5, 0.5);
  camera->SetTime(camera->Time());
  EXPECT_EQ(camera->PixelResolution(), -1.0);

  // A missing instrument value is the kernel-value error.
  Pvl noPitch = *labels.back();
  noPitch.FindObject("NaifKeywords").DeleteKeyword("INS-999001_PIXEL_PITCH");
  EXPECT_NE(OrvaTest::errorsOf([&] { delete CameraFactory::Create(noPitch); })
                .find("INS-999001_PIXEL_PITCH"), std::string::npos);

  // Without bands no corner gives a time, so the cache has no range.
  Pvl noBands = *labels.back();
  noBands.FindObject("OrvaCube").FindObject("Core").FindGroup("Dimensions")["Bands"] = "0";
  std::string errors = OrvaTest::errorsOf([&] { delete CameraFactory::Create(noBands); });
  EXPECT_NE(errors.find("**PROGRAMMER ERROR** Unable to find time range for the spice kernels"),
            std::string::npos) << errors;

  // Without ReferenceBand in the Instrument group there is no reference band.
  std::unique_ptr<Camera> plain = open(CameraCube(), "plain.cub");
  EXPECT_EQ(plain->ReferenceBand(), 0);
  EXPECT_FALSE(plain->HasReferenceBand());
}

TEST_F(CameraCubes, GeometricTilingHints) {
  std::unique_ptr<Camera> camera = open(CameraCube());
  int start = 0, end = 0;
  camera->GetGeometricTilingHint(start, end);
  EXPECT_EQ(start, 128);
  EXPECT_EQ(end, 8);

  std::string const prefix = "Camera::SetGeometricTilingHint ";
  struct Case {
    int start, end;
    std::string error;
  } cases[] = {
    {2, 2, ""},
    {4, 2, ""},
    {1024, 512, ""},
    {1073741824, 2, ""},
    {4, 4, "End size must be a power of 2 less than the start size, but greater than 2"},
    {16, 3, "End size must be a power of 2 less than the start size, but greater than 2"},
    {3, 2, "Start size must be at least 4"},
    {12, 2, "Start size must be a power of 2"},
    {2147483647, 2, "Start size must be a power of 2"},
    {8, 16, "End size must be smaller than the start size"},
  };
  for (Case const &k : cases) {
    SCOPED_TRACE(std::to_string(k.start) + " " + std::to_string(k.end));
    camera->SetGeometricTilingHint(64, 4);
    if (k.error.empty()) {
      camera->SetGeometricTilingHint(k.start, k.end);
      camera->GetGeometricTilingHint(start, end);
      EXPECT_EQ(start, k.start);
      EXPECT_EQ(end, k.end);
    }
    else {
      OrvaTest::expectError([&] { camera->SetGeometricTilingHint(k.start, k.end); },
                            iException::ProgrammerError, prefix + k.error);
      camera->GetGeometricTilingHint(start, end);
      EXPECT_EQ(start, 64);
      EXPECT_EQ(end, 4);
    }
  }
}

TEST_F(CameraCubes, FramingShutterTimes) {
  std::unique_ptr<Camera> camera = open(CameraCube());
  FramingCamera *framing = dynamic_cast<FramingCamera *>(camera.get());
  ASSERT_NE(framing, nullptr);
  std::pair<iTime, iTime> times = framing->ShutterOpenCloseTimes(100.0, 0.5);
  EXPECT_EQ(times.first.Et(), 100.0);
  EXPECT_EQ(times.second.Et(), 100.5);
  // The test camera is seen at the middle of its exposure.
  EXPECT_NEAR(camera->Time().Et(), 1005.0, 1e-6);
}

namespace {
  //! An equirectangular Mapping group of 8 x 8 pixels of res metres about a point.
  std::function<void(Pvl &)> mapped(double lat, double lon, double res) {
    return [lat, lon, res](Pvl &label) {
      PvlGroup mapping("Mapping");
      double a = 3396190.0;
      std::vector<std::pair<std::string, std::string> > keys = {
        {"ProjectionName", "Equirectangular"}, {"EquatorialRadius", iString(a)},
        {"PolarRadius", iString(a)}, {"LatitudeType", "Planetocentric"},
        {"LongitudeDirection", "PositiveEast"}, {"LongitudeDomain", "360"},
        {"CenterLongitude", iString(lon)}, {"CenterLatitude", iString(lat)},
        {"PixelResolution", iString(res)}, {"UpperLeftCornerX", iString(-4.0 * res)},
        {"UpperLeftCornerY", iString(a * lat * M_PI / 180.0 + 4.0 * res)}};
      for (auto const &k : keys) mapping.AddKeyword(PvlKeyword(k.first, k.second));
      label.FindObject("OrvaCube").AddGroup(mapping);
    };
  }

  //! Latitude and longitude of map pixels by PROJ's inverse equirectangular.
  std::vector<std::pair<double, double> > projInverse(double lat, double lon, double res,
                                                      std::vector<Pixel> const &pixels) {
    std::ostringstream py;
    py.precision(17);
    py << "from pyproj import Proj\n"
       << "p = Proj('+proj=eqc +lat_ts=" << lat << " +lon_0=" << lon << " +R=3396190 +units=m')\n"
       << "a, res = 3396190.0, " << res << "\n"
       << "import math\n"
       << "ulx, uly = -4 * res, a * math.radians(" << lat << ") + 4 * res\n";
    for (Pixel const &q : pixels) {
      py << "lo, la = p((" << q.sample << " - 0.5) * res + ulx, uly - (" << q.line
         << " - 0.5) * res, inverse=True)\n"
         << "print('%.17g %.17g' % (la, lo % 360.0))\n";
    }
    std::istringstream out(OrvaTest::python(py.str()));
    std::vector<std::pair<double, double> > result;
    double la, lo;
    while (out >> la >> lo) result.push_back({la, lo});
    return result;
  }
}

TEST_F(CameraCubes, AMapProjectedCubeMapsItsPixelsThroughTheProjection) {
  double lat, lon;
  {
    std::unique_ptr<Camera> plain = open(CameraCube(), "plain.cub");
    ASSERT_TRUE(plain->SetImage(4.5, 4.5));
    lat = plain->UniversalLatitude();
    lon = plain->UniversalLongitude();
  }
  CameraCube c;
  c.edit = mapped(lat, lon, 50.0);
  std::unique_ptr<Camera> camera = open(c, "mapped.cub");
  ASSERT_TRUE(camera->HasProjection());

  std::vector<std::pair<double, double> > expected = projInverse(lat, lon, 50.0, corners);
  ASSERT_EQ(expected.size(), corners.size());
  for (std::size_t i = 0; i < corners.size(); i++) {
    SCOPED_TRACE(i);
    // LoadCache left the projection in use.
    ASSERT_TRUE(camera->SetImage(corners[i].sample, corners[i].line));
    EXPECT_TRUE(camera->HasIntersection());
    EXPECT_EQ(camera->Sample(), corners[i].sample);
    EXPECT_EQ(camera->Line(), corners[i].line);
    EXPECT_NEAR(camera->UniversalLatitude(), expected[i].first, 1e-9);
    EXPECT_NEAR(camera->UniversalLongitude(), expected[i].second, 1e-9);

    ASSERT_TRUE(camera->SetUniversalGround(expected[i].first, expected[i].second));
    EXPECT_NEAR(camera->Sample(), corners[i].sample, 1e-6);
    EXPECT_NEAR(camera->Line(), corners[i].line, 1e-6);

    // Ignoring the projection, the same point lies at an image pixel of the detector.
    camera->IgnoreProjection(true);
    ASSERT_TRUE(camera->SetUniversalGround(expected[i].first, expected[i].second));
    double sample = camera->Sample(), line = camera->Line();
    ASSERT_TRUE(camera->SetImage(sample, line));
    EXPECT_NEAR(camera->UniversalLatitude(), expected[i].first, 1e-9);
    camera->IgnoreProjection(false);
  }

  // A map of the far side: its pixels are not seen.
  CameraCube far;
  far.edit = mapped(-lat, lon + 180.0, 50.0);
  std::unique_ptr<Camera> hidden = open(far, "far.cub");
  ASSERT_TRUE(hidden->SetImage(4.5, 4.5) == false);
  EXPECT_FALSE(hidden->HasIntersection());
}

namespace {
  // The search in time looks inside the cached lines only: a point seen right
  // at the top edge of the first line may fall outside by a rounding.
  std::vector<Pixel> const linePixels = {{0.5, 0.75}, {16.5, 0.75}, {8.0, 10.0}, {1.0, 20.25},
                                         {16.5, 20.25}, {3.7, 13.2}};
}

TEST_F(CameraCubes, LineScanLinesAreTimesOnBothTargets) {
  struct Case {
    std::string name;
    std::function<void(CameraCube &)> set;
  };
  std::vector<Case> cases = {
    {"sphere", [](CameraCube &) {}},
    {"triaxial", [](CameraCube &c) {
       c.scene.radii[0] = 3500.0; c.scene.radii[1] = 3300.0; c.scene.radii[2] = 3100.0;
     }},
    {"sensor line ahead of the boresight, summing 2", [](CameraCube &c) {
       c.sensorLine = 3.0; c.summing = 2.0; c.scene.samples = 8;
     }},
    {"mirrored focal plane, sensor line behind the boresight", [](CameraCube &c) {
       c.zDirection = -1.0; c.scene.reversedBoresight = true; c.sensorLine = -2.0;
     }},
  };
  for (Case const &k : cases) {
    SCOPED_TRACE(k.name);
    CameraCube c = OrvaTest::lineScanCube();
    k.set(c);
    std::unique_ptr<Camera> camera = open(c, "line.cub");
    EXPECT_EQ(camera->GetCameraType(), 2);
    // The cache spans the image lines' times.
    EXPECT_NEAR(camera->CacheStartTime().Et(), 1002.0, 1e-6);
    EXPECT_NEAR(camera->CacheEndTime().Et(), 1007.0, 1e-6);
    for (Pixel const &p : linePixels) {
      camera->SetImage(p.sample, p.line);
      EXPECT_NEAR(camera->Time().Et(), 1002.0 + (p.line - 0.5) * 0.25, 1e-6);
    }
    std::vector<Pixel> pixels;
    for (Pixel const &p : linePixels) {
      if (p.sample <= c.scene.samples + 0.5) pixels.push_back(p);
    }
    checkPixels(*camera, c, pixels, SubArea(), 1e-6);
    labels.clear();
  }
}

TEST_F(CameraCubes, LoadCacheSizesAProjectedCubeOnTheDetectorChain) {
  double lat, lon;
  {
    std::unique_ptr<Camera> plain = open(OrvaTest::lineScanCube(), "plain.cub");
    ASSERT_TRUE(plain->SetImage(8.0, 10.0));
    lat = plain->UniversalLatitude();
    lon = plain->UniversalLongitude();
  }
  CameraCube c = OrvaTest::lineScanCube();
  c.edit = mapped(lat, lon, 100.0);
  std::unique_ptr<Camera> camera = open(c, "mapped.cub");
  // Through the projection the corner pixels would give other times.
  EXPECT_NEAR(camera->CacheStartTime().Et(), 1002.0, 1e-6);
  EXPECT_NEAR(camera->CacheEndTime().Et(), 1007.0, 1e-6);
  // And the projection is in use again.
  std::vector<std::pair<double, double> > expected = projInverse(lat, lon, 100.0, {{4.5, 4.5}});
  ASSERT_EQ(expected.size(), 1u);
  ASSERT_TRUE(camera->SetImage(4.5, 4.5));
  EXPECT_EQ(camera->Sample(), 4.5);
  EXPECT_NEAR(camera->UniversalLatitude(), expected[0].first, 1e-9);
  EXPECT_NEAR(camera->UniversalLongitude(), expected[0].second, 1e-9);
}

TEST_F(CameraCubes, ALineScanSkyTargetFindsTheTimeOfADirection) {
  for (double z : {1.0, -1.0}) {
    SCOPED_TRACE(z);
    CameraCube c = OrvaTest::lineScanCube();
    c.scene.target = "Sky";
    c.scene.bodyFrameCode = 1;
    c.zDirection = z;
    std::unique_ptr<Camera> camera = open(c, z > 0 ? "camera.cub" : "mirrored.cub");
    std::vector<double> times;
    for (Pixel const &p : linePixels) {
      camera->SetImage(p.sample, p.line);
      times.push_back(camera->Time().Et());
    }
    std::vector<PeerPoint> expected = peer(c, linePixels, times);
    ASSERT_EQ(expected.size(), linePixels.size());
    for (std::size_t i = 0; i < linePixels.size(); i++) {
      SCOPED_TRACE(i);
      EXPECT_FALSE(camera->SetImage(linePixels[i].sample, linePixels[i].line));
      EXPECT_NEAR(camera->RightAscension(), expected[i].ra, 1e-9);
      EXPECT_NEAR(camera->Declination(), expected[i].dec, 1e-9);
      ASSERT_TRUE(camera->SetRightAscensionDeclination(expected[i].ra, expected[i].dec));
      EXPECT_NEAR(camera->Sample(), linePixels[i].sample, 1e-6);
      EXPECT_NEAR(camera->Line(), linePixels[i].line, 1e-6);
      // The opposite direction crosses the sensor line at the same time, behind the camera.
      EXPECT_FALSE(camera->SetRightAscensionDeclination(std::fmod(expected[i].ra + 180.0, 360.0),
                                                        -expected[i].dec));
    }
    // A direction 45 degrees ahead of the boresight is not crossed within the cache.
    std::ostringstream py;
    py.precision(17);
    py << OrvaTest::pythonScene(c.scene)
       << "d = pointing(1004.5).T @ (np.array([1.0, 0.0, " << z << "]) / np.sqrt(2))\n"
       << "print('%.17g %.17g' % (np.degrees(np.arctan2(d[1], d[0])) % 360, "
       << "np.degrees(np.arcsin(d[2]))))\n";
    std::istringstream ahead(OrvaTest::python(py.str()));
    double ra = 0.0, dec = 0.0;
    ahead >> ra >> dec;
    EXPECT_FALSE(camera->SetRightAscensionDeclination(ra, dec));
  }
}

namespace {
  std::string kernelDir() {
    return OrvaTest::testTree() + "/data/kernels/";
  }

  std::string values(double const v[3]) {
    std::ostringstream s;
    s.precision(17);
    s << "( " << v[0] << " " << v[1] << " " << v[2] << " )";
    return s.str();
  }

  /**
   * The camera's own instrument kernel: its frame tied to J2000 by a TK frame
   * without rotation (the nadir pointing turns it) and the camera's values.
   */
  void writeInstrumentKernel(std::string const &path, CameraCube const &c) {
    std::ostringstream ik;
    ik.precision(17);
    ik << "KPL/IK\n\\begindata\n"
       << "FRAME_ORVACAM = -999001\nFRAME_-999001_NAME = 'ORVACAM'\n"
       << "FRAME_-999001_CLASS = 4\nFRAME_-999001_CLASS_ID = -999001\n"
       << "FRAME_-999001_CENTER = -999\nTKFRAME_-999001_RELATIVE = 'J2000'\n"
       << "TKFRAME_-999001_SPEC = 'ANGLES'\nTKFRAME_-999001_UNITS = 'RADIANS'\n"
       << "TKFRAME_-999001_AXES = ( 1 2 3 )\nTKFRAME_-999001_ANGLES = ( 0.0 0.0 0.0 )\n"
       << "INS-999001_FOCAL_LENGTH = " << c.focalLength << "\n"
       << "INS-999001_PIXEL_PITCH = " << c.pixelPitch << "\n"
       << "INS-999001_TRANSX = " << values(c.transx) << "\n"
       << "INS-999001_TRANSY = " << values(c.transy) << "\n"
       << "INS-999001_ITRANSS = " << values(c.itranss) << "\n"
       << "INS-999001_ITRANSL = " << values(c.itransl) << "\n"
       << "INS-999001_OD_K = " << values(c.odk) << "\n"
       << "INS-999001_BORESIGHT_SAMPLE = " << c.boresightS() << "\n"
       << "INS-999001_BORESIGHT_LINE = " << c.boresightL() << "\n\\begintext\n";
    OrvaTest::writeFile(path, ik.str());
  }

  /**
   * The camera's cube on the kernel road: the generated ephemeris and
   * orientation kernels, nadir pointing, and the camera's values in an
   * instrument kernel beside the cube; no kernel values in the label.
   */
  std::unique_ptr<Pvl> kernelRoadCube(OrvaTest::TempDir &dir, CameraCube c,
                                      std::string const &name) {
    std::string ikFile = dir.file(name + ".ti");
    writeInstrumentKernel(ikFile, c);
    std::string k = kernelDir();
    // A leap-second kernel of the cube's own: the cache unloads what the
    // cube furnished, and the process's own copy must stay loaded.
    std::string lsk = dir.file(name + ".tls");
    OrvaTest::writeFile(lsk, OrvaTest::readFile(k + "lsk/naif0001.tls"));
    c.edit = [&](Pvl &label) {
      label.DeleteObject("NaifKeywords");
      PvlGroup &g = label.FindGroup("Kernels", Pvl::Traverse);
      g = PvlGroup("Kernels");
      g.AddKeyword(PvlKeyword("NaifIkCode", "-999001"));
      g.AddKeyword(PvlKeyword("TargetPosition", k + "spk/orvatest_main.bsp"));
      g.AddKeyword(PvlKeyword("InstrumentPosition", k + "spk/orvatest_main.bsp"));
      g.AddKeyword(PvlKeyword("InstrumentPointing", "Nadir"));
      PvlKeyword shape("TargetAttitudeShape", k + "pck/pck00001.tpc");
      shape.AddValue(k + "pck/orvatest_frames.tpc");
      g.AddKeyword(shape);
      g.AddKeyword(PvlKeyword("Instrument", ikFile));
      g.AddKeyword(PvlKeyword("InstrumentAddendum", "NULL"));
      g.AddKeyword(PvlKeyword("LeapSecond", lsk));
      g.AddKeyword(PvlKeyword("SpacecraftClock", k + "sclk/orvatest_one.tsc"));
      g.AddKeyword(PvlKeyword("CameraVersion", "1"));
    };
    std::string path = dir.file(name + ".cub");
    OrvaTest::writeSpiceCube(path, c.scene, [&c](Pvl &label) { OrvaTest::applyCamera(label, c); },
                             {});
    return std::unique_ptr<Pvl>(new Pvl(path));
  }

  /**
   * The peer's geometry of the kernel road, read and built apart from the
   * library: the spacecraft relative to the planet from the generated SPK by
   * jplephem (the file's comment marker asks for no correction); the nadir
   * pointing from the spacecraft's state seen from the planet, corrected for
   * light time (one iteration) and stellar aberration, put into axes as
   * twovec does (boresight along the nadir, the velocity in the plane of the
   * given axis); the planet's IAU rotation from the PCK's pole and prime
   * meridian; the PCK's radii.
   */
  std::string kernelScene(int velocityAxis) {
    std::ostringstream py;
    py.precision(17);
    py << "import numpy as np\n"
       << "from jplephem.spk import SPK\n"
       << OrvaTest::pythonRotations()
       << "C = 299792.458\n"
       << "EPS = np.radians(84381.448 / 3600.0)\n"
       << "ECLIP = np.array([[1, 0, 0], [0, np.cos(EPS), -np.sin(EPS)],"
       << " [0, np.sin(EPS), np.cos(EPS)]])\n"
       << "segments = list(reversed(SPK.open('" << kernelDir()
       << "spk/orvatest_main.bsp').segments))\n"
       << "def link(b, et):\n"
       << "    for s in segments:\n"
       << "        if s.target == b and s.start_second <= et <= s.end_second:\n"
       << "            p, v = s.compute_and_differentiate(2451545.0, et / 86400.0)\n"
       << "            if s.data_type == 3:\n"
       << "                p, v = p[:3], p[3:]\n"
       << "            else:\n"
       << "                v = v / 86400.0\n"
       << "            if s.frame == 17:\n"
       << "                p, v = ECLIP @ p, ECLIP @ v\n"
       << "            return s.center, p, v\n"
       << "    raise ValueError('no segment')\n"
       << "def barycentric(b, et):\n"
       << "    p, v = np.zeros(3), np.zeros(3)\n"
       << "    while b != 0:\n"
       << "        b, dp, dv = link(b, et)\n"
       << "        p, v = p + dp, v + dv\n"
       << "    return p, v\n"
       << "def spacecraft(et):\n"
       << "    return link(-999, et)[1:]\n"
       << "def apparent(et):\n"
       << "    op, ov = barycentric(499, et)\n"
       << "    tp, tv = barycentric(-999, et)\n"
       << "    tp, tv = barycentric(-999, et - np.linalg.norm(tp - op) / C)\n"
       << "    r = tp - op\n"
       << "    d = np.linalg.norm(r)\n"
       << "    u = r / d\n"
       << "    v = tv * (1 - u @ (tv - ov) / (C + u @ tv)) - ov\n"
       << "    h = np.cross(u, ov / C)\n"
       << "    phi = np.arcsin(np.linalg.norm(h))\n"
       << "    h /= np.linalg.norm(h)\n"
       << "    return d * (np.cos(phi) * u + np.sin(phi) * np.cross(h, u)), v\n"
       << "def pointing(et):\n"
       << "    p, v = apparent(et)\n"
       << "    z = -p / np.linalg.norm(p)\n"
       << "    if " << velocityAxis << " == 1:\n"
       << "        y = np.cross(z, v); y /= np.linalg.norm(y); x = np.cross(y, z)\n"
       << "    else:\n"
       << "        x = np.cross(v, z); x /= np.linalg.norm(x); y = np.cross(z, x)\n"
       << "    return np.array([x, y, z])\n"
       << "def body(et):\n"
       << "    T = et / 86400.0 / 36525.0\n"
       << "    ra, dec = 317.68143 - 0.1061 * T, 52.88650 - 0.0609 * T\n"
       << "    w = 176.630 + 350.89198226 * et / 86400.0\n"
       << "    return aboutZ(np.radians(w)) @ aboutX(np.radians(90 - dec)) @"
       << " aboutZ(np.radians(90 + ra))\n"
       << "radii = np.array([3396.19, 3396.19, 3376.20])\n";
    return py.str();
  }
}

TEST_F(CameraCubes, TheKernelRoadLooksAtTheSubSpacecraftPointAndComesBack) {
  CameraCube c;
  std::unique_ptr<Pvl> label = kernelRoadCube(dir, c, "kernels");
  std::unique_ptr<Camera> camera(CameraFactory::Create(*label));
  EXPECT_NEAR(camera->Time().Et(), 1005.0, 1e-6);
  EXPECT_DOUBLE_EQ(camera->FocalLength(), 35.0);

  ASSERT_TRUE(camera->SetImage(4.5, 4.5));
  double lat = 0.0, lon = 0.0;
  camera->SubSpacecraftPoint(lat, lon);
  // Nadir pointing and the sub-spacecraft point agree to some metres (the
  // pointing's own convention); a wrong detector centre would be a pixel (100 m) off.
  EXPECT_NEAR(camera->UniversalLatitude(), lat, 5e-4);
  EXPECT_NEAR(std::fmod(camera->UniversalLongitude() - lon + 540.0, 360.0), 180.0, 5e-4);
  EXPECT_LT(camera->EmissionAngle(), 0.01);

  for (Pixel const &p : corners) {
    SCOPED_TRACE(iString(p.sample) + " " + iString(p.line));
    ASSERT_TRUE(camera->SetImage(p.sample, p.line));
    ASSERT_TRUE(camera->SetUniversalGround(camera->UniversalLatitude(),
                                           camera->UniversalLongitude()));
    EXPECT_NEAR(camera->Sample(), p.sample, 1e-6);
    EXPECT_NEAR(camera->Line(), p.line, 1e-6);
  }

  // Every pixel against the peer that reads the same kernels itself (the
  // velocity lies along the focal plane's y: TRANSX grows with the sample).
  checkPixels(*camera, c, corners, SubArea(), 1e-6, kernelScene(2));
}

TEST_F(CameraCubes, ALineScanCameraOnTheKernelRoad) {
  // Its lines run along x, the direction of flight of the nadir pointing.
  CameraCube c = OrvaTest::lineScanCube();
  std::unique_ptr<Pvl> label = kernelRoadCube(dir, c, "linekernels");
  std::unique_ptr<Camera> camera(CameraFactory::Create(*label));
  EXPECT_EQ(camera->GetCameraType(), 2);
  EXPECT_NEAR(camera->CacheStartTime().Et(), 1002.0, 1e-6);
  EXPECT_NEAR(camera->CacheEndTime().Et(), 1007.0, 1e-6);
  checkPixels(*camera, c, linePixels, SubArea(), 1e-6, kernelScene(1));
}

TEST_F(CameraCubes, AMapProjectedSkyCubeMapsPixelsToDirections) {
  CameraCube c;
  c.scene.target = "Sky";
  c.scene.bodyFrameCode = 1;
  double ra, dec;
  {
    std::unique_ptr<Camera> plain = open(c, "plain.cub");
    plain->SetImage(4.5, 4.5);
    ra = plain->RightAscension();
    dec = plain->Declination();
  }
  // A map of the sky about the boresight: latitude is declination, longitude right ascension.
  c.edit = [ra, dec](Pvl &label) {
    mapped(dec, ra, 500.0)(label);
    label.FindGroup("Mapping", Pvl::Traverse).AddKeyword(PvlKeyword("TargetName", "Sky"));
  };
  std::unique_ptr<Camera> camera = open(c, "sky.cub");
  std::vector<std::pair<double, double> > expected = projInverse(dec, ra, 500.0, corners);
  ASSERT_EQ(expected.size(), corners.size());
  for (std::size_t i = 0; i < corners.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(camera->SetImage(corners[i].sample, corners[i].line));
    EXPECT_EQ(camera->Sample(), corners[i].sample);
    EXPECT_EQ(camera->Line(), corners[i].line);
    EXPECT_NEAR(camera->Declination(), expected[i].first, 1e-9);
    EXPECT_NEAR(camera->RightAscension(), expected[i].second, 1e-9);

    ASSERT_TRUE(camera->SetRightAscensionDeclination(expected[i].second, expected[i].first));
    EXPECT_NEAR(camera->Sample(), corners[i].sample, 1e-6);
    EXPECT_NEAR(camera->Line(), corners[i].line, 1e-6);
  }
}
