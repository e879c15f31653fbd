// Fixing rings and polygons, decimal places and precision reduction, and
// equality to 15 significant digits.
#include "PolygonTools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LineString.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>
#include <geos/util/GEOSException.h>

#include "iException.h"
#include "iString.h"
#include "PolygonToolsImplementation.h"

using geos::geom::Coordinate;
using geos::geom::Geometry;
using geos::geom::LinearRing;
using geos::geom::LineString;
using geos::geom::MultiPolygon;
using geos::geom::Polygon;

namespace Orva {

  using namespace PolygonToolsInternal;

  namespace {
    //! x rounded half away from zero to a signed 64-bit integer.
    std::int64_t roundAway(double x) {
      // The cast drops the fraction, so half is first added away from zero: 2.5 gives 3 and -2.5
      // gives -3. The value must fit 64 bits, which the callers ensure by the scale they use.
      return static_cast<std::int64_t>(x >= 0.0 ? x + 0.5 : x - 0.5);
    }

    //! 10 to the power of the decimal place of x.
    double placeScale(double x) {
      // Dividing a number by this brings its magnitude to between 0.1 and 1: 123.4 has place 3 and
      // becomes 0.1234, 0.05 has place -1 and becomes 0.5. Zero gets the scale 1.
      return std::pow(10.0, PolygonTools::DecimalPlace(x));
    }
  }


  // Drops vertices that differ from the last kept one only by rounding noise, then closes and
  // checks the ring. The result can still be invalid, as a copy of an invalid input, so callers
  // test it themselves.
  LinearRing *PolygonTools::FixGeometry(const LinearRing *ring) {
    // A closed ring of three points has at most two distinct vertices and no area; the answer is
    // an empty ring, not an error.
    if (ring->getNumPoints() <= 3) return globalFactory.createLinearRing().release();

    std::vector<Coordinate> all = coordinatesOf(ring);
    std::vector<Coordinate> kept{all.front()};
    // The input's closing vertex is left out here, because the ring is closed again from the first
    // kept vertex below.
    for (std::size_t i = 1; i + 1 < all.size(); i++) {
      // The comparison is with the last vertex kept, not the previous input vertex, so a run of
      // tiny steps is measured from one fixed point.
      Coordinate const &last = kept.back();
      Coordinate const &v = all[i];
      double dx = last.x - v.x;
      double dy = last.y - v.y;
      // The gap counts the decimal places between a coordinate and its step. At x = 123.4 (place
      // 3) a step of 1.4e-14 has place -13, a gap of 16; a step of 1.4e-13 gives 15.
      int gx = std::abs(DecimalPlace(v.x) - DecimalPlace(dx));
      int gy = std::abs(DecimalPlace(v.y) - DecimalPlace(dy));
      if (dx == 0.0 && dy == 0.0) continue;
      // An axis without movement has no meaningful gap, since the place of zero is just 0, so the
      // other axis decides alone. Otherwise the smaller gap counts: a real step along one axis is
      // enough to keep the vertex.
      int g = (dx == 0.0) ? gy : (dy == 0.0) ? gx : std::min(gx, gy);
      if (g <= 15) kept.push_back(v);
    }
    // GEOS refuses a ring whose ends differ, hence the exact copy of the first x and y.
    kept.push_back(planar(kept.front().x, kept.front().y));

    // Too few vertices are left for a ring, so the input comes back as a copy instead.
    if (kept.size() <= 3) return ring->clone().release();

    std::unique_ptr<LinearRing> fixed;
    try {
      fixed = ringOf(std::move(kept));
    }
    catch (geos::util::GEOSException const &) {
      throw programmerError("Error when attempting to fix linear ring", __LINE__);
    }
    if (fixed->isValid()) return fixed.release();
    // A valid input that became invalid was damaged by the fixing, which is an error. When both
    // are invalid nothing was lost, and the caller gets a copy of the input.
    if (ring->isValid()) {
      throw programmerError("Failed when attempting to fix linear ring", __LINE__);
    }
    return ring->clone().release();
  }

  namespace {
    /**
     * The shared polygon walk of fixing and precision reduction: each inner
     * ring through ringOp (empty results dropped when dropEmptyHoles), then the
     * outer ring.
     */
    template <typename RingOp>
    Polygon *rebuildPolygon(const Polygon *poly, RingOp ringOp, bool dropEmptyHoles) {
      std::vector<std::unique_ptr<LinearRing>> holes;
      for (std::size_t h = 0; h < poly->getNumInteriorRing(); h++) {
        const LinearRing *hole = poly->getInteriorRingN(h);
        if (hole->getGeometryTypeId() != geos::geom::GEOS_LINEARRING) {
          holes.push_back(hole->clone());
          continue;
        }
        try {
          std::unique_ptr<LinearRing> done(ringOp(hole));
          // Reducing precision can collapse a small hole to nothing, and it passes true here;
          // fixing passes false and keeps empty holes.
          if (dropEmptyHoles && done->isEmpty()) continue;
          holes.push_back(std::move(done));
        }
        catch (iException &) {
          throw programmerError("Failed when attempting to fix interior ring of multipolygon",
                                __LINE__);
        }
      }

      const LinearRing *shell = poly->getExteriorRing();
      try {
        if (shell->getGeometryTypeId() != geos::geom::GEOS_LINEARRING) {
          // This throw lands in the handler below, which replaces it with its own error. GEOS
          // exceptions are not caught there and go on to the caller.
          throw programmerError("Failed when attempting to fix exterior ring of polygon. "
                                "The exterior ring is not simple and closed", __LINE__);
        }
        std::unique_ptr<LinearRing> done(ringOp(shell));
        return globalFactory.createPolygon(std::move(done), std::move(holes)).release();
      }
      catch (iException &) {
        throw programmerError("Failed when attempting to fix exterior ring of polygon",
                              __LINE__);
      }
    }
  }

  Polygon *PolygonTools::FixGeometry(const Polygon *poly) {
    return rebuildPolygon(poly, [](const LinearRing *r) { return FixGeometry(r); }, false);
  }

  MultiPolygon *PolygonTools::FixGeometry(const MultiPolygon *poly) {
    std::vector<std::unique_ptr<Polygon>> polys;
    for (std::size_t p = 0; p < poly->getNumGeometries(); p++) {
      std::unique_ptr<Polygon> fixed(FixGeometry(poly->getGeometryN(p)));
      // A polygon that is still invalid is left out, so the result may hold fewer polygons than
      // the input, or none. The overlay repair compares areas afterwards and refuses too large a
      // loss.
      if (fixed->isValid()) polys.push_back(std::move(fixed));
    }
    return multiPolygonOf(std::move(polys));
  }

  Geometry *PolygonTools::FixGeometry(const Geometry *geom) {
    // The casts choose the overload; without them each call would come straight back to this
    // method and never end.
    switch (geom->getGeometryTypeId()) {
      case geos::geom::GEOS_MULTIPOLYGON:
        return FixGeometry(static_cast<const MultiPolygon *>(geom));
      case geos::geom::GEOS_LINEARRING:
        return FixGeometry(static_cast<const LinearRing *>(geom));
      case geos::geom::GEOS_POLYGON:
        return FixGeometry(static_cast<const Polygon *>(geom));
      case geos::geom::GEOS_GEOMETRYCOLLECTION: {
        std::unique_ptr<MultiPolygon> multi(MakeMultiPolygon(geom));
        return FixGeometry(multi.get());
      }
      default:
        throw programmerError("PolygonTools::FixGeometry does not support [" +
                              GetGeometryName(geom) + "]", __LINE__);
    }
  }

  int PolygonTools::DecimalPlace(double num) {
    // Zero would never leave the multiplying loop below, nor infinity the dividing one.
    if (num == 0.0 || !std::isfinite(num)) return 0;
    double a = std::fabs(num);
    int r = 1;
    if (a < 1.0) {
      do {
        a *= 10.0;
        r--;
      } while (a < 1.0);
    }
    // The strict comparison leaves an exact power of ten in the lower place: 10 has place 1, while
    // 10.5 has place 2.
    while (a > 10.0) {
      a /= 10.0;
      r++;
    }
    return r;
  }

  double PolygonTools::ReducePrecision(double num, unsigned int precision) {
    // The scaled number is at most 1, so 18 digits give an integer of at most 1e18, which fits 64
    // bits; 19 digits could overflow.
    if (precision > 18) {
      throw programmerError("Unable to keep [" + iString(static_cast<int>(precision)) +
                            "] significant digits: at most 18 can be kept", __LINE__);
    }
    // Undefined values pass unchanged, which matters for z, not-a-number by default.
    if (!std::isfinite(num)) return num;
    double d = placeScale(num);
    double s = std::pow(10.0, static_cast<double>(precision));
    // With 4 digits, 123.456 is scaled to 0.123456, then to 1234.56 and rounded to 1235, and comes
    // back as 123.5.
    std::int64_t k = roundAway(num / d * s);
    return static_cast<double>(k) / s * d;
  }

  Coordinate *PolygonTools::ReducePrecision(const Coordinate *coord, unsigned int precision) {
    return new Coordinate(ReducePrecision(coord->x, precision),
                          ReducePrecision(coord->y, precision),
                          ReducePrecision(coord->z, precision));
  }

  LinearRing *PolygonTools::ReducePrecision(const LinearRing *ring, unsigned int precision) {
    if (ring->getNumPoints() == 0) return ring->clone().release();

    std::vector<Coordinate> all = coordinatesOf(ring);
    std::vector<Coordinate> reduced;
    // The closing vertex is skipped, except that a ring of one point still has that point reduced.
    for (std::size_t i = 0; i + 1 < all.size() || i == 0; i++) {
      std::unique_ptr<Coordinate> c(ReducePrecision(&all[i], precision));
      reduced.push_back(*c);
    }
    reduced.push_back(planar(reduced.front().x, reduced.front().y));

    std::unique_ptr<LinearRing> result;
    try {
      result = ringOf(std::move(reduced));
    }
    catch (geos::util::GEOSException const &) {
      throw programmerError("Error when attempting to reduce precision of linear ring",
                            __LINE__);
    }

    try {
      // Rounding can make neighbours coincide or fold an edge back on itself, and despiking
      // removes such vertices. If it fails, the rounded ring is kept and the validity test below
      // decides.
      std::unique_ptr<LinearRing> despiked(Despike(result.get()));
      result = std::move(despiked);
    }
    catch (iException &e) {
      e.Clear();
    }

    if (!result->isValid()) {
      throw programmerError("Failed when attempting to reduce precision of linear ring",
                            __LINE__);
    }
    return result.release();
  }

  Polygon *PolygonTools::ReducePrecision(const Polygon *poly, unsigned int precision) {
    return rebuildPolygon(poly, [precision](const LinearRing *r) {
      return ReducePrecision(r, precision);
    }, true);
  }

  MultiPolygon *PolygonTools::ReducePrecision(const MultiPolygon *poly, unsigned int precision) {
    std::vector<std::unique_ptr<Polygon>> polys;
    for (std::size_t p = 0; p < poly->getNumGeometries(); p++) {
      std::unique_ptr<Polygon> reduced(ReducePrecision(poly->getGeometryN(p), precision));
      // A polygon whose outer ring collapsed under the rounding disappears from the result.
      if (!reduced->isEmpty()) polys.push_back(std::move(reduced));
    }
    return multiPolygonOf(std::move(polys));
  }

  // The overlay calls this with 14 and then 13 digits when GEOS fails on its inputs.
  Geometry *PolygonTools::ReducePrecision(const Geometry *geom, unsigned int precision) {
    switch (geom->getGeometryTypeId()) {
      case geos::geom::GEOS_MULTIPOLYGON:
        return ReducePrecision(static_cast<const MultiPolygon *>(geom), precision);
      case geos::geom::GEOS_LINEARRING:
        return ReducePrecision(static_cast<const LinearRing *>(geom), precision);
      case geos::geom::GEOS_POLYGON:
        return ReducePrecision(static_cast<const Polygon *>(geom), precision);
      case geos::geom::GEOS_GEOMETRYCOLLECTION: {
        std::unique_ptr<MultiPolygon> multi(MakeMultiPolygon(geom));
        return ReducePrecision(multi.get(), precision);
      }
      default:
        throw programmerError("PolygonTools::ReducePrecision does not support [" +
                              GetGeometryName(geom) + "]", __LINE__);
    }
  }

  // ---------------------------------------------------------------------------
  // Equality to 15 significant digits

  bool PolygonTools::Equal(double d1, double d2) {
    // Equal infinities match, but not-a-number matches nothing, itself included.
    if (!std::isfinite(d1) || !std::isfinite(d2)) return d1 == d2;
    // Numbers on either side of a power of ten are unequal however close they are, as are zero and
    // a tiny number.
    if (DecimalPlace(d1) != DecimalPlace(d2)) return false;
    double d = placeScale(d1);
    // 0.3 and 0.1 + 0.2 both round to 300000000000000 and are equal, though their bits differ.
    return roundAway(d1 / d * 1.0e15) == roundAway(d2 / d * 1.0e15);
  }

  bool PolygonTools::Equal(const Coordinate &c1, const Coordinate &c2) {
    return Equal(c1.x, c2.x) && Equal(c1.y, c2.y);
  }

  bool PolygonTools::Equal(const LineString *lineString1, const LineString *lineString2) {
    std::size_t n = lineString1->getNumPoints();
    if (n != lineString2->getNumPoints()) return false;
    // These two cases must go first: n - 1 would wrap around for no points, and one point would
    // leave an empty cycle that matches nothing.
    if (n == 0) return true;
    if (n == 1) return Equal(lineString1->getCoordinateN(0), lineString2->getCoordinateN(0));

    std::vector<Coordinate> a = coordinatesOf(lineString1);
    std::vector<Coordinate> b = coordinatesOf(lineString2);
    // The last point is taken to repeat the first and is not compared.
    std::size_t cycle = n - 1;
    for (std::size_t k = 0; k < cycle; k++) {
      // The first vertex of b that equals a[0] fixes the shift, and no later start is tried. For A
      // B C A and B C A B the shift is 2, and the walk wraps around to match. The same ring walked
      // in the opposite direction is unequal.
      if (!Equal(a[0], b[k])) continue;
      for (std::size_t m = 0; m < cycle; m++) {
        if (!Equal(a[m], b[(k + m) % cycle])) return false;
      }
      return true;
    }
    return false;
  }

  namespace {
    /**
     * Pairs every item of the first list with the first equal, unpaired item
     * of the second, both searched from their ends; true when all pair up.
     */
    template <typename Item, typename GetFirst, typename GetSecond>
    bool allPaired(std::size_t count, GetFirst first, GetSecond second) {
      // An item once paired cannot serve again, so the lists A, A and A, B are unequal. Two empty
      // lists are equal.
      std::vector<bool> taken(count, false);
      for (std::size_t i = count; i-- > 0;) {
        bool found = false;
        for (std::size_t j = count; j-- > 0;) {
          if (!taken[j] && PolygonTools::Equal(static_cast<const Item *>(first(i)),
                                               static_cast<const Item *>(second(j)))) {
            taken[j] = true;
            found = true;
            break;
          }
        }
        if (!found) return false;
      }
      return true;
    }
  }

  bool PolygonTools::Equal(const Polygon *poly1, const Polygon *poly2) {
    std::size_t holes = poly1->getNumInteriorRing();
    if (holes != poly2->getNumInteriorRing()) return false;
    // The outer rings are compared before the holes, whose pairing may take a comparison of each
    // with each.
    if (!Equal(poly1->getExteriorRing(), poly2->getExteriorRing())) return false;
    auto first = [poly1](std::size_t i) { return poly1->getInteriorRingN(i); };
    auto second = [poly2](std::size_t i) { return poly2->getInteriorRingN(i); };
    return allPaired<LineString>(holes, first, second);
  }

  bool PolygonTools::Equal(const MultiPolygon *poly1, const MultiPolygon *poly2) {
    std::size_t count = poly1->getNumGeometries();
    if (count != poly2->getNumGeometries()) return false;
    auto first = [poly1](std::size_t i) { return poly1->getGeometryN(i); };
    auto second = [poly2](std::size_t i) { return poly2->getGeometryN(i); };
    // The order of the polygons does not matter, only that each finds a partner.
    return allPaired<Polygon>(count, first, second);
  }
}
