/*
 * Copies text between two single quotes; empty text becomes the word ''.
 */
#include "ShellWord.h"

namespace Orva {
  std::string shellWord(std::string const &text) {
    std::string quoted = "'";
    for (char c : text) {
      if (c == '\'') quoted += "'\\''";
      else quoted += c;
    }
    return quoted + "'";
  }
}
