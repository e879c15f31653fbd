#include "CameraDetectorMap.h"

#include "Camera.h"

namespace Orva {

  /**
   * A map without summing that starts at detector sample and line 1; with a
   * camera, the camera takes it as its detector map.
   */
  CameraDetectorMap::CameraDetectorMap(Camera *parent)
      : p_camera(parent), p_parentSample(0.0), p_parentLine(0.0),
        p_detectorLine(0.0), p_detectorSample(0.0),
        p_detectorSampleSumming(1.0), p_detectorLineSumming(1.0),
        p_startingDetectorSample(1.0), p_startingDetectorLine(1.0),
        p_ss(0.0), p_sl(0.0) {
    Compute();
    if (parent != 0) parent->SetDetectorMap(this);
  }

  CameraDetectorMap::~CameraDetectorMap() {
  }

  //! The detector position of the centre of image pixel 1.
  void CameraDetectorMap::Compute() {
    p_ss = p_detectorSampleSumming * 0.5 + 0.5 + (p_startingDetectorSample - 1.0);
    p_sl = p_detectorLineSumming * 0.5 + 0.5 + (p_startingDetectorLine - 1.0);
  }

  //! Parent image position to detector position.
  bool CameraDetectorMap::SetParent(const double sample, const double line) {
    p_parentSample = sample;
    p_parentLine = line;
    p_detectorSample = (sample - 1.0) * p_detectorSampleSumming + p_ss;
    p_detectorLine = (line - 1.0) * p_detectorLineSumming + p_sl;
    return true;
  }

  //! Detector position to parent image position.
  bool CameraDetectorMap::SetDetector(const double sample, const double line) {
    p_detectorSample = sample;
    p_detectorLine = line;
    p_parentSample = (sample - p_ss) / p_detectorSampleSumming + 1.0;
    p_parentLine = (line - p_sl) / p_detectorLineSumming + 1.0;
    return true;
  }
}
