#include "CameraGroundMap.h"

#include <cmath>

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifToolkit.h"
#include "NaifVectorMath.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

namespace Orva {

  //! A ground map registered with the camera.
  CameraGroundMap::CameraGroundMap(Camera *parent)
      : p_camera(parent), p_focalPlaneX(0.0), p_focalPlaneY(0.0) {
    parent->SetGroundMap(this);
  }

  CameraGroundMap::~CameraGroundMap() {
  }

  /**
   * Looks through an undistorted focal-plane point; true when the ray meets
   * the target. The map's own focal-plane position is not changed. A
   * pending toolkit error is raised by the sensor before it looks.
   */
  bool CameraGroundMap::SetFocalPlane(const double ux, const double uy, const double uz) {
    double lookC[3] = {ux, uy, uz};
    double unitLookC[3];
    NaifVectorMath::unorm(lookC, unitLookC);
    return p_camera->SetLookDirection(unitLookC);
  }

  //! Moves the sensor to a point of the shape model's radius; false when not seen.
  bool CameraGroundMap::SetGround(const Latitude &lat, const Longitude &lon) {
    Distance radius(p_camera->LocalRadius(lat, lon));
    if (!radius.Valid()) return false;
    return SetGround(SurfacePoint(lat, lon, radius));
  }

  //! Moves the sensor to a ground point and projects it; false when not visible.
  bool CameraGroundMap::SetGround(const SurfacePoint &surfacePoint) {
    if (!p_camera->Sensor::SetGround(surfacePoint, true)) return false;
    LookCtoFocalPlaneXY();
    return true;
  }

  /**
   * The focal-plane position of the sensor's current look direction: its
   * crossing of the focal plane at z = z direction x focal length, as
   * SetFocalPlane's look vectors and GetXY have it.
   */
  void CameraGroundMap::LookCtoFocalPlaneXY() {
    double lookC[3];
    p_camera->LookDirection(lookC);
    double scale = p_camera->DistortionMap()->UndistortedFocalPlaneZ() / lookC[2];
    p_focalPlaneX = scale * lookC[0];
    p_focalPlaneY = scale * lookC[1];
  }

  /**
   * Projects a ground point onto the undistorted focal plane at the current
   * time without moving the sensor. False, leaving the outputs alone, for a
   * sky target or a point on the far side of the body.
   */
  bool CameraGroundMap::GetXY(const SurfacePoint &point, double *cudx, double *cudy) {
    double pB[3] = {point.GetX().GetKilometers(), point.GetY().GetKilometers(),
                    point.GetZ().GetKilometers()};

    if (p_camera->p_isSky) return false;

    SpiceRotation *bodyRotation = p_camera->p_bodyRotation.get();
    std::vector<double> const &position = p_camera->p_instrumentPosition->Coordinate();
    double pS[3];
    if (position.size() == 3) {
      bodyRotation->ReferenceVector(position.data(), pS);
    }
    else {
      std::vector<double> s = bodyRotation->ReferenceVector(position);
      for (int i = 0; i < 3; i++) pS[i] = s[i];
    }
    double lookB[3];
    for (int i = 0; i < 3; i++) lookB[i] = pB[i] - pS[i];

    // Back side: the angle between the surface normal and the way to the spacecraft.
    double unitPB[3], unitToSc[3], toSc[3] = {-lookB[0], -lookB[1], -lookB[2]};
    vhat_c(pB, unitPB);
    vhat_c(toSc, unitToSc);
    double c = vdot_c(unitPB, unitToSc);
    if (c < -1.0) return false;
    // Above 1e-9 the angle is below 90 degrees by far more than its rounding.
    if (c < 1.0e-9 && c <= 1.0 && std::fabs(std::acos(c) * 180.0 / M_PI) > 90.0) return false;

    p_lookJ.resize(3);
    bodyRotation->J2000Vector(lookB, p_lookJ.data());
    double lookC[3];
    p_camera->p_instrumentRotation->ReferenceVector(p_lookJ.data(), lookC);

    double scale = p_camera->DistortionMap()->ZDirection() * p_camera->FocalLength();
    *cudx = scale * lookC[0] / lookC[2];
    *cudy = scale * lookC[1] / lookC[2];
    return true;
  }

  //! GetXY of a latitude and positive-east longitude (degrees) and a radius (m).
  bool CameraGroundMap::GetXY(const double lat, const double lon, const double radius,
                              double *cudx, double *cudy) {
    SurfacePoint point(Latitude(lat, Angle::Degrees), Longitude(lon, Angle::Degrees),
                       Distance(radius, Distance::Meters));
    return GetXY(point, cudx, cudy);
  }
}
