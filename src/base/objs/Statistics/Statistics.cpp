#include "Statistics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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


  namespace {

    /**
     * What one AddData call gathers before it is stored. The sums carry on
     * from the object's, so that every value is added to them in order. The
     * minimum and maximum are those of this call's valid values only; which
     * of two equal values they hold (0 or -0) is not decided here.
     */
    struct Gathered {
      double sum;
      double sumsum;
      double minimum;
      double maximum;
      std::int64_t nulls, his, hrs, lis, lrs, over, under;
    };


    /**
     * Classifies and accumulates values[begin] to values[end - 1] one at a
     * time. A value is valid when it is at or above lowest, the larger of the
     * valid minimum and ValidMinimum, and at or below the valid maximum: one
     * range test.
     */
    inline void addEach(const double *values, unsigned int begin, unsigned int end,
                        double lowest, double validMax, Gathered &g) {
      for (unsigned int i = begin; i < end; i++) {
        const double v = values[i];
        if (v >= lowest && v <= validMax) {
          g.sum += v;
          g.sumsum += v * v;
          g.minimum = (v < g.minimum) ? v : g.minimum;
          g.maximum = (v > g.maximum) ? v : g.maximum;
        }
        else if (v == Orva::Null) g.nulls++;
        else if (v == Orva::His) g.his++;
        else if (v == Orva::Hrs) g.hrs++;
        else if (v == Orva::Lis) g.lis++;
        else if (v == Orva::Lrs) g.lrs++;
        else if (v > validMax) g.over++;
        else g.under++;
      }
    }


    //! The first value equal to 0 (either sign); there must be one.
    double firstZero(const double *values) {
      while (*values != 0.0) values++;
      return *values;
    }

  }


  /**
   * Classifies and accumulates each value in order.
   *
   * Runs of valid values go eight at a time: their minimum and maximum are
   * taken in two independent lanes, and the sum and the sum of squares are
   * carried together in one pair, [sum, sum of squares] += [v, v * v], for
   * every value in order, so both sums are the same, bit for bit, as when
   * adding one value after the other. The block's range test is made once,
   * on its minimum and maximum; a block that holds a value that is not a
   * number shows it in its sum. A block that fails either test is dropped
   * and classified value by value instead, and so are longer and longer
   * runs after it while blocks keep failing.
   */
  // Kept out of the SLP vectorizer: packing the scalar sums (and the range)
  // into vector pairs puts shuffles on their loop-carried chains.
#if defined(__GNUC__) && !defined(__clang__)
  __attribute__((optimize("no-tree-slp-vectorize")))
#endif
  void Statistics::AddData(const double *values, unsigned int count) {
    // Work on locals: the array could alias this object as far as the
    // compiler knows, and the loop runs once per pixel of whole cubes.
    const double validMin = p_validMinimum;
    const double validMax = p_validMaximum;
    // A minimum that is not a number keeps every value out, as it does in
    // the two separate tests.
    const double lowest = !(validMin < Orva::ValidMinimum) ? validMin : Orva::ValidMinimum;

    Gathered g = {p_sum, p_sumsum, DBL_MAX, -DBL_MAX, 0, 0, 0, 0, 0, 0, 0};
    unsigned int done = 0;

#if defined(__SSE2__)
    const __m128d low = _mm_set1_pd(lowest);
    const __m128d high = _mm_set1_pd(validMax);
    __m128d sums = _mm_set_pd(g.sumsum, g.sum);
    __m128d minimums = _mm_set1_pd(DBL_MAX);
    __m128d maximums = _mm_set1_pd(-DBL_MAX);

    // Values taken one by one after a failed block, beyond the block itself:
    // it grows while blocks keep failing (input with many special or
    // out-of-range values), so that such input pays little for the tries.
    unsigned int backoff = 0;

    while (count - done >= 8) {
      const double *block = values + done;
      const __m128d x0 = _mm_loadu_pd(block);
      const __m128d x1 = _mm_loadu_pd(block + 2);
      const __m128d x2 = _mm_loadu_pd(block + 4);
      const __m128d x3 = _mm_loadu_pd(block + 6);
      const __m128d blockMin = _mm_min_pd(_mm_min_pd(x0, x1), _mm_min_pd(x2, x3));
      const __m128d blockMax = _mm_max_pd(_mm_max_pd(x0, x1), _mm_max_pd(x2, x3));

      const __m128d q0 = _mm_mul_pd(x0, x0);
      const __m128d q1 = _mm_mul_pd(x1, x1);
      const __m128d q2 = _mm_mul_pd(x2, x2);
      const __m128d q3 = _mm_mul_pd(x3, x3);
      __m128d s = sums;
      s = _mm_add_pd(s, _mm_unpacklo_pd(x0, q0));
      s = _mm_add_pd(s, _mm_unpackhi_pd(x0, q0));
      s = _mm_add_pd(s, _mm_unpacklo_pd(x1, q1));
      s = _mm_add_pd(s, _mm_unpackhi_pd(x1, q1));
      s = _mm_add_pd(s, _mm_unpacklo_pd(x2, q2));
      s = _mm_add_pd(s, _mm_unpackhi_pd(x2, q2));
      s = _mm_add_pd(s, _mm_unpacklo_pd(x3, q3));
      s = _mm_add_pd(s, _mm_unpackhi_pd(x3, q3));

      // Every value in range (a value that is not a number can slip past
      // the minimum and maximum, never past the sum).
      const __m128d valid = _mm_and_pd(
          _mm_and_pd(_mm_cmple_pd(low, blockMin), _mm_cmple_pd(blockMax, high)),
          _mm_cmpord_pd(s, s));
      if (__builtin_expect(_mm_movemask_pd(valid) == 3, 1)) {
        sums = s;
        minimums = _mm_min_pd(minimums, blockMin);
        maximums = _mm_max_pd(maximums, blockMax);
        done += 8;
        backoff = 0;
      }
      else {
        const unsigned int run = std::min(count - done, 8 + backoff);
        g.sum = _mm_cvtsd_f64(sums);
        g.sumsum = _mm_cvtsd_f64(_mm_unpackhi_pd(sums, sums));
        addEach(values, done, done + run, lowest, validMax, g);
        sums = _mm_set_pd(g.sumsum, g.sum);
        done += run;
        backoff = std::min(2 * backoff + 8, 248u);
      }
    }

    g.sum = _mm_cvtsd_f64(sums);
    g.sumsum = _mm_cvtsd_f64(_mm_unpackhi_pd(sums, sums));
    // The lanes joined with what the blocks taken value by value found.
    minimums = _mm_min_pd(minimums, _mm_unpackhi_pd(minimums, minimums));
    maximums = _mm_max_pd(maximums, _mm_unpackhi_pd(maximums, maximums));
    g.minimum = std::min(g.minimum, _mm_cvtsd_f64(minimums));
    g.maximum = std::max(g.maximum, _mm_cvtsd_f64(maximums));
#endif

    addEach(values, done, count, lowest, validMax, g);

    p_sum = g.sum;
    p_sumsum = g.sumsum;
    // Added one after the other, the values would keep the first of equal
    // extremes; equal values differ only as 0 and -0, so a zero is looked up.
    if (g.minimum < p_minimum) {
      p_minimum = (g.minimum == 0.0) ? firstZero(values) : g.minimum;
    }
    if (g.maximum > p_maximum) {
      p_maximum = (g.maximum == 0.0) ? firstZero(values) : g.maximum;
    }
    // Every value falls in exactly one class, so the valid ones are the rest.
    p_validPixels += static_cast<std::int64_t>(count) -
                     (g.nulls + g.his + g.hrs + g.lis + g.lrs + g.over + g.under);
    p_nullPixels += g.nulls;
    p_hisPixels += g.his;
    p_hrsPixels += g.hrs;
    p_lisPixels += g.lis;
    p_lrsPixels += g.lrs;
    p_overRangePixels += g.over;
    p_underRangePixels += g.under;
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
