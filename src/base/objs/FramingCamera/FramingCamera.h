#ifndef FramingCamera_h
#define FramingCamera_h

#include <utility>

#include "Camera.h"
#include "iTime.h"

namespace Orva {

  /**
   * A camera that exposes the whole image at once: one time serves every
   * pixel, and the concrete model sets it from its shutter times.
   */
  class FramingCamera : public Camera {
    public:
      FramingCamera(Pvl &lab);

      //! Framing.
      virtual int GetCameraType() const { return 0; }

      /**
       * The shutter open and close times of an exposure. Every framing model
       * supplies its own; the base gives the exposure start and its end.
       */
      virtual std::pair<iTime, iTime> ShutterOpenCloseTimes(double time,
                                                            double exposureDuration) = 0;
  };
}

#endif
