#ifndef CameraGroundMap_h
#define CameraGroundMap_h

#include <vector>

#include "SpicePosition.h"
#include "SpiceRotation.h"

namespace Orva {
  class Camera;
  class Latitude;
  class Longitude;
  class SurfacePoint;

  /**
   * Turns an undistorted focal-plane position into a look direction that the
   * camera's sensor intersects with the target, and projects ground points
   * back onto the undistorted focal plane (mm).
   *
   * The map registers with its camera, which owns it.
   */
  class CameraGroundMap {
    public:
      //! The ground-point coordinate of a partial derivative.
      enum PartialType {
        WithRespectToLatitude = 0,
        WithRespectToLongitude = 1,
        WithRespectToRadius = 2
      };

      CameraGroundMap(Camera *parent);
      virtual ~CameraGroundMap();

      CameraGroundMap(CameraGroundMap const&) = delete;
      CameraGroundMap &operator=(CameraGroundMap const&) = delete;

      virtual bool SetFocalPlane(const double ux, const double uy, const double uz);
      virtual bool SetGround(const Latitude &lat, const Longitude &lon);
      virtual bool SetGround(const SurfacePoint &surfacePoint);
      virtual bool GetXY(const SurfacePoint &spoint, double *cudx, double *cudy);
      virtual bool GetXY(const double lat, const double lon, const double radius,
                         double *cudx, double *cudy);

      // Derivatives of the focal-plane position of the last GetXY(SurfacePoint).
      virtual bool GetdXYdPosition(const SpicePosition::PartialType varType, int coefIndex,
                                   double *dx, double *dy);
      virtual bool GetdXYdOrientation(const SpiceRotation::PartialType varType, int coefIndex,
                                      double *dx, double *dy);
      virtual bool GetdXYdPoint(std::vector<double> const &d_pB, double *dx, double *dy);
      std::vector<double> PointPartial(SurfacePoint const &spoint, PartialType wrt);
      static void PointPartials(double lat, double lon, double r, double partials[3][3]);
      double DQuotient(std::vector<double> &look, std::vector<double> &dlook, int index);

      //! Undistorted focal-plane x (mm) of the last ground point set.
      double FocalPlaneX() const { return p_focalPlaneX; }
      //! Undistorted focal-plane y (mm) of the last ground point set.
      double FocalPlaneY() const { return p_focalPlaneY; }

    protected:
      void LookCtoFocalPlaneXY();
      void lookForPartials(char const *operation, double lookC[3]) const;
      void focalPlanePartials(double const lookC[3], double const dlookC[3], double *dx,
                              double *dy);

      Camera *p_camera;             //!< the camera that owns this map
      double p_focalPlaneX;         //!< undistorted x (mm)
      double p_focalPlaneY;         //!< undistorted y (mm)
      std::vector<double> p_lookJ;  //!< J2000 look vector of the last GetXY
  };
}

#endif
