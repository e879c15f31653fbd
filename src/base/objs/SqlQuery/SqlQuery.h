#ifndef SqlQuery_h
#define SqlQuery_h

#include <string>
#include <vector>

#include <QSqlQuery>

#include "Database.h"

namespace Orva {

  class SqlRecord;

  /**
   * An SQL query on a Database that raises the library's error when a
   * statement fails, with text forms of the result's field names and types.
   *
   * The whole QSqlQuery interface stays available: rows are stepped through
   * and values read the Qt way, and values from outside are best bound through
   * prepare() and bindValue() so that they stay data. Statements, values and
   * field names pass to and from the database as UTF-8 text.
   */
  class SqlQuery : public QSqlQuery {
    public:
      SqlQuery();
      explicit SqlQuery(Database &db);
      SqlQuery(std::string const &query, Database db);
      SqlQuery(SqlQuery const &other);
      SqlQuery &operator=(SqlQuery const &other);
      virtual ~SqlQuery();

      //! Whether a failing exec(std::string) raises an error (on after construction).
      bool throwOnFailure() const { return _throwIfFailed; }
      //! Turns raising on failure on or off.
      void setThrowOnFailure(bool doThrow) { _throwIfFailed = doThrow; }

      using QSqlQuery::exec;
      bool exec(std::string const &query);
      //! As exec(std::string); resolves a literal statement.
      bool exec(char const *query) { return exec(std::string(query)); }

      std::string getQuery() const;
      int nRows() const;
      int nFields() const;
      int fieldIndex(std::string const &name) const;
      std::string fieldName(int index) const;
      std::vector<std::string> fieldNameList() const;
      std::vector<std::string> fieldTypeList() const;
      SqlRecord getRecord() const;

      void tossQueryError(std::string const &message, char const *file, int line) const;

    private:
      bool _throwIfFailed;  //!< raise when a statement fails
  };
}

#endif
