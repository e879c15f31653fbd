#ifndef PushFrameCameraDetectorMap_h
#define PushFrameCameraDetectorMap_h

#include "CameraDetectorMap.h"

namespace Orva {

  /**
   * The detector map of a push-frame camera: the cube is a stack of
   * framelets, each a strip of detector lines exposed at its own time. A
   * parent position selects its framelet and moves the camera to the middle
   * of that framelet's exposure; a detector position is taken in the current
   * framelet. The mission plug-in sets the framelet geometry and timing.
   */
  class PushFrameCameraDetectorMap : public CameraDetectorMap {
    public:
      PushFrameCameraDetectorMap(Camera *parent, const double etStart,
                                 const double frameletInterval, int frameletHeight);
      virtual ~PushFrameCameraDetectorMap();

      virtual bool SetParent(const double sample, const double line);
      virtual bool SetDetector(const double sample, const double line);

      void SetFramelet(int framelet);

      void SetStartTime(const double etStart) { p_startTime = etStart; }
      void SetExposureDuration(double duration) { p_exposureDuration = duration; }
      void SetFrameletInterval(double interval) { p_frameletInterval = interval; }
      void SetFrameletHeight(int height) { p_frameletHeight = height; }
      void SetFrameletLineOffset(int offset) { p_frameletLineOffset = offset; }
      void SetFrameletNumberOffset(int offset) { p_frameletNumberOffset = offset; }
      void SetFrameletCount(int count) { p_frameletCount = count; }
      void SetReversedFrameletLines(bool reversed) { p_reversedFrameletLines = reversed; }
      void SetFrameletsInTimeOrder(bool inTimeOrder) { p_frameletsInTimeOrder = inTimeOrder; }

      double StartTime() const { return p_startTime; }
      double ExposureDuration() const { return p_exposureDuration; }
      double FrameletInterval() const { return p_frameletInterval; }
      int FrameletHeight() const { return p_frameletHeight; }
      int FrameletLineOffset() const { return p_frameletLineOffset; }
      int FrameletNumberOffset() const { return p_frameletNumberOffset; }
      int FrameletCount() const { return p_frameletCount; }
      bool ReversedFrameletLines() const { return p_reversedFrameletLines; }
      bool FrameletsInTimeOrder() const { return p_frameletsInTimeOrder; }

      //! The current framelet, counted from 1 in the cube.
      int Framelet() const { return p_framelet; }
      //! Sample of the last mapped position within its framelet.
      double FrameletSample() const { return p_frameletSample; }
      //! Line of the last mapped position within its framelet.
      double FrameletLine() const { return p_frameletLine; }

      int ParentFrameletHeight() const;
      int TotalFramelets() const;

    private:
      double p_startTime;             //!< ephemeris seconds of the first framelet's exposure start
      double p_exposureDuration;      //!< exposure of one framelet, s
      double p_frameletInterval;      //!< s from one framelet's start to the next
      int p_frameletHeight;           //!< detector lines of a framelet
      int p_frameletLineOffset;       //!< detector line of framelet line 0
      int p_frameletNumberOffset;     //!< subtracted from a cube framelet for timing
      int p_framelet;                 //!< current framelet, from 1
      int p_frameletCount;            //!< framelets of the observation (reverse timing)
      double p_frameletSample;        //!< sample of the last position in its framelet
      double p_frameletLine;          //!< line of the last position in its framelet
      bool p_reversedFrameletLines;   //!< framelet lines run backwards on the detector
      bool p_frameletsInTimeOrder;    //!< framelet 1 is exposed first
  };
}

#endif
