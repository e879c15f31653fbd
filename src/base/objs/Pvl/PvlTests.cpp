/*
 * Checks a PVL document class through its whole use: reading from streams and files, copying,
 * sharing format templates, validation against a template, and writing. The cases hand it a short
 * text or a document built in memory and compare an outline, the written text or the error report
 * with literals. Error entries pile up in a static store of iException, so the helpers read it
 * with Errors() and then empty it with Clear(); otherwise entries would run into the next case.
 * File cases work in a temporary folder and also look at what a write leaves in it.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChildWrites.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlFormatPds.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {

  // Runs f, which must throw an iException, and returns the whole error report. When f returns
  // normally the test is marked as failed and the result is empty, so the caller's comparison
  // normally fails too. Other exception types pass through.
  template <typename F>
  std::string errorsOf(F f) {
    try {
      f();
    }
    catch (iException &) {
      // The report has to be copied before Clear() empties the store.
      std::string errors = iException::Errors();
      iException::Clear();
      return errors;
    }
    ADD_FAILURE() << "no exception was thrown";
    return "";
  }

  //! A compact outline of a tree: keywords, groups {..} and objects [..].
  std::string outline(PvlObject const &o) {
    // Objects are listed before groups, whatever their order in the text: a keyword K=1, group G,
    // K=2 and object O give " K=1 K=2 O[ ] G{ }". Every entry starts with a space, which is why an
    // empty block reads "[ ]" and not "[]".
    std::string s;
    for (int i = 0; i < o.Keywords(); i++) {
      s += " " + o[i].Name();
      // The first value follows "=" and later ones ",", so B = (2, 3) becomes " B=2,3" and a
      // keyword without values shows its name alone.
      for (int j = 0; j < o[i].Size(); j++) s += (j ? "," : "=") + o[i][j];
    }
    for (int i = 0; i < o.Objects(); i++) {
      s += " " + o.Object(i).Name() + "[" + outline(o.Object(i)) + " ]";
    }
    for (int i = 0; i < o.Groups(); i++) {
      PvlGroup const &g = o.Group(i);
      s += " " + g.Name() + "{";
      for (int k = 0; k < g.Keywords(); k++) {
        s += " " + g[k].Name();
        for (int j = 0; j < g[k].Size(); j++) s += (j ? "," : "=") + g[k][j];
      }
      s += " }";
    }
    return s;
  }

  //! Reads a document from text; returns its outline or the error report.
  std::string readText(std::string const &text) {
    // The prefix ERROR sets a report apart from an outline, so one expected string can cover both
    // outcomes. What was read before an error is dropped here; the partial document is checked in
    // ReadFileErrors.
    std::istringstream in(text);
    Pvl pvl;
    try {
      in >> pvl;
    }
    catch (iException &) {
      std::string errors = iException::Errors();
      iException::Clear();
      return "ERROR " + errors;
    }
    return outline(pvl);
  }
}

// A new document is itself an object named Root, and that name turns up later in the error texts
// of failed searches at the top level.
TEST(Pvl, EmptyDocument) {
  Pvl pvl;
  EXPECT_EQ(pvl.Type(), "Object");
  EXPECT_EQ(pvl.Name(), "Root");
  EXPECT_EQ(pvl.Terminator(), "End");
  EXPECT_EQ(pvl.FileName(), "");
  EXPECT_FALSE(pvl.HasFormatTemplate());
  pvl.SetTerminator("END");
  EXPECT_EQ(pvl.Terminator(), "END");
}

TEST(Pvl, ReadsDocuments) {
  struct Case { std::string text, expected; };
  // A top-level End stops the reading, and so does E_N_D, since names compare without regard to
  // underscores; inside a group End is an ordinary keyword, as " A{ End }" shows. The text with
  // the zero byte needs its length given: 6 bytes, the zero and 6 more make 13, and without the 13
  // the string would end at the zero. "\x7f" and "B" are separate literals because B would
  // otherwise be taken as a further hex digit.
  std::vector<Case> cases = {
    {"", ""},
    {"# only\n# comments\n", ""},
    {"A = 1\nB = (2, 3)\n", " A=1 B=2,3"},
    {"A = 1\nEnd\nB = 2\n", " A=1"},
    {"A = 1\nE_N_D\nB = 2\n", " A=1"},
    {"A = 1", " A=1"},
    {"\tA = 1\n\tB = 2\n", " A=1 B=2"},
    // A control byte where a statement should begin is an error, not an
    // end: only the zero fill of a label area ends a document early.
    {"A = 1\n\fB = 2\n", "ERROR **PVL ERROR** Error in pvl on line [2]\n"
     "**PVL ERROR** Unexpected byte [0x0C] where a statement should begin"},
    {"A = 1\n\x7f" "B = 2\n", "ERROR **PVL ERROR** Error in pvl on line [2]\n"
     "**PVL ERROR** Unexpected byte [0x7F] where a statement should begin"},
    {std::string("A = 1\n\0B = 2\n", 13), " A=1"},
    {"Object = A\nGroup = G\nX = 1\nEnd_Group\nObject = B\nEnd_Object\nEnd_Object\nEnd\n",
     " A[ B[ ] G{ X=1 } ]"},
    {"OBJECT = A\nend_object\n", " A[ ]"},
    {"Group = A\nEnd\nEnd_Group\n", " A{ End }"},
    {"Group = A <m>\nEnd_Group\n", " A{ }"},
    {"K = 1\nGroup = G\nEnd_Group\nK = 2\nObject = O\nEnd_Object\n", " K=1 K=2 O[ ] G{ }"},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(readText(c.text), c.expected) << "input: [" << c.text << "]";
  }
}

TEST(Pvl, CubeLabelFollowedByPixels) {
  // With End the pixels are never looked at as statements; without it the first zero byte has to
  // end the label.
  for (std::string end : {"End\n", ""}) {
    std::string text = "Object = OrvaCube\n  Bytes = 65536\nEnd_Object\n" + end;
    // The length 14 is given because the data begins with zero bytes: 6 escaped bytes, 7
    // characters of " binary" and the literal's closing zero.
    std::string pixels("\0\0\x01\x02\xff\xfe binary", 14);
    std::istringstream in(text + pixels);
    Pvl pvl;
    in >> pvl;
    EXPECT_EQ(outline(pvl), " OrvaCube[ Bytes=65536 ]");
  }
}

TEST(Pvl, StreamStandsAfterTheEndLine) {
  // The reader also passes over the blank lines behind End: 6 bytes for "A = 1\n", 4 for "End\n",
  // 1 for the empty line and 3 for the line of two spaces make 14, the place where B begins.
  std::istringstream in("A = 1\nEnd\n\n  \nB = 2\n");
  Pvl pvl;
  in >> pvl;
  EXPECT_EQ(outline(pvl), " A=1");
  EXPECT_EQ(in.tellg(), std::streampos(14));
}

TEST(Pvl, CommentsOfBlocksAndClosingStatements) {
  // Comments belong to the statement that follows them, and a comment behind a statement on the
  // same line is added after those. A comment in front of End_Group or End has no statement to go
  // to and is dropped, not moved to the last keyword or to the document.
  std::istringstream in("# about G\nGroup = G\n  X = 1\n  # lost\nEnd_Group\n"
                        "# before object\nObject = O # trailing\nEnd_Object\n# lost at End\nEnd\n");
  Pvl pvl;
  in >> pvl;
  PvlGroup const &g = pvl.FindGroup("G");
  ASSERT_EQ(g.Comments(), 1);
  EXPECT_EQ(g.Comment(0), "# about G");
  EXPECT_EQ(g[0].Comments(), 0);
  PvlObject const &o = pvl.FindObject("O");
  ASSERT_EQ(o.Comments(), 2);
  EXPECT_EQ(o.Comment(0), "# before object");
  EXPECT_EQ(o.Comment(1), "# trailing");
  EXPECT_EQ(pvl.Comments(), 0);
}

TEST(Pvl, BlocksTakeTheirTypeWordWhateverTheOpeningSays) {
  // The opening word matches without regard to case and underscores, so Gro_up opens a group and
  // O_B_J_E_C_T an object. Whatever the spelling, Type() must answer with the plain word Group or
  // Object.
  std::istringstream in("# a\nGROUP = A # b\nX = 1\nEnd_Group\ngroup = B <m>\nEnd_Group\n"
                        "Gro_up = C\nEnd_Group\nOBJECT = O\n  gRoUp = D\n  End_Group\n"
                        "  O_B_J_E_C_T = (P) <km>\n  End_Object\nEnd_Object\nEnd\n");
  Pvl pvl;
  in >> pvl;
  ASSERT_EQ(pvl.Groups(), 3);
  std::vector<std::string> names = {"A", "B", "C"};
  for (int i = 0; i < 3; i++) {
    PvlGroup const &g = pvl.Group(i);
    EXPECT_EQ(g.Type(), "Group");
    EXPECT_EQ(g.Name(), names[static_cast<size_t>(i)]);
  }
  ASSERT_EQ(pvl.Group(0).Comments(), 2);
  EXPECT_EQ(pvl.Group(0).Comment(0), "# a");
  EXPECT_EQ(pvl.Group(0).Comment(1), "# b");
  ASSERT_EQ(pvl.Group(0).Keywords(), 1);
  EXPECT_EQ(pvl.Group(0)[0].Name(), "X");
  PvlObject const &o = pvl.Object(0);
  EXPECT_EQ(o.Type(), "Object");
  EXPECT_EQ(o.Name(), "O");
  EXPECT_EQ(o.Group(0).Type(), "Group");
  EXPECT_EQ(o.Object(0).Type(), "Object");
  // A list of one value, (P), is accepted as a name, and the unit behind it is dropped.
  EXPECT_EQ(o.Object(0).Name(), "P");

  // The name keywords hold the name alone: no units, and the name can change.
  std::ostringstream out;
  out << pvl;
  // Writing puts objects before groups at each level, so O comes first although it was read last,
  // and inside O the object P comes before the group D.
  EXPECT_EQ(out.str(),
            "Object = O\n  Object = P\n  End_Object\n\n  Group = D\n  End_Group\nEnd_Object\n\n"
            "# a\n# b\nGroup = A\n  X = 1\nEnd_Group\n\nGroup = B\nEnd_Group\n\n"
            "Group = C\nEnd_Group\nEnd");
  // A rename replaces the name only; the type word and both comments have to stay.
  pvl.Group(0).SetName("Renamed");
  EXPECT_EQ(pvl.Group(0).Name(), "Renamed");
  EXPECT_EQ(pvl.Group(0).Type(), "Group");
  EXPECT_EQ(pvl.Group(0).Comments(), 2);
  Pvl copy(pvl);
  EXPECT_EQ(copy.Group(1).Name(), "B");
  EXPECT_EQ(copy.Object(0).Object(0).Type(), "Object");
}

TEST(Pvl, ErrorsCarryTheLineNumber) {
  struct Case { std::string text, expected; };
  std::vector<Case> cases = {
    {"X = 1\nEnd_Group\n",
     "**PVL ERROR** Error in pvl on line [2]\n"
     "**PVL ERROR** Unexpected [End_Group] in Object [ROOT]"},
    {"X = 1\nEnd_Object",
     "**PVL ERROR** Error in pvl on line [2]\n"
     "**PVL ERROR** Unexpected [End_Object] in Object [ROOT]"},
    {"X = 1\nY = 2\nA = (1 2)\nZ = 3\n",
     "**PVL ERROR** Error in pvl on line [3]\n"
     "**PVL ERROR** Unable to read keyword [A = (1 2)]\n"
     "**PVL ERROR** Found extra data after [1] in array"},
    {"A = (1,\n2,\n3 4)\n",
     "**PVL ERROR** Error in pvl on line [3]\n"
     "**PVL ERROR** Unable to read keyword [A = (1, 2, 3 4)]\n"
     "**PVL ERROR** Found extra data after [3] in array"},
    {"Group = (A, B)\nEnd_Group\n",
     "**PVL ERROR** Error in pvl on line [1]\n"
     "**PVL ERROR** Expected a single value for group name, found [(A, B)]"},
    {"X = 1\nGroup\nEnd_Group\n",
     "**PVL ERROR** Error in pvl on line [2]\n"
     "**PVL ERROR** Expected a single value for group name, found [()]"},
    {"X = 1\n# c1\n# c2\nGroup = (A, B)\nEnd_Group\n",
     "**PVL ERROR** Error in pvl on line [2]\n"
     "**PVL ERROR** Expected a single value for group name, found [(A, B)]"},
    {"Group = A\nObject = B\nEnd_Object\nEnd_Group\n",
     "**PVL ERROR** Error in pvl on line [2]\n"
     "**PVL ERROR** Unexpected [Object] in Group [A]"},
    {"Object = A\nEnd_Group\nEnd_Object\n",
     "**PVL ERROR** Error in pvl on line [2]\n"
     "**PVL ERROR** Unexpected [End_Group] in Object [A]"},
    {"Group = A\nX = 1\n",
     "**PVL ERROR** Error in pvl on line [2]\n"
     "**PVL ERROR** Group [A] EndGroup not found before end of file"},
    {"Object = A\nX = 1\n",
     "**PVL ERROR** Error in pvl on line [3]\n"
     "**PVL ERROR** Object [A] EndObject not found before end of file"},
    {"X = 1\nA = (1, 2\n",
     "**PVL ERROR** Error in pvl on line [2]\n"
     "**PVL ERROR** The keyword [A = (1, 2] does not appear to be a valid Pvl Keyword"},
    {"X = 1\n/* never\nclosed\n",
     "**PVL ERROR** Error in pvl on line [3]\n"
     "**PVL ERROR** Input ends while still in a multi-line comment"},
    {"Object = A\n  Object = B\n    'Bad Name' = 1\n  End_Object\nEnd_Object\n",
     "**PVL ERROR** Error in pvl on line [4]\n"
     "**USER ERROR** [Bad Name] is invalid. Keyword name cannot contain whitespace."},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(readText(c.text), "ERROR " + c.expected) << "input: [" << c.text << "]";
  }
}

TEST(Pvl, StreamInErrorStateIsAProgrammerError) {
  std::istringstream in("A = 1\n");
  // The text itself is valid; only the state flag set beforehand may cause the error, so the check
  // has to come before any reading.
  in.setstate(std::ios::failbit);
  Pvl pvl;
  EXPECT_EQ(errorsOf([&]() { in >> pvl; }),
            "**PROGRAMMER ERROR** Tried to read input stream with an error state into a Pvl");
}

// Reading adds to what the document already holds and does not merge blocks: two groups named G
// stay two groups, and Before, added by hand, stays in front.
TEST(Pvl, ReadingAppendsToTheDocument) {
  Pvl pvl;
  pvl.AddKeyword(PvlKeyword("Before", "0"));
  std::istringstream first("A = 1\nGroup = G\nEnd_Group\n");
  first >> pvl;
  std::istringstream second("B = 2\nGroup = G\nEnd_Group\n");
  second >> pvl;
  EXPECT_EQ(outline(pvl), " Before=0 A=1 B=2 G{ } G{ }");
}

TEST(Pvl, DeepNestingFailsWithAPvlError) {
  std::string text;
  for (int i = 0; i < 5000; i++) text += "Object = O" + std::to_string(i) + "\n";
  for (int i = 0; i < 5000; i++) text += "End_Object\n";
  EXPECT_EQ(readText(text),
            "ERROR **PVL ERROR** Error in pvl on line [1001]\n"
            "**PVL ERROR** Object [O1000] is nested too deeply: objects may be nested at most "
            "[1000] levels deep");
}

// ---------------------------------------------------------------------------
// Files

TEST(Pvl, ReadFileSetsTheFileNameOfTopLevelObjects) {
  OrvaTest::TempDir dir;
  std::string file = dir.file("x.lbl");
  OrvaTest::writeFile(file, "Object = Top\n  Object = Inner\n  End_Object\n"
                            "  Group = G\n  End_Group\nEnd_Object\nGroup = TopGroup\nEnd_Group\n");
  Pvl pvl(file);
  // Reading a file notes its name on the document and on the objects directly under it. Inner, one
  // level further down, and the group TopGroup get none, which decides how the errors below end.
  EXPECT_EQ(pvl.FileName(), file);
  PvlObject &top = pvl.FindObject("Top");
  EXPECT_EQ(top.FileName(), file);
  EXPECT_EQ(top.FindObject("Inner").FileName(), "");
  EXPECT_EQ(pvl.FindGroup("TopGroup").FileName(), "");

  // This ending appears only where the searched object has a file name. The same failing search in
  // Inner, in a group, or in a document that never came from a file gives the bare message.
  std::string inFile = " in file [" + file + "]";
  EXPECT_EQ(errorsOf([&]() { pvl.FindKeyword("Missing"); }),
            "**PVL ERROR** Keyword [Missing] does not exist in [Object = Root]" + inFile);
  EXPECT_EQ(errorsOf([&]() { top.FindGroup("Missing"); }),
            "**PVL ERROR** Unable to find group [Missing]" + inFile);
  EXPECT_EQ(errorsOf([&]() { top.FindObject("Inner").FindKeyword("Missing"); }),
            "**PVL ERROR** Keyword [Missing] does not exist in [Object = Inner]");
  EXPECT_EQ(errorsOf([&]() { top.FindGroup("G").FindKeyword("Missing"); }),
            "**PVL ERROR** Keyword [Missing] does not exist in [Group = G]");

  Pvl memory;
  EXPECT_EQ(errorsOf([&]() { memory.FindGroup("Missing"); }),
            "**PVL ERROR** Unable to find group [Missing]");
}

TEST(Pvl, ReadFileExpandsVariables) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("v.pvl"), "Value = 7\n");
  // The variable is set just for the constructor call and removed right after it, so later tests
  // do not see it.
  setenv("ORVA_PVL_TEST_DIR", dir.path().c_str(), 1);
  Pvl pvl("$ORVA_PVL_TEST_DIR/v.pvl");
  unsetenv("ORVA_PVL_TEST_DIR");
  // FileName() gives the expanded path, not the text with the variable in it.
  EXPECT_EQ(pvl.FileName(), dir.file("v.pvl"));
  EXPECT_EQ(pvl.FindKeyword("Value")[0], "7");
}

TEST(Pvl, AFileBehindAnUnsetVariableNamesTheVariable) {
  // Removed first in case the environment running the tests sets it.
  unsetenv("ORVA_PVL_UNSET_AREA");
  char buffer[4096];
  // An unresolved variable stays in the name as it is, which makes the name a relative one; the
  // message shows it behind the working directory.
  std::string here = ::getcwd(buffer, sizeof(buffer)) ? buffer : "";
  std::string errors = errorsOf([&]() { Pvl p("$ORVA_PVL_UNSET_AREA/base/templates/x.map"); });
  // Two entries are expected: the failed open on top, and beneath it the reason with the name of
  // the variable.
  EXPECT_EQ("**I/O ERROR** Unable to open [" + here + "/$ORVA_PVL_UNSET_AREA/base/templates/x.map]\n"
            "**USER ERROR** [$ORVA_PVL_UNSET_AREA/base/templates/x.map] needs the variable "
            "[ORVA_PVL_UNSET_AREA], which neither the environment nor the DataDirectory "
            "preferences set", errors);
}

TEST(Pvl, ReadFileErrors) {
  OrvaTest::TempDir dir;
  std::string missing = dir.file("missing.lbl");
  Pvl pvl;
  EXPECT_EQ(errorsOf([&]() { pvl.Read(missing); }), "**I/O ERROR** Unable to open [" + missing + "]");
  // The name is noted before the file is opened, so it remains even after a failed read.
  EXPECT_EQ(pvl.FileName(), missing);
  EXPECT_EQ(errorsOf([&]() { Pvl p(missing); }), "**I/O ERROR** Unable to open [" + missing + "]");

  std::string bad = dir.file("bad.lbl");
  OrvaTest::writeFile(bad, "X = 1\nY = 2\nA = (1 2)\n");
  // Each layer puts its own entry on top of the one it received: the file, then the line, then the
  // statement, then the cause. Reading the same text from a stream gives the last three only.
  EXPECT_EQ(errorsOf([&]() { Pvl p(bad); }),
            "**I/O ERROR** Unable to read PVL file [" + bad + "]\n"
            "**PVL ERROR** Error in pvl on line [3]\n"
            "**PVL ERROR** Unable to read keyword [A = (1 2)]\n"
            "**PVL ERROR** Found extra data after [1] in array");

  // What was read before the failing statement stays.
  Pvl partial;
  EXPECT_THROW(partial.Read(bad), iException);
  iException::Clear();
  EXPECT_EQ(outline(partial), " X=1 Y=2");
}

TEST(Pvl, FilesReadAsTheSameTextFromAStream) {
  // A file is read through a buffer of its own, which tells positions
  // itself: statements that are read again from where they began, and
  // errors with their line numbers, read as from a stream, wherever they
  // stand against the end of the buffered bytes.
  const std::vector<std::string> tails = {
    "A = (1, 2,\n  3) <m>\nB = 2\n",
    "A = 5\n  <km>\nB = first-\nsecond\n",
    "/* a\n block */\nA = \"quoted\n text\"\nGroup = G\n  C = 1\nEnd_Group\n",
    "A = (1 2)\n",
    "Group = G\n  A = 1\nEnd_Object\n",
  };
  OrvaTest::TempDir dir;
  std::string file = dir.file("straddle.lbl");
  for (std::string const &tail : tails) {
    // The tail starts at every fourth byte from 65500 to 65544, 12 places in all, so that its
    // statements fall before, across and after byte 65536.
    for (size_t before = 65536 - 36; before <= 65536 + 8; before += 4) {
      std::string text;
      while (text.size() + 20 < before) text += "F = 1\n";
      // Fills up to exactly the byte wanted. The loop of 6-byte lines stops 15 to 20 bytes short
      // of it; the comment line takes that rest, with one byte for "#", one for the line end and
      // 13 to 18 times x between them. The subtraction therefore cannot go below zero.
      text += "#" + std::string(before - text.size() - 2, 'x') + "\n";
      text += tail + "End\n";
      OrvaTest::writeFile(file, text);
      // The stream reading serves as the reference, so no expected text has to be kept for each
      // tail.
      std::string expected = readText(text);
      if (expected.compare(0, 6, "ERROR ") == 0) {
        // Reading from a file adds one entry on top. substr(6) cuts off the 6 characters of "ERROR
        // ", which are put back in front of that entry.
        expected = "ERROR **I/O ERROR** Unable to read PVL file [" + file + "]\n" + expected.substr(6);
      }
      std::string read;
      try {
        Pvl pvl(file);
        read = outline(pvl);
      }
      catch (iException &) {
        read = "ERROR " + iException::Errors();
        iException::Clear();
      }
      EXPECT_EQ(read, expected) << before << " bytes before [" << tail << "]";
    }
  }
}

TEST(Pvl, ReadFileStopsAtPixelData) {
  OrvaTest::TempDir dir;
  std::string cube = dir.file("attached.cub");
  // The label has no End line, so the single zero byte written behind it has to end the document
  // before any pixel is taken for a statement.
  std::string label = "Object = OrvaCube\n  Object = Core\n    StartByte = 65537\n"
                      "  End_Object\nEnd_Object\n";
  std::string pixels(70000, '\0');
  for (size_t i = 0; i < pixels.size(); i += 7) pixels[i] = static_cast<char>(i % 251);
  OrvaTest::writeFile(cube, label + std::string(1, '\0') + pixels);
  Pvl pvl(cube);
  EXPECT_EQ(outline(pvl), " OrvaCube[ Core[ StartByte=65537 ] ]");
}

TEST(Pvl, ReadingADirectoryIsAnOpenError) {
  OrvaTest::TempDir dir;
  // On POSIX systems a folder can be opened for reading and fails only when read, yet the report
  // has to be that of a failed open.
  EXPECT_EQ(errorsOf([&]() { Pvl p(dir.path()); }),
            "**I/O ERROR** Unable to open [" + dir.path() + "]");
}

TEST(Pvl, ReadingASecondFileAppends) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("a.pvl"), "A = 1\nObject = OA\nEnd_Object\nGroup = GA\nEnd_Group\n");
  OrvaTest::writeFile(dir.file("b.pvl"), "B = 2\nObject = OB\nEnd_Object\nGroup = GB\nEnd_Group\n");
  Pvl pvl(dir.file("a.pvl"));
  pvl.Read(dir.file("b.pvl"));
  // The second file adds to each kind of entry separately, so the keywords of both files come
  // first, then both objects, then both groups.
  EXPECT_EQ(outline(pvl), " A=1 B=2 OA[ ] OB[ ] GA{ } GB{ }");
  // The document takes the name of the file read last, while each top-level object keeps the name
  // of the file it came from, so errors still point to the right one.
  EXPECT_EQ(pvl.FileName(), dir.file("b.pvl"));
  EXPECT_EQ(pvl.FindObject("OA").FileName(), dir.file("a.pvl"));
  EXPECT_EQ(pvl.FindObject("OB").FileName(), dir.file("b.pvl"));
}

// ---------------------------------------------------------------------------
// Copies and format templates

TEST(Pvl, CopiesTakeTreeFileNameAndTerminator) {
  std::istringstream in("A = 1\nObject = O\n  Group = G\n    K = 1\n  End_Group\nEnd_Object\n");
  Pvl original;
  in >> original;
  original.SetFileName("/f.lbl");
  original.SetTerminator("END");

  Pvl copy(original);
  // The outline shows that the tree was copied; the change to K further down shows that the copy
  // has a tree of its own.
  EXPECT_EQ(outline(copy), outline(original));
  EXPECT_EQ(copy.FileName(), "/f.lbl");
  EXPECT_EQ(copy.Terminator(), "END");

  copy.FindGroup("G", PvlObject::Traverse).FindKeyword("K").SetValue("2");
  EXPECT_EQ(original.FindGroup("G", PvlObject::Traverse).FindKeyword("K")[0], "1");

  Pvl assigned;
  assigned = original;
  EXPECT_EQ(outline(assigned), outline(original));
  EXPECT_EQ(assigned.Terminator(), "END");
  // same is another name for assigned, so the next line assigns the document to itself. An
  // assignment that cleared its target before copying would lose the tree here.
  Pvl &same = assigned;
  assigned = same;
  EXPECT_EQ(outline(assigned), outline(original));
}

// Gives each test a folder of its own with a template file in it. The keywords stand in the order
// B, A, so a test can tell the template's order from an alphabetical one.
class PvlTemplate : public ::testing::Test {
  protected:
    void SetUp() override {
      m_file = m_dir.file("order.tpl");
      OrvaTest::writeFile(m_file, "B = 1\nA = 1\nGroup = G\n  Z = 1\nEnd_Group\n");
    }

    //! Reads the template's keywords through the document's reference.
    static std::string templateKeywords(Pvl &pvl) {
      // Returns the names of the top-level keywords joined together, "BA" for the fixture's file;
      // Z is in a group and does not show.
      PvlContainer &t = pvl.FormatTemplate();
      std::string s;
      for (int i = 0; i < t.Keywords(); i++) s += t[i].Name();
      return s;
    }

    // GoogleTest makes a new fixture for each test, so a test may rewrite or damage the template
    // file without effect on the others.
    OrvaTest::TempDir m_dir;
    std::string m_file;
};

TEST_F(PvlTemplate, ACopyOutlivesTheDocumentThatReadTheTemplate) {
  // Held by pointer so that the document can be destroyed in the middle of the test, while its
  // copies live on.
  std::unique_ptr<Pvl> source(new Pvl);
  source->SetFormatTemplate(m_file);
  ASSERT_TRUE(source->HasFormatTemplate());
  EXPECT_EQ(templateKeywords(*source), "BA");

  Pvl copy(*source);
  Pvl assigned;
  assigned = *source;
  // The same address on both sides shows that a copy refers to the one template and does not
  // duplicate it. This can only be compared while source still exists.
  EXPECT_EQ(&copy.FormatTemplate(), &source->FormatTemplate());
  source.reset();

  // The template stays alive for the copies that refer to it.
  EXPECT_EQ(templateKeywords(copy), "BA");
  EXPECT_EQ(templateKeywords(assigned), "BA");
  // FormatTemplate() returns the container base class, which offers keywords only. A template read
  // from a file is a Pvl, so the cast back gives access to its groups.
  Pvl &t = static_cast<Pvl &>(copy.FormatTemplate());
  EXPECT_EQ(t.FindGroup("G").FindKeyword("Z")[0], "1");
}

TEST_F(PvlTemplate, SlicedCopiesKeepTheTemplateToo) {
  std::unique_ptr<Pvl> source(new Pvl);
  source->SetFormatTemplate(m_file);
  // Copies only the PvlObject part of the document. The template must stay alive through that part
  // alone once source is gone, so its ownership cannot rest with Pvl.
  PvlObject sliced(*source);
  source.reset();
  ASSERT_TRUE(sliced.HasFormatTemplate());
  EXPECT_EQ(sliced.FormatTemplate().Keywords(), 2);
}

TEST_F(PvlTemplate, ReplacingAndAssigningTemplates) {
  Pvl doc;
  doc.SetFormatTemplate(m_file);

  // Assigning a document without a template leaves none.
  Pvl plain;
  // Assignment takes over the state of having no template as well, so doc loses the one it had.
  doc = plain;
  EXPECT_FALSE(doc.HasFormatTemplate());

  // A template the caller keeps.
  Pvl mine;
  mine.AddKeyword(PvlKeyword("Only"));
  doc.SetFormatTemplate(m_file);
  // A template passed as an object is referred to, not copied, as the equal addresses show. The
  // caller has to keep it alive for as long as the document uses it.
  doc.SetFormatTemplate(mine);
  EXPECT_EQ(&doc.FormatTemplate(), &mine);
  EXPECT_EQ(templateKeywords(doc), "Only");

  // Handing a document its own template keeps that template alive.
  doc.SetFormatTemplate(m_file);
  Pvl &own = static_cast<Pvl &>(doc.FormatTemplate());
  // own lives only through doc's hold on it. If the old template were let go before the new one
  // was taken, the reference would point to a destroyed document.
  doc.SetFormatTemplate(own);
  EXPECT_EQ(templateKeywords(doc), "BA");

  // Reading a template again replaces the old one.
  OrvaTest::writeFile(m_file, "C = 1\n");
  // The name is the same as before but the contents are not, so the file has to be read anew and
  // not taken from the earlier reading.
  doc.SetFormatTemplate(m_file);
  EXPECT_EQ(templateKeywords(doc), "C");
}

TEST_F(PvlTemplate, AFailedReadLeavesNoTemplate) {
  Pvl doc;
  doc.SetFormatTemplate(m_file);
  std::string missing = m_dir.file("none.tpl");
  // The old template must be gone after a failure, both when the file cannot be opened and when it
  // cannot be parsed. Otherwise the document would be written in an order the caller had meant to
  // replace.
  EXPECT_EQ(errorsOf([&]() { doc.SetFormatTemplate(missing); }),
            "**I/O ERROR** Unable to open [" + missing + "]");
  EXPECT_FALSE(doc.HasFormatTemplate());

  Pvl mine;
  doc.SetFormatTemplate(mine);
  std::string bad = m_dir.file("bad.tpl");
  OrvaTest::writeFile(bad, "A = (1 2)\n");
  EXPECT_THROW(doc.SetFormatTemplate(bad), iException);
  iException::Clear();
  EXPECT_FALSE(doc.HasFormatTemplate());
}

namespace {
  //! A stream buffer over text that cannot tell or change its position.
  class ForwardOnlyBuffer : public std::streambuf {
    public:
      // The get area is set over the buffer's own copy of the text, so a literal or temporary may
      // be passed. No seek function is overridden, and std::streambuf's own ones answer every
      // request with failure.
      explicit ForwardOnlyBuffer(std::string const &text) : m_text(text) {
        setg(&m_text[0], &m_text[0], &m_text[0] + m_text.size());
      }

    private:
      // Owns the characters to which the pointers of the get area refer.
      std::string m_text;
  };
}

TEST(Pvl, StreamsThatCannotSeek) {
  // Keywords are read in one forward pass, even the array that goes on in the next line, so they
  // need no position.
  ForwardOnlyBuffer keywords("A = 1\nB = (2,\n 3)\nEnd\n");
  std::istream in(&keywords);
  Pvl pvl;
  in >> pvl;
  EXPECT_EQ(outline(pvl), " A=1 B=2,3");

  // Blocks are read twice, which such a stream cannot do; the error has no line.
  ForwardOnlyBuffer blocks("A = 1\nGroup = G\nEnd_Group\n");
  std::istream blockIn(&blocks);
  Pvl withGroup;
  // The error is expected, and the line number has to be left out of it, because finding the line
  // takes positions that this stream does not give.
  EXPECT_THROW(blockIn >> withGroup, iException);
  EXPECT_EQ(iException::Errors().find("Error in pvl on line"), std::string::npos);
  iException::Clear();
}


// Validation of documents against templates.

namespace validationTest {

  //! What a failed call left: the newest entry's type and the whole error text.
  struct Failure {
    // Stays 0, with an empty text, when the call threw nothing; the test is then marked as failed
    // already.
    int type = 0;
    std::string errors;
  };

  // Works like errorsOf above but also keeps the type, which separates a user's error from a
  // failed conversion or a programmer's mistake where the text alone is not compared in full.
  template <typename F>
  Failure failureOf(F f) {
    Failure failure;
    try {
      f();
      ADD_FAILURE() << "no exception was thrown";
    }
    catch (iException &e) {
      failure.type = e.Type();
      failure.errors = iException::Errors();
      iException::Clear();
    }
    return failure;
  }

  // Returned by value, so a call can be handed straight to ValidatePvl as its input. Texts that do
  // not parse throw out of here and are not reported as validation results.
  Pvl parse(std::string const &text) {
    std::istringstream in(text);
    Pvl pvl;
    in >> pvl;
    return pvl;
  }

  //! Every keyword, group and object of a tree, with values, in order.
  std::string dump(PvlObject const &o) {
    // Unlike outline, groups come before objects here, and the parentheses are always written, so
    // a keyword without values shows as "K=()". Two trees with equal dumps agree in names, values
    // and order; units and comments are not compared.
    std::string s;
    for (int i = 0; i < o.Keywords(); i++) {
      s += o[i].Name() + "=(";
      for (int j = 0; j < o[i].Size(); j++) s += (j ? "," : "") + o[i][j];
      s += ");";
    }
    for (int i = 0; i < o.Groups(); i++) {
      s += "G:" + o.Group(i).Name() + "{";
      for (int j = 0; j < o.Group(i).Keywords(); j++) {
        PvlKeyword const &k = o.Group(i)[j];
        s += k.Name() + "=(";
        for (int v = 0; v < k.Size(); v++) s += (v ? "," : "") + k[v];
        s += ");";
      }
      s += "}";
    }
    for (int i = 0; i < o.Objects(); i++) s += "O:" + o.Object(i).Name() + "{" + dump(o.Object(i)) + "}";
    return s;
  }

  // In a template the value of a keyword is its type word, and companions named with a double
  // underscore add rules: Required, Range, Value, Type for the sign, and Repeated. Two entries are
  // there for special cases: Version__Required says True with a capital, which does not count as
  // required, and Count has both a range and a list that exclude each other.
  const char *cubeTemplate =
      "Object = Cube\n"
      "  Cube__Required = true\n"
      "  Group = Dimensions\n"
      "    Dimensions__Required = true\n"
      "    Samples = integer\n"
      "    Samples__Required = true\n"
      "    Samples__Range = (1, 100)\n"
      "    Lines = integer\n"
      "    Lines__Type = positive\n"
      "    Bands = integer\n"
      "    Bands__Value = (1, 3)\n"
      "  End_Group\n"
      "  Group = Pixels\n"
      "    Type = string\n"
      "    Type__Value = (Real, SignedWord)\n"
      "    Base = double\n"
      "    Multiplier = double\n"
      "  End_Group\n"
      "  Object = Table\n"
      "    Name = string\n"
      "  End_Object\n"
      "  Note = string\n"
      "  Note__Repeated = true\n"
      "End_Object\n"
      "Group = Info\n"
      "  Flag = boolean\n"
      "  Count = integer\n"
      "  Count__Range = (0, 5)\n"
      "  Count__Value = 7\n"
      "End_Group\n"
      "Version = integer\n"
      "Version__Required = True\n"
      "End\n";

  // Each value sits on an edge of its rule: Lines = 0 still counts as positive, Bands = 3 is the
  // last entry of its list, REAL differs from Real in case, and Count = 5 is the upper end of its
  // range.
  const char *completeInput =
      "Object = Cube\n"
      "  Group = Dimensions\n"
      "    Samples = 10\n"
      "    Lines = 0\n"
      "    Bands = 3\n"
      "  End_Group\n"
      "  Group = Pixels\n"
      "    Type = REAL\n"
      "    Base = 0.0\n"
      "    Multiplier = 1.0\n"
      "  End_Group\n"
      "  Object = Table\n"
      "    Name = abc\n"
      "  End_Object\n"
      "  Note = one\n"
      "  Note = two\n"
      "End_Object\n"
      "Group = Info\n"
      "  Flag = TRUE\n"
      "  Count = 5\n"
      "End_Group\n"
      "Version = 2\n"
      "End\n";

  //! Checks one keyword against a template keyword with optional companions.
  struct ValueCase {
    std::string type;                  // the template keyword's type word
    std::string sign;                  // the "__Type" companion's value
    std::string limitsName;            // "K__Range", "K__Value" or "" for none
    std::vector<std::string> limits;   // the companion's values
    std::vector<std::string> values;   // the values under validation
    std::string error;                 // the newest error text, "" when valid
  };
}


TEST(PvlValidation, KeywordValues) {
  using namespace validationTest;
  // Three of the messages name the keyword under validation, Input. The fourth names the template
  // keyword, K.
  const std::string range = "\"Input\" is not in the specified Range";
  const std::string list = "\"Input\" has value not in the accepted list";
  const std::string sign = "\"Input\" has invalid value";
  const std::string wrong = "Wrong Type of value in the Keyword \"K\" \n";
  // Range ends are included: with 1 to 10 both ends pass while 0 and 11 fail. The bounds need not
  // be integers, so 1 passes between 0.5 and 1.5. Zero counts as positive and never as negative. A
  // null in any case passes the numeric and boolean checks, but not a string's list. A boolean
  // takes true and false, not yes. Words that are not known, such as the sign "other" or the type
  // "real", check nothing, so even -99 and x pass there.
  std::vector<ValueCase> cases = {
    { "integer", "", "", {}, {"1", "NULL", "3"}, "" },
    { "integer", "", "", {}, {"null", "Null"}, "" },
    { "INTEGER", "", "", {}, {"-7"}, "" },
    { "integer", "", "K__Range", {"1", "10"}, {"1", "10"}, "" },
    { "integer", "", "K__Range", {"1", "10"}, {"5", "0"}, range },
    { "integer", "", "K__Range", {"1", "10"}, {"11"}, range },
    { "integer", "", "K__Range", {"0.5", "1.5"}, {"1"}, "" },
    // The container finds a companion as keyword names compare, so its kind
    // does not depend on case or underscores.
    { "integer", "", "K__range", {"0", "10"}, {"5"}, "" },
    { "integer", "", "K_RANGE", {"0", "10"}, {"11"}, range },
    { "integer", "", "Krange__Value", {"1", "2"}, {"3"}, list },
    { "integer", "", "K__Value", {"1", "2", "3"}, {"2", "3"}, "" },
    { "integer", "", "K__Value", {"1", "2", "3"}, {"4"}, list },
    { "integer", "positive", "", {}, {"0", "12"}, "" },
    { "integer", "positive", "", {}, {"-1"}, sign },
    { "integer", "POSITIVE", "", {}, {"-1"}, sign },
    { "integer", "negative", "", {}, {"0"}, sign },
    { "integer", "negative", "", {}, {"-1"}, "" },
    { "integer", "other", "", {}, {"-1"}, "" },
    // Within a value: range before sign.
    { "integer", "negative", "K__Range", {"-10", "10"}, {"20"}, range },
    { "integer", "negative", "K__Range", {"-10", "10"}, {"5"}, sign },
    { "double", "", "K__Range", {"0.5", "1.5"}, {"0.5", "1.5", "null"}, "" },
    { "double", "", "K__Range", {"0.5", "1.5"}, {"0.4999"}, range },
    { "double", "", "K__Range", {"0.5", "1.5"}, {"1.5000001"}, range },
    { "double", "", "K__Value", {"0.5", "2.25"}, {"2.25"}, "" },
    { "double", "", "K__Value", {"0.5", "2.25"}, {"2.26"}, list },
    { "double", "positive", "", {}, {"0.0"}, "" },
    { "double", "negative", "", {}, {"0.0"}, sign },
    { "double", "negative", "", {}, {"-1e-9"}, "" },
    { "boolean", "", "", {}, {"True", "FALSE", "Null"}, "" },
    { "boolean", "", "", {}, {"true", "yes"}, wrong },
    { "string", "", "K__Value", {"abc", "Def"}, {"ABC", "def"}, "" },
    { "string", "", "K__Value", {"abc"}, {"null"}, wrong },
    { "string", "", "K__Value", {"abc"}, {"abd"}, wrong },
    { "string", "", "", {}, {"anything", "null"}, "" },
    { "string", "", "K__Range", {"a", "b"}, {"zzz"}, "" },    // a range does not apply
    { "real", "positive", "K__Range", {"1", "2"}, {"-99", "x"}, "" },
  };

  for (ValueCase const &c : cases) {
    PvlKeyword tmpl("K", c.type);
    PvlKeyword limits(c.limitsName);
    for (std::string const &v : c.limits) limits.AddValue(v);
    PvlKeyword input("Input");
    for (std::string const &v : c.values) input.AddValue(v);
    // A null pointer stands for a template keyword without a range or a list, which differs from a
    // companion that is there but has no values.
    PvlKeyword const *limitsPtr = c.limitsName.empty() ? nullptr : &limits;

    // Takes the first value for the message, so each case needs at least one.
    std::string label = c.type + "/" + c.sign + "/" + c.limitsName + " " + input[0];
    if (c.error.empty()) {
      EXPECT_NO_THROW(tmpl.ValidateKeyword(input, c.sign, limitsPtr)) << label;
      // A valid value must also leave no entry in the store; an error caught and forgotten on the
      // way would show here.
      EXPECT_EQ(iException::Errors(), "") << label;
      iException::Clear();
      continue;
    }
    Failure f = failureOf([&] { tmpl.ValidateKeyword(input, c.sign, limitsPtr); });
    EXPECT_EQ(f.type, iException::UserError) << label;
    EXPECT_EQ(f.errors, "**USER ERROR** " + c.error) << label;
  }
}


TEST(PvlValidation, ConversionFailures) {
  using namespace validationTest;
  PvlKeyword integer("K", "integer");
  // The first value converts and the second does not, so the check has to go through all values
  // and not stop after the first.
  PvlKeyword input("Lines", "1");
  input.AddValue("1.5");

  // The conversion's own entry stays beneath the new one.
  Failure f = failureOf([&] { integer.ValidateKeyword(input); });
  EXPECT_EQ(f.type, iException::UserError);
  std::string head = "**USER ERROR** \"Lines\" expects an Integer value\n**PARSE ERROR** ";
  // Only the beginning is compared, because the rest is the wording of the number conversion.
  EXPECT_EQ(f.errors.substr(0, head.size()), head) << f.errors;

  // A double's conversion error passes through unchanged.
  PvlKeyword dbl("K", "double");
  PvlKeyword text("Base", "abc");
  f = failureOf([&] { dbl.ValidateKeyword(text); });
  EXPECT_EQ(f.type, iException::ParseError);
  // No line end means a single entry: unlike the integer case, nothing is put on top of the
  // conversion error, and the keyword is not named either.
  EXPECT_EQ(f.errors.find("\n"), std::string::npos) << f.errors;
  EXPECT_EQ(f.errors.find("Base"), std::string::npos) << f.errors;

  // Bounds and list entries that are not numbers, and a range of one value.
  PvlKeyword one("K", "1");
  // A fault in the template's own bounds comes out as a parse error although the value 1 is valid.
  PvlKeyword badRange("K__Range", "a");
  badRange.AddValue("5");
  f = failureOf([&] { integer.ValidateKeyword(one, "", &badRange); });
  EXPECT_EQ(f.type, iException::ParseError);

  // The lower bound is there and the upper one is not, so the error comes from reading index 1 and
  // is of the programmer's kind, not the user's.
  PvlKeyword shortRange("K__Range", "0");
  f = failureOf([&] { integer.ValidateKeyword(one, "", &shortRange); });
  EXPECT_EQ(f.type, iException::ProgrammerError);
  EXPECT_NE(f.errors.find("Array subscript [1]"), std::string::npos) << f.errors;

  PvlKeyword badList("K__Value", "x");
  f = failureOf([&] { integer.ValidateKeyword(one, "", &badList); });
  EXPECT_EQ(f.type, iException::ParseError);

  // A template keyword without a type word checks nothing.
  PvlKeyword untyped("K");
  EXPECT_NO_THROW(untyped.ValidateKeyword(text));
}


TEST(PvlValidation, ACompletelyDescribedDocumentLeavesNothing) {
  using namespace validationTest;
  Pvl tmpl = parse(cubeTemplate);
  // Taken before the call, to compare the template and the input with their state after it.
  std::string before = dump(tmpl);
  Pvl input = parse(completeInput);
  std::string inputBefore = dump(input);

  // results starts with old content, which has to be gone afterwards: the call replaces it by a
  // copy of the input and then removes from that copy whatever it has validated.
  Pvl results = parse("Stale = 1\nGroup = Old\n  K = 1\nEnd_Group\nEnd\n");
  tmpl.ValidatePvl(input, results);
  EXPECT_EQ(results.Keywords(), 0);
  EXPECT_EQ(results.Groups(), 0);
  EXPECT_EQ(results.Objects(), 0);
  EXPECT_EQ(dump(tmpl), before);        // the template is never changed
  EXPECT_EQ(dump(input), inputBefore);  // nor the input
}


TEST(PvlValidation, WhatTheTemplateDoesNotDescribeRemains) {
  using namespace validationTest;
  Pvl tmpl = parse(cubeTemplate);
  // Extra, Columns, Unknown, Unlisted and Other have no entry in the template. The second Version
  // is abc, which is no integer, but it goes unexamined like the second Samples and causes no
  // error.
  Pvl input = parse(
      "Object = Cube\n"
      "  Group = Dimensions\n"
      "    Samples = 10\n"
      "    Samples = 1000\n"        // a second occurrence without __Repeated stays unexamined
      "    Extra = 1\n"
      "  End_Group\n"
      "  Note = one\n"
      "  Note = 2\n"
      "  note = three\n"           // differs in case: not a repeat
      "  Object = Table\n"
      "    Name = t\n"
      "    Columns = 3\n"
      "  End_Object\n"
      "  Object = Unknown\n"
      "  End_Object\n"
      "End_Object\n"
      "Group = Unlisted\n"
      "  A = 1\n"
      "End_Group\n"
      "Version = 2\n"
      "Version = abc\n"
      "Other = x\n"
      "End\n");
  Pvl results;
  tmpl.ValidatePvl(input, results);
  // A block stays as long as something is left in it: Table for its Columns, Dimensions for Extra
  // and the second Samples, and Cube for these two. Unknown stays although it is empty, because
  // the template has no entry for it.
  EXPECT_EQ(dump(results),
            "Version=(abc);Other=(x);G:Unlisted{A=(1);}"
            "O:Cube{note=(three);G:Dimensions{Samples=(1000);Extra=(1);}"
            "O:Table{Columns=(3);}O:Unknown{}}");
}


TEST(PvlValidation, RepeatedKeywords) {
  using namespace validationTest;
  // Kept__Repeated is written True with a capital, which does not switch repeats on. Its first
  // occurrence is validated and removed, and the second one stays in the results.
  Pvl tmpl = parse(
      "Count = integer\n"
      "Count__Range = (1, 10)\n"
      "Count__Repeated = true\n"
      "Size = integer\n"
      "Size__Type = negative\n"
      "Size__Repeated = true\n"
      "Kept = integer\n"
      "Kept__Repeated = True\n"
      "End\n");

  // Further occurrences are checked by type only: 50 is out of range but passes.
  Pvl results;
  tmpl.ValidatePvl(parse("Count = 5\nCount = 50\nCount = null\nKept = 1\nKept = 2\nEnd\n"),
                   results);
  EXPECT_EQ(dump(results), "Kept=(2);");

  Failure f = failureOf([&] {
    tmpl.ValidatePvl(parse("Count = 5\nCount = x\nEnd\n"), results);
  });
  // Only the first line is compared, since the entry of the failed conversion follows it.
  EXPECT_EQ(f.type, iException::UserError);
  EXPECT_EQ(f.errors.substr(0, f.errors.find('\n')), "**USER ERROR** \"Count\" expects an Integer value");

  // The sign companion applies to repeats.
  f = failureOf([&] { tmpl.ValidatePvl(parse("Size = -1\nSize = 3\nEnd\n"), results); });
  EXPECT_EQ(f.errors, "**USER ERROR** \"Size\" has invalid value");

  // Repeats are visited from the last to the first.
  f = failureOf([&] {
    tmpl.ValidatePvl(parse("Count = 1\nCount = a\nCount = 2\nEnd\n"), results);
  });
  EXPECT_EQ(f.type, iException::UserError);
  // The first Count = 1 is validated and removed, then the repeats go from the back: 2 passes and
  // is removed, and a throws. From front to back, a would have failed first and the 2 would still
  // be there.
  EXPECT_EQ(dump(results), "Count=(a);");
}


TEST(PvlValidation, MissingRequiredItems) {
  using namespace validationTest;
  Pvl tmpl = parse(cubeTemplate);
  struct Case {
    const char *input;
    const char *error;
  };
  // Each input breaks one rule of cubeTemplate. Samples = 0 is below the range 1 to 100, Lines =
  // -4 is not positive, and Byte is not in the list of types. A required item is asked for only
  // where its parent is present: the first input fails at Cube and never gets to Dimensions.
  std::vector<Case> cases = {
    { "Version = 1\nEnd\n", "Object \"Cube\" Not Found in the Template File\n" },
    { "Object = Cube\n  Note = n\nEnd_Object\nEnd\n",
      "Group \"Dimensions\" Not Found in the Template File\n" },
    { "Object = Cube\n  Group = Dimensions\n    Lines = 1\n  End_Group\nEnd_Object\nEnd\n",
      "Keyword \"Samples\" Not Found in the Template File\n" },
    { "Object = Cube\n  Group = Dimensions\n  End_Group\nEnd_Object\nEnd\n",
      "Group \"Dimensions\" has no Keywords\n" },
    // A present but empty group fails even when all its template keywords are optional.
    { "Object = Cube\n  Group = Dimensions\n    Samples = 1\n  End_Group\nEnd_Object\n"
      "Group = Info\nEnd_Group\nEnd\n", "Group \"Info\" has no Keywords\n" },
    { "Object = Cube\n  Group = Dimensions\n    Samples = 0\n  End_Group\nEnd_Object\nEnd\n",
      "\"Samples\" is not in the specified Range" },
    { "Object = Cube\n  Group = Dimensions\n    Samples = 1\n    Lines = -4\n  End_Group\n"
      "End_Object\nEnd\n", "\"Lines\" has invalid value" },
    { "Object = Cube\n  Group = Dimensions\n    Samples = 1\n  End_Group\n"
      "  Group = Pixels\n    Type = Byte\n  End_Group\nEnd_Object\nEnd\n",
      "Wrong Type of value in the Keyword \"Type\" \n" },
    { "Object = Cube\n  Group = Dimensions\n    Samples = 1\n  End_Group\nEnd_Object\n"
      "Group = Info\n  Flag = maybe\nEnd_Group\nEnd\n",
      "Wrong Type of value in the Keyword \"Flag\" \n" },
  };
  for (Case const &c : cases) {
    // A new result document for each case, so nothing left by the case before can take part in it.
    Pvl results;
    Failure f = failureOf([&] { tmpl.ValidatePvl(parse(c.input), results); });
    EXPECT_EQ(f.type, iException::UserError) << c.input;
    EXPECT_EQ(f.errors, std::string("**USER ERROR** ") + c.error) << c.input;
  }

  // Optional items may be missing; "True" does not make Version required.
  Pvl results;
  // Info, Pixels and Table are absent as well as Version, and nothing is reported for them.
  EXPECT_NO_THROW(tmpl.ValidatePvl(
      parse("Object = Cube\n  Group = Dimensions\n    Samples = 1\n  End_Group\nEnd_Object\nEnd\n"),
      results));
  EXPECT_EQ(dump(results), "");
}


TEST(PvlValidation, OnlyTheRangeAppliesWhenBothAreGiven) {
  using namespace validationTest;
  Pvl tmpl = parse(cubeTemplate);
  std::string base = "Object = Cube\n  Group = Dimensions\n    Samples = 1\n  End_Group\n"
                     "End_Object\nGroup = Info\n  Count = ";
  Pvl results;
  // The template gives Count the range 0 to 5 and the list 7. The value 3 passes although it is
  // not in the list, and 7 fails although it is, so the list is not looked at when there is a
  // range.
  EXPECT_NO_THROW(tmpl.ValidatePvl(parse(base + "3\nEnd_Group\nEnd\n"), results));
  Failure f = failureOf([&] { tmpl.ValidatePvl(parse(base + "7\nEnd_Group\nEnd\n"), results); });
  EXPECT_EQ(f.errors, "**USER ERROR** \"Count\" is not in the specified Range");
}


TEST(PvlValidation, ResultsKeepWhatWasRemovedBeforeAnError) {
  using namespace validationTest;
  Pvl tmpl = parse(cubeTemplate);
  Pvl results;
  // Objects are validated before the keywords of the same level, so when Bands = 9 fails against
  // its list (1, 3), Version has not had its turn yet and remains in the results.
  Failure f = failureOf([&] {
    tmpl.ValidatePvl(parse(
        "Object = Cube\n"
        "  Group = Dimensions\n    Samples = 4\n    Lines = 2\n    Bands = 9\n  End_Group\n"
        "End_Object\n"
        "Version = 1\n"
        "End\n"), results);
  });
  EXPECT_EQ(f.errors, "**USER ERROR** \"Bands\" has value not in the accepted list");
  // Samples and Lines were validated and removed; Bands and the rest are untouched.
  EXPECT_EQ(dump(results), "Version=(1);O:Cube{G:Dimensions{Bands=(9);}}");
}


TEST(PvlValidation, ObjectGroupAndContainerLevels) {
  using namespace validationTest;
  Pvl tmpl = parse(cubeTemplate);
  PvlObject const &cube = tmpl.FindObject("Cube");

  // An object is validated in place: objects, then groups, then its keywords.
  Pvl input = parse(completeInput);
  // A copy of the object, so the calls below empty the copy and leave input as it was.
  PvlObject object = input.FindObject("Cube");
  object.AddKeyword(PvlKeyword("Leftover", "1"));
  cube.ValidateObject(object);
  EXPECT_EQ(dump(object), "Leftover=(1);");

  // An empty group is an error when validated directly too, even before any required keyword is
  // looked for.
  PvlGroup group("Dimensions");
  Failure f = failureOf([&] { cube.FindGroup("Dimensions").ValidateGroup(group); });
  EXPECT_EQ(f.errors, "**USER ERROR** Group \"Dimensions\" has no Keywords\n");

  group.AddKeyword(PvlKeyword("Samples", "5"));
  group.AddKeyword(PvlKeyword("Bands", "1"));
  cube.FindGroup("Dimensions").ValidateGroup(group);
  EXPECT_EQ(group.Keywords(), 0);

  // Used only as a container for keywords; its name takes no part in the check.
  PvlGroup keywords("K");
  keywords.AddKeyword(PvlKeyword("Note", "a"));
  keywords.AddKeyword(PvlKeyword("Note", "b"));
  keywords.AddKeyword(PvlKeyword("Other", "c"));
  cube.ValidateAllKeywords(keywords);
  EXPECT_EQ(keywords.Keywords(), 1);
  EXPECT_EQ(keywords[0].Name(), "Other");

  // The repeat step alone removes every exact-name occurrence.
  PvlGroup repeats("R");
  repeats.AddKeyword(PvlKeyword("Note", "a"));
  repeats.AddKeyword(PvlKeyword("NOTE", "b"));
  repeats.AddKeyword(PvlKeyword("Note", "c"));
  // Called alone, this step treats the first occurrence like the others. In a full validation that
  // one has already been checked and removed. NOTE stays because exact spelling decides here,
  // unlike in a search by name.
  cube.ValidateRepeatOption(cube.FindKeyword("Note"), repeats);
  ASSERT_EQ(repeats.Keywords(), 1);
  EXPECT_EQ(repeats[0][0], "b");
}


TEST(PvlValidation, TemplateReadFromAFile) {
  using namespace validationTest;
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("cube.tpl"), cubeTemplate);
  Pvl tmpl(dir.file("cube.tpl"));
  Pvl results;
  tmpl.ValidatePvl(parse(completeInput), results);
  EXPECT_EQ(dump(results), "");

  // Validating into the template itself leaves a valid result.
  Pvl self(dir.file("cube.tpl"));
  // Template and result are one object here, so filling the result must not destroy the rules
  // before they have been applied.
  self.ValidatePvl(parse(completeInput), self);
  EXPECT_EQ(dump(self), "");
}


// ------------------------------------------------------------------ writing

namespace writing {
  std::string written(Pvl &pvl) {
    std::ostringstream os;
    os << pvl;
    return os.str();
  }

  PvlKeyword key(std::string const &name, std::string const &value, std::string const &unit = "") {
    return PvlKeyword(name, value, unit);
  }

  //! The document of the layout example: Image (Core, Instrument) and Label.
  Pvl imageLabel() {
    // Blocks are built from the inside out, each one filled before it is added to its parent. The
    // local blocks end with this function, so the returned document has to hold copies of them.
    Pvl pvl;
    PvlObject image("Image");
    PvlObject core("Core");
    core.AddKeyword(key("StartByte", "1"));
    core.AddKeyword(key("Format", "Tile"));
    PvlGroup dims("Dimensions");
    dims.AddKeyword(key("Samples", "512"));
    dims.AddKeyword(key("Lines", "512"));
    dims.AddKeyword(key("Bands", "1"));
    core.AddGroup(dims);
    image.AddObject(core);
    PvlGroup instrument("Instrument");
    instrument.AddKeyword(key("TargetName", "Mars"));
    image.AddGroup(instrument);
    pvl.AddObject(image);
    PvlObject label("Label");
    label.AddKeyword(key("Bytes", "256"));
    pvl.AddObject(label);
    return pvl;
  }

  // Shows the layout rules: two spaces for each level, equal signs aligned within one block, as
  // Format is padded to the 9 characters of StartByte, and a blank line between neighbouring
  // blocks. No line end follows the last End.
  const char *const c_imageLabelText =
      "Object = Image\n"
      "  Object = Core\n"
      "    StartByte = 1\n"
      "    Format    = Tile\n"
      "\n"
      "    Group = Dimensions\n"
      "      Samples = 512\n"
      "      Lines   = 512\n"
      "      Bands   = 1\n"
      "    End_Group\n"
      "  End_Object\n"
      "\n"
      "  Group = Instrument\n"
      "    TargetName = Mars\n"
      "  End_Group\n"
      "End_Object\n"
      "\n"
      "Object = Label\n"
      "  Bytes = 256\n"
      "End_Object\n"
      "End";

  //! Differences between two keywords: name, values, units and comments.
  void expectSameKeyword(PvlKeyword const &a, PvlKeyword const &b, std::string const &where) {
    EXPECT_EQ(a.Name(), b.Name()) << where;
    // The sizes have to agree before the values are indexed. A failed ASSERT leaves only this
    // function, so the caller goes on with the next keyword and can report more than one
    // difference.
    ASSERT_EQ(a.Size(), b.Size()) << where << " " << a.Name();
    for (int i = 0; i < a.Size(); i++) {
      EXPECT_EQ(a[i], b[i]) << where << " " << a.Name() << "[" << i << "]";
      EXPECT_EQ(a.Unit(i), b.Unit(i)) << where << " " << a.Name() << "[" << i << "]";
    }
    ASSERT_EQ(a.Comments(), b.Comments()) << where << " " << a.Name();
    for (int i = 0; i < a.Comments(); i++) EXPECT_EQ(a.Comment(i), b.Comment(i)) << where;
  }

  void expectSameContainer(PvlContainer const &a, PvlContainer const &b, std::string const &where) {
    EXPECT_EQ(a.Comments(), b.Comments()) << where;
    // Runs to the smaller of the two counts, since the count check above does not stop the
    // function when they differ.
    for (int i = 0; i < std::min(a.Comments(), b.Comments()); i++) {
      EXPECT_EQ(a.Comment(i), b.Comment(i)) << where;
    }
    ASSERT_EQ(a.Keywords(), b.Keywords()) << where;
    for (int i = 0; i < a.Keywords(); i++) expectSameKeyword(a[i], b[i], where);
  }

  void expectSameObject(PvlObject const &a, PvlObject const &b, std::string const &where) {
    // Goes through keywords, objects and groups, and calls itself for nested objects. where grows
    // by the name of each level, for example "nesting/Image/Core/Dimensions", so a failure tells
    // its place in the tree.
    expectSameContainer(a, b, where);
    ASSERT_EQ(a.Objects(), b.Objects()) << where;
    for (int i = 0; i < a.Objects(); i++) {
      EXPECT_EQ(a.Object(i).Name(), b.Object(i).Name()) << where;
      expectSameObject(a.Object(i), b.Object(i), where + "/" + a.Object(i).Name());
    }
    ASSERT_EQ(a.Groups(), b.Groups()) << where;
    for (int i = 0; i < a.Groups(); i++) {
      EXPECT_EQ(a.Group(i).Name(), b.Group(i).Name()) << where;
      expectSameContainer(a.Group(i), b.Group(i), where + "/" + a.Group(i).Name());
    }
  }

  std::string words(int count) {
    // Joins numbered words with single spaces: words(3) gives "word0 word1 word2".
    std::string s;
    for (int i = 0; i < count; i++) s += (i ? " " : "") + std::string("word") + iString(i);
    return s;
  }

  //! The names of the entries of a directory.
  std::vector<std::string> entries(std::string const &dir) {
    // Sorted, because the order in which a folder is listed is not specified. The write tests use
    // the list to show that no helper file is left behind.
    std::vector<std::string> names;
    for (auto const &e : std::filesystem::directory_iterator(dir)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  //! Read system calls of this process so far, -1 when the system does not tell.
  long long readCalls() {
    // Linux lists the counters of the process here, one name and number to a line, and syscr
    // counts read calls. Reading this list takes calls too, so only differences between two
    // results are of use. Without the file the loop does not run and the answer is -1.
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value;
    while (io >> name >> value) {
      if (name == "syscr:") return value;
    }
    return -1;
  }
}

TEST(PvlWrite, DocumentLayout) {
  Pvl pvl = writing::imageLabel();
  EXPECT_EQ(writing::written(pvl), writing::c_imageLabelText);
  // Writing hands a formatter, indents and name widths down the tree. None of them may stay
  // behind, or a later write of a single block would come out with the settings of this one.
  EXPECT_EQ(pvl.GetFormat(), nullptr);
  EXPECT_EQ(pvl.Object(0).GetFormat(), nullptr);
  EXPECT_EQ(pvl.Object(0).Object(0).Group(0).Indent(), 0);
  EXPECT_EQ(pvl.Object(0).Object(0).Group(0)[0].Width(), 0);
}

TEST(PvlWrite, DocumentShapes) {
  struct Case {
    std::string name;
    Pvl pvl;
    std::string expected;
  };
  std::vector<Case> cases;
  // The expected texts hold these rules: a blank line separates comments, keywords and blocks from
  // each other, but none stands in front of the terminator that follows a block, and an empty
  // terminator leaves no text at all.
  cases.push_back({ "empty", Pvl(), "End" });
  {
    Pvl pvl;
    pvl.SetTerminator("");
    cases.push_back({ "no terminator", pvl, "" });
  }
  {
    Pvl pvl;
    pvl.AddComment("# one");
    // Added without a comment sign, this one is written as "# two".
    pvl.AddComment("two");
    cases.push_back({ "comments only", pvl, "# one\n# two\n\nEnd" });
  }
  {
    Pvl pvl;
    pvl.AddComment("# head");
    pvl.AddKeyword(writing::key("A", "1"));
    // A keyword with one empty value and a keyword with no value are both written as Null, so the
    // text does not tell them apart.
    pvl.AddKeyword(writing::key("Empty", ""));
    pvl.AddKeyword(PvlKeyword("None"));
    pvl.AddGroup(PvlGroup("G"));
    cases.push_back({ "keywords and group", pvl,
                      "# head\n\nA     = 1\nEmpty = Null\nNone  = Null\n\nGroup = G\nEnd_Group\nEnd" });
  }
  {
    Pvl pvl;
    pvl.AddObject(PvlObject("O"));
    pvl.AddGroup(PvlGroup("G"));
    pvl.AddGroup(PvlGroup("H"));
    pvl.SetTerminator("END");
    cases.push_back({ "blocks", pvl,
                      "Object = O\nEnd_Object\n\nGroup = G\nEnd_Group\n\nGroup = H\nEnd_Group\nEND" });
  }
  {
    // The template orders the second object first: the blank line after the
    // keywords goes before the first object written.
    Pvl pvl;
    pvl.AddKeyword(writing::key("K", "1"));
    PvlObject a("A");
    a.AddKeyword(writing::key("a", "1"));
    PvlObject b("B");
    b.AddKeyword(writing::key("b", "2"));
    pvl.AddObject(a);
    pvl.AddObject(b);
    // static, because the document only refers to its template and is written after this block has
    // ended.
    static Pvl format;
    format.AddObject(PvlObject("B"));
    pvl.SetFormatTemplate(format);
    cases.push_back({ "template objects", pvl,
                      "K = 1\n\nObject = B\n  b = 2\nEnd_Object\n\nObject = A\n  a = 1\nEnd_Object\nEnd" });
  }
  for (Case &c : cases) EXPECT_EQ(writing::written(c.pvl), c.expected) << c.name;
}

TEST(PvlWrite, TemplateFromAFileWithIncludes) {
  OrvaTest::TempDir dir;
  // This file names a further include that does not exist. A missing include stops a write with an
  // error, so the expected text below also shows that an include inside an included file is not
  // followed.
  OrvaTest::writeFile(dir.file("include.tpl"),
                      "# ignored\nLines = 1\nGroup = Second\n  Y = 1\nEnd_Group\n"
                      "Orva:PvlTemplate:File = \"" + dir.file("never.tpl") + "\"\nEnd\n");
  OrvaTest::writeFile(dir.file("label.tpl"),
                      "Samples = 1\n"
                      "Orva:PvlTemplate:File = \"" + dir.file("include.tpl") + "\"\n"
                      "Group = First\n  B = 1\nEnd_Group\nEnd\n");
  Pvl pvl;
  pvl.AddKeyword(writing::key("Lines", "2"));
  pvl.AddKeyword(writing::key("Other", "3"));
  pvl.AddKeyword(writing::key("Samples", "4"));
  PvlGroup first("First");
  first.AddKeyword(writing::key("A", "1"));
  first.AddKeyword(writing::key("B", "2"));
  PvlGroup second("Second");
  second.AddKeyword(writing::key("X", "1"));
  second.AddKeyword(writing::key("Y", "2"));
  // The groups are added as Third, First, Second. The include line stands in front of First in the
  // template, so Second, which comes from the included file, is written first, then First, and
  // Third last because no template entry names it. Keywords follow the same rule: Y comes before
  // X, and B before A.
  pvl.AddGroup(PvlGroup("Third"));
  pvl.AddGroup(first);
  pvl.AddGroup(second);
  pvl.SetFormatTemplate(dir.file("label.tpl"));

  // The comment of the include file's keyword is a comment of that template entry.
  EXPECT_EQ(writing::written(pvl),
            "Samples = 4\n"
            "\n"
            "# ignored\n"
            "Lines   = 2\n"
            "Other   = 3\n"
            "\n"
            "Group = Second\n"
            "  Y = 2\n"
            "  X = 1\n"
            "End_Group\n"
            "\n"
            "Group = First\n"
            "  B = 2\n"
            "  A = 1\n"
            "End_Group\n"
            "\n"
            "Group = Third\n"
            "End_Group\n"
            "End");
  // The template's group order was applied to this group for the write only and must not stay with
  // it.
  EXPECT_FALSE(pvl.Group(1).HasFormatTemplate());
}

TEST(PvlWrite, MissingIncludeFile) {
  Pvl format;
  format.AddKeyword(PvlKeyword("Orva:PvlTemplate:File", "$HOME/absent.tpl"));
  Pvl pvl = writing::imageLabel();
  pvl.SetFormatTemplate(format);
  std::ostringstream os;
  // The message shows the name as the template gives it, with the variable not expanded.
  OrvaTest::expectError([&]() { os << pvl; }, iException::IoError,
                        "Could not open the template file [$HOME/absent.tpl]");
  // The include of the document's own template is read before any text goes out, so the stream is
  // still empty after the failure.
  EXPECT_EQ(os.str(), "");
  EXPECT_EQ(pvl.GetFormat(), nullptr);
}

TEST(PvlWrite, TextBeforeAFailureStaysInTheStream) {
  // An object whose template names a missing file, and a keyword that no PVL
  // text writes faithfully, each after a block that was written whole.
  PvlObject first("A");
  first.AddKeyword(PvlKeyword("K", "1"));
  PvlObject missing("B");
  PvlObject format("B");
  // This template belongs to the object B and not to the document, so it is looked at only when
  // B's turn comes and A is already written.
  format.AddKeyword(PvlKeyword("Orva:PvlTemplate:File", "$HOME/absent.tpl"));
  missing.SetFormatTemplate(format);
  PvlGroup unwritable("G");
  unwritable.AddKeyword(PvlKeyword("K1", "1"));
  // The value holds spaces and both kinds of quotation mark, so neither kind can enclose it.
  unwritable.AddKeyword(PvlKeyword("Bad", "a \"b\" 'c'"));

  struct Case {
    const char *name;
    // Builds the document inside the loop; the functions refer to the blocks above, which live
    // until the test ends.
    std::function<void(Pvl &)> build;
    iException::errType type;
    // The blank line behind End_Object and the padding of K1 to the 3 characters of Bad show how
    // far the work had gone when the failure came.
    std::string before;
  } cases[] = {
    { "object", [&](Pvl &p) { p.AddObject(first); p.AddObject(missing); }, iException::IoError,
      "Object = A\n  K = 1\nEnd_Object\n\n" },
    { "keyword", [&](Pvl &p) { p.AddObject(first); p.AddGroup(unwritable); },
      iException::UserError, "Object = A\n  K = 1\nEnd_Object\n\nGroup = G\n  K1  = 1\n" },
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    Pvl pvl;
    c.build(pvl);
    std::ostringstream os;
    try {
      os << pvl;
      ADD_FAILURE() << "no error";
    }
    catch (iException &e) {
      EXPECT_EQ(e.Type(), c.type);
    }
    iException::Clear();
    EXPECT_EQ(os.str(), c.before);
    // The formatter is taken away after a failure as well, so the document can be written again.
    EXPECT_EQ(pvl.GetFormat(), nullptr);
  }
}

TEST(PvlWrite, FilesEndWithALineEnd) {
  OrvaTest::TempDir dir;
  Pvl pvl = writing::imageLabel();
  // A stream ends with the bare terminator, while a file gets one line end more. A document that
  // gives no text at all leaves a file of no bytes, without a lone line end.
  pvl.Write(dir.file("label.pvl"));
  EXPECT_EQ(OrvaTest::readFile(dir.file("label.pvl")), std::string(writing::c_imageLabelText) + "\n");
  EXPECT_EQ(pvl.GetFormat(), nullptr);

  Pvl empty;
  empty.Write(dir.file("empty.pvl"));
  EXPECT_EQ(OrvaTest::readFile(dir.file("empty.pvl")), "End\n");
  empty.SetTerminator("");
  empty.Write(dir.file("empty.pvl"));
  EXPECT_EQ(OrvaTest::readFile(dir.file("empty.pvl")), "");

  // The document keeps only a pointer to this formatter, so it is declared first and outlives the
  // document. It also has to be in place after the write, unlike one the write made for itself.
  PvlFormatPds pds;
  Pvl pdsLabel;
  pdsLabel.AddKeyword(writing::key("Record_Type", "FIXED_LENGTH"));
  pdsLabel.SetFormat(&pds);
  pdsLabel.Write(dir.file("pds.lbl"));
  // With this formatter names are written in capitals and each line ends in a carriage return and
  // a line feed, the one behind the terminator included.
  EXPECT_EQ(OrvaTest::readFile(dir.file("pds.lbl")), "RECORD_TYPE = FIXED_LENGTH\r\nEnd\r\n");
  EXPECT_EQ(pdsLabel.GetFormat(), &pds);

  // The name is expanded.
  pvl.Write("$HOME/home.pvl");
  EXPECT_EQ(OrvaTest::readFile(OrvaTest::homeDir() + "/home.pvl"),
            std::string(writing::c_imageLabelText) + "\n");
  // This file lies outside the temporary folder, so the test has to remove it itself.
  std::remove((OrvaTest::homeDir() + "/home.pvl").c_str());
}

TEST(PvlWrite, FailedWriteKeepsTheOldFile) {
  OrvaTest::TempDir dir;
  const std::string name = dir.file("label.pvl");
  OrvaTest::writeFile(name, "Old = 1\nEnd\n");

  Pvl format;
  // The write fails while the text is being made, with the target file already there, which is the
  // moment at which a file cut short beforehand would be lost.
  format.AddKeyword(PvlKeyword("Orva:PvlTemplate:File", "$HOME/absent.tpl"));
  Pvl pvl = writing::imageLabel();
  pvl.SetFormatTemplate(format);
  std::string errors = OrvaTest::errorsOf([&]() { pvl.Write(name); });
  EXPECT_EQ(errors, "**I/O ERROR** Unable to write PVL to file [" + name + "]\n"
                    "**I/O ERROR** Could not open the template file [$HOME/absent.tpl]");
  EXPECT_EQ(OrvaTest::readFile(name), "Old = 1\nEnd\n");
  // One name in the folder means that a helper file made for the replacement was cleared away.
  EXPECT_EQ(writing::entries(dir.path()), std::vector<std::string>{ "label.pvl" });

  // A file that did not exist is not made.
  OrvaTest::expectError([&]() { pvl.Write(dir.file("new.pvl")); }, iException::IoError,
                        "Unable to write PVL to file [" + dir.file("new.pvl") + "]");
  EXPECT_EQ(writing::entries(dir.path()), std::vector<std::string>{ "label.pvl" });
  EXPECT_EQ(pvl.GetFormat(), nullptr);
}

TEST(PvlWrite, ReplacedFilesKeepPermissionsAndLinks) {
  OrvaTest::TempDir dir;
  const std::string name = dir.file("label.pvl");
  OrvaTest::writeFile(name, "Old = 1\n");
  // 0640 differs from what a new file gets under the usual masks, so a replacement that did not
  // take over the old permissions would be noticed.
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
  Pvl pvl;
  pvl.AddKeyword(writing::key("New", "2"));
  pvl.Write(name);
  EXPECT_EQ(OrvaTest::readFile(name), "New = 2\nEnd\n");
  struct stat info;
  ASSERT_EQ(::stat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // Through a link the file it names is replaced; the link stays.
  ASSERT_EQ(::symlink(name.c_str(), dir.file("link.pvl").c_str()), 0);
  pvl.AddKeyword(writing::key("More", "3"));
  pvl.Write(dir.file("link.pvl"));
  // lstat looks at the link itself, where stat would follow it to the file.
  ASSERT_EQ(::lstat(dir.file("link.pvl").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(OrvaTest::readFile(name), "New  = 2\nMore = 3\nEnd\n");
  EXPECT_EQ(writing::entries(dir.path()), (std::vector<std::string>{ "label.pvl", "link.pvl" }));

  // A new file gets the permissions the process's umask allows.
  mode_t mask = ::umask(022);
  ::umask(mask);
  // umask can only be read by setting it, so it was changed and put back just above, and the write
  // runs under the process's own mask. With a mask of 022 the result is 0666 without 022, which is
  // 0644.
  pvl.Write(dir.file("fresh.pvl"));
  ASSERT_EQ(::stat(dir.file("fresh.pvl").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
}

TEST(PvlWrite, ReadOnlyFilesAreNotReplaced) {
  OrvaTest::TempDir dir;
  const std::string name = dir.file("locked.pvl");
  OrvaTest::writeFile(name, "Old = 1\n");
  ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
  const std::string expected = "**I/O ERROR** Unable to create [" + name + "]";
  // For an ordinary user the permission bits alone refuse the write. The name must be refused
  // although the folder would allow a new file to take its place.
  if (::geteuid() != 0) {
    Pvl pvl;
    OrvaTest::expectError([&]() { pvl.Write(name); }, iException::IoError,
                          "Unable to create [" + name + "]");
  }
  else {
    // Permissions do not bind the superuser: the write is tried by another user, who may
    // write into the folder (so a replacement beside the file would succeed) but not the file.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group has to change first, since the process may no longer do so once it has given up
      // the superuser's identity. The child leaves through _exit in all cases, so it never runs on
      // into the parent's tests or its cleanup.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
      int code = 1;  // written
      try {
        Pvl pvl;
        pvl.Write(name);
      }
      catch (iException &e) {
        std::string errors = iException::Errors();
        // The newest entry is the first line of the report.
        std::string newest = errors.substr(0, errors.find('\n'));
        // Takes the message with or without an ending that begins with " in ", which may follow
        // the name.
        bool named = newest == expected || newest.rfind(expected + " in ", 0) == 0;
        code = (e.Type() == iException::IoError && named) ? 0 : 2;
      }
      ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended normally and was not stopped by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the file was written, 2: another error, 3: no other user";
  }
  EXPECT_EQ(OrvaTest::readFile(name), "Old = 1\n");
}

TEST(PvlWrite, FilesThatCannotBeOpened) {
  OrvaTest::TempDir dir;
  // None of the folders in between exist, and a write must not create them.
  const std::string name = dir.file("no/such/dir/x.pvl");
  Pvl pvl;
  OrvaTest::expectError([&]() { pvl.Write(name); }, iException::IoError,
                        "Unable to create [" + name + "]");
  OrvaTest::expectError([&]() { pvl.Append(name); }, iException::IoError,
                        "Unable to open [" + name + "]");
  // A folder and an empty name are refused with the same wording as a path that cannot be made;
  // Append says open where Write says create.
  OrvaTest::expectError([&]() { pvl.Write(dir.path()); }, iException::IoError,
                        "Unable to create [" + dir.path() + "]");
  OrvaTest::expectError([&]() { pvl.Write(""); }, iException::IoError, "Unable to create []");
  OrvaTest::expectError([&]() { pvl.Append(""); }, iException::IoError, "Unable to open []");
  EXPECT_TRUE(writing::entries(dir.path()).empty());
}

TEST(PvlWrite, FullDiskIsReported) {
  // This Linux device can be opened like a file, but each write to it fails for lack of space. So
  // the error arises after the open and must not be lost when the last buffered text goes out.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  Pvl pvl = writing::imageLabel();
  OrvaTest::expectError([&]() { pvl.Write("/dev/full"); }, iException::IoError,
                        "Unable to write PVL to file [/dev/full]");
  OrvaTest::expectError([&]() { pvl.Append("/dev/full"); }, iException::IoError,
                        "Unable to append PVL infomation to file [/dev/full]");
  EXPECT_EQ(pvl.GetFormat(), nullptr);
}

namespace writing {
  //! A document whose text runs over several of the blocks in which files are written.
  Pvl manyBlocks() {
    // Makes 2500 objects with 3 groups of 11 keywords each, 82500 keywords in all. One keyword in
    // every group has 30 values.
    Pvl pvl;
    for (int o = 0; o < 2500; o++) {
      PvlObject object("Observation_" + iString(o));
      object.AddComment("# Object " + iString(o));
      for (int g = 0; g < 3; g++) {
        PvlGroup group("Group_" + iString(g));
        for (int k = 0; k < 10; k++) {
          group.AddKeyword(PvlKeyword("Keyword_" + iString(k), iString(o * 10 + k) + ".25", "km"));
        }
        PvlKeyword values("Values");
        for (int v = 0; v < 30; v++) values.AddValue(iString(v) + ".5");
        group.AddKeyword(values);
        object.AddGroup(group);
      }
      pvl.AddObject(object);
    }
    return pvl;
  }
}

TEST(PvlWrite, LargeDocumentsAreWrittenWhole) {
  OrvaTest::TempDir dir;
  Pvl pvl = writing::manyBlocks();
  const std::string expected = writing::written(pvl) + "\n";
  // The text has to be over 3 MiB, 3145728 bytes; the tests with a size limit below rely on this
  // length too.
  ASSERT_GT(expected.size(), size_t(3) << 20);

  // A new file, then the same file replaced.
  const std::string name = dir.file("large.pvl");
  pvl.Write(name);
  // Compared inside EXPECT_TRUE, so that a failure does not print two texts of several megabytes.
  EXPECT_TRUE(OrvaTest::readFile(name) == expected);
  OrvaTest::writeFile(name, "Old = 1\nEnd\n");
  pvl.Write(name);
  EXPECT_TRUE(OrvaTest::readFile(name) == expected);
  EXPECT_EQ(writing::entries(dir.path()), std::vector<std::string>{ "large.pvl" });
  EXPECT_EQ(pvl.GetFormat(), nullptr);
}

TEST(PvlWrite, FailureAfterTheFirstBlocksIsReported) {
  OrvaTest::TempDir dir;
  const std::string name = dir.file("large.pvl");
  OrvaTest::writeFile(name, "Old = 1\nEnd\n");
  Pvl pvl = writing::manyBlocks();

  // Files may not grow beyond 2.5 MiB: the first blocks are written, a later one fails.
  struct rlimit before;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // 5 shifted left by 19 is 2621440 bytes, the 2.5 MiB wanted. The soft limit set below cannot be
  // higher than the hard one, so the test is skipped where that is lower.
  if (before.rlim_max != RLIM_INFINITY && before.rlim_max < (rlim_t(5) << 19)) {
    GTEST_SKIP() << "file size limit too low";
  }
  // By default the signal for an exceeded file size ends the process. Ignoring it turns the event
  // into a failed write, which the code under test can report.
  struct sigaction ignore = {}, previous;
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  struct rlimit small = before;
  // Only the soft limit is lowered; a process may raise that one again up to the hard limit
  // without special rights.
  small.rlim_cur = rlim_t(5) << 19;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The error is caught inside the helper, so the limit and the signal handling are put back
  // before anything is checked.
  std::string errors = OrvaTest::errorsOf([&]() { pvl.Write(name); });
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(errors, "**I/O ERROR** Unable to write PVL to file [" + name + "]");
  // The failure came after more than 2 MiB could be written, yet the old file is whole, so that
  // text did not go into it.
  EXPECT_TRUE(OrvaTest::readFile(name) == "Old = 1\nEnd\n");
  EXPECT_EQ(writing::entries(dir.path()), std::vector<std::string>{ "large.pvl" });
  EXPECT_EQ(pvl.GetFormat(), nullptr);
}

TEST(PvlWrite, Append) {
  OrvaTest::TempDir dir;
  const std::string name = dir.file("log.pvl");
  Pvl first;
  first.AddKeyword(writing::key("Run", "1"));
  // The file does not exist yet, and Append creates it.
  first.Append(name);
  EXPECT_EQ(OrvaTest::readFile(name), "Run = 1\nEnd\n");
  Pvl second;
  second.AddKeyword(writing::key("Run", "2"));
  second.SetTerminator("");
  second.Append(name);
  // Every appended document ends its last line, even without a terminator, so the next one starts
  // on a line of its own.
  EXPECT_EQ(OrvaTest::readFile(name), "Run = 1\nEnd\nRun = 2\n");

  // A document that cannot be written adds nothing.
  Pvl format;
  format.AddKeyword(PvlKeyword("Orva:PvlTemplate:File", "$HOME/absent.tpl"));
  second.SetFormatTemplate(format);
  std::string errors = OrvaTest::errorsOf([&]() { second.Append(name); });
  EXPECT_EQ(errors, "**I/O ERROR** Unable to append PVL infomation to file [" + name + "]\n"
                    "**I/O ERROR** Could not open the template file [$HOME/absent.tpl]");
  // The text is made in full before the file is touched; half a document at the end of a log would
  // spoil what follows.
  EXPECT_EQ(OrvaTest::readFile(name), "Run = 1\nEnd\nRun = 2\n");
  // A failed append to a file that does not exist must not leave an empty one behind.
  OrvaTest::expectError([&]() { second.Append(dir.file("other.pvl")); }, iException::IoError,
                        "Unable to append PVL infomation to file [" + dir.file("other.pvl") + "]");
  EXPECT_EQ(writing::entries(dir.path()), std::vector<std::string>{ "log.pvl" });
}

TEST(PvlWrite, IncludeFilesAreReadOncePerWrite) {
  if (writing::readCalls() < 0) GTEST_SKIP() << "the system does not count read calls";
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("order.tpl"), "B = 1\nA = 1\nEnd\n");

  // The template comes in from the caller because the returned document refers to it, and a local
  // one would be gone by the time of the write. Each group in the template holds nothing but the
  // include line, so every group of the document asks for the same file.
  auto document = [&](int groups, Pvl &format) {
    Pvl pvl;
    for (int i = 0; i < groups; i++) {
      PvlGroup g("G" + iString(i));
      g.AddKeyword(writing::key("A", "1"));
      g.AddKeyword(writing::key("B", "2"));
      pvl.AddGroup(g);
      PvlGroup order("G" + iString(i));
      order.AddKeyword(PvlKeyword("Orva:PvlTemplate:File", dir.file("order.tpl")));
      format.AddGroup(order);
    }
    pvl.SetFormatTemplate(format);
    return pvl;
  };
  // Counts the read calls of one write. The number includes those for reading the counter itself,
  // which drop out when two results are subtracted.
  auto callsToWrite = [&](Pvl &pvl, std::string &text) {
    long long before = writing::readCalls();
    text = writing::written(pvl);
    return writing::readCalls() - before;
  };

  Pvl formatOne;
  Pvl one = document(1, formatOne);
  Pvl formatMany;
  Pvl many = document(200, formatMany);
  std::string text;
  long long oneCalls = callsToWrite(one, text);
  long long manyCalls = callsToWrite(many, text);
  // Checks the last group, to make sure that the order from the include was applied to all the way
  // down and not just to the first group.
  EXPECT_NE(text.find("Group = G199\n  B = 2\n  A = 1\nEnd_Group"), std::string::npos);
  // Reading the file for every group would take at least 199 calls more for 200 groups than for
  // one. The limit of 20 leaves room for small variations and is still far below that.
  EXPECT_LT(manyCalls - oneCalls, 20) << oneCalls << " read calls for one group, " << manyCalls
                                      << " for 200";

  // Every write reads the include files afresh.
  OrvaTest::writeFile(dir.file("order.tpl"), "A = 1\nB = 1\nEnd\n");
  // The file now names A first, and the same document follows it, so nothing read from an include
  // is kept from one write to the next.
  EXPECT_EQ(writing::written(one), "Group = G0\n  A = 1\n  B = 2\nEnd_Group\nEnd");
}

TEST(PvlWrite, WrittenDocumentsReadBackEqual) {
  struct Case {
    std::string name;
    Pvl written;   //!< The document to write.
    Pvl expected;  //!< What reading it back must give.
  };
  std::vector<Case> cases;
  {
    Pvl pvl = writing::imageLabel();
    // Where both members are the same document, reading back has to give names, values, units,
    // comments and order unchanged.
    cases.push_back({ "nesting", pvl, pvl });
  }
  {
    Pvl pvl;
    // The three arrays differ in their units: the same for all values, a gap between two different
    // ones, and one unit only in the middle. The last also holds a space, a comma and an
    // apostrophe, each of which has a meaning in the text unless it is quoted.
    PvlKeyword same("Same", "1", "m");
    same.AddValue("2", "m");
    same.AddValue("3", "m");
    pvl.AddKeyword(same);
    PvlKeyword mixed("Mixed", "1", "m");
    mixed.AddValue("2", "");
    mixed.AddValue("3", "km");
    pvl.AddKeyword(mixed);
    PvlKeyword texts("Texts", "a b", "");
    texts.AddValue("c,d", "deg");
    texts.AddValue("it's", "");
    pvl.AddKeyword(texts);
    PvlObject o("Deep");
    PvlObject inner("Inner");
    PvlGroup g("Units");
    PvlKeyword angles("Angles");
    // Fifty values with units make a list far too long for one line, two objects and a group deep,
    // where the indent leaves less room.
    for (int i = 0; i < 50; i++) angles.AddValue(iString(i * 7.5), "deg");
    g.AddKeyword(angles);
    inner.AddGroup(g);
    o.AddObject(inner);
    pvl.AddObject(o);
    cases.push_back({ "arrays with units", pvl, pvl });
  }
  {
    Pvl pvl;
    PvlKeyword k("First", "1");
    // One comment of each of the three styles, which have to come back in the same order and with
    // their own signs.
    k.AddComment("# a line comment");
    k.AddComment("// another");
    k.AddComment("/* a block comment */");
    pvl.AddKeyword(k);
    PvlObject o("Commented");
    o.AddComment("# about the object");
    PvlGroup g("Group_With_Comments");
    g.AddComment("# about the group");
    PvlKeyword inner("Inner", "x");
    inner.AddComment("# about inner");
    g.AddKeyword(PvlKeyword("Plain", "y"));
    g.AddKeyword(inner);
    o.AddGroup(g);
    pvl.AddObject(o);
    cases.push_back({ "comments", pvl, pvl });
  }
  {
    Pvl pvl;
    // The long values differ in where a line could be broken: the sentence has a space after every
    // word, the token has 302 characters without any, and the list breaks between its values. A
    // break put into a value must not come back as part of it.
    pvl.AddKeyword(PvlKeyword("Sentence", writing::words(80)));
    pvl.AddKeyword(PvlKeyword("Token", std::string(300, 'x') + "-y"));
    PvlKeyword list("List");
    for (int i = 0; i < 150; i++) list.AddValue("item " + iString(i), i % 2 ? "s" : "");
    PvlObject a("A");
    PvlObject b("B");
    PvlGroup c("C");
    c.AddKeyword(list);
    c.AddKeyword(PvlKeyword("Path", "$base/" + std::string(120, 'p') + "/file.cub"));
    b.AddGroup(c);
    a.AddObject(b);
    pvl.AddObject(a);
    cases.push_back({ "long values", pvl, pvl });
  }
  {
    // static for the same reason as in DocumentShapes: the document is written in the loop below,
    // after this block has ended.
    static Pvl format;
    format.AddKeyword(PvlKeyword("Second"));
    PvlGroup order("G");
    order.AddKeyword(PvlKeyword("Z"));
    format.AddGroup(order);
    format.AddObject(PvlObject("Later"));

    Pvl pvl;
    pvl.AddKeyword(writing::key("First", "1"));
    pvl.AddKeyword(writing::key("Second", "2"));
    pvl.AddObject(PvlObject("Earlier"));
    pvl.AddObject(PvlObject("Later"));
    PvlGroup g("G");
    g.AddKeyword(writing::key("A", "1"));
    g.AddKeyword(writing::key("Z", "26", "letters"));
    pvl.AddGroup(g);
    pvl.SetFormatTemplate(format);

    // The template changes the order in the text, and reading keeps the order of the text. The
    // expected document therefore has the entries as the template sorts them, with those it does
    // not name behind.
    Pvl expected;
    expected.AddKeyword(writing::key("Second", "2"));
    expected.AddKeyword(writing::key("First", "1"));
    expected.AddObject(PvlObject("Later"));
    expected.AddObject(PvlObject("Earlier"));
    PvlGroup e("G");
    e.AddKeyword(writing::key("Z", "26", "letters"));
    e.AddKeyword(writing::key("A", "1"));
    expected.AddGroup(e);
    cases.push_back({ "template", pvl, expected });
  }

  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = writing::written(c.written);
    std::istringstream in(text);
    Pvl back;
    in >> back;
    writing::expectSameObject(back, c.expected, c.name);

    // Through a file as well.
    OrvaTest::TempDir dir;
    // The file adds a line end and goes through a reader of its own, so the result is compared
    // again and not taken from the stream's.
    c.written.Write(dir.file("doc.pvl"));
    Pvl fromFile(dir.file("doc.pvl"));
    writing::expectSameObject(fromFile, c.expected, c.name + " (file)");
  }
}


// ------------------------------------------------------------------ replacing files whole

TEST(PvlWrite, NamesWithAPlusAreRefusedBeforeAnyFileIsTouched) {
  OrvaTest::TempDir dir;
  // plus is what remains of both names when everything from the sign on is cut off as attributes.
  // If that were done, this file would be overwritten.
  OrvaTest::writeFile(dir.file("plus"), "Other = 1\n");
  Pvl pvl;
  pvl.AddKeyword(writing::key("New", "2"));
  // One name has text behind the sign and the other has none; both have to be refused.
  for (std::string const &name : {dir.file("plus+sign.pvl"), dir.file("plus+")}) {
    SCOPED_TRACE(name);
    OrvaTest::expectError([&]() { pvl.Write(name); }, iException::UserError,
                          "The file name [" + name + "] holds a \"+\", but this file takes no "
                          "attributes; no file of another name is written");
  }
  EXPECT_EQ(OrvaTest::readFile(dir.file("plus")), "Other = 1\n");
  EXPECT_EQ(writing::entries(dir.path()), std::vector<std::string>{ "plus" });
}

TEST(PvlWrite, LongNamesAreReplacedWholeWhereverTheWriteStops) {
  // Names up to the longest the folder allows still get a file beside them: killed at
  // any write, the file holds the old text or the new one.
  OrvaTest::TempDir dir;
  Pvl pvl = writing::imageLabel();
  const std::string fresh = writing::written(pvl) + "\n";
  // These are lengths of the whole name, so 4 characters are taken off for ".pvl". At 255 a helper
  // file whose name was the target's with something added could not be made where 255 is the
  // limit.
  for (size_t length : {size_t(200), size_t(245), size_t(251), size_t(255)}) {
    SCOPED_TRACE(length);
    const std::string name = dir.file(std::string(length - 4, 'n') + ".pvl");
    // Takes a function that puts the old file back, the write itself, and the check of what the
    // file holds afterwards.
    OrvaTest::everyKilledWrite(
        [&] { OrvaTest::writeFile(name, "Old = 1\nEnd\n"); },
        [&] { pvl.Write(name); },
        [&](int n) {
          std::string now = OrvaTest::readFile(name);
          // With n at 0 the new text must be there in full. For every other n both whole texts are
          // right, and only a mixture or a shortened one is an error.
          if (n == 0) EXPECT_EQ(now, fresh);
          else EXPECT_TRUE(now == "Old = 1\nEnd\n" || now == fresh) << now;
        });
    ::unlink(name.c_str());
  }
}

TEST(PvlWrite, InPlaceWritesNeedRoomForTheWholeText) {
  // In a folder the user may not add to, the file is written in place: where the new text
  // does not fit (a file-size limit; a full file system, as the superuser can mount one),
  // the write is refused naming the file and the old text stays whole.
  OrvaTest::TempDir dir;
  // Over 3 MiB of text, more than either the limit of 4096 bytes or the 1 MiB file system can
  // take.
  Pvl pvl = writing::manyBlocks();
  struct Case { char const *what; bool tmpfs; } const cases[] = {
    {"file-size limit", false}, {"full file system", true},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = dir.path();
    std::string mounted;
    if (c.tmpfs) {
      // Mounting takes the superuser, so for others only the first case runs.
      if (::geteuid() != 0) continue;
      mounted = dir.file("small");
      ASSERT_EQ(::mkdir(mounted.c_str(), 0755), 0);
      std::string command = "mount -t tmpfs -o size=1m tmpfs '" + mounted + "' 2>/dev/null";
      // Even the superuser may be refused a mount, for instance in a container. The empty folder
      // is then removed and the case is left out.
      if (std::system(command.c_str()) != 0) {
        ::rmdir(mounted.c_str());
        continue;
      }
      folder = mounted;
      ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // the way to it
    }
    const std::string name = folder + "/kept.pvl";
    OrvaTest::writeFile(name, "Old = 1\nEnd\n");
    // The file itself can be written by everyone while the folder takes no new entries, so writing
    // in place is the only way left.
    ASSERT_EQ(::chmod(name.c_str(), 0666), 0);
    int code = OrvaTest::withoutAddingTo(folder, [&]() {
      // Held by a pointer outside the if, so that the limit is in force until the function returns
      // and not just for one statement.
      std::unique_ptr<OrvaTest::FileSizeLimit> limit;
      if (!c.tmpfs) limit.reset(new OrvaTest::FileSizeLimit(4096));
      try {
        pvl.Write(name);
      }
      catch (iException &) {
        std::string errors = iException::Errors();
        // rfind with position 0 tests the beginning only, so entries with the cause may follow
        // beneath the one that names the file.
        return errors.rfind("**I/O ERROR** Unable to write PVL to file [" + name + "]", 0) == 0
                   ? 0 : 2;
      }
      return 1;
    });
    EXPECT_EQ(code, 0) << "1: written, 2: another error";
    // Since there is no second file to fall back on, the room has to be found out before the old
    // text is overwritten.
    EXPECT_EQ(OrvaTest::readFile(name), "Old = 1\nEnd\n");

    // Where the text fits, it is written in place.
    Pvl small;
    // The short text fits into the small file system as well, and the call below sets no limit.
    small.AddKeyword(writing::key("New", "2"));
    code = OrvaTest::withoutAddingTo(folder, [&]() {
      small.Write(name);
      return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(OrvaTest::readFile(name), "New = 2\nEnd\n");
    // The file system has to be released before the temporary folder that contains it can be
    // cleared away.
    if (!mounted.empty()) {
      std::string command = "umount '" + mounted + "'";
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
  }
}
