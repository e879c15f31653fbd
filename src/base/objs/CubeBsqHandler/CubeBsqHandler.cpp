#include "CubeBsqHandler.h"

#include <QByteArray>
#include <QFile>

#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "RawCubeChunk.h"

namespace Orva {

  /**
   * The band-sequential handler of a cube: the base handler from the same
   * arguments, then chunks of (samples, L, 1).
   */
  CubeBsqHandler::CubeBsqHandler(QFile *dataFile, const QList<int> *virtualBandList,
                                 const Pvl &label, bool alreadyOnDisk) :
    CubeIoHandler(dataFile, virtualBandList, label, alreadyOnDisk) {

    int numLines = getLineCount();
    int linesPerChunk = numLines;

    if (numLines >= 1024) {
      linesPerChunk = 1;
      for (int candidate = 1024; candidate >= 2; candidate /= 2) {
        if (numLines % candidate == 0) {
          linesPerChunk = candidate;
          break;
        }
      }
    }

    setChunkSizes(getSampleCount(), linesPerChunk, 1);
  }


  //! Writes the cached changes (and, for a new cube, the untouched chunks).
  CubeBsqHandler::~CubeBsqHandler() {
    flushOnDestruction();
  }


  //! Sets Core/Format to "BandSequential", replacing a Format already there.
  void CubeBsqHandler::updateLabels(Pvl &label) {
    PvlObject &core = label.FindObject("OrvaCube").FindObject("Core");
    core.AddKeyword(PvlKeyword("Format", "BandSequential"), PvlContainer::Replace);
  }


  //! Fills a chunk from its run of bytes in the file.
  void CubeBsqHandler::readRaw(RawCubeChunk &chunkToFill) {
    readChunkBytes(chunkToFill, getChunkStartByte(chunkToFill), "CubeBsqHandler");
  }


  //! Writes a chunk to its run of bytes in the file.
  void CubeBsqHandler::writeRaw(const RawCubeChunk &chunkToWrite) {
    writeChunkBytes(chunkToWrite, getChunkStartByte(chunkToWrite), "CubeBsqHandler");
  }


  //! The 0-based position of a chunk in the data file.
  long long CubeBsqHandler::getChunkStartByte(const RawCubeChunk &chunk) const {
    return getDataStartByte() + (long long) getChunkIndex(chunk) * getBytesPerChunk();
  }


  //! Every chunk is stored as one run of its bytes, at its run of bytes's place.
  long long CubeBsqHandler::chunkStartByte(const RawCubeChunk &chunk) const {
    return getChunkStartByte(chunk);
  }
}
