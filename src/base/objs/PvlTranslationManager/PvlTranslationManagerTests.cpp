/*
 * Exercises PvlTranslationManager from position lookup up to whole Auto runs. Most tests pair the
 * label of inputLabel with a table written as text through managerOf, and some load manager.trn
 * instead. Results are reduced to strings by valuesOf and outline, so a whole output tree is
 * compared in one step. Expected failures run inside failureOf, which copies the error text and
 * then empties the shared error list; exact comparisons of that text depend on the list being
 * empty beforehand.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlContainer.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "PvlTranslationManager.h"

using namespace Orva;

namespace {

  //! What a failed call left: the newest entry's type and the whole error text.
  struct Failure {
    // Stays 0, with an empty text, when the call did not throw, so the checks that follow still
    // have something to compare.
    int type = 0;
    std::string errors;
  };

  template <typename F>
  Failure failureOf(F f) {
    Failure failure;
    try {
      f();
      // Marks the test as failed without leaving the function; the caller goes on with the default
      // Failure.
      ADD_FAILURE() << "no exception was thrown";
    }
    catch (iException &e) {
      failure.type = e.Type();
      // The text has to be copied before Clear empties the list. Without the Clear, these entries
      // would also be part of the next failure's text.
      failure.errors = iException::Errors();
      iException::Clear();
    }
    return failure;
  }

  std::string programmer(std::string const &text) { return "**PROGRAMMER ERROR** " + text; }

  std::string managerTable() {
    // The same string is the constructor argument and the file name expected inside the error
    // messages.
    return OrvaTest::sourceDir() + "/src/base/objs/PvlTranslationManager/manager.trn";
  }

  Pvl parse(std::string const &text) {
    std::istringstream in(text);
    Pvl pvl;
    in >> pvl;
    return pvl;
  }

  //! A foreign label with the same names at several places.
  Pvl inputLabel() {
    // Repeated names carry different values, so a result tells which container answered: BANDS is
    // 3 in QUBE and 5 in IMAGE, LINES is 7 in IMAGE and 9 at the top, MAP_SCALE is 10 in the
    // object and 20 in the group of the same name. BANDS is absent from the top level. The object
    // named ROOT sets a path that starts with ROOT apart from the single value ROOT, and the third
    // radius has no unit.
    return parse(
        "Object = QUBE\n"
        "  BANDS = 3\n"
        "  Object = IMAGE_MAP_PROJECTION\n"
        "    MAP_SCALE = 10\n"
        "  End_Object\n"
        "  Group = IMAGE_MAP_PROJECTION\n"
        "    MAP_SCALE = 20\n"
        "  End_Group\n"
        "  Group = CORE\n"
        "    SAMPLES = 100\n"
        "  End_Group\n"
        "  Group = BAND_BIN\n"
        "    FILTER_NAME = BLUE\n"
        "  End_Group\n"
        "  Object = INNER\n"
        "    DEPTH = 2\n"
        "  End_Object\n"
        "End_Object\n"
        "Object = ROOT\n"
        "  Group = X\n"
        "    VAL = inroot\n"
        "  End_Group\n"
        "End_Object\n"
        "Group = IMAGE\n"
        "  BANDS = 5\n"
        "  LINES = 7\n"
        "End_Group\n"
        "TARGET_NAME = MARS\n"
        "LINES = 9\n"
        "RADII = (3396.19 <km>, 3396.19 <km>, 3376.2)\n"
        "End\n");
  }

  //! A manager over the input label with a table given as text.
  PvlTranslationManager managerOf(std::string const &table) {
    // A table read from a stream has no file name, which is why the messages expected from these
    // managers end in "in file []".
    std::istringstream in(table);
    return PvlTranslationManager(inputLabel(), in);
  }

  PvlKeyword position(std::vector<std::string> const &values) {
    // GetContainer works from the values and their count and does not look at this name. An empty
    // vector would give a position without values.
    PvlKeyword k("InputPosition");
    for (std::string const &v : values) k.AddValue(v);
    return k;
  }

  //! The values of a keyword joined by "|", with "<unit>" after a value that has one.
  std::string valuesOf(PvlKeyword const &k) {
    // The RADII keyword of the input label becomes "3396.19<km>|3396.19<km>|3376.2".
    std::string s;
    for (int i = 0; i < k.Size(); i++) {
      if (i) s += "|";
      s += k[i];
      if (!k.Unit(i).empty()) s += "<" + k.Unit(i) + ">";
    }
    return s;
  }

  //! A compact outline of a PVL tree: O(name)[...] for objects, G(name)[...] for groups.
  std::string outline(PvlObject const &o) {
    // Keywords come first, then groups, then nested objects, whatever their order in the label, so
    // an outline shows the order within one kind but not between kinds. An empty group still
    // appears, as G(name)[].
    std::string s;
    for (int i = 0; i < o.Keywords(); i++) s += o[i].Name() + "=" + valuesOf(o[i]) + ";";
    for (int i = 0; i < o.Groups(); i++) {
      s += "G(" + o.Group(i).Name() + ")[";
      for (int j = 0; j < o.Group(i).Keywords(); j++) {
        s += o.Group(i)[j].Name() + "=" + valuesOf(o.Group(i)[j]) + ";";
      }
      s += "]";
    }
    for (int i = 0; i < o.Objects(); i++) {
      s += "O(" + o.Object(i).Name() + ")[" + outline(o.Object(i)) + "]";
    }
    return s;
  }

  //! A translation group of one input keyword and its positions, passing values through.
  std::string passGroup(std::string const &name, std::string const &key,
                        std::vector<std::string> const &positions) {
    // Positions are pasted in as PVL text: "(QUBE, NOWHERE)" is one position with two values,
    // while two vector elements are two positions tried in turn. With no positions the key is
    // looked up at the top level. The group has no OutputName, and the caller has to append the
    // closing End.
    std::string g = "Group = " + name + "\n  InputKey = " + key + "\n";
    for (std::string const &p : positions) g += "  InputPosition = " + p + "\n";
    return g + "  Translation = (*, *)\nEnd_Group\n";
  }
}


TEST(PvlTranslationManager, ResolvesInputPositions) {
  // GetContainer searches the label without consulting the table, so an empty table is enough.
  PvlTranslationManager manager = managerOf("End\n");
  struct Case {
    std::vector<std::string> position;
    const char *expected;  // "Type Name" of the container, "" for none
  };
  // The single value ROOT yields the label itself even though an object ROOT exists, because that
  // check comes before the search. With two values, as in (ROOT, X), the check does not apply and
  // ROOT is looked up as an object. (IMAGE, BANDS) gives nothing because IMAGE is a group and the
  // walk steps through objects.
  std::vector<Case> cases = {
    { {"ROOT"}, "Object Root" },
    { {"root"}, "Object Root" },                      // ROOT compares as a PVL name
    { {"QUBE"}, "Object QUBE" },
    { {"IMAGE"}, "Group IMAGE" },
    { {"QUBE", "IMAGE_MAP_PROJECTION"}, "Object IMAGE_MAP_PROJECTION" },  // object preferred
    { {"QUBE", "CORE"}, "Group CORE" },
    { {"qube", "core"}, "Group CORE" },
    { {"QUBE", "INNER"}, "Object INNER" },
    { {"QUBE", "CORE", "SAMPLES"}, "" },             // middle elements must be objects
    { {"IMAGE", "BANDS"}, "" },
    { {"ROOT", "X"}, "Group X" },                    // an object named ROOT
    { {"NOPE"}, "" },
    { {"QUBE", "NOPE"}, "" },
    { {"NOPE", "CORE"}, "" },
  };
  for (Case const &c : cases) {
    PvlContainer const *found = manager.GetContainer(position(c.position));
    // A null result becomes an empty string, so positions that lead nowhere go through the same
    // comparison as the others.
    std::string got = found ? found->Type() + " " + found->Name() : "";
    EXPECT_EQ(got, c.expected) << c.position[0] << " (" << c.position.size() << " values)";
  }

  // The value confirms which of the two like-named containers was chosen: 10 belongs to the
  // object, 20 would be the group's.
  PvlContainer const *projection = manager.GetContainer(position({"QUBE", "IMAGE_MAP_PROJECTION"}));
  ASSERT_NE(projection, nullptr);
  EXPECT_EQ(projection->FindKeyword("MAP_SCALE")[0], "10");

  // Without values the lookup still reads index 0, so the keyword's own index error comes out
  // instead of a null result.
  Failure f = failureOf([&] { manager.GetContainer(PvlKeyword("InputPosition")); });
  EXPECT_EQ(f.type, iException::ProgrammerError);
  EXPECT_NE(f.errors.find("Array subscript"), std::string::npos) << f.errors;
}


TEST(PvlTranslationManager, FindsTheInputKeyword) {
  // The search moves on both when a container is missing and when it lacks the key. SkipMissing
  // passes two positions that lead nowhere and takes BANDS = 5 from IMAGE; SkipWithout finds QUBE,
  // which has no LINES, and takes 7 from IMAGE.
  PvlTranslationManager manager = managerOf(
      passGroup("TopOnly", "BANDS", {}) +                  // BANDS is not at the top level
      passGroup("TopKey", "TARGET_NAME", {}) +
      passGroup("QubeFirst", "BANDS", {"QUBE", "IMAGE"}) +
      passGroup("ImageFirst", "BANDS", {"IMAGE", "QUBE"}) +
      passGroup("SkipMissing", "BANDS", {"(QUBE, NOWHERE)", "NOWHERE", "IMAGE"}) +
      passGroup("SkipWithout", "LINES", {"QUBE", "IMAGE"}) +
      passGroup("Projection", "MAP_SCALE", {"(QUBE, IMAGE_MAP_PROJECTION)"}) +
      "End\n");

  // BANDS exists deeper in the label, but without an input position nothing below the top level is
  // searched.
  EXPECT_FALSE(manager.InputHasKeyword("TopOnly"));
  EXPECT_TRUE(manager.InputHasKeyword("TopKey"));
  struct Case {
    const char *name;
    const char *value;
  };
  std::vector<Case> cases = {
    { "TopKey", "MARS" },
    { "QubeFirst", "3" },
    { "ImageFirst", "5" },
    { "SkipMissing", "5" },
    { "SkipWithout", "7" },   // QUBE exists but lacks LINES
    { "Projection", "10" },
  };
  for (Case const &c : cases) {
    EXPECT_TRUE(manager.InputHasKeyword(c.name)) << c.name;
    EXPECT_EQ(manager.InputKeyword(c.name)[0], c.value) << c.name;
    // The wildcard pair hands the value through unchanged, so the translation has to equal the raw
    // input value.
    EXPECT_EQ(manager.Translate(c.name), c.value) << c.name;
  }
  // The result is the label's keyword under its input name, not under the output name that was
  // asked for.
  EXPECT_EQ(manager.InputKeyword("QubeFirst").Name(), "BANDS");
}


TEST(PvlTranslationManager, InputKeywordErrors) {
  PvlTranslationManager manager(inputLabel(), managerTable());
  // The first position's container is missing, the second (IMAGE) exists.
  Failure f = failureOf([&] { manager.InputKeyword("Missing"); });
  EXPECT_EQ(f.type, iException::ProgrammerError);
  EXPECT_EQ(f.errors, programmer("Unable to find input keyword [NOT_THERE] for output name "
                                 "[Missing] in file [" + managerTable() + "]"));
  // The same unsuccessful search is an ordinary false here; InputKeyword is what turns it into an
  // exception.
  EXPECT_FALSE(manager.InputHasKeyword("Missing"));

  PvlTranslationManager noGroups = managerOf(
      passGroup("Nowhere", "K", {"(QUBE, NOWHERE)", "ELSEWHERE"}) + "End\n");
  // No position leads to a container, so the message speaks of a group instead of a keyword. It
  // shows the first position alone, its values joined by a comma without a blank; ELSEWHERE is not
  // mentioned.
  f = failureOf([&] { noGroups.InputKeyword("Nowhere"); });
  EXPECT_EQ(f.type, iException::ProgrammerError);
  EXPECT_EQ(f.errors, programmer("Unable to find input group [QUBE,NOWHERE] for output name "
                                 "[Nowhere] in file []"));

  // An unknown output name already fails when the table is asked for the input key, before any
  // position is tried.
  f = failureOf([&] { noGroups.InputKeyword("NoSuchName"); });
  EXPECT_EQ(f.errors, programmer("Unable to find translation group [NoSuchName] in file []"));
}


TEST(PvlTranslationManager, LaterPositionsWithACommaAreNotInspected) {
  // The inner quotes make QUBE,IMAGE a single value with a comma in it, not a list. Positions are
  // fetched one at a time: BANDS is found in QUBE, so the second position is never requested,
  // while LINES is not in QUBE and requesting the next position throws.
  PvlTranslationManager manager = managerOf(
      passGroup("Comma", "BANDS", {"QUBE", "\"QUBE,IMAGE\""}) +
      passGroup("CommaFirst", "LINES", {"QUBE", "\"QUBE,IMAGE\""}) + "End\n");
  EXPECT_EQ(manager.Translate("Comma"), "3");
  Failure f = failureOf([&] { manager.Translate("CommaFirst"); });
  EXPECT_EQ(f.type, iException::ProgrammerError);
  // The text is compared exactly, including the two blanks after "in".
  EXPECT_EQ(f.errors, programmer("Keyword [InputPosition] cannot have a comma [,] in  the "
                                 "value [QUBE,IMAGE]"));
}


TEST(PvlTranslationManager, TranslateValues) {
  // A Translation pair holds the output value first and the input value second: (Mars, MARS) turns
  // MARS into Mars. The label has no ABSENT keyword, which sends Defaulted and NoDefault down the
  // default path.
  PvlTranslationManager manager = managerOf(
      passGroup("Radii", "RADII", {}) +
      "Group = Defaulted\n  InputKey = ABSENT\n  InputDefault = none\n"
      "  Translation = (NoValue, none)\nEnd_Group\n" +
      passGroup("NoDefault", "ABSENT", {}) +
      "Group = Mapped\n  InputKey = TARGET_NAME\n  Translation = (Mars, MARS)\nEnd_Group\n"
      "Group = Unmapped\n  InputKey = LINES\n  Translation = (Mars, MARS)\nEnd_Group\n"
      "End\n");

  EXPECT_EQ(manager.Translate("Radii", 0), "3396.19");
  EXPECT_EQ(manager.Translate("Radii", 2), "3376.2");
  EXPECT_EQ(manager.Translate("Defaulted"), "NoValue");   // the default goes through the map
  // The index plays no part once the keyword is missing, so 4 gives the same default as 0.
  EXPECT_EQ(manager.Translate("Defaulted", 4), "NoValue");
  EXPECT_EQ(manager.Translate("Mapped"), "Mars");
  // The table's own query stays reachable on a manager.
  EXPECT_EQ(manager.Translate("Mapped", "MARS"), "Mars");
  EXPECT_EQ(manager.InputKeywordName("Mapped"), "TARGET_NAME");

  Failure f = failureOf([&] { manager.Translate("NoDefault"); });
  EXPECT_EQ(f.type, iException::ProgrammerError);
  EXPECT_EQ(f.errors, programmer("No value or default value to translate for translation "
                                 "group [NoDefault] in file []"));

  // LINES at the top level is 9, which matches no pair, and this group has neither a wildcard nor
  // a default to fall back on.
  f = failureOf([&] { manager.Translate("Unmapped"); });
  EXPECT_EQ(f.errors, programmer("Unable to find a translation value for [Unmapped, 9] in "
                                 "file []"));

  // RADII has three values, so index 3 is the first one past the end. A keyword that exists is
  // indexed directly; the default does not step in for a missing value.
  f = failureOf([&] { manager.Translate("Radii", 3); });
  EXPECT_EQ(f.type, iException::ProgrammerError);
  EXPECT_NE(f.errors.find("Array subscript [3]"), std::string::npos) << f.errors;
}


TEST(PvlTranslationManager, DoTranslationKeepsUnits) {
  PvlTranslationManager manager = managerOf(
      "Group = Radii\n  InputKey = RADII\n  OutputName = Radii\n"
      "  Translation = (Equator, 3396.19)\n  Translation = (*, *)\nEnd_Group\n"
      "Group = Defaulted\n  InputKey = ABSENT\n  OutputName = Out\n  InputDefault = d\n"
      "  Translation = (D, d)\nEnd_Group\n" +
      passGroup("Unnamed", "LINES", {}) + "End\n");

  PvlKeyword radii = manager.DoTranslation("Radii");
  EXPECT_EQ(radii.Name(), "Radii");
  // The first two values match the pair for 3396.19 and the third falls through to the wildcard.
  // Units are copied by index, so the third value stays without one.
  EXPECT_EQ(valuesOf(radii), "Equator<km>|Equator<km>|3376.2");

  PvlKeyword defaulted = manager.DoTranslation("Defaulted");
  EXPECT_EQ(defaulted.Name(), "Out");
  // The default is added as a single value without a unit, since there is no input value to take
  // one from.
  EXPECT_EQ(valuesOf(defaulted), "D");

  // A group without OutputName is no error here; the result merely has an empty name.
  PvlKeyword unnamed = manager.DoTranslation("Unnamed");
  EXPECT_EQ(unnamed.Name(), "");
  EXPECT_EQ(valuesOf(unnamed), "9");
}


TEST(PvlTranslationManager, CreateContainerWalksThePairs) {
  struct Case {
    const char *outputPosition;  // the keyword's value text
    const char *expected;        // "Type Name" of the result
    const char *tree;            // outline of the output label afterwards
  };
  // The walk advances two values at a time. For (Obj, X, Group, G) the unknown word is skipped
  // together with its name X, leaving a group G at the top level. In (Object, X, Other) the last
  // word has no partner, but as it is neither Object nor Group, the absent name is never read.
  std::vector<Case> cases = {
    { "(Object, OrvaCube, Group, Instrument)", "Group Instrument",
      "O(OrvaCube)[G(Instrument)[]]" },
    { "(Group, A, Object, B)", "Group A", "G(A)[]" },          // the object pair is never reached
    { "(object, X, OBJECT, Y)", "Object Y", "O(X)[O(Y)[]]" },
    { "(Obj, X, Group, G)", "Group G", "G(G)[]" },             // other type words are skipped
    { "(Object, X, Other)", "Object X", "O(X)[]" },
  };
  for (Case const &c : cases) {
    PvlTranslationManager manager = managerOf(
        std::string("Group = Out\n  InputKey = K\n  OutputPosition = ") + c.outputPosition +
        "\nEnd_Group\nEnd\n");
    Pvl output;
    PvlContainer *container = manager.CreateContainer("Out", output);
    // Stops the test here, because the next line dereferences the pointer.
    ASSERT_NE(container, nullptr) << c.outputPosition;
    EXPECT_EQ(container->Type() + " " + container->Name(), c.expected) << c.outputPosition;
    EXPECT_EQ(outline(output), c.tree) << c.outputPosition;

    // A second call finds what the first made.
    EXPECT_EQ(manager.CreateContainer("Out", output), container) << c.outputPosition;
    EXPECT_EQ(outline(output), c.tree) << c.outputPosition;
  }
}


TEST(PvlTranslationManager, CreateContainerEdges) {
  PvlTranslationManager manager = managerOf(
      "Group = Dangling\n  InputKey = K\n  OutputPosition = (Object, A, Group)\nEnd_Group\n"
      "Group = NoPosition\n  InputKey = K\nEnd_Group\nEnd\n");

  Pvl output;
  // The three values have indexes 0 to 2, and the word Group at index 2 asks for a name at index
  // 3. Object A has been added by then and stays in the output, since the walk undoes nothing.
  Failure f = failureOf([&] { manager.CreateContainer("Dangling", output); });
  EXPECT_EQ(f.type, iException::ProgrammerError);
  EXPECT_NE(f.errors.find("Array subscript [3]"), std::string::npos) << f.errors;

  // A group that lacks the position keyword altogether is an error, unlike a position that is
  // present but has no values, which stands for the document itself.
  f = failureOf([&] { manager.CreateContainer("NoPosition", output); });
  EXPECT_EQ(f.errors, programmer("Unable to find translation keyword [OutputPostion] in "
                                 "[NoPosition] in file []"));

  // An existing object is reused and a new object takes its parent's file name.
  Pvl existing = parse("Object = A\n  Group = G\n    K = 1\n  End_Group\nEnd_Object\nEnd\n");
  existing.SetFileName("/data/label.lbl");
  PvlTranslationManager nested = managerOf(
      "Group = Out\n  InputKey = K\n  OutputPosition = (Object, B, Group, H)\nEnd_Group\nEnd\n");
  PvlContainer *group = nested.CreateContainer("Out", existing);
  // Object A and its group keep their content, and B is appended next to them with the new group
  // inside.
  EXPECT_EQ(outline(existing), "O(A)[G(G)[K=1;]]O(B)[G(H)[]]");
  EXPECT_EQ(existing.FindObject("B").FileName(), "/data/label.lbl");
  EXPECT_EQ(group->FileName(), "");
}


TEST(PvlTranslationManager, OutputPositionWithoutValuesIsTheDocument) {
  PvlTranslationManager manager(Pvl(), managerTable());
  // A file table is not validated, so an empty OutputPosition can be made in memory.
  manager.OutputPosition("Target").Clear();
  Pvl output;
  // The address has to be that of the caller's own label, since keywords are later added through
  // this pointer.
  EXPECT_EQ(manager.CreateContainer("Target", output), &output);
}


TEST(PvlTranslationManager, AutoTranslatesAWholeLabel) {
  PvlTranslationManager manager(inputLabel(), managerTable());
  Pvl output;
  // For each name Auto makes the container before it translates, so dropping an optional failure
  // leaves the container behind without a keyword.
  manager.Auto(output);
  // Filter is optional and BLUE has no translation: its group is still made.
  EXPECT_EQ(outline(output),
            "O(OrvaCube)[G(BandBin)[]G(Instrument)[TargetName=Mars;]"
            "O(Core)[G(Dimensions)[Bands=3;]]]");
  // The list was empty before the run, and dropping the Filter failure has to bring it back to
  // that state.
  EXPECT_EQ(iException::Errors(), "");

  // Run again: every output keyword is appended a second time.
  manager.Auto(output);
  // The containers are found again and not doubled; the keywords double because Auto adds them in
  // Append mode without looking for an existing one.
  EXPECT_EQ(outline(output),
            "O(OrvaCube)[G(BandBin)[]G(Instrument)[TargetName=Mars;TargetName=Mars;]"
            "O(Core)[G(Dimensions)[Bands=3;Bands=3;]]]");
}


TEST(PvlTranslationManager, AutoStopsAtAFailureThatIsNotOptional) {
  // Groups are processed in table order, so the failure falls between one name that succeeds and
  // one that would. MARS matches neither side of the (Moon, MOON) pair, and Failing is not marked
  // Optional.
  PvlTranslationManager manager = managerOf(
      "Group = First\n  Auto\n  InputKey = LINES\n  OutputName = Lines\n"
      "  OutputPosition = (Group, Dimensions)\n  Translation = (*, *)\nEnd_Group\n"
      "Group = Failing\n  Auto\n  InputKey = TARGET_NAME\n  OutputName = Target\n"
      "  OutputPosition = (Group, Instrument)\n  Translation = (Moon, MOON)\nEnd_Group\n"
      "Group = Later\n  Auto\n  InputKey = BANDS\n  InputPosition = IMAGE\n  OutputName = Bands\n"
      "  OutputPosition = (Group, Dimensions)\n  Translation = (*, *)\nEnd_Group\n"
      "Group = NotAuto\n  InputKey = LINES\n  OutputName = Never\n"
      "  OutputPosition = (Group, Never)\n  Translation = (*, *)\nEnd_Group\n"
      "End\n");
  Pvl output;
  Failure f = failureOf([&] { manager.Auto(output); });
  EXPECT_EQ(f.type, iException::ProgrammerError);
  EXPECT_EQ(f.errors, programmer("Unable to find a translation value for [Failing, MARS] in "
                                 "file []"));
  // Lines, added before the failure, stays, and the failing name leaves its empty Instrument
  // group. Bands is absent because Later was not reached, and the group Never because its entry is
  // not marked Auto.
  EXPECT_EQ(outline(output), "G(Dimensions)[Lines=9;]G(Instrument)[]");
}


TEST(PvlTranslationManager, AutoKeepsTheCallersEarlierErrors) {
  PvlTranslationManager manager(inputLabel(), managerTable());

  // Entries the caller recorded before Auto must survive the optional failure.
  iException::Message(iException::UserError, "Earlier problem", "Caller", 12);
  // A message with a line break shows that entries are restored one by one as they were, and not
  // cut apart at line ends.
  iException::Message(iException::IoError, "Earlier\nmultiline problem", "Other", 34);
  std::string before = iException::Errors();
  // The outline also covers the source and line of each entry, which the plain error text used in
  // these tests does not show.
  std::string entriesBefore = outline(iException::PvlErrors());

  Pvl output;
  manager.Auto(output);
  EXPECT_EQ(iException::Errors(), before);
  // Type, message, source and line of each entry are kept.
  EXPECT_EQ(outline(iException::PvlErrors()), entriesBefore);
  // Makes sure that source and line really appear in the outline; the equality above would say
  // nothing about them otherwise.
  EXPECT_NE(entriesBefore.find("File=Caller;Line=12;"), std::string::npos) << entriesBefore;
  // Reads the first value of the group's first keyword, to show that Auto went on translating
  // besides restoring the list.
  EXPECT_EQ(output.FindObject("OrvaCube").FindGroup("Instrument")[0][0], "Mars");
  // These entries were recorded without a throw, so nothing else removes them before the next
  // test.
  iException::Clear();
}


TEST(PvlTranslationManager, TheLabelIsACopy) {
  Pvl label = inputLabel();
  std::string table = passGroup("Target", "TARGET_NAME", {}) + "End\n";
  std::istringstream in(table);
  PvlTranslationManager manager(label, in);

  // Changes the caller's label after construction. The manager still answers MARS until
  // SetInputLabel hands the changed label over, which leaves the table as it was.
  label.FindKeyword("TARGET_NAME").SetValue("MOON");
  EXPECT_EQ(manager.Translate("Target"), "MARS");

  manager.SetInputLabel(label);
  EXPECT_EQ(manager.Translate("Target"), "MOON");

  // Copies and assignments take table and label along.
  PvlTranslationManager copy(manager);
  // Changes the label of the original alone; the copy made before has to keep answering MOON.
  manager.SetInputLabel(parse("TARGET_NAME = PHOBOS\nEnd\n"));
  EXPECT_EQ(copy.Translate("Target"), "MOON");
  EXPECT_EQ(manager.Translate("Target"), "PHOBOS");
  copy = manager;
  EXPECT_EQ(copy.Translate("Target"), "PHOBOS");
}


TEST(PvlTranslationManager, ConstructionFromFiles) {
  PvlTranslationManager empty(managerTable());
  EXPECT_FALSE(empty.InputHasKeyword("Target"));
  Failure f = failureOf([&] { empty.InputKeyword("Target"); });
  // The empty label's top level exists but lacks the keyword.
  EXPECT_EQ(f.errors, programmer("Unable to find input keyword [TARGET_NAME] for output "
                                 "name [Target] in file [" + managerTable() + "]"));

  OrvaTest::TempDir dir;
  // The file was never created in the new directory, so the constructor itself fails, and it has
  // to run inside the lambda to be caught.
  f = failureOf([&] { PvlTranslationManager m(dir.file("none.trn")); });
  EXPECT_EQ(f.type, iException::IoError);

  // A stream table is validated.
  std::istringstream bad("Group = G\n  InputKey = K\n  Extra = 1\nEnd_Group\nEnd\n");
  f = failureOf([&] { PvlTranslationManager m(inputLabel(), bad); });
  EXPECT_EQ(f.type, iException::UserError);
  EXPECT_EQ(f.errors, "**USER ERROR** Keyword [Extra] is not a valid keyword. Error in file []");

  // Further tables can be added later.
  PvlTranslationManager grown(inputLabel(), managerTable());
  std::istringstream more(passGroup("Lines", "LINES", {"IMAGE"}) + "End\n");
  grown.AddTable(more);
  // 7 comes from IMAGE, so the position in the added table is in use; a lookup at the top level
  // would have given 9.
  EXPECT_EQ(grown.Translate("Lines"), "7");
}
