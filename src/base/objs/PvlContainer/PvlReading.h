#ifndef PvlReading_h
#define PvlReading_h

#include <ios>
#include <istream>
#include <string>
#include <utility>
#include <vector>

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

    /**
     * While it lives, the keyword reader of this thread shows no value in
     * the errors of a statement it cannot read that holds one of the given
     * names (compared by the PVL name rule) as a word: the statement's name
     * stays, its value becomes "*****". A file of secrets, such as the
     * passwords of a database access file, is read under one, so that its
     * faults never show them.
     */
    class SecretNames {
      public:
        explicit SecretNames(std::vector<std::string> names)
            : m_names(std::move(names)), m_outer(innermost()) {
          innermost() = this;
        }
        ~SecretNames() { innermost() = m_outer; }
        SecretNames(SecretNames const &) = delete;
        SecretNames &operator=(SecretNames const &) = delete;

        //! True while any is alive on this thread.
        static bool active() { return innermost() != nullptr; }

        //! True when a statement of this name is to keep its value hidden.
        static bool covers(std::string const &name) {
          for (SecretNames const *names = innermost(); names; names = names->m_outer) {
            for (std::string const &secret : names->m_names) {
              if (PvlKeyword::StringEqual(secret, name)) return true;
            }
          }
          return false;
        }

      private:
        static SecretNames const *&innermost() {
          static thread_local SecretNames const *names = nullptr;
          return names;
        }

        std::vector<std::string> m_names;
        SecretNames const *m_outer;
    };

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
