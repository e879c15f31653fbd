#include "ImportPdsTable.h"

#include <iostream>

#include "Filename.h"
#include "iException.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Table.h"
#include "TableRecord.h"
#include "TextFile.h"

using std::string;

namespace Orva {

  namespace {
    //! The characters trimmed from a field's text.
    const char *const Blanks = " \t\r\n";
  }


  //! An empty table.
  ImportPdsTable::ImportPdsTable() {
    init();
  }


  ImportPdsTable::ImportPdsTable(const std::string &pdsLabFile,
                                 const std::string &pdsTableFile) {
    load(pdsLabFile, pdsTableFile);
  }


  //! Reads the label and the table file it names.
  ImportPdsTable::ImportPdsTable(const std::string &pdsLabFile) {
    load(pdsLabFile, "");
  }


  /**
   * Replaces everything by the table of the label; an empty table file name
   * takes the one the label names.
   */
  void ImportPdsTable::load(const std::string &pdsLabFile, const std::string &pdsTableFile) {
    init();
    string tableFile;
    loadLabel(pdsLabFile, tableFile);
    if (!pdsTableFile.empty()) tableFile = pdsTableFile;
    loadTable(tableFile);
  }


  bool ImportPdsTable::hasColumn(const std::string &colName) const {
    return findColumn(colName) != nullptr;
  }


  //! The name of column index (from 0), as in the label or formatted.
  std::string ImportPdsTable::getColumnName(const int &index, const bool &formatted) const {
    if (index < 0 || index >= (int) m_columns.size()) {
      throw iException::Message(iException::ProgrammerError,
          "Requested column index (" + iString(index) + "exceeds numnber of columns (" +
          iString((int) m_columns.size()) + ")", "ImportPdsTable", __LINE__);
    }
    const string &name = m_columns[index].m_name;
    return formatted ? getFormattedName(name) : name;
  }


  std::vector<std::string> ImportPdsTable::getColumnNames(const bool &formatted) const {
    std::vector<string> names;
    for (const ColumnDescr &col : m_columns) {
      names.push_back(formatted ? getFormattedName(col.m_name) : col.m_name);
    }
    return names;
  }


  //! The column's generic type, empty when the table has no such column.
  std::string ImportPdsTable::getType(const std::string &colName) const {
    const ColumnDescr *col = findColumn(colName);
    return col ? col->m_dataType : string();
  }


  /**
   * Gives the column the type text, upper-cased and taken as it is; returns
   * whether the column exists.
   */
  bool ImportPdsTable::setType(const std::string &colName, const std::string &dataType) {
    ColumnDescr *col = findColumn(colName);
    if (col) col->m_dataType = iString::UpCase(dataType);
    return col != nullptr;
  }


  //! All columns, all rows.
  Table ImportPdsTable::exportAsTable(const std::string &tableName) const {
    TableRecord record = makeRecord(m_columns);
    Table table(tableName, record);
    fillTable(table, m_columns, record);
    return table;
  }


  //! The named columns, in the given order.
  Table ImportPdsTable::exportAsTable(const std::vector<std::string> &colNames,
                                      const std::string &tableName) const {
    ColumnTypes columns;
    for (const string &name : colNames) {
      const ColumnDescr *col = findColumn(name);
      if (!col) {
        throw iException::Message(iException::ProgrammerError,
            "Requested column name (" + name + ") does not exist in table",
            "ImportPdsTable", __LINE__);
      }
      columns.push_back(*col);
    }
    TableRecord record = makeRecord(columns);
    Table table(tableName, record);
    fillTable(table, columns, record);
    return table;
  }


  //! The named columns, separated by commas; parts are neither trimmed nor skipped.
  Table ImportPdsTable::exportAsTable(const std::string &colNames,
                                      const std::string &tableName) const {
    std::vector<string> names;
    iString::Split(',', colNames, names, true);
    return exportAsTable(names, tableName);
  }


  void ImportPdsTable::init() {
    m_rowCount = 0;
    m_columns.clear();
    m_rows.clear();
  }


  //! Reads the columns of the label and the table file name it gives.
  void ImportPdsTable::loadLabel(const std::string &pdsLabFile, std::string &pdsTableFile) {
    Pvl label(pdsLabFile);
    if (!label.HasObject("TABLE")) {
      throw iException::Message(iException::UserError,
          "File " + pdsLabFile +
          " does not have the required TABLE object, probably not a valid PDS table label!",
          "ImportPdsTable", __LINE__);
    }

    string dir = Filename(pdsLabFile).Path();
    pdsTableFile = dir + "/" + (string) label.FindKeyword("^TABLE")[0];

    PvlObject &tabObj = label.FindObject("TABLE");
    m_rowCount = iString::ToInteger(tabObj.FindKeyword("ROWS")[0]);
    int expected = iString::ToInteger(tabObj.FindKeyword("COLUMNS")[0]);

    m_columns.clear();
    for (int i = 0; i < tabObj.Objects(); i++) {
      PvlObject &obj = tabObj.Object(i);
      if (obj.IsNamed("COLUMN")) {
        m_columns.push_back(getColumnDescription(obj, (int) m_columns.size()));
      }
    }

    if (expected != (int) m_columns.size()) {
      std::cout << "Number of columns in the COLUMNS label keyword (" << expected
                << ") does not match number of COLUMN objects found (" << m_columns.size()
                << ")" << std::endl;
    }
  }


  //! Reads at most ROWS lines of the table file, one row per line.
  void ImportPdsTable::loadTable(const std::string &pdsTableFile) {
    string tableFile = pdsTableFile;
    Filename file(tableFile);
    if (!file.Exists()) {
      tableFile = Filename(file.Path() + "/" + iString::DownCase(file.Name())).Expanded();
    }

    TextFile text(tableFile);
    m_rows.clear();
    string line;
    while ((int) m_rows.size() < m_rowCount && text.GetLine(line, false)) {
      Columns row;
      for (const ColumnDescr &col : m_columns) row.push_back(getColumnValue(line, col));
      m_rows.push_back(row);
    }
  }


  //! The description of a COLUMN object, the nth column of the table.
  ImportPdsTable::ColumnDescr ImportPdsTable::getColumnDescription(PvlObject &colobj,
                                                                   int nth) const {
    ColumnDescr cd;
    cd.m_name = (string) colobj.FindKeyword("NAME")[0];
    cd.m_columnIndex = nth;
    cd.m_dataType = getGenericType(colobj.FindKeyword("DATA_TYPE")[0]);
    int startByte = iString::ToInteger(colobj.FindKeyword("START_BYTE")[0]);
    cd.m_byteCount = iString::ToInteger(colobj.FindKeyword("BYTES")[0]);
    // Fields are cut from each row line: a start before the line or an empty
    // width describes no field.
    if (startByte < 1 || cd.m_byteCount < 1) {
      throw iException::Message(iException::UserError,
          "Column [" + cd.m_name + "] has START_BYTE [" + iString(startByte) + "] and BYTES [" +
          iString(cd.m_byteCount) + "]; both must be at least 1", "ImportPdsTable", __LINE__);
    }
    cd.m_startByte = startByte - 1;
    return cd;
  }


  //! The last part of a DATA_TYPE split at underscores, upper-cased; "" when none.
  std::string ImportPdsTable::getGenericType(const std::string &ttype) const {
    std::vector<string> parts;
    iString::Split('_', ttype, parts, true);
    if (parts.empty()) return string();
    return iString::UpCase(parts.back());
  }


  //! A column name in the library's field-name style.
  std::string ImportPdsTable::getFormattedName(const std::string &colname) const {
    iString name = iString::ConvertWhiteSpace(colname);
    string stripped;
    for (char c : (string) name) {
      if (c != '(' && c != ',' && c != ')') stripped += c;
    }
    stripped = iString::Compress(stripped, false);

    string formatted;
    bool raise = true;
    for (size_t i = 0; i < stripped.size(); i++) {
      char c = stripped[i];
      if (i == 0 || raise) {
        formatted += (char) toupper((unsigned char) c);
        raise = false;
      }
      else if (c == ' ' || c == '_') {
        raise = true;
      }
      else {
        formatted += (char) tolower((unsigned char) c);
      }
    }
    return formatted;
  }


  //! The first column whose formatted name equals the formatted request.
  ImportPdsTable::ColumnDescr *ImportPdsTable::findColumn(const std::string &colName) {
    const ImportPdsTable *self = this;
    return const_cast<ColumnDescr *>(self->findColumn(colName));
  }


  const ImportPdsTable::ColumnDescr *ImportPdsTable::findColumn(
      const std::string &colName) const {
    string wanted = getFormattedName(colName);
    for (const ColumnDescr &col : m_columns) {
      if (iString::Equal(getFormattedName(col.m_name), wanted)) return &col;
    }
    return nullptr;
  }


  //! The column's bytes of a row line; fewer, or none, when the line ends first.
  std::string ImportPdsTable::getColumnValue(const std::string &tline,
                                             const ColumnDescr &cdesc) const {
    if ((size_t) cdesc.m_startByte >= tline.size()) return string();
    return tline.substr(cdesc.m_startByte, cdesc.m_byteCount);
  }


  //! The field of a column: named by its formatted name, typed by its generic type.
  TableField ImportPdsTable::makeField(const ColumnDescr &cdesc) const {
    string name = getFormattedName(cdesc.m_name);
    const string &type = cdesc.m_dataType;
    if (type == "INTEGER") return TableField(name, TableField::Integer);
    if (type == "DOUBLE" || type == "REAL" || type == "FLOAT") {
      return TableField(name, TableField::Double);
    }
    return TableField(name, TableField::Text, cdesc.m_byteCount);
  }


  TableRecord ImportPdsTable::makeRecord(const ColumnTypes &ctypes) const {
    TableRecord record;
    for (const ColumnDescr &col : ctypes) {
      TableField field = makeField(col);
      record += field;
    }
    return record;
  }


  //! Sets a field from the row's text of the column.
  TableField &ImportPdsTable::extract(const Columns &cols, const ColumnDescr &cdesc,
                                      TableField &tfield) const {
    string text = iString::Trim(Blanks, cols[cdesc.m_columnIndex]);
    try {
      switch (tfield.GetType()) {
        case TableField::Integer:
          tfield = iString::ToInteger(text);
          break;
        case TableField::Double:
          tfield = iString::ToDouble(text);
          break;
        default:
          tfield = text + string(tfield.ValueCount(), ' ');
          break;
      }
    }
    catch (iException &) {
      throw iException::Message(iException::ProgrammerError,
          "Conversion failure of column " + cdesc.m_name, "ImportPdsTable", __LINE__);
    }
    return tfield;
  }


  TableRecord &ImportPdsTable::extract(const Columns &cols, const ColumnTypes &ctypes,
                                       TableRecord &record) const {
    for (size_t i = 0; i < ctypes.size(); i++) extract(cols, ctypes[i], record[(int) i]);
    return record;
  }


  //! Appends one record per row read.
  void ImportPdsTable::fillTable(Table &table, const ColumnTypes &cols,
                                 TableRecord &record) const {
    for (size_t row = 0; row < m_rows.size(); row++) {
      try {
        extract(m_rows[row], cols, record);
      }
      catch (iException &) {
        throw iException::Message(iException::ProgrammerError,
            "Failed to convert data in row " + iString((int) row), "ImportPdsTable", __LINE__);
      }
      table += record;
    }
  }
}
