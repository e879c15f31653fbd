#include "LineScanLineOffset.h"

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"

namespace Orva {
  bool lineScanLineOffset(Camera &camera, const double lookC[3], double &ux, double &uy,
                          double &offset) {
    ux = camera.FocalLength() * lookC[0] / lookC[2];
    uy = camera.FocalLength() * lookC[1] / lookC[2];
    CameraDistortionMap *distortion = camera.DistortionMap();
    CameraFocalPlaneMap *focal = camera.FocalPlaneMap();
    if (!distortion->SetUndistortedFocalPlane(ux, uy)) return false;
    if (!focal->SetFocalPlane(distortion->FocalPlaneX(), distortion->FocalPlaneY())) return false;
    offset = focal->DetectorLineOffset() - focal->DetectorLine();
    return true;
  }
}
