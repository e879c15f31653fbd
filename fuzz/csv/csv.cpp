// CSV text: the first byte chooses the reading options, the rest is the file.

#include <sstream>
#include <string>

#include "CSVReader.h"
#include "FuzzSupport.h"

using namespace Orva;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  // Without this return, data[0] would be read from an empty input and size - 1 would wrap around.
  if (size < 1) return 0;
  uint8_t options = data[0];
  std::string text(reinterpret_cast<char const *>(data + 1), size - 1);
  static const char delimiters[] = {',', ' ', '\t', ';'};
  try {
    CSVReader reader;
    // Bits 0 to 2 are switches, bits 3 and 4 index the delimiter, bits 5 and 6 give a skip of 0 to
    // 3, and bit 7 has no effect. Byte 0x2D sets header and comment, picks the space and skips 1.
    reader.setHeader(options & 1);
    reader.setKeepEmptyParts(options & 2);
    reader.setComment(options & 4);
    reader.setDelimiter(delimiters[(options >> 3) & 3]);
    reader.setSkip((options >> 5) & 3);
    std::istringstream in(text);
    reader.load(in);
    CSVReader::CSVTable table = reader.getTable();
    (void) reader.isTableValid(table);
    (void) reader.getColumnSummary(table);
    int columns = reader.columns();
    if (reader.haveHeader()) {
      CSVReader::CSVAxis header = reader.getHeader();
      // The header can have no elements, so its length is tested before header[0] names a column
      // to look up.
      if (header.dim1() > 0) (void) reader.getColumn(std::string(header[0]));
    }
    // At most eight columns, and below eight rows, are fetched, which bounds the work on a large
    // table.
    for (int c = 0; c < columns && c < 8; c++) (void) reader.getColumn(c);
    for (int r = 0; r < reader.rows() && r < 8; r++) (void) reader.getRow(r);
  }
  catch (iException &) {
    OrvaFuzz::forget();
  }
  return 0;
}
