#ifndef LongitudeOffsetProjection_h
#define LongitudeOffsetProjection_h

// The base of the example's map projections, whose unrotated coordinates on the sphere of the
// equatorial radius a are x = a (lon - lon0) f(lat) and y = a lat, with lon - lon0 taken in
// -180..180 and x growing eastward; f is largest at the equator and no larger toward the poles.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Projection.h"
#include "Pvl.h"

class LongitudeOffsetProjection : public Orva::Projection {
  public:
    explicit LongitudeOffsetProjection(Orva::Pvl &label) : Orva::Projection(label) {}

    /**
     * The least and greatest x and y of the projection of every ground point
     * of the range; false without a range.
     *
     * The offset from the centre runs continuously between the range's ends
     * except on the meridian opposite the centre, where it jumps from 180 to
     * -180: the range's points there lie on both edges of the map. So x takes
     * its extremes at those offsets and at the latitudes of the range's ends
     * or the equator, y at the ends' latitudes. A rotated map gets the extent
     * of the rotated corners of that box.
     */
    bool XYRange(double &minX, double &maxX, double &minY, double &maxY) override {
      if (!HasGroundRange()) return false;
      double minLat = MinimumLatitude(), maxLat = MaximumLatitude();
      double minLon = MinimumLongitude(), maxLon = MaximumLongitude();

      std::vector<double> latitudes = {minLat, maxLat};
      if (minLat < 0.0 && maxLat > 0.0) latitudes.push_back(0.0);
      std::vector<double> offsets = {To180Domain(minLon - m_centerLongitude),
                                     To180Domain(maxLon - m_centerLongitude)};
      if (holds(minLon, maxLon, m_centerLongitude + 180.0)) {
        offsets.push_back(-180.0);
        offsets.push_back(180.0);
      }

      double lowX = HUGE_VAL, highX = -HUGE_VAL, lowY = HUGE_VAL, highY = -HUGE_VAL;
      for (double lat : latitudes) {
        for (double offset : offsets) {
          std::pair<double, double> xy = offsetXY(lat, offset);
          lowX = std::min(lowX, xy.first);
          highX = std::max(highX, xy.first);
          lowY = std::min(lowY, xy.second);
          highY = std::max(highY, xy.second);
        }
      }

      minX = minY = HUGE_VAL;
      maxX = maxY = -HUGE_VAL;
      for (double x : {lowX, highX}) {
        for (double y : {lowY, highY}) {
          SetComputedXY(x, y);
          minX = std::min(minX, XCoordinate());
          maxX = std::max(maxX, XCoordinate());
          minY = std::min(minY, YCoordinate());
          maxY = std::max(maxY, YCoordinate());
        }
      }
      return true;
    }

  protected:
    //! The factor of x at a latitude (radians).
    virtual double xScale(double latRadians) const = 0;

    //! The unrotated x and y of a latitude and a longitude offset from the centre (degrees).
    std::pair<double, double> offsetXY(double lat, double offset) const {
      double const degToRad = M_PI / 180.0;
      double dlon = offset * degToRad;
      if (IsPositiveWest()) dlon = -dlon;
      double a = EquatorialRadius();
      return {a * dlon * xScale(lat * degToRad), a * lat * degToRad};
    }

    double m_centerLongitude = 0.0;

  private:
    //! Whether [from, to] holds a longitude equal to lon modulo 360.
    static bool holds(double from, double to, double lon) {
      double ahead = std::fmod(lon - from, 360.0);
      if (ahead < 0.0) ahead += 360.0;
      return from + ahead <= to;
    }
};

#endif
