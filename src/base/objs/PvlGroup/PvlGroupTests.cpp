#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

namespace {
  //! A group of read keywords: plain ones, one with units, an array and one with a comment.
  std::string groupText(std::string const &tag) {
    return "Group = G\n"
           "  A = " + tag + "1\n"
           "  B = " + tag + "2 <km>\n"
           "  C = (" + tag + "3, " + tag + "4 <m>)\n"
           "  # note " + tag + "\n"
           "  D = " + tag + "5\n"
           "End_Group\n";
  }

  //! A keyword as name, values, units and comments.
  std::string shown(PvlKeyword const &k) {
    std::string s = k.Name() + "=";
    for (int i = 0; i < k.Size(); i++) s += (i ? "," : "") + k[i] + "<" + k.Unit(i) + ">";
    for (int i = 0; i < k.Comments(); i++) s += " " + k.Comment(i);
    return s;
  }
}

TEST(PvlGroup, ReadKeywordsLiveOnApartFromTheirGroup) {
  const std::vector<std::string> expected = {
    "A=x1<>", "B=x2<km>", "C=x3<>,x4<m>", "D=x5<> # note x"
  };
  struct Case {
    const char *name;
    std::function<PvlKeyword(PvlGroup &, int)> take;
  } cases[] = {
    { "moved", [](PvlGroup &g, int i) { return PvlKeyword(std::move(g[i])); } },
    { "move-assigned", [](PvlGroup &g, int i) { PvlKeyword k("Z"); k = std::move(g[i]); return k; } },
    { "copied", [](PvlGroup &g, int i) { return PvlKeyword(g[i]); } },
    { "swapped", [](PvlGroup &g, int i) { PvlKeyword k("Z"); std::swap(k, g[i]); return k; } },
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PvlKeyword> taken;
    {
      PvlGroup group;
      std::istringstream in(groupText("x"));
      in >> group;
      ASSERT_EQ(group.Keywords(), 4);
      for (int i = 0; i < 4; i++) taken.push_back(c.take(group, i));
    }
    // Memory the group let go of is used again by other keywords read alike.
    std::vector<PvlGroup> others(8);
    for (PvlGroup &other : others) {
      std::istringstream in(groupText("y"));
      in >> other;
    }
    for (int i = 0; i < 4; i++) EXPECT_EQ(shown(taken[i]), expected[i]) << i;
  }

  // Keywords of a group changed in place, a copy of the group and a group
  // with keywords removed, after the memory of the first copy is used again.
  PvlGroup group;
  std::istringstream in(groupText("x"));
  in >> group;
  group[0].SetValue("changed", "s");
  group[1].SetName("Renamed");
  group[2].AddValue("x9");
  group.DeleteKeyword(3);
  PvlGroup copy(group);
  group = PvlGroup();
  std::vector<PvlGroup> others(8);
  for (PvlGroup &other : others) {
    std::istringstream again(groupText("y"));
    again >> other;
  }
  ASSERT_EQ(copy.Keywords(), 3);
  EXPECT_EQ(shown(copy[0]), "A=changed<s>");
  EXPECT_EQ(shown(copy[1]), "Renamed=x2<km>");
  EXPECT_EQ(shown(copy[2]), "C=x3<>,x4<m>,x9<>");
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
