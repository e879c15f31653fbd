// A spherical sinusoidal projection on the equatorial radius, as a program's
// own projection plug-in: x = a (lon - lon0) cos(lat), y = a lat. Its base
// (LongitudeOffsetProjection.h) gives the x/y range of its ground range.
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

  class ExampleSinusoidal : public LongitudeOffsetProjection {
    public:
      // If defaults are allowed and CenterLongitude is absent, the middle of the ground range goes
      // into the caller's label, or 0 without a range: 30 to 60 gives 45.
      ExampleSinusoidal(Orva::Pvl &label, bool allowDefaults) : LongitudeOffsetProjection(label) {
        Orva::PvlGroup &mapGroup = label.FindGroup("Mapping", Orva::Pvl::Traverse);
        if (allowDefaults && !mapGroup.HasKeyword("CenterLongitude")) {
          double center = HasGroundRange() ? (MinimumLongitude() + MaximumLongitude()) / 2 : 0;
          mapGroup.AddKeyword(Orva::PvlKeyword("CenterLongitude", Orva::iString(center)));
        }
        m_centerLongitude = mapGroup["CenterLongitude"][0].ToDouble();
        // Copied only once the default is in place, because Mapping() looks CenterLongitude up in
        // this copy.
        m_mappingGrp = mapGroup;
      }

      bool SetGround(const double lat, const double lon) override {
        m_latitude = lat;
        m_longitude = lon;
        // Wrapping takes the short way round: longitude 350 about centre 10 gives 340, which
        // becomes -20.
        std::pair<double, double> xy = offsetXY(lat, To180Domain(lon - m_centerLongitude));
        SetComputedXY(xy.first, xy.second);
        m_good = std::fabs(lat) <= 90.0;
        return m_good;
      }

      bool SetCoordinate(const double x, const double y) override {
        SetXY(x, y);
        double a = EquatorialRadius();
        double lat = GetY() / a;
        // The strict limit keeps cos(lat) away from zero in the division below, so a pole passes
        // SetGround() but not this inverse.
        m_good = std::fabs(lat) < M_PI / 2;
        if (!m_good) return false;
        double dlon = GetX() / (a * std::cos(lat)) / DegToRad;
        if (IsPositiveWest()) dlon = -dlon;
        m_latitude = lat / DegToRad;
        m_longitude = m_centerLongitude + dlon;
        // Rejects points beside the map's outline: at latitude 60, x = 2a is 4 radians, or 229
        // degrees, from the centre.
        m_good = std::fabs(dlon) <= 180.0;
        return m_good;
      }

      Orva::PvlGroup Mapping() override {
        Orva::PvlGroup mapping = Orva::Projection::Mapping();
        mapping.AddKeyword(m_mappingGrp["CenterLongitude"]);
        return mapping;
      }

      std::string ProjectionName() const override { return "Sinusoidal"; }
      std::string Version() const override { return "1.0"; }

    protected:
      double xScale(double latRadians) const override { return std::cos(latRadians); }
  };
}

// C linkage keeps the symbol unmangled, so it can be looked up by name; the caller owns the new
// object.
extern "C" Orva::Projection *ExampleSinusoidalPlugin(Orva::Pvl &label, bool allowDefaults) {
  return new ExampleSinusoidal(label, allowDefaults);
}
