#ifndef MarsFraming_h
#define MarsFraming_h
// The observation geometry the camera examples share: framing images of a
// spherical Mars from a circular orbit, through the cameracube example's
// camera-model plug-in (spacecraft "ExampleCraft", instrument "NadirCam").
// An image carries its SPICE state as a cube with attached geometry does:
// the four cache tables and the instrument values in its NaifKeywords object,
// so no kernel is read. The examples work in a copy of the installed data
// area that adds the leap-second kernel time conversions need.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Cube.h"
#include "Filename.h"
#include "iString.h"
#include "iTime.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Quaternion.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

namespace MarsFraming {
  typedef std::vector<double> Vec;

  const int Size = 64;               // samples and lines of an image
  const int IkCode = -100001;        // instrument; spacecraft -100
  const double Radius = 3396.19;     // km, a spherical Mars
  const double Orbit = 3796.19;      // km from the centre: 400 km up
  const double Period = 7060.0;      // s
  const double Inclination = 0.6;    // rad
  const double Spin = 7.0882e-5;     // rad/s of Mars about its pole
  const double Start = 1.0e8;        // ephemeris seconds of the orbit's reference time
  const double Exposure = 0.2;       // s

  inline Vec spacecraft(double et) {
    double w = 2.0 * M_PI / Period, a = w * (et - Start);
    double c = std::cos(Inclination), s = std::sin(Inclination);
    return {Orbit * std::cos(a), Orbit * std::sin(a) * c, Orbit * std::sin(a) * s,
            -Orbit * w * std::sin(a), Orbit * w * std::cos(a) * c, Orbit * w * std::cos(a) * s};
  }

  inline Vec sun(double) {
    return {1.2e8, -1.9e8, 0.4e8, 0.0, 0.0, 0.0};
  }

  //! J2000 to body-fixed: a turn about the pole.
  inline Vec body(double et) {
    double a = 0.3 + Spin * (et - Start), c = std::cos(a), s = std::sin(a);
    return {c, s, 0, -s, c, 0, 0, 0, 1};
  }

  inline Vec unit(Vec v) {
    double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / n, v[1] / n, v[2] / n};
  }

  inline Vec cross(Vec const &a, Vec const &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  }

  //! J2000 to the instrument: the boresight (z) at the target centre, x along the track.
  inline Vec pointing(double et) {
    Vec s = spacecraft(et);
    Vec z = unit({-s[0], -s[1], -s[2]});
    Vec y = unit(cross(z, {s[3], s[4], s[5]}));
    Vec x = cross(y, z);
    return {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]};
  }

  inline Orva::TableRecord doubles(std::vector<std::string> const &names) {
    Orva::TableRecord record;
    for (std::string const &n : names) {
      Orva::TableField field(n, Orva::TableField::Double, 1);
      record += field;
    }
    return record;
  }

  //! The table times of one image: a second from its first table point.
  inline Vec times(double first) {
    Vec t;
    for (int i = 0; i <= 10; i++) t.push_back(first + 0.1 * i);
    return t;
  }

  inline Orva::Table positions(std::string const &name, double first, Vec (*f)(double)) {
    Orva::TableRecord record = doubles({"J2000X", "J2000Y", "J2000Z", "J2000XV", "J2000YV",
                                        "J2000ZV", "ET"});
    Orva::Table table(name, record);
    for (double t : times(first)) {
      Vec s = f(t);
      for (int k = 0; k < 6; k++) record[k] = s[k];
      record[6] = t;
      table += record;
    }
    table.Label().AddKeyword(Orva::PvlKeyword("CacheType", "Linear"));
    return table;
  }

  inline Orva::Table rotations(std::string const &name, double first, int frame,
                               Vec (*f)(double)) {
    Orva::TableRecord record = doubles({"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "ET"});
    Orva::Table table(name, record);
    for (double t : times(first)) {
      Vec q = Orva::Quaternion(f(t)).GetQuaternion();
      for (int k = 0; k < 4; k++) record[k] = q[k];
      record[4] = t;
      table += record;
    }
    Orva::PvlKeyword frames("TimeDependentFrames", Orva::iString(frame));
    frames.AddValue("1");
    table.Label().AddKeyword(frames);
    return table;
  }

  inline void add(Orva::PvlContainer &c, std::string const &name, Vec const &values) {
    Orva::PvlKeyword key(name);
    for (double v : values) key.AddValue(Orva::iString(v));
    c.AddKeyword(key);
  }

  /**
   * The label groups, the instrument values and the cache tables of an
   * exposure 0.4 s after the image's first table point; a clock count, when
   * given, goes into the Instrument group (it makes the image's serial number).
   */
  inline void describe(Orva::Cube &cube, double first, std::string const &clock = "") {
    Orva::PvlGroup inst("Instrument");
    inst.AddKeyword(Orva::PvlKeyword("SpacecraftName", "ExampleCraft"));
    inst.AddKeyword(Orva::PvlKeyword("InstrumentId", "NadirCam"));
    inst.AddKeyword(Orva::PvlKeyword("TargetName", "Mars"));
    if (!clock.empty()) inst.AddKeyword(Orva::PvlKeyword("SpacecraftClockCount", clock));
    inst.AddKeyword(Orva::PvlKeyword("StartTime", Orva::iTime(first + 0.4).UTC()));
    inst.AddKeyword(Orva::PvlKeyword("ExposureDuration", Orva::iString(Exposure), "seconds"));
    cube.putGroup(inst);

    Orva::PvlGroup kernels("Kernels");
    kernels.AddKeyword(Orva::PvlKeyword("NaifFrameCode", Orva::iString(IkCode)));
    for (char const *k : {"TargetPosition", "InstrumentPointing", "InstrumentPosition"}) {
      kernels.AddKeyword(Orva::PvlKeyword(k, "Table"));
    }
    kernels.AddKeyword(Orva::PvlKeyword("CameraVersion", "1"));
    cube.putGroup(kernels);

    double pitch = 0.01;  // mm
    std::string ins = "INS" + Orva::iString(IkCode);
    Orva::PvlObject naif("NaifKeywords");
    add(naif, "BODY499_RADII", {Radius, Radius, Radius});
    add(naif, "BODY_FRAME_CODE", {10014});
    add(naif, ins + "_FOCAL_LENGTH", {50.0});
    add(naif, ins + "_PIXEL_PITCH", {pitch});
    add(naif, ins + "_TRANSX", {0.0, pitch, 0.0});
    add(naif, ins + "_TRANSY", {0.0, 0.0, pitch});
    add(naif, ins + "_ITRANSS", {0.0, 1.0 / pitch, 0.0});
    add(naif, ins + "_ITRANSL", {0.0, 0.0, 1.0 / pitch});
    cube.getLabel()->AddObject(naif);

    Orva::Table t = positions("InstrumentPosition", first, spacecraft);
    cube.write(t);
    t = positions("SunPosition", first, sun);
    cube.write(t);
    t = rotations("InstrumentPointing", first, IkCode, pointing);
    cube.write(t);
    t = rotations("BodyRotation", first, 10014, body);
    cube.write(t);
  }

  const char *const LeapSeconds =
      "KPL/LSK\n\n"
      "Leap seconds to 2017, for the example's own data area.\n\n"
      "\\begindata\n\n"
      "DELTET/DELTA_T_A = 32.184\nDELTET/K = 1.657D-3\nDELTET/EB = 1.671D-2\n"
      "DELTET/M = ( 6.239996D0 1.99096871D-7 )\n"
      "DELTET/DELTA_AT = ( 10, @1972-JAN-1 11, @1972-JUL-1 12, @1973-JAN-1 13, @1974-JAN-1\n"
      "  14, @1975-JAN-1 15, @1976-JAN-1 16, @1977-JAN-1 17, @1978-JAN-1 18, @1979-JAN-1\n"
      "  19, @1980-JAN-1 20, @1981-JUL-1 21, @1982-JUL-1 22, @1983-JUL-1 23, @1985-JUL-1\n"
      "  24, @1988-JAN-1 25, @1990-JAN-1 26, @1991-JAN-1 27, @1992-JUL-1 28, @1993-JUL-1\n"
      "  29, @1994-JUL-1 30, @1996-JAN-1 31, @1997-JUL-1 32, @1999-JAN-1 33, @2006-JAN-1\n"
      "  34, @2009-JAN-1 35, @2012-JUL-1 36, @2015-JUL-1 37, @2017-JAN-1 )\n\n"
      "\\begintext\n";

  /**
   * Copies the installed data area to base (replacing what was there), adds
   * the leap-second kernel and makes the copy the "Base" data directory.
   */
  inline void useOwnBase(std::string const &base) {
    namespace fs = std::filesystem;
    Orva::PvlGroup &data = Orva::Preference::Preferences().FindGroup("DataDirectory");
    std::string installed = Orva::Filename(data["Base"][0]).Expanded();
    fs::remove_all(base);
    fs::create_directories(fs::path(base).parent_path());
    fs::copy(installed, base, fs::copy_options::recursive);
    fs::create_directories(base + "/kernels/lsk");
    std::ofstream(base + "/kernels/lsk/naif0001.tls") << LeapSeconds;
    data.AddKeyword(Orva::PvlKeyword("Base", base), Orva::PvlContainer::Replace);
  }
}

#endif
