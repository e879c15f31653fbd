/*
 * Checks the connection factory against real Qt SQL drivers: where profiles and defaults come
 * from, how driver names resolve and how long connections live. The factory and Qt's own
 * connection list are both process-wide, so the fixture drops the factory and clears the
 * "Database" preferences before and after each test. A factory takes its preferences when it is
 * made, hence tests that need some go through factoryWith(), which sets the group first and then
 * asks for a new factory. Connections are created and registered here, but no test opens one.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QSqlDatabase>
#include <QSqlDriver>

#include "DatabaseFactory.h"
#include "iException.h"
#include "NoCaseStringCompare.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {
  // Type and User stand outside the groups, so both profiles inherit them as base keywords. The %s
  // is filled by plain text replacement in accessText(), not by printf.
  char const *const accessFile =
      "Object = Database\n"
      "  Type = QSQLITE\n"
      "  User = reader\n"
      "  %s\n"
      "  Group = Profile\n"
      "    Name = Primary\n"
      "    DbName = primary.db\n"
      "  End_Group\n"
      "  Group = Profile\n"
      "    Name = Backup\n"
      "    DbName = backup.db\n"
      "  End_Group\n"
      "End_Object\n"
      "End\n";

  //! The access file above with one extra base line.
  std::string accessText(std::string const &extra) {
    std::string text = accessFile;
    // An empty extra leaves a line of blanks. The marker has to stay in the template: without it
    // find() gives npos and replace() throws std::out_of_range.
    text.replace(text.find("%s"), 2, extra);
    return text;
  }

  // One comparison of the joined text checks the members, their order and their letter case at
  // once. An empty list gives an empty text.
  std::string joined(std::vector<std::string> const &names) {
    std::string text;
    for (std::string const &n : names) text += (text.empty() ? "" : ",") + n;
    return text;
  }

  // The match is exact, so unlike the factory's own lookups it tells "Main" from "MAIN".
  bool contains(std::vector<std::string> const &names, std::string const &name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  /**
   * A fresh factory for every test, made after the test has set the "Database"
   * preferences it wants; the group is removed again afterwards.
   */
  class DatabaseFactoryTest : public ::testing::Test {
    protected:
      // Both steps have to come before a test's first getInstance(). A factory left over from an
      // earlier test would be returned as it is, with its old profiles and connections.
      void SetUp() override {
        clearPreferences();
        DatabaseFactory::DieAtExit();
      }
      // Leaves neither connections nor preferences behind for later tests in the same process.
      void TearDown() override {
        DatabaseFactory::DieAtExit();
        clearPreferences();
      }

      static void clearPreferences() {
        // This must be a reference: the group has to go from the shared preferences, not from a
        // copy. Deleting repeats until no group of the name is left, and does nothing when there
        // is none.
        Pvl &prefs = Preference::Preferences(false);
        while (prefs.HasGroup("Database")) prefs.DeleteGroup("Database");
      }

      //! Sets the preference group "Database" and makes a new factory.
      static DatabaseFactory *factoryWith(std::vector<PvlKeyword> const &keys) {
        // Without this, a test that calls the method in a loop would pile up one "Database" group
        // per case.
        clearPreferences();
        PvlGroup group("Database");
        for (PvlKeyword const &k : keys) group.AddKeyword(k);
        Preference::Preferences(false).AddGroup(group);
        // Only a new factory sees the new group; getInstance() alone would return the existing one
        // with the previous settings. Factory pointers obtained before this call are no longer
        // valid.
        DatabaseFactory::DieAtExit();
        return DatabaseFactory::getInstance();
      }

      OrvaTest::TempDir m_dir;
  };
}

// With no "Database" group there is neither a default profile nor a default connection, so the
// empty name, which stands for the default, finds nothing and raises no error.
TEST_F(DatabaseFactoryTest, WithoutPreferences) {
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  EXPECT_EQ(factory, DatabaseFactory::getInstance());
  EXPECT_TRUE(factory->getProfileList().empty());
  DbProfile profile = factory->getProfile("");
  EXPECT_EQ("", profile.name());
  EXPECT_EQ(0, profile.size());
  EXPECT_FALSE(factory->isAvailable(""));
  EXPECT_FALSE(factory->isConnected(""));
}

TEST_F(DatabaseFactoryTest, PreferencesAndAccessFiles) {
  std::string withDefault = m_dir.file("default.conf");
  std::string without = m_dir.file("plain.conf");
  OrvaTest::writeFile(withDefault, accessText("DefaultProfile = Backup"));
  OrvaTest::writeFile(without, accessText(""));

  // In the second case the file names Backup, but the preference "primary" wins; the lookup
  // ignores case and returns the registered spelling "Primary" with primary.db. In the
  // missing-file case nothing is registered, so the default yields an empty profile that merely
  // bears the preferred name.
  struct Case {
    char const *what;
    std::vector<PvlKeyword> prefs;
    std::string profiles;      // getProfileList()
    std::string defaultName;   // getProfile("").name()
    std::string defaultDb;     // getProfile("") DbName, "-" when absent
  } cases[] = {
    {"file default", {PvlKeyword("AccessConfig", withDefault)},
     "Backup,Primary", "Backup", "backup.db"},
    {"preference default wins", {PvlKeyword("AccessConfig", withDefault),
                                 PvlKeyword("DefaultProfile", "primary")},
     "Backup,Primary", "Primary", "primary.db"},
    // The base keys are registered as "Database", yet no default name is set.
    {"no default in the file", {PvlKeyword("AccessConfig", without)},
     "Backup,Database,Primary", "", "-"},
    {"missing file, default still taken", {PvlKeyword("AccessConfig", m_dir.file("none")),
                                          PvlKeyword("DefaultProfile", "Primary")},
     "", "Primary", "-"},
    {"group without keywords", {}, "", "", "-"},
  };
  for (Case const &c : cases) {
    DatabaseFactory *factory = factoryWith(c.prefs);
    EXPECT_EQ(c.profiles, joined(factory->getProfileList())) << c.what;
    DbProfile profile = factory->getProfile("");
    EXPECT_EQ(c.defaultName, profile.name()) << c.what;
    // The "-" keeps an absent keyword apart from one with an empty value.
    EXPECT_EQ(c.defaultDb, profile.exists("DbName") ? profile.value("DbName") : "-") << c.what;
  }

  // Registered profiles are complete: the base keywords are merged in.
  DatabaseFactory *factory = factoryWith({PvlKeyword("AccessConfig", withDefault)});
  DbProfile primary = factory->getProfile("PRIMARY");
  EXPECT_EQ("Primary", primary.name()) << "the registered name is kept";
  EXPECT_EQ("reader", primary.value("User"));
  EXPECT_EQ("QSQLITE", primary.value("Type"));
  // An unknown name is no error: it gives a profile of that name with no keywords, not even the
  // base ones.
  DbProfile unknown = factory->getProfile("unknown");
  EXPECT_EQ("unknown", unknown.name());
  EXPECT_EQ(0, unknown.size());
}

TEST_F(DatabaseFactoryTest, AddAccessProfileAndProfiles) {
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  EXPECT_FALSE(factory->addAccessProfile(m_dir.file("missing.conf")));
  EXPECT_EQ("", iException::Errors());

  // A file that fails to read: false, and none of its errors stays on the
  // list, while what the caller had recorded does; the next report carries
  // nothing of the file, its password least of all.
  iException::Message(iException::UserError, "An entry of the caller", "test", 1);
  // The first text parses but lacks the object looked for; the second fails in the parser at the
  // extra word. They cover failure after and during reading.
  struct Failing { std::string name; std::string text; };
  Failing const failing[] = {
    {"no database object", "Object = Other\nEnd_Object\nEnd\n"},
    {"parse error", "Object = Database\n  \"Password\" = Uy7Hb6Nj5 extra\nEnd_Object\nEnd\n"},
  };
  for (Failing const &f : failing) {
    SCOPED_TRACE(f.name);
    OrvaTest::writeFile(m_dir.file("other.conf"), f.text);
    EXPECT_FALSE(factory->addAccessProfile(m_dir.file("other.conf")));
    // The one entry left is the caller's, recorded before the loop.
    EXPECT_EQ(1, iException::Count()) << iException::Errors();
    EXPECT_EQ(std::string::npos, iException::Errors().find("other.conf"));
  }
  // A newly thrown error is reported together with what is still on the list, so leftovers of the
  // failed files would surface here.
  std::string next = OrvaTest::errorsOf([] {
    throw iException::Message(iException::UserError, "An unrelated failure", "test", 2);
  });
  EXPECT_NE(std::string::npos, next.find("An entry of the caller")) << next;
  EXPECT_EQ(std::string::npos, next.find("Uy7Hb6Nj5")) << next;
  // Empties the list so that the caller's entry does not reach later tests.
  iException::Clear();
  EXPECT_TRUE(factory->getProfileList().empty());

  // Names are expanded before the file is looked for.
  OrvaTest::writeFile(OrvaTest::homeDir() + "/home.conf", accessText(""));
  EXPECT_TRUE(factory->addAccessProfile("$HOME/home.conf"));
  EXPECT_EQ("Backup,Database,Primary", joined(factory->getProfileList()));

  // "BACKUP" and "Backup" are one key. The new profile replaces the old one whole, spelling
  // included, and nothing is merged: DbName is gone afterwards.
  DbProfile replacement("BACKUP");
  replacement.add("Type", "QPSQL");
  factory->addProfile(replacement);
  EXPECT_EQ("BACKUP,Database,Primary", joined(factory->getProfileList()));
  EXPECT_EQ("QPSQL", factory->getProfile("backup").value("Type"));
  EXPECT_FALSE(factory->getProfile("backup").exists("DbName"));
}

// A driver answers to its Qt name and to its display name, both without regard to case. Blanks
// count, so "SQL ite" is unknown.
TEST_F(DatabaseFactoryTest, Drivers) {
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  // Stops the test at once when SQLite is not installed. The table also counts on QPSQL being
  // present and QOCI being absent.
  ASSERT_TRUE(QSqlDatabase::isDriverAvailable("QSQLITE"));
  struct Case {
    char const *driver;
    bool available;
  } cases[] = {
    {"QSQLITE", true}, {"qsqlite", true}, {"SQLite", true}, {"sqlite", true},
    {"QPSQL", true}, {"postgresql", true},
    {"QOCI", false}, {"Oracle", false}, {"", false}, {"NoSuchDriver", false},
    {"SQL ite", false},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(c.available, factory->isDriverAvailable(c.driver)) << c.driver;
  }

  // Asks for drivers without connections. A display name maps to the Qt name, and a Qt name maps
  // to itself, so either can be looked up in the same list.
  DatabaseFactory::ResourceList drivers = factory->getResourceList(true, false);
  ASSERT_TRUE(drivers.exists("sqlite"));
  EXPECT_EQ("QSQLITE", drivers.get("sqlite"));
  EXPECT_EQ("QPSQL", drivers.get("PostgreSQL"));
  EXPECT_EQ("QSQLITE", drivers.get("QSQLITE"));
  EXPECT_FALSE(drivers.exists("Oracle"));
  for (QString const &qt : QSqlDatabase::drivers()) {
    EXPECT_TRUE(drivers.exists(qt.toStdString())) << qt.toStdString();
  }
  EXPECT_EQ(0, factory->getResourceList(false, false).size());
}

TEST_F(DatabaseFactoryTest, CreateAndAvailableNames) {
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  // The messages quote both names as asked, so an empty name shows as [].
  OrvaTest::expectError([&] { factory->create("", ""); }, iException::ProgrammerError,
                        "Driver [] for database [] does not exist");
  OrvaTest::expectError([&] { factory->create("QOCI", "Main"); }, iException::ProgrammerError,
                        "Driver [QOCI] for database [Main] does not exist");

  // The display name resolves to QSQLITE, while the connection name keeps its spelling. Creating
  // does not open the connection.
  QSqlDatabase db = factory->create("sqlite", "Main");
  EXPECT_TRUE(db.isValid());
  EXPECT_FALSE(db.isOpen());
  EXPECT_EQ("QSQLITE", db.driverName().toStdString());
  EXPECT_EQ("Main", db.connectionName().toStdString());

  // The list mixes connection names, Qt driver names and display names. "Main" is in it although
  // it was never passed to add(), because Qt already knows it.
  std::vector<std::string> names = factory->available();
  for (char const *name : {"Main", "QSQLITE", "SQLite", "PostgreSQL", "QPSQL"}) {
    EXPECT_TRUE(contains(names, name)) << name << " in " << joined(names);
  }
  EXPECT_FALSE(contains(names, "Oracle"));
  // Sorted without regard to case, so the check needs the same comparison; plain string order
  // would put "SQLite" after "SQL" names in capitals only.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), NoCaseStringCompare<std::string>()))
      << joined(names);
}

// Follows one connection through two lists: the one Qt keeps and the factory's persistent one.
// create() with a driver enters it in the first, add() in the second.
TEST_F(DatabaseFactoryTest, PersistentConnections) {
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  QSqlDatabase db = factory->create("QSQLITE", "Main");

  // Qt knows the name; the factory does not keep it yet.
  EXPECT_TRUE(factory->isAvailable("MAIN"));
  // isConnected() tells the spellings apart, as Qt does for connection names, while isAvailable()
  // above ignores case.
  EXPECT_FALSE(factory->isConnected("MAIN"));
  EXPECT_TRUE(factory->isConnected("Main"));
  EXPECT_FALSE(factory->isPersistant("Main"));
  // create() with a name alone serves persistent connections only, so it fails although Qt knows
  // "Main".
  OrvaTest::expectError([&] { factory->create("Main"); }, iException::ProgrammerError,
                        "Database [Main] does not exist");

  factory->add(db, "Main", false);
  EXPECT_TRUE(factory->isPersistant("MAIN"));
  EXPECT_FALSE(factory->isAvailable("")) << "not the default";
  QSqlDatabase kept = factory->create("main");
  // Copies of a QSqlDatabase share one driver object, so equal driver pointers prove that no
  // second connection was made.
  EXPECT_EQ(db.driver(), kept.driver()) << "a handle of the same connection";

  // remove() makes the factory forget the connection; Qt still has it, as the check after the
  // failed create() shows.
  factory->remove("Main");
  EXPECT_FALSE(factory->isPersistant("Main"));
  OrvaTest::expectError([&] { factory->create("Main"); }, iException::ProgrammerError,
                        "Database [Main] does not exist");
  EXPECT_TRUE(factory->isConnected("Main"));

  // With true the connection also becomes the default, and the empty name now stands for "Main".
  factory->add(db, "Main", true);
  EXPECT_TRUE(factory->isAvailable(""));
  EXPECT_TRUE(factory->isConnected(""));
  // Unlike remove(), destroy() also takes the connection out of Qt's list.
  factory->destroy("Main");
  EXPECT_FALSE(factory->isPersistant("Main"));
  EXPECT_FALSE(factory->isConnected("Main"));
  EXPECT_FALSE(factory->isAvailable("Main"));
}

TEST_F(DatabaseFactoryTest, DieAtExitDropsEveryConnection) {
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  // "Kept" is persistent and "Loose" is known to Qt alone, so both kinds must disappear.
  factory->add(factory->create("QSQLITE", "Kept"), "Kept", true);
  factory->create("QSQLITE", "Loose");
  factory->addProfile(DbProfile("Added"));
  // The exact count relies on earlier tests having left no connections behind.
  ASSERT_EQ(2, QSqlDatabase::connectionNames().size());

  DatabaseFactory::DieAtExit();
  EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
  // The old pointer is dead after DieAtExit() and has to be fetched again.
  factory = DatabaseFactory::getInstance();
  EXPECT_FALSE(factory->isPersistant("Kept"));
  EXPECT_FALSE(factory->isAvailable(""));
  EXPECT_TRUE(factory->getProfileList().empty()) << "a new factory starts from the preferences";
}

// In contrast to DieAtExit(), the factory object and its profiles survive, so pointers to it stay
// valid; the connections go, whether persistent or known to Qt alone.
TEST_F(DatabaseFactoryTest, SelfDestructDropsConnectionsAndKeepsTheFactory) {
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  factory->add(factory->create("QSQLITE", "Kept"), "Kept", false);
  factory->add(factory->create("QSQLITE", "Other"), "Other", false);
  factory->create("QSQLITE", "Loose");
  factory->addProfile(DbProfile("Added"));
  ASSERT_EQ(3, QSqlDatabase::connectionNames().size());

  factory->selfDestruct();
  EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
  EXPECT_FALSE(factory->isPersistant("Kept"));
  EXPECT_FALSE(factory->isPersistant("Other"));
  EXPECT_EQ(factory, DatabaseFactory::getInstance());
  EXPECT_EQ(std::vector<std::string>{"Added"}, factory->getProfileList());
}
