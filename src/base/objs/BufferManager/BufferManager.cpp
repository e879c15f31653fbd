#include "BufferManager.h"

#include <string>

#include "iException.h"
#include "iString.h"

namespace Orva {

  namespace {
    //! Raises the PROGRAMMER ERROR for a count or step that must be at least 1.
    void checkPositive(int value, std::string const &what, int line) {
      if (value < 1) {
        std::string message = "Invalid value for " + what + " [" + iString(value) + "]";
        throw iException::Message(iException::ProgrammerError, message,
                                  "BufferManager", line);
      }
    }

    //! Number of start positions along an axis of the given extent.
    long long positions(int extent, int increment) {
      return (long long)((extent - 1) / increment) + 1;
    }

    //! The last start position along an axis.
    int lastStart(int extent, int increment) {
      return increment * ((extent - 1) / increment) + 1;
    }
  }


  /**
   * A buffer of bufsamps x buflines x bufbands pixels of the given type that
   * walks an extent of maxsamps x maxlines x maxbands in steps of its own
   * shape. With reverse false samples advance fastest, then lines, then
   * bands; with reverse true bands, then lines, then samples.
   *
   * The buffer's shape is checked first (Buffer), then the extent, which must
   * be at least 1 along every axis.
   */
  BufferManager::BufferManager(int maxsamps, int maxlines, int maxbands,
                               int bufsamps, int buflines, int bufbands,
                               Orva::PixelType type, bool reverse) :
    Buffer(bufsamps, buflines, bufbands, type),
    p_maxsamps(maxsamps), p_maxlines(maxlines), p_maxbands(maxbands),
    p_sinc(1), p_linc(1), p_binc(1), p_soff(0), p_loff(0), p_boff(0),
    p_currentSample(1), p_currentLine(1), p_currentBand(1),
    p_nmaps(0), p_currentMap(0), p_reverse(reverse), p_onWalk(true) {

    checkPositive(maxsamps, "cube samples", __LINE__);
    checkPositive(maxlines, "cube lines", __LINE__);
    checkPositive(maxbands, "cube bands", __LINE__);

    SetIncrements(bufsamps, buflines, bufbands);
  }


  /**
   * Sets the step between positions along each axis, which must be at least 1.
   * Resets the offsets to 0 and the walk to map position 0 at (1, 1, 1), and
   * recomputes the number of map positions. The base position is not changed
   * until the next move.
   */
  void BufferManager::SetIncrements(int samples, int lines, int bands) {
    checkPositive(samples, "sample increment", __LINE__);
    checkPositive(lines, "line increment", __LINE__);
    checkPositive(bands, "band increment", __LINE__);

    p_sinc = samples;
    p_linc = lines;
    p_binc = bands;

    p_soff = 0;
    p_loff = 0;
    p_boff = 0;

    p_currentSample = 1;
    p_currentLine = 1;
    p_currentBand = 1;
    p_currentMap = 0;
    p_onWalk = true;

    p_nmaps = positions(p_maxsamps, p_sinc) * positions(p_maxlines, p_linc) *
              positions(p_maxbands, p_binc);
  }


  /**
   * Sets the amounts added to the walk position to give the buffer's base
   * position; they take effect at the next move.
   */
  void BufferManager::SetOffsets(int samples, int lines, int bands) {
    p_soff = samples;
    p_loff = lines;
    p_boff = bands;
  }


  /**
   * Moves to map position map and sets the buffer's base position there.
   *
   * Moving past the last position is allowed: the base position is then
   * outside the walk and false is returned.
   *
   * @return true while map is below MaxMap()
   */
  bool BufferManager::setpos(long long map) {
    if (map < 0) {
      std::string message = "Invalid value for argument [map]";
      throw iException::Message(iException::ProgrammerError, message,
                                "BufferManager", __LINE__);
    }

    if (map - 1 == p_currentMap) {
      stepForward();
    }
    else if (map == p_currentMap - 1 && p_onWalk) {
      stepBack();
    }
    else {
      jumpTo(map);
    }

    SetBasePosition(p_currentSample + p_soff, p_currentLine + p_loff,
                    p_currentBand + p_boff);
    p_currentMap = map;
    return map < p_nmaps;
  }


  //! One position forward in walk order.
  void BufferManager::stepForward() {
    if (!p_reverse) {
      p_currentSample += p_sinc;
      if (p_currentSample > p_maxsamps) {
        p_currentSample = 1;
        p_currentLine += p_linc;
        if (p_currentLine > p_maxlines) {
          p_currentLine = 1;
          p_currentBand += p_binc;
        }
      }
    }
    else {
      p_currentBand += p_binc;
      if (p_currentBand > p_maxbands) {
        p_currentBand = 1;
        p_currentLine += p_linc;
        if (p_currentLine > p_maxlines) {
          p_currentLine = 1;
          p_currentSample += p_sinc;
        }
      }
    }
  }


  //! One position back in walk order: the exact inverse of stepForward().
  void BufferManager::stepBack() {
    if (!p_reverse) {
      p_currentSample -= p_sinc;
      if (p_currentSample <= 0) {
        p_currentSample = lastStart(p_maxsamps, p_sinc);
        p_currentLine -= p_linc;
        if (p_currentLine <= 0) {
          p_currentLine = lastStart(p_maxlines, p_linc);
          p_currentBand -= p_binc;
        }
      }
    }
    else {
      p_currentBand -= p_binc;
      if (p_currentBand <= 0) {
        p_currentBand = lastStart(p_maxbands, p_binc);
        p_currentLine -= p_linc;
        if (p_currentLine <= 0) {
          p_currentLine = lastStart(p_maxlines, p_linc);
          p_currentSample -= p_sinc;
        }
      }
    }
  }


  /**
   * Puts the walk position where map forward steps from (1, 1, 1) would put
   * it, computed directly from the position's index along each axis. A
   * position at or past the end leaves the walk at (1, 1, 1).
   */
  void BufferManager::jumpTo(long long map) {
    p_currentSample = 1;
    p_currentLine = 1;
    p_currentBand = 1;
    p_onWalk = map < p_nmaps;
    if (map <= 0 || map >= p_nmaps) return;

    long long ns = positions(p_maxsamps, p_sinc);
    long long nl = positions(p_maxlines, p_linc);
    long long nb = positions(p_maxbands, p_binc);

    if (!p_reverse) {
      p_currentSample += (int)(map % ns) * p_sinc;
      p_currentLine += (int)((map / ns) % nl) * p_linc;
      p_currentBand += (int)(map / (ns * nl)) * p_binc;
    }
    else {
      p_currentBand += (int)(map % nb) * p_binc;
      p_currentLine += (int)((map / nb) % nl) * p_linc;
      p_currentSample += (int)(map / (nb * nl)) * p_sinc;
    }
  }
}
