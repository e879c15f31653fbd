#ifndef PvlKeywordAccess_h
#define PvlKeywordAccess_h

#include <cstddef>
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
    //! PvlFormat::appendPlainValueText for the keyword writers.
    static bool appendPlainValueText(std::string &out, PvlFormat &format,
                                     PvlKeyword const &keyword, const bool *plain);
  };
}

#endif
