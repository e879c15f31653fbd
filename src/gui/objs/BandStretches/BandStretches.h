#ifndef BandStretches_h
#define BandStretches_h

#include "Stretch.h"

namespace Orva {
  /**
   * What shows a cube through the stretches of its gray band or of its red,
   * green and blue bands, as the advanced stretch dialog reads them.
   */
  class BandStretches {
    public:
      virtual ~BandStretches() {}

      virtual Stretch grayStretch() const = 0;
      virtual Stretch redStretch() const = 0;
      virtual Stretch greenStretch() const = 0;
      virtual Stretch blueStretch() const = 0;
  };
}

#endif
