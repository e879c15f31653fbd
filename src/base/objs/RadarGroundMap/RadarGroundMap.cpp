#include "RadarGroundMap.h"

#include <cmath>
#include <limits>

#include "Camera.h"
#include "Distance.h"
#include "iException.h"
#include "iString.h"
#include "iTime.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifToolkit.h"
#include "RadarCamera.h"
#include "RegulaFalsi.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

namespace Orva {

  namespace {
    double dot(double const *a, double const *b) {
      return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    }

    double norm(double const *a) {
      return std::sqrt(dot(a, a));
    }

    //! (cache end - cache start) / lines / 20.
    double toleranceOf(Camera *parent) {
      double span = parent->CacheEndTime().Et() - parent->CacheStartTime().Et();
      return span / parent->Lines() / 20.0;
    }

    /**
     * The camera, once it is known to be a radar camera with a SPICE cache
     * that gives a finite, positive time tolerance; checked before the map
     * registers with it.
     */
    Camera *checked(Camera *parent) {
      if (dynamic_cast<RadarCamera *>(parent) == 0) {
        throw iException::Message(iException::ProgrammerError,
                                  "A radar ground map needs a radar camera",
                                  "RadarGroundMap.cpp", __LINE__);
      }
      double tolerance = toleranceOf(parent);
      if (!std::isfinite(tolerance) || tolerance <= 0.0) {
        double span = parent->CacheEndTime().Et() - parent->CacheStartTime().Et();
        throw iException::Message(iException::CameraError,
                                  "The radar time tolerance [" + iString(tolerance) +
                                  "] from a SPICE cache of [" + iString(span) +
                                  "] seconds over [" + iString(parent->Lines()) +
                                  "] lines is not a positive number",
                                  "RadarGroundMap.cpp", __LINE__);
      }
      return parent;
    }

    RadarCamera *radarOf(Camera *parent) {
      RadarCamera *radar = dynamic_cast<RadarCamera *>(parent);
      if (radar == 0) {
        throw iException::Message(iException::ProgrammerError,
                                  "A radar ground map needs a radar camera",
                                  "RadarGroundMap.cpp", __LINE__);
      }
      return radar;
    }
  }

  /**
   * A ground map looking to one side with the given wavelength (km). The
   * time tolerance is a twentieth of a line of the camera's SPICE cache; a
   * cache without extent or a cube without lines cannot give one. The range
   * and Doppler weights stay unset until SetWeightFactors.
   */
  RadarGroundMap::RadarGroundMap(Camera *parent, Radar::LookDirection ldir, double waveLength)
      : CameraGroundMap(checked(parent)), p_lookDirection(ldir), p_tolerance(1.0e-8),
        p_slantRange(0.0), p_timeTolerance(toleranceOf(parent)),
        p_rangeWeight(std::numeric_limits<double>::quiet_NaN()),
        p_dopplerWeight(std::numeric_limits<double>::quiet_NaN()), p_wavelength(waveLength),
        p_pointSlantRange(0.0), p_pointDoppler(0.0), p_radar(radarOf(parent)) {
  }

  RadarGroundMap::~RadarGroundMap() {
  }

  //! Sets the metres of slant range per unit of x and hertz of Doppler shift per unit of y.
  void RadarGroundMap::SetWeightFactors(double range, double doppler) {
    p_rangeWeight = range;
    p_dopplerWeight = doppler;
  }

  void RadarGroundMap::checkWeights() const {
    if (std::isnan(p_rangeWeight) || std::isnan(p_dopplerWeight)) {
      throw iException::Message(iException::ProgrammerError,
                                "The radar ground map's range and Doppler weights are not set",
                                "RadarGroundMap.cpp", __LINE__);
    }
  }

  //! The partials use what the last GetXY stored.
  void RadarGroundMap::checkPoint() const {
    checkWeights();
    if (p_bodyState.size() != 6) {
      throw iException::Message(iException::ProgrammerError,
                                "The radar partials need a point given to GetXY first",
                                "RadarGroundMap.cpp", __LINE__);
    }
  }

  //! The spacecraft's body-fixed position (km) and velocity (km/s) at the camera's time.
  std::vector<double> RadarGroundMap::bodyState() const {
    SpicePosition &position = p_radar->SpacecraftPosition();
    std::vector<double> state(position.Coordinate());
    std::vector<double> const &velocity = position.Velocity();
    state.insert(state.end(), velocity.begin(), velocity.end());
    return p_radar->TargetRotation().ReferenceVector(state);
  }

  /**
   * The ground point at the slant range of x (in range-weight units) on the
   * looked-at side of the track, iterating the radius on the target's
   * surface; false when the range does not reach the surface, the radius
   * does not settle in 30 passes or the sensor refuses the point.
   */
  bool RadarGroundMap::SetFocalPlane(const double ux, const double, const double) {
    checkWeights();
    double s = ux * p_rangeWeight / 1000.0;
    std::vector<double> state = bodyState();
    double *pB = &state[0], *vB = &state[3];

    double vHat[3], uHat[3], wHat[3];
    double vNorm = norm(vB);
    for (int i = 0; i < 3; i++) vHat[i] = vB[i] / vNorm;
    double along = dot(pB, vHat);
    for (int i = 0; i < 3; i++) uHat[i] = pB[i] - along * vHat[i];
    double uNorm = norm(uHat);
    for (int i = 0; i < 3; i++) uHat[i] /= uNorm;
    vcrss_c(vHat, uHat, wHat);

    Distance radii[3];
    p_camera->Radii(radii);
    double R = radii[0].GetKilometers();

    double lat = 0.0, lon = 0.0;
    bool converged = false;
    for (int pass = 0; pass < 30 && !converged; pass++) {
      double g = norm(pB);
      double alpha = (R * R - s * s - g * g) / (2.0 * dot(pB, uHat));
      double beta2 = s * s - alpha * alpha;
      if (beta2 < 0.0) return false;
      double beta = std::sqrt(beta2);
      if (p_lookDirection == Radar::Left) beta = -beta;

      double P[3];
      for (int i = 0; i < 3; i++) P[i] = pB[i] + alpha * uHat[i] + beta * wHat[i];
      double radius;
      reclat_c(P, &radius, &lon, &lat);
      double newR = p_camera->LocalRadius(lat * 180.0 / M_PI, lon * 180.0 / M_PI).GetKilometers();
      converged = std::fabs(newR - R) <= p_tolerance;
      R = newR;
    }
    if (!converged) return false;

    lat *= 180.0 / M_PI;
    lon *= 180.0 / M_PI;
    while (lon < 0.0) lon += 360.0;
    return p_camera->Sensor::SetUniversalGround(lat, lon, true);
  }

  //! The Doppler shift (Hz) of the body-fixed point X (km) at the camera's time; keeps the slant range.
  double RadarGroundMap::ComputeXv(double X[3]) {
    std::vector<double> state = bodyState();
    double d[3];
    for (int i = 0; i < 3; i++) d[i] = state[i] - X[i];
    p_slantRange = norm(d);
    return -2.0 * dot(d, &state[3]) / (p_slantRange * p_wavelength);
  }

  bool RadarGroundMap::SetGround(const Latitude &lat, const Longitude &lon) {
    Distance radius(p_camera->LocalRadius(lat, lon));
    if (!radius.Valid()) return false;
    return SetGround(SurfacePoint(lat, lon, radius));
  }

  /**
   * Searches the zero-Doppler time of the point between the ends of the
   * SPICE cache by regula falsi and looks at the point from there; false
   * when the Doppler shift keeps its sign over the cache, the search does not
   * settle in 30 passes, the point lies on the other side of the track or
   * the sensor refuses it.
   */
  bool RadarGroundMap::SetGround(const SurfacePoint &surfacePoint) {
    checkWeights();
    if (!surfacePoint.Valid()) return false;
    double X[3] = {surfacePoint.GetX().GetKilometers(), surfacePoint.GetY().GetKilometers(),
                   surfacePoint.GetZ().GetKilometers()};

    double t0 = p_camera->CacheStartTime().Et();
    p_camera->SetTime(iTime(t0));
    double x0 = ComputeXv(X);
    double t1 = p_camera->CacheEndTime().Et();
    p_camera->SetTime(iTime(t1));
    double x1 = ComputeXv(X);
    if ((x0 < 0.0 && x1 < 0.0) || (x0 > 0.0 && x1 > 0.0)) return false;

    RegulaFalsi bracket(t0, x0, t1, x1);
    bool settled = false;
    for (int pass = 0; pass < 30 && !settled; pass++) {
      double t = bracket.next();
      p_camera->SetTime(iTime(t));
      double x = ComputeXv(X);
      double moved = bracket.update(t, x);
      settled = std::fabs(moved) <= p_timeTolerance || x == 0.0;
    }
    if (!settled) return false;

    std::vector<double> state = bodyState();
    double *pB = &state[0], *vB = &state[3];
    std::vector<double> look(3);
    for (int i = 0; i < 3; i++) look[i] = X[i] - pB[i];
    double c[3];
    vcrss_c(vB, pB, c);
    double k = dot(look.data(), c);
    if (k == 0.0) return false;
    if (k > 0.0 && p_lookDirection == Radar::Left) return false;
    if (k < 0.0 && p_lookDirection == Radar::Right) return false;

    std::vector<double> lookJ = p_radar->TargetRotation().J2000Vector(look);
    std::vector<double> lookC = p_radar->PointingRotation().ReferenceVector(lookJ);
    double unit[3];
    double length = norm(lookC.data());
    for (int i = 0; i < 3; i++) unit[i] = lookC[i] / length;
    bool seen = p_camera->Sensor::SetLookDirection(unit);

    p_camera->SetFocalLength(p_slantRange * 1000.0);
    p_focalPlaneX = p_slantRange * 1000.0 / p_rangeWeight;
    p_focalPlaneY = 0.0;
    return seen;
  }

  //! Slant range and Doppler shift of the point at the camera's time, in weight units; true.
  bool RadarGroundMap::GetXY(const SurfacePoint &spoint, double *cudx, double *cudy) {
    checkWeights();
    double X[3] = {spoint.GetX().GetKilometers(), spoint.GetY().GetKilometers(),
                   spoint.GetZ().GetKilometers()};
    p_bodyState = bodyState();
    p_bodyLook.assign(3, 0.0);
    for (int i = 0; i < 3; i++) p_bodyLook[i] = X[i] - p_bodyState[i];
    p_pointSlantRange = norm(p_bodyLook.data());
    p_pointDoppler = 2.0 * dot(p_bodyLook.data(), &p_bodyState[3]) /
                     (p_wavelength * p_pointSlantRange);
    *cudx = p_pointSlantRange * 1000.0 / p_rangeWeight;
    *cudy = p_pointDoppler / p_dopplerWeight;
    return true;
  }

  /**
   * Derivatives of x and y with respect to one coefficient of the spacecraft
   * position, at the values of the last GetXY; true.
   */
  bool RadarGroundMap::GetdXYdPosition(SpicePosition::PartialType varType, int coefIndex,
                                       double *cudx, double *cudy) {
    checkPoint();
    SpicePosition &position = p_radar->SpacecraftPosition();
    std::vector<double> d(position.CoordinatePartial(varType, coefIndex));
    std::vector<double> dVelocity(position.VelocityPartial(varType, coefIndex));
    d.insert(d.end(), dVelocity.begin(), dVelocity.end());
    std::vector<double> dState = p_radar->TargetRotation().ReferenceVector(d);
    double *dS = &dState[0], *dV = &dState[3];

    double rho = p_pointSlantRange, f = p_pointDoppler, lambda = p_wavelength;
    double *L = p_bodyLook.data(), *v = &p_bodyState[3];
    double dRho = -dot(L, dS) / rho;
    *cudx = dRho * 1000.0 / p_rangeWeight;
    *cudy = (-2.0 * dot(dS, v) / (lambda * rho) - f * dRho / rho +
             2.0 * dot(L, dV) / (lambda * rho)) / p_dopplerWeight;
    return true;
  }

  /**
   * Derivatives of x and y along d, the derivative of the body-fixed ground
   * point (km) with respect to one ground coordinate, at the values of the
   * last GetXY; true.
   */
  bool RadarGroundMap::GetdXYdPoint(std::vector<double> const &d, double *cudx,
                                    double *cudy) {
    checkPoint();
    double rho = p_pointSlantRange, f = p_pointDoppler, lambda = p_wavelength;
    double *L = p_bodyLook.data(), *v = &p_bodyState[3];
    double dRho = dot(L, d.data()) / rho;
    *cudx = dRho * 1000.0 / p_rangeWeight;
    *cudy = (2.0 * dot(d.data(), v) / (lambda * rho) - f * dRho / rho) / p_dopplerWeight;
    return true;
  }
}
