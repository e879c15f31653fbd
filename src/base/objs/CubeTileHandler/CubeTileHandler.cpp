#include "CubeTileHandler.h"

#include <QByteArray>
#include <QFile>

#include "iException.h"
#include "iString.h"
#include "PixelType.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "RawCubeChunk.h"

namespace Orva {

  /**
   * The tiled handler of a cube: the base handler from the same arguments,
   * then the tile extent from the label's TileSamples and TileLines when
   * Core has a Format keyword, otherwise chosen by findGoodSize().
   */
  CubeTileHandler::CubeTileHandler(QFile *dataFile, const QList<int> *virtualBandList,
                                   const Pvl &label, bool alreadyOnDisk) :
    CubeIoHandler(dataFile, virtualBandList, label, alreadyOnDisk) {

    int pixelBytes = SizeOf(getPixelType());
    if (pixelBytes < 1) {
      std::string message = "A tiled cube cannot hold pixels of type [" +
                            PixelTypeName(getPixelType()) + "]";
      throw iException::Message(iException::ProgrammerError, message,
                                "CubeTileHandler", __LINE__);
    }

    const PvlObject &core = label.FindObject("OrvaCube").FindObject("Core");

    int tileSamples;
    int tileLines;
    if (core.HasKeyword("Format")) {
      tileLines = iString(core.FindKeyword("TileLines")[0]).ToInteger();
      tileSamples = iString(core.FindKeyword("TileSamples")[0]).ToInteger();
    }
    else {
      tileSamples = findGoodSize(2048 / pixelBytes, getSampleCount());
      tileLines = findGoodSize(2048 / pixelBytes, getLineCount());
    }

    setChunkSizes(tileSamples, tileLines, 1);
  }


  //! Writes the cached changes (and, for a new cube, the untouched tiles).
  CubeTileHandler::~CubeTileHandler() {
    flushOnDestruction();
  }


  //! Puts Format "Tile", TileSamples and TileLines into OrvaCube/Core.
  void CubeTileHandler::updateLabels(Pvl &label) {
    PvlObject &core = label.FindObject("OrvaCube").FindObject("Core");
    core.AddKeyword(PvlKeyword("Format", "Tile"), PvlContainer::Replace);
    core.AddKeyword(PvlKeyword("TileSamples", iString(getSampleCountInChunk())),
                    PvlContainer::Replace);
    core.AddKeyword(PvlKeyword("TileLines", iString(getLineCountInChunk())),
                    PvlContainer::Replace);
  }


  /**
   * The tile extent along one axis: the axis itself when it fits in
   * maxSize, else the largest divisor of it from maxSize down to 129, else
   * 128 (the last tile padded). A maxSize of 128 or less gives 128.
   */
  int CubeTileHandler::findGoodSize(int maxSize, int dimensionSize) const {
    if (dimensionSize <= maxSize) return dimensionSize;
    if (maxSize <= 128) return 128;

    for (int size = maxSize; size > 128; size--) {
      if (dimensionSize % size == 0) return size;
    }
    return 128;
  }


  //! Fills a chunk from its tile.
  void CubeTileHandler::readRaw(RawCubeChunk &chunkToFill) {
    readChunkBytes(chunkToFill, getTileStartByte(chunkToFill), "CubeTileHandler");
  }


  //! Writes a chunk, padding included, to its tile.
  void CubeTileHandler::writeRaw(const RawCubeChunk &chunkToWrite) {
    writeChunkBytes(chunkToWrite, getTileStartByte(chunkToWrite), "CubeTileHandler");
  }


  //! The 0-based position of a chunk's tile in the data file.
  long long CubeTileHandler::getTileStartByte(const RawCubeChunk &chunk) const {
    return getDataStartByte() + (long long) getChunkIndex(chunk) * getBytesPerChunk();
  }


  //! Every chunk is stored as one run of its bytes, at its tile's place.
  long long CubeTileHandler::chunkStartByte(const RawCubeChunk &chunk) const {
    return getTileStartByte(chunk);
  }
}
