#ifndef PolygonToolsKnownValidity_h
#define PolygonToolsKnownValidity_h

#include <memory>

namespace geos {
  namespace geom {
    class Geometry;
    class MultiPolygon;
  }
}

namespace Orva {

  /**
   * Forms of the polygon tools for the library's own callers that know
   * more about their polygons than the public operations can: each gives
   * exactly what its public operation gives, and spares the validity tests
   * whose answer the caller already knows.
   */
  namespace PolygonToolsDetail {
    /**
     * The geometry as PolygonTools::MakeMultiPolygon gives it: the geometry
     * itself when that would be a copy of it (a multipolygon of some area),
     * else the multipolygon made, held in made.
     */
    const geos::geom::MultiPolygon *AsMultiPolygon(const geos::geom::Geometry *geom,
                                                   std::unique_ptr<geos::geom::MultiPolygon> &made);

    //! Whether the multipolygon AsMultiPolygon gave of a valid geometry is valid.
    bool KeepsValidity(const geos::geom::Geometry *geom, const geos::geom::MultiPolygon *made);

    /**
     * The last step of an overlay: an invalid result is repaired, and the
     * repair is refused when it changes the area by more than half. Takes
     * over the result.
     */
    geos::geom::Geometry *RepairOverlayResult(geos::geom::Geometry *overlay,
                                              unsigned int opcode);

    //! PolygonTools::Despike of a multipolygon known to be valid when inputValid.
    geos::geom::MultiPolygon *Despike(const geos::geom::MultiPolygon *multiPoly, bool inputValid);

    /**
     * The first input of an overlay as the overlay takes it (a multipolygon,
     * snapped to the second input when that keeps it valid), kept for a
     * later overlay of the same two geometries, which must be unchanged.
     */
    struct SnappedFirst {
      SnappedFirst();
      ~SnappedFirst();
      SnappedFirst(SnappedFirst const &) = delete;
      SnappedFirst &operator=(SnappedFirst const &) = delete;

      const geos::geom::Geometry *first = nullptr;    //!< the first input it was made of
      const geos::geom::Geometry *second = nullptr;   //!< the second input it was snapped to
      const geos::geom::Geometry *input = nullptr;    //!< the first input as the overlay takes it
      std::unique_ptr<geos::geom::Geometry> owned;    //!< input, when it is not first itself
    };

    /**
     * PolygonTools::Intersect (opcode 1) or PolygonTools::Difference (opcode
     * 3) of a first geometry known to be valid when firstValid. resultValid
     * tells whether the result is known to be valid: true when the overlay
     * needed no repair. With reuse, the snapped first input is kept there,
     * or taken from there when it was made for the same two geometries.
     */
    geos::geom::Geometry *Overlay(const geos::geom::Geometry *first,
                                  const geos::geom::Geometry *second, unsigned int opcode,
                                  bool firstValid, bool &resultValid,
                                  SnappedFirst *reuse = nullptr);
  }
}

#endif
