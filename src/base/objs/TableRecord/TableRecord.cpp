#include "TableRecord.h"

#include <algorithm>
#include <cstring>

#include "iException.h"
#include "iString.h"
#include "Message.h"

namespace Orva {

  TableRecord::TableRecord() {
  }

  TableRecord::~TableRecord() {
  }

  //! Appends a copy of the field as the last field.
  void TableRecord::operator+=(TableField &field) {
    p_fields.push_back(field);
  }

  //! The field at a position counted from 0.
  TableField &TableRecord::operator[](int field) {
    if (field < 0 || field >= FieldCount()) {
      throw iException::Message(iException::ProgrammerError,
                                Message::ArraySubscriptNotInRange(field),
                                "TableRecord", __LINE__);
    }
    return p_fields[field];
  }

  TableField const &TableRecord::operator[](int field) const {
    if (field < 0 || field >= FieldCount()) {
      throw iException::Message(iException::ProgrammerError,
                                Message::ArraySubscriptNotInRange(field),
                                "TableRecord", __LINE__);
    }
    return p_fields[field];
  }

  //! The first field whose name equals the given one ignoring case.
  TableField &TableRecord::operator[](std::string const &field) {
    std::string upper = iString::UpCase(field);
    for (TableField &f : p_fields) {
      if (iString::UpCase(f.Name()) == upper) {
        return f;
      }
    }
    throw iException::Message(iException::ProgrammerError,
                              "Field [" + field + "] does not exist in record",
                              "TableRecord", __LINE__);
  }

  //! The sum of the fields' packed sizes.
  int TableRecord::RecordSize() const {
    int bytes = 0;
    for (TableField const &f : p_fields) {
      bytes += f.ByteSize();
    }
    return bytes;
  }

  //! Writes the record in its packed layout into RecordSize() bytes at buf.
  void TableRecord::Pack(char *buf) const {
    int offset = 0;
    for (TableField const &f : p_fields) {
      switch (f.GetType()) {
        case TableField::Integer: {
          std::vector<int> values = f;
          if (!values.empty()) std::memcpy(buf + offset, values.data(), 4 * values.size());
          offset += 4 * (int) values.size();
          break;
        }
        case TableField::Double: {
          std::vector<double> values = f;
          if (!values.empty()) std::memcpy(buf + offset, values.data(), 8 * values.size());
          offset += 8 * (int) values.size();
          break;
        }
        case TableField::Real: {
          std::vector<float> values = f;
          if (!values.empty()) std::memcpy(buf + offset, values.data(), 4 * values.size());
          offset += 4 * (int) values.size();
          break;
        }
        case TableField::Text: {
          std::string text = f;
          int size = f.ValueCount();
          for (int i = 0; i < size; i++) {
            buf[offset + i] = (i < (int) text.size()) ? text[i] : '\0';
          }
          offset += size;
          break;
        }
        default:
          throw iException::Message(iException::ProgrammerError, "Invalid field type",
                                    "TableRecord", __LINE__);
      }
    }
  }

  //! Loads every field, in order, from consecutive parts of buf.
  void TableRecord::Unpack(char const *buf) {
    int offset = 0;
    for (TableField &f : p_fields) {
      f = static_cast<void const *>(buf + offset);
      offset += f.ByteSize();
    }
  }

  /**
   * Reverses, in place, the byte order of every number of a packed record:
   * 4-byte values of Integer and Real fields, 8-byte values of Double fields.
   * Text bytes are left alone.
   */
  void TableRecord::Swap(char *buf) const {
    int offset = 0;
    for (TableField const &f : p_fields) {
      int width = 0;
      switch (f.GetType()) {
        case TableField::Integer:
        case TableField::Real:
          width = 4;
          break;
        case TableField::Double:
          width = 8;
          break;
        case TableField::Text:
          offset += f.ByteSize();
          continue;
        default:
          throw iException::Message(iException::ProgrammerError, "Invalid field type",
                                    "TableRecord", __LINE__);
      }
      for (int v = 0; v < f.ValueCount(); v++) {
        std::reverse(buf + offset, buf + offset + width);
        offset += width;
      }
    }
  }
}
