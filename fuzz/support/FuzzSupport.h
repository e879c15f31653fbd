#ifndef FuzzSupport_h
#define FuzzSupport_h

// Shared pieces of the fuzz harnesses: the environment the library expects, a
// private scratch directory, and the check that stops a run on a broken rule.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "iException.h"

namespace OrvaFuzz {

  //! Reports a broken rule and aborts, so that the fuzzer keeps the input.
  [[noreturn]] inline void fail(char const *what, char const *file, int line) {
    std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", file, line, what);
    std::abort();
  }

  //! The installation tree, locale and display the library expects; once per process.
  inline void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("ZEZUZODU", ORVA_FUZZ_TREE, 0);
    setenv("LC_ALL", "C", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!std::getenv("USER")) setenv("USER", "orvafuzz", 1);
  }

  inline void removeTree(std::string const &path) {
    std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0) {}
  }

  //! A scratch directory of this process, removed when the process ends.
  inline std::string scratch() {
    static std::string dir;
    if (dir.empty()) {
      char pattern[] = "/tmp/orvafuzz.XXXXXX";
      char *made = mkdtemp(pattern);
      if (!made) fail("cannot make a scratch directory", __FILE__, __LINE__);
      dir = made;
      std::atexit([]() { removeTree(dir); });
    }
    return dir;
  }

  //! Writes bytes to a file, replacing it.
  inline void writeBytes(std::string const &path, uint8_t const *data, size_t size) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) fail("cannot write a scratch file", __FILE__, __LINE__);
    if (size > 0 && std::fwrite(data, 1, size, f) != size) fail("short scratch write", __FILE__, __LINE__);
    std::fclose(f);
  }

  //! Forgets the errors a rejected input left in the thread's error list.
  inline void forget() { Orva::iException::Clear(); }
}

#define FUZZ_CHECK(cond, what) \
  do { if (!(cond)) OrvaFuzz::fail(what, __FILE__, __LINE__); } while (0)

#endif
