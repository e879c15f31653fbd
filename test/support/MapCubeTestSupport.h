#ifndef MapCubeTestSupport_h
#define MapCubeTestSupport_h

// Map-projected test cubes on the test tree's "Equirectangular" projection
// plug-in over a sphere on which one degree is one meter, so projection x and
// y are longitude and latitude in degrees and a pixel resolution of 1 is one
// degree per pixel.

#include <functional>
#include <sstream>
#include <string>

#include "Cube.h"
#include "iString.h"
#include "LineManager.h"
#include "PixelType.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace OrvaTest {

  //! The Mapping group of a map cube whose upper-left corner lies at (x0, y0).
  inline Orva::PvlGroup degreeMapping(double x0, double y0, double resolution = 1.0,
                                      double radius = 57.29577951308232) {
    Orva::PvlGroup mapping("Mapping");
    auto add = [&mapping](std::string const &name, Orva::iString const &value) {
      mapping.AddKeyword(Orva::PvlKeyword(name, value));
    };
    add("ProjectionName", "Equirectangular");
    add("EquatorialRadius", Orva::iString(radius, 16));
    add("PolarRadius", Orva::iString(radius, 16));
    add("LatitudeType", "Planetocentric");
    add("LongitudeDirection", "PositiveEast");
    add("LongitudeDomain", "360");
    add("CenterLongitude", "0.0");
    add("CenterLatitude", "0.0");
    add("PixelResolution", Orva::iString(resolution));
    add("UpperLeftCornerX", Orva::iString(x0));
    add("UpperLeftCornerY", Orva::iString(y0));
    return mapping;
  }

  /**
   * Writes a Real map cube of samples x lines x bands whose pixel (s, l, b)
   * holds value(s, l, b), with the given Mapping group.
   */
  inline void writeMapCube(std::string const &path, int samples, int lines, int bands,
                           Orva::PvlGroup const &mapping,
                           std::function<double(int, int, int)> const &value) {
    Orva::Cube cube;
    cube.setDimensions(samples, lines, bands);
    cube.setPixelType(Orva::Real);
    cube.create(path);
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) line[i] = value(i + 1, line.Line(), line.Band());
      cube.write(line);
    }
    cube.putGroup(mapping);
    cube.close();
  }
}

#endif
