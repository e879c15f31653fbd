// Spice::CreateCache for a line-scan observation of 10,000 and 50,000 lines
// (one cache point a line) on the generated test kernels. The "growth"
// counter is T(50,000) / T(10,000) (linear growth gives about 5); the
// "over_reads" counter divides the cache time by the time of the kernel
// reads alone (spkez_c and pxform_c at the same times).
#include <chrono>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "iTime.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Spice.h"

namespace {

  using OrvaBench::seconds;

  const std::string Kernels = ORVA_BENCH_KERNELS;
  const double Start = 760.0;      // the sun's light time needs the ephemeris before it
  const double LineRate = 0.0048;  // 50,000 lines end at 1000 s, inside the pointing

  Orva::Pvl label() {
    Orva::Pvl lab;
    Orva::PvlObject cube("OrvaCube");
    Orva::PvlGroup instrument("Instrument");
    instrument.AddKeyword(Orva::PvlKeyword("TargetName", "Mars"));
    cube.AddGroup(instrument);
    Orva::PvlGroup k("Kernels");
    auto add = [&k](std::string const &name, std::string const &value) {
      k.AddKeyword(Orva::PvlKeyword(name, value));
    };
    add("NaifIkCode", "-999001");
    add("NaifCkCode", "-77000");
    add("NaifSclkCode", "-77");
    add("TargetPosition", Kernels + "/spk/orvatest_main.bsp");
    add("InstrumentPosition", Kernels + "/spk/orvatest_main.bsp");
    add("InstrumentPointing", Kernels + "/ck/orvatest_ck_a.bc");
    add("Frame", Kernels + "/fk/orvatest.tf");
    Orva::PvlKeyword shape("TargetAttitudeShape", Kernels + "/pck/pck00001.tpc");
    shape.AddValue(Kernels + "/pck/orvatest_frames.tpc");
    k.AddKeyword(shape);
    add("Instrument", Kernels + "/ik/orvatest.ti");
    add("InstrumentAddendum", "NULL");
    add("LeapSecond", Kernels + "/lsk/naif0001.tls");
    add("SpacecraftClock", Kernels + "/sclk/orvatest_ck.tsc");
    cube.AddGroup(k);
    lab.AddObject(cube);
    return lab;
  }

  std::map<int, double> &cacheTimes() {
    static std::map<int, double> times;
    return times;
  }

}

static void BM_CreateCache(benchmark::State &state) {
  int lines = (int) state.range(0);
  double end = Start + lines * LineRate;
  double total = 0.0;
  for (auto _ : state) {
    Orva::Pvl lab = label();
    Orva::Spice spice(lab);
    auto start = std::chrono::steady_clock::now();
    spice.CreateCache(Orva::iTime(Start), Orva::iTime(end), lines, 1e-4);
    double elapsed = seconds(start);
    total += elapsed;
    state.SetIterationTime(elapsed);
  }
  double perRun = total / state.iterations();
  cacheTimes()[lines] = perRun;
  if (cacheTimes().count(lines / 5)) state.counters["growth"] = perRun / cacheTimes()[lines / 5];

  // The yardstick: the kernel reads of the instrument position and pointing alone.
  Orva::Pvl lab = label();
  Orva::Spice spice(lab);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < lines; i++) {
    double et = Start + i * (end - Start) / (lines - 1), s[6], lt, m[3][3];
    spkez_c(-999, et, "J2000", "NONE", 499, s, &lt);
    pxform_c("J2000", "ORVA_SC", et, m);
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(m);
  }
  double reads = seconds(start);
  state.counters["over_reads"] = perRun / reads;
  state.counters["reads_ms"] = reads * 1e3;
}
BENCHMARK(BM_CreateCache)->Arg(10000)->Arg(50000)->UseManualTime()
  ->Unit(benchmark::kMillisecond);
