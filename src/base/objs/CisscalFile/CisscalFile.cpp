#include "CisscalFile.h"

#include "iException.h"

namespace Orva {
  CisscalFile::CisscalFile(std::string const &file, char const *openmode, char const *extension)
      : TextFile(file, openmode, extension), p_begindataFound(false) {
  }

  //! The next data line; false and an empty line at end of file.
  bool CisscalFile::GetLine(std::string &line) {
    return p_GetLine(line);
  }

  bool CisscalFile::p_GetLine(std::string &line) {
    OpenChk(true);
    while (true) {
      line.clear();
      std::getline(p_stream, line);
      // A last line without its line feed counts as end of file.
      if (p_stream.eof()) {
        line.clear();
        return false;
      }
      if (p_stream.fail()) {
        line.clear();
        throw iException::Message(iException::IoError,
            "TextFile:GetLine: -> Error reading text file: [" + p_filename + "]",
            "CisscalFile", __LINE__);
      }
      if (p_begindataFound) return true;
      if (line.find("\\begindata") != std::string::npos) p_begindataFound = true;
    }
  }
}
