/*
 * Reads XML descriptions from the test data directory and compares the resulting records with the
 * expected values. The whole chain of handlers runs each time, because a file is parsed while its
 * test object is constructed; the tests then only look at the finished records. Covered are
 * ordinary descriptions, text and markup collection, unknown elements, missing parts, and problems
 * that the reader reports.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaAml.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using Orva::iException;
using Orva::OrvaAmlData;
using Orva::OrvaChangeData;
using Orva::OrvaParameterData;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

  std::string testData(std::string const &name) {
    return OrvaTest::sourceDir() + "/src/base/objs/OrvaAml/testdata/" + name;
  }

  //! A description read from testdata, with its records open to inspection.
  struct Parsed : public Orva::OrvaAml {
    // Parsing happens in this constructor, so a problem in the file leaves it as an exception and
    // no object exists afterwards.
    explicit Parsed(std::string const &file) : Orva::OrvaAml(testData(file)) {}
    // Converts to the base record, which gives the tests read-only access to the fields the parse
    // has filled.
    OrvaAmlData const &data() const { return *this; }
  };
}

//! Output cube attributes in every parameter record need a valid label attachment preference.
class OrvaXMLHandler : public ::testing::Test {
  protected:
    void SetUp() override {
      Orva::PvlGroup &cc = Orva::Preference::Preferences().FindGroup("CubeCustomization");
      cc.AddKeyword(Orva::PvlKeyword("Format", "Attached"), Orva::PvlContainer::Replace);
    }
    void TearDown() override {
      Orva::Preference::Shutdown();
    }
};

TEST_F(OrvaXMLHandler, ReadsTheExampleDescription) {
  Parsed aml("example.xml");
  OrvaAmlData const &d = aml.data();
  EXPECT_EQ(d.name, "example");
  EXPECT_EQ(d.brief, "An example");
  EXPECT_EQ(d.description, "");
  EXPECT_TRUE(d.categories.empty());
  EXPECT_TRUE(d.changes.empty());
  // The size checks with ASSERT end the test at once, so the indexing below them cannot run past a
  // list that came out too short.
  ASSERT_EQ(d.groups.size(), 1u);
  EXPECT_EQ(d.groups[0].name, "Files");
  ASSERT_EQ(d.groups[0].parameters.size(), 2u);

  OrvaParameterData const &from = d.groups[0].parameters[0];
  EXPECT_EQ(from.name, "FROM");
  EXPECT_EQ(from.type, "cube");
  EXPECT_EQ(from.fileMode, "input");
  EXPECT_EQ(from.brief, "");
  EXPECT_TRUE(from.defaultValues.empty());
  EXPECT_TRUE(from.listOptions.empty());
  EXPECT_TRUE(from.values.empty());

  OrvaParameterData const &mode = d.groups[0].parameters[1];
  EXPECT_EQ(mode.name, "MODE");
  EXPECT_EQ(mode.type, "string");
  EXPECT_EQ(mode.defaultValues, std::vector<std::string>{"LINEAR"});
  ASSERT_EQ(mode.listOptions.size(), 2u);
  EXPECT_EQ(mode.listOptions[0].value, "LINEAR");
  EXPECT_EQ(mode.listOptions[1].value, "CUBIC");
  // Fields with nothing read into them stay at their empty defaults.
  EXPECT_EQ(mode.listOptions[1].brief, "");
  EXPECT_TRUE(mode.listOptions[1].exclusions.empty());
}

TEST_F(OrvaXMLHandler, ReadsProgramCategoriesAndHistory) {
  Parsed aml("full.xml");
  OrvaAmlData const &d = aml.data();
  EXPECT_EQ(d.name, "fullprog");
  EXPECT_EQ(d.categories, (std::vector<std::string>{"Utility", "Import and Export"}));
  ASSERT_EQ(d.changes.size(), 3u);
  EXPECT_EQ(d.changes[0].name, "Ann Author");
  EXPECT_EQ(d.changes[0].date, "2003-01-15");
  EXPECT_EQ(d.changes[0].description, "Original version");
  EXPECT_EQ(d.changes[2].date, "2009-12-31");
  ASSERT_EQ(d.groups.size(), 3u);
  // Flattens the parameters of all three groups into one list, so a single comparison checks the
  // names, their document order and that none is missing or doubled.
  std::vector<std::string> names;
  for (auto const &g : d.groups) {
    for (auto const &p : g.parameters) names.push_back(p.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"FROM", "FROMLIST", "TO", "LOG", "MODE", "WINDOW",
                                             "SCALE", "VERBOSE", "LABEL", "FLAGS", "COUNTS",
                                             "FACTORS"}));
}

TEST_F(OrvaXMLHandler, CollectsTextsAndInnerMarkup) {
  Parsed aml("markup.xml");
  OrvaAmlData const &d = aml.data();
  EXPECT_EQ(d.name, "markup");
  // Two briefs join without a separator.
  EXPECT_EQ(d.brief, "First part.Second part.");
  // The sentence on its own indented line, without the surrounding white space.
  EXPECT_EQ(d.description, "A sentence on its own line.");
  ASSERT_EQ(d.groups.size(), 1u);
  ASSERT_FALSE(d.groups[0].parameters.empty());
  OrvaParameterData const &marked = d.groups[0].parameters[0];
  // Inner tags lose their attributes, and the blanks beside them disappear.
  EXPECT_EQ(marked.description, "Use<b>bold</b>words and<a>links</a>here.");
  // Tabs are not trimmed.
  EXPECT_EQ(marked.brief, "\ttab kept\t");
}

// An entity reference splits one run of text into several chunks. If each chunk were trimmed
// alone, "Made by " would lose its last blank and the result would begin "Made byInternal". The
// handler gathers the chunks until the next tag and trims once, so only the outer ends are
// affected.
TEST_F(OrvaXMLHandler, EntityReferencesKeepTheBlanksAroundThem) {
  Parsed aml("internalentity.xml");
  EXPECT_EQ(aml.data().brief, "Made by Internal & friends");
}

TEST_F(OrvaXMLHandler, UnknownElementsContributeNothing) {
  Parsed aml("markup.xml");
  OrvaAmlData const &d = aml.data();
  // "unknownThing" held a whole groups element; "notAGroup" stood inside "groups".
  ASSERT_EQ(d.groups.size(), 1u);
  EXPECT_EQ(d.groups[0].name, "Texts");
  // Looks for a leaked parameter by name, which also catches one that was added to the valid group
  // rather than to a group of its own.
  for (auto const &p : d.groups[0].parameters) EXPECT_NE(p.name, "HIDDEN");
}

TEST_F(OrvaXMLHandler, ChangeAttributesByName) {
  Parsed aml("markup.xml");
  std::vector<OrvaChangeData> const &changes = aml.data().changes;
  ASSERT_EQ(changes.size(), 4u);
  // One row per change in document order. An empty string means that the attribute was absent or
  // not picked up, while the description is read regardless.
  struct Expected { std::string name, date, description; };
  std::vector<Expected> expected = {
    {"Reversed", "2020-02-02", "Reversed attributes"},
    // The date stands third and is not looked at.
    {"Three", "", "Third attribute beyond two"},
    {"", "2019-01-01", "Date only"},
    {"", "", "Bare"},
  };
  for (unsigned int i = 0; i < expected.size(); i++) {
    EXPECT_EQ(changes[i].name, expected[i].name) << i;
    EXPECT_EQ(changes[i].date, expected[i].date) << i;
    EXPECT_EQ(changes[i].description, expected[i].description) << i;
  }
  // This date belongs to the first change and is also the latest in the list.
  EXPECT_EQ(aml.Version(), "2020-02-02");
}

TEST_F(OrvaXMLHandler, DocumentsWithoutTheUsualElements) {
  // The root element is not the expected one, yet that is no error: the parse succeeds and leaves
  // the record empty.
  Parsed other("notapplication.xml");
  EXPECT_EQ(other.data().name, "");
  EXPECT_EQ(other.data().brief, "");
  EXPECT_TRUE(other.data().groups.empty());

  Parsed bare("empty.xml");
  EXPECT_EQ(bare.data().name, "bare");
  EXPECT_TRUE(bare.data().groups.empty());
  EXPECT_TRUE(bare.data().changes.empty());
  EXPECT_TRUE(bare.data().categories.empty());
}

TEST_F(OrvaXMLHandler, ParserProblemsAreProgrammerErrors) {
  // The message must begin with "start" and contain "detail" somewhere. A start that stops before
  // the line or column leaves that position unchecked, and the missing file's start has no
  // position at all.
  struct Case { std::string file; std::string start; std::string detail; };
  std::vector<Case> cases = {
    {"malformed.xml", "**PROGRAMMER ERROR** Error in application XML file line: 6 char: 3. ",
     "brief"},
    {"nonexistent.xml", "**PROGRAMMER ERROR** Error in application XML file",
     "nonexistent.xml"},
    // An external entity is never loaded.
    {"externalentity.xml", "**PROGRAMMER ERROR** Error in application XML file line: 6 char: ",
     "/etc/hostname"},
    // Entity expansion is limited.
    {"entityexpansion.xml", "**PROGRAMMER ERROR** Error in application XML file line: ",
     "entity"},
  };
  for (Case const &c : cases) {
    // The object is built inside the lambda because the constructor is what throws.
    std::string errors = OrvaTest::errorsOf([&] { Parsed aml(c.file); });
    EXPECT_THAT(errors, StartsWith(c.start)) << c.file;
    EXPECT_THAT(errors, HasSubstr(c.detail)) << c.file;
  }

  // The library is shut down after a failure and reads the next file normally.
  Parsed aml("full.xml");
  EXPECT_EQ(aml.data().groups.size(), 3u);
}

// The document names an external DTD, and the parse must succeed without reading it.
TEST_F(OrvaXMLHandler, ExternalDtdIsNotLoaded) {
  Parsed aml("externaldtd.xml");
  EXPECT_EQ(aml.data().name, "withdtd");
  EXPECT_EQ(aml.data().brief, "External DTD named but never loaded");
}
