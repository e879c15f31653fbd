#ifndef Brick_h
#define Brick_h

#include "BufferManager.h"

namespace Orva {
  class Cube;


  /**
   * A buffer manager of any samples x lines x bands shape, stepped over its
   * extent by its own size and resizable. Bricks at the right, bottom and
   * last-band edges hang over the extent when the shape does not divide it.
   *
   * Made with no extent of its own, a brick has one map position and serves
   * as a stand-alone block placed with SetBasePosition().
   */
  class Brick : public BufferManager {
    public:
      Brick(int maxsamps, int maxlines, int maxbands,
            int nsamps, int nlines, int nbands,
            Orva::PixelType type, bool reverse = false);
      Brick(const Cube &cube, int nsamps, int nlines, int nbands,
            bool reverse = false);
      Brick(int nsamps, int nlines, int nbands, Orva::PixelType type,
            bool reverse = false);

      //! Sets every value of the buffer; see Buffer::operator=(const double&).
      Brick &operator=(const double &value) {
        Buffer::operator=(value);
        return *this;
      }

      bool SetBrick(int brick);
      void Resize(int nsamps, int nlines, int nbands);
  };
}

#endif
