/*
 * Checks that UniversalGroundMap answers through the source it built, camera or projection, from
 * image to ground and back. It also checks which source is chosen and which errors remain when
 * neither can be built. The fixture writes a camera cube and a map cube to its directory before
 * each test; the tests then open a cube or read its label, and compare the map's answers with the
 * source itself or with positions worked out by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Angle.h"
#include "Camera.h"
#include "CameraFixture.h"
#include "Cube.h"
#include "iException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MapCubeTestSupport.h"
#include "OrvaTestSupport.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "SurfacePoint.h"
#include "UniversalGroundMap.h"

using namespace Orva;

namespace {
  class UniversalGroundMapTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // The error list is shared by the whole process, so entries left by another test would
        // appear in the texts compared here.
        iException::Clear();
        OrvaTest::CameraCube camera;
        camera.scene.samples = 40;
        camera.scene.lines = 30;
        OrvaTest::writeCameraCube(dir.file("framing.cub"), camera);
        // 20 x 10 pixels of one degree each, so the cube covers longitudes 10 to 30 and latitudes
        // 50 down to 40. The tests use only its mapping, not its pixel values.
        OrvaTest::writeMapCube(dir.file("map.cub"), 20, 10, 1, OrvaTest::degreeMapping(10.0, 50.0),
                               [](int s, int l, int) { return s + 100.0 * l; });
      }
      void TearDown() override {
        iException::Clear();
      }
      OrvaTest::TempDir dir;
  };
}

TEST_F(UniversalGroundMapTest, ACameraCubeAnswersThroughItsCamera) {
  Cube cube;
  cube.open(dir.file("framing.cub"));
  UniversalGroundMap map(cube);
  ASSERT_NE(nullptr, map.GetCamera());
  EXPECT_EQ(nullptr, map.GetProjection());

  ASSERT_TRUE(map.SetImage(12.25, 7.5));
  // Kept as numbers, because the later calls move the map to other points.
  double lat = map.UniversalLatitude(), lon = map.UniversalLongitude();
  // Exact equality holds because the map passes the camera's values through unchanged.
  EXPECT_EQ(lat, map.GetCamera()->UniversalLatitude());
  EXPECT_EQ(lon, map.GetCamera()->UniversalLongitude());
  EXPECT_GT(map.Resolution(), 0.0);
  EXPECT_EQ(map.GetCamera()->PixelResolution(), map.Resolution());

  // The way back, by angles, by Latitude and Longitude and by a surface point.
  ASSERT_TRUE(map.SetUniversalGround(lat, lon));
  EXPECT_NEAR(12.25, map.Sample(), 1e-6);
  EXPECT_NEAR(7.5, map.Line(), 1e-6);
  // Moves away first, so that the next check cannot pass on the position left by the previous
  // setter.
  map.SetImage(1, 1);
  ASSERT_TRUE(map.SetGround(Latitude(lat, Angle::Degrees), Longitude(lon, Angle::Degrees)));
  EXPECT_NEAR(12.25, map.Sample(), 1e-6);
  map.SetImage(1, 1);
  SurfacePoint point(Latitude(lat, Angle::Degrees), Longitude(lon, Angle::Degrees),
                     map.GetCamera()->LocalRadius());
  ASSERT_TRUE(map.SetGround(point));
  EXPECT_NEAR(7.5, map.Line(), 1e-6);

  // A point the camera sees beyond the image edge is not on the image.
  ASSERT_TRUE(map.SetImage(-15.0, 50.0));
  double outLat = map.UniversalLatitude(), outLon = map.UniversalLongitude();
  EXPECT_FALSE(map.SetUniversalGround(outLat, outLon));
  EXPECT_FALSE(map.SetGround(Latitude(outLat, Angle::Degrees), Longitude(outLon, Angle::Degrees)));
  EXPECT_NEAR(-15.0, map.Sample(), 1e-6);  // the camera still describes the last point
  map.SetBand(1);
  EXPECT_EQ(1, map.GetCamera()->Band());
}

TEST_F(UniversalGroundMapTest, AMapCubeFallsBackToItsProjectionSilently) {
  Cube cube;
  cube.open(dir.file("map.cub"));
  // The camera is tried first and fails for this label, so Init goes on to the projection.
  UniversalGroundMap map(cube, UniversalGroundMap::PreferCamera);
  EXPECT_EQ(nullptr, map.GetCamera());
  ASSERT_NE(nullptr, map.GetProjection());
  EXPECT_EQ("", iException::Errors());  // the camera attempt left nothing behind

  // One degree a pixel from longitude 10, latitude 50 at the outer corner.
  ASSERT_TRUE(map.SetImage(3.0, 2.0));
  EXPECT_NEAR(48.5, map.UniversalLatitude(), 1e-9);
  EXPECT_NEAR(12.5, map.UniversalLongitude(), 1e-9);
  EXPECT_EQ(map.GetProjection()->Resolution(), map.Resolution());
  ASSERT_TRUE(map.SetUniversalGround(45.0, 11.0));
  // The inverse: 11 - 10 + 0.5 = 1.5 for the sample and 50 - 45 + 0.5 = 5.5 for the line.
  EXPECT_NEAR(1.5, map.Sample(), 1e-9);
  EXPECT_NEAR(5.5, map.Line(), 1e-9);
  // The projection accepts points outside the cube.
  ASSERT_TRUE(map.SetUniversalGround(20.0, 60.0));
  // 60 - 10 + 0.5 and 50 - 20 + 0.5, far beyond the 20 samples and 10 lines; unlike the camera
  // side, no check against the image follows.
  EXPECT_NEAR(50.5, map.Sample(), 1e-9);
  EXPECT_NEAR(30.5, map.Line(), 1e-9);
  // The radius of one meter has no effect, since a projection takes only the latitude and
  // longitude of the point.
  SurfacePoint point(Latitude(45.0, Angle::Degrees), Longitude(11.0, Angle::Degrees),
                     Distance(1.0, Distance::Meters));
  ASSERT_TRUE(map.SetGround(point));
  EXPECT_NEAR(5.5, map.Line(), 1e-9);
  ASSERT_TRUE(map.SetGround(Latitude(45.0, Angle::Degrees), Longitude(12.0, Angle::Degrees)));
  EXPECT_NEAR(2.5, map.Sample(), 1e-9);
  map.SetBand(3);  // nothing to do
}

TEST_F(UniversalGroundMapTest, ThePriorityChoosesBetweenCameraAndProjection) {
  // A camera cube that also carries a Mapping group.
  Pvl label(dir.file("framing.cub"));
  // The group is added to the label in memory; the file stays a plain camera cube.
  label.FindObject("OrvaCube").AddGroup(OrvaTest::degreeMapping(10.0, 50.0));
  // With both sources possible, the priority alone decides. The value 7 has no name, and Init
  // compares with PreferCamera only, so it selects the projection.
  struct Case {
    UniversalGroundMap::CameraPriority priority;
    bool camera;
  } cases[] = {
    {UniversalGroundMap::PreferCamera, true},
    {UniversalGroundMap::PreferProjection, false},
    {static_cast<UniversalGroundMap::CameraPriority>(7), false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.priority);
    UniversalGroundMap map(label, c.priority);
    // Exactly one source is built; the other pointer stays null.
    EXPECT_EQ(c.camera, map.GetCamera() != nullptr);
    EXPECT_EQ(!c.camera, map.GetProjection() != nullptr);
  }
}

TEST_F(UniversalGroundMapTest, ALabelWithNeitherNamesItsFile) {
  // A group with another name takes the place of the mapping, so neither source can be built from
  // this label.
  OrvaTest::writeMapCube(dir.file("plain.cub"), 4, 4, 1, PvlGroup("Other"),
                         [](int, int, int) { return 1.0; });
  Pvl label(dir.file("plain.cub"));
  // An entry the caller had before stays below the new ones.
  iException::Message(iException::UserError, "an earlier entry", "test", 1);
  // The camera is tried first by default, so the projection error comes from the second attempt.
  std::string errors = OrvaTest::errorsOf([&] { UniversalGroundMap map(label); });
  // Position 0 means that the new entries stand above the caller's earlier one, with the camera
  // error on top.
  EXPECT_EQ(0u, errors.find("**CAMERA ERROR** Could not create camera or projection for [" +
                            dir.file("plain.cub") + "]\n**PROJECTION ERROR** Unable to "
                            "initialize cube projection from file [" + dir.file("plain.cub") +
                            "]")) << errors;
  // Init removes what the failed first attempt reported, but only entries newer than its own
  // start, so the caller's entry survives.
  EXPECT_EQ(std::string::npos, errors.find("camera model")) << errors;
  EXPECT_NE(std::string::npos, errors.find("an earlier entry")) << errors;
}

TEST(UniversalGroundMapCube, ACubeThatIsNotOpenIsAnErrorNotACrash) {
  Cube cube;
  // A cube that is not open has no label, so the constructor must test the pointer before handing
  // the label to Init.
  OrvaTest::expectError([&] { UniversalGroundMap map(cube); }, iException::ProgrammerError,
                        "No cube opened");
}
