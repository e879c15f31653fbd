// The chunk geometry of cube I/O: the cube's and the chunks' extents, the
// data area's size and start, chunk indices and placements, and setting the
// chunk sizes once (which sizes a new file or checks an existing one).
#include "CubeIoHandler.h"

#include <climits>
#include <string>
#include <utility>

#include <QFile>

#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "RawCubeChunk.h"

namespace Orva {
  //! Bytes of the data area: chunk count x bytes per chunk.
  long long CubeIoHandler::getDataSize() const {
    return (long long) getChunkCount() * getBytesPerChunk();
  }


  //! Bands stored in the file.
  int CubeIoHandler::getBandCount() const {
    return m_numBands;
  }


  int CubeIoHandler::getBandCountInChunk() const {
    return m_bandsInChunk;
  }


  //! Chunk samples x lines x bands x bytes per pixel.
  long long CubeIoHandler::getBytesPerChunk() const {
    return (long long) m_samplesInChunk * (long long) m_linesInChunk *
           (long long) m_bandsInChunk * (long long) SizeOf(m_pixelType);
  }


  int CubeIoHandler::getChunkCountInBandDimension() const {
    if (m_bandsInChunk < 1 || m_numBands < 1) return 0;
    return (int) (((long long) m_numBands + m_bandsInChunk - 1) / m_bandsInChunk);
  }


  int CubeIoHandler::getChunkCountInLineDimension() const {
    if (m_linesInChunk < 1 || m_numLines < 1) return 0;
    return (int) (((long long) m_numLines + m_linesInChunk - 1) / m_linesInChunk);
  }


  int CubeIoHandler::getChunkCountInSampleDimension() const {
    if (m_samplesInChunk < 1 || m_numSamples < 1) return 0;
    return (int) (((long long) m_numSamples + m_samplesInChunk - 1) / m_samplesInChunk);
  }


  /**
   * The index of a chunk: that of its first pixel, the sample direction
   * fastest, then lines, then bands.
   */
  int CubeIoHandler::getChunkIndex(const RawCubeChunk &chunk) const {
    int sampleIndex = (chunk.getStartSample() - 1) / getSampleCountInChunk();
    int lineIndex = (chunk.getStartLine() - 1) / getLineCountInChunk();
    int bandIndex = (chunk.getStartBand() - 1) / getBandCountInChunk();

    return sampleIndex +
           lineIndex * getChunkCountInSampleDimension() +
           bandIndex * getChunkCountInSampleDimension() *
           getChunkCountInLineDimension();
  }


  //! Offset of chunk 0 in the data file, counted from 0.
  long long CubeIoHandler::getDataStartByte() const {
    return m_startByte;
  }


  QFile *CubeIoHandler::getDataFile() {
    return m_dataFile;
  }


  int CubeIoHandler::getLineCount() const {
    return m_numLines;
  }


  int CubeIoHandler::getLineCountInChunk() const {
    return m_linesInChunk;
  }


  Orva::PixelType CubeIoHandler::getPixelType() const {
    return m_pixelType;
  }


  int CubeIoHandler::getSampleCount() const {
    return m_numSamples;
  }


  int CubeIoHandler::getSampleCountInChunk() const {
    return m_samplesInChunk;
  }


  /**
   * Sets the chunk extent, once. A file being created is extended to its
   * full size; an existing one must be large enough to hold the data area.
   */
  void CubeIoHandler::setChunkSizes(int numSamples, int numLines, int numBands) {
    if (m_samplesInChunk != -1 || m_linesInChunk != -1 || m_bandsInChunk != -1) {
      std::string message = "You cannot change the chunk sizes once set";
      throw iException::Message(iException::ProgrammerError, message, "CubeIoHandler",
                                __LINE__);
    }
    const std::pair<int, char const *> sizes[] = {
        {numSamples, "samples"}, {numLines, "lines"}, {numBands, "bands"}};
    for (auto const &size : sizes) {
      if (size.first >= 1) continue;
      std::string message = std::string("Negative and zero chunk sizes are not supported, ") +
                            size.second + " per chunk cannot be [" + iString(size.first) + "]";
      throw iException::Message(iException::ProgrammerError, message, "CubeIoHandler",
                                __LINE__);
    }

    // A chunk is held in one byte array and chunks are numbered with ints.
    long long chunkBytes = (long long) numSamples * (long long) numLines *
                           (long long) numBands * (long long) SizeOf(m_pixelType);
    long long chunkCount = 0;
    if (m_numSamples > 0 && m_numLines > 0 && m_numBands > 0) {
      chunkCount = ((long long) m_numSamples + numSamples - 1) / numSamples *
                   (((long long) m_numLines + numLines - 1) / numLines) *
                   (((long long) m_numBands + numBands - 1) / numBands);
    }
    if (chunkBytes > INT_MAX || chunkCount > INT_MAX) {
      std::string message = "Chunks of [" + iString(numSamples) + ", " +
          iString(numLines) + ", " + iString(numBands) + "] pixels over a cube of [" +
          iString(m_numSamples) + ", " + iString(m_numLines) + ", " +
          iString(m_numBands) + "] pixels are too large or too many to be handled";
      throw iException::Message(iException::ProgrammerError, message, "CubeIoHandler",
                                __LINE__);
    }

    m_samplesInChunk = numSamples;
    m_linesInChunk = numLines;
    m_bandsInChunk = numBands;

    long long requiredSize = getDataStartByte() + getDataSize();

    if (m_dataIsOnDiskMap) {
      if (!m_dataFile->resize(requiredSize)) {
        std::string message = "Unable to resize the file [" +
            Filename::ToStd(m_dataFile->fileName()) + "] to [" + iString(requiredSize) +
            " bytes] to hold the cube data";
        throw iException::Message(iException::IoError, message, "CubeIoHandler",
                                  __LINE__);
      }
    }
    else {
      long long fileSize = m_dataFile->size();
      if (fileSize < requiredSize) {
        std::string message = "File size [" + iString(fileSize) +
            " bytes] not big enough to hold data [" + iString(requiredSize) +
            " bytes] where the offset to the cube data is [" +
            iString(getDataStartByte()) + " bytes]";
        throw iException::Message(iException::ProgrammerError, message, "CubeIoHandler",
                                  __LINE__);
      }
    }
  }


  int CubeIoHandler::getChunkCount() const {
    return getChunkCountInSampleDimension() * getChunkCountInLineDimension() *
           getChunkCountInBandDimension();
  }


  //! The inclusive bounds of chunk chunkIndex; ends may lie past the cube.
  void CubeIoHandler::getChunkPlacement(int chunkIndex, int &startSample,
                                        int &startLine, int &startBand,
                                        int &endSample, int &endLine,
                                        int &endBand) const {
    int chunkSampleIndex = chunkIndex % getChunkCountInSampleDimension();
    int remainder = chunkIndex / getChunkCountInSampleDimension();
    int chunkLineIndex = remainder % getChunkCountInLineDimension();
    int chunkBandIndex = remainder / getChunkCountInLineDimension();

    startSample = chunkSampleIndex * getSampleCountInChunk() + 1;
    endSample = startSample + getSampleCountInChunk() - 1;
    startLine = chunkLineIndex * getLineCountInChunk() + 1;
    endLine = startLine + getLineCountInChunk() - 1;
    startBand = chunkBandIndex * getBandCountInChunk() + 1;
    endBand = startBand + getBandCountInChunk() - 1;
  }
}
