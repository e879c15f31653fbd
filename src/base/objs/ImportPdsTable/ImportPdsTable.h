#ifndef ImportPdsTable_h
#define ImportPdsTable_h

#include <string>
#include <vector>

#include "iString.h"
#include "TableField.h"

namespace Orva {
  class PvlObject;
  class Table;
  class TableRecord;

  /**
   * Reads a PDS ASCII table (a label whose TABLE object describes fixed-width
   * COLUMN objects, and a text file of one row per line) and exports all or
   * some of its columns as a Table.
   *
   * Column names become field names in the library's style
   * (SPACECRAFT_CLOCK_START_COUNT gives SpacecraftClockStartCount), and a
   * column can be asked for under either form, ignoring case. The last part
   * of a column's DATA_TYPE, split at underscores, chooses the field type:
   * INTEGER an Integer field, DOUBLE, REAL or FLOAT a Double field, anything
   * else a Text field as wide as the column.
   */
  class ImportPdsTable {
    public:
      //! One column of the table, as its COLUMN object describes it.
      struct ColumnDescr {
        std::string m_name;    //!< NAME, as written in the label.
        int m_columnIndex;     //!< Position among the columns, from 0.
        std::string m_dataType;  //!< Generic type, upper case.
        int m_startByte;       //!< First byte of the field in a row, from 0.
        int m_byteCount;       //!< Width of the field in bytes.
      };

      ImportPdsTable();
      ImportPdsTable(const std::string &pdsLabFile, const std::string &pdsTableFile);
      explicit ImportPdsTable(const std::string &pdsLabFile);

      void load(const std::string &pdsLabFile, const std::string &pdsTableFile = "");

      bool hasColumn(const std::string &colName) const;
      std::string getColumnName(const int &index = 0, const bool &formatted = true) const;
      std::vector<std::string> getColumnNames(const bool &formatted = true) const;
      std::string getType(const std::string &colName) const;
      bool setType(const std::string &colName, const std::string &dataType);

      Table exportAsTable(const std::string &tableName) const;
      Table exportAsTable(const std::vector<std::string> &colNames,
                          const std::string &tableName) const;
      Table exportAsTable(const std::string &colNames, const std::string &tableName) const;

    private:
      typedef std::vector<ColumnDescr> ColumnTypes;
      typedef std::vector<iString> Columns;
      typedef std::vector<Columns> Rows;

      void init();
      void loadLabel(const std::string &pdsLabFile, std::string &pdsTableFile);
      void loadTable(const std::string &pdsTableFile);
      ColumnDescr getColumnDescription(PvlObject &colobj, int nth) const;
      std::string getGenericType(const std::string &ttype) const;
      std::string getFormattedName(const std::string &colname) const;
      ColumnDescr *findColumn(const std::string &colName);
      const ColumnDescr *findColumn(const std::string &colName) const;
      std::string getColumnValue(const std::string &tline, const ColumnDescr &cdesc) const;
      TableField makeField(const ColumnDescr &cdesc) const;
      TableRecord makeRecord(const ColumnTypes &ctypes) const;
      TableField &extract(const Columns &cols, const ColumnDescr &cdesc,
                          TableField &tfield) const;
      TableRecord &extract(const Columns &cols, const ColumnTypes &ctypes,
                           TableRecord &record) const;
      void fillTable(Table &table, const ColumnTypes &cols, TableRecord &record) const;

      int m_rowCount;         //!< ROWS: the most rows read from the table file.
      ColumnTypes m_columns;  //!< One entry per COLUMN object, in label order.
      Rows m_rows;            //!< The raw text of every column of every row read.
  };
}

#endif
