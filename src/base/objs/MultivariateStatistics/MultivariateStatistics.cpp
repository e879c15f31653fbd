#include "MultivariateStatistics.h"

#include <cfloat>

#include "iException.h"
#include "SpecialPixel.h"

namespace Orva {

  namespace {
    /**
     * A pair counts when neither value is a special pixel, that is when both
     * are at least ValidMinimum; a value that is not a number fails that
     * test too.
     */
    inline bool validPair(double x, double y) {
      return x >= Orva::ValidMinimum && y >= Orva::ValidMinimum;
    }
  }

  MultivariateStatistics::MultivariateStatistics() {
    Reset();
  }


  void MultivariateStatistics::Reset() {
    p_x.Reset();
    p_y.Reset();
    p_sumxy = 0.0;
    p_validPixels = 0;
    p_invalidPixels = 0;
    p_totalPixels = 0;
  }


  //! Adds the pairs (x[i], y[i]) in order.
  void MultivariateStatistics::AddData(const double *x, const double *y,
                                       unsigned int count) {
    for (unsigned int i = 0; i < count; i++) {
      p_totalPixels++;
      if (validPair(x[i], y[i])) {
        p_x.AddData(x[i]);
        p_y.AddData(y[i]);
        p_sumxy += x[i] * y[i];
        p_validPixels++;
      }
      else {
        p_invalidPixels++;
      }
    }
  }


  //! Adds the pair (x, y) count times.
  void MultivariateStatistics::AddData(double x, double y, unsigned int count) {
    p_totalPixels += count;
    if (validPair(x, y)) {
      p_sumxy += x * y * count;
      p_validPixels += count;
      for (unsigned int i = 0; i < count; i++) {
        p_x.AddData(x);
        p_y.AddData(y);
      }
    }
    else {
      p_invalidPixels += count;
    }
  }


  /**
   * Removes the pairs (x[i], y[i]) in order. A failure of a member statistics
   * stops at that pair; removing more pairs than were added fails after all
   * of them have been taken out.
   */
  void MultivariateStatistics::RemoveData(const double *x, const double *y,
                                          unsigned int count) {
    for (unsigned int i = 0; i < count; i++) {
      p_totalPixels--;
      if (validPair(x[i], y[i])) {
        p_x.RemoveData(x[i]);
        p_y.RemoveData(y[i]);
        p_sumxy -= y[i] * x[i];
        p_validPixels--;
      }
      else {
        p_invalidPixels--;
      }
    }

    if (p_totalPixels < 0) {
      throw iException::Message(iException::ProgrammerError,
          "You are removing non-existant data in [MultivariateStatistics::RemoveData]",
          "MultivariateStatistics", __LINE__);
    }
  }


  //! The sample covariance of the valid pairs; Null with fewer than two.
  double MultivariateStatistics::Covariance() const {
    if (p_validPixels < 2) return Orva::Null;

    const double n = (double) p_validPixels;
    const double xbar = p_x.Average();
    const double ybar = p_y.Average();
    const double covar = p_sumxy - ybar * p_x.Sum() - xbar * p_y.Sum() + xbar * ybar * n;
    return covar / (n - 1.0);
  }


  /**
   * The correlation coefficient of the valid pairs; Null when either
   * coordinate has no spread or the covariance is undefined.
   */
  double MultivariateStatistics::Correlation() const {
    if (p_validPixels <= 1) return Orva::Null;

    const double covar = Covariance();
    const double stdX = p_x.StandardDeviation();
    const double stdY = p_y.StandardDeviation();
    if (stdX == 0.0 || stdX == Orva::Null) return Orva::Null;
    if (stdY == 0.0 || stdY == Orva::Null) return Orva::Null;
    if (covar == Orva::Null) return Orva::Null;

    return covar / (stdY * stdX);
  }


  /**
   * The intercept a and slope b of the least-squares line y = a + b x
   * through the valid pairs.
   *
   * The line is undefined when the denominator n*Sxx - Sx^2 (n^2 times the
   * spread of the x values) is zero. When every x is the same the two terms
   * only cancel up to the rounding of the running sums, which is at most
   * about 1.5 n machine epsilons of n*Sxx; anything within twice that is
   * treated as zero, so equal x values fail instead of giving a huge slope.
   */
  void MultivariateStatistics::LinearRegression(double &a, double &b) const {
    const double n = (double) p_validPixels;
    const double sumX = p_x.Sum();
    const double sumY = p_y.Sum();
    const double sumXX = p_x.SumSquare();
    const double denominator = n * sumXX - sumX * sumX;

    const double rounding = 2.0 * n * DBL_EPSILON * (n * sumXX);
    if (p_validPixels < 2 || !(denominator > rounding)) {
      throw iException::Message(iException::ProgrammerError,
          "Unable to compute linear regression in Multivariate Statistics",
          "MultivariateStatistics", __LINE__);
    }

    a = (sumXX * sumY - sumX * p_sumxy) / denominator;
    b = (n * p_sumxy - sumY * sumX) / denominator;
  }
}
