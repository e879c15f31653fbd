#include "ProcessExportPds.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

#include "Cube.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlFormatPds.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "PvlTranslationManager.h"
#include "SpecialPixel.h"

namespace Orva {

  namespace {
    const char *const c_tables = "$base/translations/";

    std::string table(const std::string &name) {
      return c_tables + name;
    }

    iException &programmerError(const std::string &msg, int line) {
      return iException::Message(iException::ProgrammerError, msg, "ProcessExportPds", line);
    }

    //! The formatter a label writes through; the label operations need one.
    PvlFormat &formatterOf(Pvl &label) {
      PvlFormat *format = label.GetFormat();
      if (!format) {
        throw programmerError("The PDS label has no keyword formatter", __LINE__);
      }
      return *format;
    }

    //! A value truncated toward zero into the range of a 32-bit signed integer.
    int truncated(double value) {
      if (value >= (double) INT_MAX) return INT_MAX;
      if (value <= (double) INT_MIN) return INT_MIN;
      return (int) value;
    }
  }


  //! A stream-record image export with every image keyword switched on and no label yet.
  ProcessExportPds::ProcessExportPds() : ProcessExport(), m_formatter(nullptr),
      m_label(nullptr), m_exportType(Stream), m_exportResolution(Meters),
      m_bands(true), m_bandName(true), m_centerFilterWavelength(true), m_bandwidth(true),
      m_bandStorageType(true), m_offset(true), m_scalingFactor(true), m_sampleBits(true),
      m_sampleBitMask(true), m_sampleType(true), m_coreNull(true), m_coreLrs(true),
      m_coreLis(true), m_coreHrs(true), m_coreHis(true), m_detachedLabel(false),
      m_pdsFileType(Image) {
  }


  ProcessExportPds::~ProcessExportPds() {
    delete m_label;
    delete m_formatter;
  }


  //! The label goes to labelFile, written as given; the data file is named after it.
  void ProcessExportPds::SetDetachedLabel(std::string labelFile) {
    m_detachedLabel = true;
    m_detachedPdsLabelFile = labelFile;
  }


  //! The label StandardPdsLabel built.
  Pvl &ProcessExportPds::label() {
    if (!m_label) {
      throw programmerError("The PDS label has not been created; call StandardPdsLabel first",
                            __LINE__);
    }
    return *m_label;
  }


  Cube &ProcessExportPds::firstInput() const {
    if (p_inputCubes.empty()) {
      throw programmerError("You have not specified any input cubes", __LINE__);
    }
    return *p_inputCubes[0];
  }


  /**
   * The data file of a detached label: the label file's name with its first
   * ".lbl" replaced by the extension (or the extension appended), without
   * its directory.
   */
  std::string ProcessExportPds::dataFileName(const std::string &extension) const {
    std::string name = m_detachedPdsLabelFile;
    size_t at = name.find(".lbl");
    if (at == std::string::npos) name += extension;
    else name.replace(at, 4, extension);
    return Filename(name).Name();
  }


  /**
   * A new label for the product type, filled by CreateImageLabel. Qube and
   * spectral qube products are not written by this class.
   */
  Pvl &ProcessExportPds::StandardPdsLabel(PdsFileType type) {
    delete m_label;
    m_label = nullptr;
    delete m_formatter;
    m_formatter = nullptr;

    m_label = new Pvl;
    m_pdsFileType = type;
    if (type == JP2Image) SetStorageOrder(JP2);

    m_formatter = new PvlFormatPds(table("pdsExportRootGen.typ"));
    m_label->SetFormat(m_formatter);
    m_label->SetTerminator("END");

    if (type == Qube || type == SpectralQube) {
      throw iException::Message(iException::UserError, "Unsupported PDS output type",
                                "ProcessExportPds", __LINE__);
    }
    CreateImageLabel();
    return *m_label;
  }


  //! Root keywords, image object and map projection object of an image product.
  void ProcessExportPds::CreateImageLabel() {
    Pvl &lab = label();
    if (m_exportType == Stream) {
      if (m_pdsFileType == JP2Image) StreamJP2ImageRoot(lab);
      else StreamImageRoot(lab);
    }
    else if (m_exportType == Fixed) {
      if (m_pdsFileType == JP2Image) FixedJP2ImageRoot(lab);
      else FixedImageRoot(lab);
    }
    else {
      throw programmerError("Invalid PDS export type", __LINE__);
    }

    if (m_pdsFileType == JP2Image) StandardJP2Image(lab);
    else StandardImageImage(lab);
    StandardAllMapping(lab);
    formatterOf(lab).Add(table("pdsExportAllMapping.typ"));
  }


  //! Adds the map projection object of the input to the label's QUBE object.
  void ProcessExportPds::CreateQubeLabel() {
    qubeLabel();
  }


  //! Adds the map projection object of the input to the label's QUBE object.
  void ProcessExportPds::CreateSpectralQubeLabel() {
    qubeLabel();
  }


  void ProcessExportPds::qubeLabel() {
    Pvl &lab = label();
    Pvl scratch;
    StandardAllMapping(scratch);
    if (scratch.HasObject("IMAGE_MAP_PROJECTION")) {
      lab.FindObject("QUBE").AddObject(scratch.FindObject("IMAGE_MAP_PROJECTION"));
    }
  }


  //! Root keywords of a stream image: sizes in bytes, placeholders for OutputLabel.
  void ProcessExportPds::StreamImageRoot(Pvl &label) {
    label.AddKeyword(PvlKeyword("PDS_VERSION_ID", "PDS3"));
    label.AddKeyword(PvlKeyword("RECORD_TYPE", "UNDEFINED"));
    label.AddKeyword(PvlKeyword("LABEL_RECORDS", "???????", "BYTES"));
    if (m_detachedLabel) dataFilePointer(label);
    else label.AddKeyword(PvlKeyword("^IMAGE", "???????", "BYTES"));
  }


  //! Root keywords of a fixed-record image: records of one output line.
  void ProcessExportPds::FixedImageRoot(Pvl &label) {
    label.AddKeyword(PvlKeyword("PDS_VERSION_ID", "PDS3"));
    label.AddKeyword(PvlKeyword("RECORD_TYPE", "FIXED_LENGTH"));
    label.AddKeyword(PvlKeyword("RECORD_BYTES", "???????"));
    label.AddKeyword(PvlKeyword("FILE_RECORDS", "???????"));
    label.AddKeyword(PvlKeyword("LABEL_RECORDS", "????"));
    if (m_detachedLabel) dataFilePointer(label);
    else label.AddKeyword(PvlKeyword("^IMAGE", "???"));
  }


  /**
   * The "^IMAGE" pointer of a detached label: the data file's name, which the
   * label's formatter (when it has one) writes as a quoted string, as PDS
   * readers expect of a file pointer. An attached pointer stays a number.
   */
  void ProcessExportPds::dataFilePointer(Pvl &label) {
    label.AddKeyword(PvlKeyword("^IMAGE", dataFileName(".img")));
    if (PvlFormat *format = label.GetFormat()) {
      Pvl typeMap;
      typeMap.AddKeyword(PvlKeyword("^IMAGE", "STRING"));
      format->Add(typeMap);
    }
  }


  //! Root of a JPEG 2000 product (the record format makes no difference).
  void ProcessExportPds::StreamJP2ImageRoot(Pvl &label) {
    jp2Root(label);
  }


  //! Root of a JPEG 2000 product (the record format makes no difference).
  void ProcessExportPds::FixedJP2ImageRoot(Pvl &label) {
    jp2Root(label);
  }


  /**
   * The COMPRESSED_FILE object (the JPEG 2000 file) and the UNCOMPRESSED_FILE
   * object (the input's pixels as fixed records of one line of one band).
   * The label of a JPEG 2000 product must be detached, and its pixels
   * integers.
   */
  void ProcessExportPds::jp2Root(Pvl &label) {
    formatterOf(label).Add(table("pdsExportImageJP2.typ"));
    label.AddKeyword(PvlKeyword("PDS_VERSION_ID", "PDS3"));
    if (!m_detachedLabel) {
      throw programmerError("Labels must be detached for JP2 files", __LINE__);
    }

    Cube &cube = firstInput();
    const std::string cubeName = Filename(cube.getFilename()).Name();
    const bool words = (p_pixelType == UnsignedWord || p_pixelType == SignedWord);

    PvlObject compressed("COMPRESSED_FILE");
    compressed.AddKeyword(PvlKeyword("FILE_NAME", dataFileName(".jp2")));
    compressed.AddKeyword(PvlKeyword("RECORD_TYPE", "UNDEFINED"));
    compressed.AddKeyword(PvlKeyword("ENCODING_TYPE", "JP2"));
    compressed.AddKeyword(PvlKeyword("ENCODING_TYPE_VERSION_NAME", "ISO/IEC15444-1:2004"));
    compressed.AddKeyword(PvlKeyword("INTERCHANGE_FORMAT", "BINARY"));
    compressed.AddKeyword(PvlKeyword("UNCOMPRESSED_FILE_NAME", cubeName));
    if (p_pixelType == Real) {
      throw programmerError("JPEG2000 does not support floating point data", __LINE__);
    }
    // The uncompressed data hold every band.
    long long storage = (long long) cube.getSampleCount() * cube.getLineCount() *
                        cube.getBandCount();
    if (words) storage *= 2;
    compressed.AddKeyword(PvlKeyword("REQUIRED_STORAGE_BYTES", iString(storage)));
    label.AddObject(compressed);

    PvlObject uncompressed("UNCOMPRESSED_FILE");
    uncompressed.AddKeyword(PvlKeyword("FILE_NAME", cubeName));
    uncompressed.AddKeyword(PvlKeyword("RECORD_TYPE", "FIXED_LENGTH"));
    uncompressed.AddKeyword(PvlKeyword("RECORD_BYTES", iString(cube.getSampleCount() * (words ? 2 : 1))));
    // One record per line of every band, as the storage bytes count them.
    uncompressed.AddKeyword(PvlKeyword("FILE_RECORDS",
                                       iString(cube.getLineCount() * cube.getBandCount())));
    uncompressed.AddKeyword(PvlKeyword("^IMAGE", cubeName));
    label.AddObject(uncompressed);
  }


  //! The IMAGE object at the root of an image product's label.
  void ProcessExportPds::StandardImageImage(Pvl &label) {
    fillImage(label, false);
  }


  //! The IMAGE object inside UNCOMPRESSED_FILE of a JPEG 2000 product's label.
  void ProcessExportPds::StandardJP2Image(Pvl &label) {
    fillImage(label, true);
  }


  /**
   * Translates the input's label into the IMAGE object, removes the band-bin
   * keywords switched off, and appends band storage, the scaling that maps
   * the stored range back onto the input range, the sample description and
   * the stored values of the five special pixels.
   */
  void ProcessExportPds::fillImage(Pvl &label, bool jp2) {
    PvlFormat &format = formatterOf(label);
    Cube &cube = firstInput();
    format.Add(table("pdsExportImageImage.typ"));
    if (jp2 && m_pdsFileType == JP2Image) format.Add(table("pdsExportImageJP2.typ"));

    const std::string trn = jp2 ? "pdsExportImageJP2.trn" : "pdsExportImageImage.trn";
    PvlTranslationManager xlater(*cube.getLabel(), Filename(table(trn)).Expanded());
    xlater.Auto(label);

    double offset = 0.0;
    double factor = 1.0;
    if (!p_inputMinimum.empty() &&
        (p_pixelType == UnsignedByte || p_pixelType == UnsignedWord ||
         p_pixelType == SignedWord)) {
      double inMin = p_inputMinimum[0];
      double inMax = p_inputMaximum[0];
      for (double v : p_inputMinimum) inMin = std::min(inMin, v);
      for (double v : p_inputMaximum) inMax = std::max(inMax, v);
      factor = (inMax - inMin) / (p_outputMaximum - p_outputMinimum);
      offset = inMin - p_outputMinimum * factor;
    }

    PvlObject &image = jp2 ? label.FindObject("UNCOMPRESSED_FILE").FindObject("IMAGE")
                           : label.FindObject("IMAGE");

    if (!m_bands) image.DeleteKeyword("BANDS");
    if (!m_bandName && image.HasKeyword("BAND_NAME")) image.DeleteKeyword("BAND_NAME");
    if (!m_centerFilterWavelength && image.HasKeyword("CENTER_FILTER_WAVELENGTH")) {
      image.DeleteKeyword("CENTER_FILTER_WAVELENGTH");
    }
    if (!m_bandwidth && image.HasKeyword("BANDWIDTH")) image.DeleteKeyword("BANDWIDTH");

    if (m_bandStorageType) image.AddKeyword(PvlKeyword("BAND_STORAGE_TYPE", "BAND_SEQUENTIAL"));
    if (m_offset) image.AddKeyword(PvlKeyword("OFFSET", iString(offset)));
    if (m_scalingFactor) image.AddKeyword(PvlKeyword("SCALING_FACTOR", iString(factor)));

    std::string bits, type, typeMap;
    long long mask = 0;
    if (p_pixelType == UnsignedByte) {
      bits = "8"; mask = 255; type = "MSB_UNSIGNED_INTEGER"; typeMap = "pdsExportImageImagePixel8.typ";
    }
    else if (p_pixelType == UnsignedWord && (p_endianType == Msb || p_endianType == Lsb)) {
      bits = "16"; mask = 65535; typeMap = "pdsExportImageImagePixel16.typ";
      type = (p_endianType == Msb) ? "MSB_UNSIGNED_INTEGER" : "LSB_UNSIGNED_INTEGER";
    }
    else if (p_pixelType == SignedWord && (p_endianType == Msb || p_endianType == Lsb)) {
      bits = "16"; mask = 65535; typeMap = "pdsExportImageImagePixel16.typ";
      type = (p_endianType == Msb) ? "MSB_INTEGER" : "LSB_INTEGER";
    }
    else if (p_pixelType == Real) {
      bits = "32"; mask = 4294967295LL; typeMap = "pdsExportImageImagePixel32.typ";
      type = (p_endianType == Msb) ? "IEEE_REAL" : "PC_REAL";
    }
    else {
      throw iException::Message(iException::UserError,
                                "Unsupported PDS pixel type or sample size",
                                "ProcessExportPds", __LINE__);
    }

    int core[5];  // Null, Lrs, Lis, Hrs, His
    if (p_pixelType == Real) {
      core[0] = (std::int32_t) INULL4;
      core[1] = (std::int32_t) ILOW_REPR_SAT4;
      core[2] = (std::int32_t) ILOW_INSTR_SAT4;
      core[3] = (std::int32_t) IHIGH_REPR_SAT4;
      core[4] = (std::int32_t) IHIGH_INSTR_SAT4;
    }
    else {
      core[0] = truncated(OutputNull());
      core[1] = truncated(OutputLrs());
      core[2] = truncated(OutputLis());
      core[3] = truncated(OutputHrs());
      core[4] = truncated(OutputHis());
    }

    if (m_sampleBits) image.AddKeyword(PvlKeyword("SAMPLE_BITS", bits));
    if (m_sampleBitMask) image.AddKeyword(PvlKeyword("SAMPLE_BIT_MASK", iString(mask)));
    if (m_sampleType) image.AddKeyword(PvlKeyword("SAMPLE_TYPE", type));
    // Each code is declared once: a reader takes a value declared by two
    // keywords as the first of them, so a later keyword naming a code already
    // declared (the 8-bit type has one low and one high code for its five
    // special pixels) is left out.
    const bool wanted[5] = {m_coreNull, m_coreLrs, m_coreLis, m_coreHrs, m_coreHis};
    const char *names[5] = {"CORE_NULL", "CORE_LOW_REPR_SATURATION", "CORE_LOW_INSTR_SATURATION",
                            "CORE_HIGH_REPR_SATURATION", "CORE_HIGH_INSTR_SATURATION"};
    std::vector<int> declared;
    for (int k = 0; k < 5; k++) {
      if (!wanted[k]) continue;
      if (std::find(declared.begin(), declared.end(), core[k]) != declared.end()) continue;
      declared.push_back(core[k]);
      image.AddKeyword(PvlKeyword(names[k], iString(core[k])));
    }

    format.Add(table(typeMap));
  }


  //! The name of the projection plug-in that serves the label's Mapping group.
  std::string ProcessExportPds::ProjectionName(Pvl &lab) {
    std::unique_ptr<Projection> proj(ProjectionFactory::Create(lab, false));
    return proj->ProjectionName();
  }


  /**
   * The IMAGE_MAP_PROJECTION object of a map-projected input: the keywords of
   * all projections, of the input's projection and of its target through the
   * translation tables, then radii in kilometers, the map scale and
   * resolution in PDS units, the easternmost and westernmost longitudes, the
   * line and sample projection offsets of the upper-left corner, and angles
   * in degrees. An input cube without a Mapping group adds nothing.
   */
  void ProcessExportPds::StandardAllMapping(Pvl &pdsLabel) {
    Pvl &inLab = *firstInput().getLabel();
    if (inLab.HasObject("OrvaCube") && !inLab.FindObject("OrvaCube").HasGroup("Mapping")) {
      return;
    }
    PvlGroup &mapping = inLab.FindGroup("Mapping", Pvl::Traverse);

    PvlTranslationManager common(inLab, table("pdsExportAllMapping.trn"));
    common.Auto(pdsLabel);
    PvlTranslationManager projection(inLab, table("pdsExport" + ProjectionName(inLab) + ".trn"));
    projection.Auto(pdsLabel);
    PvlTranslationManager target(inLab, table("pdsExportTarget.trn"));
    target.Auto(pdsLabel);

    PvlObject &obj = pdsLabel.FindObject("IMAGE_MAP_PROJECTION");

    for (const char *name : {"A_AXIS_RADIUS", "B_AXIS_RADIUS", "C_AXIS_RADIUS"}) {
      PvlKeyword &radius = obj.FindKeyword(name);
      if (iString::UpCase(radius.Unit()) == "METERS") {
        radius.SetValue(iString(iString::ToDouble(radius[0]) / 1000.0), "KM");
      }
    }

    PvlKeyword &scale = obj.FindKeyword("MAP_SCALE");
    const std::string scaleUnit = iString::UpCase(scale.Unit());
    if (scaleUnit == "METERS/PIX" || scaleUnit == "METERS/PIXEL") {
      const double value = iString::ToDouble(scale[0]);
      if (m_exportResolution == Kilometers) scale.SetValue(iString(value / 1000.0), "KM/PIXEL");
      else scale.SetValue(iString(value), "METERS/PIXEL");
    }

    PvlKeyword &resolution = obj.FindKeyword("MAP_RESOLUTION");
    if (iString::UpCase(resolution.Unit()) == "PIXELS/DEGREE") {
      const std::string text = resolution[0];
      resolution.SetValue(text, "PIX/DEG");
    }

    const double minLon = iString::ToDouble(mapping["MinimumLongitude"][0]);
    const double maxLon = iString::ToDouble(mapping["MaximumLongitude"][0]);
    const bool east = iString::UpCase(mapping["LongitudeDirection"][0]) == "POSITIVEEAST";
    obj.AddKeyword(PvlKeyword("EASTERNMOST_LONGITUDE", iString(east ? maxLon : minLon)),
                   PvlContainer::Append);
    obj.AddKeyword(PvlKeyword("WESTERNMOST_LONGITUDE", iString(east ? minLon : maxLon)),
                   PvlContainer::Append);

    const double ulx = iString::ToDouble(mapping["UpperLeftCornerX"][0]);
    const double uly = iString::ToDouble(mapping["UpperLeftCornerY"][0]);
    const double res = iString::ToDouble(mapping["PixelResolution"][0]);
    obj.AddKeyword(PvlKeyword("LINE_PROJECTION_OFFSET", iString(uly / res + 0.5), "PIXEL"),
                   PvlContainer::Append);
    obj.AddKeyword(PvlKeyword("SAMPLE_PROJECTION_OFFSET", iString(0.5 - ulx / res), "PIXEL"),
                   PvlContainer::Append);

    for (const char *name : {"CENTER_LATITUDE", "CENTER_LONGITUDE", "REFERENCE_LONGITUDE",
                             "MAXIMUM_LATITUDE", "MINIMUM_LATITUDE", "EASTERNMOST_LONGITUDE",
                             "WESTERNMOST_LONGITUDE", "MAP_PROJECTION_ROTATION"}) {
      if (!obj.HasKeyword(name)) continue;
      PvlKeyword &angle = obj.FindKeyword(name);
      const std::string text = angle[0];
      angle.SetValue(text, "DEG");
    }
  }


  //! Writes the label and the end-of-line of its formatter.
  void ProcessExportPds::writeLabel(std::ostream &os, Pvl &label) {
    PvlFormat *format = label.GetFormat();
    os << label << (format ? format->FormatEOL() : std::string("\n"));
  }


  int ProcessExportPds::measure(Pvl &label) {
    std::ostringstream os;
    writeLabel(os, label);
    return (int) os.str().size();
  }


  //! The bytes OutputLabel would write for the label as it stands, without padding.
  int ProcessExportPds::LabelSize() {
    return measure(label());
  }


  //! The bytes of one output line: bytes per output pixel times the first input's samples.
  int ProcessExportPds::LineBytes() {
    return SizeOf(p_pixelType) * firstInput().getSampleCount();
  }


  /**
   * Writes the label with its size keywords set and zero padding, so that the
   * pixels written next start where "^IMAGE" points. A stream label counts
   * bytes, a fixed label records of one output line. When the numbers make
   * the label longer than measured, the sizes are derived again from the new
   * measure until they hold. A JPEG 2000 label is written as it stands.
   */
  void ProcessExportPds::OutputLabel(std::ofstream &stream) {
    Pvl &lab = label();
    const bool jp2 = (m_pdsFileType == JP2Image);
    long long room = 0;  // bytes that label and padding fill

    if (m_exportType == Stream) {
      if (!jp2) {
        int size = measure(lab);
        for (;;) {
          lab.FindKeyword("LABEL_RECORDS").SetValue(iString(size), "BYTES");
          if (!m_detachedLabel) lab.FindKeyword("^IMAGE").SetValue(iString(size + 1), "BYTES");
          const int again = measure(lab);
          if (again <= size) break;
          size = again;
        }
        room = size;
      }
    }
    else if (m_exportType == Fixed) {
      if (!jp2) {
        const int recordBytes = LineBytes();
        Cube &cube = firstInput();
        const int dataRecords = cube.getLineCount() * cube.getBandCount();
        int records = (int) std::ceil((double) measure(lab) / (double) recordBytes);
        for (;;) {
          lab.FindKeyword("RECORD_BYTES").SetValue(iString(recordBytes));
          if (lab.HasKeyword("LABEL_RECORDS")) {
            lab.FindKeyword("LABEL_RECORDS").SetValue(iString(records));
          }
          lab.FindKeyword("FILE_RECORDS").SetValue(iString(dataRecords + records));
          if (!m_detachedLabel) lab.FindKeyword("^IMAGE").SetValue(iString(records + 1));
          const int again = measure(lab);
          if (again <= (long long) recordBytes * records) break;
          records = (int) std::ceil((double) again / (double) recordBytes);
        }
        room = (long long) recordBytes * records;
      }
    }
    else {
      return;
    }

    writeLabel(stream, lab);
    if (!jp2) {
      const long long written = measure(lab);
      if (room > written) {
        std::vector<char> zeros((size_t) (room - written), '\0');
        stream.write(zeros.data(), (std::streamsize) zeros.size());
      }
    }
    if (!stream.good()) {
      throw iException::Message(iException::IoError, "Unable to write the PDS label",
                                "ProcessExportPds", __LINE__);
    }
  }


  /**
   * Writes the label, with its size keywords and padding, to the detached
   * label file. The label is written beside an old file of that name and
   * takes its place once whole, so a write stopped midway leaves the old one.
   */
  void ProcessExportPds::OutputDetatchedLabel() {
    label();
    RefuseInputAsOutput({m_detachedPdsLabelFile}, "");
    std::ofstream os;
    std::string opened = OpenToReplace(os, m_detachedPdsLabelFile);
    if (!os.is_open()) {
      throw iException::Message(iException::IoError,
                                "Unable to create the detached label file [" +
                                m_detachedPdsLabelFile + "]", "ProcessExportPds", __LINE__);
    }
    try {
      OutputLabel(os);
    }
    catch (...) {
      AbandonReplacing(os, opened, m_detachedPdsLabelFile);
      throw;
    }
    if (!FinishReplacing(os, opened, m_detachedPdsLabelFile)) {
      throw iException::Message(iException::IoError, "Unable to write the PDS label",
                                "ProcessExportPds", __LINE__);
    }
  }
}
