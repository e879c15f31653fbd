#ifndef CameraDistortionMap_h
#define CameraDistortionMap_h

#include <vector>

namespace Orva {
  class Camera;

  /**
   * Converts between distorted focal-plane x/y (where the light lands) and
   * undistorted x/y (where a pinhole camera would put it), in mm, with the
   * radial polynomial D(r2) = k0 + r2 * (k1 + r2 * k2) of the distorted
   * radius: undistorted = distorted * (1 - D). Without coefficients, and
   * within 0.001 mm of the axis, positions pass unchanged.
   *
   * The map registers with its camera, which owns it.
   */
  class CameraDistortionMap {
    public:
      CameraDistortionMap(Camera *parent, double zDirection = 1.0);
      virtual ~CameraDistortionMap();

      CameraDistortionMap(CameraDistortionMap const&) = delete;
      CameraDistortionMap &operator=(CameraDistortionMap const&) = delete;

      void SetDistortion(const int naifIkCode);

      virtual bool SetFocalPlane(const double dx, const double dy);
      virtual bool SetUndistortedFocalPlane(const double ux, const double uy);

      double FocalPlaneX() const { return p_focalPlaneX; }
      double FocalPlaneY() const { return p_focalPlaneY; }
      double UndistortedFocalPlaneX() const { return p_undistortedFocalPlaneX; }
      double UndistortedFocalPlaneY() const { return p_undistortedFocalPlaneY; }
      double UndistortedFocalPlaneZ() const;
      //! The sign of the focal-plane z axis.
      double ZDirection() const { return p_zDirection; }

    protected:
      Camera *p_camera;                   //!< the camera that owns this map
      double p_focalPlaneX;               //!< distorted x (mm)
      double p_focalPlaneY;               //!< distorted y (mm)
      double p_undistortedFocalPlaneX;    //!< undistorted x (mm)
      double p_undistortedFocalPlaneY;    //!< undistorted y (mm)
      double p_zDirection;                //!< +1.0 or -1.0
      std::vector<double> p_odk;          //!< k0, k1, k2; empty: no distortion

    private:
      double radial(double r2) const;
  };
}

#endif
