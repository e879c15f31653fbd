#ifndef ControlNetTargetRadii_h
#define ControlNetTargetRadii_h

#include <mutex>
#include <string>

#include "PvlGroup.h"

namespace Orva {
  /**
   * The target-radii lookup of the control network files, with the
   * process-wide lock under which the lookup and its NAIF error checks run.
   *
   * Lookup() answers, for now, only for targets whose radii were given with
   * SetRadii(); every other name fails as an unknown body would. It returns
   * the group "Mapping" with TargetName, EquatorialRadius and PolarRadius in
   * meters.
   */
  class ControlNetTargetRadii {
    public:
      ControlNetTargetRadii() = delete;

      static PvlGroup Lookup(std::string const &target);

      static void SetRadii(std::string const &target, double equatorialMeters,
                           double polarMeters);
      static void ClearRadii();

      //! Held around a lookup and the NAIF checks that surround it.
      static std::unique_lock<std::recursive_mutex> Lock();
  };
}

#endif
