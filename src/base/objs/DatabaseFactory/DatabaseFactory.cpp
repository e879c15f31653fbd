#include "DatabaseFactory.h"

#include <exception>
#include <mutex>

#include <QCoreApplication>
#include <QStringList>

#include "DbAccess.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  DatabaseFactory *DatabaseFactory::_factory = nullptr;

  namespace {
    //! Display names of the common drivers, by Qt driver name.
    struct DisplayName {
      char const *driver;
      char const *display;
    };
    DisplayName const displayNames[] = {
      {"QPSQL", "PostgreSQL"},
      {"QMYSQL", "MySQL"},
      {"QOCI", "Oracle"},
      {"QSQLITE", "SQLite"}
    };

    //! Held while the factory is made or deleted, so that it is made once.
    std::recursive_mutex &instanceLock() {
      static std::recursive_mutex lock;
      return lock;
    }
  }

  /**
   * The factory, created by the first call: it creates a QCoreApplication when
   * none exists and reads the "Database" preferences. Calls that come at once
   * wait for that one creation.
   */
  DatabaseFactory *DatabaseFactory::getInstance() {
    std::lock_guard<std::recursive_mutex> guard(instanceLock());
    if (_factory == nullptr) _factory = new DatabaseFactory();
    return _factory;
  }

  //! Deletes the factory, dropping every connection; a later call makes a new one.
  void DatabaseFactory::DieAtExit() {
    std::lock_guard<std::recursive_mutex> guard(instanceLock());
    delete _factory;
    _factory = nullptr;
  }

  DatabaseFactory::DatabaseFactory()
      : _profiles(Profiles::Unique), _dbList(Connections::Unique) {
    if (QCoreApplication::instance() == nullptr) {
      // Qt keeps the argument count and vector for the application's lifetime.
      static int argc = 1;
      static char name[] = "DatabaseFactory";
      static char *argv[] = {name, nullptr};
      new QCoreApplication(argc, argv);
    }
    init();
    // Registered once however often the factory is rebuilt.
    qRemovePostRoutine(DieAtExit);
    qAddPostRoutine(DieAtExit);
  }

  DatabaseFactory::~DatabaseFactory() {
    selfDestruct();
  }

  void DatabaseFactory::init() {
    loadDrivers();
    initPreferences();
  }

  //! Qt loads its SQL driver plug-ins itself.
  void DatabaseFactory::loadDrivers() {
  }

  /**
   * Reads the preference group "Database": the access configuration file
   * named by "AccessConfig", then "DefaultProfile", which wins over the file's.
   */
  void DatabaseFactory::initPreferences() {
    Pvl const &prefs = Preference::Preferences(false);
    if (!prefs.HasGroup("Database")) return;
    PvlGroup const &group = prefs.FindGroup("Database");
    if (group.HasKeyword("AccessConfig")) addAccessProfile(group.FindKeyword("AccessConfig")[0]);
    if (group.HasKeyword("DefaultProfile")) _defProfName = group.FindKeyword("DefaultProfile")[0];
  }

  //! The names of the registered profiles, in name order.
  std::vector<std::string> DatabaseFactory::getProfileList() const {
    std::vector<std::string> names;
    for (int i = 0; i < _profiles.size(); i++) names.push_back(_profiles.key(i));
    return names;
  }

  /**
   * A copy of the profile registered under name (case ignored), or under the
   * default profile name when name is empty; an empty profile of that name
   * when none is registered.
   */
  DbProfile DatabaseFactory::getProfile(std::string const &name) const {
    std::string profileName = name.empty() ? _defProfName : name;
    if (_profiles.exists(profileName)) return _profiles.get(profileName);
    return DbProfile(profileName);
  }

  //! Registers a profile under its own name, replacing one of the same name.
  void DatabaseFactory::addProfile(DbProfile const &profile) {
    _profiles.add(profile.name(), profile);
  }

  /**
   * Registers the profiles of an access configuration file: its default
   * profile (or its base keywords alone) and every named profile, each merged
   * over the base keywords; the file's "DefaultProfile" becomes the default
   * profile name.
   *
   * @return false when the file does not exist or reading it fails; profiles
   *         registered before a failure stay, while the failure's errors are
   *         taken off the thread's error list again (the caller learns only
   *         the result, and a later report must not carry them)
   */
  bool DatabaseFactory::addAccessProfile(std::string const &confFile) {
    const int before = iException::Count();
    try {
      Filename file(confFile);
      if (!file.Exists()) return false;

      DbAccess access(file.Expanded(), "");
      addProfile(access.getProfile(""));
      for (int i = 0; i < access.profileCount(); i++) {
        addProfile(access.getProfile(i));
      }
      if (access.exists("DefaultProfile")) _defProfName = access.value("DefaultProfile");
      return true;
    }
    catch (iException &) {
      iException::ClearNewerThan(before);
      return false;
    }
    catch (std::exception &) {
      iException::ClearNewerThan(before);
      return false;
    }
  }

  /**
   * Names of Qt's drivers and/or connections, each mapped to itself, plus the
   * display name of every common driver among them.
   */
  DatabaseFactory::ResourceList DatabaseFactory::getResourceList(bool drivers,
                                                                 bool connections) const {
    QStringList names;
    if (drivers) names += QSqlDatabase::drivers();
    if (connections) names += QSqlDatabase::connectionNames();

    ResourceList list(ResourceList::Unique);
    for (int i = 0; i < names.size(); i++) {
      std::string name = iString::ToStd(names[i]);
      list.add(name, name);
    }
    for (DisplayName const &row : displayNames) {
      if (list.exists(row.driver)) list.add(row.display, row.driver);
    }
    return list;
  }

  //! Every driver name, display name and connection name, in name order.
  std::vector<std::string> DatabaseFactory::available() const {
    ResourceList list = getResourceList(true, true);
    std::vector<std::string> names;
    for (int i = 0; i < list.size(); i++) names.push_back(list.key(i));
    return names;
  }

  //! True when driver (Qt or display name, case ignored) is a driver Qt can load.
  bool DatabaseFactory::isDriverAvailable(std::string const &driver) const {
    ResourceList list = getResourceList(true, false);
    if (!list.exists(driver)) return false;
    return QSqlDatabase::isDriverAvailable(iString::ToQt(list.get(driver)));
  }

  /**
   * True when Qt knows a connection of that name (case ignored), or of the
   * default connection name when dbname is empty.
   */
  bool DatabaseFactory::isAvailable(std::string const &dbname) const {
    std::string name = dbname.empty() ? _defDbName : dbname;
    return getResourceList(false, true).exists(name);
  }

  //! Qt's own (exact) test for a connection of that name, or of the default name.
  bool DatabaseFactory::isConnected(std::string const &dbname) const {
    std::string name = dbname.empty() ? _defDbName : dbname;
    return QSqlDatabase::contains(iString::ToQt(name));
  }

  /**
   * A new, unopened Qt connection named dbname for a driver given by its Qt
   * or display name. PROGRAMMER ERROR when the driver is not available.
   */
  QSqlDatabase DatabaseFactory::create(std::string const &driver, std::string const &dbname) {
    if (!isDriverAvailable(driver)) {
      std::string message = "Driver [" + driver + "] for database [" + dbname +
                            "] does not exist";
      throw iException::Message(iException::ProgrammerError, message, "DatabaseFactory",
                                __LINE__);
    }
    std::string qtDriver = getResourceList(true, false).get(driver);
    return QSqlDatabase::addDatabase(iString::ToQt(qtDriver), iString::ToQt(dbname));
  }

  /**
   * A handle of the persistent connection of that name (case ignored).
   * PROGRAMMER ERROR when the factory does not keep it.
   */
  QSqlDatabase DatabaseFactory::create(std::string const &dbname) {
    if (!_dbList.exists(dbname)) {
      std::string message = "Database [" + dbname + "] does not exist";
      throw iException::Message(iException::ProgrammerError, message, "DatabaseFactory",
                                __LINE__);
    }
    return _dbList.get(dbname);
  }

  //! Keeps a handle of db under name; with setAsDefault it becomes the default.
  void DatabaseFactory::add(QSqlDatabase const &db, std::string const &name,
                            bool setAsDefault) {
    _dbList.add(name, db);
    if (setAsDefault) _defDbName = name;
  }

  //! True when the factory keeps a connection of that name (case ignored).
  bool DatabaseFactory::isPersistant(std::string const &name) const {
    return _dbList.exists(name);
  }

  //! Stops keeping the connection; Qt keeps its registration.
  void DatabaseFactory::remove(std::string const &name) {
    _dbList.remove(name);
  }

  //! Stops keeping the connection and drops Qt's registration of the name.
  void DatabaseFactory::destroy(std::string const &name) {
    remove(name);
    QSqlDatabase::removeDatabase(iString::ToQt(name));
  }

  //! Drops every persistent connection and every connection Qt knows.
  void DatabaseFactory::selfDestruct() {
    while (_dbList.size() > 0) {
      std::string name = _dbList.key(0);
      _dbList.remove(name);
    }
    QStringList names = QSqlDatabase::connectionNames();
    for (int i = 0; i < names.size(); i++) {
      QSqlDatabase::removeDatabase(names[i]);
    }
  }
}
