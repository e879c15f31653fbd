#ifndef PvlStatementKind_h
#define PvlStatementKind_h

#include <string>

#include "PvlKeyword.h"

namespace Orva {
  //! The statements that shape a PVL document, told apart by name.
  enum class PvlStatementKind { Other, End, Group, Object, EndGroup, EndObject };

  /**
   * The kind of a statement by its name, compared as PvlKeyword::StringEqual()
   * compares names (case, blanks, underscores and white-space controls do not
   * count), in one pass over the name for all five words.
   */
  inline PvlStatementKind pvlStatementKind(PvlKeyword const &statement) {
    const std::string name = statement.Name();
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
      squeezed[length++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::string word(squeezed, length);
    if (word == "END") return PvlStatementKind::End;
    if (word == "GROUP") return PvlStatementKind::Group;
    if (word == "OBJECT") return PvlStatementKind::Object;
    if (word == "ENDGROUP") return PvlStatementKind::EndGroup;
    if (word == "ENDOBJECT") return PvlStatementKind::EndObject;
    return PvlStatementKind::Other;
  }
}

#endif
