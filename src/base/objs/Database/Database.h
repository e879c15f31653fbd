#ifndef Database_h
#define Database_h

#include <string>
#include <vector>

#include <QSqlDatabase>

#include "DbProfile.h"

class QSqlDriver;

namespace Orva {

  /**
   * A database connection: a Qt connection that also carries the name it was
   * set up under.
   *
   * It is made from a connection profile, from a connection or profile name,
   * from a driver and name, from the defaults of the DatabaseFactory, or as a
   * clone. The profile keywords Type (driver), Name (connection name), Host,
   * DbName, User, Password, Port and Options set the connection up; Password
   * is used for nothing else and appears in no message.
   *
   * Copies share the connection. When the last Database sharing a connection
   * goes away the connection is closed, unless the factory keeps it
   * (makePersistant(), setAsDefault()); a persistent connection stays open for
   * reuse by name.
   */
  class Database : public QSqlDatabase {
    public:
      //! Whether a constructor opens the connection.
      enum Access {
        Connect = 0,      //!< open during construction
        DoNotConnect = 1  //!< leave unopened
      };

      Database();
      Database(Access dbconn);
      Database(std::string const &name, Access dbconn);
      Database(std::string const &name, std::string const &driverType);
      Database(DbProfile const &profile, Access dbconn);
      Database(QSqlDatabase const &other, std::string const &name);
      Database(Database const &other);
      Database &operator=(Database const &other);
      virtual ~Database();

      //! The connection name the object was set up under.
      std::string name() const { return _name; }

      Database clone(std::string const &name) const;
      void makePersistant();
      bool isPersistant() const;
      void setAsDefault();

      std::vector<std::string> getTables() const;
      std::vector<std::string> getSystemTables() const;
      std::vector<std::string> getViews() const;

      static DbProfile getProfile(std::string const &name);
      static bool addAccessConfig(std::string const &confFile);
      static void remove(std::string const &name);

    protected:
      static QSqlDatabase init(std::string const &name, std::string const &driverType);
      static QSqlDatabase init(DbProfile const &profile, Access dbconn);
      static void configureAccess(QSqlDatabase &db, DbProfile const &profile);
      void tossDbError(std::string const &message, char const *file, int line) const;

    private:
      struct Setup;
      explicit Database(Setup const &setup);
      static Setup setUp(std::string const &name, std::string const &driverType);
      static Setup setUp(DbProfile const &profile, Access dbconn);

      void openOrThrow(Access dbconn, std::string const &what);
      void share();
      void release();

      std::string _name;      //!< connection name the object was set up under
      QSqlDriver *_shared;    //!< the shared connection's driver while counted, or null
  };
}

#endif
