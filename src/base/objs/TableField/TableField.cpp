#include "TableField.h"

#include <climits>
#include <cstring>

#include "iException.h"
#include "iString.h"
#include "Message.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  /**
   * A field of the given type holding size zero values (size NUL characters
   * for Text).
   */
  TableField::TableField(std::string const &name, Type type, int size)
      : p_name(name), p_type(type), p_size(size), p_bytes(0) {
    initialize();
  }

  /**
   * A field described by a label group "Field": its Name, Size and Type
   * keywords. The type must be spelled exactly "Integer", "Double", "Text"
   * or "Real".
   */
  TableField::TableField(Orva::PvlGroup &field) : p_type(Integer), p_size(0), p_bytes(0) {
    p_name = (std::string) field["Name"][0];
    p_size = field["Size"][0].ToInteger();
    std::string type = field["Type"][0];
    if (type == "Integer") {
      p_type = Integer;
    }
    else if (type == "Double") {
      p_type = Double;
    }
    else if (type == "Text") {
      p_type = Text;
    }
    else if (type == "Real") {
      p_type = Real;
    }
    else {
      throw iException::Message(iException::ProgrammerError,
                                "Field [" + p_name + "] has invalid type",
                                "TableField", __LINE__);
    }
    initialize();
  }

  TableField::~TableField() {
  }

  /**
   * Sets the byte size and fills the holder of the field's type with zeros.
   * A negative size, or one whose packed bytes do not fit in an int, is
   * refused before anything is allocated.
   */
  void TableField::initialize() {
    long long perValue = BytesPerValue(p_type);
    if (p_size < 0 || (long long) p_size * perValue > INT_MAX) {
      throw iException::Message(iException::ProgrammerError,
                                "Field [" + p_name + "] has invalid size [" +
                                iString(p_size) + "]",
                                "TableField", __LINE__);
    }
    p_bytes = (int)(p_size * perValue);
    switch (p_type) {
      case Integer:
        p_ivalues.assign(p_size, 0);
        break;
      case Double:
        p_dvalues.assign(p_size, 0.0);
        break;
      case Text:
        p_svalue.assign(p_size, '\0');
        break;
      case Real:
        p_rvalues.assign(p_size, 0.0f);
        break;
    }
  }

  std::string TableField::TypeName(Type type) {
    switch (type) {
      case Integer:
        return "Integer";
      case Double:
        return "Double";
      case Text:
        return "Text";
      case Real:
        return "Real";
    }
    return "";
  }

  int TableField::BytesPerValue(Type type) {
    switch (type) {
      case Integer:
        return 4;
      case Double:
        return 8;
      case Text:
        return 1;
      case Real:
        return 4;
    }
    return 0;
  }

  //! Raises message when the field is not of the given type.
  void TableField::requireType(Type type, std::string const &message) const {
    if (p_type != type) {
      throw iException::Message(iException::ProgrammerError, message,
                                "TableField", __LINE__);
    }
  }

  //! Scalar access reaches the first value, which a field of size 0 lacks.
  void TableField::requireValue() const {
    if (p_size < 1) {
      throw iException::Message(iException::ProgrammerError,
                                Message::ArraySubscriptNotInRange(0) +
                                " for Field [" + p_name + "]",
                                "TableField", __LINE__);
    }
  }

  TableField::operator int() const {
    requireType(Integer, "Field [" + p_name + "] is not Integer");
    requireValue();
    return p_ivalues[0];
  }

  TableField::operator double() const {
    requireType(Double, "Field [" + p_name + "] is not a Double");
    requireValue();
    return p_dvalues[0];
  }

  TableField::operator float() const {
    requireType(Real, "Field [" + p_name + "] is not Real");
    requireValue();
    return p_rvalues[0];
  }

  //! The whole text; after unpacking it is exactly ValueCount() characters.
  TableField::operator std::string() const {
    requireType(Text, "Field [" + p_name + "] is not Text");
    return p_svalue;
  }

  TableField::operator std::vector<int>() const {
    requireType(Integer, "Field [" + p_name + "] is not an Integer array");
    return p_ivalues;
  }

  TableField::operator std::vector<double>() const {
    requireType(Double, "Field [" + p_name + "] is not a Double array");
    return p_dvalues;
  }

  TableField::operator std::vector<float>() const {
    requireType(Real, "Field [" + p_name + "] is not a Real array");
    return p_rvalues;
  }

  TableField &TableField::operator=(int value) {
    requireType(Integer, "Field [" + p_name + "] is not an Integer");
    requireValue();
    p_ivalues[0] = value;
    return *this;
  }

  TableField &TableField::operator=(double value) {
    requireType(Double, "Field [" + p_name + "] is not a Double");
    requireValue();
    p_dvalues[0] = value;
    return *this;
  }

  TableField &TableField::operator=(float value) {
    requireType(Real, "Field [" + p_name + "] is not Real");
    requireValue();
    p_rvalues[0] = value;
    return *this;
  }

  //! Replaces the text, whatever its length; packing fits it to the size.
  TableField &TableField::operator=(std::string const &text) {
    requireType(Text, "Field [" + p_name + "] is not Text");
    p_svalue = text;
    return *this;
  }

  TableField &TableField::operator=(char const *text) {
    requireType(Text, "Field [" + p_name + "] is not Text");
    p_svalue = (text == nullptr) ? std::string() : std::string(text);
    return *this;
  }

  TableField &TableField::operator=(std::vector<int> const &values) {
    requireType(Integer, "Field [" + p_name + "] is not an Integer");
    if ((int) values.size() != p_size) {
      throw iException::Message(iException::ProgrammerError,
                                "Field [" + p_name + "] values vector is not the correct size",
                                "TableField", __LINE__);
    }
    p_ivalues = values;
    return *this;
  }

  TableField &TableField::operator=(std::vector<double> const &values) {
    requireType(Double, "Field [" + p_name + "] is not a Double");
    if ((int) values.size() != p_size) {
      throw iException::Message(iException::ProgrammerError,
                                "Field [" + p_name + "] values vector is not the correct size",
                                "TableField", __LINE__);
    }
    p_dvalues = values;
    return *this;
  }

  TableField &TableField::operator=(std::vector<float> const &values) {
    requireType(Real, "Field [" + p_name + "] is not a Real");
    if ((int) values.size() != p_size) {
      throw iException::Message(iException::ProgrammerError,
                                "Field [" + p_name + "] values vector is not the correct size",
                                "TableField", __LINE__);
    }
    p_rvalues = values;
    return *this;
  }

  /**
   * Loads the values from packed bytes (host byte order): ValueCount()
   * numbers, or for Text exactly ByteSize() characters, NUL bytes included.
   */
  TableField &TableField::operator=(void const *packed) {
    switch (p_type) {
      case Integer:
        if (p_size > 0) std::memcpy(p_ivalues.data(), packed, p_bytes);
        break;
      case Double:
        if (p_size > 0) std::memcpy(p_dvalues.data(), packed, p_bytes);
        break;
      case Real:
        if (p_size > 0) std::memcpy(p_rvalues.data(), packed, p_bytes);
        break;
      case Text:
        p_svalue.assign(static_cast<char const *>(packed), p_bytes);
        break;
      default:
        throw iException::Message(iException::ProgrammerError, "Invalid field type",
                                  "TableField", __LINE__);
    }
    return *this;
  }

  //! The label group "Field" with Name, Type and Size.
  Orva::PvlGroup TableField::PvlGroup() const {
    Orva::PvlGroup group("Field");
    group.AddKeyword(PvlKeyword("Name", p_name));
    group.AddKeyword(PvlKeyword("Type", TypeName(p_type)));
    group.AddKeyword(PvlKeyword("Size", iString(p_size)));
    return group;
  }
}
