// Map projection plug-ins for the projection tests: two short spherical
// formulas on the equatorial radius, kept free of any projection library so
// that PROJ stays an independent check.
//   Equirectangular: x = a (lon - lon0) cos(lat_ts), y = a lat
//   Sinusoidal:      x = a (lon - lon0) cos(lat),    y = a lat
// with lon - lon0 taken in -180..180 and x growing eastward. Their base gives
// the x/y range of such a projection.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "iString.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace {
  const double DegToRad = M_PI / 180.0;

  class TestProjection : public Orva::Projection {
    public:
      TestProjection(Orva::Pvl &label, bool allowDefaults) : Orva::Projection(label) {
        Orva::PvlGroup &mapGroup = label.FindGroup("Mapping", Orva::Pvl::Traverse);
        if (allowDefaults && !mapGroup.HasKeyword("CenterLongitude")) {
          double center = HasGroundRange() ? (MinimumLongitude() + MaximumLongitude()) / 2 : 0;
          mapGroup.AddKeyword(Orva::PvlKeyword("CenterLongitude", Orva::iString(center)));
        }
        m_centerLongitude = mapGroup["CenterLongitude"][0].ToDouble();
        m_mappingGrp = mapGroup;
      }

      bool SetGround(const double lat, const double lon) override {
        m_latitude = lat;
        m_longitude = lon;
        if (std::fabs(lat) > 90.0) {
          m_good = false;
          return m_good;
        }
        std::pair<double, double> xy = offsetXY(lat, To180Domain(lon - m_centerLongitude));
        SetComputedXY(xy.first, xy.second);
        m_good = true;
        return m_good;
      }

      bool SetCoordinate(const double x, const double y) override {
        SetXY(x, y);
        double a = EquatorialRadius();
        double lat = GetY() / a;
        double scale = xScale(lat);
        if (std::fabs(lat) > M_PI / 2 || scale <= 1e-12) {
          m_good = false;
          return m_good;
        }
        double dlon = GetX() / (a * scale) / DegToRad;
        if (IsPositiveWest()) dlon = -dlon;
        m_latitude = lat / DegToRad;
        m_longitude = m_centerLongitude + dlon;
        m_good = true;
        return m_good;
      }

      /**
       * The least and greatest x and y of the projection of every ground
       * point of the range; false without a range, or for one wider than a
       * full turn (the map would overlap itself).
       *
       * The offset from the centre runs continuously between the range's
       * ends except on the meridian opposite the centre, where it jumps from
       * 180 to -180: the range's points there lie on both edges of the map.
       * So x takes its extremes at those offsets and at the latitudes of the
       * range's ends or the equator, y at the ends' latitudes. A rotated map
       * gets the extent of the rotated corners of that box.
       */
      bool XYRange(double &minX, double &maxX, double &minY, double &maxY) override {
        if (!HasGroundRange() || MaximumLongitude() - MinimumLongitude() > 360.0) return false;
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

      Orva::PvlGroup Mapping() override {
        Orva::PvlGroup mapping = Orva::Projection::Mapping();
        mapping.AddKeyword(m_mappingGrp["CenterLongitude"]);
        return mapping;
      }

      Orva::PvlGroup MappingLongitudes() override {
        Orva::PvlGroup mapping = Orva::Projection::MappingLongitudes();
        mapping.AddKeyword(m_mappingGrp["CenterLongitude"]);
        return mapping;
      }

      bool operator==(const Orva::Projection &proj) override {
        if (!Orva::Projection::operator==(proj)) return false;
        const TestProjection *other = dynamic_cast<const TestProjection *>(&proj);
        return other && other->m_centerLongitude == m_centerLongitude;
      }

      std::string Version() const override { return "1.0"; }

    protected:
      //! The factor of x at a latitude (radians).
      virtual double xScale(double latRadians) const = 0;

      //! The unrotated x and y of a latitude and a longitude offset from the centre (degrees).
      std::pair<double, double> offsetXY(double lat, double offset) const {
        double dlon = offset * DegToRad;
        if (IsPositiveWest()) dlon = -dlon;
        double a = EquatorialRadius();
        return {a * dlon * xScale(lat * DegToRad), a * lat * DegToRad};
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

  class Equirectangular : public TestProjection {
    public:
      Equirectangular(Orva::Pvl &label, bool allowDefaults) : TestProjection(label, allowDefaults) {
        Orva::PvlGroup &mapGroup = label.FindGroup("Mapping", Orva::Pvl::Traverse);
        if (allowDefaults && !mapGroup.HasKeyword("CenterLatitude")) {
          mapGroup.AddKeyword(Orva::PvlKeyword("CenterLatitude", "0.0"));
        }
        m_centerLatitude = mapGroup["CenterLatitude"][0].ToDouble();
        m_mappingGrp = mapGroup;
      }

      double xScale(double) const override { return std::cos(m_centerLatitude * DegToRad); }
      double TrueScaleLatitude() const override { return m_centerLatitude; }
      bool IsEquatorialCylindrical() override { return true; }
      std::string ProjectionName() const override { return "Equirectangular"; }

      Orva::PvlGroup Mapping() override {
        Orva::PvlGroup mapping = TestProjection::Mapping();
        mapping.AddKeyword(m_mappingGrp["CenterLatitude"]);
        return mapping;
      }

      Orva::PvlGroup MappingLatitudes() override {
        Orva::PvlGroup mapping = Orva::Projection::MappingLatitudes();
        mapping.AddKeyword(m_mappingGrp["CenterLatitude"]);
        return mapping;
      }

      bool operator==(const Orva::Projection &proj) override {
        if (!TestProjection::operator==(proj)) return false;
        const Equirectangular *other = dynamic_cast<const Equirectangular *>(&proj);
        return other && other->m_centerLatitude == m_centerLatitude;
      }

    private:
      double m_centerLatitude;
  };

  class Sinusoidal : public TestProjection {
    public:
      using TestProjection::TestProjection;
      double xScale(double latRadians) const override { return std::cos(latRadians); }
      std::string ProjectionName() const override { return "Sinusoidal"; }
  };
}

extern "C" Orva::Projection *EquirectangularPlugin(Orva::Pvl &label, bool allowDefaults) {
  return new Equirectangular(label, allowDefaults);
}

extern "C" Orva::Projection *SinusoidalPlugin(Orva::Pvl &label, bool allowDefaults) {
  return new Sinusoidal(label, allowDefaults);
}
