#ifndef DbProfile_h
#define DbProfile_h

#include <string>

#include "CollectorMap.h"
#include "PvlKeyword.h"

namespace Orva {

  class PvlContainer;

  /**
   * A named set of keywords with text values, matched by name regardless of
   * letter case (underscores and blanks count). Filled from PVL containers and
   * merged from two profiles, the second overriding the first.
   */
  class DbProfile {
    public:
      typedef CollectorMap<std::string, PvlKeyword, NoCaseStringCompare, NoopRemoval,
                           DefaultCopy> KeyList;

      DbProfile();
      DbProfile(std::string const &name);
      DbProfile(PvlContainer &pvl);
      DbProfile(DbProfile const &prof1, DbProfile const &prof2, std::string const &name = "");
      DbProfile(DbProfile const &other);
      DbProfile &operator=(DbProfile const &other);
      virtual ~DbProfile();

      std::string name() const { return _name; }
      void setName(std::string const &name) { _name = name; }
      int size() const { return _keys.size(); }

      bool exists(std::string const &key) const { return _keys.exists(key); }
      void loadkeys(PvlContainer &pvl);
      void add(std::string const &key, std::string const &value = "");
      void replace(std::string const &key, std::string const &value = "");
      void remove(std::string const &key);
      int count(std::string const &key) const;
      std::string value(std::string const &key, int nth = 0) const;
      std::string operator()(std::string const &key, int nth = 0) const;

    private:
      std::string _name;
      KeyList _keys;
  };
}

#endif
