/*
 * Hands the label to Camera and adds no state itself.
 */
#include "LineScanCamera.h"

namespace Orva {

  LineScanCamera::LineScanCamera(Pvl &lab) : Camera(lab) {
  }
}
