// Writing a PVL label of about 20 MB to a file with Pvl::Write against
// writing the same bytes, made beforehand, with plain write() calls the way
// Pvl::Write puts them on disk: into a fresh temporary file beside the target,
// which then takes the target's place. Both sides replace the file they wrote
// in the iteration before, and neither waits for the disk.
//
// Pvl::Write makes the text too: the objects of so large a document are made
// on several threads at once while a thread of its own writes the blocks made
// before. The yardstick is one thread.
//
// The benchmark reports "ratio": the time of Pvl::Write divided by the time
// of the yardstick, both measured in the same iterations.
//
// With --write-outputs=DIR nothing is measured: the benchmark document is
// written to a file in DIR instead, so that the bytes the writers produce can
// be compared from one build to the next.
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace {

  using OrvaBench::seconds;

  /**
   * A document of about the given size when written: objects with comments,
   * groups of keywords with units, long arrays that wrap and quoted text.
   */
  Orva::Pvl makeLabel(size_t targetBytes) {
    Orva::Pvl pvl;
    size_t estimate = 0;
    int number = 0;
    while (estimate < targetBytes) {
      Orva::PvlObject object("Observation_" + Orva::iString(number));
      object.AddComment("# Object number " + Orva::iString(number));
      object.AddKeyword(Orva::PvlKeyword("StartTime", "2004-01-0" +
                                         Orva::iString(number % 9 + 1) + "T12:00:00.000"));
      object.AddKeyword(Orva::PvlKeyword("Description",
                                         "A quoted description with several words in it"));
      for (int g = 0; g < 4; g++) {
        Orva::PvlGroup group("Group_" + Orva::iString(g));
        for (int k = 0; k < 12; k++) {
          group.AddKeyword(Orva::PvlKeyword("Keyword_" + Orva::iString(k),
                                            Orva::iString(number * 7 + k) + ".125", "km"));
        }
        Orva::PvlKeyword coefficients("Coefficients");
        for (int v = 0; v < 40; v++) coefficients.AddValue(Orva::iString(v) + ".5");
        group.AddKeyword(coefficients);
        object.AddGroup(group);
      }
      pvl.AddObject(object);
      estimate += 3150;
      number++;
    }
    return pvl;
  }

  //! A file name in the temporary directory, removed when the program ends.
  class TempName {
    public:
      TempName() {
        char name[] = "/tmp/pvlwritebench-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        m_path = name;
      }
      ~TempName() { std::remove(m_path.c_str()); }
      std::string const &path() const { return m_path; }
    private:
      std::string m_path;
  };

  /**
   * The yardstick: the same bytes written with one write() into a new
   * temporary file beside the target, which is then renamed to the target.
   */
  void writeAtOnce(std::string const &file, std::string const &bytes) {
    std::string temp = file + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return;
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += (size_t) n;
    }
    close(fd);
    if (std::rename(temp.c_str(), file.c_str()) != 0) std::remove(temp.c_str());
  }

  void BM_WriteLabelFile(benchmark::State &state) {
    static Orva::Pvl label = makeLabel(20 * 1000 * 1000);
    static TempName const pvlFile;
    static TempName const rawFile;
    static std::string const bytes = [] {
      std::ostringstream text;
      text << label << "\n";
      return text.str();
    }();

    double pvlTime = 0.0, rawTime = 0.0;
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      label.Write(pvlFile.path());
      auto t1 = std::chrono::steady_clock::now();
      writeAtOnce(rawFile.path(), bytes);
      auto t2 = std::chrono::steady_clock::now();
      pvlTime += seconds(t0, t1);
      rawTime += seconds(t1, t2);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["pvl_s"] = benchmark::Counter(pvlTime, benchmark::Counter::kAvgIterations);
    state.counters["plain_s"] = benchmark::Counter(rawTime, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = rawTime > 0 ? pvlTime / rawTime : 0.0;
  }
  BENCHMARK(BM_WriteLabelFile)->Unit(benchmark::kMillisecond)->Iterations(3);
}

int main(int argc, char **argv) {
  std::vector<char *> rest;
  std::string outputs;
  for (int i = 0; i < argc; i++) {
    if (i == 0 || !OrvaBench::parseOutputsOption(argv[i], outputs)) rest.push_back(argv[i]);
  }
  if (!outputs.empty()) {
    try {
      Orva::Pvl label = makeLabel(20 * 1000 * 1000);
      label.Write(outputs + "/write-label.pvl");
    }
    catch (Orva::iException &) {
      return Orva::iException::Report(false);
    }
    return 0;
  }

  int restCount = (int) rest.size();
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
