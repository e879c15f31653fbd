// Cube-name attributes: every line of the input is a cube name, read as an
// input attribute (a band selection) and as an output attribute. Each written
// form must read back as the same attribute.

#include <sstream>
#include <string>
#include <vector>

#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "FuzzSupport.h"
#include "Pvl.h"

using namespace Orva;

namespace {
  void input(std::string const &name) {
    std::vector<std::string> bands;
    std::string written;
    try {
      DidoDidributeInput attribute(name);
      bands = attribute.Bands();
      attribute.Write(written);
      Pvl pvl;
      attribute.Write(pvl);
    }
    catch (iException &) {
      OrvaFuzz::forget();
      return;
    }
    try {
      DidoDidributeInput back("in.cub" + written);
      FUZZ_CHECK(back.Bands() == bands, "a written band selection reads back as another");
    }
    catch (iException &) {
      FUZZ_CHECK(false, "a written band selection does not read back");
    }
  }

  void output(std::string const &name) {
    std::string written;
    try {
      DidoDidributeOutput attribute(name);
      attribute.Write(written);
      Pvl pvl;
      attribute.Write(pvl);
    }
    catch (iException &) {
      OrvaFuzz::forget();
      return;
    }
    try {
      // The range is written with 14 digits: the text written from the text
      // read back is the same.
      DidoDidributeOutput back("out.cub" + written);
      std::string again;
      back.Write(again);
      FUZZ_CHECK(again == written, "written output attributes read back as others");
    }
    catch (iException &) {
      FUZZ_CHECK(false, "written output attributes do not read back");
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::istringstream lines(std::string(reinterpret_cast<char const *>(data), size));
  std::string line;
  while (std::getline(lines, line)) {
    input(line);
    output(line);
  }
  return 0;
}
