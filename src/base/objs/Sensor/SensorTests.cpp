/*
 * Writes small synthetic SPICE cubes and elevation models into a temporary directory, builds
 * sensors from their labels and compares the reported geometry with independently computed
 * numbers. The usual path is a scene cube, its label as a Pvl, a sensor on that label, SetTime,
 * then a look direction or ground point, and only then the readers. The fixture owns the directory
 * and the counter that names the scene cubes; SensorProbe opens up protected fields and fixes the
 * resolution, which steers whether an elevation model is solved by iteration or by marching.
 * Lengths are compared in kilometers unless a call asks for meters, and angles in degrees.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Angle.h"
#include "Cube.h"
#include "CubeManager.h"
#include "DemFixture.h"
#include "Displacement.h"
#include "Distance.h"
#include "iException.h"
#include "iString.h"
#include "iTime.h"
#include "Latitude.h"
#include "LineManager.h"
#include "NaifToolkit.h"
#include "Longitude.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Sensor.h"
#include "SpecialPixel.h"
#include "SpiceFixture.h"
#include "SurfacePoint.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

using namespace Orva;
using OrvaTest::DemOptions;

// Expected values come from SensorExpected.py and SensorDemExpected.py
// (numpy, scipy and PROJ) on the scene of OrvaTest::SpiceScene at one of its
// table times.

namespace {
  // Ephemeris time in seconds. The expected positions, angles and sky coordinates hold for this
  // time only, so changing it invalidates the tables below.
  const double Et = 1005.0;

  //! The hill of the hill DEM, meters: the formula of SensorDemExpected.py.
  double hill(double lat, double lon) {
    // The peak is 3430000 at latitude 23, longitude 10. Three degrees from it the exponent is -1,
    // which leaves about 14715 of the 40000 meters.
    double dlat = lat - 23.0;
    // The cosine of the centre's latitude shrinks longitude steps to ground distance, which makes
    // the hill round. Longitude is not wrapped: 359.8 gives a dlon of about 322, and the
    // exponential vanishes, which suits a hill this far from the meridian.
    double dlon = (lon - 10.0) * std::cos(23.0 * M_PI / 180.0);
    return 3390000.0 + 40000.0 * std::exp(-(dlat * dlat + dlon * dlon) / 9.0);
  }

  //! Exposes the fields Camera reads and lets a test choose the resolution.
  class SensorProbe : public Sensor {
    public:
      using Sensor::Sensor;
      // Steers the elevation-model search: at 1 the iteration can settle, at 0 it has no tolerance
      // left and a cylindrical model falls back to the march.
      double resolution = 1.0;
      // The override ignores time and position, so a test alone decides which search runs.
      double Resolution() override { return resolution; }
      using Sensor::p_onSurface;
      using Sensor::p_groundPoint;
      using Sensor::p_elevationCube;
      using Sensor::p_useElevationModel;
      using Sensor::p_minimumRadius;
      using Sensor::p_maximumRadius;
      using Sensor::p_elevationScale;
  };

  // Gives each test its own directory and file counter, plus helpers that write a cube and hand
  // back its label or path. A helper only builds input; the sensor is always constructed by the
  // test, so constructor errors can be caught there.
  class SensorCubes : public ::testing::Test {
    protected:
      // Runs before the fixture's members are destroyed, so cubes held by the process-wide manager
      // are let go while dir still exists.
      void TearDown() override {
        CubeManager::p_instance.CleanCubes();
      }

      //! A SPICE cube of the scene; edit may change its Kernels group.
      Pvl cube(OrvaTest::SpiceScene const &scene,
               std::function<void(PvlGroup &)> const &kernels = nullptr) {
        // The counter gives each scene a new name, so several labels can live side by side in one
        // test.
        std::string path = dir.file("scene" + std::to_string(count++) + ".cub");
        OrvaTest::writeSpiceCube(path, scene, [&kernels](Pvl &lab) {
          if (kernels) kernels(lab.FindGroup("Kernels", Pvl::Traverse));
        });
        // The label is read back from the written cube, so a sensor sees what was stored,
        // including the changes made to the Kernels group.
        return Pvl(path);
      }

      //! A scene cube whose Kernels group names the DEM file.
      Pvl cubeWithDem(std::string const &dem, OrvaTest::SpiceScene scene = {}) {
        // Only the path is put in the label; the model is not opened here. A path to nothing is
        // therefore accepted until a sensor is built on the label.
        return cube(scene, [&dem](PvlGroup &k) {
          k.AddKeyword(PvlKeyword("ElevationModel", dem));
        });
      }

      //! A global DEM of radius(lat, lon) meters (OrvaTest::writeDem).
      std::string dem(std::string const &name, std::function<double(double, double)> const &radius,
                      DemOptions const &options = {}) {
        // Unlike scene cubes, models are named by the caller, so two models in one test need
        // different names or they share a path.
        std::string path = dir.file(name + ".cub");
        OrvaTest::writeDem(path, radius, options);
        return path;
      }

      // A model with one radius everywhere is a sphere, so its intersections have exact answers to
      // compare with, whatever the interpolation does. The radius is in meters.
      std::string constantDem(std::string const &name, double meters, DemOptions const &o = {}) {
        return dem(name, [meters](double, double) { return meters; }, o);
      }

      // The name is fixed, so a test should call this once and reuse the path.
      std::string hillDem() {
        return dem("hill", hill);
      }

      // Reads three elements of a without a size check. Tables that leave the point of a missed
      // ray empty must skip the comparison before they get here.
      static double distance(std::vector<double> const &a, double const b[3]) {
        return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                         (a[2] - b[2]) * (a[2] - b[2]));
      }

      OrvaTest::TempDir dir;
      // Raised once by each scene cube. One test also reads it to build unique model names.
      int count = 0;
  };

  // Three different radii in kilometers, so a mix-up of axes changes the result: longitude 0 gives
  // 3400, longitude 90 gives 3300 and a pole gives 3200.
  OrvaTest::SpiceScene triaxial() {
    OrvaTest::SpiceScene scene;
    scene.radii[0] = 3400.0;
    scene.radii[1] = 3300.0;
    scene.radii[2] = 3200.0;
    return scene;
  }

  //! The bilinear surface of the hill model at a few places (SensorDemExpected.py), km.
  struct HillSpot { double lat, lon, km; };
  // The values are those of the interpolated pixels, not of the formula. At the peak the four
  // nearest pixel centres lie half a degree away in latitude and longitude, where the hill is
  // 37999 meters high, so 3427.999 is expected and not 3430.
  const HillSpot HillSpots[] = {{23.0, 10.0, 3427.9992499999998}, {24.3, 8.6, 3417.0077150000002},
                                {21.75, 11.5, 3416.7731250000002}, {0.0, 0.25, 3390},
                                {-10.0, 359.8, 3389.9999999999995}};

  //! The nadir ellipsoid point of the sphere scene (km).
  const std::vector<double> SphereNadir = {2728.8324107928429, -242.7577542259819,
                                           2007.1494370548698};
  // Degrees east where local solar time is 12. Each 15 degrees is an hour: longitude 354.916 lies
  // 252.117 degrees further, or 16.808 hours, and 28.808 less 24 gives the 4.808 of the first look
  // below.
  const double SubSolarLongitude = 102.7988754813456;
}

// Sends the same six camera looks at a sphere and at a triaxial body and checks every reader after
// each. The triaxial rows would catch code that is right only when all radii are equal.
TEST_F(SensorCubes, LookDirectionsMeetTheEllipsoidAsNumpyDoes) {
  // Selects which of the two sensors a row uses; in a failure trace it prints as 0 for Sphere and
  // 1 for Triaxial.
  enum Shape { Sphere, Triaxial };
  struct Case {
    Shape shape;
    std::vector<double> look;
    bool found;
    std::vector<double> point;
    double lat, lon, radius, phase, incidence, emission, slant, solar, lst, ra, dec;
  };
  // Looks are in camera coordinates with z as the nadir. At z alone the emission angle is 0, so
  // phase equals incidence and the slant is the 400 km height. The sphere fills a cone of about
  // 63.5 degrees around z, so the look at 1.732 (60 degrees) hits and the one at 2.747 (70
  // degrees) misses. Missed rows carry only right ascension and declination; their zeros are never
  // compared.
  std::vector<Case> cases = {
    {Sphere, {0, 0, 1}, true, {2728.8324107928429, -242.7577542259819, 2007.1494370548698}, 36.228027378573529, 354.91633259535939, 3396.1900000000005, 107.29798305963217, 107.29798305963217, 0, 399.99999999999983, 1.5202742440131933, 4.8078304742675861, 198.43088039710813, -48.714123438945705},
    {Sphere, {0.10000000000000001, -0.050000000000000003, 1}, true, {2707.0341136283691, -220.1315485706636, 2039.0230320121834}, 36.897507838583408, 355.35103109009827, 3396.190000000001, 110.79580419738774, 106.87317599420004, 7.13442467606653, 402.78896803785449, 1.5202740831213453, 4.836810373916844, 198.82879270481044, -42.340820945479308},
    {Sphere, {0, 1.7320508075688767, 1}, true, {3108.5161091740515, 258.36572535274411, 1343.3098179751273}, 23.299304521747459, 4.7512439520819516, 3396.1900000000005, 123.58977501337446, 99.31970434983667, 75.47197235867749, 1046.148623151666, 1.5202711701784073, 5.4634912313824229, 113.20252068964658, -37.399880424132924},
    {Sphere, {-0.29999999999999999, 0.40000000000000002, 1}, true, {2843.1948843539049, -255.95167086747696, 1839.7929524443603}, 32.800982372136097, 354.85595346169481, 3396.1900000000005, 102.10224426645425, 107.7181413044441, 29.992457031268216, 454.00521401671858, 1.5202744027793864, 4.8038051986899468, 162.10488533607548, -68.379497644080402},
    {Sphere, {2.7474774194546212, 0, 1}, false, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 174.81051708222299, 18.046094388186535},
    {Sphere, {0, 0, -1}, false, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18.430880397108123, 48.714123438945705},
    {Triaxial, {0, 0, 1}, true, {2671.9925708615933, -237.70126492392711, 1965.3417935113994}, 36.228027378573529, 354.91633259535939, 3325.4495268171768, 107.29796604421412, 107.29796604421412, 0, 470.74047318282322, 1.5202741034092422, 4.8078304742675861, 198.43088039710813, -48.714123438945705},
    {Triaxial, {0.10000000000000001, -0.050000000000000003, 1}, true, {2643.9894384594486, -210.72291241029248, 2001.4519337036909}, 37.037805383792168, 355.44322415967446, 3322.7840946149404, 110.79578677130078, 106.78374314249061, 7.2928834539065068, 476.78046031676018, 1.5202739075184568, 4.8429565785552562, 198.82879270481044, -42.340820945479308},
    {Triaxial, {0, 1.7320508075688767, 1}, true, {3114.8314597225344, 315.76248190198169, 1245.7652569660765}, 21.697952088084232, 5.7885193821161707, 3369.5418149828429, 123.58975122471549, 98.314827985782429, 77.338151908085578, 1159.5029909429916, 1.5202707509713755, 5.5326429267180384, 113.20252068964658, -37.399880424132924},
    {Triaxial, {-0.29999999999999999, 0.40000000000000002, 1}, true, {2812.8688170634168, -253.69624321527931, 1780.6520121859874}, 32.230553599611866, 354.84636406666715, 3338.7594034807744, 102.10222788533343, 107.7818353505305, 30.562943113379152, 520.50640292222567, 1.5202743095800566, 4.803165905688104, 162.10488533607548, -68.379497644080402},
    {Triaxial, {2.7474774194546212, 0, 1}, false, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 174.81051708222299, 18.046094388186535},
    {Triaxial, {0, 0, -1}, false, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18.430880397108123, 48.714123438945705},
  };

  // The constructor takes a non-const reference, so each label needs a named variable and cannot
  // be passed straight from cube().
  Pvl sphereLabel = cube(OrvaTest::SpiceScene());
  Pvl triaxialLabel = cube(triaxial());
  // Both sensors live through the whole loop, so a row also follows the state left by earlier
  // rows, including a miss after a hit.
  SensorProbe sphere(sphereLabel), ellipsoid(triaxialLabel);
  sphere.SetTime(iTime(Et));
  ellipsoid.SetTime(iTime(Et));

  for (Case const &c : cases) {
    SensorProbe &sensor = c.shape == Sphere ? sphere : ellipsoid;
    SCOPED_TRACE(testing::Message() << c.shape << " look " << c.look[0] << " " << c.look[1]);
    EXPECT_EQ(sensor.SetLookDirection(c.look.data()), c.found);
    EXPECT_EQ(sensor.HasIntersection(), c.found);
    // Camera reads this field directly, so it is checked beside the accessor.
    EXPECT_EQ(sensor.p_onSurface, c.found);

    // The sky coordinates of the look direction hold with or without a point.
    EXPECT_NEAR(sensor.RightAscension(), c.ra, 1e-9);
    EXPECT_NEAR(sensor.Declination(), c.dec, 1e-9);
    // The look comes back unscaled: 0, 1.732, 1 is not a unit vector and must keep its length
    // through the rotation to the body and back.
    double back[3];
    sensor.LookDirection(back);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(back[i], c.look[i], 1e-12);
    // A missed row has an empty point, which distance() would read out of bounds.
    if (!c.found) continue;

    double p[3];
    sensor.Coordinate(p);
    EXPECT_LT(distance(c.point, p), 1e-8);
    EXPECT_NEAR(sensor.UniversalLatitude(), c.lat, 1e-10);
    EXPECT_NEAR(sensor.UniversalLongitude(), c.lon, 1e-10);
    EXPECT_NEAR(sensor.GetLatitude().GetAngle(Angle::Degrees), c.lat, 1e-10);
    EXPECT_NEAR(sensor.LocalRadius().GetKilometers(), c.radius, 1e-8);
    EXPECT_NEAR(sensor.PhaseAngle(), c.phase, 1e-8);
    EXPECT_NEAR(sensor.IncidenceAngle(), c.incidence, 1e-8);
    // The tolerance is wider because acos is steep near 1: rounding a cosine by 1e-16 moves an
    // angle of 0 by about 8e-7 degrees.
    EXPECT_NEAR(sensor.EmissionAngle(), c.emission, 1e-6);
    EXPECT_NEAR(sensor.SlantDistance(), c.slant, 1e-8);
    EXPECT_NEAR(sensor.SolarDistance(), c.solar, 1e-12);
    EXPECT_NEAR(sensor.LocalSolarTime(), c.lst, 1e-10);

    // The stored look vector is the rotated look direction.
    double fixed[3];
    sensor.SpacecraftSurfaceVector(fixed);
    double s[3];
    sensor.InstrumentPosition(s);
    // The scale along the ray is solved from x alone, then tested on all three axes, which proves
    // the point lies on the ray from the spacecraft whatever the vector's length. It needs an x
    // component other than 0, which holds for these looks.
    double t = (p[0] - s[0]) / fixed[0];
    for (int i = 0; i < 3; i++) EXPECT_NEAR(s[i] + t * fixed[i], p[i], 1e-8);
  }

  // SetTime forgets the intersection.
  ASSERT_TRUE(sphere.SetLookDirection(std::vector<double>{0, 0, 1}.data()));
  // The time is the same as before, so it is the call itself that drops the intersection, not a
  // change of geometry.
  sphere.SetTime(iTime(Et));
  EXPECT_FALSE(sphere.HasIntersection());
}

// Separates what a sensor can answer from its shape alone, such as radii, from what needs the
// positions that SetTime loads. The first group must work on a new sensor and the second must
// raise an error instead of using unset positions.
TEST_F(SensorCubes, RadiiAltitudeAndTheTimeCheck) {
  Pvl lab = cube(triaxial());
  Sensor sensor(lab);
  // Before any look or ground set: no point, a zero look vector, sky coordinates 0.
  EXPECT_FALSE(sensor.HasIntersection());
  EXPECT_FALSE(sensor.GetSurfacePoint().Valid());
  // Filled with ones first, so a call that left the array untouched would fail the check for
  // zeros.
  double look[3] = {1, 1, 1};
  sensor.SpacecraftSurfaceVector(look);
  for (double x : look) EXPECT_EQ(x, 0.0);
  EXPECT_EQ(sensor.RightAscension(), 0.0);
  EXPECT_EQ(sensor.Declination(), 0.0);

  struct Case { double lat, lon, km; };
  // The six places lie on the ends of the axes, where the local radius is one of the three target
  // radii. At a pole the longitude must not matter, hence the arbitrary 123.
  for (Case const &c : {Case{0, 0, 3400.0}, Case{0, 90, 3300.0}, Case{90, 0, 3200.0},
                        Case{-90, 123, 3200.0}, Case{0, 180, 3400.0}, Case{0, 270, 3300.0}}) {
    EXPECT_NEAR(sensor.LocalRadius(c.lat, c.lon).GetKilometers(), c.km, 1e-9)
        << c.lat << " " << c.lon;
    EXPECT_NEAR(sensor.LocalRadius(Latitude(c.lat, Angle::Degrees),
                                   Longitude(c.lon, Angle::Degrees)).GetKilometers(), c.km, 1e-9);
  }
  // Without a DEM there is no DEM radius, and ignoring none keeps the ellipsoid.
  EXPECT_FALSE(sensor.DemRadius(Latitude(10, Angle::Degrees), Longitude(20, Angle::Degrees)).Valid());
  sensor.IgnoreElevationModel(false);
  EXPECT_NEAR(sensor.LocalRadius(0, 90).GetKilometers(), 3300.0, 1e-9);

  // The error is required even though radii were already answered above: altitude and solar time
  // need the spacecraft and the sun.
  OrvaTest::expectError([&] { sensor.SpacecraftAltitude(); }, iException::ProgrammerError,
                        "You must call SetTime first");
  OrvaTest::expectError([&] { sensor.LocalSolarTime(); }, iException::ProgrammerError,
                        "You must call SetTime first");

  sensor.SetTime(iTime(Et));
  // Altitude is measured down the spacecraft's own radius to the local surface: 3796.190 less the
  // 3325.450 km radius below it gives 470.740. No look direction has been set, so it does not
  // depend on a current point.
  EXPECT_NEAR(sensor.SpacecraftAltitude(), 470.74047318282237, 1e-8);
  Pvl sphereLab = cube(OrvaTest::SpiceScene());
  Sensor sphere(sphereLab);
  sphere.SetTime(iTime(Et));
  EXPECT_NEAR(sphere.SpacecraftAltitude(), 399.99999999999909, 1e-8);
}

// For a sky target each setter must report no surface, while looks still yield right ascension and
// declination.
TEST_F(SensorCubes, TheSkyHasCoordinatesButNoGround) {
  OrvaTest::SpiceScene scene;
  scene.target = "Sky";
  // A sky cube never opens the models its label names.
  Pvl lab = cube(scene, [](PvlGroup &k) {
    // These paths do not exist, so opening either one would make the constructor fail.
    k.AddKeyword(PvlKeyword("ElevationModel", "/no/such/dem.cub"));
    k.AddKeyword(PvlKeyword("ShapeModel", "/no/such/shape.cub"));
  });
  SensorProbe sensor(lab);
  EXPECT_EQ(sensor.p_elevationCube, nullptr);
  sensor.SetTime(iTime(Et));

  double nadir[3] = {0, 0, 1};
  EXPECT_FALSE(sensor.SetLookDirection(nadir));
  EXPECT_FALSE(sensor.HasIntersection());
  EXPECT_NEAR(sensor.RightAscension(), 198.43088039710813, 1e-9);
  EXPECT_NEAR(sensor.Declination(), -48.714123438945705, 1e-9);

  // The result is false for want of a surface, yet the direction is stored and can be read back.
  EXPECT_FALSE(sensor.SetRightAscensionDeclination(10.0, 20.0));
  EXPECT_NEAR(sensor.RightAscension(), 10.0, 1e-9);
  EXPECT_NEAR(sensor.Declination(), 20.0, 1e-9);

  // An ordinary valid point on a Mars-sized sphere, so the refusal below can only come from the
  // target.
  SurfacePoint point(Latitude(10, Angle::Degrees), Longitude(20, Angle::Degrees),
                     Distance(3396.19, Distance::Kilometers));
  struct Setter { char const *name; std::function<bool()> set; };
  for (Setter const &s : {Setter{"SetGround", [&] { return sensor.SetGround(point, false); }},
                          Setter{"SetUniversalGround", [&] {
                            return sensor.SetUniversalGround(10, 20, false); }},
                          Setter{"SetUniversalGround radius", [&] {
                            return sensor.SetUniversalGround(10, 20, 3396190.0, false); }}}) {
    // Set by hand first, so the check shows that the setter clears the flag and did not merely
    // find it false. The back check is off in these calls, so it cannot be the cause of the
    // refusal.
    sensor.p_onSurface = true;
    EXPECT_FALSE(s.set()) << s.name;
    EXPECT_FALSE(sensor.p_onSurface) << s.name;
    EXPECT_FALSE(sensor.GetSurfacePoint().Valid()) << s.name;
  }
}

// Runs the path backwards: the sky coordinates of the nadir look must lead to the nadir point and
// to the camera direction 0, 0, 1. The direction built from two angles has unit length.
TEST_F(SensorCubes, RightAscensionAndDeclinationLookAtTheirPoint) {
  Pvl lab = cube(OrvaTest::SpiceScene());
  Sensor sensor(lab);
  sensor.SetTime(iTime(Et));
  ASSERT_TRUE(sensor.SetRightAscensionDeclination(198.43088039710813, -48.714123438945705));
  double p[3];
  sensor.Coordinate(p);
  EXPECT_LT(distance(SphereNadir, p), 1e-6);
  double look[3];
  sensor.LookDirection(look);
  EXPECT_NEAR(look[0], 0.0, 1e-12);
  EXPECT_NEAR(look[1], 0.0, 1e-12);
  EXPECT_NEAR(look[2], 1.0, 1e-12);
}

// Sets the same place through three setters, and its opposite on the far side, each with and
// without the back check. The overload with a radius takes meters, so 3396190 is the same point as
// 3396.19 kilometers.
TEST_F(SensorCubes, GroundSettersAndTheBackCheck) {
  Pvl lab = cube(OrvaTest::SpiceScene());
  SensorProbe sensor(lab);
  sensor.SetTime(iTime(Et));
  double s[3];
  sensor.InstrumentPosition(s);
  const double lat = 36.228027378573529, lon = 354.91633259535939;

  struct Case {
    char const *name;
    std::function<bool(bool)> set;
    bool facing;   //!< the point faces the spacecraft
  };
  // The antipode of the nadir point. Its outward radius points straight away from the spacecraft,
  // so its emission angle is 180. The cases use both longitude less 180 and plus 180, which must
  // wrap to the same place.
  SurfacePoint far(Latitude(-lat, Angle::Degrees), Longitude(lon - 180.0, Angle::Degrees),
                   Distance(3396.19, Distance::Kilometers));
  std::vector<Case> cases = {
    {"universal", [&](bool b) { return sensor.SetUniversalGround(lat, lon, b); }, true},
    {"universal radius", [&](bool b) { return sensor.SetUniversalGround(lat, lon, 3396190.0, b); },
     true},
    {"surface point", [&](bool b) {
       return sensor.SetGround(SurfacePoint(Latitude(lat, Angle::Degrees),
                                            Longitude(lon, Angle::Degrees),
                                            Distance(3396.19, Distance::Kilometers)), b); }, true},
    {"far universal", [&](bool b) { return sensor.SetUniversalGround(-lat, lon - 180.0, b); },
     false},
    {"far radius", [&](bool b) { return sensor.SetUniversalGround(-lat, lon + 180.0, 3396190.0, b); },
     false},
    {"far surface point", [&](bool b) { return sensor.SetGround(far, b); }, false},
  };
  for (Case const &c : cases) {
    for (bool backCheck : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << " backCheck " << backCheck);
      // The back check can only refuse: a facing point passes either way, a far one passes only
      // with the check off.
      bool expected = c.facing || !backCheck;
      EXPECT_EQ(c.set(backCheck), expected);
      EXPECT_EQ(sensor.HasIntersection(), expected);
      // These reads come before any test of success because a point refused by the back check
      // still becomes the current point, with its coordinates and look vector. Only the
      // intersection flag tells the two apart.
      double p[3], v[3];
      sensor.Coordinate(p);
      sensor.SpacecraftSurfaceVector(v);
      for (int i = 0; i < 3; i++) EXPECT_NEAR(v[i], p[i] - s[i], 1e-9);
      if (c.facing) {
        EXPECT_LT(distance(SphereNadir, p), 1e-6);
        EXPECT_NEAR(sensor.EmissionAngle(), 0.0, 1e-5);
        // The sky coordinates follow the ground set: those of the nadir.
        EXPECT_NEAR(sensor.RightAscension(), 198.43088039710813, 1e-7);
        EXPECT_NEAR(sensor.Declination(), -48.714123438945705, 1e-7);
      }
      else {
        // Read after the refusal as well, so the emission angle follows the stored point and not
        // the flag.
        EXPECT_NEAR(sensor.EmissionAngle(), 180.0, 1e-5);
      }
    }
  }
}

// Guards a shortcut that skips building a Latitude. The comparison is on bits, so the shortcut
// cannot drift from the long way by even one rounding.
TEST_F(SensorCubes, UniversalLatitudeIsThatOfTheSurfacePoint) {
  // UniversalLatitude computes from the coordinates; GetLatitude builds the
  // Latitude of the surface point. Both give the same bits, Null included.
  Pvl lab = cube(triaxial());
  SensorProbe sensor(lab);
  sensor.SetTime(iTime(Et));
  auto same = [&sensor](char const *what) {
    SCOPED_TRACE(what);
    double fast = sensor.UniversalLatitude();
    double built = sensor.GetLatitude().GetAngle(Angle::Degrees);
    // A comparison with == would take 0.0 and -0.0 as equal and could never match two NaNs; memcmp
    // separates the first pair and accepts identical bits in the second.
    EXPECT_EQ(0, std::memcmp(&fast, &built, sizeof fast)) << fast << " " << built;
  };
  EXPECT_EQ(Null, sensor.UniversalLatitude());
  same("no point yet");

  struct Ground { double lat, lon, radius; };
  // Radii are in meters. The rows aim at places where the arithmetic is delicate: both poles, a
  // point just short of one, a latitude near the smallest doubles, a radius of one meter and the
  // body centre.
  const Ground grounds[] = {{36.228027378573529, 354.91633259535939, 3396190.0},
                            {-89.999999, 12.5, 3200000.0}, {90.0, 0.0, 3200000.0},
                            {-90.0, 200.0, 1.0}, {0.0, 180.0, 3400000.0},
                            {1e-300, 359.9999999, 3300000.0}, {10.0, 20.0, 0.0}};
  for (Ground const &g : grounds) {
    // The result is ignored on purpose: the row with radius 0 is refused, and both readers must
    // agree after that too.
    sensor.SetUniversalGround(g.lat, g.lon, g.radius, false);
    same("ground");
  }
  const double looks[][3] = {{0, 0, 1}, {0.1, -0.05, 1}, {0, 1.7320508075688767, 1},
                             {-0.3, 0.4, 1}, {1e-9, -1e-9, 1}};
  for (auto const &look : looks) {
    ASSERT_TRUE(sensor.SetLookDirection(look));
    same("look");
  }
}

// Covers input that yields no point in two ways: toolkit errors, which must be raised and then
// cleared, and points without a usable position, which are a plain false.
TEST_F(SensorCubes, UnusableInputs) {
  Pvl lab = cube(OrvaTest::SpiceScene());
  SensorProbe sensor(lab);
  sensor.SetTime(iTime(Et));

  // A zero look direction is a toolkit error, and the toolkit is ready again after it.
  double zero[3] = {0, 0, 0}, nadir[3] = {0, 0, 1};
  std::string errors = OrvaTest::errorsOf([&] { sensor.SetLookDirection(zero); });
  EXPECT_NE(errors.find("SPICE(ZEROVECTOR)"), std::string::npos) << errors;
  // The toolkit can keep an error pending and make later calls return at once, so a good look
  // right after the bad one shows that the error was cleared.
  EXPECT_TRUE(sensor.SetLookDirection(nadir));

  // An error left pending by an earlier toolkit call is raised before the
  // look direction moves: the point and the sky coordinates stay.
  double ra = sensor.RightAscension(), dec = sensor.Declination(), before[3], after[3];
  sensor.Coordinate(before);
  double aside[3] = {0, 0.01, 1};
  // Signals an error directly, with no failed call behind it, to stand for one that earlier code
  // left behind.
  sigerr_c("SPICE(EARLIER)");
  errors = OrvaTest::errorsOf([&] { sensor.SetLookDirection(aside); });
  EXPECT_NE(errors.find("SPICE(EARLIER)"), std::string::npos) << errors;
  EXPECT_TRUE(sensor.HasIntersection());
  EXPECT_EQ(sensor.RightAscension(), ra);
  EXPECT_EQ(sensor.Declination(), dec);
  sensor.Coordinate(after);
  // Exact equality is intended: the state must be untouched, not recomputed to nearly the same
  // values.
  EXPECT_EQ(std::vector<double>(after, after + 3), std::vector<double>(before, before + 3));
  // The earlier error was used up when it was raised, so the same look now works and moves the sky
  // coordinates.
  EXPECT_TRUE(sensor.SetLookDirection(aside));
  EXPECT_NE(sensor.RightAscension(), ra);

  // Points without coordinates, or at the body centre, meet nothing.
  for (bool backCheck : {true, false}) {
    // Forced to true before each refusal, because a flag left over from the last good look must
    // not survive it.
    sensor.p_onSurface = true;
    EXPECT_FALSE(sensor.SetGround(SurfacePoint(), backCheck));
    EXPECT_FALSE(sensor.HasIntersection());
    sensor.p_onSurface = true;
    EXPECT_FALSE(sensor.SetUniversalGround(10.0, 20.0, 0.0, backCheck));
    EXPECT_FALSE(sensor.HasIntersection());
  }

  // A model radius of 0 cannot make a sphere: a toolkit error, not a silent miss.
  DemOptions range;
  // The table gets its own range because a true minimum of 0 would be refused by the constructor,
  // and the failure wanted here is a later one, during the look.
  range.ownRange = true;
  range.minimum = 1.0;
  range.maximum = 3401.0;
  // The band of zero radius covers latitudes 34 to 39 and so holds the nadir point at 36.2.
  Pvl zeroLab = cubeWithDem(dem("zero", [](double lat, double) {
    return lat > 34.0 && lat < 39.0 ? 0.0 : 3401000.0;
  }, range));
  Sensor flat(zeroLab);
  flat.SetTime(iTime(Et));
  errors = OrvaTest::errorsOf([&] { flat.SetLookDirection(nadir); });
  EXPECT_NE(errors.find("SPICE(BADAXISLENGTH)"), std::string::npos) << errors;
  // This look lands near latitude 31, outside the zero band, so the same sensor must find the 3401
  // km surface after the error.
  double farAside[3] = {0, 0.84, 1};
  EXPECT_TRUE(flat.SetLookDirection(farAside));
  EXPECT_NEAR(flat.LocalRadius().GetKilometers(), 3401.0, 1e-8);
}

// Puts points on the lines from the body centre to the spacecraft and to the sun, where the
// cosines are 1 or -1 apart from rounding and an acos without limits could return NaN.
TEST_F(SensorCubes, AnglesOfParallelVectorsAreZeroOrStraight) {
  Pvl lab = cube(OrvaTest::SpiceScene());
  Sensor sensor(lab);
  sensor.SetTime(iTime(Et));
  double s[3], sun[3];
  sensor.InstrumentPosition(s);
  sensor.SunPosition(sun);
  // Points along the spacecraft's and the sun's radius: the directions to them
  // are parallel or opposite to the radius, where rounding may push a cosine past 1.
  for (double k : {0.3, 0.5, 0.894, 0.9, 0.95, 0.99, 0.999, 1.5, 2.0, 3.0, 7.0}) {
    SurfacePoint onAxis(Displacement(k * s[0], Displacement::Kilometers),
                        Displacement(k * s[1], Displacement::Kilometers),
                        Displacement(k * s[2], Displacement::Kilometers));
    // The back check must be off, since points with k above 1 lie beyond the spacecraft and face
    // away from it.
    ASSERT_TRUE(sensor.SetGround(onAxis, false));
    // acos near 1 turns rounding of the vectors into about 1e-6 degrees.
    EXPECT_NEAR(sensor.EmissionAngle(), k < 1.0 ? 0.0 : 180.0, 1e-5) << k;
    EXPECT_FALSE(std::isnan(sensor.EmissionAngle())) << k;
    // At twice the point's distance, this observer is overhead for each k.
    std::vector<double> observer = {2 * k * s[0], 2 * k * s[1], 2 * k * s[2]};
    EXPECT_NEAR(sensor.EmissionAngle(observer), 0.0, 1e-5) << k;

    // The sun is about 2.27e8 km away, so these factors keep the points between roughly 700 and
    // 16000 km from the centre, with the sun overhead.
    double f = k * 1e-5;
    SurfacePoint towardSun(Displacement(f * sun[0], Displacement::Kilometers),
                           Displacement(f * sun[1], Displacement::Kilometers),
                           Displacement(f * sun[2], Displacement::Kilometers));
    ASSERT_TRUE(sensor.SetGround(towardSun, false));
    EXPECT_NEAR(sensor.IncidenceAngle(), 0.0, 1e-5) << k;
    EXPECT_FALSE(std::isnan(sensor.IncidenceAngle())) << k;
  }
}

// The tolerance in the test above could hide a cosine that rounds past 1, so this one searches for
// such vectors and demands exact angles.
TEST_F(SensorCubes, CosinesPastOneGiveExactAngles) {
  Pvl lab = cube(OrvaTest::SpiceScene());
  Sensor sensor(lab);
  sensor.SetTime(iTime(Et));
  // Points whose unit radius has a dot product with itself past 1, found with
  // the toolkit's own unit vectors; the observer at twice the point looks
  // along the radius, the one at the centre against it.
  int pastOne = 0;
  // Tries up to 200 directions and stops after three that qualify; rounding decides which ones do.
  for (int i = 1; i <= 200 && pastOne < 3; i++) {
    SurfacePoint point(Displacement(1000.0 + i, Displacement::Kilometers),
                       Displacement(1000.0 + 3 * i, Displacement::Kilometers),
                       Displacement(1000.0 + 7 * i, Displacement::Kilometers));
    ASSERT_TRUE(sensor.SetGround(point, false));
    double q[3], u[3], mag;
    sensor.Coordinate(q);
    unorm_c(q, u, &mag);
    // Other points would not exercise the limit on the cosine, so they are skipped.
    if (vdot_c(u, u) <= 1.0) continue;
    pastOne++;
    // Doubling is exact in binary, so the difference between observer and point is the point
    // itself and its unit vector is the one just tested. The exact 0 therefore depends on limiting
    // the cosine, since acos of anything above 1 is NaN.
    EXPECT_EQ(sensor.EmissionAngle({2 * q[0], 2 * q[1], 2 * q[2]}), 0.0) << i;
    EXPECT_EQ(sensor.EmissionAngle({0.0, 0.0, 0.0}), 180.0) << i;
  }
  // Without this check the test would pass with nothing tested if no direction qualified.
  EXPECT_GT(pastOne, 0);
}

// Checks solar time around the whole clock, including both sides of midnight, and the unit of the
// solar distance.
TEST_F(SensorCubes, SolarTimeAndDistance) {
  Pvl lab = cube(OrvaTest::SpiceScene());
  Sensor sensor(lab);
  sensor.SetTime(iTime(Et));
  struct Case { double offset, hours; };
  // The hour is 12 plus the offset divided by 15, wrapped into a day: -170 gives 12 - 11.333 =
  // 0.667. An offset of 1.5e-6 degrees is 1e-7 hours, so the last three rows sit just before and
  // just after midnight.
  for (Case const &c : {Case{0.0, 12.0}, Case{90.0, 18.0}, Case{-90.0, 6.0}, Case{-170.0, 0.6666666666666666},
                        Case{180.0 - 1.5e-6, 24.0 - 1e-7}, Case{180.0 + 1.5e-6, 1e-7},
                        Case{-180.0 + 1.5e-6, 1e-7}}) {
    // The back check is off because the time must be right wherever the spacecraft is. The sum can
    // be below 0 or above 180 degrees, so the setter also has to accept such longitudes.
    ASSERT_TRUE(sensor.SetUniversalGround(0.0, SubSolarLongitude + c.offset, false));
    double hours = sensor.LocalSolarTime();
    EXPECT_NEAR(hours, c.hours, 1e-9) << c.offset;
    EXPECT_GE(hours, 0.0);
    EXPECT_LE(hours, 24.0);
  }

  // A point one astronomical unit from the sun.
  double sun[3];
  sensor.SunPosition(sun);
  double n = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
  // The point lies on the line to the sun at fraction f, which leaves (1 - f) * n, exactly the
  // distance wanted. With the sun about 1.52 units away, f is near 0.34.
  double f = 1.0 - 149597870.691 / n;
  SurfacePoint point(Displacement(f * sun[0], Displacement::Kilometers),
                     Displacement(f * sun[1], Displacement::Kilometers),
                     Displacement(f * sun[2], Displacement::Kilometers));
  ASSERT_TRUE(sensor.SetGround(point, false));
  EXPECT_NEAR(sensor.SolarDistance(), 1.0, 1e-12);
}

// ElevationModel wins over ShapeModel, a Null value in either spelling used here counts as no
// model, and with neither left the ellipsoid is used.
TEST_F(SensorCubes, TheKernelsGroupChoosesTheModel) {
  std::string a = constantDem("a", 3401000.0);
  // Differs from both the first model and the 3396.19 km ellipsoid, so the radius alone tells
  // which source was used.
  std::string b = constantDem("b", 3405000.0);
  struct Case { std::vector<std::pair<std::string, std::string>> keys; double km; };
  std::vector<Case> cases = {
    {{{"ElevationModel", a}, {"ShapeModel", b}}, 3401.0},
    {{{"ShapeModel", b}}, 3405.0},
    {{{"ElevationModel", "Null"}, {"ShapeModel", b}}, 3405.0},
    {{{"ElevationModel", ""}, {"ShapeModel", a}}, 3401.0},
    {{{"ElevationModel", "NULL"}, {"ShapeModel", "Null"}}, 3396.19},
    {{}, 3396.19},
  };
  for (Case const &c : cases) {
    Pvl lab = cube(OrvaTest::SpiceScene(), [&c](PvlGroup &k) {
      for (auto const &key : c.keys) k.AddKeyword(PvlKeyword(key.first, key.second));
    });
    SensorProbe sensor(lab);
    EXPECT_NEAR(sensor.LocalRadius(12.0, 34.0).GetKilometers(), c.km, 1e-9);
    // The ellipsoid's radius doubles as the mark for rows that expect no model. The exact
    // comparison works because both sides are the same literal.
    EXPECT_EQ(sensor.p_useElevationModel, c.km != 3396.19);
    EXPECT_EQ(sensor.p_elevationCube != nullptr, c.km != 3396.19);
    if (sensor.p_useElevationModel) {
      // For a constant model the smallest and largest radius are both the constant itself. These
      // pointers may be read only inside this branch, where a model was opened.
      EXPECT_NEAR(sensor.p_maximumRadius->GetKilometers(), c.km, 1e-9);
      EXPECT_NEAR(sensor.p_minimumRadius->GetKilometers(), c.km, 1e-9);
      EXPECT_EQ(sensor.p_elevationScale, 1.0);
      // Ignoring the model switches to the ellipsoid and back.
      sensor.IgnoreElevationModel(true);
      // Ignoring the model must not discard it, since the next call turns it on again and expects
      // its radius back.
      EXPECT_NEAR(sensor.LocalRadius(12.0, 34.0).GetKilometers(), 3396.19, 1e-9);
      sensor.IgnoreElevationModel(false);
      EXPECT_NEAR(sensor.LocalRadius(12.0, 34.0).GetKilometers(), c.km, 1e-9);
    }
  }
}

// Requires that an unusable model stops the constructor, so no sensor exists that would fail later
// in the middle of a search.
TEST_F(SensorCubes, ModelsThatCannotServeAreRefused) {
  DemOptions plain;
  // Leaves out the ShapeModelStatistics table, which cylindrical models must have.
  plain.statistics = false;
  std::string noTable = constantDem("notable", 3401000.0, plain);
  Pvl lab = cubeWithDem(noTable);
  OrvaTest::expectError([&] { Sensor sensor(lab); }, iException::UserError,
      "The input cube references a ShapeModel that has not been updated for the new ray "
      "tracing algorithm. All DEM files must now be padded at the poles and contain a "
      "ShapeModelStatistics table defining their minimum and maximum radii values. The "
      "reliefready program should be used to prepare the DEM before you can run this "
      "program. There is more information available in the documentation of the "
      "reliefready program.");

  // A sinusoidal model needs no statistics.
  DemOptions sinusoidal = plain;
  sinusoidal.projection = "Sinusoidal";
  Pvl sinLab = cubeWithDem(constantDem("sinusoidal", 3401000.0, sinusoidal));
  // An empty result means that nothing was thrown.
  EXPECT_EQ(OrvaTest::errorsOf([&] { Sensor sensor(sinLab); }), "");

  struct Bad { char const *name; std::string scale; double minimum, maximum; };
  // Each row breaks one condition on the scale or the radii, which are in kilometers here. The NaN
  // rows matter because NaN compares false with everything, so a test such as minimum > maximum
  // alone would let them pass.
  std::vector<Bad> bad = {
    {"zero scale", "0.0", 3401.0, 3401.0},
    {"negative scale", "-1.0", 3401.0, 3401.0},
    {"nan scale", "nan", 3401.0, 3401.0},
    {"infinite scale", "inf", 3401.0, 3401.0},
    {"zero minimum", "1.0", 0.0, 3401.0},
    {"zero maximum", "1.0", 0.0, 0.0},
    {"minimum above maximum", "1.0", 3402.0, 3401.0},
    {"nan minimum", "1.0", NAN, 3401.0},
    {"infinite maximum", "1.0", 3401.0, INFINITY},
    {"negative minimum", "1.0", -5.0, 3401.0},
  };
  for (Bad const &b : bad) {
    DemOptions options;
    options.scale = b.scale;
    options.ownRange = true;
    options.minimum = b.minimum;
    options.maximum = b.maximum;
    // cubeWithDem raises count on each pass, so every bad model gets its own path, which the
    // message below must quote.
    std::string path = constantDem(std::string("bad") + std::to_string(count), 3401000.0, options);
    Pvl badLab = cubeWithDem(path);
    std::string errors = OrvaTest::errorsOf([&] { Sensor sensor(badLab); });
    EXPECT_NE(errors.find("**USER ERROR** The shape model [" + path + "] must have a "
                          "MinimumRadius and MaximumRadius in its ShapeModelStatistics table and "
                          "a Mapping Scale that are finite numbers above 0, with the "
                          "MinimumRadius not above the MaximumRadius"),
              std::string::npos) << b.name << errors;
  }

  Pvl missing = cubeWithDem(dir.file("missing.cub"));
  // Only the presence of an error is checked, not its wording, because it arises from opening the
  // cube and not from the sensor's own checks.
  EXPECT_NE(OrvaTest::errorsOf([&] { Sensor sensor(missing); }), "");
}

// Runs each look over two projections and two resolutions. The sphere is the same in all of them,
// so a difference comes from the search method and not from the terrain.
TEST_F(SensorCubes, ConstantModelsGiveTheirSphere) {
  struct Case { std::vector<double> look, point; };
  std::vector<Case> cases = {
    {{0, 0, 1}, {2732.6972369350533, -243.101570325148, 2009.9921486794353}},
    {{0.40824829046386302, 0.40824829046386296, 1}, {2768.0482577915673, -15.423621517342895, 1975.9736725058763}},
    {{-0.67125232638533427, -1.8442506095000912, 1}, {2060.252839046485, -1198.4144898170894, 2426.1001524663702}},
  };
  DemOptions sinusoidal;
  sinusoidal.projection = "Sinusoidal";
  sinusoidal.statistics = false;
  Pvl cylindricalLab = cubeWithDem(constantDem("constant", 3401000.0));
  Pvl sinusoidalLab = cubeWithDem(constantDem("constantsin", 3401000.0, sinusoidal));
  SensorProbe cylindrical(cylindricalLab), sinus(sinusoidalLab);
  for (SensorProbe *sensor : {&cylindrical, &sinus}) {
    sensor->SetTime(iTime(Et));
    for (Case const &c : cases) {
      // Resolution 0 leaves nothing to the iteration: cylindrical models then march.
      for (double resolution : {1.0, 0.0}) {
        SCOPED_TRACE(testing::Message() << (sensor == &sinus ? "sinusoidal " : "cylindrical ")
                     << c.look[0] << " resolution " << resolution);
        sensor->resolution = resolution;
        // Only cylindrical models have the march to fall back on; with resolution 0 a sinusoidal
        // model must report a miss.
        bool expected = resolution > 0.0 || sensor == &cylindrical;
        EXPECT_EQ(sensor->SetLookDirection(c.look.data()), expected);
        EXPECT_EQ(sensor->HasIntersection(), expected);
        if (!expected) continue;
        double p[3];
        sensor->Coordinate(p);
        // In kilometers: 1 cm where the iteration settled and 20 cm where the march took over.
        EXPECT_LT(distance(c.point, p), resolution > 0.0 ? 1e-5 : 2e-4);
        EXPECT_NEAR(sensor->LocalRadius().GetKilometers(), 3401.0, resolution > 0.0 ? 1e-8 : 2e-4);
      }
    }
    // Missing the ellipsoid is no intersection even where the model rises above it.
    std::vector<double> grazing = {1.2281307406510988e-16, 2.0056897082590202, 1};
    sensor->resolution = 1.0;
    // The ray passes the centre at an angle whose tangent is 2.0057. The 3396.19 km ellipsoid ends
    // at about 2.0023 and the 3401 km model at about 2.0166, so the ray would meet the model but
    // never gets a starting point on the ellipsoid.
    EXPECT_FALSE(sensor->SetLookDirection(grazing.data()));
    EXPECT_FALSE(sensor->HasIntersection());
  }
}

// Compares radii first and intersections second, so a failure in the first part points at the
// interpolation and one in the second at the search.
TEST_F(SensorCubes, HillModelMatchesTheBilinearSurface) {
  Pvl lab = cubeWithDem(hillDem());
  SensorProbe sensor(lab);
  sensor.SetTime(iTime(Et));

  for (HillSpot const &s : HillSpots) {
    // This overload takes and returns plain numbers, with the radius in kilometers; the two below
    // return a Distance.
    EXPECT_NEAR(sensor.DemRadius(s.lat, s.lon), s.km, 1e-9) << s.lat << " " << s.lon;
    EXPECT_NEAR(sensor.LocalRadius(s.lat, s.lon).GetKilometers(), s.km, 1e-9);
    Latitude lat(s.lat, Angle::Degrees);
    Longitude lon(s.lon, Angle::Degrees);
    EXPECT_NEAR(sensor.DemRadius(lat, lon).GetMeters(), s.km * 1000.0, 1e-6);
    // The point's own radius of 1 km is deliberately wrong: only its latitude and longitude may be
    // used.
    EXPECT_NEAR(sensor.DemRadius(SurfacePoint(lat, lon, Distance(1.0, Distance::Kilometers)))
                    .GetMeters(), s.km * 1000.0, 1e-6);
  }

  // Settles means the iteration finds the point at resolution 1, Marches that it fails there and
  // the march must find it, and Misses that neither does.
  enum Outcome { Settles, Marches, Misses };
  struct Case { std::vector<double> look; Outcome outcome; std::vector<double> point; };
  // The steeper looks settle and the more grazing ones need the march. The last ray comes within
  // about 3391.4 km of the centre: that is inside the 3396.19 km ellipsoid, so the search starts,
  // but above the 3390 km plain and away from the hill, so it ends in a miss.
  std::vector<Case> cases = {
    {{0, 0, 1}, Settles, {2723.8587571919525, -242.31529650169119, 2003.4911449642123}},
    {{5.1380033874349028e-17, 0.83909963117728004, 1}, Settles, {2897.121806467514, -47.180934187218554, 1759.7042927547868}},
    {{0.60356142811779712, 1.2943416595512482, 1}, Settles, {2914.756480825682, 335.93025949310368, 1698.2065668521993}},
    {{0.54734664499163688, 1.503822547728767, 1}, Settles, {2970.5242876120133, 402.00269496739224, 1587.1944464489397}},
    {{0.44828773608402667, 1.6730326074756154, 1}, Settles, {3028.2177881101688, 425.67492674692824, 1487.7499340975914}},
    {{0.3132696051269992, 1.7766402161955681, 1}, Settles, {3075.7327284410699, 404.92125717701276, 1409.7443761822033}},
    {{0.4867678278599768, 1.8166422650633747, 1}, Marches, {3062.0580967795722, 499.694145300223, 1430.6747202944618}},
    {{0.32658472339735795, 1.8521540043683136, 1}, Marches, {3095.1456944773304, 440.78429061037434, 1376.7926730080599}},
    {{0.67125232638533494, 1.844250609500091, 1}, Marches, {3041.6431037109173, 762.89064475743533, 1310.0629581771439}},
    {{-0.34526097058166105, 1.9580722654833393, 1}, Misses, {0, 0, 0}},
  };
  for (Case const &c : cases) {
    // Each ray once as it comes, once with the iteration left nothing to do.
    for (double resolution : {1.0, 0.0}) {
      SCOPED_TRACE(testing::Message() << "look " << c.look[0] << " " << c.look[1]
                   << " resolution " << resolution);
      sensor.resolution = resolution;
      bool expected = c.outcome != Misses;
      EXPECT_EQ(sensor.SetLookDirection(c.look.data()), expected);
      EXPECT_EQ(sensor.HasIntersection(), expected);
      if (!expected) continue;
      double p[3];
      sensor.Coordinate(p);
      // Only a Settles ray at resolution 1 earns the tight tolerance; the other hits come from the
      // march.
      bool iterated = c.outcome == Settles && resolution > 0.0;
      // The march settles the radius to 0.1 m; along a grazing ray that is a few meters.
      EXPECT_LT(distance(c.point, p), iterated ? 1e-4 : 5e-3);
      // The point lies on the model's surface.
      double lat = sensor.UniversalLatitude(), lon = sensor.UniversalLongitude();
      // Looks the radius up again at the point's own latitude and longitude, which shows that the
      // point is on the terrain and not just near the expected position.
      EXPECT_NEAR(sensor.LocalRadius().GetKilometers(), sensor.DemRadius(lat, lon),
                  iterated ? 1e-4 : 2e-4);
    }
  }
}

// A sensor must own its elevation cube. If it borrowed one from the process-wide manager, emptying
// that manager would leave it with a dangling pointer.
TEST_F(SensorCubes, TheModelOutlivesTheProcessWideOpenCubes) {
  // The process-wide open cubes are emptied (as after every program run)
  // while the sensor lives; its model still answers, also after other cubes
  // have taken the memory.
  std::string file = hillDem();
  Pvl lab = cubeWithDem(file);
  SensorProbe sensor(lab);
  // Opens the very model the sensor uses, so the manager has something to close that a borrowing
  // sensor would depend on.
  CubeManager::p_instance.OpenCube(file);
  CubeManager::p_instance.CleanCubes();
  // The filler models have a radius of 1 meter, so a value read from reused memory would be far
  // from the hill's.
  for (int i = 0; i < 4; i++) CubeManager::p_instance.OpenCube(constantDem("other" + iString(i), 1.0));
  CubeManager::p_instance.CleanCubes();
  sensor.SetTime(iTime(Et));
  for (HillSpot const &s : HillSpots) {
    EXPECT_NEAR(sensor.DemRadius(s.lat, s.lon), s.km, 1e-9) << s.lat << " " << s.lon;
  }
  std::vector<double> nadir = {0, 0, 1};
  ASSERT_TRUE(sensor.SetLookDirection(nadir.data()));
  double p[3];
  sensor.Coordinate(p);
  // The same nadir point as in the hill test, now found after the manager was emptied.
  EXPECT_LT(distance({2723.8587571919525, -242.31529650169119, 2003.4911449642123}, p), 1e-4);
}

// A place with no data must give Null, an invalid Distance or a false result, depending on the
// reader, and never a radius computed from the Null itself.
TEST_F(SensorCubes, PlacesWithoutModelValues) {
  // A Null patch around the nadir point of the scene.
  auto patched = [](double lat, double lon) {
    // The patch is 12 degrees on a side and holds the nadir at 36.2, 354.9 well away from its
    // edges, so all pixels around that point are Null and none can lend a value.
    return (lat > 30.0 && lat < 42.0 && lon > 348.0 && lon < 360.0) ? Null : 3401000.0;
  };
  DemOptions sinusoidal;
  sinusoidal.projection = "Sinusoidal";
  sinusoidal.statistics = false;
  Pvl cylindricalLab = cubeWithDem(dem("patched", patched));
  Pvl sinusoidalLab = cubeWithDem(dem("patchedsin", patched, sinusoidal));
  for (Pvl *lab : {&cylindricalLab, &sinusoidalLab}) {
    SensorProbe sensor(*lab);
    sensor.SetTime(iTime(Et));
    sensor.resolution = 0.0;   // would march if the iteration went on
    double nadir[3] = {0, 0, 1};
    EXPECT_FALSE(sensor.SetLookDirection(nadir));
    EXPECT_FALSE(sensor.HasIntersection());
    // The point stays where the ellipsoid put it.
    double p[3];
    sensor.Coordinate(p);
    EXPECT_LT(distance(SphereNadir, p), 1e-8);

    const double lat = 36.228027378573529, lon = 354.91633259535939;
    // The numeric overload reports the gap as Null, the two below as an invalid Distance; callers
    // need the check that fits the type.
    EXPECT_EQ(sensor.DemRadius(lat, lon), Null);
    EXPECT_FALSE(sensor.DemRadius(Latitude(lat, Angle::Degrees),
                                  Longitude(lon, Angle::Degrees)).Valid());
    EXPECT_FALSE(sensor.LocalRadius(lat, lon).Valid());
    // Without the forced flag, the false left by the look above would hide a setter that forgets
    // to clear it.
    sensor.p_onSurface = true;
    EXPECT_FALSE(sensor.SetUniversalGround(lat, lon, false));
    EXPECT_FALSE(sensor.HasIntersection());
    // The spacecraft stands over the patch, so there is no surface radius to subtract.
    EXPECT_EQ(sensor.SpacecraftAltitude(), Null);

    // Outside the patch the model answers.
    EXPECT_TRUE(sensor.SetUniversalGround(20.0, 354.0, false));
    EXPECT_NEAR(sensor.LocalRadius().GetKilometers(), 3401.0, 1e-9);
  }
}

// The march starts where the ray enters the sphere of the table's largest radius. This table is
// wrong on purpose, so that sphere is never reached and the search has to end cleanly.
TEST_F(SensorCubes, StatisticsBelowTheSurfaceFindNothing) {
  // The table claims a maximum radius below the model and the ellipsoid: rays
  // that pass outside that sphere have no crossing to march from.
  DemOptions options;
  options.ownRange = true;
  // Both limits are finite, positive and in order, so the constructor accepts them; it cannot tell
  // that they lie below the terrain.
  options.minimum = 3300.0;
  options.maximum = 3350.0;
  Pvl lab = cubeWithDem(constantDem("understated", 3401000.0, options));
  SensorProbe sensor(lab);
  sensor.SetTime(iTime(Et));
  // Keeps the iteration from settling, so that the result depends on the march and thus on the
  // table.
  sensor.resolution = 0.0;
  // Looking 63 degrees from the nadir, this ray comes within about 3382 km of the centre: inside
  // the 3396.19 km ellipsoid, so the search begins, but outside the claimed 3350 km sphere.
  std::vector<double> limb = {0.67125232638533494, 1.844250609500091, 1};
  EXPECT_FALSE(sensor.SetLookDirection(limb.data()));
  EXPECT_FALSE(sensor.HasIntersection());
  double p[3];
  sensor.Coordinate(p);
  // A ray that misses a sphere has no real crossing distance, and the square root of a negative
  // number is NaN. The stored point must stay finite even though the result is false.
  for (double x : p) EXPECT_FALSE(std::isnan(x));
}
