#include "RadialDistortionMap.h"

#include <cmath>

namespace Orva {

  RadialDistortionMap::RadialDistortionMap(Camera *parent, double k1, double zDirection)
      : CameraDistortionMap(parent, zDirection), p_k1(k1) {
  }

  RadialDistortionMap::~RadialDistortionMap() {
  }

  //! Distorted to undistorted; always true.
  bool RadialDistortionMap::SetFocalPlane(const double dx, const double dy) {
    p_focalPlaneX = dx;
    p_focalPlaneY = dy;
    double f = 1.0 + p_k1 * (dx * dx + dy * dy);
    p_undistortedFocalPlaneX = dx * f;
    p_undistortedFocalPlaneY = dy * f;
    return true;
  }

  /**
   * Undistorted to distorted by fixed-point iteration on the radius; false
   * when 19 passes do not bring the distorted position within 1e-5 mm of
   * reproducing the undistorted one (the distorted position is then kept).
   */
  bool RadialDistortionMap::SetUndistortedFocalPlane(const double ux, const double uy) {
    p_undistortedFocalPlaneX = ux;
    p_undistortedFocalPlaneY = uy;

    double r2 = ux * ux + uy * uy;
    for (int pass = 0; pass < 19; pass++) {
      double d = 1.0 + p_k1 * r2;
      double x = ux / d;
      double y = uy / d;
      r2 = x * x + y * y;
      double dPrime = 1.0 + p_k1 * r2;
      if (std::fabs(y * dPrime - uy) <= 1.0e-5 && std::fabs(x * dPrime - ux) <= 1.0e-5) {
        p_focalPlaneX = x;
        p_focalPlaneY = y;
        return true;
      }
    }
    return false;
  }
}
