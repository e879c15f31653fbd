// The chunks' file I/O of CubeIoHandler: reads of a chunk's bytes, whole or
// row by row as accesses need them, the read-ahead hints of a walk, and writes
// of chunks whole or in part.
#include "CubeIoHandler.h"

#include <algorithm>
#include <climits>
#include <string>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

#include "CubeIoHandlerState.inc"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "PixelType.h"
#include "RawCubeChunk.h"

namespace {
  using namespace Orva;

  /**
   * The descriptor through which the file's bytes may be read and written
   * at a position without the QFile (pread, pwrite: no seek, and none of the
   * QFile's own work for each call), or -1 where the QFile must do it: a
   * buffered file, whose buffers would not see such reads and writes, or a
   * sequential one. Neither moves the descriptor's position, which the
   * QFile keeps as its own.
   */
  int positionalHandle(QFile *file) {
    if (!(file->openMode() & QIODevice::Unbuffered) || file->isSequential()) return -1;
    return file->handle();
  }

  /**
   * Reads byteCount bytes at position of the file into out, in pieces of at
   * most 1 MiB (one read of a whole 16 MiB chunk copies out of the page
   * cache several times slower); the count of bytes read, short where the
   * file ends or a read fails.
   */
  qint64 readFileBytes(QFile *file, char *out, qint64 byteCount, long long position) {
    int fd = positionalHandle(file);
    if (fd < 0 && !file->seek(position)) return 0;
    qint64 bytesRead = 0;
    while (bytesRead < byteCount) {
      qint64 piece = std::min<qint64>(byteCount - bytesRead, 1 << 20);
      qint64 got;
      if (fd >= 0) {
        got = pread(fd, out + bytesRead, (size_t) piece, (off_t) (position + bytesRead));
        if (got < 0 && errno == EINTR) continue;
      }
      else {
        got = file->read(out + bytesRead, piece);
      }
      if (got <= 0) break;
      bytesRead += got;
    }
    return bytesRead;
  }

  //! Writes byteCount bytes at position of the file; false when they are not all written.
  bool writeBytesAt(QFile *file, const char *data, qint64 byteCount, long long position) {
    int fd = positionalHandle(file);
    if (fd < 0) return file->seek(position) && file->write(data, byteCount) == byteCount;
    qint64 written = 0;
    while (written < byteCount) {
      qint64 got = pwrite(fd, data + written, (size_t) (byteCount - written),
                          (off_t) (position + written));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      written += got;
    }
    return true;
  }

  /**
   * Writes byteCount bytes at position of the file; a failed seek or a
   * short write raises an IoError under the source name.
   */
  void writeFileBytes(QFile *file, const char *data, qint64 byteCount, long long position,
                      const char *sourceName) {
    if (writeBytesAt(file, data, byteCount, position)) return;
    std::string message = "Writing to the file [" + Filename::ToStd(file->fileName()) +
        "] failed with writing [" + iString((long long) byteCount) + "] bytes at position [" +
        iString(position) + "]";
    throw iException::Message(iException::IoError, message, sourceName, __LINE__);
  }

  //! The error of a failed read of a chunk of byteCount bytes at startByte.
  iException chunkReadError(QFile *file, int byteCount, long long startByte,
                            const char *sourceName) {
    std::string message = "Reading from the file [" + Filename::ToStd(file->fileName()) +
        "] failed with reading [" + iString(byteCount) + "] bytes at position [" +
        iString(startByte) + "]";
    return iException::Message(iException::IoError, message, sourceName, __LINE__);
  }
}

namespace Orva {

  /**
   * Fills a chunk with its byte count of bytes read at startByte of the data
   * file. A short read or failed seek raises an IoError under sourceName.
   * Where the handler's access allows it (a read, see findChunks), the rows
   * are left to the reads that need them (readChunkRows); the checks and
   * hints are the same.
   */
  void CubeIoHandler::readChunkBytes(RawCubeChunk &chunkToFill, long long startByte,
                                     const char *sourceName) {
    QFile *dataFile = getDataFile();
    int byteCount = chunkToFill.getByteCount();
    int fd = dataFile->handle();

    // The bytes are read in place. A file too short to hold the whole chunk
    // fails before any byte is read, so the chunk keeps its bytes; a read
    // that fails part-way (a device error) leaves them partly overwritten,
    // and the caller then discards the chunk.
    bool success = false;
    bool fits = dataFile->isSequential() || dataFile->size() >= startByte + byteCount;
    if (fits && dataFile->seek(startByte)) {
      // The whole chunk is asked of the system first (unless an earlier
      // access asked for it ahead), so that a chunk not in the page cache
      // comes from the disk in one go rather than piece by piece as the
      // reads below wait for it; for a chunk already there the hint costs a
      // look-up. Only a hint; nothing depends on it.
      bool advised = startByte >= m_advisedStart && startByte + byteCount <= m_advisedEnd;
      if (fd >= 0 && !advised) {
        posix_fadvise(fd, (off_t) startByte, (off_t) byteCount, POSIX_FADV_WILLNEED);
      }
      if (m_partlyRead->wanted && !dataFile->isSequential() && byteCount > 0 &&
          chunkToFill.getSampleCount() * SizeOf(m_pixelType) > 0) {
        m_partlyRead->chunks[&chunkToFill] = {startByte, sourceName, 0};
        chunkToFill.setDirty(true);
        success = true;
      }
      else if (readFileBytes(dataFile, chunkToFill.getRawData().data(), byteCount,
                             startByte) == byteCount) {
        chunkToFill.setDirty(true);
        success = true;
      }
    }

    if (success) {
      // The contiguous reads of this access, for adviseReadAhead.
      if (m_accessReadStart < 0 || startByte != m_lastReadEnd) {
        m_accessContinuesWalk = startByte == m_lastReadEnd;
        m_accessReadStart = startByte;
      }
      m_lastReadEnd = startByte + byteCount;
    }
    else {
      m_lastReadEnd = -1;
      m_accessReadStart = -1;
      throw chunkReadError(dataFile, byteCount, startByte, sourceName);
    }
  }


  /**
   * Reads the rows of a chunk read in part (see PartlyRead) on from those it
   * holds to at least its first rowsNeeded rows, and a piece of at least
   * 64 KiB, or to its end; nothing for a chunk that holds them, or any
   * other chunk. A read that fails raises the IoError of a failed read of
   * the whole chunk, and the chunk keeps the rows it had.
   */
  void CubeIoHandler::readChunkRows(RawCubeChunk &chunk, int rowsNeeded) const {
    if (m_partlyRead->chunks.empty()) return;
    auto found = m_partlyRead->chunks.find(&chunk);
    if (found == m_partlyRead->chunks.end() || rowsNeeded <= found->second.rowsRead) return;

    PartlyRead::Part &part = found->second;
    const int rowCount = chunk.getLineCount() * chunk.getBandCount();
    const long long rowBytes = (long long) chunk.getSampleCount() * SizeOf(m_pixelType);
    const long long pieceBytes = 64 * 1024;
    int pieceRows = rowBytes > 0 ? (int) std::max<long long>(1, (pieceBytes + rowBytes - 1) /
                                                                   rowBytes)
                                 : rowCount;
    int upTo = std::min(rowCount, std::max(rowsNeeded, part.rowsRead + pieceRows));
    long long from = part.rowsRead * rowBytes, to = upTo * rowBytes;
    if (readFileBytes(m_dataFile, chunk.getRawData().data() + from, to - from,
                      part.startByte + from) != to - from) {
      throw chunkReadError(m_dataFile, chunk.getByteCount(), part.startByte, part.sourceName);
    }
    part.rowsRead = upTo;
    if (upTo == rowCount) m_partlyRead->chunks.erase(found);
  }


  //! Reads the rest of a chunk read in part; nothing for any other chunk.
  void CubeIoHandler::readWholeChunk(RawCubeChunk &chunk) const {
    readChunkRows(chunk, INT_MAX);
  }


  /**
   * At the end of an access that read chunks of a walk through the file
   * (reads that went on from where the access before ended, or several
   * contiguous ones): asks the system to start reading as many bytes again
   * after them, so that the disk works while the access's chunks are
   * converted. A walk by lines over a row of tiles so has the next row on
   * its way while it converts this one; a walk by tiles the next tile. The
   * part already asked for is not asked again. Only a hint; nothing depends
   * on it.
   */
  void CubeIoHandler::adviseReadAhead() {
    if (m_accessReadStart < 0) return;
    long long readBytes = m_lastReadEnd - m_accessReadStart;
    m_accessReadStart = -1;
    if (!m_accessContinuesWalk && readBytes <= getBytesPerChunk()) return;
    int fd = getDataFile()->handle();
    if (fd < 0 || readBytes <= 0) return;

    long long from = m_lastReadEnd, to = m_lastReadEnd + readBytes;
    if (from >= m_advisedStart && from < m_advisedEnd) from = m_advisedEnd;
    if (from >= to) return;
    posix_fadvise(fd, (off_t) from, (off_t) (to - from), POSIX_FADV_WILLNEED);
    m_advisedStart = m_lastReadEnd;
    m_advisedEnd = to;
  }


  /**
   * Writes the bytes from..to (counted from the chunk's first) of a chunk
   * where the layout stores them (chunkStartByte). A short write or failed
   * seek raises an IoError.
   */
  void CubeIoHandler::writeChunkPart(const RawCubeChunk &chunk, long long from,
                                     long long to) {
    if (to <= from) return;
    writeFileBytes(getDataFile(), chunk.getRawData().constData() + from, (qint64) (to - from),
                   chunkStartByte(chunk) + from, "CubeIoHandler");
  }


  /**
   * Writes a chunk's bytes at startByte of the data file. A short write or
   * failed seek raises an IoError under sourceName.
   */
  void CubeIoHandler::writeChunkBytes(const RawCubeChunk &chunkToWrite,
                                      long long startByte, const char *sourceName) {
    writeFileBytes(getDataFile(), chunkToWrite.getRawData().constData(),
                   chunkToWrite.getByteCount(), startByte, sourceName);
  }
}
