#ifndef Statistics_h
#define Statistics_h

#include <cstdint>

#include "SpecialPixel.h"

namespace Orva {

  /**
   * Running statistics of pixel values.
   *
   * Accumulates the sum and sum of squares of the valid values, their minimum
   * and maximum, and a count for every class a value can fall into: valid
   * (inside the valid range), each of the five special pixel values, and
   * below or above the valid range. Results that are undefined (no valid
   * values, too few values) are the special pixel value Null.
   *
   * This is a plain value class: copy and assignment copy every field.
   */
  class Statistics {
    public:
      Statistics();

      void Reset();

      void AddData(const double *values, unsigned int count);
      void AddData(double value);
      void RemoveData(const double *values, unsigned int count);
      void RemoveData(double value);

      void SetValidRange(double minimum, double maximum);

      double Average() const;
      double Variance() const;
      double Rms() const;
      double StandardDeviation() const;
      double Minimum() const;
      double Maximum() const;
      double ChebyshevMinimum(double percent) const;
      double ChebyshevMaximum(double percent) const;
      double BestMinimum(double percent) const;
      double BestMaximum(double percent) const;
      double ZScore(double value) const;

      //! Every value added, less every value removed.
      std::int64_t TotalPixels() const { return p_totalPixels; }
      //! Values that were valid and inside the valid range.
      std::int64_t ValidPixels() const { return p_validPixels; }
      std::int64_t NullPixels() const { return p_nullPixels; }
      std::int64_t LrsPixels() const { return p_lrsPixels; }
      std::int64_t LisPixels() const { return p_lisPixels; }
      std::int64_t HrsPixels() const { return p_hrsPixels; }
      std::int64_t HisPixels() const { return p_hisPixels; }
      //! Non-special values below the valid range, and values that are not numbers.
      std::int64_t UnderRangePixels() const { return p_underRangePixels; }
      //! Non-special values above the valid range.
      std::int64_t OverRangePixels() const { return p_overRangePixels; }
      std::int64_t OutOfRangePixels() const {
        return p_underRangePixels + p_overRangePixels;
      }

      //! The sum of the valid values.
      double Sum() const { return p_sum; }
      //! The sum of the squares of the valid values.
      double SumSquare() const { return p_sumsum; }

    protected:
      //! True when a value is counted as valid: not special and inside the valid range.
      bool isValidValue(double value) const {
        return value >= Orva::ValidMinimum && value >= p_validMinimum &&
               value <= p_validMaximum;
      }
      //! The lower end of the valid range, as set (it may lie below ValidMinimum).
      double validMinimum() const { return p_validMinimum; }
      //! The upper end of the valid range.
      double validMaximum() const { return p_validMaximum; }

    private:
      //! Which count a value that is not valid belongs to.
      std::int64_t &invalidCount(double value);

      double p_sum;
      double p_sumsum;
      double p_minimum;
      double p_maximum;
      double p_validMinimum;
      double p_validMaximum;
      std::int64_t p_totalPixels;
      std::int64_t p_validPixels;
      std::int64_t p_nullPixels;
      std::int64_t p_lrsPixels;
      std::int64_t p_lisPixels;
      std::int64_t p_hrsPixels;
      std::int64_t p_hisPixels;
      std::int64_t p_underRangePixels;
      std::int64_t p_overRangePixels;
      bool p_removedData;
  };
}

#endif
