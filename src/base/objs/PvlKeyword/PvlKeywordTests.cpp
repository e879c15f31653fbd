/*
 * Tests PvlKeyword from names, values, units and comments through copying to reading and writing
 * it as text. Small helpers turn a keyword, or the errors a call raises, into plain strings and
 * vectors, which the tests compare with tables of cases. The error report is static iException
 * state, so a helper that catches an exception reads the report first and then clears it; a report
 * left behind would turn up in later comparisons. The read tests end in a slower second reader,
 * built from referenceLine and referenceRead, whose results on random statements must match those
 * of operator>>. The write tests check the text, its line breaks and, for wrapped statements, that
 * names, values and units read back.
 */
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QString>

#include "iException.h"
#include "Pvl.h"
#include "PvlFormat.h"
#include "PvlFormatPds.h"
#include "PvlKeyword.h"
#include "PvlSequence.h"

using namespace Orva;

namespace {

  //! Runs a callable that must throw an iException; returns the error report.
  template <typename F>
  std::string errorsOf(F f) {
    try {
      f();
    }
    catch (iException &e) {
      std::string errors = iException::Errors();
      // The report has to be copied before this call empties it. Without the call, the next exact
      // comparison would also see these lines.
      iException::Clear();
      return errors;
    }
    // FAIL() cannot be used here because it returns without a value, and this function returns a
    // string. ADD_FAILURE only records the failure, and the empty string then goes on to the
    // caller's own comparison.
    ADD_FAILURE() << "no exception was thrown";
    return "";
  }

  // Gathers one unit per value by index, so a value without a unit shows up as an empty string and
  // positions can be compared as well as contents.
  std::vector<std::string> unitsOf(PvlKeyword const &k) {
    std::vector<std::string> units;
    for (int i = 0; i < k.Size(); i++) units.push_back(k.Unit(i));
    return units;
  }

  std::vector<std::string> commentsOf(PvlKeyword const &k) {
    std::vector<std::string> comments;
    for (int i = 0; i < k.Comments(); i++) comments.push_back(k.Comment(i));
    return comments;
  }
}

// ---------------------------------------------------------------------------
// Names

TEST(PvlKeywordNames, StringEqualIgnoresCaseBlanksUnderscoresAndControls) {
  struct Case { std::string a, b; bool equal; };
  std::vector<Case> cases = {
    {"Dimensions", "DIMENSIONS", true},
    {"End_Object", "EndObject", true},
    {"Start Time", "STARTTIME", true},
    {"End_Group", "END GROUP", true},
    {"endgroup", "End_Group", true},
    {"Lines", "Line", false},
    {"Start\tTime", "StartTime", true},
    {"A\n\r\f\v\bB", "ab", true},
    {"_", "", true},
    {"", "", true},
    {"a\x1b", "a", false},          // escape is not white space
    {"Samples", "Sample s", true},
    {"Sample1", "Sample2", false},
  };
  // Both argument orders are checked because one side can run out first. For "_" and "" one text
  // still holds a character to ignore when the other has ended, and the two must be equal either
  // way round.
  for (Case const &c : cases) {
    EXPECT_EQ(PvlKeyword::StringEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(PvlKeyword::StringEqual(c.b, c.a), c.equal) << c.b << " vs " << c.a;
  }
}

TEST(PvlKeywordNames, SetNameTrimsAndRejectsInnerWhiteSpace) {
  PvlKeyword k("  Samples  ");
  EXPECT_EQ(k.Name(), "Samples");
  EXPECT_TRUE(k.IsNamed("SAMPLES"));

  // A failed SetName leaves the old name in place, which the check for "Samples" after it proves.
  std::string errors = errorsOf([&]() { k.SetName("Sample Count"); });
  EXPECT_EQ(errors, "**USER ERROR** [Sample Count] is invalid. Keyword name cannot contain whitespace.");
  EXPECT_EQ(k.Name(), "Samples");

  // The message quotes the name as it was passed, outer blanks included, although a valid name is
  // stored trimmed.
  errors = errorsOf([&]() { k.SetName(" A\tB "); });
  EXPECT_EQ(errors, "**USER ERROR** [ A\tB ] is invalid. Keyword name cannot contain whitespace.");

  // The backspace counts as white space here, in line with the characters StringEqual skips.
  k.SetName("\t\nLines\b");
  EXPECT_EQ(k.Name(), "Lines");

  // A name of blanks is no error: trimming leaves an empty name, and the keyword then equals a
  // newly made one.
  k.SetName("   ");
  EXPECT_EQ(k.Name(), "");
  EXPECT_TRUE(k == PvlKeyword());
}

TEST(PvlKeywordNames, ConstructorsRejectInnerWhiteSpace) {
  EXPECT_NE(errorsOf([]() { PvlKeyword k("a b"); }).find("[a b] is invalid"), std::string::npos);
  EXPECT_NE(errorsOf([]() { PvlKeyword k("a b", "1"); }).find("[a b] is invalid"),
            std::string::npos);
}

// Two keywords with different values and comments are equal as long as their names match under the
// rules of StringEqual. Code that needs to compare contents must look at values, units and
// comments itself.
TEST(PvlKeywordNames, EqualityComparesNamesOnly) {
  PvlKeyword a("Samples", "5");
  PvlKeyword b("SAMPLES");
  b.AddComment("differs");
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == PvlKeyword("Lines", "5"));
  EXPECT_TRUE(PvlKeyword() == PvlKeyword());
  EXPECT_FALSE(PvlKeyword() == a);
  EXPECT_FALSE(a == PvlKeyword());
}

TEST(PvlKeywordNames, UpperUnderscoreAndCapitalisedForms) {
  PvlKeyword k;
  // In the pvl form a capital inside a mixed-case name starts a new part, so "MiniRFX" gives
  // MINI_R_F_X, while a name already in capitals keeps its own underscores. A digit starts no
  // part: "Band2Name" gives BAND2_NAME. The ipvl form drops underscores and lowers the later
  // capitals of a run, so "MiniRFX" becomes "MiniRfx".
  struct Case { std::string in, pvl, ipvl; };
  std::vector<Case> cases = {
    {"SpacecraftClockStartCount", "SPACECRAFT_CLOCK_START_COUNT", "SpacecraftClockStartCount"},
    {"SPACECRAFT_CLOCK_START_COUNT", "SPACECRAFT_CLOCK_START_COUNT", "SpacecraftClockStartCount"},
    {"SpacecraftName", "SPACECRAFT_NAME", "SpacecraftName"},
    {"spacecraft_name", "SPACECRAFT_NAME", "SpacecraftName"},
    {"MiniRFX", "MINI_R_F_X", "MiniRfx"},
    {"_abc", "_ABC", "Abc"},
    {"Band2Name", "BAND2_NAME", "Band2Name"},
    {"", "", ""},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(k.ToPvl(c.in), c.pvl) << c.in;
    EXPECT_EQ(k.Reform(c.in), c.pvl) << c.in;
    EXPECT_EQ(k.ToIPvl(c.in), c.ipvl) << c.in;
  }
}

// ---------------------------------------------------------------------------
// Values and units

TEST(PvlKeywordValues, KeywordWithoutValues) {
  PvlKeyword k("Empty");
  EXPECT_EQ(k.Size(), 0);
  // Without values IsNull answers true for whatever index is passed here, and Unit gives an empty
  // string; neither checks the range. Once values exist, IsNull(2) on two values is an error, as
  // IndexChecks shows.
  EXPECT_TRUE(k.IsNull(0));
  EXPECT_TRUE(k.IsNull(7));
  EXPECT_EQ(k.Unit(3), "");
  EXPECT_EQ(errorsOf([&]() { k[0]; }),
            "**PROGRAMMER ERROR** Array subscript [0] is out of array bounds"
            "for Keyword [Empty]");
  // The const reference selects the const operator[], whose message lacks the keyword's name. The
  // conversion to QString reports a missing first value with that same shorter text.
  PvlKeyword const &ck = k;
  EXPECT_EQ(errorsOf([&]() { ck[0]; }),
            "**PROGRAMMER ERROR** Array subscript [0] is out of array bounds");
  EXPECT_EQ(errorsOf([&]() { QString q = k; (void) q; }),
            "**PROGRAMMER ERROR** Array subscript [0] is out of array bounds");
}

TEST(PvlKeywordValues, IndexChecks) {
  PvlKeyword k("K", "a");
  k += "b";
  EXPECT_EQ(k[1], "b");
  k[1] = "c";
  EXPECT_EQ(k[1], "c");
  EXPECT_EQ(errorsOf([&]() { k[2]; }),
            "**PROGRAMMER ERROR** Array subscript [2] is out of array bounds"
            "for Keyword [K]");
  EXPECT_EQ(errorsOf([&]() { k[-1]; }),
            "**PROGRAMMER ERROR** Array subscript [-1] is out of array bounds"
            "for Keyword [K]");
  EXPECT_EQ(errorsOf([&]() { k.IsNull(2); }),
            "**PROGRAMMER ERROR** Array subscript [2] is out of array bounds");
  EXPECT_EQ(errorsOf([&]() { k.IsEquivalent("a", 5); }),
            "**PROGRAMMER ERROR** Array subscript [5] is out of array bounds");
  // IsEquivalent ignores case, unlike the lookup by value in SetUnits, which needs an exact match.
  EXPECT_TRUE(k.IsEquivalent("A", 0));
  EXPECT_FALSE(k.IsEquivalent("b", 1));
}

TEST(PvlKeywordValues, NullValues) {
  // A value is null when it is empty, holds just blanks or underscores, is a pair of quotes with
  // nothing but blanks between, or spells "null" once case and underscores are ignored. "n_u_l_l"
  // is therefore null, while "N/A", "0" and "Nul" are ordinary values.
  struct Case { std::string value; bool null; };
  std::vector<Case> cases = {
    {"Null", true}, {"NULL", true}, {"n_u_l_l", true}, {"N/A", false}, {"''", true},
    {"\"\"", true}, {"  ", true}, {"__", true}, {"\" \"", true}, {"", true}, {"0", false},
    {"Nul", false},
  };
  for (Case const &c : cases) {
    PvlKeyword k("K", c.value);
    EXPECT_EQ(k.IsNull(0), c.null) << "[" << c.value << "]";
  }
}

TEST(PvlKeywordValues, UnitsKeepOneEntryPerValue) {
  PvlKeyword k("K");
  k.AddValue("1");
  EXPECT_EQ(k.Unit(0), "");
  EXPECT_EQ(k.Unit(5), "");  // no units list yet
  // The first unit given brings the list of units into being, and the value added before it gets
  // an empty entry. From then on units and values run in parallel and an index past the end is an
  // error, where Unit(5) above still gave an empty string.
  k.AddValue("2", "km");
  k.AddValue("3");
  EXPECT_EQ(unitsOf(k), (std::vector<std::string>{"", "km", ""}));
  EXPECT_EQ(errorsOf([&]() { k.Unit(3); }),
            "**PROGRAMMER ERROR** Array subscript [3] is out of array bounds");

  k.SetUnits("m");
  EXPECT_EQ(unitsOf(k), (std::vector<std::string>{"m", "m", "m"}));

  // The first argument is a value to look for, not an index: "2" finds the second value, and the
  // other two keep "m".
  k.SetUnits("2", "cm");
  EXPECT_EQ(unitsOf(k), (std::vector<std::string>{"m", "cm", "m"}));

  // The lookup fails before anything is changed, so the units checked afterwards are the same as
  // before the call.
  EXPECT_EQ(errorsOf([&]() { k.SetUnits("4", "s"); }),
            "**PROGRAMMER ERROR** PvlKeyword::SetUnits called with value [4] which does not "
            "exist in this Keyword");
  EXPECT_EQ(unitsOf(k), (std::vector<std::string>{"m", "cm", "m"}));
}

TEST(PvlKeywordValues, SetUnitsForOneValueMatchesExactly) {
  PvlKeyword k("K", "abc");
  k += "ABC";
  // The two values differ in case alone. A lookup that ignored case would put the unit on "abc",
  // the first match, and "Abc" would not be refused.
  k.SetUnits("ABC", "s");
  EXPECT_EQ(unitsOf(k), (std::vector<std::string>{"", "s"}));
  EXPECT_NE(errorsOf([&]() { k.SetUnits("Abc", "s"); }).find("[Abc]"), std::string::npos);
}

TEST(PvlKeywordValues, ResettingValuesKeepsCommentsAndDropsUnits) {
  PvlKeyword k("K", "1", "m");
  k.AddComment("first");
  k.SetWidth(9);
  k.SetIndent(2);
  // Setting a value replaces the whole list, and the unit "m" goes with the old value because the
  // call gives no new one. Comments, width and indent belong to the keyword and stay.
  k.SetValue("2");
  EXPECT_EQ(k.Size(), 1);
  EXPECT_EQ(k[0], "2");
  EXPECT_EQ(k.Unit(0), "");
  EXPECT_EQ(commentsOf(k), (std::vector<std::string>{"# first"}));
  EXPECT_EQ(k.Width(), 9);
  EXPECT_EQ(k.Indent(), 2);

  // Assigning an iString works like SetValue: one value remains and the comment stays.
  k = iString("3");
  EXPECT_EQ(k.Size(), 1);
  EXPECT_EQ(k[0], "3");
  EXPECT_EQ(k.Comments(), 1);

  // Clear removes the values and nothing else checked here: name and comment survive it.
  k.Clear();
  EXPECT_EQ(k.Size(), 0);
  EXPECT_EQ(k.Name(), "K");
  EXPECT_EQ(k.Comments(), 1);
}

TEST(PvlKeywordValues, ManyValuesKeepOrder) {
  PvlKeyword k("K");
  // Values without a unit are mixed in on purpose. If an empty unit were skipped instead of
  // stored, the "u" of value 3 would slide down to value 1, and the check by index below would
  // fail.
  for (int i = 0; i < 1000; i++) k.AddValue(iString(i), (i % 3 == 0) ? "u" : "");
  ASSERT_EQ(k.Size(), 1000);
  for (int i = 0; i < 1000; i++) {
    EXPECT_EQ(k[i], iString(i));
    EXPECT_EQ(k.Unit(i), (i % 3 == 0) ? "u" : "");
  }
}

TEST(PvlKeywordValues, QStringConversionUsesFirstValue) {
  PvlKeyword k("K", "first");
  k += "second";
  EXPECT_EQ(QString(k), QString("first"));
}

// ---------------------------------------------------------------------------
// Comments

TEST(PvlKeywordComments, MarkersAreAddedWhereMissing) {
  struct Case { std::string text, stored; };
  std::vector<Case> cases = {
    {"", "#"},
    {"x", "# x"},
    {"#", "#"},
    {"/", "# /"},
    {"#note", "#note"},
    {"// note", "// note"},
    {"/* block */", "/* block */"},
    {"plain text", "# plain text"},
    {"/x", "# /x"},
  };
  for (Case const &c : cases) {
    PvlKeyword k("K");
    k.AddComment(c.text);
    ASSERT_EQ(k.Comments(), 1);
    EXPECT_EQ(k.Comment(0), c.stored) << "[" << c.text << "]";
  }
}

TEST(PvlKeywordComments, CommentIndexAndClear) {
  PvlKeyword k("K");
  EXPECT_EQ(k.Comments(), 0);
  // With no comments at all, Comment gives an empty string for index 4. With two comments stored,
  // index 2 is an error, and after ClearComments the lenient answer is back.
  EXPECT_EQ(k.Comment(4), "");
  k.AddComments({"a", "b"});
  EXPECT_EQ(commentsOf(k), (std::vector<std::string>{"# a", "# b"}));
  EXPECT_EQ(errorsOf([&]() { k.Comment(2); }),
            "**PROGRAMMER ERROR** Array subscript [2] is out of array bounds");
  k.ClearComments();
  EXPECT_EQ(k.Comments(), 0);
  EXPECT_EQ(k.Comment(0), "");
}

TEST(PvlKeywordComments, WrappedCommentsBreakAtSeventyOneCharacters) {
  std::string word = "abcdefghi";
  std::string text;
  for (int i = 0; i < 20; i++) text += (i ? " " : "") + word;

  PvlKeyword k("K");
  k.AddCommentWrapped(text);
  // Seven words of nine letters and six blanks make 69 characters, and an eighth would make 79,
  // over the limit of 71. Twenty words therefore fall into lines of 7, 7 and 6. The limit counts
  // the text without the "# " in front.
  ASSERT_EQ(k.Comments(), 3);
  auto words = [&](int n) {
    std::string line;
    for (int i = 0; i < n; i++) line += (i ? " " : "") + word;
    return line;
  };
  EXPECT_EQ(k.Comment(0), "# " + words(7));
  EXPECT_EQ(k.Comment(1), "# " + words(7));
  EXPECT_EQ(k.Comment(2), "# " + words(6));
  EXPECT_EQ(words(7).size(), 69u);
  EXPECT_EQ(words(6).size(), 59u);
}

TEST(PvlKeywordComments, WrappedCommentEdges) {
  PvlKeyword empty("K");
  empty.AddCommentWrapped("");
  EXPECT_EQ(empty.Comments(), 0);

  std::string longWord(80, 'x');
  PvlKeyword k("K");
  // A word longer than the limit is not cut. It gets a line of its own, and the short words around
  // it do not join it.
  k.AddCommentWrapped("a " + longWord + " b");
  EXPECT_EQ(commentsOf(k), (std::vector<std::string>{"# a", "# " + longWord, "# b"}));

  // Two spaces end the line early; the next line then begins with a space.
  PvlKeyword d("K");
  d.AddCommentWrapped("one  two three");
  EXPECT_EQ(commentsOf(d), (std::vector<std::string>{"# one", "#  two three"}));

  // A line of exactly 71 characters stays one line.
  std::string exact(35, 'a');
  exact += " " + std::string(35, 'b');
  PvlKeyword e("K");
  e.AddCommentWrapped(exact);
  EXPECT_EQ(commentsOf(e), (std::vector<std::string>{"# " + exact}));
  PvlKeyword f("K");
  // One more letter makes 72 characters, so the line breaks at its one blank and leaves 35 letters
  // above and 36 below.
  f.AddCommentWrapped(exact + "c");
  EXPECT_EQ(commentsOf(f), (std::vector<std::string>{"# " + std::string(35, 'a'),
                                                     "# " + std::string(35, 'b') + "c"}));
}

// ---------------------------------------------------------------------------
// Copying

TEST(PvlKeywordCopy, CopyAndAssignmentTakeEverything) {
  PvlKeyword k("K", "1", "m");
  k.AddValue("2");
  k.AddComment("c");
  k.SetWidth(7);
  k.SetIndent(3);
  // A keyword holds its formatter as a plain pointer, and copying must hand on that same pointer.
  // An address that differs from null is enough to see this, so no formatter has to be built.
  PvlFormat *fmt = reinterpret_cast<PvlFormat *>(&k);  // only compared, never used
  k.SetFormat(fmt);

  PvlKeyword copy(k);
  // The target starts with a name, a value and a comment of its own, so the checks also show that
  // assignment replaces old contents instead of adding to them.
  PvlKeyword assigned("Other", "x");
  assigned.AddComment("old");
  assigned = k;
  for (PvlKeyword const *c : {&copy, &assigned}) {
    EXPECT_EQ(c->Name(), "K");
    EXPECT_EQ(c->Size(), 2);
    EXPECT_EQ((*c)[1], "2");
    EXPECT_EQ(unitsOf(*c), (std::vector<std::string>{"m", ""}));
    EXPECT_EQ(commentsOf(*c), (std::vector<std::string>{"# c"}));
    EXPECT_EQ(c->Width(), 7);
    EXPECT_EQ(c->Indent(), 3);
    EXPECT_EQ(c->GetFormat(), fmt);
  }

  // The copy is independent of the source.
  copy[0] = "changed";
  copy.AddComment("more");
  EXPECT_EQ(k[0], "1");
  EXPECT_EQ(k.Comments(), 1);
}

TEST(PvlKeywordCopy, SelfAssignmentAndUnnamedSource) {
  PvlKeyword k("K", "1", "m");
  k.AddComment("c");
  // Assigning through a reference to itself must lose nothing. An assignment that emptied the
  // target before copying would leave name, value, unit and comment blank here.
  PvlKeyword &same = k;
  k = same;
  EXPECT_EQ(k.Name(), "K");
  EXPECT_EQ(k[0], "1");
  EXPECT_EQ(k.Unit(0), "m");
  EXPECT_EQ(k.Comments(), 1);

  // The source has neither name, units nor comments, and the target has each of them. Copying just
  // what the source has would leave "K", "m" and "# c" behind.
  PvlKeyword unnamed;
  unnamed += "v";
  k = unnamed;
  EXPECT_EQ(k.Name(), "");
  EXPECT_EQ(k.Size(), 1);
  EXPECT_EQ(k.Unit(0), "");
  EXPECT_EQ(k.Comments(), 0);
}

TEST(PvlKeywordCopy, NewKeywordHasNoFormatterWidthOrIndent) {
  PvlKeyword k;
  EXPECT_EQ(k.GetFormat(), nullptr);
  EXPECT_EQ(k.Width(), 0);
  EXPECT_EQ(k.Indent(), 0);
  EXPECT_EQ(k.Name(), "");
  EXPECT_EQ(k.Size(), 0);
}

// ---------------------------------------------------------------------------
// Sequences written into keywords

TEST(PvlKeywordSequence, RowsBecomeParenthesisedValues) {
  PvlSequence seq;
  std::vector<std::string> row1 = {"1", "2", "3"};
  std::vector<std::string> row2 = {"1", "a b", "3"};
  std::vector<std::string> row3;
  // An element is quoted for a blank, as in row2, but not for a tab, a comma or brackets, so this
  // row is written as it stands. The empty row before it still takes up a value, "()".
  std::vector<std::string> row4 = {"a\tb", "x,y", "(z)"};
  seq += row1;
  seq += row2;
  seq += row3;
  seq += row4;

  PvlKeyword k("K", "old", "m");
  k.AddComment("kept");
  // The rows replace the old value and its unit, one value per row, while the name and the comment
  // stay.
  k = seq;
  ASSERT_EQ(k.Size(), 4);
  EXPECT_EQ(k[0], "(1, 2, 3)");
  EXPECT_EQ(k[1], "(1, \"a b\", 3)");
  EXPECT_EQ(k[2], "()");
  EXPECT_EQ(k[3], "(a\tb, x,y, (z))");
  EXPECT_EQ(k.Unit(0), "");
  EXPECT_EQ(k.Name(), "K");
  EXPECT_EQ(k.Comments(), 1);
}

// ---------------------------------------------------------------------------
// Reading statements

namespace {

  //! "Name|value<unit>|value" and the comments after " #|", for compact comparisons.
  std::string describe(PvlKeyword const &k) {
    std::string s = k.Name();
    // A keyword without values gives "A" and one with an empty value gives "A|", so the two can be
    // told apart in the tables. A unit is shown only when it is not empty.
    for (int i = 0; i < k.Size(); i++) {
      s += "|" + k[i];
      if (!k.Unit(i).empty()) s += "<" + k.Unit(i) + ">";
    }
    for (int i = 0; i < k.Comments(); i++) s += " #|" + k.Comment(i);
    return s;
  }

  //! Reads one statement; returns its description, or the error report.
  std::string readOne(std::string const &text) {
    std::istringstream in(text);
    PvlKeyword k;
    try {
      in >> k;
    }
    catch (iException &) {
      // The "ERROR " prefix keeps a report from being mistaken for a keyword, which lets one table
      // hold both good and bad input.
      std::string errors = iException::Errors();
      iException::Clear();
      return "ERROR " + errors;
    }
    return describe(k);
  }

  std::string restOf(std::istream &in) {
    // Resets the state bits, then takes the remaining bytes straight from the buffer, blanks and
    // line ends included, which >> into a string would skip. The stream is at its end afterwards.
    in.clear();
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
}

TEST(PvlKeywordRead, EmptyStreamReadsAsEnd) {
  std::istringstream in("");
  PvlKeyword k("Old", "x");
  in >> k;
  // Running out of input is no error on a good stream: the keyword becomes "End", and its old name
  // and value are gone. Comments read on the way are kept on it, as the third stream shows. The
  // fail bit is set too, so a further read on that stream meets the case of the next test.
  EXPECT_EQ(describe(k), "End");
  EXPECT_TRUE(in.eof());
  EXPECT_TRUE(in.fail());

  std::istringstream blanks("  \n\r\n  \n");
  blanks >> k;
  EXPECT_EQ(describe(k), "End");

  std::istringstream comments("# one\n// two\n");
  comments >> k;
  EXPECT_EQ(describe(k), "End #|# one #|// two");
}

TEST(PvlKeywordRead, StreamInErrorStateHasNoKeywords) {
  std::istringstream in("A = 1\n");
  in.setstate(std::ios::failbit);
  PvlKeyword k("Old", "x");
  EXPECT_EQ(errorsOf([&]() { in >> k; }), "**PVL ERROR** Input contains no Pvl Keywords");
  // The failed read has still emptied the keyword: neither "Old" nor "x" remains.
  EXPECT_EQ(describe(k), "");
}

TEST(PvlKeywordRead, SingleStatements) {
  struct Case { std::string text, expected; };
  // A line end inside a statement reads as a blank, except after a hyphen: "abc-" and "def" join
  // to "abcdef". A unit behind an array goes to the values that have none, so "(1 <s>, 2) <m>"
  // gives 1<s> and 2<m>. A parse error is reported in two lines, the first with the text gathered
  // so far and the second with the reason. Text that just stops, such as "A = 1-" or "A = (1, 2",
  // gets the single message that it is no valid keyword.
  std::vector<Case> cases = {
    {"A = 5", "A|5"},
    {"A = 5\n", "A|5"},
    {"  A   =   5  \n", "A|5"},
    {"A =\n5\n", "A|5"},
    {"A = (1, 2,\n3)\n", "A|1|2|3"},
    {"A = (1,\n2)\n", "A|1|2"},
    {"A = 'first-\nsecond'\n", "A|firstsecond"},
    {"A = 'first\nsecond'\n", "A|first second"},
    {"A = abc-\ndef\n", "A|abcdef"},
    {"A = 5\n<m>\n", "A|5<m>"},
    {"A = 5 <m>", "A|5<m>"},
    {"A = (1, 2) <m>", "A|1<m>|2<m>"},
    {"A = (1 <s>, 2) <m>", "A|1<s>|2<m>"},
    {"A = (1, 2)\n<m>\n", "A|1<m>|2<m>"},
    {"A = {1, 2}", "A|1|2"},
    {"A = ()", "A"},
    {"A = ( )", "A"},
    {"A", "A"},
    {"End_Group", "End_Group"},
    {"A = (1, (2, 3), 4)", "A|1|(2, 3)|4"},
    {"A = (1, {2, 3}, 4)", "A|1|{2, 3}|4"},
    {"A = 5 # note", "A|5 #|# note"},
    {"A = 5 // note", "A|5 #|// note"},
    {"A = (1, 2) /* note */", "A|1|2 #|/* note */"},
    {"= 5", "|5"},
    {"A = it's", "A|it's"},
    {"A = \"double 'q'\"", "A|double 'q'"},
    {"A = ''", "A|"},
    {"A = <m>", "A|m"},
    {"A = 'x' <m>", "A|x<m>"},
    {"A = (a, 'b, c', \"d)\")", "A|a|b, c|d)"},
    {"A=5", "A|5"},
    {"A\t=\t5", "A|5"},
    {"A = 1e5", "A|1e5"},
    {"A = 1 <", "ERROR **PVL ERROR** The keyword [A = 1 <] does not appear to be a valid Pvl Keyword"},
    {"A = 5 6",
     "ERROR **PVL ERROR** Unable to read keyword [A = 5 6]\n"
     "**PVL ERROR** Keyword has extraneous data [6] at the end"},
    {"A 5",
     "ERROR **PVL ERROR** Unable to read keyword [A 5]\n"
     "**PVL ERROR** Expected an assignment operator [=], but found [5]"},
    {"A = (1, 2,)",
     "ERROR **PVL ERROR** Unable to read keyword [A = (1, 2,)]\n"
     "**PVL ERROR** Unexpected close of keyword-value array"},
    {"A = (1 2)",
     "ERROR **PVL ERROR** Unable to read keyword [A = (1 2)]\n"
     "**PVL ERROR** Found extra data after [1] in array"},
    {"A = (1, 2}",
     "ERROR **PVL ERROR** Unable to read keyword [A = (1, 2}]\n"
     "**PVL ERROR** Incorrect array close; expected [)] but found [}] in keyword named [A]"},
    {"A = {1, 2)",
     "ERROR **PVL ERROR** Unable to read keyword [A = {1, 2)]\n"
     "**PVL ERROR** Incorrect array close; expected [}] but found [)] in keyword named [A]"},
    {"A = ((1, (2)), 3)",
     "ERROR **PVL ERROR** Unable to read keyword [A = ((1, (2)), 3)]\n"
     "**PVL ERROR** Keyword has extraneous data [, 3)] at the end"},
    {"A = 'it''s'",
     "ERROR **PVL ERROR** Unable to read keyword [A = 'it''s']\n"
     "**PVL ERROR** Keyword has extraneous data ['s'] at the end"},
    {"'My Key' = 1",
     "ERROR **USER ERROR** [My Key] is invalid. Keyword name cannot contain whitespace."},
    {"A = (1, 2",
     "ERROR **PVL ERROR** The keyword [A = (1, 2] does not appear to be a valid Pvl Keyword"},
    {"A = 'open",
     "ERROR **PVL ERROR** The keyword [A = 'open] does not appear to be a valid Pvl Keyword"},
    {"A =", "ERROR **PVL ERROR** The keyword [A =] does not appear to be a valid Pvl Keyword"},
    {"A = 1-", "ERROR **PVL ERROR** The keyword [A = 1-] does not appear to be a valid Pvl Keyword"},
    {"/* open\nstill open\n",
     "ERROR **PVL ERROR** Input ends while still in a multi-line comment"},
    {"/* a\n/* b */\n",
     "ERROR **PVL ERROR** Cannot have ['/*'] inside a multi-line comment"},
    {"/* a /* b */\n",
     "ERROR **PVL ERROR** Cannot have ['/*'] inside a multi-line comment"},
    {"A = (1, 2,\n# c\n3)\n",
     "ERROR **PVL ERROR** Unable to read keyword [A = (1, 2,# c\n 3)]\n"
     "**PVL ERROR** Expected a comment but found [A = (1, 2,# c\n 3)]"},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(readOne(c.text), c.expected) << "input: [" << c.text << "]";
  }
}

TEST(PvlKeywordRead, CommentsAboveAStatement) {
  EXPECT_EQ(readOne("# a\n// b\nA = 1\n"), "A|1 #|# a #|// b");
  EXPECT_EQ(readOne("# a\n/* one\ntwo three */\nA = 1\n"),
            "A|1 #|# a #|/* one" + std::string(7, ' ') + "*/ #|/* two three */");
  EXPECT_EQ(readOne("/*x*/\nA = 1\n"), "A|1 #|/* x */");
  EXPECT_EQ(readOne("/* short */\n# a much longer line comment\nA = 1\n"),
            "A|1 #|/* short */ #|# a much longer line comment");
  EXPECT_EQ(readOne("# a much longer line comment\n/* short */\nA = 1\n"),
            "A|1 #|# a much longer line comment #|/* short" + std::string(18, ' ') + "*/");
  // Blanks at the end of a comment line are cut, those after the "#" are kept, and the empty line
  // between the comments leaves nothing behind.
  EXPECT_EQ(readOne("#\n#\n\n#   indented  \nA = 1"), "A|1 #|# #|# #|#   indented");
}

TEST(PvlKeywordRead, BlockCommentLinesAreFifteenCharactersWide) {
  std::istringstream in("# a\n/* one\ntwo three */\nA = 1\n");
  PvlKeyword k;
  in >> k;
  ASSERT_EQ(k.Comments(), 3);
  EXPECT_EQ(k.Comment(0), "# a");
  EXPECT_EQ(k.Comment(1), "/* one" + std::string(7, ' ') + "*/");
  EXPECT_EQ(k.Comment(2), "/* two three */");
  EXPECT_EQ(k.Comment(1).size(), 15u);
}

TEST(PvlKeywordRead, StatementsFollowOneAnother) {
  std::istringstream in("A = 5 /* c */ B = 6\n\tC = (1,\n 2)\n\n\nD\n");
  PvlKeyword k;
  in >> k;
  // The closing mark of a block comment ends the line for the reader. The comment belongs to A,
  // and "B = 6" behind it is left for the next read.
  EXPECT_EQ(describe(k), "A|5 #|/* c */");
  in >> k;
  EXPECT_EQ(describe(k), "B|6");
  in >> k;
  EXPECT_EQ(describe(k), "C|1|2");
  // The two empty lines after the array are already consumed, so the stream stands at the first
  // character of the next statement.
  EXPECT_EQ(restOf(in), "D\n");
}

// A quoted text reads as it stands, whatever comment marks it holds; marks
// outside quotes keep their meaning.
TEST(PvlKeywordRead, CommentMarksInsideQuotesAreText) {
  struct Case { char const *text; char const *first; char const *second; };
  Case const cases[] = {
    {"K = \"/* note */\"\nNext = 1\n", "K|/* note */", "Next|1"},
    {"K = '/*x*/'\nNext = 1\n", "K|/*x*/", "Next|1"},
    {"K = (\"/*a*/\", b)\nNext = 1\n", "K|/*a*/|b", "Next|1"},
    {"K = \"/*not*/x\"\nNext = 1\n", "K|/*not*/x", "Next|1"},
    {"K = \"a */ b\" <m>\nNext = 1\n", "K|a */ b<m>", "Next|1"},
    {"K = (1, '*/', \"//\", '#')\nNext = 1\n", "K|1|*/|//|#", "Next|1"},
    {"\"K/*\" = 'x*/y'\nNext = 1\n", "K/*|x*/y", "Next|1"},
    // A quoted text that goes on over lines, whatever they begin with.
    {"K = \"first\n/* second */ third\"\nNext = 1\n", "K|first /* second */ third", "Next|1"},
    {"K = ('first\n# second', b)\nNext = 1\n", "K|first # second|b", "Next|1"},
    {"K = \"cut-\n/*here*/\"\nNext = 1\n", "K|cut/*here*/", "Next|1"},
    // Comments beside quoted texts, and after an unquoted one holding a quote.
    {"K = \"/*x*/\" /* c */\nNext = 1\n", "K|/*x*/ #|/* c */", "Next|1"},
    {"# it's\nK = \"/*x*/\" # c \"/*\"\nNext = 1\n", "K|/*x*/ #|# it's #|# c \"/*\"", "Next|1"},
    {"K = it's /* c */ Next = \"*/\"\n", "K|it's #|/* c */", "Next|*/"},
    {"/* it's */ K = '/*y*/'\nNext = 1\n", "K|/*y*/ #|/* it's */", "Next|1"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    PvlKeyword k;
    ASSERT_NO_THROW(in >> k) << iException::Errors();
    EXPECT_EQ(describe(k), c.first);
    ASSERT_NO_THROW(in >> k) << iException::Errors();
    EXPECT_EQ(describe(k), c.second);
  }
}

// Values set by a program that hold comment marks are written, and read
// back as they were set, alone, in arrays and wrapped over lines.
TEST(PvlKeywordWrite, ValuesHoldingCommentMarksReadBack) {
  std::vector<std::string> const values = {
    "/* note */", "/*x*/", "/*not*/x", "a */ b", "*/", "/*", "x /* y */ z", "# not",
    "// not", "it's /*", "\"/*\"", "a*/b/*c", std::string(30, 'w') + " /*" + std::string(60, 'v') +
    "*/ " + std::string(40, 'u'),
  };
  // An ASSERT leaves just this lambda when it fails, so the remaining values are still tried. The
  // statement added behind the written text shows that the reader stopped exactly at its end.
  auto readsBack = [](PvlKeyword const &keyword) {
    std::ostringstream out;
    ASSERT_NO_THROW(out << keyword) << iException::Errors();
    SCOPED_TRACE(out.str());
    std::istringstream in(out.str() + "\nNext = 1\n");
    PvlKeyword back;
    ASSERT_NO_THROW(in >> back) << iException::Errors();
    EXPECT_EQ(describe(back), describe(keyword));
    ASSERT_NO_THROW(in >> back);
    EXPECT_EQ(describe(back), "Next|1");
  };
  for (std::string const &value : values) {
    SCOPED_TRACE(value);
    readsBack(PvlKeyword("K", value, ""));
    PvlKeyword array("K");
    array.AddValue(value, "m");
    array.AddValue("plain");
    array.AddValue(value);
    readsBack(array);
    // An indent of 30, ten letters of name and " = " put the value at column 43. Little room is
    // left on the line, so the longer values wrap, and cuts may fall near the comment marks.
    PvlKeyword indented("LongerName", value + " " + value + " " + value, "");
    indented.SetIndent(30);
    readsBack(indented);
  }
}

TEST(PvlKeywordRead, BytesAboveTheAsciiRangeAreAnError) {
  // These are the lowest and the highest byte with the top bit set. Where char is signed, 0xff
  // becomes -1, the usual value of EOF, and must not pass for the end of the input.
  for (char stop : {'\x80', '\xff'}) {
    std::string text = "A = 1";
    text += stop;
    text += "more = 2\n";
    std::istringstream in(text);
    PvlKeyword k;
    std::string errors = errorsOf([&]() { in >> k; });
    EXPECT_NE(errors.find("Unexpected byte [0x"), std::string::npos) << errors;
    EXPECT_EQ(describe(k), "");
  }
}

TEST(PvlKeywordRead, NulBytesEndTheInput) {
  for (char stop : {'\0'}) {
    std::string text = "A = 1";
    text += stop;
    text += "more = 2\n";
    std::istringstream in(text);
    PvlKeyword k;
    in >> k;
    EXPECT_EQ(describe(k), "A|1");
    EXPECT_TRUE(in.eof());
    // tellg gives -1 while the fail bit is set, so the state is reset first. The position is then
    // 15, the full length of the text: what follows the zero byte is given up, not left for a
    // later read.
    in.clear();
    EXPECT_EQ(in.tellg(), std::streampos(text.size()));
  }
  // The delete character is ordinary text.
  EXPECT_EQ(readOne("A = x\x7fy"), "A|x\x7fy");
}

TEST(PvlKeywordRead, ParseErrorsPutTheStreamBackToTheLastLine) {
  std::istringstream in("A = (1,\n2 3)\nB = 1\n");
  PvlKeyword k;
  std::string errors = errorsOf([&]() { in >> k; });
  EXPECT_EQ(errors, "**PVL ERROR** Unable to read keyword [A = (1, 2 3)]\n"
                    "**PVL ERROR** Found extra data after [2] in array");
  // "A = (1," and its line end take eight bytes, so the stream stands at "2 3)", the line where
  // parsing failed, and not at the start of the statement. The next read goes on from there.
  EXPECT_EQ(in.tellg(), std::streampos(8));
  EXPECT_EQ(describe(k), "");
}

TEST(PvlKeywordRead, UnitsOnTheNextLineNeedAValue) {
  // Without values a following "<" line is a statement of its own.
  std::istringstream in("A\n<m>\n");
  PvlKeyword k;
  in >> k;
  EXPECT_EQ(describe(k), "A");
  // With a value the same line would have been taken as its unit, as "A = 5" followed by "<m>"
  // shows in SingleStatements.
  EXPECT_EQ(restOf(in), "<m>\n");
}

TEST(PvlKeywordRead, ReadValueCutsOneToken) {
  struct Case { std::string in, token, rest; bool open; };
  std::vector<Case> cases = {
    {"= 5", "", "= 5", false},
    {"abc def", "abc", "def", false},
    {"abc, def", "abc", ", def", false},
    {"  'a b' rest ", "a b", "rest", false},
    {"\"a 'b'\"x", "a 'b'", "x", false},
    {"'abc", "", "'abc", true},
    {"<m>, 2", "m", ", 2", false},
    {"<m", "", "<m", true},
    {"it's x", "it's", "x", false},
    {"a<m>", "a", "<m>", false},
    {"a=b", "a", "=b", false},
    {"(2, 3), 4", "(2", ", 3), 4", false},
    {"", "", "", false},
    {"   ", "", "", false},
    {"abc", "abc", "", false},
  };
  for (Case const &c : cases) {
    std::string text = c.in;
    // Must be set anew for each case, because ReadValue sets the flag and does not reset it.
    bool open = false;
    // The token is cut off the front of the text together with the blanks behind it, and quotes or
    // unit marks around it are dropped. If a quote or unit is not closed, the result is empty, the
    // flag is set and the text stays as it was. "= 5" also gives an empty token, but with the flag
    // clear.
    EXPECT_EQ(PvlKeyword::ReadValue(text, open), c.token) << "[" << c.in << "]";
    EXPECT_EQ(text, c.rest) << "[" << c.in << "]";
    EXPECT_EQ(open, c.open) << "[" << c.in << "]";
  }

  // With these pairs a bracketed group is one token and keeps its brackets; without them "(2, 3),
  // 4" was cut at the first comma. A group that is not closed behaves like an open quote: nothing
  // is cut and the flag is set.
  std::vector<std::pair<char, char> > pairs = {{'(', ')'}, {'{', '}'}};
  std::string text = "(2, 3), 4";
  bool open = false;
  EXPECT_EQ(PvlKeyword::ReadValue(text, open, pairs), "(2, 3)");
  EXPECT_EQ(text, ", 4");
  text = "{a}b";
  EXPECT_EQ(PvlKeyword::ReadValue(text, open, pairs), "{a}");
  EXPECT_EQ(text, "b");
  text = "(2, 3";
  EXPECT_EQ(PvlKeyword::ReadValue(text, open, pairs), "");
  EXPECT_TRUE(open);
  EXPECT_EQ(text, "(2, 3");

  // The flag is only ever set.
  text = "x";
  open = true;
  PvlKeyword::ReadValue(text, open);
  EXPECT_TRUE(open);
}

TEST(PvlKeywordRead, ReadCleanKeywordTellsWhetherAStatementIsComplete) {
  struct Case { std::string text; bool complete; std::string name; size_t values; };
  // On an incomplete statement the counts show what was finished so far. In "A = (1, 2" the 2
  // could still go on, so one value is stored; the comma in "A = (1, 2," completes it and makes
  // two. An empty text is incomplete, but one of blanks is complete with an empty name.
  std::vector<Case> cases = {
    {"", false, "", 0},
    {"A", true, "A", 0},
    {"A =", false, "A", 0},
    {"A = (1, 2", false, "A", 1},
    {"A = (1, 2,", false, "A", 2},
    {"A = (1, 2)", true, "A", 2},
    {"A = 'x", false, "A", 1},
    {"A = 5 /* open", false, "A", 1},
    {"A = 5 /* closed */", true, "A", 1},
    {"# c\n", false, "", 0},
    {"   ", true, "", 0},
  };
  for (Case const &c : cases) {
    // Old contents in the outputs show that the call empties them first, even when it then finds
    // nothing to store.
    std::vector<std::string> comments = {"stale"};
    std::string name = "stale";
    std::vector<std::pair<std::string, std::string> > values = {{"stale", ""}};
    EXPECT_EQ(PvlKeyword::ReadCleanKeyword(c.text, comments, name, values), c.complete)
        << "[" << c.text << "]";
    EXPECT_EQ(name, c.name) << "[" << c.text << "]";
    EXPECT_EQ(values.size(), c.values) << "[" << c.text << "]";
  }

  std::vector<std::string> comments;
  std::string name;
  std::vector<std::pair<std::string, std::string> > values;
  ASSERT_TRUE(PvlKeyword::ReadCleanKeyword("# a\n/*b*/\nK = (1 <s>, 2) <m> # t", comments,
                                           name, values));
  EXPECT_EQ(comments, (std::vector<std::string>{"# a", "/* b */", "# t"}));
  EXPECT_EQ(name, "K");
  EXPECT_EQ(values, (std::vector<std::pair<std::string, std::string> >{{"1", "s"}, {"2", "m"}}));

  // A block opening without any closing mark is no comment at all.
  EXPECT_NE(errorsOf([&]() {
              PvlKeyword::ReadCleanKeyword("/* a\nA = 1", comments, name, values);
            }).find("Expected a comment but found"),
            std::string::npos);
  // A block and a statement that share their first line are joined.
  ASSERT_TRUE(PvlKeyword::ReadCleanKeyword("A = 'x /* y */\n z'", comments, name, values));
  EXPECT_EQ(values[0].first, "x /* y */ z");
}

TEST(PvlKeywordRead, ReadLineSkipsBlankLinesAndStopsAtBlockEnds) {
  std::istringstream in("\n\n   first  \r\n\n\tsecond\nA = 5 /* c */ B = 6\nlast");
  EXPECT_EQ(PvlKeyword::ReadLine(in, false), "first");
  EXPECT_EQ(PvlKeyword::ReadLine(in, false), "second");
  // A line also ends behind a closing comment mark, so one line of the stream can come back in two
  // parts. Both parts are trimmed.
  EXPECT_EQ(PvlKeyword::ReadLine(in, false), "A = 5 /* c */");
  EXPECT_EQ(PvlKeyword::ReadLine(in, false), "B = 6");
  EXPECT_EQ(PvlKeyword::ReadLine(in, false), "last");
  EXPECT_FALSE(in.good());
  EXPECT_EQ(PvlKeyword::ReadLine(in, false), "");

  std::istringstream inside("end of block */ rest\n");
  // The second argument says that a block comment is already open, so the closing mark ends this
  // line although no opening mark was read from the stream.
  EXPECT_EQ(PvlKeyword::ReadLine(inside, true), "end of block */");
  EXPECT_EQ(PvlKeyword::ReadLine(inside, false), "rest");
}

// ---------------------------------------------------------------------------
// Statements continued over many lines

TEST(PvlKeywordRead, ManyValuesOverManyLines) {
  const int lines = 20000;
  const int perLine = 10;
  std::string multi = "Big = (";
  std::string single = "Big = (";
  for (int i = 0; i < lines * perLine; i++) {
    std::string v = "v" + std::to_string(i);
    bool last = i == lines * perLine - 1;
    // The same 200000 values are laid out twice, once with a line end after every tenth value and
    // once on a single line. Parsing the gathered text again after each line would mean 20000
    // passes over a growing text, which makes the first layout the hard one.
    multi += v + (last ? ")" : ",");
    single += v + (last ? ")" : ", ");
    if (!last && i % perLine == perLine - 1) multi += "\n  ";
    else if (!last) multi += " ";
  }
  multi += " <km>\nNext = 1\n";
  single += " <km>\nNext = 1\n";

  for (std::string const *text : {&multi, &single}) {
    std::istringstream in(*text);
    PvlKeyword k;
    in >> k;
    ASSERT_EQ(k.Size(), lines * perLine);
    EXPECT_EQ(k[0], "v0");
    EXPECT_EQ(k[12345], "v12345");
    EXPECT_EQ(k[lines * perLine - 1], "v199999");
    EXPECT_EQ(k.Unit(777), "km");
    in >> k;
    EXPECT_EQ(describe(k), "Next|1");
  }
}

TEST(PvlKeywordRead, LongQuotedValueOverManyLines) {
  std::string text = "Note = 'start";
  std::string expected = "start";
  for (int i = 0; i < 5000; i++) {
    // Inside the quotes each line end must come back as one blank, so "start" and "word0" give
    // "start word0".
    text += "\nword" + std::to_string(i);
    expected += " word" + std::to_string(i);
  }
  text += " end'\n";
  expected += " end";
  std::istringstream in(text);
  PvlKeyword k;
  in >> k;
  ASSERT_EQ(k.Size(), 1);
  EXPECT_EQ(k[0], expected);
}

namespace {
  std::string trimmed(std::string const &s) {
    size_t b = s.find_first_not_of(" \r\n\t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \r\n\t");
    return s.substr(b, e - b + 1);
  }

  std::string referenceBlockText(std::string const &text, bool &inside) {
    if (text.find("/*") != std::string::npos) {
      throw iException::Message(iException::PvlError,
          "Cannot have ['/*'] inside a multi-line comment", "PvlKeyword", __LINE__);
    }
    size_t close = text.find("*/");
    if (close != std::string::npos) {
      inside = false;
      return trimmed(text.substr(0, close)) + " */";
    }
    inside = true;
    return text;
  }

  //! What the lines of a statement read so far leave open: a quoted text or a comment.
  struct ReferenceLines {
    // Stays set over a line end, which is how the next call knows that it starts in the middle of
    // a quoted text.
    bool quoted = false;
    // Set at a comment that follows keyword text on its line and not reset for the rest of the
    // statement; quotes are not followed from there on. A line that is a comment from its first
    // character leaves this unset.
    bool comment = false;
    // The character that closes the open text; the other kind of quote inside it is plain text.
    char quote = 0;
    char last = 0;  //!< The last byte outside quotes of the keyword lines.
  };

  /**
   * The next line of a statement, the plain way: the line of
   * PvlKeyword::ReadLine, but on the keyword lines a comment mark inside a
   * quoted text (one opened at the name or after "=", "(", "{" or ",") is
   * text, and a line that goes on with an open quoted text is a keyword
   * line whatever it begins with; comment lines, and a keyword line from a
   * comment on, are as ReadLine reads them.
   */
  std::string referenceLine(std::istream &is, bool inside, ReferenceLines &lines) {
    std::string line;
    std::streambuf *buf = is.rdbuf();
    while (is.good() && line.empty()) {
      std::string raw;
      bool block = inside;
      // While follow is set, quotes are tracked and can hide comment marks. It is worked out anew
      // for each line, so a comment line above the statement does not stop the tracking on the
      // lines below.
      bool follow = !inside && !lines.comment;
      bool first = true;
      while (true) {
        // Reading from the buffer leaves the stream's state bits alone, so the end of input has to
        // be recorded by hand below. Bytes arrive as ints, which keeps 0xff apart from EOF.
        int c = buf->sbumpc();
        if (c == EOF || c == 0) {
          // A zero byte counts as the end, and the rest of the input is skipped. The seek has to
          // come before the fail bit is set, because seekg does nothing on a failed stream.
          if (c == 0) is.seekg(0, std::ios::end);
          is.setstate(std::ios::eofbit | std::ios::failbit);
          return trimmed(raw);
        }
        char ch = static_cast<char>(c);
        char before = raw.empty() ? 0 : raw.back();
        raw += ch;
        if (ch == '\n') break;
        if (follow && lines.quoted) {
          if (ch == lines.quote) {
            lines.quoted = false;
            // Remembering the closing quote keeps a second one right behind it from opening a new
            // text, as in 'it''s'.
            lines.last = ch;
          }
          continue;
        }
        if (follow) {
          bool blank = ch == ' ' || ch == '\t' || ch == '\r';
          if (first && !blank) {
            first = false;
            int next = buf->sgetc();
            if (ch == '#' || (ch == '/' && (next == '/' || next == '*'))) follow = false;
          }
        }
        if (follow) {
          bool blank = ch == ' ' || ch == '\t' || ch == '\r';
          if (ch == '"' || ch == '\'') {
            // Zero means that no keyword text has been seen yet, which lets the name itself be
            // quoted. After a letter, as in "it's", the quote is an ordinary character and is just
            // remembered.
            if (lines.last == 0 || std::string("=({,").find(lines.last) != std::string::npos) {
              lines.quoted = true;
              lines.quote = ch;
            }
            else {
              lines.last = ch;
            }
          }
          else if (ch == '#' || (before == '/' && (ch == '/' || ch == '*'))) {
            lines.comment = true;
            follow = false;
          }
          else if (!blank) {
            lines.last = ch;
          }
        }
        if (block && before == '*' && ch == '/') break;
        if (before == '/' && ch == '*') block = true;
      }
      line = trimmed(raw);
      // Moves on to the next text, so that the caller can peek for a "<" and take the start of the
      // next line from tellg. Reaching the end here sets the eof bit without the fail bit: the
      // line just read is valid, but no other follows it.
      while (is.good()) {
        int c = buf->sgetc();
        if (c == EOF) {
          is.setstate(std::ios::eofbit);
          break;
        }
        if (c != ' ' && c != '\r' && c != '\n') break;
        buf->sbumpc();
      }
    }
    return line;
  }

  /**
   * The statement reader written the plain way: the whole text gathered so
   * far is parsed again after every line. It is the yardstick for the
   * reader's resumed parsing.
   */
  PvlKeyword referenceRead(std::istream &is) {
    PvlKeyword result;
    std::string text;
    bool inside = false;
    bool ended = false;
    ReferenceLines lines;
    if (is.good()) {
      while (true) {
        std::ios::iostate state = is.rdstate();
        // tellg would fail and give -1 once the eof bit is set, which can happen when the loop
        // goes round after the last line. The state is put aside, cleared for the call and then
        // restored.
        is.clear();
        std::streampos start = is.tellg();
        is.clear(state);
        // Must be taken before the next line is read, since that call can close the quoted text. A
        // line that begins inside quotes is keyword text even if it starts with "#".
        bool const inQuotes = lines.quoted;
        std::string line = referenceLine(is, inside, lines);
        if (line.empty() && !is.good()) {
          // Input is used up. Gathered text that does not end in a line end is an unfinished
          // statement and leads to the error below. If there is nothing, or the text ends with a
          // comment, the word "End" is parsed in place of a line, which gives the keyword "End"
          // with those comments.
          if (!text.empty() && text.back() != '\n') {
            ended = true;
          }
          else {
            line = "End";
            if (inside) ended = true;
          }
        }
        if (!line.empty()) {
          bool comment = true;
          std::string c;
          if (inQuotes) comment = false;
          else if (inside) c = referenceBlockText(line, inside);
          else if (line.compare(0, 1, "#") == 0 || line.compare(0, 2, "//") == 0) c = line;
          else if (line.compare(0, 2, "/*") == 0) {
            // The opening mark goes into the text before the rest is checked; left on the line, it
            // would be refused as a comment inside a comment.
            text += "/*";
            c = referenceBlockText(trimmed(line.substr(2)), inside);
          }
          else comment = false;

          if (comment) {
            text += c + "\n";
          }
          else {
            // A hyphen at the end of the text is dropped and the line joined directly; otherwise a
            // blank stands for the line end. After a comment the text ends in a line end and gets
            // the blank as well, hence "# c", a line end and " 3)" in the errors of
            // SingleStatements.
            if (text.empty()) text = line;
            else if (text.back() == '-') text = text.substr(0, text.size() - 1) + line;
            else text += " " + line;
            // After a hyphen the statement is sure to go on, so it is not parsed yet. If the input
            // stops there, the next round finds no line and the text is reported as no valid
            // keyword.
            if (text.back() != '-') {
              std::vector<std::string> comments;
              std::string name;
              std::vector<std::pair<std::string, std::string> > values;
              bool complete;
              try {
                complete = PvlKeyword::ReadCleanKeyword(text, comments, name, values);
              }
              catch (iException &) {
                // Reading a last line without a line end sets the fail bit, and seekg would then
                // do nothing. The stream ends up at the start of the line just read, where
                // operator>> must leave it too.
                if (is.eof() && !is.bad()) is.clear();
                is.seekg(start);
                // The error caught here is not cleared, so the report holds this message together
                // with the reason given by the parser.
                throw iException::Message(iException::PvlError,
                    "Unable to read keyword [" + text + "]", "PvlKeyword", __LINE__);
              }
              if (complete) {
                // A complete statement with values still waits if the next line begins with "<",
                // since that is its unit: "A = 5" followed by "<m>" is parsed again as "A = 5
                // <m>". Without values the "<" starts a statement of its own.
                if (!(is.good() && !values.empty() && is.peek() == '<')) {
                  result.SetName(name);
                  result.AddComments(comments);
                  for (auto const &v : values) result.AddValue(v.first, v.second);
                  return result;
                }
              }
              else if (!is.good()) {
                ended = true;
              }
            }
          }
        }
        if (ended) break;
      }
    }
    // Comments end in a line end, so cutting after the last one leaves the statement itself for
    // the message. An open comment is tested first, because its text would otherwise leave nothing
    // to report but missing keywords.
    size_t lf = text.rfind('\n');
    if (lf != std::string::npos) text = text.substr(lf + 1);
    std::string message = inside ? "Input ends while still in a multi-line comment"
                        : !text.empty() ? "The keyword [" + text + "] does not appear to be a valid Pvl Keyword"
                        : "Input contains no Pvl Keywords";
    throw iException::Message(iException::PvlError, message, "PvlKeyword", __LINE__);
  }

  //! Result (or errors) of two consecutive reads and what is left of the stream.
  std::string outcome(std::string const &text, bool reference) {
    std::istringstream in(text);
    std::string out;
    // The second read shows whether the first one left the stream in a usable place. After an
    // error the loop stops, and the remaining bytes added below show where the stream was put
    // back. Two readers that agree on the keywords but stop at different bytes therefore still
    // differ.
    for (int i = 0; i < 2; i++) {
      try {
        PvlKeyword k;
        if (reference) k = referenceRead(in);
        else in >> k;
        out += describe(k) + "\n";
      }
      catch (iException &) {
        out += "ERROR " + iException::Errors() + "\n";
        iException::Clear();
        break;
      }
    }
    in.clear();
    out += "REST " + restOf(in);
    return out;
  }
}

TEST(PvlKeywordRead, ResumedParsingMatchesParsingTheWholeText) {
  std::mt19937 random(20240611);
  // The C++ standard fixes the numbers of mt19937 for a given seed, but not those of its
  // distributions. Taking the remainder keeps the inputs the same with each standard library, so a
  // failing text can be produced again. The result lies from 0 to n - 1, and n must be positive.
  auto pick = [&](int n) { return static_cast<int>(random() % n); };

  std::vector<std::string> items = {
    "1", "22", "abc", "'q x'", "\"d  q\"", "(1, 2)", "{a, b}", "'open", "x<m>", "y <s>",
    "it's", "a-", "-", "<u>", "'", "\"", "()", "(", ")", "{", "}", "=", "# c", "/* b */",
    "/* open", "*/", "//", "(1,", "'a,b'",
  };
  std::vector<std::string> separators = {" ", "\n", "\n\n  ", ", ", ",\n", " ,\n\t", "-\n",
                                         "\n# between\n", "\n/* block\n comment */\n"};
  int checked = 0;
  for (int n = 0; n < 4000; n++) {
    std::string text;
    int form = pick(4);
    if (form == 0) text = "Key = (";
    else if (form == 1) text = "Key = {";
    else if (form == 2) text = "Key =";
    else text = "# lead\nKey = (";
    int count = 1 + pick(7);
    for (int i = 0; i < count; i++) {
      text += items[pick(static_cast<int>(items.size()))];
      text += separators[pick(static_cast<int>(separators.size()))];
    }
    // For 4 nothing is added, so an array may stay open and run on into "Next = 1".
    int close = pick(5);
    if (close == 0) text += ")";
    else if (close == 1) text += ") <km>";
    else if (close == 2) text += "}\n<m>";
    else if (close == 3) text += ")\n# after";
    text += "\nNext = 1\n";

    EXPECT_EQ(outcome(text, false), outcome(text, true)) << "input: [" << text << "]";
    checked++;
  }
  EXPECT_EQ(checked, 4000);
}


// ------------------------------------------------------------------ writing

namespace writing {
  std::string written(PvlKeyword const &k) {
    std::ostringstream os;
    os << k;
    return os.str();
  }

  std::string wrapped(std::string const &text, int start, PvlFormat &format) {
    std::ostringstream os;
    // The unnamed keyword has no part in the result: text, start column and formatter are all
    // passed in, which tests the wrapping apart from the rest of a statement.
    PvlKeyword().WriteWithWrap(os, text, start, format);
    return os.str();
  }

  std::string repeat(std::string const &piece, int times) {
    std::string s;
    for (int i = 0; i < times; i++) s += piece;
    return s;
  }
}

TEST(PvlKeywordWrite, Statements) {
  struct Case {
    PvlKeyword keyword;
    std::string expected;
  };
  std::vector<Case> cases;
  cases.push_back({ PvlKeyword("Samples", "512"), "Samples = 512" });
  // A keyword without values is written as "Null", so it reads back with one value and not with
  // none.
  cases.push_back({ PvlKeyword("Empty"), "Empty = Null" });
  cases.push_back({ PvlKeyword(), " = Null" });
  cases.push_back({ PvlKeyword("Radius", "3396.19", "km"), "Radius = 3396.19 <km>" });
  cases.push_back({ PvlKeyword("Text", "two words"), "Text = \"two words\"" });
  // Line ends inside a value are dropped, not turned into blanks. "ab" then needs no quotes, while
  // the next value keeps its three blanks inside them.
  cases.push_back({ PvlKeyword("Broken", "a\nb\r"), "Broken = ab" });
  cases.push_back({ PvlKeyword("Spaced", "x\r\ny   z"), "Spaced = \"xy   z\"" });
  cases.push_back({ PvlKeyword("Quoted", "x  y,z"), "Quoted = \"x  y,z\"" });
  // A single value that would read back as an array is quoted.
  cases.push_back({ PvlKeyword("Set", "(a,   b)"), "Set = \"(a,   b)\"" });
  {
    PvlKeyword k("Key", "1");
    k.AddComment("first");
    k.AddComment("// second");
    k.SetIndent(2);
    cases.push_back({ k, "  # first\n  // second\n  Key = 1" });
  }
  {
    PvlKeyword k("A", "1");
    // The width pads the name to six columns before " = ". It does not cut: the longer name in the
    // next case stays whole at width 3, and the negative indent there writes no blanks.
    k.SetWidth(6);
    cases.push_back({ k, "A      = 1" });
  }
  {
    PvlKeyword k("Longer", "2");
    k.SetWidth(3);
    k.SetIndent(-4);
    cases.push_back({ k, "Longer = 2" });
  }
  {
    PvlKeyword k("Values", "1", "m");
    k.AddValue("2", "m");
    // The third unit differs, so each value carries its own. Where the units are all the same, as
    // in QuotesAndUnitsStayWhole, the unit is written once behind the array.
    k.AddValue("3", "s");
    cases.push_back({ k, "Values = (1 <m>, 2 <m>, 3 <s>)" });
  }
  for (Case const &c : cases) {
    EXPECT_EQ(writing::written(c.keyword), c.expected) << c.expected;
  }
}

TEST(PvlKeywordWrite, KeywordFormatterIsUsedAndKept) {
  Pvl map;
  // The map lists this keyword as a string, and the PDS formatter then quotes the value although
  // it holds no blank. The same formatter ends the comment line with a carriage return and line
  // feed.
  map.AddKeyword(PvlKeyword("StartTime", "STRING"));
  PvlFormatPds pds(map);
  PvlKeyword k("StartTime", "2004-01-01");
  k.AddComment("# when");
  k.SetFormat(&pds);
  EXPECT_EQ(writing::written(k), "# when\r\nSTARTTIME = \"2004-01-01\"");
  EXPECT_EQ(k.GetFormat(), &pds);
}

TEST(PvlKeywordWrite, WriteSpaces) {
  PvlKeyword k;
  // A count of zero or less writes nothing, so a caller may pass a difference that has gone
  // negative.
  for (int count : { -3, 0, 1, 31, 32, 33, 100 }) {
    std::ostringstream os;
    k.WriteSpaces(os, count);
    EXPECT_EQ(os.str(), std::string(count > 0 ? count : 0, ' ')) << count;
  }
}

TEST(PvlKeywordWrap, RunWithoutBlanksIsCutWithAHyphen) {
  PvlFormat base;
  const std::string letters = writing::repeat("abcdefghij", 10);
  // Room 68 at column 10: 67 letters and a hyphen, then the other 33.
  EXPECT_EQ(writing::wrapped(letters, 10, base),
            letters.substr(0, 67) + "-\n" + std::string(10, ' ') + letters.substr(67));

  // The PDS line end takes one character more of the line.
  PvlFormatPds pds;
  EXPECT_EQ(writing::wrapped(letters, 10, pds),
            letters.substr(0, 66) + "-\r\n" + std::string(10, ' ') + letters.substr(66));

  // A blank after a hyphen is no place to break.
  const std::string text = std::string(50, 'a') + "- " + std::string(40, 'b');
  // The reader takes a hyphen at a line end as a mark to join the lines and drops it. A break at
  // this blank would lose both hyphen and blank, so the cut falls further on, after 67 characters,
  // with a hyphen of its own.
  EXPECT_EQ(writing::wrapped(text, 10, base),
            text.substr(0, 67) + "-\n" + std::string(10, ' ') + text.substr(67));
}

TEST(PvlKeywordWrap, ArraysBreakAfterCommas) {
  PvlKeyword k("Values");
  for (int i = 0; i < 20; i++) {
    char value[8];
    std::snprintf(value, sizeof(value), "v%04d", i);
    k.AddValue(value);
  }
  // Both ends are included, and no comma follows the last element, so the caller adds it where a
  // line breaks.
  auto elements = [](int from, int to) {
    std::string s;
    for (int i = from; i <= to; i++) {
      char value[8];
      std::snprintf(value, sizeof(value), "v%04d", i);
      s += value;
      s += (i == to) ? "" : ", ";
    }
    return s;
  };
  // Start column 9, room 69; continuation lines stand under the first value.
  EXPECT_EQ(writing::written(k),
            "Values = (" + elements(0, 8) + ",\n" +
            std::string(10, ' ') + elements(9, 18) + ",\n" +
            std::string(10, ' ') + "v0019)");
}

TEST(PvlKeywordWrap, QuotesAndUnitsStayWhole) {
  // The rightmost blanks in reach lie inside the quoted element.
  PvlKeyword quoted("K", std::string(60, 'x'));
  // The bracket, the first value and its comma use 62 of the 74 columns behind "K = ", so the
  // first few blanks of this value are within reach. Breaking at one of them would split the
  // quoted text, so the blank before its opening quote is taken.
  quoted.AddValue("p q r s t u v w x y z");
  EXPECT_EQ(writing::written(quoted),
            "K = (" + std::string(60, 'x') + ",\n     \"p q r s t u v w x y z\")");

  // The blank before a unit is not a break while another blank is there.
  PvlKeyword unit("K", std::string(30, 'y'), "m");
  unit.AddValue(std::string(40, 'x'), "m");
  EXPECT_EQ(writing::written(unit),
            "K = (" + std::string(30, 'y') + ",\n     " + std::string(40, 'x') + ") <m>");

  // With no other blank, the blank before the unit serves.
  PvlKeyword only("K", std::string(72, 'z'), "m");
  // The value and " <m>" need 76 columns, and 74 are left behind "K = ". Moving the unit down
  // keeps the value free of a hyphen.
  EXPECT_EQ(writing::written(only), "K = " + std::string(72, 'z') + "\n    <m>");

  // A long quoted text breaks inside its quotes when it has to, and its
  // continuation lines stand one column right of the opening quote.
  std::string words = writing::repeat("word ", 30);
  words.erase(words.size() - 1);
  PvlKeyword text("Note", words);
  // Fourteen words with their blanks take 69 columns. With the eight before them that makes 77,
  // and a fifteenth word would make 82, so the thirty words split into 14, 14 and 2.
  std::string expected = "Note = \"" + writing::repeat("word ", 13) + "word\n" +
                         std::string(8, ' ') + writing::repeat("word ", 13) + "word\n" +
                         std::string(8, ' ') + "word word\"";
  EXPECT_EQ(writing::written(text), expected);
}

TEST(PvlKeywordWrap, CleanUp) {
  PvlFormat base;
  struct Case {
    std::string text;
    std::string expected;
  };
  // Outside quotes and units, a run of blanks and line ends shrinks to one blank; inside them it
  // is kept. A quote that is not closed protects the text up to its end.
  const std::vector<Case> cases = {
    { "a   b  \"c   d\"", "a b \"c   d\"" },
    { "x \"a   b", "x \"a   b" },
    { "'p   q' <k   m>   r", "'p   q' <k   m> r" },
    { "a\r\n  b", "a b" },
    { "", "" },
  };
  for (Case const &c : cases) EXPECT_EQ(writing::wrapped(c.text, 0, base), c.expected);
}

TEST(PvlKeywordWrap, NoRoomWritesOneLine) {
  PvlFormat base;
  const std::string text = writing::repeat("ab cd ", 30);
  // At column 78 the line is full before the text begins, and breaking would not help because
  // continuation lines start at the same column. The text is written unchanged, down to its last
  // blank.
  EXPECT_EQ(writing::wrapped(text, 78, base), text);
  EXPECT_EQ(writing::wrapped(text, 500, base), text);

  // Room 2: one character and a hyphen per line, and every character is written.
  const std::string tight = writing::wrapped("abcdef", 76, base);
  EXPECT_EQ(tight, "a-\n" + std::string(76, ' ') + "b-\n" + std::string(76, ' ') + "c-\n" +
                   std::string(76, ' ') + "d-\n" + std::string(76, ' ') + "ef");

  PvlKeyword longName(std::string(100, 'N'), writing::repeat("value ", 40));
  std::string out = writing::written(longName);
  EXPECT_EQ(out.find('\n'), std::string::npos);
  EXPECT_EQ(out, std::string(100, 'N') + " = \"" + writing::repeat("value ", 40) + "\"");
}

TEST(PvlKeywordWrap, WrappedStatementsReadBack) {
  std::vector<PvlKeyword> keywords;
  {
    PvlKeyword k("Coefficients");
    // Two of three values have a unit here, so the units are written value by value. The next
    // keyword gives them all "deg", which is written once behind the array, so both forms are read
    // back.
    for (int i = 0; i < 60; i++) k.AddValue(iString(i * 1.25 - 7.0), i % 3 ? "km" : "");
    keywords.push_back(k);
  }
  {
    PvlKeyword k("Angles");
    for (int i = 0; i < 40; i++) k.AddValue(iString(i * 10), "deg");
    keywords.push_back(k);
  }
  keywords.push_back(PvlKeyword("Description", writing::repeat("a fairly long sentence, ", 12)));
  // The path has no blank to break at, so it can only be cut with hyphens, and the reader has to
  // join the pieces without a trace.
  keywords.push_back(PvlKeyword("Path", "/data/" + writing::repeat("directory_name/", 12) + "f"));
  {
    PvlKeyword k("Names");
    for (int i = 0; i < 12; i++) k.AddValue("name with blanks " + iString(i));
    k.SetIndent(6);
    keywords.push_back(k);
  }
  for (PvlKeyword const &k : keywords) {
    std::string text = writing::written(k);
    std::istringstream lines(text);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
      // A continuation line may be one column longer than the first line: ArraysBreakAfterCommas
      // has one of ten blanks and 69 characters.
      EXPECT_LE(line.size(), first ? 78u : 79u) << line;
      first = false;
    }
    // The text is read through a new stream, because getline has used up the first one.
    std::istringstream in(text);
    PvlKeyword back;
    in >> back;
    EXPECT_EQ(back.Name(), k.Name());
    ASSERT_EQ(back.Size(), k.Size()) << text;
    for (int i = 0; i < k.Size(); i++) {
      EXPECT_EQ(back[i], k[i]) << text;
      EXPECT_EQ(back.Unit(i), k.Unit(i)) << text;
    }
  }
}
