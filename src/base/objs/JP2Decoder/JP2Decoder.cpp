#include "JP2Decoder.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include <openjpeg.h>
#include <sched.h>

#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "JP2Error.h"

namespace Orva {

  namespace {
    //! Decoded values a strip of a single-tile file may hold (4 bytes each).
    const uint64_t stripBudgetValues = 4u << 20;
    //! Code-block rows of a single-tile file decoded at once.
    const uint64_t stripBlockRows = 2;

    //! The signature box that every JP2 file starts with.
    const unsigned char jp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20,
                                            0x0D, 0x0A, 0x87, 0x0A};

    iException &programmerError(const std::string &msg, int line) {
      return iException::Message(iException::ProgrammerError, msg, "JP2Decoder", line);
    }

    iException &userError(const std::string &msg, int line) {
      return iException::Message(iException::UserError, msg, "JP2Decoder", line);
    }

    int64_t ceilDiv(int64_t a, int64_t b) {
      return (a + b - 1) / b;
    }

    //! A full-grid coordinate as a coordinate of a component subsampled by d, reduced r times.
    int64_t reduced(int64_t canvas, uint32_t d, int r) {
      return ceilDiv(ceilDiv(canvas, d), (int64_t) 1 << r);
    }

    //! Whether the file starts with the JP2 signature box; false when it cannot be read.
    bool hasJp2Signature(const std::string &path, bool &readable) {
      FILE *f = std::fopen(path.c_str(), "rb");
      readable = (f != nullptr);
      if (f == nullptr) return false;
      unsigned char head[12];
      size_t got = std::fread(head, 1, sizeof(head), f);
      std::fclose(f);
      return got == sizeof(head) && std::memcmp(head, jp2Signature, sizeof(head)) == 0;
    }
  }


  //! Stores the name; nothing is opened.
  JP2Decoder::JP2Decoder(const std::string &jp2file)
      : p_fileName(jp2file), p_resolutionLevel(1), p_sampleCount(0), p_lineCount(0),
        p_bandCount(0), p_pixelBits(0), p_pixelBytes(0), p_signedData(false),
        p_highestResolutionLevel(0), p_stream(nullptr), p_codec(nullptr), p_image(nullptr),
        p_errorHandler(new JP2Error), p_moreStripes(false), p_tiled(false), p_tileX0(0),
        p_tileY0(0), p_tileWidth(0), p_tileHeight(0), p_tilesAcross(0), p_tilesDown(0),
        p_stripCanvasLines(0), p_nextTileRow(0), p_nextCanvasLine(0), p_nextLine(0),
        p_stripTop(0), p_stripLines(0) {
  }


  JP2Decoder::~JP2Decoder() {
    release();
  }


  //! Frees the image, the decompressor and the file; the decoder is then closed.
  void JP2Decoder::release() {
    if (p_image != nullptr) opj_image_destroy(p_image);
    if (p_codec != nullptr) opj_destroy_codec(p_codec);
    if (p_stream != nullptr) opj_stream_destroy(p_stream);
    p_image = nullptr;
    p_codec = nullptr;
    p_stream = nullptr;
    p_strip.clear();
    p_strip.shrink_to_fit();
    p_moreStripes = false;
  }


  /**
   * Closes the decoder and raises the codec's collected text as a user
   * error; fallback is the text when the codec said nothing.
   */
  void JP2Decoder::raise(const std::string &fallback) {
    release();
    if (p_errorHandler->text().empty()) p_errorHandler->put_text(fallback.c_str());
    p_errorHandler->JP2Error::flush(true);
  }


  /**
   * Opens the file and reads its header: the sizes, precision and
   * signedness of the first component, which every other must share, and
   * the resolution levels. Does nothing when the file is open already; a
   * failure leaves the decoder closed, so a later call tries again.
   */
  void JP2Decoder::OpenFile() {
    if (p_codec != nullptr) return;

    std::string path = Filename(p_fileName).Expanded();
    bool readable = false;
    if (!hasJp2Signature(path, readable)) {
      if (!readable) {
        p_errorHandler->put_text(("Cannot open the file [" + p_fileName + "]").c_str());
        p_errorHandler->JP2Error::flush(true);
      }
      throw userError("Unable to open the decoder because the source file "
                      "does not have valid JP2 format content [" + p_fileName + "]", __LINE__);
    }

    p_stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_TRUE);
    if (p_stream == nullptr) raise("Cannot open the file [" + p_fileName + "]");
    p_codec = opj_create_decompress(OPJ_CODEC_JP2);
    if (p_codec == nullptr) raise("Cannot create a JPEG 2000 decompressor");
    opj_set_error_handler(p_codec, JP2Error::collect, p_errorHandler.get());
    opj_set_warning_handler(p_codec, JP2Error::ignore, nullptr);
    opj_set_info_handler(p_codec, JP2Error::ignore, nullptr);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(p_codec, &parameters)) raise("Cannot set up the decompressor");
    // Code-blocks are decoded on every core the process may run on (one
    // thread when the codec cannot start more).
    if (opj_has_thread_support()) {
      cpu_set_t cpus;
      int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
      if (cores > 1) opj_codec_set_threads(p_codec, cores);
    }
    if (!opj_read_header(p_stream, p_codec, &p_image) || p_image == nullptr) {
      raise("Cannot read the header of [" + p_fileName + "]");
    }

    if (p_image->numcomps == 0) {
      release();
      throw userError("Unable to open the decoder because the source file "
                      "does not have valid JP2 format content [" + p_fileName + "]", __LINE__);
    }
    const opj_image_comp_t &first = p_image->comps[0];
    p_bandCount = p_image->numcomps;
    p_pixelBits = first.prec;
    p_pixelBytes = (p_pixelBits + 7) / 8;
    if (p_pixelBytes == 3) p_pixelBytes = 4;
    if (p_pixelBits > 16 || p_pixelBytes > 2) {
      release();
      throw userError("The source file has unsupported pixel type [" + p_fileName + "]",
                      __LINE__);
    }
    p_signedData = first.sgnd != 0;

    for (unsigned int i = 1; i < p_bandCount; i++) {
      const opj_image_comp_t &c = p_image->comps[i];
      if (c.x0 != first.x0 || c.y0 != first.y0 || c.w != first.w || c.h != first.h ||
          c.dx != first.dx || c.dy != first.dy || c.prec != first.prec ||
          c.sgnd != first.sgnd) {
        release();
        throw userError("The source file does not have bands with matching characteristics",
                        __LINE__);
      }
    }

    opj_codestream_info_v2_t *info = opj_get_cstr_info(p_codec);
    if (info == nullptr) raise("Cannot read the coding parameters of [" + p_fileName + "]");
    uint32_t fewest = UINT32_MAX;
    uint32_t blockLines = 64;
    for (uint32_t i = 0; i < info->nbcomps; i++) {
      const opj_tccp_info_t &tccp = info->m_default_tile_info.tccp_info[i];
      if (tccp.numresolutions < fewest) fewest = tccp.numresolutions;
      if (i == 0) blockLines = 1u << tccp.cblkh;
    }
    p_highestResolutionLevel = (int) fewest;
    p_tiled = (uint64_t) info->tw * info->th > 1;
    p_tileX0 = info->tx0;
    p_tileY0 = info->ty0;
    p_tileWidth = info->tdx;
    p_tileHeight = info->tdy;
    p_tilesAcross = info->tw;
    p_tilesDown = info->th;
    opj_destroy_cstr_info(&info);

    p_canvas.x = (int) p_image->x0;
    p_canvas.y = (int) p_image->y0;
    p_canvas.width = p_image->x1 - p_image->x0;
    p_canvas.height = p_image->y1 - p_image->y0;

    SetResolutionAndRegion();

    // A strip of a single-tile file: up to stripBlockRows code-block rows within the budget.
    uint64_t lineValues = (uint64_t) p_sampleCount * p_bandCount << (p_resolutionLevel - 1);
    uint64_t rows = stripBudgetValues / ((uint64_t) blockLines * (lineValues ? lineValues : 1));
    if (rows > stripBlockRows) rows = stripBlockRows;
    if (rows < 1) rows = 1;
    uint64_t lines = rows * blockLines;
    p_stripCanvasLines = (uint32_t) ((lines > (1u << 30)) ? (1u << 30) : lines);

    p_stripeHeights.assign(p_bandCount, 1);
    p_maxStripeHeights.assign(p_bandCount, (int) (p_tiled ? p_tileHeight : p_stripCanvasLines));
    p_precisions.assign(p_bandCount, (int) p_pixelBits);
    p_isSigned.assign(p_bandCount, p_signedData);
    p_nextTileRow = 0;
    p_nextCanvasLine = p_canvas.y;
    p_nextLine = 0;
    p_stripTop = 0;
    p_stripLines = 0;
    p_moreStripes = p_lineCount > 0;
  }


  /**
   * Decodes at p_resolutionLevel (1 = full resolution) and takes the size of
   * the first component at that resolution.
   */
  void JP2Decoder::SetResolutionAndRegion() {
    if (p_codec == nullptr || p_image == nullptr) {
      throw programmerError("The decoder of [" + p_fileName + "] is not open", __LINE__);
    }
    int r = p_resolutionLevel - 1;
    if (r < 0 || r >= p_highestResolutionLevel) {
      throw programmerError("Resolution level [" + iString(p_resolutionLevel) +
                            "] is outside 1 to [" + iString(p_highestResolutionLevel) + "]",
                            __LINE__);
    }
    if (!opj_set_decoded_resolution_factor(p_codec, (OPJ_UINT32) r)) {
      raise("Cannot decode [" + p_fileName + "] at resolution level [" +
            iString(p_resolutionLevel) + "]");
    }
    const opj_image_comp_t &first = p_image->comps[0];
    int64_t x0 = reduced(p_image->x0, first.dx, r);
    int64_t y0 = reduced(p_image->y0, first.dy, r);
    int64_t width = reduced(p_image->x1, first.dx, r) - x0;
    int64_t height = reduced(p_image->y1, first.dy, r) - y0;
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX) {
      release();
      throw userError("The image of [" + p_fileName + "] has an unusable size [" +
                      iString((long long) width) + " x " + iString((long long) height) + "]", __LINE__);
    }
    p_imageDims.x = (int) x0;
    p_imageDims.y = (int) y0;
    p_imageDims.width = (unsigned int) width;
    p_imageDims.height = (unsigned int) height;
    p_sampleCount = p_imageDims.width;
    p_lineCount = p_imageDims.height;
  }


  //! Checks that a line can be read and decodes the strip that holds it.
  void JP2Decoder::startLine() {
    if (p_codec == nullptr) {
      throw programmerError("Read of [" + p_fileName + "] before the decoder was opened",
                            __LINE__);
    }
    if (p_nextLine >= p_lineCount) {
      throw programmerError("Read of [" + p_fileName + "] past its last line [" +
                            iString((int) p_lineCount) + "]", __LINE__);
    }
    if ((int64_t) p_nextLine >= p_stripTop + p_stripLines) decodeStrip();
  }


  /**
   * Decodes the next strip: the next code-block aligned band of lines of a
   * single-tile file, or the next row of tiles of a tiled file.
   */
  void JP2Decoder::decodeStrip() {
    int r = p_resolutionLevel - 1;
    const opj_image_comp_t &first = p_image->comps[0];
    int64_t canvasEnd = (int64_t) p_canvas.y + p_canvas.height;
    int64_t top, bottom;
    if (p_tiled) {
      top = (int64_t) p_tileY0 + (int64_t) p_nextTileRow * p_tileHeight;
      bottom = top + p_tileHeight;
      if (top < p_canvas.y) top = p_canvas.y;
    }
    else {
      top = p_nextCanvasLine;
      bottom = (top / p_stripCanvasLines + 1) * (int64_t) p_stripCanvasLines;
    }
    if (bottom > canvasEnd) bottom = canvasEnd;

    int64_t stripTop = reduced(top, first.dy, r) - p_imageDims.y;
    int64_t stripLines = reduced(bottom, first.dy, r) - reduced(top, first.dy, r);
    if (stripLines <= 0 || stripTop != (int64_t) p_nextLine) {
      raise("The code stream of [" + p_fileName + "] does not cover line [" +
            iString((int) p_nextLine + 1) + "]");
    }

    uint64_t values = (uint64_t) p_bandCount * p_sampleCount * (uint64_t) stripLines;
    try {
      if (values > SIZE_MAX / sizeof(int32_t)) throw std::bad_alloc();
      p_strip.assign((size_t) values, 0);
    }
    catch (std::bad_alloc &) {
      release();
      throw userError("Cannot allocate a strip of [" + iString((int) stripLines) +
                      "] lines to decode [" + p_fileName + "]", __LINE__);
    }
    p_stripTop = stripTop;
    p_stripLines = (unsigned int) stripLines;

    if (p_tiled) {
      for (uint32_t i = 0; i < p_tilesAcross; i++) {
        OPJ_UINT32 tile = p_nextTileRow * p_tilesAcross + i;
        if (!opj_get_decoded_tile(p_codec, p_stream, p_image, tile)) {
          raise("Cannot decode tile [" + iString((int) tile) + "] of [" + p_fileName + "]");
        }
        place(stripTop);
      }
      p_nextTileRow++;
    }
    else {
      if (!opj_set_decode_area(p_codec, p_image, p_canvas.x, (OPJ_INT32) top,
                               (OPJ_INT32) (p_canvas.x + p_canvas.width),
                               (OPJ_INT32) bottom) ||
          !opj_decode(p_codec, p_stream, p_image)) {
        raise("Cannot decode [" + p_fileName + "]");
      }
      place(stripTop);
      p_nextCanvasLine = bottom;
    }
  }


  //! Copies the region the codec decoded last into the strip, which starts at line stripTop.
  void JP2Decoder::place(int64_t stripTop) {
    int r = p_resolutionLevel - 1;
    for (unsigned int b = 0; b < p_bandCount; b++) {
      const opj_image_comp_t &c = p_image->comps[b];
      if (c.data == nullptr) raise("The codec returned no samples for [" + p_fileName + "]");
      int64_t col = ceilDiv(c.x0, (int64_t) 1 << r) - p_imageDims.x;
      int64_t row = ceilDiv(c.y0, (int64_t) 1 << r) - p_imageDims.y - stripTop;
      if (col < 0 || row < 0 || col + c.w > p_sampleCount || row + c.h > p_stripLines) {
        raise("The codec returned a region outside the image of [" + p_fileName + "]");
      }
      for (uint32_t y = 0; y < c.h; y++) {
        int32_t *to = &p_strip[((size_t) b * p_stripLines + (size_t) (row + y)) * p_sampleCount +
                               (size_t) col];
        std::memcpy(to, c.data + (size_t) y * c.w, (size_t) c.w * sizeof(int32_t));
      }
    }
  }


  /**
   * Delivers the next line of every band as 8-bit samples, one buffer of
   * SampleCount() bytes per band, unsigned at the file's precision: signed
   * samples of P bits are shifted by 2^(P-1). A file deeper than 8 bits needs
   * the 16-bit Read.
   */
  void JP2Decoder::Read(unsigned char **inbuf) {
    if (p_codec != nullptr && p_pixelBits > 8) {
      throw programmerError("An 8-bit read of the [" + iString((int) p_pixelBits) +
                            "]-bit file [" + p_fileName + "]", __LINE__);
    }
    startLine();
    int32_t shift = (p_signedData && p_pixelBits > 0) ? (int32_t) 1 << (p_pixelBits - 1) : 0;
    size_t row = p_nextLine - (size_t) p_stripTop;
    for (unsigned int b = 0; b < p_bandCount; b++) {
      const int32_t *from = &p_strip[((size_t) b * p_stripLines + row) * p_sampleCount];
      unsigned char *to = inbuf[b];
      for (unsigned int s = 0; s < p_sampleCount; s++) to[s] = (unsigned char) (from[s] + shift);
    }
    p_nextLine++;
    p_moreStripes = p_nextLine < p_lineCount;
  }


  /**
   * Delivers the next line of every band as 16-bit samples, one buffer of
   * SampleCount() values per band; unsigned 16-bit samples keep their bits.
   */
  void JP2Decoder::Read(short int **inbuf) {
    startLine();
    size_t row = p_nextLine - (size_t) p_stripTop;
    for (unsigned int b = 0; b < p_bandCount; b++) {
      const int32_t *from = &p_strip[((size_t) b * p_stripLines + row) * p_sampleCount];
      short int *to = inbuf[b];
      for (unsigned int s = 0; s < p_sampleCount; s++) {
        to[s] = (short int) (uint16_t) from[s];
      }
    }
    p_nextLine++;
    p_moreStripes = p_nextLine < p_lineCount;
  }
}
