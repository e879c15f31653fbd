#include "SqlRecord.h"

#include <QSqlField>
#include <QVariant>

#include "SqlQuery.h"

namespace Orva {

  //! An empty record.
  SqlRecord::SqlRecord() : QSqlRecord() {
  }

  //! The query's current record, with the current row's values when it stands on one.
  SqlRecord::SqlRecord(SqlQuery const &query) : QSqlRecord(query.record()) {
  }

  SqlRecord::~SqlRecord() {
  }

  //! The position of the named field, -1 when absent.
  int SqlRecord::getFieldIndex(std::string const &name) const {
    return indexOf(QString::fromStdString(name));
  }

  //! The name of the field at a position; empty when out of range.
  std::string SqlRecord::getFieldName(int index) const {
    return fieldName(index).toStdString();
  }

  bool SqlRecord::hasField(std::string const &name) const {
    return contains(QString::fromStdString(name));
  }

  //! Whether the named field's value is null; true for a name that is not a field.
  bool SqlRecord::isNull(std::string const &name) const {
    int index = getFieldIndex(name);
    if (index < 0) return true;
    return field(index).isNull();
  }

  //! The named field's value as text; empty for a name that is not a field.
  iString SqlRecord::getValue(std::string const &name) const {
    return getValue(getFieldIndex(name));
  }

  //! The value at a position as text; empty when out of range.
  iString SqlRecord::getValue(int index) const {
    if (index < 0 || index >= count()) return iString();
    return value(index).toString().toStdString();
  }

  //! The type name of the field at a position; empty when out of range.
  std::string SqlRecord::getType(int index) const {
    if (index < 0 || index >= count()) return "";
    return QtTypeField(QVariant(field(index).type()).typeName());
  }

  //! The type name of the named field; empty for a name that is not a field.
  std::string SqlRecord::getType(std::string const &name) const {
    return getType(getFieldIndex(name));
  }

  /**
   * A Qt type name without one leading "q" or "Q", lower-cased ("QString"
   * gives "string"); empty for a null pointer.
   */
  std::string SqlRecord::QtTypeField(char const *ctype) const {
    if (ctype == nullptr) return "";
    std::string type(ctype);
    if (!type.empty() && (type[0] == 'q' || type[0] == 'Q')) type.erase(0, 1);
    return iString::DownCase(type);
  }
}
