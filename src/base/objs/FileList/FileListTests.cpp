#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildWrites.h"
#include "FileList.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {

  std::vector<std::string> entriesOf(std::string const &text) {
    std::istringstream in(text);
    FileList list(in);
    return list;
  }

  //! A stream buffer that refuses every write.
  class FailingBuffer : public std::streambuf {
    protected:
      int overflow(int) override { return traits_type::eof(); }
      std::streamsize xsputn(char const *, std::streamsize) override { return 0; }
  };
}

TEST(FileList, ReadingRules) {
  struct Case {
    std::string text;
    std::vector<std::string> entries;
  };
  std::vector<Case> cases = {
    {"a.cub\nb.cub\n", {"a.cub", "b.cub"}},
    // The last line counts without its line end.
    {"a.cub\nb.cub", {"a.cub", "b.cub"}},
    {"only.cub", {"only.cub"}},
    // The first word only; a comma ends it while no quote has been seen.
    {"a.cub,b.cub\n", {"a.cub"}},
    {"x.cub   trailing words\n", {"x.cub"}},
    {"  \t lead.cub\n", {"lead.cub"}},
    {"a.cub\r\nb.cub\r\n", {"a.cub", "b.cub"}},
    // After a line with a double quote, a comma belongs to the name.
    {"\"q.cub\"\na,b.cub\n", {"q.cub", "a,b.cub"}},
    {"a,b.cub\n\"q.cub\"\nc,d.cub\n", {"a", "q.cub", "c,d.cub"}},
    // A quoted name holds blanks.
    {"\"my file.cub\"\n", {"my file.cub"}},
    {"  \"a b, c.cub\"  rest of line\n", {"a b, c.cub"}},
    {"\"unclosed name\n", {"unclosed"}},
    // Without a closing quote, the quotes at the line's ends go before the
    // leading blanks: blanks after an opening quote do not empty the entry,
    // and a quote after leading blanks stays.
    {"\"  spaced.cub\n", {"spaced.cub"}},
    {"\"q\"\n  \"a.cub\n", {"q", "\"a.cub"}},
    // Comments: "#" or "//" after leading spaces only.
    {"   # note\n// note\nx\n", {"x"}},
    {"\t# note\n", {"#"}},
    {"/a/b.cub\n", {"/a/b.cub"}},
    {"# a \"quoted\" comment\na,b\n", {"a,b"}},
    // An empty line is skipped; a line of blanks gives an empty entry.
    {"\n   \nx\n", {"", "x"}},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(c.entries, entriesOf(c.text)) << c.text;
  }
}

TEST(FileList, ReadingAppends) {
  FileList list;
  list.push_back("first");
  std::istringstream more("second\n");
  list.Read(more);
  std::istringstream nothing("# only a comment\n");
  EXPECT_NO_THROW(list.Read(nothing));
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), list);
}

TEST(FileList, EmptyStreams) {
  for (std::string text : {"", "\n\n", "# a\n// b\n"}) {
    FileList list;
    std::istringstream in(text);
    EXPECT_EQ("**USER ERROR** Input Stream Empty", OrvaTest::errorsOf([&] { list.Read(in); }))
        << text;
  }
}

TEST(FileList, ReadingAFile) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("cubes.lis"), "# cubes\none.cub\ntwo.cub");
  setenv("ORVATEST_LISTDIR", dir.path().c_str(), 1);
  FileList list("$ORVATEST_LISTDIR/cubes.lis");
  unsetenv("ORVATEST_LISTDIR");
  EXPECT_EQ((std::vector<std::string>{"one.cub", "two.cub"}), list);
}

TEST(FileList, ReadingFileErrors) {
  OrvaTest::TempDir dir;
  std::string missing = dir.file("missing.lis");
  EXPECT_EQ("**I/O ERROR** Unable to open [" + missing + "]",
            OrvaTest::errorsOf([&] { FileList list(missing); }));

  std::string empty = dir.file("empty.lis");
  OrvaTest::writeFile(empty, "\n# nothing here\n");
  EXPECT_EQ("**USER ERROR** File [" + empty + "] contains no data\n"
            "**USER ERROR** Input Stream Empty",
            OrvaTest::errorsOf([&] { FileList list(empty); }));
}

TEST(FileList, WritingAndReadingBack) {
  OrvaTest::TempDir dir;
  std::string name = dir.file("out.lis");
  OrvaTest::writeFile(name, "old contents that are longer than the new ones\n");

  FileList list;
  list.push_back("a.cub");
  list.push_back("/b/c.cub");
  list.Write(name);
  EXPECT_EQ("a.cub\n/b/c.cub\n", OrvaTest::readFile(name));
  EXPECT_EQ(list, FileList(name));

  std::ostringstream out;
  list.Write(out);
  EXPECT_EQ("a.cub\n/b/c.cub\n", out.str());
}

TEST(FileList, NamesThatNeedQuotesAreWrittenQuoted) {
  struct Case {
    std::vector<std::string> entries;
    std::string text;  // as written
  };
  std::vector<Case> cases = {
    {{"a.cub", "My Cubes/b.lbl"}, "a.cub\n\"My Cubes/b.lbl\"\n"},
    {{"My Cubes/b.lbl", "c.cub"}, "\"My Cubes/b.lbl\"\nc.cub\n"},
    {{"tab\there.cub", "a,b.cub", " lead.cub"},
     "\"tab\there.cub\"\n\"a,b.cub\"\n\" lead.cub\"\n"},
    // What a bare line would not give: an empty name, a comment.
    {{"", "#1.cub", "//x.cub", "c.cub"}, "\"\"\n\"#1.cub\"\n\"//x.cub\"\nc.cub\n"},
    // A quote inside a name that needs no quotes stays bare.
    {{"it\"s.cub"}, "it\"s.cub\n"},
    {{"caf\xc3\xa9.cub"}, "caf\xc3\xa9.cub\n"},
  };
  OrvaTest::TempDir dir;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.text);
    FileList list;
    list.insert(list.end(), c.entries.begin(), c.entries.end());
    std::ostringstream out;
    list.Write(out);
    EXPECT_EQ(c.text, out.str());
    EXPECT_EQ(c.entries, entriesOf(out.str()));

    std::string name = dir.file("list.lis");
    list.Write(name);
    EXPECT_EQ(c.text, OrvaTest::readFile(name));
    EXPECT_EQ(list, FileList(name));
  }
}

TEST(FileList, NamesNoLineReadsBackAsAreRefused) {
  OrvaTest::TempDir dir;
  std::string name = dir.file("list.lis");
  for (std::string const &entry : {std::string("two\nlines.cub"), std::string("\"q.cub"),
                                   std::string("q.cub\""), std::string("my \"q\".cub")}) {
    SCOPED_TRACE(entry);
    OrvaTest::writeFile(name, "kept\n");
    FileList list;
    list.push_back("a.cub");
    list.push_back(entry);
    EXPECT_EQ("**USER ERROR** Unable to write the name [" + entry + "] to a list: no line of "
              "a list reads back as it", OrvaTest::errorsOf([&] { list.Write(name); }));
    EXPECT_EQ("kept\n", OrvaTest::readFile(name));
    std::ostringstream out;
    EXPECT_FALSE(OrvaTest::errorsOf([&] { list.Write(out); }).empty());
    EXPECT_EQ("", out.str());
  }
}

TEST(FileList, AWriteStoppedMidwayLeavesTheOldListOrTheNew) {
  // Killed at each write in turn (a crash, a power loss): the file reads
  // back as the old list or the new one, never as a list cut short.
  OrvaTest::TempDir dir;
  std::string name = dir.file("out.lis");
  std::string const old = "old.cub\n";
  FileList list;
  std::string fresh;
  for (int i = 0; i < 3000; i++) {
    list.push_back("/data/cube" + std::to_string(i) + ".cub");
    fresh += list.back() + "\n";
  }
  OrvaTest::everyKilledWrite(
      [&] { OrvaTest::writeFile(name, old); },
      [&] { list.Write(name); },
      [&](int n) {
        std::string now = OrvaTest::readFile(name);
        if (n == 0) EXPECT_EQ(now, fresh);
        else EXPECT_TRUE(now == old || now == fresh) << now.size() << " bytes";
      });
}

TEST(FileList, WritingErrors) {
  FileList list;
  list.push_back("a.cub");

  OrvaTest::TempDir dir;
  std::string nodir = dir.file("nodir/out.lis");
  EXPECT_EQ("**I/O ERROR** Unable to open [" + nodir + "]",
            OrvaTest::errorsOf([&] { list.Write(nodir); }));

  // A device that accepts the open but no data.
  std::string full = OrvaTest::errorsOf([&] { list.Write("/dev/full"); });
  EXPECT_EQ(0u, full.find("**I/O ERROR** Unable to write [/dev/full]")) << full;

  FailingBuffer buffer;
  std::ostream failing(&buffer);
  EXPECT_EQ("**I/O ERROR** Unable to write the list to its output stream",
            OrvaTest::errorsOf([&] { list.Write(failing); }));
}
