/*
 * Checks that parameter and program records start out empty and then behave as values, sharing
 * nothing with the record they were copied or assigned from. The copy tests change one side after
 * the copy and read the other, so a nested list held in common would show up as a changed value.
 * The fixture sets a preference before a record is built and shuts the preferences down after each
 * test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OrvaAmlData.h"
#include "OrvaParameterData.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

//! Output cube attributes in every parameter record need a valid label attachment preference.
class OrvaParameterData : public ::testing::Test {
  protected:
    void SetUp() override {
      Orva::PvlGroup &cc = Orva::Preference::Preferences().FindGroup("CubeCustomization");
      cc.AddKeyword(Orva::PvlKeyword("Format", "Attached"), Orva::PvlContainer::Replace);
    }
    void TearDown() override {
      Orva::Preference::Shutdown();
    }
};

TEST_F(OrvaParameterData, ConstructionLeavesEverythingEmpty) {
  // The qualifier is needed: inside the test body the plain name means the fixture class, not the
  // record.
  Orva::OrvaParameterData p;
  EXPECT_TRUE(p.values.empty());
  EXPECT_TRUE(p.name.empty());
  EXPECT_TRUE(p.type.empty());
  EXPECT_TRUE(p.defaultValues.empty());
  EXPECT_TRUE(p.listOptions.empty());
  EXPECT_TRUE(p.helpers.empty());
  EXPECT_TRUE(p.odd.empty());
  EXPECT_TRUE(p.inputAttribute.Bands().empty());
  EXPECT_TRUE(p.outputAttribute.PropagatePixelType());

  Orva::OrvaAmlData d;
  EXPECT_TRUE(d.name.empty());
  EXPECT_TRUE(d.groups.empty());
  EXPECT_TRUE(d.categories.empty());
  EXPECT_TRUE(d.changes.empty());
}

TEST_F(OrvaParameterData, CopiesAreIndependent) {
  Orva::OrvaParameterData source;
  source.name = "FROM";
  source.values = {"a.cub"};
  source.listOptions.resize(1);
  source.listOptions[0].value = "LINEAR";
  source.listOptions[0].exclusions = {"X"};
  source.helpers.resize(1);
  source.helpers[0].function = "Help";
  source.inputAttribute.Bands(std::vector<std::string>{"1", "2"});

  Orva::OrvaParameterData copy(source);
  copy.values.push_back("b.cub");
  copy.listOptions[0].exclusions.push_back("Y");
  copy.helpers[0].function = "Other";
  copy.inputAttribute.Bands(std::vector<std::string>{"3"});
  EXPECT_EQ(source.values, std::vector<std::string>{"a.cub"});
  EXPECT_EQ(source.listOptions[0].exclusions, std::vector<std::string>{"X"});
  EXPECT_EQ(source.helpers[0].function, "Help");
  EXPECT_EQ(source.inputAttribute.Bands(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(copy.name, "FROM");

  // Assignment is checked in the other direction: here the source is emptied and the assigned
  // record must keep its value.
  Orva::OrvaParameterData assigned;
  assigned = source;
  source.values.clear();
  EXPECT_EQ(assigned.values, std::vector<std::string>{"a.cub"});
  EXPECT_EQ(assigned.listOptions[0].value, "LINEAR");
}

TEST_F(OrvaParameterData, ProgramRecordsCopyDeeply) {
  Orva::OrvaAmlData source;
  source.name = "prog";
  source.groups.resize(1);
  source.groups[0].name = "Files";
  source.groups[0].parameters.resize(2);
  source.groups[0].parameters[1].values = {"x"};
  source.changes.resize(1);
  source.changes[0].date = "2020-01-01";

  Orva::OrvaAmlData copy = source;
  // Changes an element two lists deep, then shortens the inner list. The copy ends with one
  // parameter, while the source must still hold two with "x" in the second.
  copy.groups[0].parameters[1].values[0] = "changed";
  copy.groups[0].parameters.pop_back();
  copy.changes[0].date = "1999-01-01";
  ASSERT_EQ(source.groups[0].parameters.size(), 2u);
  EXPECT_EQ(source.groups[0].parameters[1].values, std::vector<std::string>{"x"});
  EXPECT_EQ(source.changes[0].date, "2020-01-01");
}
