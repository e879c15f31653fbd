// Writing a PVL label of about 20 MB to a file with Pvl::Write against
// writing the same bytes, made beforehand, with one fwrite() between fopen()
// and fclose(), as a user's program would. The document is the varied label
// of the read benchmark (see PvlVariedLabel.h), read from its text before
// anything is timed. Both sides replace the file they wrote in the iteration
// before, and neither waits for the disk.
//
// Each side is timed by the wall clock and by the CPU time of the whole
// process, every thread counted. The benchmark reports the medians of the
// iterations and their ratios: "ratio" of the wall times, "cpu_ratio" of the
// CPU times, Pvl::Write's divided by the yardstick's.
//
// With --write-outputs=DIR nothing is measured: the benchmark document of
// earlier versions (objects with comments, groups of keywords with units,
// long arrays that wrap and quoted text) is written to a file in DIR instead,
// so that the bytes the writers produce can be compared from one build to
// the next.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "PvlVariedLabel.h"

#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace {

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

  //! The yardstick: the same bytes written with one fwrite() into the file, replacing it.
  bool writeAtOnce(std::string const &file, std::string const &bytes) {
    FILE *out = std::fopen(file.c_str(), "wb");
    if (!out) return false;
    bool good = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && good;
  }

  void BM_WriteLabelFile(benchmark::State &state) {
    static Orva::Pvl label = [] {
      Orva::Pvl pvl;
      std::istringstream in(OrvaBench::variedLabel());
      in >> pvl;
      return pvl;
    }();
    static TempName const pvlFile;
    static TempName const rawFile;
    static std::string const bytes = [] {
      std::ostringstream text;
      text << label << "\n";
      return text.str();
    }();

    OrvaBench::Runs pvlRuns, rawRuns;
    for (auto _ : state) {
      OrvaBench::Took pvl = OrvaBench::timed([] { label.Write(pvlFile.path()); });
      bool good = true;
      OrvaBench::Took raw = OrvaBench::timed([&good] { good = writeAtOnce(rawFile.path(), bytes); });
      if (!good) {
        state.SkipWithError("the yardstick cannot write its file");
        return;
      }
      pvlRuns.add(pvl);
      rawRuns.add(raw);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    OrvaBench::medianRatioCounters(state, "pvl", pvlRuns, "plain", rawRuns);
  }
  BENCHMARK(BM_WriteLabelFile)->Unit(benchmark::kMillisecond)->Iterations(9);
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
