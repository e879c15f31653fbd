// Geometry values at the camera's current position: image resolutions,
// azimuths, the off-nadir angle, the local normal and the sky range.
#include "Camera.h"

#include <cfloat>
#include <cmath>

#include "Angle.h"
#include "iException.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Projection.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"

namespace Orva {

  namespace {
    const double DegPerRad = 57.29577951308232;
    const double RadPerDeg = 0.017453292519943295;

    void widen(double value, double &low, double &high) {
      if (value < low) low = value;
      if (value > high) high = value;
    }
  }

  //! The current position, to be put back by restorePosition.
  Camera::SavedPosition Camera::savePosition() const {
    SavedPosition saved;
    saved.computed = p_pointComputed;
    saved.sample = p_childSample;
    saved.line = p_childLine;
    saved.band = p_childBand;
    return saved;
  }

  /**
   * Moves back to a saved position (or to no position when none had been
   * computed), first putting back the band when asked.
   */
  void Camera::restorePosition(SavedPosition const &saved, bool withBand) {
    if (withBand) SetBand(saved.band);
    if (saved.computed) {
      SetImage(saved.sample, saved.line);
    }
    else {
      p_pointComputed = false;
    }
  }

  /**
   * The child position lies in the image: up to the last pixel's outer edge
   * when withEdges, else only up to the last pixel's centre.
   */
  bool Camera::childInside(bool withEdges) const {
    double edge = withEdges ? 0.5 : 0.0;
    return p_childSample >= 0.5 && p_childSample <= p_samples + edge &&
           p_childLine >= 0.5 && p_childLine <= p_lines + edge;
  }

  //! The finest resolution of the image (m/pixel), from the outline walk.
  double Camera::HighestImageResolution() {
    GroundRangeResolution();
    return p_minres;
  }

  //! The coarsest resolution of the image (m/pixel), from the outline walk.
  double Camera::LowestImageResolution() {
    GroundRangeResolution();
    return p_maxres;
  }

  /**
   * The image direction (degrees, 0 to 360, from increasing sample toward
   * increasing line) from the current point toward a ground point, found by
   * mapping a point half a pixel along the ground toward it back into the
   * image. -1 without a surface point; 0 when the step does not map back.
   */
  double Camera::ComputeAzimuth(Distance radius, const double lat, const double lon) {
    (void) radius;  // the direction does not depend on the target's radius
    if (!p_onSurface) return -1.0;

    SavedPosition saved = savePosition();
    NaifStatus::CheckErrors();

    double pB[3];
    Coordinate(pB);
    Distance localRadius = LocalRadius();
    if (!localRadius.Valid()) return -1.0;

    double pT[3];
    latrec_c(localRadius.GetKilometers(), lon * RadPerDeg, lat * RadPerDeg, pT);
    double v[3] = {pT[0] - pB[0], pT[1] - pB[1], pT[2] - pB[2]};
    double h[3];
    vperp_c(v, pB, h);
    vhat_c(h, h);

    double step = PixelResolution() / 1000.0 * 0.5;
    double pN[3] = {pB[0] + step * h[0], pB[1] + step * h[1], pB[2] + step * h[2]};
    double rad, nlon, nlat;
    reclat_c(pN, &rad, &nlon, &nlat);
    nlat *= DegPerRad;
    nlon *= DegPerRad;
    if (nlon < 0.0) nlon += 360.0;

    SetUniversalGround(nlat, nlon, localRadius.GetMeters());
    double newSample = p_childSample, newLine = p_childLine;
    SetImage(saved.sample, saved.line);

    double dx = newSample - saved.sample, dy = newLine - saved.line;
    double azimuth = 0.0;
    if (dx != 0.0 || dy != 0.0) {
      azimuth = std::atan2(dy, dx) * DegPerRad;
      if (azimuth < 0.0) azimuth += 360.0;
      if (azimuth > 360.0) azimuth -= 360.0;
    }
    NaifStatus::CheckErrors();

    restorePosition(saved, false);
    return azimuth;
  }

  //! The image direction toward the sub-spacecraft point; -1 without a surface point.
  double Camera::SpacecraftAzimuth() {
    double lat, lon;
    SubSpacecraftPoint(lat, lon);
    return ComputeAzimuth(LocalRadius(lat, lon), lat, lon);
  }

  //! The image direction toward the sub-solar point; -1 without a surface point.
  double Camera::SunAzimuth() {
    double lat, lon;
    SubSolarPoint(lat, lon);
    return ComputeAzimuth(LocalRadius(lat, lon), lat, lon);
  }

  /**
   * The image direction of north; in the southern hemisphere the direction
   * away from the south pole, which stays defined near the north pole's antipode.
   */
  double Camera::NorthAzimuth() {
    if (UniversalLatitude() >= 0.0) {
      return ComputeAzimuth(LocalRadius(90.0, 0.0), 90.0, 0.0);
    }
    double azimuth = ComputeAzimuth(LocalRadius(-90.0, 0.0), -90.0, 0.0);
    if (azimuth == -1.0) return -1.0;
    azimuth += 180.0;
    if (azimuth > 360.0) azimuth -= 360.0;
    return azimuth;
  }

  /**
   * The azimuth on a sphere at the ground point (glat, glon) toward a second
   * point (slat, slon), all degrees: clockwise from north, 0 to 360 (0 for
   * the same point twice).
   */
  double Camera::GroundAzimuth(double glat, double glon, double slat, double slon) {
    double g = glat * RadPerDeg, s = slat * RadPerDeg, w = (slon - glon) * RadPerDeg;
    double east = std::sin(w) * std::cos(s);
    double north = std::cos(g) * std::sin(s) - std::sin(g) * std::cos(s) * std::cos(w);
    if (east == 0.0 && north == 0.0) return 0.0;
    double azimuth = std::atan2(east, north) * DegPerRad;
    if (azimuth < 0.0) azimuth += 360.0;
    if (azimuth >= 360.0) azimuth -= 360.0;
    return azimuth;
  }

  //! The angle at the spacecraft between the nadir and the look direction (degrees).
  double Camera::OffNadirAngle() {
    NaifStatus::CheckErrors();
    double pB[3], pS[3];
    Coordinate(pB);
    InstrumentPosition(pS);
    double c = vsep_c(pB, pS) * DegPerRad;
    double e = EmissionAngle();
    NaifStatus::CheckErrors();
    return 180.0 - (c + (180.0 - e));
  }

  /**
   * The unit normal of the shape model at the current point, from the
   * neighbours half a pixel above, below, left and right of it (each falling
   * back to the centre when it misses the target); (0, 0, 0) when it cannot
   * be formed. The radii come from the elevation model when there is one, and
   * from the target ellipsoid otherwise.
   */
  void Camera::GetLocalNormal(double normal[3]) {
    normal[0] = normal[1] = normal[2] = 0.0;
    SavedPosition saved = savePosition();
    double s = p_childSample, l = p_childLine;
    double neighbours[4][2] = {{s, l - 0.5}, {s, l + 0.5}, {s - 0.5, l}, {s + 0.5, l}};
    double points[4][3];

    for (int i = 0; i < 4; i++) {
      if (!SetImage(neighbours[i][0], neighbours[i][1])) {
        neighbours[i][0] = s;
        neighbours[i][1] = l;
        if (!SetImage(s, l)) {
          restorePosition(saved, false);
          return;
        }
      }
      double lat = UniversalLatitude(), lon = UniversalLongitude();
      Distance radius = LocalRadius(lat, lon);
      latrec_c(radius.GetKilometers(), lon * RadPerDeg, lat * RadPerDeg, points[i]);
    }

    bool sameVertical = neighbours[0][0] == neighbours[1][0] &&
                        neighbours[0][1] == neighbours[1][1];
    bool sameHorizontal = neighbours[2][0] == neighbours[3][0] &&
                          neighbours[2][1] == neighbours[3][1];
    if (sameVertical || sameHorizontal) {
      restorePosition(saved, false);
      return;
    }

    double vertical[3], horizontal[3];
    for (int k = 0; k < 3; k++) {
      vertical[k] = points[0][k] - points[1][k];
      horizontal[k] = points[3][k] - points[2][k];
    }
    double n[3], unit[3], norm;
    ucrss_c(vertical, horizontal, n);
    unorm_c(n, unit, &norm);
    if (norm == 0.0) {
      restorePosition(saved, false);
      return;
    }

    SetImage(s, l);
    double centre[3], centreUnit[3];
    Coordinate(centre);
    vhat_c(centre, centreUnit);
    double sign = vdot_c(n, centreUnit) < 0.0 ? -1.0 : 1.0;
    for (int k = 0; k < 3; k++) normal[k] = sign * n[k];

    restorePosition(saved, false);
  }

  /**
   * Phase, incidence and emission against the local normal of the shape
   * model; success false, the angles untouched, when there is no normal.
   */
  void Camera::LocalPhotometricAngles(Angle &phase, Angle &incidence, Angle &emission,
                                      bool &success) {
    double normal[3];
    GetLocalNormal(normal);
    success = true;
    double unitNormal[3], norm;
    unorm_c(normal, unitNormal, &norm);
    if (norm == 0.0) {
      success = false;
      return;
    }

    double pB[3];
    Coordinate(pB);
    std::vector<double> pS =
        p_bodyRotation->ReferenceVector(p_instrumentPosition->Coordinate());
    double toSpacecraft[3], toSun[3], u[3], w[3];
    for (int k = 0; k < 3; k++) {
      toSpacecraft[k] = pS[k] - pB[k];
      toSun[k] = p_sunBodyFixed[k] - pB[k];
    }
    vhat_c(toSpacecraft, u);
    vhat_c(toSun, w);
    phase.SetAngle(vsep_c(u, w), Angle::Radians);
    emission.SetAngle(vsep_c(u, unitNormal), Angle::Radians);
    incidence.SetAngle(vsep_c(w, unitNormal), Angle::Radians);
  }

  //! The sky-range operations need a sky image or one that is not map projected.
  void Camera::checkSkyRange(std::string const &operation) const {
    if (p_projection != 0 && !p_projection->IsSky()) {
      throw iException::Message(iException::ProgrammerError,
                                "Camera::" + operation + " for projected images which are "
                                "not projected to sky", "Camera", __LINE__);
    }
  }

  /**
   * The right ascension and declination range of the image (degrees), from
   * its border, the celestial poles and the 0 and 180 meridians; computed
   * once per camera.
   */
  bool Camera::RaDecRange(double &minra, double &maxra, double &mindec, double &maxdec) {
    checkSkyRange("RaDecRange can not calculate a right ascension, declination range");
    SavedPosition saved = savePosition();

    if (!p_raDecRangeComputed) {
      p_raDecRangeComputed = true;
      p_minra = p_mindec = p_minra180 = DBL_MAX;
      p_maxra = p_maxdec = p_maxra180 = -DBL_MAX;

      auto record = [this]() {
        double ra = RightAscension(), dec = Declination();
        widen(ra, p_minra, p_maxra);
        widen(dec, p_mindec, p_maxdec);
        widen(ra > 180.0 ? ra - 360.0 : ra, p_minra180, p_maxra180);
      };
      auto seen = [this](double ra, double dec) {
        return SetRightAscensionDeclination(ra, dec) && childInside(false);
      };
      // One pass when the declination range is empty or the step is lost
      // in the magnitude of the declination.
      auto scanMeridian = [this, &seen](double ra) {
        double step = (p_maxdec - p_mindec) / 10.0;
        for (double dec = p_mindec; dec <= p_maxdec; dec += step) {
          if (seen(ra, dec)) return true;
          if (!(step > 0.0) || dec + step == dec) break;
        }
        return false;
      };

      int bands = IsBandIndependent() ? 1 : p_bands;
      for (int band = 1; band <= bands; band++) {
        SetBand(band);
        for (int line = 1; line <= p_lines; line++) {
          bool edge = line == 1 || line == p_lines;
          for (int sample = 1; sample <= p_samples; sample++) {
            if (!edge && sample != 1 && sample != p_samples) continue;
            SetImage(sample, line);
            record();
          }
        }

        if (seen(0.0, 90.0)) {
          p_maxdec = 90.0;
          p_minra = 0.0;
          p_maxra = 360.0;
          p_minra180 = -180.0;
          p_maxra180 = 180.0;
        }
        if (seen(0.0, -90.0)) {
          p_mindec = -90.0;
          p_minra = 0.0;
          p_maxra = 360.0;
          p_minra180 = -180.0;
          p_maxra180 = 180.0;
        }
        if (scanMeridian(0.0)) {
          p_minra = 0.0;
          p_maxra = 360.0;
        }
        if (scanMeridian(180.0)) {
          p_minra180 = -180.0;
          p_maxra180 = 180.0;
        }
      }
    }

    minra = p_minra;
    maxra = p_maxra;
    mindec = p_mindec;
    maxdec = p_maxdec;
    restorePosition(saved, true);
    return true;
  }

  /**
   * Degrees of sky per pixel: the smaller of the line and sample
   * resolutions along the image's first column and row. An image of one line
   * or one sample uses the other direction; a single pixel gives -1.
   */
  double Camera::RaDecResolution() {
    checkSkyRange("RaDecResolution can not calculate a right ascension, declination "
                  "resolution");
    if (p_lines < 2 && p_samples < 2) return -1.0;
    SavedPosition saved = savePosition();

    SetImage(1.0, 1.0);
    double ra1 = RightAscension(), dec1 = Declination();
    double lineRes = DBL_MAX, sampleRes = DBL_MAX;
    if (p_lines > 1) {
      SetImage(1.0, p_lines);
      double dra = ra1 - RightAscension(), ddec = dec1 - Declination();
      lineRes = std::sqrt(dra * dra + ddec * ddec) / (p_lines - 1);
    }
    if (p_samples > 1) {
      SetImage(p_samples, 1.0);
      double dra = ra1 - RightAscension(), ddec = dec1 - Declination();
      sampleRes = std::sqrt(dra * dra + ddec * ddec) / (p_samples - 1);
    }

    restorePosition(saved, true);
    return std::min(lineRes, sampleRes);
  }
}
