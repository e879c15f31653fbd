// The latitude, longitude and resolution range of the image, found once by
// walking its outline, and the Mapping group conventions applied to it.
#include "Camera.h"

#include <cfloat>
#include <cmath>

#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SurfacePoint.h"

namespace Orva {

  namespace {
    void widen(double value, double &low, double &high) {
      if (value < low) low = value;
      if (value > high) high = value;
    }
  }

  //! Widens the ground range by the current surface point and its resolution.
  void Camera::recordGround(double lat, double lon) {
    widen(lat, p_minlat, p_maxlat);
    widen(lon, p_minlon, p_maxlon);
    widen(lon > 180.0 ? lon - 360.0 : lon, p_minlon180, p_maxlon180);
    double res = PixelResolution();
    if (res > 0.0) widen(res, p_minres, p_maxres);
  }

  /**
   * Raises the CAMERA ERROR of a walk in which no corner saw the target.
   * The ranges of such a walk stay at their starting values, so every later
   * call raises it again instead of handing those values out.
   */
  void Camera::checkGroundRange() const {
    if (p_minlon == DBL_MAX || p_minlat == DBL_MAX ||
        p_maxlon == -DBL_MAX || p_maxlat == -DBL_MAX) {
      throw iException::Message(iException::CameraError,
                                "Camera missed planet or SPICE data off.", "Camera", __LINE__);
    }
  }

  /**
   * Walks the outline of the image over the pixel corners and tests the
   * sub-spacecraft point, the poles and the 0 and 180 meridians, keeping the
   * ground range and the resolution range. Runs once per camera and leaves
   * the camera at its position and band.
   */
  void Camera::GroundRangeResolution() {
    if (p_groundRangeComputed) {
      checkGroundRange();
      return;
    }
    p_groundRangeComputed = true;

    SavedPosition saved = savePosition();
    p_minlat = p_minlon = p_minlon180 = p_minres = DBL_MAX;
    p_maxlat = p_maxlon = p_maxlon180 = p_maxres = -DBL_MAX;

    auto seen = [this](SurfacePoint const &point) {
      return SetGround(point) && childInside(true);
    };
    auto seenAt = [this, &seen](double lat, double lon) {
      Distance radius = LocalRadius(lat, lon);
      return radius.Valid() &&
             seen(SurfacePoint(Latitude(lat, Angle::Degrees), Longitude(lon, Angle::Degrees),
                               radius));
    };
    auto tryCorner = [this](int j, int l) {
      if (!SetImage(j - 0.5, l - 0.5)) return false;
      recordGround(UniversalLatitude(), UniversalLongitude());
      return true;
    };

    int bands = IsBandIndependent() ? 1 : p_bands;
    for (int band = 1; band <= bands; band++) {
      SetBand(band);

      for (int l = 1; l <= p_lines + 1; l++) {
        if (l == 1 || l == p_lines + 1) {
          for (int j = 1; j <= p_samples + 1; j++) tryCorner(j, l);
          continue;
        }
        int j = 1;
        while (j <= p_samples + 1 && !tryCorner(j, l)) j++;
        if (j < p_samples + 1) {
          for (int k = p_samples + 1; k >= 1; k--) {
            if (tryCorner(k, l)) break;
          }
        }
      }

      double lat, lon;
      SubSpacecraftPoint(lat, lon);
      if (seenAt(lat, lon)) {
        double res = PixelResolution();
        if (res > 0.0) widen(res, p_minres, p_maxres);
      }

      if (seenAt(90.0, 0.0)) {
        p_maxlat = 90.0;
        p_minlon = 0.0;
        p_maxlon = 360.0;
        p_minlon180 = -180.0;
        p_maxlon180 = 180.0;
      }
      if (seenAt(-90.0, 0.0)) {
        p_minlat = -90.0;
        p_minlon = 0.0;
        p_maxlon = 360.0;
        p_minlon180 = -180.0;
        p_maxlon180 = 180.0;
      }

      // One pass when the latitude range is empty or the step is lost in
      // the magnitude of the latitude.
      double step = (p_maxlat - p_minlat) / 10.0;
      for (double scanLat = p_minlat; scanLat <= p_maxlat; scanLat += step) {
        if (seenAt(scanLat, 0.0)) {
          p_minlon = 0.0;
          p_maxlon = 360.0;
          break;
        }
        if (seenAt(scanLat, 180.0)) {
          p_minlon180 = -180.0;
          p_maxlon180 = 180.0;
          break;
        }
        if (!(step > 0.0) || scanLat + step == scanLat) break;
      }
    }

    restorePosition(saved, true);
    checkGroundRange();
  }

  /**
   * The ground range in the conventions of the Mapping group in pvl (its
   * radii, latitude type, longitude domain and direction); true when the
   * longitude range spans more than 359 degrees.
   */
  bool Camera::GroundRange(double &minlat, double &maxlat, double &minlon, double &maxlon,
                           Pvl &pvl) {
    GroundRangeResolution();

    double a = p_radii[0].GetKilometers();
    double b = p_radii[2].GetKilometers();
    PvlGroup map = pvl.FindGroup("Mapping", Pvl::Traverse);
    if (map.HasKeyword("EquatorialRadius")) {
      a = map["EquatorialRadius"][0].ToDouble() / 1000.0;
    }
    if (map.HasKeyword("PolarRadius")) {
      b = map["PolarRadius"][0].ToDouble() / 1000.0;
    }

    minlat = p_minlat;
    maxlat = p_maxlat;
    if (map.HasKeyword("LatitudeType") &&
        iString(map["LatitudeType"][0]).UpCase() == "PLANETOGRAPHIC") {
      auto graphic = [a, b](double lat) {
        if (std::fabs(lat) >= 90.0) return lat;
        return std::atan((a / b) * (a / b) * std::tan(lat * 0.017453292519943295)) *
               57.29577951308232;
      };
      minlat = graphic(minlat);
      maxlat = graphic(maxlat);
    }

    minlon = p_minlon;
    maxlon = p_maxlon;
    bool domain180 = map.HasKeyword("LongitudeDomain") &&
                     iString(map["LongitudeDomain"][0]).UpCase() == "180";
    if (domain180) {
      minlon = p_minlon180;
      maxlon = p_maxlon180;
    }
    if (map.HasKeyword("LongitudeDirection") &&
        iString(map["LongitudeDirection"][0]).UpCase() == "POSITIVEWEST") {
      double swap = minlon;
      minlon = -maxlon;
      maxlon = -swap;
    }

    double low = domain180 ? -180.0 : 0.0, high = domain180 ? 180.0 : 360.0;
    while (minlon < low) {
      minlon += 360.0;
      maxlon += 360.0;
    }
    while (minlon > high) {
      minlon -= 360.0;
      maxlon -= 360.0;
    }

    return maxlon - minlon > 359.0;
  }

  //! Whether the image crosses the seam of the Mapping group's longitude domain.
  bool Camera::IntersectsLongitudeDomain(Pvl &pvl) {
    double minlat, maxlat, minlon, maxlon;
    return GroundRange(minlat, maxlat, minlon, maxlon, pvl);
  }

  /**
   * Adds a planetocentric, positive-east, 0 to 360 Sinusoidal Mapping group
   * covering the image at its finest resolution to map; a Mapping group
   * already there is left alone.
   */
  void Camera::BasicMapping(Pvl &map) {
    PvlGroup mapping("Mapping");
    mapping.AddKeyword(PvlKeyword("TargetName", Target()));
    mapping.AddKeyword(PvlKeyword("EquatorialRadius", iString(p_radii[0].GetMeters()), "meters"));
    mapping.AddKeyword(PvlKeyword("PolarRadius", iString(p_radii[2].GetMeters()), "meters"));
    mapping.AddKeyword(PvlKeyword("LatitudeType", "Planetocentric"));
    mapping.AddKeyword(PvlKeyword("LongitudeDirection", "PositiveEast"));
    mapping.AddKeyword(PvlKeyword("LongitudeDomain", "360"));

    GroundRangeResolution();
    mapping.AddKeyword(PvlKeyword("MinimumLatitude", iString(p_minlat)));
    mapping.AddKeyword(PvlKeyword("MaximumLatitude", iString(p_maxlat)));
    mapping.AddKeyword(PvlKeyword("MinimumLongitude", iString(p_minlon)));
    mapping.AddKeyword(PvlKeyword("MaximumLongitude", iString(p_maxlon)));
    mapping.AddKeyword(PvlKeyword("PixelResolution", iString(p_minres)));
    mapping.AddKeyword(PvlKeyword("ProjectionName", "Sinusoidal"));
    map.AddGroup(mapping);
  }
}
