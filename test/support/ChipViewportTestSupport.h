#ifndef ChipViewportTestSupport_h
#define ChipViewportTestSupport_h
// Helpers of the chip viewport and control point editor tests: cubes whose
// labels compose a serial number, pairs of map cubes of one numpy texture
// with a known sub-pixel offset between them, and pixel checks of grabbed
// widgets.

#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QWidget>

#include "ChipTestSupport.h"
#include "MapCubeTestSupport.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SerialNumber.h"

namespace ChipViewTest {

  /**
   * Makes serial numbers of the test mission ALPHA_ORBITER composable: the
   * serial-number tables keep the data directories they see at their first
   * use, so Base points at the serial-number test tables for that one
   * composition and is put back afterwards (icons and definitions stay in
   * the test tree's data area).
   */
  inline void primeAlphaSerials() {
    static bool primed = false;
    if (primed) return;
    primed = true;
    std::string root = OrvaTest::sourceDir() + "/src/base/objs/SerialNumber/testdata";
    Orva::PvlGroup &dataDir = Orva::Preference::Preferences().FindGroup("DataDirectory");
    Orva::PvlKeyword base = dataDir.FindKeyword("Base");
    dataDir.AddKeyword(Orva::PvlKeyword("Base", root + "/base"), Orva::PvlContainer::Replace);
    dataDir.AddKeyword(Orva::PvlKeyword("Alpha", root + "/alpha"), Orva::PvlContainer::Replace);
    Orva::Pvl label;
    Orva::SerialNumber::Compose(label);
    dataDir.AddKeyword(base, Orva::PvlContainer::Replace);
  }

  //! An Instrument group whose serial number is "ALPHA_ORBITER/PLAIN/" + clock.
  inline Orva::PvlGroup alphaInstrument(std::string const &clock) {
    Orva::PvlGroup instrument("Instrument");
    instrument.AddKeyword(Orva::PvlKeyword("SpacecraftName", "ALPHA_ORBITER"));
    instrument.AddKeyword(Orva::PvlKeyword("InstrumentId", "PLAIN"));
    instrument.AddKeyword(Orva::PvlKeyword("SpacecraftClockCount", clock));
    return instrument;
  }

  //! Blobs of the shared texture in 1-based pixel coordinates, as numpy text.
  inline std::string blobs(double shiftSample = 0.0, double shiftLine = 0.0) {
    struct Blob { double s, l, ss, sl, h; };
    static const Blob list[] = {
      {20, 30, 3.5, 4.0, 80},  {45, 18, 5.0, 3.0, -60}, {70, 60, 4.0, 4.0, 120},
      {95, 40, 3.0, 5.5, 70},  {120, 90, 6.0, 4.0, -90}, {30, 100, 4.5, 4.5, 100},
      {60, 130, 3.0, 3.0, 60}, {100, 120, 5.0, 3.5, 110}, {140, 30, 4.0, 6.0, 75},
      {150, 140, 3.5, 3.5, -70}, {80, 95, 2.5, 2.5, 50}, {110, 70, 3.0, 4.0, 65},
      {88, 105, 3.0, 2.5, -55}, {75, 82, 2.5, 3.5, 45}, {85, 76, 2.5, 2.0, -40},
      {78, 72, 2.0, 3.0, 35},  {72, 86, 3.0, 2.0, 30},  {88, 84, 2.0, 2.5, 25},
    };
    std::string text;
    for (Blob const &b : list) {
      text += "(" + std::to_string(b.s - shiftSample) + ", " + std::to_string(b.l - shiftLine) +
              ", " + std::to_string(b.ss) + ", " + std::to_string(b.sl) + ", " +
              std::to_string(b.h) + "), ";
    }
    return text;
  }

  int const textureSize = 160;

  //! The shared texture, textureSize square, row by row.
  inline std::vector<double> const &texture() {
    static std::vector<double> values = OrvaTest::blobTexture(textureSize, textureSize, blobs());
    return values;
  }

  /**
   * Two map cubes of the same ground texture: a ground point at left pixel
   * (s, l) lies at right pixel (s - shiftSample, l - shiftLine). Both carry
   * an Instrument group of the test mission (clocks 1 and 2), 0.5 degrees
   * per pixel.
   */
  inline void writeCubePair(std::string const &left, std::string const &right,
                            double shiftSample, double shiftLine) {
    double const resolution = 0.5;
    double const x0 = 10.0;
    double const y0 = 40.0;
    std::vector<double> rightValues =
        OrvaTest::blobTexture(textureSize, textureSize, blobs(shiftSample, shiftLine));
    struct Side {
      std::string path;
      std::vector<double> const *values;
      double x0, y0;
      std::string clock;
    };
    Side const sides[] = {
      {left, &texture(), x0, y0, "1"},
      {right, &rightValues, x0 + shiftSample * resolution, y0 - shiftLine * resolution, "2"},
    };
    for (Side const &side : sides) {
      OrvaTest::writeMapCube(side.path, textureSize, textureSize, 1,
                             OrvaTest::degreeMapping(side.x0, side.y0, resolution),
                             [&side](int s, int l, int) {
                               return (*side.values)[(l - 1) * textureSize + s - 1];
                             });
      Orva::Cube cube;
      cube.open(side.path, "rw");
      cube.putGroup(alphaInstrument(side.clock));
      cube.close();
    }
  }

  //! Whether the grabbed widget shows that colour at (x, y).
  inline bool shows(QImage const &image, int x, int y, QColor const &colour) {
    return image.pixelColor(x, y).rgb() == colour.rgb();
  }

  inline QImage grabbed(QWidget &widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
}

#endif
