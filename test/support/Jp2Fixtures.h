#ifndef Jp2Fixtures_h
#define Jp2Fixtures_h

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "OrvaTestSupport.h"

namespace OrvaTest {

  //! A JPEG 2000 fixture written by test/fixtures/jp2/make_jp2_fixtures.py.
  inline std::string jp2Fixture(const std::string &name) {
    return sourceDir() + "/test/fixtures/jp2/" + name;
  }

  //! The expected samples of a fixture: band after band, line by line.
  inline std::vector<int32_t> jp2Values(const std::string &name) {
    std::string bytes = readFile(jp2Fixture(name + ".values"));
    std::vector<int32_t> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
  }
}

#endif
