#ifndef GeoViewerTestSupport_h
#define GeoViewerTestSupport_h
// Georeferenced cubes for the viewer tools that work on ground points: a
// camera cube of the synthetic framing camera, equirectangular map cubes on
// the camera's target sphere placed around a ground point, a map-projected
// cube that also has the camera, and a sky map; with a viewer fixture that
// opens them and reads red overlay pixels off a viewport.

#include <cmath>
#include <string>

#include <QImage>
#include <QPixmap>

#include "CameraFixture.h"
#include "Cube.h"
#include "iString.h"
#include "MapCubeTestSupport.h"
#include "MdiCubeViewport.h"
#include "NavigationToolTestSupport.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "UniversalGroundMap.h"

namespace GeoTest {

  //! The framing camera's target sphere, meters.
  const double MarsRadius = 3396190.0;

  //! The framing camera over the default scene, with an image of samples x lines.
  inline OrvaTest::CameraCube framing(int samples = 60, int lines = 60) {
    OrvaTest::CameraCube c;
    c.scene.samples = samples;
    c.scene.lines = lines;
    return c;
  }

  //! Writes the camera's cube and returns its name.
  inline std::string cameraCube(const std::string &path,
                                OrvaTest::CameraCube const &c = framing()) {
    OrvaTest::writeCameraCube(path, c);
    return path;
  }

  //! The ground point a cube shows at (sample, line), through a ground map of its own.
  inline bool groundOf(const std::string &path, double sample, double line, double &lat,
                       double &lon) {
    Orva::Cube cube;
    cube.open(path);
    Orva::UniversalGroundMap map(cube);
    if (!map.SetImage(sample, line)) return false;
    lat = map.UniversalLatitude();
    lon = map.UniversalLongitude();
    return true;
  }

  /**
   * An equirectangular Mapping group (centre latitude and longitude 0) on a
   * sphere of the radius, whose cube of samples x lines at resolution meters
   * per pixel has the ground point (lat, lon) at its centre.
   */
  inline Orva::PvlGroup mappingAround(double lat, double lon, int samples, int lines,
                                      double resolution, double radius = MarsRadius) {
    double x = radius * Orva::Projection::To180Domain(lon) * M_PI / 180.0;
    double y = radius * lat * M_PI / 180.0;
    return OrvaTest::degreeMapping(x - samples / 2.0 * resolution, y + lines / 2.0 * resolution,
                                   resolution, radius);
  }

  //! Writes a map cube of the gradient with the Mapping group.
  inline std::string mapCube(const std::string &path, int samples, int lines,
                             Orva::PvlGroup const &mapping) {
    OrvaTest::writeMapCube(path, samples, lines, 1, mapping, [](int s, int l, int b) {
      return NavTest::value(s, l, b);
    });
    return path;
  }

  //! Writes the camera's cube with a Mapping group as well: a map-projected camera cube.
  inline std::string bothCube(const std::string &path, Orva::PvlGroup const &mapping,
                              OrvaTest::CameraCube c = framing()) {
    c.edit = [mapping](Orva::Pvl &label) { label.FindObject("OrvaCube").AddGroup(mapping); };
    OrvaTest::writeCameraCube(path, c);
    return path;
  }

  //! Whether the display pixel of the viewport is drawn in the red of an overlay.
  inline bool red(Orva::MdiCubeViewport *vp, int x, int y) {
    QImage image = vp->viewport()->grab().toImage();
    QColor c = image.pixelColor(x, y);
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
  }

  //! Whether the viewport shows overlay red within 3 display pixels of (x, y).
  inline bool dotAt(Orva::MdiCubeViewport *vp, int x, int y) {
    QImage image = vp->viewport()->grab().toImage();
    for (int dy = -3; dy <= 3; dy++) {
      for (int dx = -3; dx <= 3; dx++) {
        if (!image.rect().contains(x + dx, y + dy)) continue;
        QColor c = image.pixelColor(x + dx, y + dy);
        if (c.red() > 200 && c.green() < 80 && c.blue() < 80) return true;
      }
    }
    return false;
  }

  //! The number of overlay-red pixels the viewport shows.
  inline int redPixels(Orva::MdiCubeViewport *vp) {
    QImage image = vp->viewport()->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); y++) {
      for (int x = 0; x < image.width(); x++) {
        QColor c = image.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 80 && c.blue() < 80) n++;
      }
    }
    return n;
  }
}

#endif
