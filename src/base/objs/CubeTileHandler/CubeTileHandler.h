#ifndef CubeTileHandler_h
#define CubeTileHandler_h

#include "CubeIoHandler.h"

namespace Orva {

  /**
   * The I/O handler of tiled cubes (Core/Format other than
   * "BandSequential").
   *
   * A chunk is a tile of TileSamples x TileLines x 1 band. Tiles are stored
   * whole, also where they reach past the cube's right and bottom edges
   * (padding), tile columns fastest, then tile rows, then bands. An existing
   * cube's label gives the tile extent; for a new cube each axis gets
   * findGoodSize(2048 / bytes per pixel, axis length).
   */
  class CubeTileHandler : public CubeIoHandler {
    public:
      CubeTileHandler(QFile *dataFile, const QList<int> *virtualBandList,
                      const Pvl &label, bool alreadyOnDisk);
      virtual ~CubeTileHandler();

      void updateLabels(Pvl &label) override;

      int findGoodSize(int maxSize, int dimensionSize) const;

    protected:
      void readRaw(RawCubeChunk &chunkToFill) override;
      void writeRaw(const RawCubeChunk &chunkToWrite) override;
      long long chunkStartByte(const RawCubeChunk &chunk) const override;

    private:
      CubeTileHandler(const CubeTileHandler &other);
      CubeTileHandler &operator=(const CubeTileHandler &other);

      long long getTileStartByte(const RawCubeChunk &chunk) const;
  };
}

#endif
