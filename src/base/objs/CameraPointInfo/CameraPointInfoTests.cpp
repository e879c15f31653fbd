// The GroundPoint report of one image position.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Camera.h"
#include "CameraFixture.h"
#include "CameraPointInfo.h"
#include "Cube.h"
#include "iException.h"
#include "iString.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

using namespace Orva;
using OrvaTest::CameraCube;

namespace {
  // Checks the GroundPoint reports of CameraPointInfo in their success and failure forms, and the
  // errors raised in place of a report. The fixture writes one cube whose camera sees the target
  // and one whose camera looks past it, and each test selects a cube with SetCube before asking
  // for reports. Expected values come from a second camera opened on the same file, from closed
  // formulas, and from the geod and erfa tools run through Python. This list holds the keywords in
  // report order, without the Error keyword that is added when errors are allowed.
  std::vector<std::string> const names = {
    "Filename", "Sample", "Line", "PixelValue", "RightAscension", "Declination",
    "PlanetocentricLatitude", "PlanetographicLatitude", "PositiveEast360Longitude",
    "PositiveEast180Longitude", "PositiveWest360Longitude", "PositiveWest180Longitude",
    "BodyFixedCoordinate", "LocalRadius", "SampleResolution", "LineResolution",
    "SpacecraftPosition", "SpacecraftAzimuth", "SlantDistance", "TargetCenterDistance",
    "SubSpacecraftLatitude", "SubSpacecraftLongitude", "SpacecraftAltitude", "OffNadirAngle",
    "SubSpacecraftGroundAzimuth", "SunPosition", "SubSolarAzimuth", "SolarDistance",
    "SubSolarLatitude", "SubSolarLongitude", "SubSolarGroundAzimuth", "Phase", "Incidence",
    "Emission", "NorthAzimuth", "EphemerisTime", "UTC", "LocalSolarTime", "SolarLongitude"};

  // Holds the two cube paths and one report maker per test. Each report belongs to the caller, so
  // the tests either wrap it with take or delete it at once when they want just the change of
  // camera state.
  class PointInfo : public ::testing::Test {
    protected:
      void SetUp() override {
        CameraCube c;
        // Unequal radii make planetographic and planetocentric latitude differ; on a sphere the
        // two would agree and a mix-up would go unnoticed.
        c.scene.radii[0] = c.scene.radii[1] = 3500.0;
        c.scene.radii[2] = 3300.0;
        path = dir.file("camera.cub");
        OrvaTest::writeCameraCube(path, c);
        // Line 8 holds the special pixels, a large and a fractional value.
        Cube cube;
        cube.open(path, "rw");
        LineManager line(cube);
        line.SetLine(8, 1);
        cube.read(line);
        // Element i lands at sample i + 1, so sample 5 holds Lis and sample 7 holds 2.5.
        double const values[] = {Null, Lrs, Hrs, His, Lis, 1234567.0, 2.5, 0.000123456789};
        for (int i = 0; i < 8; i++) line[i] = values[i];
        cube.write(line);
        // Closed before a test opens the same file through info, so that the report reads the
        // changed line.
        cube.close();

        CameraCube off;
        // Puts the boresight thousands of samples away from the small image, so the positions
        // tested in this cube look past the target.
        off.boresightSample = 10000.5;
        offPath = dir.file("off.cub");
        OrvaTest::writeCameraCube(offPath, off);
      }

      //! The report, owned.
      std::unique_ptr<PvlGroup> take(PvlGroup *g) { return std::unique_ptr<PvlGroup>(g); }

      // Keeps the group's order, so a comparison with names also catches a keyword in the wrong
      // place.
      std::vector<std::string> keywordNames(PvlGroup const &g) {
        std::vector<std::string> v;
        for (int i = 0; i < g.Keywords(); i++) v.push_back(g[i].Name());
        return v;
      }

      // Declared before info and so destroyed after it: info closes its cubes before the directory
      // is removed.
      OrvaTest::TempDir dir;
      std::string path, offPath;
      CameraPointInfo info;
  };

  // The text of one value of a keyword, where i counts from 0; for a vector keyword i = 2 is the z
  // component.
  std::string value(PvlGroup &g, std::string const &name, int i = 0) {
    return g[name.c_str()][i];
  }
}

// Compares a report made with default flags, hence without Error, with the same position set on a
// separate camera.
TEST_F(PointInfo, TheReportOfAPixelInOrderWithItsUnitsAndValues) {
  info.SetCube(path);
  std::unique_ptr<PvlGroup> g = take(info.SetImage(3.0, 5.0));
  EXPECT_EQ(g->Name(), "GroundPoint");
  EXPECT_EQ(keywordNames(*g), names);

  // The same camera state, read directly: the report's camera is the cube's.
  Cube cube;
  cube.open(path);
  Camera *camera = cube.getCamera();
  // Both cameras must stand at the same sample and line, or the comparisons below would mix two
  // positions.
  ASSERT_TRUE(camera->SetImage(3.0, 5.0));
  double lat = camera->UniversalLatitude(), lon = camera->UniversalLongitude();

  EXPECT_EQ(value(*g, "Filename"), path);
  EXPECT_EQ(value(*g, "Sample"), "3.0");
  EXPECT_EQ(value(*g, "PixelValue"), "52");
  EXPECT_EQ(value(*g, "PlanetocentricLatitude"), std::string(iString(lat)));
  // The tangent of the planetographic latitude is the planetocentric one times (equatorial / polar
  // radius) squared. Here the factor is about 1.125, so a latitude of 45 degrees would become
  // about 48.4.
  double graphic = std::atan(std::pow(3500.0 / 3300.0, 2) * std::tan(lat * M_PI / 180.0));
  EXPECT_NEAR((*g)["PlanetographicLatitude"][0].ToDouble(), graphic * 180.0 / M_PI, 1e-10);
  // The same longitude in four conventions. With lon = 200 they are 200, -160, 160 and 160; with
  // lon = 100 they are 100, 100, 260 and -100.
  struct Lon {
    const char *name;
    double expected;
  } const lons[] = {{"PositiveEast360Longitude", lon},
                    {"PositiveEast180Longitude", lon > 180.0 ? lon - 360.0 : lon},
                    {"PositiveWest360Longitude", 360.0 - lon},
                    {"PositiveWest180Longitude", 360.0 - lon > 180.0 ? -lon : 360.0 - lon}};
  for (Lon const &k : lons) EXPECT_NEAR((*g)[k.name][0].ToDouble(), k.expected, 1e-10) << k.name;

  double pB[3], pS[3], sun[3];
  camera->Coordinate(pB);
  camera->InstrumentPosition(pS);
  camera->SunPosition(sun);
  struct Vec {
    const char *name;
    double *v;
  } const vecs[] = {{"BodyFixedCoordinate", pB}, {"SpacecraftPosition", pS}, {"SunPosition", sun}};
  for (Vec const &k : vecs) {
    PvlKeyword &kw = (*g)[k.name];
    ASSERT_EQ(kw.Size(), 3) << k.name;
    for (int i = 0; i < 3; i++) {
      // Both sides are formatted by iString, so the match is of text and leaves no numeric
      // tolerance.
      EXPECT_EQ(std::string(kw[i]), std::string(iString(k.v[i])));
      EXPECT_EQ(kw.Unit(i), "km");
    }
  }

  // Angles are reported without a unit, which reads back as empty text; the last three rows check
  // that for an illumination angle, an azimuth and a latitude.
  struct Unit {
    const char *name, *unit;
  } const units[] = {{"LocalRadius", "meters"}, {"SampleResolution", "meters/pixel"},
                     {"LineResolution", "meters/pixel"}, {"SlantDistance", "km"},
                     {"TargetCenterDistance", "km"}, {"SpacecraftAltitude", "km"},
                     {"SolarDistance", "AU"}, {"EphemerisTime", "seconds"},
                     {"LocalSolarTime", "hour"}, {"Phase", ""}, {"SubSolarAzimuth", ""},
                     {"PlanetocentricLatitude", ""}};
  for (Unit const &k : units) EXPECT_EQ((*g)[k.name].Unit(), k.unit) << k.name;

  // These hold the sub-spacecraft point despite the similar names in the report code, where sslat
  // and sslon are the sub-solar point; here that one is in sunlat and sunlon.
  double sslat, sslon;
  camera->SubSpacecraftPoint(sslat, sslon);
  EXPECT_EQ(value(*g, "SubSpacecraftLatitude"), std::string(iString(sslat)));
  EXPECT_EQ(value(*g, "SubSpacecraftGroundAzimuth"),
            std::string(iString(Camera::GroundAzimuth(lat, lon, sslat, sslon))));
  // Both ground azimuths are geod's forward azimuths on a sphere, at the
  // point toward the sub-spacecraft and the sub-solar point.
  double sunlat, sunlon;
  camera->SubSolarPoint(sunlat, sunlon);
  std::ostringstream geod;
  // Seventeen significant digits carry a double through text unchanged, so the script works on the
  // same coordinates as the report.
  geod.precision(17);
  // With -I geod solves the inverse problem: each input line is a start and an end point as
  // latitude and longitude, and the first output column is the azimuth at the start. The modulo
  // brings a negative azimuth into the report's range, for example -30 to 330.
  geod << "import subprocess\n"
       << "out = subprocess.run(['geod', '-I', '+ellps=sphere', '-f', '%.12f'], input='"
       << lat << " " << lon << " " << sslat << " " << sslon << "\\n" << lat << " " << lon << " "
       << sunlat << " " << sunlon << "\\n', capture_output=True, text=True, check=True).stdout\n"
       << "for line in out.splitlines():\n"
       << "    print(float(line.split()[0]) % 360.0)\n";
  std::istringstream azimuths(OrvaTest::python(geod.str()));
  // A value of -1 lies outside the script's range of 0 to 360, so empty output cannot pass for an
  // azimuth.
  double toSpacecraft = -1.0, toSun = -1.0;
  azimuths >> toSpacecraft >> toSun;
  EXPECT_NEAR((*g)["SubSpacecraftGroundAzimuth"][0].ToDouble(), toSpacecraft, 1e-8);
  EXPECT_NEAR((*g)["SubSolarGroundAzimuth"][0].ToDouble(), toSun, 1e-8);
  EXPECT_EQ(value(*g, "LocalRadius"), std::string(iString(camera->LocalRadius().GetMeters())));
  EXPECT_EQ(value(*g, "NorthAzimuth"), std::string(iString(camera->NorthAzimuth())));
  EXPECT_EQ(value(*g, "Emission"), std::string(iString(camera->EmissionAngle())));
  EXPECT_EQ(value(*g, "SolarLongitude"), "123.25");

  // Comments on the four section heads.
  EXPECT_EQ((*g)["SpacecraftPosition"].Comment(0), "# Spacecraft Information");
  EXPECT_EQ((*g)["SunPosition"].Comment(0), "# Sun Information");
  EXPECT_EQ((*g)["Phase"].Comment(0), "# Illumination and Other");
  EXPECT_EQ((*g)["EphemerisTime"].Comment(0), "# Time");

  // UTC against erfa's conversion of the ephemeris time.
  double et = (*g)["EphemerisTime"][0].ToDouble();
  // SetUp leaves the time of its cube unchanged, so a fresh CameraCube holds the expected one.
  EXPECT_NEAR(et, OrvaTest::CameraCube().et, 1e-6);
  std::ostringstream py;
  py.precision(17);
  // The ephemeris time counts TDB seconds from Julian date 2451545.0. The script subtracts TDB -
  // TT, then goes from TT to TAI to UTC. It prints a space in place of the colon before the
  // seconds, so that the stream splits the date and minute from the seconds.
  py << "import erfa\n"
     << "et = " << et << "\n"
     << "tt1, tt2 = 2451545.0, (et - erfa.dtdb(2451545.0, et / 86400.0, 0.0, 0.0, 0.0, 0.0)) / 86400.0\n"
     << "tai1, tai2 = erfa.tttai(tt1, tt2)\n"
     << "u1, u2 = erfa.taiutc(tai1, tai2)\n"
     << "y, m, d, f = erfa.d2dtf('UTC', 6, u1, u2)\n"
     << "print('%04d-%02d-%02dT%02d:%02d %d.%06d' % (y, m, d, f[0], f[1], f[2], f[3]))\n";
  std::istringstream erfaOut(OrvaTest::python(py.str()));
  std::string minute;
  double second;
  erfaOut >> minute >> second;
  std::string utc = value(*g, "UTC");
  // In a text such as 2000-01-01T11:58:55.816 the first 16 characters run through the minute, and
  // the seconds start at index 17, after the colon. The minute must match as text, while the
  // seconds are allowed a small numeric difference.
  EXPECT_EQ(utc.substr(0, 16), minute);
  EXPECT_NEAR(iString(utc.substr(17)).ToDouble(), second, 1e-4) << utc;
}

TEST_F(PointInfo, PixelValuesByRoundingAndTheirTexts) {
  info.SetCube(path);
  struct Case {
    double sample, line;
    std::string text;
  } const cases[] = {
    {4.5, 5.0, "54"}, {4.49, 5.0, "53"}, {1.0, 8.0, "Null"}, {2.0, 8.0, "Lrs"},
    {3.0, 8.0, "Hrs"}, {4.0, 8.0, "His"}, {5.0, 8.0, "Lis"}, {6.0, 8.0, "1.23457e+06"},
    {7.0, 8.0, "2.5"}, {8.0, 8.0, "0.000123457"}, {4.6, 7.6, "Lis"},
  };
  for (Case const &k : cases) {
    std::unique_ptr<PvlGroup> g = take(info.SetImage(k.sample, k.line));
    EXPECT_EQ(value(*g, "PixelValue"), k.text) << k.sample << " " << k.line;
  }
  // The centre is each count times 0.5.
  std::unique_ptr<PvlGroup> centre = take(info.SetCenter());
  // Eight samples times 0.5 give 4.0, the middle of pixel 4, and not 4.5, the border between
  // pixels 4 and 5.
  EXPECT_EQ(value(*centre, "Sample"), "4.0");
  EXPECT_EQ(value(*centre, "Line"), "4.0");
  std::unique_ptr<PvlGroup> s = take(info.SetSample(2.5));
  EXPECT_EQ(value(*s, "Sample"), "2.5");
  EXPECT_EQ(value(*s, "Line"), "4.0");
  std::unique_ptr<PvlGroup> l = take(info.SetLine(7.0));
  EXPECT_EQ(value(*l, "Sample"), "4.0");
  EXPECT_EQ(value(*l, "Line"), "7.0");
}

// Runs each request twice, without and with allowErrors, so that the raised error and the text in
// Error are held to the same message.
TEST_F(PointInfo, ErrorsAndTheFailureForm) {
  std::string const none =
      "Requested position does not project in camera model; no surface intersection";
  std::string const outside =
      "Requested position does not project in camera model; not inside cube";
  struct Case {
    std::string name;
    // Selects the cube whose camera looks past the target.
    bool offPlanet;
    double sample, line;
    bool allowOutside;
    std::string error;  // raised without allowErrors, and in Error with it; empty: success
  };
  // Allowing positions outside the cube waives just the cube test: the last case still fails, for
  // want of a surface intersection.
  std::vector<Case> cases = {
    {"inside", false, 3.0, 3.0, false, ""},
    {"outside", false, 20.0, 3.0, false, outside},
    {"outside allowed", false, 20.0, 3.0, true, ""},
    {"no intersection", true, 3.0, 3.0, false, none},
    {"no intersection, outside allowed", true, 20.0, 3.0, true, none},
  };
  for (Case const &k : cases) {
    SCOPED_TRACE(k.name);
    info.SetCube(k.offPlanet ? offPath : path);
    if (k.error.empty()) {
      std::unique_ptr<PvlGroup> g = take(info.SetImage(k.sample, k.line, k.allowOutside));
      EXPECT_EQ(g->Keywords(), 39);
      std::unique_ptr<PvlGroup> e = take(info.SetImage(k.sample, k.line, k.allowOutside, true));
      ASSERT_EQ(e->Keywords(), 40);
      EXPECT_EQ((*e)[39].Name(), "Error");
      EXPECT_EQ(value(*e, "Error"), "N/A");
      // LocalRadius is N/A in the failure form, so a real value here proves that the success form
      // was written.
      EXPECT_NE(value(*e, "LocalRadius"), "N/A");
      // The last pixel ends at sample 8.5, so 20.0 lies beyond the image. The geometry is still
      // reported there, but the pixel read outside the cube comes back as Null.
      if (k.sample > 8.5) {
        EXPECT_EQ(value(*e, "PixelValue"), "Null");
      }
      continue;
    }
    // The delete matters when no error is raised: the unexpected report is then freed, and
    // expectError is left to fail the test.
    OrvaTest::expectError([&]() { delete info.SetImage(k.sample, k.line, k.allowOutside); },
                          iException::CameraError, k.error);
    std::unique_ptr<PvlGroup> g = take(info.SetImage(k.sample, k.line, k.allowOutside, true));
    ASSERT_EQ(g->Keywords(), 40);
    EXPECT_EQ(keywordNames(*g).back(), "Error");
    EXPECT_EQ(value(*g, "Error"), k.error);
    EXPECT_EQ(value(*g, "Filename"), k.offPlanet ? offPath : path);
    // The requested position survives in the failure form, as do the file and the time, so a
    // reader can tell which request failed.
    EXPECT_EQ((*g)["Sample"][0].ToDouble(), k.sample);
    EXPECT_EQ((*g)["Line"][0].ToDouble(), k.line);
    EXPECT_NE(value(*g, "EphemerisTime"), "N/A");
    EXPECT_EQ((*g)["EphemerisTime"].Unit(), "seconds");
    EXPECT_NE(value(*g, "UTC"), "N/A");
    EXPECT_EQ(value(*g, "LocalRadius"), "N/A");
    // Setting N/A replaces the value together with its unit, whereas the ephemeris time is written
    // again with its unit after the fill.
    EXPECT_EQ((*g)["LocalRadius"].Unit(), "");
    EXPECT_EQ(value(*g, "PixelValue"), "N/A");
    // Vector keywords keep three values in both forms, so code that reads them by index works on a
    // failed report too.
    for (const char *v : {"BodyFixedCoordinate", "SpacecraftPosition", "SunPosition"}) {
      ASSERT_EQ((*g)[v].Size(), 3);
      for (int i = 0; i < 3; i++) EXPECT_EQ(value(*g, v, i), "N/A");
    }
    EXPECT_EQ((*g)["Phase"].Comment(0), "# Illumination and Other");
  }

  // Off the planet and outside the cube: the intersection error is raised
  // first, while the report names the cube test.
  info.SetCube(offPath);
  OrvaTest::expectError([&]() { delete info.SetImage(20.0, 3.0); }, iException::CameraError,
                        none);
  // With errors allowed GetPointInfo does not stop at the missing intersection; it goes on to the
  // cube test, which overwrites the message. Without them it throws at the first test.
  std::unique_ptr<PvlGroup> both = take(info.SetImage(20.0, 3.0, false, true));
  EXPECT_EQ(value(*both, "Error"), outside);

  // A ground point the camera does not see, from a position inside the cube.
  info.SetCube(path);
  // Leaves the camera at a position inside the cube, so the failed SetGround below trips the
  // intersection test and not the cube test.
  delete info.SetImage(3.0, 3.0);
  OrvaTest::expectError([&]() { delete info.SetGround(-10.0, 200.0); }, iException::CameraError,
                        none);
  std::unique_ptr<PvlGroup> far = take(info.SetGround(-10.0, 200.0, false, true));
  EXPECT_EQ(value(*far, "Error"), none);
}

// The camera still has an intersection inside the cube, so neither test in GetPointInfo sets a
// message or throws. The passed flag alone selects the failure form, even with errors not allowed.
TEST_F(PointInfo, AFailedOperationOverAGoodPositionGivesTheFailureForm) {
  info.SetCube(path);
  delete info.SetImage(3.0, 3.0);
  std::unique_ptr<PvlGroup> g = take(info.GetPointInfo(false, false, false));
  EXPECT_EQ(g->Keywords(), 39);
  EXPECT_EQ(value(*g, "Phase"), "N/A");
  EXPECT_EQ(value(*g, "Sample"), "3.0");
  std::unique_ptr<PvlGroup> e = take(info.GetPointInfo(false, false, true));
  ASSERT_EQ(e->Keywords(), 40);
  EXPECT_EQ(value(*e, "Error"), "");
}

TEST_F(PointInfo, CubesAreNeededReusedAndNotKeptAfterAFailure) {
  std::string const noCube = "Please set a cube before setting parameters";
  // Each request must reach CheckCube before it touches the camera pointer, which is null while no
  // cube is set.
  auto everySetter = [&]() {
    OrvaTest::expectError([&]() { delete info.SetImage(1, 1); }, iException::ProgrammerError,
                          noCube);
    OrvaTest::expectError([&]() { delete info.SetCenter(); }, iException::ProgrammerError,
                          noCube);
    OrvaTest::expectError([&]() { delete info.SetSample(1); }, iException::ProgrammerError,
                          noCube);
    OrvaTest::expectError([&]() { delete info.SetLine(1); }, iException::ProgrammerError,
                          noCube);
    OrvaTest::expectError([&]() { delete info.SetGround(0, 0); }, iException::ProgrammerError,
                          noCube);
  };
  everySetter();

  // The same name again is the same open cube with the same camera state.
  info.SetCube(path);
  delete info.SetImage(2.0, 6.0);
  info.SetCube(path);
  // No position is set after the second SetCube, so 2.0 and 6.0 can come only from a camera that
  // kept its state; a cube opened anew would have lost it.
  std::unique_ptr<PvlGroup> g = take(info.GetPointInfo(true, false, false));
  EXPECT_EQ(value(*g, "Sample"), "2.0");
  EXPECT_EQ(value(*g, "Line"), "6.0");

  // A cube without a camera: the error passes on and no cube is kept.
  std::string plain = dir.file("plain.cub");
  {
    Cube cube;
    // A bare cube with no camera data: it opens, and the failure comes from getCamera.
    cube.setDimensions(2, 2, 1);
    cube.create(plain);
    cube.close();
  }
  EXPECT_NE(OrvaTest::errorsOf([&]() { info.SetCube(plain); }), "");
  // The cube at path was current until the failed call. SetCube clears both pointers before it
  // opens anything, so the earlier camera can no longer answer.
  everySetter();
  // Here OpenCube itself fails, the other way for SetCube to leave no cube behind.
  EXPECT_NE(OrvaTest::errorsOf([&]() { info.SetCube(dir.file("missing.cub")); }), "");
  everySetter();
}

TEST_F(PointInfo, ThePixelIsBandOneOfTheCubeAsOpened) {
  CameraCube c;
  c.scene.bands = 3;
  std::string bands = dir.file("bands.cub");
  OrvaTest::writeCameraCube(bands, c);
  {
    Cube cube;
    cube.open(bands, "rw");
    LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      // Codes the band in the hundreds and the zero-based sample index in the units, so sample 3
      // of band 2 holds 202.
      for (int i = 0; i < line.size(); i++) line[i] = 100.0 * line.Band() + i;
      cube.write(line);
    }
    cube.close();
  }
  // The text after the plus sign selects the bands to open. The report reads band 1 of that
  // selection: +3 gives 302, and +2,1 puts band 2 first and gives 202.
  struct Case {
    std::string name, text;
  } const cases[] = {{bands, "102"}, {bands + "+3", "302"}, {bands + "+2,1", "202"}};
  for (Case const &k : cases) {
    SCOPED_TRACE(k.name);
    info.SetCube(k.name);
    std::unique_ptr<PvlGroup> g = take(info.SetImage(3.0, 4.0));
    EXPECT_EQ(value(*g, "PixelValue"), k.text);
  }
}
