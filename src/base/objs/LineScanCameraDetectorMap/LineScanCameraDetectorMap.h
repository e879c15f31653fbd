#ifndef LineScanCameraDetectorMap_h
#define LineScanCameraDetectorMap_h

#include "CameraDetectorMap.h"

namespace Orva {

  /**
   * The detector map of a line-scan camera: an image line is a time. The
   * centre of parent line n is seen at etStart + (n - 0.5) * lineRate, and the
   * detector line is always the focal-plane map's detector line offset, the
   * line the sensor lies on. Setting a parent position moves the camera to
   * the line's time; setting a detector position reads the line back from
   * the camera's current time.
   */
  class LineScanCameraDetectorMap : public CameraDetectorMap {
    public:
      LineScanCameraDetectorMap(Camera *parent, const double etStart, const double lineRate);
      virtual ~LineScanCameraDetectorMap();

      virtual bool SetParent(const double sample, const double line);
      virtual bool SetDetector(const double sample, const double line);
      //! Seconds per parent line.
      virtual double LineRate() const { return p_lineRate; }

      //! The time (ephemeris seconds) of the top edge of the first parent line.
      void SetStartTime(const double etStart) { p_etStart = etStart; }
      //! Seconds per parent line.
      void SetLineRate(const double lineRate) { p_lineRate = lineRate; }

    private:
      double p_etStart;   //!< ephemeris time of parent line 0.5
      double p_lineRate;  //!< seconds per parent line
  };
}

#endif
