#ifndef NetworkBenchSupport_h
#define NetworkBenchSupport_h
// The network of the control network benchmarks and the plain protobuf
// yardsticks they are measured against.
//
// The network: 100,000 points of 5 measures on 500 cubes, each measure with
// two log entries, as the version-2 file form.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "ControlNetFileV0002.h"

namespace NetworkBench {
  using Orva::ControlNetFileV0002;
  using Orva::ControlPointFileEntryV0002;
  using Orva::ControlPointFileEntryV0002_Measure;

  int const kPoints = 100000;
  int const kMeasures = 5;

  inline ControlNetFileV0002 &network() {
    static ControlNetFileV0002 *net = [] {
      ControlNetFileV0002 *n = new ControlNetFileV0002;
      n->GetHeader().set_networkid("Benchmark");
      n->GetHeader().set_targetname("");
      n->GetHeader().set_username("bench");
      for (int i = 0; i < kPoints; i++) {
        ControlPointFileEntryV0002 point;
        point.set_id("Point_" + std::to_string(i));
        point.set_type(ControlPointFileEntryV0002::Free);
        point.set_choosername("bench");
        point.set_datetime("2026-12-27T00:00:00");
        point.set_apriorix(1000.0 + i);
        point.set_aprioriy(2000.0 - i);
        point.set_aprioriz(3000.5);
        point.set_referenceindex(0);
        for (int j = 0; j < kMeasures; j++) {
          ControlPointFileEntryV0002_Measure &m = *point.add_measures();
          m.set_serialnumber("Cube_" + std::to_string((i + j) % 500));
          m.set_type(ControlPointFileEntryV0002_Measure::RegisteredSubPixel);
          m.set_sample(100.25 + j);
          m.set_line(200.75 + i % 1000);
          m.set_choosername("bench");
          m.set_datetime("2026-12-27T00:00:00");
          for (int k = 1; k <= 2; k++) {
            auto &log = *m.add_log();
            log.set_doubledatatype(k);
            log.set_doubledatavalue(0.5 + 0.01 * k);
          }
        }
        n->GetPointEntries().append(point);
      }
      return n;
    }();
    return *net;
  }

  class TempName {
    public:
      explicit TempName(char const *suffix) {
        std::string pattern = std::string("/tmp/networkbench-XXXXXX") + suffix;
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        int fd = mkstemps(name.data(), static_cast<int>(std::string(suffix).size()));
        if (fd >= 0) close(fd);
        m_path = name.data();
      }
      ~TempName() { std::remove(m_path.c_str()); }
      std::string const &path() const { return m_path; }
    private:
      std::string m_path;
  };

  inline double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  }

  //! The yardstick writer: every message serialised into one buffer, one write().
  inline void serializeAndWrite(ControlNetFileV0002 const &net, std::string const &file) {
    size_t total = ControlNetFileV0002::LabelAreaBytes + net.GetHeader().ByteSizeLong();
    for (auto const &p : net.GetPointEntries()) total += p.ByteSizeLong();
    std::vector<char> buffer(total, 0);
    size_t at = ControlNetFileV0002::LabelAreaBytes;
    size_t size = net.GetHeader().ByteSizeLong();
    net.GetHeader().SerializeToArray(buffer.data() + at, static_cast<int>(size));
    at += size;
    for (auto const &p : net.GetPointEntries()) {
      size = p.ByteSizeLong();
      p.SerializeToArray(buffer.data() + at, static_cast<int>(size));
      at += size;
    }
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (::write(fd, buffer.data(), buffer.size()) < 0) {}
    ::close(fd);
  }

  /**
   * The yardstick parse, as a user of protobuf writes it: one read() of the
   * file, the header message at the byte and of the size the label gives
   * ("HeaderStartByte", "HeaderBytes"), then each point message of the
   * header's sizes parsed from its slice into a vector of messages.
   */
  inline std::vector<ControlPointFileEntryV0002> parsePoints(std::string const &file) {
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return std::vector<ControlPointFileEntryV0002>();
    off_t length = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    std::vector<char> buffer(static_cast<size_t>(length));
    if (::read(fd, buffer.data(), buffer.size()) < 0) {}
    ::close(fd);

    std::string const label(buffer.data(),
                            std::min(buffer.size(), size_t(ControlNetFileV0002::LabelAreaBytes)));
    auto number = [&label](char const *keyword) {
      std::string::size_type at = label.find(keyword);
      return at == std::string::npos ? 0L : std::atol(label.c_str() + label.find('=', at) + 1);
    };
    size_t at = static_cast<size_t>(number("HeaderStartByte"));
    int const headerBytes = static_cast<int>(number("HeaderBytes"));
    Orva::ControlNetFileHeaderV0002 header;
    header.ParseFromArray(buffer.data() + at, headerBytes);
    at += headerBytes;
    std::vector<ControlPointFileEntryV0002> points(header.pointmessagesizes_size());
    for (int i = 0; i < header.pointmessagesizes_size(); i++) {
      points[i].ParseFromArray(buffer.data() + at, header.pointmessagesizes(i));
      at += header.pointmessagesizes(i);
    }
    return points;
  }

  //! The yardstick reader: one read() of the file, the same slices parsed, the messages freed.
  inline size_t readAndParse(std::string const &file) {
    return parsePoints(file).size();
  }

}

#endif
