/*
 * Projects a look direction onto the focal plane, then passes it through the distortion map and
 * the focal-plane map to get a signed distance from the sensor line in detector lines. Both maps
 * are left set to that position.
 */
#include "LineScanLineOffset.h"

#include <cmath>

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"

namespace Orva {
  void lineScanFocalPlane(CameraDistortionMap &distortion, const double lookC[3], double &ux,
                          double &uy) {
    double focalPlaneZ = distortion.UndistortedFocalPlaneZ();
    ux = focalPlaneZ * lookC[0] / lookC[2];
    uy = focalPlaneZ * lookC[1] / lookC[2];
  }

  bool lineScanLineOffset(Camera &camera, const double lookC[3], double &ux, double &uy,
                          double &offset) {
    CameraDistortionMap *distortion = camera.DistortionMap();
    lineScanFocalPlane(*distortion, lookC, ux, uy);
    CameraFocalPlaneMap *focal = camera.FocalPlaneMap();
    // On failure ux and uy are already overwritten but offset is not, so it must not be read.
    if (!distortion->SetUndistortedFocalPlane(ux, uy)) return false;
    if (!focal->SetFocalPlane(distortion->FocalPlaneX(), distortion->FocalPlaneY())) return false;
    offset = focal->DetectorLineOffset() - focal->DetectorLine();
    return true;
  }

  double lineScanEndOffset(double offset) {
    return std::fabs(offset) < 1.0e-6 ? 0.0 : offset;
  }
}
