/*
 * Checks a keyword container from two sides: how it behaves in memory (naming, finding, adding,
 * deleting, copying) and the exact text its stream operator writes. Small helpers reduce a
 * container or a thrown error to a string, so that one comparison covers order, values and wording
 * together. Errors go through static calls of the exception class, so a helper that catches one
 * also clears it before the next check. The writing tests also look at the container afterwards,
 * because a write changes it for a while and has to undo that, even when it fails.
 */
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "PvlContainer.h"
#include "PvlFormatPds.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {

  template <typename F>
  std::string errorsOf(F f) {
    // The text is read before Clear() and the store is emptied at once, otherwise the messages of
    // one check would run into those of the next.
    try {
      f();
    }
    catch (iException &) {
      std::string errors = iException::Errors();
      iException::Clear();
      return errors;
    }
    // ADD_FAILURE() does not end the test; the empty string returned next lets the caller's own
    // comparison go on and report which call failed to throw.
    ADD_FAILURE() << "no exception was thrown";
    return "";
  }

  //! The keywords as "Name=value" joined by spaces.
  std::string listOf(PvlContainer const &c) {
    std::string s;
    for (int i = 0; i < c.Keywords(); i++) {
      if (i) s += " ";
      s += c[i].Name();
      // Shows the first value only, and a keyword without values appears as its bare name, since
      // reading value 0 of it would throw.
      if (c[i].Size() > 0) s += "=" + c[i][0];
    }
    return s;
  }

  // Several tests rely on these positions and values: Samples at 0, Lines at 1, Bands at 2, so
  // index 3 is the first one out of bounds.
  PvlContainer dimensions() {
    PvlContainer c("Group", "Dimensions");
    c.AddKeyword(PvlKeyword("Samples", "512"));
    c.AddKeyword(PvlKeyword("Lines", "256"));
    c.AddKeyword(PvlKeyword("Bands", "3"));
    return c;
  }
}

TEST(PvlContainer, NameTypeAndNameKeyword) {
  PvlContainer c("Group", "Dimensions");
  EXPECT_EQ(c.Type(), "Group");
  EXPECT_EQ(c.Name(), "Dimensions");
  EXPECT_TRUE(c.IsNamed("DIMENSIONS"));
  EXPECT_EQ(c.FileName(), "");
  EXPECT_FALSE(c.HasFormatTemplate());
  EXPECT_EQ(c.GetFormat(), nullptr);

  c.SetName("Other");
  EXPECT_EQ(c.Name(), "Other");
  c.SetIndent(4);
  EXPECT_EQ(c.Indent(), 4);
  c.AddComment("about");
  EXPECT_EQ(c.Comments(), 1);
  // The comment was added without a mark and comes back with "# " in front.
  EXPECT_EQ(c.Comment(0), "# about");

  PvlContainer unnamed("Object");
  EXPECT_EQ(unnamed.Type(), "Object");
  // With no value in the name keyword, Name() falls through to p_name[0], and that bounds check
  // raises the error expected here.
  EXPECT_EQ(errorsOf([&]() { unnamed.Name(); }),
            "**PROGRAMMER ERROR** Array subscript [0] is out of array bounds");
}

TEST(PvlContainer, FindKeywordComparesNamesLoosely) {
  PvlContainer c("Group", "G");
  c.AddKeyword(PvlKeyword("SampleCount", "5"));
  EXPECT_EQ(c.FindKeyword("sample_count")[0], "5");
  // Blanks around the searched name are ignored, as are case and underscores; blanks inside it are
  // an error, as checked below.
  EXPECT_EQ(c.FindKeyword(" SAMPLECOUNT ")[0], "5");
  EXPECT_TRUE(c.HasKeyword("Sample_Count"));
  EXPECT_FALSE(c.HasKeyword("Samples"));
  EXPECT_EQ(c["SampleCount"][0], "5");

  std::string badName = "**USER ERROR** [Sample Count] is invalid. Keyword name cannot contain "
                        "whitespace.";
  // HasKeyword() throws for a malformed name instead of answering false, so false means only that
  // a valid name is absent.
  EXPECT_EQ(errorsOf([&]() { c.HasKeyword("Sample Count"); }), badName);
  EXPECT_EQ(errorsOf([&]() { c.FindKeyword("Sample Count"); }), badName);
  EXPECT_EQ(errorsOf([&]() { c.DeleteKeyword("Sample Count"); }), badName);
  EXPECT_EQ(c.Keywords(), 1);
}

TEST(PvlContainer, MissingKeywordMessagesNameTheContainerAndFile) {
  PvlContainer c = dimensions();
  PvlContainer const &cc = c;
  std::string expected = "**PVL ERROR** Keyword [Width] does not exist in [Group = Dimensions]";
  EXPECT_EQ(errorsOf([&]() { c.FindKeyword("Width"); }), expected);
  EXPECT_EQ(errorsOf([&]() { cc.FindKeyword("Width"); }), expected);
  EXPECT_EQ(errorsOf([&]() { c["Width"]; }), expected);
  EXPECT_EQ(errorsOf([&]() { cc["Width"]; }), expected);
  EXPECT_EQ(errorsOf([&]() { c.DeleteKeyword("Width"); }), expected);

  c.SetFileName("/data/x.lbl");
  // The file part is added to the message only once a file name is set; the same lookup above
  // ended at the closing bracket.
  EXPECT_EQ(errorsOf([&]() { c.FindKeyword("Width"); }), expected + " in file [/data/x.lbl]");
  EXPECT_EQ(errorsOf([&]() { c.DeleteKeyword(3); }),
            "**PVL ERROR** The specified index is out of bounds in [Group = Dimensions] in file "
            "[/data/x.lbl]");
  EXPECT_EQ(errorsOf([&]() { c.DeleteKeyword(-1); }),
            "**PVL ERROR** The specified index is out of bounds in [Group = Dimensions] in file "
            "[/data/x.lbl]");
  // Indexing reports a programmer error that names neither container nor file, unlike
  // DeleteKeyword(int) with the same index 3.
  EXPECT_EQ(errorsOf([&]() { c[3]; }),
            "**PROGRAMMER ERROR** Array subscript [3] is out of array bounds");
  EXPECT_EQ(errorsOf([&]() { cc[-2]; }),
            "**PROGRAMMER ERROR** Array subscript [-2] is out of array bounds");
  EXPECT_EQ(listOf(c), "Samples=512 Lines=256 Bands=3");
}

TEST(PvlContainer, ReplaceOverwritesTheFirstKeywordOfTheName) {
  PvlContainer c("Group", "G");
  c.AddKeyword(PvlKeyword("Lines", "4"));
  c.AddKeyword(PvlKeyword("LINES", "6"));

  PvlKeyword replacement("Lines", "5", "px");
  replacement.AddComment("new");
  c.AddKeyword(replacement, PvlContainer::Replace);
  // LINES=6 matches the name as well but stays, as Replace touches only the first match. The whole
  // keyword is exchanged, so unit and comment arrive with the value.
  EXPECT_EQ(listOf(c), "Lines=5 LINES=6");
  EXPECT_EQ(c[0].Unit(0), "px");
  EXPECT_EQ(c[0].Comment(0), "# new");

  c.AddKeyword(PvlKeyword("Lines", "7"), PvlContainer::Append);
  EXPECT_EQ(listOf(c), "Lines=5 LINES=6 Lines=7");

  c.AddKeyword(PvlKeyword("Samples", "1"), PvlContainer::Replace);
  EXPECT_EQ(listOf(c), "Lines=5 LINES=6 Lines=7 Samples=1");

  // An unnamed keyword replaces an unnamed one.
  PvlKeyword unnamed;
  unnamed += "a";
  c.AddKeyword(unnamed);
  PvlKeyword other;
  other += "b";
  c.AddKeyword(other, PvlContainer::Replace);
  // Four named keywords plus one unnamed: the second unnamed keyword took the place of the first
  // at index 4 instead of becoming a sixth.
  EXPECT_EQ(c.Keywords(), 5);
  EXPECT_EQ(c[4][0], "b");
}

TEST(PvlContainer, DeleteRemovesOnlyTheFirstOfAName) {
  PvlContainer c("Group", "G");
  c.AddKeyword(PvlKeyword("A", "1"));
  c.AddKeyword(PvlKeyword("B", "2"));
  c.AddKeyword(PvlKeyword("a", "3"));
  c.DeleteKeyword("A");
  EXPECT_EQ(listOf(c), "B=2 a=3");
  c.DeleteKeyword(1);
  EXPECT_EQ(listOf(c), "B=2");
}

TEST(PvlContainer, CleanDuplicateKeywordsKeepsTheFirstOfEachName) {
  PvlContainer c("Group", "G");
  // Each value repeats the spelling of its name, so the listing shows which of the equal names A,
  // a, A_ and A survived.
  for (std::string name : {"A", "a", "B", "A_", "A"}) c.AddKeyword(PvlKeyword(name, name));
  EXPECT_TRUE(c.CleanDuplicateKeywords());
  EXPECT_EQ(listOf(c), "A=A B=B");
  // The result tells whether anything was removed, so a second pass over the cleaned list gives
  // false.
  EXPECT_FALSE(c.CleanDuplicateKeywords());
  EXPECT_EQ(listOf(c), "A=A B=B");
}

TEST(PvlContainer, PositionsAndRanges) {
  PvlContainer c = dimensions();
  QList<PvlKeyword>::iterator pos = c.FindKeyword("lines", c.Begin(), c.End());
  // ASSERT rather than EXPECT, because the next line dereferences the position and must not run on
  // the end.
  ASSERT_NE(pos, c.End());
  EXPECT_EQ((*pos)[0], "256");
  // The range form reports a missing name by returning the end it was given, where the plain
  // FindKeyword() throws.
  EXPECT_EQ(c.FindKeyword("Width", c.Begin(), c.End()), c.End());

  // The new keyword goes in front of pos, and the returned position is that of the new keyword.
  // The old pos is not used again, since an insertion into a QList may invalidate its iterators.
  QList<PvlKeyword>::iterator inserted = c.AddKeyword(PvlKeyword("Width", "9"), pos);
  EXPECT_EQ(inserted->Name(), "Width");
  EXPECT_EQ(listOf(c), "Samples=512 Width=9 Lines=256 Bands=3");

  // A range that starts after the first match finds the next one.
  c.AddKeyword(PvlKeyword("Samples", "2"));
  PvlContainer const &cc = c;
  QList<PvlKeyword>::const_iterator second = cc.FindKeyword("Samples", cc.Begin() + 1, cc.End());
  ASSERT_NE(second, cc.End());
  EXPECT_EQ((*second)[0], "2");
  // Positions 1 and 2 hold Width and Lines; the second Samples sits at 4, outside the range, so
  // the result is the range's end and not the container's.
  EXPECT_EQ(cc.FindKeyword("Samples", cc.Begin() + 1, cc.Begin() + 3), cc.Begin() + 3);
}

TEST(PvlContainer, ReferencesSurviveAddsAndRemovals) {
  PvlContainer c = dimensions();
  PvlKeyword &lines = c.FindKeyword("Lines");
  // Enough additions to make the list grow repeatedly; the deletion then moves Lines from index 1
  // to 0. The reference taken before must still denote the same keyword.
  for (int i = 0; i < 2000; i++) c.AddKeyword(PvlKeyword("K" + std::to_string(i), "x"));
  c.DeleteKeyword("Samples");
  lines.SetValue("1024");
  EXPECT_EQ(c.FindKeyword("Lines")[0], "1024");
  EXPECT_EQ(&c.FindKeyword("Lines"), &lines);
}

TEST(PvlContainer, CopiesAreIndependentValues) {
  PvlContainer original = dimensions();
  original.SetFileName("a.lbl");
  PvlContainer copy(original);
  EXPECT_EQ(listOf(copy), listOf(original));
  EXPECT_EQ(copy.FileName(), "a.lbl");

  copy.FindKeyword("Samples").SetValue("1");
  copy.AddKeyword(PvlKeyword("Extra"));
  copy.SetName("Copy");
  EXPECT_EQ(listOf(original), "Samples=512 Lines=256 Bands=3");
  EXPECT_EQ(original.Name(), "Dimensions");

  PvlContainer assigned("Object", "X");
  assigned = original;
  assigned[1].SetValue("2");
  EXPECT_EQ(assigned.Type(), "Group");
  EXPECT_EQ(listOf(assigned), "Samples=512 Lines=2 Bands=3");
  EXPECT_EQ(listOf(original), "Samples=512 Lines=256 Bands=3");

  PvlContainer const source = dimensions();
  // Indexing a const container by name returns a keyword by value, so changing the result cannot
  // reach the source.
  PvlKeyword bands = source["Bands"];
  bands.SetValue("9");
  EXPECT_EQ(source["Bands"][0], "3");
}

TEST(PvlContainer, FormatTemplateIsAReference) {
  PvlContainer templ("Group", "Template");
  PvlContainer c("Group", "G");
  c.SetFormatTemplate(templ);
  ASSERT_TRUE(c.HasFormatTemplate());
  EXPECT_EQ(&c.FormatTemplate(), &templ);
  PvlContainer copy(c);
  // Only the pointer is copied, so original and copy share one template, which has to outlive
  // both.
  EXPECT_EQ(&copy.FormatTemplate(), &templ);
}


// ------------------------------------------------------------------ writing

namespace writing {
  // Takes a non-const reference because the stream operator does: writing alters the container
  // temporarily.
  std::string written(PvlContainer &c) {
    std::ostringstream os;
    os << c;
    return os.str();
  }

  PvlContainer keywords(std::vector<std::pair<std::string, std::string> > const &list) {
    PvlContainer c("Group", "G");
    for (auto const &k : list) c.AddKeyword(PvlKeyword(k.first, k.second));
    return c;
  }
}

TEST(PvlContainerWrite, KeywordsAlignOnTheirEqualSigns) {
  PvlContainer c = writing::keywords({ { "A", "1" }, { "Longer", "2" } });
  // Names are padded to the longest one, here six characters, and no line end follows the last
  // keyword.
  EXPECT_EQ(writing::written(c), "A      = 1\nLonger = 2");
  c.SetIndent(2);
  EXPECT_EQ(writing::written(c), "  A      = 1\n  Longer = 2");
  EXPECT_EQ(c.Indent(), 2);

  PvlContainer empty("Group", "E");
  EXPECT_EQ(writing::written(empty), "");
}

TEST(PvlContainerWrite, CommentedKeywordsGetABlankLineBefore) {
  PvlContainer c = writing::keywords({ { "A", "1" }, { "B", "2" }, { "C", "3" } });
  c[1].AddComment("note");
  EXPECT_EQ(writing::written(c), "A = 1\n\n# note\nB = 2\nC = 3");
  // The first keyword's comments follow directly on what came before.
  c[0].AddComment("first");
  EXPECT_EQ(writing::written(c), "# first\nA = 1\n\n# note\nB = 2\nC = 3");
}

TEST(PvlContainerWrite, TemplateOrder) {
  struct Case {
    std::vector<std::pair<std::string, std::string> > keywords;
    std::vector<std::string> order;
    std::string expected;
  };
  // Templated names come first in template order, then the rest in their own order. Names the
  // container lacks are skipped, and a template name brings out every keyword that matches it:
  // with A, B, a and the template A, the order is A, a, B.
  const std::vector<Case> cases = {
    { { { "A", "1" }, { "X", "9" }, { "B", "2" } }, { "B", "A", "Missing" },
      "B = 2\nA = 1\nX = 9" },
    { { { "Lines", "5" }, { "Samples", "4" } }, { "samples" }, "Samples = 4\nLines   = 5" },
    { { { "A", "1" }, { "B", "2" }, { "a", "3" } }, { "A" }, "A = 1\na = 3\nB = 2" },
    { { { "A", "1" }, { "B", "2" }, { "a", "3" } }, {}, "A = 1\nB = 2\na = 3" },
    { { { "A", "1" } }, { "Z", "Y" }, "A = 1" },
  };
  for (Case const &c : cases) {
    PvlContainer container = writing::keywords(c.keywords);
    PvlContainer order("Group", "Template");
    for (std::string const &name : c.order) order.AddKeyword(PvlKeyword(name));
    container.SetFormatTemplate(order);
    EXPECT_EQ(writing::written(container), c.expected);
  }
}

TEST(PvlContainerWrite, TemplateCommentsStandAboveTheirKeyword) {
  PvlContainer c = writing::keywords({ { "A", "1" }, { "B", "2" } });
  c.SetIndent(2);
  c[1].AddComment("# own");
  PvlContainer order("Group", "Template");
  PvlKeyword b("B");
  b.AddComment("# about B");
  order.AddKeyword(b);
  c.SetFormatTemplate(order);
  // The template's comment precedes the keyword's own. It also brings a blank line before the very
  // first keyword, which a keyword's own comment does not.
  EXPECT_EQ(writing::written(c), "\n  # about B\n  # own\n  B = 2\n  A = 1");
}

TEST(PvlContainerWrite, IncludeFilesAreMergedAtTheirPlace) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("order.tpl"),
                      "C = x\nA = y\nGroup = Ignored\n  D = 1\nEnd_Group\nEnd\n");
  PvlContainer c = writing::keywords({ { "A", "1" }, { "B", "2" }, { "C", "3" }, { "D", "4" } });
  PvlContainer order("Group", "Template");
  order.AddKeyword(PvlKeyword("Orva:PvlTemplate:File", dir.file("order.tpl")));
  order.AddKeyword(PvlKeyword("B"));
  order.AddKeyword(PvlKeyword("C"));
  c.SetFormatTemplate(order);
  // The file gives C then A, and values still come from the container. The later C entry finds its
  // keyword already placed. D inside the nested group does not count, so D is left for the end.
  EXPECT_EQ(writing::written(c), "C = 3\nA = 1\nB = 2\nD = 4");
}

TEST(PvlContainerWrite, MissingIncludeFile) {
  PvlContainer c = writing::keywords({ { "A", "1" } });
  PvlContainer order("Group", "Template");
  order.AddKeyword(PvlKeyword("orva:pvltemplate:file", "$HOME/missing.tpl"));
  c.SetFormatTemplate(order);
  c.SetIndent(3);
  // The message shows the path as the template spells it, with $HOME not replaced.
  OrvaTest::expectError([&]() { writing::written(c); }, iException::IoError,
                        "Could not open the template file [$HOME/missing.tpl]");
  // The write failed midway, yet the default formatter lent for it is gone and the indent is
  // unchanged.
  EXPECT_EQ(c.GetFormat(), nullptr);
  EXPECT_EQ(c.Indent(), 3);
  EXPECT_EQ(c[0].GetFormat(), nullptr);
}

TEST(PvlContainerWrite, LoansAreTakenBack) {
  PvlFormatPds pds;
  PvlContainer c = writing::keywords({ { "Lower", "1" }, { "Bee", "two words" } });
  // These settings are overridden by the write and not restored: afterwards the keyword has no
  // formatter, indent 0 and width 0.
  c[0].SetFormat(&pds);
  c[0].SetIndent(3);
  c[0].SetWidth(9);
  c.SetIndent(1);

  // The container's formatter (here a default one) serves every keyword.
  EXPECT_EQ(writing::written(c), " Lower = 1\n Bee   = \"two words\"");
  for (int i = 0; i < c.Keywords(); i++) {
    EXPECT_EQ(c[i].GetFormat(), nullptr);
    EXPECT_EQ(c[i].Indent(), 0);
    EXPECT_EQ(c[i].Width(), 0);
  }
  EXPECT_EQ(c.GetFormat(), nullptr);
  EXPECT_EQ(c.Indent(), 1);

  c.SetFormat(&pds);
  c.SetIndent(0);
  // The PDS formatter writes names in upper case and ends lines with CR LF; it was set by the
  // caller, so it stays set.
  EXPECT_EQ(writing::written(c), "LOWER = 1\r\nBEE   = \"two words\"");
  EXPECT_EQ(c.GetFormat(), &pds);
}

namespace {
  //! A formatter of the base style that is not the base formatter itself.
  class SameStyleFormat : public PvlFormat {
  };

  //! What a container writes with a formatter, up to an error if one is thrown.
  std::string writtenWith(PvlContainer &c, PvlFormat &format, int width, bool &threw) {
    c.SetFormat(&format);
    std::ostringstream out;
    threw = false;
    try {
      // The closing bar makes a leftover width visible, as it would be padded if the container had
      // not used up the setw(). It is absent when the write throws.
      out << std::setw(width) << c << "|";
    }
    catch (iException &) {
      iException::Clear();
      threw = true;
    }
    // The formatter belongs to the caller, so the container must not keep pointing to it.
    c.SetFormat(nullptr);
    return out.str();
  }
}

TEST(PvlContainerWrite, UsualKeywordsAmongOthersAreWrittenInOrder) {
  // Mixes plain values with quoted ones, a comment, a keyword without values and a long array with
  // units, so different ways of writing follow one another in one container.
  PvlContainer c = writing::keywords({ { "A", "1" }, { "Bee", "two words" }, { "C", "3" },
                                       { "Dee", "x  y" }, { "E", "x" } });
  c[2].AddComment("# about C");
  c.AddKeyword(PvlKeyword("Empty"));
  PvlKeyword array("Array");
  for (int v = 0; v < 30; v++) array.AddValue("12345." + std::to_string(v), "km");
  c.AddKeyword(array);
  c.SetIndent(2);

  PvlFormat base;
  SameStyleFormat same;
  for (int width : { 0, 12 }) {
    bool baseThrew = false, sameThrew = false;
    const std::string expected = writtenWith(c, same, width, sameThrew);
    EXPECT_EQ(writtenWith(c, base, width, baseThrew), expected) << "width " << width;
    EXPECT_FALSE(baseThrew);
    EXPECT_FALSE(sameThrew);
  }
  bool threw = false;
  // The first 27 characters are 12 for the line of A with its line end and 15 for the start of
  // Bee; names are padded to five, the length of Empty and Array.
  EXPECT_EQ(writtenWith(c, base, 0, threw).substr(0, 27), "  A     = 1\n  Bee   = \"two ");

  // A keyword that cannot be written stops the writing after what came before it.
  c.AddKeyword(PvlKeyword("Both", "it's \"quoted\""), c.Begin() + 1);
  // The value holds both kinds of quote marks and cannot be written. The line of A is already out,
  // including its line end, and nothing after it follows.
  EXPECT_EQ(writtenWith(c, base, 0, threw), "  A     = 1\n");
  EXPECT_TRUE(threw);
}
