/*
 * Runs the target lookup under one process-wide recursive mutex, so a thread already holding
 * Lock() can call Lookup() without blocking itself.
 */
#include "ControlNetTargetRadii.h"

#include "Projection.h"

namespace Orva {
  namespace {
    std::recursive_mutex &lookupMutex() {
      static std::recursive_mutex mutex;
      return mutex;
    }
  }

  std::unique_lock<std::recursive_mutex> ControlNetTargetRadii::Lock() {
    return std::unique_lock<std::recursive_mutex>(lookupMutex());
  }

  PvlGroup ControlNetTargetRadii::Lookup(std::string const &target) {
    auto lock = Lock();
    return Projection::TargetRadii(target);
  }
}
