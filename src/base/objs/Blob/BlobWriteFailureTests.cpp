// Blob writes that fail for want of room (a file-size limit stands in for a
// full disk) raise their I/O error and leave what the cube held readable.

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Cube.h"
#include "History.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

using namespace Orva;

namespace {

  using OrvaTest::FileSizeLimit;

  long long sizeOf(std::string const &file) {
    struct stat info;
    return ::stat(file.c_str(), &info) == 0 ? (long long) info.st_size : -1;
  }

  PvlObject entry(std::string const &name, int padding) {
    PvlObject object(name);
    object.AddKeyword(PvlKeyword("Padding", std::string(padding, 'p')));
    return object;
  }

  TableRecord record(int id) {
    TableRecord rec;
    TableField field("Id", TableField::Integer, 1);
    field = id;
    rec += field;
    return rec;
  }

  //! A cube with a history of one entry and a table of one record.
  void makeCube(std::string const &file, bool attached) {
    Cube cube;
    cube.setDimensions(4, 4, 1);
    cube.setLabelsAttached(attached);
    cube.create(file);
    History history("OrvaCube");
    PvlObject first = entry("first", 10);
    history.AddEntry(first);
    cube.write(history);
    TableRecord rec = record(1);
    Table table("Notes", rec);
    table += rec;
    cube.write(table);
    cube.close();
  }

  //! The entries of the cube's history and the records of its table.
  std::string contents(std::string const &file) {
    Cube cube;
    cube.open(file);
    History history("OrvaCube");
    cube.read(history);
    Pvl entries = history.ReturnHist();
    std::string text;
    for (int i = 0; i < entries.Objects(); i++) text += entries.Object(i).Name() + " ";
    Table table("Notes");
    cube.read(table);
    for (int i = 0; i < table.RecordCount(); i++) text += std::to_string(int(table[i]["Id"])) + " ";
    return text;
  }
}


TEST(BlobWriteFailure, AppendingHistoryAndWritingATableWithoutRoom) {
  struct Case {
    std::string what;
    bool attached;
    std::string file;     //!< the cube's file name
    std::string limited;  //!< the file whose size sets the limit
  };
  OrvaTest::TempDir dir;
  std::vector<Case> cases = {
    {"attached", true, dir.file("a.cub"), dir.file("a.cub")},
    {"detached", false, dir.file("d.lbl"), dir.file("d.History.OrvaCube")},
  };
  for (Case const &c : cases) {
    makeCube(c.file, c.attached);
    ASSERT_EQ(contents(c.file), "first 1 ") << c.what;

    Cube cube;
    cube.open(c.file, "rw");
    History history("OrvaCube");
    cube.read(history);
    PvlObject second = entry("second", 5000);
    history.AddEntry(second);
    TableRecord rec = record(2);
    Table table("Notes");
    cube.read(table);
    for (int i = 0; i < 2000; i++) table += rec;
    {
      FileSizeLimit limit(sizeOf(c.limited));
      std::string errors = OrvaTest::errorsOf([&]() { cube.write(history); });
      EXPECT_EQ(errors.rfind("**I/O ERROR** Error writing data to History [OrvaCube]", 0), 0u)
          << c.what << ": " << errors;
      if (c.attached) {
        errors = OrvaTest::errorsOf([&]() { cube.write(table); });
        EXPECT_EQ(errors.rfind("**I/O ERROR** Error writing data to Table [Notes]", 0), 0u)
            << c.what << ": " << errors;
      }
    }
    // The label held in memory still names the old bytes; written on close.
    cube.close();
    EXPECT_EQ(contents(c.file), "first 1 ") << c.what;

    // With room again the same history object writes its old entry and the
    // new one once: the failed write left it as it was.
    Cube again;
    again.open(c.file, "rw");
    again.write(history);
    again.close();
    EXPECT_EQ(contents(c.file), "first second 1 ") << c.what;
  }
}


TEST(BlobWriteFailure, DetachedTableFileWithoutRoomKeepsTheOldFile) {
  OrvaTest::TempDir dir;
  std::string file = dir.file("d.lbl");
  makeCube(file, false);
  std::string tableFile = dir.file("d.Table.Notes");
  std::string before = OrvaTest::readFile(tableFile);

  Cube cube;
  cube.open(file, "rw");
  Table table("Notes");
  cube.read(table);
  TableRecord rec = record(2);
  for (int i = 0; i < 2000; i++) table += rec;
  {
    FileSizeLimit limit(1000);
    std::string errors = OrvaTest::errorsOf([&]() { cube.write(table); });
    EXPECT_EQ(errors.rfind("**I/O ERROR** Error writing data to Table [Notes]", 0), 0u) << errors;
  }
  cube.close();
  EXPECT_EQ(OrvaTest::readFile(tableFile), before);
  EXPECT_EQ(contents(file), "first 1 ");
  // No file of the failed write is left beside it.
  int files = 0;
  for (auto const &e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 4);  // label, pixels, history, table
}


TEST(BlobWriteFailure, BlobFileOfItsOwnWithoutRoomKeepsTheOldFile) {
  OrvaTest::TempDir dir;
  std::string file = dir.file("notes.tbl");
  TableRecord rec = record(1);
  Table small("Notes", rec);
  small += rec;
  small.Write(file);
  std::string before = OrvaTest::readFile(file);

  Table big("Notes", rec);
  for (int i = 0; i < 5000; i++) big += rec;
  {
    FileSizeLimit limit(4096);
    std::string errors = OrvaTest::errorsOf([&]() { big.Write(file); });
    EXPECT_EQ(errors.rfind("**I/O ERROR** Unable to create Table file [" + file + "]", 0), 0u)
        << errors;
  }
  EXPECT_EQ(OrvaTest::readFile(file), before);
  Table back("Notes", file);
  EXPECT_EQ(back.RecordCount(), 1);
}

TEST(BlobWriteFailure, HistoryFileOfItsOwnWrittenAgainAfterAFailureHoldsEachEntryOnce) {
  OrvaTest::TempDir dir;
  std::string file = dir.file("runs.his");
  History history("OrvaCube");
  PvlObject run = entry("run", 8000);
  history.AddEntry(run);
  {
    FileSizeLimit limit(4096);
    std::string errors = OrvaTest::errorsOf([&]() { history.Write(file); });
    EXPECT_EQ(errors.rfind("**I/O ERROR** Unable to create History file [" + file + "]", 0), 0u)
        << errors;
  }
  // The failed write left the blob as it was, so writing it again stores its
  // entry once, not the text the failed write had already added.
  history.Write(file);
  History back("OrvaCube", file);
  Pvl entries = back.ReturnHist();
  ASSERT_EQ(entries.Objects(), 1);
  EXPECT_EQ(entries.Object(0).Name(), "run");
}
