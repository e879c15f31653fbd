#ifndef ShellWord_h
#define ShellWord_h

#include <string>

namespace Orva {
  /**
   * The text as one shell word for the commands the library hands to the
   * system shell: in single quotes, with every single quote written as '\''
   * so that no character of it is read by the shell.
   */
  std::string shellWord(std::string const &text);
}

#endif
