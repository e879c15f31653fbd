#ifndef JP2Encoder_h
#define JP2Encoder_h

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PixelType.h"

struct opj_image;

namespace Orva {
  class JP2Error;

  /**
   * Writes 8-bit or 16-bit lines of every band into a lossless JP2 file:
   * reversible 5/3 wavelet, PCRL progression, 256 x 256 precincts, 64 x 64
   * code-blocks, one quality layer, TLM and PLT markers, and resolution
   * levels that follow the image size.
   *
   * The codec encodes a tile once all its samples are given, so the lines
   * are gathered into tiles: one tile of the whole image up to 256 MiB of
   * samples, else full-width tiles of as many lines as fit that size. The
   * Write of the last line encodes what remains and completes the file; an
   * encoder destroyed before its last line removes its incomplete file. The
   * file is written beside an old file of its name and takes that one's
   * place once complete, so an export stopped midway leaves the old file.
   */
  class JP2Encoder {
    public:
      JP2Encoder(const std::string &jp2file, const unsigned int nss, const unsigned int nls,
                 const unsigned int nbs, const Orva::PixelType type);
      ~JP2Encoder();

      void OpenFile();
      void Write(unsigned char **inbuf);
      void Write(short int **inbuf);

    protected:
      //! Samples a tile may hold, in bytes, before the image is cut into strip tiles.
      uint64_t p_singleTileBytes;
      //! Lines by which a strip tile shrinks until it fits p_singleTileBytes.
      unsigned int p_tileLineStep;

    private:
      JP2Encoder(const JP2Encoder &other);
      JP2Encoder &operator=(const JP2Encoder &other);

      void release();
      [[noreturn]] void raise(const std::string &fallback);
      void startLine(unsigned int bytes);
      void endLine();

      std::string p_fileName;               //!< The output file.
      unsigned int p_sampleCount;           //!< Samples per line.
      unsigned int p_lineCount;             //!< Lines.
      unsigned int p_bandCount;             //!< Bands (image components).
      unsigned int p_resolutionLevels;      //!< Decomposition levels + 1, 1 to 32.
      std::string p_progressionOrder;       //!< "PCRL".
      unsigned int p_codeBlockSize;         //!< 64.
      bool p_signedData;                    //!< SignedWord samples.
      unsigned int p_tileSamples;           //!< Tile width, the samples.
      unsigned int p_tileLines;             //!< Tile height.
      std::vector<unsigned int> p_precinctSizes;  //!< One 256 per resolution level.
      unsigned int p_pixelBits;             //!< 8 or 16.
      unsigned int p_pixelBytes;            //!< 1 or 2.
      int p_flushPeriod;                    //!< Kept for callers; the tiles decide the flushing.
      bool p_moreStripes;                   //!< True while lines remain to be written.
      std::vector<int> p_stripeHeights;     //!< Lines per band at each write (all 1).
      std::vector<int> p_maxStripeHeights;  //!< Lines per band gathered into one tile.
      std::vector<int> p_precisions;        //!< All p_pixelBits.
      std::vector<bool> p_isSigned;         //!< All p_signedData.
      std::unique_ptr<JP2Error> p_errorHandler;  //!< Collects the codec's error texts.
      void **p_stream;                      //!< Owned; the output file.
      void **p_codec;                       //!< Owned; the compressor.
      opj_image *p_image;                   //!< Owned; the image description.

      unsigned int p_nextLine;              //!< Lines written so far.
      unsigned int p_tileTop;               //!< First line of the tile being gathered.
      unsigned int p_tileIndex;             //!< Index of the tile being gathered.
      std::vector<unsigned char> p_tile;    //!< The tile being gathered, band after band.
      bool p_created;                       //!< The file was created by OpenFile.
      std::string p_written;                //!< The file written: beside the output, or it.
      bool p_complete;                      //!< The file is complete.
  };
}

#endif
