// A spherical sinusoidal projection on the equatorial radius, as a program's
// own projection plug-in: x = a (lon - lon0) cos(lat), y = a lat.
#include <cmath>

#include "iString.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace {
  const double DegToRad = M_PI / 180.0;

  class ExampleSinusoidal : public Orva::Projection {
    public:
      ExampleSinusoidal(Orva::Pvl &label, bool allowDefaults) : Orva::Projection(label) {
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
        double dlon = To180Domain(lon - m_centerLongitude) * DegToRad;
        if (IsPositiveWest()) dlon = -dlon;
        double a = EquatorialRadius();
        SetComputedXY(a * dlon * std::cos(lat * DegToRad), a * lat * DegToRad);
        m_good = std::fabs(lat) <= 90.0;
        return m_good;
      }

      bool SetCoordinate(const double x, const double y) override {
        SetXY(x, y);
        double a = EquatorialRadius();
        double lat = GetY() / a;
        m_good = std::fabs(lat) < M_PI / 2;
        if (!m_good) return false;
        double dlon = GetX() / (a * std::cos(lat)) / DegToRad;
        if (IsPositiveWest()) dlon = -dlon;
        m_latitude = lat / DegToRad;
        m_longitude = m_centerLongitude + dlon;
        m_good = std::fabs(dlon) <= 180.0;
        return m_good;
      }

      bool XYRange(double &minX, double &maxX, double &minY, double &maxY) override {
        if (!HasGroundRange()) return false;
        for (double lat : {MinimumLatitude(), 0.0, MaximumLatitude()}) {
          if (lat < MinimumLatitude() || lat > MaximumLatitude()) continue;
          for (double lon : {MinimumLongitude(), MaximumLongitude()}) XYRangeCheck(lat, lon);
        }
        minX = m_minimumX;
        maxX = m_maximumX;
        minY = m_minimumY;
        maxY = m_maximumY;
        return true;
      }

      Orva::PvlGroup Mapping() override {
        Orva::PvlGroup mapping = Orva::Projection::Mapping();
        mapping.AddKeyword(m_mappingGrp["CenterLongitude"]);
        return mapping;
      }

      std::string ProjectionName() const override { return "Sinusoidal"; }
      std::string Version() const override { return "1.0"; }

    private:
      double m_centerLongitude;
  };
}

extern "C" Orva::Projection *ExampleSinusoidalPlugin(Orva::Pvl &label, bool allowDefaults) {
  return new ExampleSinusoidal(label, allowDefaults);
}
