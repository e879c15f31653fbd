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

  /**
   * The instrument-frame look vector of the last GetXY(SurfacePoint); a
   * derivative asked before any GetXY has no look vector to work on.
   */
  std::vector<double> CameraGroundMap::lookForPartials(char const *operation) const {
    if (p_lookJ.size() != 3) {
      throw iException::Message(iException::ProgrammerError,
                                std::string("CameraGroundMap::") + operation +
                                " needs a ground point set by GetXY first",
                                "CameraGroundMap", __LINE__);
    }
    return p_camera->p_instrumentRotation->ReferenceVector(p_lookJ);
  }

  //! dx and dy (mm) from the instrument-frame look vector and its derivative.
  void CameraGroundMap::focalPlanePartials(std::vector<double> &lookC,
                                           std::vector<double> &dlookC,
                                           double *dx, double *dy) {
    double scale = p_camera->DistortionMap()->ZDirection() * p_camera->FocalLength();
    *dx = DQuotient(lookC, dlookC, 0) * scale;
    *dy = DQuotient(lookC, dlookC, 1) * scale;
  }

  /**
   * Derivative with respect to coefficient coefIndex of the instrument
   * position polynomial of one axis. The look vector runs from the spacecraft
   * to the point, so it moves opposite to the spacecraft.
   */
  bool CameraGroundMap::GetdXYdPosition(const SpicePosition::PartialType varType,
                                        int coefIndex, double *dx, double *dy) {
    std::vector<double> lookC = lookForPartials("GetdXYdPosition");
    std::vector<double> d = p_camera->p_instrumentPosition->CoordinatePartial(varType, coefIndex);
    for (double &v : d) v = -v;
    std::vector<double> dlookC = p_camera->p_instrumentRotation->ReferenceVector(d);
    focalPlanePartials(lookC, dlookC, dx, dy);
    return true;
  }

  //! Derivative with respect to coefficient coefIndex of one pointing angle.
  bool CameraGroundMap::GetdXYdOrientation(const SpiceRotation::PartialType varType,
                                           int coefIndex, double *dx, double *dy) {
    std::vector<double> lookC = lookForPartials("GetdXYdOrientation");
    std::vector<double> lookJ = p_lookJ;
    std::vector<double> dlookC =
        p_camera->p_instrumentRotation->ToReferencePartial(lookJ, varType, coefIndex);
    focalPlanePartials(lookC, dlookC, dx, dy);
    return true;
  }

  /**
   * Derivative along a body-fixed change of the ground point (km), such as a
   * PointPartial result; the spacecraft does not move with the point.
   */
  bool CameraGroundMap::GetdXYdPoint(std::vector<double> d_pB, double *dx, double *dy) {
    std::vector<double> lookC = lookForPartials("GetdXYdPoint");
    std::vector<double> dlookJ = p_camera->p_bodyRotation->J2000Vector(d_pB);
    std::vector<double> dlookC = p_camera->p_instrumentRotation->ReferenceVector(dlookJ);
    focalPlanePartials(lookC, dlookC, dx, dy);
    return true;
  }

  /**
   * Derivative of the point's body-fixed x, y, z (km) with respect to its
   * latitude or longitude (per radian) or its radius (per km).
   */
  std::vector<double> CameraGroundMap::PointPartial(SurfacePoint spoint, PartialType wrt) {
    double lat = spoint.GetLatitude().GetAngle(Angle::Radians);
    double lon = spoint.GetLongitude().GetAngle(Angle::Radians);
    double r = spoint.GetLocalRadius().GetKilometers();
    std::vector<double> v(3);
    switch (wrt) {
      case WithRespectToLatitude:
        v[0] = -r * std::sin(lat) * std::cos(lon);
        v[1] = -r * std::sin(lon) * std::sin(lat);
        v[2] = r * std::cos(lat);
        break;
      case WithRespectToLongitude:
        v[0] = -r * std::cos(lat) * std::sin(lon);
        v[1] = r * std::cos(lat) * std::cos(lon);
        v[2] = 0.0;
        break;
      default:
        v[0] = std::cos(lon) * std::cos(lat);
        v[1] = std::sin(lon) * std::cos(lat);
        v[2] = std::sin(lat);
        break;
    }
    return v;
  }

  //! The derivative of look[index] / look[2], given the derivative dlook of look.
  double CameraGroundMap::DQuotient(std::vector<double> &look, std::vector<double> &dlook,
                                    int index) {
    return (look[2] * dlook[index] - look[index] * dlook[2]) / (look[2] * look[2]);
  }
}
