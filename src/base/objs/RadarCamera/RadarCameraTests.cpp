/*
 * Checks the radar camera and its pulse, ground-range, slant-range, ground and sky maps against
 * numbers worked by hand, Python calculations of the same geometry and central differences. The
 * fixture holds a synthetic cube; a test may alter its scene, then open() writes it to disk and
 * builds a TestRadarCamera on its label. Tests set the camera's time before using most maps,
 * because the spacecraft state and the range coefficients depend on it. The partial derivatives
 * also rely on what the last GetXY stored, so the order of calls matters there.
 */
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CameraFixture.h"
#include "Displacement.h"
#include "Distance.h"
#include "iException.h"
#include "iString.h"
#include "iTime.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "RadarCamera.h"
#include "RadarGroundMap.h"
#include "RadarGroundRangeMap.h"
#include "RadarPulseMap.h"
#include "RadarSkyMap.h"
#include "RadarSlantRangeMap.h"
#include "SpicePosition.h"
#include "SurfacePoint.h"

using namespace Orva;

namespace {
  double const groundResolution = 75.0;   // m per sample
  double const wavelength = 1.26e-4;      // km
  // With this weight x in focal-plane units equals the slant range in kilometres: 420 km is 420000
  // m, and 420000 / 1000 = 420.
  double const rangeWeight = 1000.0;      // m per unit of x
  // A y of 0.5 therefore stands for a Doppler shift of 1 Hz.
  double const dopplerWeight = 2.0;       // Hz per unit of y

  // Reads label text from memory, so a test can state a keyword inline instead of writing a file.
  Pvl parse(std::string const &text) {
    std::istringstream in(text);
    Pvl pvl;
    in >> pvl;
    return pvl;
  }

  //! How the test radar camera is built.
  struct RadarSetup {
    Radar::LookDirection look = Radar::Right;
    double cacheStart = 1001.0, cacheEnd = 1009.0;
    bool weights = true;
    // A time followed by the four coefficients of a cubic from ground range to slant range, in
    // metres. At sample 16 the ground range is 75 * 15 = 1125 m, so the slant range is 420000 +
    // 0.5 * 1125 = 420562.5 m. An empty string leaves the map without a set.
    std::string coefficients = "((\"2000-01-01T12:16:43.816\", 420000.0, 0.5, 0.0, 0.0))";
  };

  /**
   * A radar camera over the test scene's sphere, which does not spin: 16
   * samples of 75 m ground range, 20 lines of 0.25 s from et 1002.
   */
  class TestRadarCamera : public RadarCamera {
    public:
      // Builds the maps in the order they depend on each other. The ground map comes after
      // CreateCache because its constructor works out the time tolerance from the cache's start
      // and end, and throws when that is not positive. The weights go to the slant-range map and
      // the ground map separately, since each keeps its own pair and refuses to map without it.
      TestRadarCamera(Pvl &label, RadarSetup const &setup) : RadarCamera(label) {
        SetFocalLength();
        SetPixelPitch();
        PvlGroup &inst = label.FindGroup("Instrument", Pvl::Traverse);
        double start = iTime(std::string(inst["StartTime"][0])).Et();
        pulse = new RadarPulseMap(this, start, 0.25);
        RadarGroundRangeMap *focal = new RadarGroundRangeMap(this, NaifIkCode());
        focal->SetDetectorOrigin(0.0, 0.0);
        slant = new RadarSlantRangeMap(this, groundResolution);
        if (setup.weights) slant->SetWeightFactors(rangeWeight, dopplerWeight);
        if (!setup.coefficients.empty()) {
          Pvl keyword = parse("RangeCoefficientSet = " + setup.coefficients);
          slant->SetCoefficients(keyword.FindKeyword("RangeCoefficientSet"));
        }
        sky = new RadarSkyMap(this);
        CreateCache(iTime(setup.cacheStart), iTime(setup.cacheEnd), 9, 0.0);
        ground = new RadarGroundMap(this, setup.look, wavelength);
        if (setup.weights) ground->SetWeightFactors(rangeWeight, dopplerWeight);
      }

      int CkFrameId() const override { return NaifIkCode(); }
      int CkReferenceId() const override { return 1; }
      int SpkReferenceId() const override { return 1; }

      // Pointers of the maps' own types, set in the constructor, so that tests can reach radar
      // calls such as ComputeA and TimeTolerance directly.
      RadarPulseMap *pulse;
      RadarSlantRangeMap *slant;
      RadarSkyMap *sky;
      RadarGroundMap *ground;
  };

  class Radars : public ::testing::Test {
    protected:
      Radars() {
        cube = OrvaTest::lineScanCube();
        // Without spin the body-fixed axes keep one orientation through the pass. A test that
        // needs spin sets the rate again before it calls open.
        cube.scene.spinRate = 0.0;
        // The ground-range transform of 75 m per sample, as setTransform writes it.
        for (int i = 0; i < 3; i++) {
          // Sample 1 gives -75 + 75 * 1 = 0 m and sample 16 gives 1125 m; the inverse returns 1 +
          // 1125 / 75 = 16.
          cube.transx[i] = i == 0 ? -groundResolution : (i == 1 ? groundResolution : 0.0);
          cube.transy[i] = 0.0;
          cube.itranss[i] = i == 0 ? 1.0 : (i == 1 ? 1.0 / groundResolution : 0.0);
          cube.itransl[i] = 0.0;
        }
      }

      // Writes the present state of the cube under a new numbered name, so several cameras can be
      // open at once and later changes to the scene affect only cameras opened afterwards.
      std::unique_ptr<TestRadarCamera> open(RadarSetup const &setup = RadarSetup()) {
        std::string path = dir.file("radar" + iString(count++) + ".cub");
        OrvaTest::writeCameraCube(path, cube);
        labels.emplace_back(new Pvl(path));
        return std::unique_ptr<TestRadarCamera>(new TestRadarCamera(*labels.back(), setup));
      }

      // Runs Python code after the scene's definitions and collects the numbers it prints. Reading
      // stops at the first text that is not a number, so callers check the count or use at(),
      // which throws when too little came back.
      std::vector<double> peer(std::string const &body) {
        std::istringstream out(OrvaTest::python(OrvaTest::pythonScene(cube.scene) + body));
        std::vector<double> values;
        double v;
        while (out >> v) values.push_back(v);
        return values;
      }

      OrvaTest::CameraCube cube;
      OrvaTest::TempDir dir;
      // Keeps the labels alive for the whole test, because cameras are built on references to
      // them. Holding them by pointer means that growth of the vector does not move a label
      // already in use.
      std::vector<std::unique_ptr<Pvl> > labels;
      int count = 0;
  };

  // Takes body-fixed kilometres, the form in which the tests read Coordinate.
  SurfacePoint pointAt(double const X[3]) {
    return SurfacePoint(Displacement(X[0], Displacement::Kilometers),
                        Displacement(X[1], Displacement::Kilometers),
                        Displacement(X[2], Displacement::Kilometers));
  }
}

TEST_F(Radars, TheCameraIsOfTypeThreeAndItsSkyMapRefusesEverything) {
  std::unique_ptr<TestRadarCamera> camera = open();
  EXPECT_EQ(camera->GetCameraType(), 3);
  EXPECT_EQ(camera->SkyMap(), camera->sky);
  EXPECT_EQ(camera->GroundMap(), camera->ground);
  EXPECT_FALSE(camera->sky->SetFocalPlane(1.0, 2.0, 3.0));
  EXPECT_FALSE(camera->sky->SetSky(10.0, 20.0));
  // The refused SetFocalPlane call left no trace of its x of 1.0.
  EXPECT_DOUBLE_EQ(camera->sky->FocalPlaneX(), 0.0);
  EXPECT_FALSE(camera->SetRightAscensionDeclination(10.0, 20.0));
  // 8 s of cache over 20 lines, divided by 20 again, is 0.02 s.
  EXPECT_DOUBLE_EQ(camera->ground->TimeTolerance(), 8.0 / 20 / 20);
}

TEST_F(Radars, ThePulseMapTiesLinesToTimes) {
  std::unique_ptr<TestRadarCamera> camera = open();
  RadarPulseMap *pulse = camera->pulse;
  EXPECT_DOUBLE_EQ(pulse->LineRate(), 0.25);
  for (double line : {1.0, 0.5, 7.25, 20.5}) {
    ASSERT_TRUE(pulse->SetParent(3.0, line));
    EXPECT_NEAR(camera->Time().Et(), 1002.0 + (line - 1.0) * 0.25, 1e-6);  // UTC text
    EXPECT_DOUBLE_EQ(pulse->DetectorLine(), 0.0);
    EXPECT_DOUBLE_EQ(pulse->DetectorSample(), 3.0);
  }
  // The way back takes the line from the camera's time, not from the detector: (1004.5 - 1002) /
  // 0.25 + 1 = 11.
  camera->SetTime(iTime(1004.5));
  ASSERT_TRUE(pulse->SetDetector(6.0, 0.0));
  EXPECT_NEAR(pulse->ParentLine(), 11.0, 1e-6);
  EXPECT_DOUBLE_EQ(pulse->ParentSample(), 6.0);
}

TEST(RadarGroundRangeMap, SetTransformWritesTheFourTransformsIntoThePool) {
  // With 2 m per sample the forward transform is -2 + 2 * sample, which puts sample 1 at zero, and
  // the inverse is 1 + 0.5 * x. The kernel pool is shared by the whole process, so these keywords
  // outlive the test.
  RadarGroundRangeMap::setTransform(-999777, 2.0, 100, Radar::Left);
  struct Case {
    std::string name;
    double values[3];
  } const cases[] = {{"INS-999777_TRANSX", {-2.0, 2.0, 0.0}},
                     {"INS-999777_TRANSY", {0.0, 0.0, 0.0}},
                     {"INS-999777_ITRANSS", {1.0, 0.5, 0.0}},
                     {"INS-999777_ITRANSL", {0.0, 0.0, 0.0}}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    SpiceInt n = 0;
    SpiceBoolean found = SPICEFALSE;
    // Starts from a value that none of the cases expects, so an element gdpool_c did not fill
    // would show up.
    double values[3] = {9.0, 9.0, 9.0};
    gdpool_c(c.name.c_str(), 0, 3, &n, values, &found);
    ASSERT_TRUE(found);
    ASSERT_EQ(n, 3);
    for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(values[i], c.values[i]);
  }
}

TEST_F(Radars, SlantRangeCoefficientsAreInterpolatedInTime) {
  RadarSetup setup;
  // et 1002 and 1006 as UTC: two sets, then a third appended by a second call.
  std::string t1 = OrvaTest::utcOf(1002.0), t2 = OrvaTest::utcOf(1006.0);
  setup.coefficients = "((\"" + t1 + "\", 1.0, 2.0, 3.0, 4.0), (\"" + t2 +
                       "\", 3.0, 6.0, 7.0, 8.0))";
  std::unique_ptr<TestRadarCamera> camera = open(setup);
  RadarSlantRangeMap *slant = camera->slant;
  // Between the two sets each coefficient is linear in time: at 1005, three quarters of the way,
  // the first is 1 + 0.75 * (3 - 1) = 2.5. Before the first set and after the last one the nearest
  // set holds unchanged.
  struct Case {
    double et;
    double a[4];
  } const cases[] = {{1001.5, {1, 2, 3, 4}}, {1002.0, {1, 2, 3, 4}}, {1004.0, {2, 4, 5, 6}},
                     {1005.0, {2.5, 5, 6, 7}}, {1006.0, {3, 6, 7, 8}}, {1008.0, {3, 6, 7, 8}}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.et);
    camera->SetTime(iTime(c.et));
    // Called after each change of time, so that the coefficients read next belong to that time.
    slant->ComputeA();
    for (int k = 0; k < 4; k++) EXPECT_NEAR(slant->Coefficient(k), c.a[k], 1e-6);
  }

  // The forward direction: the focal length becomes the slant range.
  camera->SetTime(iTime(1002.0));
  ASSERT_TRUE(slant->SetFocalPlane(10.0, 5.0));
  // By hand this is 1 + 20 + 300 + 4000 = 4321 m. The exact comparisons below use the map's own
  // coefficients instead, since the set times passed through UTC text and may shift them slightly.
  double rho = 1 + 2 * 10.0 + 3 * 100.0 + 4 * 1000.0;
  double a[4] = {slant->Coefficient(0), slant->Coefficient(1), slant->Coefficient(2),
                 slant->Coefficient(3)};
  EXPECT_NEAR(rho, 4321.0, 1e-3);
  rho = a[0] + a[1] * 10.0 + a[2] * 100.0 + a[3] * 1000.0;
  EXPECT_DOUBLE_EQ(camera->FocalLength(), rho);
  EXPECT_DOUBLE_EQ(slant->UndistortedFocalPlaneX(), rho / rangeWeight);
  EXPECT_DOUBLE_EQ(slant->UndistortedFocalPlaneY(), 0.0);

  // An array short of a coefficient appends nothing of its keyword.
  Pvl bad = parse("Short = ((\"" + t2 + "\", 9.0, 9.0, 9.0, 9.0), (\"" + t2 + "\", 1.0, 2.0))");
  // The first array is well formed and the second has three values, so a map that appended as it
  // went would keep the first. The index in the message counts from one.
  OrvaTest::expectError([&] { slant->SetCoefficients(bad.FindKeyword("Short")); },
                        iException::UserError,
                        "The slant range coefficient set [2] of keyword [Short] has [3] values, "
                        "not a time and four coefficients");
  camera->SetTime(iTime(1008.0));
  slant->ComputeA();
  // At 1008 the latest set applies. A kept array of nines would give 9 here, not 3.
  EXPECT_DOUBLE_EQ(slant->Coefficient(0), 3.0);
}

TEST_F(Radars, TheSlantRangeInverseAgreesWithBrentsMethodOnTheSameCubic) {
  // The inverse must find the ground range whose cubic gives the wanted slant range, whether the
  // cubic rises or falls: for the decreasing case 5000 - 2 * 500 = 4000, so the answer is 500 m.
  // The last two cases have no solution: 5000 m lies beyond the search limits, and a constant 7
  // never equals 7.5.
  struct Case {
    std::string what, coefficients;
    double slant;  // m
    bool ok;
  };
  std::string t = OrvaTest::utcOf(1004.0);
  auto set = [&t](std::string const &a) { return "((\"" + t + "\", " + a + "))"; };
  std::vector<Case> const cases = {
    {"identity", set("0.0, 1.0, 0.0, 0.0"), 500.0, true},
    {"identity near the low end", set("0.0, 1.0, 0.0, 0.0"), -250.0, true},
    {"cubic", set("420000.0, 0.5, 2e-5, 1e-9"), 420400.0, true},
    {"decreasing", set("5000.0, -2.0, 0.0, 0.0"), 4000.0, true},
    {"out of reach", set("0.0, 1.0, 0.0, 0.0"), 5000.0, false},
    {"flat", set("7.0, 0.0, 0.0, 0.0"), 7.5, false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    RadarSetup setup;
    setup.coefficients = c.coefficients;
    std::unique_ptr<TestRadarCamera> camera = open(setup);
    RadarSlantRangeMap *slant = camera->slant;
    camera->SetTime(iTime(1004.0));
    slant->ComputeA();
    // The search limits reach a quarter of the image width beyond both sides: -375 m and 1425 m
    // for 16 samples of 75 m. The root of -250 m is therefore found although it lies outside the
    // image.
    EXPECT_DOUBLE_EQ(slant->MinGroundRange(), 75.0 * (-0.25 * 16 - 1));
    EXPECT_DOUBLE_EQ(slant->MaxGroundRange(), 75.0 * (1.25 * 16 - 1));
    // Puts a known 1.0 into the focal plane first, so that a failed inverse can be seen to leave
    // it alone.
    ASSERT_TRUE(slant->SetFocalPlane(1.0, 1.0));
    EXPECT_EQ(slant->SetUndistortedFocalPlane(c.slant / rangeWeight, 0.5), c.ok);
    // The inverse keeps its input multiplied by the weights, in metres and hertz, even when it
    // finds no root; 0.5 units of y become 1 Hz.
    EXPECT_DOUBLE_EQ(slant->UndistortedFocalPlaneX(), c.slant);
    EXPECT_DOUBLE_EQ(slant->UndistortedFocalPlaneY(), 0.5 * dopplerWeight);
    if (!c.ok) {
      EXPECT_DOUBLE_EQ(slant->FocalPlaneX(), 1.0);
      continue;
    }
    std::ostringstream py;
    py.precision(17);
    py << "from scipy.optimize import brentq\n"
       << "a = [" << slant->Coefficient(0) << ", " << slant->Coefficient(1) << ", "
       << slant->Coefficient(2) << ", " << slant->Coefficient(3) << "]\n"
       << "print('%.17g' % brentq(lambda g: " << c.slant
       << " - (a[0] + a[1] * g + a[2] * g * g + a[3] * g ** 3), " << slant->MinGroundRange()
       << ", " << slant->MaxGroundRange() << ", xtol=1e-12))\n";
    double root = std::stod(OrvaTest::python(py.str()));
    // The permitted error grows with the size of the root: at 500 m it is 2 * (0.00003 + 0.05),
    // about 0.1 m. Brent's method is run far tighter, so its own error does not count.
    double tol1 = 6e-8 * std::fabs(root) + 0.05;
    EXPECT_NEAR(slant->FocalPlaneX(), root, 2 * tol1);
    EXPECT_DOUBLE_EQ(slant->FocalPlaneY(), 0.0);
  }
}

TEST_F(Radars, MappingBeforeTheSettingsIsAProgrammerError) {
  RadarSetup none;
  none.coefficients = "";
  std::unique_ptr<TestRadarCamera> bare = open(none);
  OrvaTest::expectError([&] { bare->slant->SetFocalPlane(1.0, 0.0); },
                        iException::ProgrammerError,
                        "The slant range map has no coefficient set");
  OrvaTest::expectError([&] { bare->slant->ComputeA(); }, iException::ProgrammerError,
                        "The slant range map has no coefficient set");
  RadarSetup unweighted;
  unweighted.weights = false;
  std::unique_ptr<TestRadarCamera> camera = open(unweighted);
  OrvaTest::expectError([&] { camera->slant->SetUndistortedFocalPlane(1.0, 0.0); },
                        iException::ProgrammerError,
                        "The slant range map's range and Doppler weights are not set");
  OrvaTest::expectError([&] { camera->slant->SetFocalPlane(1.0, 0.0); },
                        iException::ProgrammerError,
                        "The slant range map's range and Doppler weights are not set");
  // Bringing the coefficients to the camera's time needs no weights.
  camera->SetTime(iTime(1004.0));
  // A single set holds at every time, so the default coefficients come back unchanged.
  camera->slant->ComputeA();
  EXPECT_DOUBLE_EQ(camera->slant->Coefficient(0), 420000.0);
  EXPECT_DOUBLE_EQ(camera->slant->Coefficient(1), 0.5);
  OrvaTest::expectError([&] { camera->ground->SetFocalPlane(420.0, 0.0, 0.0); },
                        iException::ProgrammerError,
                        "The radar ground map's range and Doppler weights are not set");
  // This camera has its weights, so the call passes that check and fails on the next one: no GetXY
  // has stored a body state yet.
  std::unique_ptr<TestRadarCamera> weighted = open();
  double dx, dy;
  OrvaTest::expectError([&] { weighted->ground->GetdXYdPoint({1.0, 0.0, 0.0}, &dx, &dy); },
                        iException::ProgrammerError,
                        "The radar partials need a point given to GetXY first");
  // NaN marks a weight that was not set, and the ground map's check looks for exactly that.
  EXPECT_TRUE(std::isnan(camera->ground->RangeWeight()));
  EXPECT_TRUE(std::isnan(camera->ground->DopplerWeight()));
}

TEST_F(Radars, ACacheWithoutExtentIsACameraError) {
  RadarSetup flat;
  // Equal ends give a tolerance of 0 / 20 / 20 = 0. The ground map's constructor throws before the
  // base map is built, so open never returns a camera.
  flat.cacheStart = flat.cacheEnd = 1004.0;
  std::string errors = OrvaTest::errorsOf([&] { open(flat); });
  EXPECT_NE(errors.find("**CAMERA ERROR** The radar time tolerance [0.0] from a SPICE cache of [0.0] seconds over [20] "
                      "lines is not a positive number"), std::string::npos) << errors;
}

TEST_F(Radars, TheSlantRangeCircleMeetsTheSphereOnTheLookedAtSide) {
  // A spinning body's table holds no rates: the body-fixed velocity still
  // carries the spin (the peer differentiates the body rotation).
  double const spin = 7.088e-5;  // rad/s
  struct Case {
    Radar::LookDirection look;
    double et, slant;  // s, km
    bool ok;
    double spinRate;
  } const cases[] = {{Radar::Right, 1004.0, 420.0, true, 0.0}, {Radar::Left, 1004.0, 420.0, true, 0.0},
                     {Radar::Right, 1006.5, 405.0, true, 0.0}, {Radar::Left, 1003.0, 550.0, true, 0.0},
                     {Radar::Right, 1004.0, 399.0, false, 0.0},
                     {Radar::Right, 1004.0, 420.0, true, spin}, {Radar::Left, 1006.5, 420.0, true, spin},
                     {Radar::Left, 1003.0, 550.0, true, -spin}};
  for (Case const &c : cases) {
    SCOPED_TRACE(iString(c.et) + " " + iString(c.slant) + " " + iString(int(c.look)) + " " +
                 iString(c.spinRate));
    RadarSetup setup;
    setup.look = c.look;
    // Set before open, because both the written cube and the Python scene take the spin from here.
    cube.scene.spinRate = c.spinRate;
    std::unique_ptr<TestRadarCamera> camera = open(setup);
    camera->SetTime(iTime(c.et));
    std::ostringstream py;
    py.precision(17);
    // Solves the same circle independently. The point is sought in the plane through the
    // spacecraft perpendicular to the body-fixed velocity, which is the plane of zero Doppler.
    // There u and w are unit axes, and pB has no part along w, so the sphere's equation gives
    // alpha directly and beta follows from the slant range. The sign of beta picks the side.
    // Clamping b2 at zero keeps the script printing when the range falls short.
    py << "p, v = spacecraft(" << c.et << ")\n"
       << "B = body(" << c.et << ")\n"
       << "dB = (body(" << c.et << " + 0.01) - body(" << c.et << " - 0.01)) / 0.02\n"
       << "pB, vB = B @ p, B @ v + dB @ p\n"
       << "vh = vB / np.linalg.norm(vB)\n"
       << "u = pB - (pB @ vh) * vh; u /= np.linalg.norm(u)\n"
       << "w = np.cross(vh, u)\n"
       << "R, s, g = radii[0], " << c.slant << ", np.linalg.norm(pB)\n"
       << "alpha = (R * R - s * s - g * g) / (2 * (pB @ u))\n"
       << "b2 = s * s - alpha * alpha\n"
       << "beta = np.sqrt(max(b2, 0)) * (" << (c.look == Radar::Left ? -1 : 1) << ")\n"
       << "P = pB + alpha * u + beta * w\n"
       << "print(1 if b2 >= 0 else 0, np.degrees(np.arcsin(P[2] / R)),"
       << " np.degrees(np.arctan2(P[1], P[0])) % 360, (P - pB) @ np.cross(vB, pB))\n";
    std::vector<double> expect = peer(py.str());
    // The values are a flag for reaching the sphere, latitude and longitude in degrees, and a
    // number whose sign tells the side of the track.
    ASSERT_EQ(expect.size(), 4u);
    // A slant range of 399 km is too short to touch the sphere, which makes beta squared negative
    // and the call return false.
    EXPECT_EQ(camera->ground->SetFocalPlane(c.slant * 1000.0 / rangeWeight, 0.0, 0.0), c.ok);
    EXPECT_EQ(expect[0] == 1.0, c.ok);
    if (!c.ok) continue;
    EXPECT_NEAR(camera->UniversalLatitude(), expect[1], 1e-7);
    EXPECT_NEAR(camera->UniversalLongitude(), expect[2], 1e-7);
    // Right of the track: along the velocity times position's cross product.
    EXPECT_EQ(expect[3] > 0.0, c.look == Radar::Right);
  }
}

TEST_F(Radars, TheZeroDopplerSearchFindsTheTimeOfClosestApproach) {
  for (Radar::LookDirection look : {Radar::Right, Radar::Left}) {
    SCOPED_TRACE(int(look));
    RadarSetup setup;
    setup.look = look;
    std::unique_ptr<TestRadarCamera> camera = open(setup);
    // Points at slant ranges of 420 km from et 1003 and 1005.5 on the looked-at side.
    for (double et : {1003.0, 1005.5}) {
      camera->SetTime(iTime(et));
      ASSERT_TRUE(camera->ground->SetFocalPlane(420.0, 0.0, 0.0));
      double X[3];
      camera->Coordinate(X);
      SurfacePoint point = pointAt(X);

      std::ostringstream py;
      py.precision(17);
      // Projects the point onto the orbital plane and turns its angle along the orbit into a time
      // through the orbital rate. The body's orientation at time 0 serves for the whole pass
      // because this scene does not spin.
      py << "X = np.array([" << X[0] << ", " << X[1] << ", " << X[2] << "])\n"
         << "XJ = body(0).T @ X\n"
         << "i = " << cube.scene.inclination << "\n"
         << "theta = np.arctan2(XJ @ [0, np.cos(i), np.sin(i)], XJ[0])\n"
         << "print(theta / (2 * np.pi / " << cube.scene.orbitPeriod << "))\n";
      double zeroDoppler = peer(py.str()).at(0);
      // The search starts from the two ends of the cache whatever the camera's time was, and
      // leaves the camera at the time it settled on.
      ASSERT_TRUE(camera->ground->SetGround(point));
      EXPECT_NEAR(camera->Time().Et(), zeroDoppler, camera->ground->TimeTolerance());
      EXPECT_NEAR(zeroDoppler, et, 1e-3);
      // Close to zero Doppler the range changes only to second order with time, so an error within
      // the time tolerance hardly moves it.
      EXPECT_NEAR(camera->ground->SlantRange(), 420.0, 1e-3);
      EXPECT_DOUBLE_EQ(camera->FocalLength(), camera->ground->SlantRange() * 1000.0);
      EXPECT_DOUBLE_EQ(camera->ground->FocalPlaneX(),
                       camera->ground->SlantRange() * 1000.0 / rangeWeight);
      EXPECT_DOUBLE_EQ(camera->ground->FocalPlaneY(), 0.0);

      double x, y;
      ASSERT_TRUE(camera->ground->GetXY(point, &x, &y));
      EXPECT_NEAR(x, camera->ground->FocalPlaneX(), 1e-9);
      // The search stops within a time tolerance, so a small Doppler shift remains; 0.5 units are
      // 1 Hz at this weight.
      EXPECT_NEAR(y, 0.0, 0.5);
    }

    // The mirror point on the other side of the track is refused.
    camera->SetTime(iTime(1004.0));
    RadarSetup other;
    other.look = look == Radar::Right ? Radar::Left : Radar::Right;
    // Looks to the other side of the same track. Its point has a zero-Doppler time inside the
    // cache, so the search itself succeeds and the side test is what refuses it.
    std::unique_ptr<TestRadarCamera> mirror = open(other);
    mirror->SetTime(iTime(1004.0));
    ASSERT_TRUE(mirror->ground->SetFocalPlane(420.0, 0.0, 0.0));
    double X[3];
    mirror->Coordinate(X);
    EXPECT_FALSE(camera->ground->SetGround(pointAt(X)));

    // A point ahead of the whole cache has one Doppler sign at both ends.
    mirror->SetTime(iTime(1009.5));
    ASSERT_TRUE(mirror->ground->SetFocalPlane(420.0, 0.0, 0.0));
    mirror->Coordinate(X);
    camera->SetTime(iTime(1004.0));
    EXPECT_FALSE(camera->ground->SetGround(pointAt(X)));
  }
}

TEST_F(Radars, ImagePositionsGoToTheGroundAndBack) {
  std::unique_ptr<TestRadarCamera> camera = open();
  for (double line : {2.0, 10.5, 19.0}) {
    for (double sample : {1.0, 8.25, 16.0}) {
      SCOPED_TRACE(iString(sample) + " " + iString(line));
      ASSERT_TRUE(camera->SetImage(sample, line));
      double lat = camera->UniversalLatitude(), lon = camera->UniversalLongitude();
      ASSERT_TRUE(camera->SetUniversalGround(lat, lon));
      EXPECT_NEAR(camera->Sample(), sample, 0.01);
      // The time tolerance of 0.02 s over 0.25 s per line makes 0.08 lines.
      EXPECT_NEAR(camera->Line(), line, 0.08);
    }
  }
}

TEST_F(Radars, PositionPartialsAgreeWithCentralDifferencesOfTheCoefficients) {
  std::unique_ptr<TestRadarCamera> camera = open();
  camera->SetTime(iTime(1004.0));
  ASSERT_TRUE(camera->ground->SetFocalPlane(420.0, 0.0, 0.0));
  double X[3];
  camera->Coordinate(X);
  SurfacePoint point = pointAt(X);

  // The spacecraft position as quadratics in scaled time, evaluated off zero Doppler.
  SpicePosition &position = camera->SpacecraftPosition();
  // Degree 2 gives three coefficients for each axis, which the size check below confirms before
  // the loops index them.
  position.SetPolynomialDegree(2);
  position.SetPolynomial();
  camera->SetTime(iTime(1003.7));
  std::vector<double> coefficients[3];
  position.GetPolynomial(coefficients[0], coefficients[1], coefficients[2]);
  ASSERT_EQ(3u, coefficients[0].size());

  // Changes one coefficient, installs the whole set and maps the point again. It starts from the
  // saved coefficients each time, so changes do not add up.
  auto xyWith = [&](int axis, int index, double change, double *x, double *y) {
    std::vector<double> changed[3] = {coefficients[0], coefficients[1], coefficients[2]};
    changed[axis][index] += change;
    position.SetPolynomial(changed[0], changed[1], changed[2]);
    ASSERT_TRUE(camera->ground->GetXY(point, x, y));
  };
  double const h = 1e-4;  // km
  for (int axis = 0; axis < 3; axis++) {
    for (int index = 0; index < 3; index++) {
      SCOPED_TRACE("axis " + iString(axis) + " coefficient " + iString(index));
      double xp, yp, xm, ym, x, y, dx, dy;
      xyWith(axis, index, h, &xp, &yp);
      xyWith(axis, index, -h, &xm, &ym);
      // The unchanged coefficients must come last: the partials use the look vector, range and
      // Doppler stored by the latest GetXY, which would otherwise belong to the shifted position.
      xyWith(axis, index, 0.0, &x, &y);
      ASSERT_TRUE(camera->ground->GetdXYdPosition(
          static_cast<SpicePosition::PartialType>(axis), index, &dx, &dy));
      double fx = (xp - xm) / (2 * h), fy = (yp - ym) / (2 * h);
      EXPECT_NEAR(dx, fx, 1e-6 * std::fabs(fx) + 1e-9);
      EXPECT_NEAR(dy, fy, 1e-5 * std::fabs(fy) + 1e-6);
    }
  }
  // A coefficient of the time terms moves the Doppler through the velocity.
  double dx, dy;
  // Restores the original coefficients and the stored point; the values it writes to dx and dy are
  // overwritten by the next call.
  xyWith(0, 0, 0.0, &dx, &dy);
  ASSERT_TRUE(camera->ground->GetdXYdPosition(SpicePosition::WithRespectToX, 1, &dx, &dy));
  EXPECT_NE(0.0, dy);
}

TEST_F(Radars, PartialsAgreeWithCentralDifferencesOfGetXY) {
  std::unique_ptr<TestRadarCamera> camera = open();
  camera->SetTime(iTime(1004.0));
  ASSERT_TRUE(camera->ground->SetFocalPlane(420.0, 0.0, 0.0));
  double X[3];
  camera->Coordinate(X);
  camera->SetTime(iTime(1003.7));   // off zero Doppler, so the Doppler partial is not trivial

  // Three axes and one slanted direction that is not of unit length, since the partials scale with
  // d as given and do not normalise it.
  std::vector<std::vector<double> > const directions = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                                        {0.3, -0.5, 0.8}};
  double const h = 1e-3;  // km
  for (std::vector<double> const &d : directions) {
    SCOPED_TRACE(iString(d[0]) + " " + iString(d[1]) + " " + iString(d[2]));
    double plus[3], minus[3];
    for (int i = 0; i < 3; i++) {
      plus[i] = X[i] + h * d[i];
      minus[i] = X[i] - h * d[i];
    }
    double xp, yp, xm, ym, x, y, dx, dy;
    camera->ground->GetXY(pointAt(plus), &xp, &yp);
    camera->ground->GetXY(pointAt(minus), &xm, &ym);
    // Repeated at the unshifted point after the two shifted ones, because GetdXYdPoint works from
    // the last point given to GetXY.
    ASSERT_TRUE(camera->ground->GetXY(pointAt(X), &x, &y));
    ASSERT_TRUE(camera->ground->GetdXYdPoint(d, &dx, &dy));
    // Each tolerance has a part relative to the partial and a small fixed part, which still allows
    // for rounding when the partial is near zero.
    EXPECT_NEAR(dx, (xp - xm) / (2 * h), 1e-6 * std::fabs(dx) + 1e-9);
    EXPECT_NEAR(dy, (yp - ym) / (2 * h), 1e-5 * std::fabs(dy) + 1e-6);
  }
}
