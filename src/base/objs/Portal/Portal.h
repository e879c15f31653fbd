#ifndef Portal_h
#define Portal_h

#include "BufferManager.h"

namespace Orva {

  /**
   * A one-band window of samples x lines pixels placed around a fractional
   * cube position, as interpolators need.
   *
   * The hot spot (hot sample, hot line) is the position within the window
   * that is put at the requested point: placing the portal at (s, l) sets its
   * first pixel to sample floor(s - hot sample) and line floor(l - hot line).
   * With the default hot spot (-0.5, -0.5) the first pixel is the one that
   * contains (s, l), pixel n spanning n - 0.5 to n + 0.5.
   */
  class Portal : public BufferManager {
    public:
      Portal(int nsamps, int nlines, Orva::PixelType type,
             double hotSample = -0.5, double hotLine = -0.5);

      //! Sets every value of the buffer; see Buffer::operator=(const double&).
      Portal &operator=(const double &value) {
        Buffer::operator=(value);
        return *this;
      }

      void SetPosition(double sample, double line, int band);

    private:
      double p_hotSample;  //!< window sample placed at the requested sample
      double p_hotLine;    //!< window line placed at the requested line
  };
}

#endif
