#include "ID.h"

#include <climits>

#include "iException.h"
#include "iString.h"

namespace Orva {

  /**
   * Prepares the pattern name, which must hold exactly one run of '?'; the
   * first identifier carries basenum.
   */
  ID::ID(std::string const &name, int basenum)
      : p_pattern(name), p_current(basenum), p_numLength(0), p_numStart(0),
        p_exhausted(false) {
    std::string::size_type first = p_pattern.find('?');
    if (first == std::string::npos) {
      throw iException::Message(iException::UserError,
                                "No replacement set in string [" + name + "]",
                                "ID", __LINE__);
    }

    std::string::size_type last = p_pattern.rfind('?');
    for (std::string::size_type i = first; i <= last; i++) {
      if (p_pattern[i] != '?') {
        throw iException::Message(iException::UserError,
                                  "iString [" + name + "] contains more than one replacement set",
                                  "ID", __LINE__);
      }
    }

    p_numStart = static_cast<int>(first);
    p_numLength = static_cast<int>(last - first + 1);
    p_pattern.erase(first, last - first + 1);
  }

  ID::~ID() {
  }

  /**
   * The next identifier: the pattern with the current number inserted,
   * zero-padded to the run's length (after the sign of a negative number).
   * Fails once the number needs more characters than the run holds.
   */
  std::string ID::Next() {
    std::string number = iString(p_current);
    if (p_exhausted || static_cast<int>(number.length()) > p_numLength) {
      std::string full(p_pattern);
      full.insert(p_numStart, p_numLength, '?');
      throw iException::Message(iException::UserError,
                                "Maximum number reached for string [" + full + "]",
                                "ID", __LINE__);
    }

    std::string::size_type digitsAt = (number[0] == '-') ? 1 : 0;
    number.insert(digitsAt, p_numLength - number.length(), '0');

    // The counter only grows; past the largest int there is no next number.
    if (p_current == INT_MAX) {
      p_exhausted = true;
    }
    else {
      p_current++;
    }

    std::string result(p_pattern);
    result.insert(p_numStart, number);
    return result;
  }
}
