#ifndef BandManager_h
#define BandManager_h

#include "BufferManager.h"

namespace Orva {
  class Cube;


  /**
   * A buffer manager of one pixel of every band: the spectrum at each
   * (sample, line) in turn, samples fastest, then lines (reversed: lines
   * fastest, then samples). Its walk has samples x lines positions.
   */
  class BandManager : public BufferManager {
    public:
      BandManager(int maxsamps, int maxlines, int maxbands,
                  Orva::PixelType type, bool reverse = false);
      BandManager(const Cube &cube, bool reverse = false);

      //! Sets every value of the buffer; see Buffer::operator=(const double&).
      BandManager &operator=(const double &value) {
        Buffer::operator=(value);
        return *this;
      }

      bool SetBand(int sample, int line);
  };
}

#endif
