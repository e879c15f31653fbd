// The camera pipeline on the generated test kernels (the test tree's
// TESTCRAFT/FRAMECAM and TESTCRAFT/LINECAM plug-ins, nadir pointing).
//
// BM_FramingSetImage: Camera::SetImage with UniversalLatitude and
// UniversalLongitude at 2^20 seeded random sub-pixel positions of a cached
// framing cube, against two yardsticks of the same chain written as a user
// would (the focal-plane point as look vector, one precombined rotation into
// the body-fixed frame, the ray-ellipsoid root, latitude and longitude): a
// plain C++ loop, timed beside ours in every pass, and numpy over all
// positions at once, timed by /usr/bin/python3 inside Python. Each side
// allocates and frees its two result arrays in the timed part. "ratio" is
// the median of SetImage's passes over the plain loop's, "numpy_ratio" over
// numpy's median (absent without numpy); "max_diff_deg" is the largest
// difference between SetImage's and the plain loop's results.
//
// BM_GroundToImage: SetUniversalGround of points under an 8 x 8 grid, for the
// line-scan camera (a search in time) against the framing camera; "ratio" is
// line-scan over framing and "probes" the focal-plane evaluations per call.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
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
#include "Distance.h"
#include "iTime.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "SpiceRotation.h"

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

  //! Sub-pixel positions of the framing benchmark.
  const int Positions = 1 << 20;
  //! Timed passes of each side; the medians are reported.
  const int Passes = 7;

  //! Seeded random sub-pixel positions over the image, sample then line for each.
  std::vector<double> randomPositions() {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> within(0.5, Size + 0.5);
    std::vector<double> positions(2 * Positions);
    for (double &v : positions) v = within(random);
    return positions;
  }

  double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }

  /**
   * What a user reads from the camera once to write the chain out: the focal
   * plane's affine transforms, the boresight, the focal length, the
   * spacecraft position, the one rotation from the instrument frame to the
   * body-fixed frame, and the radii.
   */
  struct Chain {
    double transx[3], transy[3];
    double boresightSample, boresightLine, focalLength;
    double spacecraft[3];
    double rotation[9];  //!< instrument to body-fixed, row-major
    double radii[3];     //!< km

    explicit Chain(Orva::Camera &cam) {
      // The camera released its kernels with the cache: the transforms come from the kernel.
      std::string ik = "INS" + std::to_string(cam.NaifIkCode());
      furnsh_c(instrumentKernel().c_str());
      SpiceInt n = 0;
      SpiceBoolean found = SPICEFALSE;
      gdpool_c((ik + "_TRANSX").c_str(), 0, 3, &n, transx, &found);
      gdpool_c((ik + "_TRANSY").c_str(), 0, 3, &n, transy, &found);
      unload_c(instrumentKernel().c_str());
      boresightSample = cam.FocalPlaneMap()->DetectorSampleOrigin();
      boresightLine = cam.FocalPlaneMap()->DetectorLineOrigin();
      focalLength = cam.FocalLength();
      cam.InstrumentPosition(spacecraft);
      // body = TJ * transpose(CJ) * instrument
      std::vector<double> cj = cam.instrumentRotation()->Matrix();
      std::vector<double> tj = cam.bodyRotation()->Matrix();
      for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
          rotation[3 * i + j] = tj[3 * i] * cj[3 * j] + tj[3 * i + 1] * cj[3 * j + 1] +
                                tj[3 * i + 2] * cj[3 * j + 2];
        }
      }
      Orva::Distance r[3];
      cam.Radii(r);
      for (int i = 0; i < 3; i++) radii[i] = r[i].GetKilometers();
    }
  };

  /**
   * The plain loop a user writes for the same chain: the focal-plane point
   * of each position as the look vector, one precombined rotation into the
   * body-fixed frame, the nearer root of the ray-ellipsoid quadratic, and
   * planetocentric latitude and positive-east longitude in degrees (Null off
   * the body). Returns its seconds; the results go to lat and lon.
   */
  double plainChain(Chain const &c, std::vector<double> const &positions,
                    std::vector<double> &lat, std::vector<double> &lon) {
    auto start = std::chrono::steady_clock::now();
    std::vector<double> la(Positions), lo(Positions);
    double const *m = c.rotation, *s = c.spacecraft;
    double w[3] = {1.0 / (c.radii[0] * c.radii[0]), 1.0 / (c.radii[1] * c.radii[1]),
                   1.0 / (c.radii[2] * c.radii[2])};
    double qc = s[0] * s[0] * w[0] + s[1] * s[1] * w[1] + s[2] * s[2] * w[2] - 1.0;
    const double degrees = 180.0 / M_PI;
    for (int i = 0; i < Positions; i++) {
      double cs = positions[2 * i] - c.boresightSample;
      double cl = positions[2 * i + 1] - c.boresightLine;
      double x = c.transx[0] + c.transx[1] * cs + c.transx[2] * cl;
      double y = c.transy[0] + c.transy[1] * cs + c.transy[2] * cl;
      double z = c.focalLength;
      double d[3];
      for (int k = 0; k < 3; k++) d[k] = m[3 * k] * x + m[3 * k + 1] * y + m[3 * k + 2] * z;
      double qa = d[0] * d[0] * w[0] + d[1] * d[1] * w[1] + d[2] * d[2] * w[2];
      double qb = s[0] * d[0] * w[0] + s[1] * d[1] * w[1] + s[2] * d[2] * w[2];
      double disc = qb * qb - qa * qc;
      if (disc < 0.0 || qb >= 0.0) {
        la[i] = lo[i] = Orva::Null;
        continue;
      }
      double t = (-qb - std::sqrt(disc)) / qa;
      double p[3] = {s[0] + t * d[0], s[1] + t * d[1], s[2] + t * d[2]};
      la[i] = std::atan2(p[2], std::sqrt(p[0] * p[0] + p[1] * p[1])) * degrees;
      double l = std::atan2(p[1], p[0]) * degrees;
      lo[i] = l < 0.0 ? l + 360.0 : l;
    }
    // The results are kept; the arrays they replace are freed in the timed part.
    lat.swap(la);
    lon.swap(lo);
    std::vector<double>().swap(la);
    std::vector<double>().swap(lo);
    return seconds(start);
  }

  /**
   * The same chain in numpy over all positions at once, with the same one
   * rotation, timed inside Python (the median of its runs).
   */
  const char *numpyScript =
      "import sys, time, statistics\n"
      "try:\n"
      "    import numpy as np\n"
      "except ImportError:\n"
      "    sys.exit(3)\n"
      "v = [float(a) for a in sys.argv[2:26]]\n"
      "tx, ty = np.array(v[0:3]), np.array(v[3:6])\n"
      "bs, bl, f = v[6], v[7], v[8]\n"
      "s = np.array(v[9:12])\n"
      "m = np.array(v[12:21]).reshape(3, 3)\n"
      "w = 1.0 / np.array(v[21:24]) ** 2\n"
      "runs = int(sys.argv[26])\n"
      "pos = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, 2)\n"
      "def chain():\n"
      "    cs = pos[:, 0] - bs\n"
      "    cl = pos[:, 1] - bl\n"
      "    look = np.stack([tx[0] + tx[1] * cs + tx[2] * cl,\n"
      "                     ty[0] + ty[1] * cs + ty[2] * cl,\n"
      "                     np.full_like(cs, f)])\n"
      "    d = m @ look\n"
      "    qa = w @ (d * d)\n"
      "    qb = (w * s) @ d\n"
      "    qc = w @ (s * s) - 1.0\n"
      "    disc = qb * qb - qa * qc\n"
      "    hit = (disc >= 0.0) & (qb < 0.0)\n"
      "    t = (-qb - np.sqrt(np.where(hit, disc, 0.0))) / qa\n"
      "    p = s[:, None] + t * d\n"
      "    lat = np.degrees(np.arctan2(p[2], np.hypot(p[0], p[1])))\n"
      "    lon = np.degrees(np.arctan2(p[1], p[0]))\n"
      "    lon = np.where(lon < 0.0, lon + 360.0, lon)\n"
      "    return np.where(hit, lat, np.nan), np.where(hit, lon, np.nan)\n"
      "times = []\n"
      "for _ in range(runs):\n"
      "    start = time.perf_counter()\n"
      "    lat, lon = chain()\n"
      "    del lat, lon\n"
      "    times.append(time.perf_counter() - start)\n"
      "print(repr(statistics.median(times)))\n";

  //! Median seconds of the numpy chain over the positions; negative without numpy.
  double numpyChain(Chain const &c, std::vector<double> const &positions, int runs) {
    static OrvaBench::TempFolder folder("orvacamerabenchnumpy");
    std::string path = folder.path() + "/positions.f64";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return -1.0;
    fwrite(positions.data(), sizeof(double), positions.size(), f);
    fclose(f);
    QStringList args;
    args << "-c" << numpyScript << QString::fromStdString(path);
    auto put = [&args](double v) { args << QString::number(v, 'g', 17); };
    for (double v : c.transx) put(v);
    for (double v : c.transy) put(v);
    put(c.boresightSample);
    put(c.boresightLine);
    put(c.focalLength);
    for (double v : c.spacecraft) put(v);
    for (double v : c.rotation) put(v);
    for (double v : c.radii) put(v);
    args << QString::number(runs);
    return OrvaBench::pythonSeconds(args);
  }

  //! Seconds of SetImage with latitude and longitude (Null off the body) at every position.
  double setImageChain(Orva::Camera &cam, std::vector<double> const &positions,
                       std::vector<double> &lat, std::vector<double> &lon) {
    auto start = std::chrono::steady_clock::now();
    std::vector<double> la(Positions), lo(Positions);
    for (int i = 0; i < Positions; i++) {
      if (cam.SetImage(positions[2 * i], positions[2 * i + 1])) {
        la[i] = cam.UniversalLatitude();
        lo[i] = cam.UniversalLongitude();
      }
      else {
        la[i] = lo[i] = Orva::Null;
      }
    }
    // The results are kept; the arrays they replace are freed in the timed part.
    lat.swap(la);
    lon.swap(lo);
    std::vector<double>().swap(la);
    std::vector<double>().swap(lo);
    return seconds(start);
  }
}

static void BM_FramingSetImage(benchmark::State &state) {
  Orva::Pvl lab;
  std::unique_ptr<Orva::Camera> cam = camera(false, lab);
  cam->SetImage(32.5, 32.5);
  Chain chain(*cam);
  std::vector<double> positions = randomPositions();
  std::vector<double> ours, plain, latA, lonA, latB, lonB;
  for (auto _ : state) {
    double elapsed = setImageChain(*cam, positions, latA, lonA);
    ours.push_back(elapsed);
    state.SetIterationTime(elapsed);
    plain.push_back(plainChain(chain, positions, latB, lonB));
  }
  // The two sides compute the same chain: their largest difference in degrees.
  double worst = 0.0;
  for (int i = 0; i < Positions; i++) {
    if ((latA[i] == Orva::Null) != (latB[i] == Orva::Null)) worst = HUGE_VAL;
    if (latA[i] == Orva::Null || latB[i] == Orva::Null) continue;
    double dLon = std::fabs(lonA[i] - lonB[i]);
    worst = std::max({worst, std::fabs(latA[i] - latB[i]), std::min(dLon, 360.0 - dLon)});
  }
  double oursMedian = median(ours), plainMedian = median(plain);
  state.counters["ratio"] = oursMedian / plainMedian;
  state.counters["positions"] = Positions;
  state.counters["setimage_ns"] = oursMedian * 1e9 / Positions;
  state.counters["plain_ns"] = plainMedian * 1e9 / Positions;
  state.counters["max_diff_deg"] = worst;
  double numpy = numpyChain(chain, positions, Passes);
  if (numpy > 0.0) {
    state.counters["numpy_ratio"] = oursMedian / numpy;
    state.counters["numpy_ns"] = numpy * 1e9 / Positions;
  }
}
BENCHMARK(BM_FramingSetImage)->UseManualTime()->Iterations(Passes)->Unit(benchmark::kMillisecond);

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
