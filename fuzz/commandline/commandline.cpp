// The command line of a program, parsed by the user interface in process: the
// input is split into words at NUL bytes and line feeds. Options that would
// end the process, open a window, reach other processes or read or write
// files are left out; -NOGUI, -ONERROR and -VERBOSE stay.

#include <cctype>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "UserInterface.h"

using namespace Orva;

namespace {
  bool keptOption(std::string const &word) {
    std::string name = word.substr(0, word.find('='));
    for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name.size() < 2) return false;
    static char const *const others[] = {"-GUI", "-BATCHLIST", "-LAST", "-RESTORE", "-WEBHELP",
                                         "-HELP", "-INFO", "-PID", "-ERRLIST", "-SAVE",
                                         "-PREFERENCE", "-LOG"};
    for (char const *other : others) {
      if (std::string(other).compare(0, name.size(), name) == 0) return false;
    }
    for (char const *kept : {"-NOGUI", "-ONERROR", "-VERBOSE"}) {
      if (std::string(kept).compare(0, name.size(), name) == 0) return true;
    }
    return false;
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::vector<std::string> words(1, "unitTest");
  std::string word;
  for (size_t i = 0; i <= size; i++) {
    if (i == size || data[i] == 0 || data[i] == '\n') {
      if (!word.empty() && (word[0] != '-' || keptOption(word))) words.push_back(word);
      word.clear();
    }
    else {
      word += static_cast<char>(data[i]);
    }
  }
  if (words.size() > 64) words.resize(64);

  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  int argc = static_cast<int>(words.size());
  try {
    UserInterface ui(std::string(ORVA_SOURCE_DIR) + "/test/programs/apptest/apptest.xml", argc,
                     argv.data());
    for (char const *name : {"MODE", "VALUE", "COUNT", "SCALE", "SHAPE"}) {
      try {
        (void) ui.GetAsString(name);
      }
      catch (iException &) {
        OrvaFuzz::forget();
      }
    }
  }
  catch (iException &) {
    OrvaFuzz::forget();
  }
  return 0;
}
