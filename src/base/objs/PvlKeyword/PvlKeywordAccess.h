#ifndef PvlKeywordAccess_h
#define PvlKeywordAccess_h

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "PvlKeyword.h"

namespace Orva {
  class PvlFormat;

  /**
   * What the PVL classes' own helpers look at in a keyword without copying:
   * its name and its values with their units, packed or in lists. Only the
   * sources of the PVL classes include this.
   */
  struct PvlKeywordAccess {
    typedef PvlKeyword::Entries Entries;
    static std::string_view name(PvlKeyword const &keyword) { return keyword.nameView(); }
    //! The comment lines; null when there are none.
    static std::vector<std::string> const *comments(PvlKeyword const &keyword);
    //! Asks for the keyword's memory ahead of its use.
    static void prefetch(PvlKeyword const &keyword) { __builtin_prefetch(keyword.p_body); }
    //! The bytes of the packed values after the name; 0 when the values are not packed.
    static size_t packedBytes(PvlKeyword const &keyword);
    static bool appendPlainStatement(std::string &out, PvlKeyword const &keyword);
    /**
     * Where the packed values of a keyword begin, and whether their units
     * are packed with them; false when its values are not packed.
     */
    static bool packedValues(PvlKeyword const &keyword, char const *&at, bool &units);
    /**
     * The packed text at at, which then stands after it: its length (one
     * byte below 255, else 255 and four bytes) and its bytes.
     */
    static std::string_view nextPacked(char const *&at) {
      size_t n = static_cast<unsigned char>(*at++);
      if (n == 255) {
        uint32_t n32;
        std::memcpy(&n32, at, 4);
        at += 4;
        n = n32;
      }
      std::string_view text(at, n);
      at += n;
      return text;
    }
  };
}

#endif
