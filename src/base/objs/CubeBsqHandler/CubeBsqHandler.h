#ifndef CubeBsqHandler_h
#define CubeBsqHandler_h

#include "CubeIoHandler.h"

namespace Orva {

  /**
   * The I/O handler of band-sequential cubes (Core/Format "BandSequential").
   *
   * A chunk is all samples of a line x L lines x 1 band, where L is the line
   * count when it is below 1024, else the largest power of two from 1024
   * down to 2 that divides the line count, else 1. Chunks cover each band
   * exactly, so the data area is the plain band-sequential order and each
   * chunk is one contiguous run of bytes.
   */
  class CubeBsqHandler : public CubeIoHandler {
    public:
      CubeBsqHandler(QFile *dataFile, const QList<int> *virtualBandList,
                     const Pvl &label, bool alreadyOnDisk);
      virtual ~CubeBsqHandler();

      void updateLabels(Pvl &label) override;

    protected:
      void readRaw(RawCubeChunk &chunkToFill) override;
      void writeRaw(const RawCubeChunk &chunkToWrite) override;
      long long chunkStartByte(const RawCubeChunk &chunk) const override;

    private:
      CubeBsqHandler(const CubeBsqHandler &other);
      CubeBsqHandler &operator=(const CubeBsqHandler &other);

      long long getChunkStartByte(const RawCubeChunk &chunk) const;
  };
}

#endif
