#ifndef RawCubeChunk_h
#define RawCubeChunk_h

class QByteArray;

namespace Orva {
  class Area3D;

  /**
   * One chunk of a cube's pixel data exactly as it lies in the file: a box of
   * samples x lines x bands, the bytes of those pixels in the file's pixel
   * type and byte order, and a flag that says whether the bytes were changed
   * since they were read.
   *
   * Pixels are ordered samples fastest, then lines, then bands. The chunk
   * knows nothing of pixel types, byte order or scaling. Chunks live on the
   * heap and are never copied; the I/O handler's cache owns them.
   */
  class RawCubeChunk {
    public:
      RawCubeChunk(Area3D const &placement, int numBytes);
      RawCubeChunk(int startSample, int startLine, int startBand,
                   int endSample, int endLine, int endBand, int numBytes);
      RawCubeChunk(int startSample, int startLine, int startBand,
                   int endSample, int endLine, int endBand, QByteArray &&rawData);
      virtual ~RawCubeChunk();

      bool isDirty() const;
      void setDirty(bool dirty);

      //! The bytes of the chunk; writing through it leaves the dirty flag alone.
      QByteArray &getRawData() {
        return *m_rawBuffer;
      }
      //! The bytes of the chunk.
      QByteArray const &getRawData() const {
        return *m_rawBuffer;
      }

      void setRawData(QByteArray rawData);

      unsigned char getChar(int offset) const;
      short getShort(int offset) const;
      float getFloat(int offset) const;

      void setData(unsigned char value, int offset);
      void setData(short value, int offset);
      void setData(float const &value, int const &offset);

      int getByteCount() const;

      //! First cube sample of the chunk, counted from 1.
      int getStartSample() const {
        return m_startSample;
      }
      //! First cube line of the chunk, counted from 1.
      int getStartLine() const {
        return m_startLine;
      }
      //! First file band of the chunk, counted from 1.
      int getStartBand() const {
        return m_startBand;
      }
      //! Number of samples the chunk covers.
      int getSampleCount() const {
        return m_sampleCount;
      }
      //! Number of lines the chunk covers.
      int getLineCount() const {
        return m_lineCount;
      }
      //! Number of bands the chunk covers.
      int getBandCount() const {
        return m_bandCount;
      }

    private:
      RawCubeChunk(RawCubeChunk const &other);
      RawCubeChunk &operator=(RawCubeChunk const &other);

      void refreshPointer();

      bool m_dirty;                  //!< true once the bytes were changed
      QByteArray *m_rawBuffer;       //!< the bytes; owned
      char *m_rawBufferInternalPtr;  //!< address of the first byte of m_rawBuffer

      int m_sampleCount;
      int m_lineCount;
      int m_bandCount;

      int m_startSample;
      int m_startLine;
      int m_startBand;
  };
}

#endif
