#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "CameraFactory.h"
#include "CameraFixture.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {
  //! A radial map with coefficients of the test's choosing.
  class Radial : public CameraDistortionMap {
    public:
      Radial(Camera *camera, std::vector<double> const &k) : CameraDistortionMap(camera) {
        p_odk = k;
      }
  };

  //! A framing camera of pixel pitch 0.01 mm and focal length 35 mm.
  class CameraDistortionMapTest : public ::testing::Test {
    protected:
      void SetUp() override {
        OrvaTest::CameraCube c;
        c.odk[0] = 1.0e-3;
        c.odk[1] = 2.0e-3;
        c.odk[2] = 3.0e-3;
        OrvaTest::writeCameraCube(dir.file("frame.cub"), c);
        label.reset(new Pvl(dir.file("frame.cub")));
        camera.reset(CameraFactory::Create(*label));
      }

      OrvaTest::TempDir dir;
      std::unique_ptr<Pvl> label;
      std::unique_ptr<Camera> camera;
  };
}

TEST_F(CameraDistortionMapTest, RadialPolynomialAndItsInverse) {
  struct Case {
    std::vector<double> k;
    double dx, dy, ux, uy;   // distorted and undistorted (mm)
    double tolerance;        // of the inverse
  } cases[] = {
    {{0.0, 1.0e-5, 0.0}, 10.0, 0.0, 9.99, 0.0, 1.0e-4},
    {{0.0, 1.0e-5, 0.0}, 0.0, -10.0, 0.0, -9.99, 1.0e-4},
    {{1.0e-3, 0.0, 0.0}, 3.0, 4.0, 3.0 * 0.999, 4.0 * 0.999, 1.0e-4},
    // D = 0.25 * (1e-4 + 0.25 * 1e-6)
    {{0.0, 1.0e-4, 1.0e-6}, 0.3, 0.4, 0.3 * (1 - 0.25 * (1e-4 + 0.25e-6)),
     0.4 * (1 - 0.25 * (1e-4 + 0.25e-6)), 1.0e-4},
    // Within 0.001 mm of the axis nothing is distorted.
    {{0.5, 0.5, 0.5}, 0.0005, 0.0, 0.0005, 0.0, 0.0},
    // No coefficients: positions pass unchanged both ways.
    {{}, 12.0, -7.0, 12.0, -7.0, 0.0},
  };
  for (auto const &c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + " " + std::to_string(c.dy));
    // The camera owns and deletes each map made for it.
    Radial &map = *new Radial(camera.get(), c.k);
    EXPECT_EQ(camera->DistortionMap(), &map);
    ASSERT_TRUE(map.SetFocalPlane(c.dx, c.dy));
    EXPECT_NEAR(map.UndistortedFocalPlaneX(), c.ux, 1e-12);
    EXPECT_NEAR(map.UndistortedFocalPlaneY(), c.uy, 1e-12);
    ASSERT_TRUE(map.SetUndistortedFocalPlane(c.ux, c.uy));
    EXPECT_NEAR(map.FocalPlaneX(), c.dx, c.tolerance);
    EXPECT_NEAR(map.FocalPlaneY(), c.dy, c.tolerance);
    EXPECT_DOUBLE_EQ(map.UndistortedFocalPlaneX(), c.ux);
  }
}

TEST_F(CameraDistortionMapTest, AnInverseThatDoesNotSettleLeavesThePositionUndistorted) {
  struct Case {
    std::vector<double> k;
    double ux;
  } cases[] = {
    {{0.0, 1.0e12, 0.0}, 1.0},    // the first guess is beyond 1e9
    {{0.0, 1.0e3, 0.0}, 1.0},     // diverges past 1e9 within the steps
    {{0.0, -1.9, 0.0}, 0.5},      // oscillates without converging in 15 steps
  };
  for (auto const &c : cases) {
    Radial *map = new Radial(camera.get(), c.k);
    ASSERT_TRUE(map->SetUndistortedFocalPlane(c.ux, 0.0));
    EXPECT_DOUBLE_EQ(map->FocalPlaneX(), c.ux);
    EXPECT_DOUBLE_EQ(map->FocalPlaneY(), 0.0);
  }
}

TEST_F(CameraDistortionMapTest, KernelCoefficientsAndTheZDirection) {
  // The camera's own map read INS-999001_OD_K.
  CameraDistortionMap *map = camera->DistortionMap();
  ASSERT_TRUE(map->SetFocalPlane(1.0, 0.0));
  EXPECT_DOUBLE_EQ(map->UndistortedFocalPlaneX(), 1.0 - (1.0e-3 + 2.0e-3 + 3.0e-3));
  EXPECT_DOUBLE_EQ(map->ZDirection(), 1.0);
  EXPECT_DOUBLE_EQ(map->UndistortedFocalPlaneZ(), 35.0);

  CameraDistortionMap *reversed = new CameraDistortionMap(camera.get(), -1.0);
  EXPECT_DOUBLE_EQ(reversed->UndistortedFocalPlaneZ(), -35.0);
  EXPECT_EQ(camera->DistortionMap(), reversed);

  // A missing value raises the kernel-value error.
  label->FindObject("NaifKeywords").DeleteKeyword("INS-999001_OD_K");
  std::unique_ptr<Camera> none;
  EXPECT_NE(OrvaTest::errorsOf([&] { none.reset(CameraFactory::Create(*label)); })
                .find("INS-999001_OD_K"), std::string::npos);
}
