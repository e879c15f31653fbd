// Reading PVL text against a plain line-splitting read of the same bytes.
//
// Each benchmark reports "ratio": the time of the PVL read divided by the
// time of the yardstick. The label read reads a varied label of 20 MB (many
// small objects and groups, quoted texts over several lines, comments, sets,
// arrays and units; see PvlVariedLabel.h) from a file into a whole document,
// as a user's program does: each read runs in a fresh process of its own,
// timed from before the read to after the document is freed. The yardstick,
// std::getline splitting the same file into a vector of strings, runs the
// same way, freeing its lines. The two alternate, and the medians of the runs
// are compared: "ratio" of the wall times, "cpu_ratio" of the CPU times. The
// label read also reports "peak_x_label": the growth of the peak resident
// memory while a read runs, divided by the label's size.
//
// With --write-outputs=DIR nothing is measured: the documents read from the
// benchmark inputs are written to files in DIR instead, so that the bytes the
// readers and writers produce can be compared from one build to the next.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "PvlVariedLabel.h"

#include "iException.h"
#include "Pvl.h"
#include "PvlKeyword.h"

namespace {

  using OrvaBench::seconds;

  using OrvaBench::TempFile;
  using OrvaBench::splitLines;

  //! A label of about the given size: objects, groups, keywords, comments and arrays.
  std::string makeLabel(size_t targetBytes) {
    std::string text;
    text.reserve(targetBytes + 4096);
    int object = 0;
    while (text.size() < targetBytes) {
      text += "# Object number " + std::to_string(object) + "\n";
      text += "Object = Observation_" + std::to_string(object) + "\n";
      text += "  StartTime = 2004-01-0" + std::to_string(object % 9 + 1) + "T12:00:00.000\n";
      text += "  Description = \"A quoted description with several words in it\"\n";
      for (int g = 0; g < 4; g++) {
        text += "\n  Group = Group_" + std::to_string(g) + "\n";
        for (int k = 0; k < 12; k++) {
          text += "    Keyword_" + std::to_string(k) + " = " + std::to_string(object * 7 + k) +
                  ".125 <km>\n";
        }
        text += "    Coefficients = (";
        for (int v = 0; v < 40; v++) {
          text += std::to_string(v) + ".5" + (v == 39 ? ")\n" : ", ");
          if (v % 8 == 7 && v != 39) text += "\n                    ";
        }
        text += "  End_Group\n";
      }
      text += "End_Object\n\n";
      object++;
    }
    text += "End\n";
    return text;
  }

  //! One keyword with many values, on one line or spread over many lines.
  std::string makeLongKeyword(int values, int perLine) {
    std::string text = "Big = (";
    for (int i = 0; i < values; i++) {
      text += std::to_string(i);
      if (i + 1 < values) {
        text += ",";
        text += (perLine > 0 && i % perLine == perLine - 1) ? "\n  " : " ";
      }
    }
    text += ")\nEnd\n";
    return text;
  }

  //! The runs of each side of the label read.
  const int kFreshRuns = 7;

  void BM_ReadLabelFile(benchmark::State &state) {
    static TempFile const label("pvlreadbench", OrvaBench::variedLabel());
    std::string const &file = label.path();
    struct stat info;
    if (file.empty() || ::stat(file.c_str(), &info) != 0 || info.st_size <= 0) {
      state.SkipWithError("the label file cannot be written");
      return;
    }

    OrvaBench::Runs pvlRuns, splitRuns;
    std::vector<double> peaks;
    for (auto _ : state) {
      for (int run = 0; run < kFreshRuns; run++) {
        std::vector<double> pvl = OrvaBench::runFresh({"--read-child=pvl", file});
        std::vector<double> split = OrvaBench::runFresh({"--read-child=getline", file});
        if (pvl.size() != 3 || split.size() != 3) {
          state.SkipWithError("a fresh read failed");
          return;
        }
        pvlRuns.add(pvl[0], pvl[1]);
        if (pvl[2] >= 0) peaks.push_back(pvl[2]);
        splitRuns.add(split[0], split[1]);
      }
    }
    state.counters["runs"] = (double) pvlRuns.wall.size();
    OrvaBench::medianRatioCounters(state, "pvl", pvlRuns, "split", splitRuns);
    if (!peaks.empty()) {
      state.counters["peak_x_label"] = OrvaBench::median(peaks) / (double) info.st_size;
    }
  }
  BENCHMARK(BM_ReadLabelFile)->Unit(benchmark::kMillisecond)->Iterations(1);

  /**
   * One side of the label read in this fresh process: reads the file into a
   * document ("pvl") or into lines ("getline") and frees it; prints the wall
   * and CPU seconds and the growth of the peak resident memory in bytes.
   */
  int readChild(std::string const &side, std::string const &file) {
    long long before = OrvaBench::procStatusBytes("VmRSS:");
    OrvaBench::Took took;
    if (side == "pvl") {
      took = OrvaBench::timed([&file] {
        Orva::Pvl pvl(file);
        benchmark::DoNotOptimize(pvl.Objects());
      });
    }
    else if (side == "getline") {
      took = OrvaBench::timed([&file] { benchmark::DoNotOptimize(splitLines(file)); });
    }
    else {
      return 2;
    }
    long long peak = OrvaBench::procStatusBytes("VmHWM:");
    long long growth = (before >= 0 && peak >= 0) ? peak - before : -1;
    std::printf("%.9f %.9f %lld\n", took.wall, took.cpu, growth);
    return 0;
  }

  //! Reads a text as a document and writes it to a file.
  void readAndWrite(std::string const &text, std::string const &file) {
    std::istringstream in(text);
    Orva::Pvl pvl;
    in >> pvl;
    pvl.Write(file);
  }

  //! The documents read from the benchmark inputs, written into dir.
  void writeOutputs(std::string const &dir) {
    {
      TempFile const label("pvlreadbench", makeLabel(20 * 1000 * 1000));
      Orva::Pvl pvl(label.path());
      pvl.Write(dir + "/read-label.pvl");
    }
    {
      TempFile const label("pvlreadbench", OrvaBench::variedLabel());
      Orva::Pvl pvl(label.path());
      pvl.Write(dir + "/read-varied-label.pvl");
    }
    readAndWrite(makeLongKeyword(200000, 10), dir + "/read-continued-lines.pvl");
    readAndWrite(makeLongKeyword(200000, 0), dir + "/read-continued-one-line.pvl");
  }

  //! 200,000 values on 20,000 continuation lines against the same values on one line.
  void BM_ReadContinuedKeyword(benchmark::State &state) {
    static std::string const multi = makeLongKeyword(200000, 10);
    static std::string const single = makeLongKeyword(200000, 0);
    double multiTime = 0.0, singleTime = 0.0;
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      {
        std::istringstream in(multi);
        Orva::Pvl pvl;
        in >> pvl;
        benchmark::DoNotOptimize(pvl.FindKeyword("Big").Size());
      }
      auto t1 = std::chrono::steady_clock::now();
      {
        std::istringstream in(single);
        Orva::Pvl pvl;
        in >> pvl;
        benchmark::DoNotOptimize(pvl.FindKeyword("Big").Size());
      }
      auto t2 = std::chrono::steady_clock::now();
      multiTime += seconds(t0, t1);
      singleTime += seconds(t1, t2);
    }
    state.counters["lines_s"] = benchmark::Counter(multiTime, benchmark::Counter::kAvgIterations);
    state.counters["one_line_s"] = benchmark::Counter(singleTime, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = singleTime > 0 ? multiTime / singleTime : 0.0;
  }
  BENCHMARK(BM_ReadContinuedKeyword)->Unit(benchmark::kMillisecond)->Iterations(3);
}

int main(int argc, char **argv) {
  if (argc == 3 && std::string(argv[1]).rfind("--read-child=", 0) == 0) {
    try {
      return readChild(std::string(argv[1]).substr(13), argv[2]);
    }
    catch (Orva::iException &) {
      return Orva::iException::Report(false);
    }
  }

  std::vector<char *> rest;
  std::string outputs;
  for (int i = 0; i < argc; i++) {
    if (i == 0 || !OrvaBench::parseOutputsOption(argv[i], outputs)) rest.push_back(argv[i]);
  }
  if (!outputs.empty()) {
    try {
      writeOutputs(outputs);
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
