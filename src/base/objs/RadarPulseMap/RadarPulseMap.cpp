#include "RadarPulseMap.h"

#include "Camera.h"
#include "iTime.h"

namespace Orva {

  RadarPulseMap::RadarPulseMap(Camera *parent, const double etStart, const double lineRate)
      : CameraDetectorMap(parent), p_etStart(etStart), p_lineRate(lineRate) {
  }

  RadarPulseMap::~RadarPulseMap() {
  }

  //! A parent position: the camera moves to the line's time; the detector line is 0.
  bool RadarPulseMap::SetParent(const double sample, const double line) {
    CameraDetectorMap::SetParent(sample, line);
    p_detectorLine = 0.0;
    p_camera->SetTime(iTime(p_etStart + (line - 1.0) * p_lineRate));
    return true;
  }

  //! A detector position: the parent line comes from the camera's current time.
  bool RadarPulseMap::SetDetector(const double sample, const double line) {
    CameraDetectorMap::SetDetector(sample, line);
    p_parentLine = (p_camera->Time().Et() - p_etStart) / p_lineRate + 1.0;
    return true;
  }
}
