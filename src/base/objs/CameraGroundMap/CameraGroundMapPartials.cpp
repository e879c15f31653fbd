// Derivatives of the computed focal-plane position for the bundle adjustment.
#include "CameraGroundMap.h"

#include <cmath>

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "iException.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

namespace Orva {

  namespace {
    //! DQuotient on three-value arrays.
    double quotientPartial(double const look[3], double const dlook[3], int index) {
      return (look[2] * dlook[index] - look[index] * dlook[2]) / (look[2] * look[2]);
    }
  }

  /**
   * The instrument-frame look vector of the last GetXY(SurfacePoint), into
   * lookC; a derivative asked before any GetXY has no look vector to work on.
   */
  void CameraGroundMap::lookForPartials(char const *operation, double lookC[3]) const {
    if (p_lookJ.size() != 3) {
      throw iException::Message(iException::ProgrammerError,
                                std::string("CameraGroundMap::") + operation +
                                " needs a ground point set by GetXY first",
                                "CameraGroundMap", __LINE__);
    }
    p_camera->p_instrumentRotation->ReferenceVector(p_lookJ.data(), lookC);
  }

  //! dx and dy (mm) from the instrument-frame look vector and its derivative.
  void CameraGroundMap::focalPlanePartials(double const lookC[3], double const dlookC[3],
                                           double *dx, double *dy) {
    double scale = p_camera->DistortionMap()->ZDirection() * p_camera->FocalLength();
    *dx = quotientPartial(lookC, dlookC, 0) * scale;
    *dy = quotientPartial(lookC, dlookC, 1) * scale;
  }

  /**
   * Derivative with respect to coefficient coefIndex of the instrument
   * position polynomial of one axis. The look vector runs from the spacecraft
   * to the point, so it moves opposite to the spacecraft.
   */
  bool CameraGroundMap::GetdXYdPosition(const SpicePosition::PartialType varType,
                                        int coefIndex, double *dx, double *dy) {
    double lookC[3];
    lookForPartials("GetdXYdPosition", lookC);
    std::vector<double> d = p_camera->p_instrumentPosition->CoordinatePartial(varType, coefIndex);
    double negated[3] = {-d[0], -d[1], -d[2]};
    double dlookC[3];
    p_camera->p_instrumentRotation->ReferenceVector(negated, dlookC);
    focalPlanePartials(lookC, dlookC, dx, dy);
    return true;
  }

  //! Derivative with respect to coefficient coefIndex of one pointing angle.
  bool CameraGroundMap::GetdXYdOrientation(const SpiceRotation::PartialType varType,
                                           int coefIndex, double *dx, double *dy) {
    double lookC[3];
    lookForPartials("GetdXYdOrientation", lookC);
    double dlookC[3];
    p_camera->p_instrumentRotation->ToReferencePartial(p_lookJ.data(), varType, coefIndex,
                                                       dlookC);
    focalPlanePartials(lookC, dlookC, dx, dy);
    return true;
  }

  /**
   * Derivative along a body-fixed change of the ground point (km), such as a
   * PointPartial result; the spacecraft does not move with the point.
   */
  bool CameraGroundMap::GetdXYdPoint(std::vector<double> const &d_pB, double *dx, double *dy) {
    double lookC[3];
    lookForPartials("GetdXYdPoint", lookC);
    if (d_pB.size() != 3) {
      // A state or a vector of another length takes the rotations' general forms.
      std::vector<double> dlookJ = p_camera->p_bodyRotation->J2000Vector(d_pB);
      std::vector<double> dlookC = p_camera->p_instrumentRotation->ReferenceVector(dlookJ);
      focalPlanePartials(lookC, dlookC.data(), dx, dy);
      return true;
    }
    double dlookJ[3], dlookC[3];
    p_camera->p_bodyRotation->J2000Vector(d_pB.data(), dlookJ);
    p_camera->p_instrumentRotation->ReferenceVector(dlookJ, dlookC);
    focalPlanePartials(lookC, dlookC, dx, dy);
    return true;
  }

  /**
   * Derivative of the point's body-fixed x, y, z (km) with respect to its
   * latitude or longitude (per radian) or its radius (per km).
   */
  std::vector<double> CameraGroundMap::PointPartial(SurfacePoint const &spoint,
                                                    PartialType wrt) {
    double d[3][3];
    PointPartials(spoint.GetLatitude().GetAngle(Angle::Radians),
                  spoint.GetLongitude().GetAngle(Angle::Radians),
                  spoint.GetLocalRadius().GetKilometers(), d);
    int row = (wrt == WithRespectToLatitude || wrt == WithRespectToLongitude) ? wrt : 2;
    return std::vector<double>(d[row], d[row] + 3);
  }

  /**
   * The three PointPartial derivatives of the point at latitude lat and
   * longitude lon (radians) and radius r (km): partials[0] with respect to
   * latitude, [1] longitude, [2] radius.
   */
  void CameraGroundMap::PointPartials(double lat, double lon, double r, double partials[3][3]) {
    double sinLat = std::sin(lat), cosLat = std::cos(lat);
    double sinLon = std::sin(lon), cosLon = std::cos(lon);
    partials[0][0] = -r * sinLat * cosLon;
    partials[0][1] = -r * sinLon * sinLat;
    partials[0][2] = r * cosLat;
    partials[1][0] = -r * cosLat * sinLon;
    partials[1][1] = r * cosLat * cosLon;
    partials[1][2] = 0.0;
    partials[2][0] = cosLon * cosLat;
    partials[2][1] = sinLon * cosLat;
    partials[2][2] = sinLat;
  }

  //! The derivative of look[index] / look[2], given the derivative dlook of look.
  double CameraGroundMap::DQuotient(std::vector<double> &look, std::vector<double> &dlook,
                                    int index) {
    return quotientPartial(look.data(), dlook.data(), index);
  }
}
