#ifndef InterestTestSupport_h
#define InterestTestSupport_h

// Camera cubes of the test instrument whose pixels the numpy generator of
// test/fixtures/interest writes, and definitions of interest operators.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChipTestSupport.h"
#include "ControlNetStatsFixtures.h"
#include "Cube.h"
#include "ImagePolygon.h"
#include "iString.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace OrvaTest {

  //! The numpy generator and peer of the interest tests, as Python text.
  inline std::string interestScript() {
    return readFile(sourceDir() + "/test/fixtures/interest/interest_scenes.py");
  }

  //! The generator's values of a named scene, row by row.
  inline std::vector<double> scenePixels(std::string const &scene, int samples, int lines) {
    return numbersOf(python(interestScript() + "\nprint_pixels('" + scene + "', " +
                            std::to_string(samples) + ", " + std::to_string(lines) + ")\n"));
  }

  /**
   * Writes a framing image of the test instrument (serial number
   * serialOf(clock)) exposed at et, holding values row by row; with a
   * footprint, the cube also carries its "Footprint" blob; edit changes the
   * label further. Returns its file.
   */
  inline std::string interestCube(TempDir const &dir, std::string const &clock, int samples,
                                  int lines, std::vector<double> const &values,
                                  double et = 1005.0, bool footprint = false,
                                  std::function<void(Orva::Pvl &)> const &edit = nullptr) {
    std::string file = dir.file("cube" + clock + ".cub");
    CameraCube camera;
    camera.scene.samples = samples;
    camera.scene.lines = lines;
    camera.et = et;
    camera.edit = [clock, edit](Orva::Pvl &label) {
      Orva::PvlGroup &instrument = label.FindGroup("Instrument", Orva::Pvl::Traverse);
      instrument["SpacecraftName"] = "ALPHA_ORBITER";
      instrument["InstrumentId"] = "PLAIN";
      instrument.AddKeyword(Orva::PvlKeyword("SpacecraftClockCount", clock));
      if (edit) edit(label);
    };
    writeCameraCube(file, camera);

    Orva::Cube cube;
    cube.open(file, "rw");
    Orva::LineManager line(cube);
    for (int l = 1; l <= lines; l++) {
      line.SetLine(l, 1);
      for (int s = 0; s < samples; s++) line[s] = values[(l - 1) * samples + s];
      cube.write(line);
    }
    if (footprint) {
      Orva::ImagePolygon polygon;
      polygon.Create(cube);
      cube.write(polygon);
    }
    cube.close();
    return file;
  }

  //! Pixel values s + 100 l of a cube of samples x lines, so a value names its pixel.
  inline std::vector<double> positionPixels(int samples, int lines) {
    std::vector<double> values;
    for (int l = 1; l <= lines; l++) {
      for (int s = 1; s <= samples; s++) values.push_back(s + 100.0 * l);
    }
    return values;
  }

  /**
   * A definition with the group "Operator" (Name, Samples, Lines, DeltaLine,
   * DeltaSamp, MinimumInterest) and, when given, a "ValidMeasure" group.
   */
  inline Orva::Pvl interestDefinition(std::string const &name, int samples, int lines,
      int deltaSamp, int deltaLine, double minimum,
      std::vector<std::pair<std::string, std::string>> const &valid = {},
      bool withValid = false) {
    Orva::PvlGroup op("Operator");
    op.AddKeyword(Orva::PvlKeyword("Name", name));
    op.AddKeyword(Orva::PvlKeyword("Samples", Orva::iString(samples)));
    op.AddKeyword(Orva::PvlKeyword("Lines", Orva::iString(lines)));
    op.AddKeyword(Orva::PvlKeyword("DeltaLine", Orva::iString(deltaLine)));
    op.AddKeyword(Orva::PvlKeyword("DeltaSamp", Orva::iString(deltaSamp)));
    op.AddKeyword(Orva::PvlKeyword("MinimumInterest", Orva::iString(minimum)));
    Orva::Pvl pvl;
    pvl.AddGroup(op);
    if (withValid || !valid.empty()) {
      Orva::PvlGroup group("ValidMeasure");
      for (auto const &k : valid) group.AddKeyword(Orva::PvlKeyword(k.first, k.second));
      pvl.AddGroup(group);
    }
    return pvl;
  }
}

#endif
