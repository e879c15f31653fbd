#ifndef BufferManager_h
#define BufferManager_h

#include "Buffer.h"

namespace Orva {

  /**
   * A Buffer that walks a fixed shape over the extent of a cube.
   *
   * The walk is a numbered sequence of map positions, 0 to MaxMap() - 1. Each
   * axis has start positions 1, 1 + increment, 1 + 2 x increment, ... up to
   * the last one not beyond the extent, so a shape that does not divide the
   * extent ends with a window hanging over the cube's edge. In the normal
   * order samples advance fastest, then lines, then bands; band-first order
   * advances bands fastest, then lines, then samples. Moving to a position
   * sets the buffer's base position to the walk position plus the offsets.
   *
   * A walk reads:
   * @code
   *   for (mgr.begin(); !mgr.end(); mgr.next()) { ... }
   * @endcode
   *
   * Steps of one position forward or back cost a few additions; a jump to any
   * other position is computed directly.
   */
  class BufferManager : public Buffer {
    public:
      BufferManager(int maxsamps, int maxlines, int maxbands,
                    int bufsamps, int buflines, int bufbands,
                    Orva::PixelType type, bool reverse = false);

      //! Sets every value of the buffer; see Buffer::operator=(const double&).
      BufferManager &operator=(const double &value) {
        Buffer::operator=(value);
        return *this;
      }

      //! Samples of the extent walked over.
      int MaxSamples() const {
        return p_maxsamps;
      }
      //! Lines of the extent walked over.
      int MaxLines() const {
        return p_maxlines;
      }
      //! Bands of the extent walked over.
      int MaxBands() const {
        return p_maxbands;
      }
      //! The number of map positions of the walk.
      long long MaxMap() const {
        return p_nmaps;
      }
      //! The map position last moved to (0 before the first move).
      long long MapPosition() const {
        return p_currentMap;
      }

      void SetIncrements(int samples, int lines, int bands);
      void SetOffsets(int samples, int lines, int bands);

      bool setpos(long long map);

      //! Moves to the first map position; false when the walk is empty.
      bool begin() {
        return setpos(0);
      }
      //! Moves to the next map position; false once past the last one.
      bool next() {
        return setpos(p_currentMap + 1);
      }
      //! True when the current map position is at or beyond the last.
      bool end() const {
        return p_currentMap >= p_nmaps;
      }

    protected:
      //! True when the walk advances bands fastest.
      bool Reversed() const {
        return p_reverse;
      }

    private:
      void stepForward();
      void stepBack();
      void jumpTo(long long map);

      int p_maxsamps;        //!< samples of the extent walked over
      int p_maxlines;        //!< lines of the extent walked over
      int p_maxbands;        //!< bands of the extent walked over

      int p_sinc;            //!< step between sample positions
      int p_linc;            //!< step between line positions
      int p_binc;            //!< step between band positions

      int p_soff;            //!< added to the current sample for the base sample
      int p_loff;            //!< added to the current line for the base line
      int p_boff;            //!< added to the current band for the base band

      int p_currentSample;   //!< walk position, before offsets
      int p_currentLine;     //!< walk position, before offsets
      int p_currentBand;     //!< walk position, before offsets

      long long p_nmaps;       //!< number of map positions
      long long p_currentMap;  //!< map position last moved to

      bool p_reverse;        //!< true: bands advance fastest

      /**
       * False after a jump to a position at or past the end, which leaves the
       * walk position at (1, 1, 1) rather than where stepping would have put
       * it; a step back from there is then computed as a jump.
       */
      bool p_onWalk;
  };
}

#endif
