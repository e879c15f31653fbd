#include "Camera.h"

namespace Orva {

  Camera::Camera() {
  }

  Camera::~Camera() {
  }
}
