#include "ProcessMosaic.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Application.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "Portal.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SerialNumber.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "UniqueIOCachingAlgorithm.h"
#include "UserInterface.h"

namespace {
  const char *InputImages = "InputImages";

  /**
   * True when the first keyword Name of the object, looked for breadth first
   * in the object, its groups and its nested objects, has that first value.
   */
  bool hasName(Orva::PvlObject &object, const std::string &name) {
    if (!object.HasKeyword("Name", Orva::PvlObject::Traverse)) return false;
    return object.FindKeyword("Name", Orva::PvlObject::Traverse)[0] == name;
  }

  //! A "FileName" text up to its last ".cub" (the rest of a padded field dropped).
  std::string storedName(const std::string &text) {
    std::string name(text.c_str());
    std::string::size_type pos = name.rfind(".cub");
    if (pos != std::string::npos) name = name.substr(0, pos + 4);
    return name;
  }

  //! A record of the two text fields, both of the given size.
  Orva::TableRecord imageRecord(const std::string &name, const std::string &serial, int size) {
    Orva::TableField fileName("FileName", Orva::TableField::Text, size);
    fileName = name;
    Orva::TableField serialNumber("SerialNumber", Orva::TableField::Text, size);
    serialNumber = serial;
    Orva::TableRecord record;
    record += fileName;
    record += serialNumber;
    return record;
  }
}

namespace Orva {

  //! A process with the default options: input on top, BandBin matched, no tracking.
  ProcessMosaic::ProcessMosaic()
      : m_placedSample(-1), m_placedLine(-1), m_placedBand(-1), m_matchBandBin(true),
        m_matchShapeModel(false), m_priority(InputOnTop), m_highSaturation(false),
        m_lowSaturation(false), m_null(false), m_trackingOn(false), m_newMosaic(false),
        m_bandNumber(0), m_criteria(KeepLesser), m_inputCompareBand(0),
        m_mosaicCompareBand(0) {
  }


  ProcessMosaic::~ProcessMosaic() {
  }


  namespace {
    iException &programmer(const std::string &text, int line) {
      return iException::Message(iException::ProgrammerError, text, "ProcessMosaic", line);
    }

    iException &user(const std::string &text, int line) {
      return iException::Message(iException::UserError, text, "ProcessMosaic", line);
    }

    //! The group of that name in the object or its nested objects (breadth first), or null.
    PvlGroup *findGroup(PvlObject &object, const std::string &name) {
      std::vector<PvlObject *> level{&object};
      while (!level.empty()) {
        std::vector<PvlObject *> next;
        for (PvlObject *o : level) {
          if (o->HasGroup(name)) return &o->FindGroup(name);
          for (int i = 0; i < o->Objects(); i++) next.push_back(&o->Object(i));
        }
        level.swap(next);
      }
      return nullptr;
    }

    //! The group of that name among the groups of the label's OrvaCube object, or null.
    PvlGroup *cubeGroup(Cube *cube, const std::string &name) {
      PvlObject &core = cube->getLabel()->FindObject("OrvaCube");
      return core.HasGroup(name) ? &core.FindGroup(name) : nullptr;
    }

    //! The requested band count against the first value of Bands in the label's Dimensions group.
    void checkBands(Cube *cube, int bands) {
      PvlGroup *dims = findGroup(*cube->getLabel(), "Dimensions");
      if (dims && dims->HasKeyword("Bands") &&
          iString::ToInteger((*dims)["Bands"][0]) < bands) {
        throw programmer("The parameter number of input bands exceeds the actual number of "
                         "bands in the input cube", __LINE__);
      }
    }
  }


  //! Takes the sub-area of the one input cube still to be added; a second input is an error.
  void ProcessMosaic::placeInput(int startSample, int startLine, int startBand, int samples,
                                 int lines, int bands) {
    if (p_inputCubes.size() > 0) {
      throw programmer("You must specify exactly one input cube", __LINE__);
    }
    m_startSample = startSample;
    m_startLine = startLine;
    m_startBand = startBand;
    m_samples = samples;
    m_lines = lines;
    m_bands = bands;
  }


  /**
   * Records the input sub-area (counts of 0 mean the whole input in that
   * direction) and opens the input named by the program parameter read-only.
   */
  Cube *ProcessMosaic::SetInputCube(const std::string &parameter, int startSample,
                                    int startLine, int startBand, int samples, int lines,
                                    int bands) {
    placeInput(startSample, startLine, startBand, samples, lines, bands);
    Cube *cube = Process::SetInputCube(parameter, 0);
    checkBands(cube, bands);
    return cube;
  }


  //! As the parameter form, for a file name with its input attributes.
  Cube *ProcessMosaic::SetInputCube(const std::string &fileName, DidoDidributeInput &attributes,
                                    int startSample, int startLine, int startBand,
                                    int samples, int lines, int bands) {
    placeInput(startSample, startLine, startBand, samples, lines, bands);
    Cube *cube = Process::SetInputCube(fileName, attributes, 0);
    checkBands(cube, bands);
    return cube;
  }


  /**
   * Opens the existing mosaic named by the program parameter read-write,
   * caching the chunks of its last two distinct I/O requests. A new mosaic
   * loses the BandBin group it may have taken from its template.
   */
  Cube *ProcessMosaic::SetOutputCube(const std::string &parameter) {
    if (p_outputCubes.size() > 0) {
      throw programmer("You must specify exactly one output cube", __LINE__);
    }
    std::string name = Application::GetUserInterface().GetFilename(parameter, "");
    // A mosaic that is an input of the run would be written while it is read: refused
    // before the mosaic is opened for writing.
    RefuseInputAsOutput(CubeFiles(name), parameter);
    Cube *cube = new Cube;
    try {
      cube->open(name, "rw");
      // Each placed line reads and writes an image line and an auxiliary line
      // of other bands: keep the chunks of both.
      cube->addCachingAlgorithm(new UniqueIOCachingAlgorithm(2));
    }
    catch (...) {
      delete cube;
      throw;
    }
    if (m_newMosaic && cubeGroup(cube, "BandBin")) {
      cube->getLabel()->FindObject("OrvaCube").DeleteGroup("BandBin");
    }
    p_outputCubes.push_back(cube);
    return cube;
  }


  //! True when an input special pixel replaces the mosaic pixel under the replace options.
  bool ProcessMosaic::replacesSpecial(double input) const {
    return (m_highSaturation && (IsHisPixel(input) || IsHrsPixel(input))) ||
           (m_lowSaturation && (IsLisPixel(input) || IsLrsPixel(input))) ||
           (m_null && IsNullPixel(input));
  }


  /**
   * Places the input with its first placed pixel at the 1-based mosaic
   * position, clipping it to the mosaic, under the overlay priority.
   */
  void ProcessMosaic::StartProcess(const int &outputSample, const int &outputLine,
                                   const int &outputBand) {
    if (p_inputCubes.size() != 1 || p_outputCubes.size() != 1) {
      throw programmer("You must specify exactly one input and one output cube", __LINE__);
    }
    Cube *input = p_inputCubes[0];
    Cube *mosaic = p_outputCubes[0];

    bool existingTracking = m_newMosaic ? false : GetTrackStatus();

    int ns = m_samples == 0 ? input->getSampleCount() : m_samples;
    int nl = m_lines == 0 ? input->getLineCount() : m_lines;
    int nb = m_bands == 0 ? input->getBandCount() : m_bands;
    int iss = m_startSample;
    int isl = m_startLine;
    int isb = m_startBand;
    int oss = outputSample;
    int osl = outputLine;
    int osb = outputBand;
    m_placedSample = oss;
    m_placedLine = osl;
    m_placedBand = osb;

    if (oss < 1) {
      m_placedSample = oss - 1;
      ns += oss - 1;
      iss += 1 - oss;
      oss = 1;
    }
    if (osl < 1) {
      m_placedLine = osl - 1;
      nl += osl - 1;
      isl += 1 - osl;
      osl = 1;
    }
    if (oss + ns - 1 > mosaic->getSampleCount()) ns = mosaic->getSampleCount() - oss + 1;
    if (osl + nl - 1 > mosaic->getLineCount()) nl = mosaic->getLineCount() - osl + 1;
    if (ns < 1 || nl < 1) {
      throw user("The input cube does not overlap the mosaic", __LINE__);
    }
    if (osb < 1) {
      m_placedBand = osb - 1;
      nb += osb - 1;
      isb += 1 - osb;
      osb = 1;
    }

    p_progress->SetMaximumSteps(input->getLineCount() * input->getBandCount());
    p_progress->CheckStatus();

    // A mosaic that already tracks counts as tracking here.
    if (m_trackingOn || existingTracking) {
      int bands = mosaic->getBandCount();
      bool allowed = m_priority == BandCompare ||
                     ((m_priority == InputOnTop || m_priority == MosaicOnTop) && bands == 2) ||
                     (m_priority == InputOnTop && m_highSaturation && m_lowSaturation && m_null);
      if (!allowed) {
        throw programmer("Tracking cannot be True for multi-band Mosaic with ontop or beneath "
                         "priority", __LINE__);
      }
    }

    if (m_matchShapeModel) MatchDEMShapeModel();

    if (m_matchBandBin) {
      if (!cubeGroup(input, "BandBin")) {
        throw programmer("Match BandBin cannot be True when the Image does not have the "
                         "BandBin group", __LINE__);
      }
      if (!m_newMosaic && cubeGroup(mosaic, "BandBin")) {
        nb = 0;
        MatchBandBinGroup(isb, osb, nb);
      }
      else {
        AddBandBinGroup(isb, osb);
      }
    }
    else if (m_newMosaic) {
      if (cubeGroup(input, "BandBin")) AddBandBinGroup(isb, osb);
      else AddDefaultBandBinGroup();
    }

    if (existingTracking) m_trackingOn = true;

    if (m_priority == BandCompare) {
      GetBandIndex(InputCubeFile);
      GetBandIndex(MosaicCubeFile);
    }

    int index = GetIndexOffsetByPixelType();
    if (m_trackingOn) {
      SetMosaicOrigin(index);
    }
    else if (m_priority == AverageOverlap && m_newMosaic) {
      ResetCountBands();
    }

    int bands = mosaic->getBandCount();
    int trackBand = bands;
    if (m_trackingOn) {
      bands--;
      if (m_priority == BandCompare && !m_newMosaic) {
        BandComparison(index, ns, nl, iss, isl, oss, osl);
      }
    }
    else if (m_priority == AverageOverlap) {
      bands /= 2;
    }

    Portal inPortal(ns, 1, input->getPixelType());
    Portal outPortal(ns, 1, mosaic->getPixelType());
    Portal auxPortal(ns, 1, mosaic->getPixelType());
    bool average = !m_trackingOn && m_priority == AverageOverlap;

    for (int j = isb, k = osb; j < isb + nb && k <= bands; j++, k++) {
      for (int l = isl, m = osl; l < isl + nl; l++, m++) {
        inPortal.SetPosition(iss, l, j);
        input->read(inPortal);
        outPortal.SetPosition(oss, m, k);
        mosaic->read(outPortal);
        if (m_trackingOn) {
          auxPortal.SetPosition(oss, m, trackBand);
          mosaic->read(auxPortal);
        }
        else if (average) {
          auxPortal.SetPosition(oss, m, k + bands);
          mosaic->read(auxPortal);
        }

        bool auxChanged = false;
        for (int i = 0; i < outPortal.size(); i++) {
          double in = inPortal[i];
          if (m_newMosaic) {
            outPortal[i] = in;
            if (m_trackingOn) {
              auxPortal[i] = index;
              auxChanged = true;
            }
            else if (average && IsValidPixel(in)) {
              auxPortal[i] = 1;
              auxChanged = true;
            }
          }
          else if (m_trackingOn && m_priority == BandCompare) {
            if ((int) auxPortal[i] == index) {
              outPortal[i] = in;
            }
          }
          else if (m_priority == InputOnTop) {
            if (IsNullPixel(outPortal[i]) || IsValidPixel(in) || replacesSpecial(in)) {
              outPortal[i] = in;
              if (m_trackingOn) {
                auxPortal[i] = index;
                auxChanged = true;
              }
            }
          }
          else if (m_priority == AverageOverlap) {
            if (ProcessAveragePriority(i, inPortal, outPortal, auxPortal)) auxChanged = true;
          }
          else if (m_priority == MosaicOnTop) {
            if (IsNullPixel(outPortal[i])) {
              outPortal[i] = in;
              if (m_trackingOn) {
                auxPortal[i] = index;
                auxChanged = true;
              }
            }
          }
        }

        if ((m_trackingOn && (auxChanged || m_newMosaic)) || (average && auxChanged)) {
          mosaic->write(auxPortal);
        }
        mosaic->write(outPortal);
        p_progress->CheckStatus();
      }
    }
  }


  //! The offset of the tracking values for the mosaic's pixel type.
  int ProcessMosaic::GetIndexOffsetByPixelType() {
    switch (p_outputCubes[0]->getPixelType()) {
      case UnsignedByte:
      case SignedByte:
        return 1;
      case UnsignedWord:
      case SignedWord:
        return VALID_MIN2;
      case UnsignedInteger:
      case SignedInteger:
      case Real:
        return -16777215;
      default:
        return 0;
    }
  }


  //! The raw Null code of the mosaic's pixel type.
  int ProcessMosaic::GetOriginDefaultByPixelType() {
    switch (p_outputCubes[0]->getPixelType()) {
      case UnsignedByte:
      case SignedByte:
        return NULL1;
      case UnsignedWord:
      case SignedWord:
        return NULL2;
      case UnsignedInteger:
      case SignedInteger:
      case Real: {
        std::uint32_t bits = INULL4;
        std::int32_t code;
        std::memcpy(&code, &bits, sizeof code);
        return code;
      }
      default:
        throw programmer("ProcessMosaic::GetOriginDefaultByPixelType - Invalid Pixel Type",
                         __LINE__);
    }
  }


  //! Sets every pixel of the mosaic's last band to Null.
  void ProcessMosaic::ResetOriginBand() {
    Cube *mosaic = p_outputCubes[0];
    Portal line(mosaic->getSampleCount(), 1, mosaic->getPixelType());
    int band = mosaic->getBandCount();
    for (int l = 1; l <= mosaic->getLineCount(); l++) {
      line.SetPosition(1, l, band);
      line = Null;
      mosaic->write(line);
    }
  }


  //! Sets every pixel of the second half of the mosaic's bands to 0.
  void ProcessMosaic::ResetCountBands() {
    Cube *mosaic = p_outputCubes[0];
    Portal line(mosaic->getSampleCount(), 1, mosaic->getPixelType());
    int bands = mosaic->getBandCount();
    for (int b = bands / 2 + 1; b <= bands; b++) {
      for (int l = 1; l <= mosaic->getLineCount(); l++) {
        line.SetPosition(1, l, b);
        line = 0.0;
        mosaic->write(line);
      }
    }
  }


  //! True when the object is named by "InputImages".
  bool ProcessMosaic::holdsInputImages(PvlObject &object) const {
    return hasName(object, InputImages);
  }


  //! True when the mosaic already carries an "InputImages" table.
  bool ProcessMosaic::GetTrackStatus() {
    Pvl *label = p_outputCubes[0]->getLabel();
    if (!label->HasObject("Table")) return false;
    for (int i = 0; i < label->Objects(); i++) {
      if (holdsInputImages(label->Object(i))) return true;
    }
    return false;
  }


  /**
   * Refuses a tracking value outside the valid range of the mosaic's pixel
   * type, where it would read back as a special pixel or another value.
   */
  void ProcessMosaic::checkTrackingValue(int index) {
    Cube *mosaic = p_outputCubes[0];
    double low, high;
    switch (mosaic->getPixelType()) {
      case UnsignedByte: low = 1; high = 254; break;
      case SignedByte: low = -127; high = 126; break;
      case UnsignedWord: low = 16; high = 65535; break;
      case SignedWord: low = -32752; high = 32767; break;
      case UnsignedInteger: low = 16; high = 4294967295.0; break;
      case SignedInteger: low = (double) INT_MIN + 16; high = INT_MAX; break;
      case Real: low = -16777216.0; high = 16777216.0; break;
      default: return;
    }
    if (mosaic->getPixelType() != Real) {
      low = low * mosaic->getMultiplier() + mosaic->getBase();
      high = high * mosaic->getMultiplier() + mosaic->getBase();
    }
    if (index < low || index > high) {
      throw programmer("The number of images in the Mosaic exceeds the pixel size", __LINE__);
    }
  }


  /**
   * Finds the input in the mosaic's "InputImages" table, or adds it, and adds
   * its row to the index, which enters holding the pixel type's offset.
   */
  void ProcessMosaic::SetMosaicOrigin(int &index) {
    Cube *input = p_inputCubes[0];
    Cube *mosaic = p_outputCubes[0];
    std::string name = Filename(input->getFilename()).Name();
    std::string serial = SerialNumber::Compose(*input, false);
    int size = (int) std::max(name.size(), serial.size());
    if (size < 1) size = 1;
    TableRecord newRow = imageRecord(name, serial, size);

    Pvl *label = mosaic->getLabel();
    bool found = false;
    if (!m_newMosaic && label->HasObject("Table")) {
      for (int i = 0; i < label->Objects() && !found; i++) {
        found = holdsInputImages(label->Object(i));
      }
    }

    if (found) {
      m_trackingOn = true;
      Table table(InputImages);
      mosaic->read(table);
      int rows = table.RecordCount();
      if (rows > 33554432) {
        throw programmer("The number of images in the Mosaic exceeds the pixel size", __LINE__);
      }
      for (int r = 0; r < rows; r++) {
        if (storedName(std::string(table[r]["FileName"])) == name) {
          checkTrackingValue(index + r);
          index += r;
          return;
        }
      }
      checkTrackingValue(index + rows);

      // Carry the earlier rows, widening both fields when the new row needs it.
      int fieldSize = rows > 0 ? table[0]["FileName"].ValueCount() : 0;
      Table written(InputImages, newRow);
      if (rows > 0 && fieldSize >= size) {
        written = table;
      }
      else {
        for (int r = 0; r < rows; r++) {
          TableRecord &old = table[r];
          TableRecord row = imageRecord(std::string(old["FileName"]).c_str(),
                                        std::string(old["SerialNumber"]).c_str(), size);
          written += row;
        }
      }
      index += rows;
      TableRecord row = newRow;
      if (rows > 0 && fieldSize >= size) {
        row = imageRecord(name, serial, fieldSize);
      }
      written += row;
      mosaic->write(written);
    }
    else if (m_newMosaic) {
      // A table carried in from the mosaic's template does not describe this mosaic.
      checkTrackingValue(index);
      Table table(InputImages, newRow);
      table += newRow;
      mosaic->write(table);
      ResetOriginBand();
    }
    else {
      checkTrackingValue(index);
    }
  }


  /**
   * Marks in the tracking band the pixels of the placed area where this input
   * wins the comparison of the chosen band; equal values keep their origin.
   */
  void ProcessMosaic::BandComparison(int index, int samples, int lines, int inputSample,
                                     int inputLine, int outputSample, int outputLine) {
    Cube *input = p_inputCubes[0];
    Cube *mosaic = p_outputCubes[0];
    Portal inPortal(samples, 1, input->getPixelType());
    Portal outPortal(samples, 1, mosaic->getPixelType());
    Portal trackPortal(samples, 1, mosaic->getPixelType());
    for (int t = 0; t < lines; t++) {
      inPortal.SetPosition(inputSample, inputLine + t, m_inputCompareBand);
      input->read(inPortal);
      outPortal.SetPosition(outputSample, outputLine + t, m_mosaicCompareBand);
      mosaic->read(outPortal);
      trackPortal.SetPosition(outputSample, outputLine + t, mosaic->getBandCount());
      mosaic->read(trackPortal);
      for (int i = 0; i < trackPortal.size(); i++) {
        double in = inPortal[i];
        double out = outPortal[i];
        bool wins = IsNullPixel(trackPortal[i]) ||
                    (m_highSaturation && (IsHisPixel(in) || IsHrsPixel(in))) ||
                    (m_lowSaturation && (IsLisPixel(in) || IsLrsPixel(in))) ||
                    (m_null && IsNullPixel(in)) ||
                    (IsValidPixel(in) &&
                     (!IsValidPixel(out) || (m_criteria == KeepLesser && in < out) ||
                      (m_criteria == KeepGreater && in > out)));
        if (wins) trackPortal[i] = index;
      }
      mosaic->write(trackPortal);
    }
  }


  //! Applies the average rule to pixel i; true when the pixel and its count changed.
  bool ProcessMosaic::ProcessAveragePriority(int i, Portal &input, Portal &mosaic,
                                             Portal &count) {
    double in = input[i];
    if (IsValidPixel(in)) {
      if (IsValidPixel(mosaic[i])) {
        int n = (int) count[i];
        mosaic[i] = (in + mosaic[i] * n) / (n + 1);
        count[i] = n + 1;
      }
      else {
        mosaic[i] = in;
        count[i] = 1;
      }
      return true;
    }
    if (replacesSpecial(in)) {
      mosaic[i] = in;
      count[i] = 0;
      return true;
    }
    return false;
  }


  /**
   * The 1-based band to compare in the input or the mosaic: the band whose
   * OriginalBand is the comparison band number, or whose value of the key is
   * the key value (ignoring case).
   */
  int ProcessMosaic::GetBandIndex(const FileType &file) {
    Pvl label = *(file == InputCubeFile ? p_inputCubes[0] : p_outputCubes[0])->getLabel();
    PvlGroup &bandBin = label.FindGroup("BandBin", Pvl::Traverse);
    int band = 0;
    if (m_bandNumber != 0) {
      if (bandBin.HasKeyword("OriginalBand")) {
        PvlKeyword &key = bandBin["OriginalBand"];
        std::string wanted = iString(m_bandNumber);
        for (int i = 0; i < key.Size(); i++) {
          if (key[i] == wanted) {
            band = i + 1;
            break;
          }
        }
      }
    }
    else if (bandBin.HasKeyword(m_keyName)) {
      PvlKeyword &key = bandBin[m_keyName.c_str()];
      for (int i = 0; i < key.Size(); i++) {
        if (iString::Equal(m_keyValue, key[i])) {
          band = i + 1;
          break;
        }
      }
    }
    if (band == 0) {
      throw user("Invalid Band / Key Name, Value ", __LINE__);
    }
    if (file == InputCubeFile) m_inputCompareBand = band;
    else m_mosaicCompareBand = band;
    return band;
  }


  //! Gives the mosaic a BandBin group of placeholders.
  void ProcessMosaic::AddDefaultBandBinGroup() {
    Cube *mosaic = p_outputCubes[0];
    int bands = mosaic->getBandCount();
    int n = m_trackingOn ? bands - 1 : bands;
    if (m_priority == AverageOverlap) n /= 2;
    PvlKeyword filter("FilterName");
    for (int i = 0; i < n; i++) filter.AddValue("NA");
    if (m_priority == AverageOverlap) {
      for (int i = n; i < bands; i++) filter.AddValue("NA_Count");
    }
    if (m_trackingOn) filter.AddValue("TRACKING");
    PvlGroup bandBin("BandBin");
    bandBin.AddKeyword(filter);
    mosaic->getLabel()->FindObject("OrvaCube").AddGroup(bandBin);
  }


  //! Gives the mosaic a BandBin group built from the input's.
  void ProcessMosaic::AddBandBinGroup(int inputStartBand, int outputStartBand) {
    Cube *input = p_inputCubes[0];
    Cube *mosaic = p_outputCubes[0];
    int total = mosaic->getBandCount();
    int imageBands = total;
    if (m_trackingOn) imageBands = total - 1;
    else if (m_priority == AverageOverlap) imageBands = total / 2;
    int inputBands = input->getBandCount();

    PvlGroup &inBandBin = input->getLabel()->FindGroup("BandBin", Pvl::Traverse);
    PvlGroup bandBin("BandBin");
    for (int k = 0; k < inBandBin.Keywords(); k++) {
      PvlKeyword &in = inBandBin[k];
      PvlKeyword out(in.Name());
      for (int b = 1; b < outputStartBand; b++) out.AddValue("NA");
      int pos = inputStartBand - 1;
      for (int b = outputStartBand; b <= imageBands; b++) {
        out.AddValue(pos < in.Size() ? in[pos] : iString("NA"));
        pos++;
      }
      if (m_trackingOn) {
        if (in.Size() == inputBands) out.AddValue("TRACKING");
      }
      else if (m_priority == AverageOverlap) {
        std::string name = in.Name();
        bool named = name.find("Filter") != std::string::npos ||
                     name.find("Original") != std::string::npos ||
                     name.find("Name") != std::string::npos;
        int value = inputStartBand - 1;
        for (int c = 0; c < total - imageBands; c++) {
          if (c < outputStartBand - 1) {
            out.AddValue("0");
          }
          else if (value < in.Size()) {
            out.AddValue(named ? iString(in[value] + "_Count") : iString("0"));
            value++;
          }
          else {
            out.AddValue("0");
          }
        }
      }
      std::string unit = in.Unit(0);
      if (!unit.empty()) {
        PvlKeyword withUnits(out.Name());
        for (int v = 0; v < out.Size(); v++) withUnits.AddValue(out[v], unit);
        out = withUnits;
      }
      bandBin.AddKeyword(out);
    }
    mosaic->getLabel()->FindObject("OrvaCube").AddGroup(bandBin);
  }


  /**
   * Checks the input's BandBin against the mosaic's, fills the mosaic's
   * placeholders from the input, and gives the number of bands to place.
   */
  void ProcessMosaic::MatchBandBinGroup(int inputStartBand, int outputStartBand, int &bands) {
    Cube *input = p_inputCubes[0];
    Cube *mosaic = p_outputCubes[0];
    PvlGroup &inBin = input->getLabel()->FindGroup("BandBin", Pvl::Traverse);
    PvlGroup &outBin = mosaic->getLabel()->FindGroup("BandBin", Pvl::Traverse);
    if (inBin.Keywords() != outBin.Keywords()) {
      throw user("Pvl Group [BandBin] does not match between the input and output cubes",
                 __LINE__);
    }
    int total = mosaic->getBandCount();
    for (int i = 0; i < outBin.Keywords(); i++) {
      PvlKeyword &out = outBin[i];
      if (!inBin.HasKeyword(out.Name())) {
        throw user("Pvl Group [BandBin] In Keyword[" + inBin[i].Name() + "] and Out Keyword[" +
                   out.Name() + "] does not match", __LINE__);
      }
      PvlKeyword &in = inBin[out.Name().c_str()];
      if (outputStartBand - 1 < out.Size() && inputStartBand - 1 < in.Size()) {
        std::string name = out.Name();
        bool named = name.find("Filter") != std::string::npos ||
                     name.find("Name") != std::string::npos;
        for (int o = outputStartBand - 1, n = inputStartBand - 1, c = o + total / 2;
             o < out.Size() && n < in.Size(); o++, n++, c++) {
          if (out[o] != "NA") {
            if (out[o] != in[n]) {
              throw user("Pvl Group [BandBin] in Key[" + out.Name() + "] In value" + in[n] +
                         "and Out value=" + out[o] + " do not match", __LINE__);
            }
          }
          else {
            out[o] = in[n];
            if (m_priority == AverageOverlap && c < out.Size()) {
              out[c] = named ? iString(in[n] + "_Count") : iString("Avg_Count");
            }
          }
        }
      }
    }
    bands = std::min(input->getBandCount() - inputStartBand + 1, total - outputStartBand + 1);
  }


  //! Checks the input's shape model against the mosaic's, or records it in a new mosaic.
  void ProcessMosaic::MatchDEMShapeModel() {
    Cube *input = p_inputCubes[0];
    Cube *mosaic = p_outputCubes[0];
    PvlObject &outCube = mosaic->getLabel()->FindObject("OrvaCube");
    PvlObject &inCube = input->getLabel()->FindObject("OrvaCube");
    auto withoutPath = [](const std::string &file) {
      std::string::size_type slash = file.rfind('/');
      return slash == std::string::npos ? file : file.substr(slash + 1);
    };
    if (outCube.HasGroup("Mosaic")) {
      PvlGroup &group = outCube.FindGroup("Mosaic");
      if (!group.HasKeyword("ShapeModel")) return;
      std::string model = group["ShapeModel"][0];
      if (!inCube.HasGroup("Kernels") || !inCube.FindGroup("Kernels").HasKeyword("ShapeModel") ||
          withoutPath(inCube.FindGroup("Kernels")["ShapeModel"][0]) != model) {
        throw user("Input and Mosaic DEM Shape Model do not match", __LINE__);
      }
    }
    else if (m_newMosaic && inCube.HasGroup("Kernels")) {
      std::string model = inCube.FindGroup("Kernels")["ShapeModel"][0];
      PvlGroup group("Mosaic");
      group.AddKeyword(PvlKeyword("ShapeModel", withoutPath(model)));
      outCube.AddGroup(group);
    }
  }


  //! Reads the first two lines of the first count band or the tracking band.
  void ProcessMosaic::Test() {
    Cube *mosaic = p_outputCubes[0];
    int band;
    if (m_priority == AverageOverlap) {
      band = mosaic->getBandCount() / 2 + 1;
    }
    else {
      GetOriginDefaultByPixelType();
      band = mosaic->getBandCount();
    }
    Portal line(mosaic->getSampleCount(), 1, mosaic->getPixelType());
    for (int l = 1; l <= 2 && l <= mosaic->getLineCount(); l++) {
      line.SetPosition(1, l, band);
      mosaic->read(line);
    }
  }
}
