/*
 * Gives the mapper base class its empty constructor and destructor and a default resolution of 1.
 */
#include "WorldMapper.h"

namespace Orva {

  WorldMapper::WorldMapper() {
  }

  WorldMapper::~WorldMapper() {
  }

  double WorldMapper::Resolution() const {
    return 1.0;
  }
}
