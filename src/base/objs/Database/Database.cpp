#include "Database.h"

#include <map>
#include <mutex>

#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

#include "DatabaseFactory.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"

namespace Orva {

  namespace {
    /**
     * Raises PROGRAMMER ERROR with the message and the connection's last
     * driver error.
     */
    void raiseDbError(QSqlDatabase const &db, std::string const &message, char const *file,
                      int line) {
      std::string text = message + " - DatabaseError = " +
                         db.lastError().text().toStdString();
      throw iException::Message(iException::ProgrammerError, text, file, line);
    }

    /**
     * The number of Database objects sharing each connection, by the
     * connection's driver (one per Qt connection, shared by its handles).
     */
    std::map<QSqlDriver *, int> &sharers() {
      static std::map<QSqlDriver *, int> counts;
      return counts;
    }
    std::mutex &sharersLock() {
      static std::mutex lock;
      return lock;
    }

    std::vector<std::string> tableNames(QSqlDatabase const &db, QSql::TableType type) {
      std::vector<std::string> names;
      for (QString const &name : db.tables(type)) names.push_back(name.toStdString());
      return names;
    }
  }

  /**
   * A connection and the name it was set up under, as init() settles them.
   * The name travels with the connection to the object being made, so that
   * objects made at the same time on other threads keep their own names.
   */
  struct Database::Setup {
    QSqlDatabase db;
    std::string name;
  };

  //! An empty, invalid connection with an empty name; the factory is not used.
  Database::Database() : QSqlDatabase(), _name(""), _shared(nullptr) {
  }

  //! The connection and name of a set-up, not yet opened nor counted.
  Database::Database(Setup const &setup) : QSqlDatabase(setup.db), _name(setup.name),
      _shared(nullptr) {
  }

  /**
   * The default connection: the factory's default connection when Qt knows
   * it, else the factory's default profile.
   */
  Database::Database(Access dbconn) : Database(setUp("", "")) {
    openOrThrow(dbconn, "Failed to open database default database [" + _name + "]");
  }

  /**
   * The persistent connection of that name (case ignored), else the
   * connection described by the factory's profile of that name.
   */
  Database::Database(std::string const &name, Access dbconn) : Database(setUp(name, "")) {
    openOrThrow(dbconn, "Failed to open database specified as " + _name);
  }

  //! A new, unopened connection of that name for a driver (Qt or display name).
  Database::Database(std::string const &name, std::string const &driverType)
      : Database(setUp(name, driverType)) {
    share();
  }

  //! The connection a profile describes, named by its Name keyword.
  Database::Database(DbProfile const &profile, Access dbconn)
      : Database(setUp(profile, DoNotConnect)) {
    openOrThrow(dbconn, "Failed to open database with profile " + _name);
  }

  //! A new, unopened connection named name with the settings of other.
  Database::Database(QSqlDatabase const &other, std::string const &name)
      : QSqlDatabase(QSqlDatabase::cloneDatabase(other, iString::ToQt(name))), _name(name),
        _shared(nullptr) {
    share();
  }

  //! Another handle of the same connection, with the same name.
  Database::Database(Database const &other) : QSqlDatabase(other), _name(other._name),
      _shared(nullptr) {
    share();
  }

  Database &Database::operator=(Database const &other) {
    if (this != &other) {
      release();
      QSqlDatabase::operator=(other);
      _name = other._name;
      share();
    }
    return *this;
  }

  /**
   * Closes the connection when this is the last Database sharing it and the
   * factory does not keep its name.
   */
  Database::~Database() {
    release();
  }

  //! A new, unopened connection named name with this connection's settings.
  Database Database::clone(std::string const &name) const {
    return Database(*this, name);
  }

  //! Hands the connection to the factory, which then keeps it open by name.
  void Database::makePersistant() {
    DatabaseFactory *factory = DatabaseFactory::getInstance();
    if (!factory->isPersistant(_name)) factory->add(*this, _name, false);
  }

  //! True when the factory keeps a connection of this object's name.
  bool Database::isPersistant() const {
    return DatabaseFactory::getInstance()->isPersistant(_name);
  }

  //! Makes the connection persistent and the factory's default connection.
  void Database::setAsDefault() {
    makePersistant();
    DatabaseFactory::getInstance()->_defDbName = _name;
  }

  std::vector<std::string> Database::getTables() const {
    return tableNames(*this, QSql::Tables);
  }

  std::vector<std::string> Database::getSystemTables() const {
    return tableNames(*this, QSql::SystemTables);
  }

  std::vector<std::string> Database::getViews() const {
    return tableNames(*this, QSql::Views);
  }

  //! The factory's profile of that name.
  DbProfile Database::getProfile(std::string const &name) {
    return DatabaseFactory::getInstance()->getProfile(name);
  }

  //! Registers the profiles of an access configuration file with the factory.
  bool Database::addAccessConfig(std::string const &confFile) {
    return DatabaseFactory::getInstance()->addAccessProfile(confFile);
  }

  //! The factory stops keeping the connection and Qt drops it.
  void Database::remove(std::string const &name) {
    DatabaseFactory::getInstance()->destroy(name);
  }

  /**
   * Resolves a connection name and driver type:
   * - neither: the factory's default connection when Qt knows it, else the
   *   default profile when it has keys, else as below;
   * - no name, or a driver: a new Qt connection of that name for the driver;
   * - a name alone: the persistent connection of that name, else the
   *   factory's profile of that name.
   */
  QSqlDatabase Database::init(std::string const &name, std::string const &driverType) {
    return setUp(name, driverType).db;
  }

  //! As init(name, driverType), with the connection name it settled on.
  Database::Setup Database::setUp(std::string const &name, std::string const &driverType) {
    DatabaseFactory *factory = DatabaseFactory::getInstance();

    if (name.empty() && driverType.empty()) {
      std::string defaultName = factory->_defDbName;
      if (factory->isAvailable(defaultName)) return {factory->create(defaultName), defaultName};
      DbProfile profile = factory->getProfile("");
      if (profile.size() > 0) return setUp(profile, DoNotConnect);
    }

    if (name.empty() || !driverType.empty()) return {factory->create(driverType, name), name};

    // A name Qt knows but the factory does not keep (a profile's connection
    // used before) is set up again from its profile.
    if (factory->isAvailable(name) && factory->isPersistant(name)) {
      return {factory->create(name), name};
    }
    return setUp(factory->getProfile(name), DoNotConnect);
  }

  /**
   * Sets up, unopened unless dbconn is Connect, the connection a profile
   * describes: driver Type, connection name Name, and the access keywords.
   */
  QSqlDatabase Database::init(DbProfile const &profile, Access dbconn) {
    return setUp(profile, dbconn).db;
  }

  //! As init(profile, dbconn), with the connection name (the profile's Name).
  Database::Setup Database::setUp(DbProfile const &profile, Access dbconn) {
    if (profile.size() == 0) {
      std::string message = "Database/profile [" + profile.name() + "] is not valid!";
      throw iException::Message(iException::ProgrammerError, message, "Database", __LINE__);
    }

    try {
      std::string type = profile("Type");
      std::string name = profile("Name");
      QSqlDatabase db = DatabaseFactory::getInstance()->create(type, name);
      configureAccess(db, profile);
      if (dbconn == Connect && !db.open()) {
        raiseDbError(db, "Failed to connect to database using profile " + name, "Database",
                     __LINE__);
      }
      return {db, name};
    }
    catch (iException &) {
      std::string message = "Unable to create database from " + profile.name();
      throw iException::Message(iException::UserError, message, "Database", __LINE__);
    }
    catch (...) {
      std::string message = "Unknown exception while creating database from profile " +
                            profile.name();
      throw iException::Message(iException::UserError, message, "Database", __LINE__);
    }
  }

  /**
   * Applies the profile's Host, DbName, User, Password, Port and Options to
   * the connection, each only when the profile has it.
   */
  void Database::configureAccess(QSqlDatabase &db, DbProfile const &profile) {
    // What reaches the server is UTF-8 text, as everything exchanged with it.
    if (profile.exists("Host")) db.setHostName(QString::fromStdString(profile("Host")));
    // For the file-based drivers (SQLite) the database name is a path.
    if (profile.exists("DbName")) db.setDatabaseName(Filename::ToQt(profile("DbName")));
    if (profile.exists("User")) db.setUserName(QString::fromStdString(profile("User")));
    if (profile.exists("Password")) db.setPassword(QString::fromStdString(profile("Password")));
    if (profile.exists("Port")) {
      std::string port = profile("Port");
      bool ok = false;
      int number = iString::ToQt(port).toInt(&ok, 10);
      if (!ok) {
        std::string message = "Invalid port number [" + port + "] in profile " +
                              profile("Name");
        throw iException::Message(iException::UserError, message, "Database", __LINE__);
      }
      db.setPort(number);
    }
    if (profile.exists("Options")) db.setConnectOptions(QString::fromStdString(profile("Options")));
  }

  //! Raises PROGRAMMER ERROR with the message and the connection's last error.
  void Database::tossDbError(std::string const &message, char const *file, int line) const {
    raiseDbError(*this, message, file, line);
  }

  /**
   * Opens a valid connection when dbconn is Connect, raising the message
   * with the driver's error when that fails; then counts this object among
   * the connection's sharers.
   */
  void Database::openOrThrow(Access dbconn, std::string const &what) {
    if (dbconn == Connect && isValid() && !open()) tossDbError(what, "Database", __LINE__);
    share();
  }

  void Database::share() {
    if (!isValid()) return;
    std::lock_guard<std::mutex> guard(sharersLock());
    _shared = driver();
    sharers()[_shared]++;
  }

  /**
   * Stops counting this object; the last sharer closes a connection the
   * factory does not keep. The factory is only asked when it exists: without
   * it nothing is persistent.
   */
  void Database::release() {
    if (_shared == nullptr) return;
    bool last = false;
    {
      std::lock_guard<std::mutex> guard(sharersLock());
      std::map<QSqlDriver *, int>::iterator it = sharers().find(_shared);
      if (it != sharers().end() && --it->second <= 0) {
        sharers().erase(it);
        last = true;
      }
      _shared = nullptr;
    }
    if (!last) return;
    DatabaseFactory *factory = DatabaseFactory::_factory;
    bool persistent = (factory != nullptr) && factory->isPersistant(_name);
    if (!persistent && isOpen()) close();
  }
}
