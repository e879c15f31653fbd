// The camera pipeline on the generated test kernels (the test tree's
// TESTCRAFT/FRAMECAM and TESTCRAFT/LINECAM plug-ins, nadir pointing).
//
// BM_FramingSetImage: Camera::SetImage over a 64 x 64 pixel grid of a cached
// framing cube, against two yardsticks doing the same work per pixel (affine
// look vector, two 3 x 3 rotations, a ray-ellipsoid solve, latitude and
// longitude): a hand-written loop, timed in every iteration beside ours, and
// the same chain over the whole grid in numpy arrays, timed by
// /usr/bin/python3 (the median of 200 runs, inside Python). "ratio" is
// SetImage's time over the hand-written loop's, "numpy_ratio" SetImage's
// time over numpy's (absent without numpy).
//
// BM_GroundToImage: SetUniversalGround of points under an 8 x 8 grid, for the
// line-scan camera (a search in time) against the framing camera; "ratio" is
// line-scan over framing and "probes" the focal-plane evaluations per call.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "Camera.h"
#include "CameraFactory.h"
#include "CameraFocalPlaneMap.h"
#include "iTime.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace {

  using OrvaBench::seconds;

  const std::string Tree = ORVA_BENCH_TREE;
  const std::string Kernels = Tree + "/data/kernels";
  const int Size = 64;

  //! A focal-plane map that counts its focal-plane-to-detector evaluations.
  class CountingFocalPlane : public Orva::CameraFocalPlaneMap {
    public:
      CountingFocalPlane(Orva::Camera *camera, Orva::CameraFocalPlaneMap const &old)
          : CameraFocalPlaneMap(camera, camera->NaifIkCode()) {
        SetDetectorOrigin(old.DetectorSampleOrigin(), old.DetectorLineOrigin());
        SetDetectorOffset(old.DetectorSampleOffset(), old.DetectorLineOffset());
      }
      bool SetFocalPlane(const double dx, const double dy) override {
        calls++;
        return CameraFocalPlaneMap::SetFocalPlane(dx, dy);
      }
      long long calls = 0;
  };

  //! The instrument kernel of both cameras, written once into a temporary folder.
  std::string instrumentKernel() {
    static std::string path;
    if (!path.empty()) return path;
    static OrvaBench::TempFolder folder("orvacamerabench");
    path = folder.path() + "/cam.ti";
    FILE *f = fopen(path.c_str(), "w");
    fputs("KPL/IK\n\\begindata\n"
          "FRAME_ORVACAM = -999001\nFRAME_-999001_NAME = 'ORVACAM'\n"
          "FRAME_-999001_CLASS = 4\nFRAME_-999001_CLASS_ID = -999001\n"
          "FRAME_-999001_CENTER = -999\nTKFRAME_-999001_RELATIVE = 'J2000'\n"
          "TKFRAME_-999001_SPEC = 'ANGLES'\nTKFRAME_-999001_UNITS = 'RADIANS'\n"
          "TKFRAME_-999001_AXES = ( 1 2 3 )\nTKFRAME_-999001_ANGLES = ( 0.0 0.0 0.0 )\n"
          "INS-999001_FOCAL_LENGTH = 35.0\nINS-999001_PIXEL_PITCH = 0.01\n"
          "INS-999001_TRANSX = ( 0.0 0.0 0.01 )\nINS-999001_TRANSY = ( 0.0 0.01 0.0 )\n"
          "INS-999001_ITRANSS = ( 0.0 0.0 100.0 )\nINS-999001_ITRANSL = ( 0.0 100.0 0.0 )\n"
          "INS-999001_OD_K = ( 0.0 0.0 0.0 )\n"
          "INS-999001_BORESIGHT_SAMPLE = 32.5\nINS-999001_BORESIGHT_LINE = 0.0\n"
          "\\begintext\n", f);
    fclose(f);
    return path;
  }

  //! A camera of Size x Size pixels on the kernel road.
  std::unique_ptr<Orva::Camera> camera(bool lineScan, Orva::Pvl &lab) {
    setenv("ZEZUZODU", Tree.c_str(), 1);
    // The cameras unload the leap seconds with their kernels: the text is made once.
    static std::string startTime;
    if (startTime.empty()) {
      furnsh_c((Kernels + "/lsk/naif0001.tls").c_str());
      startTime = Orva::iTime(1000.0).UTC();
    }
    Orva::PvlObject cube("OrvaCube");
    Orva::PvlObject core("Core");
    Orva::PvlGroup dims("Dimensions");
    dims.AddKeyword(Orva::PvlKeyword("Samples", std::to_string(Size)));
    dims.AddKeyword(Orva::PvlKeyword("Lines", std::to_string(Size)));
    dims.AddKeyword(Orva::PvlKeyword("Bands", "1"));
    core.AddGroup(dims);
    cube.AddObject(core);
    Orva::PvlGroup inst("Instrument");
    auto put = [](Orva::PvlGroup &g, std::string const &n, std::string const &v) {
      g.AddKeyword(Orva::PvlKeyword(n, v));
    };
    put(inst, "SpacecraftName", "Test Craft");
    put(inst, "InstrumentId", lineScan ? "LineCam" : "FrameCam");
    put(inst, "TargetName", "Mars");
    put(inst, "StartTime", startTime);
    put(inst, "ExposureDuration", "0.5");
    put(inst, "LineRate", "0.05");
    cube.AddGroup(inst);
    Orva::PvlGroup k("Kernels");
    put(k, "NaifIkCode", "-999001");
    put(k, "TargetPosition", Kernels + "/spk/orvatest_main.bsp");
    put(k, "InstrumentPosition", Kernels + "/spk/orvatest_main.bsp");
    put(k, "InstrumentPointing", "Nadir");
    Orva::PvlKeyword shape("TargetAttitudeShape", Kernels + "/pck/pck00001.tpc");
    shape.AddValue(Kernels + "/pck/orvatest_frames.tpc");
    k.AddKeyword(shape);
    put(k, "Instrument", instrumentKernel());
    put(k, "InstrumentAddendum", "NULL");
    put(k, "LeapSecond", Kernels + "/lsk/naif0001.tls");
    put(k, "SpacecraftClock", Kernels + "/sclk/orvatest_one.tsc");
    put(k, "CameraVersion", "1");
    cube.AddGroup(k);
    lab.AddObject(cube);
    return std::unique_ptr<Orva::Camera>(Orva::CameraFactory::Create(lab));
  }

  // The frame of the hand-written loop and of numpy: the instrument's look
  // direction turned into J2000 and into the body-fixed frame.
  const double M1[9] = {0.36, 0.48, -0.8, -0.8, 0.6, 0.0, 0.48, 0.64, 0.6};
  const double M2[9] = {0.6, 0.0, 0.8, 0.0, 1.0, 0.0, -0.8, 0.0, 0.6};
  const double A = 3396.19, B = 3396.19, C = 3376.20;

  //! Seconds of the same work as SetImage per pixel over the grid, written out by hand.
  double handWritten(double const s[3]) {
    double sum = 0.0;
    auto start = std::chrono::steady_clock::now();
    for (int l = 1; l <= Size; l++) {
      for (int p = 1; p <= Size; p++) {
        double x = 0.01 * (l - 32.5), y = 0.01 * (p - 32.5), z = 35.0;
        double n = std::sqrt(x * x + y * y + z * z);
        double u[3] = {x / n, y / n, z / n}, j[3], d[3];
        for (int i = 0; i < 3; i++) j[i] = M1[i] * u[0] + M1[3 + i] * u[1] + M1[6 + i] * u[2];
        for (int i = 0; i < 3; i++) d[i] = M2[3 * i] * j[0] + M2[3 * i + 1] * j[1] + M2[3 * i + 2] * j[2];
        double qa = d[0] * d[0] / (A * A) + d[1] * d[1] / (B * B) + d[2] * d[2] / (C * C);
        double qb = 2 * (s[0] * d[0] / (A * A) + s[1] * d[1] / (B * B) + s[2] * d[2] / (C * C));
        double qc = s[0] * s[0] / (A * A) + s[1] * s[1] / (B * B) + s[2] * s[2] / (C * C) - 1;
        double disc = qb * qb - 4 * qa * qc;
        double t = disc < 0 ? 0.0 : (-qb - std::sqrt(disc)) / (2 * qa);
        double pt[3] = {s[0] + t * d[0], s[1] + t * d[1], s[2] + t * d[2]};
        sum += std::atan2(pt[1], pt[0]) + std::asin(pt[2] / std::sqrt(pt[0] * pt[0] + pt[1] * pt[1] + pt[2] * pt[2]));
      }
    }
    benchmark::DoNotOptimize(sum);
    return seconds(start);
  }

  //! The hand-written loop over the whole grid at once, in numpy arrays.
  const char *numpyScript =
      "import sys, time, statistics\n"
      "try:\n"
      "    import numpy as np\n"
      "except ImportError:\n"
      "    sys.exit(3)\n"
      "size = int(sys.argv[1])\n"
      "s = np.array([float(v) for v in sys.argv[2:5]])\n"
      "m1 = np.array([float(v) for v in sys.argv[5:14]]).reshape(3, 3)\n"
      "m2 = np.array([float(v) for v in sys.argv[14:23]]).reshape(3, 3)\n"
      "r2 = np.array([float(v) for v in sys.argv[23:26]]) ** 2\n"
      "runs = int(sys.argv[26])\n"
      "l, p = np.meshgrid(np.arange(1, size + 1), np.arange(1, size + 1), indexing='ij')\n"
      "def grid():\n"
      "    x = 0.01 * (l.ravel() - 32.5)\n"
      "    y = 0.01 * (p.ravel() - 32.5)\n"
      "    z = np.full_like(x, 35.0)\n"
      "    n = np.sqrt(x * x + y * y + z * z)\n"
      "    u = np.stack([x / n, y / n, z / n])\n"
      "    d = m2 @ (m1.T @ u)\n"
      "    qa = (d * d / r2[:, None]).sum(axis=0)\n"
      "    qb = 2 * (s[:, None] * d / r2[:, None]).sum(axis=0)\n"
      "    qc = (s * s / r2).sum() - 1\n"
      "    disc = qb * qb - 4 * qa * qc\n"
      "    t = np.where(disc < 0, 0.0, (-qb - np.sqrt(np.maximum(disc, 0.0))) / (2 * qa))\n"
      "    pt = s[:, None] + t * d\n"
      "    return (np.arctan2(pt[1], pt[0]) +\n"
      "            np.arcsin(pt[2] / np.sqrt((pt * pt).sum(axis=0)))).sum()\n"
      "times = []\n"
      "for _ in range(runs):\n"
      "    start = time.perf_counter()\n"
      "    grid()\n"
      "    times.append(time.perf_counter() - start)\n"
      "print(repr(statistics.median(times)))\n";

  //! Median seconds of the numpy grid over some runs; negative without numpy.
  double numpyGrid(double const s[3], int runs) {
    QStringList args;
    args << "-c" << numpyScript << QString::number(Size);
    for (int i = 0; i < 3; i++) args << QString::number(s[i], 'g', 17);
    for (double v : M1) args << QString::number(v, 'g', 17);
    for (double v : M2) args << QString::number(v, 'g', 17);
    for (double v : {A, B, C}) args << QString::number(v, 'g', 17);
    args << QString::number(runs);
    return OrvaBench::pythonSeconds(args);
  }
}

static void BM_FramingSetImage(benchmark::State &state) {
  Orva::Pvl lab;
  std::unique_ptr<Orva::Camera> cam = camera(false, lab);
  cam->SetImage(32.5, 32.5);
  double position[3];
  cam->InstrumentPosition(position);
  double total = 0.0, plain = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int l = 1; l <= Size; l++) {
      for (int s = 1; s <= Size; s++) benchmark::DoNotOptimize(cam->SetImage(s, l));
    }
    double elapsed = seconds(start);
    total += elapsed;
    state.SetIterationTime(elapsed);
    plain += handWritten(position);
  }
  double perGrid = total / state.iterations();
  state.counters["ratio"] = total / plain;
  state.counters["pixels"] = Size * Size;
  state.counters["setimage_ns_per_pixel"] = perGrid * 1e9 / (Size * Size);
  state.counters["plain_ns_per_pixel"] = plain / state.iterations() * 1e9 / (Size * Size);
  double numpy = numpyGrid(position, 200);
  if (numpy > 0.0) {
    state.counters["numpy_ratio"] = perGrid / numpy;
    state.counters["numpy_ns_per_pixel"] = numpy * 1e9 / (Size * Size);
  }
}
BENCHMARK(BM_FramingSetImage)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_GroundToImage(benchmark::State &state) {
  Orva::Pvl frameLab, lineLab;
  std::unique_ptr<Orva::Camera> frame = camera(false, frameLab);
  std::unique_ptr<Orva::Camera> line = camera(true, lineLab);
  // The cameras released their kernels with the cache: the counting map reads them again.
  furnsh_c(instrumentKernel().c_str());
  CountingFocalPlane *counter = new CountingFocalPlane(line.get(), *line->FocalPlaneMap());
  unload_c(instrumentKernel().c_str());

  // Points under an 8 x 8 grid of each camera's image.
  auto grid = [](Orva::Camera &cam) {
    std::vector<std::pair<double, double> > points;
    for (int l = 4; l <= Size; l += 8) {
      for (int s = 4; s <= Size; s += 8) {
        if (cam.SetImage(s, l)) points.push_back({cam.UniversalLatitude(), cam.UniversalLongitude()});
      }
    }
    return points;
  };
  std::vector<std::pair<double, double> > framePoints = grid(*frame), linePoints = grid(*line);

  double lineTotal = 0.0, frameTotal = 0.0;
  long long calls = 0;
  for (auto _ : state) {
    counter->calls = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto const &p : linePoints) benchmark::DoNotOptimize(line->SetUniversalGround(p.first, p.second));
    double elapsed = seconds(start);
    calls += counter->calls;
    lineTotal += elapsed;
    state.SetIterationTime(elapsed);
    start = std::chrono::steady_clock::now();
    for (auto const &p : framePoints) benchmark::DoNotOptimize(frame->SetUniversalGround(p.first, p.second));
    frameTotal += seconds(start);
  }
  state.counters["ratio"] = (lineTotal / linePoints.size()) / (frameTotal / framePoints.size());
  state.counters["probes"] = (double) calls / state.iterations() / linePoints.size();
  state.counters["points"] = linePoints.size();
}
BENCHMARK(BM_GroundToImage)->UseManualTime()->Unit(benchmark::kMillisecond);
