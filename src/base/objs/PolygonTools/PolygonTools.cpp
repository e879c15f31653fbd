// The library's geometry factory; conversions between ground, map and image
// polygons, multipolygons of any geometry, copies, type names, thickness and
// GML text.
#include "PolygonTools.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <geos/geom/Envelope.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LineString.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>
#include <geos/util/GEOSException.h>

#include "iException.h"
#include "PolygonToolsImplementation.h"
#include "PolygonToolsKnownValidity.h"
#include "Projection.h"
#include "UniversalGroundMap.h"

using geos::geom::Coordinate;
using geos::geom::Geometry;
using geos::geom::LinearRing;
using geos::geom::LineString;
using geos::geom::MultiPolygon;
using geos::geom::Polygon;

namespace Orva {

  using namespace PolygonToolsInternal;

  // The factory is released from its unique_ptr and never destroyed. Geometries refer to the
  // factory that made them, so it has to outlive them all, even those freed while the program
  // exits.
  const geos::geom::GeometryFactory &globalFactory = *geos::geom::GeometryFactory::create().release();

  namespace {
    //! The double epsilon below which an area counts as none.
    const double AreaEpsilon = 2.220446049250313e-16;

    std::unique_ptr<MultiPolygon> emptyMultiPolygon() {
      return globalFactory.createMultiPolygon();
    }

    // Writes each vertex as "x,y" followed by a space, the last one included. The number of digits
    // is that of the stream, which ToGML sets beforehand.
    void writeCoordinates(std::ostream &os, const LineString *ring) {
      for (std::size_t i = 0; i < ring->getNumPoints(); i++) {
        Coordinate const &c = ring->getCoordinateN(i);
        os << c.x << "," << c.y << " ";
      }
    }

    // The result is built in a second string, one character at a time, so the ampersand of an
    // entity just written is not escaped again: "a<b" becomes "a&lt;b".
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
      // An empty input returns before convert is ever called, and it does not count as an empty
      // result to be despiked.
      if (input.isEmpty()) return emptyMultiPolygon().release();

      auto convertRing = [&convert](const LineString *ring) {
        std::vector<Coordinate> coords;
        // The call sets and then reads the state of a projection or ground map, so vertices must
        // go through one at a time. Afterwards that object is left at the last vertex converted.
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
            // Dropping a hole leaves its area filled in the converted polygon; the polygon itself
            // is kept if it passes the test below.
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

      // When keepOnlyGood has dropped every polygon the result is empty, so it goes on to Despike
      // and is not returned from here.
      if (result->isValid() && !result->isEmpty()) return result.release();
      try {
        // The unique_ptr still owns result and frees it on return, so only what Despike returns
        // reaches the caller.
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
    // Checked before the polygon is looked at, so a missing projection is an error even for an
    // empty input.
    if (!projection) throw programmerError(refusal + "No projection has was supplied", __LINE__);
    return convertPolygon(lonLatPolygon, [projection](Coordinate const &c) {
      // Vertices hold longitude in x and latitude in y, while SetGround takes latitude first,
      // hence the swapped order.
      projection->SetGround(c.y, c.x);
      return planar(projection->XCoordinate(), projection->YCoordinate());
    }, true, refusal, "Unable to convert polygon from Lat/Lon to X/Y");
  }

  MultiPolygon *PolygonTools::XYToLatLon(const MultiPolygon &xYPolygon, Projection *projection) {
    std::string refusal = "Unable to convert X/Y polygon to Lon/Lat. ";
    if (!projection) throw programmerError(refusal + "No projection was supplied", __LINE__);
    return convertPolygon(xYPolygon, [projection](Coordinate const &c) {
      projection->SetWorld(c.x, c.y);
      // Longitude goes back into x and latitude into y, the order in which LatLonToXY expects
      // them.
      return planar(projection->Longitude(), projection->Latitude());
    }, false, refusal, "Unable to convert polygon from X/Y to Lat/Lon");
  }

  MultiPolygon *PolygonTools::LatLonToSampleLine(const MultiPolygon &lonLatPolygon,
                                                 UniversalGroundMap *ugm) {
    std::string refusal = "Unable to convert Lon/Lat polygon to Sample/Line. ";
    if (!ugm) throw programmerError(refusal + "No UniversalGroundMap was supplied", __LINE__);
    // Sample becomes x and line becomes y. With keepOnlyGood false no polygon or hole is dropped;
    // a result that is invalid as a whole goes to Despike.
    return convertPolygon(lonLatPolygon, [ugm](Coordinate const &c) {
      ugm->SetUniversalGround(c.y, c.x);
      return planar(ugm->Sample(), ugm->Line());
    }, false, refusal, "Unable to convert polygon from Lat/Lon to Sample/Line");
  }

  // Returns a new multipolygon that the caller owns. Points, lines and anything else without area
  // give an empty one, not an error, so callers need to test isEmpty.
  MultiPolygon *PolygonTools::MakeMultiPolygon(const Geometry *geom) {
    if (geom->isEmpty()) return emptyMultiPolygon().release();
    // The epsilon counts twice, so an area must exceed about 4.4e-16. For 3e-16 the difference is
    // about 0.8e-16, which is not above the epsilon, and the result is empty.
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
          // Collections inside the collection are flattened by this recursion, one call per level.
          // Members without area come back empty and add nothing, so a collection of a point, a
          // line and a polygon gives one polygon.
          std::unique_ptr<MultiPolygon> member(MakeMultiPolygon(geom->getGeometryN(i)));
          for (std::size_t p = 0; p < member->getNumGeometries(); p++) {
            polys.push_back(member->getGeometryN(p)->clone());
          }
        }
        // The polygons are gathered side by side and not merged. Members that overlap therefore
        // still overlap in the result, which can make it invalid even if each member was valid.
        std::unique_ptr<MultiPolygon> result(multiPolygonOf(std::move(polys)));
        if (result->getArea() - AreaEpsilon > AreaEpsilon) return result.release();
        return emptyMultiPolygon().release();
      }
      default:
        return emptyMultiPolygon().release();
    }
  }

  namespace PolygonToolsDetail {
    // Avoids a copy when geom already is a multipolygon with area: the returned pointer is then
    // geom itself and made is left untouched. Otherwise the result is owned by made. The caller
    // must not delete the pointer and must keep both geom and made alive while using it.
    const MultiPolygon *AsMultiPolygon(const Geometry *geom, std::unique_ptr<MultiPolygon> &made) {
      if (geom->getGeometryTypeId() == geos::geom::GEOS_MULTIPOLYGON && !geom->isEmpty() &&
          geom->getArea() - AreaEpsilon > AreaEpsilon) {
        return static_cast<const MultiPolygon *>(geom);
      }
      made.reset(PolygonTools::MakeMultiPolygon(geom));
      return made.get();
    }

    // Tells whether a valid geom guarantees a valid made. The first test compares addresses, so it
    // holds for the pointer AsMultiPolygon hands through. A collection with area gives false,
    // because its polygons may overlap one another.
    bool KeepsValidity(const Geometry *geom, const MultiPolygon *made) {
      // A copy, one polygon in a multipolygon, or nothing.
      return made == geom || made->isEmpty() ||
             geom->getGeometryTypeId() == geos::geom::GEOS_POLYGON;
    }
  }

  // Clones polygon by polygon, so the new multipolygon shares no polygon with the source and may
  // outlive it. The caller owns it.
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

  // Divides the area by the square of the longer side of the envelope, the same measure that a
  // seeder's minimum thickness is compared with. An upright square gives 1, and a strip of 40 by
  // 2.5 gives 100 / 1600 = 0.0625.
  double PolygonTools::Thickness(const MultiPolygon *mpolygon) {
    const geos::geom::Envelope *env = mpolygon->getEnvelopeInternal();
    double side = std::max(std::fabs(env->getMaxX() - env->getMinX()),
                           std::fabs(env->getMaxY() - env->getMinY()));
    return mpolygon->getArea() / (side * side);
  }

  std::string PolygonTools::ToGML(const MultiPolygon *mpolygon, std::string idString) {
    std::ostringstream os;
    // The stream's default of 6 significant digits would turn 123.456789 into 123.457; with 15
    // digits such coordinates keep their decimals.
    os.precision(15);
    // The bounding box is fixed text covering longitudes 0 to 360 and latitudes -90 to 90; it does
    // not follow the polygon. The identifier is the one piece of free text here, so it is escaped
    // to keep the XML well formed.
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
      // A null poly stands for the empty multipolygon. It must be tested before getGeometryN,
      // because the single pass made for an empty one has no polygon 0 to fetch.
      const Polygon *poly = mpolygon->isEmpty() ? nullptr : mpolygon->getGeometryN(p);
      if (poly) writeCoordinates(os, poly->getExteriorRing());
      os << "</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs>";
      // Testing poly first ends the loop at once for the empty case and keeps the null pointer
      // from being used.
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
}
