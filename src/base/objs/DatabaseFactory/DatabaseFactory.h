#ifndef DatabaseFactory_h
#define DatabaseFactory_h

#include <string>
#include <vector>

#include <QSqlDatabase>

#include "CollectorMap.h"
#include "DbProfile.h"

namespace Orva {

  /**
   * The process-wide keeper and maker of database connections.
   *
   * It holds the connection profiles programs connect through (from the access
   * configuration file that the preference group "Database" names with
   * "AccessConfig", or added by programs), the default profile name (the
   * preference "DefaultProfile" wins over the file's), the persistent
   * connections kept for reuse by name and the default connection name. It
   * lists the SQL drivers and connections Qt knows, with display names for the
   * common drivers, and makes new Qt connections. Names are compared without
   * regard to letter case; spaces and underscores count.
   *
   * Qt's SQL drivers need an application object: the factory creates a
   * QCoreApplication when the program has none, so a GUI program creates its
   * QApplication before it first uses the factory. The factory is made once,
   * under a lock, even when first asked for on several threads at once; its
   * operations are meant for one thread.
   */
  class DatabaseFactory {
    public:
      //! Names to the Qt driver or connection names they stand for.
      typedef CollectorMap<std::string, std::string, NoCaseStringCompare> ResourceList;

      static DatabaseFactory *getInstance();
      static void DieAtExit();
      void selfDestruct();

      std::vector<std::string> getProfileList() const;
      DbProfile getProfile(std::string const &name) const;
      void addProfile(DbProfile const &profile);
      bool addAccessProfile(std::string const &confFile);

      ResourceList getResourceList(bool drivers, bool connections) const;
      std::vector<std::string> available() const;
      bool isDriverAvailable(std::string const &driver) const;
      bool isAvailable(std::string const &dbname) const;
      bool isConnected(std::string const &dbname) const;

      QSqlDatabase create(std::string const &driver, std::string const &dbname);
      QSqlDatabase create(std::string const &dbname);
      void add(QSqlDatabase const &db, std::string const &name, bool setAsDefault);
      bool isPersistant(std::string const &name) const;
      void remove(std::string const &name);
      void destroy(std::string const &name);

    private:
      //! Database::setAsDefault() sets the default connection name.
      friend class Database;

      typedef CollectorMap<std::string, DbProfile, NoCaseStringCompare> Profiles;
      typedef CollectorMap<std::string, QSqlDatabase, NoCaseStringCompare> Connections;

      DatabaseFactory();
      ~DatabaseFactory();
      DatabaseFactory(DatabaseFactory const &) = delete;
      DatabaseFactory &operator=(DatabaseFactory const &) = delete;

      void init();
      void loadDrivers();
      void initPreferences();

      std::string _defProfName;   //!< default profile name
      Profiles _profiles;         //!< registered profiles
      std::string _defDbName;     //!< default connection name
      Connections _dbList;        //!< persistent connections

      static DatabaseFactory *_factory;  //!< the one factory, or null
  };
}

#endif
