/*
 * Holds a key with an ordered list of values, which may be empty, and returns copies of them,
 * either as stored or in upper case. The stored text itself is left unchanged.
 */
#include "PvlToken.h"

#include "iException.h"
#include "iString.h"
#include "Message.h"

namespace Orva {

  PvlToken::PvlToken() {
  }

  PvlToken::PvlToken(std::string const &k) : key(k) {
  }

  PvlToken::~PvlToken() {
  }

  void PvlToken::SetKey(std::string const &k) {
    key = k;
  }

  std::string PvlToken::GetKey() const {
    return key;
  }

  std::string PvlToken::GetKeyUpper() const {
    return iString::UpCase(key);
  }

  void PvlToken::AddValue(std::string const &v) {
    value.push_back(v);
  }

  void PvlToken::ValueClear() {
    value.clear();
  }

  int PvlToken::ValueSize() const {
    return (int) value.size();
  }

  std::string PvlToken::GetValue(int index) const {
    // Negative indexes are rejected too, so a token without values throws for any index.
    if (index < 0 || index >= ValueSize()) {
      throw iException::Message(iException::ProgrammerError,
                                Message::ArraySubscriptNotInRange(index), "PvlToken", __LINE__);
    }
    return value[index];
  }

  std::string PvlToken::GetValueUpper(int index) const {
    // Goes through GetValue and so has the same range check.
    return iString::UpCase(GetValue(index));
  }
}
