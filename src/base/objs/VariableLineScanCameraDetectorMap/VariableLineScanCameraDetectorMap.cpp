#include "VariableLineScanCameraDetectorMap.h"

#include "Camera.h"
#include "CameraFocalPlaneMap.h"
#include "iException.h"
#include "iTime.h"

namespace Orva {

  namespace {
    //! The first period, which gives the start time and rate; there must be one.
    LineRateChange const &firstPeriod(std::vector<LineRateChange> const &lineRates) {
      if (lineRates.empty()) {
        throw iException::Message(iException::ProgrammerError,
                                  "A variable line-scan detector map needs at least one "
                                  "line rate period", "VariableLineScanCameraDetectorMap.cpp",
                                  __LINE__);
      }
      return lineRates.front();
    }
  }

  VariableLineScanCameraDetectorMap::VariableLineScanCameraDetectorMap(
      Camera *parent, std::vector<LineRateChange> &lineRates)
      : LineScanCameraDetectorMap(parent, firstPeriod(lineRates).firstTime,
                                  firstPeriod(lineRates).secondsPerLine),
        p_rateChanges(&lineRates) {
  }

  VariableLineScanCameraDetectorMap::~VariableLineScanCameraDetectorMap() {
  }

  /**
   * A parent position: the detector line is the sensor line, and the camera
   * moves to the line's time in the last period starting at or before it
   * (a period owns its first line from half a line before); false before the
   * first period.
   */
  bool VariableLineScanCameraDetectorMap::SetParent(const double sample, const double line) {
    if (!CameraDetectorMap::SetParent(sample, line)) return false;
    p_detectorLine = p_camera->FocalPlaneMap()->DetectorLineOffset();

    std::vector<LineRateChange> const &periods = *p_rateChanges;
    for (auto period = periods.rbegin(); period != periods.rend(); ++period) {
      if (period->firstLine - 0.5 <= line) {
        SetLineRate(period->secondsPerLine);
        p_camera->SetTime(iTime(period->firstTime +
                                (line - period->firstLine) * period->secondsPerLine));
        return true;
      }
    }
    return false;
  }

  /**
   * A detector position: the parent line from the camera's current time in
   * the last period starting at most half a second after it; false before
   * the first period.
   */
  bool VariableLineScanCameraDetectorMap::SetDetector(const double sample, const double line) {
    if (!CameraDetectorMap::SetDetector(sample, line)) return false;
    double et = p_camera->Time().Et();

    std::vector<LineRateChange> const &periods = *p_rateChanges;
    for (auto period = periods.rbegin(); period != periods.rend(); ++period) {
      if (period->firstTime - 0.5 <= et) {
        p_parentLine = (et - period->firstTime) / period->secondsPerLine + period->firstLine;
        SetLineRate(period->secondsPerLine);
        return true;
      }
    }
    return false;
  }
}
