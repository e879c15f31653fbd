#ifndef Histogram_h
#define Histogram_h

#include <cstdint>
#include <vector>

#include "Statistics.h"

namespace Orva {

  /**
   * Statistics that also count the valid values into equal-width bins.
   *
   * The binning range gives the centres of the first and the last bin, so
   * with n bins over [start, end] each bin is (end - start) / (n - 1) wide.
   * Valid values below the binning range fall into the first bin and those
   * above it into the last; special values and values outside the valid
   * range are counted by the statistics only. A single bin covers the whole
   * binning range.
   *
   * Changing the binning range does not re-bin values already counted, and
   * changing the number of bins discards all data: set both first, then add.
   */
  class Histogram : public Statistics {
    public:
      Histogram(double minimum, double maximum, int bins);

      void AddData(const double *values, unsigned int count);
      void RemoveData(const double *values, unsigned int count);
      void Reset();

      void SetBins(int bins);
      void SetBinRange(double start, double end);

      //! The number of bins.
      int Bins() const { return (int) p_bins.size(); }
      std::int64_t BinCount(int index) const;
      void BinRange(int index, double &low, double &high) const;
      double BinMiddle(int index) const;
      double BinSize() const;
      std::int64_t MaxBinCount() const;

      double Percent(double percent) const;
      double Median() const;
      double Mode() const;
      double Skew() const;

    private:
      int binIndex(double value) const;
      void checkIndex(int index) const;

      std::vector<std::int64_t> p_bins;
      double p_binRangeStart;
      double p_binRangeEnd;
  };
}

#endif
