// Copying a cube through the processing loops, measured against a plain
// read()/write() copy of the same file on the same disk.
//
// A Real cube (4096 samples, one band, as many lines as the size allows) is
// made once. Each benchmark first copies the cube file with read() and
// write() of 1 MiB blocks (the yardstick), then copies the cube through
// ProcessByLine (line by line) or ProcessByTile (256 x 256 tiles) into a new
// cube with the same layout. Both copies start with the source evicted from
// the page cache and end with the copy synced to the disk and evicted. The
// "ratio" counter is the process copy's time divided by the yardstick's.
//
// The program needs ZEZUZODU naming an installation tree (for example the
// build's testtree) for its preferences; progress printing is turned off
// and new cubes get attached labels.
//
// Options (besides Google Benchmark's own):
//   --size=BYTES   data size of the cube, suffixes K, M, G; default 1G
//   --dir=PATH     where the files go; default a new directory beside the
//                  program (in the build tree), removed afterwards
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QDir>

#include "Buffer.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "iException.h"
#include "iString.h"
#include "LineManager.h"
#include "Preference.h"
#include "ProcessByLine.h"
#include "ProcessByTile.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace {

  using namespace OrvaBench;

  const int tileSize = 256;

  //! The source cube, written once line by line.
  void makeSource(std::string const &file) {
    Orva::Cube cube;
    cube.setDimensions(samples, cubeLines(), 1);
    cube.setPixelType(Orva::Real);
    cube.create(file);
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int s = 0; s < line.size(); s++) line[s] = line.Line() + 0.25 * s;
      cube.write(line);
    }
    cube.close();
    syncAndEvict(file);
  }

  //! The yardstick: read() and write() of the whole file in 1 MiB blocks.
  double plainCopy(std::string const &from, std::string const &to) {
    syncAndEvict(from);
    std::vector<char> block(1 << 20);
    auto start = std::chrono::steady_clock::now();
    int in = open(from.c_str(), O_RDONLY);
    int out = open(to.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ssize_t r;
    while ((r = read(in, block.data(), block.size())) > 0) {
      ssize_t done = 0;
      while (done < r) {
        ssize_t w = write(out, block.data() + done, r - done);
        if (w <= 0) break;
        done += w;
      }
    }
    fsync(out);
    close(out);
    close(in);
    double elapsed = seconds(start);
    syncAndEvict(to);
    std::remove(to.c_str());
    return elapsed;
  }

  void copyBuffer(Orva::Buffer &in, Orva::Buffer &out) {
    for (int i = 0; i < in.size(); i++) out[i] = in[i];
  }

  //! The copy through a process; the output is synced before the clock stops.
  template <class P>
  double processCopy(std::string const &from, std::string const &to) {
    syncAndEvict(from);
    auto start = std::chrono::steady_clock::now();
    {
      P process;
      process.SetInputCube(from, Orva::DidoDidributeInput(), 0);
      process.SetOutputCube(to, Orva::DidoDidributeOutput("+Real+Tile+Attached"), samples,
                            cubeLines(), 1);
      if constexpr (std::is_same<P, Orva::ProcessByTile>::value) {
        process.SetTileSize(tileSize, tileSize);
      }
      process.StartProcess(copyBuffer);
      process.EndProcess();
    }
    syncAndEvict(to);
    double elapsed = seconds(start);
    std::remove(to.c_str());
    return elapsed;
  }

  void setRatioCounters(benchmark::State &state, double plain, double cube) {
    OrvaBench::setRatioCounters(state, plain, cube, "process_MiB_per_s");
  }

  template <class P>
  void BM_Copy(benchmark::State &state) {
    std::string source = path("source.cub");
    makeSource(source);
    double plain = 0.0, cube = 0.0;
    for (auto _ : state) {
      plain += plainCopy(source, path("plain.cub"));
      double elapsed = processCopy<P>(source, path("copy.cub"));
      cube += elapsed;
      state.SetIterationTime(elapsed);
    }
    std::remove(source.c_str());
    setRatioCounters(state, plain, cube);
  }
}

int main(int argc, char **argv) {
  // Our own options first; the rest goes to Google Benchmark.
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv);

  if (!OrvaBench::makeDefaultDir(argv[0], "process-bench")) return 1;

  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    quietPreferences();
    std::printf("cube data size %lld bytes (%d samples x %d lines, Real), files in %s\n",
                dataBytes(), samples, cubeLines(), config().dir.c_str());

    benchmark::RegisterBenchmark("CopyByLine", BM_Copy<Orva::ProcessByLine>)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CopyByTile", BM_Copy<Orva::ProcessByTile>)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    run();
  });
}
