#include "ProcessExport.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <memory>
#include <sstream>

#include "Application.h"
#include "BandManager.h"
#include "Buffer.h"
#include "Cube.h"
#include "EndianSwapper.h"
#include "Filename.h"
#include "Histogram.h"
#include "iException.h"
#include "iString.h"
#include "LineManager.h"
#include "Progress.h"
#include "Projection.h"
#include "SpecialPixel.h"
#include "Stretch.h"
#include "UserInterface.h"

namespace Orva {

  namespace {
    iException &programmerError(const std::string &msg, int line) {
      return iException::Message(iException::ProgrammerError, msg, "ProcessExport", line);
    }

    /**
     * The largest magnitude of the Real output range: that of the lowest
     * valid 32-bit value (FF7FFFFA), so that no valid value is stretched onto
     * the special-pixel patterns FF7FFFFB to FF7FFFFF or beyond.
     */
    const double realLimit = -(double) VALID_MIN4;

    //! The swapper text of a byte order.
    std::string swapperName(ByteOrder order) {
      if (order == Lsb) return "LSB";
      if (order == Msb) return "MSB";
      return "NoByteOrder";
    }

    //! Puts each 2- or 4-byte value of the array in the swapper's order.
    template <class T>
    void toOutputOrder(const EndianSwapper &swapper, std::vector<T> &values) {
      if (!swapper.willSwap()) return;
      for (T &v : values) {
        if (sizeof(T) == 2) v = (T) __builtin_bswap16((std::uint16_t) v);
        else v = (T) __builtin_bswap32((std::uint32_t) v);
      }
    }
  }


  /**
   * A band-sequential export to Real pixels, least significant byte first,
   * with no input ranges and no explicit special-pixel outputs.
   */
  ProcessExport::ProcessExport() : Process(), p_format(BSQ), p_outputMinimum(-realLimit),
      p_outputMiddle(0.0), p_outputMaximum(realLimit), p_endianSwap(nullptr),
      p_endianType(Lsb), p_pixelType(Real) {
    SetOutputEndian(Lsb);
    SetOutputType(Real);
    for (int i = 0; i < SpCount; i++) {
      p_special[i] = 0.0;
      p_specialSet[i] = false;
    }
    p_progress->SetText("Exporting");
  }


  //! Releases the byte swapper and the stretches.
  ProcessExport::~ProcessExport() {
    delete p_endianSwap;
    for (Stretch *s : p_str) delete s;
  }


  //! The order in which the start operations walk and write the pixels.
  void ProcessExport::SetStorageOrder(StorageOrder order) {
    p_format = order;
  }


  /**
   * Records the output pixel type and installs its output range:
   * UnsignedByte 1 to 254, UnsignedWord 3 to 65522, SignedWord -32752 to
   * 32767, Real the valid 32-bit magnitudes, -3.4028224522648084e38 to
   * 3.4028224522648084e38 (not for JP2).
   */
  void ProcessExport::SetOutputType(PixelType type) {
    p_pixelType = type;
    if (p_format < BSQ || p_format > JP2) {
      throw programmerError("Format of the output file must be set prior to calling this "
                            "method [ProcessExport::SetOutputType]", __LINE__);
    }
    if (type == UnsignedByte) SetOutputRange(1.0, 254.0);
    else if (type == UnsignedWord) SetOutputRange(3.0, 65522.0);
    else if (type == SignedWord) SetOutputRange(-32752.0, 32767.0);
    else if (type == Real) {
      if (p_format == JP2) {
        throw programmerError("Unsupported bit type for JP2 formatted files "
                              "[ProcessExport::SetOutputType]", __LINE__);
      }
      SetOutputRange(-realLimit, realLimit);
    }
    else {
      throw programmerError("Unsupported bit type [ProcessExport::SetOutputType]", __LINE__);
    }
  }


  //! The range the input ranges are stretched onto; minimum must lie below maximum.
  void ProcessExport::SetOutputRange(double minimum, double maximum) {
    if (!(minimum < maximum)) {
      throw programmerError("minimum must be less than the maximum "
                            "[ProcessExport::SetOutputRange]", __LINE__);
    }
    p_outputMinimum = minimum;
    p_outputMaximum = maximum;
    p_outputMiddle = (minimum + maximum) * 0.5;
  }


  /**
   * The byte order of the raw pixels written. The order is recorded even when
   * it is rejected; the earlier byte swapper then stays in use.
   */
  void ProcessExport::SetOutputEndian(ByteOrder order) {
    p_endianType = order;
    EndianSwapper *swapper = new EndianSwapper(swapperName(order));
    delete p_endianSwap;
    p_endianSwap = swapper;
  }


  void ProcessExport::SetOutputNull(double value) {
    p_special[SpNull] = value;
    p_specialSet[SpNull] = true;
  }

  void ProcessExport::SetOutputLis(double value) {
    p_special[SpLis] = value;
    p_specialSet[SpLis] = true;
  }

  void ProcessExport::SetOutputLrs(double value) {
    p_special[SpLrs] = value;
    p_specialSet[SpLrs] = true;
  }

  void ProcessExport::SetOutputHis(double value) {
    p_special[SpHis] = value;
    p_specialSet[SpHis] = true;
  }

  void ProcessExport::SetOutputHrs(double value) {
    p_special[SpHrs] = value;
    p_specialSet[SpHrs] = true;
  }

  /**
   * The value a special pixel is written as when no output is set for it:
   * the output pixel type's own code of that special pixel, outside the range
   * that valid values are stretched onto, so that no valid value is written
   * as a special code. The 8-bit type has one low code (0) and one high code
   * (255) only; Real uses the 32-bit special-pixel patterns.
   */
  double ProcessExport::specialOutput(Special kind) const {
    if (p_specialSet[kind]) return p_special[kind];
    switch (p_pixelType) {
      case UnsignedByte: {
        const unsigned char codes[SpCount] = {NULL1, LOW_INSTR_SAT1, LOW_REPR_SAT1,
                                              HIGH_INSTR_SAT1, HIGH_REPR_SAT1};
        return codes[kind];
      }
      case UnsignedWord: {
        const double codes[SpCount] = {0.0, 2.0, 1.0, 65534.0, 65535.0};
        return codes[kind];
      }
      case SignedWord: {
        const short codes[SpCount] = {NULL2, LOW_INSTR_SAT2, LOW_REPR_SAT2, HIGH_INSTR_SAT2,
                                      HIGH_REPR_SAT2};
        return codes[kind];
      }
      default: {
        const float codes[SpCount] = {NULL4, LOW_INSTR_SAT4, LOW_REPR_SAT4, HIGH_INSTR_SAT4,
                                      HIGH_REPR_SAT4};
        return codes[kind];
      }
    }
  }

  //! The output of Null: the value set, else the output type's Null code.
  double ProcessExport::OutputNull() const {
    return specialOutput(SpNull);
  }

  //! The output of Lis: the value set, else the output type's Lis code.
  double ProcessExport::OutputLis() const {
    return specialOutput(SpLis);
  }

  //! The output of Lrs and of values below the input range: the value set, else the type's code.
  double ProcessExport::OutputLrs() const {
    return specialOutput(SpLrs);
  }

  //! The output of His: the value set, else the output type's His code.
  double ProcessExport::OutputHis() const {
    return specialOutput(SpHis);
  }

  //! The output of Hrs and of values above the input range: the value set, else the type's code.
  double ProcessExport::OutputHrs() const {
    return specialOutput(SpHrs);
  }


  //! The checks every form of SetInputRange makes of its values.
  void ProcessExport::checkRange(double minimum, double middle, double maximum) const {
    if (!(minimum < middle)) {
      throw programmerError("minimum must be less than the middle "
                            "[ProcessExport::SetInputRange]", __LINE__);
    }
    if (!(middle < maximum)) {
      throw programmerError("middle must be less than the maximum "
                            "[ProcessExport::SetInputRange]", __LINE__);
    }
  }


  //! The same range for every input cube, with the middle halfway.
  void ProcessExport::SetInputRange(double minimum, double maximum) {
    SetInputRange(minimum, (minimum + maximum) * 0.5, maximum);
  }


  //! The same range for every input cube present now.
  void ProcessExport::SetInputRange(double minimum, double middle, double maximum) {
    checkRange(minimum, middle, maximum);
    const size_t n = p_inputCubes.size();
    p_inputMinimum.assign(n, minimum);
    p_inputMiddle.assign(n, middle);
    p_inputMaximum.assign(n, maximum);
  }


  //! The range of input cube index, with the middle halfway.
  void ProcessExport::SetInputRange(double minimum, double maximum, int index) {
    SetInputRange(minimum, (minimum + maximum) * 0.5, maximum, index);
  }


  /**
   * The range of input cube index. The lists then hold index + 1 entries:
   * later entries are dropped, and missing earlier ones get this call's values.
   */
  void ProcessExport::SetInputRange(double minimum, double middle, double maximum, int index) {
    checkRange(minimum, middle, maximum);
    if (index < 0 || index >= (int) p_inputCubes.size()) {
      throw programmerError("index out of bounds", __LINE__);
    }
    p_inputMinimum.resize(index + 1, minimum);
    p_inputMiddle.resize(index + 1, middle);
    p_inputMaximum.resize(index + 1, maximum);
    p_inputMinimum[index] = minimum;
    p_inputMiddle[index] = middle;
    p_inputMaximum[index] = maximum;
  }


  /**
   * The range of every input from the program's parameter "STRETCH": MANUAL
   * takes "MINIMUM" and "MAXIMUM"; NONE leaves the input without pairs; any
   * other value takes "MINPERCENT" and "MAXPERCENT" of the input's histogram
   * (all bands), PIECEWISE with the median as the middle, and puts the range
   * found into "MINIMUM" and "MAXIMUM".
   */
  void ProcessExport::SetInputRange() {
    p_inputMinimum.clear();
    p_inputMiddle.clear();
    p_inputMaximum.clear();

    UserInterface &ui = Application::GetUserInterface();
    for (size_t i = 0; i < p_inputCubes.size(); i++) {
      const std::string strType = ui.GetString("STRETCH");
      if (strType == "MANUAL") {
        p_inputMinimum.push_back(ui.GetDouble("MINIMUM"));
        p_inputMaximum.push_back(ui.GetDouble("MAXIMUM"));
        p_inputMiddle.push_back(Null);
      }
      else if (strType != "NONE") {
        std::unique_ptr<Histogram> hist(p_inputCubes[i]->getHistogram(0, "Gathering histogram"));
        double minimum = hist->Percent(ui.GetDouble("MINPERCENT"));
        double maximum = hist->Percent(ui.GetDouble("MAXPERCENT"));
        double middle = Null;
        ui.Clear("MINIMUM");
        ui.Clear("MAXIMUM");
        ui.PutDouble("MINIMUM", minimum);
        ui.PutDouble("MAXIMUM", maximum);
        if (strType == "PIECEWISE") {
          middle = hist->Median();
          if (middle == minimum || middle == maximum) middle = Null;
        }
        if (minimum == maximum) {
          maximum = minimum + 1.0;
          if (strType == "PIECEWISE") middle = minimum + 0.5;
        }
        p_inputMinimum.push_back(minimum);
        p_inputMiddle.push_back(middle);
        p_inputMaximum.push_back(maximum);
      }
    }
  }


  /**
   * Builds one stretch per input cube from the input ranges and the
   * special-pixel outputs, and sets the progress maximum. Every start
   * operation calls it first.
   */
  void ProcessExport::InitProcess() {
    initProcess(p_format == BIP);
  }


  /**
   * InitProcess with the progress maximum of a walk: pixel positions for a
   * walk by pixel, else lines times bands of the first input.
   */
  void ProcessExport::initProcess(bool byPixel) {
    if (p_inputCubes.empty()) {
      throw programmerError("You have not specified any input cubes", __LINE__);
    }
    if (!p_inputMinimum.empty()) {
      for (size_t i = p_inputMinimum.size(); i < p_inputCubes.size(); i++) {
        throw programmerError("No input range was set for input cube number [" +
                              iString((int) i + 1) + "], [" +
                              p_inputCubes[i]->getFilename() + "]", __LINE__);
      }
    }

    Cube &first = *p_inputCubes[0];
    if (byPixel) {
      p_progress->SetMaximumSteps(first.getSampleCount() * first.getLineCount());
    }
    else {
      p_progress->SetMaximumSteps(first.getLineCount() * first.getBandCount());
    }

    for (Stretch *s : p_str) delete s;
    p_str.clear();
    for (size_t i = 0; i < p_inputCubes.size(); i++) {
      Stretch *s = new Stretch;
      p_str.push_back(s);
      if (!p_inputMinimum.empty() && p_inputMinimum[i] >= ValidMinimum) {
        s->AddPair(p_inputMinimum[i], p_outputMinimum);
        if (p_inputMiddle[i] >= ValidMinimum) s->AddPair(p_inputMiddle[i], p_outputMiddle);
        s->AddPair(p_inputMaximum[i], p_outputMaximum);
      }
      s->SetNull(OutputNull());
      s->SetLis(OutputLis());
      s->SetLrs(OutputLrs());
      s->SetHis(OutputHis());
      s->SetHrs(OutputHrs());
    }
    p_progress->CheckStatus();
  }


  //! Replaces the first count values of the buffer by their stretch of input.
  void ProcessExport::stretch(Buffer &buffer, int input, int count) const {
    const Stretch &s = *p_str[input];
    double *values = buffer.DoubleBuffer();
    for (int i = 0; i < count; i++) values[i] = s.Map(values[i]);
  }


  /**
   * Walks the first input in the storage order and hands every stretched
   * buffer to the function.
   */
  void ProcessExport::StartProcess(void (*function)(Buffer &)) {
    InitProcess();
    Cube &cube = *p_inputCubes[0];
    std::unique_ptr<BufferManager> manager;
    if (p_format == BSQ) manager.reset(new LineManager(cube));
    else if (p_format == BIL || p_format == JP2) manager.reset(new LineManager(cube, true));
    else if (p_format == BIP) manager.reset(new BandManager(cube));
    else throw programmerError("Invalid storage order.", __LINE__);

    for (manager->begin(); !manager->end(); manager->next()) {
      cube.read(*manager);
      stretch(*manager, 0, manager->size());
      function(*manager);
      p_progress->CheckStatus();
    }
  }


  //! Walks all inputs together in the storage order (JP2 like BIL).
  void ProcessExport::StartProcess(void (*function)(std::vector<Buffer *> &)) {
    if (p_format == BSQ) StartProcessBSQ(function);
    else if (p_format == BIL || p_format == JP2) StartProcessBIL(function);
    else if (p_format == BIP) StartProcessBIP(function);
    else {
      InitProcess();
      throw programmerError("Invalid storage order.", __LINE__);
    }
  }


  //! Line j of every input in call j, band by band.
  void ProcessExport::StartProcessBSQ(void (*function)(std::vector<Buffer *> &)) {
    walkAll(function, false, false);
  }


  //! Line j of every input in call j, line by line across the bands.
  void ProcessExport::StartProcessBIL(void (*function)(std::vector<Buffer *> &)) {
    walkAll(function, true, false);
  }


  //! One call per pixel position of the first input, with that pixel (all bands) of every input.
  void ProcessExport::StartProcessBIP(void (*function)(std::vector<Buffer *> &)) {
    walkAll(function, false, true);
  }


  /**
   * The dimension checks of the walks over all inputs: samples and lines for
   * the line walks, bands and samples for the pixel walk. The pixel walk
   * visits every pixel position of the first input, so an input with fewer
   * lines is refused too rather than read beyond its end.
   */
  void ProcessExport::checkSameDimensions(bool bip) const {
    const Cube &first = *p_inputCubes[0];
    for (size_t i = 1; i < p_inputCubes.size(); i++) {
      const Cube &c = *p_inputCubes[i];
      bool same = (c.getSampleCount() == first.getSampleCount());
      if (bip) {
        same = same && c.getBandCount() == first.getBandCount() &&
               c.getLineCount() >= first.getLineCount();
      }
      else {
        same = same && c.getLineCount() == first.getLineCount();
      }
      if (!same) throw programmerError("All input cubes must have the same dimensions", __LINE__);
    }
  }


  void ProcessExport::walkAll(void (*function)(std::vector<Buffer *> &), bool reverse,
                              bool bip) {
    initProcess(bip || p_format == BIP);
    checkSameDimensions(bip);

    std::vector<std::unique_ptr<BufferManager>> managers;
    std::vector<Buffer *> buffers;
    for (Cube *cube : p_inputCubes) {
      if (bip) managers.emplace_back(new BandManager(*cube));
      else managers.emplace_back(new LineManager(*cube, reverse));
      managers.back()->begin();
      buffers.push_back(managers.back().get());
    }

    Cube &first = *p_inputCubes[0];
    const long long calls = bip ? (long long) first.getSampleCount() * first.getLineCount()
                                : first.getLineCount();
    const int count = bip ? first.getBandCount() : first.getSampleCount();
    for (long long call = 0; call < calls; call++) {
      for (size_t k = 0; k < managers.size(); k++) {
        p_inputCubes[k]->read(*managers[k]);
        stretch(*managers[k], (int) k, count);
      }
      function(buffers);
      p_progress->CheckStatus();
      for (auto &m : managers) m->next();
    }
  }


  /**
   * Walks the first input in the storage order (BSQ, BIL or BIP) and writes
   * every stretched buffer to the stream as raw pixels of the output type.
   * A write the stream refuses is an I/O error.
   */
  void ProcessExport::StartProcess(std::ofstream &stream) {
    InitProcess();
    if (p_format != BSQ && p_format != BIL && p_format != BIP) {
      throw programmerError("Output stream cannot be generated for requested storage "
                            "order type.", __LINE__);
    }

    Cube &cube = *p_inputCubes[0];
    std::unique_ptr<BufferManager> manager;
    if (p_format == BSQ) manager.reset(new LineManager(cube));
    else if (p_format == BIL) manager.reset(new LineManager(cube, true));
    else manager.reset(new BandManager(cube));

    for (manager->begin(); !manager->end(); manager->next()) {
      cube.read(*manager);
      stretch(*manager, 0, manager->size());
      if (p_pixelType == UnsignedByte) orvaOut8(*manager, stream);
      else if (p_pixelType == UnsignedWord) orvaOut16u(*manager, stream);
      else if (p_pixelType == SignedWord) orvaOut16s(*manager, stream);
      else orvaOut32(*manager, stream);
      p_progress->CheckStatus();
    }
    // Data still buffered reaches the file here; a full disk shows up now.
    stream.flush();
    write(stream, nullptr, 0);
  }


  //! One write of count bytes; the stream's refusal is an I/O error.
  void ProcessExport::write(std::ofstream &stream, const char *bytes,
                            std::streamsize count) const {
    if (count > 0 && stream.good()) stream.write(bytes, count);
    if (!stream.good()) {
      throw iException::Message(iException::IoError,
                                "Unable to write the exported pixels to the output stream",
                                "ProcessExport", __LINE__);
    }
  }


  //! Unsigned 8-bit pixels: 0 to 255, halves rounded up.
  void ProcessExport::orvaOut8(Buffer &buffer, std::ofstream &stream) {
    std::vector<unsigned char> out(buffer.size());
    const double *values = buffer.DoubleBuffer();
    for (int i = 0; i < buffer.size(); i++) {
      const double v = values[i];
      if (v <= 0.0) out[i] = 0;
      else if (v >= 255.0) out[i] = 255;
      else out[i] = (unsigned char) (v + 0.5);
    }
    write(stream, (const char *) out.data(), (std::streamsize) out.size());
  }


  //! Unsigned 16-bit pixels in the output byte order: 0 to 65535, halves rounded up.
  void ProcessExport::orvaOut16u(Buffer &buffer, std::ofstream &stream) {
    std::vector<std::uint16_t> out(buffer.size());
    const double *values = buffer.DoubleBuffer();
    for (int i = 0; i < buffer.size(); i++) {
      const double v = values[i];
      if (v <= 0.0) out[i] = 0;
      else if (v >= 65535.0) out[i] = 65535;
      else out[i] = (std::uint16_t) (v + 0.5);
    }
    toOutputOrder(*p_endianSwap, out);
    write(stream, (const char *) out.data(), (std::streamsize) out.size() * 2);
  }


  //! Signed 16-bit pixels in the output byte order: -32768 to 32767, halves away from zero.
  void ProcessExport::orvaOut16s(Buffer &buffer, std::ofstream &stream) {
    std::vector<std::int16_t> out(buffer.size());
    const double *values = buffer.DoubleBuffer();
    for (int i = 0; i < buffer.size(); i++) {
      const double v = values[i];
      if (v <= -32768.0) out[i] = -32768;
      else if (v >= 32767.0) out[i] = 32767;
      else if (v >= 0.0) out[i] = (std::int16_t) (v + 0.5);
      else out[i] = (std::int16_t) (v - 0.5);
    }
    toOutputOrder(*p_endianSwap, out);
    write(stream, (const char *) out.data(), (std::streamsize) out.size() * 2);
  }


  /**
   * IEEE single-precision pixels in the output byte order: values beyond the
   * largest single-precision magnitude become that magnitude.
   */
  void ProcessExport::orvaOut32(Buffer &buffer, std::ofstream &stream) {
    std::vector<std::uint32_t> out(buffer.size());
    const double *values = buffer.DoubleBuffer();
    for (int i = 0; i < buffer.size(); i++) {
      const double v = values[i];
      if (v <= -(double) FLT_MAX) out[i] = 0xFF7FFFFFU;
      else if (v >= (double) FLT_MAX) out[i] = 0x7F7FFFFFU;
      else {
        const float f = (float) v;
        std::memcpy(&out[i], &f, 4);
      }
    }
    toOutputOrder(*p_endianSwap, out);
    write(stream, (const char *) out.data(), (std::streamsize) out.size() * 4);
  }


  /**
   * Writes the six-line world file of the first input's map projection:
   * resolution, 0, 0, negated resolution, and the projection x and y of the
   * first pixel's centre, each with 15 decimals. An input without a
   * projection gets no file and no error: programs call this for every cube.
   * A file that cannot be written is left as it was. Only the entries of this call's own failure leave the error list.
   */
  void ProcessExport::CreateWorldFile(std::string const &worldFile) {
    const int before = iException::Count();
    try {
      if (p_inputCubes.empty()) {
        throw programmerError("You have not specified any input cubes", __LINE__);
      }
      Projection *proj = p_inputCubes[0]->getProjection();
      proj->SetWorld(1.0, 1.0);
      std::ostringstream os;
      os.imbue(std::locale::classic());
      os << std::fixed << std::setprecision(15)
         << proj->Resolution() << "\n"
         << 0.0 << "\n"
         << 0.0 << "\n"
         << -proj->Resolution() << "\n"
         << proj->XCoordinate() << "\n"
         << proj->YCoordinate() << "\n";
      // Replaced whole: a write stopped midway leaves the old world file.
      ReplaceFileWhole(worldFile, os.str());
    }
    catch (iException &) {
      iException::ClearNewerThan(before);
    }
  }
}
