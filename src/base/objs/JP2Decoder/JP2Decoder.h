#ifndef JP2Decoder_h
#define JP2Decoder_h

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct opj_image;

namespace Orva {
  class JP2Error;

  /**
   * Reads a JP2 file line by line: every Read delivers the next line of every
   * band, as 8-bit or 16-bit samples.
   *
   * The file is decoded in strips of bounded height (code-block aligned
   * regions of a single-tile file, or one row of tiles of a tiled file), so
   * memory follows one strip, not the image. A decoder is opened once, read
   * from the top and destroyed; it cannot seek or reread.
   */
  class JP2Decoder {
    public:
      //! A rectangle of the decoded image (position and size).
      struct Region {
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
      };

      JP2Decoder(const std::string &jp2file);
      ~JP2Decoder();

      void OpenFile();
      void SetResolutionAndRegion();
      void Read(unsigned char **inbuf);
      void Read(short int **inbuf);

      unsigned int SampleCount() const { return p_sampleCount; }
      unsigned int LineCount() const { return p_lineCount; }
      unsigned int BandCount() const { return p_bandCount; }
      unsigned int PixelBits() const { return p_pixelBits; }
      unsigned int PixelBytes() const { return p_pixelBytes; }
      bool IsSignedData() const { return p_signedData; }
      int HighestResolutionLevel() const { return p_highestResolutionLevel; }

    private:
      JP2Decoder(const JP2Decoder &other);
      JP2Decoder &operator=(const JP2Decoder &other);

      void release();
      [[noreturn]] void raise(const std::string &fallback);
      void startLine();
      void decodeStrip();
      void place(int64_t stripTop);

      std::string p_fileName;               //!< The JPEG 2000 file.
      int p_resolutionLevel;                //!< Resolution decoded, 1 = full.
      unsigned int p_sampleCount;           //!< Samples of the decoded image.
      unsigned int p_lineCount;             //!< Lines of the decoded image.
      unsigned int p_bandCount;             //!< Image components.
      unsigned int p_pixelBits;             //!< Precision of the first component.
      unsigned int p_pixelBytes;            //!< Bytes per sample (1, 2 or 4).
      bool p_signedData;                    //!< Whether the first component is signed.
      int p_highestResolutionLevel;         //!< Fewest decomposition levels + 1.
      std::vector<int> p_stripeHeights;     //!< Lines per band at each read (all 1).
      std::vector<int> p_maxStripeHeights;  //!< Lines per band of one decoded strip.
      std::vector<int> p_precisions;        //!< Precision delivered per band.
      std::vector<bool> p_isSigned;         //!< Signedness delivered per band.
      Region p_imageDims;                   //!< Region of the first component decoded.
      void **p_stream;                      //!< Owned; the open file.
      void **p_codec;                       //!< Owned; the decompressor.
      opj_image *p_image;                   //!< Owned; the image the decompressor fills.
      std::unique_ptr<JP2Error> p_errorHandler;  //!< Collects the codec's error texts.
      bool p_moreStripes;                   //!< True while lines remain.

      Region p_canvas;                      //!< The image on the full-resolution grid.
      bool p_tiled;                         //!< More than one tile.
      uint32_t p_tileX0, p_tileY0, p_tileWidth, p_tileHeight, p_tilesAcross, p_tilesDown;
      uint32_t p_stripCanvasLines;          //!< Full-resolution lines per strip (one tile).
      uint32_t p_nextTileRow;               //!< The next tile row to decode (tiled files).
      int64_t p_nextCanvasLine;             //!< Top of the next strip on the full grid.
      unsigned int p_nextLine;              //!< The next line to deliver, from 0.
      int64_t p_stripTop;                   //!< First line held in the strip, from 0.
      unsigned int p_stripLines;            //!< Lines held in the strip.
      std::vector<int32_t> p_strip;         //!< The strip, band after band.
  };
}

#endif
