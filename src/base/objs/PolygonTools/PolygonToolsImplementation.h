#ifndef PolygonToolsImplementation_h
#define PolygonToolsImplementation_h

// What the sources of PolygonTools share: their error message, the making of
// rings and multipolygons from the library's factory, and the measure of an
// area's change. Only those sources include this.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateArraySequence.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>

#include "iException.h"
#include "PolygonTools.h"

namespace Orva {
  namespace PolygonToolsInternal {
    inline iException &programmerError(std::string const &message, int line) {
      return iException::Message(iException::ProgrammerError, message, "PolygonTools", line);
    }

    //! A multipolygon owning the given polygons, in order.
    inline geos::geom::MultiPolygon *multiPolygonOf(
        std::vector<std::unique_ptr<geos::geom::Polygon>> &&polys) {
      return globalFactory.createMultiPolygon(std::move(polys)).release();
    }

    inline std::unique_ptr<geos::geom::LinearRing> ringOf(
        std::vector<geos::geom::Coordinate> &&coords) {
      return globalFactory.createLinearRing(
          std::make_unique<geos::geom::CoordinateArraySequence>(std::move(coords)));
    }

    inline std::vector<geos::geom::Coordinate> coordinatesOf(const geos::geom::Geometry *geom) {
      std::vector<geos::geom::Coordinate> coords;
      geom->getCoordinates()->toVector(coords);
      return coords;
    }

    //! A coordinate of x and y only; z stays at GEOS's not-a-number default.
    inline geos::geom::Coordinate planar(double x, double y) {
      return geos::geom::Coordinate(x, y);
    }

    //! Whether a changed area lies outside half to one and a half times the original.
    inline bool areaChangedTooMuch(double changed, double original) {
      return std::fabs(changed / original - 1.0) > 0.5;
    }
  }
}

#endif
