#ifndef PushFrameCamera_h
#define PushFrameCamera_h

#include "Camera.h"

namespace Orva {

  /**
   * The camera family of push-frame instruments, whose cube is a stack of
   * framelets exposed one after another. Mission plug-ins derive from it and
   * build a PushFrameCameraDetectorMap and PushFrameCameraGroundMap.
   */
  class PushFrameCamera : public Camera {
    public:
      PushFrameCamera(Pvl &lab);

      virtual int GetCameraType() const { return 1; }

      //! Lines of the cube before any cropping or scaling.
      int ParentLines() const;
  };
}

#endif
