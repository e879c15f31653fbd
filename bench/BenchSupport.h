#ifndef BenchSupport_h
#define BenchSupport_h
// Helpers shared by the benchmarks: the common options, the size of the
// Real test cube (4096 samples, one band), timing, temporary text files, the
// line-splitting yardstick, page-cache eviction, the ratio counters, a Mars map and the
// working directory beside the program.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QString>

#include "iException.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace OrvaBench {

  //! The options every benchmark takes.
  struct Config {
    long long size = 1LL << 30;
    std::string dir;
    bool ownDir = false;
  };

  inline Config &config() {
    static Config c;
    return c;
  }

  //! Samples of a line of the test cube.
  const int samples = 4096;

  inline double seconds(std::chrono::steady_clock::time_point a,
                        std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  }

  inline double seconds(std::chrono::steady_clock::time_point start) {
    return seconds(start, std::chrono::steady_clock::now());
  }

  //! A file /tmp/prefix-XXXXXX holding the given text, removed with the object.
  class TempFile {
    public:
      TempFile(std::string const &prefix, std::string const &text) {
        std::string name = "/tmp/" + prefix + "-XXXXXX";
        int fd = mkstemp(name.data());
        if (fd < 0) return;
        close(fd);
        m_path = name;
        std::ofstream out(m_path, std::ios::binary);
        out << text;
      }
      ~TempFile() {
        if (!m_path.empty()) std::remove(m_path.c_str());
      }
      TempFile(TempFile const &) = delete;
      TempFile &operator=(TempFile const &) = delete;
      std::string const &path() const { return m_path; }

    private:
      std::string m_path;
  };

  //! The yardstick of the text readers: split the file into lines.
  inline size_t splitLines(std::string const &file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines.size();
  }

  //! A "Vm...:" line of /proc/self/status in bytes, -1 when unreadable.
  inline long long procStatusBytes(char const *field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    size_t n = std::strlen(field);
    while (std::getline(status, line)) {
      if (line.compare(0, n, field) == 0) return std::atoll(line.c_str() + n) * 1024;
    }
    return -1;
  }

  /**
   * The growth of the peak resident memory while work runs, measured in a
   * child process of its own so that what earlier work left in the heap does
   * not hide it. Returns -1 when it cannot be measured.
   */
  inline long long peakGrowth(std::function<void()> const &work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      return -1;
    }
    if (child == 0) {
      close(pipeEnds[0]);
      long long growth = -1;
      {
        // A fresh peak: the kernel starts it at the resident size at the fork.
        std::ofstream("/proc/self/clear_refs") << "5";
        long long before = procStatusBytes("VmRSS:");
        work();
        long long peak = procStatusBytes("VmHWM:");
        if (before >= 0 && peak >= 0) growth = peak - before;
      }
      ssize_t written = write(pipeEnds[1], &growth, sizeof(growth));
      _exit(written == sizeof(growth) ? 0 : 1);
    }
    close(pipeEnds[1]);
    long long growth = -1;
    if (read(pipeEnds[0], &growth, sizeof(growth)) != sizeof(growth)) growth = -1;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return growth;
  }

  //! Takes --write-outputs=DIR; false for any other argument.
  inline bool parseOutputsOption(std::string const &arg, std::string &dir) {
    if (arg.rfind("--write-outputs=", 0) != 0) return false;
    dir = arg.substr(16);
    return true;
  }

  //! A byte count with an optional K, M or G suffix.
  inline long long parseSize(std::string text) {
    long long factor = 1;
    char last = text.empty() ? '\0' : text.back();
    if (last == 'K' || last == 'k') factor = 1LL << 10;
    if (last == 'M' || last == 'm') factor = 1LL << 20;
    if (last == 'G' || last == 'g') factor = 1LL << 30;
    if (factor != 1) text.pop_back();
    return std::stoll(text) * factor;
  }

  //! Lines of the Real test cube holding about --size bytes.
  inline int cubeLines() {
    long long lines = config().size / ((long long) samples * 4);
    return (int) (lines < 1 ? 1 : lines);
  }

  inline long long dataBytes() {
    return (long long) samples * cubeLines() * 4;
  }

  inline std::string path(std::string const &name) {
    return config().dir + "/" + name;
  }

  //! Writes a file's pages to the disk and drops them from the page cache.
  inline void syncAndEvict(int fd) {
    fsync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  }

  inline void syncAndEvict(std::string const &file) {
    int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0) return;
    syncAndEvict(fd);
    close(fd);
  }

  //! Drops a file's pages from the page cache.
  inline void evict(std::string const &file) {
    int fd = open(file.c_str(), O_RDONLY);
    if (fd >= 0) {
      posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      close(fd);
    }
  }

  //! The ratio of the measured time to the yardstick's, and both rates.
  inline void setRatioCounters(benchmark::State &state, double plain, double measured,
                               std::string const &rateName) {
    double mib = (double) dataBytes() / (1 << 20);
    state.counters["ratio"] = measured / plain;
    state.counters["plain_MiB_per_s"] = mib / plain;
    state.counters[rateName] = mib / measured;
    state.counters["MiB"] = mib;
  }

  //! A whole-globe Mapping group of Mars (a sphere) in the given projection, centred at 180 east.
  inline Orva::PvlGroup marsMapping(std::string const &projection = "Equirectangular") {
    Orva::PvlGroup m("Mapping");
    auto add = [&m](std::string const &k, std::string const &v) {
      m.AddKeyword(Orva::PvlKeyword(k, v));
    };
    add("ProjectionName", projection);
    add("TargetName", "Mars");
    add("EquatorialRadius", "3396190.0");
    add("PolarRadius", "3396190.0");
    add("LatitudeType", "Planetocentric");
    add("LongitudeDirection", "PositiveEast");
    add("LongitudeDomain", "360");
    add("CenterLongitude", "180.0");
    add("CenterLatitude", "0.0");
    add("MinimumLatitude", "-90");
    add("MaximumLatitude", "90");
    add("MinimumLongitude", "0");
    add("MaximumLongitude", "360");
    return m;
  }

  //! Quiet progress and attached labels, whatever the installation's preferences say.
  inline void quietPreferences() {
    Orva::Pvl &prefs = Orva::Preference::Preferences();
    prefs.FindGroup("UserInterface").AddKeyword(Orva::PvlKeyword("ProgressBar", "Off"),
                                                 Orva::PvlContainer::Replace);
    prefs.FindGroup("CubeCustomization").AddKeyword(Orva::PvlKeyword("Format", "Attached"),
                                                     Orva::PvlContainer::Replace);
  }

  //! Takes --size= and --dir=; false for any other argument.
  inline bool parseCommonOption(std::string const &arg) {
    if (arg.rfind("--size=", 0) == 0) config().size = parseSize(arg.substr(7));
    else if (arg.rfind("--dir=", 0) == 0) config().dir = arg.substr(6);
    else return false;
    return true;
  }

  //! Without --dir, a new directory prefix-XXXXXX beside the program; false if it fails.
  inline bool makeDefaultDir(std::string const &exe, std::string const &prefix) {
    if (!config().dir.empty()) return true;
    std::string base = exe.find('/') == std::string::npos ? "." :
                       exe.substr(0, exe.rfind('/'));
    std::string pattern = base + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::fprintf(stderr, "cannot create a directory beside %s\n", exe.c_str());
      return false;
    }
    config().dir = pattern;
    config().ownDir = true;
    return true;
  }

  //! Removes the directory made by makeDefaultDir.
  inline void removeDefaultDir() {
    if (config().ownDir) {
      QDir(QString::fromStdString(config().dir)).removeRecursively();
    }
  }
  /**
   * The arguments left for Google Benchmark (the program name first) after
   * the common options and those that own takes (when given) are removed.
   */
  inline std::vector<char *> splitArguments(
      int argc, char **argv, std::function<bool(std::string const &)> const &own = nullptr) {
    std::vector<char *> rest;
    rest.push_back(argv[0]);
    for (int i = 1; i < argc; i++) {
      std::string arg = argv[i];
      if ((own && own(arg)) || parseCommonOption(arg)) continue;
      rest.push_back(argv[i]);
    }
    return rest;
  }

  /**
   * Runs a benchmark session: the session sets up what the benchmarks need
   * and calls run, which hands the arguments Google Benchmark has not taken
   * yet to it and runs the registered benchmarks (an unknown argument gives
   * status 1). A library error is reported as the status. The default
   * directory is removed in every case.
   */
  inline int runSession(std::vector<char *> &rest,
                        std::function<void(std::function<void()> const &)> const &session) {
    int status = 0;
    try {
      session([&] {
        int restCount = (int) rest.size();
        benchmark::Initialize(&restCount, rest.data());
        if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) {
          status = 1;
          return;
        }
        benchmark::RunSpecifiedBenchmarks();
      });
    }
    catch (Orva::iException &) {
      status = Orva::iException::Report(false);
    }
    benchmark::Shutdown();
    removeDefaultDir();
    return status;
  }

}

#endif
