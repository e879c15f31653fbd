/*
 * Hands the label to Camera; RadarCamera adds no state of its own.
 */
#include "RadarCamera.h"

namespace Orva {

  RadarCamera::RadarCamera(Pvl &lab) : Camera(lab) {
  }
}
