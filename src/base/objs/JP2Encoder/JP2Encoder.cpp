#include "JP2Encoder.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include <unistd.h>

#include <openjpeg.h>

#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "JP2Error.h"

namespace Orva {

  namespace {
    iException &programmerError(const std::string &msg, int line) {
      return iException::Message(iException::ProgrammerError, msg, "JP2Encoder", line);
    }
  }


  /**
   * Checks the sizes (each above 0) and then the pixel type (UnsignedByte,
   * UnsignedWord or SignedWord), and fixes the coding parameters. Nothing is
   * written yet.
   */
  JP2Encoder::JP2Encoder(const std::string &jp2file, const unsigned int nss,
                         const unsigned int nls, const unsigned int nbs,
                         const Orva::PixelType type)
      : p_singleTileBytes(268435456), p_tileLineStep(1024), p_fileName(jp2file),
        p_sampleCount(nss), p_lineCount(nls), p_bandCount(nbs), p_resolutionLevels(1),
        p_progressionOrder("PCRL"), p_codeBlockSize(64), p_signedData(false),
        p_tileSamples(nss), p_tileLines(nls), p_pixelBits(8), p_pixelBytes(1),
        p_flushPeriod(0), p_moreStripes(false), p_errorHandler(new JP2Error),
        p_stream(nullptr), p_codec(nullptr), p_image(nullptr), p_nextLine(0), p_tileTop(0),
        p_tileIndex(0), p_created(false), p_complete(false) {
    if (nss == 0 || nls == 0 || nbs == 0) {
      throw programmerError("Invalid sample/line/band dimensions specified for output file",
                            __LINE__);
    }
    if (type == SignedWord) {
      p_signedData = true;
      p_pixelBits = 16;
      p_pixelBytes = 2;
    }
    else if (type == UnsignedWord) {
      p_pixelBits = 16;
      p_pixelBytes = 2;
    }
    else if (type != UnsignedByte) {
      throw programmerError("Invalid pixel type specified for output file", __LINE__);
    }

    // One more level for each halving of the smaller side while it is above 64.
    unsigned int d = (nss < nls) ? nss : nls;
    while (d > 64 && p_resolutionLevels <= 31) {
      p_resolutionLevels++;
      d >>= 1;
    }
    p_precinctSizes.assign(p_resolutionLevels, 256);
  }


  /**
   * Completes nothing: the Write of the last line completes the file. An
   * opened file that did not get all its lines is removed, and standard error
   * says so.
   */
  JP2Encoder::~JP2Encoder() {
    bool incomplete = p_created && !p_complete;
    release();
    if (incomplete) {
      std::remove(p_written.c_str());
      std::cerr << "JP2Encoder: [" << p_fileName << "] received " << p_nextLine << " of "
                << p_lineCount << " lines and was removed as incomplete" << std::endl;
    }
  }


  void JP2Encoder::release() {
    if (p_codec != nullptr) opj_destroy_codec(p_codec);
    if (p_stream != nullptr) opj_stream_destroy(p_stream);
    if (p_image != nullptr) opj_image_destroy(p_image);
    p_codec = nullptr;
    p_stream = nullptr;
    p_image = nullptr;
    p_tile.clear();
    p_tile.shrink_to_fit();
  }


  /**
   * Closes the encoder, removes the file it created, and raises the codec's
   * collected text (fallback when the codec said nothing) as a user error.
   */
  void JP2Encoder::raise(const std::string &fallback) {
    release();
    if (p_created) std::remove(p_written.c_str());
    p_created = false;
    if (p_errorHandler->text().empty()) p_errorHandler->put_text(fallback.c_str());
    p_errorHandler->JP2Error::flush(true);
  }


  /**
   * Creates the file and starts the code stream. The tile is the whole
   * image while its samples take at most p_singleTileBytes; beyond that the
   * tiles are full lines, p_tileLineStep lines fewer at a time until one fits.
   */
  void JP2Encoder::OpenFile() {
    if (p_codec != nullptr || p_complete) {
      throw programmerError("The encoder of [" + p_fileName + "] is open already", __LINE__);
    }

    uint64_t lineBytes = (uint64_t) p_pixelBytes * p_sampleCount;
    uint64_t lines = p_lineCount;
    if (lineBytes * lines > p_singleTileBytes) {
      uint64_t n = p_tileLines;
      while (n > 0 && lineBytes * n > p_singleTileBytes) {
        n = (n > p_tileLineStep) ? n - p_tileLineStep : 0;
      }
      if (n == 0) n = p_singleTileBytes / lineBytes;
      if (n == 0) n = 1;
      lines = n;
    }
    p_tileLines = (unsigned int) lines;
    p_tileSamples = p_sampleCount;

    std::vector<opj_image_cmptparm_t> comps(p_bandCount);
    for (opj_image_cmptparm_t &c : comps) {
      std::memset(&c, 0, sizeof(c));
      c.dx = 1;
      c.dy = 1;
      c.w = p_sampleCount;
      c.h = p_lineCount;
      c.prec = p_pixelBits;
      c.sgnd = p_signedData ? 1 : 0;
    }
    OPJ_COLOR_SPACE space = (p_bandCount < 3) ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB;
    p_image = opj_image_tile_create(p_bandCount, comps.data(), space);
    if (p_image == nullptr) raise("Cannot describe the image of [" + p_fileName + "]");
    p_image->x0 = 0;
    p_image->y0 = 0;
    p_image->x1 = p_sampleCount;
    p_image->y1 = p_lineCount;

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tile_size_on = OPJ_TRUE;
    parameters.cp_tx0 = 0;
    parameters.cp_ty0 = 0;
    parameters.cp_tdx = (int) p_tileSamples;
    parameters.cp_tdy = (int) p_tileLines;
    parameters.numresolution = (int) p_resolutionLevels;
    parameters.irreversible = 0;
    parameters.prog_order = OPJ_PCRL;
    parameters.cblockw_init = (int) p_codeBlockSize;
    parameters.cblockh_init = (int) p_codeBlockSize;
    parameters.csty |= 0x01;
    parameters.res_spec = (int) p_resolutionLevels;
    for (unsigned int i = 0; i < p_resolutionLevels; i++) {
      parameters.prcw_init[i] = (int) p_precinctSizes[i];
      parameters.prch_init[i] = (int) p_precinctSizes[i];
    }
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0;
    parameters.cp_disto_alloc = 1;
    parameters.tcp_mct = (p_bandCount >= 3) ? 1 : 0;

    p_codec = opj_create_compress(OPJ_CODEC_JP2);
    if (p_codec == nullptr) raise("Cannot create a JPEG 2000 compressor");
    opj_set_error_handler(p_codec, JP2Error::collect, p_errorHandler.get());
    opj_set_warning_handler(p_codec, JP2Error::ignore, nullptr);
    opj_set_info_handler(p_codec, JP2Error::ignore, nullptr);
    if (!opj_setup_encoder(p_codec, &parameters, p_image)) {
      raise("Cannot set up the compressor of [" + p_fileName + "]");
    }
    const char *markers[] = {"TLM=YES", "PLT=YES", nullptr};
    if (!opj_encoder_set_extra_options(p_codec, markers)) {
      raise("Cannot ask for TLM and PLT markers in [" + p_fileName + "]");
    }

    // Written beside an old file, which endLine replaces once it is complete.
    std::string path = Filename(p_fileName).Expanded();
    std::string real;
    int fd = CreateReplacementBeside(path, real, p_written);
    if (fd >= 0) ::close(fd);
    else p_written = path;
    p_stream = opj_stream_create_default_file_stream(p_written.c_str(), OPJ_FALSE);
    if (p_stream == nullptr) {
      if (p_written != path) std::remove(p_written.c_str());
      raise("Cannot create the file [" + p_fileName + "]");
    }
    p_created = true;
    if (!opj_start_compress(p_codec, p_image, p_stream)) {
      raise("Cannot start the code stream of [" + p_fileName + "]");
    }

    p_stripeHeights.assign(p_bandCount, 1);
    p_maxStripeHeights.assign(p_bandCount, (int) p_tileLines);
    p_precisions.assign(p_bandCount, (int) p_pixelBits);
    p_isSigned.assign(p_bandCount, p_signedData);
    p_nextLine = 0;
    p_tileTop = 0;
    p_tileIndex = 0;
    p_moreStripes = true;
  }


  //! Checks that a line of samples of the given width may be written now.
  void JP2Encoder::startLine(unsigned int bytes) {
    if (p_codec == nullptr) {
      std::string msg = p_complete ? "Write past the last line [" + iString((int) p_lineCount) +
                                         "] of [" + p_fileName + "]"
                                   : "Write to [" + p_fileName + "] before the encoder was opened";
      throw programmerError(msg, __LINE__);
    }
    if (bytes != p_pixelBytes) {
      throw programmerError("A " + iString((int) (8 * bytes)) + "-bit write to the [" +
                            iString((int) p_pixelBits) + "]-bit encoder of [" + p_fileName +
                            "]", __LINE__);
    }
    if (p_tile.empty()) {
      unsigned int tileLines = p_lineCount - p_tileTop;
      if (tileLines > p_tileLines) tileLines = p_tileLines;
      uint64_t size = (uint64_t) p_bandCount * p_sampleCount * tileLines * p_pixelBytes;
      try {
        if (size > SIZE_MAX) throw std::bad_alloc();
        p_tile.resize((size_t) size);
      }
      catch (std::bad_alloc &) {
        raise("Cannot allocate a tile of [" + iString((int) tileLines) + "] lines for [" +
              p_fileName + "]");
      }
    }
  }


  //! Counts the line written; a full tile is encoded, and the last line completes the file.
  void JP2Encoder::endLine() {
    p_nextLine++;
    unsigned int tileLines = p_lineCount - p_tileTop;
    if (tileLines > p_tileLines) tileLines = p_tileLines;
    if (p_nextLine == p_tileTop + tileLines) {
      if (!opj_write_tile(p_codec, p_tileIndex, p_tile.data(), (OPJ_UINT32) p_tile.size(),
                          p_stream)) {
        raise("Cannot encode tile [" + iString((int) p_tileIndex) + "] of [" + p_fileName + "]");
      }
      p_tile.clear();
      p_tileIndex++;
      p_tileTop = p_nextLine;
    }
    p_moreStripes = p_nextLine < p_lineCount;
    if (!p_moreStripes) {
      if (!opj_end_compress(p_codec, p_stream)) {
        raise("Cannot complete the code stream of [" + p_fileName + "]");
      }
      // Closing the stream writes the rest of the file.
      release();
      if (!MoveIntoPlace(p_written, Filename(p_fileName).Expanded())) {
        p_created = false;
        raise("Cannot replace the file [" + p_fileName + "]");
      }
      p_complete = true;
    }
  }


  //! Takes the next line of every band, SampleCount() bytes per band (UnsignedByte encoders).
  void JP2Encoder::Write(unsigned char **inbuf) {
    startLine(1);
    unsigned int tileLines = (unsigned int) (p_tile.size() / p_bandCount / p_sampleCount);
    size_t plane = (size_t) p_sampleCount * tileLines;
    size_t row = (size_t) (p_nextLine - p_tileTop) * p_sampleCount;
    for (unsigned int b = 0; b < p_bandCount; b++) {
      std::memcpy(&p_tile[b * plane + row], inbuf[b], p_sampleCount);
    }
    endLine();
  }


  /**
   * Takes the next line of every band, SampleCount() 16-bit values per band,
   * signed for SignedWord encoders (UnsignedWord and SignedWord encoders).
   */
  void JP2Encoder::Write(short int **inbuf) {
    startLine(2);
    unsigned int tileLines = (unsigned int) (p_tile.size() / 2 / p_bandCount / p_sampleCount);
    size_t plane = (size_t) p_sampleCount * tileLines * 2;
    size_t row = (size_t) (p_nextLine - p_tileTop) * p_sampleCount * 2;
    for (unsigned int b = 0; b < p_bandCount; b++) {
      std::memcpy(&p_tile[b * plane + row], inbuf[b], (size_t) p_sampleCount * 2);
    }
    endLine();
  }
}
