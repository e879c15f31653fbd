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


// Validation of documents against templates.

namespace validationTest {

  //! What a failed call left: the newest entry's type and the whole error text.
  struct Failure {
    int type = 0;
    std::string errors;
  };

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

  Pvl parse(std::string const &text) {
    std::istringstream in(text);
    Pvl pvl;
    in >> pvl;
    return pvl;
  }

  //! Every keyword, group and object of a tree, with values, in order.
  std::string dump(PvlObject const &o) {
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
  const std::string range = "\"Input\" is not in the specified Range";
  const std::string list = "\"Input\" has value not in the accepted list";
  const std::string sign = "\"Input\" has invalid value";
  const std::string wrong = "Wrong Type of value in the Keyword \"K\" \n";
  std::vector<ValueCase> cases = {
    { "integer", "", "", {}, {"1", "NULL", "3"}, "" },
    { "integer", "", "", {}, {"null", "Null"}, "" },
    { "INTEGER", "", "", {}, {"-7"}, "" },
    { "integer", "", "K__Range", {"1", "10"}, {"1", "10"}, "" },
    { "integer", "", "K__Range", {"1", "10"}, {"5", "0"}, range },
    { "integer", "", "K__Range", {"1", "10"}, {"11"}, range },
    { "integer", "", "K__Range", {"0.5", "1.5"}, {"1"}, "" },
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
    PvlKeyword const *limitsPtr = c.limitsName.empty() ? nullptr : &limits;

    std::string label = c.type + "/" + c.sign + "/" + c.limitsName + " " + input[0];
    if (c.error.empty()) {
      EXPECT_NO_THROW(tmpl.ValidateKeyword(input, c.sign, limitsPtr)) << label;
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
  PvlKeyword input("Lines", "1");
  input.AddValue("1.5");

  // The conversion's own entry stays beneath the new one.
  Failure f = failureOf([&] { integer.ValidateKeyword(input); });
  EXPECT_EQ(f.type, iException::UserError);
  std::string head = "**USER ERROR** \"Lines\" expects an Integer value\n**PARSE ERROR** ";
  EXPECT_EQ(f.errors.substr(0, head.size()), head) << f.errors;

  // A double's conversion error passes through unchanged.
  PvlKeyword dbl("K", "double");
  PvlKeyword text("Base", "abc");
  f = failureOf([&] { dbl.ValidateKeyword(text); });
  EXPECT_EQ(f.type, iException::ParseError);
  EXPECT_EQ(f.errors.find("\n"), std::string::npos) << f.errors;
  EXPECT_EQ(f.errors.find("Base"), std::string::npos) << f.errors;

  // Bounds and list entries that are not numbers, and a range of one value.
  PvlKeyword one("K", "1");
  PvlKeyword badRange("K__Range", "a");
  badRange.AddValue("5");
  f = failureOf([&] { integer.ValidateKeyword(one, "", &badRange); });
  EXPECT_EQ(f.type, iException::ParseError);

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
  std::string before = dump(tmpl);
  Pvl input = parse(completeInput);
  std::string inputBefore = dump(input);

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
  EXPECT_EQ(dump(results),
            "Version=(abc);Other=(x);G:Unlisted{A=(1);}"
            "O:Cube{note=(three);G:Dimensions{Samples=(1000);Extra=(1);}"
            "O:Table{Columns=(3);}O:Unknown{}}");
}


TEST(PvlValidation, RepeatedKeywords) {
  using namespace validationTest;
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
  EXPECT_EQ(dump(results), "Count=(a);");
}


TEST(PvlValidation, MissingRequiredItems) {
  using namespace validationTest;
  Pvl tmpl = parse(cubeTemplate);
  struct Case {
    const char *input;
    const char *error;
  };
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
    Pvl results;
    Failure f = failureOf([&] { tmpl.ValidatePvl(parse(c.input), results); });
    EXPECT_EQ(f.type, iException::UserError) << c.input;
    EXPECT_EQ(f.errors, std::string("**USER ERROR** ") + c.error) << c.input;
  }

  // Optional items may be missing; "True" does not make Version required.
  Pvl results;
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
  EXPECT_NO_THROW(tmpl.ValidatePvl(parse(base + "3\nEnd_Group\nEnd\n"), results));
  Failure f = failureOf([&] { tmpl.ValidatePvl(parse(base + "7\nEnd_Group\nEnd\n"), results); });
  EXPECT_EQ(f.errors, "**USER ERROR** \"Count\" is not in the specified Range");
}


TEST(PvlValidation, ResultsKeepWhatWasRemovedBeforeAnError) {
  using namespace validationTest;
  Pvl tmpl = parse(cubeTemplate);
  Pvl results;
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
  PvlObject object = input.FindObject("Cube");
  object.AddKeyword(PvlKeyword("Leftover", "1"));
  cube.ValidateObject(object);
  EXPECT_EQ(dump(object), "Leftover=(1);");

  PvlGroup group("Dimensions");
  Failure f = failureOf([&] { cube.FindGroup("Dimensions").ValidateGroup(group); });
  EXPECT_EQ(f.errors, "**USER ERROR** Group \"Dimensions\" has no Keywords\n");

  group.AddKeyword(PvlKeyword("Samples", "5"));
  group.AddKeyword(PvlKeyword("Bands", "1"));
  cube.FindGroup("Dimensions").ValidateGroup(group);
  EXPECT_EQ(group.Keywords(), 0);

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
  self.ValidatePvl(parse(completeInput), self);
  EXPECT_EQ(dump(self), "");
}
