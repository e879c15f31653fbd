/*
 * Stores delimited text as raw lines and splits a line into fields only when a header, row, column
 * or table is asked for. Blank lines and, by default, comment lines are dropped while loading, so
 * skip counts and row indexes refer to stored lines. A changed delimiter, skip, header or
 * empty-part setting therefore acts on lines already held, a changed comment setting only on later
 * loads.
 */
#include "CSVReader.h"

#include <filesystem>
#include <fstream>
#include <istream>

#include "iException.h"

namespace Orva {

  CSVReader::CSVReader()
      : m_header(false), m_skip(0), m_delimiter(','), m_keepParts(true), m_ignoreComments(true) {
  }

  CSVReader::CSVReader(std::string const &csvfile, bool header, int skip,
                       char const &delimiter, bool keepEmptyParts, bool ignoreComments)
      : m_header(header), m_skip(skip), m_delimiter(delimiter), m_keepParts(keepEmptyParts),
        m_ignoreComments(ignoreComments) {
    // Loads at once, so the comment setting must already be in place; a file that cannot be opened
    // makes construction throw.
    read(csvfile);
  }

  CSVReader::~CSVReader() {
  }

  void CSVReader::read(std::string const &csvfile) {
    // A directory opens as a stream but holds no lines: it cannot be opened as a file.
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(csvfile, ec)) in.open(csvfile.c_str());
    if (!in.is_open()) {
      throw iException::Message(iException::UserError, "Unable to open file " + csvfile,
                                "CSVReader", __LINE__);
    }
    // Cleared only after a successful open, so a failed open keeps the old lines; load itself
    // appends.
    m_lines.clear();
    load(in);
  }

  std::istream &CSVReader::load(std::istream &in) {
    int appended = 0;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty()) continue;
      // Only a # in the first position counts: " #x" is stored as data.
      if (m_ignoreComments && line[0] == '#') continue;
      m_lines.push_back(line);
      appended++;
    }
    // A device failure also ends the loop but leaves eof unset. Lines stored so far stay, and the
    // reported number counts stored lines: after two it is 3.
    if (!in.eof()) {
      throw iException::Message(iException::UserError,
                                "Error reading line " + iString(appended + 1),
                                "CSVReader", __LINE__);
    }
    return in;
  }

  CSVReader::CSVAxis CSVReader::fields(std::string const &line) const {
    Parser parser;
    parser.parse(line, m_delimiter, m_keepParts);
    return parser.result();
  }

  CSVReader::CSVAxis CSVReader::getHeader() const {
    // The header exists whenever its line does, even without data rows after it.
    if (m_header && m_skip >= 0 && m_skip < size()) return fields(m_lines[m_skip]);
    return CSVAxis();
  }

  CSVReader::CSVAxis CSVReader::getRow(int index) const {
    if (index < 0 || index >= rows()) return CSVAxis();
    return fields(m_lines[firstRowIndex() + index]);
  }

  // A row too short for the column gives an empty field, so positions match row indexes; a column
  // that no row reaches gives an empty array.
  CSVReader::CSVAxis CSVReader::getColumn(int index) const {
    if (index < 0) return CSVAxis();
    int nrows = rows();
    CSVAxis column(nrows);
    bool found = false;
    for (int r = 0; r < nrows; r++) {
      CSVAxis row = getRow(r);
      if (row.dim1() > index) {
        column[r] = row[index];
        found = true;
      }
      else {
        column[r] = iString();
      }
    }
    return found ? column : CSVAxis();
  }

  CSVReader::CSVAxis CSVReader::getColumn(std::string const &name) const {
    iString wanted = iString::Trim(" ", name);
    CSVAxis head = getHeader();
    for (int i = 0; i < head.dim1(); i++) {
      // Case is ignored and the first matching header wins.
      if (iString::Equal(wanted, iString::Trim(" ", head[i]))) return getColumn(i);
    }
    return CSVAxis();
  }

  CSVReader::CSVTable CSVReader::getTable() const {
    int nrows = rows();
    CSVTable table(nrows);
    for (int r = 0; r < nrows; r++) table[r] = getRow(r);
    return table;
  }

  int CSVReader::columns() const {
    if (rows() == 0) return 0;
    return columns(getTable());
  }

  int CSVReader::columns(CSVTable const &table) const {
    CSVColumnSummary summary = getColumnSummary(table);
    if (summary.size() == 0) return 0;
    // Keys ascend, so this is the shortest row's field count: rows of 3, 3 and 2 fields give 2.
    return summary.key(0);
  }

  bool CSVReader::isTableValid(CSVTable const &table) const {
    return getColumnSummary(table).size() < 2;
  }

  CSVReader::CSVColumnSummary CSVReader::getColumnSummary(CSVTable const &table) const {
    CSVColumnSummary summary(CSVColumnSummary::Unique);
    for (int r = 0; r < table.dim1(); r++) {
      int n = table[r].dim1();
      if (summary.exists(n)) summary.get(n)++;
      else summary.add(n, 1);
    }
    return summary;
  }

  std::istream &operator>>(std::istream &in, CSVReader &reader) {
    return reader.load(in);
  }
}
