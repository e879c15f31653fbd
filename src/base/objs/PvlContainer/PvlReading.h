#ifndef PvlReading_h
#define PvlReading_h

#include <ios>
#include <istream>
#include <string>

#include "PvlKeyword.h"

namespace Orva {
  //! Stream positions and message text shared by the readers of PVL blocks.
  namespace PvlReading {
    //! The stream position, told without disturbing the stream's state.
    inline std::streampos tellPosition(std::istream &is) {
      if (is.bad()) return std::streampos(-1);
      // Asked of the buffer directly when telling through the stream would
      // do nothing more: no tied stream to flush, a buffer that does not throw.
      std::streambuf *buf = is.rdbuf();
      if (buf && !is.tie()) {
        try {
          return buf->pubseekoff(0, std::ios::cur, std::ios::in);
        }
        catch (...) {
        }
      }
      std::ios::iostate state = is.rdstate();
      is.clear();
      std::streampos pos = is.tellg();
      is.clear(state);
      return pos;
    }

    //! Puts the stream back to a position, clearing the end-of-input state first.
    inline void putBack(std::istream &is, std::streampos pos) {
      if (pos == std::streampos(-1)) return;
      if (is.eof() && !is.bad()) is.clear();
      is.seekg(pos);
    }

    //! The keyword's values joined by ", ", for messages.
    inline std::string joinValues(PvlKeyword const &keyword) {
      std::string text;
      for (int i = 0; i < keyword.Size(); i++) {
        if (i > 0) text += ", ";
        text += keyword[i];
      }
      return text;
    }
  }
}

#endif
