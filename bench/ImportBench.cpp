// Raw import measured against a plain read(), swap-and-scale and write() of
// the same data on the same disk.
//
// A SignedWord raw file, most significant byte first (so every value is
// swapped on this host), of 4096 samples, 4 bands and as many lines as the
// size allows, is written once. Each benchmark first runs the yardstick:
// read() of the raw file in 1 MiB blocks, a loop that swaps, scales and
// narrows every value to a 4-byte real, and write() of those Real bytes into
// a new file. It then imports the same file with ProcessImport (band
// sequential, interleaved by line or by pixel) into a Real band-sequential
// cube with base and multiplier applied. Both start with the raw file
// evicted from the page cache and end with their output synced and evicted.
// The "ratio" counter is the import's time divided by the yardstick's.
//
// The program needs ZEZUZODU naming an installation tree (for example the
// build's testtree) for its preferences; progress printing is turned off
// and new cubes get attached labels.
//
// Options (besides Google Benchmark's own):
//   --size=BYTES   size of the raw file, suffixes K, M, G; default 512M
//   --dir=PATH     where the files go; default a new directory beside the
//                  program (in the build tree), removed afterwards
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "DidoDidributeOutput.h"
#include "iException.h"
#include "Preference.h"
#include "ProcessImport.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace {

  using namespace OrvaBench;

  const int bands = 4;
  const double base = 0.5;
  const double mult = 2.0;

  int rawLines() {
    long long lines = config().size / ((long long) samples * bands * 2);
    return (int) (lines < 1 ? 1 : lines);
  }

  long long rawBytes() {
    return (long long) samples * rawLines() * bands * 2;
  }

  bool writeAll(int fd, const char *data, size_t bytes) {
    size_t done = 0;
    while (done < bytes) {
      ssize_t w = write(fd, data + done, bytes - done);
      if (w <= 0) return false;
      done += (size_t) w;
    }
    return true;
  }

  //! The raw file: big-endian 16-bit values, written once.
  void makeRaw(std::string const &file) {
    int fd = open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    std::vector<unsigned char> block(1 << 20);
    long long left = rawBytes();
    long long k = 0;
    while (left > 0) {
      size_t n = (size_t) std::min<long long>(left, (long long) block.size());
      for (size_t i = 0; i + 1 < n; i += 2, k++) {
        uint16_t v = (uint16_t) (k * 7 % 60000);
        block[i] = (unsigned char) (v >> 8);
        block[i + 1] = (unsigned char) (v & 0xff);
      }
      writeAll(fd, (const char *) block.data(), n);
      left -= (long long) n;
    }
    syncAndEvict(fd);
    close(fd);
  }

  //! The yardstick: read(), swap and scale to 4-byte reals, write() the reals.
  double plainImport(std::string const &from, std::string const &to) {
    evict(from);
    std::vector<unsigned char> in(1 << 20);
    std::vector<float> out(in.size() / 2);
    auto start = std::chrono::steady_clock::now();
    int src = open(from.c_str(), O_RDONLY);
    int dst = open(to.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ssize_t r;
    while ((r = read(src, in.data(), in.size())) > 0) {
      size_t values = (size_t) r / 2;
      for (size_t i = 0; i < values; i++) {
        int16_t v = (int16_t) ((in[2 * i] << 8) | in[2 * i + 1]);
        out[i] = (float) (v * mult + base);
      }
      writeAll(dst, (const char *) out.data(), values * 4);
    }
    fsync(dst);
    close(dst);
    close(src);
    double elapsed = seconds(start);
    syncAndEvict(to);
    std::remove(to.c_str());
    return elapsed;
  }

  //! The import; the cube is synced before the clock stops.
  double processImport(std::string const &from, std::string const &to,
                       Orva::ProcessImport::Interleave org) {
    evict(from);
    auto start = std::chrono::steady_clock::now();
    {
      Orva::ProcessImport p;
      p.SetInputFile(from);
      p.SetPixelType(Orva::SignedWord);
      p.SetDimensions(samples, rawLines(), bands);
      p.SetByteOrder(Orva::Msb);
      p.SetOrganization(org);
      p.SetBase(base);
      p.SetMultiplier(mult);
      p.SetOutputCube(to, Orva::DidoDidributeOutput("+Real+Bsq+Attached"));
      p.StartProcess();
      p.EndProcess();
    }
    syncAndEvict(to);
    double elapsed = seconds(start);
    std::remove(to.c_str());
    return elapsed;
  }

  void BM_Import(benchmark::State &state, Orva::ProcessImport::Interleave org) {
    std::string raw = path("source.raw");
    makeRaw(raw);
    double plain = 0.0, measured = 0.0;
    for (auto _ : state) {
      plain += plainImport(raw, path("plain.dat"));
      double elapsed = processImport(raw, path("import.cub"), org);
      measured += elapsed;
      state.SetIterationTime(elapsed);
    }
    std::remove(raw.c_str());
    double mib = (double) rawBytes() / (1 << 20);
    state.counters["ratio"] = measured / plain;
    state.counters["plain_MiB_per_s"] = mib / plain;
    state.counters["import_MiB_per_s"] = mib / measured;
    state.counters["raw_MiB"] = mib;
  }

}

int main(int argc, char **argv) {
  config().size = 512LL << 20;
  // Our own options first; the rest goes to Google Benchmark.
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv);

  if (!OrvaBench::makeDefaultDir(argv[0], "import-bench")) return 1;

  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    OrvaBench::quietPreferences();
    std::printf("raw file %lld bytes (SignedWord, swapped, %d samples x %d lines x %d bands), "
                "files in %s\n", rawBytes(), samples, rawLines(), bands, config().dir.c_str());

    benchmark::RegisterBenchmark("Import/Bsq", BM_Import, Orva::ProcessImport::BSQ)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Import/Bil", BM_Import, Orva::ProcessImport::BIL)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Import/Bip", BM_Import, Orva::ProcessImport::BIP)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    run();
  });
}
