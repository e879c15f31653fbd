// The 180-degree seam: a 0..360 ground polygon moved into -180..180, and the
// joining of polygons split at the seam.
#include "PolygonTools.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryCollection.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LineString.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>
#include <geos/util/GEOSException.h>

#include "iException.h"
#include "PolygonToolsImplementation.h"

using geos::geom::Coordinate;
using geos::geom::Geometry;
using geos::geom::GeometryCollection;
using geos::geom::LinearRing;
using geos::geom::LineString;
using geos::geom::MultiPolygon;
using geos::geom::Polygon;

namespace Orva {

  using namespace PolygonToolsInternal;


  namespace {
    std::unique_ptr<Polygon> box(double west, double east) {
      return globalFactory.createPolygon(ringOf({planar(west, -90), planar(west, 90),
                                                 planar(east, 90), planar(east, -90),
                                                 planar(west, -90)}));
    }

    //! A ring moved 360 degrees west.
    std::unique_ptr<LinearRing> shiftedRing(const LineString *ring) {
      std::vector<Coordinate> coords = coordinatesOf(ring);
      for (Coordinate &c : coords) c = planar(c.x - 360.0, c.y);
      return ringOf(std::move(coords));
    }

    /**
     * The east part moved 360 degrees west. One polygon without holes becomes
     * one ring of its shifted vertices, the first repeated once more; several
     * polygons or holes are moved polygon by polygon, ring by ring.
     */
    std::vector<std::unique_ptr<Geometry>> shiftedEast(const Geometry *east) {
      std::vector<std::unique_ptr<Geometry>> out;
      std::unique_ptr<MultiPolygon> parts(PolygonTools::MakeMultiPolygon(east));
      bool simple = parts->getNumGeometries() == 1 &&
                    parts->getGeometryN(0)->getNumInteriorRing() == 0;
      if (parts->isEmpty() || simple) {
        // An east part without area (the footprint only touching 180 along a
        // line or at a point) counts as empty: there is no ring to move.
        std::vector<Coordinate> coords;
        if (!parts->isEmpty()) {
          for (Coordinate const &c : coordinatesOf(parts->getGeometryN(0)->getExteriorRing())) {
            coords.push_back(planar(c.x - 360.0, c.y));
          }
        }
        if (!coords.empty()) coords.push_back(coords.front());
        if (coords.empty()) {
          out.push_back(globalFactory.createPolygon());
        }
        else {
          out.push_back(globalFactory.createPolygon(ringOf(std::move(coords))));
        }
        return out;
      }
      for (std::size_t p = 0; p < parts->getNumGeometries(); p++) {
        const Polygon *poly = parts->getGeometryN(p);
        std::vector<std::unique_ptr<LinearRing>> holes;
        for (std::size_t h = 0; h < poly->getNumInteriorRing(); h++) {
          holes.push_back(shiftedRing(poly->getInteriorRingN(h)));
        }
        out.push_back(globalFactory.createPolygon(shiftedRing(poly->getExteriorRing()),
                                                  std::move(holes)));
      }
      return out;
    }
  }

  MultiPolygon *PolygonTools::To180(MultiPolygon *poly360) {
    try {
      std::unique_ptr<Polygon> westBox = box(0, 180);
      std::unique_ptr<Polygon> eastBox = box(180, 360);
      std::unique_ptr<Geometry> west(Intersect(westBox.get(), poly360));
      std::unique_ptr<Geometry> east(Intersect(eastBox.get(), poly360));

      std::vector<std::unique_ptr<Geometry>> members;
      members.push_back(std::move(west));
      for (auto &shifted : shiftedEast(east.get())) members.push_back(std::move(shifted));
      std::unique_ptr<GeometryCollection> both =
          globalFactory.createGeometryCollection(std::move(members));
      std::unique_ptr<MultiPolygon> joined(MakeMultiPolygon(both.get()));
      return FixSeam(joined.get());
    }
    catch (geos::util::GEOSException const &e) {
      std::string reason = e.what();
      throw programmerError("Conversion to 180 failed. The reason given was [" + reason + "]",
                            __LINE__);
    }
    catch (...) {
      throw programmerError("Conversion to 180 failed. Could not determine the reason",
                            __LINE__);
    }
  }

  namespace {
    //! Whether two coordinates agree in x and y once both are rounded to 13 digits.
    bool seamMatch(Coordinate const &a, Coordinate const &b) {
      std::unique_ptr<Coordinate> ra(PolygonTools::ReducePrecision(&a, 13));
      std::unique_ptr<Coordinate> rb(PolygonTools::ReducePrecision(&b, 13));
      return ra->equals2D(*rb);
    }

    //! The exterior ring's vertices without the closing one and without repeats.
    std::vector<Coordinate> openRing(const Polygon *poly) {
      std::vector<Coordinate> v;
      for (Coordinate const &c : coordinatesOf(poly->getExteriorRing())) {
        if (v.empty() || !seamMatch(v.back(), c)) v.push_back(c);
      }
      while (v.size() > 1 && seamMatch(v.front(), v.back())) v.pop_back();
      return v;
    }

    /**
     * The join as the scan of the two coordinate lists gives it, when that
     * scan finds a run that does not wrap: the exact vertex list.
     */
    std::vector<Coordinate> linearJoin(const Polygon *polyA, const Polygon *polyB, bool &found) {
      found = false;
      std::vector<Coordinate> c1 = coordinatesOf(polyA);
      std::vector<Coordinate> c2 = coordinatesOf(polyB);
      long s1 = -1, s2 = -1, e1 = -1, e2 = -1;
      for (std::size_t i = 0; i < c1.size(); i++) {
        long j = -1;
        for (std::size_t k = 0; k < c2.size(); k++) {
          if (seamMatch(c1[i], c2[k])) {
            j = static_cast<long>(k);
            break;
          }
        }
        if (j >= 0) {
          if (s1 < 0) {
            s1 = static_cast<long>(i);
            s2 = j;
          }
          e2 = j;
        }
        else if (s1 >= 0) {
          e1 = static_cast<long>(i);
          break;
        }
      }
      if (e1 < 0) return {};

      std::vector<Coordinate> ring(c1.begin(), c1.begin() + s1);
      for (long k = s2; k != e2; k = (k + 1) % static_cast<long>(c2.size())) {
        ring.push_back(c2[k]);
      }
      for (long k = e1; k + 1 < static_cast<long>(c1.size()); k++) ring.push_back(c1[k]);
      if (ring.empty()) return {};
      ring.push_back(ring.front());
      found = true;
      return ring;
    }

    /**
     * The join along the run the two exterior rings share, found cyclically
     * whatever vertex each ring starts at and whichever way it runs: P1
     * outside the run, then P2 outside the run.
     */
    std::vector<Coordinate> cyclicJoin(const Polygon *polyA, const Polygon *polyB) {
      std::vector<Coordinate> a = openRing(polyA);
      std::vector<Coordinate> b = openRing(polyB);
      long na = static_cast<long>(a.size());
      long nb = static_cast<long>(b.size());
      if (na < 3 || nb < 3) return {};

      std::vector<long> match(na, -1);
      long matched = 0;
      for (long i = 0; i < na; i++) {
        for (long k = 0; k < nb; k++) {
          if (seamMatch(a[i], b[k])) {
            match[i] = k;
            matched++;
            break;
          }
        }
      }
      if (matched < 2 || matched == na) return {};

      // The run of matched vertices of a: start after an unmatched vertex.
      long start = -1;
      for (long i = 0; i < na; i++) {
        if (match[i] >= 0 && match[(i - 1 + na) % na] < 0) {
          if (start >= 0) return {};   // more than one shared run
          start = i;
        }
      }
      long runLength = 0;
      while (runLength < na && match[(start + runLength) % na] >= 0) runLength++;
      if (runLength < 2) return {};
      long runEnd = (start + runLength - 1) % na;

      // The run's ends in b, and which way b runs along it.
      long bStart = match[start];
      long second = match[(start + 1) % na];
      int step;
      if (second == (bStart + 1) % nb) step = 1;
      else if (second == (bStart - 1 + nb) % nb) step = -1;
      else return {};
      for (long r = 1; r < runLength; r++) {
        if (match[(start + r) % na] != ((bStart + step * r) % nb + nb) % nb) return {};
      }

      // a from the run's end round to its start, then b outside the run.
      std::vector<Coordinate> ring;
      for (long k = 0; k <= na - runLength + 1; k++) ring.push_back(a[(runEnd + k) % na]);
      long outside = nb - runLength;
      for (long k = 1; k <= outside; k++) {
        ring.push_back(b[((bStart - step * k) % nb + nb) % nb]);
      }
      ring.push_back(ring.front());
      return ring;
    }

    //! A valid polygon of the ring and the holes of the given polygons, or null.
    std::unique_ptr<Polygon> polygonOf(std::vector<Coordinate> ring,
                                       std::vector<const Polygon *> const &holesOf = {}) {
      if (ring.empty()) return nullptr;
      try {
        std::vector<std::unique_ptr<LinearRing>> holes;
        for (const Polygon *p : holesOf) {
          for (std::size_t h = 0; h < p->getNumInteriorRing(); h++) {
            holes.push_back(p->getInteriorRingN(h)->clone());
          }
        }
        std::unique_ptr<Polygon> poly =
            globalFactory.createPolygon(ringOf(std::move(ring)), std::move(holes));
        if (poly->isValid()) return poly;
      }
      catch (geos::util::GEOSException const &) {
      }
      return nullptr;
    }
  }

  MultiPolygon *PolygonTools::FixSeam(const Polygon *polyA, const Polygon *polyB) {
    double wanted = polyA->getArea() + polyB->getArea();
    auto whole = [wanted](const Polygon *joined) {
      return joined && std::fabs(joined->getArea() - wanted) <= 1.0e-9 * wanted;
    };

    bool found = false;
    std::vector<Coordinate> exact = linearJoin(polyA, polyB, found);
    if (!found) return nullptr;

    std::unique_ptr<Polygon> joined = polygonOf(exact);
    if (!whole(joined.get())) {
      joined = polygonOf(cyclicJoin(polyA, polyB), {polyA, polyB});
      if (!whole(joined.get())) return nullptr;
    }
    std::unique_ptr<MultiPolygon> result(MakeMultiPolygon(joined.get()));
    if (result->isEmpty()) return nullptr;
    return result.release();
  }

  MultiPolygon *PolygonTools::FixSeam(const MultiPolygon *poly) {
    std::vector<std::unique_ptr<Polygon>> list;
    for (std::size_t p = 0; p < poly->getNumGeometries(); p++) {
      list.push_back(poly->getGeometryN(p)->clone());
    }
    for (std::size_t i = 0; i < list.size(); i++) {
      for (std::size_t j = i + 1; j < list.size();) {
        std::unique_ptr<MultiPolygon> joined(FixSeam(list[i].get(), list[j].get()));
        if (joined) {
          list.erase(list.begin() + static_cast<long>(j));
          list[i] = joined->getGeometryN(0)->clone();
          j = i + 1;
        }
        else {
          j++;
        }
      }
    }
    return multiPolygonOf(std::move(list));
  }
}
