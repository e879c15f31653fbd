/*
 * Turns measured pixels into a ground position, and that position back into residuals, through the
 * cameras of the measures. ComputeApriori intersects each look with the ground and averages the
 * hits; the two residual methods project the adjusted position into each camera and store measured
 * minus computed. Cameras and their maps hold state: a setter such as SetImage or SetFocalPlane
 * moves them, and the getters after it read the new state, so the order of calls within each loop
 * matters.
 */
#include "ControlPoint.h"

#include <cmath>

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"
#include "CameraGroundMap.h"
#include "ControlMeasure.h"
#include "Displacement.h"
#include "Distance.h"
#include "iException.h"
#include "Latitude.h"
#include "Longitude.h"

namespace Orva {
  namespace {
    // Compared with GetCameraType() to pick the branch in the residual methods, so the values must
    // agree with what the camera classes return.
    enum { RadarCamera = 3, FramingCameraType = 0 };

    // The caller passes its own __LINE__, so that the message names the failed check instead of
    // this helper.
    iException &error(iException::errType type, std::string const &message, int line) {
      return iException::Message(type, message, "ControlPoint.cpp", line);
    }

    //! The measure's camera; a missing camera is a programming fault of the caller.
    Camera *cameraOf(ControlMeasure *measure, int line) {
      Camera *camera = measure->Camera();
      if (camera == nullptr) {
        throw error(iException::ProgrammerError,
                    "The Camera must be set prior to calculating apriori", line);
      }
      return camera;
    }
  }

  /**
   * Sets the a-priori ground position from the ground intersections of the
   * measures (unless the point's type or constraints keep its own) and
   * records each measure's undistorted focal-plane position.
   */
  ControlPoint::EditResult ControlPoint::ComputeApriori() {
    PointModified();

    // Stands ahead of the loop, so a fixed point without a position is reported as such even if
    // its measures also lack cameras.
    if (type == Fixed && !aprioriSurfacePoint.Valid()) {
      throw error(iException::UserError, "ControlPoint [" + id + "] is a fixed point " +
                  "and requires an apriori x/y/z", __LINE__);
    }

    // Sums are in kilometers. sumSquares collects squared distances from the body's center, from
    // which the mean radius is formed below.
    double sumX = 0.0, sumY = 0.0, sumZ = 0.0, sumSquares = 0.0;
    int goodMeasures = 0;

    for (int i = 0; i < cubeSerials.size(); i++) {
      ControlMeasure *measure = measures.value(cubeSerials.at(i));
      // Skipped before the camera is fetched, so an ignored measure may do without one.
      if (measure->IsIgnored()) continue;

      Camera *camera = cameraOf(measure, __LINE__);
      if (camera->SetImage(measure->GetSample(), measure->GetLine())) {
        goodMeasures++;
        double xyz[3];
        camera->Coordinate(xyz);
        sumX += xyz[0];
        sumY += xyz[1];
        sumZ += xyz[2];
        sumSquares += xyz[0] * xyz[0] + xyz[1] * xyz[1] + xyz[2] * xyz[2];
        // Reads what SetImage has just left in the distortion map. For cameras other than radar,
        // the residual methods use these values as the measured position.
        measure->SetFocalPlaneMeasured(camera->DistortionMap()->UndistortedFocalPlaneX(),
                                       camera->DistortionMap()->UndistortedFocalPlaneY());
      }
      else if (type != Fixed) {
        // A fixed point tolerates a look that misses, as its position does not come from the
        // measures. Any other point stops here, even if its constraints would have kept its
        // position.
        throw error(iException::UserError,
                    "Cannot compute lat/lon/radius (x/y/z) for ControlPoint [" + id +
                    "], measure [" + measure->GetCubeSerialNumber() + "]", __LINE__);
      }
    }

    // Placed after the loop so that the focal-plane positions are recorded for these points too.
    // Beyond this test, the longitude is the one coordinate that can still be constrained.
    if (type == Fixed || NumberOfConstrainedCoordinates() == 3 ||
        IsLatitudeConstrained() || IsRadiusConstrained()) {
      adjustedSurfacePoint = aprioriSurfacePoint;
      return Success;
    }

    // A miss has already thrown for these points, so this means that no measure was used at all.
    // It also keeps the divisions below from dividing by zero.
    if (goodMeasures == 0) {
      throw error(iException::UserError, "ControlPoint [" + id +
                  "] has no measures which project to lat/lon/radius (x/y/z)", __LINE__);
    }

    if (IsConstrained()) {
      // Only the longitude is constrained: keep X and Y, take the mean height.
      aprioriSurfacePoint.SetRectangular(
          aprioriSurfacePoint.GetX(), aprioriSurfacePoint.GetY(),
          Displacement(sumZ / goodMeasures, Displacement::Kilometers));
    }
    else {
      // The plain mean of points on a curved surface lies below it, hence the rescaling. For hits
      // (3,0,0) and (0,4,0) the mean is (1.5,2,0) with squared length 6.25, the mean square is
      // 12.5, and the scale is the root of 2, giving about (2.12,2.83,0).
      double meanX = sumX / goodMeasures;
      double meanY = sumY / goodMeasures;
      double meanZ = sumZ / goodMeasures;
      // Direction of the mean vector, length of the root-mean-square distance.
      double scale = std::sqrt((sumSquares / goodMeasures) /
                               (meanX * meanX + meanY * meanY + meanZ * meanZ));
      aprioriSurfacePoint.SetRectangular(
          Displacement(scale * meanX, Displacement::Kilometers),
          Displacement(scale * meanY, Displacement::Kilometers),
          Displacement(scale * meanZ, Displacement::Kilometers));
    }

    adjustedSurfacePoint = aprioriSurfacePoint;
    // The setters respect the edit lock, so a locked point keeps its sources although its
    // positions were assigned directly above.
    SetAprioriSurfacePointSource(SurfacePointSource::AverageOfMeasures);
    SetAprioriRadiusSource(RadiusSource::AverageOfMeasures);
    return Success;
  }

  //! Residuals in detector pixels of the adjusted position against each measure.
  ControlPoint::EditResult ControlPoint::ComputeResiduals() {
    // Tested before PointModified, so an ignored point keeps its time stamp.
    if (IsIgnored()) return Failure;
    PointModified();

    // A throw for one measure leaves the residuals already set on earlier serial numbers in place
    // and the later ones untouched.
    for (ControlMeasureTable::const_iterator it = measures.constBegin();
         it != measures.constEnd(); ++it) {
      ControlMeasure *measure = it.value();
      if (measure->IsIgnored()) continue;

      Camera *camera = cameraOf(measure, __LINE__);
      camera->SetImage(measure->GetSample(), measure->GetLine());
      CameraFocalPlaneMap *focalPlaneMap = camera->FocalPlaneMap();
      // The measure's name in a message, made only when one is raised.
      auto which = [this, measure] {
        return iString("ControlPoint [" + id + "], ControlMeasure [" +
                       measure->GetCubeSerialNumber() + "]");
      };

      double computedSample, computedLine, measuredSample, measuredLine;
      // Radar residuals are formed in image pixels and leave the computed focal-plane position
      // unset; the other branch works in detector pixels.
      if (camera->GetCameraType() == RadarCamera) {
        double latitude = adjustedSurfacePoint.GetLatitude().GetAngle(Angle::Degrees);
        double longitude = adjustedSurfacePoint.GetLongitude().GetAngle(Angle::Degrees);
        double radius = adjustedSurfacePoint.GetLocalRadius().GetMeters();
        if (!camera->SetUniversalGround(latitude, longitude, radius)) {
          throw error(iException::UserError, which() + " does not map into image", __LINE__);
        }
        computedSample = camera->Sample();
        computedLine = camera->Line();
        measuredSample = measure->GetSample();
        measuredLine = measure->GetLine();
      }
      else {
        double x, y;
        camera->GroundMap()->GetXY(adjustedSurfacePoint, &x, &y);
        measure->SetFocalPlaneComputed(x, y);
        if (!focalPlaneMap->SetFocalPlane(x, y)) {
          throw error(iException::ProgrammerError, "Sanity check #1 for " + which(), __LINE__);
        }
        // The same map converts both positions, so the computed values must be copied out before
        // the next SetFocalPlane overwrites them.
        computedSample = focalPlaneMap->DetectorSample();
        computedLine = focalPlaneMap->DetectorLine();
        if (!focalPlaneMap->SetFocalPlane(measure->GetFocalPlaneMeasuredX(),
                                          measure->GetFocalPlaneMeasuredY())) {
          throw error(iException::ProgrammerError, "Sanity check #2 for " + which(), __LINE__);
        }
        measuredSample = focalPlaneMap->DetectorSample();
        measuredLine = focalPlaneMap->DetectorLine();
      }
      // Measured minus computed: a measured sample of 12.5 against a computed 12.0 gives +0.5.
      measure->SetResidual(measuredSample - computedSample, measuredLine - computedLine);
    }
    return Success;
  }

  //! Residuals in focal-plane millimeters of the adjusted position against each measure.
  ControlPoint::EditResult ControlPoint::ComputeResiduals_Millimeters() {
    if (IsIgnored()) return Failure;
    PointModified();

    for (ControlMeasureTable::const_iterator it = measures.constBegin();
         it != measures.constEnd(); ++it) {
      ControlMeasure *measure = it.value();
      if (measure->IsIgnored()) continue;

      Camera *camera = cameraOf(measure, __LINE__);
      CameraGroundMap *groundMap = camera->GroundMap();
      double x, y;
      if (camera->GetCameraType() == RadarCamera) {
        groundMap->SetGround(adjustedSurfacePoint);
        x = groundMap->FocalPlaneX();
        y = groundMap->FocalPlaneY();
      }
      else {
        // Non-framing cameras take their time from the line being measured.
        if (camera->GetCameraType() != FramingCameraType) {
          camera->SetImage(measure->GetSample(), measure->GetLine());
        }
        groundMap->GetXY(adjustedSurfacePoint, &x, &y);
      }
      measure->SetFocalPlaneComputed(x, y);
      // Both terms are already focal-plane millimeters, so no detector mapping is needed. The
      // measured one comes from an earlier ComputeApriori.
      measure->SetResidual(measure->GetFocalPlaneMeasuredX() - x,
                           measure->GetFocalPlaneMeasuredY() - y);
    }
    return Success;
  }
}
