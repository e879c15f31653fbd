#ifndef ControlNetTargetRadii_h
#define ControlNetTargetRadii_h

#include <mutex>
#include <string>

#include "PvlGroup.h"

namespace Orva {
  /**
   * The target-radii lookup of the control network files: the radii of a
   * named body from the planetary-constants kernel (Projection::TargetRadii),
   * with the process-wide lock under which the lookup and its NAIF error
   * checks run, since the kernel pool it loads into is shared by every
   * thread (the toolkit's errors are each thread's own).
   *
   * Lookup() returns the group "Mapping" with TargetName, EquatorialRadius and
   * PolarRadius in meters.
   */
  class ControlNetTargetRadii {
    public:
      ControlNetTargetRadii() = delete;

      static PvlGroup Lookup(std::string const &target);

      //! Held around a lookup and the NAIF checks that surround it.
      static std::unique_lock<std::recursive_mutex> Lock();
  };
}

#endif
