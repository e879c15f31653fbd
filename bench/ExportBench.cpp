// Raw export measured against a plain read(), stretch-and-convert and write()
// of the same doubles on the same disk.
//
// A Real cube of 4096 samples, one band and as many lines as --size allows
// (1 GiB by default) is written once. Each benchmark first runs the
// yardstick: read() of the cube's pixel bytes in 1 MiB blocks, a loop that
// stretches every value linearly (and, for SignedWord, swaps its bytes) and
// narrows it to the output type, and write() of the result into a new file.
// It then exports the same cube with ProcessExport through
// StartProcess(std::ofstream&): as UnsignedByte with a linear stretch, and as
// SignedWord most significant byte first. Both start with the cube evicted
// from the page cache and end with their output synced and evicted. The
// "ratio" counter is the export's time divided by the yardstick's.
//
// The program needs ZEZUZODU naming an installation tree (for example the
// build's testtree) for its preferences; progress printing is turned off
// and the cube gets an attached label.
//
// Options (besides Google Benchmark's own):
//   --size=BYTES   pixel bytes of the cube, suffixes K, M, G; default 1G
//   --dir=PATH     where the files go; default a new directory beside the
//                  program (in the build tree), removed afterwards
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "Cube.h"
#include "DidoDidributeInput.h"
#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "LineManager.h"
#include "Preference.h"
#include "ProcessExport.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace {

  using namespace OrvaBench;

  const double inMin = 0.0;
  const double inMax = 5000.0;

  bool writeAll(int fd, const char *data, size_t bytes) {
    size_t done = 0;
    while (done < bytes) {
      ssize_t w = write(fd, data + done, bytes - done);
      if (w <= 0) return false;
      done += (size_t) w;
    }
    return true;
  }

  //! The Real cube, written once; returns the byte offset of its pixels.
  long long makeCube(std::string const &file) {
    Orva::Cube cube;
    cube.setDimensions(samples, cubeLines(), 1);
    cube.setPixelType(Orva::Real);
    cube.create(file);
    Orva::LineManager line(cube);
    long long k = 0;
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) line[i] = (double) (k++ % 6007);
      cube.write(line);
    }
    cube.close();
    Orva::Cube reopened;
    reopened.open(file);
    Orva::PvlObject &core = reopened.getLabel()->FindObject("OrvaCube").FindObject("Core");
    long long start = Orva::iString::ToBigInteger(core["StartByte"][0]) - 1;
    reopened.close();
    syncAndEvict(file);
    return start;
  }

  //! The linear stretch onto [outMin, outMax], below and above the range to its ends.
  inline double stretch(double v, double outMin, double outMax) {
    if (v < inMin) return outMin;
    if (v > inMax) return outMax;
    return outMin + (v - inMin) * (outMax - outMin) / (inMax - inMin);
  }

  //! The yardstick: read() the doubles, stretch, convert, write() the results.
  double plainExport(std::string const &from, long long offset, std::string const &to,
                     Orva::PixelType type) {
    evict(from);
    std::vector<double> in((1 << 20) / sizeof(double));
    std::vector<unsigned char> out(in.size() * 2);
    auto start = std::chrono::steady_clock::now();
    int src = open(from.c_str(), O_RDONLY);
    int dst = open(to.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    lseek(src, (off_t) offset, SEEK_SET);
    long long left = dataBytes();
    // The cube holds 4-byte reals; they are read and widened to doubles as a
    // cube read does, then stretched and narrowed.
    std::vector<float> raw(in.size());
    while (left > 0) {
      size_t want = (size_t) std::min<long long>(left, (long long) raw.size() * 4);
      ssize_t r = read(src, raw.data(), want);
      if (r <= 0) break;
      size_t values = (size_t) r / 4;
      for (size_t i = 0; i < values; i++) in[i] = raw[i];
      if (type == Orva::UnsignedByte) {
        for (size_t i = 0; i < values; i++) {
          double v = stretch(in[i], 1.0, 254.0);
          out[i] = (unsigned char) (v + 0.5);
        }
        writeAll(dst, (const char *) out.data(), values);
      }
      else {
        for (size_t i = 0; i < values; i++) {
          double v = stretch(in[i], -32752.0, 32767.0);
          int16_t s = (int16_t) (v >= 0 ? v + 0.5 : v - 0.5);
          uint16_t u = __builtin_bswap16((uint16_t) s);
          std::memcpy(&out[2 * i], &u, 2);
        }
        writeAll(dst, (const char *) out.data(), values * 2);
      }
      left -= r;
    }
    fsync(dst);
    close(dst);
    close(src);
    double elapsed = seconds(start);
    syncAndEvict(to);
    std::remove(to.c_str());
    return elapsed;
  }

  //! The export; the output is synced before the clock stops.
  double processExport(std::string const &from, std::string const &to, Orva::PixelType type) {
    evict(from);
    auto start = std::chrono::steady_clock::now();
    {
      Orva::ProcessExport p;
      p.SetInputCube(from, Orva::DidoDidributeInput());
      p.SetOutputType(type);
      if (type == Orva::SignedWord) p.SetOutputEndian(Orva::Msb);
      p.SetInputRange(inMin, inMax);
      std::ofstream os(to.c_str(), std::ios::binary | std::ios::trunc);
      p.StartProcess(os);
      os.close();
      p.EndProcess();
    }
    syncAndEvict(to);
    double elapsed = seconds(start);
    std::remove(to.c_str());
    return elapsed;
  }

  void BM_Export(benchmark::State &state, Orva::PixelType type) {
    std::string cube = path("source.cub");
    long long offset = makeCube(cube);
    double plain = 0.0, measured = 0.0;
    for (auto _ : state) {
      plain += plainExport(cube, offset, path("plain.raw"), type);
      double elapsed = processExport(cube, path("export.raw"), type);
      measured += elapsed;
      state.SetIterationTime(elapsed);
    }
    std::remove(cube.c_str());
    setRatioCounters(state, plain, measured, "export_MiB_per_s");
  }

}

int main(int argc, char **argv) {
  // Our own options first; the rest goes to Google Benchmark.
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv);

  if (!OrvaBench::makeDefaultDir(argv[0], "export-bench")) return 1;

  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    OrvaBench::quietPreferences();
    std::printf("Real cube of %lld pixel bytes (%d samples x %d lines), files in %s\n",
                dataBytes(), samples, cubeLines(), config().dir.c_str());

    benchmark::RegisterBenchmark("Export/UnsignedByteLinear", BM_Export, Orva::UnsignedByte)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Export/SignedWordMsb", BM_Export, Orva::SignedWord)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    run();
  });
}
