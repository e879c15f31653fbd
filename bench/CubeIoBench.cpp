// Chunked cube I/O measured against plain sequential write() and read() of
// the same number of bytes on the same disk.
//
// A Real cube (4096 samples, one band, as many lines as the size allows) is
// written and then read line by line through the band-sequential and the
// tiled layouts. Each benchmark runs the yardstick (write() or read() of
// 1 MiB blocks), then the cube, then the yardstick again, and compares the
// cube with the mean of the two yardstick runs, so that neither side gains
// from running first or last (on a virtual machine memory freed by one run
// can be cheaper for the next). Writes end with the file's pages synced and
// evicted, and the Cold reads start with them evicted, so they come from
// the disk; the Warm reads find the file in the page cache, which shows the
// cost of the conversions alone. The "ratio" counter is the cube's time
// divided by the yardstick's.
//
// The reads also run a floor, before and after the cube: the least the
// format's rules ask of a line read, written plainly here without the
// library. It reads the cube's chunks (1024 lines of 4096 Reals in the
// band-sequential layout, 512 x 512 tiles in the tiled one), each with one
// read() into one reused block (asking the system to read the next one
// ahead, as the library does), and converts every chunk line into doubles
// with the special pixel mapping, copying the stored values beside them as
// a read into a Real buffer does. "floor_ratio" is the floor's time over
// the yardstick's (what the rules cost on this machine) and
// "ratio_to_floor" the cube's time over the floor's (what the library adds).
//
// The spectral walk reads spectra (1 x 1 x 256 buffers) of a 256-band cube
// of the same size and reports the growth of the peak resident memory it
// caused, each walk measured in a child process of its own.
//
// Options (besides Google Benchmark's own):
//   --size=BYTES          data size of the cubes, suffixes K, M, G; default 1G
//   --dir=PATH            where the files go; default a new directory beside
//                         the program (in the build tree), removed afterwards
//   --spectral_lines=N    lines of spectra the walk reads; default 8
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QList>

#include "Buffer.h"
#include "CubeBsqHandler.h"
#include "CubeIoHandler.h"
#include "CubeTileHandler.h"
#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace {

  using namespace OrvaBench;

  //! Lines of spectra the spectral walk reads (--spectral_lines).
  int spectralLines = 8;

  const long long labelSpace = 65536;
  const int spectralBands = 256;

  enum Layout { Bsq = 0, Tile = 1 };

  Orva::Pvl label(int s, int l, int b) {
    using namespace Orva;
    PvlObject core("Core");
    core.AddKeyword(PvlKeyword("StartByte", iString(labelSpace + 1)));
    PvlGroup dimensions("Dimensions");
    dimensions.AddKeyword(PvlKeyword("Samples", iString(s)));
    dimensions.AddKeyword(PvlKeyword("Lines", iString(l)));
    dimensions.AddKeyword(PvlKeyword("Bands", iString(b)));
    core.AddGroup(dimensions);
    PvlGroup pixels("Pixels");
    pixels.AddKeyword(PvlKeyword("Type", "Real"));
    pixels.AddKeyword(PvlKeyword("ByteOrder", "Lsb"));
    pixels.AddKeyword(PvlKeyword("Base", "0.0"));
    pixels.AddKeyword(PvlKeyword("Multiplier", "1.0"));
    core.AddGroup(pixels);
    PvlObject cube("OrvaCube");
    cube.AddObject(core);
    Pvl result;
    result.AddObject(cube);
    return result;
  }

  Orva::CubeIoHandler *makeHandler(Layout layout, QFile *file, Orva::Pvl const &lbl,
                                   bool onDisk) {
    if (layout == Bsq) return new Orva::CubeBsqHandler(file, nullptr, lbl, onDisk);
    return new Orva::CubeTileHandler(file, nullptr, lbl, onDisk);
  }

  //! The yardstick: write() of labelSpace + data bytes in 1 MiB blocks.
  double plainWrite(std::string const &file, long long bytes) {
    std::vector<char> block(1 << 20, 'x');
    auto start = std::chrono::steady_clock::now();
    int fd = open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    long long left = bytes;
    while (left > 0) {
      size_t n = (size_t) std::min<long long>(left, (long long) block.size());
      ssize_t w = write(fd, block.data(), n);
      if (w <= 0) break;
      left -= w;
    }
    syncAndEvict(fd);
    close(fd);
    return seconds(start);
  }

  enum CacheState { Cold = 0, Warm = 1 };

  //! Reads a whole file in 1 MiB blocks without timing it.
  void warmUp(std::string const &file) {
    std::vector<char> block(1 << 20);
    int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0) return;
    while (read(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
  }

  //! Evicts the file (Cold) or reads it into the page cache (Warm).
  void prepare(std::string const &file, CacheState cache) {
    if (cache == Cold) evict(file);
    else warmUp(file);
  }

  //! The yardstick: read() of the whole file in 1 MiB blocks.
  double plainRead(std::string const &file, CacheState cache) {
    prepare(file, cache);
    std::vector<char> block(1 << 20);
    auto start = std::chrono::steady_clock::now();
    int fd = open(file.c_str(), O_RDONLY);
    long long sum = 0;
    ssize_t r;
    while ((r = read(fd, block.data(), block.size())) > 0) sum += block[0];
    close(fd);
    benchmark::DoNotOptimize(sum);
    return seconds(start);
  }

  /**
   * The floor of a line read, the least the format's rules ask of it: the
   * cube's chunks, each read() whole into one reused block, and every line
   * of a chunk (a tile's lines for the tiled layout) converted into doubles
   * with its stored values copied beside them, as a read into a Real
   * buffer must.
   */
  double floorRead(Layout layout, std::string const &file, CacheState cache) {
    prepare(file, cache);
    int lines = cubeLines();
    int chunkSamples = samples, chunkLines = bsqChunkLines(lines);
    if (layout == Tile) {
      chunkSamples = realTileExtent(samples);
      chunkLines = realTileExtent(lines);
    }
    long long chunkBytes = (long long) chunkSamples * chunkLines * 4;
    long long chunks = (long long) ((samples + chunkSamples - 1) / chunkSamples) *
                       ((lines + chunkLines - 1) / chunkLines);
    std::vector<double> values(samples);
    std::vector<char> raw((size_t) samples * 4);
    double sum = 0.0;

    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<char[]> chunk(new char[chunkBytes]);
    int fd = open(file.c_str(), O_RDONLY);
    bool ok = fd >= 0 && lseek(fd, labelSpace, SEEK_SET) == labelSpace;
    for (long long c = 0; ok && c < chunks; c++) {
      ok = readFully(fd, chunk.get(), chunkBytes);
      adviseNextChunk(fd, labelSpace + (c + 1) * chunkBytes, chunkBytes);
      for (int l = 0; ok && l < chunkLines; l++) {
        floorDecodeReals(chunk.get() + (long long) l * chunkSamples * 4, chunkSamples,
                         raw.data(), values.data());
        sum += values[l % chunkSamples];
      }
    }
    if (fd >= 0) close(fd);
    double elapsed = seconds(start);
    if (!ok) std::fprintf(stderr, "the floor could not read %s\n", file.c_str());
    benchmark::DoNotOptimize(sum);
    return elapsed;
  }

  //! Writes the cube line by line through a new handler, then syncs and evicts.
  double cubeWrite(Layout layout, std::string const &file) {
    int lines = cubeLines();
    Orva::Pvl lbl = label(samples, lines, 1);
    Orva::Buffer line(samples, 1, 1, Orva::Real);

    auto start = std::chrono::steady_clock::now();
    QFile qfile(QString::fromStdString(file));
    qfile.open(QIODevice::ReadWrite | QIODevice::Truncate);
    {
      std::unique_ptr<Orva::CubeIoHandler> handler(makeHandler(layout, &qfile, lbl, false));
      for (int l = 1; l <= lines; l++) {
        line.SetBasePosition(1, l, 1);
        for (int s = 0; s < samples; s++) line[s] = l + 0.25 * s;
        handler->write(line);
      }
    }
    qfile.flush();
    syncAndEvict(qfile.handle());
    qfile.close();
    return seconds(start);
  }

  //! Reads the cube line by line through a handler of the existing file.
  double cubeRead(Layout layout, std::string const &file, CacheState cache) {
    prepare(file, cache);
    int lines = cubeLines();
    Orva::Pvl lbl = label(samples, lines, 1);
    Orva::Buffer line(samples, 1, 1, Orva::Real);
    double sum = 0.0;

    auto start = std::chrono::steady_clock::now();
    QFile qfile(QString::fromStdString(file));
    qfile.open(QIODevice::ReadOnly);
    {
      std::unique_ptr<Orva::CubeIoHandler> handler(makeHandler(layout, &qfile, lbl, true));
      for (int l = 1; l <= lines; l++) {
        line.SetBasePosition(1, l, 1);
        handler->read(line);
        sum += line[l % samples];
      }
    }
    qfile.close();
    benchmark::DoNotOptimize(sum);
    return seconds(start);
  }

  void setRatioCounters(benchmark::State &state, double plain, double cube) {
    OrvaBench::setRatioCounters(state, plain, cube, "cube_MiB_per_s");
  }

  void BM_WriteLines(benchmark::State &state, Layout layout) {
    double plain = 0.0, cube = 0.0;
    for (auto _ : state) {
      double before = plainWrite(path("plain.dat"), labelSpace + dataBytes());
      std::remove(path("plain.dat").c_str());
      double elapsed = cubeWrite(layout, path("cube.cub"));
      std::remove(path("cube.cub").c_str());
      double after = plainWrite(path("plain.dat"), labelSpace + dataBytes());
      std::remove(path("plain.dat").c_str());
      plain += (before + after) / 2.0;
      cube += elapsed;
      state.SetIterationTime(elapsed);
    }
    setRatioCounters(state, plain, cube);
  }

  void BM_ReadLines(benchmark::State &state, Layout layout, CacheState cache) {
    // The files are made once, outside the timing.
    plainWrite(path("plain.dat"), labelSpace + dataBytes());
    cubeWrite(layout, path("cube.cub"));
    double plain = 0.0, floor = 0.0, cube = 0.0;
    for (auto _ : state) {
      double before = plainRead(path("plain.dat"), cache);
      double floorBefore = floorRead(layout, path("cube.cub"), cache);
      double elapsed = cubeRead(layout, path("cube.cub"), cache);
      double floorAfter = floorRead(layout, path("cube.cub"), cache);
      double after = plainRead(path("plain.dat"), cache);
      plain += (before + after) / 2.0;
      floor += (floorBefore + floorAfter) / 2.0;
      cube += elapsed;
      state.SetIterationTime(elapsed);
    }
    std::remove(path("plain.dat").c_str());
    std::remove(path("cube.cub").c_str());
    setRatioCounters(state, plain, cube);
    setFloorCounters(state, plain, floor, cube);
  }

  // Spectra of a 256-band cube of about the same size: the peak resident
  // memory shows how much of the cube the chunk cache holds. Each walk runs
  // in a child process of its own, so that what an earlier walk left in the
  // heap neither hides nor adds to its growth.
  void BM_SpectralWalk(benchmark::State &state, Layout layout) {
    int side = 1;
    while ((long long) (side * 2) * (side * 2) * spectralBands * 4 <= config().size) side *= 2;
    Orva::Pvl lbl = label(side, side, spectralBands);
    std::string file = path("spectral.cub");

    long long growth = -1;
    for (auto _ : state) {
      // Any content serves: the walk measures memory, so the file is sparse.
      {
        QFile qfile(QString::fromStdString(file));
        qfile.open(QIODevice::ReadWrite | QIODevice::Truncate);
        qfile.resize(labelSpace + (long long) side * side * spectralBands * 4);
      }
      auto start = std::chrono::steady_clock::now();
      growth = peakGrowth([&] {
        QFile qfile(QString::fromStdString(file));
        qfile.open(QIODevice::ReadOnly);
        Orva::Buffer spectrum(1, 1, spectralBands, Orva::Real);
        double sum = 0.0;
        {
          std::unique_ptr<Orva::CubeIoHandler> handler(makeHandler(layout, &qfile, lbl, true));
          int lines = std::min(side, spectralLines);
          for (int l = 1; l <= lines; l++) {
            for (int s = 1; s <= side; s++) {
              spectrum.SetBasePosition(s, l, 1);
              handler->read(spectrum);
              sum += spectrum[spectralBands - 1];
            }
          }
        }
        benchmark::DoNotOptimize(sum);
        qfile.close();
      });
      state.SetIterationTime(seconds(start));
      std::remove(file.c_str());
    }
    if (growth < 0) {
      state.SkipWithError("the peak memory of the walk could not be measured");
      return;
    }
    state.counters["cube_MiB"] = (double) side * side * spectralBands * 4 / (1 << 20);
    state.counters["peak_growth_MiB"] = (double) growth / (1 << 20);
  }
}

int main(int argc, char **argv) {
  // Our own options first; the rest goes to Google Benchmark.
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv, [](std::string const &arg) {
    if (arg.rfind("--spectral_lines=", 0) != 0) return false;
    spectralLines = std::atoi(arg.c_str() + 17);
    return true;
  });

  if (!OrvaBench::makeDefaultDir(argv[0], "cubeio-bench")) return 1;

  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    std::printf("cube data size %lld bytes (%d samples x %d lines, Real), files in %s\n",
                dataBytes(), samples, cubeLines(), config().dir.c_str());

    benchmark::RegisterBenchmark("WriteLines/Bsq", BM_WriteLines, Bsq)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WriteLines/Tile", BM_WriteLines, Tile)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadLines/Bsq", BM_ReadLines, Bsq, Cold)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadLines/Tile", BM_ReadLines, Tile, Cold)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadLines/Bsq/Warm", BM_ReadLines, Bsq, Warm)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadLines/Tile/Warm", BM_ReadLines, Tile, Warm)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SpectralWalk/Bsq", BM_SpectralWalk, Bsq)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SpectralWalk/Tile", BM_SpectralWalk, Tile)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    run();
  });
}
