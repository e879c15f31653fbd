/*
 * Checks the three written forms of the base attribute class: string, stream and Pvl group. The
 * text must come out untouched, with its case, blanks and tabs, because cleaning is left to the
 * derived classes' parsing.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DidoDidribute.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

// The base keeps the attribute text exactly as written, from the first "+".
TEST(DidoDidribute, KeepsTextFromFirstPlus) {
  struct Case { std::string name; std::string text; };
  std::vector<Case> cases = {
    {"in.cub", ""},
    {"in.cub+", "+"},
    {"in.cub+2,4-6", "+2,4-6"},
    {"a+b.cub+ Red\t", "+b.cub+ Red\t"},
    {"", ""},
  };
  for (const Case &c : cases) {
    DidoDidribute att(c.name);
    // Filled beforehand, so a Write that appended, or did nothing for an empty text, would show.
    std::string written = "old";
    att.Write(written);
    EXPECT_EQ(written, c.text) << c.name;

    std::ostringstream os;
    att.Write(os);
    EXPECT_EQ(os.str(), c.text) << c.name;
  }

  std::string written = "old";
  DidoDidribute().Write(written);
  EXPECT_EQ(written, "");
}

TEST(DidoDidribute, WritesAttributesGroupAtTopLevel) {
  Pvl pvl;
  // A group already present shows that Write appends after it: the new one is found at index 1.
  pvl.AddGroup(PvlGroup("Before"));
  DidoDidribute("out.cub+8bit+bsq").Write(pvl);

  ASSERT_EQ(pvl.Groups(), 2);
  PvlGroup &group = pvl.Group(1);
  EXPECT_EQ(group.Name(), "Attributes");
  ASSERT_EQ(group.Keywords(), 1);
  EXPECT_EQ(group[0].Name(), "Format");
  ASSERT_EQ(group[0].Size(), 1);
  EXPECT_EQ(std::string(group[0][0]), "+8bit+bsq");
}
