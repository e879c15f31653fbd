#ifndef DemFixture_h
#define DemFixture_h

// Elevation-model cubes for the sensor and camera tests: global models of one
// post per degree on the test tree's "Equirectangular" or "Sinusoidal"
// projection plug-in, padded by a post beyond every edge, with the
// "ShapeModelStatistics" table the ray march needs.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

#include "Cube.h"
#include "iString.h"
#include "LineManager.h"
#include "PixelType.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

namespace OrvaTest {

  const double DemRadiusA = 3396190.0;                     //!< meters, the DEM projection's sphere
  const double DemResolution = DemRadiusA * M_PI / 180.0;  //!< one degree per pixel
  const int DemSamples = 362, DemLines = 182;

  struct DemOptions {
    std::string projection = "Equirectangular";
    bool statistics = true;
    std::string scale = "1.0";
    bool ownRange = false;                  //!< the table holds these, not the posts' range
    double minimum = 0.0, maximum = 0.0;    //!< km
  };

  /**
   * Writes a global DEM whose post (s, l) at latitude 91.5 - l and
   * (equirectangular) longitude s - 1.5 holds radius(lat, lon) meters; a
   * sinusoidal DEM passes its posts' own longitudes.
   */
  inline void writeDem(std::string const &path,
                       std::function<double(double, double)> const &radius,
                       DemOptions const &options = {}) {
    using namespace Orva;
    double minimum = DBL_MAX, maximum = -DBL_MAX;
    Cube cube;
    cube.setDimensions(DemSamples, DemLines, 1);
    cube.setPixelType(Real);
    cube.create(path);
    LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) {
        double lat = 91.5 - line.Line(), lon = (i + 1) - 1.5;
        if (options.projection == "Sinusoidal") {
          lon = 180.0 + (lon - 180.0) / std::cos(lat * M_PI / 180.0);
        }
        double v = radius(lat, lon);
        line[i] = v;
        if (!IsSpecial(v)) {
          double stored = (float) v;
          minimum = std::min(minimum, stored);
          maximum = std::max(maximum, stored);
        }
      }
      cube.write(line);
    }

    PvlGroup mapping("Mapping");
    auto add = [&mapping](std::string const &key, iString const &value) {
      mapping.AddKeyword(PvlKeyword(key, value));
    };
    add("ProjectionName", options.projection);
    add("EquatorialRadius", iString(DemRadiusA, 17));
    add("PolarRadius", iString(DemRadiusA, 17));
    add("LatitudeType", "Planetocentric");
    add("LongitudeDirection", "PositiveEast");
    add("LongitudeDomain", "360");
    add("CenterLongitude", "180.0");
    add("CenterLatitude", "0.0");
    add("PixelResolution", iString(DemResolution, 17));
    add("Scale", options.scale);
    add("UpperLeftCornerX", iString(-181.0 * DemResolution, 17));
    add("UpperLeftCornerY", iString(91.0 * DemResolution, 17));
    cube.putGroup(mapping);

    if (options.statistics) {
      TableRecord record;
      TableField minField("MinimumRadius", TableField::Double);
      TableField maxField("MaximumRadius", TableField::Double);
      record += minField;
      record += maxField;
      record[0] = options.ownRange ? options.minimum : minimum / 1000.0;
      record[1] = options.ownRange ? options.maximum : maximum / 1000.0;
      Table table("ShapeModelStatistics", record);
      table += record;
      cube.write(table);
    }
    cube.close();
  }
}

#endif
