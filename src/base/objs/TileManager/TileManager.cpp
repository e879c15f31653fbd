#include "TileManager.h"

#include <string>

#include "Cube.h"
#include "iException.h"

namespace Orva {

  /**
   * Tiles of tileSamples x tileLines x 1 over an extent of
   * maxsamps x maxlines x maxbands. The tile size is checked as a buffer's
   * shape before the tile counts are computed.
   */
  TileManager::TileManager(int maxsamps, int maxlines, int maxbands,
                           int tileSamples, int tileLines,
                           Orva::PixelType type) :
    BufferManager(maxsamps, maxlines, maxbands, tileSamples, tileLines, 1, type,
                  false) {
    p_numSampTiles = (maxsamps - 1) / tileSamples + 1;
    p_numLineTiles = (maxlines - 1) / tileLines + 1;
  }

  //! Tiles of tileSamples x tileLines x 1 over a cube's samples, lines and (virtual) bands.
  TileManager::TileManager(const Cube &cube, int tileSamples, int tileLines) :
    BufferManager(cube.getSampleCount(), cube.getLineCount(), cube.getBandCount(),
                  tileSamples, tileLines, 1, cube.getPixelType(), false) {
    p_numSampTiles = (cube.getSampleCount() - 1) / tileSamples + 1;
    p_numLineTiles = (cube.getLineCount() - 1) / tileLines + 1;
  }


  /**
   * Moves to tile number tile of band band, both counted from 1; tiles are
   * numbered across the samples first, then down the lines. There is no
   * upper bound check: a tile past the last one of a band addresses a tile of
   * a following band, and a position past the end returns false.
   *
   * @return true while the position lies within the walk
   */
  bool TileManager::SetTile(int tile, int band) {
    if (tile < 1) {
      std::string message = "Invalid value for argument [tile]";
      throw iException::Message(iException::ProgrammerError, message,
                                "TileManager", __LINE__);
    }
    if (band < 1) {
      std::string message = "Invalid value for argument [band]";
      throw iException::Message(iException::ProgrammerError, message,
                                "TileManager", __LINE__);
    }

    long long map = (long long)(band - 1) * p_numSampTiles * p_numLineTiles +
                    tile - 1;
    return setpos(map);
  }
}
