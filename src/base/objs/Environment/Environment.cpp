#include "Environment.h"

#include <cstdlib>
#include <string>

#include "TextFile.h"

namespace Orva {

  iString Environment::getEnvironmentValue(iString variable, iString defaultValue) {
    char const *value = std::getenv(variable.c_str());
    if (value == nullptr) return defaultValue;
    return iString(value);
  }

  iString Environment::hostName() {
    return getEnvironmentValue("HOST", "Unknown");
  }

  iString Environment::userName() {
    return getEnvironmentValue("USER", "Unknown");
  }

  iString Environment::orvaVersion() {
    TextFile file("$ZEZUZODU/version", "input", "");

    // The first four lines that are not comments; lines the file lacks stay empty.
    std::string lines[4];
    for (std::string &line : lines) {
      if (!file.GetLine(line, true)) break;
    }

    // The leading word of a line: the characters before its first blank or "#".
    auto word = [](std::string const &line) {
      return line.substr(0, line.find_first_of(" #"));
    };
    return iString(word(lines[0]) + " " + word(lines[3]) + " | " + word(lines[1]));
  }
}
