// The in-memory control network against plain protobuf work on the same
// bytes, on the network of the file benchmark (100,000 points of 5 measures).
//
// BM_NetworkRead reports read_ratio: ControlNet(file), which reads through the
// versioner and builds the points and the image graph, over the yardstick, a
// user's plain protobuf parse of the same file (one read() of the file, the
// header message at the place the label gives, each point message parsed
// from its slice into a vector of the generated messages); both sides free
// what they built inside the timing, and each is the median of 5 rounds
// that take turns in one process. floor_ratio: the least such a network
// holds (a QObject per point and measure with its texts, the tables by id
// and serial number, the graph's nodes and connection lists), built without
// the library from the same parse, over the same parse alone; and
// ratio_to_floor, ours over that least network. BM_NetworkReadFresh times
// the same two reads, each in a process of its own started for it (this
// program run again, 5 of each, taking turns): fresh_ratio is the ratio of
// their medians, and peak_over_file (ours) and yardstick_peak_over_file the
// growth of the resident set to its peak during the read over the file's
// size. Both report load, the load average over the last minute when the
// benchmark ended. BM_NetworkWrite reports
// write_ratio: ControlNet::Write over SerializeToArray of the same messages
// plus one write(). BM_AddPoint/N adds points of N measures and reports
// ns_per_measure; BM_DeleteLastPoints deletes the last 1000 points of the
// 100,000 and reports ns_per_point; BM_DeletePoint/N deletes 1000 points
// spread over networks of N points (10,000 to 100,000, the measures per cube
// the same at every size) and reports ns_per_point: the work of a deletion
// does not grow with N, its time grows only as the network outgrows the
// processor's caches (the same few places of each list are read, from
// memory instead of cache). Both sides of every ratio free what they built
// inside the timing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.h"
#include "ControlNetVersioner.h"
#include "ControlPoint.h"
#include "Filename.h"
#include "iString.h"
#include "NetworkBenchSupport.h"

namespace {
  using namespace NetworkBench;
  using Clock = std::chrono::steady_clock;

  //! The benchmark network written once as a binary file.
  std::string const &networkFile() {
    // Removed at the program's exit.
    static TempName const file(".net");
    static bool written = [] {
      Orva::ControlNetVersioner::Write(Orva::Filename(file.path()), network());
      return true;
    }();
    (void) written;
    return file.path();
  }

  /**
   * The least an in-memory network read from a file holds, written without
   * the library: every point and measure a QObject of its own with its texts
   * and numbers, the measures of a point by serial number and in order, the
   * points by id and in order, and the image graph built point by point as
   * it is added: one node per cube with its measures by point, and for every
   * pair of cubes that a valid point ties, the list of such points, each
   * once.
   */
  namespace least {
    struct Node;
    struct Point;

    struct Measure : QObject {
      Point *point = nullptr;
      Node *node = nullptr;
      std::string serial, chooser, dateTime;
      int type = 0;
      bool ignore = false, editLock = false, rejected = false;
      double sample = 0, line = 0, diameter = 0, aprioriSample = 0, aprioriLine = 0;
      double sampleSigma = 0, lineSigma = 0, sampleResidual = 0, lineResidual = 0;
      std::vector<std::pair<int, double>> log;
    };

    struct Point : QObject {
      std::string id, chooser, dateTime;
      int type = 0;
      bool ignore = false, editLock = false, rejected = false;
      double x = 0, y = 0, z = 0;
      QHash<QString, Measure *> measures;
      QStringList serials;
      ~Point() override { qDeleteAll(measures); }
    };

    struct Node {
      std::string serial;
      QHash<Point *, Measure *> measures;
      QHash<Node *, std::vector<Point *>> connections;

      void connect(Node *other, Point *point) {
        std::vector<Point *> &points = connections[other];
        if (points.empty() || points.back() != point) points.push_back(point);
      }
    };

    struct Network {
      QHash<QString, Point *> points;
      QList<QString> ids;
      QHash<QString, Node *> nodes;
      ~Network() {
        qDeleteAll(points);
        qDeleteAll(nodes);
      }

      void add(ControlPointFileEntryV0002 const &entry) {
        Point *point = new Point;
        point->id = entry.id();
        point->chooser = entry.choosername();
        point->dateTime = entry.datetime();
        point->type = entry.type();
        point->ignore = entry.ignore();
        point->x = entry.apriorix();
        point->y = entry.aprioriy();
        point->z = entry.aprioriz();
        std::vector<Measure *> measures;
        for (auto const &m : entry.measures()) {
          Measure *measure = new Measure;
          measure->point = point;
          measure->serial = m.serialnumber();
          measure->chooser = m.choosername();
          measure->dateTime = m.datetime();
          measure->type = m.type();
          measure->ignore = m.ignore();
          measure->sample = m.sample();
          measure->line = m.line();
          for (auto const &log : m.log()) {
            measure->log.emplace_back(log.doubledatatype(), log.doubledatavalue());
          }
          QString const serial = QString::fromStdString(measure->serial);
          point->measures.insert(serial, measure);
          point->serials.append(serial);
          Node *&node = nodes[serial];
          if (!node) {
            node = new Node;
            node->serial = measure->serial;
          }
          measure->node = node;
          node->measures.insert(point, measure);
          measures.push_back(measure);
        }
        QString const id = QString::fromStdString(point->id);
        points.insert(id, point);
        ids.append(id);
        if (point->ignore) return;
        // Each pair of the point's cubes once, in both directions.
        for (size_t a = 0; a < measures.size(); a++) {
          if (measures[a]->ignore) continue;
          for (size_t b = a + 1; b < measures.size(); b++) {
            if (measures[b]->ignore || measures[b]->node == measures[a]->node) continue;
            measures[a]->node->connect(measures[b]->node, point);
            measures[b]->node->connect(measures[a]->node, point);
          }
        }
      }
    };

    //! Reads the file as the yardstick does, builds the network, frees both.
    size_t read(std::string const &file) {
      std::unique_ptr<Network> network(new Network);
      {
        std::vector<ControlPointFileEntryV0002> const entries = parsePoints(file);
        for (ControlPointFileEntryV0002 const &entry : entries) network->add(entry);
      }
      return static_cast<size_t>(network->ids.size());
    }
  }

  //! ControlNet(file), its size read, the network freed.
  int readNetwork(std::string const &file) {
    std::unique_ptr<Orva::ControlNet> net(new Orva::ControlNet(file));
    int const points = net->GetNumPoints();
    net.reset();
    return points;
  }

  double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    size_t const n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
  }

  //! The load average over the last minute.
  double load() {
    double one = 0.0;
    std::ifstream in("/proc/loadavg");
    in >> one;
    return one;
  }

  int const kRounds = 5;

  void BM_NetworkRead(benchmark::State &state) {
    std::string const &file = networkFile();
    std::vector<double> readTimes, rawTimes, floorTimes;
    int points = 0;
    for (auto _ : state) {
      for (int round = 0; round < kRounds; round++) {
        // Both sides free what they read inside the timing: the yardstick's
        // messages go when readAndParse returns, the network in readNetwork.
        auto t0 = Clock::now();
        points = readNetwork(file);
        auto t1 = Clock::now();
        size_t parsed = readAndParse(file);
        auto t2 = Clock::now();
        size_t built = least::read(file);
        auto t3 = Clock::now();
        benchmark::DoNotOptimize(parsed);
        benchmark::DoNotOptimize(built);
        readTimes.push_back(seconds(t0, t1));
        rawTimes.push_back(seconds(t1, t2));
        floorTimes.push_back(seconds(t2, t3));
      }
    }
    double const read = median(readTimes), raw = median(rawTimes), floor = median(floorTimes);
    state.counters["points"] = points;
    state.counters["read_s"] = read;
    state.counters["yardstick_s"] = raw;
    state.counters["read_ratio"] = raw > 0 ? read / raw : 0.0;
    state.counters["floor_ratio"] = raw > 0 ? floor / raw : 0.0;
    state.counters["ratio_to_floor"] = floor > 0 ? read / floor : 0.0;
    state.counters["load"] = load();
  }
  BENCHMARK(BM_NetworkRead)->Unit(benchmark::kMillisecond)->Iterations(1);

  // ---- reads in fresh processes ---------------------------------------------

  char const *const kChildSide = "ORVA_NETWORK_READ_SIDE";
  char const *const kChildFile = "ORVA_NETWORK_READ_FILE";

  //! A field of /proc/self/status in bytes ("VmRSS:", "VmHWM:").
  long long statusBytes(char const *field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t const length = std::strlen(field);
    while (std::getline(in, line)) {
      if (line.compare(0, length, field) == 0) return std::atoll(line.c_str() + length) * 1024;
    }
    return 0;
  }

  /**
   * One side of a fresh-process measurement, when the environment names it:
   * the read timed, and the growth of the resident set from before the read
   * to its peak, printed as "seconds bytes"; the process ends there. Runs
   * before main, in the program started for it.
   */
  int const freshChild = [] {
    char const *side = std::getenv(kChildSide);
    char const *file = std::getenv(kChildFile);
    if (!side || !file) return 0;
    // The peak is measured from here.
    {
      std::ofstream clear("/proc/self/clear_refs");
      clear << "5";
    }
    long long const before = statusBytes("VmRSS:");
    auto t0 = Clock::now();
    size_t points = std::strcmp(side, "ours") == 0 ? static_cast<size_t>(readNetwork(file))
                                                   : readAndParse(file);
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(points);
    std::printf("%.9f %lld\n", seconds(t0, t1), statusBytes("VmHWM:") - before);
    std::fflush(stdout);
    std::_Exit(points > 0 ? 0 : 1);
  }();

  //! Runs this program again as one side of a fresh-process read; false when it fails.
  bool runFresh(char const *side, std::string const &file, double &time, double &peak) {
    std::vector<char> self(4096, '\0');
    ssize_t const length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0) return false;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string const sideVariable = std::string(kChildSide) + "=" + side;
    std::string const fileVariable = std::string(kChildFile) + "=" + file;
    std::vector<char *> environment;
    for (char **variable = environ; *variable; variable++) environment.push_back(*variable);
    environment.push_back(const_cast<char *>(sideVariable.c_str()));
    environment.push_back(const_cast<char *>(fileVariable.c_str()));
    environment.push_back(nullptr);
    char *arguments[] = {self.data(), nullptr};
    pid_t child;
    int const spawned =
        posix_spawn(&child, self.data(), &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char chunk[256];
    ssize_t got;
    while (spawned == 0 && (got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0) {
      output.append(chunk, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(child, &status, 0);
    long long bytes = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(output.c_str(), "%lf %lld", &time, &bytes) != 2) {
      return false;
    }
    peak = static_cast<double>(bytes);
    return true;
  }

  void BM_NetworkReadFresh(benchmark::State &state) {
    std::string const &file = networkFile();
    std::vector<double> readTimes, rawTimes, readPeaks, rawPeaks;
    for (auto _ : state) {
      for (int round = 0; round < kRounds; round++) {
        double time = 0, peak = 0;
        if (!runFresh("ours", file, time, peak)) {
          state.SkipWithError("the fresh network read failed");
          return;
        }
        readTimes.push_back(time);
        readPeaks.push_back(peak);
        if (!runFresh("yardstick", file, time, peak)) {
          state.SkipWithError("the fresh yardstick read failed");
          return;
        }
        rawTimes.push_back(time);
        rawPeaks.push_back(peak);
      }
    }
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    double const fileBytes = static_cast<double>(in.tellg());
    double const read = median(readTimes), raw = median(rawTimes);
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["read_s"] = read;
    state.counters["yardstick_s"] = raw;
    state.counters["fresh_ratio"] = raw > 0 ? read / raw : 0.0;
    state.counters["peak_over_file"] = fileBytes > 0 ? median(readPeaks) / fileBytes : 0.0;
    state.counters["yardstick_peak_over_file"] =
        fileBytes > 0 ? median(rawPeaks) / fileBytes : 0.0;
    state.counters["load"] = load();
  }
  BENCHMARK(BM_NetworkReadFresh)->Unit(benchmark::kMillisecond)->Iterations(1);

  void BM_NetworkWrite(benchmark::State &state) {
    Orva::ControlNet net(networkFile());
    TempName const file(".net");
    TempName const raw(".raw");
    double writeTime = 0, rawTime = 0;
    for (auto _ : state) {
      auto t0 = Clock::now();
      net.Write(file.path());
      auto t1 = Clock::now();
      serializeAndWrite(network(), raw.path());
      auto t2 = Clock::now();
      writeTime += seconds(t0, t1);
      rawTime += seconds(t1, t2);
    }
    state.counters["write_s"] = benchmark::Counter(writeTime, benchmark::Counter::kAvgIterations);
    state.counters["write_ratio"] = rawTime > 0 ? writeTime / rawTime : 0.0;
  }
  BENCHMARK(BM_NetworkWrite)->Unit(benchmark::kMillisecond)->Iterations(2);

  void BM_AddPoint(benchmark::State &state) {
    int const measures = static_cast<int>(state.range(0));
    int const batch = 2000;
    double addTime = 0;
    long long added = 0;
    for (auto _ : state) {
      state.PauseTiming();
      Orva::ControlNet net;
      std::vector<Orva::ControlPoint *> points;
      for (int i = 0; i < batch; i++) {
        Orva::ControlPoint *point = new Orva::ControlPoint("Point_" + std::to_string(i));
        for (int j = 0; j < measures; j++) {
          Orva::ControlMeasure *m = new Orva::ControlMeasure;
          m->SetCubeSerialNumber("Cube_" + std::to_string((i + j) % 500));
          point->Add(m);
        }
        points.push_back(point);
      }
      state.ResumeTiming();
      auto t0 = Clock::now();
      for (Orva::ControlPoint *point : points) net.AddPoint(point);
      addTime += seconds(t0, Clock::now());
      added += static_cast<long long>(batch) * measures;
    }
    state.counters["ns_per_measure"] = added > 0 ? addTime * 1e9 / added : 0.0;
  }
  BENCHMARK(BM_AddPoint)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(5);

  void BM_DeleteLastPoints(benchmark::State &state) {
    int const deleted = 1000;
    double deleteTime = 0;
    for (auto _ : state) {
      state.PauseTiming();
      std::unique_ptr<Orva::ControlNet> net(new Orva::ControlNet(networkFile()));
      state.ResumeTiming();
      auto t0 = Clock::now();
      for (int i = 0; i < deleted; i++) net->DeletePoint(net->GetNumPoints() - 1);
      deleteTime += seconds(t0, Clock::now());
      state.PauseTiming();
      net.reset();
      state.ResumeTiming();
    }
    state.counters["ns_per_point"] =
        benchmark::Counter(deleteTime * 1e9 / deleted, benchmark::Counter::kAvgIterations);
  }
  BENCHMARK(BM_DeleteLastPoints)->Unit(benchmark::kMillisecond)->Iterations(2);

  /**
   * A network of the given number of points of 5 measures, with one cube for
   * every 200 points, so that every cube holds 1000 measures whatever the
   * size.
   */
  std::unique_ptr<Orva::ControlNet> scaledNetwork(int points) {
    std::unique_ptr<Orva::ControlNet> net(new Orva::ControlNet);
    int const cubes = points / 200;
    for (int i = 0; i < points; i++) {
      Orva::ControlPoint *point = new Orva::ControlPoint("Point_" + std::to_string(i));
      for (int j = 0; j < kMeasures; j++) {
        Orva::ControlMeasure *m = new Orva::ControlMeasure;
        m->SetCubeSerialNumber("Cube_" + std::to_string((i + j) % cubes));
        point->Add(m);
      }
      net->AddPoint(point);
    }
    return net;
  }

  /**
   * Deletes 1000 points spread over a network of N points, half by index
   * and half by id, and reports ns_per_point.
   */
  void BM_DeletePoint(benchmark::State &state) {
    int const size = static_cast<int>(state.range(0));
    int const deleted = 1000;
    double deleteTime = 0;
    long long done = 0;
    for (auto _ : state) {
      state.PauseTiming();
      std::unique_ptr<Orva::ControlNet> net = scaledNetwork(size);
      std::vector<std::string> ids;
      for (int i = 0; i < deleted / 2; i++) {
        ids.push_back("Point_" + std::to_string(static_cast<long long>(i) * 7919 % size));
      }
      state.ResumeTiming();
      auto t0 = Clock::now();
      for (int i = 0; i < deleted / 2; i++) {
        net->DeletePoint(static_cast<int>(static_cast<long long>(i) * 104729 %
                                          net->GetNumPoints()));
      }
      for (std::string const &id : ids) {
        if (net->ContainsPoint(id)) net->DeletePoint(Orva::iString(id));
      }
      deleteTime += seconds(t0, Clock::now());
      done += size - net->GetNumPoints();
      state.PauseTiming();
      net.reset();
      state.ResumeTiming();
    }
    state.counters["points"] = size;
    state.counters["ns_per_point"] = done > 0 ? deleteTime * 1e9 / done : 0.0;
  }
  BENCHMARK(BM_DeletePoint)->Arg(10000)->Arg(30000)->Arg(100000)
      ->Unit(benchmark::kMillisecond)->Iterations(2);
}
