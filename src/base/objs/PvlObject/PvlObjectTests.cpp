/*
 * Checks PvlObject, a named container of keywords, groups and nested objects, through the values,
 * error texts and written text its callers see. Small builders at the top make trees in which
 * blocks of the same name hold different values, so a search result tells which block was found.
 * errorsOf and readObject turn a thrown iException into a string and empty the static error list,
 * so that one check does not leak into the next. The tests go from access, searching, copying and
 * deleting to reading blocks from a stream and then writing them with templates and formats.
 * Messages and layouts are mostly compared in full, so a changed word or blank fails here.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "PvlFormat.h"
#include "PvlFormatPds.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {

  // Runs f and returns the error text its iException left behind. If f does not throw, the test is
  // marked as failed but goes on, and the empty result usually fails the caller's comparison as
  // well. Exceptions of other types pass through.
  template <typename F>
  std::string errorsOf(F f) {
    try {
      f();
    }
    catch (iException &) {
      // The text is copied before Clear empties the list. Without the Clear, these messages would
      // still be in the list when the next check reads it.
      std::string errors = iException::Errors();
      iException::Clear();
      return errors;
    }
    ADD_FAILURE() << "no exception was thrown";
    return "";
  }

  PvlGroup group(std::string const &name, std::string const &key, std::string const &value) {
    PvlGroup g(name);
    g.AddKeyword(PvlKeyword(key, value));
    return g;
  }

  /**
   * Outer holds group A (K = 1) and nested object B, which holds group A
   * (K = 2) and the keyword Deep.
   */
  PvlObject nestedGroups() {
    // Each block is filled before it is added, because the parent keeps its own copy: a keyword
    // added to b after AddObject would not appear in outer.
    PvlObject outer("Outer");
    outer.AddGroup(group("A", "K", "1"));
    PvlObject b("B");
    b.AddGroup(group("A", "K", "2"));
    b.AddKeyword(PvlKeyword("Deep", "yes"));
    outer.AddObject(b);
    return outer;
  }

  // The Tag value tells objects of the same name apart once a search has returned one of them.
  PvlObject withTag(std::string const &name, std::string const &tag) {
    PvlObject o(name);
    o.AddKeyword(PvlKeyword("Tag", tag));
    return o;
  }

  /**
   * Root holds X and W in that order; X holds V, which holds Z (tag "deep");
   * W holds Z (tag "shallow").
   */
  PvlObject levels() {
    // Built from the innermost object outwards, since adding copies. The deep Z lies at
    // Root/X/V/Z, three levels down, and the shallow one at Root/W/Z, two levels down. X stands
    // before W, so a depth-first search would meet the deep Z first, and the two search orders
    // give different answers.
    PvlObject v = withTag("V", "v");
    v.AddObject(withTag("Z", "deep"));
    PvlObject x = withTag("X", "x");
    x.AddObject(v);
    PvlObject w = withTag("W", "w");
    w.AddObject(withTag("Z", "shallow"));
    PvlObject root("Root");
    root.AddObject(x);
    root.AddObject(w);
    return root;
  }

  // Gives the outcome of a read as one string, "OK" or "ERROR " and the messages, so that good and
  // bad input can be checked with the same kind of comparison. The caller's object is the one read
  // into and can be inspected afterwards.
  std::string readObject(std::string const &text, PvlObject &object) {
    std::istringstream in(text);
    try {
      in >> object;
    }
    catch (iException &) {
      std::string errors = iException::Errors();
      iException::Clear();
      return "ERROR " + errors;
    }
    return "OK";
  }
}

TEST(PvlObject, Construction) {
  PvlObject unnamed;
  EXPECT_EQ(unnamed.Type(), "Object");
  // An object made without a name has no name value, so asking for it fails as an access to
  // element 0 instead of giving an empty string.
  EXPECT_EQ(errorsOf([&]() { unnamed.Name(); }),
            "**PROGRAMMER ERROR** Array subscript [0] is out of array bounds");

  PvlObject o("Cube");
  EXPECT_EQ(o.Name(), "Cube");
  EXPECT_EQ(o.Groups(), 0);
  EXPECT_EQ(o.Objects(), 0);
  // Two objects are compared here by name, ignoring case but over the whole length: "Cube" equals
  // "CUBE" and differs from "Cubes".
  EXPECT_TRUE(o == PvlObject("CUBE"));
  EXPECT_FALSE(o == PvlObject("Cubes"));
}

TEST(PvlObject, IndexedAccess) {
  PvlObject o = nestedGroups();
  // The const reference selects the const overloads, which have to give the same results and the
  // same messages as the non-const ones.
  PvlObject const &co = o;
  EXPECT_EQ(o.Group(0).Name(), "A");
  EXPECT_EQ(co.Object(0).Name(), "B");
  std::string subscript = "**PROGRAMMER ERROR** Array subscript [5] is out of array bounds";
  EXPECT_EQ(errorsOf([&]() { o.Group(5); }), subscript);
  EXPECT_EQ(errorsOf([&]() { co.Group(5); }), subscript);
  EXPECT_EQ(errorsOf([&]() { o.Object(5); }), subscript);
  EXPECT_EQ(errorsOf([&]() { co.Object(5); }), subscript);
  // The lower end of the range is checked too: -1 is reported as it was given, not turned into a
  // huge unsigned index.
  EXPECT_EQ(errorsOf([&]() { o.Object(-1); }),
            "**PROGRAMMER ERROR** Array subscript [-1] is out of array bounds");
}

TEST(PvlObject, TraversingSearchesPreferTheShallowerMatch) {
  PvlObject o = nestedGroups();
  // Both groups are named A. The one directly in Outer (K = 1) wins over the one inside B (K = 2),
  // and the search for the keyword K alone follows the same rule.
  EXPECT_EQ(o.FindGroup("A", PvlObject::Traverse).FindKeyword("K")[0], "1");
  EXPECT_EQ(o.FindKeyword("K", PvlObject::Traverse)[0], "1");
  EXPECT_EQ(o.FindKeyword("Deep", PvlObject::Traverse)[0], "yes");
  // Deep exists only inside B, so it is found when traversing and not otherwise. Leaving out the
  // option acts like None, and the case of the name does not matter.
  EXPECT_TRUE(o.HasKeyword("deep", PvlObject::Traverse));
  EXPECT_FALSE(o.HasKeyword("deep", PvlObject::None));
  EXPECT_FALSE(o.HasKeyword("Deep"));
  EXPECT_FALSE(o.HasKeyword("Missing", PvlObject::Traverse));

  // A search limited to the object names that object in its message, while a failed traversal
  // names only the keyword, as no single container was searched.
  EXPECT_EQ(errorsOf([&]() { o.FindKeyword("K", PvlObject::None); }),
            "**PVL ERROR** Keyword [K] does not exist in [Object = Outer]");
  EXPECT_EQ(errorsOf([&]() { o.FindKeyword("K"); }),
            "**PVL ERROR** Keyword [K] does not exist in [Object = Outer]");
  EXPECT_EQ(errorsOf([&]() { o.FindKeyword("Missing", PvlObject::Traverse); }),
            "**PVL ERROR** Unable to find keyword [Missing]");
  EXPECT_EQ(errorsOf([&]() { o.FindKeyword("Two Words", PvlObject::Traverse); }),
            "**USER ERROR** [Two Words] is invalid. Keyword name cannot contain whitespace.");
  // A name with whitespace is an error in the request itself, so even HasKeyword throws here
  // instead of answering false.
  EXPECT_EQ(errorsOf([&]() { o.HasKeyword("Two Words", PvlObject::Traverse); }),
            "**USER ERROR** [Two Words] is invalid. Keyword name cannot contain whitespace.");
}

TEST(PvlObject, TraversalIsBreadthFirst) {
  PvlObject root = levels();
  PvlObject const &croot = root;
  // All objects of one level are looked at before the next level: W's child Z is found before the
  // Z below X and V. The const overload must search in the same order.
  EXPECT_EQ(root.FindObject("Z", PvlObject::Traverse).FindKeyword("Tag")[0], "shallow");
  EXPECT_EQ(croot.FindObject("Z", PvlObject::Traverse).FindKeyword("Tag")[0], "shallow");
  // Root has no Tag of its own, so the first object on the next level, X, supplies the value.
  EXPECT_EQ(root.FindKeyword("Tag", PvlObject::Traverse)[0], "x");

  // Without the option only direct children are searched, and Root's are just X and W.
  EXPECT_EQ(errorsOf([&]() { root.FindObject("Z"); }),
            "**PVL ERROR** Unable to find object [Z]");
  EXPECT_EQ(errorsOf([&]() { croot.FindObject("Q", PvlObject::Traverse); }),
            "**PVL ERROR** Unable to find object [Q]");

  // The new Z is the last child of Root but lies one level down, so depth counts before position
  // and it hides both older ones.
  root.AddObject(withTag("Z", "top"));
  EXPECT_EQ(root.FindObject("Z", PvlObject::Traverse).FindKeyword("Tag")[0], "top");
}

TEST(PvlObject, FindObjectNeverReturnsItself) {
  PvlObject self("Self");
  // The search starts with the children of the object it is called on, so its own name is no
  // match. Once a child of that name is added, the child is found.
  EXPECT_EQ(errorsOf([&]() { self.FindObject("Self", PvlObject::Traverse); }),
            "**PVL ERROR** Unable to find object [Self]");
  self.AddObject(withTag("Self", "inner"));
  EXPECT_EQ(self.FindObject("Self").FindKeyword("Tag")[0], "inner");
}

TEST(PvlObject, FindGroupAndHasWithoutTraversal) {
  PvlObject o = nestedGroups();
  PvlObject const &co = o;
  // Names of groups and objects are matched without regard to case.
  EXPECT_TRUE(o.HasGroup("a"));
  EXPECT_TRUE(o.HasObject("b"));
  EXPECT_FALSE(o.HasObject("Outer"));
  // Object(0) refers to the nested object in the tree, not to a copy, so the group lands in B. It
  // stays out of reach of a search in Outer until the search traverses.
  o.Object(0).AddGroup(group("OnlyInB", "K", "3"));
  EXPECT_FALSE(o.HasGroup("OnlyInB"));
  EXPECT_EQ(errorsOf([&]() { co.FindGroup("OnlyInB"); }),
            "**PVL ERROR** Unable to find group [OnlyInB]");
  EXPECT_EQ(co.FindGroup("OnlyInB", PvlObject::Traverse).FindKeyword("K")[0], "3");

  // Group names may hold blanks.
  o.AddGroup(group("Two Words", "K", "4"));
  // Blanks and underscores do not count in a comparison of names: "Two Words", "TWO_WORDS" and
  // "twowords" all mean the same group.
  EXPECT_TRUE(o.HasGroup("TWO_WORDS"));
  EXPECT_EQ(o.FindGroup("twowords").FindKeyword("K")[0], "4");
}

TEST(PvlObject, FoundReferencesChangeTheTree) {
  PvlObject o = nestedGroups();
  // The non-const searches return references into the tree. Both groups named A are changed here
  // by different routes, and the index access below confirms that each change reached its own
  // group.
  o.FindGroup("A", PvlObject::Traverse).FindKeyword("K").SetValue("changed");
  o.FindObject("B").FindGroup("A").FindKeyword("K").SetValue("inner");
  o.FindKeyword("Deep", PvlObject::Traverse).SetValue("no");
  EXPECT_EQ(o.Group(0).FindKeyword("K")[0], "changed");
  EXPECT_EQ(o.Object(0).Group(0).FindKeyword("K")[0], "inner");
  EXPECT_EQ(o.Object(0).FindKeyword("Deep")[0], "no");
}

TEST(PvlObject, CopiesAreIndependent) {
  PvlObject original = nestedGroups();
  PvlObject copy(original);
  // The changes are made inside B, so a copy that duplicated the top level but shared the nested
  // objects would fail here.
  copy.FindObject("B").FindGroup("A").FindKeyword("K").SetValue("copy");
  copy.Object(0).AddObject(PvlObject("New"));
  EXPECT_EQ(original.Object(0).Group(0).FindKeyword("K")[0], "2");
  EXPECT_EQ(original.Object(0).Objects(), 0);

  PvlObject assigned("X");
  // Assignment replaces everything including the name, so "X" becomes "Outer".
  assigned = original;
  assigned.Group(0).FindKeyword("K").SetValue("assigned");
  EXPECT_EQ(original.Group(0).FindKeyword("K")[0], "1");
  EXPECT_EQ(assigned.Name(), "Outer");

  // An object nested in the one assigned to is copied whole before it goes.
  PvlObject outer = nestedGroups();
  outer.Object(0).AddObject(PvlObject("Deeper"));
  outer = outer.Object(0);
  EXPECT_EQ(outer.Name(), "B");
  EXPECT_EQ(outer.FindKeyword("Deep")[0], "yes");
  // ASSERT ends the test on a wrong count, since the index access that follows would throw on an
  // empty list.
  ASSERT_EQ(outer.Groups(), 1);
  EXPECT_EQ(outer.Group(0).FindKeyword("K")[0], "2");
  ASSERT_EQ(outer.Objects(), 1);
  EXPECT_EQ(outer.Object(0).Name(), "Deeper");
}

TEST(PvlObject, ReferencesFoundBeforeACopyStayWithTheOriginal) {
  PvlObject original = nestedGroups();
  // These references are taken before any copy exists. If copies shared storage and separated it
  // only at the next non-const access, the writes below would bypass that step and show up in the
  // copies too.
  PvlKeyword &outerKey = original.Group(0).FindKeyword("K");
  PvlKeyword &innerKey = original.FindObject("B").FindGroup("A").FindKeyword("K");
  PvlGroup &group = original.Group(0);

  PvlObject copy(original);
  PvlObject assigned("X");
  assigned = original;
  outerKey.SetValue("changed");
  innerKey.SetValue("changed");
  // Adding a keyword changes the group's list and not just a value, so the list must not be shared
  // either.
  group.AddKeyword(PvlKeyword("Extra", "1"));

  EXPECT_EQ("changed", original.Group(0).FindKeyword("K")[0]);
  // Copy construction and assignment are checked alike, through const pointers so that reading
  // uses the const overloads.
  for (PvlObject const *other : {&copy, &assigned}) {
    EXPECT_EQ("1", other->Group(0).FindKeyword("K")[0]);
    EXPECT_EQ("2", other->Object(0).Group(0).FindKeyword("K")[0]);
    EXPECT_FALSE(other->Group(0).HasKeyword("Extra"));
  }
}

TEST(PvlObject, DeleteMessagesNameTheObjectAndFile) {
  PvlObject o = nestedGroups();
  o.AddGroup(group("Second", "K", "9"));
  // The delete calls name the object they were made on, unlike the find calls further down, whose
  // messages give only the missing name and the file.
  EXPECT_EQ(errorsOf([&]() { o.DeleteGroup("Missing"); }),
            "**PVL ERROR** Unable to find group [Missing] in Object [Outer]");
  EXPECT_EQ(errorsOf([&]() { o.DeleteObject("Missing"); }),
            "**PVL ERROR** Unable to find object [Missing] in Object [Outer]");

  // Once a file name is set, the PVL messages end with it. The plain subscript error of Group(5)
  // stays without it.
  o.SetFileName("/labels/x.lbl");
  std::string file = " in file [/labels/x.lbl]";
  EXPECT_EQ(errorsOf([&]() { o.DeleteGroup(5); }),
            "**PVL ERROR** The specified index is out of bounds in Object [Outer]" + file);
  // B is the only nested object, so 1 is the first index past the end.
  EXPECT_EQ(errorsOf([&]() { o.DeleteObject(1); }),
            "**PVL ERROR** The specified index is out of bounds in Object [Outer]" + file);
  EXPECT_EQ(errorsOf([&]() { o.Group(5); }),
            "**PROGRAMMER ERROR** Array subscript [5] is out of array bounds");
  EXPECT_EQ(errorsOf([&]() { o.FindGroup("Missing"); }),
            "**PVL ERROR** Unable to find group [Missing]" + file);
  EXPECT_EQ(errorsOf([&]() { o.FindObject("Missing", PvlObject::Traverse); }),
            "**PVL ERROR** Unable to find object [Missing]" + file);
  EXPECT_EQ(errorsOf([&]() { o.FindKeyword("Missing", PvlObject::Traverse); }),
            "**PVL ERROR** Unable to find keyword [Missing]" + file);
  // None of the failed deletes above may have removed anything.
  EXPECT_EQ(o.Groups(), 2);
  EXPECT_EQ(o.Objects(), 1);

  // The groups are now A, Second and a, in that order. Deleting "A" matches the first and the
  // last, as case is ignored, but removes just the first, which leaves Second at 0 and a at 1.
  o.AddGroup(group("a", "K", "second A"));
  o.DeleteGroup("A");
  EXPECT_EQ(o.Groups(), 2);
  EXPECT_EQ(o.Group(0).Name(), "Second");
  EXPECT_EQ(o.Group(1).Name(), "a");
  // Later groups move up after a delete, so index 0 now means Second and, after this call, a.
  o.DeleteGroup(0);
  EXPECT_EQ(o.Group(0).Name(), "a");
  o.DeleteObject("B");
  EXPECT_EQ(o.Objects(), 0);
}

TEST(PvlObject, AddObjectPassesTheFileNameOn) {
  PvlObject parent("Parent");
  parent.SetFileName("/f.lbl");
  PvlObject child("Child");
  child.SetFileName("/other.lbl");
  // The parent's file name replaces the one in the stored copy, while the caller's child keeps its
  // own. A group gets no file name when it is added.
  parent.AddObject(child);
  EXPECT_EQ(parent.Object(0).FileName(), "/f.lbl");
  EXPECT_EQ(child.FileName(), "/other.lbl");
  PvlGroup g("G");
  parent.AddGroup(g);
  EXPECT_EQ(parent.Group(0).FileName(), "");
}

TEST(PvlObject, ClearKeepsNameAndComments) {
  PvlObject o = nestedGroups();
  // With this keyword the object holds all three kinds of content, so each count below has really
  // been brought to zero.
  o.AddKeyword(PvlKeyword("K", "1"));
  o.AddComment("about");
  o.SetFileName("/f.lbl");
  o.Clear();
  EXPECT_EQ(o.Keywords(), 0);
  EXPECT_EQ(o.Groups(), 0);
  EXPECT_EQ(o.Objects(), 0);
  EXPECT_EQ(o.Name(), "Outer");
  // AddComment puts "# " in front of a text that has no comment mark.
  EXPECT_EQ(o.Comment(0), "# about");
  EXPECT_EQ(o.FileName(), "/f.lbl");
}

// ---------------------------------------------------------------------------
// Reading object blocks

TEST(PvlObject, ReadsNestedBlocks) {
  PvlObject o;
  // "End = 5" inside an object is an ordinary keyword and does not end the block. Reading stops at
  // the matching End_Object, so "After" does not become a keyword and the count is two. The
  // comment line above the block goes to the object.
  ASSERT_EQ(readObject("# about A\nObject = A\n  Group = G\n    X = 1\n  End_Group\n"
                       "  Object = B\n  End_Object\n  End = 5\n  Y = 2\nEnd_Object\nAfter\n", o),
            "OK");
  EXPECT_EQ(o.Name(), "A");
  EXPECT_EQ(o.Comment(0), "# about A");
  ASSERT_EQ(o.Groups(), 1);
  EXPECT_EQ(o.Group(0).FindKeyword("X")[0], "1");
  ASSERT_EQ(o.Objects(), 1);
  EXPECT_EQ(o.Object(0).Name(), "B");
  ASSERT_EQ(o.Keywords(), 2);
  EXPECT_EQ(o[0].Name(), "End");
  EXPECT_EQ(o[1].Name(), "Y");

  // The block words are recognised in any case.
  PvlObject loose;
  EXPECT_EQ(readObject("OBJECT = A\nend_object\n", loose), "OK");
  EXPECT_EQ(loose.Name(), "A");
}

TEST(PvlObject, NestedObjectsTakeTheirParentsFileName) {
  PvlObject o;
  o.SetFileName("/labels/a.lbl");
  // C joins B while B has no file name yet, so C's stays empty. B then joins A, the target, and
  // gets "/labels/a.lbl".
  ASSERT_EQ(readObject("Object = A\nObject = B\nObject = C\nEnd_Object\nEnd_Object\n"
                       "End_Object\n", o), "OK");
  // A nested block is read whole before it joins its parent: only the
  // objects added to the target itself take its file name.
  EXPECT_EQ(o.Object(0).FileName(), "/labels/a.lbl");
  EXPECT_EQ(o.Object(0).Object(0).FileName(), "");
}

TEST(PvlObject, BlockErrors) {
  struct Case { std::string text, expected; };
  // An Object line without a value counts as zero values, shown as "()". In the case with A and B
  // and a single End_Object, that line closes B, the innermost open block, so the message names A
  // as the one left open. A group takes no objects, hence the error inside G.
  std::vector<Case> cases = {
    {"Group = G\nEnd_Group\n",
     "ERROR **PVL ERROR** Expected keyword named [Object], found keyword named [Group]"},
    {"Object = (A, B)\nEnd_Object\n",
     "ERROR **PVL ERROR** Expected a single value for object name, found [(A, B)]"},
    {"Object\nEnd_Object\n",
     "ERROR **PVL ERROR** Expected a single value for object name, found [()]"},
    {"Object = A\nEnd_Group\nEnd_Object\n",
     "ERROR **PVL ERROR** Unexpected [End_Group] in Object [A]"},
    {"Object = A\nX = 1\n",
     "ERROR **PVL ERROR** Object [A] EndObject not found before end of file"},
    {"Object = A\nObject = B\nX = 1\nEnd_Object\n",
     "ERROR **PVL ERROR** Object [A] EndObject not found before end of file"},
    {"Object = A\nGroup = G\nObject = C\nEnd_Object\nEnd_Group\nEnd_Object\n",
     "ERROR **PVL ERROR** Unexpected [Object] in Group [G]"},
  };
  for (Case const &c : cases) {
    PvlObject o;
    // The input is added to the failure text, as the cases share this one line.
    EXPECT_EQ(readObject(c.text, o), c.expected) << "input: [" << c.text << "]";
  }
}

TEST(PvlObject, DeepNestingIsAnErrorNotACrash) {
  // Builds depth objects inside one another, named O0, O1 and so on: a depth of 3 opens O0, O1 and
  // O2 and then closes three times.
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; i++) text += "Object = O" + std::to_string(i) + "\n";
    for (int i = 0; i < depth; i++) text += "End_Object\n";
    return text;
  };

  PvlObject deepest;
  ASSERT_EQ(readObject(nested(1000), deepest), "OK");
  // Walks down the first child of each level. The count starts at 1 for the outermost object, so
  // 1000 levels end at O999.
  PvlObject const *o = &deepest;
  int depth = 1;
  while (o->Objects() > 0) {
    o = &o->Object(0);
    depth++;
  }
  EXPECT_EQ(depth, 1000);
  EXPECT_EQ(o->Name(), "O999");
  // Copying the deepest tree that can be read has to work as well.
  PvlObject copy(deepest);
  EXPECT_EQ(copy.Object(0).Name(), "O1");

  // One level more than allowed: with O0 as level 1, the object at level 1001 is O1000, which the
  // message names.
  PvlObject tooDeep;
  std::istringstream in(nested(1001));
  std::string errors = errorsOf([&]() { in >> tooDeep; });
  EXPECT_EQ(errors, "**PVL ERROR** Object [O1000] is nested too deeply: objects may be nested "
                    "at most [1000] levels deep");

  // Far deeper than any stack would allow to recurse.
  PvlObject crafted;
  // No block is closed here, so the depth has to be checked while blocks are being opened. A check
  // made on the way back would first run through all 200000 levels or complain about a missing
  // end.
  std::string text;
  for (int i = 0; i < 200000; i++) text += "Object=A\n";
  std::istringstream craftedIn(text);
  EXPECT_NE(errorsOf([&]() { craftedIn >> crafted; }).find("is nested too deeply"),
            std::string::npos);
}


// ------------------------------------------------------------------ writing

namespace writing {
  // Returns exactly what the stream operator writes, so the expected texts also show that no line
  // end follows the last End_Object.
  std::string written(PvlObject &o) {
    std::ostringstream os;
    os << o;
    return os.str();
  }

  PvlObject withKeyword(std::string const &name, std::string const &key, std::string const &value) {
    PvlObject o(name);
    o.AddKeyword(PvlKeyword(key, value));
    return o;
  }
}

TEST(PvlObjectWrite, NestedLayout) {
  PvlObject image("Image");
  PvlObject core("Core");
  core.AddKeyword(PvlKeyword("StartByte", "1"));
  core.AddKeyword(PvlKeyword("Format", "Tile"));
  PvlGroup dims("Dimensions");
  dims.AddKeyword(PvlKeyword("Samples", "512"));
  dims.AddKeyword(PvlKeyword("Lines", "512"));
  dims.AddKeyword(PvlKeyword("Bands", "1"));
  core.AddGroup(dims);
  image.AddObject(core);
  PvlGroup instrument("Instrument");
  instrument.AddKeyword(PvlKeyword("TargetName", "Mars"));
  image.AddGroup(instrument);

  // The equal signs line up within one block, not across blocks: Format is padded to the length of
  // StartByte, Lines to that of Samples. A blank line separates a block from the keywords or the
  // block before it, so there is none before Core, the first thing in Image.
  EXPECT_EQ(writing::written(image),
            "Object = Image\n"
            "  Object = Core\n"
            "    StartByte = 1\n"
            "    Format    = Tile\n"
            "\n"
            "    Group = Dimensions\n"
            "      Samples = 512\n"
            "      Lines   = 512\n"
            "      Bands   = 1\n"
            "    End_Group\n"
            "  End_Object\n"
            "\n"
            "  Group = Instrument\n"
            "    TargetName = Mars\n"
            "  End_Group\n"
            "End_Object");
}

TEST(PvlObjectWrite, BlankLinesBetweenGroups) {
  PvlObject o("O");
  o.AddGroup(PvlGroup("A"));
  o.AddGroup(PvlGroup("B"));
  EXPECT_EQ(writing::written(o),
            "Object = O\n  Group = A\n  End_Group\n\n  Group = B\n  End_Group\nEnd_Object");
  // With keywords present the first group also gets a blank line before it, while an object
  // without any content is just its two lines.
  o.AddKeyword(PvlKeyword("K", "1"));
  EXPECT_EQ(writing::written(o),
            "Object = O\n  K = 1\n\n  Group = A\n  End_Group\n\n  Group = B\n  End_Group\n"
            "End_Object");
  PvlObject empty("E");
  EXPECT_EQ(writing::written(empty), "Object = E\nEnd_Object");
}

TEST(PvlObjectWrite, TemplateOrdersNestedObjects) {
  // The second nested object comes first: no blank line after the keywords
  // before it, but one before the object at position 0.
  PvlObject o("O");
  o.AddKeyword(PvlKeyword("K", "1"));
  o.AddObject(writing::withKeyword("A", "a", "1"));
  o.AddObject(writing::withKeyword("B", "b", "2"));
  PvlObject format("O");
  // The template needs just the name, and "b" matches "B". B is therefore written in the template
  // pass, and A follows with whatever the template does not list.
  format.AddObject(PvlObject("b"));
  // The object refers to the template and does not copy it, so format has to stay alive until the
  // object has been written.
  o.SetFormatTemplate(format);
  EXPECT_EQ(writing::written(o),
            "Object = O\n"
            "  K = 1\n"
            "  Object = B\n"
            "    b = 2\n"
            "  End_Object\n"
            "\n"
            "\n"
            "  Object = A\n"
            "    a = 1\n"
            "  End_Object\n"
            "End_Object");
}

TEST(PvlObjectWrite, TemplatesAreLentToNestedBlocks) {
  // The groups are added before Core, yet Core is written first: nested objects precede groups
  // whatever the order of the calls.
  PvlObject o("O");
  PvlGroup a("A");
  a.AddKeyword(PvlKeyword("k", "1"));
  o.AddGroup(a);
  PvlGroup b("B");
  b.AddKeyword(PvlKeyword("X", "1"));
  b.AddKeyword(PvlKeyword("Y", "2"));
  o.AddGroup(b);
  PvlObject core("Core");
  core.AddKeyword(PvlKeyword("Second", "2"));
  core.AddKeyword(PvlKeyword("First", "1"));
  o.AddObject(core);

  // The template supplies order and comments, not values. Its B lists Y, so Y comes before X, and
  // its Core puts First before Second. Group A is not mentioned and is written last with its own
  // order.
  PvlObject format("O");
  format.AddComment("# about O");
  PvlGroup bOrder("B");
  bOrder.AddComment("# B group");
  bOrder.AddKeyword(PvlKeyword("Y"));
  format.AddGroup(bOrder);
  PvlObject coreOrder("Core");
  coreOrder.AddComment("# core");
  coreOrder.AddKeyword(PvlKeyword("First"));
  format.AddObject(coreOrder);
  o.SetFormatTemplate(format);

  EXPECT_EQ(writing::written(o),
            "# about O\n"
            "Object = O\n"
            "  # core\n"
            "  Object = Core\n"
            "    First  = 1\n"
            "    Second = 2\n"
            "  End_Object\n"
            "\n"
            "  # B group\n"
            "  Group = B\n"
            "    Y = 2\n"
            "    X = 1\n"
            "  End_Group\n"
            "\n"
            "  Group = A\n"
            "    k = 1\n"
            "  End_Group\n"
            "End_Object");

  // What was lent is taken back.
  EXPECT_FALSE(o.Group(1).HasFormatTemplate());
  // Group 1 is B and object 0 is Core, the two blocks that used parts of the parent's template.
  // Template, format and indentation must all be reset, or a later write would depend on this one.
  EXPECT_FALSE(o.Object(0).HasFormatTemplate());
  EXPECT_EQ(o.Group(1).GetFormat(), nullptr);
  EXPECT_EQ(o.Object(0).Indent(), 0);
  EXPECT_EQ(o.GetFormat(), nullptr);
}

TEST(PvlObjectWrite, OwnTemplatesOfNestedBlocksStay) {
  PvlObject o("O");
  PvlObject nested("N");
  nested.AddKeyword(PvlKeyword("a", "1"));
  nested.AddKeyword(PvlKeyword("b", "2"));
  PvlObject own("N");
  own.AddKeyword(PvlKeyword("b"));
  o.AddObject(nested);
  o.Object(0).SetFormatTemplate(own);
  // An indentation and format set by hand on a nested block do not survive: the parent sets both
  // for the write and leaves 0 and null behind. The output shows the usual two blanks per level.
  o.Object(0).SetIndent(7);
  PvlFormat other;
  o.Object(0).SetFormat(&other);

  EXPECT_EQ(writing::written(o), "Object = O\n  Object = N\n    b = 2\n    a = 1\n  End_Object\nEnd_Object");
  ASSERT_TRUE(o.Object(0).HasFormatTemplate());
  // Addresses are compared to show that it is the very same template object and not an equal copy.
  EXPECT_EQ(&o.Object(0).FormatTemplate(), &own);
  EXPECT_EQ(o.Object(0).Indent(), 0);
  EXPECT_EQ(o.Object(0).GetFormat(), nullptr);

  // A template lent in the template pass is taken back, leaving the own one.
  PvlObject format("O");
  PvlObject nOrder("N");
  nOrder.AddKeyword(PvlKeyword("a"));
  format.AddObject(nOrder);
  // The parent's template lists a for N and takes precedence during this write, so the order
  // changes from b, a to a, b. Afterwards the nested object's own template is in place again.
  o.SetFormatTemplate(format);
  EXPECT_EQ(writing::written(o), "Object = O\n  Object = N\n    a = 1\n    b = 2\n  End_Object\nEnd_Object");
  EXPECT_EQ(&o.Object(0).FormatTemplate(), &own);
}

TEST(PvlObjectWrite, IncludeFilesAddObjectsAndGroups) {
  OrvaTest::TempDir dir;
  // This keyword in a template names a further template file, whose objects and groups count as if
  // listed in the template itself. The file is read when the object is written, so it has to exist
  // by then. Its Order keyword has no counterpart in the object and leaves no trace in the output.
  OrvaTest::writeFile(dir.file("blocks.tpl"),
                      "Order = 1\nObject = Second\nEnd_Object\nGroup = G2\nEnd_Group\nEnd\n");
  PvlObject o("O");
  o.AddObject(PvlObject("First"));
  o.AddObject(PvlObject("Second"));
  o.AddGroup(PvlGroup("G1"));
  o.AddGroup(PvlGroup("G2"));
  PvlObject format("O");
  format.AddKeyword(PvlKeyword("Orva:PvlTemplate:File", dir.file("blocks.tpl")));
  o.SetFormatTemplate(format);
  // Only one blank line precedes First although it is at position 0, because this object has no
  // keywords.
  EXPECT_EQ(writing::written(o),
            "Object = O\n"
            "  Object = Second\n"
            "  End_Object\n"
            "\n"
            "  Object = First\n"
            "  End_Object\n"
            "\n"
            "  Group = G2\n"
            "  End_Group\n"
            "\n"
            "  Group = G1\n"
            "  End_Group\n"
            "End_Object");
}

TEST(PvlObjectWrite, MissingIncludeFile) {
  PvlObject o("O");
  o.AddKeyword(PvlKeyword("K", "1"));
  PvlObject format("O");
  format.AddKeyword(PvlKeyword("Orva:PvlTemplate:File", "$HOME/nothing.tpl"));
  o.SetFormatTemplate(format);
  // The failure comes from writing, not from setting the template, and the message shows the path
  // as given, with $HOME left as it is.
  OrvaTest::expectError([&]() { writing::written(o); }, iException::IoError,
                        "Could not open the following template file: $HOME/nothing.tpl");
  // A write that throws must still reset what it had set on the object.
  EXPECT_EQ(o.GetFormat(), nullptr);
  EXPECT_EQ(o.Indent(), 0);
}

TEST(PvlObjectWrite, PdsStyle) {
  // Declared before the object that points to it, so it outlives that object.
  PvlFormatPds pds;
  PvlObject o("Image");
  o.AddKeyword(PvlKeyword("Lines", "5"));
  o.AddGroup(PvlGroup("Sub"));
  o.SetFormat(&pds);
  // The format decides line ends, case and end lines: names become upper case, the end lines
  // repeat the block's name, and the last line has no line end.
  EXPECT_EQ(writing::written(o),
            "OBJECT = IMAGE\r\n  LINES = 5\r\n\r\n  GROUP = SUB\r\n  END_GROUP = SUB\r\n"
            "END_OBJECT = IMAGE");
}
