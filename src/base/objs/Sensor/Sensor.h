#ifndef Sensor_h
#define Sensor_h

#include <vector>

#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "Spice.h"

namespace Orva {
  class Cube;
  class iTime;
  class Interpolator;
  class Portal;
  class Projection;
  class Pvl;
  class SurfacePoint;

  /**
   * The SPICE state of a cube with a current point on the target's surface.
   *
   * A look direction from the spacecraft, a right ascension and declination,
   * or a latitude, longitude and radius move the sensor to a new point; the
   * point lies on the triaxial ellipsoid of the target radii or, when the
   * label's Kernels group names one (ElevationModel, else ShapeModel), on an
   * elevation model: a map-projected cube of local radii in meters. From the
   * current point the sensor reports latitude, longitude, radius, the phase,
   * incidence and emission angles, slant and solar distance, spacecraft
   * altitude, local solar time and the sky coordinates of the look direction.
   *
   * A point that cannot be found is a false result and p_onSurface false,
   * never an exception. Camera derives from this class, reads the fields
   * below directly and overrides Resolution().
   */
  class Sensor : public Spice {
    public:
      Sensor(Pvl &lab);
      virtual ~Sensor();

      void SetTime(const iTime &time);
      //! True when the current look direction or ground point meets the target.
      bool HasIntersection() const { return p_onSurface; }
      void IgnoreElevationModel(bool ignore);
      virtual double Resolution();

      // Setting the current point; each returns whether it meets the surface
      bool SetLookDirection(const double v[3]);
      bool SetRightAscensionDeclination(const double ra, const double dec);
      bool SetGround(const SurfacePoint &surfacePt, bool backCheck = true);
      bool SetUniversalGround(const double latitude, const double longitude,
                              bool backCheck = true);
      bool SetUniversalGround(const double latitude, const double longitude,
                              const double radius, bool backCheck = true);

      // Reading the current point
      SurfacePoint GetSurfacePoint() const;
      Latitude GetLatitude() const;
      Longitude GetLongitude() const;
      double UniversalLatitude() const;
      double UniversalLongitude() const;
      Distance LocalRadius() const;
      void Coordinate(double p[3]) const;

      double PhaseAngle() const;
      double IncidenceAngle() const;
      double EmissionAngle() const;
      double EmissionAngle(const std::vector<double> &sB) const;

      double SlantDistance() const;
      double SolarDistance() const;
      double SpacecraftAltitude();
      double LocalSolarTime();

      double RightAscension();
      double Declination();
      void LookDirection(double v[3]) const;
      void SpacecraftSurfaceVector(double v[3]) const;

      // Radii of other points
      Distance LocalRadius(double lat, double lon);
      Distance LocalRadius(Latitude lat, Longitude lon);
      Distance DemRadius(const SurfacePoint &pt);
      Distance DemRadius(const Latitude &lat, const Longitude &lon);
      double DemRadius(double lat, double lon);

    protected:
      //! The current look direction or ground point has a surface point.
      bool p_onSurface;

      bool SetGroundLocal(bool backCheck);

      //! The elevation model cube, opened read-only by the sensor; owned.
      Cube *p_elevationCube;
      //! The current surface point; owned.
      SurfacePoint *p_groundPoint;
      //! The current look vector, body-fixed: a look direction, or spacecraft to point in km.
      double p_lookBodyFixed[3];
      //! Right ascension and declination must be recomputed before they are read.
      bool p_raDecStale;
      double p_rightAscension;   //!< degrees, [0, 360)
      double p_declination;      //!< degrees, [-90, 90]
      //! Radii come from the elevation model instead of the ellipsoid.
      bool p_useElevationModel;
      //! The elevation model's projection; owned by its cube.
      Projection *p_elevationProjection;
      //! Owned window on the elevation model for the interpolator.
      Portal *p_elevationPortal;
      //! Owned bilinear interpolator of elevation-model radii.
      Interpolator *p_elevationInterpolator;
      //! Owned; smallest model radius (equatorial cylindrical models only).
      Distance *p_minimumRadius;
      //! Owned; largest model radius (equatorial cylindrical models only).
      Distance *p_maximumRadius;
      //! The model's Mapping Scale in pixels per degree (equatorial cylindrical only).
      double p_elevationScale;

    private:
      Sensor(Sensor const&) = delete;
      Sensor &operator=(Sensor const&) = delete;

      void releaseOwned();
      void spacecraftBodyFixed(double s[3]) const;
      bool setLookOnElevationModel(const double s[3], double point[3]);
      bool marchElevationModel(const double s[3]);
      bool refineElevationModel(const double s[3], const double u[3],
                                double p1[3], double r1, double d1,
                                double p2[3], double r2, double d2, double tol);
      double marchStep(double latitude) const;
      double interpolateElevation();
      void computeRaDec();
  };
}

#endif
