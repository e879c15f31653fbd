// Map projection plug-ins for the projection tests: two short spherical
// formulas on the equatorial radius, kept free of any projection library so
// that PROJ stays an independent check.
//   Equirectangular: x = a (lon - lon0) cos(lat_ts), y = a lat
//   Sinusoidal:      x = a (lon - lon0) cos(lat),    y = a lat
// with lon - lon0 taken in -180..180 and x growing eastward, on the map cube
// example's base for such projections, which gives their x/y range.
#include <cmath>
#include <utility>

#include "iString.h"
#include "LongitudeOffsetProjection.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace {
  const double DegToRad = M_PI / 180.0;

  class TestProjection : public LongitudeOffsetProjection {
    public:
      TestProjection(Orva::Pvl &label, bool allowDefaults) : LongitudeOffsetProjection(label) {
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

      //! False without a ground range, or for one wider than a full turn (the map would overlap itself).
      bool XYRange(double &minX, double &maxX, double &minY, double &maxY) override {
        if (HasGroundRange() && MaximumLongitude() - MinimumLongitude() > 360.0) return false;
        return LongitudeOffsetProjection::XYRange(minX, maxX, minY, maxY);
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
