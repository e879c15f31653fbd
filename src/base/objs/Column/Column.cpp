#include "Column.h"

#include "iException.h"

namespace Orva {

  namespace {
    //! True for the types that never take decimal alignment.
    bool isIntegerOrString(Column::Type type) {
      return type == Column::Integer || type == Column::String;
    }
  }

  //! A column with no name, width, type or alignment, and precision 4.
  Column::Column() : p_width(0), p_type(NoType), p_align(NoAlign), p_precision(4) {
  }

  /**
   * A column set up through the setters in the order width, name, type,
   * alignment, so every check applies. A negative width becomes a very large
   * unsigned width.
   */
  Column::Column(std::string name, int width, Column::Type type, Column::Align align)
      : p_width(0), p_type(NoType), p_align(NoAlign), p_precision(4) {
    SetWidth(static_cast<unsigned int>(width));
    SetName(name);
    SetType(type);
    SetAlignment(align);
  }

  //! Sets the heading; refused when a width is set and the name is longer.
  void Column::SetName(std::string name) {
    if (p_width != 0 && name.length() > p_width) {
      throw iException::Message(iException::UserError,
                                "Name[" + name + "] is wider than width",
                                "Column", __LINE__);
    }
    p_name = name;
  }

  //! Sets the width; refused when the name is longer than the new width.
  void Column::SetWidth(unsigned int width) {
    if (!p_name.empty() && p_name.length() > width) {
      throw iException::Message(iException::UserError,
                                "Width is insufficient to contain name[" + p_name + "]",
                                "Column", __LINE__);
    }
    p_width = width;
  }

  //! Sets the type; integer and string are refused while decimal aligned.
  void Column::SetType(Column::Type type) {
    if (p_align == Decimal && isIntegerOrString(type)) {
      throw iException::Message(iException::UserError,
                                "Integer or string type is not sensible if alignment is Decimal.",
                                "Column", __LINE__);
    }
    p_type = type;
  }

  //! Sets the alignment; decimal is refused for integer and string columns.
  void Column::SetAlignment(Column::Align alignment) {
    if (alignment == Decimal && isIntegerOrString(p_type)) {
      throw iException::Message(iException::ProgrammerError,
                                "Decimal alignment does not make sense for integer or string values.",
                                "Column", __LINE__);
    }
    p_align = alignment;
  }

  //! Sets the digits after the decimal point of a floating column.
  void Column::SetPrecision(unsigned int precision) {
    Column::Type type = DataType();
    if (type != Real && type != Pixel) {
      throw iException::Message(iException::UserError,
                                "Setting precision only makes sense for Decimal Alignment",
                                "Column", __LINE__);
    }
    p_precision = precision;
  }

  //! The type of the column; an error while it is not set.
  Column::Type Column::DataType() const {
    if (p_type == NoType) {
      throw iException::Message(iException::UserError, "Type has not been set yet!",
                                "Column", __LINE__);
    }
    return p_type;
  }
}
