#ifndef CisscalFile_h
#define CisscalFile_h

#include <string>

#include "TextFile.h"

namespace Orva {
  /**
   * A Cassini ISS calibration data file: a text file whose free-text header
   * ends at the first line holding "\begindata". GetLine skips every line up
   * to and including that one and returns every later line unchanged. The
   * marker, once read, stays read: after a rewind the header comes back as
   * data.
   */
  class CisscalFile : public TextFile {
    public:
      CisscalFile(std::string const &file, char const *openmode = "input",
                  char const *extension = "");

      bool GetLine(std::string &line);

    private:
      bool p_GetLine(std::string &line);

      bool p_begindataFound = false;  //!< The marker line has been read.
  };
}

#endif
