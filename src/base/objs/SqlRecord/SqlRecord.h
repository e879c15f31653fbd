#ifndef SqlRecord_h
#define SqlRecord_h

#include <string>

#include <QSqlRecord>

#include "iString.h"

namespace Orva {

  class SqlQuery;

  /**
   * One row of a query result, with its values as text and its field types as
   * short lower-case names: Qt's type name without a leading "q", lower-cased
   * ("string", "int", "double", "bytearray", "longlong", ...). The whole
   * QSqlRecord interface stays available.
   */
  class SqlRecord : public QSqlRecord {
    public:
      SqlRecord();
      SqlRecord(SqlQuery const &query);
      virtual ~SqlRecord();

      int getFieldIndex(std::string const &name) const;
      std::string getFieldName(int index) const;
      bool hasField(std::string const &name) const;
      bool isNull(std::string const &name) const;
      iString getValue(std::string const &name) const;
      iString getValue(int index) const;
      std::string getType(int index) const;
      std::string getType(std::string const &name) const;
      std::string QtTypeField(char const *ctype) const;
  };
}

#endif
