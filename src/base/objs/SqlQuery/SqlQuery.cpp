#include "SqlQuery.h"

#include <QSqlError>
#include <QSqlRecord>

#include "iException.h"
#include "iString.h"
#include "SqlRecord.h"

namespace Orva {

  //! A query on Qt's default connection.
  SqlQuery::SqlQuery() : QSqlQuery(QString(), Database()), _throwIfFailed(true) {
  }

  //! A query on db's connection.
  SqlQuery::SqlQuery(Database &db) : QSqlQuery(db), _throwIfFailed(true) {
  }

  /**
   * A query on db's connection that runs the statement at once; a failing
   * statement raises from the constructor.
   */
  SqlQuery::SqlQuery(std::string const &query, Database db)
      : QSqlQuery(db), _throwIfFailed(true) {
    exec(query);
  }

  SqlQuery::SqlQuery(SqlQuery const &other) : QSqlQuery(other),
      _throwIfFailed(other._throwIfFailed) {
  }

  SqlQuery &SqlQuery::operator=(SqlQuery const &other) {
    QSqlQuery::operator=(other);
    _throwIfFailed = other._throwIfFailed;
    return *this;
  }

  SqlQuery::~SqlQuery() {
  }

  /**
   * Runs a statement. When it fails and raising is on, USER ERROR
   * "Query '<statement>' failed to execute" with the driver's error.
   *
   * @return true on success; false on failure when raising is off
   */
  bool SqlQuery::exec(std::string const &query) {
    bool ok = QSqlQuery::exec(iString::ToQt(query));
    if (!ok && _throwIfFailed) {
      tossQueryError("Query '" + query + "' failed to execute", "SqlQuery", __LINE__);
    }
    return ok;
  }

  //! The last statement, or else the executed one.
  std::string SqlQuery::getQuery() const {
    QString text = lastQuery();
    if (text.isEmpty()) text = executedQuery();
    return iString::ToStd(text);
  }

  //! The number of rows of the result; -1 when unknown or no result is active.
  int SqlQuery::nRows() const {
    return size();
  }

  //! The number of fields of the result.
  int SqlQuery::nFields() const {
    return record().count();
  }

  //! The position of the named field, -1 when absent.
  int SqlQuery::fieldIndex(std::string const &name) const {
    return record().indexOf(iString::ToQt(name));
  }

  //! The name of the field at a position; empty when out of range.
  std::string SqlQuery::fieldName(int index) const {
    return iString::ToStd(record().fieldName(index));
  }

  //! The names of the result's fields, in field order.
  std::vector<std::string> SqlQuery::fieldNameList() const {
    QSqlRecord rec = record();
    std::vector<std::string> names;
    for (int i = 0; i < rec.count(); i++) names.push_back(iString::ToStd(rec.fieldName(i)));
    return names;
  }

  //! The type names of the result's fields (as SqlRecord::getType), in field order.
  std::vector<std::string> SqlQuery::fieldTypeList() const {
    SqlRecord rec = getRecord();
    std::vector<std::string> types;
    for (int i = 0; i < rec.count(); i++) types.push_back(rec.getType(i));
    return types;
  }

  //! The current record: field names and types, and the current row's values.
  SqlRecord SqlQuery::getRecord() const {
    return SqlRecord(*this);
  }

  //! Raises USER ERROR with the message and the query's last driver error.
  void SqlQuery::tossQueryError(std::string const &message, char const *file, int line) const {
    std::string text = message + " - QueryError = " + iString::ToStd(lastError().text());
    throw iException::Message(iException::UserError, text, file, line);
  }
}
