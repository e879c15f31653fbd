// Focal-plane derivatives of the ground map against differences of GetXY.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Camera.h"
#include "CameraFactory.h"
#include "CameraFixture.h"
#include "CameraGroundMap.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "Displacement.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

using namespace Orva;
using OrvaTest::CameraCube;

namespace {
  // Checks the ground map's focal-plane derivatives against hand-worked values and numeric
  // differences of GetXY. The fixture writes a camera cube to a temporary directory, reads its
  // label back and builds a camera from it, and map is that camera's ground map. GetXY, called
  // through xy, stores the look vector that the three GetdXYd methods start from, so a test calls
  // xy on its ground point before it asks for a derivative. Both sides of a comparison must
  // therefore refer to the same point and the same camera time.
  class GroundMapPartials : public ::testing::Test {
    protected:
      void SetUp() override {
        CameraCube c;
        // Set before the copy into scene, so the scene that a test consults for rotations is the
        // one written to the cube.
        c.scene.pointingForm = OrvaTest::SpiceScene::RotationPolynomial;
        scene = c.scene;
        std::string path = dir.file("camera.cub");
        OrvaTest::writeCameraCube(path, c);
        label.reset(new Pvl(path));
        camera.reset(CameraFactory::Create(*label));
        map = camera->GroundMap();
      }

      //! Focal-plane position of a point at the current time.
      std::pair<double, double> xy(SurfacePoint const &p) {
        double x = 0.0, y = 0.0;
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void; after a
        // failed projection the test goes on with whatever x and y hold.
        EXPECT_TRUE(map->GetXY(p, &x, &y));
        return {x, y};
      }

      // Members are destroyed in reverse order: the camera goes before the label, and both before
      // the directory that holds the cube file.
      OrvaTest::TempDir dir;
      OrvaTest::SpiceScene scene;
      std::unique_ptr<Pvl> label;
      std::unique_ptr<Camera> camera;
      // Taken from camera and never deleted here.
      CameraGroundMap *map = nullptr;
  };
}

// Needs no image position, since PointPartial works from the point alone and DQuotient from its
// arguments. At latitude 0 and longitude 0 the sines are 0 and the cosines 1, so with r = 1000 the
// latitude row is (0, 0, r), the longitude row (0, r, 0) and the radius row (1, 0, 0).
TEST_F(GroundMapPartials, PointPartialAndDQuotientAtKnownValues) {
  SurfacePoint p(Latitude(0.0, Angle::Degrees), Longitude(0.0, Angle::Degrees),
                 Distance(1000.0, Distance::Kilometers));
  struct Case {
    CameraGroundMap::PartialType wrt;
    double x, y, z;
  } const cases[] = {{CameraGroundMap::WithRespectToLatitude, 0, 0, 1000},
                     {CameraGroundMap::WithRespectToLongitude, 0, 1000, 0},
                     {CameraGroundMap::WithRespectToRadius, 1, 0, 0}};
  for (Case const &k : cases) {
    std::vector<double> d = map->PointPartial(p, k.wrt);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_NEAR(d[0], k.x, 1e-12);
    EXPECT_NEAR(d[1], k.y, 1e-12);
    EXPECT_NEAR(d[2], k.z, 1e-12);
  }
  // By the quotient rule index 0 gives (4 * 0 - 1 * 1) / (4 * 4) = -1/16 and index 1 gives (4 * 0
  // - 2 * 1) / 16 = -2/16.
  std::vector<double> look = {1, 2, 4}, dlook = {0, 0, 1};
  EXPECT_DOUBLE_EQ(map->DQuotient(look, dlook, 0), -1.0 / 16.0);
  EXPECT_DOUBLE_EQ(map->DQuotient(look, dlook, 1), -2.0 / 16.0);
}

// SetUp projects no point, so the look vector is still unset here. Each method checks that before
// it uses its other arguments, and the message carries the name of the method called.
TEST_F(GroundMapPartials, DerivativesNeedAGroundPointFirst) {
  double dx = 0.0, dy = 0.0;
  std::vector<double> d = {1.0, 0.0, 0.0};
  OrvaTest::expectError([&]() { map->GetdXYdPoint(d, &dx, &dy); }, iException::ProgrammerError,
                        "CameraGroundMap::GetdXYdPoint needs a ground point set by GetXY first");
  OrvaTest::expectError([&]() { map->GetdXYdPosition(SpicePosition::WithRespectToX, 0, &dx, &dy); },
                        iException::ProgrammerError,
                        "CameraGroundMap::GetdXYdPosition needs a ground point set by GetXY "
                        "first");
  OrvaTest::expectError(
      [&]() { map->GetdXYdOrientation(SpiceRotation::WithRespectToAngle1, 0, &dx, &dy); },
      iException::ProgrammerError,
      "CameraGroundMap::GetdXYdOrientation needs a ground point set by GetXY first");
}

// Chains PointPartial into GetdXYdPoint and compares the result with (f(+h) - f(-h)) / 2h of the
// projected point, for latitude, longitude and radius in turn.
TEST_F(GroundMapPartials, GroundPointDerivativesMatchCentralDifferences) {
  ASSERT_TRUE(camera->SetImage(2.0, 6.5));
  SurfacePoint point = camera->GetSurfacePoint();
  double lat = point.GetLatitude().GetAngle(Angle::Degrees);
  double lon = point.GetLongitude().GetAngle(Angle::Degrees);
  double r = point.GetLocalRadius().GetKilometers();
  auto at = [](double la, double lo, double ra) {
    return SurfacePoint(Latitude(la, Angle::Degrees), Longitude(lo, Angle::Degrees),
                        Distance(ra, Distance::Kilometers));
  };
  struct Case {
    CameraGroundMap::PartialType wrt;
    // In the unit that PointPartial differentiates by, so the difference quotient and the
    // derivative compare without a conversion.
    double step;  // radians or km
  } const cases[] = {{CameraGroundMap::WithRespectToLatitude, 1e-7},
                     {CameraGroundMap::WithRespectToLongitude, 1e-7},
                     {CameraGroundMap::WithRespectToRadius, 1e-3}};
  for (Case const &k : cases) {
    SCOPED_TRACE(int(k.wrt));
    // The lambda at takes degrees, so the angular step is converted for it: 1e-7 radian is about
    // 5.73e-6 degrees. The division further down still uses h in radians. The radius case uses h
    // directly as km, a step of 1 m.
    double h = k.step, hd = h * 180.0 / M_PI;
    SurfacePoint plus = k.wrt == CameraGroundMap::WithRespectToLatitude ? at(lat + hd, lon, r)
                      : k.wrt == CameraGroundMap::WithRespectToLongitude ? at(lat, lon + hd, r)
                      : at(lat, lon, r + h);
    SurfacePoint minus = k.wrt == CameraGroundMap::WithRespectToLatitude ? at(lat - hd, lon, r)
                       : k.wrt == CameraGroundMap::WithRespectToLongitude ? at(lat, lon - hd, r)
                       : at(lat, lon, r - h);
    std::pair<double, double> p = xy(plus), m = xy(minus);
    // The last projection was of minus, whose look vector is now the stored one. Projecting the
    // centre point again makes the derivative refer to the middle of the difference.
    xy(point);
    double dx = 0.0, dy = 0.0;
    ASSERT_TRUE(map->GetdXYdPoint(map->PointPartial(point, k.wrt), &dx, &dy));
    double ex = (p.first - m.first) / (2 * h), ey = (p.second - m.second) / (2 * h);
    // The tolerance follows the larger component, because the smaller one may be close to zero,
    // where a relative test of its own would be too strict.
    double scale = std::max(std::fabs(ex), std::fabs(ey));
    ASSERT_GT(scale, 0.0);
    EXPECT_NEAR(dx, ex, 1e-5 * scale);
    EXPECT_NEAR(dy, ey, 1e-5 * scale);
  }
}

// Moving the spacecraft along a J2000 axis changes the look vector by the opposite of moving the
// ground point along it, so the two derivatives must cancel. This holds for coefficient 0, which
// shifts the position by a constant.
TEST_F(GroundMapPartials, APositionShiftIsTheOppositeOfAGroundShift) {
  ASSERT_TRUE(camera->SetImage(6.0, 3.0));
  SurfacePoint point = camera->GetSurfacePoint();
  // Called for its side effect: it stores the look vector for the first round of the loop.
  xy(point);
  std::vector<double> body = scene.bodyRotation(camera->Time().Et());
  SpicePosition::PartialType const axes[] = {SpicePosition::WithRespectToX,
                                             SpicePosition::WithRespectToY,
                                             SpicePosition::WithRespectToZ};
  for (int k = 0; k < 3; k++) {
    SCOPED_TRACE(k);
    // The J2000 axis k in the body-fixed frame.
    std::vector<double> axis = {body[k], body[3 + k], body[6 + k]};
    double gx, gy, px, py;
    ASSERT_TRUE(map->GetdXYdPoint(axis, &gx, &gy));
    ASSERT_TRUE(map->GetdXYdPosition(axes[k], 0, &px, &py));
    EXPECT_NEAR(px, -gx, 1e-12);
    EXPECT_NEAR(py, -gy, 1e-12);
    // The same, differenced: the ground point moved 1 m along the axis.
    double h = 1e-3;
    std::vector<double> c(3);
    c[0] = point.GetX().GetKilometers() + h * axis[0];
    c[1] = point.GetY().GetKilometers() + h * axis[1];
    c[2] = point.GetZ().GetKilometers() + h * axis[2];
    SurfacePoint moved(Displacement(c[0], Displacement::Kilometers),
                       Displacement(c[1], Displacement::Kilometers),
                       Displacement(c[2], Displacement::Kilometers));
    // The order matters: point is projected last, so the next round takes its derivatives at the
    // original point and not at the moved one.
    std::pair<double, double> a = xy(moved), b = xy(point);
    // The sign turns because the ground moved here, not the spacecraft. The floor of 1e-3 keeps
    // the tolerance at 1e-7 or more when a component is nearly zero.
    EXPECT_NEAR(-px, (a.first - b.first) / h, 1e-4 * std::max(1e-3, std::fabs(px)));
    EXPECT_NEAR(-py, (a.second - b.second) / h, 1e-4 * std::max(1e-3, std::fabs(py)));
  }
}

TEST_F(GroundMapPartials, PointingCoefficientsScaleWithThePolynomialTerm) {
  ASSERT_TRUE(camera->SetImage(3.0, 3.0));
  // Gives the image position for the checks on the third angle and also stores the look vector for
  // the derivatives below.
  std::pair<double, double> at = xy(camera->GetSurfacePoint());
  SpiceRotation::PartialType const angles[] = {SpiceRotation::WithRespectToAngle1,
                                               SpiceRotation::WithRespectToAngle2,
                                               SpiceRotation::WithRespectToAngle3};
  // NAN marks the ratio as not yet set; the first angle supplies it and the later ones must agree
  // with it.
  double ratio = NAN;
  for (SpiceRotation::PartialType a : angles) {
    SCOPED_TRACE(int(a));
    double dx0, dy0, dx1, dy1;
    ASSERT_TRUE(map->GetdXYdOrientation(a, 0, &dx0, &dy0));
    ASSERT_TRUE(map->GetdXYdOrientation(a, 1, &dx1, &dy1));
    if (a == SpiceRotation::WithRespectToAngle3) {
      // The last angle turns about the boresight: the point circles the centre.
      EXPECT_NEAR(std::hypot(dx0, dy0), std::hypot(at.first, at.second), 1e-9);
      // Motion on a circle is at right angles to the radius. A point at (3, 4) would move by (-4,
      // 3) or its opposite: length 5 again, and a dot product of -12 + 12 = 0.
      EXPECT_NEAR(dx0 * at.first + dy0 * at.second, 0.0, 1e-9);
    }
    else {
      // A pointing change of about a radian moves the image by about the focal length.
      EXPECT_GT(std::hypot(dx0, dy0), 1.0);
      EXPECT_LT(std::hypot(dx0, dy0), 100.0);
    }
    // Coefficient 1 is coefficient 0 times the scaled time, the same for x, y and every angle.
    double r = std::fabs(dx0) > std::fabs(dy0) ? dx1 / dx0 : dy1 / dy0;
    // The larger of dx0 and dy0 was the divisor, which keeps a component near zero out of it. For
    // the first angle the next check compares r with itself, but the two after it still test both
    // components.
    if (std::isnan(ratio)) ratio = r;
    EXPECT_NEAR(r, ratio, 1e-9);
    EXPECT_NEAR(dx1, ratio * dx0, 1e-9);
    EXPECT_NEAR(dy1, ratio * dy0, 1e-9);
  }
}
