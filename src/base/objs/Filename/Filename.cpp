#include "Filename.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include "iException.h"
#include "Message.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  namespace {

    //! Where the value of a "$" variable came from.
    struct VariableSource {
      bool preference;   //!< true: a DataDirectory keyword; false: the environment
      std::string name;  //!< the keyword's or the environment variable's name
    };

    bool sameSource(VariableSource const &a, VariableSource const &b) {
      if (a.preference != b.preference) return false;
      return a.preference ? PvlKeyword::StringEqual(a.name, b.name) : a.name == b.name;
    }

    /**
     * The first keyword of the DataDirectory preference group whose name matches
     * by the PVL name rule, or null. The keywords are compared one by one rather
     * than through FindKeyword, so that a variable name holding blanks is simply
     * not found instead of being rejected as a keyword name.
     */
    PvlKeyword const *dataDirectoryKeyword(std::string const &name) {
      Preference const &prefs = Preference::Preferences(false);
      if (!prefs.HasGroup("DataDirectory")) return nullptr;
      PvlGroup const &group = prefs.FindGroup("DataDirectory");
      for (int i = 0; i < group.Keywords(); i++) {
        PvlKeyword const &key = group[i];
        if (PvlKeyword::StringEqual(key.Name(), name)) return &key;
      }
      return nullptr;
    }

    //! The value of a "$" variable: the preference first, then the environment.
    bool lookUpVariable(std::string const &name, std::string &value, VariableSource &source) {
      if (name.empty()) return false;
      PvlKeyword const *key = dataDirectoryKeyword(name);
      if (key != nullptr && key->Size() > 0 && !(*key)[0].empty()) {
        value = (*key)[0];
        source = VariableSource{true, key->Name()};
        return true;
      }
      char const *env = std::getenv(name.c_str());
      if (env != nullptr && *env != '\0') {
        value = env;
        source = VariableSource{false, name};
        return true;
      }
      return false;
    }

    /**
     * Replaces the "$" variables of text. A substituted value is expanded in turn
     * before it is inserted; the variables being expanded are kept in active, so
     * that a value leading back to one of them is reported instead of growing
     * without end.
     */
    std::string expandVariables(std::string const &text, std::vector<VariableSource> &active,
                                std::string const &whole) {
      std::string out;
      std::string::size_type pos = 0;
      while (true) {
        std::string::size_type dollar = text.find('$', pos);
        if (dollar == std::string::npos) {
          out.append(text, pos, std::string::npos);
          return out;
        }
        out.append(text, pos, dollar - pos);

        std::string::size_type end = text.find('/', dollar + 1);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(dollar + 1, end - dollar - 1);

        std::string value;
        VariableSource source;
        if (!lookUpVariable(name, value, source)) {
          out += '$';
          pos = dollar + 1;
          continue;
        }
        for (VariableSource const &a : active) {
          if (sameSource(a, source)) {
            throw iException::Message(iException::UserError,
                "Unable to expand [" + whole + "]: the variable [" + name +
                "] refers back to itself", "Filename", __LINE__);
          }
        }
        active.push_back(source);
        out += expandVariables(value, active, whole);
        active.pop_back();
        pos = end;
      }
    }

    //! The directory part of a path: "." when it has none, "/" for the root.
    std::string directoryOf(std::string const &path) {
      std::string::size_type slash = path.rfind('/');
      if (slash == std::string::npos) return ".";
      if (slash == 0) return "/";
      return path.substr(0, slash);
    }

    //! Joins a directory and an entry name.
    std::string joinPath(std::string const &dir, std::string const &name) {
      if (dir == "/") return "/" + name;
      return dir + "/" + name;
    }

    /**
     * The absolute form of a name: relative names are taken against the working
     * directory, and empty and "." components are dropped. ".." components stay,
     * since removing them by text alone would be wrong behind symbolic links.
     */
    std::string absoluteForm(std::string const &name) {
      if (name.empty()) return name;
      std::string full = name;
      if (full[0] != '/') {
        std::vector<char> buffer(4096);
        while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
          if (errno != ERANGE) {
            buffer.clear();
            break;
          }
          buffer.resize(buffer.size() * 2);
        }
        if (!buffer.empty()) full = std::string(buffer.data()) + "/" + full;
      }

      bool absolute = full[0] == '/';
      std::string out;
      std::string::size_type pos = 0;
      while (pos <= full.size()) {
        std::string::size_type slash = full.find('/', pos);
        if (slash == std::string::npos) slash = full.size();
        std::string part = full.substr(pos, slash - pos);
        if (!part.empty() && part != ".") {
          if (!out.empty() || absolute) out += '/';
          out += part;
        }
        pos = slash + 1;
      }
      if (out.empty()) out = absolute ? "/" : ".";
      return out;
    }

    bool caseInsensitiveLess(std::string const &a, std::string const &b) {
      std::string::size_type n = std::min(a.size(), b.size());
      for (std::string::size_type i = 0; i < n; i++) {
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
      }
      if (a.size() != b.size()) return a.size() < b.size();
      return a < b;
    }

    /**
     * The value of a version text of decimal digits, when it fits a 32-bit
     * integer. Longer runs (a stray file with a huge number) do not count as
     * versions rather than failing the search.
     */
    bool versionValue(std::string const &digits, long long &value) {
      std::string::size_type start = digits.find_first_not_of('0');
      if (start == std::string::npos) {
        value = 0;
        return true;
      }
      if (digits.size() - start > 10) return false;
      long long v = 0;
      for (std::string::size_type i = start; i < digits.size(); i++) v = v * 10 + (digits[i] - '0');
      if (v > INT_MAX) return false;
      value = v;
      return true;
    }
  }

  Filename::Filename() {
  }

  Filename::Filename(iString const &name) : p_original(name), p_expanded(Expand(name)) {
  }

  Filename::Filename(iString const &prefix, iString const &extension) {
    Temporary(prefix, extension);
  }

  Filename &Filename::operator=(iString const &name) {
    iString expanded = Expand(name);
    p_original = name;
    p_expanded = expanded;
    return *this;
  }

  Filename &Filename::operator=(char const *name) {
    return operator=(iString(name));
  }

  iString Filename::Expanded() const {
    return absoluteForm(p_expanded);
  }

  iString Filename::Path() const {
    std::string full = Expanded();
    if (full.empty()) return full;
    return directoryOf(full);
  }

  iString Filename::Name() const {
    std::string full = Expanded();
    std::string::size_type slash = full.rfind('/');
    if (slash == std::string::npos) return full;
    return full.substr(slash + 1);
  }

  iString Filename::Extension() const {
    std::string name = Name();
    std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos) return "";
    return name.substr(dot + 1);
  }

  iString Filename::Basename() const {
    std::string name = Name();
    if (!Extension().empty()) return name.substr(0, name.rfind('.'));
    return name.substr(0, name.find('.'));
  }

  iString Filename::OriginalPath() const {
    return directoryOf(p_original);
  }

  bool Filename::Exists() const {
    std::string full = Expanded();
    if (full.empty()) return false;
    struct stat info;
    return ::stat(full.c_str(), &info) == 0;
  }

  void Filename::AddExtension(iString const &extension) {
    if (extension.empty() || extension == Extension()) return;
    p_expanded = Expanded() + "." + extension;
  }

  void Filename::RemoveExtension() {
    p_expanded = joinPath(Path(), Basename());
  }

  void Filename::CheckVersion() const {
    checkVersion();
  }

  Filename::VersionPattern Filename::checkVersion() const {
    std::string full = Expanded();
    std::string::size_type first = full.find('?');
    if (first == std::string::npos) {
      throw iException::Message(iException::ProgrammerError,
          "Filename [" + full + "] does not contain a version sequence", "Filename", __LINE__);
    }
    std::string::size_type last = full.rfind('?');
    if (full.find_first_not_of('?', first) < last) {
      throw iException::Message(iException::ProgrammerError,
          "Only one version sequence is allowed per filename [" + full + "]", "Filename", __LINE__);
    }

    // Versions are searched among the entries of one directory, so a sequence
    // that stands only in the directory part is no version sequence of the file.
    std::string name = Name();
    std::string::size_type nameFirst = name.find('?');
    if (nameFirst == std::string::npos) {
      throw iException::Message(iException::ProgrammerError,
          "Filename [" + full + "] does not contain a version sequence", "Filename", __LINE__);
    }
    std::string::size_type nameLast = name.rfind('?');

    VersionPattern pattern;
    pattern.prefix = name.substr(0, nameFirst);
    pattern.suffix = name.substr(nameLast + 1);
    pattern.width = static_cast<int>(nameLast - nameFirst + 1);
    return pattern;
  }

  bool Filename::scanVersions(VersionPattern const &pattern, long long initial,
                              long long &best, iString &bestText) const {
    std::string dir = Path();
    struct stat info;
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      AddUnsetVariableError();
      throw iException::Message(iException::IoError,
          "The path [" + dir + "] does not exist", "Filename", __LINE__);
    }

    std::vector<std::string> entries;
    if (DIR *d = ::opendir(dir.c_str())) {
      while (struct dirent *e = ::readdir(d)) {
        if (e->d_name[0] != '.') entries.push_back(e->d_name);
      }
      ::closedir(d);
    }
    else {
      throw iException::Message(iException::IoError,
          "The path [" + dir + "] does not exist", "Filename", __LINE__);
    }
    std::sort(entries.begin(), entries.end(), caseInsensitiveLess);

    std::string const &prefix = pattern.prefix;
    std::string const &suffix = pattern.suffix;
    best = initial;
    bool found = false;
    for (std::string const &entry : entries) {
      if (entry.size() <= prefix.size() + suffix.size()) continue;
      if (entry.compare(0, prefix.size(), prefix) != 0) continue;
      if (entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
      std::string text = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
      if (text.find_first_not_of("0123456789") != std::string::npos) continue;
      long long value;
      if (!versionValue(text, value)) continue;
      if (value > best) {
        best = value;
        bestText = text;
        found = true;
      }
    }
    return found;
  }

  void Filename::HighestVersion() {
    VersionPattern pattern = checkVersion();
    long long best;
    iString text;
    if (!scanVersions(pattern, -1, best, text)) {
      throw iException::Message(iException::ProgrammerError,
          "No versions available for file [" + Expanded() + "]", "Filename", __LINE__);
    }
    p_expanded = joinPath(Path(), pattern.prefix + text + pattern.suffix);
  }

  void Filename::NewVersion() {
    VersionPattern pattern = checkVersion();
    long long best;
    iString text;
    scanVersions(pattern, 0, best, text);
    std::string number = std::to_string(best + 1);
    if (static_cast<int>(number.size()) < pattern.width) {
      number.insert(0, pattern.width - number.size(), '0');
    }
    p_expanded = joinPath(Path(), pattern.prefix + number + pattern.suffix);
  }

  void Filename::Temporary(iString const &prefix, iString const &extension) {
    if (prefix.empty()) {
      throw iException::Message(iException::ProgrammerError,
          "Unable to create a temporary file: the prefix is empty", "Filename", __LINE__);
    }

    std::string dir;
    if (prefix[0] != '/') {
      PvlKeyword const *key = dataDirectoryKeyword("Temporary");
      if (key != nullptr && key->Size() > 0) dir = (*key)[0];
    }
    if (!dir.empty()) dir += "/";

    // Each candidate is created exclusively, so that two processes can never be
    // handed the same name and no existing file or link is followed.
    for (int n = 100000; n <= 999999; n++) {
      std::string candidate = dir + prefix + std::to_string(n) + "." + extension;
      int fd;
      do {
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      } while (fd < 0 && errno == EINTR);
      if (fd >= 0) {
        ::close(fd);
        p_original = candidate;
        p_expanded = candidate;
        return;
      }
      if (errno != EEXIST) {
        throw iException::Message(iException::IoError, Message::FileCreate(candidate),
                                  "Filename", __LINE__);
      }
    }
    throw iException::Message(iException::IoError,
        "No temporary files available for [" + prefix + extension + "]", "Filename", __LINE__);
  }

  void Filename::MakeDirectory() {
    std::string full = Expanded();
    if (full.empty() || ::mkdir(full.c_str(), 0777) != 0) {
      throw iException::Message(iException::ProgrammerError,
          "Unable to create directory [" + full + "]", "Filename", __LINE__);
    }
  }

  /**
   * When the expanded name still holds a "$" variable (one that neither the
   * preferences nor the environment define), adds an error that names it, so
   * that the error of the file operation that follows says why the file is
   * missing. Adds nothing otherwise.
   */
  void Filename::AddUnsetVariableError() const {
    std::string const &expanded = p_expanded;
    std::string::size_type dollar = 0;
    while ((dollar = expanded.find('$', dollar)) != std::string::npos) {
      std::string::size_type end = expanded.find('/', dollar + 1);
      if (end == std::string::npos) end = expanded.size();
      std::string name = expanded.substr(dollar + 1, end - dollar - 1);
      std::string value;
      VariableSource source;
      if (!name.empty() && !lookUpVariable(name, value, source)) {
        iException::Message(iException::UserError,
            "[" + std::string(p_original) + "] needs the variable [" + name +
            "], which neither the environment nor the DataDirectory preferences set",
            "Filename", __LINE__);
        return;
      }
      dollar++;
    }
  }

  /**
   * A path as a Qt string: the bytes decoded as Qt encodes file names, so
   * that QFile, QDir, QFileInfo and the rest name the very bytes given (a
   * Latin-1 reading, like that of iString::ToQt, would be encoded back as
   * UTF-8 and name another file).
   */
  QString Filename::ToQt(std::string const &path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<int>(path.size())));
  }

  //! The bytes of a path that Qt gives, encoded as Qt encodes file names.
  std::string Filename::ToStd(QString const &path) {
    QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
  }

  //! Paths as Qt strings, by ToQt, in order.
  QStringList Filename::ToQt(std::vector<std::string> const &paths) {
    QStringList list;
    for (std::string const &path : paths) list.append(ToQt(path));
    return list;
  }

  /**
   * True when Qt names the path by its own bytes: false for bytes that the
   * file-name encoding cannot carry (such as a name that is not UTF-8 under
   * a UTF-8 locale), which Qt would turn into another name.
   */
  bool Filename::QtCanName(std::string const &path) {
    return ToStd(ToQt(path)) == path;
  }

  iString Filename::Expand(iString const &text) const {
    std::string copy = text;
    std::string::size_type plus = copy.find('+');
    if (plus != std::string::npos) copy.erase(plus);
    std::vector<VariableSource> active;
    return expandVariables(copy, active, text);
  }

  namespace {
    //! A 64-bit FNV-1a hash of the bytes, as 16 hexadecimal digits.
    std::string hashText(std::string const &bytes) {
      unsigned long long hash = 1469598103934665603ULL;
      for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ULL;
      }
      static const char digits[] = "0123456789abcdef";
      std::string text(16, '0');
      for (int i = 15; i >= 0; i--, hash >>= 4) text[i] = digits[hash & 15];
      return text;
    }

    //! The file name names through links, made absolute; empty when it names none.
    std::string resolvedPath(std::string const &name) {
      char *resolved = ::realpath(name.c_str(), nullptr);
      if (!resolved) return std::string();
      std::string real = resolved;
      std::free(resolved);
      return real;
    }

    //! Writes all the bytes at the descriptor's position; false when any failed.
    bool writeAll(int fd, char const *data, size_t size) {
      while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= (size_t) n;
      }
      return true;
    }

    /**
     * True when a regular file open on fd can take size bytes without
     * running out of room: the blocks it lacks are reserved where the file
     * system can, and counted against its free space where it cannot; the
     * process's file-size limit counts too. The file's size and bytes stay.
     */
    bool roomFor(int fd, long long oldSize, long long size) {
      rlimit limit;
      if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
          (unsigned long long) size > (unsigned long long) limit.rlim_cur) {
        return false;
      }
      if (size == 0) return true;
      if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, (off_t) size) == 0) return true;
      if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
      struct statvfs disk;
      if (::fstatvfs(fd, &disk) != 0) return true;
      long long needed = size - oldSize;
      return needed <= 0 ||
             (unsigned long long) needed <= (unsigned long long) disk.f_bavail * disk.f_frsize;
    }
  }

  /**
   * Creates a new, empty file beside the given one, under a name no other
   * file has, with the given permissions (less the process's umask). Returns
   * its descriptor and name, or -1 when none can be made there. Writers that
   * replace a file whole write this one and rename it onto the target, so a
   * failed write leaves the old file as it was. The name is "." + the
   * target's name + ".PID.N.tmp"; where that is longer than the folder
   * allows, the target's name is cut and a hash of it keeps it apart.
   */
  int CreateFileBeside(std::string const &target, unsigned mode, std::string &name) {
    static std::atomic<unsigned> s_counter(0);
    const size_t slash = target.rfind('/');
    const std::string directory = (slash == std::string::npos) ? "" : target.substr(0, slash + 1);
    const std::string base = (slash == std::string::npos) ? target : target.substr(slash + 1);
    long longest = ::pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
    if (longest <= 0) longest = NAME_MAX;
    for (int attempt = 0; attempt < 100; attempt++) {
      const std::string tail = "." + std::to_string(::getpid()) + "." +
                               std::to_string(s_counter.fetch_add(1)) + ".tmp";
      std::string entry = "." + base + tail;
      if ((long) entry.size() > longest) {
        const std::string hash = "." + hashText(base);
        long keep = longest - 1 - (long) hash.size() - (long) tail.size();
        if (keep < 0) keep = 0;
        entry = "." + base.substr(0, (size_t) keep) + hash + tail;
      }
      name = directory + entry;
      int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (mode_t) mode);
      if (fd >= 0) return fd;
      if (errno != EEXIST) break;
    }
    name.clear();
    return -1;
  }

  //! Whether two names lead to one existing file (links and other spellings included).
  bool SameFile(std::string const &a, std::string const &b) {
    struct stat first, second;
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }

  /**
   * True when a new file renamed over the named one leaves everything as a
   * write into it would: the name is free, or
   * it is a regular file this process may write, with no other name (a hard
   * link would keep the old bytes), whose owner and group the new file can
   * take (another user's file, as in a shared or sticky folder, stays that
   * user's) and with no extended attributes or access lists, which a new
   * file would not have. Otherwise (a link too: resolve the name first)
   * the file is to be written in place.
   */
  bool ReplaceableBeside(std::string const &real) {
    struct stat info;
    if (::lstat(real.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1) return false;
    if (::access(real.c_str(), W_OK) != 0) return false;
    if (::geteuid() != 0) {
      if (info.st_uid != ::geteuid()) return false;
      bool member = info.st_gid == ::getegid();
      int count = member ? 0 : ::getgroups(0, nullptr);
      std::vector<gid_t> groups(count > 0 ? (size_t) count : 0);
      if (count > 0) count = ::getgroups(count, groups.data());
      for (int i = 0; !member && i < count; i++) member = groups[i] == info.st_gid;
      if (!member) return false;
    }
    ssize_t names = ::listxattr(real.c_str(), nullptr, 0);
    return names == 0 || (names < 0 && (errno == ENOTSUP || errno == ENOSYS));
  }

  /**
   * Begins a replacement of a file whole: real is the file target names
   * (through links; target itself when it names none), and the result is the
   * descriptor of a new, empty file beside real with its permissions and,
   * where the process may set it, its owner (temp: its name), to be written
   * and renamed over real. Where the new file would not stand for the old
   * one (see ReplaceableBeside) or none can be made there, the result is -1,
   * temp empty, and real is to be written in place (its opening refuses a
   * read-only one).
   */
  int CreateReplacementBeside(std::string const &target, std::string &real, std::string &temp) {
    real = resolvedPath(target);
    if (real.empty()) real = target;
    temp.clear();
    if (!ReplaceableBeside(real)) return -1;
    struct stat info;
    const bool exists = ::stat(real.c_str(), &info) == 0;
    const mode_t mode = exists ? (info.st_mode & 07777) : 0666;
    int fd = CreateFileBeside(real, mode, temp);
    if (fd >= 0 && exists) {
      // Best effort: ReplaceableBeside has checked that this process may.
      if (::fchown(fd, info.st_uid, info.st_gid) != 0) {}
      if (::fchmod(fd, mode) != 0) {}
    }
    return fd;
  }

  /**
   * Replaces a file whole, or leaves it as it was. The new contents go to a
   * file beside the target (writeNew writes them to its descriptor; replacing
   * tells whether a file is being replaced), which takes the old file's
   * permissions and, where the process may set it, its owner, and is then
   * renamed over it. A link is followed: the file it names is replaced.
   * Where no file can be made beside the target (a folder the user may not
   * add to, a name too long), where the new file would not be the old one's
   * like (see ReplaceableBeside: hard links, another user's file, extended
   * attributes), or where the rename is refused, the target is written in
   * place, as a direct write would: the whole
   * contents are made first (wholeContents), and the old bytes are touched
   * only once the disk has room for them all. Files that are not regular
   * (a device, a pipe) are written directly.
   */
  FileReplacement ReplaceFileWhole(std::string const &target,
                                   std::function<bool(int fd, bool replacing)> const &writeNew,
                                   std::function<std::string()> const &wholeContents) {
    if (target.empty()) return FileReplacement::NotOpened;
    std::string real = target;
    struct stat info;
    bool exists = (::lstat(target.c_str(), &info) == 0);
    bool replace = true;
    if (exists && S_ISLNK(info.st_mode)) {
      real = resolvedPath(target);
      if (!real.empty()) {
        exists = (::stat(real.c_str(), &info) == 0);
      }
      else {
        real = target;
        replace = false;
      }
    }
    const bool regular = !exists || S_ISREG(info.st_mode);
    if (exists && S_ISDIR(info.st_mode)) return FileReplacement::NotOpened;
    if (!regular) replace = false;
    // A read-only file is refused before a rename could replace it; what is
    // written directly (a link to no file yet, a device) its opening checks.
    if (exists && replace && ::access(real.c_str(), W_OK) != 0) return FileReplacement::NotOpened;

    if (replace) {
      std::string temp, resolved;
      int fd = CreateReplacementBeside(real, resolved, temp);
      if (fd >= 0) {
        bool written = false;
        try {
          written = writeNew(fd, exists);
        }
        catch (...) {
          ::close(fd);
          ::unlink(temp.c_str());
          throw;
        }
        if (::close(fd) != 0) written = false;
        if (!written) {
          ::unlink(temp.c_str());
          return FileReplacement::NotWritten;
        }
        if (::rename(temp.c_str(), real.c_str()) == 0) return FileReplacement::Written;
        // The folder refuses the rename (such as a file mounted over):
        // the target is written in place, as a direct write would.
        ::unlink(temp.c_str());
      }
    }

    // In place: the whole contents first, so that a failure to make them
    // leaves the file untouched.
    const std::string contents = wholeContents();
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (regular ? 0 : O_TRUNC),
                    0666);
    if (fd < 0) return FileReplacement::NotOpened;
    bool written;
    if (regular) {
      written = roomFor(fd, exists ? (long long) info.st_size : 0, (long long) contents.size());
      if (!written) {
        ::close(fd);
        if (!exists) ::unlink(target.c_str());
        return FileReplacement::NotWritten;
      }
      written = ::lseek(fd, 0, SEEK_SET) == 0 &&
                writeAll(fd, contents.data(), contents.size()) &&
                ::ftruncate(fd, (off_t) contents.size()) == 0;
    }
    else {
      written = writeAll(fd, contents.data(), contents.size());
    }
    if (::close(fd) != 0) written = false;
    return written ? FileReplacement::Written : FileReplacement::NotWritten;
  }

  //! Replaces a file whole with the given bytes, as the form above does.
  FileReplacement ReplaceFileWhole(std::string const &target, std::string const &contents) {
    return ReplaceFileWhole(target, [&contents](int fd, bool) {
      return writeAll(fd, contents.data(), contents.size());
    }, [&contents]() { return contents; });
  }

  namespace {
    //! OpenToReplace for either kind of file stream, opened with mode.
    template <class Stream>
    std::string openToReplace(Stream &stream, std::string const &target,
                              std::ios::openmode mode) {
      std::string real, temp;
      int fd = CreateReplacementBeside(target, real, temp);
      if (fd >= 0) {
        ::close(fd);
        stream.open(temp.c_str(), mode);
        if (stream.is_open()) return temp;
        ::unlink(temp.c_str());
      }
      stream.clear();
      stream.open(target.c_str(), mode);
      return target;
    }

    //! FinishReplacing for either kind of file stream.
    template <class Stream>
    bool finishReplacing(Stream &stream, std::string const &opened, std::string const &target) {
      bool written = stream.is_open() && bool(stream.flush());
      if (stream.is_open()) stream.close();
      if (stream.fail()) written = false;
      if (!written) {
        if (opened != target) ::unlink(opened.c_str());
        return false;
      }
      return MoveIntoPlace(opened, target);
    }

    //! AbandonReplacing for either kind of file stream.
    template <class Stream>
    void abandonReplacing(Stream &stream, std::string const &opened, std::string const &target) {
      if (stream.is_open()) stream.close();
      if (!opened.empty() && opened != target) ::unlink(opened.c_str());
    }
  }

  /**
   * Opens a stream to write a file that replaces target whole: on a new file
   * beside it (with the old file's permissions; through a link, beside the
   * file it names), renamed over it by FinishReplacing once written, so a
   * write stopped midway leaves the old file as it was. Where no file can be
   * made there (a folder the user may not add to), or a new file would not
   * stand for the old one (see ReplaceableBeside), the stream is opened on
   * target itself, emptied. Returns the name
   * opened; the stream is not open when neither could be opened.
   */
  std::string OpenToReplace(std::ofstream &stream, std::string const &target) {
    return openToReplace(stream, target, std::ios::out | std::ios::trunc);
  }

  //! As above, on a stream that also reads back what it wrote.
  std::string OpenToReplace(std::fstream &stream, std::string const &target) {
    return openToReplace(stream, target, std::ios::in | std::ios::out | std::ios::trunc);
  }


  /**
   * Closes a stream OpenToReplace opened and, when it wrote a file beside
   * target, renames that over target; a failed write or rename removes it and
   * leaves target as it was. True when target holds what was written.
   */
  bool FinishReplacing(std::ofstream &stream, std::string const &opened,
                       std::string const &target) {
    return finishReplacing(stream, opened, target);
  }

  bool FinishReplacing(std::fstream &stream, std::string const &opened,
                       std::string const &target) {
    return finishReplacing(stream, opened, target);
  }

  /**
   * Gives up a replacement OpenToReplace began: the stream is closed and the
   * file written beside target removed, so target stays as it was (a stream
   * opened on target itself has emptied it already).
   */
  void AbandonReplacing(std::ofstream &stream, std::string const &opened,
                        std::string const &target) {
    abandonReplacing(stream, opened, target);
  }

  void AbandonReplacing(std::fstream &stream, std::string const &opened,
                        std::string const &target) {
    abandonReplacing(stream, opened, target);
  }


  /**
   * Renames the file OpenToReplace opened over target (through a link, over
   * the file it names); a stream still open on it writes on into target.
   * Nothing to do when it opened target itself. A failed rename removes the
   * new file and leaves target as it was.
   */
  bool MoveIntoPlace(std::string const &opened, std::string const &target) {
    if (opened == target) return true;
    if (opened.empty() || target.empty()) return false;
    std::string real = resolvedPath(target);
    if (real.empty()) real = target;
    if (::rename(opened.c_str(), real.c_str()) != 0) {
      ::unlink(opened.c_str());
      return false;
    }
    return true;
  }


  /**
   * Refuses a name that holds a "+" where the file written takes no
   * attributes: expanding it would drop everything from the "+" and write
   * a file of another name. A USER ERROR naming the name.
   */
  void RefuseAttributes(std::string const &name) {
    if (name.find('+') == std::string::npos) return;
    throw iException::Message(iException::UserError,
        "The file name [" + name + "] holds a \"+\", but this file takes no attributes; "
        "no file of another name is written", "Filename", __LINE__);
  }
}
