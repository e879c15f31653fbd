#ifndef FuzzImport_h
#define FuzzImport_h

// The rule every import harness checks: a cube an import wrote opens again
// with the dimensions of the import, and each of its lines reads.

#include <cstdio>
#include <functional>
#include <string>

#include "Cube.h"
#include "FuzzSupport.h"
#include "LineManager.h"
#include "Preference.h"

namespace OrvaFuzz {

  //! Turns off the progress output of processes, which would fill the fuzzer's output.
  inline void quietProgress() {
    Orva::Preference::Preferences(false).FindGroup("UserInterface").FindKeyword("ProgressBar") = "Off";
  }

  /**
   * Opens the imported cube, checks its dimensions and reads every line,
   * handing each to check (when given) after it was read.
   */
  inline void checkImportedCube(std::string const &path, int ns, int nl, int nb,
                                std::function<void(Orva::LineManager &)> check = nullptr) {
    Orva::Cube cube;
    try {
      cube.open(path, "r");
    }
    catch (Orva::iException &) {
      std::fprintf(stderr, "%s\n", Orva::iException::Errors().c_str());
      FUZZ_CHECK(false, "the imported cube does not open");
    }
    FUZZ_CHECK(cube.getSampleCount() == ns && cube.getLineCount() == nl && cube.getBandCount() == nb,
               "the imported cube has other dimensions than the import");
    try {
      Orva::LineManager line(cube);
      for (line.begin(); !line.end(); line.next()) {
        cube.read(line);
        if (check) check(line);
      }
    }
    catch (Orva::iException &) {
      FUZZ_CHECK(false, "a line of the imported cube does not read");
    }
  }
}

#endif
