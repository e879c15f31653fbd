#ifndef NumericalApproximationInternal_h
#define NumericalApproximationInternal_h

// What the sources of NumericalApproximation share: the name their messages
// give and the forms numbers take in them. Only those sources include this.

#include <string>

#include "iString.h"

namespace Orva {
  namespace NumericalApproximationInternal {
    char const *const SOURCE = "NumericalApproximation";

    //! A number as messages write it (14 significant digits).
    inline std::string num(double value) {
      return iString(value, 14);
    }

    //! A count or index as messages write it.
    inline std::string intText(long long value) {
      return iString(value);
    }
  }
}

#endif
