#include "ControlNetTargetRadii.h"

#include <map>

#include "iException.h"
#include "iString.h"
#include "PvlKeyword.h"

namespace Orva {
  namespace {
    struct KnownRadii {
      double equatorial;
      double polar;
    };

    std::recursive_mutex &lookupMutex() {
      static std::recursive_mutex mutex;
      return mutex;
    }

    std::map<std::string, KnownRadii> &knownRadii() {
      static std::map<std::string, KnownRadii> radii;
      return radii;
    }
  }

  std::unique_lock<std::recursive_mutex> ControlNetTargetRadii::Lock() {
    return std::unique_lock<std::recursive_mutex>(lookupMutex());
  }

  PvlGroup ControlNetTargetRadii::Lookup(std::string const &target) {
    auto lock = Lock();
    auto found = knownRadii().find(iString::UpCase(iString::Trim(" \t", target)));
    if (found == knownRadii().end()) {
      throw iException::Message(iException::IoError,
                                "Could not convert target name [" + target + "] to NAIF code",
                                "ControlNetTargetRadii", __LINE__);
    }
    PvlGroup mapping("Mapping");
    mapping.AddKeyword(PvlKeyword("TargetName", target));
    mapping.AddKeyword(PvlKeyword("EquatorialRadius", iString(found->second.equatorial, 14), "meters"));
    mapping.AddKeyword(PvlKeyword("PolarRadius", iString(found->second.polar, 14), "meters"));
    return mapping;
  }

  void ControlNetTargetRadii::SetRadii(std::string const &target, double equatorialMeters,
                                       double polarMeters) {
    auto lock = Lock();
    knownRadii()[iString::UpCase(iString::Trim(" \t", target))] =
        KnownRadii{equatorialMeters, polarMeters};
  }

  void ControlNetTargetRadii::ClearRadii() {
    auto lock = Lock();
    knownRadii().clear();
  }
}
