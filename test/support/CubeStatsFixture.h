#ifndef CubeStatsFixture_h
#define CubeStatsFixture_h

// Fixture shared by the cube statistics and histogram tests: the numpy-made
// table of cubes and expected values, cube writers and a read recorder.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "Buffer.h"
#include "Cube.h"
#include "Histogram.h"
#include "CubeCachingAlgorithm.h"
#include "iException.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"
#include "RawCubeChunk.h"
#include "SpecialPixel.h"

namespace OrvaTest {
  using namespace Orva;

  //! A cube of the fixture: shape, pixel type, scaling and every pixel.
  struct FixtureCube {
    std::string type;
    int samples, lines, bands;
    double base, multiplier;
    std::vector<double> values;  // band by band, line by line, sample by sample
  };

  //! One expected result of the fixture.
  struct FixtureCase {
    std::string kind;                         // "stats", "hist" or "window"
    std::string cube;
    std::vector<std::string> arguments;       // band, then the case's bounds
    std::map<std::string, double> expect;     // Null where undefined
    std::vector<std::pair<int, std::int64_t> > bins;  // the non-empty bins
  };

  struct CubeFixture {
    std::map<std::string, FixtureCube> cubes;
    std::vector<FixtureCase> cases;
  };

  inline double fixtureNumber(const std::string &word) {
    static const std::map<std::string, double> specials = {
      {"NULL", Null}, {"LRS", Lrs}, {"LIS", Lis}, {"HIS", His}, {"HRS", Hrs},
    };
    auto it = specials.find(word);
    if (it != specials.end()) return it->second;
    return std::strtod(word.c_str(), NULL);
  }

  //! Reads the fixture written by test/fixtures/cubestats/make_cubestats_fixture.py.
  inline CubeFixture const &cubeFixture() {
    static CubeFixture fixture;
    static bool read = false;
    if (read) return fixture;
    read = true;

    std::istringstream in(OrvaTest::readFile(
        OrvaTest::sourceDir() + "/test/fixtures/cubestats/cubestats_fixture.txt"));
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string kind, word;
      words >> kind;
      if (kind == "cube") {
        std::string name;
        FixtureCube cube;
        words >> name >> cube.type >> cube.samples >> cube.lines >> cube.bands >> word;
        cube.base = fixtureNumber(word);
        words >> word;
        cube.multiplier = fixtureNumber(word);
        fixture.cubes[name] = cube;
      }
      else if (kind == "values") {
        std::string name;
        words >> name;
        while (words >> word) fixture.cubes[name].values.push_back(fixtureNumber(word));
      }
      else if (kind == "stats" || kind == "hist" || kind == "window") {
        FixtureCase c;
        c.kind = kind;
        words >> c.cube;
        while (words >> word) c.arguments.push_back(word);
        fixture.cases.push_back(c);
      }
      else if (kind == "expect") {
        while (words >> word) {
          std::string::size_type eq = word.find('=');
          fixture.cases.back().expect[word.substr(0, eq)] = fixtureNumber(word.substr(eq + 1));
        }
      }
      else if (kind == "bins") {
        while (words >> word) {
          std::string::size_type colon = word.find(':');
          fixture.cases.back().bins.push_back(std::make_pair(
              std::atoi(word.substr(0, colon).c_str()),
              (std::int64_t) std::atoll(word.substr(colon + 1).c_str())));
        }
      }
    }
    return fixture;
  }

  inline PixelType fixturePixelType(const std::string &name) {
    if (name == "UnsignedByte") return UnsignedByte;
    if (name == "SignedWord") return SignedWord;
    return Real;
  }

  //! Creates the fixture cube of that name as a closed cube file.
  inline void writeFixtureCube(const std::string &name, const std::string &path) {
    FixtureCube const &source = cubeFixture().cubes.at(name);
    Cube cube;
    cube.setDimensions(source.samples, source.lines, source.bands);
    cube.setPixelType(fixturePixelType(source.type));
    cube.setBaseMultiplier(source.base, source.multiplier);
    cube.create(path);
    LineManager line(cube);
    std::size_t next = 0;
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) line[i] = source.values.at(next++);
      cube.write(line);
    }
    cube.close();
  }

  //! Creates a closed cube whose every pixel holds one value.
  inline void writeConstantCube(const std::string &path, int ns, int nl, int nb, PixelType type,
                         double value) {
    Cube cube;
    cube.setDimensions(ns, nl, nb);
    cube.setPixelType(type);
    cube.create(path);
    LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      line = value;
      cube.write(line);
    }
    cube.close();
  }

  /**
   * A caching policy that records the line and band of every buffer the
   * cube reads and leaves the freeing to the default policy.
   */
  class ReadRecorder : public CubeCachingAlgorithm {
    public:
      typedef std::vector<std::pair<int, int> > Log;

      explicit ReadRecorder(std::shared_ptr<Log> log) : m_log(log) {}

      CacheResult recommendChunksToFree(QList<RawCubeChunk *>, QList<RawCubeChunk *>,
                                        Buffer const &justRequested) override {
        m_log->push_back(std::make_pair(justRequested.Line(), justRequested.Band()));
        return CacheResult();
      }

    private:
      std::shared_ptr<Log> m_log;
  };

  //! Opens a cube and records its buffer reads from then on.
  inline std::shared_ptr<ReadRecorder::Log> recordReads(Cube &cube) {
    std::shared_ptr<ReadRecorder::Log> log(new ReadRecorder::Log());
    cube.addCachingAlgorithm(new ReadRecorder(log));
    return log;
  }

  //! The terminal output of a progress pass of steps steps (10 % increments).
  inline std::string progressOutput(const std::string &text) {
    std::string out = text + "\n";
    for (int p = 0; p < 100; p += 10) out += std::to_string(p) + "% Processed\r";
    return out + "100% Processed\n";
  }

  //! Compares a histogram with an expected case: statistics, binning and bins.
  inline void expectHistogram(Histogram const &h, FixtureCase const &c) {
    std::map<std::string, double> const &e = c.expect;
    EXPECT_EQ((std::int64_t) e.at("total"), h.TotalPixels());
    EXPECT_EQ((std::int64_t) e.at("valid"), h.ValidPixels());
    EXPECT_EQ((std::int64_t) e.at("null"), h.NullPixels());
    EXPECT_EQ((std::int64_t) e.at("lrs"), h.LrsPixels());
    EXPECT_EQ((std::int64_t) e.at("lis"), h.LisPixels());
    EXPECT_EQ((std::int64_t) e.at("his"), h.HisPixels());
    EXPECT_EQ((std::int64_t) e.at("hrs"), h.HrsPixels());
    EXPECT_EQ((std::int64_t) e.at("under"), h.UnderRangePixels());
    EXPECT_EQ((std::int64_t) e.at("over"), h.OverRangePixels());

    ASSERT_EQ((int) e.at("bins"), h.Bins());
    EXPECT_DOUBLE_EQ(e.at("start"), h.BinRangeStart());
    EXPECT_DOUBLE_EQ(e.at("end"), h.BinRangeEnd());
    EXPECT_EQ((std::int64_t) e.at("maxbin"), h.MaxBinCount());

    std::vector<std::pair<int, std::int64_t> > bins;
    for (int i = 0; i < h.Bins(); i++) {
      if (h.BinCount(i) != 0) bins.push_back(std::make_pair(i, h.BinCount(i)));
    }
    EXPECT_EQ(c.bins, bins);

    for (const char *key : {"average", "stddev", "minimum", "maximum", "skew", "mode",
                            "p0", "p0.5", "p25", "p50", "p99.5", "p100"}) {
      double expected = e.at(key);
      double got = 0.0;
      std::string k = key;
      if (k == "average") got = h.Average();
      else if (k == "stddev") got = h.StandardDeviation();
      else if (k == "minimum") got = h.Minimum();
      else if (k == "maximum") got = h.Maximum();
      else if (k == "skew") got = h.Skew();
      else if (k == "mode") got = h.Mode();
      else got = h.Percent(std::strtod(k.c_str() + 1, NULL));
      if (expected == Null) {
        EXPECT_EQ(Null, got) << key;
      }
      else {
        EXPECT_NEAR(expected, got, 1e-12 * std::max(1.0, std::fabs(expected))) << key;
      }
    }
    EXPECT_DOUBLE_EQ(e.at("p50"), h.Median());
    EXPECT_NEAR(e.at("sum"), h.Sum(), 1e-12 * std::max(1.0, std::fabs(e.at("sum"))));
  }}

#endif
