// Mosaic project files: the input is the project text. It is read by a mosaic
// controller (offscreen) that opens its cubes, arranges its file list and
// restores its scene; the mosaic must come to rest. A project that read is
// saved, and the saved project must read again to the same cubes. While a
// project is read the working directory is the one of the two small map cubes
// "a.cub" and "b.cub" that projects may name; projects naming other files are
// left alone. Before it is saved, its displays take colours (of every colour
// spec) and show flags as a program sets them, drawn from the input; the saved
// project reads again to those values.

#include <algorithm>
#include <map>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSettings>
#include <QStatusBar>

#include "CubeDisplayProperties.h"
#include "../../test/support/FootprintText.h"
#include "Cube.h"
#include "FuzzSupport.h"
#include "LineManager.h"
#include "MosaicController.h"
#include "MosaicProjectName.h"
#include "MosaicFileListWidget.h"
#include "MosaicSceneWidget.h"
#include "ProgressBar.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {
  //! A 10 x 10 map cube on a sphere whose degree is one meter, with a square footprint.
  void writeCube(std::string const &path, double x0) {
    Cube cube;
    cube.setDimensions(10, 10, 1);
    cube.setPixelType(Real);
    cube.create(path);
    LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) line[i] = i + line.Line();
      cube.write(line);
    }
    PvlGroup mapping("Mapping");
    mapping.AddKeyword(PvlKeyword("ProjectionName", "Equirectangular"));
    mapping.AddKeyword(PvlKeyword("EquatorialRadius", "57.29577951308232"));
    mapping.AddKeyword(PvlKeyword("PolarRadius", "57.29577951308232"));
    mapping.AddKeyword(PvlKeyword("LatitudeType", "Planetocentric"));
    mapping.AddKeyword(PvlKeyword("LongitudeDirection", "PositiveEast"));
    mapping.AddKeyword(PvlKeyword("LongitudeDomain", "360"));
    mapping.AddKeyword(PvlKeyword("CenterLongitude", "0.0"));
    mapping.AddKeyword(PvlKeyword("CenterLatitude", "0.0"));
    mapping.AddKeyword(PvlKeyword("PixelResolution", "1.0"));
    mapping.AddKeyword(PvlKeyword("UpperLeftCornerX", iString(x0)));
    mapping.AddKeyword(PvlKeyword("UpperLeftCornerY", "10.0"));
    cube.putGroup(mapping);
    OrvaTest::FootprintText footprint("MULTIPOLYGON (((" + iString(x0 + 1) + " 1, " +
                                      iString(x0 + 1) + " 5, " + iString(x0 + 4) + " 5, " +
                                      iString(x0 + 4) + " 1, " + iString(x0 + 1) + " 1)))");
    cube.write(footprint);
    cube.close();
  }

  std::string cubeDirectory() { return OrvaFuzz::scratch() + "/mosaic"; }

  //! The working directory of the cubes while it lives, the one before after.
  struct InCubeDirectory {
    InCubeDirectory() {
      char here[4096];
      if (!getcwd(here, sizeof here) || chdir(cubeDirectory().c_str()) != 0) {
        OrvaFuzz::fail("cannot enter the cube directory", __FILE__, __LINE__);
      }
      before = here;
    }
    ~InCubeDirectory() {
      if (chdir(before.c_str()) != 0) OrvaFuzz::fail("cannot leave the cube directory", __FILE__, __LINE__);
    }
    std::string before;
  };

  //! The application, the cubes and the settings, made once.
  QSettings &setUpMosaic() {
    static std::unique_ptr<QSettings> settings;
    if (settings) return *settings;
    OrvaFuzz::setUp();
    static int argc = 1;
    static char name[] = "fuzzmosaic";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
    qRegisterMetaType<QList<CubeDisplayProperties *>>();
    qRegisterMetaType<QList<CubeDisplayProperties *>>("QList<CubeDisplayProperties*>");
    std::string dir = cubeDirectory();
    std::string command = "mkdir -p '" + dir + "'";
    if (std::system(command.c_str()) != 0) {
      OrvaFuzz::fail("cannot make the cube directory", __FILE__, __LINE__);
    }
    writeCube(dir + "/a.cub", 0.0);
    writeCube(dir + "/b.cub", 20.0);
    settings.reset(new QSettings(QString::fromStdString(dir + "/mosaic.config"),
                                 QSettings::NativeFormat));
    settings->setValue("MosaicController/maxThreads", 2);
    return *settings;
  }

  //! Whether every file the project names is a plain name in the working directory.
  bool namesOnlyLocalFiles(PvlObject const &object) {
    for (int k = 0; k < object.Keywords(); k++) {
      PvlKeyword const &keyword = object[k];
      if (!keyword.IsNamed("Filename") && !keyword.IsNamed("Cube") &&
          !keyword.IsNamed("ZValue")) {
        continue;
      }
      for (int v = 0; v < keyword.Size(); v++) {
        std::string value = keyword[v];
        if (value.find_first_of("/$~\\") != std::string::npos) return false;
      }
    }
    for (int o = 0; o < object.Objects(); o++) {
      if (!namesOnlyLocalFiles(object.Object(o))) return false;
    }
    for (int g = 0; g < object.Groups(); g++) {
      PvlGroup const &group = object.Group(g);
      for (int k = 0; k < group.Keywords(); k++) {
        if (!group[k].IsNamed("Filename")) continue;
        for (int v = 0; v < group[k].Size(); v++) {
          if (std::string(group[k][v]).find_first_of("/$~\\") != std::string::npos) return false;
        }
      }
    }
    return true;
  }

  //! A controller with its views, deleted with its displays.
  struct Mosaic {
    explicit Mosaic(QSettings &settings) : controller(new MosaicController(&status, settings)) {}
    ~Mosaic() {
      delete controller;
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStatusBar status;
    MosaicController *controller;
  };

  //! Runs the events until the mosaic is at rest: its progress bar hidden.
  void settle(MosaicController &controller) {
    QElapsedTimer guard;
    guard.start();
    while (!controller.getProgress()->isHidden() && guard.elapsed() < 15000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    FUZZ_CHECK(controller.getProgress()->isHidden(), "the mosaic does not come to rest");
  }

  //! The mosaic's cubes as a project names them (relative names behind the working directory).
  std::vector<std::string> cubeNames(MosaicController &controller) {
    std::vector<std::string> names;
    for (CubeDisplayProperties *display : controller.displays()) {
      names.push_back(MosaicProjectName::of(display->fileName()).toStdString());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  /**
   * The display values a project keeps, by cube (each display of a cube
   * named twice, in sorted order): the colour in RGB and the show flags.
   */
  typedef std::map<std::string, std::vector<std::vector<unsigned long long>>> DisplayValues;

  DisplayValues displayValues(MosaicController &controller) {
    DisplayValues values;
    for (CubeDisplayProperties *display : controller.displays()) {
      std::vector<unsigned long long> kept;
      kept.push_back(display->getValue(CubeDisplayProperties::Color).value<QColor>().toRgb().rgba64());
      for (CubeDisplayProperties::Property flag :
           {CubeDisplayProperties::Selected, CubeDisplayProperties::ShowDNs,
            CubeDisplayProperties::ShowFill, CubeDisplayProperties::ShowLabel,
            CubeDisplayProperties::ShowOutline}) {
        kept.push_back(display->getValue(flag).toBool());
      }
      values[MosaicProjectName::of(display->fileName()).toStdString()].push_back(kept);
    }
    for (auto &cube : values) std::sort(cube.second.begin(), cube.second.end());
    return values;
  }

  //! Colours and show flags set on each display as a program sets them, drawn from the input.
  void setDisplayValues(MosaicController &controller, uint8_t const *data, size_t size) {
    size_t at = 0;
    auto next = [&]() -> int { return size == 0 ? 0 : data[at++ % size]; };
    for (CubeDisplayProperties *display : controller.displays()) {
      int const a = next(), b = next(), c = next(), alpha = next();
      switch (next() % 5) {
        case 0: display->setColor(QColor(a, b, c, alpha)); break;
        case 1: display->setColor(QColor::fromHsv(a * 359 / 255, b, c, alpha)); break;
        case 2: display->setColor(QColor::fromHsl(a * 359 / 255, b, c, alpha)); break;
        case 3: display->setColor(QColor::fromCmyk(a, b, c, next(), alpha)); break;
        default: display->setColor(QColor::fromRgba64(a * 251, b * 253, c * 255, alpha * 257)); break;
      }
      int const flags = next();
      display->setShowDNs(flags & 1);
      display->setShowFill(flags & 2);
      display->setShowLabel(flags & 4);
      display->setShowOutline(flags & 8);
      display->setSelected(flags & 16);
    }
  }

  std::string textOf(std::string const &file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  //! Reads the project; false when it was refused.
  bool readProject(MosaicController &controller, std::string const &file) {
    try {
      controller.readProject(QString::fromStdString(file));
    }
    catch (iException &) {
      OrvaFuzz::forget();
      FUZZ_CHECK(controller.getProgress()->isHidden(), "a refused project leaves the mosaic busy");
      return false;
    }
    settle(controller);
    return true;
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  QSettings &settings = setUpMosaic();
  std::string file = OrvaFuzz::scratch() + "/project.mos";
  std::string saved = OrvaFuzz::scratch() + "/saved.mos";
  OrvaFuzz::writeBytes(file, data, size);
  try {
    Pvl project(file);
    if (!namesOnlyLocalFiles(project)) return 0;
  }
  catch (iException &) {
    OrvaFuzz::forget();
  }

  InCubeDirectory here;
  std::vector<std::string> names;
  DisplayValues values;
  bool wasSaved = false;
  {
    Mosaic mosaic(settings);
    if (!readProject(*mosaic.controller, file)) return 0;
    names = cubeNames(*mosaic.controller);
    setDisplayValues(*mosaic.controller, data, size);
    settle(*mosaic.controller);
    values = displayValues(*mosaic.controller);
    std::remove(saved.c_str());
    try {
      mosaic.controller->saveProject(QString::fromStdString(saved));
      wasSaved = true;
    }
    catch (iException &e) {
      // A project that read saves into the scratch folder, or is refused as a user error that
      // names what its file cannot hold; a failed write is a fault.
      if (e.Type() != iException::UserError) std::fprintf(stderr, "%s\n", iException::Errors().c_str());
      FUZZ_CHECK(e.Type() == iException::UserError, "a project that read does not save");
      OrvaFuzz::forget();
    }
  }
  if (!wasSaved) return 0;

  Mosaic again(settings);
  if (!readProject(*again.controller, saved)) {
    std::fprintf(stderr, "%s\n", iException::Errors().c_str());
    FUZZ_CHECK(false, "a saved project does not read again");
  }
  FUZZ_CHECK(cubeNames(*again.controller) == names, "a saved project reads again to other cubes");
  DisplayValues back = displayValues(*again.controller);
  FUZZ_CHECK(back == values, "a saved project reads again with other colours or show flags");
  // Saved again from what it read, the project is the same text; but for a
  // cube named twice, whose z values are found by its name, the first display
  // takes them all.
  if (std::adjacent_find(names.begin(), names.end()) != names.end()) return 0;
  std::string const savedAgain = OrvaFuzz::scratch() + "/again.mos";
  try {
    again.controller->saveProject(QString::fromStdString(savedAgain));
  }
  catch (iException &) {
    std::fprintf(stderr, "%s\n", iException::Errors().c_str());
    FUZZ_CHECK(false, "a saved project that read again does not save");
  }
  std::string const first = textOf(saved);
  std::string const second = textOf(savedAgain);
  if (first != second) {
    std::fprintf(stderr, "--- saved ---\n%s\n--- saved again ---\n%s\n", first.c_str(),
                 second.c_str());
    FUZZ_CHECK(false, "a project saved again from what it read is another text");
  }
  return 0;
}
