#include "CameraSkyMap.h"

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"

namespace Orva {

  //! A sky map registered with the camera.
  CameraSkyMap::CameraSkyMap(Camera *parent)
      : p_camera(parent), p_focalPlaneX(0.0), p_focalPlaneY(0.0) {
    parent->SetSkyMap(this);
  }

  CameraSkyMap::~CameraSkyMap() {
  }

  //! Looks through an undistorted focal-plane point.
  bool CameraSkyMap::SetFocalPlane(const double ux, const double uy, const double uz) {
    NaifStatus::CheckErrors();
    double lookC[3] = {ux, uy, uz};
    double unitLookC[3];
    vhat_c(lookC, unitLookC);
    p_camera->SetLookDirection(unitLookC);
    NaifStatus::CheckErrors();
    return true;
  }

  //! The sign of the focal plane's z axis (+1 without a distortion map).
  double CameraSkyMap::zDirection() const {
    CameraDistortionMap *distortion = p_camera->DistortionMap();
    return distortion ? distortion->ZDirection() : 1.0;
  }

  /**
   * The instrument-frame look vector points out of the camera: its boresight
   * component has the sign of the focal plane's z axis. A direction behind
   * the camera would otherwise project through the lens onto the focal plane.
   */
  bool CameraSkyMap::inFront(const double lookC[3]) const {
    return lookC[2] * zDirection() > 0.0;
  }

  /**
   * The focal-plane position of a direction on the sky; false behind the
   * camera. The focal plane lies at z = z direction x focal length, as
   * SetFocalPlane's look vectors do.
   */
  bool CameraSkyMap::SetSky(const double ra, const double dec) {
    p_camera->Sensor::SetRightAscensionDeclination(ra, dec);
    double lookC[3];
    p_camera->LookDirection(lookC);
    if (!inFront(lookC)) return false;
    double focalPlaneZ = zDirection() * p_camera->FocalLength();
    p_focalPlaneX = focalPlaneZ * lookC[0] / lookC[2];
    p_focalPlaneY = focalPlaneZ * lookC[1] / lookC[2];
    return true;
  }
}
