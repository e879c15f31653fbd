#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Cube.h"
#include "History.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;
using OrvaTest::errorsOf;
using OrvaTest::expectError;

namespace {
  /**
   * A file standing for an attached cube: 256 bytes of label space, its
   * label held in memory, blobs appended at the end.
   */
  struct CubeFile {
    CubeFile() : file(dir.file("c.cub")) {
      OrvaTest::writeFile(file, std::string(256, '\0'));
      label.AddObject(PvlObject("OrvaCube"));
    }

    void store(Blob &blob) {
      std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
      stream.seekp(0, std::ios::end);
      blob.Write(label, stream);
    }

    //! The bytes that the label's object of that type and name points to, read from the file.
    std::string bytesOf(std::string const &type, std::string const &name) {
      for (int i = 0; i < label.Objects(); i++) {
        PvlObject &obj = label.Object(i);
        if (obj.Name() == type && std::string(obj["Name"][0]) == name) {
          long long start = std::stoll(std::string(obj["StartByte"][0]));
          long long bytes = std::stoll(std::string(obj["Bytes"][0]));
          return OrvaTest::readFile(file).substr(start - 1, bytes);
        }
      }
      return "<absent>";
    }

    OrvaTest::TempDir dir;
    std::string file;
    Pvl label;
  };

  PvlObject entry(std::string const &program, std::string const &run) {
    PvlObject obj(program);
    obj.AddKeyword(PvlKeyword("Run", run));
    return obj;
  }
}

TEST(History, CubeWithoutHistoryReadsAsEmpty) {
  CubeFile cube;
  History h("OrvaCube");
  EXPECT_EQ("", errorsOf([&] { h.Read(cube.file, cube.label); }));
  EXPECT_EQ("", iException::Errors());
  EXPECT_EQ(0, h.Size());
  EXPECT_EQ(0, h.ReturnHist().Objects());

  PvlObject e = entry("stretch", "1");
  h.AddEntry(e);
  cube.store(h);
  // The text of the one entry (the writer ends each object's line), with
  // nothing before it and no terminator line.
  EXPECT_EQ("Object = stretch\n  Run = 1\nEnd_Object\n", cube.bytesOf("History", "OrvaCube"));
}

TEST(History, EntryWithATextBeyondAsciiReadsBack) {
  // A program run on a file whose name is UTF-8 records it, and the entry
  // reads back as it was.
  CubeFile cube;
  History h("OrvaCube");
  PvlObject e = entry("stretch", "1");
  PvlGroup parameters("UserParameters");
  parameters.AddKeyword(PvlKeyword("FROM", "/data/caf\xc3\xa9 \xe6\x97\xa5.cub"));
  e.AddGroup(parameters);
  h.AddEntry(e);
  EXPECT_EQ("", errorsOf([&] { cube.store(h); }));

  History back("OrvaCube");
  back.Read(cube.file, cube.label);
  Pvl all = back.ReturnHist();
  ASSERT_EQ(1, all.Objects());
  EXPECT_EQ("/data/caf\xc3\xa9 \xe6\x97\xa5.cub",
            std::string(all.Object(0).FindGroup("UserParameters")["FROM"][0]));
}

TEST(History, NewEntryFollowsTheStoredOnesAfterOneNewline) {
  CubeFile cube;
  History first("OrvaCube");
  PvlObject a = entry("a", "1");
  PvlObject b = entry("b", "2");
  first.AddEntry(a);
  first.AddEntry(b);
  cube.store(first);
  std::string old = cube.bytesOf("History", "OrvaCube");

  History h("OrvaCube");
  h.Read(cube.file, cube.label);
  EXPECT_EQ(old, std::string(h.Data(), h.Size()));
  // Entries added but not yet written are not in the bytes.
  PvlObject c = entry("c", "3");
  h.AddEntry(c);
  EXPECT_EQ(2, h.ReturnHist().Objects());

  cube.store(h);
  std::string now = cube.bytesOf("History", "OrvaCube");
  EXPECT_EQ(old + "\nObject = c\n  Run = 3\nEnd_Object\n", now);

  Pvl all = h.ReturnHist();
  ASSERT_EQ(3, all.Objects());
  EXPECT_EQ("a", all.Object(0).Name());
  EXPECT_EQ("b", all.Object(1).Name());
  EXPECT_EQ("c", all.Object(2).Name());
}

TEST(History, WritingTwiceAppendsTheEntriesTwice) {
  CubeFile cube;
  History h("OrvaCube");
  PvlObject e = entry("prog", "1");
  h.AddEntry(e);
  cube.store(h);
  cube.store(h);
  std::string text = "Object = prog\n  Run = 1\nEnd_Object\n";
  EXPECT_EQ(text + "\n" + text, cube.bytesOf("History", "OrvaCube"));
  EXPECT_EQ(2, h.ReturnHist().Objects());
}

TEST(History, ReadFromAFileKeepsTheTerminator) {
  CubeFile cube;
  History stored("OrvaCube");
  PvlObject e = entry("first", "1");
  stored.AddEntry(e);
  cube.store(stored);
  // Put the label at the start of the file so that the file reads on its own.
  {
    std::ostringstream text;
    text << cube.label << "\n";
    std::fstream stream(cube.file, std::ios::in | std::ios::out | std::ios::binary);
    stream.write(text.str().data(), text.str().size());
  }

  History h("OrvaCube", cube.file);
  ASSERT_EQ(1, h.ReturnHist().Objects());
  PvlObject next = entry("second", "2");
  h.AddEntry(next);
  cube.store(h);
  std::string bytes = cube.bytesOf("History", "OrvaCube");
  EXPECT_EQ("Object = first\n  Run = 1\nEnd_Object\n\nObject = second\n  Run = 2\nEnd_Object\nEnd",
            bytes);
  EXPECT_EQ(2, h.ReturnHist().Objects());

  // A file without a history gives an empty one; a file that is not there is an error.
  OrvaTest::TempDir dir;
  std::string bare = dir.file("bare.cub");
  OrvaTest::writeFile(bare, "Object = OrvaCube\nEnd_Object\nEnd\n");
  History none("OrvaCube", bare);
  EXPECT_EQ(0, none.Size());
  EXPECT_EQ("", iException::Errors());
  expectError([&] { History missing("OrvaCube", dir.file("nothing.cub")); },
              iException::PvlError, "Invalid History label format");
}

TEST(History, EntriesAppendedAfterATerminatorLineAreRead) {
  // A history read from a file writes its entries with the terminator line
  // "End" after them; the runs that follow append theirs behind it, and
  // every one of them is read back, in run order.
  OrvaTest::TempDir dir;
  std::string file = dir.file("c.cub");
  {
    Cube cube;
    cube.setDimensions(2, 2, 1);
    cube.create(file);
    History h("OrvaCube");
    PvlObject e = entry("first", "1");
    h.AddEntry(e);
    cube.write(h);
  }
  {
    History h("OrvaCube", file);
    PvlObject e = entry("second", "2");
    h.AddEntry(e);
    Cube cube;
    cube.open(file, "rw");
    cube.write(h);
  }
  std::string stored;
  for (std::string run : {"third", "fourth"}) {
    Cube cube;
    cube.open(file, "rw");
    History h("OrvaCube");
    cube.read(h);
    if (stored.empty()) stored.assign(h.Data(), h.Size());
    PvlObject e = entry(run, run);
    h.AddEntry(e);
    cube.write(h);
  }

  Cube cube;
  cube.open(file);
  History back("OrvaCube");
  cube.read(back);
  std::string bytes(back.Data(), back.Size());
  EXPECT_EQ(stored, bytes.substr(0, stored.size()));
  EXPECT_EQ("End\nObject = third", bytes.substr(stored.size() - 3, 18));
  Pvl entries = back.ReturnHist();
  ASSERT_EQ(4, entries.Objects());
  EXPECT_EQ("first", entries.Object(0).Name());
  EXPECT_EQ("second", entries.Object(1).Name());
  EXPECT_EQ("third", entries.Object(2).Name());
  EXPECT_EQ("fourth", std::string(entries.Object(3)["Run"][0]));
  EXPECT_EQ(0, entries.Keywords());
}

TEST(History, UnreadableHistoryKeepsWhatItHeld) {
  CubeFile cube;
  History good("OrvaCube");
  PvlObject e = entry("kept", "1");
  good.AddEntry(e);
  cube.store(good);

  History h("OrvaCube");
  h.Read(cube.file, cube.label);
  std::string before(h.Data(), h.Size());

  // A label whose History points past the end of the file.
  Pvl broken;
  PvlObject obj("History");
  obj.AddKeyword(PvlKeyword("Name", "OrvaCube"));
  obj.AddKeyword(PvlKeyword("StartByte", "1"));
  obj.AddKeyword(PvlKeyword("Bytes", "2000000000"));
  broken.AddObject(obj);
  EXPECT_EQ("", errorsOf([&] { h.Read(cube.file, broken); }));
  EXPECT_EQ(before, std::string(h.Data(), h.Size()));
  EXPECT_EQ("257", std::string(h.Label()["StartByte"][0]));
  EXPECT_EQ(257, h.StartByte());
  EXPECT_EQ(1, h.ReturnHist().Objects());
}

TEST(History, EmptyHistoryGivesAnEmptyDocument) {
  History h("OrvaCube");
  Pvl doc = h.ReturnHist();
  EXPECT_EQ(0, doc.Objects());
  EXPECT_EQ(0, doc.Keywords());
  EXPECT_EQ("History", h.Type());
  EXPECT_EQ("OrvaCube", h.Name());
}

TEST(History, MalformedStoredTextIsAReaderError) {
  CubeFile cube;
  std::string text = "Object = a\n  Run = 1\n";
  {
    std::fstream stream(cube.file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(0, std::ios::end);
    stream.write(text.data(), text.size());
  }
  PvlObject obj("History");
  obj.AddKeyword(PvlKeyword("Name", "OrvaCube"));
  obj.AddKeyword(PvlKeyword("StartByte", "257"));
  obj.AddKeyword(PvlKeyword("Bytes", std::to_string(text.size())));
  cube.label.AddObject(obj);
  History h("OrvaCube");
  h.Read(cube.file, cube.label);
  EXPECT_EQ((int) text.size(), h.Size());
  EXPECT_NE("", errorsOf([&] { h.ReturnHist(); }));
}

TEST(History, RunningProgramEntryNeedsAnApplication) {
  History history("OrvaCube");
  OrvaTest::expectError([&] { history.AddEntry(); }, iException::ProgrammerError,
                        "A history entry of the running program needs an Application object");
}


TEST(History, StoredTextHoldingANulByteIsAnError) {
  // The text of a history has no zero fill: entries after a NUL byte would
  // be lost without a word, so reading them fails instead.
  CubeFile cube;
  History first("OrvaCube");
  PvlObject a = entry("a", "1");
  first.AddEntry(a);
  cube.store(first);
  std::string bytes = OrvaTest::readFile(cube.file);
  bytes[256 + 3] = '\0';
  OrvaTest::writeFile(cube.file, bytes);

  History h("OrvaCube");
  h.Read(cube.file, cube.label);
  PvlObject b = entry("b", "2");
  h.AddEntry(b);
  cube.store(h);
  History back("OrvaCube");
  back.Read(cube.file, cube.label);
  expectError([&] { back.ReturnHist(); }, iException::PvlError,
              "The text of History [OrvaCube] holds a NUL byte at byte [4]; it is damaged");
}
