// DAF files of the NAIF toolkit layer: the reader that furnsh_c hands binary
// SPK, CK and PCK files to, the segment search (dafbfs_c, daffna_c, dafcs_c,
// dafgs_c, dafus_c), array reads (dafgda_c) and the comment area (dafec_c).
//
// A DAF file is a sequence of 1024-byte records. Record 1 holds the ID word,
// the summary sizes ND and NI, the first and last summary records, the first
// free address and the byte order ("LTL-IEEE" or "BIG-IEEE"). Records 2 up to
// the first summary record hold the comment area: 1000 characters each,
// lines ended by NUL, the area by EOT. Each summary record holds the next and
// previous summary record and the summary count, then the summaries (ND
// doubles and NI 32-bit integers, two to a double); its name record follows
// it. Addresses count doubles from 1 at the start of the file.
//
// The file is outside input: every record number, count, address and length
// is checked against the file's size before it is read, and a summary chain
// that comes back to a record it has visited is refused.
#include "NaifToolkit.h"
#include "NaifLayer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace {
  const long RecordBytes = 1024;
  const int CommentChars = 1000;
  const int MaxSummaryDoubles = 125;

  bool hostIsLittle() {
    uint16_t one = 1;
    unsigned char b;
    std::memcpy(&b, &one, 1);
    return b == 1;
  }

  struct DafFile {
    std::string path;
    std::string type;
    FILE *file = nullptr;
    long size = 0;
    bool swap = false;
    int nd = 0;
    int ni = 0;
    int forward = 0;
    std::vector<NaifLayer::DafSummary> summaries;
    ~DafFile() {
      if (file) std::fclose(file);
    }
  };

  struct DafState {
    std::map<int, std::unique_ptr<DafFile>> files;
    //! Handles are never given twice, so a handle kept after its unload names no file.
    int nextHandle = 1;
  };

  DafState &daf() {
    static DafState s;
    return s;
  }

  //! One thread's search and comment-reading positions in one file.
  struct Cursor {
    int searchIndex = -1;
    long commentOffset = 0;
  };

  /**
   * The searches and comment reads of one thread: the files are shared, but
   * where a thread stands in one is its own, so that one thread's reading
   * never moves another's.
   */
  struct ThreadCursors {
    int searchHandle = 0;
    std::map<int, Cursor> files;
  };

  ThreadCursors &cursors() {
    static thread_local ThreadCursors c;
    return c;
  }

  //! This thread's cursor in the loaded file under the handle; the cursors of unloaded files go.
  Cursor &cursorOf(int handle) {
    std::map<int, Cursor> &files = cursors().files;
    auto it = files.find(handle);
    if (it != files.end()) return it->second;
    for (auto c = files.begin(); c != files.end();) {
      if (daf().files.count(c->first)) ++c;
      else c = files.erase(c);
    }
    return files[handle];
  }

  DafFile *fileOf(int handle) {
    auto it = daf().files.find(handle);
    return it == daf().files.end() ? nullptr : it->second.get();
  }

  DafFile *needFile(char const *routine, int handle) {
    DafFile *f = fileOf(handle);
    if (!f) {
      NaifLayer::signalError("SPICE(NOSUCHHANDLE)", std::string(routine) + ": no DAF file is "
                             "loaded under the handle " + std::to_string(handle) + ".");
    }
    return f;
  }

  bool readBytes(DafFile &f, long offset, long count, void *out) {
    if (offset < 0 || count < 0 || offset > f.size || count > f.size - offset) {
      NaifLayer::signalError("SPICE(FILEREADFAILED)", "The DAF file '" + f.path +
          "' ends before byte " + std::to_string(offset + count) + " that it refers to.");
      return false;
    }
    if (std::fseek(f.file, offset, SEEK_SET) != 0 ||
        std::fread(out, 1, static_cast<size_t>(count), f.file) != static_cast<size_t>(count)) {
      NaifLayer::signalError("SPICE(FILEREADFAILED)", "The DAF file '" + f.path +
                             "' could not be read at byte " + std::to_string(offset) + ".");
      return false;
    }
    return true;
  }

  double toDouble(DafFile const &f, unsigned char const *p) {
    unsigned char b[8];
    for (int i = 0; i < 8; i++) b[i] = f.swap ? p[7 - i] : p[i];
    double d;
    std::memcpy(&d, b, 8);
    return d;
  }

  int32_t toInt(bool swap, unsigned char const *p) {
    unsigned char b[4];
    for (int i = 0; i < 4; i++) b[i] = swap ? p[3 - i] : p[i];
    int32_t v;
    std::memcpy(&v, b, 4);
    return v;
  }

  bool bad(DafFile const &f, std::string const &what) {
    NaifLayer::signalError("SPICE(BADDAFFILE)", "The DAF file '" + f.path + "' is damaged: " +
                           what + ".");
    return false;
  }

  //! The record count of the file (a partial last record counts).
  long records(DafFile const &f) {
    return (f.size + RecordBytes - 1) / RecordBytes;
  }

  //! Reads the file record and walks the summary chain.
  bool readStructure(DafFile &f) {
    unsigned char rec[RecordBytes];
    if (f.size < 96) {
      NaifLayer::signalError("SPICE(FILEREADFAILED)", "The DAF file '" + f.path +
                             "' is too short to hold its file record.");
      return false;
    }
    long head = f.size < RecordBytes ? f.size : RecordBytes;
    std::memset(rec, 0, sizeof rec);
    if (!readBytes(f, 0, head, rec)) return false;

    std::string format(reinterpret_cast<char *>(rec) + 88, 8);
    bool little;
    if (format == "LTL-IEEE") {
      little = true;
    }
    else if (format == "BIG-IEEE") {
      little = false;
    }
    else {
      return bad(f, "its byte order '" + format + "' is neither LTL-IEEE nor BIG-IEEE");
    }
    f.swap = little != hostIsLittle();
    f.nd = toInt(f.swap, rec + 8);
    f.ni = toInt(f.swap, rec + 12);
    f.forward = toInt(f.swap, rec + 76);
    if (f.nd < 0 || f.ni < 2 || f.nd > MaxSummaryDoubles || f.ni > 2 * MaxSummaryDoubles ||
        f.nd + (f.ni + 1) / 2 > MaxSummaryDoubles) {
      return bad(f, "its summary sizes ND " + std::to_string(f.nd) + " and NI " +
                 std::to_string(f.ni) + " are not valid");
    }
    int ss = f.nd + (f.ni + 1) / 2;
    int perRecord = (MaxSummaryDoubles) / ss;

    std::set<long> visited;
    long next = f.forward;
    if (next < 2) return bad(f, "its first summary record " + std::to_string(next) +
                             " is not valid");
    while (next != 0) {
      if (next < 2 || next > records(f)) {
        NaifLayer::signalError("SPICE(FILEREADFAILED)", "The DAF file '" + f.path +
            "' names the summary record " + std::to_string(next) + " beyond its end.");
        return false;
      }
      if (!visited.insert(next).second) {
        return bad(f, "its summary records form a loop at record " + std::to_string(next));
      }
      if (!readBytes(f, (next - 1) * RecordBytes, RecordBytes, rec)) return false;
      double control[3];
      for (int i = 0; i < 3; i++) control[i] = toDouble(f, rec + 8 * i);
      double count = control[2];
      if (!(count >= 0 && count <= perRecord) || count != static_cast<int>(count)) {
        return bad(f, "the summary record " + std::to_string(next) + " claims " +
                   std::to_string(count) + " summaries");
      }
      if (next + 1 > records(f) && count > 0) {
        NaifLayer::signalError("SPICE(FILEREADFAILED)", "The DAF file '" + f.path +
            "' ends before the name record of the summary record " + std::to_string(next) + ".");
        return false;
      }
      for (int s = 0; s < static_cast<int>(count); s++) {
        unsigned char const *p = rec + 24 + 8 * ss * s;
        NaifLayer::DafSummary sum;
        for (int i = 0; i < f.nd; i++) sum.dc.push_back(toDouble(f, p + 8 * i));
        for (int i = 0; i < f.ni; i++) sum.ic.push_back(toInt(f.swap, p + 8 * f.nd + 4 * i));
        // The last two integers of every summary are the array's first and last address.
        long first = sum.ic[static_cast<size_t>(f.ni - 2)];
        long last = sum.ic[static_cast<size_t>(f.ni - 1)];
        if (first < 1 || last < first) {
          return bad(f, "the array " + std::to_string(f.summaries.size() + 1) +
                     " has the addresses " + std::to_string(first) + " to " +
                     std::to_string(last));
        }
        if (last > f.size / 8) {
          NaifLayer::signalError("SPICE(FILEREADFAILED)", "The DAF file '" + f.path +
              "' ends before the address " + std::to_string(last) + " of its array " +
              std::to_string(f.summaries.size() + 1) + ".");
          return false;
        }
        f.summaries.push_back(std::move(sum));
      }
      double following = control[0];
      if (!(following >= 0 && following <= static_cast<double>(records(f)) + 1) ||
          following != static_cast<long>(following)) {
        NaifLayer::signalError("SPICE(FILEREADFAILED)", "The DAF file '" + f.path +
            "' names the summary record " + std::to_string(following) + " beyond its end.");
        return false;
      }
      next = static_cast<long>(following);
    }
    return true;
  }

  class DafReader : public NaifLayer::KernelReader {
    public:
      bool recognizes(std::string const &head) const override {
        return typeOf(head) != "";
      }

      bool load(std::string const &path, std::string &type, std::string &source,
                int &handle) override {
        std::unique_ptr<DafFile> f(new DafFile);
        f->path = path;
        f->file = std::fopen(path.c_str(), "rb");
        if (!f->file) {
          NaifLayer::signalError("SPICE(NOSUCHFILE)", "The kernel '" + path +
                                 "' does not exist or cannot be opened.");
          return false;
        }
        if (std::fseek(f->file, 0, SEEK_END) != 0 || (f->size = std::ftell(f->file)) < 0) {
          NaifLayer::signalError("SPICE(FILEREADFAILED)", "The size of the DAF file '" +
                                 path + "' cannot be found.");
          return false;
        }
        unsigned char id[8] = {0};
        if (!readBytes(*f, 0, f->size < 8 ? f->size : 8, id)) return false;
        f->type = typeOf(std::string(reinterpret_cast<char *>(id), 8));
        if (!readStructure(*f)) return false;
        type = f->type;
        source = "";
        handle = daf().nextHandle++;
        daf().files[handle] = std::move(f);
        return true;
      }

      void unload(int handle) override {
        daf().files.erase(handle);
      }

    private:
      static std::string typeOf(std::string const &head) {
        std::string word = head.substr(0, 8);
        while (!word.empty() && (word.back() == ' ' || word.back() == '\0')) word.pop_back();
        if (word == "DAF/SPK") return "SPK";
        if (word == "DAF/CK") return "CK";
        if (word == "DAF/PCK") return "PCK";
        return "";
      }
  };

  // Registers the reader with the pool when the library is loaded.
  struct Registration {
    Registration() { NaifLayer::addKernelReader(new DafReader); }
  } registration;
}

namespace NaifLayer {
  std::vector<DafSummary> const *dafSummaries(int handle) {
    Lock lock;
    DafFile *f = fileOf(handle);
    return f ? &f->summaries : nullptr;
  }

  bool dafRead(int handle, int begin, int end, double *data) {
    Lock lock;
    DafFile *f = needFile("dafgda_c", handle);
    if (!f) return false;
    if (begin < 1 || end < begin) {
      signalError("SPICE(DAFNEGADDR)", "dafgda_c: the addresses " + std::to_string(begin) +
                  " to " + std::to_string(end) + " of '" + f->path + "' are not a range.");
      return false;
    }
    long count = static_cast<long>(end) - begin + 1;
    if ((static_cast<long>(end)) * 8 > f->size) {
      signalError("SPICE(DAFBEGGTEND)", "dafgda_c: the address " + std::to_string(end) +
                  " lies beyond the end of '" + f->path + "'.");
      return false;
    }
    std::vector<unsigned char> raw(static_cast<size_t>(count) * 8);
    if (!readBytes(*f, (static_cast<long>(begin) - 1) * 8, count * 8, raw.data())) return false;
    for (long i = 0; i < count; i++) data[i] = toDouble(*f, raw.data() + 8 * i);
    return true;
  }
}

extern "C" {

void dafbfs_c(SpiceInt handle) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  if (!needFile("dafbfs_c", handle)) return;
  cursorOf(handle).searchIndex = -1;
  cursors().searchHandle = handle;
}

void dafcs_c(SpiceInt handle) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  if (!needFile("dafcs_c", handle)) return;
  cursors().searchHandle = handle;
}

void daffna_c(SpiceBoolean *found) {
  NaifLayer::Lock lock;
  if (found) *found = SPICEFALSE;
  if (failed_c()) return;
  int handle = cursors().searchHandle;
  DafFile *f = fileOf(handle);
  if (!f) {
    NaifLayer::signalError("SPICE(DAFNOSEARCH)", "daffna_c: no DAF search has been begun "
                           "(dafbfs_c) in a loaded file.");
    return;
  }
  int count = static_cast<int>(f->summaries.size());
  Cursor &c = cursorOf(handle);
  if (c.searchIndex < count) c.searchIndex++;
  if (found) *found = c.searchIndex < count ? SPICETRUE : SPICEFALSE;
}

void dafgs_c(SpiceDouble sum[]) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  int handle = cursors().searchHandle;
  DafFile *f = fileOf(handle);
  int index = f ? cursorOf(handle).searchIndex : -1;
  if (!f || index < 0 || index >= static_cast<int>(f->summaries.size())) {
    NaifLayer::signalError("SPICE(NOCURRENTARRAY)", "dafgs_c: the DAF search has no current "
                           "array; daffna_c must find one first.");
    return;
  }
  NaifLayer::DafSummary const &s = f->summaries[static_cast<size_t>(index)];
  int ss = f->nd + (f->ni + 1) / 2;
  std::vector<double> packed(static_cast<size_t>(ss), 0.0);
  for (int i = 0; i < f->nd; i++) packed[static_cast<size_t>(i)] = s.dc[static_cast<size_t>(i)];
  unsigned char *ints = reinterpret_cast<unsigned char *>(packed.data() + f->nd);
  for (int i = 0; i < f->ni; i++) {
    int32_t v = s.ic[static_cast<size_t>(i)];
    std::memcpy(ints + 4 * i, &v, 4);
  }
  std::memcpy(sum, packed.data(), packed.size() * sizeof(double));
}

void dafus_c(ConstSpiceDouble sum[], SpiceInt nd, SpiceInt ni, SpiceDouble dc[], SpiceInt ic[]) {
  if (nd < 0) nd = 0;
  if (ni < 0) ni = 0;
  if (nd > MaxSummaryDoubles) nd = MaxSummaryDoubles;
  if (ni > 2 * (MaxSummaryDoubles - nd)) ni = 2 * (MaxSummaryDoubles - nd);
  for (int i = 0; i < nd; i++) dc[i] = sum[i];
  unsigned char const *ints = reinterpret_cast<unsigned char const *>(sum + nd);
  for (int i = 0; i < ni; i++) {
    int32_t v;
    std::memcpy(&v, ints + 4 * i, 4);
    ic[i] = v;
  }
}

void dafgda_c(SpiceInt handle, SpiceInt begin, SpiceInt end, SpiceDouble *data) {
  if (failed_c()) return;
  NaifLayer::dafRead(handle, begin, end, data);
}

void dafec_c(SpiceInt handle, SpiceInt bufsiz, SpiceInt buffln, SpiceInt *n, void *buffer,
             SpiceBoolean *done) {
  NaifLayer::Lock lock;
  if (n) *n = 0;
  if (done) *done = SPICETRUE;
  if (failed_c()) return;
  DafFile *f = needFile("dafec_c", handle);
  if (!f) return;
  if (bufsiz < 1 || buffln < 2) {
    NaifLayer::signalError("SPICE(INVALIDSIZE)", "dafec_c: the buffer must hold at least one "
                           "line of at least two characters.");
    return;
  }
  if (done) *done = SPICEFALSE;
  // The comment area: characters 0 to 999 of records 2 up to the first summary record.
  long areaChars = static_cast<long>(f->forward - 2) * CommentChars;
  char *out = static_cast<char *>(buffer);
  int lines = 0;
  std::string line;
  bool inLine = false;
  bool finished = false;
  Cursor &cursor = cursorOf(handle);
  long pos = cursor.commentOffset;
  char chunk[CommentChars];
  long chunkRecord = -1;
  while (lines < bufsiz) {
    if (pos >= areaChars) {
      if (inLine) {
        NaifLayer::copyOut(line, buffln, out + static_cast<size_t>(lines) * buffln);
        lines++;
      }
      finished = true;
      break;
    }
    long record = 2 + pos / CommentChars;
    if (record != chunkRecord) {
      if (!readBytes(*f, (record - 1) * RecordBytes, CommentChars, chunk)) return;
      chunkRecord = record;
    }
    char c = chunk[pos % CommentChars];
    pos++;
    if (c == '\4') {
      if (inLine) {
        NaifLayer::copyOut(line, buffln, out + static_cast<size_t>(lines) * buffln);
        lines++;
      }
      finished = true;
      break;
    }
    if (c == '\0') {
      NaifLayer::copyOut(line, buffln, out + static_cast<size_t>(lines) * buffln);
      lines++;
      line.clear();
      inLine = false;
      continue;
    }
    inLine = true;
    if (static_cast<long>(line.size()) < buffln - 1) line += c;
  }
  if (!finished) {
    // The buffer is full: finished when only the end of the area follows.
    long record = 2 + pos / CommentChars;
    if (pos >= areaChars) {
      finished = true;
    }
    else if (record == chunkRecord && chunk[pos % CommentChars] == '\4') {
      finished = true;
    }
  }
  if (n) *n = lines;
  if (finished) {
    cursor.commentOffset = 0;
    if (done) *done = SPICETRUE;
  }
  else {
    cursor.commentOffset = pos;
  }
}

}
