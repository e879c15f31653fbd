#ifndef PvlStatementKind_h
#define PvlStatementKind_h

#include <cstring>
#include <string>
#include <string_view>

#include "PvlKeyword.h"
#include "PvlKeywordAccess.h"

namespace Orva {
  //! The statements that shape a PVL document, told apart by name.
  enum class PvlStatementKind { Other, End, Group, Object, EndGroup, EndObject };

  /**
   * The kind of a statement by its name, compared as PvlKeyword::StringEqual()
   * compares names (case, blanks, underscores and white-space controls do not
   * count), in one pass over the name for all five words.
   */
  inline PvlStatementKind pvlStatementKind(std::string_view name) {
    char squeezed[10];
    size_t length = 0;
    for (char c : name) {
      switch (c) {
        case ' ': case '_': case '\n': case '\r': case '\t': case '\f': case '\v': case '\b':
          continue;
        default:
          break;
      }
      if (length == sizeof(squeezed)) return PvlStatementKind::Other;
      const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      // Every word begins with E, G or O.
      if (length == 0 && upper != 'E' && upper != 'G' && upper != 'O') {
        return PvlStatementKind::Other;
      }
      squeezed[length++] = upper;
    }
    auto is = [&](char const *word) { return std::memcmp(squeezed, word, length) == 0; };
    switch (length) {
      case 3: return is("END") ? PvlStatementKind::End : PvlStatementKind::Other;
      case 5: return is("GROUP") ? PvlStatementKind::Group : PvlStatementKind::Other;
      case 6: return is("OBJECT") ? PvlStatementKind::Object : PvlStatementKind::Other;
      case 8: return is("ENDGROUP") ? PvlStatementKind::EndGroup : PvlStatementKind::Other;
      case 9: return is("ENDOBJECT") ? PvlStatementKind::EndObject : PvlStatementKind::Other;
      default: return PvlStatementKind::Other;
    }
  }

  //! The kind of a statement by its keyword's name.
  inline PvlStatementKind pvlStatementKind(PvlKeyword const &statement) {
    return pvlStatementKind(PvlKeywordAccess::name(statement));
  }
}

#endif
