#include "Spice.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <QByteArray>

#include "Angle.h"
#include "Filename.h"
#include "iException.h"
#include "Kernels.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "Table.h"

using namespace std;

namespace Orva {
  namespace {
    //! Room for one text value read from the pool, terminator included.
    const int TextRoom = 512;
  }

  namespace {
    //! Text upper-cased, for the case-insensitive comparisons of label values.
    iString upper(iString text) {
      return text.UpCase();
    }

    //! Whether upper(text) is "SKY", told without copying the text.
    bool namesSky(std::string const &text) {
      static char const sky[] = "SKY";
      if (text.size() != 3) return false;
      for (int i = 0; i < 3; i++) {
        if (toupper(static_cast<unsigned char>(text[i])) != sky[i]) return false;
      }
      return true;
    }

    //! The first value of a keyword, or "" when it has none.
    iString firstValue(PvlKeyword const &key) {
      return key.Size() > 0 ? key[0] : iString("");
    }
  }

  /**
   * The SPICE state of a cube label. Kernels are furnished (noTables) unless
   * the first value of TargetPosition is exactly "Table".
   */
  Spice::Spice(Pvl &lab) : p_naifKeywords("NaifKeywords") {
    PvlGroup &kernels = lab.FindGroup("Kernels", Pvl::Traverse);
    bool noTables = firstValue(kernels["TargetPosition"]) != "Table";
    Init(lab, noTables);
  }

  //! The SPICE state of a cube label; noTables furnishes the position and pointing files.
  Spice::Spice(Pvl &lab, bool noTables) : p_naifKeywords("NaifKeywords") {
    Init(lab, noTables);
  }

  /**
   * Builds the state: loads kernels or takes the stored object, works out the
   * codes, radii and body frame and creates the four sources, loading the
   * cache tables the label names. A failure unloads the kernels furnished so
   * far before the error leaves, so that they cannot steer later cubes.
   */
  void Spice::Init(Pvl &lab, bool noTables) {
    NaifStatus::CheckErrors();

    for (int i = 0; i < 3; i++) p_sunBodyFixed[i] = 0.0;
    for (int i = 0; i < 3; i++) p_radii[i] = Distance();
    p_isSky = false;
    p_fromKernels = true;
    p_naifKeywords = PvlObject("NaifKeywords");
    p_solarLongitude = Longitude();
    p_time.reset();
    p_timeEverSet = false;
    p_loadedKernels.clear();
    p_target = "";
    p_cacheStartTime = iTime();
    p_cacheEndTime = iTime();
    p_cacheSize = 0.0;
    p_startPadding = 0.0;
    p_endPadding = 0.0;
    p_bodyCode = p_spkCode = p_ckCode = p_ikCode = p_sclkCode = p_spkBodyCode = 0;

    try {
      PvlGroup kernels = lab.FindGroup("Kernels", Pvl::Traverse);

      if (kernels.HasKeyword("StartPadding")) {
        p_startPadding = kernels["StartPadding"][0].ToDouble();
      }
      if (kernels.HasKeyword("EndPadding")) {
        p_endPadding = kernels["EndPadding"][0].ToDouble();
      }

      p_fromKernels = noTables || !lab.HasObject("NaifKeywords") ||
                      lab.FindObject("OrvaCube").HasGroup("OriginalInstrument");

      if (p_fromKernels) {
        if (noTables) {
          Load(kernels["TargetPosition"], noTables);
          Load(kernels["InstrumentPosition"], noTables);
          Load(kernels["InstrumentPointing"], noTables);
        }
        if (kernels.HasKeyword("Frame")) Load(kernels["Frame"], noTables);
        Load(kernels["TargetAttitudeShape"], noTables);
        Load(kernels["Instrument"], noTables);
        Load(kernels["InstrumentAddendum"], noTables);
        Load(kernels["LeapSecond"], noTables);
        Load(kernels["SpacecraftClock"], noTables);
        if (kernels.HasKeyword("Extra")) Load(kernels["Extra"], noTables);
      }
      else {
        p_naifKeywords = lab.FindObject("NaifKeywords");
      }

      int instrumentCode = kernels.HasKeyword("NaifFrameCode") ?
                           kernels["NaifFrameCode"][0].ToInteger() :
                           kernels["NaifIkCode"][0].ToInteger();
      p_ikCode = instrumentCode;
      p_spkCode = instrumentCode / 1000;
      p_sclkCode = p_spkCode;
      p_ckCode = instrumentCode;

      p_target = lab.FindGroup("Instrument", Pvl::Traverse)["TargetName"][0];

      if (upper(p_target) != "SKY") {
        p_bodyCode = NaifBodyCode();
        iString radiiKey = "BODY" + iString(p_bodyCode) + "_RADII";
        for (int i = 0; i < 3; i++) {
          p_radii[i] = Distance(GetDouble(radiiKey, i), Distance::Kilometers);
        }
        p_isSky = false;
      }
      else {
        p_bodyCode = p_spkCode;
        for (int i = 0; i < 3; i++) p_radii[i] = Distance(1000.0, Distance::Meters);
        p_isSky = true;
      }

      p_spkBodyCode = p_bodyCode;
      if (kernels.HasKeyword("NaifSpkCode")) p_spkCode = kernels["NaifSpkCode"][0].ToInteger();
      if (kernels.HasKeyword("NaifCkCode")) p_ckCode = kernels["NaifCkCode"][0].ToInteger();
      if (kernels.HasKeyword("NaifSclkCode")) p_sclkCode = kernels["NaifSclkCode"][0].ToInteger();
      if (kernels.HasKeyword("NaifBodyCode")) p_bodyCode = kernels["NaifBodyCode"][0].ToInteger();
      if (!p_isSky && kernels.HasKeyword("NaifSpkBodyCode")) {
        p_spkBodyCode = kernels["NaifSpkBodyCode"][0].ToInteger();
      }

      if (p_isSky) {
        p_bodyRotation.reset(new SpiceRotation(1));
      }
      else {
        int frameCode = 0;
        if (!p_fromKernels && p_naifKeywords.HasKeyword("BODY_FRAME_CODE")) {
          frameCode = GetInteger("BODY_FRAME_CODE", 0);
        }
        else {
          char frameName[32] = {0};
          SpiceBoolean found = SPICEFALSE;
          SpiceInt code = 0;
          cidfrm_c(p_spkBodyCode, sizeof(frameName), &code, frameName, &found);
          if (!found) {
            iString name = "IAU_" + upper(p_target);
            namfrm_c(name.c_str(), &code);
            if (code == 0) {
              throw iException::Message(iException::IoError,
                  "Can not find NAIF code for [" + name + "]", "Spice", __LINE__);
            }
          }
          frameCode = code;
          storeValue("BODY_FRAME_CODE", 0, IntegerValue, frameCode);
        }
        p_bodyRotation.reset(new SpiceRotation(frameCode));
      }

      p_instrumentRotation.reset(new SpiceRotation(p_ckCode));
      p_instrumentPosition.reset(new SpicePosition(p_spkCode, p_spkBodyCode));
      p_sunPosition.reset(new SpicePosition(10, p_bodyCode));

      if (upper(firstValue(kernels["TargetPosition"])) == "TABLE") {
        Table sun("SunPosition", lab.FileName(), lab);
        p_sunPosition->LoadCache(sun);
        Table body("BodyRotation", lab.FileName(), lab);
        p_bodyRotation->LoadCache(body);
        if (body.Label().HasKeyword("SolarLongitude")) {
          p_solarLongitude = Longitude(body.Label()["SolarLongitude"][0].ToDouble(),
                                       Angle::Degrees);
        }
      }

      PvlKeyword &pointing = kernels["InstrumentPointing"];
      if (pointing.Size() == 0) {
        throw iException::Message(iException::CameraError, "No camera pointing available",
                                  "Spice", __LINE__);
      }
      if (upper(pointing[0]) == "NADIR") {
        p_instrumentRotation.reset(new SpiceRotation(p_ikCode, p_spkBodyCode));
      }
      else if (upper(pointing[0]) == "TABLE") {
        Table table("InstrumentPointing", lab.FileName(), lab);
        p_instrumentRotation->LoadCache(table);
      }

      PvlKeyword &position = kernels["InstrumentPosition"];
      if (position.Size() == 0) {
        throw iException::Message(iException::CameraError, "No instrument position available",
                                  "Spice", __LINE__);
      }
      if (upper(position[0]) == "TABLE") {
        Table table("InstrumentPosition", lab.FileName(), lab);
        p_instrumentPosition->LoadCache(table);
      }

      NaifStatus::CheckErrors();
    }
    catch (...) {
      unloadKernels();
      throw;
    }
  }

  /**
   * Furnishes the kernel files of one keyword. Empty values are skipped, and
   * so is Null, as which the PVL writer gives an empty value; "NULL" in other
   * letter cases and "Nadir" end the list; "Table" ends it unless noTables,
   * which skips it.
   */
  void Spice::Load(PvlKeyword &key, bool noTables) {
    NaifStatus::CheckErrors();
    for (int i = 0; i < key.Size(); i++) {
      iString value = key[i];
      if (value == "" || value == "Null") continue;
      iString word = upper(value);
      if (word == "NULL" || word == "NADIR") break;
      if (word == "TABLE") {
        if (!noTables) break;
        continue;
      }
      Filename file(value);
      if (!file.Exists()) {
        throw iException::Message(iException::IoError,
            "Spice file does not exist [" + file.Expanded() + "]", "Spice", __LINE__);
      }
      iString expanded = file.Expanded();
      furnsh_c(expanded.c_str());
      // Only a load that succeeded is this object's to undo: the toolkit
      // counts the loads of a file, and an unload of a failed one would
      // take the file away from another user that loaded it.
      NaifStatus::CheckErrors();
      p_loadedKernels.push_back(value);
    }
    NaifStatus::CheckErrors();
  }

  //! Unloads every kernel this object furnished and forgets them.
  void Spice::unloadKernels() {
    for (iString const &name : p_loadedKernels) {
      iString expanded = Filename(name).Expanded();
      unload_c(expanded.c_str());
    }
    p_loadedKernels.clear();
  }

  /**
   * True when the label's position, pointing, frame and extra keywords name
   * kernel files only: no empty value and no "NULL", "Nadir" or "Table".
   */
  bool Spice::HasKernels(Pvl &lab) {
    PvlGroup &kernels = lab.FindGroup("Kernels", Pvl::Traverse);
    vector<string> names;
    names.push_back("TargetPosition");
    names.push_back(kernels.HasKeyword("SpacecraftPosition") ? "SpacecraftPosition" :
                    "InstrumentPosition");
    names.push_back(kernels.HasKeyword("SpacecraftPointing") ? "SpacecraftPointing" :
                    "InstrumentPointing");
    if (kernels.HasKeyword("Frame")) names.push_back("Frame");
    if (kernels.HasKeyword("Extra")) names.push_back("Extra");

    for (string const &name : names) {
      PvlKeyword &key = kernels.FindKeyword(name);
      for (int i = 0; i < key.Size(); i++) {
        iString word = upper(key[i]);
        if (word == "" || word == "NULL" || word == "NADIR" || word == "TABLE") return false;
      }
    }
    return true;
  }

  //! Unloads the kernels this object still holds.
  Spice::~Spice() {
    try {
      NaifStatus::CheckErrors();
    }
    catch (iException &) {
      iException::Clear();
    }
    unloadKernels();
    try {
      NaifStatus::CheckErrors();
    }
    catch (iException &) {
      iException::Clear();
    }
  }

  /**
   * The toolkit's code for the target name, looked up on every call; an IO
   * ERROR when the toolkit does not know the name.
   */
  int Spice::NaifBodyCode() const {
    SpiceInt code = 0;
    SpiceBoolean found = SPICEFALSE;
    bodn2c_c(p_target.c_str(), &code, &found);
    if (!found) {
      throw iException::Message(iException::IoError,
          "Could not convert Target [" + p_target + "] to NAIF code", "Spice", __LINE__);
    }
    return code;
  }

  //! Copies the three target radii into r.
  void Spice::Radii(Distance r[3]) const {
    for (int i = 0; i < 3; i++) r[i] = p_radii[i];
  }

  //! Value number index of a kernel-pool number.
  double Spice::GetDouble(iString const &key, int index) {
    return readValue(key, DoubleValue, index).toDouble();
  }

  /**
   * Value number index of a kernel-pool integer. A stored value is read as a
   * decimal integer; a stored empty value gives 0.
   */
  int Spice::GetInteger(iString const &key, int index) {
    return readValue(key, IntegerValue, index).toInt();
  }

  //! Value number index of a kernel-pool text.
  iString Spice::GetString(iString const &key, int index) {
    return iString(readValue(key, StringValue, index).toString());
  }

  /**
   * The ephemeris time of a spacecraft-clock reading; clockCode -1 stands for
   * NaifSclkCode(). A stored result answers without the toolkit; otherwise
   * the toolkit converts the text and the result is stored. A failed
   * conversion surfaces at the next toolkit error check.
   */
  iTime Spice::getClockTime(iString clockText, int clockCode) {
    if (clockCode == -1) clockCode = NaifSclkCode();

    iString key = "CLOCK_ET_" + iString(clockCode) + "_" + clockText;
    QVariant stored = getStoredResult(key, DoubleValue);
    double et = 0.0;
    if (stored.isNull()) {
      scs2e_c(clockCode, clockText.c_str(), &et);
      storeResult(key, DoubleValue, et);
    }
    else {
      et = stored.toDouble();
    }
    return iTime(et);
  }

  //! A copy of the "NaifKeywords" object.
  PvlObject Spice::getStoredNaifKeywords() const {
    return p_naifKeywords;
  }

  /**
   * Value number index of the kernel-pool variable key. With kernels the
   * pool is read and the value recorded; without, only the stored object is
   * consulted. The two sources are never combined.
   */
  QVariant Spice::readValue(iString key, SpiceValueType type, int index) {
    if (!p_fromKernels) {
      QVariant result = readStoredValue(key, type, index);
      if (result.isNull()) {
        throw iException::Message(iException::SpiceError,
            "The camera is requesting spice data [" + key + "] that was not attached, "
            "please re-run kernattach", "Spice", __LINE__);
      }
      return result;
    }

    NaifStatus::CheckErrors();

    QVariant result;
    SpiceInt count = 0;
    SpiceBoolean found = false;
    if (type == DoubleValue) {
      double value = 0.0;
      gdpool_c(key.c_str(), index, 1, &count, &value, &found);
      if (found) result = value;
    }
    else if (type == StringValue) {
      char value[TextRoom] = {0};
      gcpool_c(key.c_str(), index, 1, TextRoom, &count, value, &found);
      if (found) result = QString::fromUtf8(value);
    }
    else if (type == IntegerValue) {
      SpiceInt value = 0;
      gipool_c(key.c_str(), index, 1, &count, &value, &found);
      if (found) result = value;
    }

    if (!found) {
      throw iException::Message(iException::IoError,
          "Can not find [" + key + "] in text kernels", "Spice", __LINE__);
    }

    storeValue(key, index, type, result);
    return result;
  }

  /**
   * Value number index of keyword key of the stored object; null with
   * kernels, when the keyword or value is absent, or when the text does not
   * convert. Integers and bytes are returned as the text's bytes.
   */
  QVariant Spice::readStoredValue(iString key, SpiceValueType type, int index) {
    if (p_fromKernels || !p_naifKeywords.HasKeyword(key)) return QVariant();

    PvlKeyword const &keyword = p_naifKeywords.FindKeyword(key);
    if (index < 0 || index >= keyword.Size()) return QVariant();

    iString const &text = keyword[index];
    try {
      if (type == DoubleValue) return QVariant(text.ToDouble());
      if (type == StringValue) return QVariant(text.ToQt());
      return QVariant(QByteArray(text.c_str(), (int) text.size()));
    }
    catch (iException &) {
      iException::Clear();
      return QVariant();
    }
  }

  /**
   * Writes value number index of keyword key in the form of its type,
   * appending the keyword and empty values as needed.
   */
  void Spice::storeValue(iString key, int index, SpiceValueType type, QVariant value) {
    iString text;
    if (type == BytesValue) {
      QByteArray hex = value.toByteArray().toHex();
      text = string(hex.constData(), hex.size());
    }
    else if (type == StringValue) {
      text = iString(value.toString());
    }
    else if (type == IntegerValue) {
      text = iString(value.toInt());
    }
    else if (type == DoubleValue) {
      text = iString(value.toDouble());
    }
    else {
      throw iException::Message(iException::SpiceError,
          "Unable to store variant in labels for key [" + key + "]", "Spice", __LINE__);
    }

    if (!p_naifKeywords.HasKeyword(key)) p_naifKeywords.AddKeyword(PvlKeyword(key));
    PvlKeyword &keyword = p_naifKeywords.FindKeyword(key);
    while (keyword.Size() <= index) keyword.AddValue("");
    keyword[index] = text;
  }

  /**
   * Stores a computed result under name + "_COMPUTED". A double is stored
   * as its eight bytes in little-endian order, so it reads back exactly.
   */
  void Spice::storeResult(iString name, SpiceValueType type, QVariant value) {
    if (type == DoubleValue) {
      double number = value.toDouble();
      uint64_t bits = 0;
      static_assert(sizeof(bits) == sizeof(number), "a double is eight bytes");
      memcpy(&bits, &number, sizeof(bits));
      QByteArray bytes;
      for (int i = 0; i < 8; i++) bytes.append(char((bits >> (8 * i)) & 0xff));
      value = bytes;
      type = BytesValue;
    }
    storeValue(name + "_COMPUTED", 0, type, value);
  }

  /**
   * A computed result stored under name + "_COMPUTED"; null when absent. A
   * stored double that is not exactly sixteen hexadecimal digits counts as
   * absent.
   */
  QVariant Spice::getStoredResult(iString name, SpiceValueType type) {
    if (type != DoubleValue) return readStoredValue(name + "_COMPUTED", type, 0);

    QVariant stored = readStoredValue(name + "_COMPUTED", BytesValue, 0);
    if (stored.isNull()) return stored;

    QByteArray hex = stored.toByteArray();
    if (hex.size() != 16) return QVariant();
    for (char c : hex) {
      if (!isxdigit((unsigned char) c)) return QVariant();
    }
    QByteArray bytes = QByteArray::fromHex(hex);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; i--) bits = (bits << 8) | (unsigned char) bytes[i];
    double number = 0.0;
    memcpy(&number, &bits, sizeof(number));
    return QVariant(number);
  }
}

namespace Orva {
  namespace {
    iException &programmer(std::string const &msg, int line) {
      return iException::Message(iException::ProgrammerError, msg, "Spice", line);
    }

    //! The comment marker of ephemeris files that are read without aberration correction.
    const char *const AbCorrMarker = "ID:KELM_SPK_ABCORR";

    /**
     * Scans the comment areas of the loaded SPK files for the marker, without
     * regard to letter case; correction becomes "NONE" when a line holds it.
     * True when a correction was found.
     */
    bool getSpkAbCorrState(std::string &correction, std::string const &marker) {
      Kernels loaded;
      loaded.Discover();
      correction = "";
      iString wanted = iString(marker).UpCase();

      vector<string> files = loaded.getKernelList("SPK");
      for (string const &file : files) {
        char type[32] = {0};
        char source[128] = {0};
        SpiceInt handle = 0;
        SpiceBoolean found = SPICEFALSE;
        kinfo_c(file.c_str(), sizeof(type), sizeof(source), type, source, &handle, &found);
        if (found) {
          SpiceBoolean done = SPICEFALSE;
          while (!done) {
            char line[1001] = {0};
            SpiceInt count = 0;
            dafec_c(handle, 1, sizeof(line), &count, line, &done);
            if (count < 1) break;
            if (iString(line).UpCase().find(wanted) != string::npos) correction = "NONE";
          }
        }
        if (!correction.empty()) break;
      }
      return !correction.empty();
    }

    //! Planetocentric latitude and 0..360 positive-east longitude (degrees) of a point.
    void latitudeLongitude(double const point[3], double &lat, double &lon) {
      double radius = 0.0, longitude = 0.0, latitude = 0.0;
      reclat_c(point, &radius, &longitude, &latitude);
      lat = latitude * 180.0 / M_PI;
      lon = longitude * 180.0 / M_PI;
      if (lon < 0.0) lon += 360.0;
    }
  }

  //! Sets the instrument position to no aberration correction when a loaded SPK asks for it.
  void Spice::applySpkAberrationMarker() {
    string correction;
    if (getSpkAbCorrState(correction, AbCorrMarker)) {
      p_instrumentPosition->SetAberrationCorrection("NONE");
    }
  }

  /**
   * Moves the four sources to the time and derives the body-fixed sun
   * position and the solar longitude. The first time set on an object
   * without a cache checks the loaded ephemeris files for the marker that
   * turns aberration correction off.
   */
  void Spice::SetTime(iTime const &time) {
    if (!p_time) {
      p_time.reset(new iTime());
      if (p_cacheSize == 0.0 && p_cacheStartTime.Et() == 0.0 && p_cacheEndTime.Et() == 0.0) {
        applySpkAberrationMarker();
      }
    }
    *p_time = time;
    p_timeEverSet = true;

    double et = time.Et();
    p_bodyRotation->SetEphemerisTime(et);
    p_instrumentRotation->SetEphemerisTime(et);
    p_instrumentPosition->SetEphemerisTime(et);
    p_sunPosition->SetEphemerisTime(et);

    std::vector<double> const &sunJ2000 = p_sunPosition->Coordinate();
    if (sunJ2000.size() == 3) {
      p_bodyRotation->ReferenceVector(sunJ2000.data(), p_sunBodyFixed);
    }
    else {
      vector<double> sun = p_bodyRotation->ReferenceVector(sunJ2000);
      for (int i = 0; i < 3; i++) p_sunBodyFixed[i] = sun[i];
    }

    ComputeSolarLongitude(time);
  }

  //! The current time; a PROGRAMMER ERROR before the first SetTime.
  iTime Spice::Time() const {
    checkTime();
    return *p_time;
  }

  //! The error of checkTime.
  void Spice::noTime() {
    throw programmer("You must call SetTime first", __LINE__);
  }

  /**
   * Fills caches of the four sources over the padded time range and then
   * unloads the kernels this object furnished. The body rotation and the sun
   * position get at most two points; the instrument rotation and position
   * get cacheSize points, reduced when there are more than three. Sources
   * that already hold a cache or a polynomial from the cube's tables are
   * left alone. A rejected call changes nothing.
   */
  void Spice::CreateCache(iTime startTime, iTime endTime, int cacheSize, double tol) {
    NaifStatus::CheckErrors();

    if (cacheSize <= 0) throw programmer("Argument cacheSize must be greater than zero", __LINE__);
    if (startTime > endTime) {
      throw programmer("Argument startTime must be less than or equal to endTime", __LINE__);
    }
    if (p_cacheSize > 0.0) throw programmer("A cache has already been created", __LINE__);
    if (cacheSize == 1 && (p_startPadding != 0.0 || p_endPadding != 0.0)) {
      throw iException::Message(iException::UserError,
          "This instrument does not support time padding", "Spice", __LINE__);
    }

    applySpkAberrationMarker();

    iTime avgTime((startTime.Et() + endTime.Et()) / 2.0);
    ComputeSolarLongitude(avgTime);

    double first = startTime.Et() - p_startPadding;
    double last = endTime.Et() + p_endPadding;

    // A cache or a polynomial read from the cube's tables is kept as it is.
    if (!p_bodyRotation->IsCached() &&
        p_bodyRotation->GetSource() != SpiceRotation::PolyFunction) {
      p_bodyRotation->LoadCache(first, last, min(cacheSize, 2));
    }

    if (p_instrumentRotation->GetSource() == SpiceRotation::Spice ||
        p_instrumentRotation->GetSource() == SpiceRotation::Nadir) {
      if (cacheSize > 3) p_instrumentRotation->SetCacheReduction(SpiceRotation::Reduce);
      p_instrumentRotation->LoadCache(first, last, cacheSize);
    }

    if (p_instrumentPosition->GetSource() == SpicePosition::Spice) {
      p_instrumentPosition->LoadCache(first, last, cacheSize);
      if (cacheSize > 3) p_instrumentPosition->Memcache2HermiteCache(tol);
    }

    if (!p_sunPosition->IsCached() &&
        p_sunPosition->GetSource() != SpicePosition::PolyFunction) {
      p_sunPosition->LoadCache(first, last, min(cacheSize, 2));
    }

    p_cacheStartTime = startTime;
    p_cacheEndTime = endTime;
    p_cacheSize = cacheSize;

    p_time.reset();

    unloadKernels();
    NaifStatus::CheckErrors();
  }

  //! The spacecraft relative to the target centre in the body-fixed frame, km.
  vector<double> Spice::bodyFixedInstrumentPosition() const {
    return p_bodyRotation->ReferenceVector(p_instrumentPosition->Coordinate());
  }

  //! The sun relative to the target centre, body-fixed, km.
  void Spice::SunPosition(double p[3]) const {
    checkTime();
    for (int i = 0; i < 3; i++) p[i] = p_sunBodyFixed[i];
  }

  //! The spacecraft relative to the target centre, body-fixed, km.
  void Spice::InstrumentPosition(double p[3]) const {
    checkTime();
    std::vector<double> const &position = p_instrumentPosition->Coordinate();
    if (position.size() == 3) {
      p_bodyRotation->ReferenceVector(position.data(), p);
      return;
    }
    vector<double> fixed = bodyFixedInstrumentPosition();
    for (int i = 0; i < 3; i++) p[i] = fixed[i];
  }

  /**
   * The spacecraft velocity rotated into the body-fixed frame, km/s; the
   * frame's own rotation rate is not added.
   */
  void Spice::InstrumentVelocity(double v[3]) const {
    checkTime();
    vector<double> fixed = p_bodyRotation->ReferenceVector(p_instrumentPosition->Velocity());
    for (int i = 0; i < 3; i++) v[i] = fixed[i];
  }

  /**
   * Latitude and longitude (degrees, 0..360 east) of the ellipsoid point
   * where the ray from the target centre along the direction meets the
   * surface (such a ray always does).
   */
  void Spice::pointBelow(double const direction[3], double &lat, double &lon) const {
    double u[3], length = 0.0;
    unorm_c(direction, u, &length);
    double a = p_radii[0].GetDistance(Distance::Kilometers);
    double b = p_radii[1].GetDistance(Distance::Kilometers);
    double c = p_radii[2].GetDistance(Distance::Kilometers);
    double origin[3] = {0.0, 0.0, 0.0}, point[3];
    SpiceBoolean found = SPICEFALSE;
    surfpt_c(origin, u, a, b, c, point, &found);
    latitudeLongitude(point, lat, lon);
  }

  //! Latitude and longitude (degrees, 0..360 east) of the ellipsoid point below the sun.
  void Spice::SubSolarPoint(double &lat, double &lon) {
    NaifStatus::CheckErrors();
    checkTime();
    pointBelow(p_sunBodyFixed, lat, lon);
    NaifStatus::CheckErrors();
  }

  //! Latitude and longitude (degrees, 0..360 east) of the ellipsoid point below the spacecraft.
  void Spice::SubSpacecraftPoint(double &lat, double &lon) {
    NaifStatus::CheckErrors();
    checkTime();
    vector<double> fixed = bodyFixedInstrumentPosition();
    pointBelow(&fixed[0], lat, lon);
    NaifStatus::CheckErrors();
  }

  /**
   * The distance (km) from the spacecraft to the target centre at the time
   * the sources hold; before any time was ever set the sources hold none,
   * which is a PROGRAMMER ERROR.
   */
  double Spice::TargetCenterDistance() const {
    if (!p_timeEverSet) throw programmer("You must call SetTime first", __LINE__);
    vector<double> fixed = bodyFixedInstrumentPosition();
    return vnorm_c(&fixed[0]);
  }

  //! The solar longitude at the current time; unset before the first SetTime.
  Longitude Spice::SolarLongitude() {
    if (!p_time) return Longitude();
    ComputeSolarLongitude(*p_time);
    return p_solarLongitude;
  }

  /**
   * Computes the solar longitude of the target at the time: the longitude of
   * the sun seen from the target in the frame of the target's orbit plane
   * whose x axis is the ascending node of the equator. A body rotation that
   * comes from the cube's tables (a cache or a polynomial) keeps the value
   * read with it, as no kernel is there to compute from; a sky target has
   * none.
   */
  void Spice::ComputeSolarLongitude(iTime time) {
    NaifStatus::CheckErrors();

    // Every SetTime comes here: the target's name is read without a copy.
    if (namesSky(p_target)) {
      p_solarLongitude = Longitude();
      return;
    }
    if (p_bodyRotation->IsCached() ||
        p_bodyRotation->GetSource() == SpiceRotation::PolyFunction) {
      return;
    }

    double et = time.Et();
    double m[3][3];
    char frameName[32] = {0};
    SpiceInt frameCode = 0;
    SpiceBoolean found = SPICEFALSE;
    cidfrm_c(p_spkBodyCode, sizeof(frameName), &frameCode, frameName, &found);
    if (found) {
      pxform_c("J2000", frameName, et, m);
    }
    else {
      tipbod_c("J2000", p_spkBodyCode, et, m);
    }
    double pole[3] = {m[2][0], m[2][1], m[2][2]};

    double state[6], lightTime = 0.0;
    spkez_c(p_spkBodyCode, et, "J2000", "NONE", 10, state, &lightTime);

    double z[3], x[3], y[3];
    ucrss_c(state, state + 3, z);
    ucrss_c(pole, z, x);
    ucrss_c(z, x, y);
    double trans[3][3];
    vequ_c(x, trans[0]);
    vequ_c(y, trans[1]);
    vequ_c(z, trans[2]);

    spkez_c(10, et, "J2000", "LT+S", p_spkBodyCode, state, &lightTime);
    double sunInOrbit[3];
    mxv_c(trans, state, sunInOrbit);

    double radius = 0.0, longitude = 0.0, latitude = 0.0;
    reclat_c(sunInOrbit, &radius, &longitude, &latitude);
    double degrees = longitude * 180.0 / M_PI;
    while (degrees < 0.0) degrees += 360.0;
    while (degrees >= 360.0) degrees -= 360.0;
    p_solarLongitude = Longitude(degrees, Angle::Degrees);

    NaifStatus::CheckErrors();
  }
}
