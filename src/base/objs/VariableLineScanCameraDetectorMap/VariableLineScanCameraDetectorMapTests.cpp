/*
 * Checks the mapping between image lines and times when the line rate changes part-way, using a
 * real camera built from a small cube. The line-to-time tests call SetParent and read back the
 * camera's time; the time-to-line test sets that time first, since SetDetector takes it as input.
 * Expected values are worked out by hand from the period that should apply. Later tests cover
 * edits to the caller's vector and an empty one.
 */
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Camera.h"
#include "CameraFocalPlaneMap.h"
#include "CameraFactory.h"
#include "CameraFixture.h"
#include "iException.h"
#include "iTime.h"
#include "LineRateChange.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "VariableLineScanCameraDetectorMap.h"

using namespace Orva;

namespace {
  // The test line-scan camera: 20 lines, SPICE cached over et 1002 .. 1007.
  class VariableRates : public ::testing::Test {
    protected:
      void SetUp() override {
        std::string path = dir.file("line.cub");
        OrvaTest::writeCameraCube(path, OrvaTest::lineScanCube());
        label.reset(new Pvl(path));
        camera.reset(CameraFactory::Create(*label));
        periods = {{1, 1002.25, 0.25}, {9, 1004.5, 0.125}, {15, 1005.5, 0.0625}};
        map = new VariableLineScanCameraDetectorMap(camera.get(), periods);
      }

      // Members are destroyed in reverse order, so the camera goes before the label it was created
      // from.
      OrvaTest::TempDir dir;
      std::unique_ptr<Pvl> label;
      std::unique_ptr<Camera> camera;
      std::vector<LineRateChange> periods;
      VariableLineScanCameraDetectorMap *map = nullptr;  // owned by the camera
  };
}

TEST_F(VariableRates, StartsWithTheFirstPeriodAndRegistersWithTheCamera) {
  EXPECT_EQ(camera->DetectorMap(), map);
  EXPECT_DOUBLE_EQ(map->LineRate(), 0.25);
}

TEST_F(VariableRates, LinesSwitchPeriodsHalfALineBeforeTheirFirstLine) {
  struct Case {
    double line;
    bool ok;
    double et, rate;
  } const cases[] = {
    {0.4, false, 0.0, 0.0},
    {0.5, true, 1002.25 - 0.5 * 0.25, 0.25},
    {1.0, true, 1002.25, 0.25},
    {8.49, true, 1002.25 + 7.49 * 0.25, 0.25},
    {8.5, true, 1004.5 - 0.5 * 0.125, 0.125},
    {12.0, true, 1004.5 + 3.0 * 0.125, 0.125},
    {14.5, true, 1005.5 - 0.5 * 0.0625, 0.0625},
    {20.5, true, 1005.5 + 5.5 * 0.0625, 0.0625},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.line);
    // A known time before each row lets the rejected line show that SetParent left the camera's
    // time alone.
    camera->SetTime(iTime(1003.0));
    EXPECT_EQ(map->SetParent(3.0, c.line), c.ok);
    if (!c.ok) {
      EXPECT_DOUBLE_EQ(camera->Time().Et(), 1003.0);
      continue;
    }
    EXPECT_NEAR(camera->Time().Et(), c.et, 1e-9);
    EXPECT_DOUBLE_EQ(map->LineRate(), c.rate);
    EXPECT_DOUBLE_EQ(map->ParentLine(), c.line);
    EXPECT_DOUBLE_EQ(map->DetectorLine(), camera->FocalPlaneMap()->DetectorLineOffset());
  }
}

TEST_F(VariableRates, TimesSwitchPeriodsHalfASecondBeforeTheirFirstTime) {
  struct Case {
    double et;
    bool ok;
    double line, rate;
  } const cases[] = {
    {1002.25, true, 1.0, 0.25},
    {1003.0, true, 4.0, 0.25},
    {1003.99, true, 1.0 + 1.74 / 0.25, 0.25},
    {1004.0, true, 9.0 - 0.5 / 0.125, 0.125},   // half a second early
    {1004.75, true, 11.0, 0.125},
    {1005.0, true, 15.0 - 0.5 / 0.0625, 0.0625},
    {1006.0, true, 15.0 + 0.5 / 0.0625, 0.0625},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.et);
    camera->SetTime(iTime(c.et));
    // The detector line passed here does not decide the parent line, which comes from the time: at
    // 1004.75 it is 0.25 / 0.125 + 9 = 11.
    EXPECT_EQ(map->SetDetector(4.0, 0.0), c.ok);
    EXPECT_NEAR(map->ParentLine(), c.line, 1e-9);
    EXPECT_DOUBLE_EQ(map->LineRate(), c.rate);
  }

  // Before the first period (less half a second) no period applies.
  std::vector<LineRateChange> late = {{1, 1004.0, 0.25}};
  VariableLineScanCameraDetectorMap *lateMap =
    new VariableLineScanCameraDetectorMap(camera.get(), late);
  // The limit is 1004.0 - 0.5 = 1003.5, and that time itself is accepted, giving line -0.5 / 0.25
  // + 1 = -1.
  camera->SetTime(iTime(1003.49));
  EXPECT_FALSE(lateMap->SetDetector(4.0, 0.0));
  camera->SetTime(iTime(1003.5));
  EXPECT_TRUE(lateMap->SetDetector(4.0, 0.0));
  EXPECT_DOUBLE_EQ(lateMap->ParentLine(), -1.0);
}

TEST_F(VariableRates, ASinglePeriodIsAConstantRateAndTheVectorIsReadAtEveryCall) {
  std::vector<LineRateChange> one = {{1, 1002.5, 0.2}};
  VariableLineScanCameraDetectorMap *single =
    new VariableLineScanCameraDetectorMap(camera.get(), one);
  for (double line : {0.5, 1.0, 7.25, 20.5}) {
    ASSERT_TRUE(single->SetParent(2.0, line));
    EXPECT_NEAR(camera->Time().Et(), 1002.5 + (line - 1.0) * 0.2, 1e-9);
  }
  EXPECT_FALSE(single->SetParent(2.0, 0.49));

  // The caller's changes take effect at once.
  one.push_back({10, 1005.0, 0.1});
  ASSERT_TRUE(single->SetParent(2.0, 12.0));
  EXPECT_NEAR(camera->Time().Et(), 1005.2, 1e-9);
  EXPECT_DOUBLE_EQ(single->LineRate(), 0.1);
}

TEST_F(VariableRates, AnEmptyPeriodListIsRefused) {
  std::vector<LineRateChange> none;
  OrvaTest::expectError([&] { new VariableLineScanCameraDetectorMap(camera.get(), none); },
                        iException::ProgrammerError,
                        "A variable line-scan detector map needs at least one line rate period");
  // The exception leaves while the base constructor's arguments are being evaluated, so the
  // refused map never replaces the camera's present one.
  EXPECT_EQ(camera->DetectorMap(), map);
}
