// Running a child program of the suite through ProgramLauncher, measured
// against the bare process start and the bare socket transfer.
//
// BM_RunOrvaProgram runs the trivial child "launchchild connect" (it connects
// to the parent's server and exits); BM_ProcessStartAndWait starts the same
// executable with QProcess and waits for it, without server or connection.
// BM_Records has the child send 10000 "PROGRESS" records, one write each,
// which the launcher reads and carries out (without an application object
// they only pass the parser); BM_SocketLoop writes the same bytes record by
// record to one end of a Unix socket pair while a thread drains the other.
// The "records" counters are records per second.
//
// The program needs ZEZUZODU naming the build's test tree, where the child
// is installed:  ZEZUZODU=build/testtree build/bench/LauncherBench
#include <string>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStringList>

#include "Filename.h"
#include "iException.h"
#include "ProgramLauncher.h"

namespace {
  const int recordCount = 10000;

  std::string record(int r) {
    return "PROGRESS\x1b" + std::to_string(r * 100 / recordCount) + "\x1b\n";
  }

  void runChild(benchmark::State &state, char const *actions) {
    try {
      Orva::ProgramLauncher::RunOrvaProgram("launchchild", actions);
    }
    catch (Orva::iException &e) {
      state.SkipWithError(Orva::iException::Errors().c_str());
      Orva::iException::Clear();
    }
  }

  void BM_RunOrvaProgram(benchmark::State &state) {
    for (auto _ : state) runChild(state, "connect");
  }
  BENCHMARK(BM_RunOrvaProgram)->Unit(benchmark::kMillisecond);

  void BM_ProcessStartAndWait(benchmark::State &state) {
    QString program = QString::fromStdString(Orva::Filename("$ZEZUZODU/bin/launchchild").Expanded());
    for (auto _ : state) {
      QProcess process;
      process.setProcessChannelMode(QProcess::ForwardedChannels);
      process.start(program, QStringList() << "exit=0");
      process.waitForFinished(-1);
    }
  }
  BENCHMARK(BM_ProcessStartAndWait)->Unit(benchmark::kMillisecond);

  void BM_Records(benchmark::State &state) {
    std::string actions = "connect records=" + std::to_string(recordCount);
    for (auto _ : state) runChild(state, actions.c_str());
    state.counters["records"] = benchmark::Counter(double(state.iterations()) * recordCount,
                                                   benchmark::Counter::kIsRate);
  }
  BENCHMARK(BM_Records)->Unit(benchmark::kMillisecond);

  void BM_SocketLoop(benchmark::State &state) {
    for (auto _ : state) {
      int ends[2];
      if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
        state.SkipWithError("no socket pair");
        return;
      }
      std::thread reader([&] {
        char buffer[65536];
        while (::read(ends[1], buffer, sizeof(buffer)) > 0) {}
      });
      for (int r = 0; r < recordCount; r++) {
        std::string bytes = record(r);
        if (::write(ends[0], bytes.data(), bytes.size()) < 0) break;
      }
      ::close(ends[0]);
      reader.join();
      ::close(ends[1]);
    }
    state.counters["records"] = benchmark::Counter(double(state.iterations()) * recordCount,
                                                   benchmark::Counter::kIsRate);
  }
  BENCHMARK(BM_SocketLoop)->Unit(benchmark::kMillisecond);
}
