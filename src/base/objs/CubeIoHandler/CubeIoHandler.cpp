// Construction, reading and writing buffers, and the chunk cache (the chunk
// geometry is in CubeIoHandlerGeometry.cpp, the pixel conversions in
// CubeIoHandlerConversions.cpp, the chunks' file I/O in CubeIoHandlerFile.cpp,
// the cache's bookkeeping structures in CubeIoHandlerState.inc).
#include "CubeIoHandler.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <deque>
#include <unordered_map>
#include <vector>

#include <fcntl.h>

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QVarLengthArray>

#include "Buffer.h"
#include "CubeCachingAlgorithm.h"
#include "CubeIoHandlerState.inc"
#include "EndianSwapper.h"
#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "RawCubeChunk.h"
#include "RegionalCachingAlgorithm.h"
#include "SpecialPixel.h"

namespace {
  using namespace Orva;

  //! The least bytes of finished rows of a new chunk written to the file at once.
  const long long finishedPieceBytes = 64 * 1024;

  /**
   * Fills bytes of memory with a pixel code repeated (the last copy cut
   * short if bytes is not a multiple of its size): one copy of the code,
   * then runs doubling in length.
   */
  void repeatCode(char *out, size_t bytes, const QByteArray &code) {
    size_t codeBytes = (size_t) code.size();
    if (codeBytes == 0 || bytes == 0) return;
    size_t done = std::min(codeBytes, bytes);
    std::memcpy(out, code.constData(), done);
    while (done < bytes) {
      size_t piece = std::min(done, bytes - done);
      std::memcpy(out + done, out, piece);
      done += piece;
    }
  }

  //! Label value of a keyword of a container, as a string.
  iString keywordValue(const PvlContainer &container, const std::string &name) {
    return iString(container.FindKeyword(name)[0]);
  }
}

namespace Orva {

  /**
   * A handler of the data area of one cube.
   *
   * @param dataFile the open file that holds the pixels; not owned
   * @param virtualBandList buffer band b stands for file band entry b; null
   *          or empty for none; copied
   * @param label the cube label: OrvaCube/Core gives StartByte, Dimensions
   *          and Pixels
   * @param alreadyOnDisk true when an existing cube is opened, false when
   *          the file is being created
   */
  CubeIoHandler::CubeIoHandler(QFile *dataFile, const QList<int> *virtualBandList,
                               const Pvl &label, bool alreadyOnDisk) :
    m_dataFile(dataFile), m_startByte(0), m_pixelType(Orva::None), m_base(0.0),
    m_multiplier(1.0), m_byteSwapper(nullptr), m_numSamples(0), m_numLines(0),
    m_numBands(0), m_cachingAlgorithms(nullptr), m_rawCache(nullptr),
    m_dataIsOnDiskMap(nullptr), m_virtualBands(nullptr), m_samplesInChunk(-1),
    m_linesInChunk(-1), m_bandsInChunk(-1), m_lastProcessByLineChunks(nullptr),
    m_nullChunkData(nullptr), m_spareChunks(nullptr),
    m_lastReadEnd(-1), m_accessReadStart(-1), m_accessContinuesWalk(false),
    m_advisedStart(-1), m_advisedEnd(-1), m_unfilled(nullptr), m_partlyRead(nullptr),
    m_cachedChunksValid(false) {

    if (!m_dataFile) {
      std::string message = "Cannot create a CubeIoHandler with a NULL data file";
      throw iException::Message(iException::ProgrammerError, message, "CubeIoHandler",
                                __LINE__);
    }

    m_cachingAlgorithms = new QList<CubeCachingAlgorithm *>;
    m_rawCache = new QMap<int, RawCubeChunk *>;
    m_spareChunks = new SpareChunks;
    m_unfilled = new UnfilledChunks;
    m_partlyRead = new PartlyRead;

    try {
      m_cachingAlgorithms->append(new RegionalCachingAlgorithm);

      const PvlObject &core = label.FindObject("OrvaCube").FindObject("Core");
      const PvlGroup &pixelGroup = core.FindGroup("Pixels");

      iString byteOrder = keywordValue(pixelGroup, "ByteOrder");
      byteOrder.UpCase();
      m_byteSwapper = new EndianSwapper(byteOrder);
      if (!m_byteSwapper->willSwap()) {
        delete m_byteSwapper;
        m_byteSwapper = nullptr;
      }

      m_base = keywordValue(pixelGroup, "Base").ToDouble();
      m_multiplier = keywordValue(pixelGroup, "Multiplier").ToDouble();
      iString type = keywordValue(pixelGroup, "Type");
      type.UpCase();
      m_pixelType = PixelTypeEnumeration(type);

      const PvlGroup &dimensions = core.FindGroup("Dimensions");
      m_numSamples = keywordValue(dimensions, "Samples").ToInteger();
      m_numLines = keywordValue(dimensions, "Lines").ToInteger();
      m_numBands = keywordValue(dimensions, "Bands").ToInteger();

      m_startByte = keywordValue(core, "StartByte").ToBigInteger() - 1;

      if (!alreadyOnDisk) {
        m_dataIsOnDiskMap = new QMap<int, bool>;
      }

      setVirtualBands(virtualBandList);
    }
    catch (...) {
      // The destructor does not run for a failed construction.
      for (CubeCachingAlgorithm *algorithm : *m_cachingAlgorithms) delete algorithm;
      delete m_cachingAlgorithms;
      delete m_rawCache;
      delete m_spareChunks;
      delete m_unfilled;
      delete m_partlyRead;
      delete m_byteSwapper;
      delete m_dataIsOnDiskMap;
      delete m_virtualBands;
      throw;
    }
  }


  /**
   * Frees the policies, the cached chunks (without writing them) and the
   * handler's own data; the data file is left as it is. Layouts flush the
   * cache in their own destructors, while writeRaw still works.
   */
  CubeIoHandler::~CubeIoHandler() {
    delete m_dataIsOnDiskMap;
    m_dataIsOnDiskMap = nullptr;

    if (m_cachingAlgorithms) {
      for (CubeCachingAlgorithm *algorithm : *m_cachingAlgorithms) delete algorithm;
      delete m_cachingAlgorithms;
      m_cachingAlgorithms = nullptr;
    }

    if (m_rawCache) {
      for (RawCubeChunk *chunk : *m_rawCache) delete chunk;
      delete m_rawCache;
      m_rawCache = nullptr;
    }

    delete m_byteSwapper;
    m_byteSwapper = nullptr;
    delete m_virtualBands;
    m_virtualBands = nullptr;
    delete m_nullChunkData;
    m_nullChunkData = nullptr;
    delete m_spareChunks;
    m_spareChunks = nullptr;
    delete m_unfilled;
    m_unfilled = nullptr;
    delete m_partlyRead;
    m_partlyRead = nullptr;
    delete m_lastProcessByLineChunks;
    m_lastProcessByLineChunks = nullptr;
  }


  /**
   * Fills a buffer from the cube at its base position. Pixels that no chunk
   * covers (outside the cube, or of a band that maps to no file band) are
   * Null.
   */
  void CubeIoHandler::read(Buffer &bufferToFill) {
    QList<RawCubeChunk *> cubeChunks = bufferChunks(bufferToFill, ReadRows);

    // Every pixel inside the cube is converted from its chunk; only pixels
    // outside it (or a cube without a known pixel type) keep the Null fill.
    if (!insideCube(bufferToFill) || SizeOf(m_pixelType) == 0) bufferToFill = Null;

    // Every chunk has the rows the buffer needs (up to the last one they
    // share) before any is converted.
    FileBandRange range = fileBandRange(bufferToFill, m_virtualBands);
    for (RawCubeChunk *chunk : cubeChunks) {
      fillUnwrittenRows(*chunk);
      if (m_partlyRead->chunks.empty()) continue;
      int startX, startY, startZ, endX, endY, endZ;
      intersect(*chunk, bufferToFill, range, startX, startY, startZ, endX, endY, endZ);
      if (startX <= endX && startY <= endY && startZ <= endZ) {
        readChunkRows(*chunk, (endZ - chunk->getStartBand()) * chunk->getLineCount() +
                                  (endY - chunk->getStartLine()) + 1);
      }
    }
    for (RawCubeChunk *chunk : cubeChunks) {
      convertIntoDouble(*chunk, bufferToFill, range);
    }

    minimizeCache(cubeChunks, bufferToFill);
  }


  /**
   * True when every pixel of the buffer lies in the cube: its samples and
   * lines, and bands that are, or through the virtual bands name, file bands.
   */
  bool CubeIoHandler::insideCube(const Buffer &buffer) const {
    int firstBand = buffer.Band(), lastBand = buffer.Band() + buffer.BandDimension() - 1;
    if (buffer.Sample() < 1 || buffer.Sample() + buffer.SampleDimension() - 1 > m_numSamples ||
        buffer.Line() < 1 || buffer.Line() + buffer.LineDimension() - 1 > m_numLines ||
        firstBand < 1) {
      return false;
    }
    if (!m_virtualBands) return lastBand <= m_numBands;
    if (lastBand > m_virtualBands->size()) return false;
    for (int b = firstBand; b <= lastBand; b++) {
      int fileBand = (*m_virtualBands)[b - 1];
      if (fileBand < 1 || fileBand > m_numBands) return false;
    }
    return true;
  }


  /**
   * The chunks a buffer's access needs, as findChunks finds them. A whole
   * line of one band in the row of chunks (and chunk of bands) of the last
   * whole line read or written takes that line's chunks without a search:
   * a program going line after line stays within one row of chunks for many
   * lines. They stay valid while none is freed (freeing forgets them).
   */
  QList<RawCubeChunk *> CubeIoHandler::bufferChunks(const Buffer &buffer, ChunkAccess access) {
    bool wholeLine = buffer.Sample() == 1 && buffer.SampleDimension() == m_numSamples &&
                     buffer.LineDimension() == 1 && buffer.BandDimension() == 1;
    if (wholeLine && m_lastProcessByLineChunks && !m_lastProcessByLineChunks->isEmpty()) {
      const RawCubeChunk *first = m_lastProcessByLineChunks->first();
      int line = buffer.Line();
      int band = fileBand(buffer.Band());
      if (line >= first->getStartLine() &&
          line <= first->getStartLine() + first->getLineCount() - 1 &&
          band >= first->getStartBand() &&
          band <= first->getStartBand() + first->getBandCount() - 1) {
        return *m_lastProcessByLineChunks;
      }
    }

    QList<RawCubeChunk *> chunks = findChunks(buffer.Sample(), buffer.SampleDimension(),
                                              buffer.Line(), buffer.LineDimension(),
                                              buffer.Band(), buffer.BandDimension(), access);
    if (wholeLine) {
      if (!m_lastProcessByLineChunks) {
        m_lastProcessByLineChunks = new QList<RawCubeChunk *>(chunks);
      }
      else {
        *m_lastProcessByLineChunks = chunks;
      }
    }
    return chunks;
  }


  /**
   * Stores a buffer's values into the cube at its base position; pixels
   * outside the cube are ignored, except those in a chunk's padding.
   */
  void CubeIoHandler::write(const Buffer &bufferToWrite) {
    QList<RawCubeChunk *> cubeChunks = bufferChunks(bufferToWrite, WriteChunks);

    FileBandRange range = fileBandRange(bufferToWrite, m_virtualBands);
    for (RawCubeChunk *chunk : cubeChunks) {
      readWholeChunk(*chunk);
      writeChunk(bufferToWrite, *chunk, range);
    }

    minimizeCache(cubeChunks, bufferToWrite);
  }


  /**
   * Puts a policy at the front of the list, so the latest added is consulted
   * first. The handler owns it from now on.
   */
  void CubeIoHandler::addCachingAlgorithm(CubeCachingAlgorithm *algorithm) {
    if (algorithm) m_cachingAlgorithms->prepend(algorithm);
  }


  /**
   * Writes every pending change and empties the cache. For a file being
   * created, every chunk never written is first written as Null. A chunk
   * whose write fails stays in the cache (still dirty) and the error is
   * passed on, so that nothing written to the cache is lost.
   */
  void CubeIoHandler::clearCache() {
    if (m_lastProcessByLineChunks) {
      delete m_lastProcessByLineChunks;
      m_lastProcessByLineChunks = nullptr;
    }

    if (m_dataIsOnDiskMap) {
      writeNullDataToDisk();
    }

    QMap<int, RawCubeChunk *>::iterator it = m_rawCache->begin();
    while (it != m_rawCache->end()) {
      RawCubeChunk *chunk = it.value();
      fillUnwrittenRows(*chunk);
      if (chunk->isDirty()) {
        writeDirtyChunk(*chunk);
      }
      m_partlyRead->chunks.erase(chunk);
      forgetWrittenRows(*chunk);
      recycleChunkMemory(*chunk);
      delete chunk;
      it = m_rawCache->erase(it);
      m_cachedChunksValid = false;
    }
  }


  /**
   * Replaces the virtual band list with a copy; a null or empty list means
   * none.
   */
  void CubeIoHandler::setVirtualBands(const QList<int> *virtualBandList) {
    delete m_virtualBands;
    m_virtualBands = nullptr;

    if (virtualBandList && !virtualBandList->isEmpty()) {
      m_virtualBands = new QList<int>(*virtualBandList);
    }
  }


  //! Writes the layout's keywords into a label; nothing here.
  void CubeIoHandler::updateLabels(Pvl &) {
  }


  /**
   * Writes the cache out without throwing, for the destructors of the
   * layouts. A failure is reported on standard error, or, while another
   * error is being thrown, left in the thread's error list beside it.
   */
  void CubeIoHandler::flushOnDestruction() {
    try {
      clearCache();
    }
    catch (iException &) {
      if (std::uncaught_exceptions() == 0) {
        iException::Report(false);
      }
    }
    catch (std::exception &e) {
      std::cerr << "Unable to write the cached pixels of the cube: " << e.what()
                << std::endl;
    }
  }


  //! File band of a buffer band; 0 when it maps to none.
  int CubeIoHandler::fileBand(int bufferBand) const {
    if (!m_virtualBands) return bufferBand;
    if (bufferBand >= 1 && bufferBand <= m_virtualBands->size()) {
      return (*m_virtualBands)[bufferBand - 1];
    }
    return 0;
  }


  /**
   * The chunks covering an area of the cube, loading or creating the
   * missing ones: by buffer band, then chunk row, then chunk column. A chunk
   * that several buffer bands need is listed once for each.
   */
  QList<RawCubeChunk *> CubeIoHandler::findCubeChunks(int startSample, int numSamples,
                                                      int startLine, int numLines,
                                                      int startBand, int numBands) {
    QList<RawCubeChunk *> results = findChunks(startSample, numSamples, startLine, numLines,
                                               startBand, numBands, WholeChunks);
    for (RawCubeChunk *chunk : results) {
      readWholeChunk(*chunk);
      fillUnwrittenRows(*chunk);
    }
    return results;
  }


  /**
   * The chunks of an area as findCubeChunks finds them, but for the access:
   * for a write (WriteChunks) a chunk never given content is made without
   * its Null codes, which its rows get when something needs them (see
   * writeChunk); for a read (ReadRows) a chunk new to the cache may come
   * from the file only as far as readChunkRows is asked for. Chunks read
   * in part before are returned as they are.
   */
  QList<RawCubeChunk *> CubeIoHandler::findChunks(int startSample, int numSamples,
                                                  int startLine, int numLines,
                                                  int startBand, int numBands,
                                                  ChunkAccess access) {
    QList<RawCubeChunk *> results;

    // With virtual bands every buffer band maps through the list, which may
    // be longer than the file's bands; without, only the file's bands exist.
    int lastBand = startBand + numBands - 1;
    if (!m_virtualBands) lastBand = std::min(m_numBands, lastBand);
    int lastLine = std::min(m_numLines, startLine + numLines - 1);
    int lastSample = std::min(m_numSamples, startSample + numSamples - 1);
    int firstLine = std::max(startLine, 1);
    int firstSample = std::max(startSample, 1);

    // An area that shares no sample or line with the cube touches no chunk,
    // not even the padding of an edge chunk.
    if (firstSample > lastSample || firstLine > lastLine) return results;

    const int chunksPerRow = getChunkCountInSampleDimension();
    const int chunksPerBand = chunksPerRow * getChunkCountInLineDimension();
    m_accessReadStart = -1;

    for (int band = startBand; band <= lastBand; band++) {
      int fBand = fileBand(band);
      if (fBand < 1 || fBand > m_numBands) continue;

      int bandIndex = (fBand - 1) / m_bandsInChunk;
      int chunkStartBand = bandIndex * m_bandsInChunk + 1;

      int y = firstLine;
      while (y <= lastLine) {
        int top = ((y - 1) / m_linesInChunk) * m_linesInChunk + 1;
        int bottom = top + m_linesInChunk - 1;

        int left = ((firstSample - 1) / m_samplesInChunk) * m_samplesInChunk + 1;
        int right = left + m_samplesInChunk - 1;

        while (left <= lastSample && right >= firstSample &&
               top <= lastLine && bottom >= y) {
          int chunkIndex = (left - 1) / m_samplesInChunk +
                           ((top - 1) / m_linesInChunk) * chunksPerRow +
                           bandIndex * chunksPerBand;

          RawCubeChunk *chunk = m_rawCache->value(chunkIndex, nullptr);

          if (!chunk) {
            if (m_dataIsOnDiskMap && !(*m_dataIsOnDiskMap)[chunkIndex]) {
              chunk = access == WriteChunks ? getUnfilledNullChunk(chunkIndex)
                                            : getNullChunk(chunkIndex);
              (*m_dataIsOnDiskMap)[chunkIndex] = true;
            }
            else {
              // Every chunk new to the cache comes from the file, which
              // another handle or program may have changed since this one
              // last held the chunk. readRaw fills every byte, so reused
              // memory serves as well as zeroed memory.
              std::unique_ptr<RawCubeChunk> newChunk(new RawCubeChunk(
                  left, top, chunkStartBand, right, bottom,
                  chunkStartBand + m_bandsInChunk - 1, takeChunkMemory()));
              m_partlyRead->wanted = access == ReadRows;
              try {
                readRaw(*newChunk);
              }
              catch (...) {
                m_partlyRead->wanted = false;
                m_partlyRead->chunks.erase(newChunk.get());
                throw;
              }
              m_partlyRead->wanted = false;
              newChunk->setDirty(false);
              chunk = newChunk.release();
            }

            m_rawCache->insert(chunkIndex, chunk);
            m_cachedChunksValid = false;
          }

          results.append(chunk);

          left = right + 1;
          right = left + m_samplesInChunk - 1;
        }

        y = bottom + 1;
      }
    }

    adviseReadAhead();
    return results;
  }


  /**
   * The bounds, in cube samples, lines and file bands, of the pixels a chunk
   * and a buffer share. The chunk's own extent counts, padding included. An
   * empty intersection has an end below its start.
   */
  void CubeIoHandler::findIntersection(const RawCubeChunk &cube1, const Buffer &cube2,
                                       int &startX, int &startY, int &startZ,
                                       int &endX, int &endY, int &endZ) const {
    intersect(cube1, cube2, fileBandRange(cube2, m_virtualBands),
              startX, startY, startZ, endX, endY, endZ);
  }


  /**
   * The lowest and highest file band of a buffer's bands, mapped through
   * virtualBands (none: buffer bands are file bands); both 0 when no buffer
   * band maps to a file band.
   */
  CubeIoHandler::FileBandRange CubeIoHandler::fileBandRange(const Buffer &buffer,
                                                            const QList<int> *virtualBands) {
    FileBandRange range = {0, 0};
    bool found = false;

    for (int band = buffer.Band(); band <= buffer.Band() + buffer.BandDimension() - 1;
         band++) {
      int fBand = band;
      if (virtualBands) {
        if (band < 1 || band > virtualBands->size()) continue;
        fBand = (*virtualBands)[band - 1];
      }

      if (!found || fBand < range.lowest) range.lowest = fBand;
      if (!found || fBand > range.highest) range.highest = fBand;
      found = true;
    }
    return range;
  }


  //! The shared pixels of a chunk and a buffer whose file bands span range.
  void CubeIoHandler::intersect(const RawCubeChunk &chunk, const Buffer &buffer,
                                const FileBandRange &range,
                                int &startX, int &startY, int &startZ,
                                int &endX, int &endY, int &endZ) {
    startX = std::max(buffer.Sample(), chunk.getStartSample());
    startY = std::max(buffer.Line(), chunk.getStartLine());
    startZ = std::max(chunk.getStartBand(), range.lowest);

    endX = std::min(buffer.Sample() + buffer.SampleDimension() - 1,
                    chunk.getStartSample() + chunk.getSampleCount() - 1);
    endY = std::min(buffer.Line() + buffer.LineDimension() - 1,
                    chunk.getStartLine() + chunk.getLineCount() - 1);
    endZ = std::min(range.highest, chunk.getStartBand() + chunk.getBandCount() - 1);
  }


  //! The cached chunk of an index, or none; its bytes all hold their codes.
  RawCubeChunk *CubeIoHandler::getChunk(int chunkIndex) const {
    RawCubeChunk *chunk = m_rawCache->value(chunkIndex, nullptr);
    if (chunk) {
      readWholeChunk(*chunk);
      fillUnwrittenRows(*chunk);
      // The caller may change the bytes: the chunk is written whole.
      forgetWrittenRows(*chunk);
    }
    return chunk;
  }


  //! A new chunk at the placement of chunk chunkIndex, in memory from the pool, its bytes unset.
  RawCubeChunk *CubeIoHandler::newChunkAt(int chunkIndex) {
    int startSample, startLine, startBand, endSample, endLine, endBand;
    getChunkPlacement(chunkIndex, startSample, startLine, startBand,
                      endSample, endLine, endBand);
    return new RawCubeChunk(startSample, startLine, startBand, endSample, endLine, endBand,
                            takeChunkMemory());
  }


  /**
   * A new dirty chunk at the placement of chunk chunkIndex whose every pixel
   * holds the stored code of Null, padding included. The bytes are made once
   * and copied for later null chunks.
   */
  RawCubeChunk *CubeIoHandler::getNullChunk(int chunkIndex) {
    std::unique_ptr<RawCubeChunk> result(newChunkAt(chunkIndex));
    const QByteArray &nullData = nullChunkData(result->getByteCount());
    std::memcpy(result->getRawData().data(), nullData.constData(), (size_t) nullData.size());
    result->setDirty(true);
    return result.release();
  }


  /**
   * The stored bytes of a chunk of byteCount bytes whose every pixel is
   * Null, made once.
   */
  const QByteArray &CubeIoHandler::nullChunkData(int byteCount) {
    if (!m_nullChunkData) {
      // Every pixel of a null chunk holds the same code: repeat the code of
      // one pixel.
      QByteArray nullData(byteCount, Qt::Uninitialized);
      repeatCode(nullData.data(), (size_t) nullData.size(), nullPixelCode());
      m_nullChunkData = new QByteArray(nullData);
    }
    return *m_nullChunkData;
  }


  //! The stored bytes of one Null pixel of the cube's pixel type.
  QByteArray CubeIoHandler::nullPixelCode() const {
    int pixelBytes = SizeOf(m_pixelType);
    Buffer nullPixel(1, 1, 1, m_pixelType);
    nullPixel.SetBasePosition(1, 1, 1);
    nullPixel = Null;
    RawCubeChunk pixelChunk(1, 1, 1, 1, 1, 1, pixelBytes);
    convertIntoRaw(nullPixel, pixelChunk, nullptr, fileBandRange(nullPixel, nullptr));
    return pixelChunk.getRawData();
  }


  /**
   * A null chunk for a write, as getNullChunk makes it, but whose pixels get
   * their Null codes only when fillUnwrittenRows runs, and then only those
   * that no write reached. With virtual bands (which map the rows a
   * write fills) or no stored bytes, the chunk is filled at once.
   */
  RawCubeChunk *CubeIoHandler::getUnfilledNullChunk(int chunkIndex) {
    if (m_virtualBands || SizeOf(m_pixelType) == 0) return getNullChunk(chunkIndex);

    std::unique_ptr<RawCubeChunk> result(newChunkAt(chunkIndex));
    if (m_unfilled->nullPixel.isEmpty()) m_unfilled->nullPixel = nullPixelCode();

    int rows = result->getLineCount() * result->getBandCount();
    UnfilledChunks::Rows &entry = m_unfilled->chunks[result.get()];
    entry.written.assign((size_t) rows, UnfilledChunks::Span());
    entry.unwritten = rows;
    result->setDirty(true);
    return result.release();
  }


  /**
   * Copies a buffer into a chunk. A chunk still waiting for its Null codes
   * takes the buffer's pixels and notes the samples they reach in each row;
   * a gap left between them and the row's written samples gets Null now, so
   * that each row's written samples stay one run.
   */
  void CubeIoHandler::writeChunk(const Buffer &buffer, RawCubeChunk &chunk,
                                 const FileBandRange &range) {
    auto found = m_unfilled->chunks.find(&chunk);
    if (found == m_unfilled->chunks.end()) {
      forgetWrittenRows(chunk);
      convertIntoRaw(buffer, chunk, m_virtualBands, range);
      return;
    }

    int startX, startY, startZ, endX, endY, endZ;
    intersect(chunk, buffer, range, startX, startY, startZ, endX, endY, endZ);
    if (startX > endX || startY > endY || startZ > endZ) {
      chunk.setDirty(true);
      return;
    }

    // Without virtual bands every band of the intersection is a band of the
    // buffer, so each of these rows gets samples [from, to) of the buffer.
    convertIntoRaw(buffer, chunk, m_virtualBands, range);
    UnfilledChunks::Rows &rows = found->second;
    const int rowSamples = chunk.getSampleCount();
    const int from = startX - chunk.getStartSample(), to = endX - chunk.getStartSample() + 1;
    if (from > 0 || to < rowSamples) rows.partsOfRows = true;
    const size_t pixelBytes = (size_t) SizeOf(m_pixelType);
    char *bytes = chunk.getRawData().data();
    bool rewritten = false;
    for (int band = startZ; band <= endZ; band++) {
      for (int line = startY; line <= endY; line++) {
        size_t row = (size_t) (band - chunk.getStartBand()) * chunk.getLineCount() +
                     (size_t) (line - chunk.getStartLine());
        UnfilledChunks::Span &span = rows.written[row];
        if (span.from == 0 && span.to == rowSamples) {
          rewritten = true;
          continue;
        }
        if (span.from == span.to) {
          span.from = from;
          span.to = to;
        }
        else {
          char *rowBytes = bytes + row * rowSamples * pixelBytes;
          if (span.to < from) {
            repeatCode(rowBytes + span.to * pixelBytes, (size_t) (from - span.to) * pixelBytes,
                       m_unfilled->nullPixel);
          }
          if (to < span.from) {
            repeatCode(rowBytes + to * pixelBytes, (size_t) (span.from - to) * pixelBytes,
                       m_unfilled->nullPixel);
          }
          span.from = std::min(span.from, from);
          span.to = std::max(span.to, to);
        }
        if (span.from == 0 && span.to == rowSamples) rows.unwritten--;
      }
    }

    // Rows written before may be in the file already: the chunk is written
    // whole. Otherwise the first rows that are all written may go now, for
    // a chunk written by whole rows only (one written in parts of rows, as
    // a walk by tiles does, goes whole at once: fewer, larger writes).
    if (rewritten) {
      forgetWrittenRows(chunk);
    }
    else if (!rows.partsOfRows) {
      // Offered once they make a piece or finish the chunk (writeFinishedRows
      // decides, from the rows already in the file).
      int rowCount = (int) rows.written.size();
      while (rows.leading < rowCount && rows.written[(size_t) rows.leading].from == 0 &&
             rows.written[(size_t) rows.leading].to == rowSamples) {
        rows.leading++;
      }
      long long rowBytes = (long long) rowSamples * SizeOf(m_pixelType);
      if (rows.leading == rowCount ||
          (rows.leading - rows.leadingOffered) * rowBytes >= finishedPieceBytes) {
        rows.leadingOffered = rows.leading;
        writeFinishedRows(chunk, rows.leading);
      }
    }
    if (rows.unwritten == 0) m_unfilled->chunks.erase(&chunk);
  }


  /**
   * Writes the first finishedRows rows of a new chunk written by whole rows
   * (all of them written) to the file, beyond those already there, once
   * they make a piece of at least 64 KiB or finish the chunk: written while
   * they are fresh in the processor's caches, they cost the final write of
   * the chunk less. The file ends with the same bytes: the chunk is still
   * dirty, and the rest follows when it is written (writeDirtyChunk); a
   * later change of a row already there has it written whole. Only for
   * layouts that store a chunk as one run (chunkStartByte).
   */
  void CubeIoHandler::writeFinishedRows(RawCubeChunk &chunk, int finishedRows) {
    auto inFile = m_unfilled->rowsInFile.find(&chunk);
    int rowsThere = inFile == m_unfilled->rowsInFile.end() ? 0 : inFile->second;
    long long rowBytes = (long long) chunk.getSampleCount() * SizeOf(m_pixelType);
    int rowCount = chunk.getLineCount() * chunk.getBandCount();
    if (finishedRows <= rowsThere ||
        (finishedRows < rowCount && (finishedRows - rowsThere) * rowBytes < finishedPieceBytes) ||
        chunkStartByte(chunk) < 0) {
      return;
    }
    // Forgotten first, so that a failed write leaves the chunk to be written whole.
    if (inFile != m_unfilled->rowsInFile.end()) m_unfilled->rowsInFile.erase(inFile);
    writeChunkPart(chunk, rowsThere * rowBytes, finishedRows * rowBytes);
    m_unfilled->rowsInFile[&chunk] = finishedRows;
  }


  //! The chunk's bytes may differ from the file's: no row counts as written to it.
  void CubeIoHandler::forgetWrittenRows(const RawCubeChunk &chunk) const {
    if (m_unfilled && !m_unfilled->rowsInFile.empty()) m_unfilled->rowsInFile.erase(&chunk);
  }


  /**
   * Writes a dirty chunk to the file: whole through the layout, or only the
   * part after the rows already written there (see writeFinishedRows).
   */
  void CubeIoHandler::writeDirtyChunk(RawCubeChunk &chunk) {
    int rowsThere = 0;
    if (!m_unfilled->rowsInFile.empty()) {
      auto inFile = m_unfilled->rowsInFile.find(&chunk);
      if (inFile != m_unfilled->rowsInFile.end()) {
        rowsThere = inFile->second;
        m_unfilled->rowsInFile.erase(inFile);
      }
    }
    if (rowsThere == 0) {
      writeRaw(chunk);
      return;
    }
    long long rowBytes = (long long) chunk.getSampleCount() * SizeOf(m_pixelType);
    writeChunkPart(chunk, rowsThere * rowBytes, chunk.getByteCount());
  }


  //! None of the layout's own: every chunk is written whole through writeRaw.
  long long CubeIoHandler::chunkStartByte(const RawCubeChunk &) const {
    return -1;
  }


  /**
   * Gives the pixels of a chunk waiting for its Null codes that no write
   * reached the stored code of Null; nothing for any other chunk.
   */
  void CubeIoHandler::fillUnwrittenRows(RawCubeChunk &chunk) const {
    if (!m_unfilled || m_unfilled->chunks.empty()) return;
    auto found = m_unfilled->chunks.find(&chunk);
    if (found == m_unfilled->chunks.end()) return;

    const std::vector<UnfilledChunks::Span> &written = found->second.written;
    const size_t rowSamples = (size_t) chunk.getSampleCount();
    const size_t pixelBytes = (size_t) SizeOf(m_pixelType);
    char *out = chunk.getRawData().data();
    for (size_t row = 0; row < written.size(); row++) {
      char *rowBytes = out + row * rowSamples * pixelBytes;
      const UnfilledChunks::Span &span = written[row];
      if (span.from == span.to) {
        // A run of rows no write reached is filled at once.
        size_t end = row + 1;
        while (end < written.size() && written[end].from == written[end].to) end++;
        repeatCode(rowBytes, (end - row) * rowSamples * pixelBytes, m_unfilled->nullPixel);
        row = end - 1;
        continue;
      }
      if (span.from > 0) {
        repeatCode(rowBytes, (size_t) span.from * pixelBytes, m_unfilled->nullPixel);
      }
      if ((size_t) span.to < rowSamples) {
        repeatCode(rowBytes + span.to * pixelBytes, (rowSamples - span.to) * pixelBytes,
                   m_unfilled->nullPixel);
      }
    }
    m_unfilled->chunks.erase(found);
  }


  /**
   * Memory for a new chunk: the oldest bytes of a freed chunk when there are
   * some, else a fresh array. Reusing them spares the system the zeroing of
   * fresh pages for every chunk of a walk through a large cube. Only the
   * memory is reused: every caller fills all bytes (a read of the whole
   * chunk or the Null codes), so it need not be zeroed either.
   */
  QByteArray CubeIoHandler::takeChunkMemory() {
    std::deque<QByteArray> &spares = m_spareChunks->spares;
    if (!spares.empty()) {
      QByteArray bytes(std::move(spares.front()));
      spares.pop_front();
      m_spareChunks->bytes -= bytes.size();
      return bytes;
    }
    return QByteArray((int) getBytesPerChunk(), Qt::Uninitialized);
  }


  /**
   * Keeps the memory of a chunk about to be destroyed for a later chunk.
   * The spare bytes are held to one chunk, or to 16 MiB where that holds
   * more: enough for the chunks a walk frees at once when it moves on to
   * the next row of chunks; the oldest go first.
   */
  void CubeIoHandler::recycleChunkMemory(RawCubeChunk &chunk) {
    long long byteCount = getBytesPerChunk();
    const long long limit = spareLimit();
    QByteArray &bytes = chunk.getRawData();
    if (bytes.size() != byteCount || !bytes.isDetached()) return;
    std::deque<QByteArray> &spares = m_spareChunks->spares;
    while (!spares.empty() && m_spareChunks->bytes + byteCount > limit) {
      m_spareChunks->bytes -= spares.front().size();
      spares.pop_front();
    }
    spares.push_back(std::move(bytes));
    m_spareChunks->bytes += byteCount;
  }


  //! The most bytes of freed chunks kept: one chunk, or 16 MiB where that holds more.
  long long CubeIoHandler::spareLimit() const {
    return std::max<long long>(getBytesPerChunk(), 16LL << 20);
  }


  /**
   * Writes a chunk if it is dirty, then removes it from the cache and
   * destroys it. A chunk whose write fails stays cached.
   */
  void CubeIoHandler::freeChunk(RawCubeChunk *chunkToFree) {
    if (!chunkToFree) return;

    if (m_lastProcessByLineChunks) {
      delete m_lastProcessByLineChunks;
      m_lastProcessByLineChunks = nullptr;
    }

    fillUnwrittenRows(*chunkToFree);
    if (chunkToFree->isDirty()) {
      writeDirtyChunk(*chunkToFree);
    }
    m_partlyRead->chunks.erase(chunkToFree);
    forgetWrittenRows(*chunkToFree);

    int chunkIndex = getChunkIndex(*chunkToFree);
    if (m_rawCache->value(chunkIndex, nullptr) == chunkToFree) {
      m_rawCache->remove(chunkIndex);
      m_cachedChunksValid = false;
    }
    recycleChunkMemory(*chunkToFree);
    delete chunkToFree;
  }


  /**
   * After a read or write: asks the policies, newest first, which chunks to
   * free, once the cache holds more than 1 MiB or a policy besides the
   * default is installed. The first policy that understood the access
   * decides; without one, a cache of more than 100 chunks is flushed.
   */
  void CubeIoHandler::minimizeCache(const QList<RawCubeChunk *> &justUsed,
                                    const Buffer &justRequested) {
    long long cachedBytes = (long long) m_rawCache->size() * getBytesPerChunk();
    // The default policy alone keeps at least as many chunks as the access
    // used: while the cache holds no more, it would free none.
    if (m_cachingAlgorithms->size() <= 1 &&
        (cachedBytes <= 1048576 || m_rawCache->size() <= justUsed.size())) {
      return;
    }

    // The list of cached chunks is made again only when the cache changed.
    if (!m_cachedChunksValid) {
      m_cachedChunks = m_rawCache->values();
      m_cachedChunksValid = true;
    }
    QList<RawCubeChunk *> allocated = m_cachedChunks;

    bool understood = false;
    for (int i = 0; i < m_cachingAlgorithms->size() && !understood; i++) {
      CubeCachingAlgorithm::CacheResult result =
          (*m_cachingAlgorithms)[i]->recommendChunksToFree(allocated, justUsed,
                                                           justRequested);
      if (result.algorithmUnderstoodData()) {
        understood = true;

        // Only chunks of the cache are freed, each once, whatever a policy
        // names; most accesses free none.
        QList<RawCubeChunk *> toFree = result.getChunksToFree();
        if (!toFree.isEmpty()) {
          QSet<RawCubeChunk *> cached(allocated.begin(), allocated.end());
          for (RawCubeChunk *chunk : toFree) {
            if (cached.remove(chunk)) {
              freeChunk(chunk);
            }
          }
        }
      }
    }

    if (!understood && m_rawCache->size() > 100) {
      clearCache();
    }
  }


  /**
   * Writes every chunk of a file being created that was never given content
   * as a Null chunk. Cached chunks are already marked written.
   */
  void CubeIoHandler::writeNullDataToDisk() {
    if (!m_dataIsOnDiskMap) {
      std::string message = "Cannot call CubeIoHandler::writeNullDataToDisk unless "
                            "data is not already on disk (Cube::Create was called)";
      throw iException::Message(iException::ProgrammerError, message, "CubeIoHandler",
                                __LINE__);
    }

    int numChunks = getChunkCount();
    for (int i = 0; i < numChunks; i++) {
      if (!(*m_dataIsOnDiskMap)[i]) {
        std::unique_ptr<RawCubeChunk> nullChunk(getNullChunk(i));
        writeRaw(*nullChunk);
        (*m_dataIsOnDiskMap)[i] = true;
      }
    }
  }
}
