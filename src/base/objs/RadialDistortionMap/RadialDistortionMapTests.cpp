/*
 * Checks RadialDistortionMap in both directions on a camera built from a cube written to a
 * temporary directory. The forward direction is compared with the closed formula, the reverse with
 * roots that a Python script finds independently. A last test covers input on which the reverse
 * iteration runs out of passes.
 */
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "Camera.h"
#include "CameraFactory.h"
#include "CameraFixture.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "RadialDistortionMap.h"

using namespace Orva;

namespace {
  class Radial : public ::testing::Test {
    protected:
      void SetUp() override {
        std::string path = dir.file("frame.cub");
        OrvaTest::writeCameraCube(path, OrvaTest::CameraCube());
        label.reset(new Pvl(path));
        camera.reset(CameraFactory::Create(*label));
      }

      // Members are destroyed in reverse order, so the camera and label go before the directory
      // that holds their cube.
      OrvaTest::TempDir dir;
      std::unique_ptr<Pvl> label;
      std::unique_ptr<Camera> camera;
  };

  struct Point {
    double k1, x, y;
  };
}

TEST_F(Radial, DistortedToUndistortedScalesByOnePlusK1R2) {
  Point const cases[] = {{0.0, 3.0, -4.0}, {1e-3, 3.0, -4.0}, {-2e-3, 0.5, 7.0},
                         {5e-4, 0.0, 0.0}};
  for (Point const &c : cases) {
    RadialDistortionMap *map = new RadialDistortionMap(camera.get(), c.k1, -1.0);
    // Constructing a map with the camera as parent is enough to install it; no separate call is
    // made.
    EXPECT_EQ(camera->DistortionMap(), map);
    EXPECT_DOUBLE_EQ(map->ZDirection(), -1.0);
    ASSERT_TRUE(map->SetFocalPlane(c.x, c.y));
    double f = 1.0 + c.k1 * (c.x * c.x + c.y * c.y);
    EXPECT_DOUBLE_EQ(map->FocalPlaneX(), c.x);
    EXPECT_DOUBLE_EQ(map->FocalPlaneY(), c.y);
    EXPECT_DOUBLE_EQ(map->UndistortedFocalPlaneX(), c.x * f);
    EXPECT_DOUBLE_EQ(map->UndistortedFocalPlaneY(), c.y * f);
  }
}

TEST_F(Radial, UndistortedToDistortedAgreesWithARootOfTheRadialPolynomial) {
  // Converging cases: the distorted radius r solves r (1 + k1 r^2) = |u|.
  std::vector<Point> const cases = {{0.0, 3.0, -4.0}, {1e-3, 10.0, 0.0}, {0.01, 6.0, 0.0},
                                    {-2e-3, 4.0, -3.0}, {2e-4, -1.5, 2.5}};
  std::ostringstream py;
  // Seventeen significant digits let Python read back exactly the doubles used here.
  py.precision(17);
  py << "from scipy.optimize import brentq\nimport math\n";
  for (Point const &c : cases) {
    py << "k, x, y = " << c.k1 << ", " << c.x << ", " << c.y << "\n"
       << "u = math.hypot(x, y)\n"
       << "r = brentq(lambda r: r * (1 + k * r * r) - u, 0, u * 2) if k != 0 else u\n"
       << "print('%.17g %.17g' % (x * r / u, y * r / u))\n";
  }
  std::istringstream out(OrvaTest::python(py.str()));
  for (Point const &c : cases) {
    SCOPED_TRACE(c.k1);
    double px, py2;
    out >> px >> py2;
    RadialDistortionMap *map = new RadialDistortionMap(camera.get(), c.k1, 1.0);
    ASSERT_TRUE(map->SetUndistortedFocalPlane(c.x, c.y));
    EXPECT_DOUBLE_EQ(map->UndistortedFocalPlaneX(), c.x);
    EXPECT_DOUBLE_EQ(map->UndistortedFocalPlaneY(), c.y);
    // The iteration bounds the error of the reproduced undistorted position by 1e-5, not that of
    // the result. For k1 = -2e-3 and |u| = 5 the radius is about 5.3 and the slope 1 + 3 k1 r²
    // about 0.83, so the result may be off by 1.2e-5.
    EXPECT_NEAR(map->FocalPlaneX(), px, 2e-5);
    EXPECT_NEAR(map->FocalPlaneY(), py2, 2e-5);
    if (c.k1 == 0.0) {
      EXPECT_DOUBLE_EQ(map->FocalPlaneX(), c.x);
      EXPECT_DOUBLE_EQ(map->FocalPlaneY(), c.y);
    }
  }
}

TEST_F(Radial, AnIterationThatDoesNotSettleInNineteenPassesFailsAndKeepsTheDistortedPosition) {
  RadialDistortionMap *map = new RadialDistortionMap(camera.get(), 0.01, 1.0);
  ASSERT_TRUE(map->SetFocalPlane(1.0, 2.0));
  // Both cases do converge, but too slowly: near the root each pass shrinks the error by 2 k1 r² /
  // (1 + k1 r²), about 0.64 for the first (r about 6.8) and 0.61 for the second.
  for (Point const &c : {Point{0.01, 10.0, 0.0}, Point{0.02, 6.0, 3.0}}) {
    RadialDistortionMap *slow = new RadialDistortionMap(camera.get(), c.k1, 1.0);
    ASSERT_TRUE(slow->SetFocalPlane(1.0, 2.0));
    EXPECT_FALSE(slow->SetUndistortedFocalPlane(c.x, c.y));
    EXPECT_DOUBLE_EQ(slow->UndistortedFocalPlaneX(), c.x);
    EXPECT_DOUBLE_EQ(slow->UndistortedFocalPlaneY(), c.y);
    EXPECT_DOUBLE_EQ(slow->FocalPlaneX(), 1.0);
    EXPECT_DOUBLE_EQ(slow->FocalPlaneY(), 2.0);
  }
}
