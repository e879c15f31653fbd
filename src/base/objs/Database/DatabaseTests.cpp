/*
 * Exercises Database objects end to end: construction from profiles, names and drivers, sharing
 * and closing of connections, persistence, cloning, table listings, threads and login errors. The
 * factory and Qt's connection registry are process-wide, so the base fixture rebuilds the factory
 * around each test, and the tests register profiles before they construct a Database by name. Most
 * scenarios run on SQLite files in a folder owned by the fixture; a derived fixture adds a live
 * PostgreSQL server. Failures are compared as the text of the error report, while open and closed
 * states are read back through Qt after the Database objects have left their scope.
 */
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sys/stat.h>

#include "Database.h"
#include "DatabaseFactory.h"
#include "DbProfile.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "PostgresServer.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SqlQuery.h"

using namespace Orva;

namespace {
  // Joins with commas, so that a whole list can be compared as one string: {"a", "b"} gives "a,b"
  // and an empty list gives "".
  std::string joined(std::vector<std::string> const &names) {
    std::string text;
    for (std::string const &n : names) text += (text.empty() ? "" : ",") + n;
    return text;
  }

  //! A profile of the given keywords ("key", "value", ...).
  DbProfile profileOf(std::string const &name, std::vector<std::string> const &keys) {
    DbProfile profile(name);
    // The bound is i + 1 < size rather than i < size - 1, because the unsigned subtraction would
    // wrap on an empty list. A key without a value at the end is dropped: {"Type", "QSQLITE",
    // "Name"} adds only Type.
    for (size_t i = 0; i + 1 < keys.size(); i += 2) profile.add(keys[i], keys[i + 1]);
    return profile;
  }

  //! Whether Qt's connection of that name is open (without opening it).
  bool isOpen(std::string const &connection) {
    // The false argument stops Qt from opening the connection as a side effect of the lookup. An
    // unregistered name yields an invalid handle, so the result is false for it as well as for a
    // closed connection.
    return QSqlDatabase::database(QString::fromStdString(connection), false).isOpen();
  }

  //! Exposes the profile set-up that the constructors run without opening.
  class ConnectingDatabase : public Database {
    public:
      // init() is protected, hence the subclass. It returns a plain QSqlDatabase, so this path
      // reports an open failure from within the set-up, with a different message from the
      // constructors'.
      static QSqlDatabase connect(DbProfile const &profile) { return init(profile, Connect); }
  };

  /**
   * A fresh factory and no "Database" preferences for every test; SQLite
   * databases live in the test's own folder.
   */
  class DatabaseTest : public ::testing::Test {
    protected:
      // The order matters: the factory reads the preferences once, in its constructor, so the
      // group has to be gone before getInstance() builds the new one.
      void SetUp() override {
        // This is a reference to the program's shared preferences, so the deletion outlasts the
        // test. The loop copes with more than one group of that name.
        Pvl &prefs = Preference::Preferences(false);
        while (prefs.HasGroup("Database")) prefs.DeleteGroup("Database");
        // Deleting the factory also removes every connection Qt knows, so names used by an earlier
        // test cannot be found by this one.
        DatabaseFactory::DieAtExit();
        m_factory = DatabaseFactory::getInstance();
      }
      // Runs before the fixture's members are destroyed, so the connections to files in m_dir are
      // dropped while m_dir still exists.
      void TearDown() override { DatabaseFactory::DieAtExit(); }

      //! A registered SQLite profile whose connection is named connection.
      DbProfile sqlite(std::string const &name, std::string const &connection) {
        // "SQLite" is the display name, which the factory translates to QSQLITE. The file is named
        // after the connection, not the profile: ("Local", "localconn") uses localconn.db.
        DbProfile profile = profileOf(name, {"Type", "SQLite", "Name", connection,
                                             "DbName", m_dir.file(connection + ".db")});
        m_factory->addProfile(profile);
        return profile;
      }

      // Not owned. DieAtExit() deletes the object behind it, so a test that calls it midway must
      // fetch the pointer again.
      DatabaseFactory *m_factory = nullptr;
      OrvaTest::TempDir m_dir;
  };
}

// Runs each failing way of making a Database and checks the complete error report, including the
// order of the wrapped errors.
TEST_F(DatabaseTest, ConstructorFailures) {
  m_factory->addProfile(profileOf("NoType", {"Name", "n1"}));
  m_factory->addProfile(profileOf("NoName", {"Type", "QSQLITE"}));
  // This case relies on Qt having no QOCI driver; where one is installed the expected error does
  // not arise.
  m_factory->addProfile(profileOf("Oracle", {"Type", "QOCI", "Name", "ora"}));
  // SQLite creates a missing file but not missing folders, so opening this path fails.
  std::string badFile = m_dir.file("missing/dir/x.db");
  m_factory->addProfile(profileOf("Unopenable", {"Type", "QSQLITE", "Name", "unopen",
                                                 "DbName", badFile}));

  std::string driverSuffix = " - DatabaseError = ";
  // The failing construction is stored as a callable, so that it runs inside errorsOf() in the
  // loop below and not while the table is built.
  struct Case {
    char const *what;
    std::function<void()> make;
    std::vector<std::string> report;   // newest first; a line ending in " - DatabaseError = "
                                       // is followed by the driver's text
  } cases[] = {
    {"profile without keys", [] { Database db(DbProfile("empty"), Database::Connect); },
     {"**PROGRAMMER ERROR** Database/profile [empty] is not valid!"}},
    {"name of nothing", [] { Database db("nowhere", Database::Connect); },
     {"**PROGRAMMER ERROR** Database/profile [nowhere] is not valid!"}},
    {"Type missing", [] { Database db("NoType", Database::DoNotConnect); },
     {"**USER ERROR** Unable to create database from NoType",
      "**PROGRAMMER ERROR** Error fetching value from key Type",
      "**PROGRAMMER ERROR** Requested value does not exist!"}},
    {"Name missing", [] { Database db("NoName", Database::DoNotConnect); },
     {"**USER ERROR** Unable to create database from NoName",
      "**PROGRAMMER ERROR** Error fetching value from key Name",
      "**PROGRAMMER ERROR** Requested value does not exist!"}},
    {"driver not available", [] { Database db("oracle", Database::DoNotConnect); },
     {"**USER ERROR** Unable to create database from Oracle",
      "**PROGRAMMER ERROR** Driver [QOCI] for database [ora] does not exist"}},
    {"open fails, by profile",
     [&] { Database db(m_factory->getProfile("Unopenable"), Database::Connect); },
     {"**PROGRAMMER ERROR** Failed to open database with profile unopen - DatabaseError = "}},
    {"open fails, by name", [] { Database db("unopenable", Database::Connect); },
     {"**PROGRAMMER ERROR** Failed to open database specified as unopen - DatabaseError = "}},
    {"open fails inside the set-up",
     [&] { ConnectingDatabase::connect(m_factory->getProfile("Unopenable")); },
     {"**USER ERROR** Unable to create database from Unopenable",
      "**PROGRAMMER ERROR** Failed to connect to database using profile unopen"
      " - DatabaseError = "}},
    {"no default connection or profile", [] { Database db(Database::Connect); },
     {"**PROGRAMMER ERROR** Driver [] for database [] does not exist"}},
    {"no name or driver", [] { Database db("", ""); },
     {"**PROGRAMMER ERROR** Driver [] for database [] does not exist"}},
  };
  for (Case const &c : cases) {
    std::string report = OrvaTest::errorsOf(c.make);
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits the report at newlines, with start moving just past each one. For "ab\ncd" the loop
    // stores "ab" and leaves start at 3; the line after the loop stores the remaining "cd".
    for (size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(report.substr(start, end - start));
    }
    lines.push_back(report.substr(start));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();

    // Fatal on purpose: the loop below indexes c.report by the line number, so both lists must
    // have the same length.
    ASSERT_EQ(c.report.size(), lines.size()) << c.what << ":\n" << report;
    for (size_t i = 0; i < lines.size(); i++) {
      std::string const &expected = c.report[i];
      // The size test comes first because the unsigned difference would wrap for a shorter line,
      // and compare() would then throw for a position past the end.
      if (expected.size() >= driverSuffix.size() &&
          expected.compare(expected.size() - driverSuffix.size(), driverSuffix.size(),
                           driverSuffix) == 0) {
        // rfind() with position 0 can match only at the start, which makes it a prefix test. The
        // driver's own wording varies and is left out of the comparison.
        EXPECT_EQ(0u, lines[i].rfind(expected, 0)) << c.what << ": " << lines[i];
        // A line strictly longer than the prefix shows that some driver text follows it.
        EXPECT_GT(lines[i].size(), expected.size()) << c.what << ": the driver's text";
      }
      else {
        EXPECT_EQ(expected, lines[i]) << c.what;
      }
    }
  }

  // The default profile is used when there is no default connection.
  DatabaseFactory::DieAtExit();
  // The group exists only while the factory is built. The constructor copies DefaultProfile into
  // the factory, so deleting the group afterwards does not lose the setting.
  Pvl &prefs = Preference::Preferences(false);
  PvlGroup group("Database");
  group.AddKeyword(PvlKeyword("DefaultProfile", "Default"));
  prefs.AddGroup(group);
  // The earlier factory was deleted together with its profiles, so both the pointer and the
  // profile have to be set up anew.
  m_factory = DatabaseFactory::getInstance();
  prefs.DeleteGroup("Database");
  // The profile may be registered after its name became the default, since getProfile() looks the
  // name up at each call.
  m_factory->addProfile(profileOf("Default", {"Type", "QSQLITE", "Name", "dflt",
                                              "DbName", badFile}));
  std::string report = OrvaTest::errorsOf([] { Database db(Database::Connect); });
  EXPECT_EQ(0u, report.rfind("**PROGRAMMER ERROR** Failed to open database default database "
                             "[dflt] - DatabaseError = ", 0)) << report;
}

// Follows one profile through set-up without opening, opening, closing with the last object, and
// reuse.
TEST_F(DatabaseTest, ProfileConnections) {
  DbProfile profile = sqlite("Local", "localconn");
  {
    Database db("LOCAL", Database::DoNotConnect);
    EXPECT_EQ("localconn", db.name()) << "named by the profile's Name, not the profile";
    EXPECT_EQ("localconn", db.connectionName().toStdString());
    EXPECT_EQ("QSQLITE", db.driverName().toStdString());
    EXPECT_EQ(m_dir.file("localconn.db"), db.databaseName().toStdString());
    EXPECT_FALSE(db.isOpen());
    // Registration with Qt does not depend on being open. isConnected() compares the exact
    // spelling, unlike the profile lookup.
    EXPECT_TRUE(m_factory->isConnected("localconn"));
    EXPECT_FALSE(db.isPersistant());
  }
  {
    Database db(profile, Database::Connect);
    EXPECT_TRUE(db.isOpen());
    // The table is written to the file, which lets the later connection prove that it opened the
    // same database.
    QSqlQuery(db).exec("create table t (x integer)");
  }
  EXPECT_FALSE(isOpen("localconn")) << "the last Database closes the connection";

  // A profile used before without being kept is set up again from the profile.
  Database again("Local", Database::Connect);
  EXPECT_TRUE(again.isOpen());
  EXPECT_EQ("t", joined(again.getTables()));
  // Made while again is still alive, so a second construction from a profile whose connection name
  // is in use must also end up open.
  Database third("local", Database::Connect);
  EXPECT_TRUE(third.isOpen());
}

TEST_F(DatabaseTest, CopiesShareTheConnection) {
  sqlite("Shared", "sharedconn");
  // Allocated on the heap so that the test can choose the moment the first handle goes away.
  Database *first = new Database("Shared", Database::Connect);
  ASSERT_TRUE(first->isOpen());
  {
    Database copy(*first);
    EXPECT_EQ("sharedconn", copy.name());
    EXPECT_EQ(first->driver(), copy.driver());
    // Starts without a connection, so the assignment has to take a share in one where there was
    // none before.
    Database assigned;
    assigned = copy;
    EXPECT_EQ("sharedconn", assigned.name());
  }
  EXPECT_TRUE(first->isOpen()) << "copies going away leave the connection open";

  // Copied before the delete, so the number of sharing objects never reaches zero in between.
  Database last(*first);
  delete first;
  EXPECT_TRUE(last.isOpen());
  {
    Database moved = last;
    // Replacing last gives up its share and leaves moved as the only holder. Despite its name,
    // moved is a copy; the connection closes when its scope ends.
    last = Database();
    EXPECT_TRUE(moved.isOpen()) << "reassigning one handle leaves the other open";
  }
  EXPECT_FALSE(isOpen("sharedconn")) << "the last handle closes it";
}

// Checks that the factory's own handle keeps a connection open without any Database, and that
// remove() ends this.
TEST_F(DatabaseTest, PersistentAndDefaultConnections) {
  sqlite("Keep", "keepconn");
  QSqlDriver *driver = nullptr;
  {
    Database db("Keep", Database::Connect);
    // The driver pointer identifies the connection: handles of the same connection return the same
    // driver object.
    driver = db.driver();
    db.makePersistant();
    // The repeated call must be harmless and leave the connection persistent.
    db.makePersistant();
    EXPECT_TRUE(db.isPersistant());
  }
  EXPECT_TRUE(isOpen("keepconn")) << "the factory keeps it open";
  {
    // No profile is called KEEPCONN, so the name can only be found among the connections the
    // factory keeps.
    Database byName("KEEPCONN", Database::Connect);
    EXPECT_EQ(driver, byName.driver()) << "the same connection by name, case ignored";
    // name() holds the spelling that was asked for, whereas an object made from a profile takes
    // the profile's Name.
    EXPECT_EQ("KEEPCONN", byName.name());
    EXPECT_TRUE(byName.isOpen());
  }
  EXPECT_TRUE(isOpen("keepconn"));

  sqlite("Main", "mainconn");
  Database main("Main", Database::Connect);
  main.setAsDefault();
  {
    Database byDefault(Database::Connect);
    EXPECT_EQ(main.driver(), byDefault.driver());
    EXPECT_EQ("mainconn", byDefault.name());
  }
  // Becoming the default also makes the connection persistent, with no separate makePersistant()
  // call.
  EXPECT_TRUE(m_factory->isPersistant("mainconn"));
  EXPECT_TRUE(main.isOpen());

  // Both the factory's handle and Qt's registration must go. Qt matches names exactly, so the
  // spelling here is the one the connection was registered under.
  Database::remove("keepconn");
  EXPECT_FALSE(m_factory->isPersistant("keepconn"));
  EXPECT_FALSE(m_factory->isConnected("keepconn"));
}

TEST_F(DatabaseTest, DriverNameAndClone) {
  {
    // An empty name is a real key in Qt's registry, as the contains("") check below shows; the
    // object is valid and distinct from a default-constructed Database.
    Database unnamed("", "QSQLITE");
    EXPECT_TRUE(unnamed.isValid());
    EXPECT_EQ("", unnamed.name());
    EXPECT_TRUE(QSqlDatabase::contains(""));
    EXPECT_FALSE(unnamed.isOpen());
  }
  // The driver is found by its display name with case ignored, so "sqlite" leads to QSQLITE.
  Database plain("scratch", "sqlite");
  EXPECT_EQ("scratch", plain.connectionName().toStdString());
  EXPECT_FALSE(plain.isOpen());
  // A display name is listed only when its Qt driver is present, so the lookup fails and the
  // message repeats the name exactly as given.
  OrvaTest::expectError([] { Database db("x", "Oracle"); }, iException::ProgrammerError,
                        "Driver [Oracle] for database [x] does not exist");

  DbProfile profile = sqlite("Source", "sourceconn");
  Database source(profile, Database::DoNotConnect);
  Database copy = source.clone("cloned");
  EXPECT_EQ("cloned", copy.name());
  EXPECT_EQ("cloned", copy.connectionName().toStdString());
  EXPECT_EQ(source.databaseName(), copy.databaseName());
  // The clone copies the settings but has its own driver object, so opening it further down leaves
  // the source closed.
  EXPECT_NE(source.driver(), copy.driver()) << "a connection of its own";
  EXPECT_FALSE(copy.isOpen());
  ASSERT_TRUE(copy.open());
  EXPECT_FALSE(source.isOpen());

  Database empty;
  EXPECT_FALSE(empty.isValid());
  EXPECT_EQ("", empty.name());
}

TEST_F(DatabaseTest, TablesAndViewsOfAnSqliteFile) {
  std::string file = m_dir.file("made.db");
  // Python's sqlite3 module creates the file, so the listings are checked against a schema that
  // did not pass through Database.
  OrvaTest::CommandResult made = OrvaTest::runCommand(
      {"/usr/bin/python3", "-c",
       "import sqlite3, sys\n"
       "c = sqlite3.connect(sys.argv[1])\n"
       "c.executescript('create table targets (name text, radius real);"
       " create table images (id integer);"
       " create view big as select name from targets where radius > 1000;"
       " insert into targets values (\"Mars\", 3396.19);')\n"
       "c.commit()\n", file}, {}, m_dir.path());
  ASSERT_EQ(0, made.status) << made.errors;

  m_factory->addProfile(profileOf("Made", {"Type", "QSQLITE", "Name", "made", "DbName", file}));
  Database db("Made", Database::Connect);
  std::vector<std::string> tables = db.getTables();
  // Sorted because the test should not depend on the order in which the driver lists tables.
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ("images,targets", joined(tables));
  EXPECT_EQ("big", joined(db.getViews()));
  // sqlite_master is SQLite's own schema table and must stay out of getTables().
  EXPECT_EQ("sqlite_master", joined(db.getSystemTables()));
}

// Objects made at the same time on several threads keep their own names and
// connections: each thread's rows land in its own file.
TEST_F(DatabaseTest, ConnectionsMadeOnSeveralThreadsKeepTheirNames) {
  // Makes 6 * 150 = 900 connections by driver name, followed by 6 * 20 = 120 from profiles.
  int const threads = 6, rounds = 150;
  // Qt loads its driver plug-ins on first use, under locks of its own that
  // ThreadSanitizer cannot see in the uninstrumented Qt: load them here.
  ASSERT_TRUE(m_factory->isDriverAvailable("QSQLITE"));
  // All profiles are registered before the first thread starts, so the threads only read them.
  // Thread 2 uses profile own2, connection ownfile2 and file ownfile2.db.
  for (int t = 0; t < threads; t++) {
    sqlite("own" + std::to_string(t), "ownfile" + std::to_string(t));
  }

  // What each thread saw: names that were not its own, and its first failure.
  struct Outcome {
    int wrongNames = 0;
    std::string failure;
  };
  // Each promise is shared with its thread, so a thread that outlives a failed test still has a
  // valid object to report to.
  std::vector<std::shared_ptr<std::promise<Outcome>>> promises;
  std::vector<std::future<Outcome>> outcomes;
  for (int t = 0; t < threads; t++) {
    promises.push_back(std::make_shared<std::promise<Outcome>>());
    outcomes.push_back(promises.back()->get_future());
    // Everything is captured by value because the thread is detached and may run on after this
    // function returns. Detaching also means a stuck thread cannot block the test in a join.
    std::thread([t, rounds, done = promises.back()] {
      Outcome outcome;
      try {
        for (int k = 0; k < rounds; k++) {
          std::string name = "thread" + std::to_string(t) + "-" + std::to_string(k);
          {
            // The inner scope destroys db before removeDatabase() is called, since Qt requires
            // that no handle of a connection is in use when it is removed.
            Database db(name, "QSQLITE");
            if (db.name() != name || db.connectionName().toStdString() != name) {
              outcome.wrongNames++;
            }
          }
          QSqlDatabase::removeDatabase(QString::fromStdString(name));
        }
        std::string connection = "ownfile" + std::to_string(t);
        for (int k = 0; k < 20; k++) {
          {
            // The registration is removed after each round, so all 20 rounds go through the full
            // set-up from the profile again.
            Database db("own" + std::to_string(t), Database::Connect);
            if (db.name() != connection) outcome.wrongNames++;
            SqlQuery query(db);
            // The file survives from round to round, so the table is already there from the second
            // round on.
            query.exec("create table if not exists rows (thread integer, round integer)");
            query.exec("insert into rows values (" + std::to_string(t) + ", " +
                       std::to_string(k) + ")");
          }
          QSqlDatabase::removeDatabase(QString::fromStdString(connection));
        }
      }
      catch (iException &e) {
        // The text is saved for the main thread to check, as an exception leaving the thread
        // function would end the program.
        outcome.failure = e.what();
        iException::Clear();
      }
      // Reached with or without a caught error, so the waiting side gets an outcome in both cases.
      done->set_value(outcome);
    }).detach();
  }

  // One deadline covers all threads together: the whole wait is at most 60 seconds, not 60 for
  // each.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int t = 0; t < threads; t++) {
    // Must be fatal, because get() on a future that is not ready would block without limit.
    ASSERT_EQ(std::future_status::ready, outcomes[t].wait_until(deadline)) << "thread " << t;
    Outcome outcome = outcomes[t].get();
    EXPECT_EQ(0, outcome.wrongNames) << "thread " << t;
    EXPECT_EQ("", outcome.failure) << "thread " << t;
  }

  for (int t = 0; t < threads; t++) {
    OrvaTest::CommandResult rows = OrvaTest::runCommand(
        {"/usr/bin/python3", "-c",
         "import sqlite3, sys\n"
         "c = sqlite3.connect(sys.argv[1])\n"
         "print(c.execute('select count(*), min(thread), max(thread) from rows')"
         ".fetchone())\n", m_dir.file("ownfile" + std::to_string(t) + ".db")},
        {}, m_dir.path());
    EXPECT_EQ(0, rows.status) << rows.errors;
    // Thread 3 must yield "(20, 3, 3)": 20 rows prove none was lost, and an equal minimum and
    // maximum prove that no other thread wrote to this file.
    EXPECT_EQ("(20, " + std::to_string(t) + ", " + std::to_string(t) + ")\n", rows.output)
        << "thread " << t << "'s file";
  }
}

TEST_F(DatabaseTest, ClassWideForwards) {
  std::string conf = m_dir.file("access.conf");
  // Type stands outside the profile group, so finding it in FromFile below shows that base
  // keywords are merged into named profiles.
  OrvaTest::writeFile(conf, "Object = Database\n  Type = QSQLITE\n  Group = Profile\n"
                            "    Name = FromFile\n  End_Group\nEnd_Object\nEnd\n");
  // A missing file is reported by the result alone, without an exception.
  EXPECT_FALSE(Database::addAccessConfig(m_dir.file("none.conf")));
  EXPECT_TRUE(Database::addAccessConfig(conf));
  EXPECT_EQ("QSQLITE", Database::getProfile("fromfile").value("Type"));
  // An unknown name gives an empty profile instead of an error, so callers have to test its size.
  EXPECT_EQ(0, Database::getProfile("other").size());
}

// ---------------------------------------------------------------------------
// A real PostgreSQL server, started once per test program.

namespace {
  class DatabasePostgres : public DatabaseTest {
    protected:
      void SetUp() override {
        // The base set-up has to run first to provide the fresh factory that the tests register
        // profiles with.
        DatabaseTest::SetUp();
        m_server = &OrvaTest::PostgresServer::instance();
        // A fatal failure in SetUp() makes the test framework skip the test body, so no test runs
        // without a server.
        ASSERT_TRUE(m_server->running()) << m_server->error();
      }

      //! A profile for the server with the given password.
      DbProfile postgres(std::string const &name, std::string const &password) const {
        // The profile and its connection share one name, so messages naming either read the same.
        // "PostgreSQL" is translated to the driver QPSQL.
        return profileOf(name, {"Type", "PostgreSQL", "Name", name, "Host", m_server->host(),
                                "Port", std::to_string(m_server->port()),
                                "User", m_server->user(), "Password", password,
                                "DbName", m_server->database()});
      }

      // Points to the single server instance shared by the tests; the fixture does not own it.
      OrvaTest::PostgresServer *m_server = nullptr;
  };
}

TEST_F(DatabasePostgres, AccessFileTablesAndViews) {
  // The server outlives a single test, so the statements are written to succeed when the objects
  // exist already.
  OrvaTest::CommandResult made = m_server->psql(
      "create table if not exists missions (name text primary key, launched integer);"
      "create table if not exists bodies (name text);"
      "create or replace view recent as select name from missions where launched > 2000;");
  ASSERT_EQ(0, made.status) << made.errors;

  // The password lives only in an access file that only its owner can read.
  std::string conf = m_dir.file("access.conf");
  // The file is created empty and restricted to its owner before the password is written, so the
  // password is at no time in a file with wider permissions.
  OrvaTest::writeFile(conf, "");
  ASSERT_EQ(0, ::chmod(conf.c_str(), 0600));
  OrvaTest::writeFile(conf,
      "Object = Database\n"
      "  Type = PostgreSQL\n  Host = " + m_server->host() + "\n"
      "  Port = " + std::to_string(m_server->port()) + "\n"
      "  User = " + m_server->user() + "\n  Password = \"" + m_server->password() + "\"\n"
      "  DefaultProfile = Survey\n"
      "  Group = Profile\n    Name = Survey\n    DbName = " + m_server->database() + "\n"
      "    Options = \"connect_timeout=10;application_name=orvasurvey\"\n  End_Group\n"
      "End_Object\nEnd\n");
  struct stat info;
  ASSERT_EQ(0, ::stat(conf.c_str(), &info));
  // Confirms that the second write kept the mode. The mask 0777 removes the file type bits that
  // st_mode also carries.
  EXPECT_EQ(0600u, info.st_mode & 0777);
  ASSERT_TRUE(Database::addAccessConfig(conf));

  // No default connection exists here, so the Survey profile, made the default by the access file,
  // supplies the settings.
  Database db(Database::Connect);
  ASSERT_TRUE(db.isOpen());
  EXPECT_EQ("Survey", db.name());
  EXPECT_EQ("QPSQL", db.driverName().toStdString());
  EXPECT_EQ(m_server->port(), db.port());

  std::vector<std::string> tables = db.getTables();
  // Looks for single names instead of comparing the whole list, since other tables may exist on
  // the shared server.
  EXPECT_NE(tables.end(), std::find(tables.begin(), tables.end(), "missions"));
  EXPECT_NE(tables.end(), std::find(tables.begin(), tables.end(), "bodies"));
  EXPECT_EQ(tables.end(), std::find(tables.begin(), tables.end(), "recent"));
  EXPECT_EQ("recent", joined(db.getViews()));
  std::vector<std::string> system = db.getSystemTables();
  // pg_class is a PostgreSQL catalogue table, present in any database of the server.
  EXPECT_NE(system.end(), std::find(system.begin(), system.end(), "pg_class"))
      << joined(system);

  // The Options reached the server.
  SqlQuery query("select current_setting('application_name')", db);
  // A query result starts before its first row, so next() has to succeed before value() can be
  // read.
  ASSERT_TRUE(query.next());
  EXPECT_EQ("orvasurvey", query.value(0).toString().toStdString());
}

// Collects the reports of three failed logins and one failed query plus the factory's listings,
// then searches all of them for both passwords.
TEST_F(DatabasePostgres, LoginFailuresKeepThePasswordSecret) {
  // A distinctive text, so that finding it in a report cannot be a coincidence.
  std::string wrong = "wrong-" + m_server->password().substr(0, 6) + "-secret";
  DbProfile good = postgres("good", m_server->password());
  DbProfile bad = postgres("bad", wrong);
  m_factory->addProfile(good);
  m_factory->addProfile(bad);

  std::string failedLogin = OrvaTest::errorsOf([&] { Database db(bad, Database::Connect); });
  EXPECT_EQ(0u, failedLogin.rfind("**PROGRAMMER ERROR** Failed to open database with profile "
                                  "bad - DatabaseError = ", 0)) << failedLogin;
  // Shows that the server itself refused the login and that its message reached the report;
  // without this the search for passwords would prove little.
  EXPECT_NE(std::string::npos, failedLogin.find("password authentication failed"))
      << failedLogin;
  std::string failedByName = OrvaTest::errorsOf([] { Database db("bad", Database::Connect); });
  std::string failedSetUp = OrvaTest::errorsOf([&] { ConnectingDatabase::connect(bad); });
  EXPECT_NE(std::string::npos, failedSetUp.find("Unable to create database from bad"));

  Database db(good, Database::Connect);
  ASSERT_TRUE(db.isOpen());
  // The login succeeds here, so this covers the error path of a query on an open connection.
  std::string failedQuery = OrvaTest::errorsOf([&] { SqlQuery q("select * from nowhere", db); });
  EXPECT_NE(std::string::npos, failedQuery.find("Query 'select * from nowhere' failed"));

  std::string printed = joined(m_factory->getProfileList()) + joined(m_factory->available());
  for (std::string const &text : {failedLogin, failedByName, failedSetUp, failedQuery, printed}) {
    EXPECT_EQ(std::string::npos, text.find(m_server->password())) << text;
    EXPECT_EQ(std::string::npos, text.find(wrong)) << text;
  }
}

TEST_F(DatabasePostgres, PortMustBeAnInteger) {
  DbProfile profile = postgres("pg", m_server->password());
  // Starts with valid digits, so a conversion that stops at the first bad character would accept
  // it as 5432. The whole text has to be a number.
  profile.replace("Port", "5432a");
  std::string report = OrvaTest::errorsOf([&] { Database db(profile, Database::Connect); });
  EXPECT_EQ("**USER ERROR** Unable to create database from pg\n"
            "**USER ERROR** Invalid port number [5432a] in profile pg", report);

  // Only the port changes between the two attempts, which shows that it alone caused the failure.
  profile.replace("Port", std::to_string(m_server->port()));
  Database db(profile, Database::Connect);
  EXPECT_TRUE(db.isOpen());
}
