#ifndef GaussianDistribution_h
#define GaussianDistribution_h

#include "Statistics.h"

namespace Orva {

  /**
   * A normal distribution of given mean and standard deviation: density,
   * cumulative distribution (in percent) and its inverse.
   *
   * The inherited statistics start empty and are not used by these
   * operations.
   */
  class GaussianDistribution : public Statistics {
    public:
      GaussianDistribution(double mean, double standardDeviation);

      double Probability(double value) const;
      double CumulativeDistribution(double value) const;
      double InverseCumulativeDistribution(double percent) const;

      // The polynomials of the rational approximation of the inverse.
      double A(double x) const;
      double B(double x) const;
      double C(double x) const;
      double D(double x) const;

    private:
      double p_mean;
      double p_stdev;
  };
}

#endif
