#include "QuickFilter.h"

#include <cfloat>

#include "iException.h"
#include "SpecialPixel.h"

namespace Orva {

  namespace {
    //! The last index of a box whose sums must be recomputed.
    const int noIndex = -100;
  }

  /**
   * A filter over lines of ns samples with a width x height box; both sizes
   * must be odd and at least 1.
   */
  QuickFilter::QuickFilter(int ns, int width, int height) {
    if (ns <= 0) {
      throw iException::Message(iException::ProgrammerError,
          "Invalid value for [ns] in QuickFilter constructor", "QuickFilter", __LINE__);
    }
    if (width <= 0) {
      throw iException::Message(iException::ProgrammerError,
          "[Width] must be must be greater than or equal to one in "
          "QuickFilter constructor", "QuickFilter", __LINE__);
    }
    if (width % 2 == 0) {
      throw iException::Message(iException::ProgrammerError,
          "[Width] must be must be odd in QuickFilter constructor", "QuickFilter", __LINE__);
    }
    if (height <= 0) {
      throw iException::Message(iException::ProgrammerError,
          "[Height] must be must be greater than or equal to one in "
          "QuickFilter constructor", "QuickFilter", __LINE__);
    }
    if (height % 2 == 0) {
      throw iException::Message(iException::ProgrammerError,
          "[Height] must be must be odd in QuickFilter constructor", "QuickFilter", __LINE__);
    }

    p_sums.assign(ns, 0.0);
    p_sumsqr.assign(ns, 0.0);
    p_count.assign(ns, 0);

    p_ns = ns;
    p_minimum = -DBL_MAX;
    p_maximum = DBL_MAX;
    p_minimumPixels = 0;
    p_width = width;
    p_halfWidth = width / 2;
    p_height = height;
    p_halfHeight = height / 2;

    Reset();
  }


  //! Empties the filter: no lines held, all sums 0.
  void QuickFilter::Reset() {
    for (int i = 0; i < p_ns; i++) {
      p_sums[i] = 0.0;
      p_sumsqr[i] = 0.0;
      p_count[i] = 0;
    }
    p_lastSum = 0.0;
    p_lastSumsqr = 0.0;
    p_lastCount = 0;
    p_lastIndex = noIndex;
    p_linesAdded = 0;
  }


  bool QuickFilter::isCounted(double value) const {
    return value >= Orva::ValidMinimum && value >= p_minimum && value <= p_maximum;
  }


  /**
   * The column of the line that a box column stands for: positions before
   * the start map to -c and positions past the end to 2 ns - 2 - c. A box
   * wider than twice the line reflects again until the position lies inside
   * the line (a line of one sample has only column 0).
   */
  int QuickFilter::mirror(int column) const {
    if (column >= 0 && column < p_ns) return column;
    if (p_ns == 1) return 0;

    const int period = 2 * (p_ns - 1);
    int c = column % period;
    if (c < 0) c += period;
    if (c >= p_ns) c = period - c;
    return c;
  }


  /**
   * Adds a line of Samples() values to the column sums. At most Height()
   * lines can be held at once.
   */
  void QuickFilter::AddLine(const double *line) {
    if (p_linesAdded == p_height) {
      throw iException::Message(iException::ProgrammerError,
          "Number of lines added exceeds boxcar height ... "
          "use RemoveLine before AddLine", "QuickFilter", __LINE__);
    }

    p_linesAdded++;
    bool counted = false;
    for (int i = 0; i < p_ns; i++) {
      const double v = line[i];
      if (isCounted(v)) {
        p_sums[i] += v;
        p_sumsqr[i] += v * v;
        p_count[i]++;
        counted = true;
      }
    }
    if (counted) p_lastIndex = noIndex;
  }


  //! Takes a previously added line out of the column sums.
  void QuickFilter::RemoveLine(const double *line) {
    bool counted = false;
    for (int i = 0; i < p_ns; i++) {
      const double v = line[i];
      if (isCounted(v)) {
        p_sums[i] -= v;
        p_sumsqr[i] -= v * v;
        p_count[i]--;
        counted = true;
      }
    }
    if (counted) p_lastIndex = noIndex;
    p_linesAdded--;
  }


  /**
   * Brings the box sums to the box centred on sample index (0-based). The
   * next sample in order costs one column out and one column in; any other
   * sample sums the whole box afresh.
   */
  void QuickFilter::Compute(int index) {
    if (p_lastIndex != noIndex) {
      if (index == p_lastIndex) return;
    }

    if (p_lastIndex != noIndex && index == p_lastIndex + 1) {
      const int leaving = mirror(index - p_halfWidth - 1);
      p_lastSum -= p_sums[leaving];
      p_lastSumsqr -= p_sumsqr[leaving];
      p_lastCount -= p_count[leaving];

      const int entering = mirror(index + p_halfWidth);
      p_lastSum += p_sums[entering];
      p_lastSumsqr += p_sumsqr[entering];
      p_lastCount += p_count[entering];
    }
    else {
      p_lastSum = 0.0;
      p_lastSumsqr = 0.0;
      p_lastCount = 0;
      for (int c = index - p_halfWidth; c <= index + p_halfWidth; c++) {
        const int column = mirror(c);
        p_lastSum += p_sums[column];
        p_lastSumsqr += p_sumsqr[column];
        p_lastCount += p_count[column];
      }
    }

    p_lastIndex = index;
  }


  //! The average of the counted values in the box; Null with too few of them.
  double QuickFilter::Average(int index) {
    Compute(index);
    if (p_lastCount < p_minimumPixels || p_lastCount < 1) return Orva::Null;
    return p_lastSum / (double) p_lastCount;
  }


  //! The sample variance of the counted values in the box; Null with too few.
  double QuickFilter::Variance(int index) {
    Compute(index);
    if (p_lastCount < p_minimumPixels || p_lastCount <= 1) return Orva::Null;

    const double n = (double) p_lastCount;
    double d = n * p_lastSumsqr - p_lastSum * p_lastSum;
    if (d < 0.0) d = 0.0;
    return d / (n * (n - 1.0));
  }


  //! The number of counted values in the box.
  int QuickFilter::Count(int index) {
    Compute(index);
    return p_lastCount;
  }


  /**
   * Sets the range of values that are counted. Lines already added are not
   * re-counted, so set it before adding any.
   */
  void QuickFilter::SetMinMax(double minimum, double maximum) {
    if (minimum >= maximum) {
      throw iException::Message(iException::ProgrammerError,
          "Minimum must be less than maximum in [QuickFilter::SetMinMax]",
          "QuickFilter", __LINE__);
    }
    p_minimum = minimum;
    p_maximum = maximum;
    p_lastIndex = noIndex;
  }


  /**
   * Sets the fewest counted values a box needs for an average or variance;
   * a count above the box size is lowered to it.
   */
  void QuickFilter::SetMinimumPixels(int pixels) {
    if (pixels < 0) {
      throw iException::Message(iException::ProgrammerError,
          "Pixels must be greater than or equal to zero in "
          "[QuickFilter::SetMinimumPixels]", "QuickFilter", __LINE__);
    }
    p_minimumPixels = pixels;
    if (p_minimumPixels > p_width * p_height) {
      p_minimumPixels = p_width * p_height;
    }
  }
}
