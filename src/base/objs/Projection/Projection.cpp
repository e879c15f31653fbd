#include "Projection.h"

namespace Orva {

  Projection::Projection() {
  }

  Projection::~Projection() {
  }
}
