#include "LineScanCameraDetectorMap.h"

#include "Camera.h"
#include "CameraFocalPlaneMap.h"
#include "iTime.h"

namespace Orva {

  LineScanCameraDetectorMap::LineScanCameraDetectorMap(Camera *parent, const double etStart,
                                                       const double lineRate)
      : CameraDetectorMap(parent), p_etStart(etStart), p_lineRate(lineRate) {
  }

  LineScanCameraDetectorMap::~LineScanCameraDetectorMap() {
  }

  //! A parent position: the detector line is the sensor line, the camera moves to the line's time.
  bool LineScanCameraDetectorMap::SetParent(const double sample, const double line) {
    if (!CameraDetectorMap::SetParent(sample, line)) return false;
    p_detectorLine = p_camera->FocalPlaneMap()->DetectorLineOffset();
    double etLine = (line - 0.5) * p_lineRate + p_etStart;
    p_camera->SetTime(iTime(etLine));
    return true;
  }

  //! A detector position: the parent line comes from the camera's current time.
  bool LineScanCameraDetectorMap::SetDetector(const double sample, const double line) {
    if (!CameraDetectorMap::SetDetector(sample, line)) return false;
    double etDiff = p_camera->Time().Et() - p_etStart;
    p_parentLine = etDiff / p_lineRate + 0.5;
    return true;
  }
}
