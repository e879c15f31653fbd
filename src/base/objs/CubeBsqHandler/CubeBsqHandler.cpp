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
    long long startByte = getChunkStartByte(chunkToFill);
    QFile *dataFile = getDataFile();
    int byteCount = chunkToFill.getByteCount();

    bool success = false;
    if (dataFile->seek(startByte)) {
      QByteArray binaryData(byteCount, Qt::Uninitialized);
      qint64 bytesRead = dataFile->read(binaryData.data(), byteCount);
      if (bytesRead == byteCount) {
        chunkToFill.setRawData(std::move(binaryData));
        success = true;
      }
    }

    if (!success) {
      std::string message = "Reading from the file [" + iString(dataFile->fileName()) +
          "] failed with reading [" + iString(byteCount) + "] bytes at position [" +
          iString(startByte) + "]";
      throw iException::Message(iException::IoError, message, "CubeBsqHandler",
                                __LINE__);
    }
  }


  //! Writes a chunk to its run of bytes in the file.
  void CubeBsqHandler::writeRaw(const RawCubeChunk &chunkToWrite) {
    long long startByte = getChunkStartByte(chunkToWrite);
    QFile *dataFile = getDataFile();
    int byteCount = chunkToWrite.getByteCount();

    bool success = false;
    if (dataFile->seek(startByte)) {
      qint64 bytesWritten = dataFile->write(chunkToWrite.getRawData().constData(),
                                            byteCount);
      success = (bytesWritten == byteCount);
    }

    if (!success) {
      std::string message = "Writing to the file [" + iString(dataFile->fileName()) +
          "] failed with writing [" + iString(byteCount) + "] bytes at position [" +
          iString(startByte) + "]";
      throw iException::Message(iException::IoError, message, "CubeBsqHandler",
                                __LINE__);
    }
  }


  //! The 0-based position of a chunk in the data file.
  long long CubeBsqHandler::getChunkStartByte(const RawCubeChunk &chunk) const {
    return getDataStartByte() + (long long) getChunkIndex(chunk) * getBytesPerChunk();
  }
}
