// Reading PVL text against a plain line-splitting read of the same bytes.
//
// Each benchmark reports "ratio": the time of the PVL read divided by the
// time of the yardstick measured in the same iterations. The label read
// (a 20 MB file read into a whole document: objects, groups, and every
// keyword in memory of its own that stays put while the document changes)
// is set against std::getline splitting the same file into a vector of
// strings; it times the freeing of the document as the yardstick's time
// holds the freeing of its lines, and settles the heap between the two, so
// that neither pays the heap's deferred work for what the other freed. The
// label read also reports "peak_x_label": the growth of the peak resident
// memory while one read runs (in a process of its own), divided by the
// label's size.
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

  /**
   * Settles the heap between the two sides, outside both clocks. The heap
   * leaves the merging of small freed pieces to its next large request, so
   * the hundreds of thousands of lines one side frees would otherwise be
   * merged inside the other side's time. A large block taken and given back
   * has that done here, and each side is timed with its own work only.
   */
  void settleHeap() {
    void *block = std::malloc(1 << 16);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }

  void BM_ReadLabelFile(benchmark::State &state) {
    static TempFile const label("pvlreadbench", makeLabel(20 * 1000 * 1000));
    std::string const &file = label.path();

    // Measured once, before any read, whose freed memory would stay in the heap.
    static double const peakRatio = [&file] {
      struct stat info;
      long long growth = OrvaBench::peakGrowth([&file] {
        Orva::Pvl pvl(file);
        benchmark::DoNotOptimize(pvl.Objects());
      });
      if (growth < 0 || ::stat(file.c_str(), &info) != 0 || info.st_size <= 0) return -1.0;
      return (double) growth / (double) info.st_size;
    }();
    if (peakRatio >= 0) state.counters["peak_x_label"] = peakRatio;

    double pvlTime = 0.0, splitTime = 0.0;
    for (auto _ : state) {
      // Both sides free what they built inside their timed span: the
      // document here, the list of lines inside splitLines().
      settleHeap();
      auto t0 = std::chrono::steady_clock::now();
      {
        Orva::Pvl pvl(file);
        benchmark::DoNotOptimize(pvl.Objects());
      }
      auto t1 = std::chrono::steady_clock::now();
      settleHeap();
      auto t2 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(splitLines(file));
      auto t3 = std::chrono::steady_clock::now();
      pvlTime += seconds(t0, t1);
      splitTime += seconds(t2, t3);
    }
    state.counters["pvl_s"] = benchmark::Counter(pvlTime, benchmark::Counter::kAvgIterations);
    state.counters["split_s"] = benchmark::Counter(splitTime, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = splitTime > 0 ? pvlTime / splitTime : 0.0;
  }
  BENCHMARK(BM_ReadLabelFile)->Unit(benchmark::kMillisecond)->Iterations(3);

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
