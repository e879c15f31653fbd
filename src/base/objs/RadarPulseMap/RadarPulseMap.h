#ifndef RadarPulseMap_h
#define RadarPulseMap_h

#include "CameraDetectorMap.h"

namespace Orva {

  /**
   * The detector map of a radar camera: an image line is a time, line 1 at
   * etStart and lineRate seconds per line; the detector line is always 0.
   */
  class RadarPulseMap : public CameraDetectorMap {
    public:
      RadarPulseMap(Camera *parent, const double etStart, const double lineRate);
      virtual ~RadarPulseMap();

      virtual bool SetParent(const double sample, const double line);
      virtual bool SetDetector(const double sample, const double line);
      virtual double LineRate() const { return p_lineRate; }

      void SetStartTime(const double etStart) { p_etStart = etStart; }
      void SetLineRate(const double lineRate) { p_lineRate = lineRate; }

    private:
      double p_etStart;   //!< ephemeris seconds of image line 1
      double p_lineRate;  //!< seconds per line
  };
}

#endif
