/*
 * Checks PvlTranslationTable against two table files in the source tree and against small PVL
 * texts written in the tests. Failing calls go through failureOf, which turns the thrown
 * iException into a type and a text and empties the error list, so that the next comparison of a
 * whole text starts from nothing. Many expected values rest on the groups of tableA.trn and their
 * order, so an edit there can break tests here. File tables are read without validation, which
 * lets that file hold faulty groups for the queries to reach; streams given to AddTable are
 * validated.
 */
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Filename.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "PvlKeyword.h"
#include "PvlTranslationTable.h"

using namespace Orva;

namespace {

  //! What a failed call left: the newest entry's type and the whole error text.
  struct Failure {
    // Stays 0, with an empty text, when the call did not throw.
    int type = 0;
    std::string errors;
  };

  // Runs f and reports the iException it throws. Exceptions of other types are not caught here and
  // end the calling test.
  template <typename F>
  Failure failureOf(F f) {
    Failure failure;
    try {
      f();
      // This failure does not stop the test: the empty Failure is still returned, and the caller's
      // own checks run on it.
      ADD_FAILURE() << "no exception was thrown";
    }
    catch (iException &e) {
      failure.type = e.Type();
      // The text comes from a static call and not from e, so it has to be read before Clear.
      // Without the Clear, this entry could show up in the text of the next failure, and the
      // comparisons with == would break.
      failure.errors = iException::Errors();
      iException::Clear();
    }
    return failure;
  }

  // The tests also expect this exact string between the brackets of error messages, so it must
  // equal the expanded name that the table records.
  std::string tableA() {
    return OrvaTest::sourceDir() + "/src/base/objs/PvlTranslationTable/tableA.trn";
  }

  std::string tableB() {
    return OrvaTest::sourceDir() + "/src/base/objs/PvlTranslationTable/tableB.trn";
  }

  //! The values of a keyword joined by "|".
  std::string valuesOf(PvlKeyword const &k) {
    // The bar keeps value borders visible: the two values QUBE and CORE give "QUBE|CORE", while
    // one value holding a comma would give "QUBE,CORE". A keyword without values gives "".
    std::string s;
    for (int i = 0; i < k.Size(); i++) {
      if (i) s += "|";
      s += k[i];
    }
    return s;
  }

  // The prefix that the error text carries for this type. Comparing the whole text with it also
  // shows that exactly one entry was reported.
  std::string programmer(std::string const &text) { return "**PROGRAMMER ERROR** " + text; }
  std::string user(std::string const &text) { return "**USER ERROR** " + text; }

  // GoogleTest builds a new fixture object for each test, so every TEST_F starts with its own
  // freshly read table.
  class PvlTranslationTableFile : public ::testing::Test {
    protected:
      PvlTranslationTableFile() : table(Filename(tableA())) {}
      PvlTranslationTable table;
  };
}


TEST_F(PvlTranslationTableFile, SimpleQueries) {
  EXPECT_EQ(table.InputKeywordName("DataFile"), "IMAGE_POINTER");
  EXPECT_EQ(table.InputKeywordName("data_file"), "IMAGE_POINTER");  // names compare as PVL names
  EXPECT_EQ(table.InputDefault("DataFile"), "dflt");
  // The group CoreBands exists but has no InputDefault. That gives "" and no exception, unlike a
  // missing group.
  EXPECT_EQ(table.InputDefault("CoreBands"), "");
  EXPECT_EQ(table.OutputName("DataFile"), "DataFilePointer");
  EXPECT_EQ(table.OutputName("CoreBands"), "");
  EXPECT_TRUE(table.IsAuto("DataFile"));
  EXPECT_FALSE(table.IsAuto("CoreBands"));
  EXPECT_TRUE(table.IsAuto("LowerAuto"));  // not validated: "auto" is found by name
  EXPECT_FALSE(table.IsOptional("DataFile"));
  EXPECT_EQ(valuesOf(table.OutputPosition("DataFile")), "Object|OrvaCube|Group|Instrument");
  EXPECT_EQ(table.OutputPosition("DataFile").Name(), "OutputPosition");
}


TEST_F(PvlTranslationTableFile, MissingGroupFailsEveryQuery) {
  std::string expected = programmer("Unable to find translation group [Nowhere] in file [" +
                                    tableA() + "]");
  // Each query looks up the group before doing anything else, so one expected text serves them
  // all. InputGroup is asked for position 0 on purpose: its ROOT answer for groups without
  // positions must not hide a missing group.
  std::vector<std::function<void()>> queries = {
    [&] { table.InputKeywordName("Nowhere"); },
    [&] { table.InputDefault("Nowhere"); },
    [&] { table.OutputName("Nowhere"); },
    [&] { table.IsAuto("Nowhere"); },
    [&] { table.IsOptional("Nowhere"); },
    [&] { table.OutputPosition("Nowhere"); },
    [&] { table.InputGroup("Nowhere", 0); },
    [&] { table.Translate("Nowhere", "x"); },
  };
  for (size_t i = 0; i < queries.size(); i++) {
    Failure f = failureOf(queries[i]);
    EXPECT_EQ(f.type, iException::ProgrammerError) << "query " << i;
    EXPECT_EQ(f.errors, expected) << "query " << i;
  }
}


TEST_F(PvlTranslationTableFile, OutputPositionAbsent) {
  // The group itself is found here, so the failure comes from the second check, the one for the
  // keyword.
  Failure f = failureOf([&] { table.OutputPosition("CoreBands"); });
  EXPECT_EQ(f.type, iException::ProgrammerError);
  EXPECT_EQ(f.errors, programmer("Unable to find translation keyword [OutputPostion] in "
                                 "[CoreBands] in file [" + tableA() + "]"));
}


TEST_F(PvlTranslationTableFile, InputPositions) {
  // No InputPosition at all: instance 0 is the top level, instance 1 is nothing.
  PvlKeyword root = table.InputGroup("ExactFirst", 0);
  EXPECT_EQ(root.Name(), "InputPosition");
  EXPECT_EQ(valuesOf(root), "ROOT");
  // ROOT stands in for position 0 alone. With no InputPosition the counter stays 0, and inst 1
  // fails the test for inst == 0, which leaves the unnamed keyword.
  PvlKeyword none = table.InputGroup("ExactFirst", 1);
  EXPECT_EQ(none.Name(), "");
  EXPECT_EQ(none.Size(), 0);

  // Two positions in the order written; a path is an array of names.
  EXPECT_EQ(valuesOf(table.InputGroup("CoreBands", 0)), "QUBE|CORE");
  EXPECT_EQ(valuesOf(table.InputGroup("CoreBands", 1)), "IMAGE");
  // Both positions were counted, so the ROOT fallback does not apply past the end either.
  EXPECT_EQ(table.InputGroup("CoreBands", 2).Name(), "");
}


TEST_F(PvlTranslationTableFile, CommaInOnePositionValue) {
  // The instances before the faulty one answer; later ones are not inspected.
  EXPECT_EQ(valuesOf(table.InputGroup("CommaPosition", 0)), "QUBE");

  std::string expected = programmer(
      "Keyword [InputPosition] cannot have a comma [,] in  the value [QUBE,IMAGE]");
  // The comma is checked before the position number is compared, so asking for the faulty position
  // itself (1) fails, and so does asking for 2 or 5, since the loop has to pass it on the way.
  for (int inst : {1, 2, 5}) {
    Failure f = failureOf([&] { table.InputGroup("CommaPosition", inst); });
    EXPECT_EQ(f.type, iException::ProgrammerError) << inst;
    EXPECT_EQ(f.errors, expected) << inst;
  }
}


TEST_F(PvlTranslationTableFile, TranslateThroughTheMap) {
  struct Case {
    const char *group;
    const char *input;
    const char *expected;
  };
  // The order of the entries within a group decides the answer. ExactFirst and WildcardFirst both
  // get "x", but the first entry that matches gives "A" in one and "B" in the other.
  std::vector<Case> cases = {
    { "DataFile", "lo", "Low" },         // exact entry
    { "DataFile", "hi", "hi" },          // (*, *) passes the value through
    { "DataFile", "", "dflt" },          // empty: the default's first value, translated
    { "ExactFirst", "x", "A" },
    { "ExactFirst", "y", "B" },
    { "WildcardFirst", "x", "B" },       // the wildcard hides the later exact entry
    { "WildcardFirst", "y", "B" },
    { "LiteralStar", "abc", "*" },       // an exact entry's output "*" is literal
    { "LiteralStar", "xyz", "Other" },
    { "CoreBands", "7", "7" },
  };
  for (Case const &c : cases) {
    EXPECT_EQ(table.Translate(c.group, c.input), c.expected) << c.group << " " << c.input;
  }
}


TEST_F(PvlTranslationTableFile, TranslateIsCaseSensitive) {
  // Values are compared with ==, whereas group names are compared as PVL names, so "data_file"
  // finds DataFile but "ABC" does not match "abc".
  EXPECT_EQ(table.Translate("LiteralStar", "ABC"), "Other");  // falls to the wildcard

  // A table without a wildcard entry is needed here, so that the mismatch in case shows as an
  // exception and not as a fallback value.
  PvlTranslationTable exact;
  std::istringstream text("Group = G\n InputKey = K\n Translation = (Yes, abc)\nEnd_Group\nEnd\n");
  exact.AddTable(text);
  EXPECT_EQ(exact.Translate("G", "abc"), "Yes");
  Failure f = failureOf([&] { exact.Translate("G", "ABC"); });
  EXPECT_EQ(f.type, iException::ProgrammerError);
  // The file name is empty because this table was filled from a stream alone.
  EXPECT_EQ(f.errors, programmer("Unable to find a translation value for [G, ABC] in file []"));
}


TEST_F(PvlTranslationTableFile, TranslateFailures) {
  // ExactFirst has no InputDefault, so the call fails before its Translation entries are tried.
  Failure f = failureOf([&] { table.Translate("ExactFirst", ""); });
  EXPECT_EQ(f.type, iException::ProgrammerError);
  EXPECT_EQ(f.errors, programmer("No value or default value to translate for translation "
                                 "group [ExactFirst] in file [" + tableA() + "]"));

  PvlTranslationTable strict;
  std::istringstream text("Group = G\n InputKey = K\n Translation = (A, a)\nEnd_Group\nEnd\n");
  strict.AddTable(text);
  f = failureOf([&] { strict.Translate("G", "b"); });
  EXPECT_EQ(f.type, iException::ProgrammerError);
  EXPECT_EQ(f.errors, programmer("Unable to find a translation value for [G, b] in file []"));

  // A file table is not validated: a one-sided entry fails only when it is used.
  f = failureOf([&] { table.Translate("OneSidedEntry", "z"); });
  // Translate reads both sides of an entry before comparing, so the missing second value raises
  // the error whatever the input is. The text is raised by the keyword's subscript, so just a part
  // of it is checked.
  EXPECT_EQ(f.type, iException::ProgrammerError);
  EXPECT_NE(f.errors.find("Array subscript"), std::string::npos) << f.errors;
}


TEST(PvlTranslationTable, TheFirstTableReadAnswers) {
  // The braces matter: with parentheses, Filename(tableA()) would be read as a parameter, and the
  // line would declare a function instead of a table.
  PvlTranslationTable table{Filename(tableA())};
  // ExactFirst is in both files. The new groups are appended and the lookup takes the first match,
  // so the answers of tableA.trn stay in force.
  table.AddTable(tableB());
  EXPECT_EQ(table.InputKeywordName("ExactFirst"), "LINES");
  EXPECT_EQ(table.Translate("ExactFirst", "x"), "A");
  EXPECT_EQ(table.OutputName("OnlyInB"), "Samples");  // groups of both tables are there

  // The same two files in the other order: now the ExactFirst of tableB.trn comes first and hides
  // the one of tableA.trn.
  PvlTranslationTable reversed;
  reversed.AddTable(tableB());
  reversed.AddTable(tableA());
  EXPECT_EQ(reversed.InputKeywordName("ExactFirst"), "OTHER");
  EXPECT_EQ(reversed.Translate("ExactFirst", "x"), "FromB");
}


TEST(PvlTranslationTable, FileNamesAreExpanded) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("small.trn"),
                      "Group = G\n  InputKey = K\n  Translation = (*, *)\nEnd_Group\nEnd\n");
  // Must be set before the tables are built, since the name is expanded while they are read. The
  // last argument replaces a value that is already set.
  setenv("ORVA_TRN_TEST_DIR", dir.path().c_str(), 1);
  PvlTranslationTable table(Filename("$ORVA_TRN_TEST_DIR/small.trn"));
  EXPECT_EQ(table.Translate("G", "v"), "v");
  Failure f = failureOf([&] { table.Translate("H", "v"); });
  // The message names the expanded path, not the text with the variable in it.
  EXPECT_EQ(f.errors, programmer("Unable to find translation group [H] in file [" +
                                 dir.file("small.trn") + "]"));

  PvlTranslationTable added;
  // Goes through the overload for names, which does its own expansion apart from the constructor.
  added.AddTable("$ORVA_TRN_TEST_DIR/small.trn");
  EXPECT_EQ(added.InputKeywordName("G"), "K");
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  unsetenv("ORVA_TRN_TEST_DIR");
}


TEST(PvlTranslationTable, ReadingErrorsPassThrough) {
  OrvaTest::TempDir dir;
  Failure f = failureOf([&] { PvlTranslationTable t{Filename(dir.file("missing.trn"))}; });
  EXPECT_EQ(f.type, iException::IoError);
  EXPECT_NE(f.errors.find(dir.file("missing.trn")), std::string::npos) << f.errors;

  // The group is never closed, so reading fails at the end of the text.
  OrvaTest::writeFile(dir.file("broken.trn"), "Group = G\n  InputKey = K\n");
  PvlTranslationTable table;
  f = failureOf([&] { table.AddTable(dir.file("broken.trn")); });
  EXPECT_NE(f.errors.find("Unable to read PVL file [" + dir.file("broken.trn") + "]"),
            std::string::npos) << f.errors;
}


TEST(PvlTranslationTable, StreamTableWithoutValidation) {
  // The stream constructor takes the table as it is.
  std::istringstream text("Group = G\n  auto\n  Translation = (*, *)\nEnd_Group\nEnd\n");
  // AddTable would refuse this text twice over, for the missing InputKey and for the lower-case
  // "auto".
  PvlTranslationTable table(text);
  EXPECT_TRUE(table.IsAuto("G"));
  EXPECT_EQ(table.InputKeywordName("G"), "");
  EXPECT_EQ(table.Translate("G", "q"), "q");
}


TEST(PvlTranslationTable, StreamTablesAreValidated) {
  struct Case {
    const char *body;      // keywords of group G after its InputKey
    const char *expected;  // error text, "" when the table is accepted
  };
  const std::string valid = " is not a valid keyword. Error in file []";
  const std::string count = " does not have the correct number of elements. Error in file []";
  std::vector<Case> cases = {
    { "  Translation = (*, *)\n  Auto\n  Optional\n  OutputName = O\n"
      "  InputPosition = (A, B)\n  InputGroup = A\n  OutputPosition = (Group, X)\n"
      "  InputDefault = d\n", "" },
    { "  auto\n", "auto" },
    { "  Auto = yes\n", "Auto" },
    { "  InputPosition\n", "InputPosition" },
    { "  Translation = (a, b, c)\n", "Translation" },
    { "  Translation = a\n", "Translation" },
    { "  OutputName = (a, b)\n", "OutputName" },
    { "  Unknown = 1\n", "Unknown" },
    { "  outputname = a\n", "outputname" },
  };
  for (Case const &c : cases) {
    // InputKey comes first so that the check for it passes and the keyword in the body is the one
    // that gets judged.
    std::string text = std::string("Group = G\n  InputKey = K\n") + c.body + "End_Group\nEnd\n";
    std::istringstream stream(text);
    PvlTranslationTable table;
    std::string body = c.body;
    if (std::string(c.expected).empty()) {
      EXPECT_NO_THROW(table.AddTable(stream)) << body;
      // Drops what an unexpected exception may have left, so that it does not spoil the texts of
      // the later rows.
      iException::Clear();
      continue;
    }
    Failure f = failureOf([&] { table.AddTable(stream); });
    EXPECT_EQ(f.type, iException::UserError) << body;
    std::string name = c.expected;
    // A wrong count is reported just for keywords with a fixed count: "Auto = yes" has 1 value
    // where 0 are allowed. InputPosition without a value breaks the rule of at least one, which
    // does not set the mismatch flag, so it is reported as not valid.
    bool isCount = (name == "Auto" || name == "Translation" || name == "OutputName");
    EXPECT_EQ(f.errors, user("Keyword [" + name + "]" + (isCount ? count : valid))) << body;
    // The parsed group stays in the table.
    EXPECT_EQ(table.InputKeywordName("G"), "K") << body;
  }
}


TEST(PvlTranslationTable, StreamValidationNeedsInputKey) {
  std::istringstream text("Group = NoKey\n  Translation = (*, *)\nEnd_Group\nEnd\n");
  PvlTranslationTable table;
  // The check for InputKey runs before the group's keywords are looked at, and the Translation
  // here would pass by itself.
  Failure f = failureOf([&] { table.AddTable(text); });
  EXPECT_EQ(f.type, iException::UserError);
  EXPECT_EQ(f.errors, user("Unable to find InputKey for group [NoKey] in file []"));
}


TEST(PvlTranslationTable, StreamValidationCoversEarlierFileGroups) {
  // tableA.trn holds the group LowerAuto with "auto", accepted when read from
  // the file; a stream added afterwards validates it too.
  PvlTranslationTable table{Filename(tableA())};
  EXPECT_TRUE(table.IsAuto("LowerAuto"));
  std::istringstream text("Group = Extra\n  InputKey = K\nEnd_Group\nEnd\n");
  // Validation stops at the first fault, so this text depends on LowerAuto standing before
  // OneSidedEntry in tableA.trn, whose one-sided entry would fail on its count. The message names
  // tableA.trn although the stream triggered it, because the document keeps that file name.
  Failure f = failureOf([&] { table.AddTable(text); });
  EXPECT_EQ(f.type, iException::UserError);
  EXPECT_EQ(f.errors, user("Keyword [auto] is not a valid keyword. Error in file [" +
                           tableA() + "]"));
  // The stream is parsed into the table before validation starts, so its group is there despite
  // the exception.
  EXPECT_EQ(table.InputKeywordName("Extra"), "K");
}


TEST(PvlTranslationTable, BuiltInMemoryLikeTheImporter) {
  // Written differently from the other texts: EndGroup without an underscore, END in capitals with
  // no newline after it, and (*,*) without a space, which must still be read as two values to pass
  // validation.
  std::string text = "Group = PdsEncodingType\n"
                     "  InputPosition = COMPRESSED_FILE\n"
                     "  InputKey = ENCODING_TYPE\n"
                     "  Translation = (*,*)\n"
                     "EndGroup\n"
                     "END";
  std::istringstream stream(text);
  PvlTranslationTable table;
  table.AddTable(stream);
  EXPECT_EQ(table.InputKeywordName("PdsEncodingType"), "ENCODING_TYPE");
  EXPECT_EQ(valuesOf(table.InputGroup("PdsEncodingType", 0)), "COMPRESSED_FILE");
  EXPECT_EQ(table.Translate("PdsEncodingType", "JP2"), "JP2");
}


TEST(PvlTranslationTable, CopiesAreIndependent) {
  PvlTranslationTable table{Filename(tableA())};
  // The class declares no copy constructor, so the copy is made member by member, and its
  // independence rests on how the PVL document copies its groups.
  PvlTranslationTable copy(table);
  copy.AddTable(tableB());
  EXPECT_EQ(copy.OutputName("OnlyInB"), "Samples");
  // The group added to the copy must not appear in the source table, where the lookup still fails.
  Failure f = failureOf([&] { table.OutputName("OnlyInB"); });
  EXPECT_EQ(f.type, iException::ProgrammerError);
}
