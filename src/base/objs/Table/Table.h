#ifndef Table_h
#define Table_h

#include <fstream>
#include <iosfwd>
#include <string>
#include <vector>

#include "Blob.h"
#include "TableRecord.h"

namespace Orva {
  class Pvl;

  /**
   * A blob of type "Table": a named table of fixed-size binary records.
   *
   * Its columns are the fields of a TableRecord; its label object lists them
   * as "Field" groups after Name, StartByte, Bytes, Records and ByteOrder;
   * its data holds the packed records back to back. Records stay packed in
   * memory, one buffer per record, in the host's (little-endian) byte order;
   * a table stored in the other order ("Msb") is swapped as it is read.
   */
  class Table : public Blob {
    public:
      //! The cube axis the records go with.
      enum Association {
        None = 0,
        Samples = 1,
        Lines = 2,
        Bands = 3
      };

      Table(std::string const &tableName);
      Table(std::string const &tableName, TableRecord &rec);
      Table(std::string const &tableName, std::string const &file);
      Table(std::string const &tableName, std::string const &file, Pvl const &fileHeader);
      Table(Table const &other);
      Table &operator=(Table const &other);
      ~Table();

      TableRecord &operator[](int index);
      void operator+=(TableRecord &rec);
      void Update(TableRecord const &rec, int index);
      void Delete(int index);
      void Clear();

      //! The number of records held.
      int RecordCount() const { return (int) p_recbufs.size(); }
      //! The number of columns.
      int FieldCount() const { return p_record.FieldCount(); }
      //! The bytes of one packed record.
      int RecordSize() const { return p_record.RecordSize(); }

      //! Sets the cube axis the records go with.
      void AssociateWith(Association assoc) { p_assoc = assoc; }
      //! The cube axis the records go with.
      Association GetAssociation() const { return p_assoc; }

    public:
      void ReadInit();
      void ReadData(std::istream &stream);
      void WriteInit();
      void WriteData(std::fstream &stream);

    private:
      void checkIndex(int index) const;
      void checkRecord(TableRecord const &rec) const;
      void freeRecords();
      void copyRecords(Table const &other);

      TableRecord p_record;           //!< Column layout and working record.
      std::vector<char *> p_recbufs;  //!< The packed records, owned.
      int p_records;                  //!< Records value of the label, while reading.
      Association p_assoc;            //!< The cube axis of the records.
      bool p_swap;                    //!< The records being read are byte-swapped.
  };
}

#endif
