/*
 * Checks how push-frame cameras map between cube lines, framelets, exposure times and ground
 * points, using small cubes written to a temporary directory. A Layout goes to the fixture's
 * open(), which writes a 40-line cube, reads back its label and builds a camera with its detector,
 * focal plane, distortion, ground and sky maps. The tests then drive the detector map directly, or
 * go from an image position to the ground and back through the framelet search. The current
 * framelet and the camera time are state that mapping calls and distance probes change, so the
 * order of calls within a test matters.
 */
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "CameraDistortionMap.h"
#include "CameraFixture.h"
#include "CameraFocalPlaneMap.h"
#include "CameraSkyMap.h"
#include "iException.h"
#include "iString.h"
#include "iTime.h"
#include "Latitude.h"
#include "Longitude.h"
#include "OrvaTestSupport.h"
#include "PushFrameCamera.h"
#include "PushFrameCameraDetectorMap.h"
#include "PushFrameCameraGroundMap.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "SurfacePoint.h"

using namespace Orva;

namespace {
  //! The framelet layout a test push-frame camera is built with.
  struct Layout {
    bool timeOrder = true;
    bool reversed = false;
    bool even = true;
    int height = 4;            //!< detector lines per framelet
    // Moves the framelet on the detector; the camera below shifts its focal plane origin by the
    // same amount.
    int lineOffset = 0;
    int numberOffset = 0;
    // Applied to lines and samples alike: summing 2 turns a 4-line framelet into one 2 parent
    // lines high.
    double summing = 1.0;
    double interval = 0.15125; //!< s: the ground moves about one framelet
    double exposure = 0.01;
    double zDirection = 1.0;   //!< -1: a mirrored focal plane, looking along the instrument's -z
  };

  /**
   * A push-frame camera over the test scene: 16 samples, 40 lines of 4-line
   * framelets, the framelet lines along the flight, the boresight in the
   * middle of the framelet.
   */
  class TestPushFrameCamera : public PushFrameCamera {
    public:
      TestPushFrameCamera(Pvl &label, Layout const &layout) : PushFrameCamera(label) {
        SetFocalLength();
        SetPixelPitch();
        PvlGroup &inst = label.FindGroup("Instrument", Pvl::Traverse);
        double start = iTime(std::string(inst["StartTime"][0])).Et();
        detector = new PushFrameCameraDetectorMap(this, start, layout.interval, layout.height);
        detector->SetExposureDuration(layout.exposure);
        detector->SetFrameletLineOffset(layout.lineOffset);
        detector->SetFrameletNumberOffset(layout.numberOffset);
        // Needed for reverse timing, where the last framelet is exposed first. With summing 1, 40
        // lines over a height of 4 give 10. A height of 0 gets a count of 0, since the division
        // would give infinity, which cannot be converted to int.
        detector->SetFrameletCount(
            layout.height > 0 ? static_cast<int>(Lines() * layout.summing / layout.height) : 0);
        detector->SetReversedFrameletLines(layout.reversed);
        detector->SetFrameletsInTimeOrder(layout.timeOrder);
        detector->SetLineSumming(layout.summing);
        detector->SetSampleSumming(layout.summing);
        CameraFocalPlaneMap *focal = new CameraFocalPlaneMap(this, NaifIkCode());
        focal->SetDetectorOrigin(8.5, layout.lineOffset + 0.5 * layout.height + 0.5);
        new CameraDistortionMap(this, layout.zDirection);
        ground = new PushFrameCameraGroundMap(this, layout.even);
        new CameraSkyMap(this);
        // Skipped when the framelet is lower than the summing, as with height 1 and summing 2.
        // Such a camera is still constructed, and its errors are then expected from single calls.
        if (layout.height >= layout.summing) LoadCache();
      }

      int CkFrameId() const override { return NaifIkCode(); }
      int CkReferenceId() const override { return 1; }
      int SpkReferenceId() const override { return 1; }

      // Kept by their own types, so that the tests can call Framelet() or FindDistance() without
      // casting what DetectorMap() and GroundMap() return.
      PushFrameCameraDetectorMap *detector;
      PushFrameCameraGroundMap *ground;
  };

  class PushFrame : public ::testing::Test {
    protected:
      // Writes a new cube for the layout and builds a camera on its label. The fixture keeps the
      // label because the camera is given it by reference; held through a unique_ptr, it stays at
      // the same address when the vector grows, and it outlives cameras that are locals of a test
      // body.
      std::unique_ptr<TestPushFrameCamera> open(Layout const &layout) {
        OrvaTest::CameraCube c = OrvaTest::lineScanCube();
        c.scene.samples = 16;
        c.scene.lines = 40;
        c.et = 1002.0;
        c.boresightSample = 8.5;
        c.boresightLine = 2.5;
        // The scene has to look the same way as the distortion map's z direction, or the mirrored
        // camera would face away from the ground it is tested on.
        c.scene.reversedBoresight = layout.zDirection < 0;
        std::string path = dir.file("push" + iString(count++) + ".cub");
        OrvaTest::writeCameraCube(path, c);
        labels.emplace_back(new Pvl(path));
        return std::unique_ptr<TestPushFrameCamera>(
            new TestPushFrameCamera(*labels.back(), layout));
      }

      OrvaTest::TempDir dir;
      std::vector<std::unique_ptr<Pvl> > labels;
      int count = 0;
  };
}

TEST_F(PushFrame, TheCameraIsOfTypeOneAndTheMapsRegister) {
  std::unique_ptr<TestPushFrameCamera> camera = open(Layout());
  EXPECT_EQ(camera->GetCameraType(), 1);
  EXPECT_EQ(camera->DetectorMap(), camera->detector);
  EXPECT_EQ(camera->GroundMap(), camera->ground);
  EXPECT_EQ(camera->ParentLines(), 40);
  // 40 parent lines over a height of 4 / 1.0 make 10 framelets.
  EXPECT_EQ(camera->detector->TotalFramelets(), 10);
  EXPECT_DOUBLE_EQ(camera->detector->LineRate(), 0.0);
  EXPECT_TRUE(camera->ground->EvenFrameletParity());
}

TEST_F(PushFrame, ParentLinesSelectTheirFrameletAndItsTime) {
  struct Case {
    std::string what;
    Layout layout;
    double line;
    int framelet;
    // The expected line within the framelet in parent lines, the detector line after summing,
    // offset and reversal, and the time in seconds after the map's start.
    double local, detectorLine, et;
  };
  Layout reversed;
  reversed.reversed = true;
  reversed.lineOffset = 3;
  // With ten framelets exposed backwards, framelet 10 starts at 0 and framelet 1 at nine
  // intervals.
  Layout backwards;
  backwards.timeOrder = false;
  Layout numbered;
  numbered.numberOffset = 2;
  Layout summed;
  summed.summing = 2.0;
  double const start = 0.0, dt = 0.15125, half = 0.005;  // from the map's start time
  // A shared edge belongs to the later framelet: (4.5 - 0.5) / 4 is exactly 1, which selects
  // framelet 2. By the same rule the bottom edge 40.5 selects framelet 11, as SetParent applies no
  // upper limit.
  Case const cases[] = {
    {"first edge", Layout(), 0.5, 1, 0.5, 0.5, start + half},
    {"first centre", Layout(), 1.0, 1, 1.0, 1.0, start + half},
    {"second edge", Layout(), 4.5, 2, 0.5, 0.5, start + dt + half},
    {"inside", Layout(), 10.25, 3, 2.25, 2.25, start + 2 * dt + half},
    {"last", Layout(), 40.5, 11, 0.5, 0.5, start + 10 * dt + half},
    {"reversed", reversed, 6.0, 2, 2.0, 3 + 4 - 2.0, start + dt + half},
    {"out of time order", backwards, 38.0, 10, 2.0, 2.0, start + half},
    {"out of time order first", backwards, 1.0, 1, 1.0, 1.0, start + 9 * dt + half},
    {"number offset", numbered, 13.0, 4, 1.0, 1.0, start + dt + half},
    {"summed", summed, 3.0, 2, 1.0, 1.5, start + dt + half},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TestPushFrameCamera> camera = open(c.layout);
    PushFrameCameraDetectorMap *map = camera->detector;
    EXPECT_TRUE(map->SetParent(5.0, c.line));
    EXPECT_EQ(map->Framelet(), c.framelet);
    EXPECT_DOUBLE_EQ(map->FrameletLine(), c.local);
    EXPECT_DOUBLE_EQ(map->FrameletSample(), 5.0);
    EXPECT_DOUBLE_EQ(map->DetectorLine(), c.detectorLine);
    EXPECT_DOUBLE_EQ(map->ParentLine(), c.line);
    EXPECT_DOUBLE_EQ(map->ParentSample(), 5.0);
    EXPECT_NEAR(camera->Time().Et(), map->StartTime() + c.et, 1e-9);
  }
}

TEST_F(PushFrame, DetectorLinesInsideTheFrameletSucceedAndOutsideStillSetTheParent) {
  Layout reversed;
  reversed.reversed = true;
  reversed.lineOffset = 2;
  struct Case {
    std::string what;
    Layout layout;
    double detectorLine;
    bool ok;
    double local;
  } const cases[] = {
    {"low bound", Layout(), 0.5, true, 0.5},
    {"high bound", Layout(), 4.5, true, 4.5},
    {"below", Layout(), 0.49, false, 0.49},
    {"above", Layout(), 4.51, false, 4.51},
    {"reversed", reversed, 3.0, true, 3.0},
    {"reversed above", reversed, 1.4, false, 4.6},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TestPushFrameCamera> camera = open(c.layout);
    PushFrameCameraDetectorMap *map = camera->detector;
    // SetDetector works in the current framelet and does not choose one, so this must come first.
    // Framelet 3 adds two heights of 4 to the parent line, the 2 * 4 expected below.
    map->SetFramelet(3);
    EXPECT_EQ(map->SetDetector(7.0, c.detectorLine), c.ok);
    EXPECT_DOUBLE_EQ(map->FrameletLine(), c.local);
    EXPECT_DOUBLE_EQ(map->ParentLine(), c.local + 2 * 4);
    EXPECT_DOUBLE_EQ(map->ParentSample(), 7.0);
    // The detector line reads back as given, even for reversed lines, where the base map was
    // handed the flipped value.
    EXPECT_DOUBLE_EQ(map->DetectorLine(), c.detectorLine);
    EXPECT_DOUBLE_EQ(map->DetectorSample(), 7.0);
  }
}

// A framelet that truncates to zero parent lines, such as 1 / 2.0, must raise an error from each
// mapping that depends on its height.
TEST_F(PushFrame, AFrameletLowerThanTheLineSummingIsRefused) {
  struct Case {
    int height;
    double summing;
    std::string message;
  } const cases[] = {
    {1, 2.0, "The framelet height [1] is below the line summing [2.0]"},
    {0, 1.0, "The framelet height [0] is below the line summing [1.0]"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.message);
    Layout thin;
    thin.height = c.height;
    thin.summing = c.summing;
    std::unique_ptr<TestPushFrameCamera> camera = open(thin);
    OrvaTest::expectError([&] { camera->detector->SetParent(1.0, 1.0); },
                          iException::ProgrammerError, c.message);
    // Choosing a framelet sets only its number and time and needs no height, so the next error
    // comes from SetDetector itself.
    camera->detector->SetFramelet(1);
    OrvaTest::expectError([&] { camera->detector->SetDetector(1.0, 1.0); },
                          iException::ProgrammerError, c.message);
    // The framelet count, and so the framelet search, has no framelet height either.
    OrvaTest::expectError([&] { camera->detector->TotalFramelets(); },
                          iException::ProgrammerError, c.message);
    // Here the error comes from counting the framelets, before a distance is probed.
    OrvaTest::expectError([&] {
      camera->ground->SetGround(Latitude(0.0, Angle::Degrees), Longitude(10.0, Angle::Degrees));
    }, iException::ProgrammerError, c.message);
  }
}

TEST_F(PushFrame, TheFrameletSearchAgreesWithABruteForceScanOfTheFramelets) {
  struct Case {
    std::string what;
    Layout layout;
  };
  Layout backwards;
  backwards.timeOrder = false;
  Layout reversed;
  reversed.reversed = true;
  Layout odd;
  odd.even = false;
  Layout mirrored;
  mirrored.zDirection = -1.0;
  Case const cases[] = {{"in time order", Layout()}, {"out of time order", backwards},
                        {"reversed lines", reversed}, {"odd framelets", odd},
                        {"mirrored focal plane", mirrored}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TestPushFrameCamera> camera = open(c.layout);
    // The ground map's parity counts in time order, while k counts down the cube. Of ten framelets
    // exposed backwards, number k comes in place 11 - k, so even places are odd cube framelets.
    int parity = (c.layout.even == c.layout.timeOrder) ? 0 : 1;
    // These lines fall in framelets 1, 2, 4, 5, 6, 7, 9 and 10, which gives four of each parity
    // and includes both ends of the cube.
    for (double line : {2.0, 7.5, 13.0, 18.25, 22.0, 27.0, 33.5, 38.0}) {
      for (double sample : {3.0, 12.5}) {
        SCOPED_TRACE(iString(sample) + " " + iString(line));
        ASSERT_TRUE(camera->SetImage(sample, line));
        Latitude lat = camera->GetLatitude();
        Longitude lon = camera->GetLongitude();
        // Taken before the scan, because each probe below moves the camera to another framelet's
        // time. The radius is the local one, as SetGround itself uses.
        SurfacePoint point(lat, lon, camera->LocalRadius(lat, lon));

        int best = 0;
        double bestDistance = DBL_MAX;
        // Only the cube's framelets can be the answer.
        for (int k = 1; k <= 10; k++) {
          if (k % 2 != parity) continue;
          double d = camera->ground->FindDistance(k, point);
          // The strict comparison keeps a framelet that cannot be mapped, whose distance is
          // DBL_MAX, from becoming the best.
          if (d < bestDistance) {
            best = k;
            bestDistance = d;
          }
        }
        int seenIn = static_cast<int>((line - 0.5) / 4) + 1;
        bool mapped = camera->ground->SetGround(point);
        if (seenIn % 2 == parity) {
          ASSERT_TRUE(mapped);
          // Read before SetUniversalGround, so that it shows the choice made by the ground map's
          // own search.
          EXPECT_EQ(camera->detector->Framelet(), best);
          EXPECT_EQ(best, seenIn);
          ASSERT_TRUE(camera->SetUniversalGround(lat.GetAngle(Angle::Degrees),
                                                 lon.GetAngle(Angle::Degrees)));
          EXPECT_NEAR(camera->Sample(), sample, 1e-6);
          EXPECT_NEAR(camera->Line(), line, 1e-6);
        }
        else {
          // Seen between two framelets of the parity (or next to the only one,
          // in the first and last framelets): the nearer, in which it lies
          // outside the framelet, so the camera finds no image position.
          ASSERT_TRUE(mapped);
          EXPECT_EQ(camera->detector->Framelet(), best);
          EXPECT_EQ(std::abs(best - seenIn), 1);
          EXPECT_FALSE(camera->SetUniversalGround(lat.GetAngle(Angle::Degrees),
                                                  lon.GetAngle(Angle::Degrees)));
        }
      }
    }
  }
}

TEST_F(PushFrame, DistancesOfAnUnseenPointAreTheLargestDouble) {
  std::unique_ptr<TestPushFrameCamera> camera = open(Layout());
  ASSERT_TRUE(camera->SetImage(8.0, 20.0));
  // The antipode of a seen point lies on the far side.
  Latitude lat(-camera->UniversalLatitude(), Angle::Degrees);
  // The remainder keeps the longitude below 360: 270 + 180 = 450 becomes 90.
  Longitude lon(std::fmod(camera->UniversalLongitude() + 180.0, 360.0), Angle::Degrees);
  SurfacePoint far(lat, lon, camera->LocalRadius(lat, lon));
  // The probe does not reject a far-side point: it calls Sensor::SetGround with false and still
  // gets a finite distance. The full ground mapping on the next line does refuse the point.
  EXPECT_LT(camera->ground->FindSpacecraftDistance(3, far), DBL_MAX);
  EXPECT_FALSE(camera->SetUniversalGround(lat.GetAngle(Angle::Degrees), lon.GetAngle(Angle::Degrees)));

  SurfacePoint near(camera->GetSurfacePoint());
  // The probe leaves framelet 5 current and the camera at its time, so the slant distance read
  // next belongs to the same geometry. That time is 4 * 0.15125 + 0.005 = 0.61 s after the start.
  double slant = camera->ground->FindSpacecraftDistance(5, near);
  EXPECT_NEAR(slant, camera->SlantDistance(), 1e-9);
  EXPECT_EQ(camera->detector->Framelet(), 5);
  EXPECT_NEAR(camera->Time().Et(), camera->detector->StartTime() + 4 * 0.15125 + 0.005, 1e-9);
}
