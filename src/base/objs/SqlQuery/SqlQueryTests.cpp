/*
 * Runs the query and record classes against live SQLite and PostgreSQL databases and compares what
 * they report with what a separate client program sees in the same tables. The parameterized tests
 * run once per backend: the fixture opens m_db, a test builds its table through it, and rows then
 * cross between m_db and the separate client in both directions, so an error made alike in writing
 * and reading cannot cancel itself out. Handles on a connection are released before the database
 * factory is shut down. The last test stands outside the fixture and uses Qt's default connection.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QVariant>

#include "Database.h"
#include "DatabaseFactory.h"
#include "DbProfile.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "PostgresServer.h"
#include "Preference.h"
#include "SqlQuery.h"
#include "SqlRecord.h"

using namespace Orva;

namespace {
  // Joins names with commas so that a whole list is compared in one check: {"a", "b"} gives "a,b".
  // The comma depends on the text gathered so far, so an empty first name leaves no trace.
  std::string joined(std::vector<std::string> const &names) {
    std::string text;
    for (std::string const &n : names) text += (text.empty() ? "" : ",") + n;
    return text;
  }

  //! One column of the test table: its SQL type, Qt's type name and ours.
  struct Column {
    char const *name;
    char const *sqlType;
    // Compared with Qt's own name for the field's type, before any shortening.
    char const *qtType;
    // What getType must make of qtType: "QByteArray" loses its "Q" and is lower-cased to
    // "bytearray".
    char const *type;
  };

  //! A database to run the same tests on, and an independent client of it.
  struct Backend {
    char const *name;
    // The order is that of the created table. Tests address fields by number (1 is count, 2 is
    // size, 3 is data), so the first five columns must stay the same in both backends and new ones
    // go at the end.
    std::vector<Column> columns;
  };

  //! Names the backend in test names and messages.
  void PrintTo(Backend const &backend, std::ostream *os) {
    *os << backend.name;
  }

  Backend const sqliteBackend = {"SQLite", {
    {"name", "text", "QString", "string"},
    {"count", "integer", "int", "int"},
    {"size", "real", "double", "double"},
    {"data", "blob", "QByteArray", "bytearray"},
    {"note", "varchar(20)", "QString", "string"},
  }};
  // The two columns past the shared five are not named in the tests' inserts, so they hold null
  // there; they serve to check type names. "qlonglong" loses its "q", while "bool" has none to
  // lose.
  Backend const postgresBackend = {"PostgreSQL", {
    {"name", "text", "QString", "string"},
    {"count", "integer", "int", "int"},
    {"size", "double precision", "double", "double"},
    {"data", "bytea", "QByteArray", "bytearray"},
    {"note", "varchar(20)", "QString", "string"},
    {"big", "bigint", "qlonglong", "longlong"},
    {"flag", "boolean", "bool", "bool"},
  }};

  /**
   * Queries on an open connection of the backend: an SQLite file in the test's
   * folder, or the test program's PostgreSQL server.
   */
  class SqlQueryTest : public ::testing::TestWithParam<Backend> {
    protected:
      // Opens m_db on the backend under test. A failing ASSERT here makes GoogleTest skip the test
      // body but still call TearDown, so TearDown must cope with an m_db that was never opened.
      void SetUp() override {
        // The loop asks again after each deletion, so several groups of this name all go and no
        // configured database takes part in the test.
        Pvl &prefs = Preference::Preferences(false);
        while (prefs.HasGroup("Database")) prefs.DeleteGroup("Database");
        DatabaseFactory::DieAtExit();
        DatabaseFactory::getInstance();

        if (postgres()) {
          m_server = &OrvaTest::PostgresServer::instance();
          ASSERT_TRUE(m_server->running()) << m_server->error();
          m_profile = DbProfile("pg");
          m_profile.add("Type", "QPSQL");
          m_profile.add("Name", "pg");
          m_profile.add("Host", m_server->host());
          m_profile.add("Port", std::to_string(m_server->port()));
          m_profile.add("User", m_server->user());
          m_profile.add("Password", m_server->password());
          m_profile.add("DbName", m_server->database());
        }
        else {
          m_profile = DbProfile("lite");
          m_profile.add("Type", "QSQLITE");
          m_profile.add("Name", "lite");
          // A file rather than an in-memory database, because peer() opens the same path from
          // another process.
          m_profile.add("DbName", m_dir.file("test.db"));
        }
        m_db = Database(m_profile, Database::Connect);
        ASSERT_TRUE(m_db.isOpen());
      }

      void TearDown() override {
        // The fixture's handle is let go first, so m_db no longer refers to a connection when the
        // factory is shut down.
        m_db = Database();
        DatabaseFactory::DieAtExit();
      }

      // Compares as std::string, since comparing two char pointers would compare addresses. The
      // text must match the name given in postgresBackend.
      bool postgres() const { return std::string(GetParam().name) == "PostgreSQL"; }

      /**
       * Runs SQL through an independent client (Python's sqlite3 module or
       * psql) and returns the rows, one a line, fields separated by "|".
       */
      std::string peer(std::string const &sql) {
        OrvaTest::CommandResult result;
        if (postgres()) {
          result = m_server->psql(sql);
        }
        else {
          // The path and the SQL travel as separate program arguments, so quotes in the SQL need
          // no escaping. The commit is needed because Python's module opens a transaction before
          // an insert, which would otherwise be lost at exit. A null would print as "None".
          result = OrvaTest::runCommand(
              {"/usr/bin/python3", "-c",
               "import sqlite3, sys\n"
               "c = sqlite3.connect(sys.argv[1])\n"
               "rows = c.execute(sys.argv[2]).fetchall()\n"
               "c.commit()\n"
               "for r in rows: print('|'.join(str(v) for v in r))\n",
               m_dir.file("test.db"), sql}, {}, m_dir.path());
        }
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros work only in functions
        // returning void. After a failure the caller still receives whatever output there was.
        EXPECT_EQ(0, result.status) << sql << "\n" << result.errors;
        return result.output;
      }

      //! Creates the table "items" of the backend's columns, dropping an older one.
      void createItems() {
        // For SQLite this builds "create table items (name text, count integer, size real, data
        // blob, note varchar(20))".
        std::string sql = "create table items (";
        for (size_t i = 0; i < GetParam().columns.size(); i++) {
          Column const &c = GetParam().columns[i];
          sql += std::string(i ? ", " : "") + c.name + " " + c.sqlType;
        }
        sql += ")";
        SqlQuery query(m_db);
        // TearDown leaves the table in place, so a server that serves several tests may still hold
        // one from an earlier test. Both statements raise on failure, as a new query has the
        // switch on.
        query.exec("drop table if exists items");
        query.exec(sql);
      }

      OrvaTest::TempDir m_dir;
      // Stays null for SQLite; use it only where postgres() is true.
      OrvaTest::PostgresServer *m_server = nullptr;
      DbProfile m_profile;
      // Declared after m_dir, so it is destroyed before the folder that holds the SQLite file.
      Database m_db;
  };
}

TEST_P(SqlQueryTest, FailingStatements) {
  SqlQuery query(m_db);
  EXPECT_EQ(-1, query.nRows()) << "before any statement";
  EXPECT_EQ("", query.getQuery());

  std::string report = OrvaTest::errorsOf([&] { query.exec("selec 1 from"); });
  std::string expected = "**USER ERROR** Query 'selec 1 from' failed to execute - QueryError = ";
  // rfind with position 0 can match only at the start, so 0 means "begins with" and anything else
  // is a mismatch.
  EXPECT_EQ(0u, report.rfind(expected, 0)) << report;
  EXPECT_GT(report.size(), expected.size()) << "the driver's text follows";
  EXPECT_EQ(std::string::npos, report.find("\n**")) << "one entry";
  EXPECT_FALSE(query.isActive());

  // The constructor itself raises here, so the query has to be built inside the lambda.
  report = OrvaTest::errorsOf([&] { SqlQuery q("select * from no_such_table", m_db); });
  EXPECT_EQ(0u, report.rfind("**USER ERROR** Query 'select * from no_such_table' failed to "
                             "execute - QueryError = ", 0)) << report;

  query.setThrowOnFailure(false);
  EXPECT_FALSE(query.throwOnFailure());
  EXPECT_FALSE(query.exec("selec 1"));
  SqlQuery copy(query);
  EXPECT_FALSE(copy.throwOnFailure()) << "the copy keeps the switch";
  EXPECT_FALSE(copy.exec("selec 2"));
  // With the switch off, the two failures above must leave nothing in the error report.
  EXPECT_EQ("", iException::Errors());
  // The switch belongs to the object: turning it off in one query does not affect a new one.
  EXPECT_TRUE(SqlQuery(m_db).throwOnFailure());

  EXPECT_TRUE(query.exec("select 1"));
  EXPECT_EQ("select 1", query.getQuery());
}

TEST_P(SqlQueryTest, FieldsTypesAndValues) {
  createItems();
  std::vector<Column> const &columns = GetParam().columns;
  std::vector<std::string> names;
  for (Column const &c : columns) names.push_back(c.name);

  // A value holding a quote and a statement separator stays data when bound.
  std::string hostile = "O'Brien'); drop table items; --";
  SqlQuery insert(m_db);
  ASSERT_TRUE(insert.prepare("insert into items (name, count, size, data, note) "
                             "values (:name, :count, :size, :data, :note)"));
  insert.bindValue(":name", QString::fromStdString(hostile));
  insert.bindValue(":count", 42);
  insert.bindValue(":size", 2.5);
  insert.bindValue(":data", QByteArray("\x01\x02", 2));
  // A QVariant made from a type alone is null, so the column receives SQL null, not an empty
  // string.
  insert.bindValue(":note", QVariant(QVariant::String));
  // The exec without arguments is Qt's own, brought in by the using declaration. It returns false
  // instead of raising, whatever the switch says, so the result must be checked here.
  ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
  EXPECT_EQ(hostile + "|42\n", peer("select name, count from items"));

  SqlQuery query("select * from items", m_db);
  EXPECT_EQ("select * from items", query.getQuery());
  EXPECT_EQ(static_cast<int>(columns.size()), query.nFields());
  EXPECT_EQ(joined(names), joined(query.fieldNameList()));
  EXPECT_EQ(2, query.fieldIndex("size"));
  EXPECT_EQ(-1, query.fieldIndex("missing"));
  EXPECT_EQ("count", query.fieldName(1));
  EXPECT_EQ("", query.fieldName(-1));
  EXPECT_EQ("", query.fieldName(static_cast<int>(columns.size())));

  std::vector<std::string> types = query.fieldTypeList();
  ASSERT_EQ(columns.size(), types.size());
  // Taken before next(), so it has the fields' names and types but no row. It is a copy and stays
  // that way when the query moves on, which is why a second record is built after next().
  SqlRecord header = query.getRecord();
  for (size_t i = 0; i < columns.size(); i++) {
    int index = static_cast<int>(i);
    // Wrapped in std::string because two char pointers would be compared by address.
    EXPECT_EQ(std::string(columns[i].qtType),
              QVariant(header.field(index).type()).typeName()) << columns[i].name;
    EXPECT_EQ(columns[i].type, types[i]) << columns[i].name;
    EXPECT_EQ(columns[i].type, header.getType(columns[i].name));
    EXPECT_EQ(columns[i].type, header.getType(index));
  }

  // Before the first row: the names, each value null.
  EXPECT_EQ(joined(names), joined(query.fieldNameList()));
  for (Column const &c : columns) EXPECT_TRUE(header.isNull(c.name)) << c.name;

  ASSERT_TRUE(query.next());
  SqlRecord row(query);
  EXPECT_EQ(hostile, std::string(row.getValue("name")));
  EXPECT_EQ("42", std::string(row.getValue(1)));
  EXPECT_EQ("2.5", std::string(row.getValue("SIZE"))) << "names as Qt compares them";
  EXPECT_FALSE(row.isNull("count"));
  EXPECT_TRUE(row.isNull("note"));
  // Null and empty text look the same through getValue; isNull tells them apart.
  EXPECT_EQ("", std::string(row.getValue("note")));
  EXPECT_TRUE(row.hasField("data"));
  EXPECT_FALSE(row.hasField("missing"));
  EXPECT_EQ(3, row.getFieldIndex("data"));
  EXPECT_EQ(-1, row.getFieldIndex("missing"));
  EXPECT_EQ("data", row.getFieldName(3));
  EXPECT_EQ("", row.getFieldName(-1));
  EXPECT_EQ("", row.getType("missing"));
  EXPECT_EQ("", row.getType(-1));
  // An unknown name becomes index -1, which the range check turns into empty text, just as it does
  // for 99.
  EXPECT_EQ("", std::string(row.getValue("missing")));
  EXPECT_EQ("", std::string(row.getValue(99)));
  EXPECT_TRUE(row.isNull("missing"));
  EXPECT_EQ("2.5", std::string(query.getRecord().getValue("size")));
  EXPECT_FALSE(query.next());
}

TEST_P(SqlQueryTest, RowsWrittenAndRead) {
  createItems();
  // Rows written by the independent client, read here.
  peer("insert into items (name, count) values ('Io', 1), ('Europa', 2), ('Ganymede', 3)");
  SqlQuery query("select name, count from items order by count", m_db);
  EXPECT_EQ(postgres() ? 3 : -1, query.nRows()) << "SQLite cannot tell the size";
  std::vector<std::string> read;
  while (query.next()) {
    SqlRecord row = query.getRecord();
    read.push_back(row.getValue("name") + "=" + row.getValue("count"));
  }
  EXPECT_EQ("Io=1,Europa=2,Ganymede=3", joined(read));

  // Rows written here, read by the independent client.
  SqlQuery update(m_db);
  update.exec("update items set count = count * 10 where name <> 'Io'");
  // Europa goes from 2 to 20 and Ganymede from 3 to 30; Io is excluded, hence two rows.
  EXPECT_EQ(2, update.numRowsAffected());
  EXPECT_EQ("Europa|20\nGanymede|30\nIo|1\n", peer("select name, count from items order by name"));
}

TEST_P(SqlQueryTest, TemporaryDatabaseLeavesTheConnectionOpen) {
  createItems();
  peer("insert into items (name, count) values ('Titan', 7)");
  // A second handle on the same connection. Dropping it below must not close the connection while
  // m_db still holds it.
  Database other(m_db);
  {
    // Takes the connection by value: its copy goes away after the statement.
    SqlQuery query("select name from items", m_db);
    EXPECT_TRUE(m_db.isOpen());
    ASSERT_TRUE(query.next()) << "the result stays readable";
    EXPECT_EQ("Titan", query.value(0).toString().toStdString());
  }
  other = Database();
  EXPECT_TRUE(m_db.isOpen());

  // The last handle still closes a connection the factory does not keep.
  std::string name = m_db.name();
  m_db = Database();
  // The false argument keeps Qt from opening the connection during the lookup, which would spoil
  // the check.
  EXPECT_FALSE(QSqlDatabase::database(QString::fromStdString(name), false).isOpen());
}

// A NUL byte would end the statement for the driver: "delete ... where
// count = 1" would run without the rest of its condition.
TEST_P(SqlQueryTest, StatementWithNulIsRefused) {
  createItems();
  peer("insert into items (name, count) values ('a', 1), ('b', 1), ('c', 2)");
  std::string head = "delete from items where count = 1";
  // The NUL is added as a counted string, since a plain literal would be cut off at it. The head
  // is 33 bytes long, so the NUL is byte 34 counted from one. Run without its tail, the statement
  // would delete both a and b instead of a alone.
  std::string statement = head + std::string(1, '\0') + " and name = 'a'";

  SqlQuery query(m_db);
  OrvaTest::expectError([&] { query.exec(statement); }, iException::UserError,
                        "Query holds a NUL byte at byte [34]; it was not run");
  OrvaTest::expectError([&] { SqlQuery q(statement, m_db); }, iException::UserError,
                        "Query holds a NUL byte at byte [34]; it was not run");
  // The check comes before the statement is run and does not consult the switch, so the refusal is
  // raised even now.
  query.setThrowOnFailure(false);
  OrvaTest::expectError([&] { query.exec(statement); }, iException::UserError,
                        "Query holds a NUL byte at byte [34]; it was not run");
  OrvaTest::expectError([&] { query.exec(std::string("\0", 1)); }, iException::UserError,
                        "Query holds a NUL byte at byte [1]; it was not run");
  EXPECT_EQ("a|1\nb|1\nc|2\n", peer("select name, count from items order by name"))
      << "no row deleted";

  // Bytes that are not UTF-8 would reach the server changed: refused too.
  OrvaTest::expectError([&] { query.exec("delete from items where name = '\xe9'"); },
                        iException::UserError,
                        "Query is not UTF-8 text; it was not run");
  EXPECT_EQ("3\n", peer("select count(*) from items"));
}

// Text exchanged with the database is UTF-8 both ways; the independent
// client reads and writes the same characters.
TEST_P(SqlQueryTest, TextKeepsItsCharactersBothWays) {
  createItems();
  // The "a" is written as \x61 because a hex escape takes in all hex digits that follow: "\x8ca"
  // would be read as one escape. The text mixes characters of one, two and three bytes.
  std::string const written = "\xc3\x86r\xc3\xb8 \xe2\x80\x93 \xc4\x8c\x61pek \xe2\x9c\x93";
  std::string const read = "\xce\xa3\xce\xb5\xce\xbb\xce\xae\xce\xbd\xce\xb7 \xe2\x98\xbe";
  // Hex digits are plain ASCII, so the client's output encoding cannot disguise a changed byte.
  // SQLite's hex() gives upper-case digits, hence lower().
  std::string hexOf = postgres() ? "encode(convert_to(name, 'UTF8'), 'hex')" : "lower(hex(name))";
  auto hex = [](std::string const &text) {
    std::string digits;
    char const *h = "0123456789abcdef";
    // The bytes must be unsigned, or those above 127 could give a negative index. Byte 0xc3 gives
    // h[12] and h[3], that is "c3".
    for (unsigned char c : text) {
      digits += h[c >> 4];
      digits += h[c & 15];
    }
    return digits;
  };

  SqlQuery query(m_db);
  query.exec("insert into items (name, count) values ('" + written + "', 1)");
  EXPECT_EQ(hex(written) + "\n", peer("select " + hexOf + " from items where count = 1"));

  peer("insert into items (name, count) values ('" + read + "', 2)");
  // The row is found only if the text in the condition equals what the other client stored, so
  // this checks the statement's text as well as the value read back.
  query.exec("select name, count from items where name = '" + read + "'");
  ASSERT_TRUE(query.next()) << "the statement's text reaches the server as it is";
  SqlRecord row = query.getRecord();
  EXPECT_EQ(read, std::string(row.getValue("name")));
  EXPECT_EQ(read, std::string(row.getValue(0)));
  EXPECT_EQ(read, query.value(0).toString().toStdString());

  query.exec("select name from items where count = 1");
  ASSERT_TRUE(query.next());
  EXPECT_EQ(written, std::string(query.getRecord().getValue("name")));

  // Field names too.
  std::string field = "gr\xc3\xb6\xc3\x9f\x65";
  query.exec("select count as \"" + field + "\" from items where count = 2");
  EXPECT_EQ(field, query.fieldName(0));
  EXPECT_EQ(field, joined(query.fieldNameList()));
  EXPECT_EQ(0, query.fieldIndex(field));
  ASSERT_TRUE(query.next());
  SqlRecord named = query.getRecord();
  EXPECT_TRUE(named.hasField(field));
  EXPECT_EQ(field, named.getFieldName(0));
  EXPECT_EQ("2", std::string(named.getValue(field)));

  // Bound values keep their characters as they did.
  SqlQuery insert(m_db);
  ASSERT_TRUE(insert.prepare("insert into items (name, count) values (:name, 3)"));
  insert.bindValue(":name", QString::fromStdString(read));
  ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
  EXPECT_EQ(hex(read) + "\n", peer("select " + hexOf + " from items where count = 3"));

  // The driver's own messages keep theirs: the statement appears in the error.
  std::string report = OrvaTest::errorsOf([&] {
    // No table has this name, so the statement fails and its text comes back in the error.
    query.exec("select * from \"" + written + "\"");
  });
  EXPECT_NE(std::string::npos, report.find("Query 'select * from \"" + written + "\"'"))
      << report;
}

// A statement on a connection that is gone says why it failed.
TEST_P(SqlQueryTest, ErrorsAfterTheConnectionIsGoneSayWhy) {
  SqlQuery query(m_db);
  // Runs a statement that must fail and checks the text after "QueryError = ". An empty reason
  // accepts any text that is not blank, for cases where the wording is the driver's. The ASSERT
  // inside leaves only this lambda, so the test goes on.
  auto expectReason = [&](std::string const &statement, std::string const &reason) {
    std::string report = OrvaTest::errorsOf([&] { query.exec(statement); });
    std::string start = "**USER ERROR** Query '" + statement +
                        "' failed to execute - QueryError = ";
    ASSERT_EQ(0u, report.rfind(start, 0)) << report;
    std::string after = report.substr(start.size());
    EXPECT_NE(std::string::npos, after.find_first_not_of(" \n")) << "no reason: " << report;
    if (!reason.empty()) {
      EXPECT_EQ(0u, after.rfind(reason, 0)) << report;
    }
  };

  if (postgres()) {
    // The server ends this connection's session.
    ASSERT_TRUE(query.exec("select pg_backend_pid()"));
    ASSERT_TRUE(query.next());
    std::string pid = query.value(0).toString().toStdString();
    EXPECT_EQ("t\n", peer("select pg_terminate_backend(" + pid + ")"));
    // Repeated because the first failure after a lost session and the later ones can take
    // different paths through tossQueryError; none may end without a reason.
    expectReason("select 1", "");
    expectReason("select 2", "");
    expectReason("select 3", "");
  }

  m_db.close();
  expectReason("select 4", "the connection to the database is not open");
  // A query made after the close must give the same reason as one made while the connection was
  // open.
  SqlQuery fresh(m_db);
  std::string report = OrvaTest::errorsOf([&] { fresh.exec("select 5"); });
  EXPECT_NE(std::string::npos,
            report.find("QueryError = the connection to the database is not open")) << report;
}

INSTANTIATE_TEST_SUITE_P(Backends, SqlQueryTest,
                         ::testing::Values(sqliteBackend, postgresBackend),
                         [](::testing::TestParamInfo<Backend> const &info) {
                           // Becomes the last part of the test's name. GoogleTest allows only
                           // letters, digits and underscores there, so a backend's name must keep
                           // to these.
                           return std::string(info.param.name);
                         });

TEST(SqlQuery, DefaultConnectionOfQt) {
  DatabaseFactory::getInstance();
  {
    // Without a connection name, Qt registers this as its default connection. Qt keeps it after
    // the local handle is gone, so it is still open for the query in the next block.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    db.setDatabaseName(":memory:");
    ASSERT_TRUE(db.open());
  }
  {
    // Lives in its own block so that it is destroyed before the factory is shut down.
    SqlQuery query;
    EXPECT_TRUE(query.exec("select 7 as seven"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ("seven", query.fieldName(0));
    EXPECT_EQ("7", std::string(query.getRecord().getValue("seven")));
  }
  DatabaseFactory::DieAtExit();
}
