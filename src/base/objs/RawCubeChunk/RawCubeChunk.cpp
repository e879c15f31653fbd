#include "RawCubeChunk.h"

#include <cmath>
#include <cstring>
#include <utility>

#include <QByteArray>

#include "Area3D.h"
#include "Displacement.h"
#include "Distance.h"
#include "iException.h"

namespace Orva {

  /**
   * A chunk covering a box whose corners are inclusive pixel positions given
   * in meters at one pixel per meter; numBytes zero bytes, clean.
   */
  RawCubeChunk::RawCubeChunk(Area3D const &placement, int numBytes) :
    m_dirty(false), m_rawBuffer(nullptr), m_rawBufferInternalPtr(nullptr) {
    m_startSample = (int) std::round(placement.getStartX().GetPixels(1.0));
    m_startLine = (int) std::round(placement.getStartY().GetPixels(1.0));
    m_startBand = (int) std::round(placement.getStartZ().GetPixels(1.0));

    m_sampleCount = (int) std::round(placement.getWidth().GetPixels(1.0)) + 1;
    m_lineCount = (int) std::round(placement.getHeight().GetPixels(1.0)) + 1;
    m_bandCount = (int) std::round(placement.getDepth().GetPixels(1.0)) + 1;

    m_rawBuffer = new QByteArray(numBytes, '\0');
    refreshPointer();
  }


  /**
   * A chunk with the given inclusive bounds; numBytes zero bytes, clean.
   */
  RawCubeChunk::RawCubeChunk(int startSample, int startLine, int startBand,
                             int endSample, int endLine, int endBand, int numBytes) :
    RawCubeChunk(startSample, startLine, startBand, endSample, endLine, endBand,
                 QByteArray(numBytes, '\0')) {
  }


  /**
   * A chunk with the given inclusive bounds that takes over rawData as its
   * bytes, whatever they hold; clean. Saves filling memory that a read
   * overwrites at once.
   */
  RawCubeChunk::RawCubeChunk(int startSample, int startLine, int startBand,
                             int endSample, int endLine, int endBand,
                             QByteArray &&rawData) :
    m_dirty(false), m_rawBuffer(nullptr), m_rawBufferInternalPtr(nullptr) {
    m_startSample = startSample;
    m_startLine = startLine;
    m_startBand = startBand;

    m_sampleCount = endSample - startSample + 1;
    m_lineCount = endLine - startLine + 1;
    m_bandCount = endBand - startBand + 1;

    m_rawBuffer = new QByteArray(std::move(rawData));
    refreshPointer();
  }


  RawCubeChunk::~RawCubeChunk() {
    delete m_rawBuffer;
    m_rawBuffer = nullptr;
    m_rawBufferInternalPtr = nullptr;
  }


  //! True once the bytes were changed through this class.
  bool RawCubeChunk::isDirty() const {
    return m_dirty;
  }


  void RawCubeChunk::setDirty(bool dirty) {
    m_dirty = dirty;
  }


  /**
   * Replaces the bytes with an array of exactly the chunk's byte count and
   * marks the chunk dirty; the chunk keeps its own unshared copy.
   */
  void RawCubeChunk::setRawData(QByteArray rawData) {
    if (rawData.size() != getByteCount()) {
      std::string message = "Cannot set raw data on a RawCubeChunk with a differently "
                            "sized data array";
      throw iException::Message(iException::ProgrammerError, message, "RawCubeChunk",
                                __LINE__);
    }

    m_dirty = true;
    // Moved, so that an array nobody else holds is taken over without a copy.
    *m_rawBuffer = std::move(rawData);
    refreshPointer();
  }


  //! The unsigned byte at an element index.
  unsigned char RawCubeChunk::getChar(int offset) const {
    return ((unsigned char *) m_rawBuffer->data())[offset];
  }


  //! The 16-bit value at an element index (counted in 16-bit elements).
  short RawCubeChunk::getShort(int offset) const {
    short value;
    std::memcpy(&value, m_rawBuffer->data() + (size_t) offset * sizeof(short), sizeof(short));
    return value;
  }


  //! The 32-bit float at an element index (counted in 32-bit elements).
  float RawCubeChunk::getFloat(int offset) const {
    float value;
    std::memcpy(&value, m_rawBuffer->data() + (size_t) offset * sizeof(float), sizeof(float));
    return value;
  }


  //! Stores an unsigned byte at an element index and marks the chunk dirty.
  void RawCubeChunk::setData(unsigned char value, int offset) {
    m_dirty = true;
    refreshPointer();
    ((unsigned char *) m_rawBufferInternalPtr)[offset] = value;
  }


  //! Stores a 16-bit value at an element index and marks the chunk dirty.
  void RawCubeChunk::setData(short value, int offset) {
    m_dirty = true;
    refreshPointer();
    std::memcpy(m_rawBufferInternalPtr + (size_t) offset * sizeof(short), &value, sizeof(short));
  }


  //! Stores a 32-bit float at an element index and marks the chunk dirty.
  void RawCubeChunk::setData(float const &value, int const &offset) {
    m_dirty = true;
    refreshPointer();
    std::memcpy(m_rawBufferInternalPtr + (size_t) offset * sizeof(float), &value, sizeof(float));
  }


  //! The number of bytes; -1 when the chunk holds no array.
  int RawCubeChunk::getByteCount() const {
    if (m_rawBuffer == nullptr) return -1;
    return m_rawBuffer->size();
  }


  /**
   * Makes the byte array the chunk's own unshared copy and remembers the
   * address of its first byte.
   */
  void RawCubeChunk::refreshPointer() {
    m_rawBufferInternalPtr = m_rawBuffer->data();
  }
}
