#ifndef ProcessByQuickFilter_h
#define ProcessByQuickFilter_h

#include "Process.h"

namespace Orva {
  class Buffer;
  class QuickFilter;

  /**
   * Runs a moving window down each band of one input cube, line by line,
   * keeping its per-column sums in a QuickFilter, and hands the program
   * function the current input line, the output line to fill and the
   * filter.
   *
   * While the function runs for line l the filter holds exactly the lines
   * l - h to l + h (h the half height), mirrored about the first and the
   * last line without repeating the edge line. Each output line costs one
   * line added and one removed, whatever the window height.
   *
   * The window size, the valid range and the least count of valid pixels
   * come from SetFilterParameters, or else from the program parameters
   * "SAMPLES", "LINES", "LOW", "HIGH" and "MINIMUM".
   */
  class ProcessByQuickFilter : public Process {
    public:
      ProcessByQuickFilter();
      virtual ~ProcessByQuickFilter();

      void SetFilterParameters(int width, int height, double low, double high, int minimum);
      void GetFilterParameters();

      void StartProcess(void funct(Buffer &in, Buffer &out, QuickFilter &filter));

    private:
      bool p_getParametersFromUser;  //!< Read the filter parameters at StartProcess.
      int p_boxcarSamples;           //!< Width of the window.
      int p_boxcarLines;             //!< Height of the window.
      int p_minimum;                 //!< Least count of valid pixels in a window.
      double p_low;                  //!< Lowest valid value.
      double p_high;                 //!< Highest valid value.
  };
}

#endif
