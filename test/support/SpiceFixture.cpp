/*
 * Turns an analytic scene into a cube file whose label and cache tables agree with closed-form
 * geometry, so that a test can compute the expected answer itself. The scene's functions give
 * spacecraft, sun, body rotation and pointing at any ephemeris time; the table builders sample
 * them at the scene's times and can pass the result through the library's position and rotation
 * classes to get another stored form. The writer builds the label, lets the caller edit it,
 * creates the cube and its pixels, copies the label parts over, and adds the requested tables
 * before closing.
 */
#include "SpiceFixture.h"

#include <cmath>

#include "Cube.h"
#include "iString.h"
#include "LineManager.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "PixelType.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

using namespace Orva;

namespace OrvaTest {
  namespace {
    // Holds a 3-vector, a 6-element state (position, then velocity) or a 9-element row-major
    // matrix; the length is not checked, so callers must pass the right kind.
    typedef std::vector<double> Vec;

    Vec cross(Vec const &a, Vec const &b) {
      return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    }

    // Takes its argument by value because it scales it in place. The vector must not have zero
    // length, or the division yields NaN.
    Vec unit(Vec v) {
      double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      for (double &x : v) x /= n;
      return v;
    }

    //! Row-major product a b of two 3x3 matrices.
    Vec product(Vec const &a, Vec const &b) {
      Vec m(9, 0.0);
      for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
          for (int k = 0; k < 3; k++) m[3 * i + j] += a[3 * i + k] * b[3 * k + j];
        }
      }
      return m;
    }

    //! The rotation of frame axes by angle about z (vectors map to the turned frame).
    Vec aboutZ(double angle) {
      // A quarter turn gives c = 0, s = 1 and maps (1, 0, 0) to (0, -1, 0): the axes turn forward,
      // so a fixed vector appears to turn back.
      double c = std::cos(angle), s = std::sin(angle);
      return {c, s, 0, -s, c, 0, 0, 0, 1};
    }

    Vec aboutX(double angle) {
      double c = std::cos(angle), s = std::sin(angle);
      return {1, 0, 0, 0, c, s, 0, -s, c};
    }

    TableRecord doubleRecord(std::vector<std::string> const &names) {
      TableRecord record;
      for (std::string const &n : names) {
        TableField field(n, TableField::Double, 1);
        record += field;
      }
      return record;
    }

    //! A linear position cache table of f at the scene's times.
    Table positionTable(std::string const &name, SpiceScene const &scene,
                        std::function<Vec(double)> const &f) {
      // The order of the names fixes the indices used below: 0 to 5 take the state in the order
      // the scene functions return it, 6 takes the time.
      TableRecord record = doubleRecord({"J2000X", "J2000Y", "J2000Z", "J2000XV", "J2000YV",
                                         "J2000ZV", "ET"});
      Table table(name, record);
      for (double t : scene.times()) {
        Vec s = f(t);
        for (int k = 0; k < 6; k++) record[k] = s[k];
        record[6] = t;
        table += record;
      }
      table.Label().AddKeyword(PvlKeyword("CacheType", "Linear"));
      return table;
    }

    //! The table in the requested form, converted by the library's own position code.
    Table positionInForm(Table linear, SpiceScene::PositionForm form, int target, int observer) {
      if (form == SpiceScene::PositionLinear) return linear;
      // The converted table goes back under the linear table's name, so the cube's table names do
      // not depend on the form.
      SpicePosition position(target, observer);
      position.LoadCache(linear);
      if (form == SpiceScene::PositionHermite) {
        position.Memcache2HermiteCache(1.0e-9);
      }
      else {
        position.SetPolynomial();
      }
      return position.Cache(linear.Name());
    }

    //! A quaternion cache table of f at the scene's times, for the frame.
    Table rotationTable(std::string const &name, SpiceScene const &scene, int frame,
                        std::function<Vec(double)> const &f) {
      TableRecord record = doubleRecord({"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "ET"});
      Table table(name, record);
      for (double t : scene.times()) {
        Vec m = f(t);
        double rows[3][3], q[4];
        // Unpacks the row-major matrix for m2q_c: m[5], for instance, goes to rows[1][2]. The
        // quaternion comes back with its scalar part first, which is column J2000Q0.
        for (int i = 0; i < 9; i++) rows[i / 3][i % 3] = m[i];
        m2q_c(rows, q);
        for (int k = 0; k < 4; k++) record[k] = q[k];
        record[4] = t;
        table += record;
      }
      PvlKeyword frames("TimeDependentFrames");
      frames.AddValue(iString(frame));
      frames.AddValue("1");
      table.Label().AddKeyword(frames);
      return table;
    }

    Table rotationInForm(Table cache, SpiceScene::RotationForm form, int frame) {
      if (form == SpiceScene::RotationCache) return cache;
      SpiceRotation rotation(frame);
      rotation.LoadCache(cache);
      rotation.SetPolynomial();
      return rotation.Cache(cache.Name());
    }

    void add(PvlGroup &group, std::string const &name, iString const &value) {
      group.AddKeyword(PvlKeyword(name, value));
    }
  }

  Vec SpiceScene::times() const {
    Vec t;
    for (int i = 0; i < points; i++) {
      // Both ends are included: 11 points from 1000 to 1010 are 1 s apart. A single point sits at
      // the start time, which also avoids dividing by zero.
      t.push_back(points > 1 ? startTime + i * (endTime - startTime) / (points - 1) : startTime);
    }
    return t;
  }

  Vec SpiceScene::spacecraft(double et) const {
    // The velocity is the exact time derivative of the position. The orbit angle counts from et =
    // 0, not from startTime: at et = 0 the spacecraft is at (r, 0, 0), and with the default values
    // it moves at r * w, about 3.38 km/s.
    double w = 2.0 * M_PI / orbitPeriod, a = w * et, r = orbitRadius;
    double ci = std::cos(inclination), si = std::sin(inclination);
    return {r * std::cos(a), r * std::sin(a) * ci, r * std::sin(a) * si,
            -r * w * std::sin(a), r * w * std::cos(a) * ci, r * w * std::cos(a) * si};
  }

  Vec SpiceScene::sun(double et) const {
    // Straight motion at constant velocity, so linear interpolation between table points
    // reproduces it up to rounding.
    Vec p0 = {-1.9e8, 1.2e8, 0.35e8}, v = {-12.0, -21.0, -9.5};
    return {p0[0] + v[0] * et, p0[1] + v[1] * et, p0[2] + v[2] * et, v[0], v[1], v[2]};
  }

  Vec SpiceScene::bodyRotation(double et) const {
    // The tilt applies first, then the spin about the tilted pole. The last row, the pole in
    // J2000, is therefore constant: (0, -sin, cos) of poleTilt.
    return product(aboutZ(0.7 + spinRate * et), aboutX(poleTilt));
  }

  Vec SpiceScene::pointing(double et) const {
    Vec s = spacecraft(et);
    // The matrix rows are the instrument axes in J2000. z points to the target's centre, y is
    // normal to the orbit plane, and x completes the right-handed set; since the orbit is
    // circular, x lies along the velocity. Rotating the spacecraft position by the result gives
    // (0, 0, -r).
    Vec z = unit({-s[0], -s[1], -s[2]});
    Vec v = {s[3], s[4], s[5]};
    Vec y = unit(cross(z, v));
    Vec x = cross(y, z);
    // Negating y and z together keeps the determinant at +1; negating z alone would give a mirror
    // image, which has no quaternion.
    if (reversedBoresight) return {x[0], x[1], x[2], -y[0], -y[1], -y[2], -z[0], -z[1], -z[2]};
    return {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]};
  }

  Vec rotate(Vec const &m, Vec const &v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
  }

  Pvl spiceLabel(SpiceScene const &scene) {
    Pvl label;
    PvlObject cube("OrvaCube");

    PvlGroup instrument("Instrument");
    add(instrument, "SpacecraftName", "ORVA TEST PROBE");
    add(instrument, "InstrumentId", "ORVACAM");
    add(instrument, "TargetName", scene.target);
    cube.AddGroup(instrument);

    std::string kernels = testTree() + "/data/kernels/";
    PvlGroup kernelGroup("Kernels");
    add(kernelGroup, "NaifIkCode", iString(scene.ikCode));
    add(kernelGroup, "LeapSecond", kernels + "lsk/naif0001.tls");
    add(kernelGroup, "TargetAttitudeShape", kernels + "pck/pck00001.tpc");
    add(kernelGroup, "TargetPosition", "Table");
    add(kernelGroup, "InstrumentPointing", "Table");
    add(kernelGroup, "Instrument", kernels + "ik/orvatest.ti");
    add(kernelGroup, "SpacecraftClock", kernels + "sclk/orvatest_one.tsc");
    add(kernelGroup, "InstrumentPosition", "Table");
    add(kernelGroup, "InstrumentAddendum", kernels + "ik/orvatest_two.ti");
    add(kernelGroup, "CameraVersion", "1");
    cube.AddGroup(kernelGroup);
    if (scene.originalInstrument) cube.AddGroup(PvlGroup("OriginalInstrument"));
    label.AddObject(cube);

    PvlObject naif("NaifKeywords");
    // The body code becomes part of the name, BODY499_RADII for the default scene, so bodyCode and
    // radii have to describe the same body.
    PvlKeyword radii("BODY" + iString(scene.bodyCode) + "_RADII");
    for (double r : scene.radii) radii.AddValue(iString(r));
    naif.AddKeyword(radii);
    naif.AddKeyword(PvlKeyword("BODY_FRAME_CODE", iString(scene.bodyFrameCode)));
    for (auto const &value : scene.naifValues) {
      PvlKeyword key(value.first);
      for (std::string const &v : value.second) key.AddValue(v);
      naif.AddKeyword(key);
    }
    label.AddObject(naif);
    return label;
  }

  void writeSpiceCube(std::string const &path, SpiceScene const &scene,
                      std::function<void(Pvl &)> const &edit,
                      std::vector<std::string> const &tables) {
    Pvl label = spiceLabel(scene);
    // The edit affects the label only: table contents are computed from the scene below. It must
    // leave the OrvaCube object in place, because its groups are looked up there.
    if (edit) edit(label);

    Cube cube;
    cube.setDimensions(scene.samples, scene.lines, scene.bands);
    cube.setPixelType(Real);
    cube.create(path);
    LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) line[i] = i + 10.0 * line.Line();
      cube.write(line);
    }

    PvlObject const &in = label.FindObject("OrvaCube");
    // Only the groups of OrvaCube are carried over, so keywords an edit puts directly in that
    // object do not reach the file. Other top-level objects are added whole.
    for (int g = 0; g < in.Groups(); g++) cube.putGroup(in.Group(g));
    for (int o = 0; o < label.Objects(); o++) {
      if (label.Object(o).Name() != "OrvaCube") cube.getLabel()->AddObject(label.Object(o));
    }

    // Integer division truncates toward zero, so -999001 gives -999.
    int spacecraftCode = scene.ikCode / 1000;
    // A table left out of the list is not written, though the Kernels group still says Table; a
    // name that matches none of the four is ignored.
    auto has = [&tables](std::string const &name) {
      for (std::string const &t : tables) if (t == name) return true;
      return false;
    };
    if (has("InstrumentPosition")) {
      Table t = positionInForm(positionTable("InstrumentPosition", scene,
                                             [&scene](double et) { return scene.spacecraft(et); }),
                               scene.instrumentPositionForm, spacecraftCode, scene.bodyCode);
      cube.write(t);
    }
    if (has("SunPosition")) {
      // 10 is the NAIF code of the Sun.
      Table t = positionInForm(positionTable("SunPosition", scene,
                                             [&scene](double et) { return scene.sun(et); }),
                               scene.sunPositionForm, 10, scene.bodyCode);
      cube.write(t);
    }
    if (has("InstrumentPointing")) {
      Table t = rotationInForm(rotationTable("InstrumentPointing", scene, scene.ikCode,
                                             [&scene](double et) { return scene.pointing(et); }),
                               scene.pointingForm, scene.ikCode);
      cube.write(t);
    }
    if (has("BodyRotation")) {
      Table t = rotationInForm(rotationTable("BodyRotation", scene, scene.bodyFrameCode,
                                             [&scene](double et) { return scene.bodyRotation(et); }),
                               scene.bodyRotationForm, scene.bodyFrameCode);
      // Added after the conversion, so the keyword is set on the table that is written, whichever
      // form was chosen.
      if (scene.solarLongitude) {
        t.Label().AddKeyword(PvlKeyword("SolarLongitude", iString(scene.solarLongitudeValue)));
      }
      cube.write(t);
    }
    cube.close();
  }
}
