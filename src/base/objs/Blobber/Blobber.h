#ifndef Blobber_h
#define Blobber_h

#include <string>

#include <tnt/tnt_array2d.h>

namespace Orva {
  class Cube;
  class Table;

  /**
   * Loads one field (column) of a named table blob of a cube into a
   * two-dimensional array of doubles: one row per record, one column per
   * value of the field.
   *
   * Integer fields have the SignedWord special-pixel codes turned into the
   * special pixel doubles; Double fields are copied as they are. Copies share
   * the array's elements, as TNT arrays do; deepcopy() gives an independent
   * one.
   */
  class Blobber {
    public:
      Blobber();
      Blobber(std::string const &blobname, std::string const &fieldname,
              std::string const &name = "Blob");
      Blobber(Cube &cube, std::string const &blobname, std::string const &fieldname,
              std::string const &name = "Blob");
      virtual ~Blobber();

      Blobber deepcopy() const;

      //! The name of the loaded data.
      std::string getName() const { return p_name; }
      //! The name of the table blob read.
      std::string getBlobName() const { return p_blobName; }
      //! The name of the field loaded.
      std::string getFieldName() const { return p_fieldName; }

      //! The number of rows: one per record.
      int Lines() const { return p_buf.dim1(); }
      //! The number of columns: the field's values per record.
      int Samples() const { return p_buf.dim2(); }
      //! The number of values loaded.
      int size() const { return Lines() * Samples(); }

      //! Row i of the loaded values.
      double *operator[](int i) { return p_buf[i]; }
      double const *operator[](int i) const { return p_buf[i]; }

      void load(std::string const &filename);
      void load(Cube &cube);

      void loadInteger(Table &tbl);
      void loadDouble(Table &tbl);
      double int2ToDouble(int value) const;

    private:
      std::string p_blobName;         //!< Name of the table blob.
      std::string p_fieldName;        //!< Name of the field.
      std::string p_name;             //!< Name of the loaded data.
      TNT::Array2D<double> p_buf;     //!< Rows = records, columns = values.
  };
}

#endif
