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

  /**
   * The instrument-frame look vector points out of the camera: its boresight
   * component has the sign of the focal plane's z axis. A direction behind
   * the camera would otherwise project through the lens onto the focal plane.
   */
  bool CameraSkyMap::inFront(const double lookC[3]) const {
    CameraDistortionMap *distortion = p_camera->DistortionMap();
    double z = distortion ? distortion->ZDirection() : 1.0;
    return lookC[2] * z > 0.0;
  }

  //! The focal-plane position of a direction on the sky; false behind the camera.
  bool CameraSkyMap::SetSky(const double ra, const double dec) {
    p_camera->Sensor::SetRightAscensionDeclination(ra, dec);
    double lookC[3];
    p_camera->LookDirection(lookC);
    if (!inFront(lookC)) return false;
    p_focalPlaneX = p_camera->FocalLength() * lookC[0] / lookC[2];
    p_focalPlaneY = p_camera->FocalLength() * lookC[1] / lookC[2];
    return true;
  }
}
