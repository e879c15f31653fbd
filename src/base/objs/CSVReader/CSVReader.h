#ifndef CSVReader_h
#define CSVReader_h

#include <iosfwd>
#include <string>
#include <vector>

#include <tnt/tnt_array1d.h>

#include "CollectorMap.h"
#include "iString.h"

namespace Orva {

  /**
   * Splits one line of delimited text into fields. Fields are plain pieces
   * between delimiters: there is no quoting or escaping.
   */
  template <typename TokenType>
  class CSVParser {
    public:
      typedef TNT::Array1D<TokenType> TokenList;

      CSVParser() {}
      virtual ~CSVParser() {}

      /**
       * Splits a line at every delimiter. With keepEmptyParts every piece is a
       * field, empty ones included (also before a leading or after a trailing
       * delimiter, so a row keeps its columns); without it empty pieces are
       * dropped. An empty line has no fields.
       */
      int parse(std::string const &line, char const &delimiter = ',', bool keepEmptyParts = true) {
        std::vector<std::string> parts;
        if (!line.empty()) {
          std::string::size_type start = 0;
          while (true) {
            std::string::size_type end = line.find(delimiter, start);
            std::string piece = line.substr(start, end == std::string::npos ? std::string::npos
                                                                             : end - start);
            if (keepEmptyParts || !piece.empty()) parts.push_back(piece);
            if (end == std::string::npos) break;
            start = end + 1;
          }
        }
        TokenList fields((int) parts.size());
        for (int i = 0; i < (int) parts.size(); i++) fields[i] = TokenType(parts[i]);
        m_elements = fields;
        return (int) parts.size();
      }

      TokenList result() const { return m_elements; }

    private:
      TokenList m_elements;
  };

  /**
   * A delimited text table (comma-separated by default) held in memory as lines,
   * handed out as a header, rows, columns or the whole table of iString fields.
   */
  class CSVReader {
    public:
      typedef CSVParser<iString> Parser;
      typedef Parser::TokenList CSVAxis;
      typedef TNT::Array1D<CSVAxis> CSVTable;
      typedef CollectorMap<int, int, SimpleCompare, NoopRemoval, DefaultCopy> CSVColumnSummary;

      CSVReader();
      CSVReader(std::string const &csvfile, bool header = false, int skip = 0,
                char const &delimiter = ',', bool keepEmptyParts = true,
                bool ignoreComments = true);
      virtual ~CSVReader();

      int size() const { return (int) m_lines.size(); }
      int rows() const {
        int n = size() - firstRowIndex();
        return n < 0 ? 0 : n;
      }

      void setSkip(int skip) { m_skip = skip; }
      int getSkip() const { return m_skip; }
      void setHeader(bool header) { m_header = header; }
      bool haveHeader() const { return m_header; }
      void setDelimiter(char delimiter) { m_delimiter = delimiter; }
      char getDelimiter() const { return m_delimiter; }
      void setKeepEmptyParts(bool keep) { m_keepParts = keep; }
      bool keepEmptyParts() const { return m_keepParts; }
      void setComment(bool ignore) { m_ignoreComments = ignore; }

      void read(std::string const &csvfile);
      std::istream &load(std::istream &in);

      CSVAxis getHeader() const;
      CSVAxis getRow(int index) const;
      CSVAxis getColumn(int index) const;
      CSVAxis getColumn(std::string const &name) const;
      CSVTable getTable() const;

      int columns() const;
      int columns(CSVTable const &table) const;
      bool isTableValid(CSVTable const &table) const;
      CSVColumnSummary getColumnSummary(CSVTable const &table) const;

    private:
      int firstRowIndex() const { return m_skip + (m_header ? 1 : 0); }
      CSVAxis fields(std::string const &line) const;

      bool m_header;
      int m_skip;
      char m_delimiter;
      bool m_keepParts;
      std::vector<std::string> m_lines;
      bool m_ignoreComments;
  };

  std::istream &operator>>(std::istream &in, CSVReader &reader);
}

#endif
