// PDS ASCII tables: the input is the label text "t.lbl", then after the mark
// "@@TABLE@@" the table text "T.TAB". The table is read with the table file
// given, and again through the label's own pointer when that names a file of
// the same directory. Its columns are asked for under both forms of their
// names and exported; an exported table is written into a cube and must read
// back with the same records.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Cube.h"
#include "FuzzSupport.h"
#include "ImportPdsTable.h"
#include "Pvl.h"
#include "Table.h"
#include "TableRecord.h"

using namespace Orva;

namespace {
  const char *const kTableMark = "@@TABLE@@";

  std::vector<char> packed(Table &table, int record) {
    std::vector<char> bytes(table.RecordSize());
    table[record].Pack(bytes.data());
    return bytes;
  }

  //! Writes the table into a one-pixel cube and checks that it reads back the same.
  void roundTrip(Table &table, std::string const &dir) {
    std::string file = dir + "/t.cub";
    try {
      Cube cube;
      cube.setDimensions(1, 1, 1);
      cube.create(file);
      cube.write(table);
      cube.close();
    }
    catch (iException &) {
      OrvaFuzz::forget();
      return;
    }
    Table back("Imported");
    try {
      Cube cube;
      cube.open(file, "r");
      cube.read(back);
    }
    catch (iException &) {
      std::fprintf(stderr, "%s\n", iException::Errors().c_str());
      FUZZ_CHECK(false, "a table written into a cube does not read back");
    }
    FUZZ_CHECK(back.RecordCount() == table.RecordCount(), "the table reads back with other records");
    FUZZ_CHECK(back.RecordSize() == table.RecordSize(), "the table reads back with other fields");
    for (int r = 0; r < table.RecordCount(); r++) {
      FUZZ_CHECK(packed(back, r) == packed(table, r), "a record reads back with other values");
    }
  }

  void exercise(ImportPdsTable &import, std::string const &dir, bool writeBack) {
    std::vector<std::string> names = import.getColumnNames();
    std::vector<std::string> raw = import.getColumnNames(false);
    FUZZ_CHECK(names.size() == raw.size(), "the two forms of the column names differ in number");
    for (size_t i = 0; i < names.size() && i < 16; i++) {
      FUZZ_CHECK(import.hasColumn(names[i]), "a formatted column name is not found");
      FUZZ_CHECK(import.hasColumn(raw[i]), "a column name of the label is not found");
      (void) import.getType(raw[i]);
    }
    try {
      Table table = import.exportAsTable("Imported");
      FUZZ_CHECK(table.FieldCount() == (int) names.size(), "the table exported lacks columns");
      if (writeBack) roundTrip(table, dir);
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
    if (names.empty()) return;
    try {
      // The last column, then the first, by their names in the label.
      std::string some = raw.back() + "," + raw.front();
      Table table = import.exportAsTable(some, "Imported");
      (void) table.RecordCount();
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
    try {
      // Every column read as text, then as a number.
      for (char const *type : {"CHARACTER", "DOUBLE", "INTEGER"}) {
        import.setType(names.front(), type);
        Table table = import.exportAsTable(std::vector<std::string>{names.front()}, "Imported");
        (void) table.RecordCount();
      }
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::string dir = OrvaFuzz::scratch() + "/pdstable";
  OrvaFuzz::removeTree(dir);
  std::string command = "mkdir -p '" + dir + "'";
  if (std::system(command.c_str()) != 0) return 0;

  std::string input(reinterpret_cast<char const *>(data), size);
  size_t mark = input.find(kTableMark);
  std::string label = input.substr(0, mark);
  std::string text = mark == std::string::npos ? std::string()
                                               : input.substr(mark + std::strlen(kTableMark));
  std::string labelFile = dir + "/t.lbl";
  std::string tableFile = dir + "/T.TAB";
  OrvaFuzz::writeBytes(labelFile, (uint8_t const *) label.data(), label.size());
  OrvaFuzz::writeBytes(tableFile, (uint8_t const *) text.data(), text.size());

  try {
    ImportPdsTable import(labelFile, tableFile);
    exercise(import, dir, true);
  }
  catch (iException &) {
    OrvaFuzz::forget();
  }

  // The label's own pointer, when it names a file beside the label.
  std::string pointer;
  try {
    Pvl pvl(labelFile);
    pointer = (std::string) pvl.FindKeyword("^TABLE")[0];
  }
  catch (iException &) {
    OrvaFuzz::forget();
    return 0;
  }
  if (pointer.empty() || pointer.find('/') != std::string::npos || pointer.find("..") == 0) {
    return 0;
  }
  try {
    ImportPdsTable import(labelFile);
    exercise(import, dir, false);
  }
  catch (iException &) {
    OrvaFuzz::forget();
  }
  return 0;
}
