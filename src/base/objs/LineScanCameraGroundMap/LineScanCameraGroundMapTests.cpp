#include <cfloat>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "Camera.h"
#include "CameraFactory.h"
#include "CameraFixture.h"
#include "CameraFocalPlaneMap.h"
#include "Distance.h"
#include "iString.h"
#include "iTime.h"
#include "Latitude.h"
#include "LineScanCameraDetectorMap.h"
#include "LineScanCameraGroundMap.h"
#include "Longitude.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "SurfacePoint.h"

using namespace Orva;
using OrvaTest::CameraCube;

namespace {
  //! A focal-plane map whose detector lines fall on a grid of 1/1000 line, so offsets can be 0.
  class GridFocalPlane : public CameraFocalPlaneMap {
    public:
      //! The camera's map is replaced (and deleted) as this one is made, so
      //! its detector origin and offset come as values.
      GridFocalPlane(Camera *camera, double sampleOrigin, double lineOrigin,
                     double sampleOffset, double lineOffset)
          : CameraFocalPlaneMap(camera, camera->NaifIkCode()) {
        SetDetectorOrigin(sampleOrigin, lineOrigin);
        SetDetectorOffset(sampleOffset, lineOffset);
      }
      bool SetFocalPlane(const double dx, const double dy) override {
        CameraFocalPlaneMap::SetFocalPlane(dx, dy);
        p_detectorLine = std::round(p_detectorLine * 1000.0) / 1000.0;
        return true;
      }
  };

  class LineScanSearch : public ::testing::Test {
    protected:
      void open(CameraCube const &c) {
        cube = c;
        OrvaTest::writeCameraCube(dir.file("line.cub"), c);
        label.reset(new Pvl(dir.file("line.cub")));
        camera.reset(CameraFactory::Create(*label));
        map = dynamic_cast<LineScanCameraGroundMap *>(camera->GroundMap());
        ASSERT_NE(map, nullptr);
      }

      //! The ground point under a pixel (the camera moves there).
      SurfacePoint pointAt(double sample, double line) {
        EXPECT_TRUE(camera->SetImage(sample, line));
        return camera->GetSurfacePoint();
      }

      //! The line at which the sensor line sees each point, by brentq on the numpy offset.
      std::vector<double> brentqLines(std::vector<SurfacePoint> const &points) {
        std::ostringstream py;
        py.precision(17);
        py << OrvaTest::pythonScene(cube.scene)
           << "from scipy.optimize import brentq\n"
           << "f, rate, et0 = " << cube.focalLength << ", " << cube.lineRate << ", " << cube.et << "\n"
           << "tl = [" << cube.itransl[0] << ", " << cube.itransl[1] << ", " << cube.itransl[2] << "]\n"
           << "sensor = " << cube.sensorLine << "\n"
           << "def offset(t, P):\n"
           << "    b = body(t)\n"
           << "    c = pointing(t) @ (b.T @ (P - b @ spacecraft(t)[0]))\n"
           << "    x, y = f * c[0] / c[2], f * c[1] / c[2]\n"
           << "    return sensor - (tl[0] + tl[1] * x + tl[2] * y)\n"
           << "for P in [";
        for (SurfacePoint const &p : points) {
          py << "(" << p.GetX().GetKilometers() << ", " << p.GetY().GetKilometers() << ", "
             << p.GetZ().GetKilometers() << "), ";
        }
        py << "]:\n"
           << "    t = brentq(offset, et0, et0 + " << cube.scene.lines << " * rate, args=(np.array(P),),"
           << " xtol=1e-12)\n"
           << "    print('%.17g' % ((t - et0) / rate + 0.5))\n";
        std::istringstream out(OrvaTest::python(py.str()));
        std::vector<double> lines;
        double l;
        while (out >> l) lines.push_back(l);
        EXPECT_EQ(lines.size(), points.size()) << py.str();
        return lines;
      }

      LineScanCameraDetectorMap *detector() {
        return dynamic_cast<LineScanCameraDetectorMap *>(camera->DetectorMap());
      }

      OrvaTest::TempDir dir;
      CameraCube cube;
      std::unique_ptr<Pvl> label;
      std::unique_ptr<Camera> camera;
      LineScanCameraGroundMap *map = nullptr;
  };
}

TEST_F(LineScanSearch, TheLineOfAGroundPointAgreesWithBrentq) {
  CameraCube c = OrvaTest::lineScanCube();
  c.sensorLine = 2.0;
  open(c);
  struct Pixel {
    double sample, line;
  } pixels[] = {{8.0, 10.0}, {1.0, 2.0}, {16.0, 19.0}, {4.5, 1.1}, {12.25, 15.75}};
  std::vector<SurfacePoint> points;
  for (Pixel const &p : pixels) points.push_back(pointAt(p.sample, p.line));
  std::vector<double> expected = brentqLines(points);
  ASSERT_EQ(expected.size(), points.size());
  for (std::size_t i = 0; i < points.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(expected[i], pixels[i].line, 1e-6) << "the peer agrees with the image road";
    ASSERT_EQ(map->FindFocalPlane(-1, points[i]), LineScanCameraGroundMap::Found);
    double found = (camera->Time().Et() - c.et) / c.lineRate + 0.5;
    EXPECT_NEAR(found, expected[i], 1e-6);
    // The stored position is that of the point at the found time.
    double x, y;
    ASSERT_TRUE(map->GetXY(points[i], &x, &y));
    EXPECT_NEAR(map->FocalPlaneX(), x, 1e-9);
    EXPECT_NEAR(map->FocalPlaneY(), y, 1e-9);

    // A search about an approximate line finds the same time.
    ASSERT_EQ(map->FindFocalPlane(10, points[i]), LineScanCameraGroundMap::Found);
    EXPECT_NEAR((camera->Time().Et() - c.et) / c.lineRate + 0.5, expected[i], 1e-6);

    ASSERT_TRUE(camera->SetGround(points[i]));
    EXPECT_NEAR(camera->Line(), expected[i], 1e-6);
    EXPECT_NEAR(camera->Sample(), pixels[i].sample, 1e-6);
  }
}

TEST_F(LineScanSearch, PointsOutsideTheCachedLines) {
  open(OrvaTest::lineScanCube());
  // Seen two lines after the last: the cache ends do not bracket it, and the
  // second search about the estimated line (near the last line) reaches the end too.
  SurfacePoint after = pointAt(8.0, 22.0);
  EXPECT_EQ(map->FindFocalPlane(-1, after), LineScanCameraGroundMap::OutsideCache);
  double first = map->FindSpacecraftDistance(1, after);
  double last = map->FindSpacecraftDistance(20, after);
  EXPECT_GT(first, last);
  EXPECT_NEAR(camera->Time().Et(), 1002.0 + 19.5 * 0.25, 1e-6);
  EXPECT_EQ(map->FindFocalPlane(20, after), LineScanCameraGroundMap::OutsideCache);
  EXPECT_FALSE(camera->SetGround(after));
  EXPECT_FALSE(camera->HasIntersection());

  // The same before the first line.
  SurfacePoint before = pointAt(8.0, -1.0);
  EXPECT_EQ(map->FindFocalPlane(-1, before), LineScanCameraGroundMap::OutsideCache);
  EXPECT_LT(map->FindSpacecraftDistance(1, before), map->FindSpacecraftDistance(20, before));
  EXPECT_FALSE(camera->SetGround(before));

  // The antipode of a seen point is behind the body at every time: the first
  // convergence has no back check, the confirming one fails.
  SurfacePoint seen = pointAt(8.0, 10.0);
  SurfacePoint antipode(Latitude(-seen.GetLatitude().GetAngle(Angle::Degrees), Angle::Degrees),
                        Longitude(seen.GetLongitude().GetAngle(Angle::Degrees) + 180.0,
                                  Angle::Degrees),
                        seen.GetLocalRadius());
  EXPECT_EQ(map->FindFocalPlane(-1, antipode), LineScanCameraGroundMap::NotFound);
  EXPECT_FALSE(camera->SetGround(antipode));
}

TEST_F(LineScanSearch, AZeroLineRateNeverWidensItsWindow) {
  open(OrvaTest::lineScanCube());
  SurfacePoint point = pointAt(8.0, 12.0);
  // Every line is seen 2.5 s into the cache: 30 windows of no width, none at a cache end.
  detector()->SetStartTime(1004.5);
  detector()->SetLineRate(0.0);
  EXPECT_EQ(detector()->LineRate(), 0.0);
  EXPECT_EQ(map->FindFocalPlane(5, point), LineScanCameraGroundMap::NotFound);
  detector()->SetStartTime(1002.0);
  detector()->SetLineRate(0.25);
  EXPECT_EQ(map->FindFocalPlane(5, point), LineScanCameraGroundMap::Found);
}

TEST_F(LineScanSearch, AnOffsetOfZeroAtAWindowEndIsABracket) {
  open(OrvaTest::lineScanCube());
  CameraFocalPlaneMap *old = camera->FocalPlaneMap();
  new GridFocalPlane(camera.get(), old->DetectorSampleOrigin(), old->DetectorLineOrigin(),
                     old->DetectorSampleOffset(), old->DetectorLineOffset());

  // Seen right at the top edge of the first line: the offset at the cache start is 0.
  SurfacePoint edge = pointAt(8.0, 0.5);
  ASSERT_EQ(map->FindFocalPlane(-1, edge), LineScanCameraGroundMap::Found);
  EXPECT_NEAR(camera->Time().Et(), camera->CacheStartTime().Et(), 1e-9);
  ASSERT_TRUE(camera->SetGround(edge));
  EXPECT_NEAR(camera->Line(), 0.5, 1e-9);

  // A zero line rate makes a window of one time whose two ends both have the
  // offset 0: the low end is taken, not 0 / 0.
  detector()->SetLineRate(0.0);
  ASSERT_EQ(map->FindFocalPlane(3, edge), LineScanCameraGroundMap::Found);
  EXPECT_FALSE(std::isnan(camera->Time().Et()));
  EXPECT_NEAR(camera->Time().Et(), camera->CacheStartTime().Et(), 1e-9);
}

TEST_F(LineScanSearch, PointsOnTheOuterEdgesOfTheFirstAndLastLinesAreFound) {
  // The cache spans exactly the top edge of line 1 to the bottom edge of
  // line 20, so a point on either edge has an offset of about 0 at a cache end.
  for (double sensorLine : {0.0, 2.0}) {
    CameraCube c = OrvaTest::lineScanCube();
    c.sensorLine = sensorLine;
    open(c);
    for (double line : {0.5, 20.5}) {
      for (double sample : {1.0, 8.0, 13.25, 16.0}) {
        SCOPED_TRACE(iString(sensorLine) + ": " + iString(sample) + " " + iString(line));
        SurfacePoint point = pointAt(sample, line);
        EXPECT_EQ(map->FindFocalPlane(-1, point), LineScanCameraGroundMap::Found);
        ASSERT_TRUE(camera->SetGround(point));
        EXPECT_NEAR(camera->Line(), line, 1e-6);
        EXPECT_NEAR(camera->Sample(), sample, 1e-6);
        EXPECT_TRUE(camera->InCube());
      }
    }
  }
}

TEST_F(LineScanSearch, ASkyTargetHasNoSpacecraftDistance) {
  CameraCube c = OrvaTest::lineScanCube();
  c.scene.target = "Sky";
  c.scene.bodyFrameCode = 1;
  open(c);
  SurfacePoint point(Latitude(10.0, Angle::Degrees), Longitude(20.0, Angle::Degrees),
                     Distance(1000.0, Distance::Meters));
  EXPECT_EQ(map->FindSpacecraftDistance(3, point), DBL_MAX);
  EXPECT_EQ(map->FindFocalPlane(-1, point), LineScanCameraGroundMap::NotFound);
  EXPECT_FALSE(map->SetGround(Latitude(10.0, Angle::Degrees), Longitude(20.0, Angle::Degrees)));
}

TEST_F(LineScanSearch, TheDetectorMapTurnsLinesIntoTimes) {
  open(OrvaTest::lineScanCube());
  LineScanCameraDetectorMap *d = detector();
  EXPECT_EQ(d->LineRate(), 0.25);
  double start = camera->CacheStartTime().Et();
  ASSERT_TRUE(d->SetParent(3.0, 7.0));
  EXPECT_NEAR(camera->Time().Et(), start + 6.5 * 0.25, 1e-9);
  EXPECT_EQ(d->DetectorLine(), camera->FocalPlaneMap()->DetectorLineOffset());
  EXPECT_EQ(d->DetectorSample(), 3.0);
  ASSERT_TRUE(d->SetDetector(d->DetectorSample(), d->DetectorLine()));
  EXPECT_NEAR(d->ParentLine(), 7.0, 1e-9);
  EXPECT_EQ(d->ParentSample(), 3.0);

  // A new start time and rate move the lines.
  d->SetStartTime(start + 1.0);
  d->SetLineRate(0.5);
  ASSERT_TRUE(d->SetParent(3.0, 7.0));
  EXPECT_NEAR(camera->Time().Et(), start + 1.0 + 6.5 * 0.5, 1e-9);
  camera->SetTime(iTime(start + 2.0));
  ASSERT_TRUE(d->SetDetector(3.0, 0.0));
  EXPECT_NEAR(d->ParentLine(), 2.5, 1e-9);
}
