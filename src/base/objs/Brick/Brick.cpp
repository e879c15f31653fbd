#include "Brick.h"

#include <climits>
#include <string>

#include "Cube.h"
#include "iException.h"
#include "Message.h"

namespace Orva {

  //! A brick of nsamps x nlines x nbands stepped over an explicit extent.
  Brick::Brick(int maxsamps, int maxlines, int maxbands,
               int nsamps, int nlines, int nbands,
               Orva::PixelType type, bool reverse) :
    BufferManager(maxsamps, maxlines, maxbands, nsamps, nlines, nbands,
                  type, reverse) {
  }

  //! A brick of nsamps x nlines x nbands stepped over a cube's extent, of its pixel type.
  Brick::Brick(const Cube &cube, int nsamps, int nlines, int nbands, bool reverse) :
    BufferManager(cube.getSampleCount(), cube.getLineCount(), cube.getBandCount(),
                  nsamps, nlines, nbands, cube.getPixelType(), reverse) {
  }


  //! A brick whose extent is its own shape: one map position.
  Brick::Brick(int nsamps, int nlines, int nbands, Orva::PixelType type,
               bool reverse) :
    BufferManager(nsamps, nlines, nbands, nsamps, nlines, nbands, type,
                  reverse) {
  }


  /**
   * Moves to brick number brick, counted from 1 (map position brick - 1).
   *
   * @return true while the brick lies within the walk
   */
  bool Brick::SetBrick(int brick) {
    if (brick < 1) {
      std::string message = "Invalid value for argument [brick]";
      throw iException::Message(iException::ProgrammerError, message, "Brick",
                                __LINE__);
    }
    return setpos((long long) brick - 1);
  }


  /**
   * Gives the brick a new shape with new (undefined) contents. The walk's
   * increments, offsets, map count and position are left as they were; call
   * SetIncrements() to step the walk by the new shape.
   *
   * The new shape is checked as a new buffer's is; a rejected shape leaves
   * the brick unchanged. If the arrays cannot be allocated the brick is left
   * empty (no pixels) and the allocation error is raised.
   */
  void Brick::Resize(int nsamps, int nlines, int nbands) {
    if (nsamps <= 0) {
      std::string message = "Invalid value for sample dimensions (nsamps)";
      throw iException::Message(iException::ProgrammerError, message, "Brick", __LINE__);
    }
    if (nlines <= 0) {
      std::string message = "Invalid value for line dimensions (nlines)";
      throw iException::Message(iException::ProgrammerError, message, "Brick", __LINE__);
    }
    if (nbands <= 0) {
      std::string message = "Invalid value for band dimensions (nbands)";
      throw iException::Message(iException::ProgrammerError, message, "Brick", __LINE__);
    }
    long long pixels = (long long) nsamps * (long long) nlines * (long long) nbands;
    if (pixels > INT_MAX) {
      throw iException::Message(iException::SystemError,
                                Message::MemoryAllocationFailed(), "Brick", __LINE__);
    }

    p_nsamps = nsamps;
    p_nlines = nlines;
    p_nbands = nbands;
    p_npixels = (int) pixels;

    try {
      Allocate();   // frees the old arrays first
    }
    catch (iException &) {
      // No arrays are held: leave a shape that matches them.
      p_nsamps = 0;
      p_nlines = 0;
      p_nbands = 0;
      p_npixels = 0;
      throw;
    }
  }
}
