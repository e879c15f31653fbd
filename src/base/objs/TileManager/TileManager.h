#ifndef TileManager_h
#define TileManager_h

#include "BufferManager.h"

namespace Orva {
  class Cube;


  /**
   * A buffer manager of one tile of one band: tiles across the samples, then
   * down the lines, then band after band. A partial tile at the right or
   * bottom edge counts as a whole tile and its buffer reaches past the edge.
   */
  class TileManager : public BufferManager {
    public:
      TileManager(int maxsamps, int maxlines, int maxbands,
                  int tileSamples, int tileLines, Orva::PixelType type);
      TileManager(const Cube &cube, int tileSamples, int tileLines);

      //! Sets every value of the buffer; see Buffer::operator=(const double&).
      TileManager &operator=(const double &value) {
        Buffer::operator=(value);
        return *this;
      }

      bool SetTile(int tile, int band);

    private:
      int p_numSampTiles;  //!< tiles across the samples of a band
      int p_numLineTiles;  //!< tiles down the lines of a band
  };
}

#endif
