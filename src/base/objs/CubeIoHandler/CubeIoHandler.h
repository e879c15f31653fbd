#ifndef CubeIoHandler_h
#define CubeIoHandler_h

#include <QList>
#include <QMap>

#include "PixelType.h"

class QByteArray;
class QFile;

namespace Orva {
  class Buffer;
  class CubeCachingAlgorithm;
  class EndianSwapper;
  class Pvl;
  class RawCubeChunk;

  /**
   * Moves pixels between Buffers and the data area of one cube file.
   *
   * The data area is a run of equal chunks, each a box of samples x lines x
   * bands of the cube, numbered with the sample direction fastest, then
   * lines, then bands; chunk n starts n chunk sizes after the data start. The
   * handler keeps the chunks it touched in a cache, gets missing chunks from
   * its layout subclass (readRaw), converts between stored codes and doubles,
   * and after every access lets its caching policies free chunks. Changed
   * chunks reach the file when freed and when the cache is cleared; a chunk
   * freed is read from the file again when next needed, since other handles
   * or programs may have changed it meanwhile (only its memory is kept for
   * new chunks). A read may leave the later rows of a chunk new to the
   * cache in the file until a read needs them (readChunkRows); anything
   * else first reads the rest.
   *
   * A layout subclass calls setChunkSizes() once from its constructor,
   * implements readRaw() and writeRaw(), and calls clearCache() first in its
   * destructor (flushOnDestruction() does that without throwing).
   *
   * For a file being created (alreadyOnDisk false) the file is extended to
   * its full size at once, chunks never written read as Null, and clearing
   * the cache gives every chunk never written the stored code of Null.
   *
   * The handler takes no lock; its cube serializes the calls. It never
   * closes or frees the data file.
   */
  class CubeIoHandler {
    public:
      CubeIoHandler(QFile *dataFile, const QList<int> *virtualBandList,
                    const Pvl &label, bool alreadyOnDisk);
      virtual ~CubeIoHandler();

      void read(Buffer &bufferToFill);
      void write(const Buffer &bufferToWrite);

      void addCachingAlgorithm(CubeCachingAlgorithm *algorithm);
      void clearCache();
      long long getDataSize() const;
      void setVirtualBands(const QList<int> *virtualBandList);

      virtual void updateLabels(Pvl &labels);

      int getBandCount() const;
      int getBandCountInChunk() const;
      long long getBytesPerChunk() const;
      int getChunkCountInBandDimension() const;
      int getChunkCountInLineDimension() const;
      int getChunkCountInSampleDimension() const;
      int getChunkIndex(const RawCubeChunk &chunk) const;
      long long getDataStartByte() const;
      QFile *getDataFile();
      int getLineCount() const;
      int getLineCountInChunk() const;
      Orva::PixelType getPixelType() const;
      int getSampleCount() const;
      int getSampleCountInChunk() const;

    protected:
      void setChunkSizes(int numSamples, int numLines, int numBands);

      //! Fills the chunk's bytes from the file.
      virtual void readRaw(RawCubeChunk &chunkToFill) = 0;
      //! Writes the chunk's bytes to the file.
      virtual void writeRaw(const RawCubeChunk &chunkToWrite) = 0;

      void flushOnDestruction();

      /**
       * The 0-based file position of a chunk's bytes, where the layout
       * stores every chunk as one run of its bytes; -1 (this default) where
       * it does not. Where it does, the handler writes the finished rows of
       * a new chunk filled by whole rows in pieces while they are fresh in
       * the processor's caches, and at the end only the rest.
       */
      virtual long long chunkStartByte(const RawCubeChunk &chunk) const;

      void readChunkBytes(RawCubeChunk &chunkToFill, long long startByte,
                          const char *sourceName);
      void writeChunkBytes(const RawCubeChunk &chunkToWrite, long long startByte,
                           const char *sourceName);

      QList<RawCubeChunk *> findCubeChunks(int startSample, int numSamples,
                                           int startLine, int numLines,
                                           int startBand, int numBands);
      void findIntersection(const RawCubeChunk &cube1, const Buffer &cube2,
                            int &startX, int &startY, int &startZ,
                            int &endX, int &endY, int &endZ) const;
      RawCubeChunk *getChunk(int chunkIndex) const;
      int getChunkCount() const;
      void getChunkPlacement(int chunkIndex, int &startSample, int &startLine,
                             int &startBand, int &endSample, int &endLine,
                             int &endBand) const;
      RawCubeChunk *getNullChunk(int chunkIndex);
      void freeChunk(RawCubeChunk *chunkToFree);
      void minimizeCache(const QList<RawCubeChunk *> &justUsed,
                         const Buffer &justRequested);
      void writeIntoDouble(const RawCubeChunk &chunk, Buffer &output) const;
      void writeIntoRaw(const Buffer &buffer, RawCubeChunk &output) const;
      void writeNullDataToDisk();

    private:
      CubeIoHandler(const CubeIoHandler &other);
      CubeIoHandler &operator=(const CubeIoHandler &other);

      int fileBand(int bufferBand) const;
      //! The lowest and highest file band a buffer's bands map to.
      struct FileBandRange {
        int lowest;
        int highest;
      };
      bool insideCube(const Buffer &buffer) const;
      static FileBandRange fileBandRange(const Buffer &buffer,
                                         const QList<int> *virtualBands);
      static void intersect(const RawCubeChunk &chunk, const Buffer &buffer,
                            const FileBandRange &range,
                            int &startX, int &startY, int &startZ,
                            int &endX, int &endY, int &endZ);
      //! What an access wants of findChunks.
      enum ChunkAccess {
        WholeChunks,   //!< every chunk read whole
        ReadRows,      //!< chunks new to the cache may be read row by row (readChunkRows)
        WriteChunks    //!< every chunk read whole; a new one left to its writes
      };
      QList<RawCubeChunk *> findChunks(int startSample, int numSamples,
                                       int startLine, int numLines,
                                       int startBand, int numBands, ChunkAccess access);
      QList<RawCubeChunk *> bufferChunks(const Buffer &buffer, ChunkAccess access);
      void readChunkRows(RawCubeChunk &chunk, int rowsNeeded) const;
      void readWholeChunk(RawCubeChunk &chunk) const;
      const QByteArray &nullChunkData(int byteCount);
      QByteArray nullPixelCode() const;
      RawCubeChunk *getUnfilledNullChunk(int chunkIndex);
      void writeChunk(const Buffer &buffer, RawCubeChunk &chunk,
                      const FileBandRange &range);
      void fillUnwrittenRows(RawCubeChunk &chunk) const;
      void writeFinishedRows(RawCubeChunk &chunk, int finishedRows);
      void forgetWrittenRows(const RawCubeChunk &chunk) const;
      void writeDirtyChunk(RawCubeChunk &chunk);
      void writeChunkPart(const RawCubeChunk &chunk, long long from, long long to);
      RawCubeChunk *newChunkAt(int chunkIndex);
      QByteArray takeChunkMemory();
      void recycleChunkMemory(RawCubeChunk &chunk);
      long long spareLimit() const;
      void adviseReadAhead();
      void convertIntoDouble(const RawCubeChunk &chunk, Buffer &output,
                             const FileBandRange &range) const;
      void convertIntoRaw(const Buffer &buffer, RawCubeChunk &output,
                          const QList<int> *virtualBands,
                          const FileBandRange &range) const;

      QFile *m_dataFile;                      //!< holds the pixels; not owned
      long long m_startByte;                  //!< offset of chunk 0, from 0
      Orva::PixelType m_pixelType;            //!< stored pixel type
      double m_base;                          //!< Pixels/Base
      double m_multiplier;                    //!< Pixels/Multiplier
      EndianSwapper *m_byteSwapper;           //!< owned; only when bytes must be swapped
      int m_numSamples;                       //!< cube samples
      int m_numLines;                         //!< cube lines
      int m_numBands;                         //!< bands stored in the file
      QList<CubeCachingAlgorithm *> *m_cachingAlgorithms; //!< owned, consulted front to back
      QMap<int, RawCubeChunk *> *m_rawCache;  //!< chunk index to owned chunk
      QMap<int, bool> *m_dataIsOnDiskMap;     //!< written chunks of a file being created
      QList<int> *m_virtualBands;             //!< buffer band b is file band entry b
      int m_samplesInChunk;                   //!< -1 until set
      int m_linesInChunk;                     //!< -1 until set
      int m_bandsInChunk;                     //!< -1 until set
      QList<RawCubeChunk *> *m_lastProcessByLineChunks; //!< of the last whole line; chunks not owned
      QByteArray *m_nullChunkData;            //!< stored bytes of an all-Null chunk
      struct SpareChunks;
      SpareChunks *m_spareChunks;             //!< memory of freed chunks, for new ones
      long long m_lastReadEnd;                //!< file offset after the last chunk read; -1 none
      long long m_accessReadStart;            //!< start of the contiguous chunk reads of this access; -1 none
      bool m_accessContinuesWalk;             //!< those reads began where the access before ended
      long long m_advisedStart;               //!< the file range last asked to be read ahead
      long long m_advisedEnd;                 //!< (from, up to)
      struct UnfilledChunks;
      UnfilledChunks *m_unfilled;             //!< null chunks whose unwritten rows wait for Null
      struct PartlyRead;
      PartlyRead *m_partlyRead;               //!< chunks whose later rows are not read yet
      QList<RawCubeChunk *> m_cachedChunks;   //!< the cache's chunks in index order, when valid
      bool m_cachedChunksValid;               //!< false once the cache changed
  };
}

#endif
