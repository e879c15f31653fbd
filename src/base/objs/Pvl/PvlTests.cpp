#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {

  template <typename F>
  std::string errorsOf(F f) {
    try {
      f();
    }
    catch (iException &) {
      std::string errors = iException::Errors();
      iException::Clear();
      return errors;
    }
    ADD_FAILURE() << "no exception was thrown";
    return "";
  }

  //! A compact outline of a tree: keywords, groups {..} and objects [..].
  std::string outline(PvlObject const &o) {
    std::string s;
    for (int i = 0; i < o.Keywords(); i++) {
      s += " " + o[i].Name();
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
  std::vector<Case> cases = {
    {"", ""},
    {"# only\n# comments\n", ""},
    {"A = 1\nB = (2, 3)\n", " A=1 B=2,3"},
    {"A = 1\nEnd\nB = 2\n", " A=1"},
    {"A = 1\nE_N_D\nB = 2\n", " A=1"},
    {"A = 1", " A=1"},
    {"\tA = 1\n\tB = 2\n", " A=1 B=2"},
    {"A = 1\n\fB = 2\n", " A=1"},
    {"A = 1\n\x1b" "B = 2\n", " A=1"},
    {"A = 1\n\x7f" "B = 2\n", " A=1"},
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
  for (std::string end : {"End\n", ""}) {
    std::string text = "Object = OrvaCube\n  Bytes = 65536\nEnd_Object\n" + end;
    std::string pixels("\0\0\x01\x02\xff\xfe binary", 14);
    std::istringstream in(text + pixels);
    Pvl pvl;
    in >> pvl;
    EXPECT_EQ(outline(pvl), " OrvaCube[ Bytes=65536 ]");
  }
}

TEST(Pvl, StreamStandsAfterTheEndLine) {
  std::istringstream in("A = 1\nEnd\n\n  \nB = 2\n");
  Pvl pvl;
  in >> pvl;
  EXPECT_EQ(outline(pvl), " A=1");
  EXPECT_EQ(in.tellg(), std::streampos(14));
}

TEST(Pvl, CommentsOfBlocksAndClosingStatements) {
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
  in.setstate(std::ios::failbit);
  Pvl pvl;
  EXPECT_EQ(errorsOf([&]() { in >> pvl; }),
            "**PROGRAMMER ERROR** Tried to read input stream with an error state into a Pvl");
}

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
  EXPECT_EQ(pvl.FileName(), file);
  PvlObject &top = pvl.FindObject("Top");
  EXPECT_EQ(top.FileName(), file);
  EXPECT_EQ(top.FindObject("Inner").FileName(), "");
  EXPECT_EQ(pvl.FindGroup("TopGroup").FileName(), "");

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
  setenv("ORVA_PVL_TEST_DIR", dir.path().c_str(), 1);
  Pvl pvl("$ORVA_PVL_TEST_DIR/v.pvl");
  unsetenv("ORVA_PVL_TEST_DIR");
  EXPECT_EQ(pvl.FileName(), dir.file("v.pvl"));
  EXPECT_EQ(pvl.FindKeyword("Value")[0], "7");
}

TEST(Pvl, ReadFileErrors) {
  OrvaTest::TempDir dir;
  std::string missing = dir.file("missing.lbl");
  Pvl pvl;
  EXPECT_EQ(errorsOf([&]() { pvl.Read(missing); }), "**I/O ERROR** Unable to open [" + missing + "]");
  EXPECT_EQ(pvl.FileName(), missing);
  EXPECT_EQ(errorsOf([&]() { Pvl p(missing); }), "**I/O ERROR** Unable to open [" + missing + "]");

  std::string bad = dir.file("bad.lbl");
  OrvaTest::writeFile(bad, "X = 1\nY = 2\nA = (1 2)\n");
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

TEST(Pvl, ReadFileStopsAtPixelData) {
  OrvaTest::TempDir dir;
  std::string cube = dir.file("attached.cub");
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
  EXPECT_EQ(errorsOf([&]() { Pvl p(dir.path()); }),
            "**I/O ERROR** Unable to open [" + dir.path() + "]");
}

TEST(Pvl, ReadingASecondFileAppends) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("a.pvl"), "A = 1\nObject = OA\nEnd_Object\nGroup = GA\nEnd_Group\n");
  OrvaTest::writeFile(dir.file("b.pvl"), "B = 2\nObject = OB\nEnd_Object\nGroup = GB\nEnd_Group\n");
  Pvl pvl(dir.file("a.pvl"));
  pvl.Read(dir.file("b.pvl"));
  EXPECT_EQ(outline(pvl), " A=1 B=2 OA[ ] OB[ ] GA{ } GB{ }");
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
  EXPECT_EQ(outline(copy), outline(original));
  EXPECT_EQ(copy.FileName(), "/f.lbl");
  EXPECT_EQ(copy.Terminator(), "END");

  copy.FindGroup("G", PvlObject::Traverse).FindKeyword("K").SetValue("2");
  EXPECT_EQ(original.FindGroup("G", PvlObject::Traverse).FindKeyword("K")[0], "1");

  Pvl assigned;
  assigned = original;
  EXPECT_EQ(outline(assigned), outline(original));
  EXPECT_EQ(assigned.Terminator(), "END");
  Pvl &same = assigned;
  assigned = same;
  EXPECT_EQ(outline(assigned), outline(original));
}

class PvlTemplate : public ::testing::Test {
  protected:
    void SetUp() override {
      m_file = m_dir.file("order.tpl");
      OrvaTest::writeFile(m_file, "B = 1\nA = 1\nGroup = G\n  Z = 1\nEnd_Group\n");
    }

    //! Reads the template's keywords through the document's reference.
    static std::string templateKeywords(Pvl &pvl) {
      PvlContainer &t = pvl.FormatTemplate();
      std::string s;
      for (int i = 0; i < t.Keywords(); i++) s += t[i].Name();
      return s;
    }

    OrvaTest::TempDir m_dir;
    std::string m_file;
};

TEST_F(PvlTemplate, ACopyOutlivesTheDocumentThatReadTheTemplate) {
  std::unique_ptr<Pvl> source(new Pvl);
  source->SetFormatTemplate(m_file);
  ASSERT_TRUE(source->HasFormatTemplate());
  EXPECT_EQ(templateKeywords(*source), "BA");

  Pvl copy(*source);
  Pvl assigned;
  assigned = *source;
  EXPECT_EQ(&copy.FormatTemplate(), &source->FormatTemplate());
  source.reset();

  // The template stays alive for the copies that refer to it.
  EXPECT_EQ(templateKeywords(copy), "BA");
  EXPECT_EQ(templateKeywords(assigned), "BA");
  Pvl &t = static_cast<Pvl &>(copy.FormatTemplate());
  EXPECT_EQ(t.FindGroup("G").FindKeyword("Z")[0], "1");
}

TEST_F(PvlTemplate, SlicedCopiesKeepTheTemplateToo) {
  std::unique_ptr<Pvl> source(new Pvl);
  source->SetFormatTemplate(m_file);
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
  doc = plain;
  EXPECT_FALSE(doc.HasFormatTemplate());

  // A template the caller keeps.
  Pvl mine;
  mine.AddKeyword(PvlKeyword("Only"));
  doc.SetFormatTemplate(m_file);
  doc.SetFormatTemplate(mine);
  EXPECT_EQ(&doc.FormatTemplate(), &mine);
  EXPECT_EQ(templateKeywords(doc), "Only");

  // Handing a document its own template keeps that template alive.
  doc.SetFormatTemplate(m_file);
  Pvl &own = static_cast<Pvl &>(doc.FormatTemplate());
  doc.SetFormatTemplate(own);
  EXPECT_EQ(templateKeywords(doc), "BA");

  // Reading a template again replaces the old one.
  OrvaTest::writeFile(m_file, "C = 1\n");
  doc.SetFormatTemplate(m_file);
  EXPECT_EQ(templateKeywords(doc), "C");
}

TEST_F(PvlTemplate, AFailedReadLeavesNoTemplate) {
  Pvl doc;
  doc.SetFormatTemplate(m_file);
  std::string missing = m_dir.file("none.tpl");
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
      explicit ForwardOnlyBuffer(std::string const &text) : m_text(text) {
        setg(&m_text[0], &m_text[0], &m_text[0] + m_text.size());
      }

    private:
      std::string m_text;
  };
}

TEST(Pvl, StreamsThatCannotSeek) {
  ForwardOnlyBuffer keywords("A = 1\nB = (2,\n 3)\nEnd\n");
  std::istream in(&keywords);
  Pvl pvl;
  in >> pvl;
  EXPECT_EQ(outline(pvl), " A=1 B=2,3");

  // Blocks are read twice, which such a stream cannot do; the error has no line.
  ForwardOnlyBuffer blocks("A = 1\nGroup = G\nEnd_Group\n");
  std::istream blockIn(&blocks);
  Pvl withGroup;
  EXPECT_THROW(blockIn >> withGroup, iException);
  EXPECT_EQ(iException::Errors().find("Error in pvl on line"), std::string::npos);
  iException::Clear();
}
