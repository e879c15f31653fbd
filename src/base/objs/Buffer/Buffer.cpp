#include "Buffer.h"

#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "iException.h"
#include "Message.h"

namespace Orva {

  //! An empty buffer: every field zero and no arrays.
  Buffer::Buffer() : p_sample(0), p_nsamps(0), p_line(0), p_nlines(0),
    p_band(0), p_nbands(0), p_npixels(0), p_buf(nullptr),
    p_pixelType(Orva::None), p_rawbuf(nullptr) {
  }


  /**
   * A buffer of nsamps x nlines x nbands pixels whose raw array holds the
   * given pixel type. The base position is (0, 0, 0).
   */
  Buffer::Buffer(const int nsamps, const int nlines, const int nbands,
                 const Orva::PixelType type) :
    p_sample(0), p_nsamps(nsamps), p_line(0), p_nlines(nlines),
    p_band(0), p_nbands(nbands), p_npixels(0), p_buf(nullptr),
    p_pixelType(type), p_rawbuf(nullptr) {

    if (p_nsamps <= 0) {
      std::string message = "Invalid value for sample dimensions (nsamps)";
      throw iException::Message(iException::ProgrammerError, message, "Buffer", __LINE__);
    }
    if (p_nlines <= 0) {
      std::string message = "Invalid value for line dimensions (nlines)";
      throw iException::Message(iException::ProgrammerError, message, "Buffer", __LINE__);
    }
    if (p_nbands <= 0) {
      std::string message = "Invalid value for band dimensions (nbands)";
      throw iException::Message(iException::ProgrammerError, message, "Buffer", __LINE__);
    }

    // The pixel count is a 32-bit field: a product that does not fit cannot
    // be held, which is reported as an allocation failure.
    long long pixels = (long long) p_nsamps * (long long) p_nlines * (long long) p_nbands;
    if (pixels > INT_MAX) {
      throw iException::Message(iException::SystemError,
                                Message::MemoryAllocationFailed(), "Buffer", __LINE__);
    }
    p_npixels = (int) pixels;

    Allocate();
  }


  //! A deep copy: the same shape, base position and pixel type, new arrays.
  Buffer::Buffer(const Buffer &other) :
    p_sample(other.p_sample), p_nsamps(other.p_nsamps), p_line(other.p_line),
    p_nlines(other.p_nlines), p_band(other.p_band), p_nbands(other.p_nbands),
    p_npixels(other.p_npixels), p_buf(nullptr), p_pixelType(other.p_pixelType),
    p_rawbuf(nullptr) {
    if (other.p_buf != nullptr) {
      Allocate();
      Copy(other);
    }
  }


  //! Frees both arrays.
  Buffer::~Buffer() {
    delete [] p_buf;
    delete [] p_rawbuf;
  }


  //! A deep copy of another buffer's shape, position, type and contents.
  Buffer &Buffer::operator=(const Buffer &other) {
    if (this == &other) return *this;

    Buffer copy(other);
    std::swap(p_sample, copy.p_sample);
    std::swap(p_nsamps, copy.p_nsamps);
    std::swap(p_line, copy.p_line);
    std::swap(p_nlines, copy.p_nlines);
    std::swap(p_band, copy.p_band);
    std::swap(p_nbands, copy.p_nbands);
    std::swap(p_npixels, copy.p_npixels);
    std::swap(p_buf, copy.p_buf);
    std::swap(p_pixelType, copy.p_pixelType);
    std::swap(p_rawbuf, copy.p_rawbuf);
    return *this;
  }


  //! Sets every value to d; the raw array is left as it is.
  Buffer &Buffer::operator=(const double &d) {
    for (int i = 0; i < p_npixels; i++) {
      p_buf[i] = d;
    }
    return *this;
  }


  //! Sets the cube position of the pixel with index 0.
  void Buffer::SetBasePosition(const int start_sample, const int start_line,
                               const int start_band) {
    p_sample = start_sample;
    p_line = start_line;
    p_band = start_band;
  }


  //! The cube sample, line and band of the pixel at index.
  void Buffer::Position(const int index, int &i_samp, int &i_line,
                        int &i_band) const {
    i_samp = Sample(index);
    i_line = Line(index);
    i_band = Band(index);
  }


  /**
   * The index of the pixel at a cube position; PROGRAMMER ERROR naming the
   * first coordinate (sample, then line, then band) outside the block.
   */
  int Buffer::Index(const int i_samp, const int i_line, const int i_band) const {
    if (i_samp < p_sample || i_samp > p_sample + p_nsamps - 1) {
      throw iException::Message(iException::ProgrammerError,
                                Message::ArraySubscriptNotInRange(i_samp), "Buffer", __LINE__);
    }
    if (i_line < p_line || i_line > p_line + p_nlines - 1) {
      throw iException::Message(iException::ProgrammerError,
                                Message::ArraySubscriptNotInRange(i_line), "Buffer", __LINE__);
    }
    if (i_band < p_band || i_band > p_band + p_nbands - 1) {
      throw iException::Message(iException::ProgrammerError,
                                Message::ArraySubscriptNotInRange(i_band), "Buffer", __LINE__);
    }

    return (i_samp - p_sample) +
           p_nsamps * ((i_line - p_line) + p_nlines * (i_band - p_band));
  }


  //! The value at index, checked against 0 to size() - 1.
  double Buffer::at(const int index) const {
    if (index < 0 || index >= p_npixels) {
      throw iException::Message(iException::ProgrammerError,
                                Message::ArraySubscriptNotInRange(index), "Buffer", __LINE__);
    }
    return p_buf[index];
  }


  /**
   * Copies the values and the raw bytes of another buffer. Only the pixel
   * counts and types must agree; shapes and base positions may differ, and
   * this buffer's base position is kept.
   */
  void Buffer::Copy(const Buffer &in) {
    if (p_npixels != in.p_npixels) {
      std::string message = "Input and output buffers are not the same size";
      throw iException::Message(iException::ProgrammerError, message, "Buffer", __LINE__);
    }
    if (p_pixelType != in.p_pixelType) {
      std::string message = "Input and output buffers are not the same pixel type";
      throw iException::Message(iException::ProgrammerError, message, "Buffer", __LINE__);
    }

    if (p_npixels > 0) {
      std::memcpy(p_buf, in.p_buf, sizeof(double) * (size_t) p_npixels);
      size_t rawBytes = (size_t) p_npixels * (size_t) SizeOf(p_pixelType);
      if (rawBytes > 0) {
        std::memcpy(p_rawbuf, in.p_rawbuf, rawBytes);
      }
    }
  }


  void Buffer::Allocate() {
    delete [] p_buf;
    delete [] p_rawbuf;
    p_buf = nullptr;
    p_rawbuf = nullptr;

    size_t pixels = p_npixels > 0 ? (size_t) p_npixels : 0;
    size_t rawBytes = pixels * (size_t) SizeOf(p_pixelType);

    p_buf = new (std::nothrow) double[pixels];
    if (p_buf != nullptr) {
      p_rawbuf = new (std::nothrow) char[rawBytes];
    }

    if (p_buf == nullptr || p_rawbuf == nullptr) {
      delete [] p_buf;
      delete [] p_rawbuf;
      p_buf = nullptr;
      p_rawbuf = nullptr;
      throw iException::Message(iException::SystemError,
                                Message::MemoryAllocationFailed(), "Buffer", __LINE__);
    }
  }
}
