/*
 * Checks the conversions between detector and focal plane, the choice of the dominant coefficient
 * and the two sources of the coefficients. Without a camera the values come from small text
 * kernels that a test loads into the kernel pool and unloads at its end; with a camera they come
 * from the label of a written cube. The expected numbers are worked out from the coefficients, and
 * the forward and backward transforms are deliberately not inverses of each other.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Camera.h"
#include "CameraFactory.h"
#include "CameraFixture.h"
#include "CameraFocalPlaneMap.h"
#include "iException.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {
  //! A focal-plane map whose coefficients the test sets.
  class Affine : public CameraFocalPlaneMap {
    public:
      // The base constructor reads the IDEAL_ values from the pool and throws when they are
      // missing, so a kernel with them must be loaded first. Only the forward coefficients are
      // then replaced.
      Affine(double const x[3], double const y[3]) : CameraFocalPlaneMap(nullptr, 0) {
        for (int i = 0; i < 3; i++) {
          p_transx[i] = x[i];
          p_transy[i] = y[i];
        }
      }
  };

  //! An instrument kernel in the pool for the duration of a test.
  class PoolKernel {
    public:
      PoolKernel(std::string const &path, std::string const &values) : m_path(path) {
        // The values must end with a newline, because \begintext has to start a line of its own.
        OrvaTest::writeFile(path, "KPL/IK\n\\begindata\n" + values + "\\begintext\n");
        furnsh_c(path.c_str());
      }
      // Unloading takes the variables out of the pool again, so that a later test does not find
      // them.
      ~PoolKernel() { unload_c(m_path.c_str()); }

    private:
      std::string m_path;
  };

  std::string const ideal = "IDEAL_TRANSX = ( 0.0 0.0 0.0 )\nIDEAL_TRANSY = ( 0.0 0.0 0.0 )\n"
                            "IDEAL_TRANSS = ( 0.0 0.0 0.0 )\nIDEAL_TRANSL = ( 0.0 0.0 0.0 )\n";
}

TEST(CameraFocalPlaneMap, DetectorAndFocalPlaneThroughTheKernelTransforms) {
  OrvaTest::TempDir dir;
  // The kernel object is declared after the directory and so is unloaded before the directory
  // object is destroyed.
  PoolKernel ik(dir.file("fp.ti"), "INS-12345_TRANSX = ( 1.0 0.01 0.002 )\n"
                                   "INS-12345_TRANSY = ( -2.0 0.001 -0.02 )\n"
                                   "INS-12345_ITRANSS = ( 5.0 100.0 3.0 )\n"
                                   "INS-12345_ITRANSL = ( -4.0 2.0 -50.0 )\n");
  CameraFocalPlaneMap map(-12345);
  map.SetDetectorOrigin(512.5, 256.5);
  EXPECT_EQ(map.DetectorLineOffset(), 0.0);
  EXPECT_EQ(map.DetectorSampleOffset(), 0.0);

  // Centred on the origin this is sample 100 and line -40, so x = 1 + 0.01 * 100 + 0.002 * -40 =
  // 1.92 and y = -2 + 0.001 * 100 - 0.02 * -40 = -1.1.
  ASSERT_TRUE(map.SetDetector(612.5, 216.5));
  EXPECT_DOUBLE_EQ(map.CenteredDetectorSample(), 100.0);
  EXPECT_DOUBLE_EQ(map.CenteredDetectorLine(), -40.0);
  EXPECT_DOUBLE_EQ(map.FocalPlaneX(), 1.0 + 1.0 - 0.08);
  EXPECT_DOUBLE_EQ(map.FocalPlaneY(), -2.0 + 0.1 + 0.8);

  // The inverse is its own transform, not checked against the forward one.
  ASSERT_TRUE(map.SetFocalPlane(0.5, -0.25));
  // The sample is 5 + 100 * 0.5 + 3 * -0.25 = 54.25 and the line -4 + 2 * 0.5 - 50 * -0.25 = 9.5;
  // adding the origin gives the detector position.
  EXPECT_DOUBLE_EQ(map.CenteredDetectorSample(), 5.0 + 50.0 - 0.75);
  EXPECT_DOUBLE_EQ(map.CenteredDetectorLine(), -4.0 + 1.0 + 12.5);
  EXPECT_DOUBLE_EQ(map.DetectorSample(), 512.5 + 54.25);
  EXPECT_DOUBLE_EQ(map.DetectorLine(), 256.5 + 9.5);

  // The offsets enter neither transform.
  map.SetDetectorOffset(3.0, 7.0);
  ASSERT_TRUE(map.SetFocalPlane(0.5, -0.25));
  EXPECT_DOUBLE_EQ(map.DetectorLine(), 256.5 + 9.5);
  EXPECT_EQ(map.DetectorLineOffset(), 7.0);
  EXPECT_EQ(map.DetectorSampleOffset(), 3.0);
}

TEST(CameraFocalPlaneMap, WithoutACameraAMissingTransformIsAnIoError) {
  OrvaTest::TempDir dir;
  PoolKernel ik(dir.file("fp.ti"), "INS-7_TRANSX = ( 0.0 1.0 0.0 )\nINS-7_TRANSY = ( 0.0 0.0 1.0 )\n"
                                   "INS-7_ITRANSS = ( 0.0 1.0 0.0 )\n");
  // ITRANSL is read last, so the three transforms present are accepted and the error names the
  // fourth.
  OrvaTest::expectError([] { CameraFocalPlaneMap map(-7); }, iException::IoError,
                        "Can not find [INS-7_ITRANSL] in text kernels");
  OrvaTest::expectError([] { CameraFocalPlaneMap map(0); }, iException::IoError,
                        "Can not find [IDEAL_TRANSX] in text kernels");
}

TEST(CameraFocalPlaneMap, SignsAndDependencyOfTheDominantCoefficient) {
  struct Case {
    double x1, x2, y1, y2;
    double signX, signY;
    int dependency;
  } cases[] = {
    {-0.01, 0.0001, 0.0, 0.01, -1.0, 1.0, 2},   // x follows the sample, but signed values decide
    {0.01, 0.0001, 0.0001, -0.01, 1.0, -1.0, 1},
    {0.0, -0.01, 0.01, 0.0, -1.0, 1.0, 1},
    {0.01, -0.01, -0.01, 0.01, -1.0, 1.0, 1},   // equal magnitudes: the line coefficient's sign
    {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 2},
  };
  for (auto const &c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + " " + std::to_string(c.x2));
    double x[3] = {0.0, c.x1, c.x2}, y[3] = {0.0, c.y1, c.y2};
    OrvaTest::TempDir dir;
    // The zeros only let the base constructor of Affine succeed.
    PoolKernel ik(dir.file("ideal.ti"), ideal);
    Affine map(x, y);
    EXPECT_EQ(map.SignMostSigX(), c.signX);
    EXPECT_EQ(map.SignMostSigY(), c.signY);
    // Signs go by magnitude, the dependency by signed value: in the third row 0.0 > -0.01 gives 1,
    // though the line coefficient sets the sign. With all zeros the comparison fails and gives 2.
    EXPECT_EQ(map.FocalPlaneXDependency(), c.dependency);
  }
}

TEST(CameraFocalPlaneMap, ACameraReadsItsKernelValuesAndCodeZeroTheIdealOnes) {
  OrvaTest::TempDir dir;
  OrvaTest::CameraCube c;
  c.transx[0] = 0.5;
  c.edit = [](Pvl &label) {
    // The camera's kernel values come from this object. X and S become (0, 2, 0), Y and L (0, 0,
    // 3), under the names that code 0 asks for.
    PvlObject &naif = label.FindObject("NaifKeywords");
    for (std::string axis : {"X", "Y", "S", "L"}) {
      PvlKeyword key("IDEAL_TRANS" + axis);
      for (std::string v : {"0.0", axis == "X" || axis == "S" ? "2.0" : "0.0",
                            axis == "Y" || axis == "L" ? "3.0" : "0.0"}) {
        key.AddValue(v);
      }
      naif.AddKeyword(key);
    }
  };
  OrvaTest::writeCameraCube(dir.file("frame.cub"), c);
  Pvl label(dir.file("frame.cub"));
  std::unique_ptr<Camera> camera(CameraFactory::Create(label));

  CameraFocalPlaneMap *own = camera->FocalPlaneMap();
  // Ten samples from the boresight on its own line, so only the constant 0.5 and the sample term
  // 0.1 remain.
  ASSERT_TRUE(own->SetDetector(own->DetectorSampleOrigin() + 10.0, own->DetectorLineOrigin()));
  EXPECT_DOUBLE_EQ(own->FocalPlaneX(), 0.5 + 0.1);

  // Construction registers the map with the camera, which owns it, so the test must not delete it.
  // The earlier map is not used after this point.
  CameraFocalPlaneMap *map = new CameraFocalPlaneMap(camera.get(), 0);
  EXPECT_EQ(camera->FocalPlaneMap(), map);
  // The new map's origin is zero, so detector and centred positions agree: x = 2 * 10 and y = 3 *
  // 4.
  ASSERT_TRUE(map->SetDetector(10.0, 4.0));
  EXPECT_DOUBLE_EQ(map->FocalPlaneX(), 20.0);
  EXPECT_DOUBLE_EQ(map->FocalPlaneY(), 12.0);
  ASSERT_TRUE(map->SetFocalPlane(1.0, 1.0));
  // A true inverse would give 0.5 and 1/3; 2 and 3 show that the S and L coefficients are applied
  // as they stand.
  EXPECT_DOUBLE_EQ(map->DetectorSample(), 2.0);
  EXPECT_DOUBLE_EQ(map->DetectorLine(), 3.0);
}
