// Placing inputs into a mosaic, and rasterizing polygons into an average/count pair.
//
// Mosaic: 10 Real inputs of 1000 x 1000 pixels are placed into a 4000 x 4000
// mosaic (new for the first input) with each priority: input on top, average
// (one image band and its count band) and band comparison with origin
// tracking (one image band and the tracking band). The yardstick is an
// identity ProcessByLine copy of the same 10 inputs into new cubes; the
// "ratio" counter is the placement time divided by the yardstick's.
//
// Rasterize: 1000 random polygons (about 30 pixels across) burnt into a
// new 1000 x 1000 Real pair by ProcessPolygons (creating, filling and
// closing both cubes), against a plain even-odd point-in-polygon loop over
// the same candidate pixel centres of each polygon's envelope, which updates
// two in-memory arrays and then writes each into a file of floats. The
// "ratio" counter is the process's time over the plain loop's.
//
// The program needs ZEZUZODU naming an installation tree (for example the
// build's testtree) for its preferences; progress printing is turned off.
//
// Options (besides Google Benchmark's own):
//   --dir=PATH   where the files go; default a new directory beside the program
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "Application.h"
#include "Buffer.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "iException.h"
#include "LineManager.h"
#include "ProcessByLine.h"
#include "ProcessMosaic.h"
#include "ProcessPolygons.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

namespace {
  using OrvaBench::config;
  using OrvaBench::path;
  using OrvaBench::seconds;

  const int inputCount = 10;
  const int inputSize = 1000;
  const int mosaicSize = 4000;

  std::string inputName(int i) {
    return path("in" + std::to_string(i) + ".cub");
  }

  void makeInputs() {
    for (int i = 0; i < inputCount; i++) {
      Orva::Cube cube;
      cube.setDimensions(inputSize, inputSize, 1);
      cube.setPixelType(Orva::Real);
      cube.create(inputName(i));
      Orva::LineManager line(cube);
      for (line.begin(); !line.end(); line.next()) {
        for (int s = 0; s < line.size(); s++) line[s] = (s * 7 + line.Line() * 3 + i) % 251;
        cube.write(line);
      }
      Orva::PvlGroup bandBin("BandBin");
      bandBin.AddKeyword(Orva::PvlKeyword("OriginalBand", "1"));
      cube.putGroup(bandBin);
      cube.close();
    }
  }

  void makeMosaic(int bands) {
    Orva::Cube cube;
    cube.setDimensions(mosaicSize, mosaicSize, bands);
    cube.setPixelType(Orva::Real);
    cube.create(path("mosaic.cub"));
    cube.close();
  }

  void identity(Orva::Buffer &in, Orva::Buffer &out) {
    for (int i = 0; i < in.size(); i++) out[i] = in[i];
  }

  double copyInputs() {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < inputCount; i++) {
      Orva::ProcessByLine p;
      Orva::DidoDidributeInput att;
      p.SetInputCube(inputName(i), att, 0);
      p.Process::SetOutputCube(path("copy.cub"), Orva::DidoDidributeOutput("+Real"), inputSize,
                               inputSize, 1);
      p.StartProcess(identity);
      p.EndProcess();
    }
    return seconds(start);
  }

  void BM_Mosaic(benchmark::State &state, Orva::ProcessMosaic::OverlayPriority priority) {
    bool tracking = priority == Orva::ProcessMosaic::BandCompare;
    for (auto _ : state) {
      double plain = copyInputs();
      makeMosaic(2 - (priority == Orva::ProcessMosaic::InputOnTop));
      auto start = std::chrono::steady_clock::now();
      Orva::ProcessMosaic p;
      p.SetOverlayPriority(priority);
      p.SetMatchBandBin(false);
      p.SetOriginTracking(tracking);
      p.SetCompareBandNumber(1);
      p.SetNewMosaic(true);
      p.SetOutputCube("TO");
      for (int i = 0; i < inputCount; i++) {
        Orva::DidoDidributeInput att;
        p.ClearInputCubes();
        p.SetInputCube(inputName(i), att);
        int at = 1 + (i % 4) * 900 + (i / 4) * 250;
        p.StartProcess(at, 1 + (i % 5) * 700, 1);
        p.SetNewMosaic(false);
      }
      p.EndProcess();
      double measured = seconds(start);
      state.SetIterationTime(measured);
      state.counters["ratio"] = measured / plain;
      state.counters["copy_s"] = plain;
    }
  }

  struct Polygon {
    std::vector<double> xs, ys;
  };

  std::vector<Polygon> polygons() {
    std::mt19937 random(49);
    std::uniform_real_distribution<double> centre(-10, 1010), radius(5, 20), phase(0, 6.283);
    std::vector<Polygon> result(1000);
    for (Polygon &poly : result) {
      double cx = centre(random), cy = centre(random), start = phase(random);
      for (int k = 0; k < 7; k++) {
        double a = start + k * 6.283 / 7, r = radius(random);
        poly.xs.push_back(cx + r * std::cos(a));
        poly.ys.push_back(cy + r * std::sin(a));
      }
    }
    return result;
  }

  bool insideRing(const Polygon &p, double x, double y) {
    bool inside = false;
    size_t n = p.xs.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      if ((p.ys[i] > y) != (p.ys[j] > y) &&
          x < (p.xs[j] - p.xs[i]) * (y - p.ys[i]) / (p.ys[j] - p.ys[i]) + p.xs[i]) {
        inside = !inside;
      }
    }
    return inside;
  }

  double plainRasterize(const std::vector<Polygon> &polys) {
    auto start = std::chrono::steady_clock::now();
    std::vector<double> average(inputSize * inputSize, Orva::Null);
    std::vector<double> count(inputSize * inputSize, 0);
    for (const Polygon &p : polys) {
      double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
      for (size_t i = 0; i < p.xs.size(); i++) {
        minX = std::min(minX, p.xs[i]);
        maxX = std::max(maxX, p.xs[i]);
        minY = std::min(minY, p.ys[i]);
        maxY = std::max(maxY, p.ys[i]);
      }
      for (int x = std::max(1, (int) std::floor(minX)); x <= std::min(inputSize, (int) std::ceil(maxX)); x++) {
        for (int y = std::max(1, (int) std::floor(minY)); y <= std::min(inputSize, (int) std::ceil(maxY)); y++) {
          if (!insideRing(p, x, y)) continue;
          int k = (y - 1) * inputSize + x - 1;
          double n = count[k] + 1;
          average[k] = count[k] == 0 ? 1.0 : (average[k] * count[k] + 1.0) / n;
          count[k] = n;
        }
      }
    }
    // The two rasters are written out as files of floats, as the pair is.
    std::vector<float> stored(average.size());
    for (size_t i = 0; i < average.size(); i++) stored[i] = (float) average[i];
    std::ofstream(path("plain-avg.raw"), std::ios::binary)
        .write((const char *) stored.data(), (std::streamsize) (stored.size() * sizeof(float)));
    for (size_t i = 0; i < count.size(); i++) stored[i] = (float) count[i];
    std::ofstream(path("plain-count.raw"), std::ios::binary)
        .write((const char *) stored.data(), (std::streamsize) (stored.size() * sizeof(float)));
    double elapsed = seconds(start);
    std::remove(path("plain-avg.raw").c_str());
    std::remove(path("plain-count.raw").c_str());
    return elapsed;
  }

  void BM_Rasterize(benchmark::State &state) {
    std::vector<Polygon> polys = polygons();
    for (auto _ : state) {
      double plain = plainRasterize(polys);
      auto start = std::chrono::steady_clock::now();
      Orva::ProcessPolygons p;
      Orva::DidoDidributeOutput att("+Real");
      p.SetOutputCube(path("avg.cub"), path("count.cub"), att, inputSize, inputSize, 1);
      for (Polygon &poly : polys) {
        int band = 1;
        double value = 1.0;
        p.Rasterize(poly.xs, poly.ys, band, value);
      }
      p.EndProcess();
      double measured = seconds(start);
      state.SetIterationTime(measured);
      state.counters["ratio"] = measured / plain;
      state.counters["plain_s"] = plain;
    }
  }

  const char *programXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<application name=\"mosaicbench\">\n"
    "  <brief>Mosaic benchmark</brief>\n"
    "  <description>Names the mosaic.</description>\n"
    "  <category><item>Test</item></category>\n"
    "  <history><change name=\"Bench\" date=\"2026-01-01\">First.</change></history>\n"
    "  <groups>\n"
    "    <group name=\"Files\">\n"
    "      <parameter name=\"TO\">\n"
    "        <type>cube</type><fileMode>output</fileMode><pixelType>real</pixelType>\n"
    "        <brief>The mosaic</brief>\n"
    "      </parameter>\n"
    "    </group>\n"
    "  </groups>\n"
    "</application>\n";
}

int main(int argc, char **argv) {
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv);
  if (!OrvaBench::makeDefaultDir(argv[0], "mosaic-bench")) return 1;

  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    OrvaBench::quietPreferences();
    // The mosaic process opens its mosaic by program parameter.
    std::string program = path("mosaicbench");
    std::ofstream(program + ".xml") << programXml;
    std::string to = "TO=" + path("mosaic.cub");
    std::vector<char *> appArgs{program.data(), to.data(), nullptr};
    int appCount = 2;
    Orva::Application app(appCount, appArgs.data());
    OrvaBench::quietPreferences();

    makeInputs();
    struct Mode { const char *name; Orva::ProcessMosaic::OverlayPriority priority; };
    for (Mode m : {Mode{"Mosaic/InputOnTop", Orva::ProcessMosaic::InputOnTop},
                   Mode{"Mosaic/Average", Orva::ProcessMosaic::AverageOverlap},
                   Mode{"Mosaic/BandCompareTracking", Orva::ProcessMosaic::BandCompare}}) {
      benchmark::RegisterBenchmark(m.name, BM_Mosaic, m.priority)
          ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("Rasterize/1000Polygons", BM_Rasterize)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    run();
  });
}
