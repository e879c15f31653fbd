#include "CameraDistortionMap.h"

#include <cmath>

#include "Camera.h"
#include "iString.h"

namespace Orva {

  //! A map without distortion, registered with the camera.
  CameraDistortionMap::CameraDistortionMap(Camera *parent, double zDirection)
      : p_camera(parent), p_focalPlaneX(0.0), p_focalPlaneY(0.0),
        p_undistortedFocalPlaneX(0.0), p_undistortedFocalPlaneY(0.0),
        p_zDirection(zDirection) {
    parent->SetDistortionMap(this);
  }

  CameraDistortionMap::~CameraDistortionMap() {
  }

  //! Appends k0, k1 and k2 of INS<code>_OD_K.
  void CameraDistortionMap::SetDistortion(const int naifIkCode) {
    std::string key = "INS" + iString(naifIkCode) + "_OD_K";
    for (int i = 0; i < 3; i++) p_odk.push_back(p_camera->GetDouble(key, i));
  }

  //! D of a squared distorted radius.
  inline double CameraDistortionMap::radial(double r2) const {
    return p_odk[0] + r2 * (p_odk[1] + r2 * p_odk[2]);
  }

  //! Distorted to undistorted; always true.
  bool CameraDistortionMap::SetFocalPlane(const double dx, const double dy) {
    p_focalPlaneX = dx;
    p_focalPlaneY = dy;
    double r2 = dx * dx + dy * dy;
    if (p_odk.empty() || r2 <= 1.0e-6) {
      p_undistortedFocalPlaneX = dx;
      p_undistortedFocalPlaneY = dy;
      return true;
    }
    double d = radial(r2);
    p_undistortedFocalPlaneX = dx - dx * d;
    p_undistortedFocalPlaneY = dy - dy * d;
    return true;
  }

  /**
   * Undistorted to distorted: solves r = rp + r * D(r^2) for the distorted
   * radius by fixed-point iteration to a hundredth of a pixel. An iteration
   * that diverges past 1e9 mm or does not settle in 15 steps leaves the
   * position undistorted. Always true.
   */
  bool CameraDistortionMap::SetUndistortedFocalPlane(const double ux, const double uy) {
    p_undistortedFocalPlaneX = ux;
    p_undistortedFocalPlaneY = uy;
    double rp2 = ux * ux + uy * uy;
    double d = 0.0;
    if (!p_odk.empty() && rp2 > 1.0e-6) {
      double rp = std::sqrt(rp2);
      double tolerance = p_camera->PixelPitch() / 100.0;
      double r = rp + rp * radial(rp2);
      if (r <= 1.0e9) {
        int failures = 0;
        while (true) {
          double dr = radial(r * r);
          double next = rp + r * dr;
          if (std::fabs(next - r) <= tolerance) {
            d = dr;
            break;
          }
          failures++;
          if (failures >= 15 || next > 1.0e9) break;
          r = next;
        }
      }
    }
    p_focalPlaneX = ux / (1.0 - d);
    p_focalPlaneY = uy / (1.0 - d);
    return true;
  }

  //! The focal plane's z: the z direction times the camera's focal length.
  double CameraDistortionMap::UndistortedFocalPlaneZ() const {
    return p_zDirection * p_camera->FocalLength();
  }
}
