#include "Kernels.h"

#include <fstream>

#include "Cube.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using std::string;
using std::vector;

namespace Orva {
  namespace {
    //! The characters trimmed from identification words and type lists.
    const char *const Blanks = " \r\n\f\t\v\b";

    //! The label keywords that name kernels, in the order they are read.
    const char *const KernelKeywords[] = {
      "TargetPosition", "InstrumentPosition", "InstrumentPointing", "Frame",
      "TargetAttitudeShape", "Instrument", "InstrumentAddendum", "LeapSecond",
      "SpacecraftClock", "ShapeModel", "Extra"
    };

    //! NAIF's record of a loaded file: its type, or false when not loaded.
    bool naifLoaded(string const &fullpath, string &type) {
      SpiceChar filtyp[32];
      SpiceChar source[128];
      SpiceInt handle;
      SpiceBoolean found = SPICEFALSE;
      kinfo_c(fullpath.c_str(), 32, 128, filtyp, source, &handle, &found);
      if (found) type = filtyp;
      return found;
    }
  }

  //! An empty list.
  Kernels::Kernels() : p_camVersion(-1) {
  }

  //! The kernels of the label in the PVL file.
  Kernels::Kernels(std::string const &filename) : p_camVersion(-1) {
    Pvl pvl(filename);
    Init(pvl);
  }

  //! The kernels of the label.
  Kernels::Kernels(Pvl &label) : p_camVersion(-1) {
    Init(label);
  }

  //! The kernels of the cube's label.
  Kernels::Kernels(Cube &cube) : p_camVersion(-1) {
    Init(*cube.getLabel());
  }

  /**
   * A copy of the entries. What the source list has loaded becomes unmanaged
   * here, so the copy never unloads it; the rest the copy may load itself.
   */
  Kernels::Kernels(Kernels const &kernels)
      : p_kernels(kernels.p_kernels), p_camVersion(kernels.p_camVersion) {
    UpdateLoadStatus();
    UpdateManagedStatus();
  }

  //! Replaces the entries by a copy, as the copy constructor; unloads nothing.
  Kernels &Kernels::operator=(Kernels const &kernels) {
    if (this != &kernels) {
      Clear();
      p_kernels = kernels.p_kernels;
      p_camVersion = kernels.p_camVersion;
      UpdateLoadStatus();
      UpdateManagedStatus();
    }
    return *this;
  }

  /**
   * Unloads the managed kernels. A NAIF error that was pending before is
   * discarded here: a destructor cannot report it.
   */
  Kernels::~Kernels() {
    try {
      UnLoad();
    }
    catch (iException &) {
      iException::Clear();
    }
  }

  //! Unloads what the list manages, then rebuilds it from the label's Kernels group.
  void Kernels::Init(Pvl &label) {
    UnLoad();
    Clear();
    for (char const *keyword : KernelKeywords) {
      addKernels(findKernels(label, keyword, true));
    }
    p_camVersion = getCameraVersion(label);
  }

  //! Removes every entry without unloading anything.
  void Kernels::Clear() {
    p_kernels.clear();
  }

  //! Appends the file unless an entry of that name exists; true when appended.
  bool Kernels::Add(std::string const &kfile) {
    if (findByName(kfile)) return false;
    p_kernels.push_back(examine(kfile, true));
    return true;
  }

  /**
   * Rebuilds the list from the kernels NAIF has loaded, all unmanaged;
   * returns the number of entries.
   */
  int Kernels::Discover() {
    Clear();
    SpiceInt count = 0;
    ktotal_c("ALL", &count);
    int added = 0;
    for (SpiceInt i = 0; i < count; i++) {
      SpiceChar file[128];
      SpiceChar filtyp[32];
      SpiceChar source[128];
      SpiceInt handle;
      SpiceBoolean found = SPICEFALSE;
      kdata_c(i, "ALL", 128, 32, 128, file, filtyp, source, &handle, &found);
      if (found) {
        p_kernels.push_back(examine(file, false));
        added++;
      }
    }
    return added;
  }

  /**
   * Merges the other list in: its entries that this list lacks are appended
   * unmanaged; an entry both have that the other has loaded becomes loaded
   * and unmanaged here. Returns the number appended.
   */
  int Kernels::Merge(Kernels const &other) {
    int added = 0;
    for (KernelFile const &kf : other.p_kernels) {
      KernelFile *mine = findByName(kf.fullpath);
      if (!mine) {
        KernelFile copy = kf;
        copy.managed = false;
        p_kernels.push_back(copy);
        added++;
      }
      else if (kf.loaded) {
        mine->loaded = true;
        mine->managed = false;
      }
    }
    return added;
  }

  //! Loads every entry; returns the number that are loaded afterwards.
  int Kernels::Load() {
    return Load("");
  }

  //! Loads the entries of the listed types, type by type; returns the number loaded afterwards.
  int Kernels::Load(std::string const &ktypes) {
    int loaded = 0;
    for (KernelFile *kf : entriesOfTypes(ktypes)) {
      if (Load(*kf)) loaded++;
    }
    return loaded;
  }

  //! Unloads every managed, loaded entry; returns the number unloaded.
  int Kernels::UnLoad() {
    return UnLoad("");
  }

  //! Unloads the managed, loaded entries of the listed types; returns the number unloaded.
  int Kernels::UnLoad(std::string const &ktypes) {
    int unloaded = 0;
    for (KernelFile *kf : entriesOfTypes(ktypes)) {
      if (UnLoad(*kf)) unloaded++;
    }
    return unloaded;
  }

  //! Re-reads the loaded flag of every NAIF-type entry; returns the number changed.
  int Kernels::UpdateLoadStatus() {
    int changed = 0;
    for (KernelFile &kf : p_kernels) {
      if (!IsNaifType(kf.ktype)) continue;
      string type;
      bool now = naifLoaded(kf.fullpath, type);
      if (now != kf.loaded) {
        kf.loaded = now;
        changed++;
      }
    }
    return changed;
  }

  //! Loaded entries become unmanaged, the others managed; returns the number loaded.
  int Kernels::UpdateManagedStatus() {
    int loaded = 0;
    for (KernelFile &kf : p_kernels) {
      kf.managed = !kf.loaded;
      if (kf.loaded) loaded++;
    }
    return loaded;
  }

  //! Lets the list unload every entry.
  void Kernels::Manage() {
    for (KernelFile &kf : p_kernels) kf.managed = true;
  }

  //! Lets the list unload no entry.
  void Kernels::UnManage() {
    for (KernelFile &kf : p_kernels) kf.managed = false;
  }

  //! True when every entry is managed (an empty list is).
  bool Kernels::IsManaged() const {
    for (KernelFile const &kf : p_kernels) {
      if (!kf.managed) return false;
    }
    return true;
  }

  /**
   * Empties NAIF's whole kernel pool, whoever loaded its kernels; every entry
   * is then not loaded. A leap-second kernel must be loaded again before
   * times are converted.
   */
  void Kernels::InitializeNaifKernelPool() {
    kclear_c();
    for (KernelFile &kf : p_kernels) kf.loaded = false;
  }

  //! The number of entries whose file did not exist.
  int Kernels::Missing() const {
    int missing = 0;
    for (KernelFile const &kf : p_kernels) {
      if (!kf.exists) missing++;
    }
    return missing;
  }

  //! The names, as written, of the files that did not exist.
  std::vector<std::string> Kernels::getMissingList() const {
    vector<string> names;
    for (KernelFile const &kf : p_kernels) {
      if (!kf.exists) names.push_back(kf.pathname);
    }
    return names;
  }

  //! The names, as written, of the entries of the listed types.
  std::vector<std::string> Kernels::getKernelList(std::string const &ktypes) const {
    vector<string> names;
    for (KernelFile const *kf : entriesOfTypes(ktypes)) names.push_back(kf->pathname);
    return names;
  }

  //! The names, as written, of the loaded entries of the listed types.
  std::vector<std::string> Kernels::getLoadedList(std::string const &ktypes) const {
    vector<string> names;
    for (KernelFile const *kf : entriesOfTypes(ktypes)) {
      if (kf->loaded) names.push_back(kf->pathname);
    }
    return names;
  }

  //! The distinct kernel types of the list, in ascending byte order.
  std::vector<std::string> Kernels::getKernelTypes() const {
    TypeList types = categorizeByType();
    vector<string> keys;
    for (int i = 0; i < types.size(); i++) keys.push_back(types.key(i));
    return keys;
  }

  //! The label's CameraVersion of its Kernels group; 0 when absent.
  int Kernels::getCameraVersion(Pvl &label) const {
    PvlGroup &group = label.FindGroup("Kernels", Pvl::Traverse);
    if (!group.HasKeyword("CameraVersion")) return 0;
    return iString(group["CameraVersion"][0]).ToInteger();
  }

  //! True for a type NAIF reads: neither "UNKNOWN" nor "DEM", in any case.
  bool Kernels::IsNaifType(std::string const &ktype) const {
    string type = iString::UpCase(ktype);
    return type != "UNKNOWN" && type != "DEM";
  }

  /**
   * The entries of one keyword of the label's Kernels group: null values and
   * "Table" (any case) name no file and are skipped.
   */
  std::vector<Kernels::KernelFile> Kernels::findKernels(Pvl &label, std::string const &kname,
                                                        bool const &manage) {
    vector<KernelFile> found;
    PvlGroup &group = label.FindGroup("Kernels", Pvl::Traverse);
    if (!group.HasKeyword(kname)) return found;
    PvlKeyword &keyword = group[kname.c_str()];
    for (int i = 0; i < keyword.Size(); i++) {
      if (keyword.IsNull(i)) continue;
      string value = keyword[i];
      if (iString::Equal(value, "Table")) continue;
      found.push_back(examine(value, manage));
    }
    return found;
  }

  //! Appends copies of the entries; returns their number.
  int Kernels::addKernels(std::vector<KernelFile> const &kfiles) {
    p_kernels.insert(p_kernels.end(), kfiles.begin(), kfiles.end());
    return static_cast<int>(kfiles.size());
  }

  //! The first entry whose name as written, file name or full path is the text.
  Kernels::KernelFile *Kernels::findByName(std::string const &kfile) {
    for (KernelFile &kf : p_kernels) {
      if (kf.pathname == kfile || kf.name == kfile || kf.fullpath == kfile) return &kf;
    }
    return nullptr;
  }

  /**
   * The entry of a file: its names, whether it exists, its type and, for a
   * file NAIF has loaded already, loaded and unmanaged with NAIF's type.
   */
  Kernels::KernelFile Kernels::examine(std::string const &kfile, bool const &manage) const {
    Filename file(kfile);
    KernelFile kf;
    kf.pathname = kfile;
    kf.name = file.Name();
    kf.fullpath = file.Expanded();
    kf.exists = file.Exists();
    kf.ktype = "UNKNOWN";
    kf.loaded = false;
    kf.managed = manage;
    if (kf.exists) {
      kf.ktype = resolveType(kf.fullpath);
      string naifType;
      if (IsNaifType(kf.ktype) && naifLoaded(kf.fullpath, naifType)) {
        kf.loaded = true;
        kf.managed = false;
        kf.ktype = iString::UpCase(naifType);
      }
    }
    return kf;
  }

  /**
   * The kernel type from the identification word of the file's first eight
   * bytes ("DAF/SPK", "KPL/LSK", ...), else from its extension.
   */
  std::string Kernels::resolveType(std::string const &kfile) const {
    std::ifstream in(Filename(kfile).Expanded().c_str(), std::ios::binary);
    if (!in) return "UNKNOWN";
    char head[8];
    in.read(head, sizeof head);
    string word(head, static_cast<size_t>(in.gcount()));
    string::size_type feed = word.find('\n');
    if (feed != string::npos) word.erase(feed);
    word = iString::Trim(Blanks, word);

    string type = "UNKNOWN";
    if (!word.empty()) {
      string::size_type slash = word.rfind('/');
      if (slash != string::npos) type = word.substr(slash + 1);
    }
    if (type == "UNKNOWN" || type == "DAF") type = resolveTypeByExt(kfile, type);
    return type;
  }

  //! The kernel type of the file name's last extension; other extensions give iktype.
  std::string Kernels::resolveTypeByExt(std::string const &kfile,
                                        std::string const &iktype) const {
    Filename file(kfile);
    string ext = iString::DownCase(file.Extension());
    if (ext == "cub") return "DEM";
    if (ext == "ti") {
      string base = iString::DownCase(file.Basename());
      return base.find("addendum") != string::npos ? "IAK" : "IK";
    }
    struct ByExtension {
      char const *ext;
      char const *type;
    };
    static const ByExtension table[] = {
      {"tsc", "SCLK"}, {"tf", "FK"}, {"tls", "LSK"}, {"tpc", "PCK"},
      {"bc", "CK"}, {"bsp", "SPK"}, {"bes", "EK"}
    };
    for (ByExtension const &e : table) {
      if (ext == e.ext) return e.type;
    }
    return iktype;
  }

  //! The entries filed under their types, in list order within a type.
  Kernels::TypeList Kernels::categorizeByType() const {
    TypeList types;
    for (KernelFile const &kf : p_kernels) {
      KernelFile *entry = const_cast<KernelFile *>(&kf);
      if (types.exists(kf.ktype)) {
        types.get(kf.ktype).push_back(entry);
      }
      else {
        types.add(kf.ktype, vector<KernelFile *>(1, entry));
      }
    }
    return types;
  }

  /**
   * The types of a comma-separated list, trimmed and upper-cased: a leading
   * comma is ignored, empty items are kept, nothing follows a trailing comma.
   */
  std::vector<std::string> Kernels::getTypes(std::string const &ktypes) const {
    vector<string> types;
    string text = ktypes;
    if (!text.empty() && text[0] == ',') text.erase(0, 1);
    string::size_type start = 0;
    while (start < text.size()) {
      string::size_type comma = text.find(',', start);
      string item = text.substr(start, comma == string::npos ? string::npos : comma - start);
      types.push_back(iString::UpCase(iString::Trim(Blanks, item)));
      if (comma == string::npos) break;
      start = comma + 1;
    }
    return types;
  }

  //! The entries a typed operation visits, in order (every entry for an empty list).
  std::vector<Kernels::KernelFile *> Kernels::entriesOfTypes(std::string const &ktypes) const {
    vector<KernelFile *> entries;
    if (ktypes.empty()) {
      for (KernelFile const &kf : p_kernels) entries.push_back(const_cast<KernelFile *>(&kf));
      return entries;
    }
    TypeList types = categorizeByType();
    for (string const &type : getTypes(ktypes)) {
      if (!types.exists(type)) continue;
      vector<KernelFile *> const &ofType = types.get(type);
      entries.insert(entries.end(), ofType.begin(), ofType.end());
    }
    return entries;
  }

  /**
   * Loads one entry of a NAIF type that is not loaded. An error pending from
   * earlier NAIF use is raised; a failure of this load is discarded and
   * leaves the entry not loaded. Returns whether the entry is loaded.
   */
  bool Kernels::Load(KernelFile &kfile) {
    if (!IsNaifType(kfile.ktype) || kfile.loaded) return kfile.loaded;
    NaifStatus::CheckErrors(true);
    furnsh_c(kfile.fullpath.c_str());
    try {
      NaifStatus::CheckErrors(true);
    }
    catch (iException &) {
      iException::Clear();
      return false;
    }
    kfile.loaded = true;
    kfile.managed = true;
    return true;
  }

  /**
   * Unloads one loaded, managed entry; true when it did. An error pending
   * from earlier NAIF use is raised; a failure of this unload is discarded,
   * and the entry is not loaded afterwards either way.
   */
  bool Kernels::UnLoad(KernelFile &kfile) {
    if (!kfile.loaded || !kfile.managed) return false;
    NaifStatus::CheckErrors(true);
    unload_c(kfile.fullpath.c_str());
    try {
      NaifStatus::CheckErrors(true);
    }
    catch (iException &) {
      iException::Clear();
    }
    kfile.loaded = false;
    return true;
  }
}
