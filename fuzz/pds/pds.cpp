// PDS products and labels, attached and detached. An input that begins with
// "DTCH" is a detached product: the label text "p.lbl", then after the mark
// "@@DATA@@" the data file "D.DAT" (raw pixels, or a JPEG 2000 file) that its
// pointers may name; any other input is an attached product "p.img". The label
// is read and the pixels imported into a cube with the label translations; the
// cube must then open again, with its pixels and the original label readable.
// Products whose data are outside the scratch directory, or whose cube would
// be larger than a few million pixels, are left alone.

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Cube.h"
#include "DidoDidributeOutput.h"
#include "Filename.h"
#include "FuzzSupport.h"
#include "LineManager.h"
#include "OriginalLabel.h"
#include "ProcessImportPds.h"
#include "Pvl.h"

using namespace Orva;

namespace {
  const char *const kDataMark = "@@DATA@@";

  //! The import, with what its label set visible to the harness.
  class Import : public ProcessImportPds {
    public:
      long long pixels() const {
        if (p_samples <= 0 || p_lines <= 0 || p_bands <= 0) return 0;
        return (long long) p_samples * p_lines * p_bands;
      }
      const std::string &input() const { return p_inputFile; }
      const std::string &jp2() const { return p_jp2File; }
  };

  //! Whether a file named by the label lies inside dir.
  bool inside(std::string const &name, std::string const &dir) {
    if (name.empty()) return true;
    std::string expanded;
    try {
      expanded = Filename(name).Expanded();
    }
    catch (iException &) {
      OrvaFuzz::forget();
      return false;
    }
    char resolved[PATH_MAX];
    if (!realpath(expanded.c_str(), resolved)) return false;
    return std::string(resolved).compare(0, dir.size() + 1, dir + "/") == 0;
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::string base = OrvaFuzz::scratch();
  std::string dir = base + "/pds";
  OrvaFuzz::removeTree(dir);
  std::string command = "mkdir -p '" + dir + "'";
  if (std::system(command.c_str()) != 0) return 0;
  char resolved[PATH_MAX];
  if (!realpath(dir.c_str(), resolved)) return 0;
  dir = resolved;

  std::string input(reinterpret_cast<char const *>(data), size);
  std::string file;
  if (input.compare(0, 4, "DTCH") == 0) {
    std::string rest = input.substr(4);
    size_t mark = rest.find(kDataMark);
    std::string label = rest.substr(0, mark);
    std::string bytes = mark == std::string::npos ? std::string()
                                                  : rest.substr(mark + std::strlen(kDataMark));
    file = dir + "/p.lbl";
    OrvaFuzz::writeBytes(file, (uint8_t const *) label.data(), label.size());
    OrvaFuzz::writeBytes(dir + "/D.DAT", (uint8_t const *) bytes.data(), bytes.size());
  }
  else {
    file = dir + "/p.img";
    OrvaFuzz::writeBytes(file, data, size);
  }

  std::string cubeFile = dir + "/out.cub";
  bool imported = false;
  try {
    Import p;
    Pvl label;
    p.SetPdsFile(file, "", label);
    if (!inside(p.input(), dir) || !inside(p.jp2(), dir)) return 0;
    if (p.pixels() > 4 * 1024 * 1024) return 0;
    Cube *out = p.SetOutputCube(cubeFile, DidoDidributeOutput("+Real"));
    p.StartProcess();
    Pvl translated;
    try {
      if (p.IsOrva2()) p.TranslateOrva2Labels(translated);
      else p.TranslatePdsLabels(translated);
      for (int g = 0; g < translated.Groups(); g++) {
        out->putGroup(translated.Group(g));
      }
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
    try {
      p.TranslatePdsProjection(translated);
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
    p.EndProcess();
    imported = true;
  }
  catch (iException &) {
    OrvaFuzz::forget();
  }
  if (!imported) return 0;

  // The cube imported opens again, reads, and holds the original label.
  Cube cube;
  try {
    cube.open(cubeFile, "r");
  }
  catch (iException &) {
    std::fprintf(stderr, "%s\n", iException::Errors().c_str());
    FUZZ_CHECK(false, "the imported cube does not open");
  }
  try {
    LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) cube.read(line);
    OriginalLabel original;
    cube.read(original);
    (void) original.ReturnLabels();
  }
  catch (iException &) {
    std::fprintf(stderr, "%s\n", iException::Errors().c_str());
    FUZZ_CHECK(false, "the imported cube does not read");
  }
  return 0;
}
