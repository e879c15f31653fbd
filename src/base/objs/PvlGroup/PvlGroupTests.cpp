#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "PvlFormatPds.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {

  //! Reads one group; returns "Name: keywords" or the error report.
  std::string readGroup(std::string const &text, PvlGroup &group) {
    std::istringstream in(text);
    try {
      in >> group;
    }
    catch (iException &) {
      std::string errors = iException::Errors();
      iException::Clear();
      return "ERROR " + errors;
    }
    std::string s = group.Name() + ":";
    for (int i = 0; i < group.Keywords(); i++) {
      s += " " + group[i].Name();
      for (int j = 0; j < group[i].Size(); j++) s += (j ? "," : "=") + group[i][j];
    }
    return s;
  }

  std::string readGroup(std::string const &text) {
    PvlGroup group;
    return readGroup(text, group);
  }
}

TEST(PvlGroup, NamesAndEquality) {
  PvlGroup unnamed;
  EXPECT_EQ(unnamed.Type(), "Group");
  EXPECT_EQ(unnamed.Name(), "");

  PvlGroup a("Dimensions");
  PvlGroup b("DIMENSIONS");
  PvlGroup c("Pixels");
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  EXPECT_TRUE(unnamed == PvlGroup("_"));

  a.AddKeyword(PvlKeyword("Samples", "5"));
  PvlGroup copy(a);
  copy.FindKeyword("Samples").SetValue("6");
  EXPECT_EQ(a.FindKeyword("Samples")[0], "5");
  c = a;
  EXPECT_EQ(c.Name(), "Dimensions");
  EXPECT_EQ(c.FindKeyword("Samples")[0], "5");
}

TEST(PvlGroup, ReadsABlock) {
  struct Case { std::string text, expected; };
  std::vector<Case> cases = {
    {"Group = Dimensions\n  Samples = 5\n  Lines = (1, 2)\nEnd_Group\n",
     "Dimensions: Samples=5 Lines=1,2"},
    {"GROUP = A\nend_group", "A:"},
    {"Group = A <m>\nEndGroup\n", "A:"},
    {"Group = \"Two Words\"\nX = 1\nEND_GROUP\n", "Two Words: X=1"},
    {"Group = A\nEnd\nEnd_Group\n", "A: End"},
    {"Group = A\nX = 1\nX = 2\nEnd_Group\n", "A: X=1 X=2"},
    {"Group = (A, B)\nEnd_Group\n",
     "ERROR **PVL ERROR** Expected a single value for group name, found [(A, B)]"},
    {"Group\nEnd_Group\n",
     "ERROR **PVL ERROR** Expected a single value for group name, found [()]"},
    {"Object = A\nEnd_Object\n",
     "ERROR **PVL ERROR** Expected keyword named [Group], found keyword named [Object]"},
    {"Group = A\nObject = B\nEnd_Object\nEnd_Group\n",
     "ERROR **PVL ERROR** Unexpected [Object] in Group [A]"},
    {"Group = A\nGroup = B\nEnd_Group\n", "ERROR **PVL ERROR** Unexpected [Group] in Group [A]"},
    // A block statement read last, at the end of the stream, only shows that the end is missing.
    {"Group = A\nObject = B\n", "ERROR **PVL ERROR** Group [A] EndGroup not found before end of file"},
    {"Group = A\nEnd_Object\nEnd_Group\n",
     "ERROR **PVL ERROR** Unexpected [End_Object] in Group [A]"},
    {"Group = A\nX = 1\n", "ERROR **PVL ERROR** Group [A] EndGroup not found before end of file"},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(readGroup(c.text), c.expected) << "input: [" << c.text << "]";
  }
}

TEST(PvlGroup, CommentsOfTheOpeningStatementBelongToTheGroup) {
  PvlGroup group;
  std::istringstream in("# about the group\nGroup = A # trailing\n# lost\nX = 1\n# also lost\n"
                        "End_Group\nNext = 1\n");
  in >> group;
  ASSERT_EQ(group.Comments(), 2);
  EXPECT_EQ(group.Comment(0), "# about the group");
  EXPECT_EQ(group.Comment(1), "# trailing");
  ASSERT_EQ(group.Keywords(), 1);
  EXPECT_EQ(group[0].Comment(0), "# lost");

  // The stream stands at the statement after the block.
  PvlKeyword next;
  in >> next;
  EXPECT_EQ(next.Name(), "Next");
}

TEST(PvlGroup, ReadingAddsToWhatTheGroupHolds) {
  PvlGroup group("Old");
  group.AddKeyword(PvlKeyword("Kept", "1"));
  EXPECT_EQ(readGroup("Group = New\nAdded = 2\nEnd_Group\n", group), "New: Kept=1 Added=2");
}

TEST(PvlGroup, ErrorsPutTheStreamBackToTheFaultyStatement) {
  struct Case { std::string text; std::streampos position; };
  std::vector<Case> cases = {
    {"Object = A\nEnd_Object\n", 0},
    {"Group = (A, B)\nEnd_Group\n", 0},
    {"Group = A\nX = 1\nObject = B\n", 16},
    {"Group = A\nX = 1\nY = 2\n", 16},
  };
  for (Case const &c : cases) {
    std::istringstream in(c.text);
    PvlGroup group;
    EXPECT_THROW(in >> group, iException);
    iException::Clear();
    in.clear();
    EXPECT_EQ(in.tellg(), c.position) << c.text;
  }
}


// ------------------------------------------------------------------ writing

namespace writing {
  std::string written(PvlGroup &g) {
    std::ostringstream os;
    os << g;
    return os.str();
  }
}

TEST(PvlGroupWrite, OpeningLineKeywordsAndEndLine) {
  PvlGroup dims("Dimensions");
  dims.AddKeyword(PvlKeyword("Samples", "512"));
  dims.AddKeyword(PvlKeyword("Lines", "512"));
  dims.AddKeyword(PvlKeyword("Bands", "1"));
  EXPECT_EQ(writing::written(dims),
            "Group = Dimensions\n  Samples = 512\n  Lines   = 512\n  Bands   = 1\nEnd_Group");

  PvlGroup empty("G");
  EXPECT_EQ(writing::written(empty), "Group = G\nEnd_Group");
  PvlGroup blank("Two Words");
  EXPECT_EQ(writing::written(blank), "Group = \"Two Words\"\nEnd_Group");
}

TEST(PvlGroupWrite, CommentsAndIndent) {
  PvlGroup g("G");
  g.AddComment("own");
  g.AddKeyword(PvlKeyword("K", "1"));
  PvlGroup format("G");
  format.AddComment("# from template");
  g.SetFormatTemplate(format);
  g.SetIndent(2);
  EXPECT_EQ(writing::written(g),
            "  # from template\n  # own\n  Group = G\n    K = 1\n  End_Group");
  EXPECT_EQ(g.Indent(), 2);
  EXPECT_EQ(g.GetFormat(), nullptr);
  EXPECT_TRUE(g.HasFormatTemplate());
}

TEST(PvlGroupWrite, PdsStyle) {
  PvlFormatPds pds;
  PvlGroup g("Image_Map");
  g.AddKeyword(PvlKeyword("Lines", "5"));
  g.SetFormat(&pds);
  EXPECT_EQ(writing::written(g), "GROUP = IMAGE_MAP\r\n  LINES = 5\r\nEND_GROUP = IMAGE_MAP");
  EXPECT_EQ(g.GetFormat(), &pds);
}

TEST(PvlGroupWrite, TemplateErrorsComeFromTheKeywordWriter) {
  PvlGroup g("G");
  g.AddKeyword(PvlKeyword("K", "1"));
  PvlGroup format("G");
  format.AddKeyword(PvlKeyword("Orva:PvlTemplate:File", "/no/such/file.tpl"));
  g.SetFormatTemplate(format);
  std::ostringstream os;
  OrvaTest::expectError([&]() { os << g; }, iException::IoError,
                        "Could not open the template file [/no/such/file.tpl]");
  // What was written before the failure stays in the stream.
  EXPECT_EQ(os.str(), "Group = G\n");
  EXPECT_EQ(g.Indent(), 0);
  EXPECT_EQ(g.GetFormat(), nullptr);
}
