/*
 * Reads XML files from testdata through OrvaAml and compares the resulting parameter records with
 * literal values. Each test builds its own Parsed object, which reads the file during
 * construction, and then picks records by group and parameter index, so the expectations depend on
 * the element order in the test files. The fixture sets one preference before each test and shuts
 * the preferences down afterwards. It shares its name with Orva::OrvaXMLParameter but sits in the
 * global namespace, which is why just two record types are imported by name.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "OrvaAml.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using Orva::OrvaAmlData;
using Orva::OrvaParameterData;

namespace {

  std::string testData(std::string const &name) {
    return OrvaTest::sourceDir() + "/src/base/objs/OrvaAml/testdata/" + name;
  }

  //! A description read from testdata, with its records open to inspection.
  struct Parsed : public Orva::OrvaAml {
    explicit Parsed(std::string const &file) : Orva::OrvaAml(testData(file)) {}
    OrvaAmlData const &data() const { return *this; }
    // Both indexes count from 0, the second within its group. at() throws std::out_of_range for a
    // missing record, so a shortened test file fails the test instead of reading past the end.
    OrvaParameterData const &param(unsigned g, unsigned p) const {
      return data().groups.at(g).parameters.at(p);
    }
  };
}

//! Output cube attributes in every parameter record need a valid label attachment preference.
class OrvaXMLParameter : public ::testing::Test {
  protected:
    void SetUp() override {
      // Taken by reference on purpose: a keyword added to a copy of the group would not reach the
      // shared preferences.
      Orva::PvlGroup &cc = Orva::Preference::Preferences().FindGroup("CubeCustomization");
      cc.AddKeyword(Orva::PvlKeyword("Format", "Attached"), Orva::PvlContainer::Replace);
    }
    void TearDown() override {
      Orva::Preference::Shutdown();
    }
};

TEST_F(OrvaXMLParameter, ReadsEveryKindOfElement) {
  Parsed aml("full.xml");
  OrvaParameterData const &window = aml.param(1, 1);
  EXPECT_EQ(window.name, "WINDOW");
  EXPECT_EQ(window.type, "integer");
  EXPECT_EQ(window.brief, "Window size");
  EXPECT_EQ(window.defaultValues, std::vector<std::string>{"3"});
  EXPECT_EQ(window.minimum, "1");
  // The handler lower-cases inclusive flags, so the expected text is lower case however the file
  // spells it.
  EXPECT_EQ(window.minimumInclusive, "yes");
  EXPECT_EQ(window.maximum, "99");
  EXPECT_EQ(window.maximumInclusive, "no");
  EXPECT_EQ(window.odd, "TRUE");
  EXPECT_EQ(window.greaterThan, std::vector<std::string>{"Lines"});
  EXPECT_EQ(window.greaterThanOrEqual, std::vector<std::string>{"Samples"});
  EXPECT_EQ(window.lessThan, (std::vector<std::string>{"Limit", "Cap"}));
  EXPECT_EQ(window.lessThanOrEqual, std::vector<std::string>{"Top"});
  EXPECT_EQ(window.notEqual, std::vector<std::string>{"Other"});
  EXPECT_EQ(window.exclusions, std::vector<std::string>{"Scale"});
  EXPECT_EQ(window.inclusions, std::vector<std::string>{"Mode"});

  OrvaParameterData const &scale = aml.param(1, 2);
  EXPECT_EQ(scale.internalDefault, "Computed");
  EXPECT_EQ(scale.count, "1");
  // Without an "odd" element the field keeps its empty starting value; the handler stores no text
  // other than "TRUE" in it.
  EXPECT_EQ(scale.odd, "");

  OrvaParameterData const &from = aml.param(0, 0);
  EXPECT_EQ(from.filter, "*.cub");
  EXPECT_EQ(from.defaultPath, "$base/testData");
  EXPECT_EQ(from.fileMode, "input");
  EXPECT_EQ(from.description, "The cube to read.");
  // ASSERT rather than EXPECT, because the indexing below would run past the end of a shorter
  // list.
  ASSERT_EQ(from.helpers.size(), 2u);
  EXPECT_EQ(from.helpers[0].name, "H1");
  EXPECT_EQ(from.helpers[0].function, "PrintLabel");
  EXPECT_EQ(from.helpers[0].brief, "View the label");
  EXPECT_EQ(from.helpers[0].description, "Shows the label of the input cube.");
  EXPECT_EQ(from.helpers[0].icon, "$ZEZUZODU/appdata/images/icons/labels.png");
  EXPECT_EQ(from.helpers[1].name, "H2");
  EXPECT_EQ(from.helpers[1].icon, "");

  EXPECT_EQ(aml.param(0, 2).pixelType, "real");
  EXPECT_EQ(aml.param(0, 3).defaultValues, (std::vector<std::string>{"run.log", "second.log"}));
}

TEST_F(OrvaXMLParameter, RuntimeFieldsAreLeftAsConstructed) {
  Parsed aml("full.xml");
  for (auto const &g : aml.data().groups) {
    for (auto const &p : g.parameters) {
      // Defaults from the file go to defaultValues, so values must stay empty even for parameters
      // that have a default. The name is streamed to show which parameter failed.
      EXPECT_TRUE(p.values.empty()) << p.name;
      EXPECT_TRUE(p.inputAttribute.Bands().empty()) << p.name;
      EXPECT_TRUE(p.outputAttribute.PropagatePixelType()) << p.name;
    }
  }
}

TEST_F(OrvaXMLParameter, ListOptionsInAndOutsideLists) {
  Parsed aml("markup.xml");
  // The parameter handler stays in charge inside "list", so options within a list and options
  // directly under the parameter end up in one sequence.
  OrvaParameterData const &loose = aml.param(0, 1);
  ASSERT_EQ(loose.name, "Loose");
  ASSERT_EQ(loose.listOptions.size(), 5u);
  std::vector<std::string> values;
  for (auto const &o : loose.listOptions) values.push_back(o.value);
  // Upper case, in document order; an option without attributes has an empty value.
  EXPECT_EQ(values, (std::vector<std::string>{"OUTSIDE", "ALPHA", "BETA", "GAMMA", ""}));
  EXPECT_EQ(loose.listOptions[0].brief, "Outside a list");
  // Only the option's value is upper-cased; the items of its lists keep their spelling, as "Odd"
  // shows.
  EXPECT_EQ(loose.listOptions[2].exclusions, std::vector<std::string>{"MARKED"});
  EXPECT_EQ(loose.listOptions[2].inclusions, std::vector<std::string>{"Odd"});
  // An unknown element inside an option holds a brief that is not the option's.
  EXPECT_EQ(loose.listOptions[3].brief, "");
  EXPECT_EQ(loose.type, "combo");
}

TEST_F(OrvaXMLParameter, RepeatedElementsAppend) {
  Parsed aml("markup.xml");
  OrvaParameterData const &marked = aml.param(0, 0);
  // Two default elements; markup inside an item is kept.
  EXPECT_EQ(marked.defaultValues, (std::vector<std::string>{"value<i>with</i>markup", "second"}));

  OrvaParameterData const &odd = aml.param(0, 2);
  ASSERT_EQ(odd.name, "Odd");
  // Texts of repeated limits join; each limit's flag is that of its last element.
  EXPECT_EQ(odd.minimum, "01");
  // The flag is assigned anew at each start tag, so a last element without one leaves it empty,
  // while the limit's text keeps growing.
  EXPECT_EQ(odd.minimumInclusive, "");
  EXPECT_EQ(odd.maximum, "1020");
  EXPECT_EQ(odd.maximumInclusive, "true");
}

TEST_F(OrvaXMLParameter, OddAndUnknownElementsDoNotDisturbTheRest) {
  Parsed aml("markup.xml");
  OrvaParameterData const &odd = aml.param(0, 2);
  // The odd flag's text, markup included, is not read, and reading goes on after it.
  EXPECT_EQ(odd.odd, "TRUE");
  EXPECT_EQ(odd.type, "integer");
  // An unknown element holding another of its name is skipped as a whole.
  EXPECT_EQ(odd.brief, "The brief");
  EXPECT_EQ(odd.fileMode, "");

  std::vector<std::string> names;
  for (auto const &p : aml.data().groups[0].parameters) names.push_back(p.name);
  // Also pins the positions used elsewhere in these tests: 2 is "Odd", 3 and 4 are the parameters
  // without content.
  EXPECT_EQ(names, (std::vector<std::string>{"MARKED", "Loose", "Odd", "Empty", "", "AfterEmpty"}));
  // A type read after the two empty parameters shows that they gave control back at their own end
  // tags.
  EXPECT_EQ(aml.param(0, 5).type, "double");
}

TEST_F(OrvaXMLParameter, ParameterWithoutInnerElements) {
  Parsed aml("markup.xml");
  // Position 3 has a name and position 4 has an empty one; both must still produce a record with
  // untouched fields.
  for (unsigned p : {3u, 4u}) {
    OrvaParameterData const &empty = aml.param(0, p);
    EXPECT_EQ(empty.type, "");
    EXPECT_EQ(empty.brief, "");
    EXPECT_EQ(empty.description, "");
    EXPECT_EQ(empty.odd, "");
    EXPECT_EQ(empty.minimumInclusive, "");
    EXPECT_TRUE(empty.defaultValues.empty());
    EXPECT_TRUE(empty.listOptions.empty());
    EXPECT_TRUE(empty.helpers.empty());
    EXPECT_TRUE(empty.inclusions.empty());
  }
  EXPECT_EQ(aml.param(0, 3).name, "Empty");
}
