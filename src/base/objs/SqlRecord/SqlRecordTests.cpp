/*
 * Checks SqlRecord when empty, with one field appended by hand, and when built from an SQLite
 * query, whose columns are known before any row is read.
 */
#include <string>

#include <gtest/gtest.h>
#include <QSqlField>
#include <QVariant>

#include "Database.h"
#include "DatabaseFactory.h"
#include "SqlQuery.h"
#include "SqlRecord.h"

using namespace Orva;

TEST(SqlRecord, QtTypeNames) {
  SqlRecord record;
  // One leading q of either case is dropped and the rest is lowercased, so QQuirk gives quirk and
  // a lone q gives an empty name.
  struct Case {
    char const *qt;
    char const *name;
  } cases[] = {
    {"QString", "string"}, {"QByteArray", "bytearray"}, {"int", "int"},
    {"double", "double"}, {"bool", "bool"}, {"qlonglong", "longlong"},
    {"QDateTime", "datetime"}, {"QQuirk", "quirk"}, {"q", ""}, {"", ""},
  };
  for (Case const &c : cases) EXPECT_EQ(c.name, record.QtTypeField(c.qt)) << c.qt;
  EXPECT_EQ("", record.QtTypeField(nullptr));
}

TEST(SqlRecord, EmptyRecord) {
  SqlRecord record;
  EXPECT_EQ(0, record.count());
  EXPECT_FALSE(record.hasField("a"));
  EXPECT_TRUE(record.isNull("a"));
  EXPECT_EQ(-1, record.getFieldIndex("a"));
  // Index 0 is already past the end of an empty record, and the lookups answer with empty text.
  EXPECT_EQ("", record.getFieldName(0));
  EXPECT_EQ("", std::string(record.getValue(0)));
  EXPECT_EQ("", record.getType(0));

  // A field without a type reads as the empty name.
  record.append(QSqlField("untyped", QVariant::Invalid));
  EXPECT_EQ(0, record.getFieldIndex("untyped"));
  EXPECT_EQ("", record.getType("untyped"));
}

TEST(SqlRecord, RecordOfAQueryBeforeItsFirstRow) {
  DatabaseFactory::getInstance();
  {
    // The inner block destroys record, query and db, in that order, before DieAtExit runs.
    Database db("memory", "SQLite");
    db.setDatabaseName(":memory:");
    ASSERT_TRUE(db.open());
    SqlQuery query(db);
    query.exec("create table t (a integer, b text)");
    query.exec("insert into t values (1, 'x')");
    query.exec("select a, b from t");
    SqlRecord record(query);
    EXPECT_EQ(2, record.count());
    EXPECT_EQ("b", record.getFieldName(1));
    // The table holds (1, 'x'), yet both fields stay null until next() reaches that row.
    EXPECT_TRUE(record.isNull("a"));
    EXPECT_TRUE(record.isNull("b"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ("x", std::string(query.getRecord().getValue("b")));
  }
  DatabaseFactory::DieAtExit();
}
