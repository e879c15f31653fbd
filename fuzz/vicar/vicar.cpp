// VICAR files: the input is imported into a cube (ProcessImportVicar: the
// labels, then the pixels through the raw import). An import that succeeds
// must leave a cube that opens again with the dimensions the label gave;
// every line of it is read. A rejected file is an accepted outcome.

#include <string>

#include "DidoDidributeOutput.h"
#include "FuzzImport.h"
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
  OrvaFuzz::quietProgress();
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

  OrvaFuzz::checkImportedCube(out, ns, nl, nb);
  return 0;
}
