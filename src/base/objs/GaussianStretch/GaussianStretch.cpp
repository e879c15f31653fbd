#include "GaussianStretch.h"

#include <cmath>

#include "GaussianDistribution.h"
#include "Histogram.h"

namespace Orva {

  /**
   * Builds the stretch from the histogram: (minimum, minimum), then for each
   * of the percents 100 i / n (n the number of bins, 0 < i < n) the pair
   * (histogram percentile, normal percentile), skipping percentiles that do
   * not advance, then (maximum, maximum).
   */
  GaussianStretch::GaussianStretch(Histogram const &histogram, double mean,
                                   double standardDeviation) : Statistics() {
    const double absoluteEpsilon = 2.220446049250313e-16;
    const double closeEpsilon = 2.220446049250313e-14;

    GaussianDistribution dist(mean, standardDeviation);
    p_stretch.ClearPairs();

    const double minimum = histogram.Minimum();
    const double maximum = histogram.Maximum();
    const int bins = histogram.Bins();

    p_stretch.AddPair(minimum, minimum);
    double last = minimum;

    for (int i = 1; i < bins; i++) {
      const double percent = (double) i * 100.0 / (double) bins;
      const double value = histogram.Percent(percent);
      if (last + absoluteEpsilon > value || std::fabs(value - last) < closeEpsilon) {
        continue;
      }
      p_stretch.AddPair(value, dist.InverseCumulativeDistribution(percent));
      last = value;
    }

    if (maximum > last && std::fabs(maximum - last) > closeEpsilon) {
      p_stretch.AddPair(maximum, maximum);
    }
  }
}
