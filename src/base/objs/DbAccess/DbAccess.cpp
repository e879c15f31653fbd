#include "DbAccess.h"

#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "PvlReading.h"

namespace Orva {

  /**
   * Reads the object "Database" of the named PVL file.
   *
   * @param dbaccFile      the access configuration file
   * @param defProfileName the profile used when none is named; when empty, the
   *                       file's "DefaultProfile" keyword (if any) serves
   */
  DbAccess::DbAccess(std::string const &dbaccFile, std::string const &defProfileName)
      : DbProfile("Database"), _defProfileName(defProfileName),
        _profiles(ProfileList::Unique) {
    load(dbaccFile);
  }

  /**
   * Reads an already parsed configuration object: its own keywords and its
   * "Profile" groups.
   */
  DbAccess::DbAccess(PvlObject &pvl, std::string const &defProfileName)
      : DbProfile("Database"), _defProfileName(defProfileName),
        _profiles(ProfileList::Unique) {
    load(pvl);
  }

  DbAccess::~DbAccess() {
  }

  /**
   * Adds the top-level object "Database" of the named PVL file. The file is
   * read with its "Password" statements secret: the errors of a file that
   * cannot be read never show a password.
   */
  void DbAccess::load(std::string const &filename) {
    Pvl pvl;
    {
      PvlReading::SecretNames secrets({"Password"});
      pvl.Read(filename);
    }
    PvlObject db = pvl.FindObject("Database");
    load(db);
  }

  /**
   * Adds the object's own keywords to the base keywords and each of its groups
   * named "Profile" as a profile; a profile of a name already held (case
   * ignored) replaces the earlier one. Nested objects are not read.
   */
  void DbAccess::load(PvlObject &pvl) {
    loadkeys(pvl);
    for (int i = 0; i < pvl.Groups(); i++) {
      PvlGroup &group = pvl.Group(i);
      if (PvlKeyword::StringEqual(group.Name(), "Profile")) {
        DbProfile profile(group);
        _profiles.add(profile.name(), profile);
      }
    }
  }

  /**
   * The default profile name given at construction, else the first value of
   * the base keyword "DefaultProfile", else empty.
   */
  std::string DbAccess::getDefaultProfileName() const {
    if (!_defProfileName.empty()) return _defProfileName;
    if (exists("DefaultProfile")) return value("DefaultProfile");
    return "";
  }

  /**
   * The complete profile of a name (case ignored): the stored profile merged
   * over the base keywords, named as written.
   *
   * An unknown non-empty name gives an empty profile of that name, without the
   * base keywords, which the connection classes reject. An empty name stands
   * for the default profile; when that names no profile, the result is the
   * base keywords alone, named by the default name or "Database".
   */
  DbProfile DbAccess::getProfile(std::string const &name) const {
    if (!name.empty() && !_profiles.exists(name)) return DbProfile(name);

    std::string profileName = name.empty() ? getDefaultProfileName() : name;
    if (!_profiles.exists(profileName)) {
      return DbProfile(*this, DbProfile(profileName), profileName);
    }
    return DbProfile(*this, _profiles.get(profileName), profileName);
  }

  /**
   * The complete profile at position nth (from 0) in the order of profile
   * names, named by the stored profile. Raises the collection's PROGRAMMER
   * ERROR when nth is out of range.
   */
  DbProfile DbAccess::getProfile(int nth) const {
    DbProfile const &profile = _profiles.value(nth);
    return DbProfile(*this, profile, profile.name());
  }
}
