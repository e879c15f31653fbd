#ifndef PushFrameCameraGroundMap_h
#define PushFrameCameraGroundMap_h

#include "CameraGroundMap.h"

namespace Orva {
  class PushFrameCameraDetectorMap;

  /**
   * The ground map of a push-frame camera: before the usual ground to focal
   * plane step it searches the framelet that saw the point, first by the
   * spacecraft's distance to it, then by how near the point's image lies to
   * the framelet's middle line, keeping the framelets of one parity.
   */
  class PushFrameCameraGroundMap : public CameraGroundMap {
    public:
      PushFrameCameraGroundMap(Camera *parent, bool evenFramelets);
      virtual ~PushFrameCameraGroundMap();

      virtual bool SetGround(const Latitude &lat, const Longitude &lon);
      virtual bool SetGround(const SurfacePoint &surfacePoint);

      double FindSpacecraftDistance(int framelet, const SurfacePoint &surfacePoint);
      double FindDistance(int framelet, const SurfacePoint &surfacePoint);

      void SetEvenFrameletParity(bool even) { p_evenFrameletParity = even; }
      bool EvenFrameletParity() const { return p_evenFrameletParity; }

    private:
      PushFrameCameraDetectorMap *detectorMap() const;

      bool p_evenFrameletParity;  //!< the framelets SetGround may choose are even (in time order)
  };
}

#endif
