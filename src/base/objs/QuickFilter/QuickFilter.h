#ifndef QuickFilter_h
#define QuickFilter_h

#include <vector>

namespace Orva {

  /**
   * Average, variance and count of the valid pixels in a width x height box
   * around every sample of a line.
   *
   * Per column of the line it keeps running sums of the values, their
   * squares and their count over the lines currently held. The caller slides
   * the box down a cube by removing the oldest line and adding the next.
   * Querying the samples of a line in ascending order updates the box sums
   * by one column at a time. Columns beyond either end of the line are
   * mirrored back into it (the edge column is not repeated).
   *
   * A value is counted when it is not a special pixel and lies within
   * [Low(), High()].
   */
  class QuickFilter {
    public:
      QuickFilter(int ns, int width, int height);

      QuickFilter(QuickFilter const &) = delete;
      QuickFilter &operator=(QuickFilter const &) = delete;

      void Reset();
      void AddLine(const double *line);
      void RemoveLine(const double *line);

      double Average(int index);
      double Variance(int index);
      int Count(int index);
      void Compute(int index);

      void SetMinMax(double minimum, double maximum);
      void SetMinimumPixels(int pixels);

      int Width() const { return p_width; }
      int HalfWidth() const { return p_halfWidth; }
      int Height() const { return p_height; }
      int HalfHeight() const { return p_halfHeight; }
      int Samples() const { return p_ns; }
      int MinimumPixels() const { return p_minimumPixels; }
      double Low() const { return p_minimum; }
      double High() const { return p_maximum; }

    private:
      bool isCounted(double value) const;
      int mirror(int column) const;

      std::vector<double> p_sums;
      std::vector<double> p_sumsqr;
      std::vector<int> p_count;
      int p_ns;
      double p_minimum;
      double p_maximum;
      int p_minimumPixels;
      int p_width;
      int p_halfWidth;
      int p_height;
      int p_halfHeight;
      double p_lastSum;
      double p_lastSumsqr;
      int p_lastCount;
      int p_lastIndex;
      int p_linesAdded;
  };
}

#endif
