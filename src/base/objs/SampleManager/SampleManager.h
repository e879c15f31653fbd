#ifndef SampleManager_h
#define SampleManager_h

#include "BufferManager.h"

namespace Orva {
  class Cube;


  /**
   * A buffer manager of one whole sample column of one band: every column of
   * band 1, then of band 2, and so on; reversed, column 1 of every band, then
   * column 2 of every band.
   */
  class SampleManager : public BufferManager {
    public:
      SampleManager(int maxsamps, int maxlines, int maxbands,
                    Orva::PixelType type, bool reverse = false);
      SampleManager(const Cube &cube, bool reverse = false);

      //! Sets every value of the buffer; see Buffer::operator=(const double&).
      SampleManager &operator=(const double &value) {
        Buffer::operator=(value);
        return *this;
      }

      bool SetSample(int sample, int band);
  };
}

#endif
