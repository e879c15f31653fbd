#ifndef BenchSupport_h
#define BenchSupport_h
// Helpers shared by the benchmarks: the common options, the size of the
// Real test cube (4096 samples, one band), timing (wall and CPU, medians, runs
// of the program in a fresh process), temporary text files, the
// line-splitting yardstick, page-cache eviction, the ratio counters, a Mars map, the
// working directory beside the program and the seconds a Python yardstick prints.
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
#include <QProcess>
#include <QString>
#include <QStringList>

#include "iException.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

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

  /**
   * The seconds that /usr/bin/python3 prints (as its whole output) when it
   * runs the arguments, -c and a script first; negative when it fails or
   * prints something else (a script exits with an error when numpy is
   * missing).
   */
  inline double pythonSeconds(QStringList const &arguments) {
    QProcess python;
    python.start("/usr/bin/python3", arguments);
    if (!python.waitForFinished(-1) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
      return -1.0;
    }
    bool ok = false;
    double seconds = QString::fromLocal8Bit(python.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? seconds : -1.0;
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

  //! The CPU time of the whole process, all its threads, in seconds.
  inline double processCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
  }

  //! What one side of a comparison took: wall and CPU seconds.
  struct Took {
    double wall = -1.0;
    double cpu = -1.0;
  };

  //! Times work in this process: wall clock and the process's CPU time.
  inline Took timed(std::function<void()> const &work) {
    Took took;
    double cpu0 = processCpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    work();
    auto t1 = std::chrono::steady_clock::now();
    took.cpu = processCpuSeconds() - cpu0;
    took.wall = seconds(t0, t1);
    return took;
  }

  //! The median of a list of numbers; -1 when it is empty.
  inline double median(std::vector<double> values) {
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
  }

  //! The wall and CPU times of the runs of one side of a comparison.
  struct Runs {
    std::vector<double> wall;
    std::vector<double> cpu;
    void add(double wallSeconds, double cpuSeconds) {
      wall.push_back(wallSeconds);
      cpu.push_back(cpuSeconds);
    }
    void add(Took const &took) { add(took.wall, took.cpu); }
  };

  /**
   * The medians of the runs of both sides as the counters measured + "_s",
   * measured + "_cpu_s", yardstick + "_s" and yardstick + "_cpu_s", and
   * their ratios: "ratio" of the wall times, "cpu_ratio" of the CPU times.
   */
  inline void medianRatioCounters(benchmark::State &state, std::string const &measured,
                                  Runs const &side, std::string const &yardstick,
                                  Runs const &plain) {
    double wall = median(side.wall), cpu = median(side.cpu);
    double plainWall = median(plain.wall), plainCpu = median(plain.cpu);
    state.counters[measured + "_s"] = wall;
    state.counters[measured + "_cpu_s"] = cpu;
    state.counters[yardstick + "_s"] = plainWall;
    state.counters[yardstick + "_cpu_s"] = plainCpu;
    state.counters["ratio"] = plainWall > 0 ? wall / plainWall : 0.0;
    state.counters["cpu_ratio"] = plainCpu > 0 ? cpu / plainCpu : 0.0;
  }

  /**
   * Runs this program anew (/proc/self/exe) with the given arguments and
   * reads what it prints: one line of numbers, which it returns. A fresh
   * process starts with a new heap, as a user's program does. Empty when
   * the program fails.
   */
  inline std::vector<double> runFresh(std::vector<std::string> const &arguments) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      return {};
    }
    if (child == 0) {
      close(pipeEnds[0]);
      dup2(pipeEnds[1], STDOUT_FILENO);
      close(pipeEnds[1]);
      std::vector<char *> argv;
      static char name[] = "fresh";
      argv.push_back(name);
      for (std::string const &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
      argv.push_back(nullptr);
      execv("/proc/self/exe", argv.data());
      _exit(127);
    }
    close(pipeEnds[1]);
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof(buffer))) > 0) out.append(buffer, (size_t) n);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::vector<double> numbers;
    char const *at = out.c_str();
    char *end = nullptr;
    while (true) {
      double v = std::strtod(at, &end);
      if (end == at) break;
      numbers.push_back(v);
      at = end;
    }
    return numbers;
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

  /*
   * The floors of Real cube I/O: what the rules of the format alone cost.
   * These conversions are written plainly from the rules, without the
   * library, and compiled as the library's conversions are (the vectorizer,
   * and a clone for processors with AVX2 chosen when the program loads), so
   * that a benchmark can show how far its path lies above them.
   */
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ORVA_BENCH_FLOOR_CLONES __attribute__((target_clones("avx2", "default"), noinline, unused))
#pragma GCC push_options
#pragma GCC optimize("no-trapping-math", "tree-vectorize", "vect-cost-model=dynamic")
#else
#define ORVA_BENCH_FLOOR_CLONES __attribute__((unused))
#endif

  /**
   * count stored machine-order Reals into doubles as a read must: every
   * stored value copied into raw, a value not below the smallest valid
   * Real is itself, the five special codes their special pixels, and any
   * other value (below the valid range, a NaN) Lrs.
   */
  ORVA_BENCH_FLOOR_CLONES static void floorDecodeReals(const char *stored, int count, char *raw, double *out) {
    std::memcpy(raw, stored, (size_t) count * sizeof(float));
    int special = 0;
    for (int i = 0; i < count; i++) {
      float v;
      std::memcpy(&v, stored + (size_t) i * sizeof(float), sizeof(float));
      out[i] = v;
      special += !(v >= Orva::VALID_MIN4);
    }
    if (special == 0) return;
    for (int i = 0; i < count; i++) {
      std::uint32_t bits;
      std::memcpy(&bits, stored + (size_t) i * sizeof(float), sizeof(bits));
      float v;
      std::memcpy(&v, &bits, sizeof(v));
      if (v >= Orva::VALID_MIN4) continue;
      switch (bits) {
        case Orva::INULL4: out[i] = Orva::Null; break;
        case Orva::ILOW_INSTR_SAT4: out[i] = Orva::Lis; break;
        case Orva::IHIGH_INSTR_SAT4: out[i] = Orva::His; break;
        case Orva::IHIGH_REPR_SAT4: out[i] = Orva::Hrs; break;
        default: out[i] = Orva::Lrs; break;
      }
    }
  }

  /**
   * count doubles into stored machine-order Reals as a write must (base 0,
   * multiplier 1): a valid value below the smallest valid Real stores the
   * low saturation code, one above the largest float the high one, any
   * other valid value its nearest float; special pixels store their codes,
   * any other special value (NaN, -infinity) the low saturation code.
   */
  ORVA_BENCH_FLOOR_CLONES static void floorEncodeReals(const double *in, int count, char *stored) {
    // First every value as if valid, out-of-range ones becoming infinities;
    // then, only where the stored floats show one, the rule for the rest.
    int special = 0;
    for (int i = 0; i < count; i++) {
      double v = in[i];
      double c = v >= Orva::ValidMinimum ? v : -INFINITY;
      c = c < (double) Orva::VALID_MIN4 ? -INFINITY : c;
      c = c > (double) FLT_MAX ? INFINITY : c;
      float f = (float) c;
      std::memcpy(stored + (size_t) i * sizeof(float), &f, sizeof(f));
      special += !(f >= Orva::VALID_MIN4) | !(f <= FLT_MAX);
    }
    if (special == 0) return;
    for (int i = 0; i < count; i++) {
      double v = in[i];
      float f;
      if (v >= Orva::ValidMinimum) {
        if (v < (double) Orva::VALID_MIN4) f = Orva::LOW_REPR_SAT4;
        else if (v > (double) FLT_MAX) f = Orva::HIGH_REPR_SAT4;
        else continue;
      }
      else if (v == Orva::Null) f = Orva::NULL4;
      else if (v == Orva::Lis) f = Orva::LOW_INSTR_SAT4;
      else if (v == Orva::His) f = Orva::HIGH_INSTR_SAT4;
      else if (v == Orva::Hrs) f = Orva::HIGH_REPR_SAT4;
      else f = Orva::LOW_REPR_SAT4;
      std::memcpy(stored + (size_t) i * sizeof(float), &f, sizeof(f));
    }
  }

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif
#undef ORVA_BENCH_FLOOR_CLONES

  //! Lines of a band-sequential chunk of a cube of the given lines.
  inline int bsqChunkLines(int lines) {
    if (lines < 1024) return lines;
    for (int candidate = 1024; candidate >= 2; candidate /= 2) {
      if (lines % candidate == 0) return candidate;
    }
    return 1;
  }

  //! Tile extent along an axis of a new Real cube (512 pixels at most).
  inline int realTileExtent(int dimension) {
    const int maxSize = 512;
    if (dimension <= maxSize) return dimension;
    for (int size = maxSize; size > 128; size--) {
      if (dimension % size == 0) return size;
    }
    return 128;
  }

  //! Reads count bytes at the file's position into memory; false when fewer come.
  inline bool readFully(int fd, char *out, long long count) {
    while (count > 0) {
      ssize_t r = read(fd, out, (size_t) count);
      if (r <= 0) return false;
      out += r;
      count -= r;
    }
    return true;
  }

  /**
   * Asks the system to read the next chunk of a sequential walk ahead, so
   * that the disk works while the chunk just read is converted: one large
   * read() of a cold file otherwise waits for each piece the kernel reads.
   */
  inline void adviseNextChunk(int fd, long long start, long long count) {
    posix_fadvise(fd, (off_t) start, (off_t) count, POSIX_FADV_WILLNEED);
  }

  //! Writes count bytes at the file's position; false when it fails.
  inline bool writeFully(int fd, const char *in, long long count) {
    while (count > 0) {
      ssize_t w = write(fd, in, (size_t) count);
      if (w <= 0) return false;
      in += w;
      count -= w;
    }
    return true;
  }

  /**
   * The floor counters beside the ratio: floor_ratio, the floor's time over
   * the yardstick's, and ratio_to_floor, the measured time over the floor's.
   */
  inline void setFloorCounters(benchmark::State &state, double plain, double floor,
                               double measured) {
    state.counters["floor_ratio"] = floor / plain;
    state.counters["ratio_to_floor"] = measured / floor;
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

  /**
   * A new folder /tmp/prefix-XXXXXX, removed with all it holds when the
   * object ends (a static one at the program's exit).
   */
  class TempFolder {
    public:
      explicit TempFolder(std::string const &prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        m_path = pattern;
      }
      ~TempFolder() { QDir(QString::fromStdString(m_path)).removeRecursively(); }
      TempFolder(TempFolder const &) = delete;
      TempFolder &operator=(TempFolder const &) = delete;
      std::string const &path() const { return m_path; }
    private:
      std::string m_path;
  };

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
