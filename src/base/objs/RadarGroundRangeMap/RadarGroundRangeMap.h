#ifndef RadarGroundRangeMap_h
#define RadarGroundRangeMap_h

#include "CameraFocalPlaneMap.h"
#include "Radar.h"

namespace Orva {

  /**
   * The focal-plane map of a radar camera: a detector sample is a ground
   * range, through the transform that setTransform writes into the kernel
   * pool before the map is made.
   */
  class RadarGroundRangeMap : public CameraFocalPlaneMap {
    public:
      RadarGroundRangeMap(Camera *parent, const int naifIkCode);

      static void setTransform(int naifIkCode, double groundRangeResolution, int samples,
                               Radar::LookDirection ldir);
  };
}

#endif
