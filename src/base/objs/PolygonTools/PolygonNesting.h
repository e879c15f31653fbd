#ifndef PolygonNesting_h
#define PolygonNesting_h

#include <string>

namespace Orva {

  /**
   * How deep the texts of footprints and overlaps nest, checked before GEOS
   * reads them: its readers descend one call per nested geometry and run out
   * of stack on text of many thousands of nested collections. A footprint or
   * an overlap is a multipolygon; a collection of multipolygons is the
   * deepest text accepted.
   */
  namespace PolygonNesting {
    //! Geometries nested in the deepest text accepted: collection, multipolygon, polygon.
    const int MaxGeometries = 3;

    //! Whether WKT text nests its parentheses no deeper than MaxGeometries + 1.
    bool wktFits(std::string const &text);

    /**
     * Whether hexadecimal WKB nests no more than MaxGeometries geometries.
     * The geometry headers are followed as GEOS reads them; text that is not
     * hexadecimal WKB fits, for the reader to refuse where it stops.
     */
    bool hexWkbFits(std::string const &hex);
  }
}

#endif
