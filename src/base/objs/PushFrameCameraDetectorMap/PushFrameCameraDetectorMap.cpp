#include "PushFrameCameraDetectorMap.h"

#include "Camera.h"
#include "iException.h"
#include "iString.h"
#include "iTime.h"
#include "PushFrameCamera.h"

namespace Orva {

  /**
   * A map whose framelets start at etStart, one every frameletInterval
   * seconds, each frameletHeight detector lines high; no exposure, no
   * offsets, framelets in time order with lines in detector order.
   */
  PushFrameCameraDetectorMap::PushFrameCameraDetectorMap(Camera *parent, const double etStart,
                                                         const double frameletInterval,
                                                         int frameletHeight)
      : CameraDetectorMap(parent), p_startTime(etStart), p_exposureDuration(0.0),
        p_frameletInterval(frameletInterval), p_frameletHeight(frameletHeight),
        p_frameletLineOffset(0), p_frameletNumberOffset(0), p_framelet(1), p_frameletCount(0),
        p_frameletSample(0.0), p_frameletLine(0.0), p_reversedFrameletLines(false),
        p_frameletsInTimeOrder(true) {
  }

  PushFrameCameraDetectorMap::~PushFrameCameraDetectorMap() {
  }

  /**
   * The framelet height in parent lines; a framelet lower than the line
   * summing has none, which no framelet geometry may give.
   */
  int PushFrameCameraDetectorMap::ParentFrameletHeight() const {
    int h = static_cast<int>(p_frameletHeight / LineScaleFactor());
    if (h <= 0) {
      throw iException::Message(iException::ProgrammerError,
                                "The framelet height [" + iString(p_frameletHeight) +
                                "] is below the line summing [" + iString(LineScaleFactor()) +
                                "]", "PushFrameCameraDetectorMap.cpp", __LINE__);
    }
    return h;
  }

  /**
   * Framelets of the cube: its parent lines over the framelet height in
   * parent lines (unrounded); a framelet lower than the line summing has no
   * count, as it has no height.
   */
  int PushFrameCameraDetectorMap::TotalFramelets() const {
    ParentFrameletHeight();
    PushFrameCamera *camera = dynamic_cast<PushFrameCamera *>(p_camera);
    double parentLines = camera ? camera->ParentLines() : p_camera->Lines();
    return static_cast<int>(parentLines / (p_frameletHeight / LineScaleFactor()));
  }

  //! Makes the framelet current and moves the camera to the middle of its exposure.
  void PushFrameCameraDetectorMap::SetFramelet(int framelet) {
    p_framelet = framelet;
    int k = framelet - p_frameletNumberOffset;
    double start = p_frameletsInTimeOrder ?
                   p_startTime + (k - 1) * p_frameletInterval :
                   p_startTime + (p_frameletCount - k) * p_frameletInterval;
    p_camera->SetTime(iTime(start + 0.5 * p_exposureDuration));
  }

  //! A parent position: its framelet becomes current and gives the detector line; true.
  bool PushFrameCameraDetectorMap::SetParent(const double sample, const double line) {
    int h = ParentFrameletHeight();
    int f = static_cast<int>((line - 0.5) / h);
    SetFramelet(f + 1);

    double localLine = line - f * h;
    p_frameletSample = sample;
    p_frameletLine = localLine;
    CameraDetectorMap::SetParent(sample, localLine);
    p_detectorLine = p_reversedFrameletLines ?
                     p_frameletLineOffset + p_frameletHeight - p_detectorLine :
                     p_detectorLine + p_frameletLineOffset;
    p_parentSample = sample;
    p_parentLine = line;
    return true;
  }

  /**
   * A detector position in the current framelet to the parent position;
   * true when it lies inside the framelet (the parent position is set
   * either way).
   */
  bool PushFrameCameraDetectorMap::SetDetector(const double sample, const double line) {
    double d = p_reversedFrameletLines ? (p_frameletLineOffset + p_frameletHeight) - line :
                                         line - p_frameletLineOffset;
    if (!CameraDetectorMap::SetDetector(sample, d)) return false;
    p_frameletSample = sample;
    p_frameletLine = d;
    p_parentLine += ParentFrameletHeight() * (p_framelet - 1);
    p_detectorSample = sample;
    p_detectorLine = line;
    return p_frameletLine >= 0.5 && p_frameletLine <= p_frameletHeight + 0.5;
  }
}
