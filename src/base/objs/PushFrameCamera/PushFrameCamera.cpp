/*
 * Hands the label to Camera and takes the parent line count from the alpha cube.
 */
#include "PushFrameCamera.h"

#include "AlphaCube.h"

namespace Orva {

  PushFrameCamera::PushFrameCamera(Pvl &lab) : Camera(lab) {
  }

  int PushFrameCamera::ParentLines() const {
    return p_alphaCube->AlphaLines();
  }
}
