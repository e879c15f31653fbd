#include "Histogram.h"

#include <cmath>

#include "iException.h"
#include "iString.h"
#include "Message.h"
#include "SpecialPixel.h"

namespace Orva {

  /**
   * A histogram whose valid range and binning range are both
   * [minimum, maximum], with the given number of bins.
   */
  Histogram::Histogram(double minimum, double maximum, int bins) : Statistics() {
    p_binRangeStart = minimum;
    p_binRangeEnd = maximum;
    SetValidRange(minimum, maximum);
    SetBinRange(minimum, maximum);
    SetBins(bins);
  }


  /**
   * The bin a valid value is counted into. Values outside the binning range
   * go to the first or the last bin. Requires at least one bin.
   */
  int Histogram::binIndex(double value) const {
    if (p_binRangeStart == p_binRangeEnd) return 0;

    const int last = Bins() - 1;
    const double x = std::floor((double) last / (p_binRangeEnd - p_binRangeStart) *
                                (value - p_binRangeStart) + 0.5);
    // Compare as doubles: far outside the range x does not fit in an int
    // (and a range spanning the whole double line can make it not a number).
    if (!(x >= 0.0)) return 0;
    if (x > (double) last) return last;
    return (int) x;
  }


  /**
   * Adds the values to the statistics, then counts each valid value into its
   * bin.
   */
  void Histogram::AddData(const double *values, unsigned int count) {
    Statistics::AddData(values, count);
    if (p_bins.empty()) return;

    for (unsigned int i = 0; i < count; i++) {
      if (isValidValue(values[i])) {
        p_bins[binIndex(values[i])]++;
      }
    }
  }


  /**
   * Takes the values out of their bins and out of the statistics. The bins
   * are updated first so that bins and statistics still agree when the
   * statistics report that more was removed than added.
   */
  void Histogram::RemoveData(const double *values, unsigned int count) {
    if (!p_bins.empty()) {
      for (unsigned int i = 0; i < count; i++) {
        if (isValidValue(values[i])) {
          p_bins[binIndex(values[i])]--;
        }
      }
    }
    Statistics::RemoveData(values, count);
  }


  //! Discards all data; the number of bins and the binning range stay.
  void Histogram::Reset() {
    Statistics::Reset();
    for (std::size_t i = 0; i < p_bins.size(); i++) {
      p_bins[i] = 0;
    }
  }


  /**
   * Sets the number of bins and discards all data, the statistics included.
   * Zero bins are allowed: values are then counted by the statistics only.
   */
  void Histogram::SetBins(int bins) {
    if (bins < 0) {
      iString msg = "The number of bins [" + iString(bins) +
                    "] must be greater than or equal to zero";
      throw iException::Message(iException::ProgrammerError, msg, "Histogram", __LINE__);
    }
    p_bins.resize(bins);
    Reset();
  }


  /**
   * Sets the centres of the first and the last bin. Values already counted
   * are not moved.
   */
  void Histogram::SetBinRange(double start, double end) {
    if (start > end) {
      iString msg = "The binning range start [" + iString(start, 14) +
                    " must be less than the end [" + iString(end, 14) + ".";
      throw iException::Message(iException::ProgrammerError, msg, "Histogram", __LINE__);
    }
    p_binRangeStart = start;
    p_binRangeEnd = end;
  }


  void Histogram::checkIndex(int index) const {
    if (index < 0 || index >= Bins()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index), "Histogram", __LINE__);
    }
  }


  //! The count of one bin.
  std::int64_t Histogram::BinCount(int index) const {
    checkIndex(index);
    return p_bins[index];
  }


  /**
   * The bounds of a bin: [low, high). With n bins over [s, e] the width is
   * w = (e - s) / (n - 1) and bin i starts at s - w/2 + i*w. A single bin
   * spans the binning range itself.
   */
  void Histogram::BinRange(int index, double &low, double &high) const {
    checkIndex(index);

    if (Bins() == 1) {
      low = p_binRangeStart;
      high = p_binRangeEnd;
      return;
    }

    const double width = (p_binRangeEnd - p_binRangeStart) / (double) (Bins() - 1);
    low = p_binRangeStart - width / 2.0 + width * (double) index;
    high = low + width;
  }


  double Histogram::BinMiddle(int index) const {
    double low, high;
    BinRange(index, low, high);
    return (low + high) / 2.0;
  }


  //! The width of the bins.
  double Histogram::BinSize() const {
    double low, high;
    BinRange(0, low, high);
    return high - low;
  }


  //! The largest bin count; 0 without bins.
  std::int64_t Histogram::MaxBinCount() const {
    std::int64_t maximum = 0;
    for (std::size_t i = 0; i < p_bins.size(); i++) {
      if (p_bins[i] > maximum) maximum = p_bins[i];
    }
    return maximum;
  }


  /**
   * The middle of the first bin at which the running count reaches percent
   * percent of the valid values; the middle of the last bin when none does.
   * Null without valid values or without bins.
   */
  double Histogram::Percent(double percent) const {
    if (!(percent >= 0.0 && percent <= 100.0)) {
      iString msg = "Argument percent outside of the range 0 to 100 in";
      msg += " [Histogram::Percent]";
      throw iException::Message(iException::ProgrammerError, msg, "Histogram", __LINE__);
    }

    if (ValidPixels() < 1 || p_bins.empty()) return Orva::Null;

    const double valid = (double) ValidPixels();
    double running = 0.0;
    for (int i = 0; i < Bins(); i++) {
      running += (double) p_bins[i];
      if (percent <= running / valid * 100.0) {
        return BinMiddle(i);
      }
    }
    return BinMiddle(Bins() - 1);
  }


  double Histogram::Median() const {
    return Percent(50.0);
  }


  /**
   * The middle of the fullest bin (the lowest-numbered one on a tie); Null
   * when every bin is empty.
   */
  double Histogram::Mode() const {
    int mode = -1;
    std::int64_t most = 0;
    for (int i = 0; i < Bins(); i++) {
      if (p_bins[i] > most) {
        most = p_bins[i];
        mode = i;
      }
    }
    if (mode < 0) return Orva::Null;
    return BinMiddle(mode);
  }


  /**
   * Pearson's second skewness coefficient, 3 (average - median) / deviation.
   * 0 when all values are equal; Null with fewer than two valid values.
   */
  double Histogram::Skew() const {
    if (ValidPixels() < 1) return Orva::Null;
    const double deviation = StandardDeviation();
    if (deviation == Orva::Null) return Orva::Null;
    if (deviation == 0.0) return 0.0;
    const double median = Median();
    if (median == Orva::Null) return Orva::Null;
    return 3.0 * (Average() - median) / deviation;
  }
}
