#include "Blobber.h"

#include <vector>

#include "Cube.h"
#include "iException.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

namespace Orva {

  Blobber::Blobber() : p_blobName("_undefined_"), p_fieldName("_undefined_"), p_name("Blob") {
  }

  Blobber::Blobber(std::string const &blobname, std::string const &fieldname,
                   std::string const &name)
      : p_blobName(blobname), p_fieldName(fieldname), p_name(name) {
  }

  //! A loader of that table and field, loaded from cube at once.
  Blobber::Blobber(Cube &cube, std::string const &blobname, std::string const &fieldname,
                   std::string const &name)
      : p_blobName(blobname), p_fieldName(fieldname), p_name(name) {
    load(cube);
  }

  Blobber::~Blobber() {
  }

  //! A loader with the same names and an array that shares nothing with this one.
  Blobber Blobber::deepcopy() const {
    Blobber copy(p_blobName, p_fieldName, p_name);
    copy.p_buf = p_buf.copy();
    return copy;
  }

  //! Opens the cube file read-only, loads from it and closes it.
  void Blobber::load(std::string const &filename) {
    Cube cube;
    cube.open(filename, "r");
    load(cube);
    cube.close();
  }

  /**
   * Reads the table from cube and loads the field: Double fields as they
   * are, Integer fields through int2ToDouble. A failed load leaves the array
   * as it was.
   */
  void Blobber::load(Cube &cube) {
    Table tbl(p_blobName);
    cube.read(tbl);
    if (tbl.RecordCount() < 1) {
      throw iException::Message(iException::ProgrammerError,
                                "Table [" + p_blobName + "] has no records to load field [" +
                                p_fieldName + "] from",
                                "Blobber", __LINE__);
    }
    TableField field = tbl[0][p_fieldName];
    if (field.GetType() == TableField::Double) {
      loadDouble(tbl);
    }
    else if (field.GetType() == TableField::Integer) {
      loadInteger(tbl);
    }
    else {
      throw iException::Message(iException::ProgrammerError,
                                "Field type for " + p_fieldName + " is not double or integer",
                                "Blobber", __LINE__);
    }
  }

  namespace {
    /**
     * The field's values of every record, one row a record, each value made
     * a double by convert; a table without records gives an empty array.
     */
    template <typename T, typename Convert>
    TNT::Array2D<double> fieldRows(Table &tbl, std::string const &field, Convert convert) {
      int rows = tbl.RecordCount();
      if (rows < 1) return TNT::Array2D<double>();
      int columns = tbl[0][field].ValueCount();
      TNT::Array2D<double> values(rows, columns);
      for (int i = 0; i < rows; i++) {
        std::vector<T> row = tbl[i][field];
        for (int j = 0; j < columns && j < (int) row.size(); j++) {
          values[i][j] = convert(row[j]);
        }
      }
      return values;
    }
  }

  //! Fills the array from an Integer field, special-pixel codes mapped.
  void Blobber::loadInteger(Table &tbl) {
    p_buf = fieldRows<int>(tbl, p_fieldName, [this](int value) { return int2ToDouble(value); });
  }

  //! Fills the array from a Double field, values copied as they are.
  void Blobber::loadDouble(Table &tbl) {
    p_buf = fieldRows<double>(tbl, p_fieldName, [](double value) { return value; });
  }

  //! The SignedWord special-pixel codes as special pixel doubles; other integers as they are.
  double Blobber::int2ToDouble(int value) const {
    switch (value) {
      case NULL2:
        return Null;
      case LOW_REPR_SAT2:
        return Lrs;
      case LOW_INSTR_SAT2:
        return Lis;
      case HIGH_INSTR_SAT2:
        return His;
      case HIGH_REPR_SAT2:
        return Hrs;
      default:
        return (double) value;
    }
  }
}
