// VICAR files: the input is imported into a cube (ProcessImportVicar: the
// labels, then the pixels through the raw import). An import that succeeds
// must leave a cube that opens again with the dimensions the label gave;
// every line of it is read. A rejected file is an accepted outcome.

#include <string>

#include "Cube.h"
#include "DidoDidributeOutput.h"
#include "FuzzSupport.h"
#include "LineManager.h"
#include "Preference.h"
#include "ProcessImportVicar.h"
#include "Pvl.h"

using namespace Orva;

namespace {
  //! The import, with the dimensions its label gave.
  class Import : public ProcessImportVicar {
    public:
      long long pixels() const { return (long long) p_samples * p_lines * p_bands; }
      int samples() const { return p_samples; }
      int lines() const { return p_lines; }
      int bands() const { return p_bands; }
  };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  // The progress of each import would fill the fuzzer's output.
  Preference::Preferences(false).FindGroup("UserInterface").FindKeyword("ProgressBar") = "Off";
  std::string dir = OrvaFuzz::scratch();
  std::string file = dir + "/image.vic";
  std::string out = dir + "/image.cub";
  OrvaFuzz::writeBytes(file, data, size);
  std::remove(out.c_str());

  int ns = 0, nl = 0, nb = 0;
  try {
    Import p;
    Pvl label;
    p.SetVicarFile(file, label);
    (void) label.Keywords();
    // The pixels come from the file, so a cube larger than it cannot be filled.
    if (p.pixels() <= 0 || p.pixels() > 4 * (long long) size + 4096) return 0;
    ns = p.samples();
    nl = p.lines();
    nb = p.bands();
    p.SetOutputCube(out, DidoDidributeOutput("+Real"));
    p.StartProcess();
    p.EndProcess();
  }
  catch (iException &) {
    OrvaFuzz::forget();
    return 0;
  }

  Cube cube;
  try {
    cube.open(out, "r");
  }
  catch (iException &) {
    FUZZ_CHECK(false, "the imported cube does not open");
  }
  FUZZ_CHECK(cube.getSampleCount() == ns && cube.getLineCount() == nl && cube.getBandCount() == nb,
             "the imported cube has other dimensions than the label");
  try {
    LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) cube.read(line);
  }
  catch (iException &) {
    FUZZ_CHECK(false, "a line of the imported cube does not read");
  }
  return 0;
}
