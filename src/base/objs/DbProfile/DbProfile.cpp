/*
 * Keeps the profile's keywords in one map built as Unique, where adding a key that is already
 * present replaces its keyword. Loading, merging and replace rely on that overwrite, while add
 * looks the key up first and appends to the values it finds. Lookups by text end in value, which
 * puts the key into the error report before the failure goes on to the caller.
 */
#include "DbProfile.h"

#include "iException.h"
#include "iString.h"
#include "PvlContainer.h"

namespace Orva {

  DbProfile::DbProfile() : _name("Profile"), _keys(KeyList::Unique) {
  }

  DbProfile::DbProfile(std::string const &name) : _name(name), _keys(KeyList::Unique) {
  }

  DbProfile::DbProfile(PvlContainer &pvl) : _name("Profile"), _keys(KeyList::Unique) {
    loadkeys(pvl);
    // The Name keyword also stays in the map, so it counts in size() and takes part in merges like
    // any other key.
    if (exists("Name")) _name = value("Name");
  }

  DbProfile::DbProfile(DbProfile const &prof1, DbProfile const &prof2, std::string const &name)
      : _name(prof1._name), _keys(prof1._keys) {
    // A shared key takes prof2's keyword whole, with no joining of values: A = (1, 2) merged with
    // a = 9 leaves the single value 9.
    for (int i = 0; i < prof2._keys.size(); i++) {
      _keys.add(prof2._keys.key(i), prof2._keys.value(i));
    }
    if (!name.empty()) _name = name;
  }

  DbProfile::DbProfile(DbProfile const &other) : _name(other._name), _keys(other._keys) {
  }

  DbProfile &DbProfile::operator=(DbProfile const &other) {
    if (this != &other) {
      _name = other._name;
      _keys = other._keys;
    }
    return *this;
  }

  DbProfile::~DbProfile() {
  }

  void DbProfile::loadkeys(PvlContainer &pvl) {
    for (int i = 0; i < pvl.Keywords(); i++) {
      PvlKeyword const &keyword = pvl[i];
      _keys.add(keyword.Name(), keyword);
    }
  }

  void DbProfile::add(std::string const &key, std::string const &value) {
    if (_keys.exists(key)) {
      _keys.get(key).AddValue(value);
    }
    else {
      _keys.add(key, PvlKeyword(key, value));
    }
  }

  void DbProfile::replace(std::string const &key, std::string const &value) {
    _keys.add(key, PvlKeyword(key, value));
  }

  void DbProfile::remove(std::string const &key) {
    _keys.remove(key);
  }

  int DbProfile::count(std::string const &key) const {
    if (!_keys.exists(key)) return 0;
    return _keys.get(key).Size();
  }

  std::string DbProfile::value(std::string const &key, int nth) const {
    try {
      return _keys.get(key)[nth];
    }
    catch (iException &e) {
      std::string message = "Error fetching value from key " + key;
      if (nth != 0) message += " (index=" + iString(nth) + ")";
      // Building this message without throwing it adds it to the report; the bare throw below then
      // passes on the original exception.
      iException::Message(iException::ProgrammerError, message, "DbProfile", __LINE__);
      throw;
    }
  }

  std::string DbProfile::operator()(std::string const &key, int nth) const {
    return value(key, nth);
  }
}
