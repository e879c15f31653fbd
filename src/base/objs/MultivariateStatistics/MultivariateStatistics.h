#ifndef MultivariateStatistics_h
#define MultivariateStatistics_h

#include <cstdint>

#include "Statistics.h"

namespace Orva {

  /**
   * Statistics of value pairs (x, y): the statistics of each coordinate, the
   * sum of the products, and the pair counts, from which covariance,
   * correlation and the least-squares line y = a + b x follow.
   *
   * A pair is valid when neither value is a special pixel; only valid pairs
   * reach the member statistics.
   */
  class MultivariateStatistics {
    public:
      MultivariateStatistics();

      void Reset();

      void AddData(const double *x, const double *y, unsigned int count);
      void AddData(double x, double y, unsigned int count);
      void RemoveData(const double *x, const double *y, unsigned int count);

      //! The statistics of the x values of the valid pairs.
      Statistics X() const { return p_x; }
      //! The statistics of the y values of the valid pairs.
      Statistics Y() const { return p_y; }
      //! The sum of x * y over the valid pairs.
      double SumXY() const { return p_sumxy; }

      std::int64_t TotalPixels() const { return p_totalPixels; }
      std::int64_t ValidPixels() const { return p_validPixels; }
      std::int64_t InvalidPixels() const { return p_invalidPixels; }

      double Covariance() const;
      double Correlation() const;
      void LinearRegression(double &a, double &b) const;

    private:
      Statistics p_x;
      Statistics p_y;
      double p_sumxy;
      std::int64_t p_validPixels;
      std::int64_t p_invalidPixels;
      std::int64_t p_totalPixels;
  };
}

#endif
