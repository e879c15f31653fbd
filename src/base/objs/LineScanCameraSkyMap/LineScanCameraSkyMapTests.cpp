#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Camera.h"
#include "CameraFactory.h"
#include "CameraFixture.h"
#include "iString.h"
#include "LineScanCameraSkyMap.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"

using namespace Orva;
using OrvaTest::CameraCube;

namespace {
  //! A line-scan camera looking at the sky, 48 samples by 20 lines.
  CameraCube skyCube(double sensorLine) {
    CameraCube c = OrvaTest::lineScanCube();
    c.scene.target = "Sky";
    c.scene.bodyFrameCode = 1;
    c.scene.samples = 48;
    c.sensorLine = sensorLine;
    return c;
  }
}

TEST(LineScanSkySearch, DirectionsOnTheOuterEdgesOfTheFirstAndLastLinesAreFound) {
  // The cache spans exactly the top edge of line 1 to the bottom edge of
  // line 20, so a direction seen on either edge has an offset of about 0 at
  // a cache end, whose sign rounding alone decides.
  OrvaTest::TempDir dir;
  for (double sensorLine : {0.0, 2.0}) {
    CameraCube c = skyCube(sensorLine);
    std::string path = dir.file("sky" + iString(sensorLine) + ".cub");
    OrvaTest::writeCameraCube(path, c);
    Pvl label(path);
    std::unique_ptr<Camera> camera(CameraFactory::Create(label));
    ASSERT_NE(dynamic_cast<LineScanCameraSkyMap *>(camera->SkyMap()), nullptr);
    for (double line : {0.5, 20.5}) {
      for (double sample : {1.0, 24.5, 48.0}) {
        SCOPED_TRACE(iString(sensorLine) + ": " + iString(sample) + " " + iString(line));
        EXPECT_FALSE(camera->SetImage(sample, line));
        double ra = camera->RightAscension(), dec = camera->Declination();
        ASSERT_TRUE(camera->SetRightAscensionDeclination(ra, dec));
        EXPECT_NEAR(camera->Line(), line, 1e-6);
        EXPECT_NEAR(camera->Sample(), sample, 1e-6);
      }
    }
  }
}
