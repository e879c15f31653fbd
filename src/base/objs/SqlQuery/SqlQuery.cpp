#include "SqlQuery.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QTextCodec>

#include "iException.h"
#include "iString.h"
#include "SqlRecord.h"

namespace Orva {

  namespace {
    /**
     * Raises USER ERROR when a statement cannot reach the driver as it is: a
     * NUL byte would end the statement there, so that the driver runs only
     * its beginning, and bytes that are not UTF-8 would reach the server
     * changed. Nothing is run then.
     */
    void checkStatement(std::string const &query) {
      std::string::size_type nul = query.find('\0');
      if (nul != std::string::npos) {
        throw iException::Message(iException::UserError,
                                  "Query holds a NUL byte at byte [" +
                                  iString((long long) nul + 1) + "]; it was not run",
                                  "SqlQuery", __LINE__);
      }
      QTextCodec::ConverterState state;
      QTextCodec::codecForMib(106)->toUnicode(query.data(), static_cast<int>(query.size()),
                                              &state);
      if (state.invalidChars > 0 || state.remainingChars > 0) {
        throw iException::Message(iException::UserError,
                                  "Query is not UTF-8 text; it was not run",
                                  "SqlQuery", __LINE__);
      }
    }
  }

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
   * Runs a statement, UTF-8 text like all text exchanged with the database.
   * When it fails and raising is on, USER ERROR "Query '<statement>' failed
   * to execute" with the driver's error. A statement holding a NUL byte or
   * bytes that are not UTF-8 is refused with a USER ERROR whatever the
   * switch, and nothing is run.
   *
   * @return true on success; false on failure when raising is off
   */
  bool SqlQuery::exec(std::string const &query) {
    checkStatement(query);
    bool ok = QSqlQuery::exec(QString::fromStdString(query));
    if (!ok && _throwIfFailed) {
      tossQueryError("Query '" + query + "' failed to execute", "SqlQuery", __LINE__);
    }
    return ok;
  }

  //! The last statement, or else the executed one.
  std::string SqlQuery::getQuery() const {
    QString text = lastQuery();
    if (text.isEmpty()) text = executedQuery();
    return text.toStdString();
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
    return record().indexOf(QString::fromStdString(name));
  }

  //! The name of the field at a position; empty when out of range.
  std::string SqlQuery::fieldName(int index) const {
    return record().fieldName(index).toStdString();
  }

  //! The names of the result's fields, in field order.
  std::vector<std::string> SqlQuery::fieldNameList() const {
    QSqlRecord rec = record();
    std::vector<std::string> names;
    for (int i = 0; i < rec.count(); i++) names.push_back(rec.fieldName(i).toStdString());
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

  /**
   * Raises USER ERROR with the message and why the statement failed: the
   * query's last driver error, else the driver's own, else (Qt refuses a
   * statement on a closed connection without an error, as after the server
   * dropped it) that the connection is not open.
   */
  void SqlQuery::tossQueryError(std::string const &message, char const *file, int line) const {
    QString why = lastError().text();
    QSqlDriver const *connection = driver();
    if (why.trimmed().isEmpty() && (connection == nullptr || !connection->isOpen() ||
                          connection->isOpenError())) {
      why = "the connection to the database is not open";
    }
    if (why.trimmed().isEmpty() && connection != nullptr) why = connection->lastError().text();
    if (why.trimmed().isEmpty()) why = "the driver gave no reason";
    std::string text = message + " - QueryError = " + why.toStdString();
    throw iException::Message(iException::UserError, text, file, line);
  }
}
