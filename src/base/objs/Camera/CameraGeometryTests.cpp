// Geometry values, ground range and basic mapping of the test cameras.
#include <cfloat>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Angle.h"
#include "Camera.h"
#include "CameraFactory.h"
#include "CameraFixture.h"
#include "CubeManager.h"
#include "DemFixture.h"
#include "iException.h"
#include "iString.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;
using OrvaTest::CameraCube;

namespace {
  // The fixture's helpers work together: a scene function returns a CameraCube whose geometry is
  // solved for the time Et, open writes it to a file and makes the camera, and expectAt checks
  // that an operation put the camera back where SetImage left it.
  class CameraGeometry : public ::testing::Test {
    protected:
      // Writes the cube under the test's temporary directory and builds the camera from a label
      // read back from that file. The caller owns the camera. A test that keeps two cameras open
      // passes different names, since the default name would send both cubes to the same path.
      std::unique_ptr<Camera> open(CameraCube const &c, std::string const &name = "camera.cub") {
        std::string path = dir.file(name);
        OrvaTest::writeCameraCube(path, c);
        labels.emplace_back(new Pvl(path));
        return std::unique_ptr<Camera>(CameraFactory::Create(*labels.back()));
      }

      OrvaTest::TempDir dir;
      // Holds the labels through unique_ptr, so a Pvl keeps its address when the vector grows.
      // Loops clear the vector at the end of a pass, so that the next open starts with an empty
      // list.
      std::vector<std::unique_ptr<Pvl> > labels;
  };

  // The scene builders solve orbits and spins for this time, and the numpy peers evaluate the
  // pointing at it. Their numbers agree with the camera's only while this is also the time of the
  // test image.
  const double Et = 1005.0;

  /**
   * A framing camera over the point of latitude lat (degrees, away from 0)
   * on the meridian plane through the target's pole: the orbit runs through
   * the pole's direction, reached a quarter period after et 0.
   */
  CameraCube overLatitude(double lat) {
    CameraCube c;
    double t = c.scene.poleTilt;
    // Angle left between the spacecraft and the pole at Et. Latitude 80 gives 10 degrees, in
    // radians.
    double fromPole = (90.0 - std::fabs(lat)) * M_PI / 180.0;
    // At a quarter of the orbit the spacecraft direction is (0, cos i, sin i). With i = 90 degrees
    // + t this is (0, -sin t, cos t), the tilted north pole, and with i = t - 90 degrees it is the
    // opposite, south pole. A latitude of 0 would fall to the southern branch.
    c.scene.inclination = lat > 0.0 ? M_PI / 2.0 + t : t - M_PI / 2.0;
    // Makes the orbit angle at Et equal to |lat|. For latitude 80 the period is 360 / 80 * 1005 =
    // 4522.5, and for 90 it is 4 * Et, so that Et is exactly the quarter orbit. At latitude 0 the
    // divisor is 0, hence the condition above.
    c.scene.orbitPeriod = 2.0 * M_PI * Et / (M_PI / 2.0 - fromPole);
    return c;
  }

  //! A framing camera whose sub-spacecraft point is at longitude 0.
  CameraCube overLongitudeZero() {
    CameraCube c;
    std::vector<double> p = c.scene.spacecraft(Et);
    double t = c.scene.poleTilt;
    // Turns the J2000 position about the x axis by the pole's tilt, which gives its components in
    // the plane of the body's equator. The atan2 of the two is the spacecraft's angle there before
    // the body's spin is taken off.
    double qx = p[0], qy = std::cos(t) * p[1] + std::sin(t) * p[2];
    // Solves 0.7 + spinRate * Et = atan2(qy, qx), so that the prime meridian has turned to exactly
    // the spacecraft's direction by Et.
    c.scene.spinRate = (std::atan2(qy, qx) - 0.7) / Et;
    return c;
  }

  //! A framing camera whose pixels all look past the limb.
  CameraCube missing() {
    CameraCube c;
    // Puts the boresight about 9996 pixels from the image centre at 4.5. That is 99.96 mm on the
    // focal plane against a focal length of 35 mm, or about 70.7 degrees off the boresight, while
    // the limb lies at about 63.5 degrees as seen from 400 km.
    c.boresightSample = 10000.5;
    return c;
  }

  // A framing camera with the sky as its target. Frame code 1 is J2000 in SPICE, so the body frame
  // does not rotate and directions come out as right ascension and declination.
  CameraCube sky() {
    CameraCube c;
    c.scene.target = "Sky";
    c.scene.bodyFrameCode = 1;
    return c;
  }

  //! Positions that the camera must be left at by the moving operations.
  void expectAt(Camera &camera, double sample, double line) {
    EXPECT_DOUBLE_EQ(camera.Sample(), sample);
    EXPECT_DOUBLE_EQ(camera.Line(), line);
  }

  // Reads whitespace-separated numbers and stops at the first token that is not one. Empty or
  // broken script output therefore gives a short vector, which callers catch with at() or with a
  // check of the size.
  std::vector<double> numbers(std::string const &text) {
    std::istringstream in(text);
    std::vector<double> v;
    double d;
    while (in >> d) v.push_back(d);
    return v;
  }

  /**
   * The numpy peer of the image direction toward a ground point: the point a
   * small step along the ground toward it, projected through the analytic
   * pointing onto the focal plane and the detector.
   */
  double peerAzimuth(CameraCube const &c, double const pB[3], double lat, double lon) {
    // The script takes its inputs as text, and 17 significant digits let a double survive the trip
    // unchanged. With the stream's default of 6 digits the ground point would be off by metres,
    // far more than the 0.1 m step taken below.
    std::ostringstream py;
    py.precision(17);
    // The step h is the part of the vector to the target point that is perpendicular to the
    // radius, scaled to unit length, so the distance of the target point drops out. Both ends of
    // the step go through the same projection. The angle is arctan2(line change, sample change): 0
    // points to increasing samples and 90 to increasing lines, folded into 0 to 360. The target
    // must not be the ground point itself or its antipode, where h has no length.
    py << OrvaTest::pythonScene(c.scene)
       << "et, f, bs, bl = " << Et << ", " << c.focalLength << ", " << c.boresightS() << ", "
       << c.boresightL() << "\n"
       << "pB = np.array([" << pB[0] << ", " << pB[1] << ", " << pB[2] << "])\n"
       << "lat, lon = np.radians(" << lat << "), np.radians(" << lon << ")\n"
       << "pT = np.linalg.norm(pB) * np.array([np.cos(lat) * np.cos(lon), "
          "np.cos(lat) * np.sin(lon), np.sin(lat)])\n"
       << "v = pT - pB\n"
       << "u = pB / np.linalg.norm(pB)\n"
       << "h = v - np.dot(v, u) * u\n"
       << "h /= np.linalg.norm(h)\n"
       << "S = body(et) @ spacecraft(et)[0]\n"
       << "def pixel(P):\n"
       << "    lookC = pointing(et) @ (body(et).T @ (P - S))\n"
       << "    return f * lookC[0] / lookC[2] / 0.01 + bs, f * lookC[1] / lookC[2] / 0.01 + bl\n"
       << "s0, l0 = pixel(pB)\n"
       << "s1, l1 = pixel(pB + 1e-4 * h)\n"
       << "print('%.17g' % (np.degrees(np.arctan2(l1 - l0, s1 - s0)) % 360.0))\n";
    // The script prints a single number; at(0) throws if nothing could be read, rather than
    // returning a made-up angle.
    return numbers(OrvaTest::python(py.str())).at(0);
  }

  /**
   * The numpy peer of a framing sky image's border: the smallest and largest
   * right ascension and declination (degrees) of the directions through the
   * border pixels' centres, from the analytic pointing.
   */
  std::vector<double> peerBorderRange(CameraCube const &c) {
    std::ostringstream py;
    py.precision(17);
    // Skips pixels that are on neither the first nor last line nor the first nor last sample, then
    // turns the focal plane vector (x, y, f) into J2000 with the transposed pointing matrix. The
    // results come back as minimum and maximum right ascension, then minimum and maximum
    // declination, and the tests index them in that order. The right ascensions describe a plain
    // interval only if neither a pole nor the zero meridian is in view.
    py << OrvaTest::pythonScene(c.scene)
       << "et, f, bs, bl = " << Et << ", " << c.focalLength << ", " << c.boresightS() << ", "
       << c.boresightL() << "\n"
       << "ns, nl = " << c.scene.samples << ", " << c.scene.lines << "\n"
       << "ra, dec = [], []\n"
       << "for l in range(1, nl + 1):\n"
       << "    for s in range(1, ns + 1):\n"
       << "        if l not in (1, nl) and s not in (1, ns): continue\n"
       << "        d = pointing(et).T @ np.array([(s - bs) * 0.01, (l - bl) * 0.01, f])\n"
       << "        d /= np.linalg.norm(d)\n"
       << "        ra.append(np.degrees(np.arctan2(d[1], d[0])) % 360.0)\n"
       << "        dec.append(np.degrees(np.arcsin(d[2])))\n"
       << "print('%.17g %.17g %.17g %.17g' % (min(ra), max(ra), min(dec), max(dec)))\n";
    // Index 0 and 1 are right ascension, 2 and 3 declination. Callers assert a size of 4 before
    // indexing.
    return numbers(OrvaTest::python(py.str()));
  }
}

TEST_F(CameraGeometry, ResolutionsAndTheOffNadirAngleFollowTheSlantDistance) {
  // 400 km below the spacecraft at the boresight, 35 mm focal length, 0.01 mm pixels.
  double nadir = 400000.0 / 3500.0;
  struct Case {
    double summing, sample, line;
  } const cases[] = {{1.0, 4.5, 4.5}, {2.0, 4.5, 4.5}};
  // Summing 2 must leave the detector resolution at 400000 / 3500 = 114.29 m and double the other
  // three to 228.57 m, since an image pixel then covers two detector pixels along both axes.
  for (Case const &k : cases) {
    SCOPED_TRACE(k.summing);
    CameraCube c;
    c.summing = k.summing;
    std::unique_ptr<Camera> camera = open(c);
    ASSERT_TRUE(camera->SetImage(k.sample, k.line));
    EXPECT_NEAR(camera->DetectorResolution(), nadir, 1e-6);
    EXPECT_NEAR(camera->SampleResolution(), k.summing * nadir, 1e-6);
    EXPECT_NEAR(camera->LineResolution(), k.summing * nadir, 1e-6);
    EXPECT_NEAR(camera->PixelResolution(), k.summing * nadir, 1e-6);
    EXPECT_NEAR(camera->OffNadirAngle(), 0.0, 1e-6);
    labels.clear();
  }

  // Off the boresight the off-nadir angle is that of the look vector (x, y, f).
  std::unique_ptr<Camera> camera = open(CameraCube());
  struct Corner {
    double sample, line;
  } const corners[] = {{1.0, 1.0}, {8.0, 2.0}, {3.0, 7.5}};
  for (Corner const &k : corners) {
    ASSERT_TRUE(camera->SetImage(k.sample, k.line));
    // Offsets from the boresight at 4.5 in millimetres. For the corner (1, 1) both are -0.035, so
    // the angle is atan(0.0495 / 35), about 0.081 degrees.
    double x = (k.sample - 4.5) * 0.01, y = (k.line - 4.5) * 0.01;
    EXPECT_NEAR(camera->OffNadirAngle(), std::atan(std::hypot(x, y) / 35.0) * 180.0 / M_PI,
                1e-7);
    // The slant distance grows away from the nadir, and the resolution with it.
    EXPECT_NEAR(camera->DetectorResolution(), camera->SlantDistance() * 1000.0 / 3500.0, 1e-6);
    EXPECT_GT(camera->DetectorResolution(), nadir);
  }
}

// The value -1 means that there is no surface point to start from. It differs from the 0 that
// ComputeAzimuth returns near the limb, where the start point exists but the step toward the
// target leaves the surface.
TEST_F(CameraGeometry, WithoutASurfacePointResolutionsAndAzimuthsAreMinusOne) {
  std::unique_ptr<Camera> camera = open(missing());
  EXPECT_FALSE(camera->SetImage(4.5, 4.5));
  EXPECT_EQ(camera->DetectorResolution(), -1.0);
  EXPECT_EQ(camera->SampleResolution(), -1.0);
  EXPECT_EQ(camera->LineResolution(), -1.0);
  EXPECT_EQ(camera->PixelResolution(), -1.0);
  EXPECT_EQ(camera->SpacecraftAzimuth(), -1.0);
  EXPECT_EQ(camera->SunAzimuth(), -1.0);
  EXPECT_EQ(camera->NorthAzimuth(), -1.0);
  EXPECT_EQ(camera->ComputeAzimuth(Distance(3396.19, Distance::Kilometers), 0.0, 0.0), -1.0);
  // The failed SetImage still sets the position, and the refused queries must not change it.
  expectAt(*camera, 4.5, 4.5);
}

TEST_F(CameraGeometry, AzimuthsAgreeWithTheNumpyProjectionOfAStepTowardThePoint) {
  struct Case {
    std::string name;
    CameraCube c;
    double sample, line;
  };
  std::vector<Case> cases = {
    {"default", CameraCube(), 2.0, 3.0},
    {"north", overLatitude(80.0), 6.0, 2.0},
    // Away from the south pole is toward the north.
    {"south", overLatitude(-80.0), 2.5, 6.5},
  };
  for (Case const &k : cases) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<Camera> camera = open(k.c, k.name + ".cub");
    ASSERT_TRUE(camera->SetImage(k.sample, k.line));
    double pB[3];
    camera->Coordinate(pB);
    // Confirms that the scene really lies in the southern hemisphere; otherwise this case would
    // repeat the northern one without notice.
    if (k.name == "south") {
      EXPECT_LT(camera->UniversalLatitude(), 0.0);
    }

    EXPECT_NEAR(camera->NorthAzimuth(), peerAzimuth(k.c, pB, 90.0, 0.0), 1e-3);
    // The position is checked after the azimuth calls because an azimuth needs a second image
    // point, and the camera must come back from it. The later queries in this pass rely on the
    // same ground point pB.
    expectAt(*camera, k.sample, k.line);
    double lat, lon;
    // The pair lat, lon is filled here for the spacecraft and then overwritten with the subsolar
    // point, so the order of these calls and their comparisons matters.
    camera->SubSpacecraftPoint(lat, lon);
    EXPECT_NEAR(camera->SpacecraftAzimuth(), peerAzimuth(k.c, pB, lat, lon), 1e-3);
    camera->SubSolarPoint(lat, lon);
    EXPECT_NEAR(camera->SunAzimuth(), peerAzimuth(k.c, pB, lat, lon), 1e-3);
    expectAt(*camera, k.sample, k.line);
    EXPECT_TRUE(camera->HasIntersection());
    labels.clear();
  }
}

TEST_F(CameraGeometry, GroundAzimuthAgainstGeodOnASphereAndAnEllipsoid) {
  // The azimuth at the ground point toward the second point, clockwise from
  // north: geod's forward azimuth. On Mars's ellipsoid (geod given the
  // planetographic latitudes) the sphere's azimuth differs by the flattening only.
  struct Case {
    double glat, glon, slat, slon;
  } const cases[] = {
    {10, 20, 30, 40}, {-20, 100, 15, 80}, {30, 40, 10, 20}, {10, 40, 30, 20},
    {5, 5, -40, 60}, {-60, 300, -10, 290}, {10, 20, 10, 40}, {10, 20, 30, 20},
    {30, 20, 10, 20}, {0, 170, 0, -170},
    // Across longitude 180, both ways.
    {10, 179.5, 12, -179.5}, {-5, -179, 5, 179}, {20, 350, 25, 10},
    // Near the poles.
    {89.9, 0, 89.9, 180}, {89.5, 30, 88, 100}, {-89.5, 10, -89.8, 100}, {88, 45, -10, 45},
  };
  std::ostringstream in;
  in.precision(17);
  // One row per case in the order latitude, longitude, latitude, longitude, which is the order
  // geod reads. The newline after the last row adds no empty row, because splitlines drops it; an
  // empty row would break the four-value formatting.
  for (Case const &k : cases) in << k.glat << " " << k.glon << " " << k.slat << " " << k.slon << "\n";
  // The script runs the pairs through geod twice, on a sphere and on the ellipsoid. graphic turns
  // planetocentric into planetographic latitude by tan(graphic) = (a / b)^2 * tan(centric). The
  // first column of geod -I is the forward azimuth between -180 and 180, and the remainder brings
  // it to 0 to 360. Output alternates between sphere and ellipsoid, so case i is at 2 * i and 2 *
  // i + 1.
  std::string script =
      "import subprocess\n"
      "import numpy as np\n"
      "pairs = [tuple(float(v) for v in l.split()) for l in \"\"\"" + in.str() +
      "\"\"\".splitlines()]\n"
      "a, b = 3396190.0, 3376200.0\n"
      "def graphic(c):\n"
      "    return np.degrees(np.arctan((a / b) ** 2 * np.tan(np.radians(c))))\n"
      "def geod(args, rows):\n"
      "    text = ''.join('%.17g %.17g %.17g %.17g\\n' % r for r in rows)\n"
      "    out = subprocess.run(['geod', '-I', '-f', '%.12f'] + args, input=text,\n"
      "                         capture_output=True, text=True, check=True).stdout\n"
      "    return [float(l.split()[0]) % 360.0 for l in out.splitlines()]\n"
      "sphere = geod(['+ellps=sphere'], pairs)\n"
      "mars = geod(['+a=%.17g' % a, '+b=%.17g' % b],\n"
      "            [(graphic(p[0]), p[1], graphic(p[2]), p[3]) for p in pairs])\n"
      "for x, y in zip(sphere, mars):\n"
      "    print(x, y)\n";
  std::vector<double> geod = numbers(OrvaTest::python(script));
  // Stops the test if the script returned fewer values than two per case, since the loop below
  // would read past the end of the vector.
  ASSERT_EQ(geod.size(), 2 * (sizeof(cases) / sizeof(cases[0])));
  // Compares angles around the circle: 359.9999 and 0.0001 differ by 0.0002 here and not by
  // 359.9998. Cases that point due north need this, as their azimuth can land on either side of 0.
  auto difference = [](double x, double y) {
    return std::fabs(std::remainder(x - y, 360.0));
  };
  int i = 0;
  for (Case const &k : cases) {
    SCOPED_TRACE(i);
    double azimuth = Camera::GroundAzimuth(k.glat, k.glon, k.slat, k.slon);
    EXPECT_GE(azimuth, 0.0);
    EXPECT_LT(azimuth, 360.0);
    EXPECT_LT(difference(azimuth, geod[2 * i]), 1e-8) << azimuth << " " << geod[2 * i];
    EXPECT_LT(difference(azimuth, geod[2 * i + 1]), 0.1) << azimuth << " " << geod[2 * i + 1];
    i++;
  }
  // The same point twice has no direction.
  EXPECT_EQ(Camera::GroundAzimuth(10, 20, 10, 20), 0.0);
}

TEST_F(CameraGeometry, TheLocalNormalOfTheEllipsoidAndItsPhotometricAngles) {
  std::unique_ptr<Camera> camera = open(CameraCube());
  ASSERT_TRUE(camera->SetImage(3.0, 6.0));
  double normal[3], pB[3];
  camera->GetLocalNormal(normal);
  expectAt(*camera, 3.0, 6.0);
  camera->Coordinate(pB);
  double r = std::sqrt(pB[0] * pB[0] + pB[1] * pB[1] + pB[2] * pB[2]);
  // The tolerance of 1e-6 on a unit vector is about 5.7e-5 degrees of tilt, which is why incidence
  // and emission below are allowed 1e-4 degrees. Phase does not depend on the normal and is held
  // to 1e-9.
  for (int k = 0; k < 3; k++) EXPECT_NEAR(normal[k], pB[k] / r, 1e-6);

  // On a sphere the normal is the radius, so the angles are the sensor's.
  Angle phase(1.0, Angle::Degrees), incidence(1.0, Angle::Degrees), emission(1.0, Angle::Degrees);
  bool success = false;
  camera->LocalPhotometricAngles(phase, incidence, emission, success);
  ASSERT_TRUE(success);
  EXPECT_NEAR(phase.GetAngle(Angle::Degrees), camera->PhaseAngle(), 1e-9);
  EXPECT_NEAR(incidence.GetAngle(Angle::Degrees), camera->IncidenceAngle(), 1e-4);
  EXPECT_NEAR(emission.GetAngle(Angle::Degrees), camera->EmissionAngle(), 1e-4);

  // Where no neighbour and not the centre meets the target there is no normal.
  labels.clear();
  // Uses a file name of its own because the first camera is still in use: its phase angle is
  // compared again below.
  std::unique_ptr<Camera> off = open(missing(), "off.cub");
  off->SetImage(2.0, 2.0);
  off->GetLocalNormal(normal);
  EXPECT_EQ(normal[0], 0.0);
  EXPECT_EQ(normal[1], 0.0);
  EXPECT_EQ(normal[2], 0.0);
  // The angles still hold the first camera's values. A failed call has to report through the flag
  // and leave them alone, unlike GetLocalNormal, which writes zeros.
  off->LocalPhotometricAngles(phase, incidence, emission, success);
  EXPECT_FALSE(success);
  EXPECT_NEAR(phase.GetAngle(Angle::Degrees), camera->PhaseAngle(), 1e-9) << "left as it was";
  expectAt(*off, 2.0, 2.0);
}

TEST_F(CameraGeometry, TheSkyRangeOfAnImageAndOfOneAroundTheCelestialPole) {
  std::unique_ptr<Camera> camera = open(sky());
  camera->SetImage(2.0, 5.0);
  double minra, maxra, mindec, maxdec;
  ASSERT_TRUE(camera->RaDecRange(minra, maxra, mindec, maxdec));
  expectAt(*camera, 2.0, 5.0);
  // The border's extremes, from the camera's own directions at the border pixels.
  double lo[2] = {DBL_MAX, DBL_MAX}, hi[2] = {-DBL_MAX, -DBL_MAX};
  // Visits the inner pixels of the 8 by 8 image as well as the border. They do not move the
  // extremes, since with neither a pole nor the zero meridian in view these lie on the border.
  for (int line = 1; line <= 8; line++) {
    for (int sample = 1; sample <= 8; sample++) {
      camera->SetImage(sample, line);
      double v[2] = {camera->RightAscension(), camera->Declination()};
      for (int k = 0; k < 2; k++) {
        lo[k] = std::min(lo[k], v[k]);
        hi[k] = std::max(hi[k], v[k]);
      }
    }
  }
  EXPECT_DOUBLE_EQ(minra, lo[0]);
  EXPECT_DOUBLE_EQ(maxra, hi[0]);
  EXPECT_DOUBLE_EQ(mindec, lo[1]);
  EXPECT_DOUBLE_EQ(maxdec, hi[1]);
  EXPECT_LT(maxra - minra, 1.0);

  // Degrees per pixel along the first column and row, the smaller one.
  camera->SetImage(1.0, 1.0);
  double ra1 = camera->RightAscension(), dec1 = camera->Declination();
  camera->SetImage(1.0, 8.0);
  double lineRes = std::hypot(ra1 - camera->RightAscension(), dec1 - camera->Declination()) / 7;
  camera->SetImage(8.0, 1.0);
  double sampRes = std::hypot(ra1 - camera->RightAscension(), dec1 - camera->Declination()) / 7;
  camera->SetImage(3.0, 3.0);
  EXPECT_DOUBLE_EQ(camera->RaDecResolution(), std::min(lineRes, sampRes));
  expectAt(*camera, 3.0, 3.0);

  // Looking at the north celestial pole: the spacecraft below it on the J2000 -z axis.
  // The south pole lies straight behind the camera and is not in the image.
  labels.clear();
  CameraCube pole = sky();
  // With a period of 4 * Et the spacecraft is a quarter orbit along at Et, and an inclination of
  // -90 degrees takes that point to -z. The camera looks back through the centre and so along +z.
  pole.scene.inclination = -M_PI / 2.0;
  pole.scene.orbitPeriod = 4.0 * Et;
  pole.focalLength = 1.58;  // 2.9 degrees across
  std::unique_ptr<Camera> polar = open(pole, "pole.cub");
  ASSERT_TRUE(polar->RaDecRange(minra, maxra, mindec, maxdec));
  std::vector<double> border = peerBorderRange(pole);
  ASSERT_EQ(border.size(), 4u);
  // With the pole inside the image the whole circle of right ascension is covered and the
  // declination reaches 90, although no border pixel shows either. The lower declination still
  // comes from the border: the corner centres are about 1.8 degrees from the pole, which gives
  // roughly 88.2.
  EXPECT_EQ(minra, 0.0);
  EXPECT_EQ(maxra, 360.0);
  EXPECT_EQ(maxdec, 90.0);
  EXPECT_NEAR(mindec, border[2], 1e-7);
  EXPECT_GT(mindec, 88.0);
}

TEST_F(CameraGeometry, DirectionsBehindTheCameraDoNotWidenTheSkyRange) {
  // Looking along J2000 -x (right ascension 180), the zero meridian lies
  // straight behind the camera; looking at the south celestial pole (2.9
  // degrees across), the north pole does. Neither is in the image.
  struct Case {
    const char *what;
    double inclination, period, focalLength;
    // Selects the expected range: the full circle with a minimum of exactly -90, or a narrow
    // interval equal to the border's. The first case completes one orbit at Et and is back on +x,
    // where the inclination has no effect; the second is a quarter orbit along, on +z.
    bool southPole;
  } const cases[] = {
    {"right ascension 180", 1.3, Et, 35.0, false},
    {"south celestial pole", M_PI / 2.0, 4.0 * Et, 1.58, true},
  };
  for (Case const &k : cases) {
    SCOPED_TRACE(k.what);
    CameraCube c = sky();
    c.scene.inclination = k.inclination;
    c.scene.orbitPeriod = k.period;
    c.focalLength = k.focalLength;
    std::unique_ptr<Camera> camera = open(c, k.southPole ? "south.cub" : "ra180.cub");
    camera->SetImage(4.5, 4.5);
    // The direction straight behind projects onto the boresight but is not seen.
    double ra = camera->RightAscension(), dec = camera->Declination();
    // A vector and its negative have the same ratios x / z and y / z, so the perspective division
    // alone cannot tell them apart. The opposite of (180, 0) is (0, 0), with the right ascension
    // folded into 0 to 360. The call that follows also shows that the refusal does not spoil a
    // later valid direction.
    EXPECT_FALSE(camera->SetRightAscensionDeclination(std::fmod(ra + 180.0, 360.0), -dec));
    EXPECT_TRUE(camera->SetRightAscensionDeclination(ra, dec));
    EXPECT_NEAR(camera->Sample(), 4.5, 1e-6);
    EXPECT_NEAR(camera->Line(), 4.5, 1e-6);

    double minra, maxra, mindec, maxdec;
    ASSERT_TRUE(camera->RaDecRange(minra, maxra, mindec, maxdec));
    std::vector<double> border = peerBorderRange(c);
    ASSERT_EQ(border.size(), 4u);
    // The upper declination comes from the border in both cases, as the south pole can only lower
    // the minimum.
    EXPECT_NEAR(maxdec, border[3], 1e-7);
    if (k.southPole) {
      EXPECT_EQ(minra, 0.0);
      EXPECT_EQ(maxra, 360.0);
      EXPECT_EQ(mindec, -90.0);
      EXPECT_LT(maxdec, -88.0);
    }
    else {
      EXPECT_NEAR(ra, 180.0, 1e-6);
      EXPECT_NEAR(minra, border[0], 1e-7);
      EXPECT_NEAR(maxra, border[1], 1e-7);
      EXPECT_NEAR(mindec, border[2], 1e-7);
      EXPECT_LT(maxra - minra, 1.0);
    }
    labels.clear();
  }
}

TEST_F(CameraGeometry, SkyResolutionOfOneLineOrOnePixelAndTheEmptyScan) {
  struct Case {
    int samples, lines;
  } const cases[] = {{8, 1}, {1, 8}, {1, 1}};
  for (Case const &k : cases) {
    SCOPED_TRACE(iString(k.samples) + "x" + iString(k.lines));
    CameraCube c = sky();
    c.scene.samples = k.samples;
    c.scene.lines = k.lines;
    std::unique_ptr<Camera> camera = open(c);
    double res = camera->RaDecResolution();
    // A single pixel has no second centre to measure to, so there is no resolution and the result
    // is -1.
    if (k.samples == 1 && k.lines == 1) {
      EXPECT_EQ(res, -1.0);
    }
    else {
      camera->SetImage(1.0, 1.0);
      double ra1 = camera->RightAscension(), dec1 = camera->Declination();
      camera->SetImage(k.samples, k.lines);
      // Distance in pixels between the two end centres of the only dimension longer than one: 7
      // for both 8 by 1 and 1 by 8. The other dimension has no extent and must not contribute a
      // resolution of 0.
      double n = std::max(k.samples, k.lines) - 1;
      EXPECT_DOUBLE_EQ(res, std::hypot(ra1 - camera->RightAscension(),
                                       dec1 - camera->Declination()) / n);
    }
    // A range of a single declination is scanned once and ends.
    double minra, maxra, mindec, maxdec;
    EXPECT_TRUE(camera->RaDecRange(minra, maxra, mindec, maxdec));
    EXPECT_LE(mindec, maxdec);
    labels.clear();
  }
}

TEST_F(CameraGeometry, SkyOperationsRefuseAGroundProjectedCube) {
  std::unique_ptr<Camera> plain = open(CameraCube(), "plain.cub");
  ASSERT_TRUE(plain->SetImage(4.5, 4.5));
  // The ground point seen at the centre of the unprojected image. The map below is centred on it,
  // so the projected cube covers ground that this camera geometry sees.
  double lat = plain->UniversalLatitude(), lon = plain->UniversalLongitude();
  CameraCube c;
  c.edit = [lat, lon](Pvl &label) {
    PvlGroup mapping("Mapping");
    double a = 3396190.0, res = 50.0;
    // Centres an 8 by 8 grid of 50 m pixels on that point. The projection's y there is a *
    // latitude in radians and x is 0, so the upper left corner is 4 pixels, or 200 m, to the left
    // and above.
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
  std::unique_ptr<Camera> camera = open(c, "mapped.cub");
  // Placeholders for the output arguments; the call throws, so they are not read.
  double a, b, d, e;
  OrvaTest::expectError([&]() { camera->RaDecRange(a, b, d, e); }, iException::ProgrammerError,
                        "Camera::RaDecRange can not calculate a right ascension, declination "
                        "range for projected images which are not projected to sky");
  OrvaTest::expectError([&]() { camera->RaDecResolution(); }, iException::ProgrammerError,
                        "Camera::RaDecResolution can not calculate a right ascension, "
                        "declination resolution for projected images which are not "
                        "projected to sky");
}

namespace {
  //! The ground range of a dense walk of the image outline, by the camera's own pixels.
  struct Range {
    double minlat = DBL_MAX, maxlat = -DBL_MAX, minlon = DBL_MAX, maxlon = -DBL_MAX;
    double minres = DBL_MAX, maxres = -DBL_MAX;
  };

  // Walks the four edges from 0.5 to the image size plus 0.5, the outer pixel borders and not the
  // centres. For 8 samples the 40 steps are 0.2 pixel long. Points off the target are skipped, and
  // if none hits, the limits stay at their starting values. Longitudes are not unwrapped, so an
  // outline across 0 would seem to span nearly 360 degrees. The camera is left at the last corner.
  Range denseOutline(Camera &camera) {
    Range r;
    int n = 40;
    double S = camera.Samples() + 0.5, L = camera.Lines() + 0.5;
    for (int side = 0; side < 4; side++) {
      for (int i = 0; i <= n; i++) {
        // The running coordinate along the edge: samples for sides 0 and 1 (top and bottom), lines
        // for sides 2 and 3 (left and right).
        double f = 0.5 + (i / double(n)) * (side < 2 ? S - 0.5 : L - 0.5);
        double s = side < 2 ? f : (side == 2 ? 0.5 : S);
        double l = side < 2 ? (side == 0 ? 0.5 : L) : f;
        if (!camera.SetImage(s, l)) continue;
        r.minlat = std::min(r.minlat, camera.UniversalLatitude());
        r.maxlat = std::max(r.maxlat, camera.UniversalLatitude());
        r.minlon = std::min(r.minlon, camera.UniversalLongitude());
        r.maxlon = std::max(r.maxlon, camera.UniversalLongitude());
        r.minres = std::min(r.minres, camera.PixelResolution());
        r.maxres = std::max(r.maxres, camera.PixelResolution());
      }
    }
    return r;
  }

  // Builds a label with a Mapping group inside the cube object. An empty list still gives the
  // group, and the range then uses its defaults; a label with no group at all makes GroundRange
  // throw.
  Pvl mappingOf(std::vector<std::pair<std::string, std::string> > const &keys) {
    PvlGroup mapping("Mapping");
    for (auto const &k : keys) mapping.AddKeyword(PvlKeyword(k.first, k.second));
    Pvl pvl;
    PvlObject cube("OrvaCube");
    cube.AddGroup(mapping);
    pvl.AddObject(cube);
    return pvl;
  }
}

TEST_F(CameraGeometry, TheGroundRangeIsThatOfTheOutline) {
  std::unique_ptr<Camera> camera = open(CameraCube());
  camera->SetImage(5.0, 2.0);
  Pvl pvl = mappingOf({});
  double minlat, maxlat, minlon, maxlon;
  // The returned flag does not mean success. It tells whether the range meets the seam of the
  // longitude domain, and failures are thrown.
  EXPECT_FALSE(camera->GroundRange(minlat, maxlat, minlon, maxlon, pvl));
  expectAt(*camera, 5.0, 2.0);
  EXPECT_TRUE(camera->HasIntersection());

  Range dense = denseOutline(*camera);
  EXPECT_NEAR(minlat, dense.minlat, 1e-9);
  EXPECT_NEAR(maxlat, dense.maxlat, 1e-9);
  EXPECT_NEAR(minlon, dense.minlon, 1e-9);
  EXPECT_NEAR(maxlon, dense.maxlon, 1e-9);
  // The finest resolution is that of the sub-spacecraft point at the boresight.
  EXPECT_NEAR(camera->HighestImageResolution(), 400000.0 / 3500.0, 1e-6);
  EXPECT_NEAR(camera->LowestImageResolution(), dense.maxres, 1e-9);
  EXPECT_FALSE(camera->IntersectsLongitudeDomain(pvl));

  // Positive west: the negated range, folded into 0 to 360.
  Pvl west = mappingOf({{"LongitudeDirection", "PositiveWest"}});
  double wminlat, wmaxlat, wminlon, wmaxlon;
  camera->GroundRange(wminlat, wmaxlat, wminlon, wmaxlon, west);
  // Negating swaps the ends, so the western minimum comes from the eastern maximum. Eastern
  // longitudes 10 to 20 become -20 to -10 and, after adding 360, 340 to 350.
  EXPECT_NEAR(wminlon, 360.0 - maxlon, 1e-9);
  EXPECT_NEAR(wmaxlon, 360.0 - minlon, 1e-9);

  // Planetographic on a sphere is planetocentric; with other radii it follows them.
  Pvl graphic = mappingOf({{"LatitudeType", "Planetographic"}});
  camera->GroundRange(wminlat, wmaxlat, wminlon, wmaxlon, graphic);
  EXPECT_NEAR(wminlat, minlat, 1e-12);
  EXPECT_NEAR(wmaxlat, maxlat, 1e-12);
  // The lower-case value must work like the capitalised one. The radii of the group, in metres,
  // take the place of the camera's.
  Pvl flattened = mappingOf({{"LatitudeType", "planetographic"},
                             {"EquatorialRadius", "3400000"}, {"PolarRadius", "3300000"}});
  camera->GroundRange(wminlat, wmaxlat, wminlon, wmaxlon, flattened);
  // Squared ratio of the radii, about 1.0615. A planetocentric latitude of 45 degrees would become
  // atan(1.0615), about 46.71 degrees.
  double k = (3400.0 / 3300.0) * (3400.0 / 3300.0);
  EXPECT_NEAR(wminlat, std::atan(k * std::tan(minlat * M_PI / 180.0)) * 180.0 / M_PI, 1e-12);
  EXPECT_NEAR(wmaxlat, std::atan(k * std::tan(maxlat * M_PI / 180.0)) * 180.0 / M_PI, 1e-12);

  Pvl none;
  OrvaTest::expectError([&]() { camera->GroundRange(minlat, maxlat, minlon, maxlon, none); },
                        iException::PvlError, "Unable to find group [Mapping]");
}

TEST_F(CameraGeometry, PolesAndTheZeroMeridianWidenTheLongitudes) {
  struct Case {
    std::string name;
    CameraCube c;
    double maxlat, minlon, maxlon;  // 0-360 range; NAN: as walked
    // Expected return of GroundRange for the domains 0 to 360 and -180 to 180. A pole touches both
    // seams, while longitude 0 is the seam of the first and an ordinary longitude in the second.
    bool seam360, seam180;
  };
  std::vector<Case> cases = {
    {"north pole", overLatitude(90.0), 90.0, 0.0, 360.0, true, true},
    {"south pole", overLatitude(-90.0), NAN, 0.0, 360.0, true, true},
    {"longitude 0", overLongitudeZero(), NAN, 0.0, 360.0, true, false},
  };
  for (Case const &k : cases) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<Camera> camera = open(k.c, "c.cub");
    Pvl pvl360 = mappingOf({});
    Pvl pvl180 = mappingOf({{"LongitudeDomain", "180"}});
    double minlat, maxlat, minlon, maxlon;
    EXPECT_EQ(camera->GroundRange(minlat, maxlat, minlon, maxlon, pvl360), k.seam360);
    if (!std::isnan(k.maxlat)) {
      EXPECT_EQ(maxlat, k.maxlat);
    }
    // The NAN of this case skips the check of the maximum; the pole shows in the minimum latitude,
    // which is tested here.
    if (k.name == "south pole") {
      EXPECT_EQ(minlat, -90.0);
    }
    EXPECT_EQ(minlon, k.minlon);
    EXPECT_EQ(maxlon, k.maxlon);
    EXPECT_EQ(camera->GroundRange(minlat, maxlat, minlon, maxlon, pvl180), k.seam180);
    if (k.seam180) {
      EXPECT_EQ(minlon, -180.0);
      EXPECT_EQ(maxlon, 180.0);
    }
    else {
      // As walked, a few hundredths of a degree around 0.
      EXPECT_LT(minlon, 0.0);
      EXPECT_GT(maxlon, 0.0);
      EXPECT_LT(maxlon - minlon, 1.0);
    }
    labels.clear();
  }
}

TEST_F(CameraGeometry, AnImageThatMissesTheTargetKeepsFailing) {
  std::unique_ptr<Camera> camera = open(missing());
  camera->SetImage(3.0, 3.0);
  Pvl pvl = mappingOf({});
  double minlat, maxlat, minlon, maxlon;
  std::string const text = "Camera missed planet or SPICE data off.";
  // The second pass matters: a failed walk over the outline must not be remembered as done, or the
  // next call would return limits that were not filled.
  for (int call = 0; call < 2; call++) {
    SCOPED_TRACE(call);
    OrvaTest::expectError([&]() { camera->GroundRange(minlat, maxlat, minlon, maxlon, pvl); },
                          iException::CameraError, text);
    OrvaTest::expectError([&]() { camera->HighestImageResolution(); }, iException::CameraError,
                          text);
    Pvl map;
    OrvaTest::expectError([&]() { camera->BasicMapping(map); }, iException::CameraError, text);
    // BasicMapping must fail before it adds a group, so the caller's label stays empty.
    EXPECT_EQ(map.Groups(), 0);
  }
  expectAt(*camera, 3.0, 3.0);
}

TEST_F(CameraGeometry, BasicMappingDescribesTheImage) {
  CameraCube c;
  // Three different radii show which ones the mapping uses: the first as equatorial and the third
  // as polar, converted from kilometres to metres. The middle one, 3450, must appear in neither.
  c.scene.radii[0] = 3500.0;
  c.scene.radii[1] = 3450.0;
  c.scene.radii[2] = 3300.0;
  std::unique_ptr<Camera> camera = open(c);
  // These values differ from what BasicMapping writes. The new group is added at the top level of
  // the label and has to show 360 and Sinusoidal, while this one inside OrvaCube keeps 180.
  Pvl map = mappingOf({{"ProjectionName", "Equirectangular"}, {"LongitudeDomain", "180"}});
  camera->BasicMapping(map);
  ASSERT_EQ(map.Groups(), 1);
  PvlGroup &mapping = map.Group(0);
  std::vector<std::string> names;
  for (int i = 0; i < mapping.Keywords(); i++) names.push_back(mapping[i].Name());
  EXPECT_EQ(names, (std::vector<std::string>{
                       "TargetName", "EquatorialRadius", "PolarRadius", "LatitudeType",
                       "LongitudeDirection", "LongitudeDomain", "MinimumLatitude",
                       "MaximumLatitude", "MinimumLongitude", "MaximumLongitude",
                       "PixelResolution", "ProjectionName"}));
  EXPECT_EQ(std::string(mapping["TargetName"][0]), "Mars");
  EXPECT_EQ(mapping["EquatorialRadius"][0].ToDouble(), 3500000.0);
  EXPECT_EQ(mapping["EquatorialRadius"].Unit(), "meters");
  EXPECT_EQ(mapping["PolarRadius"][0].ToDouble(), 3300000.0);
  EXPECT_EQ(mapping["PolarRadius"].Unit(), "meters");
  EXPECT_EQ(std::string(mapping["LatitudeType"][0]), "Planetocentric");
  EXPECT_EQ(std::string(mapping["LongitudeDirection"][0]), "PositiveEast");
  EXPECT_EQ(std::string(mapping["LongitudeDomain"][0]), "360");
  EXPECT_EQ(std::string(mapping["ProjectionName"][0]), "Sinusoidal");

  Pvl pvl = mappingOf({});
  double minlat, maxlat, minlon, maxlon;
  camera->GroundRange(minlat, maxlat, minlon, maxlon, pvl);
  // The keyword holds the number as text, so the expected value takes the same way through
  // iString. A direct comparison could fail on digits lost in the conversion.
  EXPECT_EQ(mapping["MinimumLatitude"][0].ToDouble(), iString(minlat).ToDouble());
  EXPECT_EQ(mapping["MaximumLongitude"][0].ToDouble(), iString(maxlon).ToDouble());
  EXPECT_EQ(mapping["PixelResolution"][0].ToDouble(),
            iString(camera->HighestImageResolution()).ToDouble());
  // The cube's own Mapping group is untouched.
  EXPECT_EQ(std::string(map.FindObject("OrvaCube").FindGroup("Mapping")["LongitudeDomain"][0]),
            "180");
}

namespace {
  //! The sample on a line where the image passes the limb, found from the side that misses.
  double limbSample(Camera &camera, double line, double miss, double hit) {
    for (int i = 0; i < 80; i++) {
      double mid = 0.5 * (miss + hit);
      (camera.SetImage(mid, line) ? hit : miss) = mid;
    }
    return hit;
  }
}

TEST_F(CameraGeometry, AtTheLimbStepsOffTheTargetGiveNoAzimuthAndNoNormal) {
  // The limb crosses line 4.5 between samples 4.5 (past it) and 5 (on the target).
  CameraCube c;
  // Sample 4.5 is then 7008 pixels, or 70.08 mm, from the boresight: atan(70.08 / 35) is 63.46
  // degrees. The limb is at asin(3396.19 / 3796.19), also 63.46 degrees, which is why half a
  // sample decides between hit and miss.
  c.boresightSample = 7012.5;
  std::unique_ptr<Camera> camera = open(c);
  ASSERT_FALSE(camera->SetImage(4.5, 4.5));
  ASSERT_TRUE(camera->SetImage(5.0, 4.5));
  double edge = limbSample(*camera, 4.5, 4.5, 5.0);
  double sslat, sslon;
  camera->SubSpacecraftPoint(sslat, sslon);
  Distance radius(3396.19, Distance::Kilometers);

  // A half-pixel step away from the sub-spacecraft point leaves the visible side.
  struct Case {
    double sample;
    bool zero;
  } const cases[] = {{edge, true}, {6.0, false}};
  for (Case const &k : cases) {
    SCOPED_TRACE(k.sample);
    ASSERT_TRUE(camera->SetImage(k.sample, 4.5));
    // The antipode of the sub-spacecraft point, so the direction leads straight away from the
    // spacecraft and over the limb. From the edge the step fails and gives 0; from sample 6, more
    // than a pixel inside, it stays on the target.
    double away = camera->ComputeAzimuth(radius, -sslat, sslon + 180.0);
    if (k.zero) {
      EXPECT_EQ(away, 0.0);
    }
    else {
      EXPECT_GT(away, 0.0);
    }
    expectAt(*camera, k.sample, 4.5);
    EXPECT_TRUE(camera->HasIntersection());
  }

  // At the edge the pixels above and below are past the limb too: both fall
  // back to the centre and there is no normal.
  ASSERT_TRUE(camera->SetImage(edge, 4.5));
  // Filled with ones so that the zeros below must have been written by the call.
  double normal[3] = {1.0, 1.0, 1.0};
  camera->GetLocalNormal(normal);
  EXPECT_EQ(normal[0], 0.0);
  EXPECT_EQ(normal[1], 0.0);
  EXPECT_EQ(normal[2], 0.0);
  Angle phase(1.0, Angle::Degrees), incidence(2.0, Angle::Degrees), emission(3.0, Angle::Degrees);
  // Starts as true, so the call has to clear it. The three angles have distinct values to show
  // that a failure leaves them unchanged.
  bool success = true;
  camera->LocalPhotometricAngles(phase, incidence, emission, success);
  EXPECT_FALSE(success);
  EXPECT_DOUBLE_EQ(emission.GetAngle(Angle::Degrees), 3.0);
  expectAt(*camera, edge, 4.5);

  // A quarter pixel inside only the left neighbour falls back: the normal is
  // formed from the centre instead and still points out of the target.
  double inside = edge + 0.25;
  ASSERT_TRUE(camera->SetImage(inside, 4.5));
  camera->GetLocalNormal(normal);
  expectAt(*camera, inside, 4.5);
  double pB[3];
  camera->Coordinate(pB);
  double r = std::sqrt(pB[0] * pB[0] + pB[1] * pB[1] + pB[2] * pB[2]);
  EXPECT_NEAR(std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]),
              1.0, 1e-12);
  // The dot product with the radial direction is the cosine of the tilt, and 0.99 allows about 8
  // degrees. The bound is loose because the normal comes from a shorter baseline seen at a grazing
  // angle.
  EXPECT_GT((normal[0] * pB[0] + normal[1] * pB[1] + normal[2] * pB[2]) / r, 0.99);
  camera->LocalPhotometricAngles(phase, incidence, emission, success);
  EXPECT_TRUE(success);
}

namespace {
  //! The walked ranges of a camera, which a test may set to shapes no real image gives.
  struct WalkedRange : Camera {
    static constexpr double Camera::*MinLon = &WalkedRange::p_minlon;
    static constexpr double Camera::*MaxLon = &WalkedRange::p_maxlon;
  };
}

TEST_F(CameraGeometry, GroundRangeConventionsOfWalkedLongitudes) {
  std::unique_ptr<Camera> camera = open(CameraCube());
  // The walk has to run before the limits are replaced. GroundRange then works from the stored
  // values; otherwise its own walk would overwrite those set in the loop.
  camera->GroundRangeResolution();
  // A span of 359.5 degrees counts as reaching around the planet and one of 359 does not. The
  // minimum decides the shift by 360: -30 to -10 moves to 330 to 350, while 350 to 370 stays, with
  // a maximum above 360.
  struct Case {
    double minlon, maxlon;
    std::string direction;
    double expectedMin, expectedMax;
    bool seam;
  } const cases[] = {
    {0.25, 359.75, "PositiveEast", 0.25, 359.75, true},    // 359.5 degrees
    {0.5, 359.5, "PositiveEast", 0.5, 359.5, false},       // 359 degrees
    {10.0, 20.0, "PositiveWest", 340.0, 350.0, false},
    {350.0, 370.0, "PositiveEast", 350.0, 370.0, false},   // the maximum follows
    {-30.0, -10.0, "PositiveEast", 330.0, 350.0, false},
  };
  for (Case const &k : cases) {
    SCOPED_TRACE(testing::Message() << k.minlon << " " << k.maxlon << " " << k.direction);
    (*camera).*WalkedRange::MinLon = k.minlon;
    (*camera).*WalkedRange::MaxLon = k.maxlon;
    Pvl pvl = mappingOf({{"LongitudeDirection", k.direction}});
    double minlat, maxlat, minlon, maxlon;
    EXPECT_EQ(camera->GroundRange(minlat, maxlat, minlon, maxlon, pvl), k.seam);
    EXPECT_DOUBLE_EQ(minlon, k.expectedMin);
    EXPECT_DOUBLE_EQ(maxlon, k.expectedMax);
    EXPECT_EQ(camera->IntersectsLongitudeDomain(pvl), k.seam);
  }
}

TEST_F(CameraGeometry, TheLocalNormalOfAnElevationModel) {
  // A level model and one rising 500 m per degree of longitude: the normal is
  // the gradient of |p| - r(longitude), the radial direction tilted west.
  struct Case {
    std::string name;
    double slope;  // meters per degree of longitude
  } const cases[] = {{"level", 0.0}, {"sloped", 500.0}};
  for (Case const &k : cases) {
    SCOPED_TRACE(k.name);
    std::string dem = dir.file(k.name + "dem.cub");
    double slope = k.slope;
    // The model's radius in metres is 3401000 at longitude 355 and grows eastward: with a slope of
    // 500 it is 3401500 at longitude 356. The image looks at ground near 355, so the height stays
    // small.
    OrvaTest::writeDem(dem, [slope](double, double lon) {
      return 3401000.0 + slope * (lon - 355.0);
    });
    CameraCube c;
    // Captures the path by value, so the function stored in the cube description does not depend
    // on the local string.
    c.edit = [dem](Pvl &label) {
      label.FindGroup("Kernels", Pvl::Traverse).AddKeyword(PvlKeyword("ElevationModel", dem));
    };
    std::unique_ptr<Camera> camera = open(c, k.name + ".cub");
    ASSERT_TRUE(camera->SetImage(3.0, 6.0));
    double pB[3];
    camera->Coordinate(pB);
    double lat = camera->UniversalLatitude() * M_PI / 180.0;
    double lon = camera->UniversalLongitude() * M_PI / 180.0;
    double r = std::sqrt(pB[0] * pB[0] + pB[1] * pB[1] + pB[2] * pB[2]);
    EXPECT_NEAR(r, 3401.0 + slope / 1000.0 * (lon * 180.0 / M_PI - 355.0), 1e-3);

    // For the sloped model this is 0.5 * 180 / pi, about 28.65 km per radian.
    double drdlon = slope / 1000.0 * 180.0 / M_PI;  // km per radian
    double east[3] = {-std::sin(lon), std::cos(lon), 0.0};
    double expected[3], norm = 0.0;
    for (int i = 0; i < 3; i++) {
      // The gradient's eastward part is the slope divided by the length of a radian of longitude,
      // r * cos(latitude). At the equator 28.65 / 3401 is 0.0084, a tilt of about 0.48 degrees,
      // far above the tolerance of 1e-6.
      expected[i] = pB[i] / r - drdlon / (r * std::cos(lat)) * east[i];
      norm += expected[i] * expected[i];
    }
    for (double &v : expected) v /= std::sqrt(norm);

    double normal[3];
    camera->GetLocalNormal(normal);
    expectAt(*camera, 3.0, 6.0);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(normal[i], expected[i], 1e-6) << i;

    // Emission and incidence are measured against that normal.
    double s[3], toSpacecraft[3], toSun[3], sun[3];
    camera->InstrumentPosition(s);
    camera->SunPosition(sun);
    for (int i = 0; i < 3; i++) {
      toSpacecraft[i] = s[i] - pB[i];
      toSun[i] = sun[i] - pB[i];
    }
    // Angle between two vectors of arbitrary length in degrees; dividing by both lengths means
    // that the vectors to the spacecraft and the Sun need no scaling first.
    auto angle = [](double const a[3], double const b[3]) {
      double ab = 0.0, aa = 0.0, bb = 0.0;
      for (int i = 0; i < 3; i++) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
      }
      return std::acos(ab / std::sqrt(aa * bb)) * 180.0 / M_PI;
    };
    Angle phase, incidence, emission;
    bool success = false;
    camera->LocalPhotometricAngles(phase, incidence, emission, success);
    ASSERT_TRUE(success);
    EXPECT_NEAR(emission.GetAngle(Angle::Degrees), angle(toSpacecraft, expected), 1e-4);
    EXPECT_NEAR(incidence.GetAngle(Angle::Degrees), angle(toSun, expected), 1e-4);
    EXPECT_NEAR(phase.GetAngle(Angle::Degrees), camera->PhaseAngle(), 1e-9);
    // The camera is released here and not at the end of the scope, so it is gone before
    // CubeManager cleans its cubes and the next pass opens another model.
    camera.reset();
    labels.clear();
    CubeManager::p_instance.CleanCubes();
  }
}

TEST_F(CameraGeometry, TheMeridianOf180WidensOnlyTheMinus180To180Range) {
  CameraCube c = overLongitudeZero();
  // Turns the body half a revolution less by Et, which moves the sub-spacecraft longitude from 0
  // to 180.
  c.scene.spinRate -= M_PI / Et;
  std::unique_ptr<Camera> camera = open(c);
  double sslat, sslon;
  camera->SubSpacecraftPoint(sslat, sslon);
  EXPECT_NEAR(sslon, 180.0, 0.5);
  double minlat, maxlat, minlon, maxlon;
  Pvl pvl360 = mappingOf({});
  Pvl pvl180 = mappingOf({{"LongitudeDomain", "180"}});
  // Longitude 180 is an ordinary value between 0 and 360, so the walked range is kept. In the -180
  // to 180 domain it is the seam, and the range widens to the full circle.
  EXPECT_FALSE(camera->GroundRange(minlat, maxlat, minlon, maxlon, pvl360));
  EXPECT_LT(minlon, 180.0);
  EXPECT_GT(maxlon, 180.0);
  EXPECT_LT(maxlon - minlon, 1.0);
  EXPECT_TRUE(camera->GroundRange(minlat, maxlat, minlon, maxlon, pvl180));
  EXPECT_EQ(minlon, -180.0);
  EXPECT_EQ(maxlon, 180.0);
}

TEST_F(CameraGeometry, ASkyImageAcrossRightAscensionZeroSpansTheCircle) {
  // Looking along J2000 +x: right ascension 0, declination 0, no celestial pole.
  CameraCube c = sky();
  // Half an orbit at Et puts the spacecraft on -x, whatever the inclination, and the camera looks
  // along +x.
  c.scene.orbitPeriod = 2.0 * Et;
  std::unique_ptr<Camera> camera = open(c);
  camera->SetImage(4.5, 4.5);
  double centre = camera->RightAscension();
  // Rounding may put the centre just above 0 or just below 360, and both are right.
  EXPECT_TRUE(centre < 1e-6 || centre > 360.0 - 1e-6) << centre;
  double minra, maxra, mindec, maxdec;
  ASSERT_TRUE(camera->RaDecRange(minra, maxra, mindec, maxdec));
  expectAt(*camera, 4.5, 4.5);
  // The result is a single interval with minimum below maximum, so an image across right ascension
  // 0 is reported as the full circle. Declination has no such wrap and stays as narrow as the
  // image, about 0.13 degrees for 8 pixels at 35 mm.
  EXPECT_EQ(minra, 0.0);
  EXPECT_EQ(maxra, 360.0);
  EXPECT_LT(mindec, 0.0);
  EXPECT_GT(maxdec, 0.0);
  EXPECT_LT(maxdec - mindec, 1.0);
}
