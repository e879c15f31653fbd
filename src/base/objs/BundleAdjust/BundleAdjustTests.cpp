// Construction, layout, weights, rejection, the dense and CHOLMOD solutions and
// the corrections of the bundle adjustment, each on small hand-made states.
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BundleAdjust.h"
#include "BundleAdjustCholmod.h"
#include "BundleAdjustFixture.h"
#include "BundleAdjustTester.h"
#include "BasisFunction.h"
#include "Camera.h"
#include "CameraGroundMap.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFixtures.h"
#include "ControlNetStatsFixtures.h"
#include "ControlPoint.h"
#include "iException.h"
#include "LeastSquares.h"
#include "OrvaTestSupport.h"
#include "SerialNumberList.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  // Builds a correction in the order latitude, longitude, radius. The pole and longitude test
  // passes the first two in radians and the third in kilometers.
  BundleAdjust::Vector3 vec3(double a, double b, double c) {
    BundleAdjust::Vector3 v;
    v(0) = a;
    v(1) = b;
    v(2) = c;
    return v;
  }

  /**
   * Three cubes of the test camera and a network over them: P1 on all
   * three, P2 on cubes 1 and 2, P3 Fixed on cubes 2 and 3, P4 ignored.
   */
  class BundleBasics : public ::testing::Test {
    protected:
      // Order matters here: the cubes must exist before their list is written, and the measures
      // take their serial numbers from the same vector, so position i means the same image in
      // files, serials and list. With P4 ignored, the images keep 2, 3 and 2 valid measures,
      // enough for the validation that asks for more than one on each image.
      void SetUp() override {
        for (std::string clock : {"1", "2", "3"}) {
          files.push_back(makeCube(dir, clock, 8, 8));
          serials.push_back(serialOf(clock));
        }
        listFile = makeList(dir, files);
        list.reset(new SerialNumberList(listFile));
        // A held list built this way starts empty. Passing it still selects the constructor that
        // validates the network, unlike leaving the list out.
        held.reset(new SerialNumberList(true));
        addPoint(net, "P1", {measureAt(serials[0], 2, 2), measureAt(serials[1], 3, 3),
                             measureAt(serials[2], 4, 4)});
        addPoint(net, "P2", {measureAt(serials[0], 5, 5), measureAt(serials[1], 6, 6)});
        addPoint(net, "P3", {measureAt(serials[1], 2, 6), measureAt(serials[2], 6, 2)},
                 ControlPoint::Fixed);
        ControlPoint *ignored = addPoint(net, "P4", {measureAt(serials[0], 4, 4),
                                                     measureAt(serials[2], 4, 5)});
        ignored->SetIgnored(true);
      }

      // The caller owns the result. Construction prints its progress to stdout, so the tests
      // capture stdout around the call. The adjustment works on the fixture's own network, which
      // is why later changes to the points and measures of net reach it.
      BundleAdjust *make() { return new BundleAdjust(net, *list, *held, false); }

      TempDir dir;
      std::vector<std::string> files, serials;
      std::string listFile;
      std::unique_ptr<SerialNumberList> list, held;
      ControlNet net;
  };
}

// ---------------------------------------------------------------------------
// Construction and validation

TEST_F(BundleBasics, ConstructionBuildsMapsAndDefaults) {
  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  // The whole captured text is compared, so any further line printed during construction would
  // fail this test.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Validating network...\n");
  EXPECT_EQ(b->NumberFixedPoints(), 1);
  EXPECT_EQ(b->NumberIgnoredPoints(), 1);
  EXPECT_EQ(b->NumberHeldImages(), 0);
  // Outside observation mode each image counts as one observation, so three cubes give 3.
  EXPECT_EQ(b->Observations(), 3);
  EXPECT_FALSE(b->IsHeld(0));
  EXPECT_EQ(b->Filename(1), list->Filename(1));
  EXPECT_EQ(b->SolvedCameraCoefficients(), 1);
  ASSERT_EQ(b->GlobalCameraAnglesAprioriSigma().size(), 1u);
  // An angle sigma of -1 stands for one that was not given. A negative sigma leads to weight 0, as
  // the image weight test shows for the spacecraft acceleration.
  EXPECT_EQ(b->GlobalCameraAnglesAprioriSigma()[0], -1.0);
  // The camera is given to every valid measure.
  EXPECT_EQ(net.GetPoint(0)->GetMeasure(0)->Camera(), net.Camera(0));
}

TEST_F(BundleBasics, ImagesWithOneMeasureFailValidationExceptInTheOlderMode) {
  // The first image is measured by P1, P2 and P4. Ignoring those three measures leaves it with 0,
  // and giving back the one of P1 leaves it with 1, so both counts that fail validation are
  // reached.
  net.GetPoint(3)->GetMeasure(serials[0])->SetIgnored(true);
  net.GetPoint(1)->GetMeasure(serials[0])->SetIgnored(true);
  net.GetPoint(0)->GetMeasure(serials[0])->SetIgnored(true);
  testing::internal::CaptureStdout();
  // Construction is expected to throw, so delete has nothing to free. It is there for the case
  // that construction succeeds, so that a failing test does not leak the adjustment.
  std::string none = errorsOf([&] { delete make(); });
  net.GetPoint(0)->GetMeasure(serials[0])->SetIgnored(false);
  std::string one = errorsOf([&] { delete make(); });
  testing::internal::GetCapturedStdout();
  EXPECT_NE(none.find("Images with one or less measures:\n" + files[0] + ": 0\n"),
            std::string::npos) << none;
  EXPECT_NE(one.find("Images with one or less measures:\n" + files[0] + ": 1\n"),
            std::string::npos) << one;
  // Without a held list the older programs' mode validates nothing.
  BundleAdjust rotafix(net, *list, false);
  EXPECT_EQ(rotafix.Observations(), 3);
}

TEST_F(BundleBasics, HeldListsAndConstructionErrors) {
  // Held images are matched by serial number to the main list: the second cube is the sole entry
  // of this list, yet it is index 1 that becomes held.
  SerialNumberList two(makeList(dir, {files[1]}, "held.lis"));
  testing::internal::CaptureStdout();
  BundleAdjust b(net, *list, two, false);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(b.NumberHeldImages(), 1);
  EXPECT_FALSE(b.IsHeld(0));
  EXPECT_TRUE(b.IsHeld(1));

  // This cube has a clock value that the fixture does not use, so its serial number cannot be
  // found among the images to adjust, and construction must refuse it as held.
  std::string stranger = makeCube(dir, "9", 8, 8);
  SerialNumberList other(makeList(dir, {stranger}, "other.lis"));
  expectError([&] { BundleAdjust x(net, *list, other, false); }, iException::UserError,
              "Held image [" + serialOf("9") + "not in FROMLIST");

  SerialNumberList empty(true);
  expectError([&] { BundleAdjust x(net, empty, false); }, iException::UserError,
              "The image list is empty");
  writeFile(dir.file("empty.lis"), "");
  std::string netFile = dir.file("net.pvl");
  net.Write(netFile, true);
  // An image list file without entries must also end in an error. The test leaves the wording open
  // and asks just for a message.
  std::string message = errorsOf([&] { BundleAdjust x(netFile, dir.file("empty.lis"), false); });
  EXPECT_FALSE(message.empty());
}

TEST_F(BundleBasics, FileConstructorsReadTheNetworkAndLists) {
  std::string netFile = dir.file("net.net");
  net.Write(netFile);
  testing::internal::CaptureStdout();
  // These constructors take file names and read the network themselves, so the adjustment works on
  // its own copy from disk. The four points counted below include the ignored P4, which shows that
  // ignored points survive the writing and reading.
  BundleAdjust b(netFile, listFile, false);
  BundleAdjust h(netFile, listFile, makeList(dir, {files[2]}, "held.lis"), false);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(b.GetControlNet()->GetNumPoints(), 4);
  EXPECT_EQ(b.NumberHeldImages(), 0);
  EXPECT_TRUE(h.IsHeld(2));
}

// ---------------------------------------------------------------------------
// Layout of the unknowns

TEST_F(BundleBasics, ParametersPerImageAndPoint) {
  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  testing::internal::GetCapturedStdout();
  // The expected count per image is 3 times the position coefficients plus the camera coefficients
  // times 3 angles, or 2 without twist. For velocity in both: 3 * 2 + 3 * 2 = 12. For position
  // alone with angular acceleration: 3 * 1 + 3 * 3 = 12. For degree 3 with all coefficients: 3 * 3
  // + 3 * 4 = 21.
  struct Case {
    BundleAdjust::CmatrixSolveType camera;
    int degree;
    BundleAdjust::SpacecraftPositionSolveType position;
    bool twist;
    int coefficients, partials;
  } const cases[] = {
      {BundleAdjust::CameraAngles, 2, BundleAdjust::PositionNone, true, 1, 3},
      {BundleAdjust::CameraAngles, 2, BundleAdjust::PositionNone, false, 1, 2},
      {BundleAdjust::CameraAnglesVelocity, 2, BundleAdjust::PositionVelocity, true, 2, 12},
      {BundleAdjust::CameraAnglesVelocityAcceleration, 2, BundleAdjust::Position, true, 3, 12},
      {BundleAdjust::CameraAllCoefficients, 3, BundleAdjust::PositionVelocityAcceleration, true,
       4, 21},
      {BundleAdjust::CameraNone, 2, BundleAdjust::PositionNone, true, 0, 0},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.partials);
    // The degree is set before the camera solve type because the type is checked against it, and
    // because solving all coefficients takes degree + 1 of them. ComputeNumberPartials comes last,
    // since it turns the four choices into the counts and indices tested below.
    b->SetSolveCKDegree(c.degree);
    b->SetSolveCmatrix(c.camera);
    b->SetSolveSpacecraftPosition(c.position);
    b->SetSolveTwist(c.twist);
    b->ComputeNumberPartials();
    EXPECT_EQ(b->SolvedCameraCoefficients(), c.coefficients);
    EXPECT_EQ(b->GlobalCameraAnglesAprioriSigma().size(), (std::size_t) c.coefficients);
    EXPECT_EQ(b->NumberImagePartials(), c.partials);
    EXPECT_EQ(b->NumberPointPartials(), 3);
    // Images come first, each with the same number of columns, and the points follow with 3 each.
    // With 12 per image, image 2 starts at 24 and point 1 at 3 * 12 + 3 = 39.
    EXPECT_EQ(b->ImageIndex(2), 2 * c.partials);
    EXPECT_EQ(b->PointIndex(1), 3 * c.partials + 3);
  }

  // Degree 1 gives two coefficients, but acceleration needs three. The last case left the count at
  // 0, so the 3 found after the error shows that the setter stores the count and resizes the
  // sigmas before it throws.
  b->SetSolveCKDegree(1);
  expectError([&] { b->SetSolveCmatrix(BundleAdjust::CameraAnglesVelocityAcceleration); },
              iException::UserError,
              "Selected SolveCameraDegree 1 is not sufficient for the CAMSOLVE");
  EXPECT_EQ(b->SolvedCameraCoefficients(), 3);
  EXPECT_EQ(b->GlobalCameraAnglesAprioriSigma().size(), 3u);
}

TEST_F(BundleBasics, MethodsDecideTheColumnsOfFixedPoints) {
  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  testing::internal::GetCapturedStdout();
  // The default solves three angles per image, hence 9 image columns for three cubes. The number
  // of points that get columns then depends on the solution method.
  b->ComputeNumberPartials();
  // P1, P2, P3 (Fixed) have columns after the 9 image columns; P4 is ignored.
  EXPECT_EQ(b->BasisColumns(), 9 + 3 * 3);
  EXPECT_EQ(b->PointIndex(2), 9 + 2 * 3);

  // With SVD the Fixed point P3 has no columns, and without radii a point has just latitude and
  // longitude: 9 + 2 points * 2 = 13.
  b->SetSolutionMethod("SVD");
  b->ComputeNumberPartials();
  EXPECT_EQ(b->NumberPointPartials(), 2);
  EXPECT_EQ(b->BasisColumns(), 9 + 2 * 2);
  b->SetSolveRadii(true);
  b->ComputeNumberPartials();
  EXPECT_EQ(b->NumberPointPartials(), 3);
  // OLDSPARSE keeps three columns per point even when radii are not solved, and it keeps the
  // columns of P3. The radius is then held by its weight instead of being left out, as the column
  // weight test shows.
  b->SetSolutionMethod("OLDSPARSE");
  b->SetSolveRadii(false);
  b->ComputeNumberPartials();
  EXPECT_EQ(b->NumberPointPartials(), 3);
  EXPECT_EQ(b->BasisColumns(), 9 + 3 * 3);
}

TEST_F(BundleBasics, ObservationModeSharesParameterSets) {
  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  testing::internal::GetCapturedStdout();
  b->SetObservationMode(true);
  // Images of one observation would share a parameter set. Here each cube forms its own, so the
  // second image starts at column 3 in both modes, and switching the mode off again must not move
  // it.
  b->ComputeNumberPartials();
  // Each test cube is an observation of its own.
  EXPECT_EQ(b->Observations(), 3);
  EXPECT_EQ(b->ImageIndex(1), 3);
  b->SetObservationMode(false);
  EXPECT_EQ(b->ImageIndex(1), 3);
}

// ---------------------------------------------------------------------------
// Weights

TEST_F(BundleBasics, SpacecraftSigmasFile) {
  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  testing::internal::GetCapturedStdout();
  // The file has a comment line, an empty line and twenty heading lines before its data. A file
  // that ends within the headings is read with success but gives no rows, which the first check
  // shows.
  std::string text = "# a comment\n\n";
  for (int i = 0; i < 20; i++) text += "heading " + std::to_string(i) + "\n";
  writeFile(dir.file("short.csv"), text);
  EXPECT_TRUE(b->ReadSCSigmas(dir.file("short.csv")));
  EXPECT_TRUE(b->SpacecraftSigmaWeights().empty());

  // The rows cover three shapes: four sigmas of six, eight values where six are used, and a name
  // alone. The comment line between them must not become a row, so three rows are expected.
  text += "img1,obs1,10,0,20,0.5\n# skipped\nimg2,obs2,1,2,3,4,5,6,7,8\nimg3\n";
  writeFile(dir.file("sigmas.csv"), text);
  EXPECT_TRUE(b->ReadSCSigmas(dir.file("sigmas.csv")));
  ASSERT_EQ(b->SpacecraftSigmaWeights().size(), 3u);
  BundleAdjust::SpacecraftWeights const &row = b->SpacecraftSigmaWeights()[0];
  EXPECT_EQ(row.firstColumn, "img1");
  EXPECT_EQ(row.secondColumn, "obs1");
  // The first three sigmas are in meters and become weights per square kilometer: (1000 / 10)² =
  // 10000 and (1000 / 20)² = 2500. The last three are in degrees and become weights per square
  // radian. A sigma of 0 gives weight 0 instead of a division by zero, and the two missing fields
  // do the same.
  double angle = 0.5 * 0.017453292519943295;
  std::vector<double> expected = {10000.0, 0.0, 2500.0, 1.0 / (angle * angle), 0.0, 0.0};
  ASSERT_EQ(row.sigmaWeights.size(), 6u);
  for (int j = 0; j < 6; j++) {
    EXPECT_NEAR(row.sigmaWeights[j], expected[j], 1e-9 * (1 + expected[j]));
  }
  // Surplus columns are ignored; missing ones give nothing.
  EXPECT_NEAR(b->SpacecraftSigmaWeights()[1].sigmaWeights[5],
              1.0 / std::pow(6 * 0.017453292519943295, 2), 1e-9);
  EXPECT_EQ(b->SpacecraftSigmaWeights()[2].secondColumn, "");
  EXPECT_EQ(b->SpacecraftSigmaWeights()[2].sigmaWeights, std::vector<double>(6, 0.0));

  // A sigma is the decimal number its field begins with; words and hexadecimal
  // forms are no numbers and leave their weight 0.
  std::string headings = text.substr(0, text.find("img1"));
  // Field by field: nan, 0x10 and inf give weight 0, 12abc is read as 12, the space before 5 is
  // skipped, and 2.5e1x is read as 25. A general number parser would accept the first three and
  // turn them into wrong weights.
  writeFile(dir.file("words.csv"), headings + "img4,obs4,nan,0x10,inf,12abc, 5,2.5e1x\n");
  EXPECT_TRUE(b->ReadSCSigmas(dir.file("words.csv")));
  ASSERT_EQ(b->SpacecraftSigmaWeights().size(), 1u);
  double const d = 0.017453292519943295;
  expected = {0.0, 0.0, 0.0, 1.0 / std::pow(12 * d, 2), 1.0 / std::pow(5 * d, 2),
              1.0 / std::pow(25 * d, 2)};
  for (int j = 0; j < 6; j++) {
    EXPECT_NEAR(b->SpacecraftSigmaWeights()[0].sigmaWeights[j], expected[j],
                1e-9 * (1 + expected[j]))
        << j;
  }

  expectError([&] { b->ReadSCSigmas(dir.file("missing.csv")); }, iException::IoError,
              "Failed to read spacecraft sigmas file");
}

TEST_F(BundleBasics, ImageWeightPatterns) {
  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  testing::internal::GetCapturedStdout();
  // The solve choices come before the sigmas because they set how many angle sigmas there are.
  // With two camera coefficients solved, the third angle sigma has no place to go, and the setter
  // must drop it without an error.
  b->SetSolveSpacecraftPosition(BundleAdjust::PositionVelocityAcceleration);
  b->SetSolveCmatrix(BundleAdjust::CameraAnglesVelocity);
  b->SetGlobalSpacecraftPositionAprioriSigma(10.0);
  b->SetGlobalSpacecraftVelocityAprioriSigma(2.0);
  b->SetGlobalSpacecraftAccelerationAprioriSigma(-1.0);
  b->SetGlobalCameraAnglesAprioriSigma(0.5);
  b->SetGlobalCameraAngularVelocityAprioriSigma(0.1);
  b->SetGlobalCameraAngularAccelerationAprioriSigma(7.0);  // beyond the solved coefficients
  b->ComputeNumberPartials();
  b->SetSpaceCraftWeights();
  b->ComputeImageParameterWeights();
  double const d = 0.017453292519943295;
  // Sigmas of 10 m and 2 m/s give (1000 / 10)² = 10000 and (1000 / 2)² = 250000, and the negative
  // acceleration sigma gives 0, which leaves that parameter free. Angle sigmas are turned into
  // radians before they are inverted and squared.
  double P = 10000.0, V = 250000.0, A = 0.0;
  double a = 1.0 / (0.25 * d * d), w = 1.0 / (0.01 * d * d);
  // The coefficients of one coordinate stand together: position, velocity and acceleration of X,
  // then of Y, then of Z, followed by angle and rate for each of the three angles. That makes 9 +
  // 6 = 15 weights, in the same order as the columns of the observation equations.
  std::vector<double> expected = {P, V, A, P, V, A, P, V, A, a, w, a, w, a, w};
  ASSERT_EQ(b->ImageParameterWeights().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); i++) {
    EXPECT_NEAR(b->ImageParameterWeights()[i], expected[i], 1e-9 * (1 + expected[i])) << i;
  }

  // All coefficients of degree 3: the fourth coefficient takes the acceleration weight.
  b->SetSolveSpacecraftPosition(BundleAdjust::PositionNone);
  // Degree 3 gives four coefficients for each angle. Without positions and without twist there are
  // 2 * 4 = 8 weights. The sigmas are set again after the solve type, because the number of
  // coefficients has changed from two to four.
  b->SetSolveCKDegree(3);
  b->SetSolveCmatrix(BundleAdjust::CameraAllCoefficients);
  b->SetSolveTwist(false);
  b->SetGlobalCameraAnglesAprioriSigma(0.5);
  b->SetGlobalCameraAngularVelocityAprioriSigma(0.1);
  b->SetGlobalCameraAngularAccelerationAprioriSigma(1.0);
  b->ComputeNumberPartials();
  b->SetSpaceCraftWeights();
  b->ComputeImageParameterWeights();
  double c = 1.0 / (d * d);
  expected = {a, w, c, c, a, w, c, c};
  ASSERT_EQ(b->ImageParameterWeights().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); i++) {
    EXPECT_NEAR(b->ImageParameterWeights()[i], expected[i], 1e-9 * expected[i]) << i;
  }
}

TEST_F(BundleBasics, PointWeights) {
  ControlPoint *constrained = net.GetPoint(1);
  SurfacePoint apriori(Latitude(10.0, Angle::Degrees), Longitude(20.0, Angle::Degrees),
                       Distance(3396.19, Distance::Kilometers));
  // The three equal radii describe a sphere. The sigmas that follow are distances on the ground,
  // so they need a radius to become angles: 50 m over 3396190 m is about 1.5e-5 radians.
  apriori.SetRadii(Distance(3396.19, Distance::Kilometers), Distance(3396.19, Distance::Kilometers),
                   Distance(3396.19, Distance::Kilometers));
  apriori.SetSphericalSigmasDistance(Distance(50.0, Distance::Meters),
                                     Distance(60.0, Distance::Meters),
                                     Distance(70.0, Distance::Meters));
  // The point gets its a priori coordinates with sigmas before it becomes Constrained, and the
  // assertion below makes sure that the latitude counts as constrained. Otherwise P2 would fall
  // back to the global sigmas and the later checks would test the wrong case.
  constrained->SetAprioriSurfacePoint(apriori);
  constrained->SetType(ControlPoint::Constrained);
  ASSERT_TRUE(constrained->IsLatitudeConstrained());

  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  testing::internal::GetCapturedStdout();
  b->ComputeNumberPartials();
  // Initialize is called before each InitializePointWeights in this test, also after a setting has
  // changed, so that the weights are worked out afresh. Three entries result because the ignored
  // P4 gets none.
  b->Initialize();
  b->InitializePointWeights();
  ASSERT_EQ(b->PointWeights().size(), 3u);
  // Turns meters on the ground into radians: 0.001 makes kilometers, and the division by the
  // radius in kilometers makes an angle. The default sigma of 1000 m thus gives the weight
  // 3396.19², about 1.15e7.
  double m2r = 0.001 / 3396.19;
  // P1: the global sigmas; the radius held.
  EXPECT_NEAR(b->PointWeights()[0](0), 1.0 / std::pow(1000.0 * m2r, 2), 1e-3);
  EXPECT_NEAR(b->PointAprioriSigmas()[0](1), 1000.0, 1e-12);
  // A parameter is held by a weight of 1e50 rather than by taking it out of the system. Its
  // correction then comes out as practically zero while the layout of three values per point stays
  // the same.
  EXPECT_EQ(b->PointWeights()[0](2), 1e50);
  // P2: its own latitude and longitude sigmas.
  EXPECT_NEAR(b->PointAprioriSigmas()[1](0), 50.0, 1e-6);
  EXPECT_NEAR(b->PointAprioriSigmas()[1](1), 60.0, 1e-6);
  EXPECT_NEAR(b->PointWeights()[1](0), apriori.GetLatWeight(), 1e-9 * apriori.GetLatWeight());
  // P3 Fixed: held, no sigmas.
  for (int c = 0; c < 3; c++) {
    EXPECT_EQ(b->PointWeights()[2](c), 1e50);
    EXPECT_EQ(b->PointAprioriSigmas()[2](c), 0.0);
  }

  // Solving radii: the default global radius sigma leaves free radii unweighted.
  b->SetSolveRadii(true);
  b->Initialize();
  b->InitializePointWeights();
  EXPECT_EQ(b->PointWeights()[0](2), 0.0);
  EXPECT_NEAR(b->PointWeights()[1](2), apriori.GetLocalRadiusWeight(), 1e-9);
  b->SetGlobalRadiiAprioriSigma(100.0);
  b->Initialize();
  b->InitializePointWeights();
  EXPECT_NEAR(b->PointWeights()[0](2), 100.0, 1e-9);
}

// ---------------------------------------------------------------------------
// Rejection

TEST_F(BundleBasics, RejectionLimitOfTheMedianAndItsDeviation) {
  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  // The factors 0.6 and 0.8 make each residual vector as long as its entry here. The median of 1,
  // 2, 3, 10 is 2.5, and the deviations 1.5, 0.5, 0.5, 7.5 have the median 1. The limit is then
  // 2.5 + 3 * 1.4826 * 1 = 6.9478.
  double residuals[] = {1.0, 2.0, 3.0, 10.0};
  ControlMeasure *m[] = {net.GetPoint(0)->GetMeasure(0), net.GetPoint(0)->GetMeasure(1),
                         net.GetPoint(1)->GetMeasure(0), net.GetPoint(1)->GetMeasure(1)};
  for (int i = 0; i < 4; i++) m[i]->SetResidual(0.6 * residuals[i], 0.8 * residuals[i]);
  // Measures of other points and ignored ones do not count.
  net.GetPoint(0)->GetMeasure(2)->SetIgnored(true);
  net.GetPoint(2)->SetRejected(true);
  // A measure gives two observations, x and y, so the four measures that count make 8.
  BundleAdjustTester::setObservations(*b, 8);
  b->ComputeRejectionLimit();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NEAR(b->RejectionLimit(), 6.9478, 1e-12);
  EXPECT_NE(out.find("median deviation: 1\nmad: 1.4826\nRejection Limit: 6.9478\n"),
            std::string::npos) << out;

  // Fewer measures than the observations say: only those found count.
  BundleAdjustTester::setObservations(*b, 20);
  testing::internal::CaptureStdout();
  b->ComputeRejectionLimit();
  testing::internal::GetCapturedStdout();
  EXPECT_NEAR(b->RejectionLimit(), 6.9478, 1e-12);

  // None at all: nothing can be an outlier.
  for (int i = 0; i < 2; i++) net.GetPoint(i)->SetRejected(true);
  testing::internal::CaptureStdout();
  b->ComputeRejectionLimit();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(b->RejectionLimit(), DBL_MAX);
}

TEST_F(BundleBasics, FlaggingOutliersOnePerPointWhileTwoMeasuresRemain) {
  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  // The first point has two residuals above the limit of 5, but one call rejects at most the worst
  // measure of a point. The second point has a residual of 50 and yet keeps both measures, because
  // a point must be left with at least two.
  ControlPoint *three = net.GetPoint(0), *two = net.GetPoint(1);
  three->GetMeasure(0)->SetResidual(0.1, 0.0);
  three->GetMeasure(1)->SetResidual(9.0, 0.0);
  three->GetMeasure(2)->SetResidual(8.0, 0.0);
  two->GetMeasure(0)->SetResidual(50.0, 0.0);
  two->GetMeasure(1)->SetResidual(0.2, 0.0);
  net.GetPoint(2)->GetMeasure(0)->SetResidual(0.0, 0.0);
  net.GetPoint(2)->GetMeasure(1)->SetResidual(0.0, 0.0);
  // A measure rejected before, now within the limit, comes back.
  ControlMeasure *returning = net.GetPoint(2)->GetMeasure(1);
  returning->SetRejected(true);
  // The network keeps its own count of rejected measures per image, and setting the flag on a
  // measure does not update it. The count is raised by hand here so that the return of the measure
  // can bring it back to 0.
  net.IncrementNumberOfRejectedMeasuresInImage(returning->GetCubeSerialNumber());

  BundleAdjustTester::setLimit(*b, 5.0);
  b->FlagOutliers();
  std::string out = testing::internal::GetCapturedStdout();

  EXPECT_FALSE(three->GetMeasure(0)->IsRejected());
  EXPECT_TRUE(three->GetMeasure(1)->IsRejected());   // the worst of the two above the limit
  EXPECT_FALSE(three->GetMeasure(2)->IsRejected());
  EXPECT_EQ(three->GetNumberOfRejectedMeasures(), 1);
  EXPECT_FALSE(two->GetMeasure(0)->IsRejected());    // two measures: never one rejected
  EXPECT_EQ(two->GetNumberOfRejectedMeasures(), 0);
  EXPECT_FALSE(returning->IsRejected());
  EXPECT_EQ(net.GetNumberOfNetfitRejectedMeasuresInImage(returning->GetCubeSerialNumber()), 0);
  EXPECT_EQ(net.GetNumberOfNetfitRejectedMeasuresInImage(serials[1]), 1);
  EXPECT_NE(out.find("Coming back in: P3\r"), std::string::npos);
  EXPECT_NE(out.find("Rejected Observations:         2 (Rejection Limit:"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Measures that came back: 1\n"), std::string::npos);
  // One rejected measure counts as two rejected observations. The measure that came back is not
  // among them.
  EXPECT_EQ(b->NumberRejectedObservations(), 2);

  // Next round: with one of its three measures rejected (3 - 1 - 1 = 1) the point loses no more.
  testing::internal::CaptureStdout();
  b->FlagOutliers();
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(three->GetMeasure(2)->IsRejected());
  EXPECT_EQ(three->GetNumberOfRejectedMeasures(), 1);
  EXPECT_EQ(b->NumberRejectedObservations(), 2);
}

// ---------------------------------------------------------------------------
// The dense solution

namespace {
  //! A symmetric positive-definite matrix with zero blocks, and a right-hand side.
  void spd(BundleAdjust::NormalMatrix &N, ublas::vector<double> &r, int n) {
    N.resize(n, false);
    N.clear();
    // Entries with a column offset of 2, 5 and so on stay zero, which gives the solvers gaps to
    // deal with. The off-diagonal entries are at most 1/2 and each row has fewer than n of them,
    // while the diagonal is above n, so the matrix is diagonally dominant and thus
    // positive-definite.
    for (int i = 0; i < n; i++) {
      for (int j = i; j < n; j++) {
        if ((j - i) % 3 == 2) continue;
        N(i, j) = 1.0 / (1.0 + i + j) + (i == j ? n : 0.0);
      }
    }
    r.resize(n, false);
    for (int i = 0; i < n; i++) r(i) = std::sin(1.0 + i);
  }

  //! Solves A x = b by Gaussian elimination with partial pivoting.
  std::vector<double> gauss(std::vector<std::vector<double> > A, std::vector<double> b) {
    std::size_t n = b.size();
    for (std::size_t k = 0; k < n; k++) {
      std::size_t p = k;
      // Taking the largest entry of the column as pivot keeps the factors f at 1 or below in size,
      // which limits the growth of rounding errors.
      for (std::size_t i = k + 1; i < n; i++) {
        if (std::fabs(A[i][k]) > std::fabs(A[p][k])) p = i;
      }
      std::swap(A[k], A[p]);
      std::swap(b[k], b[p]);
      for (std::size_t i = k + 1; i < n; i++) {
        double f = A[i][k] / A[k][k];
        for (std::size_t j = k; j < n; j++) A[i][j] -= f * A[k][j];
        b[i] -= f * b[k];
      }
    }
    std::vector<double> x(n);
    // The index is tested and then lowered, so the loop runs from n - 1 down to 0 without an
    // unsigned value dropping below zero in the body. Each x[i] needs the values after it, which
    // is why the order is backward.
    for (std::size_t i = n; i-- > 0;) {
      double s = b[i];
      for (std::size_t j = i + 1; j < n; j++) s -= A[i][j] * x[j];
      x[i] = s / A[i][i];
    }
    return x;
  }

  // Copies the symmetric matrix into plain rows, both triangles included. This must happen before
  // a solve, because the dense solution overwrites the normal matrix with its factor.
  std::vector<std::vector<double> > full(BundleAdjust::NormalMatrix const &N) {
    std::vector<std::vector<double> > A(N.size1(), std::vector<double>(N.size1()));
    for (std::size_t i = 0; i < N.size1(); i++) {
      for (std::size_t j = 0; j < N.size1(); j++) A[i][j] = N(i, j);
    }
    return A;
  }
}

TEST_F(BundleBasics, DenseFactorSolveAndInverse) {
  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  testing::internal::GetCapturedStdout();
  // Both are references into the adjustment, so filling them sets up the system to solve. The
  // copies A and rhs keep the input for the checks after N has been replaced, first by the factor
  // and then by the inverse.
  BundleAdjust::NormalMatrix &N = BundleAdjustTester::normals(*b);
  ublas::vector<double> &r = BundleAdjustTester::rhs(*b);
  int n = 7;
  spd(N, r, n);
  std::vector<std::vector<double> > A = full(N);
  std::vector<double> rhs(r.begin(), r.end());

  // The factor against numpy: N = Uᵀ D U from numpy's Cholesky factor L,
  // with D = diag(L)² and U = (L / diag(L))ᵀ.
  std::ostringstream py;
  // Seventeen significant digits let a double pass through text without change, so Python factors
  // exactly the same matrix.
  py.precision(17);
  py << "import numpy as np\nA = np.array([";
  for (int i = 0; i < n; i++) {
    py << "[";
    for (int j = 0; j < n; j++) py << A[i][j] << ",";
    py << "],";
  }
  // Dividing each column of L by its diagonal entry gives a factor with ones on its diagonal, and
  // the squares of those entries form D. F packs both into one triangle: D on the diagonal and U
  // above it, the layout that the solver leaves in N. The values are printed row by row, as the
  // loop below reads them.
  py << "])\nL = np.linalg.cholesky(A)\nd = np.diag(L)\nU = (L / d).T\n"
     << "F = np.triu(U, 1) + np.diag(d * d)\nprint(' '.join(repr(v) for v in F[np.triu_indices("
     << n << ")]))\n";
  writeFile(dir.file("ldl.py"), py.str());
  std::istringstream numpy(runCommand("/usr/bin/python3 " + dir.file("ldl.py")));

  ASSERT_TRUE(b->solveSystem_SPECIALK());
  std::vector<double> x = gauss(A, rhs);
  for (int i = 0; i < n; i++) EXPECT_NEAR(BundleAdjustTester::solution(*b)(i), x[i], 1e-12) << i;
  for (int i = 0; i < n; i++) {
    for (int j = i; j < n; j++) {
      double expected;
      numpy >> expected;
      EXPECT_NEAR(N(i, j), expected, 1e-12) << i << "," << j;
    }
  }

  // The inverse is built from the factor that the solve has left in N, so it must follow a
  // successful solve. It replaces the factor in N, and the check multiplies it by the saved matrix
  // A.
  ASSERT_TRUE(b->CholeskyUT_NOSQR_Inverse());
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < n; j++) {
      double s = 0.0;
      for (int k = 0; k < n; k++) s += A[i][k] * N(k, j);
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
    }
  }

  // Order 1: x = r / N(0, 0), inverse 1 / N(0, 0).
  N.resize(1, false);
  N(0, 0) = 4.0;
  r.resize(1, false);
  r(0) = 2.0;
  ASSERT_TRUE(b->solveSystem_SPECIALK());
  EXPECT_DOUBLE_EQ(BundleAdjustTester::solution(*b)(0), 0.5);
  ASSERT_TRUE(b->CholeskyUT_NOSQR_Inverse());
  EXPECT_DOUBLE_EQ(N(0, 0), 0.25);

  // A vanishing pivot fails the solve.
  N.resize(2, false);
  N.clear();
  // The pivot is tiny but not zero. The solve must still refuse it, which shows that the pivot is
  // compared with a threshold and not just with zero.
  N(0, 0) = 1e-101;
  N(1, 1) = 1.0;
  r.resize(2, false);
  EXPECT_FALSE(b->solveSystem_SPECIALK());
}

TEST_F(BundleBasics, InvertingPointBlocks) {
  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  testing::internal::GetCapturedStdout();
  BundleAdjust::PointMatrix m(3);
  m(0, 0) = 4; m(0, 1) = 1; m(0, 2) = 0.5;
  m(1, 1) = 3; m(1, 2) = 0.25;
  m(2, 2) = 2;
  // The inversion works in place, so the product with the inverse needs this copy. Setting the
  // upper triangle is enough because the matrix type is symmetric.
  BundleAdjust::PointMatrix original = m;
  ASSERT_TRUE(b->Invert_3x3(m));
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      double s = 0.0;
      for (int k = 0; k < 3; k++) s += original(i, k) * m(k, j);
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14);
    }
  }
  // With a single nonzero entry the determinant is 0. The call must report failure and leave the
  // matrix as it was, which the last check tests on that entry.
  BundleAdjust::PointMatrix zero(3);
  zero.clear();
  zero(0, 0) = 1.0;
  EXPECT_FALSE(b->Invert_3x3(zero));
  EXPECT_EQ(zero(0, 0), 1.0);
}

// ---------------------------------------------------------------------------
// The CHOLMOD solution

namespace {
  //! Fills the block-sparse matrix with the upper blocks of a dense matrix of 3 blocks of 2.
  void toBlocks(SparseBlockMatrix &S, BundleAdjust::NormalMatrix const &N, bool skipLast) {
    for (int c = 0; c < 3; c++) {
      for (int r = 0; r <= c; r++) {
        if (skipLast && r == 2 && c == 2) continue;
        if (r == 0 && c == 2) continue;  // a pair of images without a common point
        S.InsertMatrixBlock(c, r, 2, 2);
        SparseBlock *block = S.getBlock(c, r);
        for (int a = 0; a < 2; a++) {
          for (int k = 0; k < 2; k++) (*block)(a, k) = N(2 * r + a, 2 * c + k);
        }
      }
    }
  }
}

TEST_F(BundleBasics, CholmodSolvesTheBlockSparseSystem) {
  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  testing::internal::GetCapturedStdout();
  BundleAdjust::NormalMatrix N;
  ublas::vector<double> r;
  spd(N, r, 6);
  // toBlocks leaves out the block of the first and the last image. The same entries must be zero
  // in N too, or the reference solution would belong to another system.
  for (int i = 0; i < 2; i++) {
    for (int j = 4; j < 6; j++) N(i, j) = 0.0;
  }
  // Replaces the real layout by a small one, with 2 parameters per image and 6 unknowns in all.
  // This gives three block columns and no points, so the solver can be tested without any camera
  // equations.
  BundleAdjustTester::layout(*b, 2, 6);
  b->SetSolutionMethod("SPARSE");
  b->SetDecompositionMethod(BundleAdjust::CHOLMOD);

  // The second pass sets up CHOLMOD again after a full solve and inverse, so anything left over
  // from the first pass would show in the results.
  for (int pass = 0; pass < 2; pass++) {
    SCOPED_TRACE(pass);
    ASSERT_TRUE(b->initializeCholMod());
    SparseBlockMatrix &S = BundleAdjustTester::sparse(*b);
    EXPECT_EQ(S.size(), 3);
    toBlocks(S, N, false);
    BundleAdjustTester::rhs(*b) = r;
    for (int iteration = 1; iteration <= 2; iteration++) {
      BundleAdjustTester::setIteration(*b, iteration);
      // Diagonal blocks are symmetric, so they give just their upper 3 of 4 entries: 9 + 8 = 17.
      // The count must still be 17 in the second iteration, where the values are loaded anew and
      // must not be added behind the old ones.
      ASSERT_TRUE(b->solveSystem());
      // Three diagonal blocks of 3 entries, two off-diagonal blocks of 4.
      EXPECT_EQ(BundleAdjustTester::triplet(*b)->nnz, 3u * 3u + 2u * 4u);
      std::vector<double> x = gauss(full(N), std::vector<double>(r.begin(), r.end()));
      for (int i = 0; i < 6; i++) EXPECT_NEAR(BundleAdjustTester::solution(*b)(i), x[i], 1e-12);
      // The next iteration adds up its normal equations from zero, so the blocks are cleared and
      // filled again. The inverse after the loop uses the factor of the last solve.
      S.zeroBlocks();
      toBlocks(S, N, false);
    }
    ASSERT_TRUE(b->cholmod_Inverse());
    BundleAdjust::NormalMatrix &inverse = BundleAdjustTester::normals(*b);
    // Checks the first row of N times the inverse against the first row of the identity matrix.
    // The inverse is delivered in the dense normal matrix, even though the system itself was
    // sparse.
    for (int i = 0; i < 6; i++) {
      double s = 0.0;
      for (int k = 0; k < 6; k++) s += N(0, k) * inverse(k, i);
      EXPECT_NEAR(s, i == 0 ? 1.0 : 0.0, 1e-12);
    }
  }
}

TEST_F(BundleBasics, CholmodFailures) {
  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  testing::internal::GetCapturedStdout();
  BundleAdjust::NormalMatrix N;
  ublas::vector<double> r;
  spd(N, r, 6);
  for (int i = 0; i < 2; i++) {
    for (int j = 4; j < 6; j++) N(i, j) = 0.0;
  }
  BundleAdjustTester::layout(*b, 2, 6);
  b->SetSolutionMethod("SPARSE");
  b->SetDecompositionMethod(BundleAdjust::CHOLMOD);
  BundleAdjustTester::setIteration(*b, 1);

  // An image without its diagonal block.
  ASSERT_TRUE(b->initializeCholMod());
  SparseBlockMatrix &S = BundleAdjustTester::sparse(*b);
  // The last flag leaves out the diagonal block of the third image. An image without that block
  // has no normal equations of its own, so loading the triplet must stop with an error instead of
  // handing CHOLMOD an incomplete matrix.
  toBlocks(S, N, true);
  S.getBlock(2, 2);
  BundleAdjustTester::rhs(*b) = r;
  testing::internal::CaptureStdout();
  expectError([&] { b->solveSystem(); }, iException::ProgrammerError,
              "CHOLMOD: Failed to load Triplet matrix");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "matrix block retrieval failure at column 2, row 2Total # of block columns: 3"
            "Total # of blocks: 5");

  // Indefinite matrices, small (simplicial) and large enough for supernodal factors.
  for (int n : {3, 300}) {
    SCOPED_TRACE(n);
    // S still refers to the matrix inside the adjustment, so it is filled through the same
    // reference after each new setup. The number of blocks stays at three per side while their
    // size grows from 3 to 300.
    BundleAdjustTester::layout(*b, n, 3 * n);
    ASSERT_TRUE(b->initializeCholMod());
    for (int c = 0; c < 3; c++) {
      for (int r2 = 0; r2 <= c; r2++) {
        S.InsertMatrixBlock(c, r2, n, n);
        SparseBlock *block = S.getBlock(c, r2);
        for (int a = 0; a < n; a++) {
          for (int k = 0; k < n; k++) {
            (*block)(a, k) = (r2 == c && a == k) ? (c == 1 && a == 1 ? -5.0 : 10.0) : 0.01;
          }
        }
      }
    }
    BundleAdjustTester::rhs(*b) = ublas::scalar_vector<double>(3 * n, 1.0);
    std::string message = errorsOf([&] { b->solveSystem(); });
    EXPECT_NE(message.find("matrix NOT positive-definite: failure at column "), std::string::npos)
        << message;
  }
  // A system without unknowns cannot be set up, and the failure is reported by the return value
  // rather than by an exception.
  EXPECT_FALSE([&] {
    BundleAdjustTester::layout(*b, 0, 0);
    return b->initializeCholMod();
  }());
}

TEST_F(BundleBasics, CholmodReportsBecomeLoggedMathErrors) {
  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  testing::internal::GetCapturedStdout();
  BundleAdjustTester::layout(*b, 2, 6);
  b->SetSolutionMethod("SPARSE");
  ASSERT_TRUE(b->initializeCholMod());
  // No factor yet: CHOLMOD refuses the solve through its error handler.
  testing::internal::CaptureStdout();
  std::string message = errorsOf([&] { b->cholmod_Inverse(); });
  std::string log = testing::internal::GetCapturedStdout();
  // Searching backward from position 0 can match just at the start, so this tests that the message
  // begins with the given text. The log has the details, such as status and line number, and the
  // exception message points to it.
  EXPECT_EQ(message.rfind("**MATH ERROR** SPARSE: ", 0), 0u) << message;
  EXPECT_NE(message.find(". (See print.prt for details)"), std::string::npos) << message;
  EXPECT_NE(log.find("Group = \"SPARSE: "), std::string::npos) << log;
  EXPECT_NE(log.find("Line_Number = "), std::string::npos);
  EXPECT_NE(log.find("Status      = "), std::string::npos) << log;
  // The next solve starts clean.
  BundleAdjust::NormalMatrix N;
  ublas::vector<double> r;
  spd(N, r, 6);
  for (int i = 0; i < 2; i++) {
    for (int j = 4; j < 6; j++) N(i, j) = 0.0;
  }
  // Setup is repeated after the error. The solve below would fail if the earlier CHOLMOD error
  // were still stored and raised again.
  ASSERT_TRUE(b->initializeCholMod());
  toBlocks(BundleAdjustTester::sparse(*b), N, false);
  BundleAdjustTester::rhs(*b) = r;
  BundleAdjustTester::setIteration(*b, 1);
  b->SetDecompositionMethod(BundleAdjust::CHOLMOD);
  EXPECT_TRUE(b->solveSystem());
}

// ---------------------------------------------------------------------------
// The observation equations and the corrections

TEST(BundlePartials, ColumnsFollowTheParameterLayoutAndCarryTheWeight) {
  TempDir dir;
  BundleBlock block(dir);
  ControlNet net;
  block.fillNetwork(net);
  SerialNumberList list(block.list), held(true);
  testing::internal::CaptureStdout();
  BundleAdjust b(net, list, held, false);
  testing::internal::GetCapturedStdout();
  b.SetSolveSpacecraftPosition(BundleAdjust::PositionVelocity);
  b.SetSolveCmatrix(BundleAdjust::CameraAnglesVelocity);
  // The polynomials must be fitted before the partials are formed, since the image columns are
  // derivatives with respect to their coefficients. Two coefficients for three coordinates and
  // three angles give 3 * 2 + 3 * 2 = 12 columns.
  BundleAdjustTester::setupPolynomials(b);
  ASSERT_EQ(b.NumberImagePartials(), 12);
  net.ComputeApriori();

  ControlPoint *point = net.GetPoint(0);  // Fixed: adjusted = truth
  ControlMeasure *measure = point->GetMeasure(0);
  Camera *camera = measure->Camera();
  ublas::matrix<double> image(2, 12), ground(2, 3);
  ublas::vector<double> rhs(2);
  ASSERT_TRUE(b.ComputePartials_DC(image, ground, rhs, *measure, *point));
  // The weight is the inverse of 1.4 pixels measured in the focal plane. The expected value
  // implies a pixel pitch of 0.01, so w is 1 / 0.014, about 71.4, and it multiplies both the
  // columns and the right-hand side.
  double w = 1.0 / (1.4 * camera->PixelPitch());
  EXPECT_NEAR(w, 1.0 / 0.014, 1e-9);
  // Noise-free truth: measured and computed agree but for the fit of the positions.
  EXPECT_NEAR(rhs(0), 0.0, 1e-3);
  EXPECT_NEAR(rhs(1), 0.0, 1e-3);

  SurfacePoint sp = point->GetAdjustedSurfacePoint();
  // Projects a ground point into the focal plane with the current position and pointing of the
  // camera. The finite differences below compare such projections with the analytic columns.
  auto xy = [&](SurfacePoint const &p) {
    double x, y;
    EXPECT_TRUE(camera->GroundMap()->GetXY(p, &x, &y));
    return std::make_pair(x, y);
  };
  std::pair<double, double> base = xy(sp);

  // Columns X0 X1 Y0 Y1 Z0 Z1, then RA0 RA1 DEC0 DEC1 TWIST0 TWIST1.
  SpicePosition *position = camera->instrumentPosition();
  SpiceRotation *rotation = camera->instrumentRotation();
  for (int c = 0; c < 12; c++) {
    SCOPED_TRACE(c);
    // Steps must be small enough for a linear change and large enough to stand out from rounding.
    // Positions in kilometers and angles in radians differ widely in their effect on the image,
    // hence two sizes.
    double h = c < 6 ? 1e-4 : 1e-8;
    std::vector<double> p[3], a[3];
    position->GetPolynomial(p[0], p[1], p[2]);
    rotation->GetPolynomial(a[0], a[1], a[2]);
    std::vector<double> p0[3] = {p[0], p[1], p[2]}, a0[3] = {a[0], a[1], a[2]};
    // Two coefficients per quantity make the column index split evenly: c = 3 changes p[1][1], the
    // rate of Y, and c = 8 changes a[1][0], the constant term of DEC.
    if (c < 6) p[c / 2][c % 2] += h;
    else a[(c - 6) / 2][(c - 6) % 2] += h;
    position->SetPolynomial(p[0], p[1], p[2]);
    rotation->SetPolynomial(a[0], a[1], a[2]);
    std::pair<double, double> moved = xy(sp);
    // The saved coefficients go back before the next column is tested. Otherwise the steps would
    // add up and the differences to base would mix several parameters.
    position->SetPolynomial(p0[0], p0[1], p0[2]);
    rotation->SetPolynomial(a0[0], a0[1], a0[2]);
    // The tolerance is relative for large columns and absolute for those below 1, where a relative
    // limit would be too tight for a difference quotient.
    double scale = std::max(1.0, std::fabs(image(0, c)));
    EXPECT_NEAR(image(0, c), w * (moved.first - base.first) / h, 1e-4 * scale);
    EXPECT_NEAR(image(1, c), w * (moved.second - base.second) / h,
                1e-4 * std::max(1.0, std::fabs(image(1, c))));
  }
  // Latitude and longitude per radian, radius per kilometer.
  for (int j = 0; j < 3; j++) {
    SCOPED_TRACE(j);
    // The steps are 1e-7 radians, about 0.34 m on the ground at Mars size, and 1e-3 kilometers,
    // which is 1 m.
    double h = j < 2 ? 1e-7 : 1e-3;
    double lat = sp.GetLatitude().GetAngle(Angle::Radians);
    double lon = sp.GetLongitude().GetAngle(Angle::Radians);
    double rad = sp.GetLocalRadius().GetKilometers();
    if (j == 0) lat += h;
    if (j == 1) lon += h;
    if (j == 2) rad += h;
    SurfacePoint moved(Latitude(lat, Angle::Radians), Longitude(lon, Angle::Radians),
                       Distance(rad, Distance::Kilometers));
    std::pair<double, double> m = xy(moved);
    // The result is not needed. The call puts the camera back on the unmoved point before the next
    // column is tested.
    xy(sp);
    EXPECT_NEAR(ground(0, j), w * (m.first - base.first) / h,
                1e-4 * std::max(1.0, std::fabs(ground(0, j))));
    EXPECT_NEAR(ground(1, j), w * (m.second - base.second) / h,
                1e-4 * std::max(1.0, std::fabs(ground(1, j))));
  }

  // A point on the far side of the target cannot be mapped.
  ControlPoint far("FAR");
  // The opposite latitude and a longitude 180 degrees further give the antipode of the point,
  // which the camera cannot see. The measure stays the same, so the failure comes from the ground
  // point alone.
  SurfacePoint other(Latitude(-sp.GetLatitude().GetAngle(Angle::Degrees), Angle::Degrees),
                     Longitude(sp.GetLongitude().GetAngle(Angle::Degrees) + 180.0, Angle::Degrees),
                     Distance(3396.19, Distance::Kilometers));
  far.SetAdjustedSurfacePoint(other);
  expectError([&] { b.ComputePartials_DC(image, ground, rhs, *measure, far); },
              iException::UserError,
              "Unable to map apriori surface point for measure " + block.serials[0] +
                  " on point FAR into focal plane");
}

TEST(BundlePartials, PointColumnsFollowEveryMoveOfThePoint) {
  // The point columns of the measures of one point are made once for its
  // coordinates: after another point, and after the point moves, each call
  // must give what a new adjustment gives for the same measure and point.
  TempDir dir;
  BundleBlock block(dir);
  ControlNet net;
  block.fillNetwork(net);
  SerialNumberList list(block.list), held(true);
  // Returns the six point columns followed by the two right-hand side values. The vectors are
  // later compared for exact equality, so reused columns must match newly computed ones to the
  // last bit.
  auto columns = [&](BundleAdjust &b, ControlPoint &point) {
    ublas::matrix<double> image(2, b.NumberImagePartials()), ground(2, 3);
    ublas::vector<double> rhs(2);
    EXPECT_TRUE(b.ComputePartials_DC(image, ground, rhs, *point.GetMeasure(0), point));
    std::vector<double> values(ground.data().begin(), ground.data().end());
    values.push_back(rhs(0));
    values.push_back(rhs(1));
    return values;
  };
  auto adjustment = [&] {
    testing::internal::CaptureStdout();
    std::unique_ptr<BundleAdjust> b(new BundleAdjust(net, list, held, false));
    testing::internal::GetCapturedStdout();
    BundleAdjustTester::setupPolynomials(*b);
    return b;
  };
  std::unique_ptr<BundleAdjust> inUse = adjustment();
  net.ComputeApriori();
  ControlPoint *first = net.GetPoint(0), *second = net.GetPoint(1);
  // Moves add up over the steps, since each starts from the current coordinates. The reference p
  // is read completely while the new point is built, before that point replaces it.
  auto moveFirst = [&](double dLat, double dLon, double dRadius) {
    SurfacePoint const &p = first->GetAdjustedSurfacePoint();
    first->SetAdjustedSurfacePoint(SurfacePoint(
        Latitude(p.GetLatitude().GetAngle(Angle::Radians) + dLat, Angle::Radians),
        Longitude(p.GetLongitude().GetAngle(Angle::Radians) + dLon, Angle::Radians),
        Distance(p.GetLocalRadius().GetKilometers() + dRadius, Distance::Kilometers)));
  };
  // The first three steps change between two points, so columns kept for one point must not be
  // used for the other. The last three change one coordinate each: a comparison that overlooked
  // latitude, longitude or radius would return old columns in that step.
  std::vector<std::pair<std::string, std::function<void()>>> steps = {
    {"first point", [] {}},
    {"second point", [] {}},
    {"first point again", [] {}},
    {"latitude moved", [&] { moveFirst(1e-6, 0.0, 0.0); }},
    {"longitude moved", [&] { moveFirst(0.0, 1e-6, 0.0); }},
    {"radius moved", [&] { moveFirst(0.0, 0.0, 0.01); }},
  };
  for (std::size_t s = 0; s < steps.size(); s++) {
    SCOPED_TRACE(steps[s].first);
    steps[s].second();
    ControlPoint &point = (s == 1) ? *second : *first;
    // The new adjustment is made after the move, so it has no columns from earlier coordinates. It
    // serves as the reference for the adjustment that has been in use since the start.
    std::unique_ptr<BundleAdjust> fresh = adjustment();
    EXPECT_EQ(columns(*fresh, point), columns(*inUse, point));
  }
}

TEST_F(BundleBasics, PointCorrectionsWrapAtPolesAndLongitudes) {
  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  testing::internal::GetCapturedStdout();
  ControlPoint *p = net.GetPoint(0);
  double const r = 3396190.0;
  struct Case {
    double lat, lon, dLat, dLon, dRad;
    double lat2, lon2, rad2;
  } const cases[] = {
      {89.0, 10.0, 2.0, 0.0, 0.0, 89.0, 190.0, r},
      {-89.5, 10.0, -1.0, 0.0, 0.0, -89.5, 190.0, r},
      {10.0, 359.5, 0.0, 1.0, 0.0, 10.0, 0.5, r},
      {10.0, 359.0, 0.0, 1.0, 0.002, 10.0, 360.0, r + 2.0},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.lat2);
    p->SetAdjustedSurfacePoint(SurfacePoint(Latitude(c.lat, Angle::Degrees),
                                            Longitude(c.lon, Angle::Degrees),
                                            Distance(r, Distance::Meters)));
    double d = 0.017453292519943295;
    BundleAdjustTester::correct(*b, p, vec3(c.dLat * d, c.dLon * d, c.dRad));
    SurfacePoint moved = p->GetAdjustedSurfacePoint();
    EXPECT_NEAR(moved.GetLatitude().GetAngle(Angle::Degrees), c.lat2, 1e-9);
    double lon = moved.GetLongitude().GetAngle(Angle::Degrees);
    // Both sides are reduced modulo 360 because 0 and 360 name the same longitude, and the test
    // accepts either for the last case.
    EXPECT_NEAR(std::fmod(lon + 360.0, 360.0), std::fmod(c.lon2, 360.0), 1e-9);
    EXPECT_NEAR(moved.GetLocalRadius().GetMeters(), c.rad2, 1e-6);
    EXPECT_NEAR(b->PointCorrections()[0](2), c.dRad, 1e-15);
  }
}

TEST_F(BundleBasics, SplittingTheLeastSquaresSolution) {
  testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> b(make());
  testing::internal::GetCapturedStdout();
  // Without a solver, or with one that keeps no accumulated solution, nothing changes.
  b->GetSparseParameterCorrections();
  EXPECT_TRUE(b->ParameterCorrections().empty());
  BasisFunction dense("Bundle", 11, 11);
  BundleAdjustTester::setLeastSquares(*b, new LeastSquares(dense, false, 0, 0, false));
  b->GetSparseParameterCorrections();
  EXPECT_TRUE(b->ParameterCorrections().empty());
  EXPECT_TRUE(b->PointCorrections().empty());

  // Two image values, then three for each of the three valid points.
  static BasisFunction basis("Bundle", 11, 11);  // outlives the adjustment that owns the solver
  LeastSquares *solver = new LeastSquares(basis, true, 11, 11, true);
  // Each row sets a single unknown, so the system is an identity and the solution is x[i] = 0.5 *
  // i. The position of a value in the solution can thus be read from the value itself.
  for (int i = 0; i < 11; i++) {
    std::vector<double> row(11, 0.0);
    row[i] = 1.0;
    solver->AddKnown(row, 0.5 * i, 1.0);
  }
  testing::internal::CaptureStdout();
  int solved = solver->Solve(LeastSquares::SPARSE);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(solved, 0);
  BundleAdjustTester::setLeastSquares(*b, solver);
  b->GetSparseParameterCorrections();
  ASSERT_EQ(b->ParameterCorrections().size(), 11u);
  // Of 11 values, 3 * 3 belong to the points and the first two to the images. Image value 1 is
  // 0.5, point 0 starts at index 2 with 1.0, and the last value of point 2 is index 2 + 2 * 3 + 2
  // = 10, which is 5.0.
  ASSERT_EQ(b->ImageCorrections().size(), 2u);
  EXPECT_NEAR(b->ImageCorrections()(1), 0.5, 1e-12);
  ASSERT_EQ(b->PointCorrections().size(), 3u);
  EXPECT_NEAR(b->PointCorrections()[0](0), 1.0, 1e-12);
  EXPECT_NEAR(b->PointCorrections()[2](2), 5.0, 1e-12);
}

TEST_F(BundleBasics, ColumnWeightsOfTheLeastSquaresMethod) {
  SerialNumberList heldOne(makeList(dir, {files[1]}, "held.lis"));
  testing::internal::CaptureStdout();
  BundleAdjust b(net, *list, heldOne, false);
  testing::internal::GetCapturedStdout();
  b.SetSolutionMethod("OLDSPARSE");
  b.SetGlobalCameraAnglesAprioriSigma(2.0);
  b.ComputeNumberPartials();
  // The number of columns must be set before the weights, one of which belongs to each column: 3
  // images * 3 angles + 3 points * 3 = 18.
  BundleAdjustTester::setBasisColumns(b, b.BasisColumns());
  ASSERT_TRUE(b.SetParameterWeights());

  std::vector<double> const &w = b.ParameterWeights();
  ASSERT_EQ(w.size(), 18u);
  double a = 1.0 / std::pow(2.0 * 0.017453292519943295, 2);
  double latlon = 1.0 / std::pow(1000.0 * 0.001 / 3396.19, 2);
  // The second image is held, so its three angles get 1e50 in place of the weight for 2 degrees.
  // Images come before points, each in the order of its columns.
  std::vector<double> expected = {a, a, a, 1e50, 1e50, 1e50, a, a, a,
                                  latlon, latlon, 1e50,   // P1: global sigmas, radius held
                                  latlon, latlon, 1e50,   // P2
                                  1e50, 1e50, 1e50};      // P3 Fixed
  for (std::size_t i = 0; i < expected.size(); i++) {
    EXPECT_NEAR(w[i], expected[i], 1e-9 * expected[i]) << i;
  }
  // Two free images with three weighted parameters, the held one with three.
  EXPECT_EQ(b.NumberConstrainedImageParameters(), 9);
  EXPECT_EQ(b.NumberConstrainedPointParameters(), 9);
  // This list follows the points of the network, the ignored P4 included, so it has four entries
  // while the weights cover three points. The Fixed point P3 keeps sigmas of 0.
  ASSERT_EQ(b.PointAprioriSigmas().size(), 4u);
  EXPECT_EQ(b.PointAprioriSigmas()[0](0), 1000.0);
  EXPECT_EQ(b.PointAprioriSigmas()[2](0), 0.0);

  // Solving radii with a global radius sigma of 100 m weighs them (1000 / 100)².
  b.SetSolveRadii(true);
  b.SetGlobalRadiiAprioriSigma(100.0);
  // No new column count is needed here because OLDSPARSE gives a point three columns with or
  // without radii. Column 11 is the radius of P1, which loses its hold, and column 17 is that of
  // the Fixed P3, which stays at 1e50.
  b.SetParameterWeights();
  EXPECT_NEAR(b.ParameterWeights()[11], 100.0, 1e-9);
  EXPECT_EQ(b.ParameterWeights()[17], 1e50);
}
