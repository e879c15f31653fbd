#ifndef OrvaAmlInternal_h
#define OrvaAmlInternal_h

// What the sources of OrvaAml share: the error messages of the class and a
// list look-up. Only those sources include this.

#include <string>
#include <vector>

#include "iException.h"

namespace Orva {
  namespace OrvaAmlInternal {
    //! Control characters trimmed from integer values and options before comparing.
    const char *const controlChars = "\n\r\t\f\v\b";

    inline iException &userError(std::string const &msg, int line) {
      return iException::Message(iException::UserError, msg, "OrvaAml", line);
    }

    inline iException &programmerError(std::string const &msg, int line) {
      return iException::Message(iException::ProgrammerError, msg, "OrvaAml", line);
    }

    //! Whether a list holds a name, compared exactly.
    inline bool holds(std::vector<std::string> const &list, std::string const &name) {
      for (std::string const &entry : list) {
        if (entry == name) return true;
      }
      return false;
    }
  }
}

#endif
