// Builds a 64 x 64 framing image of Mars taken from a circular orbit. The
// cube carries the SPICE state of the observation as a cube with attached
// geometry does: the four cache tables (spacecraft and sun positions,
// instrument pointing and body rotation) and the instrument values in its
// NaifKeywords object, so no kernel is read. Each pixel is filled with the
// cosine of the incidence angle found through the cube's camera model (a
// plug-in of the program's own); then pixels are mapped to the ground and
// ground points back to pixels.
//
//   cameracube OUT.cub
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include <QDir>

#include "Camera.h"
#include "Cube.h"
#include "Filename.h"
#include "iException.h"
#include "iTime.h"
#include "LineManager.h"
#include "PixelType.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Quaternion.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

namespace {
  typedef std::vector<double> Vec;

  const int Size = 64;
  const int IkCode = -100001;        // instrument; spacecraft -100
  const double Radius = 3396.19;     // km, a spherical Mars
  const double Orbit = 3796.19;      // km from the centre: 400 km up
  const double Period = 7060.0;      // s
  const double Inclination = 0.6;    // rad
  const double Spin = 7.0882e-5;     // rad/s of Mars about its pole
  const double Start = 1.0e8;        // ephemeris seconds of the first table point
  const double Exposure = 0.2;       // s

  Vec spacecraft(double et) {
    double w = 2.0 * M_PI / Period, a = w * (et - Start);
    double c = std::cos(Inclination), s = std::sin(Inclination);
    return {Orbit * std::cos(a), Orbit * std::sin(a) * c, Orbit * std::sin(a) * s,
            -Orbit * w * std::sin(a), Orbit * w * std::cos(a) * c, Orbit * w * std::cos(a) * s};
  }

  Vec sun(double) {
    return {1.2e8, -1.9e8, 0.4e8, 0.0, 0.0, 0.0};
  }

  //! J2000 to body-fixed: a turn about the pole.
  Vec body(double et) {
    double a = 0.3 + Spin * (et - Start), c = std::cos(a), s = std::sin(a);
    return {c, s, 0, -s, c, 0, 0, 0, 1};
  }

  Vec unit(Vec v) {
    double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / n, v[1] / n, v[2] / n};
  }

  Vec cross(Vec const &a, Vec const &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  }

  //! J2000 to the instrument: the boresight (z) at the target centre, x along the track.
  Vec pointing(double et) {
    Vec s = spacecraft(et);
    Vec z = unit({-s[0], -s[1], -s[2]});
    Vec y = unit(cross(z, {s[3], s[4], s[5]}));
    Vec x = cross(y, z);
    return {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]};
  }

  Orva::TableRecord doubles(std::vector<std::string> const &names) {
    Orva::TableRecord record;
    for (std::string const &n : names) {
      Orva::TableField field(n, Orva::TableField::Double, 1);
      record += field;
    }
    return record;
  }

  Vec times() {
    Vec t;
    for (int i = 0; i <= 10; i++) t.push_back(Start + 0.1 * i);
    return t;
  }

  Orva::Table positions(std::string const &name, Vec (*f)(double)) {
    Orva::TableRecord record = doubles({"J2000X", "J2000Y", "J2000Z", "J2000XV", "J2000YV",
                                        "J2000ZV", "ET"});
    Orva::Table table(name, record);
    for (double t : times()) {
      Vec s = f(t);
      for (int k = 0; k < 6; k++) record[k] = s[k];
      record[6] = t;
      table += record;
    }
    table.Label().AddKeyword(Orva::PvlKeyword("CacheType", "Linear"));
    return table;
  }

  Orva::Table rotations(std::string const &name, int frame, Vec (*f)(double)) {
    Orva::TableRecord record = doubles({"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "ET"});
    Orva::Table table(name, record);
    for (double t : times()) {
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

  void add(Orva::PvlContainer &c, std::string const &name, Vec const &values) {
    Orva::PvlKeyword key(name);
    for (double v : values) key.AddValue(Orva::iString(v));
    c.AddKeyword(key);
  }

  //! The label groups and the instrument values of the observation.
  void describe(Orva::Cube &cube) {
    Orva::PvlGroup inst("Instrument");
    inst.AddKeyword(Orva::PvlKeyword("SpacecraftName", "ExampleCraft"));
    inst.AddKeyword(Orva::PvlKeyword("InstrumentId", "NadirCam"));
    inst.AddKeyword(Orva::PvlKeyword("TargetName", "Mars"));
    // The shutter opens 0.4 s after the first table point.
    inst.AddKeyword(Orva::PvlKeyword("StartTime", Orva::iTime(Start + 0.4).UTC()));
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

    Orva::Table t = positions("InstrumentPosition", spacecraft);
    cube.write(t);
    t = positions("SunPosition", sun);
    cube.write(t);
    t = rotations("InstrumentPointing", IkCode, pointing);
    cube.write(t);
    t = rotations("BodyRotation", 10014, body);
    cube.write(t);
  }

  const char *LeapSeconds =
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
   * Times need a leap-second kernel in the data area, and the installation
   * has none: the program works in a copy of the installed data area beside
   * its output, with the kernel added.
   */
  void useOwnDataArea(std::string const &dir) {
    namespace fs = std::filesystem;
    Orva::PvlGroup &data = Orva::Preference::Preferences().FindGroup("DataDirectory");
    std::string installed = Orva::Filename(data["Base"][0]).Expanded();
    fs::remove_all(dir);
    fs::copy(installed, dir, fs::copy_options::recursive);
    fs::create_directories(dir + "/kernels/lsk");
    std::ofstream(dir + "/kernels/lsk/naif0001.tls") << LeapSeconds;
    data.AddKeyword(Orva::PvlKeyword("Base", dir), Orva::PvlContainer::Replace);
  }
}

int main(int argc, char *argv[]) {
  if (argc != 2) {
    std::cerr << "usage: cameracube OUT.cub" << std::endl;
    return 2;
  }
  try {
    useOwnDataArea(QDir::currentPath().toStdString() + "/cameracube-data");
    {
      Orva::Cube cube;
      cube.setDimensions(Size, Size, 1);
      cube.setPixelType(Orva::Real);
      cube.create(argv[1]);
      describe(cube);
      cube.close();
    }

    // Shade the image through its camera: the cosine of the incidence angle.
    Orva::Cube cube;
    cube.open(argv[1], "rw");
    Orva::Camera *camera = cube.getCamera();
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) {
        line[i] = camera->SetImage(i + 1, line.Line()) ?
                  std::cos(camera->IncidenceAngle() * M_PI / 180.0) : Orva::Null;
      }
      cube.write(line);
    }
    std::cout << std::fixed << std::setprecision(6);
    std::cout << "Framing image of " << Size << " x " << Size << " pixels, "
              << camera->PixelResolution() << " m/pixel at the centre" << std::endl;

    struct Pixel { double sample, line; } pixels[] = {{1, 1}, {32.5, 32.5}, {64, 1}, {64, 64}};
    for (Pixel const &p : pixels) {
      if (!camera->SetImage(p.sample, p.line)) {
        std::cout << "pixel (" << p.sample << ", " << p.line << ") misses Mars" << std::endl;
        continue;
      }
      double lat = camera->UniversalLatitude(), lon = camera->UniversalLongitude();
      std::cout << "pixel (" << p.sample << ", " << p.line << ") -> latitude " << lat
                << ", longitude " << lon << ", incidence " << camera->IncidenceAngle()
                << ", emission " << camera->EmissionAngle();
      camera->SetUniversalGround(lat, lon);
      std::cout << " -> back to (" << camera->Sample() << ", " << camera->Line() << ")"
                << std::endl;
    }
    cube.close();
  }
  catch (Orva::iException &e) {
    e.Report(false);
    return 1;
  }
  return 0;
}
