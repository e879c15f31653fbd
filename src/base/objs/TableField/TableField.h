#ifndef TableField_h
#define TableField_h

#include <string>
#include <vector>

namespace Orva {
  class PvlGroup;

  /**
   * One column value of one table record: a name, a type, a count of values
   * and the values themselves.
   *
   * Only the value holder of the field's own type is used. Numeric fields
   * always hold exactly ValueCount() values; a Text field may hold a text of
   * any length, which packing cuts or pads with NUL bytes to ValueCount()
   * characters.
   *
   * Its label form is a group "Field" with the keywords Name, Type and Size.
   */
  class TableField {
    public:
      //! The value types of a field; the label spells them by their names.
      enum Type {
        Integer = 0,  //!< 32-bit signed integers, 4 bytes each
        Double = 1,   //!< IEEE doubles, 8 bytes each
        Text = 2,     //!< characters, 1 byte each
        Real = 3      //!< IEEE single floats, 4 bytes each
      };

      TableField(std::string const &name, Type type, int size = 1);
      TableField(Orva::PvlGroup &field);
      TableField(TableField const &other) = default;
      TableField &operator=(TableField const &other) = default;
      ~TableField();

      //! The column name.
      std::string Name() const { return p_name; }
      //! The value type.
      Type GetType() const { return p_type; }
      //! The number of values (characters for Text).
      int ValueCount() const { return p_size; }
      //! The bytes the field takes in a packed record.
      int ByteSize() const { return p_bytes; }

      operator int() const;
      operator double() const;
      operator float() const;
      operator std::string() const;
      operator std::vector<int>() const;
      operator std::vector<double>() const;
      operator std::vector<float>() const;

      TableField &operator=(int value);
      TableField &operator=(double value);
      TableField &operator=(float value);
      TableField &operator=(std::string const &text);
      TableField &operator=(char const *text);
      TableField &operator=(std::vector<int> const &values);
      TableField &operator=(std::vector<double> const &values);
      TableField &operator=(std::vector<float> const &values);
      TableField &operator=(void const *packed);

      Orva::PvlGroup PvlGroup() const;

      //! The label spelling of a type: "Integer", "Double", "Text" or "Real".
      static std::string TypeName(Type type);
      //! The bytes one value of a type takes in a packed record (0 for an unknown type).
      static int BytesPerValue(Type type);

    private:
      void initialize();
      void requireType(Type type, std::string const &message) const;
      void requireValue() const;

      std::string p_name;              //!< The column name.
      Type p_type;                     //!< The value type.
      int p_size;                      //!< The number of values.
      int p_bytes;                     //!< The bytes in a packed record.
      std::vector<int> p_ivalues;      //!< Values of an Integer field.
      std::vector<double> p_dvalues;   //!< Values of a Double field.
      std::vector<float> p_rvalues;    //!< Values of a Real field.
      std::string p_svalue;            //!< The text of a Text field.
  };
}

#endif
