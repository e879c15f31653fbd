#include "ProcessImport.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <memory>

#include "Application.h"
#include "Buffer.h"
#include "BufferManager.h"
#include "Cube.h"
#include "DidoDidributeOutput.h"
#include "EndianSwapper.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "JP2Decoder.h"
#include "LineManager.h"
#include "Progress.h"
#include "SpecialPixel.h"
#include "UniqueIOCachingAlgorithm.h"
#include "UserInterface.h"

namespace Orva {

  namespace {
    //! The pair that marks a special-pixel range as unset.
    const double unsetMin = DBL_MAX;
    const double unsetMax = -DBL_MAX;

    //! A number as a message names it, an infinity as inf or -inf (not the largest double).
    std::string numberText(double value) {
      if (std::isinf(value)) return value > 0.0 ? "inf" : "-inf";
      return iString(value);
    }

    iException &programmerError(const std::string &msg, int line) {
      return iException::Message(iException::ProgrammerError, msg, "ProcessImport", line);
    }

    //! The error of a byte count below 0.
    void checkCount(int bytes, const std::string &what, int line) {
      if (bytes < 0) {
        throw programmerError("Illegal " + what + " size [" + iString(bytes) + "]", line);
      }
    }

    //! The error of asking to keep a piece of no bytes.
    void checkSave(int bytes, const std::string &what, const std::string &setter, int line) {
      if (bytes == 0) {
        throw programmerError(what + " bytes equals 0.  There is nothing to save.  Use " +
                              setter + "() first.", line);
      }
    }

    //! The error of reading kept bytes that were not asked for.
    void checkSaved(bool saved, const std::string &msg, int line) {
      if (!saved) throw programmerError(msg, line);
    }

    void freeAll(std::vector<char *> &list) {
      for (char *piece : list) delete[] piece;
      list.clear();
    }

    /**
     * A list of kept pieces that a loop fills before handing it to the
     * process; whatever it still holds when a run fails is freed.
     */
    class Pieces {
      public:
        Pieces() = default;
        ~Pieces() {
          freeAll(m_list);
        }
        Pieces(const Pieces &) = delete;
        Pieces &operator=(const Pieces &) = delete;

        std::vector<char *> *list() {
          return &m_list;
        }
        //! Appends the pieces to target when keep is on, and empties this list.
        void moveTo(std::vector< std::vector<char *> > &target, bool keep) {
          if (!keep) return;
          target.push_back(m_list);
          m_list.clear();
        }

      private:
        std::vector<char *> m_list;
    };
  }


  /**
   * One run over the raw file: the byte swapper, the open stream with the
   * file's size, the raw buffer of one read unit and the buffer passed on.
   *
   * Every read is first bounded by the file's size: a read that cannot fit
   * fails with the read-failure error before anything is allocated for it.
   * The raw buffer and the buffer passed on are allocated at the first unit,
   * once the unit is known to fit.
   */
  class ProcessImport::Run {
    public:
      Run(ProcessImport &import, void (*funct)(Buffer &), long long unitBytes, long long steps)
          : m_import(import), m_funct(funct), m_unitBytes(unitBytes),
            m_swapper(iString(ByteOrderName(import.p_byteOrder)).UpCase()) {

        std::string path = Filename(import.p_inputFile).Expanded();
        m_in.open(path.c_str(), std::ios::in | std::ios::binary);
        if (!m_in.is_open()) {
          std::string msg = "Cannot open input file [" + import.p_inputFile + "]";
          throw iException::Message(iException::IoError, msg, "ProcessImport", __LINE__);
        }
        m_in.seekg(0, std::ios::end);
        m_size = (long long) m_in.tellg();
        m_in.seekg(0, std::ios::beg);
        if (!m_in || m_size < 0) throw readFailure(0, 0, __LINE__);

        if (import.p_saveFileHeader) {
          char *header = readNew(import.p_fileHeaderBytes);
          delete[] import.p_fileHeader;
          import.p_fileHeader = header;
        }
        else {
          m_in.seekg(import.p_fileHeaderBytes, std::ios::beg);
          if (!m_in) throw readFailure(0, import.p_fileHeaderBytes, __LINE__);
        }

        if (steps > INT_MAX) {
          std::string msg = "The import of [" + import.p_inputFile + "] has [" +
                            iString(steps) + "] steps, more than one run can count";
          throw programmerError(msg, __LINE__);
        }
        Progress &progress = *import.p_progress;
        progress.SetMaximumSteps((int) steps);
        progress.CheckStatus();
      }

      //! The swapper of the file's byte order.
      EndianSwapper &swapper() {
        return m_swapper;
      }

      /**
       * A piece of bytes: read into a new array appended to list when keep is
       * on, else skipped from the current position.
       */
      void piece(int bytes, bool keep, std::vector<char *> *list) {
        if (keep) {
          list->push_back(readNew(bytes));
          return;
        }
        long long pos = position();
        m_in.seekg(bytes, std::ios::cur);
        if (!m_in) throw readFailure(pos, bytes, __LINE__);
      }

      //! Reads the next unit of pixels with one read; the raw bytes stay valid until the next.
      const char *unit() {
        long long bytes = m_unitBytes;
        long long pos = position();
        if (!fits(pos, bytes)) throw readFailure(pos, bytes, __LINE__);
        if (m_raw.empty()) m_raw.resize((size_t) bytes);
        m_in.read(m_raw.data(), (std::streamsize) bytes);
        if (!m_in) throw readFailure(pos, bytes, __LINE__);
        return m_raw.data();
      }

      //! The buffer whose first p_samples values carry the line being passed on.
      Buffer &out() {
        if (m_out) return *m_out;
        if (m_funct) {
          int ns = m_import.p_samples;
          m_out.reset(new BufferManager(ns, 1, 1, ns, 1, 1, m_import.p_pixelType, false));
        }
        else {
          Cube &cube = *m_import.p_outputCubes[0];
          m_out.reset(new LineManager(cube, false));
          // Interleaved files write every band in turn: keep each band's chunks
          // cached rather than writing and rereading them at every line.
          if (m_import.p_organization != BSQ && m_import.p_bands > 1) {
            cube.addCachingAlgorithm(new UniqueIOCachingAlgorithm(m_import.p_bands));
          }
        }
        return *m_out;
      }

      //! Hands the values in out() on as line l of band b, then counts a step when asked.
      void pass(int line, int band) {
        Buffer &buf = out();
        if (m_funct) {
          buf.SetBasePosition(1, line, band);
          m_funct(buf);
        }
        else {
          static_cast<LineManager &>(buf).SetLine(line, band);
          m_import.p_outputCubes[0]->write(buf);
        }
      }

      void step() {
        m_import.p_progress->CheckStatus();
      }

      /**
       * Keeps the rest of the file as the file trailer when asked; a read
       * position past the end keeps an empty trailer.
       */
      void finish() {
        long long pos = position();
        if (m_import.p_saveFileTrailer) {
          long long bytes = (m_size > pos) ? m_size - pos : 0;
          if (bytes > INT_MAX) throw readFailure(pos, bytes, __LINE__);
          char *trailer = (bytes > 0) ? readNew((int) bytes) : new char[0];
          delete[] m_import.p_fileTrailer;
          m_import.p_fileTrailer = trailer;
          m_import.p_fileTrailerBytes = (int) bytes;
        }
        m_in.close();
      }

    private:
      long long position() {
        return (long long) m_in.tellg();
      }

      //! Whether bytes from pos lie inside the file.
      bool fits(long long pos, long long bytes) const {
        return pos >= 0 && bytes >= 0 && bytes <= m_size - pos;
      }

      //! A new array holding the next bytes of the file.
      char *readNew(int bytes) {
        long long pos = position();
        if (!fits(pos, bytes)) throw readFailure(pos, bytes, __LINE__);
        std::unique_ptr<char[]> piece(new char[bytes]);
        m_in.read(piece.get(), bytes);
        if (!m_in) throw readFailure(pos, bytes, __LINE__);
        return piece.release();
      }

      iException &readFailure(long long pos, long long bytes, int line) {
        std::string msg = "Cannot read file [" + m_import.p_inputFile + "]. Position [" +
                          iString(pos) + "]. Byte count [" + iString(bytes) + "]";
        return iException::Message(iException::IoError, msg, "ProcessImport", line);
      }

      ProcessImport &m_import;
      void (*m_funct)(Buffer &);
      long long m_unitBytes;          //!< Bytes per read unit.
      EndianSwapper m_swapper;
      std::ifstream m_in;
      long long m_size;               //!< Bytes in the file.
      std::vector<char> m_raw;        //!< One read unit.
      std::unique_ptr<Buffer> m_out;  //!< The buffer passed on.
  };


  //! An import with nothing described yet: band sequential, base 0, multiplier 1, no ranges.
  ProcessImport::ProcessImport() {
    p_progress->SetText("Importing");

    p_pixelType = None;
    p_samples = 0;
    p_lines = 0;
    p_bands = 0;
    p_byteOrder = NoByteOrder;
    p_fileHeaderBytes = 0;
    p_fileTrailerBytes = 0;
    p_dataHeaderBytes = 0;
    p_dataTrailerBytes = 0;
    p_dataPrefixBytes = 0;
    p_dataSuffixBytes = 0;
    p_pixelSuffixBytes = 0;
    p_lineTrailerBytes = 0;
    p_saveFileHeader = false;
    p_saveDataHeader = false;
    p_saveDataTrailer = false;
    p_saveDataPrefix = false;
    p_saveDataSuffix = false;
    p_saveFileTrailer = false;
    p_fileHeader = nullptr;
    p_fileTrailer = nullptr;
    p_organization = BSQ;
    p_base.push_back(0.0);
    p_multiplier.push_back(1.0);

    p_nullMin = p_hrsMin = p_hisMin = p_lrsMin = p_lisMin = unsetMin;
    p_nullMax = p_hrsMax = p_hisMax = p_lrsMax = p_lisMax = unsetMax;
  }


  //! Frees every kept header, trailer, prefix and suffix.
  ProcessImport::~ProcessImport() {
    delete[] p_fileHeader;
    freeAll(p_dataHeader);
    freeAll(p_dataTrailer);
    for (std::vector<char *> &list : p_dataPrefix) freeAll(list);
    for (std::vector<char *> &list : p_dataSuffix) freeAll(list);
    delete[] p_fileTrailer;
  }


  /**
   * Creates the output cube named by a program parameter with the raw
   * file's dimensions. A range the user did not give becomes the valid range
   * of the raw data after scaling (the 4-byte real range for Real data or
   * per-band scaling), and a pixel type the user did not name becomes the raw
   * type, with UnsignedWord and per-band scaling widened to Real. The
   * completed range and type stay in the user interface's attribute.
   */
  Cube *ProcessImport::SetOutputCube(const std::string &parameter) {
    UserInterface &ui = Application::GetUserInterface();
    DidoDidributeOutput &att = ui.GetOutputAttribute(parameter);
    bool perBand = p_base.size() >= 2 || p_multiplier.size() >= 2;

    checkScalingValues();
    if (!att.RangeSet()) {
      double min, max;
      if (p_pixelType == Real || perBand) {
        min = VALID_MIN4;
        max = 3.4028234663852886e38;
      }
      else {
        if (p_base.empty() || p_multiplier.empty()) {
          throw programmerError("A base and a multiplier are needed to size the output "
                                "range.  Use SetBase() and SetMultiplier() first.", __LINE__);
        }
        double b = p_base[0];
        double m = p_multiplier[0];
        if (p_pixelType == UnsignedByte) {
          min = b + m;
          max = b + 254.0 * m;
        }
        else if (p_pixelType == UnsignedWord) {
          min = b + 3.0 * m;
          max = b + 65522.0 * m;
        }
        else if (p_pixelType == SignedWord) {
          min = b - 32752.0 * m;
          max = b + 32767.0 * m;
        }
        else {
          throw programmerError("Unsupported pixel type [" + PixelTypeName(p_pixelType) + "]",
                                __LINE__);
        }
        // The cube scales its pixels between the ends: both, and the span
        // between them, must be numbers.
        if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(max - min)) {
          throw iException::Message(iException::UserError,
                                    "The " + scalingText(b, m) + " give the " +
                                    PixelTypeName(p_pixelType) + " pixels the output range [" +
                                    numberText(min) + ", " + numberText(max) +
                                    "], which is beyond the numbers a cube can scale",
                                    "ProcessImport", __LINE__);
        }
      }
      att.Minimum(min);
      att.Maximum(max);
    }

    if (att.PropagatePixelType()) {
      if (perBand || p_pixelType == UnsignedWord) {
        att.PixelType(Real);
      }
      else {
        att.PixelType(p_pixelType);
      }
    }

    std::string fname = ui.GetFilename(parameter, "");
    return Process::SetOutputCube(fname, att, p_samples, p_lines, p_bands);
  }


  //! Creates the output cube of the raw file's dimensions with the attribute as given.
  Cube *ProcessImport::SetOutputCube(const std::string &fname, const DidoDidributeOutput &att) {
    return Process::SetOutputCube(fname, att, p_samples, p_lines, p_bands);
  }


  //! Imports the file into the first output cube.
  void ProcessImport::StartProcess() {
    StartProcess(nullptr);
  }


  /**
   * Imports the file with the loop of its organisation, handing each line of
   * each band to funct, or writing it into the first output cube when funct
   * is null. The settings are checked before the file is opened.
   */
  void ProcessImport::StartProcess(void (*funct)(Buffer &out)) {
    switch (p_organization) {
      case JP2:
        ProcessJp2(funct);
        return;
      case BSQ:
      case BIL:
      case BIP:
        break;
      default:
        throw programmerError("File [" + p_inputFile + "] is not in a supported organization.",
                              __LINE__);
    }

    checkRunSettings(funct);
    if (p_organization == BSQ) ProcessBsq(funct);
    else if (p_organization == BIL) ProcessBil(funct);
    else ProcessBip(funct);
  }


  //! The settings a raw loop needs, so that no loop reads out of range or writes nowhere.
  void ProcessImport::checkRunSettings(void (*funct)(Buffer &out)) const {
    if (p_inputFile.empty()) {
      throw programmerError("The input file is not set.  Use SetInputFile() first.", __LINE__);
    }
    if (p_samples <= 0 || p_lines <= 0 || p_bands <= 0) {
      throw programmerError("The dimensions are not set.  Use SetDimensions() first.",
                            __LINE__);
    }
    if (p_pixelType == None) {
      throw programmerError("The pixel type is not set.  Use SetPixelType() first.", __LINE__);
    }
    if (p_pixelType != UnsignedByte && p_pixelType != UnsignedWord &&
        p_pixelType != SignedWord && p_pixelType != Real) {
      throw programmerError("Unsupported pixel type [" + PixelTypeName(p_pixelType) + "]",
                            __LINE__);
    }

    checkScaling();

    if (funct == nullptr) {
      if (p_outputCubes.empty()) {
        throw programmerError("There is no output cube to import into.  Use SetOutputCube() "
                              "first, or give StartProcess a function.", __LINE__);
      }
      Cube *cube = p_outputCubes[0];
      if (cube->getSampleCount() != p_samples || cube->getLineCount() != p_lines ||
          cube->getBandCount() != p_bands) {
        std::string msg = "The output cube [" + iString(cube->getSampleCount()) + ", " +
                          iString(cube->getLineCount()) + ", " +
                          iString(cube->getBandCount()) +
                          "] does not have the dimensions of the input file [" +
                          iString(p_samples) + ", " + iString(p_lines) + ", " +
                          iString(p_bands) + "]";
        throw programmerError(msg, __LINE__);
      }
    }
  }


  //! One base and multiplier for all bands, or one of each per band.
  void ProcessImport::checkScaling() const {
    size_t needed = (p_base.size() > 1) ? (size_t) p_bands : 1;
    if (p_base.size() < needed || p_multiplier.size() < needed) {
      std::string msg = "The base and multiplier need one value, or one value for each of "
                        "the [" + iString(p_bands) + "] bands; there are [" +
                        iString((int) p_base.size()) + "] base and [" +
                        iString((int) p_multiplier.size()) + "] multiplier values";
      throw programmerError(msg, __LINE__);
    }
    checkScalingValues();
  }


  /**
   * Fails for a base or multiplier that a band uses and that is not a finite
   * number: it would turn every pixel of the band into an infinity or NaN.
   */
  void ProcessImport::checkScalingValues() const {
    bool perBand = p_base.size() > 1;
    size_t count = std::min(p_base.size(), p_multiplier.size());
    if (!perBand) count = std::min<size_t>(count, 1);
    for (size_t k = 0; k < count; k++) {
      if (std::isfinite(p_base[k]) && std::isfinite(p_multiplier[k])) continue;
      std::string band = perBand ? " of band [" + iString((int) k + 1) + "]" : "";
      throw iException::Message(iException::UserError,
                                "The " + scalingText(p_base[k], p_multiplier[k]) + band +
                                " are not both finite numbers", "ProcessImport", __LINE__);
    }
  }


  //! "base [b] and multiplier [m]", each with the label keyword it came from when one is known.
  std::string ProcessImport::scalingText(double base, double mult) const {
    std::string text = "base [" + numberText(base) + "]";
    if (!p_baseKeyword.empty()) text += " (label keyword [" + p_baseKeyword + "])";
    text += " and multiplier [" + numberText(mult) + "]";
    if (!p_multiplierKeyword.empty()) text += " (label keyword [" + p_multiplierKeyword + "])";
    return text;
  }


  /**
   * The JPEG 2000 loop: the file's own samples, lines and bands replace the
   * settings, and line by line, band by band within a line, the decoded
   * values are converted and handed to funct, or written into the first
   * output cube, which must have the file's dimensions.
   */
  void ProcessImport::ProcessJp2(void (*funct)(Buffer &out)) {
    if (p_inputFile.empty()) {
      throw programmerError("The input file is not set.  Use SetInputFile() first.", __LINE__);
    }
    if (p_pixelType != UnsignedByte && p_pixelType != UnsignedWord &&
        p_pixelType != SignedWord) {
      throw programmerError("Unsupported pixel type [" + PixelTypeName(p_pixelType) +
                            "] for the JPEG 2000 file [" + p_inputFile + "]", __LINE__);
    }
    if (p_dataPrefixBytes != 0 || p_dataSuffixBytes != 0) {
      throw programmerError("The JPEG 2000 file [" + p_inputFile + "] has no data prefix or "
                            "suffix bytes, but [" + iString(p_dataPrefixBytes) + "] and [" +
                            iString(p_dataSuffixBytes) + "] are set", __LINE__);
    }
    if (funct == nullptr && p_outputCubes.empty()) {
      throw programmerError("There is no output cube to import into.  Use SetOutputCube() "
                            "first, or give StartProcess a function.", __LINE__);
    }

    JP2Decoder decoder(p_inputFile);
    decoder.OpenFile();
    p_samples = (int) decoder.SampleCount();
    p_lines = (int) decoder.LineCount();
    p_bands = (int) decoder.BandCount();
    if (p_pixelType == UnsignedByte && decoder.PixelBits() > 8) {
      throw programmerError("An 8-bit read of the [" + iString((int) decoder.PixelBits()) +
                            "]-bit file [" + p_inputFile + "]", __LINE__);
    }

    if (funct == nullptr) {
      Cube *cube = p_outputCubes[0];
      if (cube->getSampleCount() != p_samples || cube->getLineCount() != p_lines ||
          cube->getBandCount() != p_bands) {
        std::string msg = "The output cube [" + iString(cube->getSampleCount()) + ", " +
                          iString(cube->getLineCount()) + ", " +
                          iString(cube->getBandCount()) +
                          "] does not have the dimensions of the JPEG 2000 file [" +
                          p_inputFile + "] [" + iString(p_samples) + ", " +
                          iString(p_lines) + ", " + iString(p_bands) + "]";
        throw iException::Message(iException::UserError, msg, "ProcessImport", __LINE__);
      }
    }
    checkScaling();

    // One decoded line per band, and the pointers the decoder fills.
    int bytes = SizeOf(p_pixelType);
    std::vector<std::vector<char>> lines(p_bands, std::vector<char>((size_t) p_samples * bytes));
    std::vector<char *> raw(p_bands);
    for (int b = 0; b < p_bands; b++) raw[b] = lines[b].data();

    std::unique_ptr<Buffer> out;
    if (funct != nullptr) {
      out.reset(new BufferManager(p_samples, 1, 1, p_samples, 1, 1, p_pixelType, false));
    }
    else {
      Cube &cube = *p_outputCubes[0];
      out.reset(new LineManager(cube, false));
      if (p_bands > 1) cube.addCachingAlgorithm(new UniqueIOCachingAlgorithm(p_bands));
    }

    // The decoder delivers values in the host's order.
    EndianSwapper swapper("LSB");
    if ((long long) p_lines * p_bands > INT_MAX) {
      throw programmerError("The import of [" + p_inputFile + "] has [" +
                            iString((long long) p_lines * p_bands) +
                            "] steps, more than one run can count", __LINE__);
    }
    p_progress->SetMaximumSteps(p_lines * p_bands);
    p_progress->CheckStatus();
    for (int line = 1; line <= p_lines; line++) {
      if (p_pixelType == UnsignedByte) {
        decoder.Read(reinterpret_cast<unsigned char **>(raw.data()));
      }
      else {
        decoder.Read(reinterpret_cast<short int **>(raw.data()));
      }
      for (int band = 1; band <= p_bands; band++) {
        convert(raw[band - 1], p_samples, (size_t) bytes, band, swapper, *out);
        if (funct != nullptr) {
          out->SetBasePosition(1, line, band);
          funct(*out);
        }
        else {
          static_cast<LineManager &>(*out).SetLine(line, band);
          p_outputCubes[0]->write(*out);
        }
        p_progress->CheckStatus();
      }
    }
  }


  //! The base of a band, counted from 1.
  double ProcessImport::baseOf(int band) const {
    return (p_base.size() > 1) ? p_base[band - 1] : p_base[0];
  }


  //! The multiplier of a band, counted from 1; per band only when the base is.
  double ProcessImport::multiplierOf(int band) const {
    return (p_base.size() > 1) ? p_multiplier[band - 1] : p_multiplier[0];
  }


  /**
   * Converts count raw values, one every step bytes from raw on, into the
   * first count values of out: byte order, special-pixel ranges, then the
   * band's base and multiplier for values that are not special.
   */
  void ProcessImport::convert(const char *raw, int count, size_t step, int band,
                              EndianSwapper &swapper, Buffer &out) {
    double base = baseOf(band);
    double mult = multiplierOf(band);
    double *values = out.DoubleBuffer();
    SpecialRanges ranges = specialRanges();

    auto each = [&](auto read) {
      for (int i = 0; i < count; i++, raw += step) {
        double v = ranges.test(read(raw));
        values[i] = (v >= ValidMinimum) ? v * mult + base : v;
      }
    };
    switch (p_pixelType) {
      case UnsignedByte:
        each([](const char *r) { return (double) *reinterpret_cast<const unsigned char *>(r); });
        break;
      case UnsignedWord:
        each([&swapper](const char *r) {
          return (double) swapper.UnsignedShortInt(reinterpret_cast<const unsigned short *>(r));
        });
        break;
      case SignedWord:
        each([&swapper](const char *r) { return (double) swapper.ShortInt(r); });
        break;
      default:
        each([&swapper](const char *r) { return (double) swapper.Float(r); });
        break;
    }
  }


  //! The band-sequential loop: band by band, line by line.
  void ProcessImport::ProcessBsq(void (*funct)(Buffer &out)) {
    const int bytes = SizeOf(p_pixelType);
    Run run(*this, funct, (long long) p_samples * bytes, (long long) p_lines * p_bands);

    for (int band = 1; band <= p_bands; band++) {
      run.piece(p_dataHeaderBytes, p_saveDataHeader, &p_dataHeader);

      Pieces prefixes, suffixes;
      for (int line = 1; line <= p_lines; line++) {
        run.piece(p_dataPrefixBytes, p_saveDataPrefix, prefixes.list());
        const char *raw = run.unit();
        convert(raw, p_samples, bytes, band, run.swapper(), run.out());
        run.pass(line, band);
        run.step();
        run.piece(p_dataSuffixBytes, p_saveDataSuffix, suffixes.list());
      }
      prefixes.moveTo(p_dataPrefix, p_saveDataPrefix);
      suffixes.moveTo(p_dataSuffix, p_saveDataSuffix);

      run.piece(p_dataTrailerBytes, p_saveDataTrailer, &p_dataTrailer);
    }
    run.finish();
  }


  /**
   * The loop of files interleaved by line: line by line, and within a line
   * band by band, then the line's trailer bytes. Data headers and trailers
   * play no part.
   */
  void ProcessImport::ProcessBil(void (*funct)(Buffer &out)) {
    const int bytes = SizeOf(p_pixelType);
    Run run(*this, funct, (long long) p_samples * bytes, (long long) p_lines * p_bands);

    for (int line = 1; line <= p_lines; line++) {
      for (int band = 1; band <= p_bands; band++) {
        Pieces prefixes, suffixes;
        run.piece(p_dataPrefixBytes, p_saveDataPrefix, prefixes.list());
        const char *raw = run.unit();
        convert(raw, p_samples, bytes, band, run.swapper(), run.out());
        run.pass(line, band);
        run.step();
        run.piece(p_dataSuffixBytes, p_saveDataSuffix, suffixes.list());
        prefixes.moveTo(p_dataPrefix, p_saveDataPrefix);
        suffixes.moveTo(p_dataSuffix, p_saveDataSuffix);
      }
      run.piece(p_lineTrailerBytes, false, nullptr);
    }
    run.finish();
  }


  /**
   * The loop of files interleaved by pixel: a line of all bands is one
   * record, read as one prefix, one unit of pixels (with the pixel suffix
   * bytes after the bands of each pixel) and one suffix, then the line's
   * trailer bytes. A kept prefix and suffix lie in the line's band-1 lists;
   * the lists of its other bands are empty. Data headers and trailers play
   * no part.
   */
  void ProcessImport::ProcessBip(void (*funct)(Buffer &out)) {
    const int bytes = SizeOf(p_pixelType);
    const long long pixelBytes = (long long) p_bands * bytes + p_pixelSuffixBytes;
    Run run(*this, funct, (long long) p_samples * pixelBytes, p_lines);

    for (int line = 1; line <= p_lines; line++) {
      Pieces prefixes, suffixes;
      run.piece(p_dataPrefixBytes, p_saveDataPrefix, prefixes.list());
      const char *raw = run.unit();
      for (int band = 1; band <= p_bands; band++) {
        convert(raw + (size_t) (band - 1) * bytes, p_samples, (size_t) pixelBytes, band,
                run.swapper(), run.out());
        run.pass(line, band);
      }
      run.piece(p_dataSuffixBytes, p_saveDataSuffix, suffixes.list());
      for (int band = 1; band <= p_bands; band++) {
        prefixes.moveTo(p_dataPrefix, p_saveDataPrefix);
        suffixes.moveTo(p_dataSuffix, p_saveDataSuffix);
      }
      run.piece(p_lineTrailerBytes, false, nullptr);
      run.step();
    }
    run.finish();
  }


  /**
   * Names the raw file. The name is stored first; a file that does not
   * exist is then a user error.
   */
  void ProcessImport::SetInputFile(const std::string &file) {
    p_inputFile = file;
    if (!Filename(file).Exists()) {
      throw iException::Message(iException::UserError, "File [" + file + "] does not exist",
                                "ProcessImport", __LINE__);
    }
    // The output cube may not be the file the import reads.
    p_inputFiles.assign(1, Filename(file).Expanded());
  }


  //! The pixel type of the raw values: UnsignedByte, UnsignedWord, SignedWord or Real.
  void ProcessImport::SetPixelType(const Orva::PixelType type) {
    if (type != UnsignedByte && type != UnsignedWord && type != SignedWord && type != Real) {
      throw programmerError("Unsupported pixel type [" + PixelTypeName(type) + "]", __LINE__);
    }
    p_pixelType = type;
  }


  //! Samples, lines and bands of the raw data, each above 0.
  void ProcessImport::SetDimensions(const int ns, const int nl, const int nb) {
    if (ns <= 0 || nl <= 0 || nb <= 0) {
      std::string msg = "Illegal dimension [" + iString(ns) + ", " + iString(nl) + ", " +
                        iString(nb) + "]";
      throw programmerError(msg, __LINE__);
    }
    p_samples = ns;
    p_lines = nl;
    p_bands = nb;
  }


  //! The byte order of the raw values; a run needs Lsb or Msb, also for bytes.
  void ProcessImport::SetByteOrder(const Orva::ByteOrder order) {
    p_byteOrder = order;
  }


  //! The organisation of the raw data, checked when the run starts.
  void ProcessImport::SetOrganization(const ProcessImport::Interleave org) {
    p_organization = org;
  }


  void ProcessImport::SetFileHeaderBytes(const int bytes) {
    checkCount(bytes, "file header", __LINE__);
    p_fileHeaderBytes = bytes;
  }


  void ProcessImport::SetFileTrailerBytes(const int bytes) {
    checkCount(bytes, "file trailer", __LINE__);
    p_fileTrailerBytes = bytes;
  }


  void ProcessImport::SetDataHeaderBytes(const int bytes) {
    checkCount(bytes, "data header", __LINE__);
    p_dataHeaderBytes = bytes;
  }


  void ProcessImport::SetDataTrailerBytes(const int bytes) {
    checkCount(bytes, "data trailer", __LINE__);
    p_dataTrailerBytes = bytes;
  }


  void ProcessImport::SetDataPrefixBytes(const int bytes) {
    checkCount(bytes, "data prefix", __LINE__);
    p_dataPrefixBytes = bytes;
  }


  void ProcessImport::SetDataSuffixBytes(const int bytes) {
    checkCount(bytes, "data suffix", __LINE__);
    p_dataSuffixBytes = bytes;
  }


  void ProcessImport::SaveFileHeader() {
    checkSave(p_fileHeaderBytes, "File header", "SetFileHeaderBytes", __LINE__);
    p_saveFileHeader = true;
  }


  void ProcessImport::SaveFileTrailer() {
    checkSave(p_fileTrailerBytes, "File trailer", "SetFileTrailerBytes", __LINE__);
    p_saveFileTrailer = true;
  }


  void ProcessImport::SaveDataHeader() {
    checkSave(p_dataHeaderBytes, "Data header", "SetDataHeaderBytes", __LINE__);
    p_saveDataHeader = true;
  }


  void ProcessImport::SaveDataTrailer() {
    checkSave(p_dataTrailerBytes, "Data trailer", "SetDataTrailerBytes", __LINE__);
    p_saveDataTrailer = true;
  }


  void ProcessImport::SaveDataPrefix() {
    checkSave(p_dataPrefixBytes, "Data prefix", "SetDataPrefixBytes", __LINE__);
    p_saveDataPrefix = true;
  }


  void ProcessImport::SaveDataSuffix() {
    checkSave(p_dataSuffixBytes, "Data suffix", "SetDataSuffixBytes", __LINE__);
    p_saveDataSuffix = true;
  }


  //! The kept file header (null before a run); owned by the process.
  char *ProcessImport::FileHeader() {
    checkSaved(p_saveFileHeader, "File header was not saved.  Use SaveFileHeader().", __LINE__);
    return p_fileHeader;
  }


  //! The kept file trailer, p_fileTrailerBytes long (null before a run); owned by the process.
  char *ProcessImport::FileTrailer() {
    checkSaved(p_saveFileTrailer, "File trailer was not saved.  Use SaveFileTrailer()",
               __LINE__);
    return p_fileTrailer;
  }


  //! The kept data headers; the buffers stay owned by the process.
  std::vector<char *> ProcessImport::DataHeader() {
    checkSaved(p_saveDataHeader, "Data header was not saved.  Use SaveDataHeader()", __LINE__);
    return p_dataHeader;
  }


  //! The kept data trailers; the buffers stay owned by the process.
  std::vector<char *> ProcessImport::DataTrailer() {
    checkSaved(p_saveDataTrailer, "Data trailer was not saved.  Use SaveDataTrailer()",
               __LINE__);
    return p_dataTrailer;
  }


  //! The kept data prefixes; the buffers stay owned by the process.
  std::vector< std::vector<char *> > ProcessImport::DataPrefix() {
    checkSaved(p_saveDataPrefix, "Data prefix was not saved.  Use SaveDataPrefix()", __LINE__);
    return p_dataPrefix;
  }


  //! The kept data suffixes; the buffers stay owned by the process.
  std::vector< std::vector<char *> > ProcessImport::DataSuffix() {
    checkSaved(p_saveDataSuffix, "Data suffix was not saved.  Use SaveDataSuffix()", __LINE__);
    return p_dataSuffix;
  }


  //! One base for every band.
  void ProcessImport::SetBase(const double base) {
    p_base.assign(1, base);
    p_baseKeyword.clear();
  }


  //! One base per band.
  void ProcessImport::SetBase(const std::vector<double> base) {
    p_base = base;
    p_baseKeyword.clear();
  }


  //! One multiplier for every band.
  void ProcessImport::SetMultiplier(const double mult) {
    p_multiplier.assign(1, mult);
    p_multiplierKeyword.clear();
  }


  //! One multiplier per band.
  void ProcessImport::SetMultiplier(const std::vector<double> mult) {
    p_multiplier = mult;
    p_multiplierKeyword.clear();
  }


  /**
   * Makes each kind a single raw value, in the order Null, LRS, LIS, HRS,
   * HIS; an overlap stops the sequence with the earlier kinds set.
   */
  void ProcessImport::SetSpecialValues(const double null, const double lrs, const double lis,
                                       const double hrs, const double his) {
    SetNull(null, null);
    SetLRS(lrs, lrs);
    SetLIS(lis, lis);
    SetHRS(hrs, hrs);
    SetHIS(his, his);
  }


  void ProcessImport::SetNull(const double null_min, const double null_max) {
    CheckPixelRange("Null", null_min, null_max);
    p_nullMin = null_min;
    p_nullMax = null_max;
  }


  void ProcessImport::SetLRS(const double lrs_min, const double lrs_max) {
    CheckPixelRange("LRS", lrs_min, lrs_max);
    p_lrsMin = lrs_min;
    p_lrsMax = lrs_max;
  }


  void ProcessImport::SetLIS(const double lis_min, const double lis_max) {
    CheckPixelRange("LIS", lis_min, lis_max);
    p_lisMin = lis_min;
    p_lisMax = lis_max;
  }


  void ProcessImport::SetHRS(const double hrs_min, const double hrs_max) {
    CheckPixelRange("HRS", hrs_min, hrs_max);
    p_hrsMin = hrs_min;
    p_hrsMax = hrs_max;
  }


  void ProcessImport::SetHIS(const double his_min, const double his_max) {
    CheckPixelRange("HIS", his_min, his_max);
    p_hisMin = his_min;
    p_hisMax = his_max;
  }


  /**
   * Raises a user error when [min, max] overlaps one of the stored ranges
   * (the kind being set included, with its old range). Ranges that share
   * only an end point, or are identical, do not overlap; the unset pair is
   * never checked.
   */
  void ProcessImport::CheckPixelRange(std::string pixelName, double min, double max) {
    if (min == unsetMin || max == unsetMax) return;

    struct Stored {
      const char *kind;
      double min, max;
    };
    const Stored stored[] = {
      {"NULL", p_nullMin, p_nullMax},
      {"LRS", p_lrsMin, p_lrsMax},
      {"LIS", p_lisMin, p_lisMax},
      {"HRS", p_hrsMin, p_hrsMax},
      {"HIS", p_hisMin, p_hisMax}
    };
    for (const Stored &r : stored) {
      if (r.min == unsetMin || r.max == unsetMax) continue;
      bool overlaps = (r.min < min && min < r.max) || (r.min < max && max < r.max) ||
                      (min < r.min && r.max < max);
      if (overlaps) {
        std::string msg = "The " + pixelName + " range [" + iString(min, 14) + "," +
                          iString(max, 14) + "] overlaps the " + r.kind + " range [" +
                          iString(r.min, 14) + "," + iString(r.max, 14) + "]";
        throw iException::Message(iException::UserError, msg, "ProcessImport", __LINE__);
      }
    }
  }


  /**
   * The special pixel of the first range (Null, HRS, LRS, HIS, LIS) that
   * holds the raw value, bounds included; otherwise the value itself.
   */
  double ProcessImport::TestPixel(const double pixel) {
    return specialRanges().test(pixel);
  }


  //! The five ranges in the order a raw value is tested.
  ProcessImport::SpecialRanges ProcessImport::specialRanges() const {
    return SpecialRanges{p_nullMin, p_nullMax, p_hrsMin, p_hrsMax, p_lrsMin, p_lrsMax,
                         p_hisMin, p_hisMax, p_lisMin, p_lisMax};
  }
}
