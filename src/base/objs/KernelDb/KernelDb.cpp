#include "KernelDb.h"

#include <algorithm>
#include <istream>

#include <sys/stat.h>

#include "CameraFactory.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace std;
using namespace Orva;

namespace {
  /**
   * A text as selections compare it: white space made blanks, runs of blanks
   * outside quotes collapsed, outer blanks trimmed, upper case.
   */
  string normalised(string const &text) {
    string out = iString::ConvertWhiteSpace(text);
    out = iString::Compress(out);
    out = iString::Trim(" ", out);
    return iString::UpCase(out);
  }

  bool isDirectory(string const &name) {
    struct stat info;
    return stat(Filename(name).Expanded().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  /**
   * Whether one comma-separated list of whole numbers and ranges a-b (either
   * way round) holds version. Items are taken up to each comma until no text
   * is left, so an empty item before a comma ("1,,2" or ",2") is an item that
   * is not a number. Every item is read, so an item that is not a number sets
   * bad and makes the list fail even after a listing item.
   */
  bool listed(string const &list, int version, bool &bad) {
    bool found = false;
    string rest = list;
    while (!rest.empty()) {
      size_t comma = rest.find(',');
      string item = rest.substr(0, comma);
      rest = (comma == string::npos) ? string() : rest.substr(comma + 1);
      item = iString::Trim(" ", item);
      try {
        size_t dash = item.find('-', 1);
        if (dash == string::npos) {
          if (iString::ToInteger(item) == version) found = true;
        }
        else {
          int a = iString::ToInteger(iString::Trim(" ", item.substr(0, dash)));
          int b = iString::ToInteger(iString::Trim(" ", item.substr(dash + 1)));
          if (min(a, b) <= version && version <= max(a, b)) found = true;
        }
      }
      catch (iException &) {
        iException::Clear();
        bad = true;
        return false;
      }
    }
    return found;
  }
}

namespace kernAttach {
  //! The quality of a type text, 0 for any text not in the table.
  kernelTypes kernelTypeEnum(std::string const &type) {
    string text = normalised(type);
    if (text == "PREDICTED") return Predicted;
    if (text == "NADIR") return Nadir;
    if (text == "RECONSTRUCTED") return Reconstructed;
    if (text == "SMITHED") return Smithed;
    return static_cast<kernelTypes>(0);
  }
}

Kernel::Kernel() : kernelType(static_cast<kernAttach::kernelTypes>(0)) {
}

Kernel::Kernel(kernAttach::kernelTypes type, std::vector<std::string> const &files)
    : kernelType(type), kernels(files) {
}

//! An empty database.
KernelDb::KernelDb(unsigned int allowedKernelTypes)
    : p_filename("None"), p_allowedKernelTypes(allowedKernelTypes) {
}

//! The database of one PVL file.
KernelDb::KernelDb(std::string const &dbName, unsigned int allowedKernelTypes)
    : p_filename(dbName), p_allowedKernelTypes(allowedKernelTypes) {
  p_kernelData.Read(dbName);
}

//! The database of a PVL text.
KernelDb::KernelDb(std::istream &dbStream, unsigned int allowedKernelTypes)
    : p_filename("internal stream"), p_allowedKernelTypes(allowedKernelTypes) {
  dbStream >> p_kernelData;
}

//! Adds the contents of one database file, its version run resolved, behind what is there.
void KernelDb::add(std::string const &file) {
  Filename name(file);
  name.HighestVersion();
  Pvl db(name.Expanded());
  for (int i = 0; i < db.Keywords(); i++) p_kernelData.AddKeyword(db[i]);
  for (int i = 0; i < db.Groups(); i++) p_kernelData.AddGroup(db.Group(i));
  for (int i = 0; i < db.Objects(); i++) p_kernelData.AddObject(db.Object(i));
}

/**
 * Adds the system databases of a mission, found through the DataDirectory
 * preferences: the base leap-second, planetary-constant, target-ephemeris
 * and elevation databases (the mission's own planetary-constant and target
 * ephemeris ones where it has them), then the mission's pointing, frame,
 * instrument, clock, spacecraft-ephemeris and instrument-addendum ones.
 */
void KernelDb::LoadSystemDb(std::string const &mission) {
  PvlGroup const &dataDir = Preference::Preferences(false).FindGroup("DataDirectory");
  string base = dataDir.FindKeyword("Base")[0];
  string missionDir = dataDir.FindKeyword(mission)[0];

  add(base + "/kernels/lsk/kernels.????.db");
  add(isDirectory(missionDir + "/kernels/pck") ? missionDir + "/kernels/pck/kernels.????.db" :
                                                 base + "/kernels/pck/kernels.????.db");
  add(isDirectory(missionDir + "/kernels/tspk") ? missionDir + "/kernels/tspk/kernels.????.db" :
                                                  base + "/kernels/spk/kernels.????.db");
  add(base + "/dems/kernels.????.db");
  for (char const *kind : {"ck", "fk", "ik", "sclk", "spk", "iak"}) {
    add(missionDir + "/kernels/" + kind + "/kernels.????.db");
  }
}

/**
 * Every selection of object entry that fits the cube label, ranked by
 * quality. A selection that covers the observation's start but not its end
 * is completed by another selection that covers the end.
 */
std::priority_queue<Kernel> KernelDb::FindAll(std::string const &entry, Pvl &lab) {
  priority_queue<Kernel> queue;
  PvlObject &cube = lab.FindObject("OrvaCube");
  int version = CameraFactory::CameraVersion(lab);
  if (!p_kernelData.HasObject(entry)) return queue;

  PvlGroup &inst = cube.FindGroup("Instrument");
  iTime start{string(inst["StartTime"][0])};
  iTime stop = inst.HasKeyword("StopTime") ? iTime(string(inst["StopTime"][0])) : start;

  PvlObject &obj = p_kernelData.FindObject(entry);
  for (int g = obj.Groups() - 1; g >= 0; g--) {
    PvlGroup &sel = obj.Group(g);
    if (!sel.IsNamed("Selection")) continue;

    string type = sel.HasKeyword("Type") ? string(sel["Type"][0]) : string();
    if (sel.HasKeyword("Type") && !(kernAttach::kernelTypeEnum(type) & p_allowedKernelTypes)) {
      continue;
    }
    if (!Matches(lab, sel, start, version)) continue;
    kernAttach::kernelTypes quality = kernAttach::kernelTypeEnum(type);
    if (Matches(lab, sel, stop, version)) {
      queue.push(Kernel(quality, GetFile(sel)));
      continue;
    }

    for (int h = obj.Groups() - 1; h >= 0; h--) {
      if (h == g) continue;
      PvlGroup &next = obj.Group(h);
      if (!next.IsNamed("Selection")) continue;
      if (sel.HasKeyword("Type") != next.HasKeyword("Type")) continue;
      if (!Matches(lab, next, stop, version)) continue;

      bool joint = true;
      bool whole = false;
      for (int k = 0; k < sel.Keywords() && !whole; k++) {
        if (!sel[k].IsNamed("Time")) continue;
        if (!Matches(lab, next, iTime(string(sel[k][1])), version)) joint = false;
        if (Matches(lab, next, start, version) && Matches(lab, next, stop, version)) {
          queue.push(Kernel(quality, GetFile(next)));
          whole = true;
        }
      }
      if (whole || !joint) continue;

      vector<string> files = GetFile(sel);
      vector<string> more = GetFile(next);
      files.insert(files.end(), more.rbegin(), more.rend());
      queue.push(Kernel(quality, files));
    }
  }
  return queue;
}

//! The best selection of object entry for the cube label, or an empty record.
Kernel KernelDb::FindLast(std::string const &entry, Pvl &lab) {
  priority_queue<Kernel> queue = FindAll(entry, lab);
  return queue.empty() ? Kernel() : queue.top();
}

Kernel KernelDb::LeapSecond(Pvl &lab) { return FindLast("LeapSecond", lab); }
Kernel KernelDb::TargetAttitudeShape(Pvl &lab) { return FindLast("TargetAttitudeShape", lab); }
Kernel KernelDb::TargetPosition(Pvl &lab) { return FindLast("TargetPosition", lab); }
std::priority_queue<Kernel> KernelDb::SpacecraftPointing(Pvl &lab) {
  return FindAll("SpacecraftPointing", lab);
}
Kernel KernelDb::SpacecraftPosition(Pvl &lab) { return FindLast("SpacecraftPosition", lab); }
Kernel KernelDb::SpacecraftClock(Pvl &lab) { return FindLast("SpacecraftClock", lab); }
Kernel KernelDb::Instrument(Pvl &lab) { return FindLast("Instrument", lab); }
Kernel KernelDb::InstrumentAddendum(Pvl &lab) { return FindLast("InstrumentAddendum", lab); }
Kernel KernelDb::Frame(Pvl &lab) { return FindLast("Frame", lab); }
Kernel KernelDb::Dem(Pvl &lab) { return FindLast("Dem", lab); }

/**
 * Whether one Selection group fits the cube label at one instant: one of
 * its time ranges (ends included) holds the instant, every Match holds and
 * every CameraVersion keyword lists the version. Match and CameraVersion
 * failures only make the selection unfit.
 */
bool KernelDb::Matches(Pvl &lab, PvlGroup &sel, iTime timeToMatch, int cameraVersion) {
  PvlObject &cube = lab.FindObject("OrvaCube");
  bool timeFits = !sel.HasKeyword("Time");
  bool conditionsHold = true;

  for (int i = 0; i < sel.Keywords(); i++) {
    PvlKeyword &key = sel[i];
    if (key.IsNamed("Time")) {
      iTime from{string(key[0])};
      iTime to{string(key[1])};
      if (from <= timeToMatch && to >= timeToMatch) timeFits = true;
    }
    else if (key.IsNamed("Match")) {
      if (key.Size() < 3 || !cube.HasGroup(key[0]) || !cube.FindGroup(key[0]).HasKeyword(key[1])) {
        conditionsHold = false;
        continue;
      }
      PvlKeyword &value = cube.FindGroup(key[0]).FindKeyword(key[1]);
      if (value.Size() < 1 || normalised(value[0]) != normalised(key[2])) conditionsHold = false;
    }
    else if (key.IsNamed("CameraVersion")) {
      for (int v = 0; v < key.Size(); v++) {
        bool bad = false;
        if (!listed(key[v], cameraVersion, bad)) conditionsHold = false;
        if (bad) break;
      }
    }
  }
  return timeFits && conditionsHold;
}

/**
 * The files of one Selection group: a File keyword names a file or a
 * DataDirectory variable and a path under it. Version runs are resolved;
 * the names keep their variables.
 */
std::vector<std::string> KernelDb::GetFile(PvlGroup &sel) {
  vector<string> files;
  for (int i = 0; i < sel.Keywords(); i++) {
    PvlKeyword &key = sel[i];
    if (key.Name() != "File") continue;

    string name;
    if (key.Size() == 2) {
      name = "$" + key[0] + "/" + key[1];
    }
    else if (key.Size() == 1) {
      name = key[0];
    }
    else {
      throw iException::Message(iException::ParseError,
          "Invalid File keyword value in [Group = " + sel.Name() + "] in database file [" +
          p_filename + "]", "KernelDb", __LINE__);
    }

    Filename file(name);
    if (file.Expanded().find('?') != string::npos) file.HighestVersion();
    files.push_back(file.OriginalPath() + "/" + file.Name());
  }
  return files;
}

//! Whether newType is allowed and at least as good as oldType.
bool KernelDb::Better(kernAttach::kernelTypes newType, kernAttach::kernelTypes oldType) {
  return (newType & p_allowedKernelTypes) && newType >= oldType;
}

//! Better() on type texts.
bool KernelDb::Better(std::string newType, std::string oldType) {
  return Better(kernAttach::kernelTypeEnum(newType), kernAttach::kernelTypeEnum(oldType));
}
