/*
 * Builds parameter models from small XML descriptions and drives them through the public
 * interface, comparing returned values and exact error texts. Many tests are tables whose rows run
 * in a loop, with an empty message standing for success. Rows that enter values mostly start from
 * a fresh model or a Clear, because a second put is refused. The fixture has the same name as the
 * class under test but lies outside the Orva namespace, so the class has to be written
 * Orva::OrvaAml here, and a using directive for the whole namespace would make the plain name
 * ambiguous.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "iException.h"
#include "OrvaAml.h"
#include "OrvaTestSupport.h"
#include "PixelType.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using Orva::iException;
using Orva::OrvaParameterData;
using Orva::Preference;
using Orva::Pvl;
using Orva::PvlContainer;
using Orva::PvlGroup;
using Orva::PvlKeyword;
using Orva::PvlObject;
using OrvaTest::errorsOf;
using OrvaTest::expectError;
using ::testing::HasSubstr;

namespace {

  // The path starts at the source directory and not at the working directory, so loading a
  // description does not depend on where the tests are run.
  std::string testData(std::string const &name) {
    return OrvaTest::sourceDir() + "/src/base/objs/OrvaAml/testdata/" + name;
  }

  //! The parameter model of one of the descriptions in testdata.
  struct Model : public Orva::OrvaAml {
    // The description is read right here: a file that fails to parse throws out of this
    // constructor, and the test ends with that exception.
    explicit Model(std::string const &file) : Orva::OrvaAml(testData(file)) {}
  };

  void setPreference(std::string const &group, std::string const &keyword,
                     std::string const &value) {
    // FindGroup returns a reference, so the keyword is changed in the shared preferences
    // themselves. Replace matters for tables that set the same keyword row after row: the latest
    // setting takes the place of the former one instead of standing beside it.
    PvlGroup &grp = Preference::Preferences().FindGroup(group);
    grp.AddKeyword(PvlKeyword(keyword, value), PvlContainer::Replace);
  }

  //! Expects f to succeed, showing the errors it raised otherwise.
  void expectPass(std::function<void()> const &f) {
    // errorsOf gives the text of the errors raised and an empty string when there were none, so a
    // failure prints the unexpected message.
    EXPECT_EQ(errorsOf(f), "");
  }

  //! Expects f to fail with the type and message, or to pass when the message is empty.
  void expectOutcome(std::function<void()> const &f, iException::errType type,
                     std::string const &message) {
    // The type is not looked at for an empty message, so passing rows may carry either type; the
    // tables put U there.
    if (message.empty()) expectPass(f);
    else expectError(f, type, message);
  }
}

/**
 * The label attachment default of output cube attributes comes from
 * CubeCustomization/Format, which must name Attached or Detached; every
 * parameter record holds one such attribute.
 */
class OrvaAml : public ::testing::Test {
  protected:
    void SetUp() override {
      setPreference("CubeCustomization", "Format", "Attached");
    }
    void TearDown() override {
      // The preferences are shared by the whole process. Ending them after each test is meant to
      // keep an Overwrite setting of one test away from the next.
      Preference::Shutdown();
    }
};

// ---------------------------------------------------------------------------
// Program description queries

TEST_F(OrvaAml, ProgramAndGroupQueries) {
  // The positions used throughout follow the layout of full.xml: group 0 holds FROM, FROMLIST, TO
  // and LOG; group 1 holds MODE, WINDOW, SCALE, VERBOSE and LABEL; group 2 holds COUNTS, FACTORS
  // and FLAGS. Moving a parameter in that description shifts the positions in these tests.
  Model aml("full.xml");
  EXPECT_EQ(aml.ProgramName(), "fullprog");
  EXPECT_EQ(aml.Brief(), "Exercises every parameter type");
  EXPECT_EQ(aml.Description(), "Reads a cube and writes another.");
  // The latest of three change dates stands in the middle.
  EXPECT_EQ(aml.Version(), "2011-07-04");

  ASSERT_EQ(aml.NumGroups(), 3);
  EXPECT_EQ(aml.GroupName(0), "Files");
  EXPECT_EQ(aml.GroupName(2), "ExtraThings");
  EXPECT_EQ(aml.NumParams(0), 4);
  EXPECT_EQ(aml.NumParams(1), 5);
  EXPECT_EQ(aml.NumParams(2), 3);

  struct Case { std::string name; int index; };
  std::vector<Case> cases = {
    {"ExtraThings", 2}, {"EXTRATHINGS", 2}, {"extrathings", 2}, {"settings", 1},
    {"Extra", -1}, {"", -1}, {"Nowhere", -1}
  };
  // "Extra" begins the name ExtraThings and still gives -1: group names are not abbreviated, while
  // parameter names may be.
  for (Case const &c : cases) EXPECT_EQ(aml.GroupIndex(c.name), c.index) << c.name;
}

TEST_F(OrvaAml, VersionWithoutChanges) {
  Model aml("empty.xml");
  // With no change entries the start value of Version is returned, and a description without
  // groups is a valid one.
  EXPECT_EQ(aml.Version(), "000-00-00");
  EXPECT_EQ(aml.NumGroups(), 0);
  EXPECT_EQ(aml.ProgramName(), "bare");
}

TEST_F(OrvaAml, ParameterTextQueries) {
  Model aml("full.xml");
  EXPECT_EQ(aml.ParamName(0, 0), "FROM");
  EXPECT_EQ(aml.ParamType(0, 0), "cube");
  EXPECT_EQ(aml.ParamBrief(0, 0), "Input cube");
  EXPECT_EQ(aml.ParamDescription(0, 0), "The cube to read.");
  EXPECT_EQ(aml.ParamFilter(0, 0), "*.cub");
  EXPECT_EQ(aml.ParamPath(0, 0), "$base/testData");
  EXPECT_EQ(aml.ParamFileMode(0, 0), "input");
  EXPECT_EQ(aml.ParamDefault(0, 0), "");
  EXPECT_EQ(aml.ParamInternalDefault(0, 0), "");
  EXPECT_EQ(aml.PixelType(0, 0), "");

  EXPECT_EQ(aml.ParamInternalDefault(0, 1), "None");
  EXPECT_EQ(aml.PixelType(0, 2), "real");
  EXPECT_EQ(aml.ParamFileMode(0, 2), "output");
  // Of two default items only the first is the default.
  EXPECT_EQ(aml.ParamDefault(0, 3), "run.log");

  // WINDOW allows odd values from 1, inclusive, up to 99, exclusive. The put tests rely on these
  // limits: 5 passes, 4 fails as even and 0 fails at the minimum.
  EXPECT_EQ(aml.ParamName(1, 1), "WINDOW");
  EXPECT_EQ(aml.ParamType(1, 1), "integer");
  EXPECT_EQ(aml.ParamDefault(1, 1), "3");
  EXPECT_EQ(aml.ParamMinimum(1, 1), "1");
  EXPECT_EQ(aml.ParamMaximum(1, 1), "99");
  EXPECT_EQ(aml.ParamMinimumInclusive(1, 1), "yes");
  EXPECT_EQ(aml.ParamMaximumInclusive(1, 1), "no");
  EXPECT_EQ(aml.ParamOdd(1, 1), "TRUE");
  // A parameter without the odd test gives an empty text and not "FALSE".
  EXPECT_EQ(aml.ParamOdd(1, 2), "");
  EXPECT_EQ(aml.ParamInternalDefault(1, 2), "Computed");
}

TEST_F(OrvaAml, NameListQueries) {
  Model aml("full.xml");
  // Each row pairs the size query of a list with its item query, so that one loop covers the seven
  // kinds of list. The lambdas hold aml by reference and must not outlive it.
  struct Case {
    std::string list;
    std::function<int()> size;
    std::function<std::string(int)> item;
    std::vector<std::string> expected;
  };
  std::vector<Case> cases = {
    {"include", [&] { return aml.ParamIncludeSize(1, 1); },
     [&](int i) { return aml.ParamInclude(1, 1, i); }, {"Mode"}},
    {"exclude", [&] { return aml.ParamExcludeSize(1, 1); },
     [&](int i) { return aml.ParamExclude(1, 1, i); }, {"Scale"}},
    {"notEqual", [&] { return aml.ParamNotEqualSize(1, 1); },
     [&](int i) { return aml.ParamNotEqual(1, 1, i); }, {"Other"}},
    {"lessThan", [&] { return aml.ParamLessThanSize(1, 1); },
     [&](int i) { return aml.ParamLessThan(1, 1, i); }, {"Limit", "Cap"}},
    {"lessThanOrEqual", [&] { return aml.ParamLessThanOrEqualSize(1, 1); },
     [&](int i) { return aml.ParamLessThanOrEqual(1, 1, i); }, {"Top"}},
    {"greaterThan", [&] { return aml.ParamGreaterThanSize(1, 1); },
     [&](int i) { return aml.ParamGreaterThan(1, 1, i); }, {"Lines"}},
    {"greaterThanOrEqual", [&] { return aml.ParamGreaterThanOrEqualSize(1, 1); },
     [&](int i) { return aml.ParamGreaterThanOrEqual(1, 1, i); }, {"Samples"}},
    {"empty include", [&] { return aml.ParamIncludeSize(1, 2); },
     [&](int i) { return aml.ParamInclude(1, 2, i); }, {}},
  };
  for (Case const &c : cases) {
    // ASSERT ends the test on a wrong size, since the item queries below would otherwise throw for
    // a position beyond the list. The row with an empty list is done after this line.
    ASSERT_EQ(c.size(), static_cast<int>(c.expected.size())) << c.list;
    for (unsigned int i = 0; i < c.expected.size(); i++) {
      EXPECT_EQ(c.item(i), c.expected[i]) << c.list;
    }
  }
}

TEST_F(OrvaAml, ListOptionQueries) {
  Model aml("full.xml");
  ASSERT_EQ(aml.ParamListSize(1, 0), 3);
  // Values are upper case whatever the XML wrote; names keep their case.
  EXPECT_EQ(aml.ParamListValue(1, 0, 0), "LINEAR");
  EXPECT_EQ(aml.ParamListValue(1, 0, 1), "CUBIC");
  EXPECT_EQ(aml.ParamListValue(1, 0, 2), "NEAREST");
  EXPECT_EQ(aml.ParamListBrief(1, 0, 1), "Cubic");
  EXPECT_EQ(aml.ParamListDescription(1, 0, 0), "Bilinear interpolation.");
  EXPECT_EQ(aml.ParamListDescription(1, 0, 1), "");
  ASSERT_EQ(aml.ParamListExcludeSize(1, 0, 0), 1);
  // The option spells the name "Window" while the parameter is WINDOW. The list returns it as
  // written, and the CommandLine test on excluded parameters depends on this difference in case.
  EXPECT_EQ(aml.ParamListExclude(1, 0, 0, 0), "Window");
  EXPECT_EQ(aml.ParamListIncludeSize(1, 0, 0), 0);
  ASSERT_EQ(aml.ParamListIncludeSize(1, 0, 1), 2);
  EXPECT_EQ(aml.ParamListInclude(1, 0, 1, 0), "WINDOW");
  EXPECT_EQ(aml.ParamListInclude(1, 0, 1, 1), "scale");
  EXPECT_EQ(aml.ParamListSize(1, 1), 0);
}

TEST_F(OrvaAml, HelperQueries) {
  Model aml("full.xml");
  ASSERT_EQ(aml.HelpersSize(0, 0), 2);
  EXPECT_EQ(aml.HelperButtonName(0, 0, 0), "H1");
  EXPECT_EQ(aml.HelperFunction(0, 0, 0), "PrintLabel");
  EXPECT_EQ(aml.HelperBrief(0, 0, 0), "View the label");
  EXPECT_EQ(aml.HelperDescription(0, 0, 0), "Shows the label of the input cube.");
  // HelperIcon returns the stored text, so the leading $ variable is not expanded and a caller has
  // to do that before opening the file.
  EXPECT_EQ(aml.HelperIcon(0, 0, 0), "$ZEZUZODU/appdata/images/icons/labels.png");
  EXPECT_EQ(aml.HelperButtonName(0, 0, 1), "H2");
  EXPECT_EQ(aml.HelperFunction(0, 0, 1), "Second");
  EXPECT_EQ(aml.HelperDescription(0, 0, 1), "");
  EXPECT_EQ(aml.HelperIcon(0, 0, 1), "");
  EXPECT_EQ(aml.HelpersSize(0, 1), 0);
}

TEST_F(OrvaAml, PositionsOutsideTheirCountsAreRejected) {
  Model aml("full.xml");
  // index is the number expected in the message: the position that is out of range, not the ones
  // before it. GroupName(3) is one past the three groups, and ParamListExclude(1, 0, 0, 1) names
  // valid group, parameter and option positions but one item too many.
  struct Case { std::function<void()> query; int index; };
  std::vector<Case> cases = {
    {[&] { aml.GroupName(3); }, 3},
    {[&] { aml.NumParams(-1); }, -1},
    {[&] { aml.ParamName(0, 4); }, 4},
    {[&] { aml.ParamDefault(2, 3); }, 3},
    {[&] { aml.ParamListValue(1, 0, 3); }, 3},
    {[&] { aml.ParamListExclude(1, 0, 0, 1); }, 1},
    {[&] { aml.ParamInclude(1, 1, 1); }, 1},
    {[&] { aml.ParamLessThan(1, 1, -1); }, -1},
    {[&] { aml.HelperIcon(0, 0, 2); }, 2},
  };
  for (Case const &c : cases) {
    expectError(c.query, iException::ProgrammerError,
                "Array subscript [" + std::to_string(c.index) + "] is out of array bounds");
  }
}

// ---------------------------------------------------------------------------
// Lookup by name

TEST_F(OrvaAml, LookupByName) {
  Model full("full.xml");
  Model names("names.xml");  // FROMLIST comes before FROM here
  Model single("single.xml");

  // "FR" begins both FROM and FROMLIST and equals neither, so it is ambiguous, while "FROM" is an
  // exact match and wins over FROMLIST in either order. The empty name begins every name, so it is
  // found just in single.xml, which has one parameter.
  struct Case {
    Orva::OrvaAml *aml;
    std::string request;
    std::string found;   // empty: the lookup fails
    std::string error;
  };
  std::vector<Case> cases = {
    {&full, "FROM", "FROM", ""},
    {&names, "FROM", "FROM", ""},
    {&full, "fromlist", "FROMLIST", ""},
    {&names, "FromL", "FROMLIST", ""},
    {&full, "wIn", "WINDOW", ""},
    {&full, "FR", "", "Parameter [FR] is not unique."},
    {&full, "", "", "Parameter [] is not unique."},
    {&single, "", "ONLY", ""},
    {&full, "FROMLISTS", "", "Unknown parameter [FROMLISTS]."},
    {&full, "nope", "", "Unknown parameter [nope]."},
    // Two parameters of one name in different groups.
    {&names, "dup", "", "Parameter [dup] is not unique."},
    {&names, "D", "", "Parameter [D] is not unique."},
  };
  for (Case const &c : cases) {
    if (c.found.empty()) {
      // Failing rows call the non-const overload and passing rows the const one through the cast
      // below, so the table covers both.
      expectError([&] { c.aml->ReturnParam(c.request); }, iException::UserError, c.error);
    }
    else {
      OrvaParameterData const *p = nullptr;
      expectPass([&] { p = static_cast<Orva::OrvaAml const *>(c.aml)->ReturnParam(c.request); });
      // ASSERT ends the test before the pointer is used: p is still null when the look-up has
      // thrown.
      ASSERT_NE(p, nullptr) << c.request;
      EXPECT_EQ(p->name, c.found) << c.request;
    }
  }
}

// ---------------------------------------------------------------------------
// Values by name

TEST_F(OrvaAml, DefaultsAreReadButNeverEntered) {
  Model aml("full.xml");
  EXPECT_FALSE(aml.WasEntered("LOG"));
  EXPECT_EQ(aml.GetAsString("LOG"), "run.log");
  // The old entry shows that the list form replaces the content of the vector and does not append
  // to it.
  std::vector<std::string> texts = {"stale"};
  aml.GetAsString("LOG", texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"run.log", "second.log"}));
  EXPECT_EQ(aml.GetInteger("WINDOW"), 3);
  std::vector<int> ints;
  aml.GetInteger("WINDOW", ints);
  EXPECT_EQ(ints, std::vector<int>{3});
  // VERBOSE has a default of NO, which is read like an entered text.
  EXPECT_FALSE(aml.GetBoolean("VERBOSE"));
  // A default of a parameter with choices is returned as written.
  EXPECT_EQ(aml.GetString("MODE"), "LINEAR");

  // An internal default is display text only.
  EXPECT_FALSE(aml.WasEntered("SCALE"));
  expectError([&] { aml.GetDouble("SCALE"); }, iException::UserError,
              "Parameter [SCALE] has no value.");
}

TEST_F(OrvaAml, MissingValues) {
  Model aml("full.xml");
  // The single-valued GetAsString reports a missing value as a programmer error, the list form and
  // the typed gets as a user error. The message repeats the name as the caller wrote it, here in
  // lower case.
  expectError([&] { aml.GetAsString("counts"); }, iException::ProgrammerError,
              "Parameter [counts] has no value.");
  std::vector<std::string> texts = {"stale"};
  expectError([&] { aml.GetAsString("counts", texts); }, iException::UserError,
              "Parameter [counts] has no value.");
  EXPECT_TRUE(texts.empty());

  // The vector is emptied although the call fails, so a caller cannot fall back on the values it
  // held before.
  std::vector<int> ints = {7};
  expectError([&] { aml.GetInteger("COUNTS", ints); }, iException::UserError,
              "Parameter [COUNTS] has no value.");
  EXPECT_TRUE(ints.empty());

  std::vector<std::function<void()>> gets = {
    [&] { aml.GetInteger("COUNTS"); },
    [&] { aml.GetDouble("FACTORS"); },
    [&] { aml.GetBoolean("FLAGS"); },
    [&] { aml.GetString("LABEL"); },
    [&] { std::vector<double> d; aml.GetDouble("FACTORS", d); },
    [&] { std::vector<bool> b; aml.GetBoolean("FLAGS", b); },
    [&] { std::vector<std::string> s; aml.GetString("LABEL", s); },
  };
  std::vector<std::string> names = {"COUNTS", "FACTORS", "FLAGS", "LABEL",
                                    "FACTORS", "FLAGS", "LABEL"};
  // gets and names run in parallel, one expected name for each call, so a new call needs its name
  // at the same place in the second list.
  for (unsigned int i = 0; i < gets.size(); i++) {
    expectError(gets[i], iException::UserError, "Parameter [" + names[i] + "] has no value.");
  }
}

TEST_F(OrvaAml, TypedAccessToAnotherTypeIsAProgrammerError) {
  Model aml("full.xml");
  // None of these parameters has been entered, yet the gets report the wrong type and not a
  // missing value: GetString on FROM complains about the type first.
  struct Case { std::function<void()> f; std::string message; };
  std::vector<Case> cases = {
    {[&] { aml.PutBoolean("COUNTS", true); }, "Parameter [COUNTS] is not a boolean."},
    {[&] { aml.GetBoolean("label"); }, "Parameter [label] is not a boolean."},
    {[&] { aml.PutInteger("SCALE", 1); }, "Parameter [SCALE] is not an integer."},
    {[&] { aml.GetInteger("SCALE"); }, "Parameter [SCALE] is not an integer."},
    {[&] { aml.PutDouble("COUNTS", 1.0); }, "Parameter [COUNTS] is not a double."},
    {[&] { aml.GetDouble("WINDOW"); }, "Parameter [WINDOW] is not a double."},
    {[&] { aml.PutString("COUNTS", "x"); }, "Parameter [COUNTS] is not a string."},
    {[&] { aml.GetString("FROM"); }, "Parameter [FROM] is not a string."},
    {[&] { aml.PutFilename("LABEL", "x"); }, "Parameter [LABEL] is not a filename."},
    {[&] { aml.GetFilename("MODE"); }, "Parameter [MODE] is not a filename."},
  };
  // The type is tested before the text is stored, so a refused put leaves no value behind. That
  // differs from a put that fails in the verification, which keeps its texts.
  for (Case const &c : cases) expectError(c.f, iException::ProgrammerError, c.message);
  // Nothing was stored by the refused puts.
  EXPECT_FALSE(aml.WasEntered("COUNTS"));
  EXPECT_FALSE(aml.WasEntered("LABEL"));
}

TEST_F(OrvaAml, SecondPutIsRefusedUntilClear) {
  Model aml("full.xml");
  aml.PutAsString("LABEL", "first");
  // The same refusal comes as a user error from PutAsString and as a programmer error with a
  // longer text from the typed put below.
  expectError([&] { aml.PutAsString("LABEL", "second"); }, iException::UserError,
              "A value for this parameter [LABEL] has already been entered.");
  // The name stands in lower case because the message repeats the caller's spelling and not the
  // declared LABEL.
  std::string typed = "A value for this parameter [label] has already been saved (possibly "
                      "by OrvaGui). If you need to change the value use \"Clear\" before the Put.";
  expectError([&] { aml.PutString("label", "second"); }, iException::ProgrammerError, typed);
  EXPECT_EQ(aml.GetString("LABEL"), "first");

  aml.Clear("LABEL");
  EXPECT_FALSE(aml.WasEntered("LABEL"));
  expectPass([&] { aml.PutString("LABEL", "third"); });
  EXPECT_EQ(aml.GetString("LABEL"), "third");
  aml.Clear("LABEL");
  expectPass([&] { aml.PutAsString("LABEL", std::vector<std::string>{"a", "b"}); });
  std::vector<std::string> texts;
  aml.GetString("LABEL", texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));

  // An empty list leaves the parameter not entered.
  aml.PutAsString("COUNTS", std::vector<std::string>{});
  // Being entered depends on having at least one text, so putting an empty list neither fails nor
  // counts as a value.
  EXPECT_FALSE(aml.WasEntered("COUNTS"));
}

TEST_F(OrvaAml, TypedPutsStoreTexts) {
  Model aml("full.xml");
  aml.PutDouble("SCALE", 1.0 / 3.0);
  // Fourteen significant digits are kept, so the value read back is this decimal text converted
  // again and not the double that was put.
  EXPECT_EQ(aml.GetAsString("SCALE"), "0.33333333333333");
  EXPECT_DOUBLE_EQ(aml.GetDouble("SCALE"), 0.33333333333333);

  aml.PutBoolean("FLAGS", std::vector<bool>{true, false, true});
  std::vector<std::string> texts;
  aml.GetAsString("FLAGS", texts);
  // Booleans are stored in one fixed spelling, YES or NO.
  EXPECT_EQ(texts, (std::vector<std::string>{"YES", "NO", "YES"}));
  std::vector<bool> flags;
  aml.GetBoolean("FLAGS", flags);
  EXPECT_EQ(flags, (std::vector<bool>{true, false, true}));
  // The single-valued read takes the first of the three texts, which is YES.
  EXPECT_TRUE(aml.GetBoolean("FLAGS"));

  aml.PutBoolean("VERBOSE", false);
  EXPECT_EQ(aml.GetAsString("VERBOSE"), "NO");

  aml.PutInteger("COUNTS", std::vector<int>{1, -20, 300});
  std::vector<int> ints;
  aml.GetInteger("COUNTS", ints);
  EXPECT_EQ(ints, (std::vector<int>{1, -20, 300}));
  aml.GetAsString("COUNTS", texts);
  // The vector still holds the three FLAGS texts from above, so this also shows that they are
  // replaced.
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "-20", "300"}));

  aml.PutDouble("FACTORS", std::vector<double>{2.5, -0.125, 123456789.123456789});
  aml.GetAsString("FACTORS", texts);
  // Fourteen digits are counted over the whole number: 9 before the point leave 5 after it, so
  // 123456789.123456789 is rounded to 123456789.12346. The shorter numbers are written without
  // trailing zeros.
  EXPECT_EQ(texts, (std::vector<std::string>{"2.5", "-0.125", "123456789.12346"}));
  std::vector<double> doubles;
  aml.GetDouble("FACTORS", doubles);
  EXPECT_EQ(doubles.size(), 3u);
  EXPECT_DOUBLE_EQ(doubles[2], 123456789.12346);

  // The entered 5 is odd and lies between 1 and 99, so it passes the verification and hides the
  // default 3.
  aml.PutInteger("WINDOW", 5);
  EXPECT_EQ(aml.GetInteger("WINDOW"), 5);
  EXPECT_TRUE(aml.WasEntered("WINDOW"));
}

TEST_F(OrvaAml, TypedPutKeepsItsTextsWhenVerificationFails) {
  Model aml("full.xml");
  // 4 lies within the limits, so the odd test is the one that fails, and it does so after the text
  // has been stored.
  expectError([&] { aml.PutInteger("WINDOW", 4); }, iException::UserError,
              "Value for [WINDOW] must be odd.");
  EXPECT_TRUE(aml.WasEntered("WINDOW"));
  EXPECT_EQ(aml.GetAsString("WINDOW"), "4");
  expectError([&] { aml.PutInteger("WINDOW", 5); }, iException::ProgrammerError,
              "A value for this parameter [WINDOW] has already been saved (possibly by "
              "OrvaGui). If you need to change the value use \"Clear\" before the Put.");
  aml.Clear("WINDOW");
  // 0 breaks two rules, being even and below 1. The message names the minimum, so the limits are
  // tested before the odd rule.
  expectError([&] { aml.PutInteger("WINDOW", 0); }, iException::UserError,
              "Parameter [WINDOW] must be greater than or equal to [1].");
  aml.Clear("WINDOW");
  expectError([&] { aml.PutString("MODE", "bogus"); }, iException::UserError,
              "Value of [MODE] must be one of [LINEAR, CUBIC, NEAREST].");
}

TEST_F(OrvaAml, ConversionFailuresOfGets) {
  Model aml("full.xml");
  // PutAsString takes the text as it is, so the failure appears in the get and carries the type of
  // the conversion error.
  aml.PutAsString("COUNTS", "12x");
  expectError([&] { aml.GetInteger("COUNTS"); }, iException::ParseError,
              "Cannot convert (12x) to an integer");
  aml.PutAsString("FACTORS", "abc");
  expectError([&] { aml.GetDouble("FACTORS"); }, iException::ParseError,
              "Cannot convert [abc] to a double");
  aml.PutAsString("FLAGS", "maybe");
  // The message shows the word in upper case because it is converted before it is compared.
  expectError([&] { aml.GetBoolean("FLAGS"); }, iException::ProgrammerError,
              "Invalid boolean value [MAYBE].");
}

TEST_F(OrvaAml, BooleanWords) {
  Model aml("single.xml");
  // Digits and ON are not boolean words, and a trailing blank is not trimmed, so "yes " fails
  // where "yes" passes. An empty text counts as false.
  struct Case { std::string text; bool value; std::string error; };
  std::vector<Case> cases = {
    {"yes", true, ""}, {"True", true, ""}, {"Y", true, ""}, {"t", true, ""},
    {"", false, ""}, {"no", false, ""}, {"FALSE", false, ""}, {"n", false, ""},
    {"f", false, ""},
    {"1", false, "Invalid boolean value [1]."}, {"ON", false, "Invalid boolean value [ON]."},
    {"yes ", false, "Invalid boolean value [YES ]."},
  };
  for (Case const &c : cases) {
    if (c.error.empty()) {
      // Starting from the opposite of the expected value makes the comparison fail if StringToBool
      // throws and nothing is assigned.
      bool result = !c.value;
      expectPass([&] { result = aml.StringToBool(c.text); });
      EXPECT_EQ(result, c.value) << "[" << c.text << "]";
    }
    else {
      expectError([&] { aml.StringToBool(c.text); }, iException::ProgrammerError, c.error);
    }
  }
}

TEST_F(OrvaAml, GetStringMatchesListOptions) {
  // An entered text and an option match when one begins with the other, ignoring case: "lin"
  // begins LINEAR, and CUBIC begins "cubicx". The empty text begins all three options, so it is
  // not unique, and "xyz" matches none of them.
  struct Case { std::string entered; std::string result; std::string error; };
  std::vector<Case> cases = {
    {"lin", "LINEAR", ""},
    {"linear", "LINEAR", ""},
    {"Cubic", "CUBIC", ""},
    {"N", "NEAREST", ""},
    // A value longer than an option still names it.
    {"cubicx", "CUBIC", ""},
    {"", "", "Value [] for parameter [mode] is not unique."},
    {"xyz", "", "Value of [MODE] must be one of [LINEAR, CUBIC, NEAREST]."},
  };
  for (Case const &c : cases) {
    // Each row needs its own model, because the second PutAsString on MODE would be refused.
    Model aml("full.xml");
    aml.PutAsString("MODE", c.entered);
    if (c.error.empty()) {
      std::string result;
      expectPass([&] { result = aml.GetString("mode"); });
      EXPECT_EQ(result, c.result) << c.entered;
    }
    else {
      // The two failures name the parameter differently: the ambiguous one repeats the requested
      // "mode", the other gives the declared MODE.
      expectError([&] { aml.GetString("mode"); }, iException::UserError, c.error);
    }
    // The list form returns the texts as stored.
    std::vector<std::string> texts;
    aml.GetString("MODE", texts);
    // Unlike the single-valued form, the list form does not resolve abbreviations or reject
    // unknown choices, so it succeeds also in the rows that failed above.
    EXPECT_EQ(texts, std::vector<std::string>{c.entered});
  }

  Model aml("full.xml");
  aml.PutAsString("LABEL", "MixedCase");
  EXPECT_EQ(aml.GetString("LABEL"), "MixedCase");
}

TEST_F(OrvaAml, GetStringRejectsAmbiguousChoices) {
  Model aml("verify.xml");
  // LINEAR and Log both begin with L.
  aml.PutAsString("CHOICE", "L");
  // GetString reports the ambiguity as a user error; Verify reports the same kind of text as a
  // programmer error.
  expectError([&] { aml.GetString("CHOICE"); }, iException::UserError,
              "Value [L] for parameter [CHOICE] is not unique.");
}

// ---------------------------------------------------------------------------
// File names and cube attributes

TEST_F(OrvaAml, FilenamesAreStoredAsGivenAndReadExpanded) {
  Model aml("full.xml");
  std::string home = OrvaTest::homeDir();
  // The text is stored whole, variable and attributes included. Reading it as a file name expands
  // $HOME and cuts off "+3", and the extension is added after that, which gives in.cub and not
  // in+3.cub.
  aml.PutFilename("FROM", "$HOME/in+3");
  EXPECT_EQ(aml.GetAsString("FROM"), "$HOME/in+3");
  EXPECT_EQ(aml.GetFilename("FROM"), home + "/in");
  EXPECT_EQ(aml.GetFilename("FROM", "cub"), home + "/in.cub");

  aml.Clear("FROM");
  aml.PutFilename("FROM", "$HOME/in.cub+2");
  // The name ends in the extension already, so it is not added a second time.
  EXPECT_EQ(aml.GetFilename("FROM", "cub"), home + "/in.cub");

  aml.PutFilename("FROMLIST", std::vector<std::string>{"$HOME/a.lis", "/data/b"});
  std::vector<std::string> names = {"stale"};
  aml.GetFilename("FROMLIST", names);
  EXPECT_EQ(names, (std::vector<std::string>{home + "/a.lis", "/data/b"}));

  // Defaults when nothing was entered; relative names against the working directory.
  OrvaTest::TempDir dir;
  // cd is declared after dir and so destroyed before it: the change of the working directory ends
  // before the temporary directory goes away.
  OrvaTest::WorkingDirectory cd(dir.path());
  aml.GetFilename("LOG", names);
  EXPECT_EQ(names, (std::vector<std::string>{dir.file("run.log"), dir.file("second.log")}));
  // An extension is appended and does not replace another one: run.log becomes run.log.txt. Of the
  // two defaults the first is used.
  EXPECT_EQ(aml.GetFilename("LOG", "txt"), dir.file("run.log.txt"));

  expectError([&] { aml.GetFilename("TO"); }, iException::UserError,
              "Parameter [TO] has no value.");
  expectError([&] { aml.GetFilename("TO", names); }, iException::UserError,
              "Parameter [TO] has no value.");
  // A failed list read empties the vector here too, which held the two LOG names until now.
  EXPECT_TRUE(names.empty());
}

TEST_F(OrvaAml, OutputAttributeStartsFromTheDeclaredPixelType) {
  Model aml("full.xml");
  // TO declares the pixel type real. "out.cub" names no type and so gets Real, while "+8bit" and
  // "+16bit" override the declaration.
  struct Case { std::string value; Orva::PixelType type; };
  std::vector<Case> cases = {
    {"out.cub+8bit", Orva::UnsignedByte},
    {"out.cub", Orva::Real},
    {"out.cub+16bit+bsq", Orva::SignedWord},
  };
  for (Case const &c : cases) {
    aml.Clear("TO");
    aml.PutAsString("TO", c.value);
    Orva::DidoDidributeOutput &att = aml.GetOutputAttribute("TO");
    // The declared type counts as one set by the user, so this holds also for the row without a
    // type in its text.
    EXPECT_TRUE(att.UserPixelType()) << c.value;
    EXPECT_EQ(att.PixelType(), c.type) << c.value;
  }
  Orva::DidoDidributeOutput &att = aml.GetOutputAttribute("TO");
  // The model still holds the text of the last row, out.cub+16bit+bsq, and the get reads it again.
  EXPECT_EQ(att.FileFormatStr(), "BandSequential");

  // A user value that says PROPAGATE discards the declared type.
  aml.Clear("TO");
  aml.PutAsString("TO", "out.cub+propagate");
  // Propagating means that no pixel type is fixed, so the declared real must not remain beside it.
  EXPECT_TRUE(aml.GetOutputAttribute("TO").PropagatePixelType());

  // Clearing goes back to the declared type without a new get.
  aml.Clear("TO");
  Orva::DidoDidributeOutput &cleared = aml.GetOutputAttribute("TO");
  EXPECT_EQ(cleared.PixelType(), Orva::Real);
  EXPECT_EQ(cleared.FileFormatStr(), "Tile");
}

TEST_F(OrvaAml, ClearResetsTheAttributesItself) {
  Model aml("full.xml");
  aml.PutAsString("TO", "out.cub+8bit+detached");
  // The reference leads to the attribute held in the parameter's record, so it stays usable after
  // the Clear below, which changes that object and does not replace it.
  Orva::DidoDidributeOutput &out = aml.GetOutputAttribute("TO");
  EXPECT_EQ(out.Attachment(), Orva::DidoDidributeOutput::Detached);
  aml.PutAsString("FROM", "in.cub+4,5");
  Orva::DidoDidributeInput &in = aml.GetInputAttribute("FROM");
  EXPECT_EQ(in.Bands().size(), 2u);

  aml.Clear("TO");
  aml.Clear("FROM");
  // The references returned earlier see the reset at once.
  EXPECT_EQ(out.PixelType(), Orva::Real);
  // Attached comes from the preference set in SetUp and replaces the "+detached" of the entered
  // text.
  EXPECT_EQ(out.Attachment(), Orva::DidoDidributeOutput::Attached);
  EXPECT_TRUE(in.Bands().empty());
}

TEST_F(OrvaAml, InputAttributeIsRebuiltOnEveryGet) {
  Model aml("full.xml");
  EXPECT_TRUE(aml.GetInputAttribute("FROM").Bands().empty());
  aml.PutAsString("FROM", "in.cub+3");
  EXPECT_EQ(aml.GetInputAttribute("FROM").Bands(), std::vector<std::string>{"3"});
  // The same get is repeated on purpose: if the text were added to the old attribute, band 3 would
  // appear twice.
  EXPECT_EQ(aml.GetInputAttribute("FROM").Bands(), std::vector<std::string>{"3"});
  aml.Clear("FROM");
  aml.PutAsString("FROM", "in.cub+2-4");
  // The range 2-4 is expanded to single bands, and band 3 of the former text is gone.
  EXPECT_EQ(aml.GetInputAttribute("FROM").BandsStr(), "2,3,4");
}

TEST_F(OrvaAml, AttributeGettersCheckTypeAndFileMode) {
  Model aml("full.xml");
  // TO and FROM are both cubes and fail on the file mode, log and MODE fail on the type. The
  // messages give the offending mode or type as the description has it.
  struct Case { std::function<void()> f; std::string message; };
  std::vector<Case> cases = {
    {[&] { aml.GetOutputAttribute("FROM"); },
     "Unable to get output cube attributes.  Parameter [FROM] is not an output. "
     "Parameter fileMode = [input]."},
    {[&] { aml.GetOutputAttribute("log"); },
     "Unable to get output cube attributes.  Parameter [log] is not a cube. "
     "Parameter type = [filename]."},
    {[&] { aml.GetInputAttribute("TO"); },
     "Unable to get input cube attributes.  Parameter [TO] is not an input. "
     "Parameter fileMode = [output]."},
    {[&] { aml.GetInputAttribute("MODE"); },
     "Unable to get input cube attributes.  Parameter [MODE] is not a cube. "
     "Parameter type = [combo]."},
  };
  for (Case const &c : cases) expectError(c.f, iException::ProgrammerError, c.message);

  // A rejected attribute text raises the attribute's own error.
  aml.PutAsString("FROM", "in.cub+3-x");
  // The put accepted this text, since attributes are not parsed before the getter is called. The
  // message shows X in upper case, not the x that was entered.
  expectError([&] { aml.GetInputAttribute("FROM"); }, iException::ParseError,
              "Cannot convert (X) to an integer");
}

TEST_F(OrvaAml, OverwritePreference) {
  // The model serves just to call the method: the file name and the parameter name are plain texts
  // for the message, and TO is not a parameter of single.xml.
  Model aml("single.xml");
  std::string exists = "Invalid output filename for [TO]. The file [/d/out.cub] already "
                       "exists.  The user preference file customization group is set to "
                       "disallow file overwrites.";
  // The setting is compared ignoring case, after white space around it is removed and white space
  // inside it is reduced to single blanks. So "\tallow\n" allows, and " Not \t  Sure " is reported
  // as [Not Sure].
  struct Case { std::string setting; std::string error; };
  std::vector<Case> cases = {
    {"Allow", ""}, {"allow", ""}, {"  ALLOW  ", ""}, {"\tallow\n", ""},
    {"error", exists}, {" Error ", exists},
    {"ask", "Invalid entry in user preference file FileCustomization group.  Overwrite = "
            "[ask].  Valid values: [Allow] or [Error]."},
    {" Not \t  Sure ", "Invalid entry in user preference file FileCustomization group.  "
                       "Overwrite = [Not Sure].  Valid values: [Allow] or [Error]."},
  };
  for (Case const &c : cases) {
    // One model serves all rows, so a new setting has to take effect on the next call and must not
    // be remembered from the first.
    setPreference("FileCustomization", "Overwrite", c.setting);
    expectOutcome([&] { aml.CheckFilenamePreference("/d/out.cub", "TO"); },
                  iException::UserError, c.error);
  }
}

// ---------------------------------------------------------------------------
// Parameters as PVL

TEST_F(OrvaAml, CommandLineHoldsEveryParameterWithTexts) {
  Model aml("full.xml");
  aml.PutAsString("FROM", "in.cub+2");
  aml.PutAsString("COUNTS", std::vector<std::string>{"1", "2"});
  aml.PutAsString("MODE", "cubic");

  Pvl doc;
  doc.AddKeyword(PvlKeyword("Stray", "1"));
  doc.AddGroup(PvlGroup("Old"));
  doc.AddObject(PvlObject("OldObject"));
  doc.AddComment("Kept comment");
  // CommandLine empties the document of keywords, groups and objects before it adds its own group,
  // but leaves the comments. That is why the document is filled with one of each beforehand.
  aml.CommandLine(doc);

  EXPECT_EQ(doc.Comments(), 1);
  EXPECT_EQ(doc.Keywords(), 0);
  EXPECT_EQ(doc.Objects(), 0);
  ASSERT_EQ(doc.Groups(), 1);
  PvlGroup const &group = doc.Group(0);
  EXPECT_EQ(group.Name(), "UserParameters");

  // In XML order: entered texts, else defaults; parameters with neither are left out.
  std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
    {"FROM", {"in.cub+2"}},
    {"LOG", {"run.log", "second.log"}},
    {"MODE", {"cubic"}},
    {"WINDOW", {"3"}},
    {"VERBOSE", {"NO"}},
    {"COUNTS", {"1", "2"}},
  };
  // MODE appears as entered and not resolved to CUBIC, and LOG appears with both defaults. SCALE
  // has just an internal default, which is no text to list, so it is left out like TO and LABEL.
  ASSERT_EQ(group.Keywords(), static_cast<int>(expected.size()));
  for (unsigned int k = 0; k < expected.size(); k++) {
    PvlKeyword const &keyword = group[k];
    EXPECT_EQ(keyword.Name(), expected[k].first);
    ASSERT_EQ(keyword.Size(), static_cast<int>(expected[k].second.size())) << keyword.Name();
    for (unsigned int v = 0; v < expected[k].second.size(); v++) {
      EXPECT_EQ(std::string(keyword[v]), expected[k].second[v]);
      EXPECT_EQ(keyword.Unit(v), "");
    }
  }
}

TEST_F(OrvaAml, CommandLineLeavesOutWhatTheChosenOptionExcludes) {
  // The chosen option has to be written in full, though case does not matter: "Linear" selects
  // LINEAR and drops WINDOW, while "lin" drops nothing even though GetString would resolve it to
  // LINEAR.
  struct Case { std::string mode; bool windowListed; };
  std::vector<Case> cases = {
    {"", true},          // the default LINEAR excludes WINDOW (written "Window")
    {"Linear", false},
    {"LINEAR", false},
    {"lin", true},       // an abbreviation is not the chosen option here
    {"cubic", true},
  };
  for (Case const &c : cases) {
    Model aml("full.xml");
    if (!c.mode.empty()) aml.PutAsString("MODE", c.mode);
    Pvl doc;
    aml.CommandLine(doc);
    bool listed = doc.Group(0).HasKeyword("WINDOW");
    EXPECT_EQ(listed, c.mode.empty() ? false : c.windowListed) << c.mode;
    // Exclusions concern the parameters an option names, so MODE itself stays listed whatever is
    // chosen.
    EXPECT_TRUE(doc.Group(0).HasKeyword("MODE"));
  }
}

TEST_F(OrvaAml, CommandLineChoosesIntegerOptionsWithoutControlCharacters) {
  // Option 3 of NUM excludes OTHER. Tabs and line ends around the number are trimmed before
  // comparing, so "3\t" selects it; a blank is not a control character, so "3 " selects nothing
  // and OTHER stays listed.
  struct Case { std::string num; bool otherListed; };
  std::vector<Case> cases = {
    {"3", false}, {"3\t", false}, {"\n3\r", false}, {"3 ", true}, {"4", true},
  };
  for (Case const &c : cases) {
    Model aml("pvl.xml");
    aml.PutAsString("NUM", c.num);
    Pvl doc;
    aml.CommandLine(doc);
    EXPECT_EQ(doc.Group(0).HasKeyword("OTHER"), c.otherListed) << "[" << c.num << "]";
  }
}

TEST_F(OrvaAml, CommandLineFailsOnDuplicateNamesAndLeavesTheDocument) {
  Model aml("names.xml");
  Pvl doc;
  doc.AddGroup(PvlGroup("Kept"));
  // Both parameters called DUP match the name exactly, so it cannot be resolved. The error comes
  // before the document is emptied, and a caller keeps what it had.
  expectError([&] { aml.CommandLine(doc); }, iException::UserError,
              "Parameter [DUP] is not unique.");
  ASSERT_EQ(doc.Groups(), 1);
  EXPECT_EQ(doc.Group(0).Name(), "Kept");
}

TEST_F(OrvaAml, CreatePvlWritesTypedValues) {
  Model aml("full.xml");
  aml.PutAsString("SCALE", "2.50");
  aml.PutAsString("VERBOSE", "yes");
  aml.PutAsString("MODE", "lin");
  aml.PutAsString("LABEL", "Hello World");

  Pvl doc;
  std::vector<std::string> include = {"label", "Verbose", "SCALE", "window", "mode", "FROM",
                                      "not there"};
  // The include list chooses parameters and does not order them: the keywords follow the
  // description. Its names match ignoring case, FROM is passed over because it belongs to another
  // group, and an unknown name is not an error.
  aml.CreatePVL(doc, "settings", "", "Chosen", include);
  ASSERT_EQ(doc.Groups(), 1);
  PvlGroup const &group = doc.Group(0);
  EXPECT_EQ(group.Name(), "Chosen");
  std::vector<std::pair<std::string, std::string>> expected = {
    {"MODE", "lin"}, {"WINDOW", "3"}, {"SCALE", "2.5"}, {"VERBOSE", "1"},
    {"LABEL", "Hello World"},
  };
  // Values are written by type: the double 2.50 becomes 2.5 and the boolean yes becomes 1, while
  // MODE keeps the entered "lin". WINDOW was not entered and is written with its default 3.
  ASSERT_EQ(group.Keywords(), static_cast<int>(expected.size()));
  for (unsigned int k = 0; k < expected.size(); k++) {
    EXPECT_EQ(group[k].Name(), expected[k].first);
    EXPECT_EQ(group[k].Size(), 1);
    EXPECT_EQ(std::string(group[k][0]), expected[k].second);
  }

  // Into an object, appended after what the document holds.
  std::vector<std::string> files = {"log", "to", "from"};
  // A non-empty object name puts the group into a new object. The group "Chosen" of the first call
  // stays in the document, unlike with CommandLine, which starts by emptying it.
  aml.CreatePVL(doc, "Files", "Results", "Files", files);
  ASSERT_EQ(doc.Objects(), 1);
  PvlObject const &object = doc.Object(0);
  EXPECT_EQ(object.Name(), "Results");
  ASSERT_EQ(object.Groups(), 1);
  // A cube parameter writes nothing; a filename writes its text as stored.
  ASSERT_EQ(object.Group(0).Keywords(), 1);
  EXPECT_EQ(object.Group(0)[0].Name(), "LOG");
  EXPECT_EQ(std::string(object.Group(0)[0][0]), "run.log");
  // The new group lies inside the object, so the number of groups directly in the document does
  // not change.
  EXPECT_EQ(doc.Groups(), 1);
}

TEST_F(OrvaAml, CreatePvlFailuresLeaveTheDocumentUnchanged) {
  Model aml("pvl.xml");
  std::vector<std::string> include = {"NAME", "NONE", "caps"};
  struct Case {
    // xmlGroup is the group to look up in the description, group the one to write. An unknown
    // xmlGroup and an empty group lead to the same message, so that text does not tell which of
    // the two was wrong.
    std::string xmlGroup, object, group;
    std::vector<std::string> include;
    iException::errType type;
    std::string message;
  };
  std::vector<Case> cases = {
    {"Nowhere", "", "G", {"NAME"}, iException::UserError, "Must provide Group Name\n"},
    {"Pvl", "Obj", "", {"NAME"}, iException::UserError, "Must provide Group Name\n"},
    {"", "", "G", {"NAME"}, iException::UserError, "Must provide Group Name\n"},
    {"pvl", "Obj", "G", {"NAME", "NONE"}, iException::ProgrammerError,
     "Parameter [NONE] has no value."},
    // Written "Double" in the XML: chosen, then refused by the typed get.
    {"pvl", "", "G", {"caps"}, iException::ProgrammerError,
     "Parameter [CAPS] is not a double."},
  };
  // The rows are taken by non-const reference because CreatePVL has a non-const include parameter.
  for (Case &c : cases) {
    Pvl doc;
    doc.AddKeyword(PvlKeyword("Kept", "1"));
    std::string errors = errorsOf([&] {
      aml.CreatePVL(doc, c.xmlGroup, c.object, c.group, c.include);
    });
    // The whole error text is compared, prefix included, so a second error raised on top of the
    // first would fail the test.
    EXPECT_EQ(errors, "**" + std::string(c.type == iException::UserError ? "USER" : "PROGRAMMER") +
                      " ERROR** " + c.message);
    // In the row with NAME and NONE the first parameter has a value and the second has none, so
    // this shows that a half-built group does not reach the document.
    EXPECT_EQ(doc.Keywords(), 1);
    EXPECT_EQ(doc.Groups(), 0);
    EXPECT_EQ(doc.Objects(), 0);
  }

  aml.PutAsString("NUM", "x");
  Pvl doc;
  std::vector<std::string> num = {"num"};
  // The text x was stored without a check, and the typed read inside CreatePVL is what rejects it.
  expectError([&] { aml.CreatePVL(doc, "Pvl", "", "G", num); }, iException::ParseError,
              "Cannot convert (x) to an integer");
  EXPECT_EQ(doc.Groups(), 0);
}

TEST_F(OrvaAml, IsParamInPvlInclude) {
  Model aml("single.xml");
  std::vector<std::string> include = {"From", "TO"};
  // The method takes non-const references, so the names have to be variables, and their content is
  // compared again at the end.
  std::string from = "FROM", to = "to", fr = "FR", none = "";
  EXPECT_TRUE(aml.IsParamInPvlInclude(from, include));
  EXPECT_TRUE(aml.IsParamInPvlInclude(to, include));
  // "FR" begins "From" but the names in an include list have to match in full, apart from case.
  EXPECT_FALSE(aml.IsParamInPvlInclude(fr, include));
  EXPECT_FALSE(aml.IsParamInPvlInclude(none, include));
  EXPECT_EQ(from, "FROM");
  EXPECT_EQ(include, (std::vector<std::string>{"From", "TO"}));
}

// ---------------------------------------------------------------------------
// Verification of one parameter

TEST_F(OrvaAml, VerifyOneParameter) {
  struct Case {
    std::string parameter;
    // An empty list enters nothing, and Verify then tests the default: INTDEF fails on its default
    // "abc" but passes once 5 is entered. With several values the first bad one is reported, as
    // 2.5 is in the second place of INT.
    std::vector<std::string> values;
    iException::errType type;
    std::string message;  // empty: passes
  };
  // A default of the wrong number type is reported as a programmer error, an entered one as a user
  // error. For booleans both are user errors.
  auto const U = iException::UserError;
  auto const P = iException::ProgrammerError;
  // For the limits, a missing inclusive flag means exclusive: MINEMPTY rejects 0 with "greater
  // than [0]". The flag is read just when there is a value, so BADFLAG passes without one. Numeric
  // limits are not applied to a string, as STRMIN shows.
  std::vector<Case> cases = {
    {"INT", {"12"}, U, ""},
    {"INT", {" 12"}, U, ""},
    {"INT", {"abc"}, U, "Unable to convert [abc] to an integer, parameter [INT]."},
    {"INT", {"1", "2.5"}, U, "Unable to convert [2.5] to an integer, parameter [INT]."},
    {"INTDEF", {}, P, "Unable to convert default [abc] to an integer, parameter [INTDEF]."},
    {"INTDEF", {"5"}, U, ""},
    {"DBL", {"1e3"}, U, ""},
    {"DBL", {"x1"}, U, "Unable to convert [x1] to a double, parameter [DBL]."},
    {"DBLDEF", {}, P, "Unable to convert default [zz] to a double, parameter [DBLDEF]."},
    {"BOOL", {"y"}, U, ""},
    {"BOOL", {"No"}, U, ""},
    {"BOOL", {""}, U, ""},
    {"BOOL", {"maybe"}, U, "Illegal value for [BOOL], [maybe]."},
    {"BOOLDEF", {}, U, "Illegal default value for [BOOLDEF], [perhaps]."},
    {"BOOLDEF", {"T"}, U, ""},
    {"CHOICE", {"linear"}, U, ""},
    {"CHOICE", {"lin"}, U, ""},
    {"CHOICE", {"LINEARX"}, U, ""},
    {"CHOICE", {"lo"}, U, ""},
    {"CHOICE", {"l"}, P, "Value of [CHOICE] does not match a list option uniquely."},
    {"CHOICE", {""}, P, "Value of [CHOICE] does not match a list option uniquely."},
    {"CHOICE", {"x"}, U, "Value of [CHOICE] must be one of [LINEAR, LOG]."},
    {"CHOICE", {"log", "cubic"}, U, "Value of [CHOICE] must be one of [LINEAR, LOG]."},
    {"DUPS", {"a"}, P, "Duplicate list options [A] in parameter [DUPS]."},
    {"DUPS", {"b"}, U, ""},
    {"CHOICEDEF", {}, U, ""},
    {"MININC", {"0"}, U, ""},
    {"MININC", {"-1"}, U, "Parameter [MININC] must be greater than or equal to [0]."},
    {"MINEXC", {"1"}, U, ""},
    {"MINEXC", {"0"}, U, "Parameter [MINEXC] must be greater than [0]."},
    {"MINEMPTY", {"0"}, U, "Parameter [MINEMPTY] must be greater than [0]."},
    {"MINEMPTY", {"5", "-5"}, U, "Parameter [MINEMPTY] must be greater than [0]."},
    {"DBLMIN", {}, U, "Parameter [DBLMIN] must be greater than or equal to [0.5]."},
    {"DBLMIN", {"0.5"}, U, ""},
    {"MAXINC", {"10"}, U, ""},
    {"MAXINC", {"10.000001"}, U, "Parameter [MAXINC] must be less than or equal to [10]."},
    {"MAXEXC", {"9"}, U, ""},
    {"MAXEXC", {"10"}, U, "Parameter [MAXEXC] must be less than [10]."},
    {"STRMIN", {"abc"}, U, ""},
    {"BADFLAG", {"3"}, P, "Invalid boolean value [MAYBE]."},
    {"BADFLAG", {}, U, ""},
    {"BADLIMIT", {"3"}, iException::ParseError, "Cannot convert (abc) to an integer"},
    {"ODDDBL", {}, P, "Parameter [ODDDBL] must be of type integer to have an [odd] test."},
    {"ODDINT", {}, U, ""},
    {"ODDINT", {"4"}, U, "Value for [ODDINT] must be odd."},
    {"ODDINT", {"7", "-3"}, U, ""},
    {"ODDINT", {"7", "-2"}, U, "Value for [ODDINT] must be odd."},
    {"NOTHING", {}, U, ""},
  };
  // CHOICE "l" begins both LINEAR and LOG and is ambiguous, "lo" fits LOG alone, and LINEARX still
  // names LINEAR. In DUPS the repeated option A is reported just when the value matches it; "b"
  // passes beside it.
  for (Case const &c : cases) {
    Model aml("verify.xml");
    aml.PutAsString(c.parameter, c.values);
    // The guard is needed because values[0] on an empty list would read past its end.
    SCOPED_TRACE(c.parameter + " " + (c.values.empty() ? "(none)" : c.values[0]));
    expectOutcome([&] { aml.Verify(aml.ReturnParam(c.parameter)); }, c.type, c.message);
  }
}

TEST_F(OrvaAml, VerifyKeepsTheConversionErrorBehindItsOwn) {
  Model aml("verify.xml");
  aml.PutAsString("INT", "abc");
  std::string errors = errorsOf([&] { aml.Verify(aml.ReturnParam("INT")); });
  // The newest error comes first: Verify's own message names the parameter, and the conversion
  // error behind it gives the cause.
  EXPECT_EQ(errors, "**USER ERROR** Unable to convert [abc] to an integer, parameter [INT].\n"
                    "**PARSE ERROR** Cannot convert (abc) to an integer");
}

TEST_F(OrvaAml, VerifyTestsExistingOutputFilesAgainstThePreference) {
  OrvaTest::TempDir dir;
  std::string existing = dir.file("exists.cub");
  OrvaTest::writeFile(existing, "x");

  // The table varies one thing at a time: the preference, attributes behind the name, a file that
  // does not exist, an input file and an output cube. Just an existing output file that is no
  // cube, together with the setting Error, fails here.
  struct Case { std::string parameter, value, overwrite; bool fails; };
  std::vector<Case> cases = {
    {"OUTFILE", existing, "Allow", false},
    {"OUTFILE", existing, "Error", true},
    {"OUTFILE", existing + "+8bit", "Error", true},
    {"OUTFILE", dir.file("new.cub"), "Error", false},
    {"INFILE", existing, "Error", false},
    {"OUTCUBE", existing, "Error", false},
  };
  for (Case const &c : cases) {
    setPreference("FileCustomization", "Overwrite", c.overwrite);
    Model aml("verify.xml");
    aml.PutAsString(c.parameter, c.value);
    // The file is named without the "+8bit" that was entered, since the attributes are cut off
    // before the file is looked for.
    std::string message = c.fails ?
        "Invalid output filename for [" + c.parameter + "]. The file [" + existing +
        "] already exists.  The user preference file customization group is set to "
        "disallow file overwrites." : "";
    SCOPED_TRACE(c.parameter + " " + c.value + " " + c.overwrite);
    expectOutcome([&] { aml.Verify(aml.ReturnParam(c.parameter)); }, iException::UserError,
                  message);
  }

  // A default that names an existing file is tested the same way.
  setPreference("FileCustomization", "Overwrite", "Error");
  Model aml("verify.xml");
  // The record is changed through the non-const ReturnParam, as the put methods would enter a
  // value and not a default.
  aml.ReturnParam("OUTFILE")->defaultValues.push_back(existing);
  expectError([&] { aml.Verify(aml.ReturnParam("OUTFILE")); }, iException::UserError,
              "Invalid output filename for [OUTFILE]. The file [" + existing +
              "] already exists.  The user preference file customization group is set to "
              "disallow file overwrites.");
}

TEST_F(OrvaAml, OutputFilesThatAreNoCubesTakeNoAttributes) {
  // "+" starts a cube's attributes: in the name of another file a program writes, it
  // would have the program write a file of another name. Refused, naming the name.
  OrvaTest::TempDir dir;
  std::string plus = dir.file("plus+sign.pvl");
  Model aml("verify.xml");
  aml.PutAsString("OUTFILE", plus);
  std::string refused = "The file name [" + plus + "] holds a \"+\", but this file takes no "
                        "attributes; no file of another name is written";
  // PutAsString has accepted the name; both forms of GetFilename refuse it when it is read, and
  // the message gives the expanded path with its plus sign.
  expectError([&] { aml.GetFilename("OUTFILE"); }, iException::UserError, refused);
  std::vector<std::string> names;
  expectError([&] { aml.GetFilename("OUTFILE", names); }, iException::UserError, refused);

  // Cube names keep their attributes.
  aml.PutAsString("OUTCUBE", dir.file("out.cub+8bit"));
  // For a cube the part from the plus sign on is an attribute, so it is cut off the name and not
  // refused.
  EXPECT_EQ(aml.GetFilename("OUTCUBE"), dir.file("out.cub"));
}

TEST_F(OrvaAml, TypedFilenamePutVerifies) {
  OrvaTest::TempDir dir;
  std::string existing = dir.file("exists.log");
  OrvaTest::writeFile(existing, "x");
  setPreference("FileCustomization", "Overwrite", "Error");
  Model aml("full.xml");
  // LOG is an output file, so the verification after the put finds the existing file. As with the
  // other typed puts the text stays stored, which the last check shows.
  expectError([&] { aml.PutFilename("LOG", existing); }, iException::UserError,
              "Invalid output filename for [LOG]. The file [" + existing + "] already "
              "exists.  The user preference file customization group is set to disallow "
              "file overwrites.");
  EXPECT_EQ(aml.GetAsString("LOG"), existing);
}

// ---------------------------------------------------------------------------
// Verification of all parameters

namespace {
  //! One run of VerifyAll: the values to enter, record changes, and the outcome.
  struct VerifyAllCase {
    std::string xml;
    std::vector<std::pair<std::string, std::string>> entered;
    // Runs after the values are entered and before VerifyAll. It edits the records directly, which
    // gives variants of a description without another XML file for each.
    std::function<void(Orva::OrvaAml &)> change;
    iException::errType type;
    std::string message;  // empty: passes
  };

  void runVerifyAllCases(std::vector<VerifyAllCase> const &cases) {
    for (unsigned int i = 0; i < cases.size(); i++) {
      VerifyAllCase const &c = cases[i];
      Model aml(c.xml);
      // The row number goes into the trace because many rows share a description and differ just
      // in what change does, which cannot be printed.
      std::string trace = c.xml + " case " + std::to_string(i) + ":";
      for (auto const &e : c.entered) {
        aml.PutAsString(e.first, e.second);
        trace += " " + e.first + "=" + e.second;
      }
      // nullptr gives an empty function; calling it would throw std::bad_function_call, so it is
      // skipped.
      if (c.change) c.change(aml);
      SCOPED_TRACE(trace);
      expectOutcome([&] { aml.VerifyAll(); }, c.type, c.message);
    }
  }

  // Short names for the error types keep the rows of the tables below readable. They are visible
  // from here to the end, so a local variable of the same name would hide them.
  auto const U = iException::UserError;
  auto const P = iException::ProgrammerError;
}

// The lists of a boolean take effect while it reads true. FLAG=YES demands FILE, and with the
// default NO the parameter FILE is neither demanded nor reported as missing. An exclusion turns
// this round: the default YES forbids OUT and so excuses it, while FLAG=NO leaves OUT an ordinary
// required parameter.
TEST_F(OrvaAml, VerifyAllBooleanInclusionsAndExclusions) {
  std::vector<VerifyAllCase> cases = {
    // FLAG (default NO) includes FILE.
    {"boolincl.xml", {}, nullptr, U, ""},
    {"boolincl.xml", {{"FLAG", "YES"}}, nullptr, U,
     "Parameter [FILE] must be used if parameter [FLAG] equates to true."},
    {"boolincl.xml", {{"FLAG", "yes"}, {"FILE", "a.txt"}}, nullptr, U, ""},
    {"boolincl.xml", {{"FLAG", "maybe"}}, nullptr, U, "Illegal value for [FLAG], [maybe]."},
    {"boolincl.xml", {}, [](Orva::OrvaAml &a) { a.ReturnParam("FILE")->internalDefault = "x"; },
     U, ""},
    // FLAG (default YES) excludes OUT.
    {"boolexcl.xml", {}, nullptr, U, ""},
    {"boolexcl.xml", {{"OUT", "x"}}, nullptr, U,
     "Parameter [OUT] must NOT be used if parameter [FLAG] equates to true."},
    {"boolexcl.xml", {}, [](Orva::OrvaAml &a) { a.ReturnParam("OUT")->defaultValues = {"d"}; },
     U, ""},
    {"boolexcl.xml", {{"FLAG", "NO"}}, nullptr, U, "Parameter [OUT] must be entered."},
    {"boolexcl.xml", {{"FLAG", "NO"}, {"OUT", "x"}}, nullptr, U, ""},
    // Names in other parameters' lists excuse only when spelled exactly.
    {"namecase.xml", {}, nullptr, U, "Parameter [FILE] must be entered."},
    {"namecase.xml", {{"FLAG", "Y"}}, nullptr, U,
     "Parameter [FILE] must be used if parameter [FLAG] equates to true."},
    {"namecase.xml", {{"FLAG", "Y"}, {"FILE", "f"}}, nullptr, U, ""},
  };
  // Enforcing and excusing compare names differently. In namecase.xml the list of FLAG spells FILE
  // in another case: FLAG=Y still demands FILE, but with nothing entered FILE is reported as
  // missing instead of being excused.
  runVerifyAllCases(cases);
}

// An exclusion excuses the parameter that declares it. A excludes B, so entering B excuses A, but
// entering A leaves B required until B gets a default, an internal default or an exclusion of its
// own that names A.
TEST_F(OrvaAml, VerifyAllExclusionsOfOtherParameters) {
  std::vector<VerifyAllCase> cases = {
    // A excludes B.
    {"excl.xml", {{"A", "1"}, {"B", "2"}}, nullptr, U,
     "Parameter [B] must NOT be used if parameter [A] is used."},
    {"excl.xml", {{"A", "1"}}, nullptr, U, "Parameter [B] must be entered."},
    {"excl.xml", {}, nullptr, U, "Parameter [A] must be entered."},
    // B entered excuses A, which lists it among its exclusions.
    {"excl.xml", {{"B", "2"}}, nullptr, U, ""},
    {"excl.xml", {{"A", "1"}}, [](Orva::OrvaAml &a) { a.ReturnParam("B")->defaultValues = {"d"}; },
     U, ""},
    {"excl.xml", {{"A", "1"}},
     [](Orva::OrvaAml &a) { a.ReturnParam("B")->internalDefault = "auto"; }, U, ""},
    {"excl.xml", {{"A", "1"}}, [](Orva::OrvaAml &a) { a.ReturnParam("B")->exclusions = {"a"}; },
     U, ""},
    {"excl.xml", {{"B", "1"}}, [](Orva::OrvaAml &a) { a.ReturnParam("A")->exclusions = {"b"}; },
     U, ""},
    {"excl.xml", {{"A", "1"}},
     [](Orva::OrvaAml &a) { a.ReturnParam("A")->exclusions = {"NOPE"}; }, U,
     "Unknown parameter [NOPE]."},
    // U excludes the boolean SW (default YES): excused while SW is true.
    {"exclbool.xml", {}, nullptr, U, ""},
    {"exclbool.xml", {{"SW", "NO"}}, nullptr, U, "Parameter [U] must be entered."},
    {"exclbool.xml", {{"U", "x"}}, nullptr, U,
     "Parameter [SW] must NOT be used if parameter [U] is used."},
    {"exclbool.xml", {{"U", "x"}, {"SW", "false"}}, nullptr, U, ""},
    // U's checks read SW's setting before SW itself is verified.
    {"exclbool.xml", {{"SW", "sometimes"}}, nullptr, P,
     "Invalid boolean value [SOMETIMES]."},
    {"exclbool.xml", {{"U", "x"}, {"SW", "sometimes"}}, nullptr, P,
     "Invalid boolean value [SOMETIMES]."},
  };
  // In exclbool.xml using SW means that it reads true, not that it was entered: U=x collides with
  // the default YES and passes with SW=false. With SW=NO nothing excuses U any more, so U has to
  // be entered.
  runVerifyAllCases(cases);
}

// Entering U demands that SW reads true, so SW=NO fails like a missing SW. Without U the result
// depends on SW as well: SW=NO excuses U, while SW=YES or no value for SW leaves U required.
TEST_F(OrvaAml, VerifyAllInclusionOfABoolean) {
  // U (a string) includes the boolean SW, which has no default.
  std::vector<VerifyAllCase> cases = {
    {"inclbool.xml", {{"U", "x"}, {"SW", "YES"}}, nullptr, U, ""},
    {"inclbool.xml", {{"U", "x"}, {"SW", "NO"}}, nullptr, U,
     "Parameter [SW] must be used if parameter [U] is used."},
    {"inclbool.xml", {{"U", "x"}}, nullptr, U,
     "Parameter [SW] must be used if parameter [U] is used."},
    {"inclbool.xml", {{"SW", "NO"}}, nullptr, U, ""},
    {"inclbool.xml", {{"SW", "YES"}}, nullptr, U, "Parameter [U] must be entered."},
    {"inclbool.xml", {}, nullptr, U, "Parameter [U] must be entered."},
  };
  runVerifyAllCases(cases);
}

// A relation is tested when both parameters are entered: A=5 with B at its default 9 passes,
// although 5 is not greater than 9. Values are compared as numbers, also between an integer and a
// double, so 5 and 5.0 are equal and fail A's greaterThan.
TEST_F(OrvaAml, VerifyAllNumericRelations) {
  std::vector<VerifyAllCase> cases = {
    // A (integer) greaterThan B (double, default 9).
    {"relations.xml", {{"A", "6"}, {"B", "5.5"}}, nullptr, U, ""},
    {"relations.xml", {{"A", "5"}, {"B", "5.0"}}, nullptr, U,
     "Parameter [A] must be greater than parameter [B]."},
    {"relations.xml", {{"A", "5"}}, nullptr, U, ""},
    {"relations.xml", {{"B", "50"}}, nullptr, U, ""},
    {"relations.xml", {{"G", "4"}, {"M", "4"}}, nullptr, U, ""},
    {"relations.xml", {{"G", "3"}, {"M", "3.5"}}, nullptr, U,
     "Parameter [G] must be greater than or equal to parameter [M]."},
    {"relations.xml", {{"L", "3"}, {"M", "3.5"}}, nullptr, U, ""},
    {"relations.xml", {{"L", "4"}, {"M", "4"}}, nullptr, U,
     "Parameter [L] must be less than parameter [M]."},
    {"relations.xml", {{"LE", "4"}, {"M", "4"}}, nullptr, U, ""},
    {"relations.xml", {{"LE", "4.25"}, {"M", "4"}}, nullptr, U,
     "Parameter [LE] must be less than or equal to parameter [M]."},
    {"relations.xml", {{"NE", "5"}, {"M", "4"}}, nullptr, U, ""},
    {"relations.xml", {{"NE", "4"}, {"M", "4.0"}}, nullptr, U,
     "Parameter [NE] must NOT be equal to parameter [M]."},
    // A string u fails only once a related parameter is entered.
    {"relations.xml", {{"C", "x"}}, nullptr, U, ""},
    {"relations.xml", {{"C", "x"}, {"A", "5"}, {"B", "1"}}, nullptr, P,
     "Parameter is not INTEGER or DOUBLE type [C]"},
    {"relations.xml", {{"X", "1"}, {"S", "x"}}, nullptr, P,
     "Parameter is not INTEGER or DOUBLE type [S]"},
    // The first parameter's relation failure comes before a later bad value.
    {"relations.xml", {{"A", "5"}, {"B", "5"}, {"Z", "abc"}}, nullptr, U,
     "Parameter [A] must be greater than parameter [B]."},
    {"relations.xml", {{"Z", "abc"}}, nullptr, U,
     "Unable to convert [abc] to an integer, parameter [Z]."},
  };
  // In the row that enters C, A and B are 5 and 1 so that A's own relation holds and the error
  // reported is the one about C. The rows with 4 on both sides mark the bounds: equality passes
  // for G and LE and fails for L and NE.
  runVerifyAllCases(cases);
}

// An entered abbreviation is resolved to its option before the option's lists are applied: "lin"
// forbids X like "linear" does, and "cub" is satisfied once Y is entered. NEAREST has no lists, so
// X may be given with it.
TEST_F(OrvaAml, VerifyAllListChoices) {
  // MODE: LINEAR excludes X, CUBIC includes Y; NUM: 3 excludes X.
  std::vector<VerifyAllCase> cases = {
    {"choices.xml", {}, nullptr, U, ""},
    {"choices.xml", {{"MODE", "linear"}, {"X", "1"}}, nullptr, U,
     "Parameter [X] can not be entered if parameter [MODE] is equal to [LINEAR]"},
    {"choices.xml", {{"MODE", "lin"}, {"X", "1"}}, nullptr, U,
     "Parameter [X] can not be entered if parameter [MODE] is equal to [LINEAR]"},
    {"choices.xml", {{"MODE", "Cubic"}}, nullptr, U,
     "Parameter [Y] must be entered if parameter [MODE] is equal to [CUBIC]"},
    {"choices.xml", {{"MODE", "cub"}, {"Y", "1"}}, nullptr, U, ""},
    {"choices.xml", {{"MODE", "nearest"}}, nullptr, U, ""},
    {"choices.xml", {{"MODE", "nearest"}, {"X", "1"}}, nullptr, U, ""},
    // A default selects its choice as written: an abbreviation selects nothing.
    {"choices.xml", {}, [](Orva::OrvaAml &a) { a.ReturnParam("MODE")->defaultValues = {"CUBIC"}; },
     U, "Parameter [Y] must be entered if parameter [MODE] is equal to [CUBIC]"},
    {"choices.xml", {{"X", "1"}},
     [](Orva::OrvaAml &a) { a.ReturnParam("MODE")->defaultValues = {"linear"}; }, U,
     "Parameter [X] can not be entered if parameter [MODE] is equal to [LINEAR]"},
    {"choices.xml", {{"X", "1"}},
     [](Orva::OrvaAml &a) { a.ReturnParam("MODE")->defaultValues = {"lin"}; }, U, ""},
    // A default of Y satisfies the choice; an internal default does not.
    {"choices.xml", {{"MODE", "cubic"}},
     [](Orva::OrvaAml &a) { a.ReturnParam("Y")->defaultValues = {"d"}; }, U, ""},
    // Integer choices compare with control characters trimmed.
    {"choices.xml", {{"NUM", "3"}, {"X", "1"}}, nullptr, U,
     "Parameter [X] can not be entered if parameter [NUM] is equal to [3]"},
    {"choices.xml", {{"X", "1"}},
     [](Orva::OrvaAml &a) { a.ReturnParam("NUM")->defaultValues = {"\t3"}; }, U,
     "Parameter [X] can not be entered if parameter [NUM] is equal to [3]"},
    {"choices.xml", {{"NUM", "4"}, {"X", "1"}}, nullptr, U, ""},
  };
  // Defaults are matched in full, ignoring case: "linear" selects LINEAR and forbids X, while
  // "lin" selects nothing and X=1 passes. For NUM the tab in "\t3" is trimmed, so that default
  // selects option 3.
  runVerifyAllCases(cases);
}

// The required parameters are reported one at a time in the order of the description: R first, and
// LATER once R is entered.
TEST_F(OrvaAml, VerifyAllRequiredParameters) {
  std::vector<VerifyAllCase> cases = {
    {"required.xml", {}, nullptr, U, "Parameter [R] must be entered."},
    {"required.xml", {{"R", "x"}}, nullptr, U, "Parameter [LATER] must be entered."},
    {"required.xml", {{"R", "x"}, {"LATER", "y"}}, nullptr, U, ""},
    // A list choice that excludes a parameter excuses it, whatever is selected.
    {"required.xml", {{"R", "x"}},
     [](Orva::OrvaAml &a) {
       OrvaParameterData *r3 = a.ReturnParam("R3");
       // resize makes one empty option, which is then filled in. R3 is not given a value, so the
       // option is not chosen, and its exclusion still excuses LATER.
       r3->listOptions.resize(1);
       r3->listOptions[0].value = "OTHER";
       r3->listOptions[0].exclusions = {"LATER"};
     }, U, ""},
    // Spelled in another case, the exclusion does not excuse.
    {"required.xml", {{"R", "x"}},
     [](Orva::OrvaAml &a) {
       OrvaParameterData *r3 = a.ReturnParam("R3");
       r3->listOptions.resize(1);
       r3->listOptions[0].value = "OTHER";
       // This row differs from the one before just in the case of this name, which is enough to
       // make LATER required again.
       r3->listOptions[0].exclusions = {"later"};
     }, U, "Parameter [LATER] must be entered."},
    // A non-boolean that lists u does not excuse it.
    {"required.xml", {{"R", "x"}},
     [](Orva::OrvaAml &a) { a.ReturnParam("R2")->exclusions = {"LATER"}; }, U,
     "Parameter [LATER] must be entered."},
  };
  runVerifyAllCases(cases);
}

TEST_F(OrvaAml, VerifyAllCanRunAgainAfterChanges) {
  // One model is used for all the runs, so VerifyAll has to judge the values as they are now and
  // must not carry anything over from a failed run.
  Model aml("excl.xml");
  expectError([&] { aml.VerifyAll(); }, U, "Parameter [A] must be entered.");
  aml.PutAsString("A", "1");
  aml.PutAsString("B", "2");
  expectError([&] { aml.VerifyAll(); }, U,
              "Parameter [B] must NOT be used if parameter [A] is used.");
  aml.Clear("B");
  // Without this text the Clear above would leave B missing, and the next run would report that B
  // must be entered, since A does not excuse it.
  aml.ReturnParam("B")->internalDefault = "auto";
  expectPass([&] { aml.VerifyAll(); });
  // The second run repeats the first without a change in between, so it fails if a passing run
  // alters the records.
  expectPass([&] { aml.VerifyAll(); });
}
