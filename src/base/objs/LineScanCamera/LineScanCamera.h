#ifndef LineScanCamera_h
#define LineScanCamera_h

#include "Camera.h"

namespace Orva {

  /**
   * A camera whose single sensor line sweeps over the target: every image
   * line has its own time. A model creates a LineScanCameraDetectorMap, a
   * focal-plane map whose detector line offset is the sensor line, a
   * distortion map, a LineScanCameraGroundMap and a LineScanCameraSkyMap.
   */
  class LineScanCamera : public Camera {
    public:
      LineScanCamera(Pvl &lab);

      //! Line scan.
      virtual int GetCameraType() const { return 2; }
  };
}

#endif
