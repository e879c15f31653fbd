#include "Sensor.h"

#include <cmath>
#include <string>

#include "Angle.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "iException.h"
#include "iString.h"
#include "iTime.h"
#include "Interpolator.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "NaifVectorMath.h"
#include "Portal.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"
#include "Table.h"
#include "UniqueIOCachingAlgorithm.h"

using namespace std;

namespace Orva {
  namespace {
    const double Pi = M_PI;
    //! The astronomical unit in km.
    const double KmPerAu = 149597870.691;
    //! Distinct I/O requests whose chunks the elevation model keeps in memory.
    const int DemCachedRequests = 5;
    //! Passes of the elevation-model iteration before it gives up.
    const int DemIterations = 100;
    //! Unconverged evaluations the refinement of a marched ray may spend.
    const int RefineEvaluations = 100;

    //! Degrees of an angle in [-360, 360] placed in [0, 360).
    double positiveLongitude(double lon) {
      if (lon < 0.0) lon += 360.0;
      if (lon >= 360.0) lon -= 360.0;
      return lon;
    }

    //! Planetocentric latitude and positive-east longitude (degrees) of a body-fixed point.
    void latLonOf(const double p[3], double &lat, double &lon) {
      double radius, lonRad, latRad;
      reclat_c(p, &radius, &lonRad, &latRad);
      lat = latRad * 180.0 / Pi;
      lon = lonRad * 180.0 / Pi;
      if (lon < 0.0) lon += 360.0;
    }

    //! The angle in degrees between two vectors; cosines beyond +-1 give 0 or 180.
    double angleBetween(const double a[3], const double b[3]) {
      double ua[3], ub[3], mag;
      unorm_c(a, ua, &mag);
      unorm_c(b, ub, &mag);
      double cosine = vdot_c(ua, ub);
      if (cosine > 1.0) return 0.0;
      if (cosine < -1.0) return 180.0;
      return acos(cosine) * 180.0 / Pi;
    }

    vector<double> toVector(const double v[3]) {
      return vector<double>(v, v + 3);
    }

    //! A positive finite number.
    bool positiveFinite(double value) {
      return std::isfinite(value) && value > 0.0;
    }
  }

  /**
   * Builds the SPICE state from the label and sets up the shape model: the
   * elevation model named by Kernels ElevationModel (or, when that is absent
   * or null, ShapeModel), or the ellipsoid of the target radii.
   *
   * An equatorial cylindrical elevation model must carry the
   * "ShapeModelStatistics" table with its radius bounds, and a Mapping Scale;
   * these must be finite numbers above 0 with the minimum not above the
   * maximum, since the ray march divides by them.
   */
  Sensor::Sensor(Pvl &lab) : Spice(lab),
      p_onSurface(false), p_elevationCube(NULL), p_groundPoint(NULL),
      p_raDecStale(false), p_rightAscension(0.0), p_declination(0.0),
      p_useElevationModel(false), p_elevationProjection(NULL), p_elevationPortal(NULL),
      p_elevationInterpolator(NULL), p_minimumRadius(NULL), p_maximumRadius(NULL),
      p_elevationScale(0.0) {
    for (int i = 0; i < 3; i++) p_lookBodyFixed[i] = 0.0;
    p_groundPoint = new SurfacePoint();

    try {
      PvlGroup &kernels = lab.FindGroup("Kernels", Pvl::Traverse);
      string demFile;
      if (!p_isSky) {
        if (kernels.HasKeyword("ElevationModel") && !kernels["ElevationModel"].IsNull()) {
          demFile = kernels["ElevationModel"][0];
        }
        else if (kernels.HasKeyword("ShapeModel") && !kernels["ShapeModel"].IsNull()) {
          demFile = kernels["ShapeModel"][0];
        }
      }

      if (!demFile.empty()) {
        p_useElevationModel = true;
        // The sensor's own read-only handle on the model, so that closing the
        // process-wide open cubes (after every program run, for one) cannot
        // take it away while the sensor lives.
        p_elevationCube = new Cube();
        p_elevationCube->setVirtualBands(DidoDidributeInput(demFile).Bands());
        p_elevationCube->open(demFile, "r");
        p_elevationCube->addCachingAlgorithm(new UniqueIOCachingAlgorithm(DemCachedRequests));
        p_elevationProjection = p_elevationCube->getProjection();

        p_elevationInterpolator = new Interpolator(Interpolator::BiLinearType);
        p_elevationPortal = new Portal(p_elevationInterpolator->Samples(),
                                       p_elevationInterpolator->Lines(),
                                       p_elevationCube->getPixelType(),
                                       p_elevationInterpolator->HotSample(),
                                       p_elevationInterpolator->HotLine());

        if (p_elevationProjection->IsEquatorialCylindrical()) {
          if (!p_elevationCube->hasTable("ShapeModelStatistics")) {
            string msg = "The input cube references a ShapeModel that has not been updated "
                         "for the new ray tracing algorithm. All DEM files must now be padded "
                         "at the poles and contain a ShapeModelStatistics table defining their "
                         "minimum and maximum radii values. The reliefready program should be "
                         "used to prepare the DEM before you can run this program. There is "
                         "more information available in the documentation of the reliefready "
                         "program.";
            throw iException::Message(iException::UserError, msg, "Sensor.cpp", __LINE__);
          }

          Table stats("ShapeModelStatistics", p_elevationCube->getFilename(),
                      *p_elevationCube->getLabel());
          double minRadius = (double) stats[0]["MinimumRadius"];
          double maxRadius = (double) stats[0]["MaximumRadius"];
          PvlGroup &mapping = p_elevationCube->getLabel()->FindGroup("Mapping", Pvl::Traverse);
          iString scaleText = mapping["Scale"][0];

          // The ray march divides by the scale and steps within the radius bounds.
          string msg = "The shape model [" + demFile + "] must have a MinimumRadius and "
                       "MaximumRadius in its ShapeModelStatistics table and a Mapping Scale "
                       "that are finite numbers above 0, with the MinimumRadius not above the "
                       "MaximumRadius";
          double scale = 0.0;
          try {
            scale = scaleText.ToDouble();
          }
          catch (iException &) {
            throw iException::Message(iException::UserError, msg, "Sensor.cpp", __LINE__);
          }
          if (!positiveFinite(minRadius) || !positiveFinite(maxRadius) ||
              !positiveFinite(scale) || minRadius > maxRadius) {
            throw iException::Message(iException::UserError, msg, "Sensor.cpp", __LINE__);
          }

          p_minimumRadius = new Distance(minRadius, Distance::Kilometers);
          p_maximumRadius = new Distance(maxRadius, Distance::Kilometers);
          p_elevationScale = scale;
        }
      }
    }
    catch (...) {
      releaseOwned();
      throw;
    }

    p_onSurface = false;
  }

  //! Deletes what the sensor owns, the elevation model cube among it.
  Sensor::~Sensor() {
    releaseOwned();
  }

  //! Deletes the owned members; the model's projection goes with its cube.
  void Sensor::releaseOwned() {
    delete p_groundPoint;
    p_groundPoint = NULL;
    delete p_elevationPortal;
    p_elevationPortal = NULL;
    delete p_elevationInterpolator;
    p_elevationInterpolator = NULL;
    delete p_minimumRadius;
    p_minimumRadius = NULL;
    delete p_maximumRadius;
    p_maximumRadius = NULL;
    p_elevationProjection = NULL;
    delete p_elevationCube;
    p_elevationCube = NULL;
    p_useElevationModel = false;
  }

  //! Moves the SPICE state to the time; the current point no longer holds.
  void Sensor::SetTime(const iTime &time) {
    Spice::SetTime(time);
    p_onSurface = false;
  }

  //! Switches between the elevation model (when there is one) and the ellipsoid.
  void Sensor::IgnoreElevationModel(bool ignore) {
    p_useElevationModel = (p_elevationProjection != NULL) && !ignore;
  }

  //! Meters per pixel at the current point; 1 here, cameras give their own.
  double Sensor::Resolution() {
    return 1.0;
  }

  //! The spacecraft position in the body-fixed frame, km, at the current time.
  void Sensor::spacecraftBodyFixed(double s[3]) const {
    InstrumentPosition(s);
  }

  /**
   * Intersects the look direction v (instrument frame) from the spacecraft
   * with the target: the ellipsoid, then, with an elevation model, the
   * model's surface. The look direction is kept even for the sky, whose
   * right ascension and declination stay available.
   *
   * A pending toolkit error is raised first and after the intersection:
   * the rotations and the spacecraft position between are arithmetic that
   * sets none, so the checks of the rotations' own vector forms are spared.
   */
  bool Sensor::SetLookDirection(const double v[3]) {
    NaifStatus::CheckErrors(true);
    double j2000[3];
    NaifVectorMath::mtxvTo(p_instrumentRotation->matrixTJ(), v, j2000);
    NaifVectorMath::mxvTo(p_bodyRotation->matrixTJ(), j2000, p_lookBodyFixed);
    p_raDecStale = true;

    if (p_isSky) {
      p_onSurface = false;
      return false;
    }

    double s[3];
    checkTime();
    std::vector<double> const &position = p_instrumentPosition->Coordinate();
    if (position.size() == 3) {
      NaifVectorMath::mxvTo(p_bodyRotation->matrixTJ(), position.data(), s);
    }
    else {
      spacecraftBodyFixed(s);
    }

    double point[3];
    SpiceBoolean found = SPICEFALSE;
    surfpt_c(s, p_lookBodyFixed, p_radii[0].GetKilometers(), p_radii[1].GetKilometers(),
             p_radii[2].GetKilometers(), point, &found);
    NaifStatus::CheckErrors(true);
    if (!found) {
      p_onSurface = false;
      return false;
    }

    p_groundPoint->FromNaifArray(point);

    if (!p_useElevationModel) {
      p_onSurface = true;
      return true;
    }

    return setLookOnElevationModel(s, point);
  }

  /**
   * Iterates from the ellipsoid point onto the elevation model: the sphere of
   * the model radius below the current point gives the next point until two
   * agree to a hundredth of a pixel. An equatorial cylindrical model that
   * does not converge is searched by marching along the ray.
   */
  bool Sensor::setLookOnElevationModel(const double s[3], double point[3]) {
    p_onSurface = true;
    double tol = Resolution() / 100.0;

    for (int pass = 0; pass < DemIterations; pass++) {
      double lat = atan2(point[2], sqrt(point[0] * point[0] + point[1] * point[1]))
                   * 180.0 / Pi;
      double lon = atan2(point[1], point[0]) * 180.0 / Pi;
      if (lon < 0.0) lon += 360.0;

      double radius = DemRadius(lat, lon);
      if (radius < ValidMinimum) {
        p_onSurface = false;
        return false;
      }

      double next[3];
      SpiceBoolean found = SPICEFALSE;
      surfpt_c(s, p_lookBodyFixed, radius, radius, radius, next, &found);
      NaifStatus::CheckErrors(true);
      if (!found) {
        p_onSurface = false;
        return false;
      }

      double diff[3];
      vsub_c(point, next, diff);
      double dist2 = vdot_c(diff, diff) * 1000.0 * 1000.0;
      if (dist2 < tol * tol) {
        p_groundPoint->FromNaifArray(next);
        tol = Resolution() / 100.0;
        if (dist2 < tol * tol) {
          p_onSurface = true;
          return true;
        }
      }
      vequ_c(next, point);
    }

    p_onSurface = false;
    if (!p_elevationProjection->IsEquatorialCylindrical()) return false;
    return marchElevationModel(s);
  }

  /**
   * The angle at the body centre, radians, between successive samples of a
   * marched ray at the given latitude (degrees): half a model pixel of arc,
   * never less than half a pixel at the latitude next to a pole.
   */
  double Sensor::marchStep(double latitude) const {
    double cosMin = cos((90.0 - 1.0 / (2.0 * p_elevationScale)) * Pi / 180.0);
    double cosLat = cos(latitude * Pi / 180.0);
    if (cosLat < cosMin) cosLat = cosMin;
    return (Pi / 180.0) * cosLat / (2.0 * p_elevationScale);
  }

  /**
   * Marches along the ray through the shell below the largest model radius
   * until a sample lies below the model surface, then refines between the
   * last sample above and the first below.
   */
  bool Sensor::marchElevationModel(const double s[3]) {
    double u[3];
    vhat_c(p_lookBodyFixed, u);
    double maxRadius = p_maximumRadius->GetKilometers();
    double tol = 3e-8 * p_radii[0].GetKilometers();

    p_onSurface = true;
    double toCentre[3];
    vminus_c(s, toCentre);
    double theta = vsep_c(toCentre, u);
    if (theta > Pi / 2.0) {
      p_onSurface = false;
      return false;
    }

    // Entry into and exit from the sphere of the largest radius.
    double closest = vnorm_c(s) * cos(theta);
    double q[3];
    for (int i = 0; i < 3; i++) q[i] = s[i] + closest * u[i];
    double under = maxRadius * maxRadius - vdot_c(q, q);
    if (under < 0.0) {
      p_onSurface = false;
      return false;
    }
    double half = sqrt(under);
    double tNear = closest - half;
    double tFar = closest + half;

    double p1[3];
    for (int i = 0; i < 3; i++) p1[i] = s[i] + tNear * u[i];
    double r1 = vnorm_c(p1);
    double lat1, lon1;
    latLonOf(p1, lat1, lon1);
    double back[3];
    vminus_c(p1, back);
    double g1 = vsep_c(back, u);
    double dAlpha = marchStep(lat1);
    double d1 = DemRadius(lat1, lon1);
    if (d1 < ValidMinimum || tNear > tFar) {
      p_onSurface = false;
      return false;
    }

    double t = tNear;
    while (true) {
      // The law of sines in the triangle of the body centre and two samples.
      double step = r1 * sin(dAlpha) / sin(Pi - (g1 + dAlpha));
      if (!(step >= tol)) break;

      t += step;
      double p2[3];
      for (int i = 0; i < 3; i++) p2[i] = s[i] + t * u[i];
      double r2 = vnorm_c(p2);
      double lat2, lon2;
      latLonOf(p2, lat2, lon2);
      double d2 = DemRadius(lat2, lon2);
      if (d2 < ValidMinimum) break;

      if (d2 > r2) return refineElevationModel(s, u, p1, r1, d1, p2, r2, d2, tol);
      if (t > tFar) break;

      vequ_c(p2, p1);
      r1 = r2;
      d1 = d2;
      g1 += dAlpha;
      dAlpha = marchStep(lat2);
    }

    p_onSurface = false;
    return false;
  }

  /**
   * Narrows the stretch of ray between p1 (above the model surface) and p2
   * (below) by the secant of the heights until a point lies within tol (km)
   * of the surface; the ray's intersection with the sphere of that model
   * radius becomes the surface point.
   */
  bool Sensor::refineElevationModel(const double s[3], const double u[3],
                                    double p1[3], double r1, double d1,
                                    double p2[3], double r2, double d2, double tol) {
    double dist[3];
    vsub_c(p2, p1, dist);
    double s12 = vnorm_c(dist);
    double latestRadius = d2;
    double converged = Null;

    for (int evaluations = 0; ; ) {
      double den = r2 * d1 / d2 - r1;
      if (den == 0.0) {
        converged = latestRadius;
        break;
      }

      double f = (d1 - r1) / den;
      double p[3];
      for (int i = 0; i < 3; i++) p[i] = p1[i] + f * s12 * u[i];
      double r = vnorm_c(p);
      double lat, lon;
      latLonOf(p, lat, lon);
      lon = positiveLongitude(lon);
      double d = DemRadius(lat, lon);
      if (d < ValidMinimum) {
        p_onSurface = false;
        return false;
      }
      latestRadius = d;

      if (r - d > tol) {
        vequ_c(p, p1);
        r1 = r;
        d1 = d;
        s12 = (1.0 - f) * s12;
      }
      else if (r - d < -tol) {
        vequ_c(p, p2);
        r2 = r;
        d2 = d;
        s12 = f * s12;
      }
      else {
        converged = d;
        break;
      }

      if (++evaluations >= RefineEvaluations) {
        p_onSurface = false;
        return false;
      }
    }

    double point[3];
    SpiceBoolean found = SPICEFALSE;
    surfpt_c(s, p_lookBodyFixed, converged, converged, converged, point, &found);
    NaifStatus::CheckErrors(true);
    if (found) p_groundPoint->FromNaifArray(point);
    p_onSurface = found;
    return p_onSurface;
  }

  //! Looks along the J2000 right ascension and declination (degrees).
  bool Sensor::SetRightAscensionDeclination(const double ra, const double dec) {
    double j2000[3];
    radrec_c(1.0, ra * Pi / 180.0, dec * Pi / 180.0, j2000);
    double v[3];
    p_instrumentRotation->ReferenceVector(j2000, v);
    return SetLookDirection(v);
  }

  //! Makes the point the current surface point.
  bool Sensor::SetGround(const SurfacePoint &surfacePt, bool backCheck) {
    if (p_isSky) {
      p_onSurface = false;
      return false;
    }
    *p_groundPoint = surfacePt;
    return SetGroundLocal(backCheck);
  }

  /**
   * Makes the point at the latitude and longitude (degrees) with the local
   * radius there the current surface point; false where no radius is known.
   */
  bool Sensor::SetUniversalGround(const double latitude, const double longitude,
                                  bool backCheck) {
    if (p_isSky) {
      p_onSurface = false;
      return false;
    }

    Latitude lat(latitude, Angle::Degrees);
    Longitude lon(longitude, Angle::Degrees, Longitude::PositiveEast, Longitude::Domain360);
    Distance radius = LocalRadius(lat, lon);
    // An unknown radius (no model value there) leaves the point as it was.
    if (!radius.Valid()) {
      p_onSurface = false;
      return false;
    }
    p_groundPoint->SetSpherical(lat, lon, radius);
    if (!p_groundPoint->Valid()) {
      p_onSurface = false;
      return false;
    }
    return SetGroundLocal(backCheck);
  }

  //! Makes the point at the latitude, longitude (degrees) and radius (meters) current.
  bool Sensor::SetUniversalGround(const double latitude, const double longitude,
                                  const double radius, bool backCheck) {
    if (p_isSky) {
      p_onSurface = false;
      return false;
    }
    p_groundPoint->SetSpherical(Latitude(latitude, Angle::Degrees),
                                Longitude(longitude, Angle::Degrees,
                                          Longitude::PositiveEast, Longitude::Domain360),
                                Distance(radius, Distance::Meters));
    return SetGroundLocal(backCheck);
  }

  /**
   * The common end of the ground setters: the look vector becomes the
   * vector from the spacecraft to the point; with backCheck a point facing
   * away from the spacecraft has no intersection, and an invalid point has
   * none either.
   */
  bool Sensor::SetGroundLocal(bool backCheck) {
    double s[3];
    spacecraftBodyFixed(s);
    // A point without coordinates (or at the body centre) has no direction to look along.
    if (!p_groundPoint->Valid()) {
      p_onSurface = false;
      return false;
    }
    double point[3];
    p_groundPoint->ToNaifArray(point);
    vsub_c(point, s, p_lookBodyFixed);
    p_raDecStale = true;

    if (backCheck && fabs(EmissionAngle(toVector(s))) > 90.0) {
      p_onSurface = false;
      return false;
    }
    p_onSurface = true;
    return true;
  }

  //! A copy of the current surface point.
  SurfacePoint Sensor::GetSurfacePoint() const {
    return *p_groundPoint;
  }

  Latitude Sensor::GetLatitude() const {
    return p_groundPoint->GetLatitude();
  }

  Longitude Sensor::GetLongitude() const {
    return p_groundPoint->GetLongitude();
  }

  /**
   * Planetocentric latitude of the current point, degrees; Null for an
   * invalid point. The value of GetLatitude(), computed from the coordinates
   * without building the Latitude.
   */
  double Sensor::UniversalLatitude() const {
    if (!p_groundPoint->Valid()) return Null;
    double x = p_groundPoint->GetX().GetMeters();
    double y = p_groundPoint->GetY().GetMeters();
    double z = p_groundPoint->GetZ().GetMeters();
    // The factor of Angle's degrees: 180 / pi rounds to the same double.
    return atan2(z, sqrt(x * x + y * y)) * (180.0 / Pi);
  }

  //! Positive-east longitude of the current point, degrees in [0, 360); 0 on the polar axis.
  double Sensor::UniversalLongitude() const {
    double p[3];
    p_groundPoint->ToNaifArray(p);
    if (p[0] == 0.0 && p[1] == 0.0) return 0.0;
    return positiveLongitude(atan2(p[1], p[0]) * 180.0 / Pi);
  }

  //! The distance of the current point from the body centre.
  Distance Sensor::LocalRadius() const {
    return p_groundPoint->GetLocalRadius();
  }

  //! Body-fixed x, y, z of the current point, km.
  void Sensor::Coordinate(double p[3]) const {
    p_groundPoint->ToNaifArray(p);
  }

  //! Degrees between the directions from the current point to the spacecraft and the sun.
  double Sensor::PhaseAngle() const {
    double s[3], point[3], toSpacecraft[3], toSun[3];
    spacecraftBodyFixed(s);
    Coordinate(point);
    vsub_c(s, point, toSpacecraft);
    vsub_c(p_sunBodyFixed, point, toSun);
    return angleBetween(toSpacecraft, toSun);
  }

  //! Degrees between the direction to the sun and the radius of the current point.
  double Sensor::IncidenceAngle() const {
    double point[3], toSun[3];
    Coordinate(point);
    vsub_c(p_sunBodyFixed, point, toSun);
    return angleBetween(toSun, point);
  }

  //! Degrees between the direction to the spacecraft and the radius of the current point.
  double Sensor::EmissionAngle() const {
    double s[3];
    spacecraftBodyFixed(s);
    return EmissionAngle(toVector(s));
  }

  //! Degrees between the direction to the observer sB (body-fixed, km) and the point's radius.
  double Sensor::EmissionAngle(const std::vector<double> &sB) const {
    double point[3], toObserver[3];
    Coordinate(point);
    vsub_c(&sB[0], point, toObserver);
    return angleBetween(toObserver, point);
  }

  //! km from the spacecraft to the current point.
  double Sensor::SlantDistance() const {
    double s[3], point[3], diff[3], unit[3], dist;
    spacecraftBodyFixed(s);
    Coordinate(point);
    vsub_c(point, s, diff);
    unorm_c(diff, unit, &dist);
    return dist;
  }

  //! Astronomical units from the current point to the sun.
  double Sensor::SolarDistance() const {
    double point[3], diff[3];
    Coordinate(point);
    vsub_c(p_sunBodyFixed, point, diff);
    return vnorm_c(diff) / KmPerAu;
  }

  /**
   * km from the spacecraft to the surface below it (the local radius at the
   * sub-spacecraft point); Null when no radius is known there.
   */
  double Sensor::SpacecraftAltitude() {
    double s[3];
    InstrumentPosition(s);
    double lat, lon;
    SubSpacecraftPoint(lat, lon);
    Distance radius = LocalRadius(lat, lon);
    if (!radius.Valid()) return Null;

    double below[3], diff[3];
    latrec_c(radius.GetKilometers(), lon * Pi / 180.0, lat * Pi / 180.0, below);
    vsub_c(s, below, diff);
    return vnorm_c(diff);
  }

  //! Hours of the sun's day at the current point, noon below the sun, in [0, 24].
  double Sensor::LocalSolarTime() {
    double sunLat, sunLon;
    SubSolarPoint(sunLat, sunLon);
    double hours = (UniversalLongitude() - sunLon + 180.0) / 15.0;
    if (hours < 0.0) hours += 24.0;
    if (hours > 24.0) hours -= 24.0;
    return hours;
  }

  //! Recomputes the sky coordinates of the look vector when it has changed.
  void Sensor::computeRaDec() {
    if (!p_raDecStale) return;
    p_raDecStale = false;
    double j2000[3];
    p_bodyRotation->J2000Vector(p_lookBodyFixed, j2000);
    double range, ra, dec;
    recrad_c(j2000, &range, &ra, &dec);
    p_rightAscension = ra * 180.0 / Pi;
    p_declination = dec * 180.0 / Pi;
  }

  //! J2000 right ascension of the look direction, degrees in [0, 360).
  double Sensor::RightAscension() {
    computeRaDec();
    return p_rightAscension;
  }

  //! J2000 declination of the look direction, degrees.
  double Sensor::Declination() {
    computeRaDec();
    return p_declination;
  }

  //! The current look vector in the instrument frame, not normalized.
  void Sensor::LookDirection(double v[3]) const {
    double j2000[3];
    p_bodyRotation->J2000Vector(p_lookBodyFixed, j2000);
    p_instrumentRotation->ReferenceVector(j2000, v);
  }

  //! The current look vector in the body-fixed frame.
  void Sensor::SpacecraftSurfaceVector(double v[3]) const {
    vequ_c(p_lookBodyFixed, v);
  }

  //! The local radius at a latitude and longitude (degrees): the model's or the ellipsoid's.
  Distance Sensor::LocalRadius(double lat, double lon) {
    if (p_useElevationModel) {
      return DemRadius(Latitude(lat, Angle::Degrees),
                       Longitude(lon, Angle::Degrees, Longitude::PositiveEast,
                                 Longitude::Domain360));
    }

    double a = p_radii[0].GetKilometers();
    double b = p_radii[1].GetKilometers();
    double c = p_radii[2].GetKilometers();
    double latRad = lat * Pi / 180.0;
    double lonRad = lon * Pi / 180.0;
    double bCos = b * cos(lonRad), aSin = a * sin(lonRad);
    double rab = a * b / sqrt(bCos * bCos + aSin * aSin);
    double cCos = c * cos(latRad), rSin = rab * sin(latRad);
    return Distance(c * rab / sqrt(cCos * cCos + rSin * rSin), Distance::Kilometers);
  }

  Distance Sensor::LocalRadius(Latitude lat, Longitude lon) {
    return LocalRadius(lat.GetAngle(Angle::Degrees), lon.GetAngle(Angle::Degrees));
  }

  //! The model radius below a surface point.
  Distance Sensor::DemRadius(const SurfacePoint &pt) {
    return DemRadius(pt.GetLatitude(), pt.GetLongitude());
  }

  //! The model radius at a latitude and longitude; unset without a model or a model value.
  Distance Sensor::DemRadius(const Latitude &lat, const Longitude &lon) {
    if (!p_useElevationModel) return Distance();
    if (!p_elevationProjection->SetUniversalGround(lat.GetAngle(Angle::Degrees),
                                                   lon.GetAngle(Angle::Degrees))) {
      return Distance();
    }
    double value = interpolateElevation();
    if (IsSpecial(value)) return Distance();
    return Distance(value, Distance::Meters);
  }

  //! The model radius in km at a latitude and longitude (degrees), or Null.
  double Sensor::DemRadius(double lat, double lon) {
    if (!p_elevationProjection) return Null;
    if (!p_elevationProjection->SetUniversalGround(lat, lon)) return Null;
    double value = interpolateElevation();
    if (value < ValidMinimum) return Null;
    return value / 1000.0;
  }

  /**
   * The bilinear model value (meters) at the model projection's current
   * world position, read through the portal from the model cube.
   */
  double Sensor::interpolateElevation() {
    double sample = p_elevationProjection->WorldX();
    double line = p_elevationProjection->WorldY();
    p_elevationPortal->SetPosition(sample, line, 1);
    p_elevationCube->read(*p_elevationPortal);
    return p_elevationInterpolator->Interpolate(sample, line,
                                                p_elevationPortal->DoubleBuffer());
  }
}
