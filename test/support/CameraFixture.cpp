/*
 * Turns a CameraCube into label keywords and a cube on disk, and writes a scene's geometry as
 * numpy source. writeCameraCube hands the scene to writeSpiceCube with a callback to applyCamera,
 * which fills in the instrument group and the kernel values. Both the labels and the script print
 * doubles at 17 digits, so a peer script computes with the same numbers as the scene it is given.
 */
#include "CameraFixture.h"

#include <iomanip>
#include <sstream>

#include "iString.h"
#include "iTime.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace OrvaTest {
  namespace {
    // 17 significant digits are enough for a double to read back unchanged; the stream's default
    // of 6 would round it.
    std::string text(double v) {
      std::ostringstream s;
      s << std::setprecision(17) << v;
      return s.str();
    }

    // The parameter is really a pointer, so the caller must pass at least three values.
    std::vector<std::string> texts(double const v[3]) {
      return {text(v[0]), text(v[1]), text(v[2])};
    }
  }

  SpiceScene CameraCube::defaultScene() {
    SpiceScene scene;
    scene.instrumentPositionForm = SpiceScene::PositionHermite;
    return scene;
  }

  // Zero counts as an explicit position; only negatives select the centre. With 16 samples,
  // summing 1 and firstSample 1 that is 16 / 2 + 0.5 + 0 = 8.5, midway between samples 8 and 9.
  double CameraCube::boresightS() const {
    if (boresightSample >= 0.0) return boresightSample;
    return (scene.samples * summing) / 2.0 + 0.5 + (firstSample - 1.0);
  }

  // An explicit line wins for either kind; the zero for Line applies only when none is set.
  double CameraCube::boresightL() const {
    if (boresightLine >= 0.0) return boresightLine;
    if (kind == Line) return 0.0;
    return (scene.lines * summing) / 2.0 + 0.5 + (firstLine - 1.0);
  }

  CameraCube lineScanCube() {
    CameraCube c;
    c.kind = CameraCube::Line;
    c.scene.samples = 16;
    c.scene.lines = 20;
    c.et = 1002.0;
    c.lineRate = 0.25;
    // The two pairs are inverses and must change together: 3 detector lines give x = 0.03 mm, and
    // 100 * 0.03 gives 3 lines back.
    double const x[3] = {0.0, 0.0, 0.01}, y[3] = {0.0, 0.01, 0.0};
    double const s[3] = {0.0, 0.0, 100.0}, l[3] = {0.0, 100.0, 0.0};
    for (int i = 0; i < 3; i++) {
      c.transx[i] = x[i];
      c.transy[i] = y[i];
      c.itranss[i] = s[i];
      c.itransl[i] = l[i];
    }
    return c;
  }

  std::string utcOf(double et) {
    return iTime(et).UTC();
  }

  void applyCamera(Pvl &label, CameraCube const &camera) {
    PvlGroup &inst = label.FindGroup("Instrument", Pvl::Traverse);
    inst["SpacecraftName"] = "Test Craft";
    inst["InstrumentId"] = camera.kind == CameraCube::Frame ? "FrameCam" : "LineCam";
    if (camera.kind == CameraCube::Frame) {
      // The frame's et is mid-exposure, so the start lies half an exposure earlier: 1005 - 0.5 / 2
      // = 1004.75.
      inst.AddKeyword(PvlKeyword("StartTime", utcOf(camera.et - camera.exposure / 2.0)));
      inst.AddKeyword(PvlKeyword("ExposureDuration", text(camera.exposure)));
      inst.AddKeyword(PvlKeyword("FirstLine", text(camera.firstLine)));
    }
    else {
      inst.AddKeyword(PvlKeyword("StartTime", utcOf(camera.et)));
      inst.AddKeyword(PvlKeyword("LineRate", text(camera.lineRate)));
      inst.AddKeyword(PvlKeyword("SensorLine", text(camera.sensorLine)));
    }
    inst.AddKeyword(PvlKeyword("Summing", text(camera.summing)));
    inst.AddKeyword(PvlKeyword("FirstSample", text(camera.firstSample)));
    if (camera.zDirection != 1.0) {
      inst.AddKeyword(PvlKeyword("ZDirection", text(camera.zDirection)));
    }

    PvlObject &naif = label.FindObject("NaifKeywords");
    std::string prefix = "INS" + iString(camera.scene.ikCode) + "_";
    // Replace lets these values supersede keywords of the same name already in the label.
    auto put = [&naif, &prefix](std::string const &name, std::vector<std::string> const &values) {
      PvlKeyword key(prefix + name);
      for (std::string const &v : values) key.AddValue(v);
      naif.AddKeyword(key, PvlContainer::Replace);
    };
    put("FOCAL_LENGTH", {text(camera.focalLength)});
    put("PIXEL_PITCH", {text(camera.pixelPitch)});
    put("TRANSX", texts(camera.transx));
    put("TRANSY", texts(camera.transy));
    put("ITRANSS", texts(camera.itranss));
    put("ITRANSL", texts(camera.itransl));
    put("OD_K", texts(camera.odk));
    // The resolved position is written, so the negative marker for the centre never reaches the
    // label.
    put("BORESIGHT_SAMPLE", {text(camera.boresightS())});
    put("BORESIGHT_LINE", {text(camera.boresightL())});
    // Runs last so that a test can override anything set above; an empty function would throw if
    // called.
    if (camera.edit) camera.edit(label);
  }

  void writeCameraCube(std::string const &path, CameraCube const &camera) {
    // The camera is captured by reference, so the callback is valid only while this call lasts.
    writeSpiceCube(path, camera.scene, [&camera](Pvl &label) { applyCamera(label, camera); });
  }

  // These turn the axes, not the vector: aboutZ(pi/2) takes (1, 0, 0) to (0, -1, 0). The text
  // expects np to be imported before it.
  std::string pythonRotations() {
    return "def aboutZ(a):\n"
           "    c, s = np.cos(a), np.sin(a)\n"
           "    return np.array([[c, s, 0], [-s, c, 0], [0, 0, 1.0]])\n"
           "def aboutX(a):\n"
           "    c, s = np.cos(a), np.sin(a)\n"
           "    return np.array([[1.0, 0, 0], [0, c, s], [0, -s, c]])\n";
  }

  std::string pythonScene(SpiceScene const &s) {
    std::ostringstream py;
    // The velocity is the exact derivative of the circular orbit. The rows of pointing are the
    // axes: z towards the centre, y normal to the orbit, x along the flight. A reversed boresight
    // negates both y and z, which keeps the matrix a proper rotation.
    py << std::setprecision(17)
       << "import numpy as np\n"
       << pythonRotations()
       << "def spacecraft(et):\n"
       << "    w = 2 * np.pi / " << s.orbitPeriod << "\n"
       << "    a, r, i = w * et, " << s.orbitRadius << ", " << s.inclination << "\n"
       << "    return np.array([r * np.cos(a), r * np.sin(a) * np.cos(i), r * np.sin(a) * np.sin(i)]),"
       << " np.array([-r * w * np.sin(a), r * w * np.cos(a) * np.cos(i), r * w * np.cos(a) * np.sin(i)])\n"
       << "def body(et):\n"
       << "    return aboutZ(0.7 + " << s.spinRate << " * et) @ aboutX(" << s.poleTilt << ")\n"
       << "def pointing(et):\n"
       << "    p, v = spacecraft(et)\n"
       << "    z = -p / np.linalg.norm(p)\n"
       << "    y = np.cross(z, v); y /= np.linalg.norm(y)\n"
       << "    x = np.cross(y, z)\n"
       << (s.reversedBoresight ? "    return np.array([x, -y, -z])\n"
                               : "    return np.array([x, y, z])\n")
       << "radii = np.array([" << s.radii[0] << ", " << s.radii[1] << ", " << s.radii[2] << "])\n";
    return py.str();
  }
}
