#ifndef TableRecord_h
#define TableRecord_h

#include <string>
#include <vector>

#include "TableField.h"

namespace Orva {

  /**
   * An ordered list of table fields: the layout of a table's records and the
   * values of one record.
   *
   * A record packs into RecordSize() bytes: its fields back to back in order,
   * with no filler, numbers in the host's byte order and each Text field
   * exactly its size in characters (cut, or padded with NUL bytes).
   */
  class TableRecord {
    public:
      TableRecord();
      ~TableRecord();

      void operator+=(TableField &field);
      TableField &operator[](int field);
      TableField const &operator[](int field) const;
      TableField &operator[](std::string const &field);

      //! The number of fields.
      int FieldCount() const { return (int) p_fields.size(); }
      int RecordSize() const;

      void Pack(char *buf) const;
      void Unpack(char const *buf);
      void Swap(char *buf) const;

    private:
      std::vector<TableField> p_fields;  //!< The fields, in record order.
  };
}

#endif
