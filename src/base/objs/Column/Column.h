#ifndef Column_h
#define Column_h

#include <string>

namespace Orva {

  /**
   * The settings of one column of a fixed-width text table: heading name,
   * width in characters, kind of value, alignment and, for floating values,
   * the digits after the decimal point.
   *
   * The setters refuse inconsistent combinations and leave the column
   * unchanged when they do: a non-empty name is never longer than a non-zero
   * width, and integer or string columns are never decimal aligned.
   */
  class Column {
    public:
      //! The kind of value a column holds.
      enum Type {
        NoType = 0,   //!< not set
        Integer = 1,
        Real = 2,     //!< a floating value
        String = 3,
        Pixel = 4     //!< a floating pixel value
      };

      //! How the values of a column are aligned.
      enum Align {
        NoAlign = 0,  //!< not set
        Right = 1,
        Left = 2,
        Decimal = 3   //!< values lined up on their decimal point
      };

      Column();
      Column(std::string name, int width, Column::Type type, Column::Align align);

      void SetName(std::string name);
      void SetWidth(unsigned int width);
      void SetType(Column::Type type);
      void SetAlignment(Column::Align alignment);
      void SetPrecision(unsigned int precision);

      std::string Name() const {
        return p_name;
      }
      unsigned int Width() const {
        return p_width;
      }
      Column::Type DataType() const;
      Column::Align Alignment() const {
        return p_align;
      }
      unsigned int Precision() const {
        return p_precision;
      }

    private:
      std::string p_name;        //!< heading text
      unsigned int p_width;      //!< width in characters; 0 when not set
      Column::Type p_type;       //!< kind of value
      Column::Align p_align;     //!< alignment of values
      unsigned int p_precision;  //!< digits after the decimal point
  };
}

#endif
