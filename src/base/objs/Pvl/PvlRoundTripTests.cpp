// What the PVL writers produce reads back to the same statements: documents from
// a seeded generator, the cube label writer, and a table of the texts that once
// failed to read back.

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Cube.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "RandomText.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "PvlRoundTrip.h"

using namespace Orva;
using OrvaTest::pvlStatements;

namespace {

  //! Random documents with every kind of statement the writers must keep.
  class PvlGenerator : private OrvaTest::RandomText {
    public:
      // The seed alone decides the sequence of draws, so a failing document number can be reached
      // again by running the same test. An added or removed draw anywhere in the class shifts
      // every later document of that run.
      explicit PvlGenerator(unsigned seed) : RandomText(seed) {}

      // The root has no name or comment of its own here, so filling starts with its statements at
      // depth 0.
      Pvl document() {
        Pvl pvl;
        fill(pvl, 0);
        return pvl;
      }

      // Gives the group zero to five keywords, so empty groups occur too. It is public because the
      // cube label test needs a lone group under a name it knows. Comments on the group itself are
      // left to fill().
      PvlGroup group(std::string const &name) {
        PvlGroup group(name);
        int count = pick(6);
        for (int i = 0; i < count; i++) group.AddKeyword(keyword());
        return group;
      }

    private:
      // Draws from 0 to 99, so 0 would never hold and 100 always would; chance(15) holds for the
      // draws 0 to 14.
      bool chance(int percent) { return pick(100) < percent; }

      // Builds a name of 1 to 15 characters: a letter, then up to 14 lower-case letters, digits or
      // "_^:". Names that StringEqual matches to a block word or "End" are drawn again, because
      // the writer refuses a keyword called that. The result also serves as value text and block
      // name, where the limit does no harm.
      std::string identifier() {
        while (true) {
          std::string name = from("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 1, 1) +
                             from("abcdefghijklmnopqrstuvwxyz0123456789_^:", 0, 14);
          bool reserved = false;
          for (char const *word : {"End", "Group", "Object", "EndGroup", "EndObject"}) {
            reserved = reserved || PvlKeyword::StringEqual(name, word);
          }
          if (!reserved) return name;
        }
      }

      //! Names the reader takes only in quotes, or that begin with a comment marker.
      std::string name() {
        if (!chance(15)) return identifier();
        // None of these holds both kinds of quote, since text with both has no PVL form that reads
        // back. The control byte's literal is split in two because the "c" of "ctl" is a hex digit
        // and would otherwise become part of the escape.
        static const std::vector<std::string> odd = {
          "#hash", "//slashes", "/*open", "a=b", "x,y", "p(q)", "s}t", "<unit>", "'quote",
          "dq\"x", "\x01" "ctl", "tab-\x7f", "-dash-", "semi;colon"};
        return odd[pick(static_cast<int>(odd.size()))] + from("abc", 0, 3);
      }

      // The tenth kind, a pair of digits in parentheses, is drawn only for elements of an array; a
      // single value draws 0 to 8 and so does not reach the default. Case 8 still gives single
      // values that look like an array, which the writer must keep apart from a real one.
      std::string value(bool inArray) {
        switch (pick(inArray ? 10 : 9)) {
          case 0: return std::to_string(pick(100000) - 50000);
          case 1: return std::to_string(pick(1000)) + "." + std::to_string(pick(1000)) + "e" +
                         std::to_string(pick(20) - 10);
          case 2: return identifier();
          // Both parts can hold runs of blanks or consist of blanks alone, and the whole can reach
          // 97 characters, so quoted text also has to survive wrapping without losing or gaining a
          // blank.
          case 3: return from("abcdef ", 1, 6) + " " + from("abcdefgh ", 1, 90);  // blanks: quoted
          // With "#", "/" and "-" in the alphabet, a cut can fall beside a comment marker or a
          // real hyphen, which must stay distinct from the hyphen the wrap adds.
          case 4: return from("abcdefghij0123456789#/-_.:", 40, 220);          // long, no blanks
          case 5: return "#" + identifier();
          // Each text holds one kind of quote only, which leaves the other kind free to enclose
          // it.
          case 6: return chance(50) ? "it's" : "say \"" + identifier() + "\"";
          case 7: return chance(30) ? "" : "Null";
          case 8: return "(" + identifier() + ", " + identifier() + ")";
          default: return "(" + std::to_string(pick(9)) + ", " + std::to_string(pick(9)) + ")";
        }
      }

      std::string unit() {
        // "km" and "KM" differ only in case, and "counts per second" contains blanks, so both the
        // case and the blanks of a unit are put to the test.
        static const std::vector<std::string> units = {"m", "km", "deg", "m/s", "pixels/degree",
                                                       "KM", "counts per second"};
        return units[pick(static_cast<int>(units.size()))];
      }

      // The alphabets have no "*" and no line end, so a comment cannot open or close a block
      // midway or run on to a second line. The writer refuses such comments, and one of them would
      // end a generated run with an error instead of a comparison.
      std::string comment() {
        std::string text = from("abcdefghijklmnopqrstuvwxyz #/=-", 0, 60);
        switch (pick(3)) {
          case 0: return "#" + text;
          case 1: return "//" + text;
          default: {
            std::string inner = from("abcdefghijklmnopqrstuvwxyz =-", 1, 50);
            return "/* " + inner + " */";
          }
        }
      }

      PvlKeyword keyword() {
        PvlKeyword keyword(name());
        // About 5% of the keywords have no value, 57% have one and 38% are arrays of 2 to 13
        // values, because the second draw splits only the remaining 95%.
        int count = chance(5) ? 0 : (chance(60) ? 1 : 2 + pick(12));
        std::string shared = chance(20) ? unit() : "";
        for (int i = 0; i < count; i++) {
          // A value takes its own unit in 15% of cases and the shared one otherwise. The shared
          // unit is mostly empty, so one array may mix units, such as m, m, km, or have a unit on
          // some elements only.
          std::string own = chance(15) ? unit() : shared;
          keyword.AddValue(value(count > 1), own);
        }
        int comments = chance(25) ? 1 + pick(3) : 0;
        for (int i = 0; i < comments; i++) keyword.AddComment(comment());
        return keyword;
      }

      // Adds up to six keywords, then up to two objects, then up to two groups, and calls itself
      // for each object. Each nested object is filled completely before it is added to its parent.
      void fill(PvlObject &object, int depth) {
        int keywords = pick(7);
        for (int i = 0; i < keywords; i++) object.AddKeyword(keyword());
        // Ends the recursion: objects at depth 3 hold keywords only, neither objects nor groups.
        // With at most two objects in each parent, a document has no more than 2 + 4 + 8 = 14 of
        // them.
        if (depth >= 3) return;
        int objects = pick(3);
        for (int i = 0; i < objects; i++) {
          PvlObject nested(blockName());
          if (chance(20)) nested.AddComment(comment());
          fill(nested, depth + 1);
          object.AddObject(nested);
        }
        int groups = pick(3);
        for (int i = 0; i < groups; i++) {
          PvlGroup nested = group(blockName());
          if (chance(20)) nested.AddComment(comment());
          object.AddGroup(nested);
        }
      }

      // One name in five is two words with a blank between them, so the name has to be quoted in
      // the block's opening statement. The odd names from name() are not used for blocks.
      std::string blockName() {
        return chance(20) ? identifier() + " " + identifier() : identifier();
      }

  };

  // Takes a non-const reference because the stream operator of Pvl does. An error raised by the
  // writer passes through to the caller, which the tests of refused documents rely on.
  std::string written(Pvl &pvl) {
    std::ostringstream out;
    out << pvl;
    return out.str();
  }

  // If reading raises an error, nothing is returned, so in "back = readText(text)" the target
  // keeps what it held before.
  Pvl readText(std::string const &text) {
    Pvl pvl;
    std::istringstream in(text);
    in >> pvl;
    return pvl;
  }

  //! The group as a cube's label gives it back: put into a new cube, closed and opened again.
  PvlGroup throughACubeLabel(PvlGroup const &group, OrvaTest::TempDir const &dir) {
    {
      // The inner block ends this cube's life before the second one opens the same file, so the
      // group comes from the label on disk and not from memory. The file name is fixed, so
      // repeated calls with one directory create it anew each time.
      Cube cube;
      cube.setDimensions(2, 2, 1);
      cube.create(dir.file("label.cub"));
      cube.putGroup(group);
      cube.close();
    }
    Cube cube;
    cube.open(dir.file("label.cub"));
    return cube.getGroup(group.Name());
  }
}


TEST(PvlRoundTrip, GeneratedDocumentsReadBackAsWritten) {
  PvlGenerator generator(20261227);
  for (int i = 0; i < 3000; i++) {
    Pvl pvl = generator.document();
    std::string text = written(pvl);
    Pvl back;
    // Collecting the errors as text lets a failed read be reported with the document's number and
    // its full text. The assertions stop at the first bad document.
    std::string errors = OrvaTest::errorsOf([&]() { back = readText(text); });
    ASSERT_EQ(errors, "") << "document " << i << ":\n" << text;
    ASSERT_EQ(pvlStatements(back), pvlStatements(pvl)) << "document " << i << ":\n" << text;
    // Once read, a document writes the same text again (reading aligns comments).
    std::string again = written(back);
    Pvl backAgain = readText(again);
    // The second text is compared with the third, not with the first, because the first reading
    // may change how comments are aligned. From then on the text must no longer change.
    ASSERT_EQ(written(backAgain), again) << "document " << i;
  }
}


TEST(PvlRoundTrip, FilesWrittenReadBack) {
  PvlGenerator generator(7);
  OrvaTest::TempDir dir;
  for (int i = 0; i < 50; i++) {
    Pvl pvl = generator.document();
    pvl.Write(dir.file("doc.pvl"));
    // Every round writes to the same file, so statements left over from the document before would
    // show up as a difference here.
    Pvl back(dir.file("doc.pvl"));
    ASSERT_EQ(pvlStatements(back), pvlStatements(pvl)) << "document " << i;
  }
}


TEST(PvlRoundTrip, CubeLabelsWrittenOnCloseReadBack) {
  PvlGenerator generator(11);
  OrvaTest::TempDir dir;
  for (int i = 0; i < 10; i++) {
    PvlGroup group = generator.group("Generated");
    // pvlStatements is given whole documents, so the original group and the one from the label are
    // each put into an empty one before they are compared.
    Pvl expected, got;
    expected.AddGroup(group);
    got.AddGroup(throughACubeLabel(group, dir));
    ASSERT_EQ(pvlStatements(got), pvlStatements(expected)) << "group " << i;
  }
}


TEST(PvlRoundTrip, TextsThatOnceFailedToReadBack) {
  // A value without blanks cut by the wrap so that a comment marker began
  // the next line; names the reader takes in quotes written bare; values
  // that need quotes the format does not give them.
  struct Case {
    std::string what;
    std::string name;
    std::vector<std::string> values;
  };
  std::string run(73, 'a');
  // Rows named "K" try out values; the other rows try out names with the plain value 1. Several
  // strings in the last field make an array, a single one makes a plain value.
  std::vector<Case> cases = {
    {"wrap before #", "K", {run + "#" + std::string(40, 'b')}},
    {"wrap before //", "K", {run + "//" + std::string(40, 'b')}},
    {"wrap before /*", "K", {run + "/*" + std::string(40, 'b')}},
    {"wrap before a blank", "K", {"\"" + std::string(72, 'a') + "  b" + std::string(30, 'c') + "\""}},
    {"breaks before # elements", "K", std::vector<std::string>(30, "#tag")},
    {"quoted element runs", "K", {"x", "a  b" + std::string(80, 'c'), "y"}},
    {"name with a hash", "#x", {"1"}},
    {"name with slashes", "//x", {"1"}},
    {"name with a block opening", "/*x", {"1"}},
    {"name with an equals sign", "a=b", {"1"}},
    {"name with a comma", "a,b", {"1"}},
    {"name with a unit", "<u>", {"1"}},
    {"name with a quote", "'q", {"1"}},
    {"name with a control byte", "\x01" "c", {"1"}},
    {"single value like an array", "K", {"(a, b)"}},
    {"array element with parentheses", "K", {"(a, (b))", "c"}},
    {"value with a tab", "K", {"a\tb"}},
    {"value with a blank run and parentheses", "K", {"(a,  b)"}},
    {"value holding a block comment", "K", {"a/*b*/c"}},
    {"values holding comment marks", "K", {"/* note */", "/*not*/x", "*/", "// x", "# y"}},
    {"long value holding block comments", "K",
     {std::string(50, 'a') + " /* b */ " + std::string(50, 'c') + " /*d*/"}},
  };
  for (Case const &c : cases) {
    Pvl pvl;
    PvlKeyword keyword(c.name);
    for (std::string const &v : c.values) keyword.AddValue(v);
    pvl.AddKeyword(keyword);
    // A statement after the tested one shows whether the reader stopped at the right place: an
    // unclosed quote or a stray comment marker would swallow it or change it.
    pvl.AddKeyword(PvlKeyword("After", "1"));
    // In the rows about names the group gets the odd name too, so it is tested both left of the
    // equals sign and as the value of the Group statement. The same keyword inside the group is
    // indented, which moves the point where it wraps.
    PvlGroup group(c.name == "K" ? "G" : c.name);
    group.AddKeyword(keyword);
    pvl.AddGroup(group);

    std::string text = written(pvl);
    Pvl back;
    ASSERT_EQ(OrvaTest::errorsOf([&]() { back = readText(text); }), "") << c.what << ":\n" << text;
    EXPECT_EQ(pvlStatements(back), pvlStatements(pvl)) << c.what << ":\n" << text;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      // getline drops the line end, so the limit is 80 visible characters. It holds for names and
      // quoted text as well as for wrapped values.
      EXPECT_LE(line.size(), 80u) << c.what << ": " << line;
    }
  }
}


TEST(PvlRoundTrip, WrapKeepsItsLayoutWhereItReadsBack) {
  // 100 letters from column 10: 67 letters and a hyphen, then the rest.
  PvlKeyword keyword("Keyword", std::string(100, 'x'));
  // "Keyword = " takes 10 columns, and 67 letters and the hyphen bring the line to 78. The
  // remaining 33 letters start under the first one.
  std::ostringstream out;
  out << keyword;
  EXPECT_EQ(out.str(), "Keyword = " + std::string(67, 'x') + "-\n" + std::string(10, ' ') +
                       std::string(33, 'x'));
  // A hash where the cut would fall moves the cut one character left.
  PvlKeyword hash("Keyword", std::string(67, 'x') + "#" + std::string(32, 'y'));
  // Cutting after 67 letters would put "#" first on the next line, where it reads as a comment.
  // The cut therefore falls after 66, and the next line holds the last x, the hash and 32 y, again
  // 100 characters in all.
  std::ostringstream out2;
  out2 << hash;
  EXPECT_EQ(out2.str(), "Keyword = " + std::string(66, 'x') + "-\n" + std::string(10, ' ') +
                        "x#" + std::string(32, 'y'));
  // A name that reads back bare stays bare; one that does not, or that holds
  // what begins a comment or a quoted text, is quoted.
  std::ostringstream out3;
  // A keyword written on its own ends without a line end, so the test adds them between the four.
  // The hyphen in "a-b" needs no quotes.
  out3 << PvlKeyword("#x", "1") << "\n" << PvlKeyword("a'b", "1") << "\n" << PvlKeyword("a=b", "1")
       << "\n" << PvlKeyword("a-b", "1");
  EXPECT_EQ(out3.str(), "\"#x\" = 1\n\"a'b\" = 1\n\"a=b\" = 1\na-b = 1");
}


TEST(PvlRoundTrip, WhatCannotBeWrittenIsAUserError) {
  struct Case {
    std::string what;
    // Gets the document by reference so that a row can either add to it or replace it as a whole,
    // as the last row does with text it has read.
    std::function<void(Pvl &)> build;
    std::string message;
  };
  // The block words are matched without regard to case or underscores, hence "_group" and
  // "o_B_j_E_c_T". A bad block name is reported as keyword [Group] or [Object], because it is
  // written as the value of that statement. The NUL row passes the length 3, since a plain literal
  // would end after "a".
  std::vector<Case> cases = {
    {"End at the top", [](Pvl &p) { p.AddKeyword(PvlKeyword("end", "1")); },
     "Unable to write keyword [end]: a keyword of that name at the top of a document reads back "
     "as its end"},
    {"Group keyword", [](Pvl &p) { p.AddKeyword(PvlKeyword("Group", "A")); },
     "Unable to write keyword [Group]: a keyword of that name reads back as a block statement"},
    {"Group after an underscore", [](Pvl &p) { p.AddKeyword(PvlKeyword("_group", "A")); },
     "Unable to write keyword [_group]: a keyword of that name reads back as a block statement"},
    {"Object in a group, spelt apart", [](Pvl &p) {
       PvlGroup g("G");
       g.AddKeyword(PvlKeyword("Zero", "0"));
       g.AddKeyword(PvlKeyword("o_B_j_E_c_T", "A"));
       p.AddGroup(g);
     }, "Unable to write keyword [o_B_j_E_c_T]: a keyword of that name reads back as a block "
        "statement"},
    {"End_Object in a group", [](Pvl &p) {
       PvlGroup g("G");
       g.AddKeyword(PvlKeyword("End_Object"));
       p.AddGroup(g);
     }, "Unable to write keyword [End_Object]: a keyword of that name reads back as a block "
        "statement"},
    {"both quotes", [](Pvl &p) { p.AddKeyword(PvlKeyword("K", "it's \"x\"")); },
     "Unable to write keyword [K]: no PVL text of it reads back as the same name and values"},
    {"a group name with a line end", [](Pvl &p) { p.AddGroup(PvlGroup("two\nlines")); },
     "Unable to write keyword [Group]: no PVL text of it reads back as the same name and values"},
    {"an object name with a carriage return", [](Pvl &p) {
       PvlObject o("two\rlines");
       o.AddKeyword(PvlKeyword("K", "1"));
       p.AddObject(o);
     }, "Unable to write keyword [Object]: no PVL text of it reads back as the same name and "
        "values"},
    {"a NUL byte", [](Pvl &p) { p.AddKeyword(PvlKeyword("K", std::string("a\0b", 3))); },
     "Unable to write keyword [K]: no PVL text of it reads back as the same name and values"},
    {"an open block comment", [](Pvl &p) {
       PvlKeyword k("K", "1");
       k.AddComment("/* open");
       p.AddKeyword(k);
     }, "Unable to write keyword [K]: its comment [/* open] would not read back as a comment"},
    {"a comment of two lines", [](Pvl &p) {
       PvlKeyword k("K", "1");
       // Written as it stands, the second line of this comment would read back as a statement B =
       // 2.
       k.AddComment("# one\nB = 2");
       p.AddKeyword(k);
     }, "Unable to write keyword [K]: its comment [# one\nB = 2] would not read back as a comment"},
    {"a trailing comment holding a block opening", [](Pvl &p) {
       // The reader accepts this comment, yet the writer refuses it, so a document that was read
       // without error is not certain to be writable.
       p = readText("A = 1 /* a /* b */\n");
     }, "Unable to write keyword [A]: its comment [/* a /* b */] would not read back as a comment"},
  };
  for (Case const &c : cases) {
    Pvl pvl;
    c.build(pvl);
    std::string refused = OrvaTest::errorsOf([&]() { written(pvl); });
    // rfind with position 0 tests whether the text begins with the message; whatever follows it is
    // not compared.
    EXPECT_EQ(refused.rfind("**USER ERROR** " + c.message, 0), 0u) << c.what << ": " << refused;
    // The file writer raises it beneath its own error and leaves the old file.
    OrvaTest::TempDir dir;
    OrvaTest::writeFile(dir.file("old.pvl"), "Old = 1\nEnd\n");
    std::string errors = OrvaTest::errorsOf([&]() { pvl.Write(dir.file("old.pvl")); });
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.what << ": " << errors;
    EXPECT_EQ(OrvaTest::readFile(dir.file("old.pvl")), "Old = 1\nEnd\n") << c.what;
  }
}


TEST(PvlRoundTrip, NamesThatCouldBeginACommentOrAQuoteAreWrittenInQuotes) {
  // A reader of the language takes "#", "//" and "/*" in a bare name for the
  // start of a comment, and "'" for the start of a quoted text.
  for (std::string const name : {"a#b", "x#", "it's", "a/*b", "a//b", "http://x", "q'"}) {
    SCOPED_TRACE(name);
    Pvl pvl;
    pvl.AddKeyword(PvlKeyword(name, "1"));
    PvlGroup group(name);
    group.AddKeyword(PvlKeyword(name, "2"));
    pvl.AddGroup(group);
    PvlObject object(name);
    object.AddKeyword(PvlKeyword("K", "3"));
    pvl.AddObject(object);

    std::string const text = written(pvl);
    std::string const quoted = "\"" + name + "\"";
    // Covers the four places where the name is written: as a keyword at the top, as the name of an
    // object and of a group, and as an indented keyword within the group. The line end in each
    // text shows that nothing follows the value.
    for (std::string const &line : {quoted + " = 1\n", "Object = " + quoted + "\n",
                                   "Group = " + quoted + "\n", "  " + quoted + " = 2\n"}) {
      EXPECT_NE(text.find(line), std::string::npos) << line << "in:\n" << text;
    }
    Pvl back;
    ASSERT_EQ(OrvaTest::errorsOf([&]() { back = readText(text); }), "") << text;
    EXPECT_EQ(pvlStatements(back), pvlStatements(pvl)) << text;
    // The file writer writes the same text.
    OrvaTest::TempDir dir;
    pvl.Write(dir.file("names.pvl"));
    // The file writer ends the text with a line end and the stream writer does not; that is the
    // only difference allowed.
    EXPECT_EQ(OrvaTest::readFile(dir.file("names.pvl")), text + "\n");
  }
}


TEST(PvlRoundTrip, BytesAboveAsciiStandInQuotesAndComments) {
  // Every byte from 0x80 to 0xFF in values (which are then written in
  // quotes), in names, and in comments, through the stream, file and cube
  // label writers.
  OrvaTest::TempDir dir;
  // The counter is an int because a char could not pass 0xFF to end the loop. It covers 128 bytes,
  // each converted to a char only when the string is built.
  for (int byte = 0x80; byte <= 0xFF; byte++) {
    SCOPED_TRACE(byte);
    std::string const b(1, static_cast<char>(byte));
    Pvl pvl;
    PvlKeyword plain("Word", "caf" + b);
    plain.AddComment("# comment " + b);
    pvl.AddKeyword(plain);
    PvlKeyword blanks("Words", "two " + b + "words");
    blanks.AddValue(b);
    blanks.AddComment("/* block " + b + " */");
    pvl.AddKeyword(blanks);
    pvl.AddKeyword(PvlKeyword("Name" + b, "1"));
    PvlGroup group("Group" + b);
    group.AddKeyword(PvlKeyword("From", "/data/" + b + ".cub"));
    pvl.AddGroup(group);

    std::string const text = written(pvl);
    // "Word" is padded to the width of "Words", which accounts for the two blanks before the
    // equals sign.
    EXPECT_NE(text.find("Word  = \"caf" + b + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Group = \"Group" + b + "\"\n"), std::string::npos) << text;
    Pvl back;
    ASSERT_EQ(OrvaTest::errorsOf([&]() { back = readText(text); }), "") << text;
    EXPECT_EQ(pvlStatements(back), pvlStatements(pvl)) << text;

    pvl.Write(dir.file("high.pvl"));
    EXPECT_EQ(pvlStatements(Pvl(dir.file("high.pvl"))), pvlStatements(pvl));

    // Creating a cube for each byte is left out: only 0x80, 0x90 and so on up to 0xF0, and then
    // 0xFF, take this path, nine in all. The group's name holds the byte as well, so it must also
    // be found again by that name.
    if (byte % 16 == 0 || byte == 0xFF) {
      EXPECT_EQ(std::string(throughACubeLabel(group, dir)["From"][0]), "/data/" + b + ".cub");
    }
  }
}


TEST(PvlRoundTrip, BytesAboveAsciiOutsideQuotesAndCommentsAreAnError) {
  std::string const error = "**PVL ERROR** Unexpected byte [0xE9] in PVL text, which is 7-bit "
                            "ASCII outside quotes and comments";
  struct Case {
    std::string text;
    int line;  //!< the line the error names
  };
  std::vector<Case> const cases = {
    {"A = \"caf\xe9\"\nB = caf\xe9\n", 2},
    {"# caf\xe9\nA = (1, x\xe9)\n", 2},
    {"/* \xe9 */\nA = 1 <m\xe9>\n", 2},
    {"A\xe9 = 1\n", 1},
    {"Group = \"G\xe9\"\n  K\xe9 = 1\nEnd_Group\n", 2},
  };
  for (Case const &c : cases) {
    std::string const errors = OrvaTest::errorsOf([&]() { readText(c.text); });
    EXPECT_EQ(errors.rfind("**PVL ERROR** Error in pvl on line [" + std::to_string(c.line) +
                               "]\n", 0), 0u) << errors;
    // Takes the last line of the report, the innermost error, because further errors may stand
    // between it and the line number. Without a line end, rfind gives npos, and adding 1 makes it
    // 0, so the whole text is compared.
    EXPECT_EQ(errors.substr(errors.rfind('\n') + 1), error) << errors;
  }
}


TEST(PvlRoundTrip, ReaderStopsEarlyOnlyAtTheZeroFill) {
  struct Case {
    std::string text;
    std::string errors;  //!< empty: reads without error
    // Compared only when no error is expected; in the other rows the 0 has no meaning.
    int keywords;
  };
  // The first two rows give a length because a plain literal would end at its first zero byte.
  // What follows that byte is ignored, even 0x01 and 0xFF, which are errors in later rows, and "B
  // = 2" counts although no line end follows it. The last row matters because 0xFF held in a
  // signed char equals -1, the usual value of end of file.
  std::vector<Case> cases = {
    {std::string("A = 1\n\0\0\0garbage", 17), "", 1},
    {std::string("A = 1\nB = 2\0\x01\xff", 14), "", 2},
    {"A = 1\n\x01" "B = 2\nC = 3\n",
     "**PVL ERROR** Error in pvl on line [2]\n"
     "**PVL ERROR** Unexpected byte [0x01] where a statement should begin", 0},
    {"A = 1\n\x1b\n", "**PVL ERROR** Error in pvl on line [2]\n"
     "**PVL ERROR** Unexpected byte [0x1B] where a statement should begin", 0},
    {"A = 1\nB = caf\xe9\nC = 3\n", "**PVL ERROR** Error in pvl on line [2]\n"
     "**PVL ERROR** Unable to read keyword [B = caf\xe9]\n"
     "**PVL ERROR** Unexpected byte [0xE9] in PVL text, which is 7-bit ASCII outside quotes and "
     "comments", 0},
    {"A = 1\n\xff", "**PVL ERROR** Error in pvl on line [2]\n"
     "**PVL ERROR** Unexpected byte [0xFF] where a statement should begin", 0},
  };
  for (Case const &c : cases) {
    Pvl pvl;
    std::string errors = OrvaTest::errorsOf([&]() { pvl = readText(c.text); });
    EXPECT_EQ(errors, c.errors) << c.text;
    if (c.errors.empty()) {
      EXPECT_EQ(pvl.Keywords(), c.keywords) << c.text;
    }
  }
}


TEST(PvlRoundTrip, CheckingAStatementKeepsTheErrorsListedBefore) {
  // Error reports are written as PVL while their errors are listed.
  iException::Clear();
  // Puts one error in the list, which is shared by the whole process, so that the write below
  // starts with something it could lose.
  iException::Message(iException::UserError, "an earlier error", "Test", 1);
  std::ostringstream out;
  out << PvlKeyword("K", "(a,  b)");  // the usual layout does not read back
  EXPECT_EQ(out.str(), "K = \"(a,  b)\"");
  // A count of one means that the layout which failed its check left no error behind; the next
  // line makes sure that the one remaining is the earlier one.
  EXPECT_EQ(iException::Count(), 1);
  EXPECT_NE(iException::Errors().find("an earlier error"), std::string::npos);
  // Leaves the shared list empty for whichever test runs next.
  iException::Clear();
}
