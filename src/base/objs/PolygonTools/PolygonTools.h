#ifndef PolygonTools_h
#define PolygonTools_h

#include <string>

#include <geos/geom/Coordinate.h>

namespace geos {
  namespace geom {
    class Geometry;
    class GeometryFactory;
    class LinearRing;
    class LineString;
    class MultiPolygon;
    class Polygon;
  }
}

namespace Orva {
  class Projection;
  class UniversalGroundMap;

  /**
   * The one factory every geometry of the library comes from (floating
   * precision, SRID 0). It lives as long as the process, so geometries held
   * in static objects can still be freed at exit.
   */
  extern const geos::geom::GeometryFactory &globalFactory;

  /**
   * Static operations over GEOS geometries: multipolygon conversion, copies,
   * type names, thickness and GML text; despiking, fixing, precision
   * reduction and tolerant equality; overlay with snapping and precision
   * retries; and the move of a 0..360 ground polygon into -180..180.
   *
   * Ground polygons hold longitude as x and latitude as y in degrees; image
   * polygons hold sample as x and line as y. Every operation returns a new
   * geometry that the caller owns and never changes its inputs. GEOS failures
   * become PROGRAMMER ERRORs with the GEOS text in brackets.
   */
  class PolygonTools {
    public:
      // Conversions, copies and text
      static geos::geom::MultiPolygon *LatLonToXY(const geos::geom::MultiPolygon &lonLatPolygon,
                                                  Projection *projection);
      static geos::geom::MultiPolygon *XYToLatLon(const geos::geom::MultiPolygon &xYPolygon,
                                                  Projection *projection);
      static geos::geom::MultiPolygon *LatLonToSampleLine(
          const geos::geom::MultiPolygon &lonLatPolygon, UniversalGroundMap *ugm);
      static geos::geom::MultiPolygon *MakeMultiPolygon(const geos::geom::Geometry *geom);
      static geos::geom::MultiPolygon *CopyMultiPolygon(const geos::geom::MultiPolygon *mpolygon);
      static geos::geom::MultiPolygon *CopyMultiPolygon(const geos::geom::MultiPolygon &mpolygon);
      static std::string GetGeometryName(const geos::geom::Geometry *geom);
      static double Thickness(const geos::geom::MultiPolygon *mpolygon);
      static std::string ToGML(const geos::geom::MultiPolygon *mpolygon, std::string idString);

      // Repair
      static geos::geom::MultiPolygon *Despike(const geos::geom::Geometry *geom);
      static geos::geom::MultiPolygon *Despike(const geos::geom::MultiPolygon *multiPoly);
      static geos::geom::LinearRing *Despike(const geos::geom::LineString *lineString);
      static bool IsSpiked(geos::geom::Coordinate first, geos::geom::Coordinate middle,
                           geos::geom::Coordinate last);
      static bool TestSpiked(geos::geom::Coordinate first, geos::geom::Coordinate middle,
                             geos::geom::Coordinate last);

      static geos::geom::Geometry *FixGeometry(const geos::geom::Geometry *geom);
      static geos::geom::MultiPolygon *FixGeometry(const geos::geom::MultiPolygon *poly);
      static geos::geom::Polygon *FixGeometry(const geos::geom::Polygon *poly);
      static geos::geom::LinearRing *FixGeometry(const geos::geom::LinearRing *ring);

      static geos::geom::Geometry *ReducePrecision(const geos::geom::Geometry *geom,
                                                   unsigned int precision);
      static geos::geom::MultiPolygon *ReducePrecision(const geos::geom::MultiPolygon *poly,
                                                       unsigned int precision);
      static geos::geom::Polygon *ReducePrecision(const geos::geom::Polygon *poly,
                                                  unsigned int precision);
      static geos::geom::LinearRing *ReducePrecision(const geos::geom::LinearRing *ring,
                                                     unsigned int precision);
      static geos::geom::Coordinate *ReducePrecision(const geos::geom::Coordinate *coord,
                                                     unsigned int precision);
      static double ReducePrecision(double num, unsigned int precision);

      static int DecimalPlace(double num);

      static bool Equal(double d1, double d2);
      static bool Equal(const geos::geom::Coordinate &c1, const geos::geom::Coordinate &c2);
      static bool Equal(const geos::geom::LineString *lineString1,
                        const geos::geom::LineString *lineString2);
      static bool Equal(const geos::geom::Polygon *poly1, const geos::geom::Polygon *poly2);
      static bool Equal(const geos::geom::MultiPolygon *poly1,
                        const geos::geom::MultiPolygon *poly2);

      // Overlay and the 180-degree seam
      static geos::geom::Geometry *Operate(const geos::geom::Geometry *geom1,
                                           const geos::geom::Geometry *geom2,
                                           unsigned int opcode);
      static geos::geom::Geometry *Intersect(const geos::geom::Geometry *geom1,
                                             const geos::geom::Geometry *geom2);
      static geos::geom::Geometry *Difference(const geos::geom::Geometry *geom1,
                                              const geos::geom::Geometry *geom2);
      static geos::geom::MultiPolygon *To180(geos::geom::MultiPolygon *poly360);
      static geos::geom::MultiPolygon *FixSeam(const geos::geom::Polygon *polyA,
                                               const geos::geom::Polygon *polyB);
      static geos::geom::MultiPolygon *FixSeam(const geos::geom::MultiPolygon *poly);

    private:
      PolygonTools() = delete;
  };
}

#endif
