#ifndef BundleAdjustCholmod_h
#define BundleAdjustCholmod_h

// The CHOLMOD state of one bundle adjustment, kept out of BundleAdjust.h so
// that users of the class need not see the CHOLMOD headers.

#include <cholmod.h>

#include "BundleAdjust.h"

namespace Orva {
  struct BundleAdjust::CholmodState {
    cholmod_common common;
    cholmod_triplet *triplet = nullptr;
    cholmod_sparse *normal = nullptr;
    cholmod_factor *factor = nullptr;
    bool started = false;
  };
}

#endif
