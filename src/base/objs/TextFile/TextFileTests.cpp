/*
 * Checks TextFile against real files in a temporary folder: modes and errors, reading and comment
 * skipping, writing, counting, and the replacement done under "overwrite". Most tests prepare a
 * file with writeFile(), act through a TextFile, and compare the lines read or the bytes left on
 * disk. Inner scopes matter, because the destructor closes the file and so decides when its
 * contents can be compared. Errors are compared as whole message texts through errorsOf(), so a
 * change of wording in TextFile.cpp shows up here.
 */
#include <fcntl.h>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "ChildWrites.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "TextFile.h"

using namespace Orva;

namespace {

  //! All lines of an open file, each with the result GetLine gave for it.
  std::vector<std::string> readAll(TextFile &file, bool skipComments) {
    std::vector<std::string> out;
    std::string line;
    while (file.GetLine(line, skipComments)) out.push_back(line);
    // GetLine() gives false for a final line without its line end but leaves the text in line. The
    // prefix keeps that case apart from a line that was returned with true.
    if (!line.empty()) out.push_back("<last>" + line);
    return out;
  }

  // The text is 61 bytes long: nine lines of 6 bytes and "line10" with 7, line ends included.
  std::string tenLines() {
    std::string text;
    for (int i = 1; i <= 10; i++) text += "line" + std::to_string(i) + "\n";
    return text;
  }

  // GoogleTest builds a new fixture object for each test, so each one has its own m_dir and file
  // names can be reused between tests.
  class TextFileTest : public ::testing::Test {
    protected:
      OrvaTest::TempDir m_dir;
      std::string file(std::string const &name) const { return m_dir.file(name); }
  };
}

// Mode words are matched without regard to case, hence "Output" and "APPEND" beside the lower-case
// forms. Each file is closed by the end of its block before its bytes are read.
TEST_F(TextFileTest, OpenModes) {
  std::string existing = file("existing.txt");

  // input: reads from the start.
  OrvaTest::writeFile(existing, "a\nb\n");
  {
    TextFile in(existing, "input");
    std::string line;
    EXPECT_TRUE(in.GetLine(line));
    EXPECT_EQ("a", line);
  }

  // overwrite: empties an existing file.
  {
    TextFile out(existing, "overwrite");
    out.PutLine("new");
  }
  EXPECT_EQ("new\n", OrvaTest::readFile(existing));

  // output: creates a new file.
  {
    TextFile out(file("created.txt"), "Output");
    out.PutLine("x");
  }
  EXPECT_EQ("x\n", OrvaTest::readFile(file("created.txt")));

  // append: creates a missing file, and adds to an existing one.
  {
    TextFile app(file("appended.txt"), "APPEND");
    app.PutLine("1");
  }
  {
    TextFile app(file("appended.txt"), "append");
    app.PutLine("2");
  }
  EXPECT_EQ("1\n2\n", OrvaTest::readFile(file("appended.txt")));
}

// The messages repeat the mode word as the caller wrote it, "Input" with its capital, although it
// is compared in lower case.
TEST_F(TextFileTest, OpenErrors) {
  std::string existing = file("existing.txt");
  OrvaTest::writeFile(existing, "keep\n");

  struct Case {
    std::string name;
    char const *mode;
    std::string message;
  };
  std::vector<Case> cases = {
    {existing, "output",
     "**I/O ERROR** TextFile:Open: -> Output file already exists [output]:[" + existing + "]"},
    {file("missing.txt"), "Input",
     "**I/O ERROR** TextFile:Open:-> Unable to open: [Input]:[" + file("missing.txt") + "]"},
    {existing, "Read",
     "**PROGRAMMER ERROR** TextFile::-> Unknown openmode: (input, output, overwrite, append):[Read]:[" +
     existing + "]"},
    {file("nodir/x.txt"), "overwrite",
     "**I/O ERROR** TextFile:Open:-> Unable to open: [overwrite]:[" + file("nodir/x.txt") + "]"},
  };
  for (Case const &c : cases) {
    // Built empty and opened afterwards, so the object outlives the exception and can be asked
    // whether it is open. An exception from an opening constructor would leave no object to ask.
    TextFile t;
    EXPECT_EQ(c.message, OrvaTest::errorsOf([&] { t.Open(c.name, c.mode); })) << c.mode;
    EXPECT_FALSE(t.OpenChk(false));
  }
  // Neither the refused "output" nor the unknown mode word may have touched the file.
  EXPECT_EQ("keep\n", OrvaTest::readFile(existing));
}

TEST_F(TextFileTest, OpenTwiceAndReopenAfterClose) {
  std::string first = file("first.txt");
  std::string second = file("second.txt");
  OrvaTest::writeFile(first, "1\n");
  OrvaTest::writeFile(second, "2\n");

  TextFile t(first, "input");
  // The name in the message is that of the file already open, not of the one asked for, because
  // Open() refuses before it stores the new name.
  EXPECT_EQ("**PROGRAMMER ERROR** TextFile:Open:-> Already opened with this object: [input]:[" + first + "]",
            OrvaTest::errorsOf([&] { t.Open(second, "input"); }));

  t.Close();
  EXPECT_FALSE(t.OpenChk());
  // One object may serve several files in turn, as long as each is closed before the next is
  // opened.
  t.Open(second, "input");
  std::string line;
  EXPECT_TRUE(t.GetLine(line));
  EXPECT_EQ("2", line);
}

// The extension is passed without its dot: "list" becomes "list.lis", while "other.lis" keeps its
// name instead of becoming "other.lis.lis".
TEST_F(TextFileTest, ExtensionIsAddedUnlessPresent) {
  {
    TextFile t(file("list"), "output", "lis");
    t.PutLine("a");
  }
  EXPECT_EQ("a\n", OrvaTest::readFile(file("list.lis")));
  {
    TextFile t(file("other.lis"), "output", "lis");
    t.PutLine("b");
  }
  EXPECT_EQ("b\n", OrvaTest::readFile(file("other.lis")));
}

TEST_F(TextFileTest, ReadingLinesAndComments) {
  std::string name = file("c.txt");
  // Eight lines, three of them comments: the indented one, the one behind control characters, and
  // the bare marker. Skipping leaves five, among them the empty line, which is not a comment. The
  // carriage return of a "\r\n" end stays in the text, since only "\n" ends a line.
  OrvaTest::writeFile(name,
      "first\n"
      " \t# indented comment\n"
      "text # not a comment\n"
      "\n"
      "\a\b\v#bell and friends are blank\n"
      "#\n"
      "crlf\r\n"
      "last without end");

  TextFile skip(name, "input");
  EXPECT_EQ((std::vector<std::string>{"first", "text # not a comment", "", "crlf\r",
                                      "<last>last without end"}),
            readAll(skip, true));

  TextFile all(name, "input");
  // The unterminated last line is counted here, since readAll() adds it.
  EXPECT_EQ(8u, readAll(all, false).size());

  TextFile nofilter(name, "input");
  std::string line;
  EXPECT_TRUE(nofilter.GetLineNoFilter(line));
  // The form without a string still moves on by one line, here over the indented comment, so the
  // next read gives the third line of the file.
  EXPECT_TRUE(nofilter.GetLineNoFilter());
  EXPECT_TRUE(nofilter.GetLineNoFilter(line));
  EXPECT_EQ("text # not a comment", line);
  // This reads the empty line: an empty text with the result true is a line, not the end.
  EXPECT_TRUE(nofilter.GetLine(false));
}

TEST_F(TextFileTest, OtherCommentMarker) {
  std::string name = file("c.txt");
  // With "//" as the marker, "# b" is ordinary text, and "c //" stays because its marker is not
  // the first non-blank text.
  OrvaTest::writeFile(name, "  // a\n# b\nc //\n");
  TextFile t(name, "input");
  t.SetComment("//");
  EXPECT_EQ("//", t.GetComment());
  EXPECT_EQ((std::vector<std::string>{"# b", "c //"}), readAll(t, true));
}

TEST_F(TextFileTest, DefaultConstructorHasNoCommentsAndNoLineEnds) {
  std::string name = file("d.txt");
  TextFile t;
  EXPECT_EQ("", t.GetComment());
  EXPECT_EQ("", t.GetNewLine());
  t.Open(name, "output");
  // With no newline text set, "a" and "b" run together. Only "c" is written after SetNewLine(),
  // which gives "abc\r\n".
  t.PutLine("a");
  t.PutLine("b");
  t.SetNewLine("\r\n");
  EXPECT_EQ("\r\n", t.GetNewLine());
  t.PutLine("c");
  // The object is still in scope, so the buffered text reaches the disk only through this explicit
  // close.
  t.Close();
  EXPECT_EQ("abc\r\n", OrvaTest::readFile(name));

  OrvaTest::writeFile(name, "# x\n");
  TextFile r;
  r.Open(name, "input");
  std::string line;
  // Skipping is asked for, yet the line comes back, because an empty marker matches no line.
  EXPECT_TRUE(r.GetLine(line, true));
  EXPECT_EQ("# x", line);
}

TEST_F(TextFileTest, PutLineComment) {
  std::string name = file("p.txt");
  {
    TextFile t(name, "output");
    t.PutLineComment("note");
    // The marker is joined directly to the text, so a space after it has to come from the caller.
    // The two calls go through the two overloads.
    t.PutLineComment(std::string(" spaced"));
  }
  EXPECT_EQ("#note\n# spaced\n", OrvaTest::readFile(name));
}

TEST_F(TextFileTest, WritingToAnInputFile) {
  std::string name = file("in.txt");
  OrvaTest::writeFile(name, "a\n");
  TextFile t(name, "input");
  EXPECT_EQ("**PROGRAMMER ERROR** TextFile:PutLine: -> Attempt to write to INPUT - Read Only text file: [" +
            name + "]", OrvaTest::errorsOf([&] { t.PutLine("x"); }));
  EXPECT_EQ("a\n", OrvaTest::readFile(name));
}

// Reading to the end leaves the stream failed, so the next PutLine() throws until Rewind() clears
// it. Rewinding also moves to the start: under "overwrite" the 6 bytes of "three\n" cover the 4 of
// "one\n", while under "append" they still go after them.
TEST_F(TextFileTest, WritingAfterTheEndNeedsARewind) {
  std::string name = file("w.txt");
  for (char const *mode : {"overwrite", "append"}) {
    OrvaTest::writeFile(name, "");
    TextFile t(name, mode);
    t.PutLine("one");
    t.Rewind();
    EXPECT_EQ((std::vector<std::string>{"one"}), readAll(t, false));
    EXPECT_EQ("**I/O ERROR** TextFile:PutLine: -> Error writing text file: [" + name + "]",
              OrvaTest::errorsOf([&] { t.PutLine("two"); })) << mode;
    t.Rewind();
    t.PutLine("three");
    t.Close();
    EXPECT_EQ(std::string(mode) == "append" ? "one\nthree\n" : "three\n", OrvaTest::readFile(name)) << mode;
  }
}

TEST_F(TextFileTest, AppendAlwaysWritesAtTheEnd) {
  std::string name = file("a.txt");
  OrvaTest::writeFile(name, "a\nb\n");
  TextFile t(name, "append");

  // Opened at the end: nothing left to read.
  EXPECT_FALSE(t.GetLine());
  // Nothing could be read above because append mode starts at the end. That failed read also set
  // the end condition, which this clears.
  t.Rewind();
  std::string line;
  ASSERT_TRUE(t.GetLine(line));
  EXPECT_EQ("a", line);
  // The read position is after "a" here, and at the start before "d" is written, yet both lines
  // must land at the end.
  t.PutLine("c");
  t.Rewind();
  t.PutLine("d");
  t.Close();
  EXPECT_EQ("a\nb\nc\nd\n", OrvaTest::readFile(name));
}

TEST_F(TextFileTest, ReadingAnUnreadableFile) {
  // A directory opens but cannot be read.
  TextFile t(m_dir.path(), "input");
  // Filled beforehand to show that a failed read empties the string instead of leaving old text in
  // it.
  std::string line = "stale";
  EXPECT_EQ("**I/O ERROR** TextFile:GetLine: -> Error reading text file: [" + m_dir.path() + "]",
            OrvaTest::errorsOf([&] { t.GetLine(line); }));
  EXPECT_EQ("", line);
}

TEST_F(TextFileTest, LineCount) {
  std::string name = file("ten.txt");
  OrvaTest::writeFile(name, tenLines());
  TextFile t(name, "input");
  EXPECT_EQ(10, t.LineCount());
  EXPECT_EQ(10, t.LineCount(0));
  // With a maximum, counting stops one line past it.
  EXPECT_EQ(3, t.LineCount(2));
  // The limit is 9 + 1, and the file has exactly 10 lines. A result above the maximum tells the
  // caller that the file is longer than it.
  EXPECT_EQ(10, t.LineCount(9));
  EXPECT_EQ(10, t.LineCount(50));

  struct Case {
    std::string text;
    int lines;
  };
  // A line end closes a line and does not open another, so "a\n" would count as one line just as
  // "a" does, and "a\n\n" as two. Text after the last line end adds one, as in "\n\nc".
  std::vector<Case> cases = {{"", 0}, {"\n", 1}, {"a", 1}, {"a\nb", 2}, {"a\n\n", 2}, {"\n\nc", 3}};
  for (Case const &c : cases) {
    OrvaTest::writeFile(name, c.text);
    TextFile f(name, "input");
    EXPECT_EQ(c.lines, f.LineCount()) << c.text;
  }
}

TEST_F(TextFileTest, LineCountAndSizeRestoreThePosition) {
  std::string name = file("ten.txt");
  std::string text = tenLines();
  OrvaTest::writeFile(name, text);
  TextFile t(name, "input");
  std::string line;
  t.GetLine(line);
  t.GetLine(line);
  // Both calls seek away from the place after line2, and the read below must still give line3.
  EXPECT_EQ(10, t.LineCount());
  EXPECT_EQ(static_cast<long long>(text.size()), t.Size());
  ASSERT_TRUE(t.GetLine(line));
  EXPECT_EQ("line3", line);

  // At the end of the file the condition stays set.
  while (t.GetLine()) {
  }
  // The stream is at its end and failed here. Counting works because the state is cleared for the
  // count and set again afterwards, so the following GetLine() still gives false with an empty
  // text.
  EXPECT_EQ(10, t.LineCount());
  EXPECT_EQ(static_cast<long long>(text.size()), t.Size());
  EXPECT_FALSE(t.GetLine(line));
  EXPECT_EQ("", line);
  t.Rewind();
  ASSERT_TRUE(t.GetLine(line));
  EXPECT_EQ("line1", line);
}

TEST_F(TextFileTest, SizeOfALargeFile) {
  std::string name = file("sparse.bin");
  long long const size = 3LL * 1024 * 1024 * 1024 + 5;  // past 2 GiB and 32 bits' worth
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // Sets the length without writing the bytes. The 3221225477 bytes do not fit in a signed 32-bit
  // number, so a narrower type anywhere in Size() would show.
  ASSERT_EQ(0, ::ftruncate(fd, size));
  ::close(fd);

  TextFile t(name, "input");
  EXPECT_EQ(size, t.Size());
}

TEST_F(TextFileTest, SizeIncludesUnflushedLines) {
  std::string name = file("s.txt");
  TextFile t(name, "output");
  t.PutLine("12345");
  // Five characters and the line end, asked for while the file is open and the line may still be
  // in the stream's buffer.
  EXPECT_EQ(6, t.Size());
}

TEST_F(TextFileTest, GetFileIntoAVector) {
  std::string name = file("ten.txt");
  OrvaTest::writeFile(name, tenLines());
  TextFile t(name, "input");

  // The entry already there shows that GetFile() adds to the vector and does not empty it first.
  std::vector<std::string> lines = {"kept"};
  t.GetFile(lines, 2);
  EXPECT_EQ((std::vector<std::string>{"kept", "line1", "line2"}), lines);
  // The limit stops reading without consuming a further line.
  std::string line;
  ASSERT_TRUE(t.GetLine(line));
  EXPECT_EQ("line3", line);

  lines.clear();
  t.GetFile(lines);
  // Three lines are gone, two through the limited GetFile() and one through GetLine(), so line4 to
  // line10 remain.
  ASSERT_EQ(7u, lines.size());
  EXPECT_EQ("line4", lines.front());
  EXPECT_EQ("line10", lines.back());
}

// p_GetLine() gives false for a last line without its line end and does not filter it, so
// GetFile() decides itself: "b" is kept, and the unterminated comment is kept only when comments
// are wanted.
TEST_F(TextFileTest, GetFileKeepsALastLineWithoutItsEnd) {
  std::string name = file("g.txt");
  OrvaTest::writeFile(name, "a\n# c\nb");
  {
    TextFile t(name, "input");
    std::vector<std::string> lines;
    t.GetFile(lines);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), lines);
  }
  OrvaTest::writeFile(name, "a\n# last comment");
  {
    TextFile t(name, "input");
    std::vector<std::string> lines;
    t.GetFile(lines, 0, true);
    EXPECT_EQ((std::vector<std::string>{"a"}), lines);
  }
  {
    TextFile t(name, "input");
    std::vector<std::string> lines;
    t.GetFile(lines, 0, false);
    EXPECT_EQ((std::vector<std::string>{"a", "# last comment"}), lines);
  }
}

TEST_F(TextFileTest, GetFileIntoAnArrayStaysInsideIt) {
  std::string name = file("ten.txt");
  OrvaTest::writeFile(name, tenLines());

  // A positive maximum is the number of entries.
  {
    TextFile t(name, "input");
    // The entries are empty at first, which does not matter with a positive maximum: three are
    // filled and the fourth must stay as it was.
    std::string lines[4] = {"", "", "", "guard"};
    t.GetFile(lines, 3);
    EXPECT_EQ("line1", lines[0]);
    EXPECT_EQ("line3", lines[2]);
    EXPECT_EQ("guard", lines[3]);
    std::string line;
    ASSERT_TRUE(t.GetLine(line));
    EXPECT_EQ("line4", line);
  }

  // Without a maximum the first empty entry ends the array, before a line is read.
  {
    TextFile t(name, "input");
    // Non-empty entries are the slots to fill here. The third is empty, so reading stops there and
    // line3 is left for the next read.
    std::string lines[4] = {"x", "x", "", "guard"};
    t.GetFile(lines);
    EXPECT_EQ("line1", lines[0]);
    EXPECT_EQ("line2", lines[1]);
    EXPECT_EQ("", lines[2]);
    EXPECT_EQ("guard", lines[3]);
    std::string line;
    ASSERT_TRUE(t.GetLine(line));
    EXPECT_EQ("line3", line);
  }

  // The end of the file ends it too; later entries stay as they were.
  OrvaTest::writeFile(name, "one\ntwo");
  {
    TextFile t(name, "input");
    // "two" has no line end, so it is stored on the path that ends the reading, and the third
    // entry keeps its "x".
    std::string lines[4] = {"x", "x", "x", ""};
    t.GetFile(lines);
    EXPECT_EQ("one", lines[0]);
    EXPECT_EQ("two", lines[1]);
    EXPECT_EQ("x", lines[2]);
  }
}

TEST_F(TextFileTest, PutFile) {
  std::string name = file("out.txt");
  std::vector<std::string> lines = {"a", "", "c", "d"};
  // The empty third entry ends the array when no maximum is given, whereas in the vector above an
  // empty entry is written as an empty line.
  std::string array[4] = {"a", "b", "", "d"};

  struct Case {
    std::function<void(TextFile &)> write;
    std::string text;
  };
  std::vector<Case> cases = {
    {[&](TextFile &t) { t.PutFile(lines); }, "a\n\nc\nd\n"},
    // Entries 0 to the maximum.
    {[&](TextFile &t) { t.PutFile(lines, 2); }, "a\n\nc\n"},
    // A maximum past the vector's end writes what the vector holds.
    {[&](TextFile &t) { t.PutFile(lines, 10); }, "a\n\nc\nd\n"},
    {[&](TextFile &t) { t.PutFile(array); }, "a\nb\n"},
    {[&](TextFile &t) { t.PutFile(array, 4); }, "a\nb\n\nd\n"},
    {[&](TextFile &t) { t.PutFile(array, 1); }, "a\n"},
  };
  for (std::size_t i = 0; i < cases.size(); i++) {
    {
      // Each case opens the file anew, so nothing of the case before is left, and the block closes
      // it before the comparison.
      TextFile t(name, "overwrite");
      cases[i].write(t);
    }
    EXPECT_EQ(cases[i].text, OrvaTest::readFile(name)) << "case " << i;
  }
}

TEST_F(TextFileTest, WholeFileConstructors) {
  std::string name = file("whole.txt");
  std::vector<std::string> out = {"1", "# 2", "3"};
  {
    // The comment line is written too: skipping is on by default, but it applies to reading only.
    TextFile t(name, "output", out);
    // The constructor has written the lines but not closed the file.
    EXPECT_TRUE(t.OpenChk());
  }
  EXPECT_EQ("1\n# 2\n3\n", OrvaTest::readFile(name));

  std::vector<std::string> in;
  TextFile reader(name.c_str(), "input", in, 0, true);
  EXPECT_EQ((std::vector<std::string>{"1", "3"}), in);
  EXPECT_TRUE(reader.OpenChk());

  std::string array[3] = {"", "", "guard"};
  // Two empty entries are filled because the maximum is positive, and the comment is kept because
  // skipping is off.
  TextFile limited(name, "input", array, 2, false);
  EXPECT_EQ("1", array[0]);
  EXPECT_EQ("# 2", array[1]);
  EXPECT_EQ("guard", array[2]);

  // No maximum is passed, so the empty entry is needed to end the array.
  std::string source[3] = {"x", "y", ""};
  {
    TextFile t(file("arr.txt").c_str(), "output", source);
  }
  EXPECT_EQ("x\ny\n", OrvaTest::readFile(file("arr.txt")));
}

// Each operation must refuse before it touches the stream or its arguments. The brackets in the
// message are empty because no name was ever stored.
TEST_F(TextFileTest, OperationsOnAClosedFile) {
  TextFile t;
  std::vector<std::string> v;
  std::string a[2] = {"x", ""};
  std::vector<std::function<void()>> operations = {
    [&] { t.GetLine(); },
    [&] { t.GetLineNoFilter(); },
    [&] { t.GetFile(v); },
    [&] { t.GetFile(a); },
    [&] { t.PutLine("x"); },
    [&] { t.PutLineComment("x"); },
    [&] { t.PutFile(v); },
    [&] { t.PutFile(a); },
    [&] { t.LineCount(); },
    [&] { t.Size(); },
    [&] { t.Rewind(); },
    [&] { t.OpenChk(true); },
  };
  for (std::size_t i = 0; i < operations.size(); i++) {
    EXPECT_EQ("**PROGRAMMER ERROR** TextFile::-> File not open: []",
              OrvaTest::errorsOf(operations[i])) << i;
  }

  std::string name = file("closed.txt");
  OrvaTest::writeFile(name, "a\n");
  TextFile closed(name, "input");
  // Close() keeps the stored name, so the later error can still say which file was meant.
  closed.Close();
  EXPECT_EQ("**PROGRAMMER ERROR** TextFile::-> File not open: [" + name + "]",
            OrvaTest::errorsOf([&] { closed.GetLine(); }));
}

TEST_F(TextFileTest, NamesAreExpanded) {
  // The variable has to be set before the constructor runs, since the name is expanded on opening.
  setenv("ORVATEST_TEXTDIR", m_dir.path().c_str(), 1);
  {
    TextFile t("$ORVATEST_TEXTDIR/v", "output", "txt");
    t.PutLine("z");
  }
  // Removed again because the environment belongs to the whole process and would carry over into
  // later tests.
  unsetenv("ORVATEST_TEXTDIR");
  EXPECT_EQ("z\n", OrvaTest::readFile(file("v.txt")));
}

TEST_F(TextFileTest, OverwriteKilledAtAnyWriteLeavesTheOldFileOrTheNewOneWhole) {
  std::string name = file("list.txt");
  std::string const old = "the old list\n";
  // Enough lines for the stream to write them out several times.
  std::string fresh;
  // About 107,000 bytes in all, so the lines cannot wait in an ordinary stream buffer until the
  // close, and a stop can fall between two partial writes.
  for (int i = 0; i < 3000; i++) fresh += "a line of the new list, number " + std::to_string(i) + "\n";
  OrvaTest::everyKilledWrite([&] { OrvaTest::writeFile(name, old); }, [&] {
    TextFile out(name, "overwrite");
    for (int i = 0; i < 3000; i++) out.PutLine("a line of the new list, number " + std::to_string(i));
    out.Close();
  }, [&](int n) {
    std::string now = OrvaTest::readFile(name);
    // With n at 0 the new list must be there in full. For other values the old or the new list may
    // be found, but not a mixture or a part of one.
    if (n == 0) EXPECT_EQ(now, fresh);
    else EXPECT_TRUE(now == old || now == fresh) << now.size() << " bytes";
  });
}

TEST_F(TextFileTest, OverwriteTakesThePlaceOfTheOldFileAtClose) {
  std::string name = file("list.txt");
  std::string other = file("real.txt");
  // The cases change one thing at a time: reading the new text back before the close, reaching the
  // file through a symbolic link, or leaving the scope by an exception.
  struct Case { char const *what; bool link; bool thrown; bool readBack; } const cases[] = {
    {"closed", false, false, false},
    {"read back before it was closed", false, false, true},
    {"through a link", true, false, false},
    {"left by an exception", false, true, false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(name.c_str());
    // In the link case the real file is real.txt, and list.txt only points to it.
    OrvaTest::writeFile(c.link ? other : name, "old\n");
    ::chmod((c.link ? other : name).c_str(), 0640);
    if (c.link) {
      ASSERT_EQ(::symlink(other.c_str(), name.c_str()), 0);
    }
    try {
      TextFile out(name, "overwrite");
      out.PutLine("new");
      // Until it is closed, the old file is there as it was.
      EXPECT_EQ(OrvaTest::readFile(name), "old\n");
      if (c.readBack) {
        // Reading to the end leaves the stream failed. Close() must not take that for a failed
        // write, or the old file would stay.
        out.Rewind();
        EXPECT_EQ((std::vector<std::string>{"new"}), readAll(out, false));
        // This is the size of the new text, "new" and its line end, with the replacement still
        // pending.
        EXPECT_EQ(out.Size(), 4);
      }
      // Thrown while out is in scope, so its destructor runs with one exception more in flight
      // than at opening and gives the new file up.
      if (c.thrown) throw std::runtime_error("stopped partway");
    }
    catch (std::runtime_error const &) {
    }
    EXPECT_EQ(OrvaTest::readFile(name), c.thrown ? "old\n" : "new\n");
    struct stat info;
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits. The file that takes the place
    // must have the old one's 0640, not the default for new files.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Unlike stat, lstat looks at the link itself: list.txt must still be a link and not have been
    // replaced by a plain file.
    ASSERT_EQ(::lstat(name.c_str(), &info), 0);
    EXPECT_EQ(S_ISLNK(info.st_mode), c.link);
    // Nothing is left beside it.
    std::set<std::string> expected = {"list.txt"};
    if (c.link) expected.insert("real.txt");
    EXPECT_EQ(OrvaTest::entriesOf(m_dir.path()), expected);
    ::unlink(other.c_str());
  }

  // In a folder the user may not add to, the file is written in place.
  OrvaTest::writeFile(name, "old\n");
  ::chmod(name.c_str(), 0666);
  // Here no new file can be made beside the old one, but the old one may be written by anybody.
  // Opening must still succeed, and the 0 is returned only if writing and closing did not throw.
  int code = OrvaTest::withoutAddingTo(m_dir.path(), [&]() {
    TextFile out(name, "overwrite");
    out.PutLine("new");
    out.Close();
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(OrvaTest::readFile(name), "new\n");
}
