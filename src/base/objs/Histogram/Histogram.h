#ifndef Histogram_h
#define Histogram_h

#include <cstdint>
#include <string>
#include <vector>

#include "Statistics.h"

namespace Orva {
  class Cube;
  class Progress;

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
   *
   * A histogram of a cube band chooses its binning from the cube's pixel
   * type: 256 bins over the stored byte range, 65536 over the stored word
   * range, or, for real pixels and whenever a bin count is given, the
   * minimum to maximum of the band's valid pixels found by a first reading
   * pass. Its valid range stays the default one.
   */
  class Histogram : public Statistics {
    public:
      Histogram(double minimum, double maximum, int bins);
      Histogram(Cube &cube, int band, Progress *progress,
                double startSample, double startLine,
                double endSample, double endLine,
                int bins, bool addCubeData);

      void InitializeFromCube(Cube &cube, int band, Progress *progress, int bins,
                              double startSample, double startLine,
                              double endSample, double endLine);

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
      //! The centre of the first bin.
      double BinRangeStart() const { return p_binRangeStart; }
      //! The centre of the last bin.
      double BinRangeEnd() const { return p_binRangeEnd; }

      double Percent(double percent) const;
      double Median() const;
      double Mode() const;
      double Skew() const;

    private:
      int binIndex(double value) const;
      void checkIndex(int index) const;
      static void resolveWindow(const Cube &cube, double &startSample, double &startLine,
                                double &endSample, double &endLine);
      void readWindow(Cube &cube, int band, Progress *progress, const std::string &text,
                      double startSample, double startLine, double endSample,
                      double endLine, Statistics *target);

      std::vector<std::int64_t> p_bins;
      double p_binRangeStart;
      double p_binRangeEnd;
  };
}

#endif
