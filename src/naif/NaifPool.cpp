// The kernel pool of the NAIF toolkit layer: the list of loaded kernels and
// the variables their assignments define.
//
// Every variable keeps the assignments that built it, in load order, each
// tagged with the kernel it came from (0 for values put in by pdpool_c).
// Unloading a kernel drops its assignments and replays the rest, so the pool
// looks as if that kernel had never been loaded.
#include "NaifToolkit.h"
#include "NaifLayer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <memory>
#include <unordered_map>
#include <sstream>

#include <sys/stat.h>

namespace {
  struct Definition {
    int kernel;
    NaifLayer::Assignment assignment;
  };

  struct Values {
    bool isText = false;
    std::vector<double> numbers;
    std::vector<std::string> strings;
    size_t size() const { return isText ? strings.size() : numbers.size(); }
  };

  struct Variable {
    std::vector<Definition> definitions;
    //! The replayed values when more than one definition exists.
    Values combined;
  };

  struct LoadedKernel {
    int id;
    std::string file;
    std::string type;
    std::string source;
    int handle;
    NaifLayer::KernelReader *reader;   //!< null for text kernels
    std::vector<std::string> names;     //!< the variables it assigns
    //! furnsh_c calls not yet matched by an unload_c: every user of the
    //! file holds it until that user unloads it.
    int loads = 1;
  };

  struct PoolState {
    std::unordered_map<std::string, Variable> variables;
    std::vector<LoadedKernel> kernels;
    std::vector<std::unique_ptr<NaifLayer::KernelReader>> readers;
    int nextKernel = 1;
    unsigned long generation = 0;   //!< counts the changes of the variables
    unsigned long kernelGeneration = 0;   //!< counts the changes of the kernel list
  };

  PoolState &pool() {
    static PoolState s;
    return s;
  }

  //! The current values of a variable.
  void current(Variable const &var, bool &isText, std::vector<double> const *&numbers,
               std::vector<std::string> const *&strings) {
    if (var.definitions.size() == 1) {
      NaifLayer::Assignment const &a = var.definitions.front().assignment;
      isText = a.isText;
      numbers = &a.numbers;
      strings = &a.strings;
      return;
    }
    isText = var.combined.isText;
    numbers = &var.combined.numbers;
    strings = &var.combined.strings;
  }

  //! Applies one assignment to values: "=" replaces, "+=" appends.
  void apply(Values &v, NaifLayer::Assignment const &a) {
    // An append whose type no longer matches (possible only after an unload)
    // starts the value over.
    bool replace = !a.append || v.size() == 0 || v.isText != a.isText;
    if (replace) {
      v.numbers.clear();
      v.strings.clear();
    }
    v.isText = a.isText;
    v.numbers.insert(v.numbers.end(), a.numbers.begin(), a.numbers.end());
    v.strings.insert(v.strings.end(), a.strings.begin(), a.strings.end());
  }

  //! Rebuilds the combined values of a variable from its definitions.
  void replay(Variable &var) {
    Values v;
    if (var.definitions.size() > 1) {
      for (Definition const &d : var.definitions) apply(v, d.assignment);
    }
    var.combined = std::move(v);
  }

  /**
   * Appends one definition of a kernel (or of pdpool_c, kernel 0) to its
   * variable. A pdpool_c value is never unloaded, so it ends every earlier
   * definition for good and they are dropped.
   */
  void define(int kernel, NaifLayer::Assignment &&a) {
    pool().generation++;
    Variable &var = pool().variables[a.name];
    if (kernel == 0) var.definitions.clear();
    var.definitions.push_back({kernel, std::move(a)});
    if (var.definitions.size() <= 2) {
      replay(var);
    }
    else {
      apply(var.combined, var.definitions.back().assignment);
    }
  }

  //! Removes a kernel's definitions; the pool then holds what the others define.
  void undefine(LoadedKernel const &k) {
    PoolState &p = pool();
    p.generation++;
    for (std::string const &name : k.names) {
      auto it = p.variables.find(name);
      if (it == p.variables.end()) continue;
      std::vector<Definition> &defs = it->second.definitions;
      std::vector<Definition> kept;
      for (Definition &d : defs) {
        if (d.kernel != k.id) kept.push_back(std::move(d));
      }
      defs = std::move(kept);
      if (defs.empty()) {
        p.variables.erase(it);
      }
      else {
        replay(it->second);
      }
    }
  }

  /**
   * Checks that every "+=" of a kernel appends values of the variable's
   * type, as the pool would hold it at that point; the definitions of the
   * kernel replaced (its earlier copy when it is reloaded, else -1) do not
   * count.
   */
  bool typesAgree(std::string const &path, std::vector<NaifLayer::Assignment> const &list,
                  int replaced) {
    std::unordered_map<std::string, bool> types;
    for (NaifLayer::Assignment const &a : list) {
      auto known = types.find(a.name);
      bool has = known != types.end();
      bool isText = has ? known->second : false;
      if (!has) {
        // The type is that of the newest definition left by the other
        // kernels (a reload replaces the file's own definitions).
        auto var = pool().variables.find(a.name);
        if (var != pool().variables.end()) {
          std::vector<Definition> const &defs = var->second.definitions;
          for (auto d = defs.rbegin(); d != defs.rend(); ++d) {
            if (d->kernel == replaced) continue;
            isText = d->assignment.isText;
            has = true;
            break;
          }
        }
      }
      if (a.append && has && isText != a.isText) {
        NaifLayer::signalError("SPICE(TYPEMISMATCH)", std::string("Appending ") +
            (a.isText ? "strings" : "numbers") + " to the variable '" + a.name + "', which holds " +
            (isText ? "strings" : "numbers") + ", in line " + std::to_string(a.line) +
            " of the text kernel '" + path + "'.");
        return false;
      }
      types[a.name] = a.isText;
    }
    return true;
  }

  std::vector<LoadedKernel>::iterator findKernel(std::string const &file) {
    std::vector<LoadedKernel> &ks = pool().kernels;
    for (auto it = ks.begin(); it != ks.end(); ++it) {
      if (it->file == file) return it;
    }
    return ks.end();
  }

  void release(LoadedKernel const &k) {
    if (k.reader) {
      k.reader->unload(k.handle);
    }
    else {
      undefine(k);
    }
  }

  //! The first bytes of a file, for recognising its kind.
  std::string fileHead(std::string const &path) {
    std::ifstream in(path, std::ios::binary);
    char buffer[64];
    in.read(buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(in.gcount()));
  }

  //! True when the kind list (blank-separated words, any case) takes the type.
  bool kindMatches(std::string const &kinds, std::string const &type) {
    std::istringstream words(NaifLayer::upperTrimmed(kinds));
    std::string w;
    while (words >> w) {
      if (w == "ALL" || w == type) return true;
    }
    return false;
  }

  bool goodName(char const *routine, ConstSpiceChar *name) {
    std::string n = NaifLayer::text(name);
    if (n.empty() || n.find_first_of(" \t") != std::string::npos || n.size() > 32) {
      NaifLayer::signalError("SPICE(BADVARNAME)", std::string(routine) +
          ": the variable name '" + n.substr(0, 40) +
          "' is empty, holds blanks or is longer than 32 characters.");
      return false;
    }
    return true;
  }

  //! The values of a variable for a read, or null when absent.
  Variable const *lookup(ConstSpiceChar *name) {
    auto it = pool().variables.find(NaifLayer::text(name));
    return it == pool().variables.end() ? nullptr : &it->second;
  }

  /**
   * The current values of a variable: its numbers or its strings, the other
   * kind null; both null when it is absent.
   */
  void valuesOf(ConstSpiceChar *name, std::vector<double> const *&numbers,
                std::vector<std::string> const *&strings) {
    numbers = nullptr;
    strings = nullptr;
    Variable const *var = lookup(name);
    if (!var) return;
    bool isText;
    current(*var, isText, numbers, strings);
    if (isText) numbers = nullptr;
    else strings = nullptr;
  }

  //! The current numbers of a variable, or null when it is absent or holds text.
  std::vector<double> const *numbersOf(ConstSpiceChar *name) {
    std::vector<double> const *numbers;
    std::vector<std::string> const *strings;
    valuesOf(name, numbers, strings);
    return numbers;
  }

  //! The current strings of a variable, or null when it is absent or holds numbers.
  std::vector<std::string> const *stringsOf(ConstSpiceChar *name) {
    std::vector<double> const *numbers;
    std::vector<std::string> const *strings;
    valuesOf(name, numbers, strings);
    return strings;
  }

  /**
   * The values a get routine copies out of size ones: from start (0 when
   * negative), at most room of them. False when start lies past the end.
   */
  bool window(size_t size, SpiceInt start, SpiceInt room, size_t &first, size_t &count) {
    first = start < 0 ? 0 : static_cast<size_t>(start);
    if (first >= size) return false;
    count = std::min(size - first, static_cast<size_t>(room));
    return true;
  }
}

namespace NaifLayer {
  void addKernelReader(KernelReader *reader) {
    Lock lock;
    pool().readers.emplace_back(reader);
  }

  std::vector<int> loadedHandles(std::string const &type) {
    Lock lock;
    std::vector<int> handles;
    for (LoadedKernel const &k : pool().kernels) {
      if (k.type == type) handles.push_back(k.handle);
    }
    return handles;
  }

  unsigned long poolGeneration() {
    Lock lock;
    return pool().generation;
  }

  unsigned long kernelGeneration() {
    Lock lock;
    return pool().kernelGeneration;
  }

  bool poolNumbers(std::string const &name, std::vector<double> &values) {
    Lock lock;
    values.clear();
    std::vector<double> const *numbers = numbersOf(name.c_str());
    if (!numbers) return false;
    values = *numbers;
    return true;
  }

  bool poolStrings(std::string const &name, std::vector<std::string> &values) {
    Lock lock;
    values.clear();
    std::vector<std::string> const *strings = stringsOf(name.c_str());
    if (!strings) return false;
    values = *strings;
    return true;
  }
}

extern "C" {

void furnsh_c(ConstSpiceChar *file) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  std::string path = NaifLayer::text(file);
  if (path.empty()) {
    NaifLayer::signalError("SPICE(EMPTYSTRING)", "furnsh_c: the file name is empty.");
    return;
  }
  // Only regular files: a directory, device or pipe could never end or be read.
  struct stat info;
  std::ifstream probe(path, std::ios::binary);
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !probe) {
    NaifLayer::signalError("SPICE(NOSUCHFILE)", "The kernel '" + path +
                           "' does not exist, is not a regular file or cannot be opened.");
    return;
  }
  probe.close();

  // Loading a loaded kernel again reads it anew, as the newest, and counts
  // one more load of it. The earlier copy stays until the new read has
  // succeeded, so a failing read leaves the pool as it was.
  PoolState &p = pool();
  auto loaded = findKernel(path);
  bool reload = loaded != p.kernels.end();
  LoadedKernel k;
  k.id = p.nextKernel++;
  k.file = path;
  k.handle = 0;
  k.reader = nullptr;
  if (reload) k.loads = loaded->loads + 1;

  std::string head = fileHead(path);
  for (auto const &reader : p.readers) {
    if (reader->recognizes(head)) {
      k.reader = reader.get();
      break;
    }
  }
  std::vector<NaifLayer::Assignment> assignments;
  if (k.reader) {
    if (!k.reader->load(path, k.type, k.source, k.handle)) return;
  }
  else {
    if (head.compare(0, 4, "DAF/") == 0 || head.compare(0, 8, "NAIF/DAF") == 0 ||
        head.compare(0, 4, "DAS/") == 0) {
      NaifLayer::signalError("SPICE(UNKNOWNKERNELTYPE)", "The kernel '" + path +
                             "' is a binary kernel of a kind this layer does not read.");
      return;
    }
    if (!NaifLayer::parseTextKernel(path, assignments)) return;
    if (!typesAgree(path, assignments, reload ? loaded->id : -1)) return;
    k.type = "TEXT";
  }

  p.kernelGeneration++;
  if (reload) {
    LoadedKernel old = std::move(*loaded);
    p.kernels.erase(loaded);
    release(old);
  }
  for (NaifLayer::Assignment &a : assignments) {
    k.names.push_back(a.name);
    define(k.id, std::move(a));
  }
  std::sort(k.names.begin(), k.names.end());
  k.names.erase(std::unique(k.names.begin(), k.names.end()), k.names.end());
  p.kernels.push_back(std::move(k));
}

void unload_c(ConstSpiceChar *file) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  auto it = findKernel(NaifLayer::text(file));
  if (it == pool().kernels.end()) return;
  // Another load of the file is still unmatched: its user keeps it.
  if (--it->loads > 0) return;
  LoadedKernel k = std::move(*it);
  pool().kernels.erase(it);
  pool().kernelGeneration++;
  release(k);
}

void kclear_c(void) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  PoolState &p = pool();
  for (LoadedKernel const &k : p.kernels) {
    if (k.reader) k.reader->unload(k.handle);
  }
  p.kernels.clear();
  p.variables.clear();
  p.generation++;
  p.kernelGeneration++;
}

void ktotal_c(ConstSpiceChar *kind, SpiceInt *count) {
  NaifLayer::Lock lock;
  if (count) *count = 0;
  if (failed_c() || !count) return;
  std::string kinds = NaifLayer::text(kind);
  for (LoadedKernel const &k : pool().kernels) {
    if (kindMatches(kinds, k.type)) (*count)++;
  }
}

void kdata_c(SpiceInt which, ConstSpiceChar *kind, SpiceInt fillen, SpiceInt typlen,
             SpiceInt srclen, SpiceChar *file, SpiceChar *filtyp, SpiceChar *source,
             SpiceInt *handle, SpiceBoolean *found) {
  NaifLayer::Lock lock;
  if (found) *found = SPICEFALSE;
  if (failed_c()) return;
  std::string kinds = NaifLayer::text(kind);
  SpiceInt index = 0;
  for (LoadedKernel const &k : pool().kernels) {
    if (!kindMatches(kinds, k.type)) continue;
    if (index == which) {
      NaifLayer::copyOut(k.file, fillen, file);
      NaifLayer::copyOut(k.type, typlen, filtyp);
      NaifLayer::copyOut(k.source, srclen, source);
      if (handle) *handle = k.handle;
      if (found) *found = SPICETRUE;
      return;
    }
    index++;
  }
}

void kinfo_c(ConstSpiceChar *file, SpiceInt typlen, SpiceInt srclen, SpiceChar *filtyp,
             SpiceChar *source, SpiceInt *handle, SpiceBoolean *found) {
  NaifLayer::Lock lock;
  if (found) *found = SPICEFALSE;
  if (failed_c()) return;
  auto it = findKernel(NaifLayer::text(file));
  if (it == pool().kernels.end()) return;
  NaifLayer::copyOut(it->type, typlen, filtyp);
  NaifLayer::copyOut(it->source, srclen, source);
  if (handle) *handle = it->handle;
  if (found) *found = SPICETRUE;
}

void gdpool_c(ConstSpiceChar *name, SpiceInt start, SpiceInt room, SpiceInt *n,
              SpiceDouble *values, SpiceBoolean *found) {
  NaifLayer::Lock lock;
  if (n) *n = 0;
  if (found) *found = SPICEFALSE;
  if (failed_c()) return;
  if (room < 1) {
    NaifLayer::signalError("SPICE(BADARRAYSIZE)", "gdpool_c: room must be at least 1, not " +
                           std::to_string(room) + ".");
    return;
  }
  std::vector<double> const *nums = numbersOf(name);
  size_t first, count;
  if (!nums || !window(nums->size(), start, room, first, count)) return;
  for (size_t i = 0; i < count; i++) values[i] = (*nums)[first + i];
  if (n) *n = static_cast<SpiceInt>(count);
  if (found) *found = SPICETRUE;
}

void gipool_c(ConstSpiceChar *name, SpiceInt start, SpiceInt room, SpiceInt *n,
              SpiceInt *ivals, SpiceBoolean *found) {
  NaifLayer::Lock lock;
  if (n) *n = 0;
  if (found) *found = SPICEFALSE;
  if (failed_c()) return;
  if (room < 1) {
    NaifLayer::signalError("SPICE(BADARRAYSIZE)", "gipool_c: room must be at least 1, not " +
                           std::to_string(room) + ".");
    return;
  }
  std::vector<double> const *nums = numbersOf(name);
  size_t first, count;
  if (!nums || !window(nums->size(), start, room, first, count)) return;
  for (size_t i = 0; i < count; i++) {
    double v = std::round((*nums)[first + i]);
    if (!(v >= INT_MIN && v <= INT_MAX)) {
      NaifLayer::signalError("SPICE(INTOUTOFRANGE)", "gipool_c: a value of '" +
                             NaifLayer::text(name) + "' does not fit an integer.");
      return;
    }
    ivals[i] = static_cast<SpiceInt>(v);
  }
  if (n) *n = static_cast<SpiceInt>(count);
  if (found) *found = SPICETRUE;
}

void gcpool_c(ConstSpiceChar *name, SpiceInt start, SpiceInt room, SpiceInt lenout,
              SpiceInt *n, void *cvals, SpiceBoolean *found) {
  NaifLayer::Lock lock;
  if (n) *n = 0;
  if (found) *found = SPICEFALSE;
  if (failed_c()) return;
  if (room < 1 || lenout < 1) {
    NaifLayer::signalError("SPICE(BADARRAYSIZE)", "gcpool_c: room and lenout must be at "
                           "least 1.");
    return;
  }
  std::vector<std::string> const *strs = stringsOf(name);
  size_t first, count;
  if (!strs || !window(strs->size(), start, room, first, count)) return;
  char *out = static_cast<char *>(cvals);
  for (size_t i = 0; i < count; i++) {
    NaifLayer::copyOut((*strs)[first + i], lenout, out + i * static_cast<size_t>(lenout));
  }
  if (n) *n = static_cast<SpiceInt>(count);
  if (found) *found = SPICETRUE;
}

void bodvar_c(SpiceInt body, ConstSpiceChar *item, SpiceInt *dim, SpiceDouble *values) {
  NaifLayer::Lock lock;
  if (dim) *dim = 0;
  if (failed_c()) return;
  std::string name = "BODY" + std::to_string(body) + "_" + NaifLayer::text(item);
  std::vector<double> found;
  if (!NaifLayer::poolNumbers(name, found)) {
    NaifLayer::signalError("SPICE(KERNELVARNOTFOUND)", "The variable '" + name +
                           "' is not in the kernel pool as numbers.");
    return;
  }
  for (size_t i = 0; i < found.size(); i++) values[i] = found[i];
  if (dim) *dim = static_cast<SpiceInt>(found.size());
}

void pdpool_c(ConstSpiceChar *name, SpiceInt n, ConstSpiceDouble *dvals) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  if (!goodName("pdpool_c", name)) return;
  if (n < 1) {
    NaifLayer::signalError("SPICE(BADVALUECOUNT)", "pdpool_c: the number of values must be "
                           "at least 1, not " + std::to_string(n) + ".");
    return;
  }
  NaifLayer::Assignment a;
  a.name = NaifLayer::text(name);
  a.numbers.assign(dvals, dvals + n);
  define(0, std::move(a));
}

}
