#include "GaussianDistribution.h"

#include <cfloat>
#include <cmath>

#include "iException.h"
#include "iString.h"

namespace Orva {

  namespace {
    const double sqrt2Pi = 2.5066282746310002;

    // Coefficients of Acklam's rational approximation of the inverse normal
    // distribution (relative error below 1.15e-9 before refinement).
    const double a1 = -3.969683028665376e+01;
    const double a2 = 2.209460984245205e+02;
    const double a3 = -2.759285104469687e+02;
    const double a4 = 1.383577518672690e+02;
    const double a5 = -3.066479806614716e+01;
    const double a6 = 2.506628277459239e+00;

    const double b1 = -5.447609879822406e+01;
    const double b2 = 1.615858368580409e+02;
    const double b3 = -1.556989798598866e+02;
    const double b4 = 6.680131188771972e+01;
    const double b5 = -1.328068155288572e+01;

    const double c1 = -7.784894002430293e-03;
    const double c2 = -3.223964580411365e-01;
    const double c3 = -2.400758277161838e+00;
    const double c4 = -2.549732539343734e+00;
    const double c5 = 4.374664141464968e+00;
    const double c6 = 2.938163982698783e+00;

    const double d1 = 7.784695709041462e-03;
    const double d2 = 3.224671290700398e-01;
    const double d3 = 2.445134137142996e+00;
    const double d4 = 3.754408661907416e+00;
  }


  GaussianDistribution::GaussianDistribution(double mean, double standardDeviation)
      : Statistics() {
    p_mean = mean;
    p_stdev = standardDeviation;
  }


  //! The density at a value.
  double GaussianDistribution::Probability(double value) const {
    const double z = (value - p_mean) / p_stdev;
    return std::exp(-z * z / 2.0) / (p_stdev * sqrt2Pi);
  }


  /**
   * The percentage (0 to 100) of the distribution below a value.
   *
   * Computed from the complementary error function, which keeps full
   * relative precision in both tails and ends for every input (a power
   * series loses all precision a few deviations out and never settles
   * further away).
   */
  double GaussianDistribution::CumulativeDistribution(double value) const {
    if (value == -DBL_MAX) return 0.0;
    if (value == DBL_MAX) return 100.0;

    const double z = (value - p_mean) / p_stdev;
    return 50.0 * std::erfc(-z / std::sqrt(2.0));
  }


  /**
   * The value below which percent percent of the distribution lies: Acklam's
   * rational approximation refined by one step of Halley's method.
   */
  double GaussianDistribution::InverseCumulativeDistribution(double percent) const {
    if (!(percent >= 0.0 && percent <= 100.0)) {
      iString msg = "Argument percent outside of the range 0 to 100 in";
      msg += " [GaussianDistribution::InverseCumulativeDistribution]";
      throw iException::Message(iException::ProgrammerError, msg,
                                "GaussianDistribution", __LINE__);
    }

    if (percent == 0.0) return -DBL_MAX;
    if (percent == 100.0) return DBL_MAX;

    const double p = percent / 100.0;
    double x;
    if (percent < 2.425) {
      const double q = std::sqrt(-2.0 * std::log(p));
      x = C(q) / D(q);
    }
    else if (percent < 97.575) {
      const double q = p - 0.5;
      const double r = q * q;
      x = A(r) * q / B(r);
    }
    else {
      // 1 - p taken from the percent directly, which keeps its digits near 100.
      const double q = std::sqrt(-2.0 * std::log((100.0 - percent) / 100.0));
      x = -C(q) / D(q);
    }

    // Halley's step on the error e of the cumulative distribution at x. Above
    // the mean the error is taken from the upper tail, 100 - percent against
    // the upper tail area, which keeps its digits where both are near 100.
    // Far out in the tails exp(x^2/2) overflows; the approximation alone is
    // then the answer.
    double e;
    if (x > 0.0) {
      const double upper = 50.0 * std::erfc(x / std::sqrt(2.0));
      e = ((100.0 - percent) - upper) / 100.0;
    }
    else {
      e = (50.0 * std::erfc(-x / std::sqrt(2.0)) - percent) / 100.0;
    }
    const double u = e * sqrt2Pi * std::exp(x * x / 2.0);
    if (std::isfinite(u)) {
      const double refined = x - u / (1.0 + x * u / 2.0);
      if (std::isfinite(refined)) x = refined;
    }

    return x * p_stdev + p_mean;
  }


  double GaussianDistribution::A(double x) const {
    return ((((a1 * x + a2) * x + a3) * x + a4) * x + a5) * x + a6;
  }


  double GaussianDistribution::B(double x) const {
    return ((((b1 * x + b2) * x + b3) * x + b4) * x + b5) * x + 1.0;
  }


  double GaussianDistribution::C(double x) const {
    return ((((c1 * x + c2) * x + c3) * x + c4) * x + c5) * x + c6;
  }


  double GaussianDistribution::D(double x) const {
    return (((d1 * x + d2) * x + d3) * x + d4) * x + 1.0;
  }
}
