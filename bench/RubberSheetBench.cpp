// Resampling through the rubber-sheet process, measured against GDAL on the
// same pixel bytes.
//
// Enlarge2x: a Real cube (2048 x 2048 by default, band sequential) is
// enlarged by 2 with bilinear interpolation through the quad tree (tiles of
// 128) and through the pixel-by-pixel mode (tile size 2), and by gdalwarp
// warping the same grid (-ts of twice the edge, -r bilinear, pixel/line
// coordinates on both sides) reading the cube's own bytes through a VRT raw
// band into a float GeoTIFF; each side's time runs from the start of the
// run to the closed output file. Counters: quad_tree_vs_gdal and
// pixel_mode_vs_gdal (time ratios to gdalwarp), pixel_mode_vs_quad_tree,
// and the transformation calls per output pixel of each mode.
//
// Average2x: a 4096 x 4096 Real cube reduced by 2 with Average through
// ProcessByLine, against gdal_translate -outsize 50% 50% -r average; counter
// vs_gdal. The manual time of each benchmark is the library's (quad tree).
//
// Files stay in the page cache: both sides are measured compute-bound.
// The program needs ZEZUZODU naming an installation tree (for example the
// build's testtree) for its preferences; progress printing is turned off.
//
// Options (besides Google Benchmark's own):
//   --enlarge-size=N   edge of the enlarged cube; default 2048
//   --average-size=N   edge of the averaged cube; default 4096
//   --dir=PATH         where the files go; default a new directory beside the
//                      program (in the build tree), removed afterwards
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStringList>

#include "BenchSupport.h"

#include "Average.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "Enlarge.h"
#include "iException.h"
#include "Interpolator.h"
#include "LineManager.h"
#include "ProcessByLine.h"
#include "ProcessRubberSheet.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "Transform.h"

namespace {

  using namespace OrvaBench;

  int enlargeSize = 2048;
  int averageSize = 4096;

  //! Passes a transformation through, counting its calls.
  class Counted : public Orva::Transform {
    public:
      explicit Counted(Orva::Transform &inner) : m_inner(inner) {
      }
      int OutputSamples() const override {
        return m_inner.OutputSamples();
      }
      int OutputLines() const override {
        return m_inner.OutputLines();
      }
      bool Xform(double &is, double &il, double os, double ol) override {
        calls++;
        return m_inner.Xform(is, il, os, ol);
      }
      long long calls = 0;
    private:
      Orva::Transform &m_inner;
  };

  //! A band-sequential Real cube of n x n smooth values; its VRT beside it.
  void makeSource(std::string const &file, int n) {
    {
      Orva::Cube cube;
      cube.setDimensions(n, n, 1);
      cube.setPixelType(Orva::Real);
      cube.setFormat(Orva::Cube::Bsq);
      cube.create(file);
      Orva::LineManager line(cube);
      for (line.begin(); !line.end(); line.next()) {
        for (int s = 0; s < line.size(); s++) {
          line[s] = 100.0 * std::sin(0.01 * s) * std::cos(0.013 * line.Line()) + 0.01 * s;
        }
        cube.write(line);
      }
      cube.close();
    }
    Orva::Cube cube;
    cube.open(file);
    long long start =
        cube.getLabel()->FindObject("OrvaCube").FindObject("Core")["StartByte"][0].ToBigInteger();
    std::ofstream vrt(file + ".vrt");
    vrt << "<VRTDataset rasterXSize=\"" << n << "\" rasterYSize=\"" << n << "\">\n"
        << "  <VRTRasterBand dataType=\"Float32\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
        << "    <SourceFilename relativeToVRT=\"0\">" << file << "</SourceFilename>\n"
        << "    <ImageOffset>" << start - 1 << "</ImageOffset>\n"
        << "    <PixelOffset>4</PixelOffset>\n"
        << "    <LineOffset>" << 4LL * n << "</LineOffset>\n"
        << "    <ByteOrder>LSB</ByteOrder>\n"
        << "  </VRTRasterBand>\n</VRTDataset>\n";
  }

  //! Runs a GDAL program with the arguments; seconds from its start to its end.
  double gdalRun(QString const &program, QStringList const &args) {
    auto start = std::chrono::steady_clock::now();
    QProcess proc;
    proc.start(program, args);
    if (!proc.waitForFinished(-1) || proc.exitCode() != 0) {
      std::fprintf(stderr, "%s failed: %s\n", program.toLocal8Bit().constData(),
                   proc.readAllStandardError().constData());
    }
    return seconds(start);
  }

  //! gdal_translate of the cube's VRT to a float GeoTIFF; seconds.
  double gdalTranslate(std::string const &source, std::string const &size,
                       std::string const &method) {
    std::string out = path("gdal.tif");
    QStringList args;
    args << "-q" << "-of" << "GTiff" << "-ot" << "Float32" << "-outsize"
         << QString::fromStdString(size) << QString::fromStdString(size) << "-r"
         << QString::fromStdString(method) << QString::fromStdString(source + ".vrt")
         << QString::fromStdString(out);
    double elapsed = gdalRun("gdal_translate", args);
    std::remove(out.c_str());
    return elapsed;
  }

  /**
   * gdalwarp of the cube's VRT onto a grid of edge x edge pixels over the
   * same area, bilinear, to a float GeoTIFF; seconds. Without
   * georeferencing both grids are taken in pixel and line coordinates.
   */
  double gdalWarp(std::string const &source, int edge) {
    std::string out = path("gdal.tif");
    QStringList args;
    args << "-q" << "-overwrite" << "-of" << "GTiff" << "-ot" << "Float32" << "-ts"
         << QString::number(edge) << QString::number(edge) << "-r" << "bilinear"
         << "-to" << "SRC_METHOD=NO_GEOTRANSFORM" << "-to" << "DST_METHOD=NO_GEOTRANSFORM"
         << QString::fromStdString(source + ".vrt") << QString::fromStdString(out);
    double elapsed = gdalRun("gdalwarp", args);
    std::remove(out.c_str());
    return elapsed;
  }

  //! Enlarges source by 2 with bilinear interpolation at the given tile size; seconds.
  double enlarge(std::string const &source, int tileSize, long long &calls) {
    std::string out = path("enlarged.cub");
    auto start = std::chrono::steady_clock::now();
    {
      Orva::ProcessRubberSheet p;
      Orva::Cube *in = p.SetInputCube(source, Orva::DidoDidributeInput(), 0);
      Orva::Enlarge enlarge(in, 2, 2);
      Counted counted(enlarge);
      p.SetOutputCube(out, Orva::DidoDidributeOutput("+Real"), enlarge.OutputSamples(),
                      enlarge.OutputLines(), 1);
      p.SetTileSize(tileSize);
      Orva::Interpolator interp(Orva::Interpolator::BiLinearType);
      p.StartProcess(counted, interp);
      p.EndProcess();
      calls = counted.calls;
    }
    double elapsed = seconds(start);
    std::remove(out.c_str());
    return elapsed;
  }

  void BM_Enlarge(benchmark::State &state) {
    std::string source = path("enlarge.cub");
    makeSource(source, enlargeSize);
    double gdal = 0, quad = 0, pixel = 0;
    long long quadCalls = 0, pixelCalls = 0;
    for (auto _ : state) {
      gdal += gdalWarp(source, 2 * enlargeSize);
      double elapsed = enlarge(source, 128, quadCalls);
      quad += elapsed;
      pixel += enlarge(source, 2, pixelCalls);
      state.SetIterationTime(elapsed);
    }
    double outPixels = 4.0 * enlargeSize * enlargeSize;
    state.counters["quad_tree_vs_gdal"] = quad / gdal;
    state.counters["pixel_mode_vs_gdal"] = pixel / gdal;
    state.counters["pixel_mode_vs_quad_tree"] = pixel / quad;
    state.counters["quad_tree_calls_per_pixel"] = quadCalls / outPixels;
    state.counters["pixel_mode_calls_per_pixel"] = pixelCalls / outPixels;
    std::remove(source.c_str());
    std::remove((source + ".vrt").c_str());
  }

  //! Averages source by 2 through ProcessByLine; seconds.
  double average(std::string const &source) {
    std::string out = path("averaged.cub");
    auto start = std::chrono::steady_clock::now();
    {
      Orva::Cube in;
      in.open(source);
      Orva::Average average(&in, {}, 2, 2, 0.5, "NULL");
      Orva::ProcessByLine p;
      p.SetOutputCube(out, Orva::DidoDidributeOutput("+Real"), average.OutputSamples(),
                      average.OutputLines(), 1);
      p.StartProcess(average);
      p.EndProcess();
    }
    double elapsed = seconds(start);
    std::remove(out.c_str());
    return elapsed;
  }

  void BM_Average(benchmark::State &state) {
    std::string source = path("average.cub");
    makeSource(source, averageSize);
    double gdal = 0, ours = 0;
    for (auto _ : state) {
      gdal += gdalTranslate(source, "50%", "average");
      double elapsed = average(source);
      ours += elapsed;
      state.SetIterationTime(elapsed);
    }
    state.counters["vs_gdal"] = ours / gdal;
    std::remove(source.c_str());
    std::remove((source + ".vrt").c_str());
  }
}

int main(int argc, char **argv) {
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv, [](std::string const &arg) {
    if (arg.rfind("--enlarge-size=", 0) == 0) enlargeSize = std::stoi(arg.substr(15));
    else if (arg.rfind("--average-size=", 0) == 0) averageSize = std::stoi(arg.substr(15));
    else return false;
    return true;
  });

  if (!OrvaBench::makeDefaultDir(argv[0], "rubbersheet-bench")) return 1;

  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    quietPreferences();
    std::printf("enlarged cube %d x %d, averaged cube %d x %d (Real), files in %s\n",
                enlargeSize, enlargeSize, averageSize, averageSize, config().dir.c_str());
    benchmark::RegisterBenchmark("Enlarge2xBilinear", BM_Enlarge)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Average2x", BM_Average)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    run();
  });
}
