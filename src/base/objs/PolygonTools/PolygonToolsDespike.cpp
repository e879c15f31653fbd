// Spikes: the spike tests of a vertex and its neighbours, and the despiking
// of rings and multipolygons.
#include "PolygonTools.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <geos/algorithm/Area.h>
#include <geos/algorithm/Distance.h>
#include <geos/algorithm/Length.h>
#include <geos/geom/CoordinateArraySequence.h>
#include <geos/geom/FixedSizeCoordinateSequence.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LineString.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>
#include <geos/geom/Polygon.h>
#include <geos/operation/distance/DistanceOp.h>

#include "iException.h"
#include "PolygonToolsImplementation.h"
#include "PolygonToolsKnownValidity.h"

using geos::geom::Coordinate;
using geos::geom::CoordinateArraySequence;
using geos::geom::Geometry;
using geos::geom::LinearRing;
using geos::geom::LineString;
using geos::geom::MultiPolygon;
using geos::geom::Polygon;

namespace Orva {

  using namespace PolygonToolsInternal;


  namespace {
    //! The spike test through GEOS objects, for vertices of undefined coordinates.
    bool spikedThroughGeometries(Coordinate first, Coordinate middle, Coordinate last) {
      std::unique_ptr<geos::geom::Point> lastPoint(globalFactory.createPoint(last));
      std::vector<Coordinate> segment{first, middle};
      std::unique_ptr<LineString> walked(globalFactory.createLineString(
          std::make_unique<CoordinateArraySequence>(std::move(segment))));

      double d1 = last.distance(middle);
      double d2 = geos::operation::distance::DistanceOp::distance(*lastPoint, *walked);
      double length = walked->getLength();

      if (d1 == 0.0) return true;
      if (d2 / d1 < 0.05 && d2 <= length / 100.0) return true;

      std::unique_ptr<Polygon> triangle(globalFactory.createPolygon(
          ringOf({first, middle, last, first})));
      return triangle->getArea() < 1.0e-10;
    }

    bool undefined(Coordinate const &c) {
      return std::isnan(c.x) || std::isnan(c.y);
    }
  }

  bool PolygonTools::TestSpiked(Coordinate first, Coordinate middle, Coordinate last) {
    // A ring of undefined coordinates cannot be built, and the failure is the
    // caller's to see.
    if (undefined(first) || undefined(middle) || undefined(last)) {
      return spikedThroughGeometries(first, middle, last);
    }
    // The same measures as a point, a line string and a triangle polygon give
    // (the distance of a point to a one-segment line, the length of that line,
    // the ring area), without building the geometries for every vertex.
    // Sequences of fixed size, so that the test of every vertex allocates nothing.
    double d1 = last.distance(middle);
    double d2 = geos::algorithm::Distance::pointToSegment(last, first, middle);
    geos::geom::FixedSizeCoordinateSequence<2> walked;
    walked.setAt(first, 0);
    walked.setAt(middle, 1);
    double length = geos::algorithm::Length::ofLine(&walked);

    if (d1 == 0.0) return true;
    if (d2 / d1 < 0.05 && d2 <= length / 100.0) return true;

    geos::geom::FixedSizeCoordinateSequence<4> triangle;
    triangle.setAt(first, 0);
    triangle.setAt(middle, 1);
    triangle.setAt(last, 2);
    triangle.setAt(first, 3);
    return geos::algorithm::Area::ofRing(&triangle) < 1.0e-10;
  }

  namespace {
    /**
     * True for a vertex that neither spike test can take: the boundary goes
     * on past it (each neighbour lies beyond it seen along the other
     * neighbour's edge, so that its distance to that edge is its distance to
     * the vertex), and the triangle of the three lies well above the area
     * limit. The margins are far wider than the rounding of these measures
     * and of the spike tests' own; a vertex they leave in doubt goes through
     * the tests. Most vertices are settled here with a few multiplications.
     */
    bool plainlyNoSpike(Coordinate const &first, Coordinate const &middle,
                        Coordinate const &last) {
      double magnitude = 0.0;
      for (Coordinate const *c : {&first, &middle, &last}) {
        if (!std::isfinite(c->x) || !std::isfinite(c->y)) return false;
        magnitude = std::max({magnitude, std::fabs(c->x), std::fabs(c->y)});
      }
      if (!(first.distance(middle) > 0.0) || !(last.distance(middle) > 0.0)) return false;
      double ux = middle.x - first.x, uy = middle.y - first.y;
      double vx = last.x - middle.x, vy = last.y - middle.y;
      double size = std::fabs(ux) + std::fabs(uy) + std::fabs(vx) + std::fabs(vy);
      double margin = 64.0 * std::numeric_limits<double>::epsilon() * (magnitude + size) *
                      (magnitude + size);
      return ux * vx + uy * vy > margin && std::fabs(ux * vy - uy * vx) > 2.0e-10 + 2.0 * margin;
    }
  }

  bool PolygonTools::IsSpiked(Coordinate first, Coordinate middle, Coordinate last) {
    if (plainlyNoSpike(first, middle, last)) return false;
    return TestSpiked(first, middle, last) || TestSpiked(last, middle, first);
  }

  LinearRing *PolygonTools::Despike(const LineString *lineString) {
    if (lineString->getNumPoints() <= 3) return globalFactory.createLinearRing().release();

    std::vector<Coordinate> v;
    lineString->getCoordinatesRO()->toVector(v);
    v.pop_back();
    long n = static_cast<long>(v.size());

    auto wrap = [&n](long k) {
      while (k < 0) k += n;
      while (k >= n) k -= n;
      return k;
    };

    long i = 0;
    while (i < n && n > 2) {
      long at = wrap(i);
      if (IsSpiked(v[wrap(at - 1)], v[at], v[wrap(at + 1)])) {
        v.erase(v.begin() + at);
        n--;
        i -= 2;
      }
      i++;
    }

    if (v.size() <= 2) return globalFactory.createLinearRing().release();
    v.push_back(v.front());
    return ringOf(std::move(v)).release();
  }

  MultiPolygon *PolygonTools::Despike(const Geometry *geom) {
    std::unique_ptr<MultiPolygon> multi(MakeMultiPolygon(geom));
    return Despike(multi.get());
  }

  MultiPolygon *PolygonTools::Despike(const MultiPolygon *multiPoly) {
    return PolygonToolsDetail::Despike(multiPoly, false);
  }

  namespace PolygonToolsDetail {
    /**
     * Despiking drops vertices only, so a ring that comes back with as many
     * vertices as it had is the same ring, and the rings of a valid polygon
     * are valid rings. The validity of such a ring is therefore that of its
     * polygon, measured once (or known from the caller) instead of ring by
     * ring, and a polygon all of whose rings came back whole is the input
     * polygon again.
     */
    MultiPolygon *Despike(const MultiPolygon *multiPoly, bool inputValid) {
      std::vector<std::unique_ptr<Polygon>> polys;
      bool rebuiltValid = true;
      bool allWhole = true;

      for (std::size_t p = 0; p < multiPoly->getNumGeometries(); p++) {
        const Polygon *poly = multiPoly->getGeometryN(p);
        // The input polygon's validity: 1 valid, 0 not, -1 not measured yet.
        int polygonValid = inputValid ? 1 : -1;
        bool whole = true;
        // Whether a despiked ring is valid, from its polygon when it came back whole.
        auto ringValid = [&](const LinearRing *despiked, const LineString *input) {
          if (despiked->getNumPoints() != input->getNumPoints()) {
            whole = false;
            return despiked->isValid();
          }
          if (polygonValid < 0) polygonValid = poly->isValid() ? 1 : 0;
          return polygonValid == 1 || despiked->isValid();
        };

        std::vector<std::unique_ptr<LinearRing>> holes;
        for (std::size_t h = 0; h < poly->getNumInteriorRing(); h++) {
          std::unique_ptr<LinearRing> hole(PolygonTools::Despike(poly->getInteriorRingN(h)));
          if (!ringValid(hole.get(), poly->getInteriorRingN(h))) {
            whole = false;
            hole.reset(PolygonTools::FixGeometry(hole.get()));
          }
          if (!hole->isEmpty()) holes.push_back(std::move(hole));
        }

        std::unique_ptr<LinearRing> shell(PolygonTools::Despike(poly->getExteriorRing()));
        if (!ringValid(shell.get(), poly->getExteriorRing())) {
          whole = false;
          try {
            shell.reset(PolygonTools::FixGeometry(shell.get()));
          }
          catch (iException &e) {
            const LinearRing *input = poly->getExteriorRing();
            if (input->isValid() && input->getGeometryTypeId() == geos::geom::GEOS_LINEARRING) {
              shell = input->clone();
              e.Clear();
            }
            else {
              throw;
            }
          }
        }
        if (shell->isEmpty()) {
          allWhole = false;
          continue;
        }

        std::unique_ptr<Polygon> rebuilt(globalFactory.createPolygon(std::move(shell),
                                                                     std::move(holes)));
        // A polygon rebuilt whole from a valid one is that polygon.
        bool validWhole = whole && polygonValid == 1;
        if (!validWhole && (rebuilt->isEmpty() || !rebuilt->isValid())) {
          rebuilt = poly->clone();
          rebuiltValid = false;
        }
        allWhole = allWhole && validWhole;
        polys.push_back(std::move(rebuilt));
      }

      // A multipolygon of one polygon is valid exactly when that polygon is;
      // one rebuilt whole from a valid multipolygon is that multipolygon.
      bool knownValid = (polys.size() == 1 && rebuiltValid) || (inputValid && allWhole);
      std::unique_ptr<MultiPolygon> result(multiPolygonOf(std::move(polys)));
      if ((knownValid || result->isValid()) && !result->isEmpty()) {
        if (areaChangedTooMuch(result->getArea(), multiPoly->getArea())) {
          std::string text = result->toString();
          throw programmerError("Despike failed to correct the polygon " + text, __LINE__);
        }
        return result.release();
      }
      throw programmerError("Despike failed to correct the polygon", __LINE__);
    }
  }
}
