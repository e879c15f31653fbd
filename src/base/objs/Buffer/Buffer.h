#ifndef Buffer_h
#define Buffer_h

#include "PixelType.h"

namespace Orva {

  /**
   * A block of samples x lines x bands pixels held as doubles, with the cube
   * position of its first pixel and a shadow array of the same pixels in a
   * file pixel type.
   *
   * Pixels are ordered samples fastest, then lines, then bands:
   * index = (s - base sample) + samples * ((l - base line) + lines * (b - base band)).
   * The raw array holds the pixels in the same order, each taking the bytes of
   * one pixel of the pixel type, in the machine's byte order; only reads fill
   * it. The base position is never checked against a cube: it may be 0,
   * negative or past a cube's edge.
   *
   * The buffer owns both arrays; copies are deep. Values and raw bytes of a
   * new buffer are undefined until filled, copied or read.
   */
  class Buffer {
    public:
      Buffer();
      Buffer(const int nsamps, const int nlines, const int nbands,
             const Orva::PixelType type);
      Buffer(const Buffer &other);
      virtual ~Buffer();

      Buffer &operator=(const double &value);

      void SetBasePosition(const int start_sample, const int start_line,
                           const int start_band);

      //! Samples per line of the block.
      int SampleDimension() const {
        return p_nsamps;
      }
      //! Lines per band of the block.
      int LineDimension() const {
        return p_nlines;
      }
      //! Bands of the block.
      int BandDimension() const {
        return p_nbands;
      }
      //! Number of pixels: samples x lines x bands.
      int size() const {
        return p_npixels;
      }

      // Inline, so that the base position (index 0) costs no division: cube
      // I/O asks for it for every chunk an access touches. An empty buffer
      // (default-constructed) has no pixels: its positions are the base
      // position, rather than a division by zero.

      //! The cube sample of the pixel at index (not checked).
      int Sample(const int index = 0) const {
        if (p_nsamps <= 0) return p_sample;
        return (index % p_nsamps) + p_sample;
      }
      //! The cube line of the pixel at index (not checked).
      int Line(const int index = 0) const {
        if (p_nsamps <= 0 || p_nlines <= 0) return p_line;
        return ((index % (p_nsamps * p_nlines)) / p_nsamps) + p_line;
      }
      //! The cube band of the pixel at index (not checked).
      int Band(const int index = 0) const {
        if (p_nsamps <= 0 || p_nlines <= 0) return p_band;
        return (index / (p_nsamps * p_nlines)) + p_band;
      }
      void Position(const int index, int &i_samp, int &i_line, int &i_band) const;
      int Index(const int i_samp, const int i_line, const int i_band) const;

      double at(const int index) const;

      //! Unchecked access to the value at an index.
      double &operator[](const int index) {
        return p_buf[index];
      }
      //! Unchecked read of the value at an index.
      const double &operator[](const int index) const {
        return p_buf[index];
      }

      //! The values array (size() doubles).
      double *DoubleBuffer() const {
        return p_buf;
      }
      //! The raw array (size() x bytes per pixel of the pixel type).
      void *RawBuffer() const {
        return p_rawbuf;
      }
      //! The file pixel type that the raw array holds.
      Orva::PixelType PixelType() const {
        return p_pixelType;
      }

      void Copy(const Buffer &in);

      Buffer &operator=(const Buffer &other);

    protected:
      /**
       * Allocates the values array (size() doubles) and the raw array
       * (size() x bytes per pixel of the pixel type), first freeing any arrays
       * the buffer already holds. A subclass that changes the shape sets
       * p_nsamps, p_nlines, p_nbands and p_npixels and then calls Allocate().
       * On failure both arrays are left as none and a SYSTEM ERROR is raised.
       */
      void Allocate();

      int p_sample;   //!< cube sample of the pixel with index 0
      int p_nsamps;   //!< samples per line of the block
      int p_line;     //!< cube line of the pixel with index 0
      int p_nlines;   //!< lines per band of the block
      int p_band;     //!< cube band of the pixel with index 0
      int p_nbands;   //!< bands of the block
      int p_npixels;  //!< samples x lines x bands

      double *p_buf;                 //!< the values; owned
      Orva::PixelType p_pixelType;   //!< the pixel type of the raw array
      char *p_rawbuf;                //!< the raw bytes; owned
  };
}

#endif
