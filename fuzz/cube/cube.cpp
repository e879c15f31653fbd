// Cube files, attached and detached. An input that begins with "DTCH" is a
// detached cube: the label text, then after the mark "@@RAW@@" the pixel file
// "d.raw", then after the mark "@@TABLE@@" the table file "d.Table.Notes"; any
// other input is an attached cube. The cube is opened and its lines, a brick,
// its tables, its history and its original label are read; then it is opened
// for writing, given a history entry and closed, which rewrites its label.
// Whatever that write does, the cube must open again, and a history that could
// be read before must read with the new entry last when the write worked.

#include <algorithm>
#include <cstring>
#include <string>

#include "Brick.h"
#include "Cube.h"
#include "FuzzSupport.h"
#include "History.h"
#include "LineManager.h"
#include "OriginalLabel.h"
#include "Pvl.h"
#include "Table.h"

using namespace Orva;

namespace {
  const char *const kRawMark = "@@RAW@@";
  const char *const kTableMark = "@@TABLE@@";

  void readEverything(Cube &cube) {
    try {
      long long lines = (long long) cube.getLineCount() * cube.getBandCount();
      LineManager line(cube);
      long long count = 0;
      for (line.begin(); !line.end() && count < std::min(lines, 256LL); line.next(), count++) {
        cube.read(line);
      }
      Brick brick(cube, 3, 3, 1);
      brick.SetBasePosition(1, 1, 1);
      cube.read(brick);
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }

    Pvl label = *cube.getLabel();
    for (int i = 0; i < label.Objects(); i++) {
      PvlObject &object = label.Object(i);
      if (!object.IsNamed("Table") || !object.HasKeyword("Name")) continue;
      try {
        Table table(object["Name"][0]);
        cube.read(table);
        for (int r = 0; r < std::min(table.RecordCount(), 64); r++) (void) table[r];
      }
      catch (iException &) {
        OrvaFuzz::forget();
      }
    }
    try {
      History history("OrvaCube");
      cube.read(history);
      (void) history.ReturnHist();
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
    try {
      OriginalLabel original;
      cube.read(original);
      (void) original.ReturnLabels();
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
  }

  bool opens(std::string const &file, Cube &cube) {
    try {
      cube.open(file, "r");
      return true;
    }
    catch (iException &) {
      OrvaFuzz::forget();
      return false;
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::string dir = OrvaFuzz::scratch();
  OrvaFuzz::removeTree(dir + "/cube");
  dir += "/cube";
  std::string command = "mkdir -p '" + dir + "'";
  if (std::system(command.c_str()) != 0) return 0;

  std::string input(reinterpret_cast<char const *>(data), size);
  std::string file;
  if (input.compare(0, 4, "DTCH") == 0) {
    std::string rest = input.substr(4);
    size_t raw = rest.find(kRawMark);
    size_t table = rest.find(kTableMark, raw == std::string::npos ? 0 : raw);
    std::string labelText = rest.substr(0, std::min(raw, table));
    std::string pixels, notes;
    if (raw != std::string::npos) {
      size_t from = raw + std::strlen(kRawMark);
      pixels = rest.substr(from, table == std::string::npos ? std::string::npos : table - from);
    }
    if (table != std::string::npos) notes = rest.substr(table + std::strlen(kTableMark));
    file = dir + "/d.lbl";
    OrvaFuzz::writeBytes(file, (uint8_t const *) labelText.data(), labelText.size());
    OrvaFuzz::writeBytes(dir + "/d.raw", (uint8_t const *) pixels.data(), pixels.size());
    OrvaFuzz::writeBytes(dir + "/d.Table.Notes", (uint8_t const *) notes.data(), notes.size());
  }
  else {
    file = dir + "/x.cub";
    OrvaFuzz::writeBytes(file, data, size);
  }

  {
    Cube cube;
    if (!opens(file, cube)) return 0;
    readEverything(cube);
  }

  bool written = false;
  bool historyRead = false;
  try {
    Cube cube;
    cube.open(file, "rw");
    History history("OrvaCube");
    cube.read(history);
    try {
      (void) history.ReturnHist();
      historyRead = true;
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
    PvlObject entry("fuzzentry");
    entry.AddKeyword(PvlKeyword("Run", "1"));
    history.AddEntry(entry);
    cube.write(history);
    cube.close();
    written = true;
  }
  catch (iException &) {
    OrvaFuzz::forget();
  }

  Cube again;
  FUZZ_CHECK(opens(file, again), "the cube no longer opens after it was written");
  // A history that read before it was added to reads after, with the new entry last.
  if (written && historyRead) {
    History history("OrvaCube");
    again.read(history);
    Pvl entries;
    try {
      entries = history.ReturnHist();
    }
    catch (iException &) {
      FUZZ_CHECK(false, "the history written does not read back");
    }
    FUZZ_CHECK(entries.Objects() > 0 && entries.Object(entries.Objects() - 1).IsNamed("fuzzentry"),
               "the history entry written is not the last one read back");
  }
  readEverything(again);
  return 0;
}
