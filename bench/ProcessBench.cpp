// Copying a cube through the processing loops, measured against a plain
// read()/write() copy of the same file on the same disk, and against
// gdal_translate copying the same band-sequential pixels.
//
// A Real cube (4096 samples, one band, as many lines as the size allows) is
// made once. Each benchmark copies the cube file with read() and write() of
// 1 MiB blocks (the yardstick), then copies the cube through ProcessByLine
// (line by line) or ProcessByTile (256 x 256 tiles) into a new cube with the
// same layout, then runs the yardstick again. The "ratio" counter is the
// process copy's time divided by the mean of the two yardstick runs, so that
// neither side gains from running first or last (on a virtual machine the
// memory one run frees can be cheaper for the next).
//
// A floor runs before and after the process copy too: the least the
// format's rules and the walk ask of a copy, written plainly without the
// library. It reads each of the source's 512 x 512 tiles with one read()
// (the next one asked for ahead, as the library does) into a reused row of
// tiles, and walks the row by the process's buffers (whole lines, or
// 256 x 256 tiles): each buffer's pixels are converted into doubles (the
// stored values copied beside them, as a read into a Real buffer does),
// copied into a second buffer as the program's function does and
// converted back into stored Reals in a reused row of output tiles. The
// caching policy keeps as many tiles as the last buffer spans: a line spans
// the row of tiles, so the copy by lines writes each output tile whole once,
// when the walk enters the next row; a 256 x 256 buffer lies in one tile,
// so the copy by tiles writes each output tile whole every time the walk
// leaves it, once for each row of buffers that crosses it (twice for
// 512 x 512 tiles), the part not yet written holding Null the first time.
// "floor_ratio" is the floor's time over the yardstick's and
// "ratio_to_floor" the process copy's time over the floor's.
//
// Two page-cache states, the same for both copies:
//   Cold  the source is dropped from the page cache before each copy and the
//         copy is synced to the disk before the clock stops (and dropped
//         after);
//   Warm  the source is read into the page cache before each copy and the
//         copy is left in the page cache; the clock stops when the last write
//         (or, for the cube, the close) returns.
//
// GdalTranslate copies a band-sequential cube through ProcessByLine into a
// band-sequential cube and compares it with gdal_translate -of ENVI, run as
// a child process, reading the same file through an ENVI header (its pixels
// start after the label, at the header offset) and writing the same
// band-sequential layout, run before and after ours, with the band-sequential
// floor between. All copies run in the page cache state of the benchmark's
// name, as above (cold ones sync their output before the clock stops).
// gdal_translate's start-up (a child copying one line) is timed apart, so
// that ours is shown both against its whole run and against its run less
// the start-up: "ours_over_gdal" and "ours_over_gdal_copy" (at most 1 means
// ours is at least as fast), "floor_over_gdal" and "floor_over_gdal_copy"
// the floor's, "ratio_to_floor" ours over the floor and "gdal_startup_ms".
// Without gdal_translate on the PATH these benchmarks are left out.
//
// The program needs ZEZUZODU naming an installation tree (for example the
// build's testtree) for its preferences; progress printing is turned off
// and new cubes get attached labels.
//
// With --write-outputs=DIR nothing is measured: the benchmark's source
// cubes and their copies by line and by tile are written into DIR, and so
// are small cubes of every pixel type, both byte orders, both layouts, with
// and without base and multiplier, holding special pixels and values out of
// range, each with its copies by line and by tile and a cube only partly
// written. bench/cube-bytes.sh compares their sums with the recorded ones.
//
// Options (besides Google Benchmark's own):
//   --size=BYTES   data size of the cube, suffixes K, M, G; default 1G
//   --dir=PATH     where the files go; default a new directory beside the
//                  program (in the build tree), removed afterwards
//   --write-outputs=DIR  write the cubes described above instead of measuring
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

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
#include "SpecialPixel.h"

namespace {

  using namespace OrvaBench;

  const int tileSize = 256;

  enum CacheState { Cold = 0, Warm = 1 };

  /**
   * The copy the program's function makes of a buffer's values, and the
   * floors with it: one loop, kept out of line, so that both run the same
   * code however the compiler would treat the loop in each place.
   */
  __attribute__((noinline)) void copyValues(const double *in, double *out, int count) {
    std::copy(in, in + count, out);
  }

  //! The source cube, written once line by line in the given layout.
  void makeSource(std::string const &file, Orva::Cube::Format format = Orva::Cube::Tile) {
    Orva::Cube cube;
    cube.setDimensions(samples, cubeLines(), 1);
    cube.setPixelType(Orva::Real);
    cube.setFormat(format);
    cube.create(file);
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int s = 0; s < line.size(); s++) line[s] = line.Line() + 0.25 * s;
      cube.write(line);
    }
    cube.close();
    syncAndEvict(file);
  }

  //! Reads a whole file with read(), so that its pages are in the page cache.
  void warmUp(std::string const &file) {
    std::vector<char> block(1 << 20);
    int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0) return;
    long long sum = 0;
    ssize_t r;
    while ((r = read(fd, block.data(), block.size())) > 0) sum += block[0];
    close(fd);
    benchmark::DoNotOptimize(sum);
  }

  //! Puts the source into the page cache state of a run.
  void prepareSource(std::string const &file, CacheState cache) {
    if (cache == Cold) syncAndEvict(file);
    else warmUp(file);
  }

  //! Ends a run on its output, once its clock has stopped: cold runs drop its pages.
  void finishOutput(std::string const &file, CacheState cache) {
    if (cache == Cold) evict(file);
  }

  //! What a cold copy does before its clock stops: its output synced to the disk.
  void syncOutput(std::string const &file, CacheState cache) {
    if (cache != Cold) return;
    int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
  }

  //! The yardstick: read() and write() of the whole file in 1 MiB blocks.
  double plainCopy(std::string const &from, std::string const &to, CacheState cache) {
    prepareSource(from, cache);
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
    if (cache == Cold) fsync(out);
    close(out);
    close(in);
    double elapsed = seconds(start);
    finishOutput(to, cache);
    std::remove(to.c_str());
    return elapsed;
  }

  long long pixelOffset(std::string const &file);

  //! The end of a floor copy: the output synced when cold, both files closed, the time taken.
  double endFloor(int inFd, int outFd, CacheState cache,
                  std::chrono::steady_clock::time_point start, bool ok, std::string const &from,
                  std::string const &to) {
    if (outFd >= 0 && cache == Cold) fsync(outFd);
    if (outFd >= 0) close(outFd);
    if (inFd >= 0) close(inFd);
    double elapsed = seconds(start);
    if (!ok) std::fprintf(stderr, "the floor could not copy %s\n", from.c_str());
    finishOutput(to, cache);
    std::remove(to.c_str());
    return elapsed;
  }

  /**
   * The floor of a copy, the least the format's rules ask of it, written
   * plainly without the library: the label space copied, then the source's
   * chunks (512 x 512 tiles of the tiled layout, 1024 lines of the
   * band-sequential one), each read() whole into one reused block; every
   * chunk line converted into doubles (its stored values copied beside
   * them, as a read into a Real buffer does), copied into a second line as
   * the program's function does, converted back into stored Reals in a
   * reused output block, which is written() whole at the same place of the
   * copy.
   */
  double floorCopy(std::string const &from, std::string const &to, CacheState cache,
                   Orva::Cube::Format format = Orva::Cube::Tile) {
    long long offset = pixelOffset(from);
    prepareSource(from, cache);
    int lines = cubeLines();
    int chunkSamples = samples, chunkLines = bsqChunkLines(lines);
    if (format == Orva::Cube::Tile) {
      chunkSamples = realTileExtent(samples);
      chunkLines = realTileExtent(lines);
    }
    long long chunkBytes = (long long) chunkSamples * chunkLines * 4;
    long long chunks = (long long) ((samples + chunkSamples - 1) / chunkSamples) *
                       ((lines + chunkLines - 1) / chunkLines);
    std::vector<double> in(chunkSamples), out(chunkSamples);
    std::vector<char> raw((size_t) chunkSamples * 4);

    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<char[]> inChunk(new char[std::max(chunkBytes, offset)]);
    std::unique_ptr<char[]> outChunk(new char[chunkBytes]);
    int inFd = open(from.c_str(), O_RDONLY);
    int outFd = open(to.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    bool ok = inFd >= 0 && outFd >= 0 && readFully(inFd, inChunk.get(), offset) &&
              writeFully(outFd, inChunk.get(), offset);
    for (long long c = 0; ok && c < chunks; c++) {
      ok = readFully(inFd, inChunk.get(), chunkBytes);
      adviseNextChunk(inFd, offset + (c + 1) * chunkBytes, chunkBytes);
      for (int l = 0; ok && l < chunkLines; l++) {
        long long at = (long long) l * chunkSamples * 4;
        floorDecodeReals(inChunk.get() + at, chunkSamples, raw.data(), in.data());
        copyValues(in.data(), out.data(), chunkSamples);
        floorEncodeReals(out.data(), chunkSamples, outChunk.get() + at);
      }
      ok = ok && writeFully(outFd, outChunk.get(), chunkBytes);
    }
    return endFloor(inFd, outFd, cache, start, ok, from, to);
  }

  /**
   * The floor of a copy through a process walking a tiled cube of larger
   * tiles by buffers of bufferSamples x bufferLines (whole lines, or
   * tileSize x tileSize tiles), written plainly. The walk finishes a row of
   * buffers across the cube before the next. Each buffer's pixels are
   * converted into doubles as a read into a Real buffer does (the stored
   * values copied beside them), copied into a second buffer as the program's
   * function does, and converted back into the output tiles they lie in.
   * The caching policy keeps as many tiles as the last buffer spans: a
   * whole line spans the row of tiles, which is kept until the walk enters
   * the next row, so each output tile is written whole once; a smaller
   * buffer lies in one tile, and only that tile is kept, so each output tile
   * is written whole every time the walk leaves it, once for each row of
   * buffers that crosses it, its rows not yet written holding Null the
   * first time. Each source tile is read() once and kept; output tiles are
   * pwrite()n where they lie.
   */
  double floorWalkCopy(std::string const &from, std::string const &to, CacheState cache,
                       int bufferSamples, int bufferLines) {
    long long offset = pixelOffset(from);
    prepareSource(from, cache);
    int lines = cubeLines();
    int chunkSamples = realTileExtent(samples), chunkLines = realTileExtent(lines);
    int across = (samples + chunkSamples - 1) / chunkSamples;
    int down = (lines + chunkLines - 1) / chunkLines;
    long long chunkBytes = (long long) chunkSamples * chunkLines * 4;
    long long rowBytes = chunkBytes * across;
    bufferSamples = std::min(bufferSamples, samples);
    bufferLines = std::min(bufferLines, chunkLines);
    bool rowKept = bufferSamples == samples;
    std::vector<double> in((size_t) bufferSamples * bufferLines);
    std::vector<double> out(in.size());
    std::vector<char> raw(in.size() * 4);
    std::vector<double> nulls(chunkSamples, Orva::Null);
    std::vector<char> nullLine((size_t) chunkSamples * 4);
    floorEncodeReals(nulls.data(), chunkSamples, nullLine.data());

    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<char[]> inRow(new char[std::max(rowBytes, offset)]);
    std::unique_ptr<char[]> outRow(new char[rowBytes]);
    int inFd = open(from.c_str(), O_RDONLY);
    int outFd = open(to.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    bool ok = inFd >= 0 && outFd >= 0 && readFully(inFd, inRow.get(), offset) &&
              writeFully(outFd, inRow.get(), offset);
    auto writeChunk = [&](int r, int c) {
      char *chunk = outRow.get() + c * chunkBytes;
      long long at = offset + ((long long) r * across + c) * chunkBytes;
      for (long long done = 0; ok && done < chunkBytes;) {
        ssize_t w = pwrite(outFd, chunk + done, (size_t) (chunkBytes - done),
                           (off_t) (at + done));
        ok = w > 0;
        done += w;
      }
    };
    for (int r = 0; ok && r < down; r++) {
      for (int c = 0; ok && c < across; c++) {
        ok = readFully(inFd, inRow.get() + c * chunkBytes, chunkBytes);
        adviseNextChunk(inFd, offset + ((long long) r * across + c + 1) * chunkBytes,
                        chunkBytes);
      }
      for (int first = 0; ok && first < chunkLines; first += bufferLines) {
        int last = std::min(first + bufferLines, chunkLines);
        for (int s0 = 0; ok && s0 < samples; s0 += bufferSamples) {
          int width = std::min(bufferSamples, samples - s0);
          // The buffer's pieces, tile by tile along each of its lines.
          auto pieces = [&](auto &&piece) {
            for (int l = first; l < last; l++) {
              for (int s = s0; s < s0 + width;) {
                int c = s / chunkSamples, inChunk = s - c * chunkSamples;
                int count = std::min(chunkSamples - inChunk, s0 + width - s);
                long long at = c * chunkBytes + ((long long) l * chunkSamples + inChunk) * 4;
                piece(at, (size_t) (l - first) * width + (s - s0), count);
                s += count;
              }
            }
          };
          pieces([&](long long at, size_t i, int count) {
            floorDecodeReals(inRow.get() + at, count, raw.data() + i * 4, in.data() + i);
          });
          copyValues(in.data(), out.data(), width * (last - first));
          pieces([&](long long at, size_t i, int count) {
            floorEncodeReals(out.data() + i, count, outRow.get() + at);
          });
          if (rowKept) continue;
          // The walk leaves every tile this buffer ends: written, later rows Null at first.
          for (int c = s0 / chunkSamples;
               c < across && std::min((c + 1) * chunkSamples, samples) <= s0 + width; c++) {
            char *chunk = outRow.get() + c * chunkBytes;
            for (int l = last; first == 0 && l < chunkLines; l++) {
              std::memcpy(chunk + (long long) l * chunkSamples * 4, nullLine.data(),
                          nullLine.size());
            }
            writeChunk(r, c);
          }
        }
      }
      for (int c = 0; rowKept && ok && c < across; c++) writeChunk(r, c);
    }
    return endFloor(inFd, outFd, cache, start, ok, from, to);
  }

  //! The program's function: the values of one buffer copied into the other.
  void copyBuffer(Orva::Buffer &in, Orva::Buffer &out) {
    copyValues(in.DoubleBuffer(), out.DoubleBuffer(), in.size());
  }

  //! The copy through a process into a cube of the given attributes.
  template <class P>
  double processCopy(std::string const &from, std::string const &to, CacheState cache,
                     std::string const &attributes = "+Real+Tile+Attached") {
    prepareSource(from, cache);
    auto start = std::chrono::steady_clock::now();
    {
      P process;
      process.SetInputCube(from, Orva::DidoDidributeInput(), 0);
      process.SetOutputCube(to, Orva::DidoDidributeOutput(attributes), samples,
                            cubeLines(), 1);
      if constexpr (std::is_same<P, Orva::ProcessByTile>::value) {
        process.SetTileSize(tileSize, tileSize);
      }
      process.StartProcess(copyBuffer);
      process.EndProcess();
    }
    syncOutput(to, cache);
    double elapsed = seconds(start);
    finishOutput(to, cache);
    std::remove(to.c_str());
    return elapsed;
  }

  void setRatioCounters(benchmark::State &state, double plain, double cube) {
    OrvaBench::setRatioCounters(state, plain, cube, "process_MiB_per_s");
  }

  //! The floor of a copy through a process: that of its walk.
  template <class P>
  double floorOf(std::string const &from, std::string const &to, CacheState cache) {
    if constexpr (std::is_same<P, Orva::ProcessByTile>::value) {
      return floorWalkCopy(from, to, cache, tileSize, tileSize);
    }
    return floorWalkCopy(from, to, cache, samples, 1);
  }

  template <class P>
  void BM_Copy(benchmark::State &state, CacheState cache) {
    std::string source = path("source.cub");
    makeSource(source);
    double plain = 0.0, floor = 0.0, cube = 0.0;
    for (auto _ : state) {
      double before = plainCopy(source, path("plain.cub"), cache);
      double floorBefore = floorOf<P>(source, path("floor.cub"), cache);
      double elapsed = processCopy<P>(source, path("copy.cub"), cache);
      double floorAfter = floorOf<P>(source, path("floor.cub"), cache);
      double after = plainCopy(source, path("plain.cub"), cache);
      plain += (before + after) / 2.0;
      floor += (floorBefore + floorAfter) / 2.0;
      cube += elapsed;
      state.SetIterationTime(elapsed);
    }
    std::remove(source.c_str());
    setRatioCounters(state, plain, cube);
    setFloorCounters(state, plain, floor, cube);
  }

  //! The 0-based offset of a cube's pixels: its StartByte - 1.
  long long pixelOffset(std::string const &file) {
    Orva::Cube cube;
    cube.open(file);
    long long startByte = cube.getLabel()->FindObject("OrvaCube").FindObject("Core")
                              ["StartByte"][0].ToBigInteger();
    return startByte - 1;
  }

  /**
   * An ENVI header beside a band-sequential Real cube (file.hdr, which GDAL
   * looks for first) that describes the cube's pixels.
   */
  void writeEnviHeader(std::string const &file) {
    std::string header = file.substr(0, file.rfind('.')) + ".hdr";
    std::ofstream out(header);
    out << "ENVI\n"
        << "samples = " << samples << "\n"
        << "lines = " << cubeLines() << "\n"
        << "bands = 1\n"
        << "header offset = " << pixelOffset(file) << "\n"
        << "file type = ENVI Standard\n"
        << "data type = 4\n"
        << "interleave = bsq\n"
        << "byte order = 0\n";
  }

  //! gdal_translate -of ENVI of a file through its header, as a child process.
  double gdalCopy(std::string const &from, std::string const &to, CacheState cache) {
    prepareSource(from, cache);
    QStringList args;
    args << "-q" << "-of" << "ENVI" << QString::fromStdString(from)
         << QString::fromStdString(to);
    auto start = std::chrono::steady_clock::now();
    QProcess proc;
    proc.start("gdal_translate", args);
    if (!proc.waitForFinished(-1) || proc.exitCode() != 0) {
      std::fprintf(stderr, "gdal_translate failed: %s\n",
                   proc.readAllStandardError().constData());
    }
    syncOutput(to, cache);
    double elapsed = seconds(start);
    finishOutput(to, cache);
    std::remove(to.c_str());
    std::remove((to.substr(0, to.rfind('.')) + ".hdr").c_str());
    std::remove((to + ".aux.xml").c_str());
    return elapsed;
  }

  /**
   * What one gdal_translate child costs before and after its copy: starting
   * the process, loading GDAL and its drivers, opening and creating the
   * files. It copies a band-sequential file of one line of Reals through an
   * ENVI header, in the same page-cache state, so that its time is all but
   * the start-up and the work that does not grow with the data.
   */
  double gdalStartup(CacheState cache) {
    std::string tiny = path("tiny.img");
    {
      std::vector<float> line(samples, 1.0f);
      std::ofstream out(tiny, std::ios::binary);
      out.write((const char *) line.data(), (std::streamsize) (line.size() * sizeof(float)));
      std::ofstream header(path("tiny.hdr"));
      header << "ENVI\nsamples = " << samples << "\nlines = 1\nbands = 1\n"
             << "header offset = 0\nfile type = ENVI Standard\ndata type = 4\n"
             << "interleave = bsq\nbyte order = 0\n";
    }
    double elapsed = gdalCopy(tiny, path("tiny-copy.img"), cache);
    std::remove(tiny.c_str());
    std::remove(path("tiny.hdr").c_str());
    return elapsed;
  }

  /**
   * Our band-sequential copy by line against gdal_translate's copy of the
   * same band-sequential pixels into a band-sequential ENVI file, with the
   * floor of the same copy beside them. Each round runs gdal, the floor,
   * ours, the floor and gdal, and gdal's start-up before and after.
   * Counters: ours_over_gdal is our time over gdal's whole child run (both
   * include opening and creating the files; only gdal's includes starting
   * a process), ours_over_gdal_copy our time over gdal's run less its
   * start-up, floor_over_gdal and floor_over_gdal_copy the same for the
   * floor, ratio_to_floor ours over the floor; gdal_startup_ms is the
   * start-up, and "ratio" is ours_over_gdal.
   */
  void BM_GdalTranslate(benchmark::State &state, CacheState cache) {
    std::string source = path("bsq.cub");
    makeSource(source, Orva::Cube::Bsq);
    writeEnviHeader(source);
    double gdal = 0.0, startup = 0.0, floor = 0.0, ours = 0.0;
    for (auto _ : state) {
      double startBefore = gdalStartup(cache);
      double before = gdalCopy(source, path("gdal.img"), cache);
      double floorBefore = floorCopy(source, path("floor.cub"), cache, Orva::Cube::Bsq);
      double elapsed = processCopy<Orva::ProcessByLine>(source, path("copy.cub"), cache,
                                                        "+Real+Bsq+Attached");
      double floorAfter = floorCopy(source, path("floor.cub"), cache, Orva::Cube::Bsq);
      double after = gdalCopy(source, path("gdal.img"), cache);
      double startAfter = gdalStartup(cache);
      gdal += (before + after) / 2.0;
      startup += (startBefore + startAfter) / 2.0;
      floor += (floorBefore + floorAfter) / 2.0;
      ours += elapsed;
      state.SetIterationTime(elapsed);
    }
    std::remove(source.c_str());
    std::remove(path("bsq.hdr").c_str());
    double mib = (double) dataBytes() / (1 << 20);
    double gdalCopyOnly = std::max(gdal - startup, 1e-9);
    state.counters["ratio"] = ours / gdal;
    state.counters["ours_over_gdal"] = ours / gdal;
    state.counters["ours_over_gdal_copy"] = ours / gdalCopyOnly;
    state.counters["floor_over_gdal"] = floor / gdal;
    state.counters["floor_over_gdal_copy"] = floor / gdalCopyOnly;
    state.counters["ratio_to_floor"] = ours / floor;
    state.counters["gdal_startup_ms"] = 1000.0 * startup / (double) state.iterations();
    state.counters["gdal_MiB_per_s"] = mib / gdal;
    state.counters["process_MiB_per_s"] = mib / ours;
    state.counters["MiB"] = mib;
  }

  /*
   * A value of a small test cube at (s, l, b): mostly values spread over a
   * little more than the stored range of the pixel type (halves included, so
   * the rounding shows), every eleventh a special pixel, an infinity, a NaN,
   * -0 or a value far out of range.
   */
  double testValue(Orva::PixelType type, double base, double multiplier, int s, int l,
                   int b) {
    static const double odd[] = {Orva::Null, Orva::Lrs, Orva::Lis, Orva::His, Orva::Hrs,
                                 -INFINITY, INFINITY, NAN, -0.0, 1e39, -1e39, 1e300,
                                 -1e300, 0.5, 254.5, 32767.5};
    long long k = s + 7LL * l + 13LL * b;
    if (k % 11 == 0) return odd[(k / 11) % (long long) (sizeof(odd) / sizeof(odd[0]))];
    double low = -40000.0, high = 40000.0;
    if (type == Orva::UnsignedByte || type == Orva::SignedByte) {
      low = -140.0;
      high = 270.0;
    }
    else if (type == Orva::Real || type == Orva::Double) {
      low = -1e6;
      high = 1e6;
    }
    unsigned long long h = (unsigned long long) k * 2654435761ULL % 1000003ULL;
    double stored = low + (high - low) * (double) h / 1000003.0;
    stored = std::floor(stored * 2.0) / 2.0 + ((k % 3 == 0) ? 0.25 : 0.0);
    return stored * multiplier + base;
  }

  //! Writes every line (or every third, partly) of a new small test cube.
  void makeTestCube(std::string const &file, Orva::PixelType type, Orva::ByteOrder order,
                    Orva::Cube::Format format, double base, double multiplier,
                    bool partly) {
    Orva::Cube cube;
    cube.setDimensions(300, 257, 2);
    cube.setPixelType(type);
    cube.setByteOrder(order);
    cube.setFormat(format);
    cube.setBaseMultiplier(base, multiplier);
    cube.create(file);
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      if (partly && line.Line() % 3 != 0) continue;
      for (int i = 0; i < line.size(); i++) {
        line[i] = testValue(type, base, multiplier, line.Sample(i), line.Line(), line.Band());
      }
      cube.write(line);
    }
    cube.close();
  }

  //! A copy of a cube through the process P, in the input's pixel type and base.
  template <class P>
  void copyCube(std::string const &from, std::string const &to,
                std::string const &attributes, int tile) {
    Orva::Cube in;
    in.open(from);
    int ns = in.getSampleCount(), nl = in.getLineCount(), nb = in.getBandCount();
    in.close();
    P process;
    process.SetInputCube(from, Orva::DidoDidributeInput(), 0);
    process.SetOutputCube(to, Orva::DidoDidributeOutput(attributes), ns, nl, nb);
    if constexpr (std::is_same<P, Orva::ProcessByTile>::value) {
      process.SetTileSize(tile, tile);
    }
    process.StartProcess(copyBuffer);
    process.EndProcess();
  }

  //! The cubes whose bytes bench/cube-bytes.sh checks, written into dir.
  void writeOutputs(std::string const &dir) {
    auto in = [&dir](std::string const &name) { return dir + "/" + name; };

    makeSource(in("source.cub"));
    copyCube<Orva::ProcessByLine>(in("source.cub"), in("source-line.cub"),
                                  "+Real+Tile+Attached", 0);
    copyCube<Orva::ProcessByTile>(in("source.cub"), in("source-tile.cub"),
                                  "+Real+Tile+Attached", tileSize);
    makeSource(in("bsq.cub"), Orva::Cube::Bsq);
    copyCube<Orva::ProcessByLine>(in("bsq.cub"), in("bsq-line.cub"), "+Real+Bsq+Attached", 0);

    const Orva::PixelType types[] = {Orva::UnsignedByte, Orva::SignedByte,
                                     Orva::UnsignedWord, Orva::SignedWord,
                                     Orva::UnsignedInteger, Orva::SignedInteger,
                                     Orva::Real, Orva::Double};
    struct Scaling {
      char const *name;
      double base;
      double multiplier;
    };
    const Scaling scalings[] = {{"plain", 0.0, 1.0}, {"scaled", 10.0, 2.0},
                                {"negzero", -0.0, 1.0}};
    for (Orva::PixelType type : types) {
      for (Orva::ByteOrder order : {Orva::Lsb, Orva::Msb}) {
        for (Orva::Cube::Format format : {Orva::Cube::Bsq, Orva::Cube::Tile}) {
          for (Scaling const &scaling : scalings) {
            std::string orderName = order == Orva::Lsb ? "Lsb" : "Msb";
            std::string formatName = format == Orva::Cube::Bsq ? "Bsq" : "Tile";
            std::string name = Orva::PixelTypeName(type) + "-" + orderName + "-" +
                               formatName + "-" + scaling.name;
            makeTestCube(in(name + ".cub"), type, order, format, scaling.base,
                         scaling.multiplier, false);
            makeTestCube(in(name + "-partly.cub"), type, order, format, scaling.base,
                         scaling.multiplier, true);
            std::string attributes = "+" + formatName + "+" + orderName + "+Attached";
            copyCube<Orva::ProcessByLine>(in(name + ".cub"), in(name + "-line.cub"),
                                          attributes, 0);
            copyCube<Orva::ProcessByTile>(in(name + ".cub"), in(name + "-tile.cub"),
                                          attributes, 64);
          }
        }
      }
    }
  }
}

int main(int argc, char **argv) {
  // Our own options first; the rest goes to Google Benchmark.
  std::string outputs;
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv, [&](std::string const &arg) {
    return OrvaBench::parseOutputsOption(arg, outputs);
  });

  if (!outputs.empty()) {
    try {
      quietPreferences();
      writeOutputs(outputs);
    }
    catch (Orva::iException &) {
      return Orva::iException::Report(false);
    }
    return 0;
  }

  if (!OrvaBench::makeDefaultDir(argv[0], "process-bench")) return 1;


  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    quietPreferences();
    std::printf("cube data size %lld bytes (%d samples x %d lines, Real), files in %s\n",
                dataBytes(), samples, cubeLines(), config().dir.c_str());

    struct Case {
      char const *name;
      CacheState cache;
    };
    for (Case c : {Case{"Cold", Cold}, Case{"Warm", Warm}}) {
      benchmark::RegisterBenchmark((std::string("CopyByLine/") + c.name).c_str(),
                                   BM_Copy<Orva::ProcessByLine>, c.cache)
          ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((std::string("CopyByTile/") + c.name).c_str(),
                                   BM_Copy<Orva::ProcessByTile>, c.cache)
          ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    if (QStandardPaths::findExecutable("gdal_translate").isEmpty()) {
      std::printf("gdal_translate not found: the GdalTranslate comparison is left out\n");
    }
    else {
      for (Case c : {Case{"Cold", Cold}, Case{"Warm", Warm}}) {
        benchmark::RegisterBenchmark((std::string("GdalTranslate/") + c.name).c_str(),
                                     BM_GdalTranslate, c.cache)
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
      }
    }
    run();
  });
}
