/*
 * Defines the empty constructor and destructor of the abstract transform base.
 */
#include "Transform.h"

namespace Orva {

  Transform::Transform() {
  }


  Transform::~Transform() {
  }
}
