#ifndef VecFilter_h
#define VecFilter_h

#include <vector>

#include "iString.h"

namespace Orva {
  /**
   * Filters of lists of doubles: a boxcar mean, and the high-pass residual of
   * a list against a smoothed copy of it, by difference or by ratio. A value
   * of exactly 0.0 means no data in every input list.
   */
  class VecFilter {
    public:
      VecFilter();
      ~VecFilter();

      std::vector<double> LowPass(std::vector<double> in, int boxsize);
      std::vector<double> HighPass(std::vector<double> in1, std::vector<double> in2);
      std::vector<double> HighPass(std::vector<double> in1, std::vector<double> in2,
                                   std::vector<int> v_cnts, int n, const iString &mode);
  };
}

#endif
