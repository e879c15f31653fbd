#include "Histogram.h"

#include <climits>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Buffer.h"
#include "Cube.h"
#include "iException.h"
#include "iString.h"
#include "Message.h"
#include "Progress.h"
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
   * A histogram of one band of a cube (band 0: all bands) over a sample and
   * line window, binned as InitializeFromCube chooses. With addCubeData the
   * window's pixels are read and added; otherwise the histogram starts
   * empty. A Null window bound stands for the cube's edge.
   */
  Histogram::Histogram(Cube &cube, int band, Progress *progress,
                       double startSample, double startLine,
                       double endSample, double endLine,
                       int bins, bool addCubeData) : Statistics() {
    p_binRangeStart = 0.0;
    p_binRangeEnd = 0.0;

    InitializeFromCube(cube, band, progress, bins, startSample, startLine,
                       endSample, endLine);

    if (addCubeData) {
      resolveWindow(cube, startSample, startLine, endSample, endLine);
      readWindow(cube, band, progress, "Gathering histogram", startSample, startLine,
                 endSample, endLine, NULL);
    }
  }


  /**
   * Chooses the binning range and the bin count for a band of a cube (band 0:
   * all bands) and applies them, discarding any data.
   *
   * With bins 0, UnsignedByte pixels get 256 bins over the stored codes 0 to
   * 255 and SignedWord pixels 65536 bins over -32768 to 32767, both scaled
   * by the cube's base and multiplier, without reading the cube. Otherwise
   * (Real pixels, or a bin count given) the range is the minimum to maximum
   * of the valid pixels in the window, found by reading it, or 0 to 1 when
   * it holds none; Real pixels with bins 0 get 65536 bins.
   */
  void Histogram::InitializeFromCube(Cube &cube, int band, Progress *progress, int bins,
                                     double startSample, double startLine,
                                     double endSample, double endLine) {
    if (band < 0 || band > cube.getBandCount()) {
      iString msg = "Cannot gather histogram for band [" + iString(band) + "]";
      throw iException::Message(iException::ProgrammerError, msg, "Histogram", __LINE__);
    }

    double rangeStart = Orva::Null;
    double rangeEnd = Orva::Null;
    int binCount = bins;
    const double base = cube.getBase();
    const double multiplier = cube.getMultiplier();

    switch (cube.getPixelType()) {
      case Orva::UnsignedByte:
        if (bins == 0) {
          rangeStart = base + 0.0 * multiplier;
          rangeEnd = base + 255.0 * multiplier;
          binCount = 256;
        }
        break;
      case Orva::SignedWord:
        if (bins == 0) {
          rangeStart = base - 32768.0 * multiplier;
          rangeEnd = base + 32767.0 * multiplier;
          binCount = 65536;
        }
        break;
      case Orva::Real:
        if (bins == 0) binCount = 65536;
        break;
      default:
        throw iException::Message(iException::ProgrammerError, "Unsupported pixel type",
                                  "Histogram", __LINE__);
    }

    resolveWindow(cube, startSample, startLine, endSample, endLine);

    if (rangeStart == Orva::Null || rangeEnd == Orva::Null) {
      Statistics stats;
      readWindow(cube, band, progress, "Computing min/max for histogram", startSample,
                 startLine, endSample, endLine, &stats);
      if (stats.ValidPixels() > 0) {
        rangeStart = stats.Minimum();
        rangeEnd = stats.Maximum();
      }
      else {
        rangeStart = 0.0;
        rangeEnd = 1.0;
      }
    }

    SetBinRange(rangeStart, rangeEnd);
    SetBins(binCount);
  }


  //! Replaces Null window bounds by the cube's edges.
  void Histogram::resolveWindow(const Cube &cube, double &startSample, double &startLine,
                                double &endSample, double &endLine) {
    if (startSample == Orva::Null) startSample = 1.0;
    if (startLine == Orva::Null) startLine = 1.0;
    if (endSample == Orva::Null) endSample = cube.getSampleCount();
    if (endLine == Orva::Null) endLine = cube.getLineCount();
  }


  namespace {
    //! Truncates toward zero, limited to the range of int (NaN gives 0).
    int truncatedInt(double value) {
      if (!(value == value)) return 0;
      if (value >= (double) INT_MAX) return INT_MAX;
      if (value <= (double) INT_MIN) return INT_MIN;
      return (int) value;
    }
  }


  /**
   * Reads the window line by line, band by band (band 0: every band), and
   * adds each line to target, or to this histogram when target is null.
   *
   * The buffer is (endSample - startSample + 1) samples wide, truncated,
   * and starts at startSample rounded to the nearest sample; lines run from
   * startLine truncated while they do not pass endLine. The progress gets
   * one step per line read.
   */
  void Histogram::readWindow(Cube &cube, int band, Progress *progress,
                             const std::string &text, double startSample,
                             double startLine, double endSample, double endLine,
                             Statistics *target) {
    const int width = truncatedInt(endSample - startSample + 1.0);
    Buffer line(width, 1, 1, cube.getPixelType());

    const int firstBand = (band == 0) ? 1 : band;
    const int lastBand = (band == 0) ? cube.getBandCount() : band;
    const int sample = truncatedInt(std::floor(startSample + 0.5));
    const int firstLine = truncatedInt(startLine);

    // The number of lines the loop below visits. It equals the truncated
    // window height for whole-numbered bounds, and unlike that height it
    // also matches the visits for fractional ones, where the height would
    // run the progress past its last step.
    const double lastLine = std::floor(endLine);
    int lines = 0;
    if (lastLine >= (double) firstLine) {
      lines = truncatedInt(lastLine - (double) firstLine + 1.0);
    }

    if (progress != NULL) {
      progress->SetText(text);
      progress->SetMaximumSteps((lastBand - firstBand + 1) * lines);
      progress->CheckStatus();
    }

    for (int b = firstBand; b <= lastBand; b++) {
      for (int l = 0; l < lines; l++) {
        line.SetBasePosition(sample, firstLine + l, b);
        cube.read(line);
        if (target != NULL) {
          target->AddData(line.DoubleBuffer(), line.size());
        }
        else {
          AddData(line.DoubleBuffer(), line.size());
        }
        if (progress != NULL) progress->CheckStatus();
      }
    }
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
   * bin. The bins are those binIndex gives, computed by the same operations
   * in the same order, a block of values at a time.
   */
  void Histogram::AddData(const double *values, unsigned int count) {
    Statistics::AddData(values, count);
    if (p_bins.empty() || count == 0) return;

    // Valid: at or above the larger of the valid minimum and ValidMinimum
    // (a minimum that is not a number admits nothing), at or below the
    // valid maximum.
    const double validMin = validMinimum();
    const double validMax = validMaximum();
    const double lowest = !(validMin < Orva::ValidMinimum) ? validMin : Orva::ValidMinimum;
    std::int64_t *bins = p_bins.data();

    if (p_binRangeStart == p_binRangeEnd) {
      std::int64_t valid = 0;
      for (unsigned int i = 0; i < count; i++) {
        valid += (values[i] >= lowest && values[i] <= validMax) ? 1 : 0;
      }
      bins[0] += valid;
      return;
    }

    // Bin floor(scale * (value - start) + 0.5), held to 0 .. last; a
    // position that is not a number goes to bin 0. Below 0 and from last + 1
    // on, the floor is held the same way as the position itself, and in
    // between the floor of a non-negative number is its truncation.
    const int last = Bins() - 1;
    const double start = p_binRangeStart;
    const double scale = (double) last / (p_binRangeEnd - p_binRangeStart);
    const double top = (double) last;
    unsigned int i = 0;

#if defined(__SSE2__)
    const __m128d low = _mm_set1_pd(lowest);
    const __m128d high = _mm_set1_pd(validMax);
    const __m128d origin = _mm_set1_pd(start);
    const __m128d factor = _mm_set1_pd(scale);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d zero = _mm_setzero_pd();
    const __m128d ceiling = _mm_set1_pd(top);
    for (; i + 2 <= count; i += 2) {
      const __m128d v = _mm_loadu_pd(values + i);
      const int valid = _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(v, low),
                                                   _mm_cmple_pd(v, high)));
      if (valid == 0) continue;
      __m128d x = _mm_add_pd(_mm_mul_pd(factor, _mm_sub_pd(v, origin)), half);
      // maxpd gives its second operand when the first is not a number.
      x = _mm_min_pd(_mm_max_pd(x, zero), ceiling);
      const __m128i index = _mm_cvttpd_epi32(x);
      if (valid & 1) bins[_mm_cvtsi128_si32(index)]++;
      if (valid & 2) bins[_mm_cvtsi128_si32(_mm_srli_si128(index, 4))]++;
    }
#endif

    for (; i < count; i++) {
      const double v = values[i];
      if (!(v >= lowest && v <= validMax)) continue;
      const double x = scale * (v - start) + 0.5;
      bins[(x >= 0.0) ? ((x < top + 1.0) ? (int) x : last) : 0]++;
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
