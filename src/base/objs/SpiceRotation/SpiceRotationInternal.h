#ifndef SpiceRotationInternal_h
#define SpiceRotationInternal_h

// What the sources of SpiceRotation share: the class's error messages and the
// views of nine doubles as 3x3 matrices. Only those sources include this.

#include <string>
#include <vector>

#include "iException.h"

namespace Orva {
  namespace SpiceRotationInternal {
    inline iException &programmer(std::string const &msg, int line) {
      return iException::Message(iException::ProgrammerError, msg, "SpiceRotation", line);
    }

    inline iException &ioError(std::string const &msg, int line) {
      return iException::Message(iException::IoError, msg, "SpiceRotation", line);
    }

    inline iException &userError(std::string const &msg, int line) {
      return iException::Message(iException::UserError, msg, "SpiceRotation", line);
    }

    typedef double (*Mat)[3];
    typedef double const (*CMat)[3];

    inline Mat m(std::vector<double> &v) { return reinterpret_cast<Mat>(v.data()); }
    inline CMat cm(std::vector<double> const &v) { return reinterpret_cast<CMat>(v.data()); }
  }
}

#endif
