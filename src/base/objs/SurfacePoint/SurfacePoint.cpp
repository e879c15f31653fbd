#include "SurfacePoint.h"

#include <algorithm>
#include <cmath>

#include "NaifToolkit.h"
#include "SpecialPixel.h"
#include "iException.h"
#include "iString.h"

namespace Orva {

  namespace {
    const double TwoPi = 6.283185307179586;

    //! A covariance matrix of three variances and no covariances.
    SurfacePoint::CovarianceMatrix diagonal(double a, double b, double c) {
      SurfacePoint::CovarianceMatrix m(3);
      m.clear();
      m(0, 0) = a;
      m(1, 1) = b;
      m(2, 2) = c;
      return m;
    }

    //! A 3x3 zero matrix.
    SurfacePoint::CovarianceMatrix zeros() {
      SurfacePoint::CovarianceMatrix m(3);
      m.clear();
      return m;
    }

    //! Rejects a covariance matrix for a point that is not set, or one that is not 3x3.
    void checkCovariance(SurfacePoint const &point, SurfacePoint::CovarianceMatrix const &covar,
                         int line) {
      if (!point.Valid()) {
        throw iException::Message(iException::ProgrammerError,
                                  "A point must be set before a variance/covariance matrix can "
                                  "be set.",
                                  "SurfacePoint", line);
      }
      if (covar.size1() != 3 || covar.size2() != 3) {
        iString msg = "A variance/covariance matrix must be 3x3, not [" +
                      iString(static_cast<int>(covar.size1())) + "x" +
                      iString(static_cast<int>(covar.size2())) + "]";
        throw iException::Message(iException::ProgrammerError, msg, "SurfacePoint", line);
      }
    }

    //! The first equatorial radius, which sigmas in meters need.
    Distance const &radiusForSigmas(std::optional<Distance> const &majorAxis, int line) {
      if (!majorAxis || !majorAxis->Valid()) {
        throw iException::Message(iException::ProgrammerError,
                                  "In order to calculate sigmas in meter units, the equitorial "
                                  "radius must be set with a call to SetRadii.",
                                  "SurfacePoint", line);
      }
      return *majorAxis;
    }

    //! 1 / sigma^2, refusing a sigma that is Null or not above 0 with the message.
    double inverseSquare(double sigma, char const *message, int line) {
      if (sigma == Null || !(sigma > 0.0)) {
        throw iException::Message(iException::ProgrammerError, message, "SurfacePoint", line);
      }
      return 1.0 / (sigma * sigma);
    }

    /**
     * J * covar * transpose(J) as a symmetric matrix: the covariance carried
     * through the Jacobian J of a change of coordinates.
     */
    SurfacePoint::CovarianceMatrix propagate(double const jacobian[3][3],
                                             SurfacePoint::CovarianceMatrix const &covar) {
      double full[3][3];
      for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
          full[i][j] = covar(i, j);
        }
      }
      double t[3][3];
      mxm_c(jacobian, full, t);
      mxmt_c(t, jacobian, t);

      SurfacePoint::CovarianceMatrix result(3);
      for (int i = 0; i < 3; i++) {
        for (int j = i; j < 3; j++) {
          result(i, j) = t[i][j];
        }
      }
      return result;
    }

    //! Equality of two optional covariance matrices by their upper triangles.
    bool sameMatrix(std::optional<SurfacePoint::CovarianceMatrix> const &a,
                    std::optional<SurfacePoint::CovarianceMatrix> const &b) {
      if (!a || !b) {
        return !a && !b;
      }
      for (int i = 0; i < 3; i++) {
        for (int j = i; j < 3; j++) {
          if ((*a)(i, j) != (*b)(i, j)) {
            return false;
          }
        }
      }
      return true;
    }
  }

  // Out-of-line copies of the accessors defined in the header, for code built
  // against a header that declared them only.
  namespace {
    [[gnu::used]] auto const keepFromNaifArray = &SurfacePoint::FromNaifArray;
    [[gnu::used]] auto const keepValid = &SurfacePoint::Valid;
    [[gnu::used]] auto const keepGetX = &SurfacePoint::GetX;
    [[gnu::used]] auto const keepGetY = &SurfacePoint::GetY;
    [[gnu::used]] auto const keepGetZ = &SurfacePoint::GetZ;
    [[gnu::used]] auto const keepToNaifArray = &SurfacePoint::ToNaifArray;
  }

  //! A point with nothing set.
  SurfacePoint::SurfacePoint() {
  }

  SurfacePoint::SurfacePoint(Latitude const &lat, Longitude const &lon,
                             Distance const &radius) {
    SetSphericalCoordinates(lat, lon, radius);
  }

  SurfacePoint::SurfacePoint(Latitude const &lat, Longitude const &lon, Distance const &radius,
                             Angle const &latSigma, Angle const &lonSigma,
                             Distance const &radiusSigma) {
    SetSpherical(lat, lon, radius, latSigma, lonSigma, radiusSigma);
  }

  SurfacePoint::SurfacePoint(Latitude const &lat, Longitude const &lon, Distance const &radius,
                             CovarianceMatrix const &covar) {
    SetSpherical(lat, lon, radius, covar);
  }

  SurfacePoint::SurfacePoint(Displacement const &x, Displacement const &y,
                             Displacement const &z) {
    SetRectangular(x, y, z);
  }

  SurfacePoint::SurfacePoint(Displacement const &x, Displacement const &y,
                             Displacement const &z, Distance const &xSigma,
                             Distance const &ySigma, Distance const &zSigma) {
    SetRectangular(x, y, z, xSigma, ySigma, zSigma);
  }

  SurfacePoint::SurfacePoint(Displacement const &x, Displacement const &y,
                             Displacement const &z, CovarianceMatrix const &covar) {
    SetRectangular(x, y, z, covar);
  }

  SurfacePoint::~SurfacePoint() {
  }

  //! Sets the three target radii; the coordinates and covariance stay as they are.
  void SurfacePoint::SetRadii(Distance const &majorRadius, Distance const &minorRadius,
                              Distance const &polarRadius) {
    if (!majorRadius.Valid() || !minorRadius.Valid() || !polarRadius.Valid()) {
      throw iException::Message(iException::ProgrammerError,
                                "Radii must be set to valid distances.  One or more radii "
                                "have been set to an invalid distance.",
                                "SurfacePoint", __LINE__);
    }
    p_majorAxis = majorRadius;
    p_minorAxis = minorRadius;
    p_polarAxis = polarRadius;
  }

  void SurfacePoint::SetRectangularPoint(Displacement const &x, Displacement const &y,
                                         Displacement const &z) {
    if (!x.Valid() || !y.Valid() || !z.Valid()) {
      throw iException::Message(iException::UserError,
                                "x, y, and z must be set to valid displacements.  One or more "
                                "coordinates have been set to an invalid displacement.",
                                "SurfacePoint", __LINE__);
    }
    p_x = x;
    p_y = y;
    p_z = z;
  }

  /**
   * Sets the coordinates and, when all three sigmas are valid, the
   * covariance from them; otherwise the covariance stays as it was.
   */
  void SurfacePoint::SetRectangular(Displacement const &x, Displacement const &y,
                                    Displacement const &z, Distance const &xSigma,
                                    Distance const &ySigma, Distance const &zSigma) {
    SetRectangularPoint(x, y, z);
    if (xSigma.Valid() && ySigma.Valid() && zSigma.Valid()) {
      SetRectangularSigmas(xSigma, ySigma, zSigma);
    }
  }

  void SurfacePoint::SetRectangular(Displacement x, Displacement y, Displacement z,
                                    CovarianceMatrix const &covar) {
    SetRectangularPoint(x, y, z);
    SetRectangularMatrix(covar);
  }

  void SurfacePoint::SetSphericalPoint(Latitude const &lat, Longitude const &lon,
                                       Distance const &radius) {
    if (!lat.Valid() || !lon.Valid() || !radius.Valid()) {
      throw iException::Message(iException::UserError,
                                "Latitude, longitude, or radius is an invalid value.",
                                "SurfacePoint", __LINE__);
    }
    double rect[3];
    latrec_c(radius.GetKilometers(), lon.GetAngle(Angle::Radians),
             lat.GetAngle(Angle::Radians), rect);
    SetRectangularPoint(Displacement(rect[0], Displacement::Kilometers),
                        Displacement(rect[1], Displacement::Kilometers),
                        Displacement(rect[2], Displacement::Kilometers));
  }

  //! Sets the point from spherical coordinates; the covariance stays as it was.
  void SurfacePoint::SetSphericalCoordinates(Latitude const &lat, Longitude const &lon,
                                             Distance const &radius) {
    SetSphericalPoint(lat, lon, radius);
  }

  /**
   * Sets the point from spherical coordinates and, when all three sigmas are
   * valid, the covariance from them; otherwise the covariance stays as it was.
   */
  void SurfacePoint::SetSpherical(Latitude const &lat, Longitude const &lon,
                                  Distance const &radius, Angle const &latSigma,
                                  Angle const &lonSigma, Distance const &radiusSigma) {
    SetSphericalPoint(lat, lon, radius);
    if (latSigma.Valid() && lonSigma.Valid() && radiusSigma.Valid()) {
      SetSphericalSigmas(latSigma, lonSigma, radiusSigma);
    }
  }

  void SurfacePoint::SetSpherical(Latitude const &lat, Longitude const &lon,
                                  Distance const &radius, CovarianceMatrix const &covar) {
    SetSphericalPoint(lat, lon, radius);
    SetSphericalMatrix(covar);
  }

  /**
   * Moves the point along its radius to the given local radius, keeping its
   * latitude and longitude. The covariance stays as it was.
   */
  void SurfacePoint::ResetLocalRadius(Distance const &radius) {
    if (!radius.Valid()) {
      throw iException::Message(iException::ProgrammerError,
                                "Radius value must be a valid Distance.",
                                "SurfacePoint", __LINE__);
    }
    // At the body centre there is no direction to move along.
    if (!Valid()) {
      throw iException::Message(iException::ProgrammerError,
                                "In order to reset the local radius, a Surface Point must "
                                "already be set.",
                                "SurfacePoint", __LINE__);
    }

    double rect[3];
    latrec_c(radius.GetKilometers(), GetLongitude().GetAngle(Angle::Radians),
             GetLatitude().GetAngle(Angle::Radians), rect);
    p_x->SetKilometers(rect[0]);
    p_y->SetKilometers(rect[1]);
    p_z->SetKilometers(rect[2]);
  }

  /**
   * Stores a rectangular covariance and derives the spherical one through
   * the Jacobian of (latitude, longitude, radius) with respect to (X, Y, Z)
   * at the current position. On the polar axis latitude and longitude have
   * no derivative, and so near it that their derivatives overflow they have
   * none that a double holds: there the spherical entries that involve them
   * are Null and only the radius variance is derived, so that their sigmas
   * read as invalid while the rectangular matrix is kept as given.
   */
  void SurfacePoint::SetRectangularMatrix(CovarianceMatrix const &covar) {
    checkCovariance(*this, covar, __LINE__);

    double x = p_x->GetMeters();
    double y = p_y->GetMeters();
    double z = p_z->GetMeters();
    double rho2 = x * x + y * y;
    double r = std::sqrt(x * x + y * y + z * z);
    double r3 = r * r * r;
    // l = sqrt(1 - (z/r)^2) and r^2 - z^2 = x^2 + y^2, written so that they
    // keep their precision close to the polar axis.
    double l = std::sqrt(rho2) / r;

    CovarianceMatrix spherical(3);
    if (rho2 > 0.0) {
      double jacobian[3][3] = {
        {-x * z / (r3 * l), -y * z / (r3 * l), rho2 / (r3 * l)},
        {-y / rho2, x / rho2, 0.0},
        {x / r, y / r, z / r}
      };
      spherical = propagate(jacobian, covar);
    }
    else {
      double const radiusRow[3] = {x / r, y / r, z / r};
      double variance = 0.0;
      for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) variance += radiusRow[i] * covar(i, j) * radiusRow[j];
      }
      spherical.clear();
      for (int i = 0; i < 2; i++) {
        for (int j = i; j < 3; j++) spherical(i, j) = Null;
      }
      spherical(2, 2) = variance;
    }
    for (int i = 0; i < 3; i++) {
      for (int j = i; j < 3; j++) {
        if (!std::isfinite(spherical(i, j))) spherical(i, j) = Null;
      }
    }
    p_rectCovar = covar;
    p_sphereCovar = spherical;
  }

  /**
   * Stores a spherical covariance and derives the rectangular one through
   * the Jacobian of (X, Y, Z) with respect to (latitude, longitude, radius)
   * at the current position.
   */
  void SurfacePoint::SetSphericalMatrix(CovarianceMatrix const &covar) {
    checkCovariance(*this, covar, __LINE__);

    double lat = GetLatitude().GetAngle(Angle::Radians);
    double lon = GetLongitude().GetAngle(Angle::Radians);
    double r = GetLocalRadius().GetMeters();
    double sinLat = std::sin(lat), cosLat = std::cos(lat);
    double sinLon = std::sin(lon), cosLon = std::cos(lon);

    double jacobian[3][3] = {
      {-r * sinLat * cosLon, -r * cosLat * sinLon, cosLat * cosLon},
      {-r * sinLat * sinLon, r * cosLat * cosLon, cosLat * sinLon},
      {r * cosLat, 0.0, sinLat}
    };

    CovarianceMatrix rectangular = propagate(jacobian, covar);
    p_sphereCovar = covar;
    p_rectCovar = rectangular;
  }

  //! Sets the covariance of X, Y and Z from their sigmas, with no covariances.
  void SurfacePoint::SetRectangularSigmas(Distance const &xSigma, Distance const &ySigma,
                                          Distance const &zSigma) {
    if (!xSigma.Valid() || !ySigma.Valid() || !zSigma.Valid()) {
      throw iException::Message(iException::UserError,
                                "x sigma, y sigma , and z sigma must be set to valid "
                                "distances.  One or more sigmas have been set to an invalid "
                                "distance.",
                                "SurfacePoint", __LINE__);
    }
    double x = xSigma.GetMeters();
    double y = ySigma.GetMeters();
    double z = zSigma.GetMeters();
    SetRectangularMatrix(diagonal(x * x, y * y, z * z));
  }

  /**
   * Sets the covariance of latitude, longitude and radius from their sigmas,
   * with no covariances. An invalid sigma removes the covariance instead.
   */
  void SurfacePoint::SetSphericalSigmas(Angle const &latSigma, Angle const &lonSigma,
                                        Distance const &radiusSigma) {
    if (latSigma.Valid() && lonSigma.Valid() && radiusSigma.Valid()) {
      double lat = latSigma.GetAngle(Angle::Radians);
      double lon = lonSigma.GetAngle(Angle::Radians);
      double rad = radiusSigma.GetMeters();
      SetSphericalMatrix(diagonal(lat * lat, lon * lon, rad * rad));
    }
    else {
      p_rectCovar.reset();
      p_sphereCovar.reset();
    }
  }

  /**
   * Sets the spherical sigmas from latitude and longitude sigmas given as
   * ground distances on the first equatorial radius a: the latitude sigma
   * becomes latSigma / a and the longitude sigma lonSigma * cos(lat) / a.
   * The longitude rule is the exact inverse of GetLonSigmaDistance, and
   * control networks store sigma distances made with it.
   */
  void SurfacePoint::SetSphericalSigmasDistance(Distance const &latSigma,
                                                Distance const &lonSigma,
                                                Distance const &radiusSigma) {
    if (!p_majorAxis || !p_minorAxis || !p_polarAxis || !p_majorAxis->Valid() ||
        !p_minorAxis->Valid() || !p_polarAxis->Valid()) {
      throw iException::Message(iException::ProgrammerError,
                                "In order to use sigmas in meter units, the equitorial radius "
                                "must be set with a call to SetRadii or an appropriate "
                                "constructor",
                                "SurfacePoint", __LINE__);
    }
    if (!Valid()) {
      throw iException::Message(iException::ProgrammerError,
                                "Cannot set spherical sigmas on an invalid surface point",
                                "SurfacePoint", __LINE__);
    }

    double latSigRadians = latSigma / *p_majorAxis;
    double cosLat = std::cos(GetLatitude().GetAngle(Angle::Radians));
    double lonSigRadians = (lonSigma * cosLat) / *p_majorAxis;

    SetSphericalSigmas(Angle(latSigRadians, Angle::Radians),
                       Angle(lonSigRadians, Angle::Radians), radiusSigma);
  }

  //! The planetocentric latitude; invalid for an invalid point.
  Latitude SurfacePoint::GetLatitude() const {
    if (!Valid()) {
      return Latitude();
    }
    double x = p_x->GetMeters(), y = p_y->GetMeters(), z = p_z->GetMeters();
    return Latitude(std::atan2(z, std::sqrt(x * x + y * y)), Angle::Radians,
                    Latitude::AcceptAnyLatitude);
  }

  //! The positive-east longitude in [0, 2 pi); invalid for an invalid point.
  Longitude SurfacePoint::GetLongitude() const {
    if (!Valid()) {
      return Longitude();
    }
    double x = p_x->GetMeters(), y = p_y->GetMeters();
    double lon = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
    if (lon < 0.0) {
      lon += TwoPi;
    }
    return Longitude(lon, Angle::Radians, Longitude::PositiveEast, Longitude::Domain360);
  }

  //! The distance from the body centre; invalid for an invalid point.
  Distance SurfacePoint::GetLocalRadius() const {
    if (!Valid()) {
      return Distance();
    }
    double x = p_x->GetMeters(), y = p_y->GetMeters(), z = p_z->GetMeters();
    return Distance(std::sqrt(x * x + y * y + z * z), Distance::Meters);
  }

  //! The error of ToNaifArray on an invalid point.
  void SurfacePoint::invalidNaifArray() {
    throw iException::Message(iException::ProgrammerError,
                              "Cannot convert an invalid surface point to a naif array",
                              "SurfacePoint", __LINE__);
  }

  /**
   * The great-circle distance to the other point on a sphere of the mean
   * local radius of the two points. Points on an ellipsoid (with radii) are
   * not supported.
   */
  Distance SurfacePoint::GetDistanceToPoint(SurfacePoint const &other) const {
    if (hasAnyRadius() || other.hasAnyRadius()) {
      throw iException::Message(iException::ProgrammerError,
                                "SurfacePoint::GetDistanceToPoint not yet implemented for "
                                "ellipsoids",
                                "SurfacePoint", __LINE__);
    }
    if (!Valid() || !other.Valid()) {
      return Distance();
    }
    Distance sphereRadius = (other.GetLocalRadius() + GetLocalRadius()) / 2.0;
    return GetDistanceToPoint(other, sphereRadius);
  }

  /**
   * The great-circle distance to the other point on a sphere of the given
   * radius, by the haversine formula; invalid when either point is invalid.
   */
  Distance SurfacePoint::GetDistanceToPoint(SurfacePoint const &other,
                                            Distance const &sphereRadius) const {
    if (!Valid() || !other.Valid()) {
      return Distance();
    }

    Latitude lat1 = GetLatitude();
    Latitude lat2 = other.GetLatitude();
    double dlat = (lat1 - lat2).GetAngle(Angle::Radians);
    double dlon = (GetLongitude() - other.GetLongitude()).GetAngle(Angle::Radians);

    double sinHalfLat = std::sin(dlat / 2.0);
    double sinHalfLon = std::sin(dlon / 2.0);
    double h = sinHalfLat * sinHalfLat +
               std::cos(lat1.GetAngle(Angle::Radians)) * std::cos(lat2.GetAngle(Angle::Radians)) *
               sinHalfLon * sinHalfLon;
    // Rounding can carry h of nearly antipodal points just past 1.
    h = std::min(h, 1.0);
    double c = 2.0 * std::atan(std::sqrt(h) / std::sqrt(1.0 - h));

    return sphereRadius * c;
  }

  //! The rectangular covariance, or zeros when there is none.
  SurfacePoint::CovarianceMatrix SurfacePoint::GetRectangularMatrix() const {
    return p_rectCovar ? *p_rectCovar : zeros();
  }

  //! The spherical covariance, or zeros when there is none.
  SurfacePoint::CovarianceMatrix SurfacePoint::GetSphericalMatrix() const {
    return p_sphereCovar ? *p_sphereCovar : zeros();
  }

  Distance SurfacePoint::GetXSigma() const {
    return p_rectCovar ? Distance(std::sqrt((*p_rectCovar)(0, 0)), Distance::Meters)
                       : Distance();
  }

  Distance SurfacePoint::GetYSigma() const {
    return p_rectCovar ? Distance(std::sqrt((*p_rectCovar)(1, 1)), Distance::Meters)
                       : Distance();
  }

  Distance SurfacePoint::GetZSigma() const {
    return p_rectCovar ? Distance(std::sqrt((*p_rectCovar)(2, 2)), Distance::Meters)
                       : Distance();
  }

  //! Whether the spherical covariance holds the variance at (i, i): it is set and not Null.
  bool SurfacePoint::hasSphericalVariance(int i) const {
    return p_sphereCovar && (*p_sphereCovar)(i, i) != Null;
  }

  Angle SurfacePoint::GetLatSigma() const {
    return hasSphericalVariance(0) ? Angle(std::sqrt((*p_sphereCovar)(0, 0)), Angle::Radians)
                                   : Angle();
  }

  Angle SurfacePoint::GetLonSigma() const {
    return hasSphericalVariance(1) ? Angle(std::sqrt((*p_sphereCovar)(1, 1)), Angle::Radians)
                                   : Angle();
  }

  Distance SurfacePoint::GetLocalRadiusSigma() const {
    return hasSphericalVariance(2)
               ? Distance(std::sqrt((*p_sphereCovar)(2, 2)), Distance::Meters)
               : Distance();
  }

  //! The latitude sigma as a ground distance on the first equatorial radius.
  Distance SurfacePoint::GetLatSigmaDistance() const {
    Distance latSigmaDistance;
    Angle latSigma = GetLatSigma();
    if (Valid() && latSigma.Valid()) {
      latSigmaDistance = radiusForSigmas(p_majorAxis, __LINE__) * latSigma.GetAngle(Angle::Radians);
    }
    return latSigmaDistance;
  }

  /**
   * The longitude sigma as a ground distance: sigma * a / cos(lat), with a
   * the first equatorial radius; invalid where cos(lat) is zero.
   */
  Distance SurfacePoint::GetLonSigmaDistance() const {
    Distance lonSigmaDistance;
    Angle lonSigma = GetLonSigma();
    if (Valid() && lonSigma.Valid()) {
      Distance const &majorAxis = radiusForSigmas(p_majorAxis, __LINE__);
      double cosLat = std::cos(GetLatitude().GetAngle(Angle::Radians));
      if (cosLat != 0.0) {
        lonSigmaDistance = majorAxis * lonSigma.GetAngle(Angle::Radians) / cosLat;
      }
    }
    return lonSigmaDistance;
  }

  //! 1 / sigma^2 of the latitude, sigma in radians.
  double SurfacePoint::GetLatWeight() const {
    return inverseSquare(GetLatSigma().GetAngle(Angle::Radians),
                         "SurfacePoint::GetLatWeight(): Sigma <= 0.0", __LINE__);
  }

  //! 1 / sigma^2 of the longitude, sigma in radians.
  double SurfacePoint::GetLonWeight() const {
    return inverseSquare(GetLonSigma().GetAngle(Angle::Radians),
                         "SurfacePoint::GetLonWeight(): Sigma <= 0.0", __LINE__);
  }

  //! 1 / sigma^2 of the local radius, sigma in kilometers.
  double SurfacePoint::GetLocalRadiusWeight() const {
    return inverseSquare(GetLocalRadiusSigma().GetKilometers(),
                         "SurfacePoint::GetRadWeight(): Sigma <= 0.0", __LINE__);
  }

  bool SurfacePoint::hasAnyRadius() const {
    return p_majorAxis || p_minorAxis || p_polarAxis;
  }

  /**
   * True when both points have the same coordinates (by signed value), the
   * same radii and the same covariance matrices, or lack them alike.
   */
  bool SurfacePoint::operator==(SurfacePoint const &other) const {
    if (p_x) {
      if (!p_y || !p_z || !other.p_x || !other.p_y || !other.p_z) {
        return false;
      }
      if (p_x->GetMeters() != other.p_x->GetMeters() ||
          p_y->GetMeters() != other.p_y->GetMeters() ||
          p_z->GetMeters() != other.p_z->GetMeters()) {
        return false;
      }
    }
    else if (p_y || p_z || other.p_x || other.p_y || other.p_z) {
      return false;
    }

    if (p_majorAxis) {
      if (!p_minorAxis || !p_polarAxis || !other.p_majorAxis || !other.p_minorAxis ||
          !other.p_polarAxis) {
        return false;
      }
      if (p_majorAxis->GetMeters() != other.p_majorAxis->GetMeters() ||
          p_minorAxis->GetMeters() != other.p_minorAxis->GetMeters() ||
          p_polarAxis->GetMeters() != other.p_polarAxis->GetMeters()) {
        return false;
      }
    }
    else if (other.hasAnyRadius() || hasAnyRadius()) {
      return false;
    }

    return sameMatrix(p_rectCovar, other.p_rectCovar) &&
           sameMatrix(p_sphereCovar, other.p_sphereCovar);
  }
}
