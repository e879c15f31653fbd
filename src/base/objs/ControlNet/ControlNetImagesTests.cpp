#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetStatsFixtures.h"
#include "ControlPoint.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Progress.h"
#include "SerialNumberList.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  /**
   * Three cubes of the test camera with clocks 1, 2, 3 and a network of
   * points on them: P1 on all three, P2 ignored on cubes 2 and 3, P3 with an
   * ignored measure on cube 3.
   */
  class NetImages : public ::testing::Test {
    protected:
      void SetUp() override {
        for (std::string clock : {"1", "2", "3"}) {
          files.push_back(makeCube(dir, clock, 8, 8));
          serials.push_back(serialOf(clock));
        }
        list = makeList(dir, files);
        addPoint(net, "P1", {measureAt(serials[0], 1, 1), measureAt(serials[1], 2, 2),
                             measureAt(serials[2], 3, 3)});
        ControlPoint *ignored = addPoint(net, "P2", {measureAt(serials[1], 4, 4),
                                                     measureAt(serials[2], 5, 5)});
        ignored->SetIgnored(true);
        ControlMeasure *skipped = measureAt(serials[2], 6, 6);
        skipped->SetIgnored(true);
        addPoint(net, "P3", {measureAt(serials[0], 7, 7), skipped});
      }

      ControlMeasure *at(char const *point, int cube) {
        return net.GetPoint(QString(point))->GetMeasure(serials[cube]);
      }

      TempDir dir;
      std::vector<std::string> files, serials;
      std::string list;
      ControlNet net;
  };

  TEST_F(NetImages, CamerasInListOrderGoToValidMeasures) {
    SerialNumberList cubes(list);
    Progress progress;
    net.SetImages(cubes, &progress);
    EXPECT_EQ(progress.Text(), "Setting input images...");

    for (int i = 0; i < 3; i++) {
      SCOPED_TRACE(serials[i]);
      ASSERT_NE(net.Camera(i), nullptr);
      EXPECT_EQ(at("P1", i)->Camera(), net.Camera(i));
    }
    EXPECT_NE(net.Camera(0), net.Camera(1));
    // Measures of an ignored point are handled like any other; ignored measures are not.
    EXPECT_EQ(at("P2", 1)->Camera(), net.Camera(1));
    EXPECT_EQ(at("P3", 2)->Camera(), nullptr);
    EXPECT_EQ(net.GetNumberOfMeasuresInImage(serials[0]), 2);
    EXPECT_EQ(net.GetNumberOfMeasuresInImage(serials[1]), 2);
    EXPECT_EQ(net.GetNumberOfMeasuresInImage(serials[2]), 2);
    EXPECT_EQ(net.GetNumberOfMeasuresInImage("NEVER/LISTED"), 0);
    EXPECT_EQ(net.GetNumberOfNetfitRejectedMeasuresInImage("NEVER/LISTED"), 0);

    std::string const range = "Index [3] out of range";
    expectError([&] { net.Camera(3); }, iException::ProgrammerError, range);
    expectError([&] { net.Camera(-1); }, iException::ProgrammerError, "Index [-1] out of range");
  }

  TEST_F(NetImages, ListFileAndRepeatedCalls) {
    net.SetImages(iString(list));
    Camera *first = net.Camera(0);
    net.IncrementNumberOfRejectedMeasuresInImage(serials[0]);
    net.SetImages(iString(list));
    // The earlier cameras stay at the front; measures take the new ones.
    EXPECT_EQ(net.Camera(0), first);
    EXPECT_NE(net.Camera(3), first);
    EXPECT_EQ(at("P1", 0)->Camera(), net.Camera(3));
    EXPECT_EQ(at("P1", 2)->Camera(), net.Camera(5));
    expectError([&] { net.Camera(6); }, iException::ProgrammerError, "Index [6] out of range");
    // Counts reset before counting again.
    EXPECT_EQ(net.GetNumberOfMeasuresInImage(serials[0]), 2);
    EXPECT_EQ(net.GetNumberOfNetfitRejectedMeasuresInImage(serials[0]), 0);
  }

  TEST_F(NetImages, MeasureOnUnlistedCube) {
    SerialNumberList two(makeList(dir, {files[0], files[1]}, "two.lis"));
    expectError([&] { net.SetImages(two); }, iException::UserError,
                "Control point [P1], measure [" + serials[2] +
                    "] does not have a cube with a matching serial number");
    // Measures met before the fault keep their cameras and counts.
    EXPECT_EQ(at("P1", 0)->Camera(), net.Camera(0));
    EXPECT_EQ(net.GetNumberOfMeasuresInImage(serials[0]), 1);
  }

  TEST_F(NetImages, CubeWithoutCameraModel) {
    std::string bad = dir.file("nocam.cub");
    {
      // A cube of the test instrument whose label lacks the camera's kernel values.
      CameraCube camera;
      camera.edit = [](Pvl &label) {
        PvlGroup &instrument = label.FindGroup("Instrument", Pvl::Traverse);
        instrument["SpacecraftName"] = "ALPHA_ORBITER";
        instrument["InstrumentId"] = "PLAIN";
        instrument.AddKeyword(PvlKeyword("SpacecraftClockCount", "9"));
        label.DeleteObject("NaifKeywords");
      };
      writeCameraCube(bad, camera);
    }
    SerialNumberList withBad(makeList(dir, {files[0], bad}, "bad.lis"));
    std::string errors = errorsOf([&] { net.SetImages(withBad); });
    EXPECT_NE(errors.find("Unable to create camera for cube file " + bad), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("SYSTEM ERROR"), std::string::npos) << errors;
    EXPECT_NE(net.Camera(0), nullptr);
    expectError([&] { net.Camera(1); }, iException::ProgrammerError, "Index [1] out of range");
  }

  TEST(NetCounters, RejectedCountsNeverGoBelowZero) {
    ControlNet net;
    net.DecrementNumberOfRejectedMeasuresInImage("S");
    EXPECT_EQ(net.GetNumberOfNetfitRejectedMeasuresInImage("S"), 0);
    net.IncrementNumberOfRejectedMeasuresInImage("S");
    net.IncrementNumberOfRejectedMeasuresInImage("S");
    net.DecrementNumberOfRejectedMeasuresInImage("S");
    EXPECT_EQ(net.GetNumberOfNetfitRejectedMeasuresInImage("S"), 1);
    net.IncrementNumberOfRejectedMeasuresInImage("T");
    EXPECT_EQ(net.GetNumberOfNetfitRejectedMeasuresInImage("T"), 1);
  }

  // Copies share the cameras and start with empty counters; an assigned
  // network takes the cameras and keeps its counters; the cameras live as
  // long as some network holds them.
  TEST_F(NetImages, CopiesShareCameras) {
    std::unique_ptr<ControlNet> copy;
    ControlNet assigned;
    assigned.IncrementNumberOfRejectedMeasuresInImage(serials[0]);
    {
      ControlNet source(net);
      source.SetImages(iString(list));
      source.IncrementNumberOfRejectedMeasuresInImage(serials[1]);
      copy.reset(new ControlNet(source));
      assigned = source;
      EXPECT_EQ(copy->Camera(2), source.Camera(2));
      EXPECT_EQ(assigned.Camera(2), source.Camera(2));
      EXPECT_EQ(copy->GetNumberOfMeasuresInImage(serials[0]), 0);
      EXPECT_EQ(copy->GetNumberOfNetfitRejectedMeasuresInImage(serials[1]), 0);
      EXPECT_EQ(assigned.GetNumberOfNetfitRejectedMeasuresInImage(serials[0]), 1);
    }
    // The source is gone; the copy's measures still use live cameras.
    Camera *camera = copy->GetPoint(QString("P1"))->GetMeasure(serials[1])->Camera();
    ASSERT_EQ(camera, copy->Camera(1));
    EXPECT_TRUE(camera->SetImage(4, 4));
  }

  // The network runs the point computations: a-priori positions for the
  // points that are not ignored, residuals for every point.
  TEST_F(NetImages, NetworkComputesAprioriAndResiduals) {
    net.SetImages(iString(list));
    net.ComputeApriori();
    ControlPoint *p1 = net.GetPoint(QString("P1"));
    ControlPoint *p2 = net.GetPoint(QString("P2"));
    EXPECT_TRUE(p1->GetAprioriSurfacePoint().Valid());
    EXPECT_EQ(p1->GetAprioriSurfacePointSource(),
              ControlPoint::SurfacePointSource::AverageOfMeasures);
    EXPECT_FALSE(p2->GetAprioriSurfacePoint().Valid());
    net.ComputeResiduals();
    // All three cubes show the same scene, so different pixels leave residuals.
    EXPECT_GT(p1->GetResidualRms(), 0.5);
  }
}
