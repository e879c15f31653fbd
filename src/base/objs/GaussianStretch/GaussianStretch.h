#ifndef GaussianStretch_h
#define GaussianStretch_h

#include "Statistics.h"
#include "Stretch.h"

namespace Orva {
  class Histogram;

  /**
   * A stretch that reshapes the histogram of some data into a normal
   * distribution of given mean and standard deviation: each histogram
   * percentile maps to the value at the same percentile of the normal
   * distribution, and the ends of the data map to themselves.
   *
   * The inherited statistics are never filled.
   */
  class GaussianStretch : public Statistics {
    public:
      GaussianStretch(Histogram const &histogram, double mean,
                      double standardDeviation);

      //! The stretched value.
      double Map(double value) const { return p_stretch.Map(value); }

    private:
      Stretch p_stretch;
  };
}

#endif
