#ifndef LineManager_h
#define LineManager_h

#include "BufferManager.h"

namespace Orva {
  class Cube;


  /**
   * A buffer manager of one whole line of one band: every line of band 1,
   * then of band 2, and so on; reversed, line 1 of every band, then line 2 of
   * every band (band-interleaved by line).
   */
  class LineManager : public BufferManager {
    public:
      LineManager(int maxsamps, int maxlines, int maxbands,
                  Orva::PixelType type, bool reverse = false);
      LineManager(const Cube &cube, bool reverse = false);

      //! Sets every value of the buffer; see Buffer::operator=(const double&).
      LineManager &operator=(const double &value) {
        Buffer::operator=(value);
        return *this;
      }

      bool SetLine(int line, int band);
  };
}

#endif
