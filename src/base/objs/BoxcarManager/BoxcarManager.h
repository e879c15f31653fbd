#ifndef BoxcarManager_h
#define BoxcarManager_h

#include "BufferManager.h"

namespace Orva {
  class Cube;


  /**
   * A boxSamples x boxLines x 1 window centred on every pixel of every band
   * in turn (samples fastest, then lines, then bands), for neighbourhood
   * filters. For an even size the pixel is the one before the middle, so a
   * 4 x 4 box starts one sample and one line before its pixel. Windows at the
   * edges hang over the extent.
   */
  class BoxcarManager : public BufferManager {
    public:
      BoxcarManager(int maxsamps, int maxlines, int maxbands,
                    int boxSamples, int boxLines, Orva::PixelType type);
      BoxcarManager(const Cube &cube, const int &boxSamples, const int &boxLines);

      //! Sets every value of the buffer; see Buffer::operator=(const double&).
      BoxcarManager &operator=(const double &value) {
        Buffer::operator=(value);
        return *this;
      }
  };
}

#endif
