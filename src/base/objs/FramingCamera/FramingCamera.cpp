#include "FramingCamera.h"

namespace Orva {

  FramingCamera::FramingCamera(Pvl &lab) : Camera(lab) {
  }

  //! Open at time, close exposureDuration seconds later (ephemeris seconds).
  std::pair<iTime, iTime> FramingCamera::ShutterOpenCloseTimes(double time,
                                                               double exposureDuration) {
    std::pair<iTime, iTime> shuttertimes;
    shuttertimes.first = time;
    shuttertimes.second = time + exposureDuration;
    return shuttertimes;
  }
}
