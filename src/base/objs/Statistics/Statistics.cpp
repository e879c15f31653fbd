#include "Statistics.h"

#include <cfloat>
#include <cmath>

#include "iException.h"
#include "iString.h"
#include "SpecialPixel.h"

namespace Orva {

  Statistics::Statistics() {
    SetValidRange(Orva::ValidMinimum, DBL_MAX);
    Reset();
  }


  /**
   * Returns to the empty state. The valid range is kept.
   */
  void Statistics::Reset() {
    p_sum = 0.0;
    p_sumsum = 0.0;
    p_minimum = DBL_MAX;
    p_maximum = -DBL_MAX;
    p_totalPixels = 0;
    p_validPixels = 0;
    p_nullPixels = 0;
    p_lrsPixels = 0;
    p_lisPixels = 0;
    p_hrsPixels = 0;
    p_hisPixels = 0;
    p_underRangePixels = 0;
    p_overRangePixels = 0;
    p_removedData = false;
  }


  /**
   * The count that a value which is not valid falls into. A special pixel
   * value always lands in its own class, whatever the valid range; any other
   * value is over range when above the valid maximum and under range
   * otherwise (including values that are not numbers).
   */
  std::int64_t &Statistics::invalidCount(double value) {
    if (value == Orva::Null) return p_nullPixels;
    if (value == Orva::His) return p_hisPixels;
    if (value == Orva::Hrs) return p_hrsPixels;
    if (value == Orva::Lis) return p_lisPixels;
    if (value == Orva::Lrs) return p_lrsPixels;
    if (value > p_validMaximum) return p_overRangePixels;
    return p_underRangePixels;
  }


  /**
   * Classifies and accumulates each value in order.
   */
  // Kept out of the SLP vectorizer: packing the sum and the sum of squares
  // (and the range) into vector pairs puts shuffles on their loop-carried
  // chains, while four scalar chains run side by side. The arithmetic, and so
  // every result, is the same.
  __attribute__((optimize("no-tree-slp-vectorize")))
  void Statistics::AddData(const double *values, unsigned int count) {
    // Work on locals: the array could alias this object as far as the
    // compiler knows, and the loop runs once per pixel of whole cubes. The
    // classification of values that are not valid is inlined too, so that
    // the accumulators stay in registers.
    const double validMin = p_validMinimum;
    const double validMax = p_validMaximum;
    // One range test: a value is valid when it is at or above both minimums
    // (a minimum that is not a number keeps every value out, as before).
    const double lowest = !(validMin < Orva::ValidMinimum) ? validMin : Orva::ValidMinimum;
    double sum = p_sum;
    double sumsum = p_sumsum;
    double minimum = p_minimum;
    double maximum = p_maximum;
    std::int64_t nulls = 0, his = 0, hrs = 0, lis = 0, lrs = 0, over = 0, under = 0;

    for (unsigned int i = 0; i < count; i++) {
      const double v = values[i];
      if (v >= lowest && v <= validMax) {
        sum += v;
        sumsum += v * v;
        minimum = (v < minimum) ? v : minimum;
        maximum = (v > maximum) ? v : maximum;
      }
      else if (v == Orva::Null) nulls++;
      else if (v == Orva::His) his++;
      else if (v == Orva::Hrs) hrs++;
      else if (v == Orva::Lis) lis++;
      else if (v == Orva::Lrs) lrs++;
      else if (v > validMax) over++;
      else under++;
    }

    p_sum = sum;
    p_sumsum = sumsum;
    p_minimum = minimum;
    p_maximum = maximum;
    // Every value falls in exactly one class, so the valid ones are the rest.
    p_validPixels += static_cast<std::int64_t>(count) - (nulls + his + hrs + lis + lrs + over + under);
    p_nullPixels += nulls;
    p_hisPixels += his;
    p_hrsPixels += hrs;
    p_lisPixels += lis;
    p_lrsPixels += lrs;
    p_overRangePixels += over;
    p_underRangePixels += under;
    p_totalPixels += count;
  }


  void Statistics::AddData(double value) {
    AddData(&value, 1);
  }


  /**
   * Undoes the accumulation of each value. Minimum and maximum cannot be
   * undone, so they refuse to answer from now on. Removing more values than
   * were added is an error, raised after all the values have been taken out.
   */
  void Statistics::RemoveData(const double *values, unsigned int count) {
    p_removedData = true;

    for (unsigned int i = 0; i < count; i++) {
      const double v = values[i];
      p_totalPixels--;
      if (isValidValue(v)) {
        p_sum -= v;
        p_sumsum -= v * v;
        p_validPixels--;
      }
      else {
        invalidCount(v)--;
      }
    }

    if (p_totalPixels < 0) {
      throw iException::Message(iException::ProgrammerError,
          "You are removing non-existant data in [Statistics::RemoveData]",
          "Statistics", __LINE__);
    }
  }


  void Statistics::RemoveData(double value) {
    RemoveData(&value, 1);
  }


  /**
   * Sets the range of values counted as valid by later additions and
   * removals. Values already added are not re-classified.
   */
  void Statistics::SetValidRange(double minimum, double maximum) {
    p_validMinimum = minimum;
    p_validMaximum = maximum;

    if (p_validMinimum > p_validMaximum) {
      iString msg = "Invalid Range: Minimum [" + iString(minimum, 14) +
                    "] must be less than the Maximum [" + iString(maximum, 14) + "]";
      throw iException::Message(iException::ProgrammerError, msg, "Statistics", __LINE__);
    }
  }


  double Statistics::Average() const {
    if (p_validPixels < 1) return Orva::Null;
    return p_sum / (double) p_validPixels;
  }


  /**
   * The sample variance (divisor n - 1). Rounding can make n*q - s*s slightly
   * negative for equal values; it is clipped at 0.
   */
  double Statistics::Variance() const {
    if (p_validPixels < 2) return Orva::Null;
    const double n = (double) p_validPixels;
    double d = n * p_sumsum - p_sum * p_sum;
    if (d < 0.0) d = 0.0;
    return d / (n * (n - 1.0));
  }


  double Statistics::Rms() const {
    if (p_validPixels < 1) return Orva::Null;
    double q = p_sumsum / (double) p_validPixels;
    if (q < 0.0) q = 0.0;
    return std::sqrt(q);
  }


  double Statistics::StandardDeviation() const {
    if (p_validPixels < 2) return Orva::Null;
    return std::sqrt(Variance());
  }


  double Statistics::Minimum() const {
    if (p_removedData) {
      throw iException::Message(iException::ProgrammerError,
          "Minimum is invalid since you removed data", "Statistics", __LINE__);
    }
    if (p_validPixels < 1) return Orva::Null;
    return p_minimum;
  }


  double Statistics::Maximum() const {
    if (p_removedData) {
      throw iException::Message(iException::ProgrammerError,
          "Maximum is invalid since you removed data", "Statistics", __LINE__);
    }
    if (p_validPixels < 1) return Orva::Null;
    return p_maximum;
  }


  /**
   * The lower Chebyshev limit: at least percent of the values lie within
   * k standard deviations of the average, k = sqrt(1 / (1 - percent/100)).
   * Null while the standard deviation is undefined (fewer than two values).
   */
  double Statistics::ChebyshevMinimum(double percent) const {
    if (!(percent > 0.0 && percent < 100.0)) {
      throw iException::Message(iException::ProgrammerError,
          "Invalid value for percent", "Statistics", __LINE__);
    }
    if (p_validPixels < 2) return Orva::Null;
    const double k = std::sqrt(1.0 / (1.0 - percent / 100.0));
    return Average() - k * StandardDeviation();
  }


  //! The upper Chebyshev limit (see ChebyshevMinimum).
  double Statistics::ChebyshevMaximum(double percent) const {
    if (!(percent > 0.0 && percent < 100.0)) {
      throw iException::Message(iException::ProgrammerError,
          "Invalid value for percent", "Statistics", __LINE__);
    }
    if (p_validPixels < 2) return Orva::Null;
    const double k = std::sqrt(1.0 / (1.0 - percent / 100.0));
    return Average() + k * StandardDeviation();
  }


  /**
   * The larger of the observed minimum and the lower Chebyshev limit. With a
   * single valid value there is no Chebyshev limit and the minimum is the
   * answer.
   */
  double Statistics::BestMinimum(double percent) const {
    if (p_validPixels < 1) return Orva::Null;
    const double minimum = Minimum();
    const double chebyshev = ChebyshevMinimum(percent);
    if (chebyshev == Orva::Null) return minimum;
    return (minimum > chebyshev) ? minimum : chebyshev;
  }


  //! The smaller of the observed maximum and the upper Chebyshev limit.
  double Statistics::BestMaximum(double percent) const {
    if (p_validPixels < 1) return Orva::Null;
    const double maximum = Maximum();
    const double chebyshev = ChebyshevMaximum(percent);
    if (chebyshev == Orva::Null) return maximum;
    return (maximum < chebyshev) ? maximum : chebyshev;
  }


  /**
   * How many standard deviations a value lies from the average. When every
   * value is the same the deviation is 0: the z-score of that value is 0 and
   * that of any other value is undefined (an error). Null with fewer than two
   * valid values, where no deviation exists.
   */
  double Statistics::ZScore(double value) const {
    if (p_validPixels < 2) return Orva::Null;

    const double deviation = StandardDeviation();
    if (deviation != 0.0) {
      return (value - Average()) / deviation;
    }

    if (value == Maximum()) return 0.0;

    iString msg = "Undefined Z-score. Standard deviation is zero and";
    msg += " the input value[" + iString(value, 14) + "] is out of range [" +
           iString(Maximum(), 14) + "].";
    throw iException::Message(iException::ProgrammerError, msg, "Statistics", __LINE__);
  }
}
