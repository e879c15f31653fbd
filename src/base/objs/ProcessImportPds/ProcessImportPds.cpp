#include "ProcessImportPds.h"

#include <climits>
#include <sstream>
#include <vector>

#include "Cube.h"
#include "Filename.h"
#include "iException.h"
#include "Message.h"
#include "OriginalLabel.h"
#include "Preference.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "PvlTranslationManager.h"
#include "SpecialPixel.h"

using std::string;

namespace Orva {

  namespace {
    //! Builds an in-memory translation table from its lines.
    string tableText(const std::vector<string> &lines) {
      string text;
      for (const string &line : lines) text += line + "\n";
      return text;
    }

    //! The label keyword a value was read from; empty when the label lacks it (a default).
    string labelKeyword(const PvlTranslationManager &pdsXlater, const string &name) {
      return pdsXlater.InputHasKeyword(name) ? pdsXlater.InputKeywordName(name) : string();
    }

    //! The first value of DataDirectory/Base in the preferences.
    iString dataDirectory() {
      PvlGroup const &dataDir = Preference::Preferences().FindGroup("DataDirectory");
      return dataDir.FindKeyword("Base")[0];
    }

    /**
     * Converts text to a double; a failure returns Null and removes only the
     * entries the failed conversion added to the error list.
     */
    double numberOrNull(const string &text) {
      int before = iException::Count();
      try {
        return iString::ToDouble(text);
      }
      catch (iException &) {
        iException::ClearNewerThan(before);
        return Null;
      }
    }
  }


  //! The ProcessImport defaults; the translation directory from the preferences.
  ProcessImportPds::ProcessImportPds() :
      p_encodingType(NoEncoding),
      p_equatorialRadius(0.0), p_polarRadius(0.0), p_longitudeDomain(360),
      p_minimumLatitude(Null), p_maximumLatitude(Null),
      p_minimumLongitude(Null), p_maximumLongitude(Null),
      p_pixelResolution(0.0), p_scale(0.0), p_rotation(0.0),
      p_sampleProjectionOffset(0.0), p_lineProjectionOffset(0.0),
      p_upperLeftX(0.0), p_upperLeftY(0.0),
      p_keepOriginalLabel(true), p_source(NoSource) {
    p_translationDir = dataDirectory();
  }


  ProcessImportPds::~ProcessImportPds() {
  }


  /**
   * Reads the product label into pdsLabel, recognises the product and sets
   * every raw-import setting. An empty data file name makes the label's data
   * pointer name the pixel file.
   */
  void ProcessImportPds::SetPdsFile(const std::string &pdsLabelFile,
                                    const std::string &pdsDataFile, Pvl &pdsLabel) {
    // A second product read with the same object starts unencoded.
    p_encodingType = NoEncoding;
    p_jp2File.clear();

    // Read into a fresh label: a Pvl read adds to what it holds already.
    Pvl fresh;
    fresh.Read(pdsLabelFile);
    pdsLabel = fresh;
    p_pdsLabel = fresh;
    p_labelFile = pdsLabelFile;

    std::istringstream trans(tableText({
      "Group = PdsTypeImage",
      "  InputPosition = ROOT",
      "  InputPosition = FILE",
      "  InputPosition = UNCOMPRESSED_FILE",
      "  InputKey = ^IMAGE",
      "EndGroup",
      "Group = PdsTypeQube",
      "  InputKey = ^QUBE",
      "EndGroup",
      "Group = PdsTypeSpectralQube",
      "  InputKey = ^SPECTRAL_QUBE",
      "EndGroup",
      "Group = PdsEncodingType",
      "  InputPosition = COMPRESSED_FILE",
      "  InputKey = ENCODING_TYPE",
      "  Translation = (*,*)",
      "EndGroup",
      "Group = PdsCompressedFile",
      "  InputPosition = COMPRESSED_FILE",
      "  InputKey = FILE_NAME",
      "  Translation = (*,*)",
      "EndGroup",
      "END"}));
    PvlTranslationManager pdsXlater(p_pdsLabel, trans);

    if (pdsXlater.InputHasKeyword("PdsEncodingType")) {
      iString encoding = pdsXlater.Translate("PdsEncodingType");
      if (encoding != "JP2") {
        throw iException::Message(iException::IoError,
            "Unsupported encoding type in [" + p_labelFile + "]", "ProcessImportPds", __LINE__);
      }
      p_encodingType = Jp2Encoding;
      iString jp2Name = pdsXlater.Translate("PdsCompressedFile");
      if (pdsDataFile.empty()) {
        string dir = Filename(p_labelFile).Path();
        Filename first(dir + "/" + jp2Name);
        if (first.Exists()) {
          p_jp2File = first.Expanded();
        }
        else {
          Filename second(dir + "/" + iString::DownCase(jp2Name));
          if (!second.Exists()) {
            throw iException::Message(iException::IoError,
                "Unable to find input file [" + first.Expanded() + "] or [" +
                second.Expanded() + "]", "ProcessImportPds", __LINE__);
          }
          p_jp2File = second.Expanded();
        }
      }
    }

    if (pdsXlater.InputHasKeyword("PdsTypeImage")) {
      ProcessPdsImageLabel(pdsDataFile);
    }
    else if (pdsXlater.InputHasKeyword("PdsTypeQube")) {
      ProcessPdsQubeLabel(pdsDataFile, "pdsQube.trn");
    }
    else if (pdsXlater.InputHasKeyword("PdsTypeSpectralQube")) {
      ProcessPdsQubeLabel(pdsDataFile, "pdsSpectralQube.trn");
    }
    else {
      throw iException::Message(iException::IoError,
          "Unknown label type in [" + p_labelFile + "]", "ProcessImportPds", __LINE__);
    }

    // The label is read already, yet an output cube over a detached label
    // would still destroy the product's own file.
    p_inputFiles.push_back(Filename(pdsLabelFile).Expanded());

    IdentifySource(p_pdsLabel);
  }


  /**
   * One base and one multiplier for all bands, from the label; the messages
   * about them name the label keywords they came from.
   */
  void ProcessImportPds::setScaling(PvlTranslationManager &pdsXlater, const std::string &base,
                                    const std::string &multiplier) {
    SetBase(iString::ToDouble(pdsXlater.Translate(base)));
    SetMultiplier(iString::ToDouble(pdsXlater.Translate(multiplier)));
    p_baseKeyword = labelKeyword(pdsXlater, base);
    p_multiplierKeyword = labelKeyword(pdsXlater, multiplier);
  }


  //! The settings of a PDS image label.
  void ProcessImportPds::ProcessPdsImageLabel(const std::string &pdsDataFile) {
    Filename transFile(p_translationDir + "/translations/pdsImage.trn");
    PvlTranslationManager pdsXlater(p_pdsLabel, transFile.Expanded());

    SetDataPrefixBytes(iString::ToInteger(pdsXlater.Translate("CoreLinePrefixBytes")));
    SetDataSuffixBytes(iString::ToInteger(pdsXlater.Translate("CoreLineSuffixBytes")));

    ProcessPixelBitandType(pdsXlater);

    iString order = iString::UpCase(pdsXlater.Translate("CoreByteOrder"));
    if (order == "LSB") SetByteOrder(Lsb);
    else if (order == "MSB") SetByteOrder(Msb);
    else SetByteOrder(NoByteOrder);

    SetDimensions(iString::ToInteger(pdsXlater.Translate("CoreSamples")),
                  iString::ToInteger(pdsXlater.Translate("CoreLines")),
                  iString::ToInteger(pdsXlater.Translate("CoreBands")));

    ProcessSpecialPixels(pdsXlater, false);

    ProcessDataFile(pdsXlater, pdsDataFile);

    setScaling(pdsXlater, "CoreBase", "CoreMultiplier");

    string organization = pdsXlater.Translate("CoreOrganization");
    if (p_encodingType == Jp2Encoding) SetOrganization(ProcessImport::JP2);
    else if (organization == "BSQ") SetOrganization(ProcessImport::BSQ);
    else if (organization == "BIP") SetOrganization(ProcessImport::BIP);
    else if (organization == "BIL") SetOrganization(ProcessImport::BIL);
    else {
      throw iException::Message(iException::ProgrammerError,
          "Unsupported axis order [" + organization + "]", "ProcessImportPds", __LINE__);
    }
  }


  //! The settings of a PDS qube or spectral qube label, through the named table.
  void ProcessImportPds::ProcessPdsQubeLabel(const std::string &pdsDataFile,
                                             const std::string &transFile) {
    Filename tableFile(p_translationDir + "/translations/" + transFile);
    PvlTranslationManager pdsXlater(p_pdsLabel, tableFile.Expanded());

    int samplePos = 0, linePos = 0, bandPos = 0;
    int axes = pdsXlater.InputKeyword("CoreOrganization").Size();
    string order;
    for (int i = 0; i < axes; i++) {
      string axis = pdsXlater.Translate("CoreOrganization", i);
      order += axis;
      if (axis == "SAMPLE") samplePos = i;
      else if (axis == "LINE") linePos = i;
      else if (axis == "BAND") bandPos = i;
      else {
        throw iException::Message(iException::UserError,
            "Unknown file axis name [" + axis + "]", "ProcessImportPds", __LINE__);
      }
    }

    if (p_encodingType == Jp2Encoding) SetOrganization(ProcessImport::JP2);
    else if (order == "SAMPLELINEBAND") SetOrganization(ProcessImport::BSQ);
    else if (order == "BANDSAMPLELINE") SetOrganization(ProcessImport::BIP);
    else if (order == "SAMPLEBANDLINE") SetOrganization(ProcessImport::BIL);
    else {
      std::ostringstream keyword;
      keyword << p_pdsLabel.FindKeyword(pdsXlater.InputKeywordName("CoreOrganization"),
                                        PvlObject::Traverse);
      throw iException::Message(iException::ProgrammerError,
          "Unsupported axis order [" + keyword.str() + "]", "ProcessImportPds", __LINE__);
    }

    SetDataPrefixBytes(0);

    // Suffix planes. Every record of the first axis is followed by the
    // suffix items of that axis; after the records of each step along the
    // third axis come the suffix records of the second axis, each as long as
    // a record with its suffix (n0 + s0 items of the suffix item size). The
    // third axis's own suffix planes follow all the data. By organisation:
    // band-sequential qubes have a suffix after each line and a trailer
    // after each band; line-interleaved ones a suffix after each line of
    // each band and the band suffix records after each line; pixel-
    // interleaved ones the band suffix after each pixel and the sample
    // suffix pixels after each line. long long keeps a crafted count from
    // wrapping before the setters refuse what the byte counts cannot hold.
    long long item = iString::ToInteger(pdsXlater.Translate("SuffixItemSize"));
    long long suffix0 = iString::ToInteger(pdsXlater.Translate("AxisSuffixCount", 0));
    long long suffix1 = iString::ToInteger(pdsXlater.Translate("AxisSuffixCount", 1));
    bool bip = (p_organization == ProcessImport::BIP);
    long long first = bip ? iString::ToInteger(pdsXlater.Translate("CoreBands", bandPos))
                          : iString::ToInteger(pdsXlater.Translate("CoreSamples", samplePos));
    long long suffixBytes = suffix0 * item;
    long long rowItems = first + suffix0;
    long long trailerBytes = 0;
    if (__builtin_mul_overflow(suffix1 * item, rowItems, &trailerBytes)) trailerBytes = LLONG_MAX;
    if (suffixBytes < INT_MIN || suffixBytes > INT_MAX ||
        trailerBytes < INT_MIN || trailerBytes > INT_MAX) {
      throw iException::Message(iException::IoError,
          "Suffix planes of [" + iString(trailerBytes) + "] bytes are too large to import, in [" +
          p_labelFile + "]", "ProcessImportPds", __LINE__);
    }
    // The setters refuse negative counts before they are placed.
    SetDataSuffixBytes((int) suffixBytes);
    SetDataTrailerBytes((int) trailerBytes);
    bool bsq = (p_organization == ProcessImport::BSQ);
    if (bip) SetDataSuffixBytes(0);
    if (!bsq) SetDataTrailerBytes(0);
    p_pixelSuffixBytes = bip ? (int) suffixBytes : 0;
    p_lineTrailerBytes = bsq ? 0 : (int) trailerBytes;

    ProcessPixelBitandType(pdsXlater);

    iString byteOrder = iString::UpCase(pdsXlater.Translate("CoreByteOrder"));
    if (byteOrder == "LSB") SetByteOrder(Lsb);
    else if (byteOrder == "MSB") SetByteOrder(Msb);
    else SetByteOrder(NoByteOrder);

    SetDimensions(iString::ToInteger(pdsXlater.Translate("CoreSamples", samplePos)),
                  iString::ToInteger(pdsXlater.Translate("CoreLines", linePos)),
                  iString::ToInteger(pdsXlater.Translate("CoreBands", bandPos)));

    ProcessSpecialPixels(pdsXlater, true);

    ProcessDataFile(pdsXlater, pdsDataFile);

    if (pdsXlater.InputHasKeyword("BandBase") && pdsXlater.InputHasKeyword("BandMultiplier")) {
      std::vector<double> bases, mults;
      int count = pdsXlater.InputKeyword("BandBase").Size();
      for (int j = 0; j < count; j++) {
        bases.push_back(iString::ToDouble(pdsXlater.Translate("BandBase", j)));
        mults.push_back(iString::ToDouble(pdsXlater.Translate("BandMultiplier", j)));
      }
      SetBase(bases);
      SetMultiplier(mults);
      p_baseKeyword = labelKeyword(pdsXlater, "BandBase");
      p_multiplierKeyword = labelKeyword(pdsXlater, "BandMultiplier");
    }
    else {
      setScaling(pdsXlater, "CoreBase", "CoreMultiplier");
    }
  }


  //! The pixel type from the label's pixel kind and bit count.
  void ProcessImportPds::ProcessPixelBitandType(PvlTranslationManager &pdsXlater) {
    iString bitsText = pdsXlater.Translate("CoreBitsPerPixel");
    int bits = iString::ToInteger(bitsText);
    string type = pdsXlater.Translate("CorePixelType");

    if (type == "Real" && bits == 32) SetPixelType(Real);
    else if (type == "Integer" && bits == 8) SetPixelType(UnsignedByte);
    else if (type == "Integer" && bits == 16) SetPixelType(SignedWord);
    else if (type == "Integer" && bits == 32) SetPixelType(SignedInteger);
    else if (type == "Natural" && bits == 8) SetPixelType(UnsignedByte);
    else if (type == "Natural" && bits == 16) SetPixelType(UnsignedWord);
    else if (type == "Natural" && bits == 32) SetPixelType(UnsignedInteger);
    else {
      throw iException::Message(iException::IoError,
          "Invalid PixelType and BitsPerPixel combination [" + type + ", " + iString(bits) + "]",
          "ProcessImportPds", __LINE__);
    }
  }


  /**
   * The raw values of the five special-pixel classes. An image label may give
   * each under a second name; a class the label leaves out keeps the
   * library's own special value, which no raw value can equal.
   */
  void ProcessImportPds::ProcessSpecialPixels(PvlTranslationManager &pdsXlater,
                                              const bool isQube) {
    const char *names[5] = {"CoreNull", "CoreLrs", "CoreLis", "CoreHrs", "CoreHis"};
    double values[5] = {Null, Lrs, Lis, Hrs, His};
    for (int i = 0; i < 5; i++) {
      string name = names[i];
      string text;
      bool found = false;
      if (pdsXlater.InputHasKeyword(name)) {
        text = pdsXlater.Translate(name);
        found = true;
      }
      else if (!isQube && pdsXlater.InputHasKeyword(name + "2")) {
        text = pdsXlater.Translate(name + "2");
        found = true;
      }
      if (found && text != "NULL") values[i] = iString::ToDouble(text);
    }
    SetSpecialValues(values[0], values[1], values[2], values[3], values[4]);
  }


  /**
   * The pixel file: a detached data file given by the caller or the JPEG
   * 2000 file found beside the label is the input, and only the offset is
   * taken from the data pointer; otherwise the pointer names the file too.
   */
  void ProcessImportPds::ProcessDataFile(PvlTranslationManager &pdsXlater,
                                         const std::string &pdsDataFile) {
    if (!pdsDataFile.empty()) {
      SetInputFile(pdsDataFile);
      ProcessDataFilePointer(pdsXlater, true);
    }
    else if (!p_jp2File.empty()) {
      SetInputFile(p_jp2File);
      ProcessDataFilePointer(pdsXlater, true);
    }
    else {
      ProcessDataFilePointer(pdsXlater, false);
    }
  }


  /**
   * Finds the pixel file and offset from the data pointer: one value is an
   * offset into the label file or the name of the data file, two values are
   * the name and the offset. The offset counts bytes (unit BYTES or B) or
   * records, from 1.
   */
  void ProcessImportPds::ProcessDataFilePointer(PvlTranslationManager &pdsXlater,
                                                const bool calcOffsetOnly) {
    const PvlKeyword &dataFilePointer = pdsXlater.InputKeyword("DataFilePointer");

    string dataFileName;
    iString units;
    long long offset = 0;
    bool inLabelFile = false;

    if (dataFilePointer.Size() == 1) {
      string value = pdsXlater.Translate("DataFilePointer", 0);
      int before = iException::Count();
      try {
        offset = iString::ToInteger(value);
        units = dataFilePointer.Unit(0);
        inLabelFile = true;
      }
      catch (iException &) {
        // Not a number: the value names the data file.
        iException::ClearNewerThan(before);
        dataFileName = value;
        offset = 1;
        units = "BYTES";
      }
    }
    else if (dataFilePointer.Size() == 2) {
      dataFileName = pdsXlater.Translate("DataFilePointer", 0);
      offset = iString::ToInteger(pdsXlater.Translate("DataFilePointer", 1));
      units = dataFilePointer.Unit(1);
    }
    else if (dataFilePointer.Size() == 0) {
      throw iException::Message(iException::ParseError,
          "Data file pointer ^IMAGE or ^QUBE has no value, musthave either file name or "
          "offset or both, in [" + p_labelFile + "]", "ProcessImportPds", __LINE__);
    }
    else {
      throw iException::Message(iException::ParseError,
          "Improperly formatted data file pointer keyword ^IMAGE or ^QUBE, in [" +
          p_labelFile + "], must contain filename  or offset or both",
          "ProcessImportPds", __LINE__);
    }

    if (!calcOffsetOnly) {
      if (inLabelFile) SetInputFile(Filename(p_labelFile).Expanded());
      else SetInputFile(findDataFile(dataFileName));
    }

    units.Trim(" \t\r\v\n");
    long long headerBytes;
    if (units == "BYTES" || units == "B") {
      headerBytes = offset - 1;
    }
    else {
      long long recordBytes = iString::ToInteger(pdsXlater.Translate("DataFileRecordBytes"));
      headerBytes = (offset - 1) * recordBytes;
    }
    if (headerBytes < 0 || headerBytes > INT_MAX) {
      throw iException::Message(iException::IoError,
          "The data file pointer gives a file header of [" + iString(headerBytes) +
          "] bytes, which cannot be imported, in [" + p_labelFile + "]",
          "ProcessImportPds", __LINE__);
    }
    SetFileHeaderBytes((int) headerBytes);
  }


  /**
   * The expanded name of a data file named by a pointer: as written (relative
   * to the label's directory unless absolute), else in lower case beside the
   * label.
   */
  std::string ProcessImportPds::findDataFile(const std::string &name) const {
    string dir = Filename(p_labelFile).Path();
    Filename first(name.size() > 0 && name[0] == '/' ? name : dir + "/" + name);
    if (first.Exists()) return first.Expanded();
    Filename second(dir + "/" + iString::DownCase(name));
    if (second.Exists()) return second.Expanded();
    throw iException::Message(iException::IoError,
        "Unable to find input file [" + first.Expanded() + "] or [" + second.Expanded() + "]",
        "ProcessImportPds", __LINE__);
  }


  //! Whether the label is a PDS label or one of the older Orva 2 format.
  void ProcessImportPds::IdentifySource(Pvl &lab) {
    std::istringstream trans(tableText({
      "Group = PdsFile",
      "  InputPosition = ROOT",
      "  InputKey = PDS_VERSION_ID",
      "EndGroup",
      "Group = Orva2File",
      "  InputPosition = ROOT",
      "  InputKey = CCSD3ZF0000100000001NJPL3IF0PDS200000001",
      "EndGroup",
      "END"}));
    PvlTranslationManager sourceXlater(lab, trans);

    if (sourceXlater.InputHasKeyword("PdsFile")) p_source = PdsSource;
    else if (sourceXlater.InputHasKeyword("Orva2File")) p_source = Orva2Source;
    else p_source = NoSource;
  }


  //! Band-bin, then archive groups of a PDS product.
  void ProcessImportPds::TranslatePdsLabels(Pvl &lab) {
    TranslatePdsBandBin(lab);
    TranslatePdsArchive(lab);
  }


  //! Runs the automatic translations of a table of the data area into lab.
  void ProcessImportPds::translateAuto(const std::string &table, Pvl &lab) const {
    Filename transFile(table);
    PvlTranslationManager xlater(p_pdsLabel, transFile.Expanded());
    xlater.Auto(lab);
  }


  void ProcessImportPds::TranslatePdsArchive(Pvl &lab) {
    translateAuto(p_translationDir + "/" + "translations/pdsImageArchive.trn", lab);
  }


  void ProcessImportPds::TranslatePdsBandBin(Pvl &lab) {
    translateAuto(p_translationDir + "/" + "translations/pdsImageBandBin.trn", lab);
  }


  //! Band-bin, then instrument groups of an Orva 2 cube.
  void ProcessImportPds::TranslateOrva2Labels(Pvl &lab) {
    TranslateOrva2BandBin(lab);
    TranslateOrva2Instrument(lab);
  }


  //! The Instrument group of an Orva 2 cube; its StartTime loses a trailing zone letter.
  void ProcessImportPds::TranslateOrva2Instrument(Pvl &lab) {
    translateAuto(dataDirectory() + "/" + "translations/orva2instrument.trn", lab);

    PvlGroup &inst = lab.FindGroup("Instrument");
    if (inst.HasKeyword("StartTime")) {
      PvlKeyword &startTime = inst["StartTime"];
      string time = iString::Trim("Zz", startTime[0]);
      startTime.SetValue(time);
    }
  }


  void ProcessImportPds::TranslateOrva2BandBin(Pvl &lab) {
    translateAuto(dataDirectory() + "/" + "translations/orva2bandbin.trn", lab);
  }


  //! EndProcess writes no OriginalLabel blob.
  void ProcessImportPds::OmitOriginalLabel() {
    p_keepOriginalLabel = false;
  }


  bool ProcessImportPds::IsOrva2() const {
    return p_source == Orva2Source;
  }


  //! Stores the input label in every output cube, then ends the process.
  void ProcessImportPds::EndProcess() {
    if (p_keepOriginalLabel) {
      OriginalLabel ol(p_pdsLabel);
      for (Cube *cube : p_outputCubes) cube->write(ol);
    }
    Process::EndProcess();
  }


  /**
   * Turns the product's map projection into a Mapping group, appended to lab
   * and stored in the first output cube. A label without a projection changes
   * nothing.
   */
  void ProcessImportPds::TranslatePdsProjection(Pvl &lab) {
    if (p_outputCubes.empty()) {
      throw iException::Message(iException::ProgrammerError,
          "TranslatePdsProjection needs the output cube; call SetOutputCube first",
          "ProcessImportPds", __LINE__);
    }

    std::istringstream trans(tableText({
      "Group = PdsProjectionTypeImage",
      "  InputPosition = IMAGE_MAP_PROJECTION",
      "  InputPosition = IMAGE_MAP_PROJECTION_CATALOG",
      "  InputKey = MAP_PROJECTION_TYPE",
      "EndGroup",
      "Group = PdsProjectionTypeQube",
      "  InputPosition = (QUBE,IMAGE_MAP_PROJECTION)",
      "  InputKey = MAP_PROJECTION_TYPE",
      "EndGroup",
      "Group = PdsProjectionTypeSpectralQube",
      "  InputPosition = (SPECTRAL_QUBE,IMAGE_MAP_PROJECTION)",
      "  InputKey = MAP_PROJECTION_TYPE",
      "EndGroup",
      "END"}));
    PvlTranslationManager kindXlater(p_pdsLabel, trans);

    string base = dataDirectory();
    string table;
    if (kindXlater.InputHasKeyword("PdsProjectionTypeImage")) {
      table = base + "/" + "translations/pdsImageProjection.trn";
    }
    else if (kindXlater.InputHasKeyword("PdsProjectionTypeQube")) {
      table = base + "/" + "translations/pdsQubeProjection.trn";
    }
    else if (kindXlater.InputHasKeyword("PdsProjectionTypeSpectralQube")) {
      table = base + "/" + "translations/pdsSpectralQubeProjection.trn";
    }
    else {
      return;
    }

    Filename transFile(table);
    PvlTranslationManager pdsXlater(p_pdsLabel, transFile.Expanded());
    ExtractPdsProjection(pdsXlater);

    PvlGroup mapGroup("Mapping");
    mapGroup.AddKeyword(PvlKeyword("ProjectionName", p_projectionName));
    mapGroup.AddKeyword(PvlKeyword("TargetName", p_targetName));
    mapGroup.AddKeyword(PvlKeyword("EquatorialRadius", iString(p_equatorialRadius), "meters"));
    mapGroup.AddKeyword(PvlKeyword("PolarRadius", iString(p_polarRadius), "meters"));
    mapGroup.AddKeyword(PvlKeyword("LongitudeDirection", p_longitudeDirection));
    mapGroup.AddKeyword(PvlKeyword("LongitudeDomain", iString(p_longitudeDomain)));
    mapGroup.AddKeyword(PvlKeyword("LatitudeType", p_latitudeType));
    if (p_minimumLatitude != Null) {
      mapGroup.AddKeyword(PvlKeyword("MinimumLatitude", iString(p_minimumLatitude)));
    }
    if (p_maximumLatitude != Null) {
      mapGroup.AddKeyword(PvlKeyword("MaximumLatitude", iString(p_maximumLatitude)));
    }
    bool minLon = p_minimumLongitude != Null;
    bool maxLon = p_maximumLongitude != Null;
    if (minLon) mapGroup.AddKeyword(PvlKeyword("MinimumLongitude", iString(p_minimumLongitude)));
    if (maxLon) mapGroup.AddKeyword(PvlKeyword("MaximumLongitude", iString(p_maximumLongitude)));

    // A range that does not increase covers the whole circle.
    if (minLon && maxLon && p_minimumLongitude >= p_maximumLongitude) {
      bool domain180 = p_longitudeDomain == 180;
      mapGroup["MinimumLongitude"].SetValue(iString(domain180 ? -180 : 0));
      mapGroup["MaximumLongitude"].SetValue(iString(domain180 ? 180 : 360));
    }

    mapGroup.AddKeyword(PvlKeyword("PixelResolution", iString(p_pixelResolution), "meters/pixel"));
    mapGroup.AddKeyword(PvlKeyword("Scale", iString(p_scale), "pixels/degree"));
    mapGroup.AddKeyword(PvlKeyword("UpperLeftCornerX", iString(p_upperLeftX), "meters"));
    mapGroup.AddKeyword(PvlKeyword("UpperLeftCornerY", iString(p_upperLeftY), "meters"));
    if (p_rotation != 0.0) mapGroup.AddKeyword(PvlKeyword("Rotation", iString(p_rotation)));

    // The projection's own table is named by the label: a name that could
    // lead outside the translation directory is refused as a missing table.
    string projTable = "$base/translations/pdsImport" + p_projectionName + ".trn";
    if (p_projectionName.empty() || p_projectionName.find('/') != string::npos ||
        p_projectionName.find('\\') != string::npos ||
        p_projectionName.find("..") != string::npos) {
      throw iException::Message(iException::IoError,
          Message::FileOpen(Filename(projTable).Expanded()), "ProcessImportPds", __LINE__);
    }
    PvlTranslationManager projXlater(p_pdsLabel, Filename(projTable).Expanded());

    lab.AddGroup(mapGroup);
    projXlater.Auto(lab);

    PvlGroup &mapping = lab.FindGroup("Mapping");
    const char *lonKeys[2] = {"CenterLongitude", "PoleLongitude"};
    for (const char *key : lonKeys) {
      if (!mapping.HasKeyword(key)) continue;
      PvlKeyword &keyword = mapping[key];
      double lon = iString::ToDouble(keyword[0]);
      lon = p_longitudeDomain == 180 ? Projection::To180Domain(lon)
                                     : Projection::To360Domain(lon);
      keyword.SetValue(iString(lon));
    }

    p_outputCubes[0]->putGroup(mapping);
  }


  //! Reads every projection value of the label through the projection value table.
  void ProcessImportPds::ExtractPdsProjection(PvlTranslationManager &pdsXlater) {
    if (!pdsXlater.InputHasKeyword("ProjectionName")) {
      throw iException::Message(iException::ProjectionError,
          "No projection name in labels", "ProcessImportPds", __LINE__);
    }
    p_projectionName = pdsXlater.Translate("ProjectionName");

    if (!pdsXlater.InputHasKeyword("TargetName")) {
      throw iException::Message(iException::ProjectionError,
          "No target name in labels", "ProcessImportPds", __LINE__);
    }
    p_targetName = pdsXlater.Translate("TargetName");

    if (!pdsXlater.InputHasKeyword("EquatorialRadius")) {
      throw iException::Message(iException::UserError,
          "No equatorial radius name in labels", "ProcessImportPds", __LINE__);
    }
    p_equatorialRadius = iString::ToDouble(pdsXlater.Translate("EquatorialRadius")) * 1000.0;

    if (!pdsXlater.InputHasKeyword("PolarRadius")) {
      throw iException::Message(iException::UserError,
          "No polar radius in labels", "ProcessImportPds", __LINE__);
    }
    p_polarRadius = iString::ToDouble(pdsXlater.Translate("PolarRadius")) * 1000.0;

    p_longitudeDirection = pdsXlater.InputHasKeyword("LongitudeDirection")
                           ? pdsXlater.Translate("LongitudeDirection")
                           : pdsXlater.Translate("LongitudeDirection2");

    if (p_polarRadius != p_equatorialRadius) {
      p_latitudeType = pdsXlater.InputHasKeyword("LatitudeType2")
                       ? pdsXlater.Translate("LatitudeType2")
                       : pdsXlater.Translate("LatitudeType");
    }
    else {
      p_latitudeType = "Planetocentric";
    }

    p_minimumLatitude = pdsXlater.InputHasKeyword("MinimumLatitude")
                        ? numberOrNull(pdsXlater.Translate("MinimumLatitude")) : Null;
    p_maximumLatitude = pdsXlater.InputHasKeyword("MaximumLatitude")
                        ? numberOrNull(pdsXlater.Translate("MaximumLatitude")) : Null;

    bool mainLongitudes = false;
    if (pdsXlater.InputHasKeyword("MinimumLongitude")) {
      p_minimumLongitude = numberOrNull(pdsXlater.Translate("MinimumLongitude"));
      mainLongitudes = true;
    }
    else if (pdsXlater.InputHasKeyword("MinimumLongitude2")) {
      p_minimumLongitude = numberOrNull(pdsXlater.Translate("MinimumLongitude2"));
    }
    else {
      p_minimumLongitude = Null;
    }
    if (pdsXlater.InputHasKeyword("MaximumLongitude")) {
      p_maximumLongitude = numberOrNull(pdsXlater.Translate("MaximumLongitude"));
      mainLongitudes = true;
    }
    else if (pdsXlater.InputHasKeyword("MaximumLongitude2")) {
      p_maximumLongitude = numberOrNull(pdsXlater.Translate("MaximumLongitude2"));
    }
    else {
      p_maximumLongitude = Null;
    }

    p_longitudeDomain = iString::ToInteger(pdsXlater.Translate("LongitudeDomain"));

    // The main entries of a positive-east label deliver the range reversed.
    if (mainLongitudes && p_longitudeDirection == "PositiveEast") {
      std::swap(p_minimumLongitude, p_maximumLongitude);
    }
    if (p_minimumLongitude > p_maximumLongitude) {
      p_longitudeDomain = 180;
      p_minimumLongitude = Projection::To180Domain(p_minimumLongitude);
    }
    if (p_minimumLongitude < 0 || p_maximumLongitude < 0) {
      p_longitudeDomain = 180;
    }

    p_pixelResolution = iString::ToDouble(pdsXlater.Translate("PixelResolution"));
    iString resUnit = iString::UpCase(pdsXlater.InputKeyword("PixelResolution").Unit(0));
    if (resUnit != "METERS/PIXEL" && resUnit != "METERS/PIX" && resUnit != "M/PIXEL" &&
        resUnit != "M/PIX") {
      p_pixelResolution *= 1000.0;
    }

    p_scale = iString::ToDouble(pdsXlater.Translate("Scale"));

    int before = iException::Count();
    try {
      p_rotation = iString::ToDouble(pdsXlater.Translate("Rotation"));
    }
    catch (iException &) {
      iException::ClearNewerThan(before);
      p_rotation = 0.0;
    }

    double xoff, yoff, xmult, ymult;
    GetProjectionOffsetMults(xoff, yoff, xmult, ymult);

    p_lineProjectionOffset = iString::ToDouble(pdsXlater.InputHasKeyword("LineProjectionOffset")
        ? pdsXlater.Translate("LineProjectionOffset")
        : pdsXlater.Translate("LineProjectionOffset2"));
    p_upperLeftY = (p_lineProjectionOffset + yoff) * ymult * p_pixelResolution;

    p_sampleProjectionOffset = iString::ToDouble(
        pdsXlater.InputHasKeyword("SampleProjectionOffset")
        ? pdsXlater.Translate("SampleProjectionOffset")
        : pdsXlater.Translate("SampleProjectionOffset2"));
    p_upperLeftX = (p_sampleProjectionOffset + xoff) * xmult * p_pixelResolution;
  }


  /**
   * The multipliers and offset corrections that turn projection offsets into
   * the upper-left corner: those of the first group of the offset definition
   * file whose root keyword of the label holds its pattern, else the defaults.
   */
  void ProcessImportPds::GetProjectionOffsetMults(double &xoff, double &yoff,
                                                  double &xmult, double &ymult) {
    xmult = -1.0;
    ymult = 1.0;
    xoff = -0.5;
    yoff = -0.5;

    Filename defFile(p_translationDir + "/" + "translations/pdsProjectionLineSampToXY.def");
    Pvl defs(defFile.Expanded());
    PvlObject &mults = defs.FindObject("ProjectionOffsetMults", PvlObject::Traverse);

    for (int g = 0; g < mults.Groups(); g++) {
      PvlGroup &group = mults.Group(g);
      string key = group["Keyword"][0];
      if (!p_pdsLabel.HasKeyword(key)) continue;
      string value = p_pdsLabel.FindKeyword(key)[0];
      string pattern = group["Pattern"][0];
      if (value.find(pattern) == string::npos) continue;
      xmult = iString::ToDouble(group["xMult"][0]);
      ymult = iString::ToDouble(group["yMult"][0]);
      xoff = iString::ToDouble(group["xOff"][0]);
      yoff = iString::ToDouble(group["yOff"][0]);
      return;
    }
  }
}
