#ifndef DbAccess_h
#define DbAccess_h

#include <string>

#include "CollectorMap.h"
#include "DbProfile.h"

namespace Orva {

  class PvlObject;

  /**
   * A database access configuration: base keywords that hold for every
   * connection and named connection profiles that add to or override them.
   *
   * The configuration is the PVL object "Database" of a file (or any object
   * handed in directly): its own keywords are the base keywords, kept in this
   * object's own profile (named "Database"), and each group named "Profile" is
   * one profile, named by its "Name" keyword. Profiles are handed out complete,
   * i.e. merged over the base keywords, by name (letter case ignored) or by
   * position in name order. An optional base keyword "DefaultProfile" names the
   * profile used when none is named.
   */
  class DbAccess : public DbProfile {
    public:
      typedef CollectorMap<std::string, DbProfile, NoCaseStringCompare, NoopRemoval,
                           DefaultCopy> ProfileList;

      DbAccess(std::string const &dbaccFile, std::string const &defProfileName);
      DbAccess(PvlObject &pvl, std::string const &defProfileName);
      virtual ~DbAccess();

      void load(std::string const &filename);
      void load(PvlObject &pvl);

      //! The number of profiles held.
      int profileCount() const { return _profiles.size(); }

      std::string getDefaultProfileName() const;
      DbProfile getProfile(std::string const &name) const;
      DbProfile getProfile(int nth) const;

    private:
      std::string _defProfileName;  //!< default profile given at construction
      ProfileList _profiles;        //!< the profiles by name
  };
}

#endif
