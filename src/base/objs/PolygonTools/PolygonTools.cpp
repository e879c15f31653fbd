#include "PolygonTools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include <geos/algorithm/Area.h>
#include <geos/algorithm/Distance.h>
#include <geos/algorithm/Length.h>
#include <geos/geom/CoordinateArraySequence.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/FixedSizeCoordinateSequence.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryCollection.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/HeuristicOverlay.h>
#include <geos/geom/LineString.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>
#include <geos/geom/Polygon.h>
#include <geos/operation/distance/DistanceOp.h>
#include <geos/operation/overlay/snap/GeometrySnapper.h>
#include <geos/util/GEOSException.h>

#include "iException.h"
#include "iString.h"
#include "PolygonToolsDetail.h"
#include "Projection.h"
#include "UniversalGroundMap.h"

using geos::geom::Coordinate;
using geos::geom::CoordinateArraySequence;
using geos::geom::CoordinateSequence;
using geos::geom::Geometry;
using geos::geom::GeometryCollection;
using geos::geom::LinearRing;
using geos::geom::LineString;
using geos::geom::MultiPolygon;
using geos::geom::Polygon;

namespace Orva {

  const geos::geom::GeometryFactory &globalFactory = *geos::geom::GeometryFactory::create().release();

  namespace {
    //! The double epsilon below which an area counts as none.
    const double AreaEpsilon = 2.220446049250313e-16;

    iException &programmerError(std::string const &message, int line) {
      return iException::Message(iException::ProgrammerError, message, "PolygonTools", line);
    }

    std::unique_ptr<MultiPolygon> emptyMultiPolygon() {
      return globalFactory.createMultiPolygon();
    }

    //! A multipolygon owning the given polygons, in order.
    MultiPolygon *multiPolygonOf(std::vector<std::unique_ptr<Polygon>> &&polys) {
      return globalFactory.createMultiPolygon(std::move(polys)).release();
    }

    std::unique_ptr<LinearRing> ringOf(std::vector<Coordinate> &&coords) {
      return globalFactory.createLinearRing(
          std::make_unique<CoordinateArraySequence>(std::move(coords)));
    }

    std::vector<Coordinate> coordinatesOf(const Geometry *geom) {
      std::vector<Coordinate> coords;
      geom->getCoordinates()->toVector(coords);
      return coords;
    }

    //! A coordinate of x and y only; z stays at GEOS's not-a-number default.
    Coordinate planar(double x, double y) {
      return Coordinate(x, y);
    }

    //! x rounded half away from zero to a signed 64-bit integer.
    std::int64_t roundAway(double x) {
      return static_cast<std::int64_t>(x >= 0.0 ? x + 0.5 : x - 0.5);
    }

    //! 10 to the power of the decimal place of x.
    double placeScale(double x) {
      return std::pow(10.0, PolygonTools::DecimalPlace(x));
    }

    void writeCoordinates(std::ostream &os, const LineString *ring) {
      for (std::size_t i = 0; i < ring->getNumPoints(); i++) {
        Coordinate const &c = ring->getCoordinateN(i);
        os << c.x << "," << c.y << " ";
      }
    }

    std::string xmlEscaped(std::string const &text) {
      std::string out;
      for (char c : text) {
        switch (c) {
          case '&': out += "&amp;"; break;
          case '<': out += "&lt;"; break;
          case '>': out += "&gt;"; break;
          case '"': out += "&quot;"; break;
          default: out += c;
        }
      }
      return out;
    }

    //! Whether a changed area lies outside half to one and a half times the original.
    bool areaChangedTooMuch(double changed, double original) {
      return std::fabs(changed / original - 1.0) > 0.5;
    }
  }

  // ---------------------------------------------------------------------------
  // Conversions, copies and text

  namespace {
    /**
     * The conversion walk: every vertex of every ring (closing vertices
     * included) through convert, holes first, then the shell. With
     * keepOnlyGood, invalid or empty holes are dropped, and so are polygons
     * that are invalid, empty or of area 1e-14 or less. An invalid or empty
     * result is despiked.
     */
    template <typename Convert>
    MultiPolygon *convertPolygon(const MultiPolygon &input, Convert convert, bool keepOnlyGood,
                                 std::string const &refusal, std::string const &failure) {
      if (input.isEmpty()) return emptyMultiPolygon().release();

      auto convertRing = [&convert](const LineString *ring) {
        std::vector<Coordinate> coords;
        for (Coordinate const &c : coordinatesOf(ring)) coords.push_back(convert(c));
        return ringOf(std::move(coords));
      };

      std::unique_ptr<MultiPolygon> result;
      try {
        std::vector<std::unique_ptr<Polygon>> polys;
        for (std::size_t p = 0; p < input.getNumGeometries(); p++) {
          const Polygon *poly = input.getGeometryN(p);
          std::vector<std::unique_ptr<LinearRing>> holes;
          for (std::size_t h = 0; h < poly->getNumInteriorRing(); h++) {
            std::unique_ptr<LinearRing> hole = convertRing(poly->getInteriorRingN(h));
            if (keepOnlyGood && (!hole->isValid() || hole->isEmpty())) continue;
            holes.push_back(std::move(hole));
          }
          std::unique_ptr<Polygon> converted = globalFactory.createPolygon(
              convertRing(poly->getExteriorRing()), std::move(holes));
          if (keepOnlyGood && (!converted->isValid() || converted->isEmpty() ||
                               converted->getArea() <= 1.0e-14)) {
            continue;
          }
          polys.push_back(std::move(converted));
        }
        result.reset(multiPolygonOf(std::move(polys)));
      }
      catch (geos::util::GEOSException const &e) {
        std::string reason = e.what();
        throw programmerError(refusal + " [" + reason + "]", __LINE__);
      }

      if (result->isValid() && !result->isEmpty()) return result.release();
      try {
        return PolygonTools::Despike(result.get());
      }
      catch (iException &) {
        throw programmerError(failure, __LINE__);
      }
    }
  }

  MultiPolygon *PolygonTools::LatLonToXY(const MultiPolygon &lonLatPolygon,
                                         Projection *projection) {
    std::string refusal = "Unable to convert Lon/Lat polygon to X/Y. ";
    if (!projection) throw programmerError(refusal + "No projection has was supplied", __LINE__);
    return convertPolygon(lonLatPolygon, [projection](Coordinate const &c) {
      projection->SetGround(c.y, c.x);
      return planar(projection->XCoordinate(), projection->YCoordinate());
    }, true, refusal, "Unable to convert polygon from Lat/Lon to X/Y");
  }

  MultiPolygon *PolygonTools::XYToLatLon(const MultiPolygon &xYPolygon, Projection *projection) {
    std::string refusal = "Unable to convert X/Y polygon to Lon/Lat. ";
    if (!projection) throw programmerError(refusal + "No projection was supplied", __LINE__);
    return convertPolygon(xYPolygon, [projection](Coordinate const &c) {
      projection->SetWorld(c.x, c.y);
      return planar(projection->Longitude(), projection->Latitude());
    }, false, refusal, "Unable to convert polygon from X/Y to Lat/Lon");
  }

  MultiPolygon *PolygonTools::LatLonToSampleLine(const MultiPolygon &lonLatPolygon,
                                                 UniversalGroundMap *ugm) {
    std::string refusal = "Unable to convert Lon/Lat polygon to Sample/Line. ";
    if (!ugm) throw programmerError(refusal + "No UniversalGroundMap was supplied", __LINE__);
    return convertPolygon(lonLatPolygon, [ugm](Coordinate const &c) {
      ugm->SetUniversalGround(c.y, c.x);
      return planar(ugm->Sample(), ugm->Line());
    }, false, refusal, "Unable to convert polygon from Lat/Lon to Sample/Line");
  }

  MultiPolygon *PolygonTools::MakeMultiPolygon(const Geometry *geom) {
    if (geom->isEmpty()) return emptyMultiPolygon().release();
    if (geom->getArea() - AreaEpsilon <= AreaEpsilon) return emptyMultiPolygon().release();

    switch (geom->getGeometryTypeId()) {
      case geos::geom::GEOS_MULTIPOLYGON:
        return static_cast<MultiPolygon *>(geom->clone().release());
      case geos::geom::GEOS_POLYGON: {
        std::vector<std::unique_ptr<Polygon>> polys;
        polys.push_back(static_cast<const Polygon *>(geom)->clone());
        return multiPolygonOf(std::move(polys));
      }
      case geos::geom::GEOS_GEOMETRYCOLLECTION: {
        std::vector<std::unique_ptr<Polygon>> polys;
        for (std::size_t i = 0; i < geom->getNumGeometries(); i++) {
          std::unique_ptr<MultiPolygon> member(MakeMultiPolygon(geom->getGeometryN(i)));
          for (std::size_t p = 0; p < member->getNumGeometries(); p++) {
            polys.push_back(member->getGeometryN(p)->clone());
          }
        }
        std::unique_ptr<MultiPolygon> result(multiPolygonOf(std::move(polys)));
        if (result->getArea() - AreaEpsilon > AreaEpsilon) return result.release();
        return emptyMultiPolygon().release();
      }
      default:
        return emptyMultiPolygon().release();
    }
  }

  namespace PolygonToolsDetail {
    const MultiPolygon *AsMultiPolygon(const Geometry *geom, std::unique_ptr<MultiPolygon> &made) {
      if (geom->getGeometryTypeId() == geos::geom::GEOS_MULTIPOLYGON && !geom->isEmpty() &&
          geom->getArea() - AreaEpsilon > AreaEpsilon) {
        return static_cast<const MultiPolygon *>(geom);
      }
      made.reset(PolygonTools::MakeMultiPolygon(geom));
      return made.get();
    }

    bool KeepsValidity(const Geometry *geom, const MultiPolygon *made) {
      // A copy, one polygon in a multipolygon, or nothing.
      return made == geom || made->isEmpty() ||
             geom->getGeometryTypeId() == geos::geom::GEOS_POLYGON;
    }
  }

  MultiPolygon *PolygonTools::CopyMultiPolygon(const MultiPolygon *mpolygon) {
    std::vector<std::unique_ptr<Polygon>> polys;
    for (std::size_t i = 0; i < mpolygon->getNumGeometries(); i++) {
      polys.push_back(mpolygon->getGeometryN(i)->clone());
    }
    return multiPolygonOf(std::move(polys));
  }

  MultiPolygon *PolygonTools::CopyMultiPolygon(const MultiPolygon &mpolygon) {
    return CopyMultiPolygon(&mpolygon);
  }

  std::string PolygonTools::GetGeometryName(const Geometry *geom) {
    switch (geom->getGeometryTypeId()) {
      case geos::geom::GEOS_POINT: return "Point";
      case geos::geom::GEOS_LINESTRING: return "Line String";
      case geos::geom::GEOS_LINEARRING: return "Linear Ring";
      case geos::geom::GEOS_POLYGON: return "Polygon";
      case geos::geom::GEOS_MULTIPOINT: return "Multi Point";
      case geos::geom::GEOS_MULTILINESTRING: return "Multi Line String";
      case geos::geom::GEOS_MULTIPOLYGON: return "Multi Polygon";
      case geos::geom::GEOS_GEOMETRYCOLLECTION: return "Geometry Collection";
      default: return "UNKNOWN";
    }
  }

  double PolygonTools::Thickness(const MultiPolygon *mpolygon) {
    const geos::geom::Envelope *env = mpolygon->getEnvelopeInternal();
    double side = std::max(std::fabs(env->getMaxX() - env->getMinX()),
                           std::fabs(env->getMaxY() - env->getMinY()));
    return mpolygon->getArea() / (side * side);
  }

  std::string PolygonTools::ToGML(const MultiPolygon *mpolygon, std::string idString) {
    std::ostringstream os;
    os.precision(15);
    os << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>" << "\n"
       << "<ogr:FeatureCollection" << "\n"
       << "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"" << "\n"
       << "    xmlns:gml=\"http://www.opengis.net/gml\">" << "\n"
       << "  <gml:boundedBy>" << "\n"
       << "    <gml:Box>" << "\n"
       << "      <gml:coord><gml:X>0.0</gml:X><gml:Y>-90.0</gml:Y></gml:coord>" << "\n"
       << "      <gml:coord><gml:X>360.0</gml:X><gml:Y>90.0</gml:Y></gml:coord>" << "\n"
       << "    </gml:Box>" << "\n"
       << "  </gml:boundedBy>" << "\n"
       << "  <gml:featureMember>" << "\n"
       << "   <multi_polygon fid=\"0\">" << "\n"
       << "      <ID>" << xmlEscaped(idString) << "</ID>" << "\n"
       << "      <ogr:geometryProperty><gml:MultiPolygon>";

    // One polygon member per polygon, each with its own inner rings; an empty
    // multipolygon keeps the one member with an empty coordinate list.
    std::size_t count = std::max<std::size_t>(1, mpolygon->getNumGeometries());
    for (std::size_t p = 0; p < count; p++) {
      os << "<gml:polygonMember><gml:Polygon><gml:outerBoundaryIs><gml:LinearRing>"
         << "<gml:coordinates>";
      const Polygon *poly = mpolygon->isEmpty() ? nullptr : mpolygon->getGeometryN(p);
      if (poly) writeCoordinates(os, poly->getExteriorRing());
      os << "</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs>";
      for (std::size_t h = 0; poly && h < poly->getNumInteriorRing(); h++) {
        os << "<gml:innerBoundaryIs><gml:LinearRing><gml:coordinates>";
        writeCoordinates(os, poly->getInteriorRingN(h));
        os << "</gml:coordinates></gml:LinearRing></gml:innerBoundaryIs>";
      }
      os << "</gml:Polygon></gml:polygonMember>";
    }
    os << "</gml:MultiPolygon></ogr:geometryProperty>" << "\n"
       << "</multi_polygon>" << "\n"
       << "</gml:featureMember>" << "\n"
       << "</ogr:FeatureCollection>" << "\n";
    return os.str();
  }

  // ---------------------------------------------------------------------------
  // Spikes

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

  // ---------------------------------------------------------------------------
  // Fixing and precision

  LinearRing *PolygonTools::FixGeometry(const LinearRing *ring) {
    if (ring->getNumPoints() <= 3) return globalFactory.createLinearRing().release();

    std::vector<Coordinate> all = coordinatesOf(ring);
    std::vector<Coordinate> kept{all.front()};
    for (std::size_t i = 1; i + 1 < all.size(); i++) {
      Coordinate const &last = kept.back();
      Coordinate const &v = all[i];
      double dx = last.x - v.x;
      double dy = last.y - v.y;
      int gx = std::abs(DecimalPlace(v.x) - DecimalPlace(dx));
      int gy = std::abs(DecimalPlace(v.y) - DecimalPlace(dy));
      if (dx == 0.0 && dy == 0.0) continue;
      int g = (dx == 0.0) ? gy : (dy == 0.0) ? gx : std::min(gx, gy);
      if (g <= 15) kept.push_back(v);
    }
    kept.push_back(planar(kept.front().x, kept.front().y));

    if (kept.size() <= 3) return ring->clone().release();

    std::unique_ptr<LinearRing> fixed;
    try {
      fixed = ringOf(std::move(kept));
    }
    catch (geos::util::GEOSException const &) {
      throw programmerError("Error when attempting to fix linear ring", __LINE__);
    }
    if (fixed->isValid()) return fixed.release();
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
      if (fixed->isValid()) polys.push_back(std::move(fixed));
    }
    return multiPolygonOf(std::move(polys));
  }

  Geometry *PolygonTools::FixGeometry(const Geometry *geom) {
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
    if (num == 0.0 || !std::isfinite(num)) return 0;
    double a = std::fabs(num);
    int r = 1;
    if (a < 1.0) {
      do {
        a *= 10.0;
        r--;
      } while (a < 1.0);
    }
    while (a > 10.0) {
      a /= 10.0;
      r++;
    }
    return r;
  }

  double PolygonTools::ReducePrecision(double num, unsigned int precision) {
    if (precision > 18) {
      throw programmerError("Unable to keep [" + iString(static_cast<int>(precision)) +
                            "] significant digits: at most 18 can be kept", __LINE__);
    }
    if (!std::isfinite(num)) return num;
    double d = placeScale(num);
    double s = std::pow(10.0, static_cast<double>(precision));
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
      if (!reduced->isEmpty()) polys.push_back(std::move(reduced));
    }
    return multiPolygonOf(std::move(polys));
  }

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
    if (!std::isfinite(d1) || !std::isfinite(d2)) return d1 == d2;
    if (DecimalPlace(d1) != DecimalPlace(d2)) return false;
    double d = placeScale(d1);
    return roundAway(d1 / d * 1.0e15) == roundAway(d2 / d * 1.0e15);
  }

  bool PolygonTools::Equal(const Coordinate &c1, const Coordinate &c2) {
    return Equal(c1.x, c2.x) && Equal(c1.y, c2.y);
  }

  bool PolygonTools::Equal(const LineString *lineString1, const LineString *lineString2) {
    std::size_t n = lineString1->getNumPoints();
    if (n != lineString2->getNumPoints()) return false;
    if (n == 0) return true;
    if (n == 1) return Equal(lineString1->getCoordinateN(0), lineString2->getCoordinateN(0));

    std::vector<Coordinate> a = coordinatesOf(lineString1);
    std::vector<Coordinate> b = coordinatesOf(lineString2);
    std::size_t cycle = n - 1;
    for (std::size_t k = 0; k < cycle; k++) {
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
    return allPaired<Polygon>(count, first, second);
  }

  // ---------------------------------------------------------------------------
  // Overlay

  namespace {
    //! An invalid overlay result repaired; refused when the repair changes the area by more than half.
    Geometry *repairInvalidResult(std::unique_ptr<Geometry> result, unsigned int opcode) {
      std::string failed = "Operation [" + iString(static_cast<int>(opcode)) + "] failed";
      std::unique_ptr<Geometry> fixed;
      try {
        fixed.reset(PolygonTools::FixGeometry(result.get()));
      }
      catch (iException &) {
        throw programmerError(failed, __LINE__);
      }
      if (areaChangedTooMuch(fixed->getArea(), result->getArea())) {
        throw programmerError(failed, __LINE__);
      }
      return fixed.release();
    }

    /**
     * The first input of an overlay as the overlay takes it: as a
     * multipolygon, snapped to the second input when the snapped geometry is
     * valid. firstValid says that geom1 is known to be valid.
     */
    void snapFirst(const Geometry *geom1, const Geometry *second, bool firstValid,
                   PolygonToolsDetail::SnappedFirst &out) {
      std::unique_ptr<MultiPolygon> made;
      const MultiPolygon *input = PolygonToolsDetail::AsMultiPolygon(geom1, made);
      bool valid = firstValid && PolygonToolsDetail::KeepsValidity(geom1, input);
      out.input = input;
      out.owned = std::move(made);

      geos::operation::overlay::snap::GeometrySnapper snapper(*out.input);
      std::unique_ptr<Geometry> snapped = snapper.snapTo(*second, 1.0e-10);
      // Nothing to choose when snapping moved no vertex. Snapping turns a
      // multipolygon of one polygon into that polygon: when it moved no
      // vertex of it, the polygon is valid as the multipolygon is.
      if (snapped->equalsExact(out.input, 0.0)) return;
      bool samePolygon = valid && snapped->getGeometryTypeId() == geos::geom::GEOS_POLYGON &&
                         out.input->getNumGeometries() == 1 &&
                         snapped->equalsExact(out.input->getGeometryN(0), 0.0);
      if (samePolygon || snapped->isValid()) {
        out.owned = std::move(snapped);
        out.input = out.owned.get();
      }
    }

    /**
     * The overlay with its recovery plan: snapping, then two retries with
     * the inputs rounded. GEOS's exception of the last attempt is passed on.
     * firstValid says that geom1 is known to be valid, resultValid whether
     * the result is. reuse, when given, keeps the snapped first input and
     * gives it to a later overlay of the same two inputs.
     */
    Geometry *operateOrGeosError(const Geometry *geom1, const Geometry *geom2,
                                 unsigned int opcode, bool firstValid, bool &resultValid,
                                 PolygonToolsDetail::SnappedFirst *reuse = nullptr) {
      // The second input as a multipolygon, not copied where it already is one.
      std::unique_ptr<MultiPolygon> madeB;
      const Geometry *b = PolygonToolsDetail::AsMultiPolygon(geom2, madeB);
      std::unique_ptr<Geometry> ownedB(std::move(madeB));

      PolygonToolsDetail::SnappedFirst own;
      PolygonToolsDetail::SnappedFirst &first = reuse != nullptr ? *reuse : own;
      if (first.input == nullptr || first.first != geom1 || first.second != geom2) {
        snapFirst(geom1, b, firstValid, first);
        first.first = geom1;
        first.second = geom2;
      }
      const Geometry *a = first.input;
      std::unique_ptr<Geometry> ownedA;

      std::unique_ptr<Geometry> result;
      for (unsigned int precision = 15;; ) {
        try {
          result = geos::geom::HeuristicOverlay(a, b, static_cast<int>(opcode));
          break;
        }
        catch (geos::util::GEOSException const &) {
          if (precision == 13) throw;
        }
        catch (...) {
          if (precision == 13) {
            throw programmerError("An unknown geos error occurred", __LINE__);
          }
        }
        precision--;
        std::unique_ptr<Geometry> reducedA(PolygonTools::ReducePrecision(a, precision));
        std::unique_ptr<Geometry> reducedB(PolygonTools::ReducePrecision(b, precision));
        ownedA = std::move(reducedA);
        ownedB = std::move(reducedB);
        a = ownedA.get();
        b = ownedB.get();
      }

      resultValid = result->isValid();
      if (resultValid) return result.release();
      return repairInvalidResult(std::move(result), opcode);
    }
  }

  Geometry *PolygonTools::Operate(const Geometry *geom1, const Geometry *geom2,
                                  unsigned int opcode) {
    try {
      bool resultValid;
      return operateOrGeosError(geom1, geom2, opcode, false, resultValid);
    }
    catch (geos::util::GEOSException const &e) {
      std::string reason = e.what();
      throw programmerError("Operation [" + iString(static_cast<int>(opcode)) +
                            "] failed. The reason given was [" + reason + "]", __LINE__);
    }
  }

  namespace PolygonToolsDetail {
    Geometry *RepairOverlayResult(Geometry *overlay, unsigned int opcode) {
      std::unique_ptr<Geometry> result(overlay);
      if (result->isValid()) return result.release();
      return repairInvalidResult(std::move(result), opcode);
    }

    SnappedFirst::SnappedFirst() = default;
    SnappedFirst::~SnappedFirst() = default;

    Geometry *Overlay(const Geometry *first, const Geometry *second, unsigned int opcode,
                      bool firstValid, bool &resultValid, SnappedFirst *reuse) {
      std::string name = opcode == 1 ? "Intersect" : "Difference";
      try {
        return operateOrGeosError(first, second, opcode, firstValid, resultValid, reuse);
      }
      catch (geos::util::GEOSException const &e) {
        std::string reason = e.what();
        throw programmerError(name + " operation failed. The reason given was [" + reason + "]",
                              __LINE__);
      }
      catch (iException &) {
        throw programmerError(name + " operation failed", __LINE__);
      }
      catch (...) {
        throw programmerError(name + " operation failed for an unknown reason", __LINE__);
      }
    }
  }

  Geometry *PolygonTools::Intersect(const Geometry *geom1, const Geometry *geom2) {
    bool resultValid;
    return PolygonToolsDetail::Overlay(geom1, geom2, 1, false, resultValid);
  }

  Geometry *PolygonTools::Difference(const Geometry *geom1, const Geometry *geom2) {
    bool resultValid;
    return PolygonToolsDetail::Overlay(geom1, geom2, 3, false, resultValid);
  }

  // ---------------------------------------------------------------------------
  // The 180-degree seam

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
