#ifndef PolygonCoordinates_h
#define PolygonCoordinates_h

namespace geos {
  namespace geom {
    class Geometry;
  }
}

namespace Orva {

  /**
   * Checks of the coordinates of footprints and overlaps that come from
   * outside (files, blobs, callers). GEOS builds rings of vertices that are
   * not numbers without a word and fails later, deep inside an operation,
   * with its own exceptions; such geometry is refused where it enters.
   */
  namespace PolygonCoordinates {
    //! Whether every vertex of the geometry has a finite x and y.
    bool allFinite(const geos::geom::Geometry &geometry);
  }
}

#endif
