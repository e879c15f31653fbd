// One document read on several threads at once, as the process-wide
// preferences and the plug-in tables are: through const and non-const
// references alike, a read changes nothing that another reader sees.

#include <sstream>
#include <string>
#include <vector>

#include <QString>

#include <gtest/gtest.h>

#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {

  // The checks in readEverything and findTraversing are tied to this text: three top-level groups,
  // one comment on MaximumSize, a unit on Base only, an empty group and a group nested in an
  // object. A change here needs the matching change there.
  std::string const c_document =
      "Group = CubeCustomization\n"
      "  # The largest cube in GB\n"
      "  MaximumSize = 12\n"
      "  Overwrite = Allow\n"
      "  Format = Attached\n"
      "End_Group\n"
      "Group = DataDirectory\n"
      "  Base = /data/base <dir>\n"
      "  Temporary = Null\n"
      "  Missions = (/data/one, /data/two, \"/data/three and more\")\n"
      "End_Group\n"
      "Group = Nothing\n"
      "End_Group\n"
      "Object = Table\n"
      "  Kind = Models\n"
      "  Group = Model\n"
      "    Library = libmodel.so\n"
      "    Routine = ModelPlugin\n"
      "  End_Group\n"
      "End_Object\n"
      "End\n";

  Pvl readDocument() {
    std::istringstream in(c_document);
    Pvl pvl;
    in >> pvl;
    return pvl;
  }

  // The written text stands for the whole document in the comparisons below, so a read that
  // altered a value or lost a comment would show as a difference.
  std::string written(Pvl &pvl) {
    std::ostringstream out;
    out << pvl;
    return out.str();
  }

  //! Collects what a reader found wrong.
  struct Findings {
    // Empty while all checks held. Each thread fills a Findings of its own, so appending takes no
    // lock.
    std::string text;
    void expect(bool right, char const *what) {
      if (!right) text += std::string(what) + "; ";
    }
  };

  /**
   * Reads everything of the document with the accessors the library's
   * readers of shared documents use, through the reference kind of Doc.
   */
  template <class Doc>
  void readEverything(Doc &doc, Findings &f) {
    // auto follows the constness of Doc: with Pvl const the group is const as well, so the calls
    // below go through read-only access, and with Pvl through modifiable access.
    auto &custom = doc.FindGroup("CubeCustomization");
    f.expect(custom["MaximumSize"][0].ToInteger() == 12, "MaximumSize");
    f.expect(iString::UpCase(custom.FindKeyword("Overwrite")[0]) == "ALLOW", "Overwrite");
    f.expect(std::string(custom.FindKeyword("Format")[0]) == "Attached", "Format");
    f.expect(custom.FindKeyword("MaximumSize").Comments() == 1, "Comments");
    f.expect(custom.FindKeyword("MaximumSize").Comment(0) == "# The largest cube in GB",
             "Comment");
    f.expect(custom.HasKeyword("Overwrite") && !custom.HasKeyword("Underwrite"), "HasKeyword");
    f.expect(custom[1].Name() == "Overwrite" && custom[1].Size() == 1, "index");
    auto found = custom.FindKeyword("Format", custom.Begin(), custom.End());
    // The end test comes first, since an end iterator must not be dereferenced. IsEquivalent
    // matches the stored Attached although the case differs.
    f.expect(found != custom.End() && found->IsEquivalent("ATTACHED"), "range find");

    auto &data = doc.FindGroup("DataDirectory", PvlObject::Traverse);
    auto &base = data.FindKeyword("Base");
    f.expect(std::string(base[0]) == "/data/base" && base.Unit(0) == "dir", "Base");
    f.expect(QString(base) == "/data/base", "QString");
    f.expect(data.FindKeyword("Temporary").IsNull(0), "IsNull");
    // auto && binds to a reference and to a temporary alike, and keeps a temporary alive until the
    // end of the function.
    auto &&missions = data["Missions"];  // a copy when read-only
    f.expect(missions.Size() == 3 && std::string(missions[1]) == "/data/two" &&
             std::string(missions[2]) == "/data/three and more" && missions.Unit(2).empty(),
             "Missions");

    auto &nothing = doc.FindGroup("Nothing");
    f.expect(nothing.Keywords() == 0 && nothing.Begin() == nothing.End() &&
             nothing.FindKeyword("X", nothing.Begin(), nothing.End()) == nothing.End(),
             "empty group");

    auto &table = doc.FindObject("Table");
    f.expect(std::string(table.FindKeyword("Kind")[0]) == "Models", "Kind");
    auto &model = table.FindGroup("Model");
    f.expect(std::string(model.FindKeyword("Library")[0]) == "libmodel.so", "Library");
    f.expect(std::string(doc.Object(0).Group(0)["Routine"][0]) == "ModelPlugin", "Routine");
    // Groups() counts the top level only: CubeCustomization, DataDirectory and Nothing make 3,
    // while Model inside Table does not count.
    f.expect(doc.HasGroup("Nothing") && doc.HasObject("Table") && doc.Groups() == 3, "has");
    f.expect(doc.HasKeyword("Routine", PvlObject::Traverse), "HasKeyword traversing");
  }

  //! The traversing keyword search has only a non-const form.
  void findTraversing(Pvl &doc, Findings &f) {
    // Routine lies two levels down, in a group within an object, and Kind one level down, so the
    // search has to enter both kinds of block.
    f.expect(std::string(doc.FindKeyword("Routine", PvlObject::Traverse)[0]) == "ModelPlugin",
             "FindKeyword traversing");
    f.expect(std::string(doc.FindKeyword("Kind", PvlObject::Traverse)[0]) == "Models",
             "FindKeyword traversing into objects");
  }
}

TEST(PvlSharedRead, ThreadsReadOneDocumentThroughBothReferenceKinds) {
  // The expected text comes from a separate document, because writing the shared one first would
  // already read its values before the threads start.
  const std::string expected = [] {
    Pvl pvl = readDocument();
    return written(pvl);
  }();
  // Every round reads a new document, so that each first read meets values
  // as the reader packed them.
  for (int round = 0; round < 40; round++) {
    Pvl doc = readDocument();
    Pvl const &readOnly = doc;
    // Sized before the threads start, so no element moves while a reader holds its own one.
    std::vector<Findings> findings(6);
    OrvaTest::runTogether(6, [&](int i) {
      for (int pass = 0; pass < 3; pass++) {
        // Readers 0, 2 and 4 use the modifiable reference and 1, 3 and 5 the const one, all on the
        // same object.
        if (i % 2 == 0) {
          readEverything(doc, findings[i]);
          findTraversing(doc, findings[i]);
        }
        else {
          readEverything(readOnly, findings[i]);
        }
      }
    });
    for (int i = 0; i < 6; i++) {
      ASSERT_EQ(findings[i].text, "") << "round " << round << ", reader " << i;
    }
    // The reads left the document as it was.
    ASSERT_EQ(written(doc), expected) << "round " << round;
  }
}

TEST(PvlSharedRead, CopiesMadeWhileOthersReadAreWhole) {
  Pvl doc = readDocument();
  const std::string expected = written(doc);
  std::vector<std::string> copies(4);
  std::vector<Findings> findings(4);
  OrvaTest::runTogether(4, [&](int i) {
    for (int pass = 0; pass < 20; pass++) {
      // Threads 0 and 1 copy the document and one of its groups while 2 and 3 read it. The group
      // copy is checked at once; the document copy is written out in the first pass only, into the
      // slot of its thread.
      if (i < 2) {
        Pvl copy = doc;
        PvlGroup group = doc.FindGroup("DataDirectory");
        findings[i].expect(group.Keywords() == 3, "group copy");
        if (pass == 0) copies[i] = written(copy);
      }
      else {
        readEverything(doc, findings[i]);
      }
    }
  });
  for (int i = 0; i < 4; i++) EXPECT_EQ(findings[i].text, "") << "reader " << i;
  EXPECT_EQ(copies[0], expected);
  EXPECT_EQ(copies[1], expected);
  EXPECT_EQ(written(doc), expected);
}

TEST(PvlSharedRead, AValueReadThroughAModifiableReferenceCanStillBeChanged) {
  Pvl doc = readDocument();
  PvlKeyword &missions = doc.FindGroup("DataDirectory")["Missions"];
  // second refers to the value inside the keyword, so the assignment below has to show through the
  // const reference, through missions itself and in a copy made afterwards.
  iString &second = missions[1];
  EXPECT_EQ(std::string(second), "/data/two");
  second = "/data/2";
  PvlKeyword const &readOnly = missions;
  EXPECT_EQ(std::string(readOnly[1]), "/data/2");
  EXPECT_EQ(std::string(missions[1]), "/data/2");
  PvlKeyword copy = missions;
  EXPECT_EQ(std::string(copy[1]), "/data/2");
  EXPECT_EQ(std::string(copy[2]), "/data/three and more");

  // Written and read back, the document holds the change and nothing else.
  std::istringstream again(written(doc));
  Pvl back;
  again >> back;
  PvlKeyword const &read = back.FindGroup("DataDirectory").FindKeyword("Missions");
  ASSERT_EQ(read.Size(), 3);
  EXPECT_EQ(std::string(read[0]), "/data/one");
  EXPECT_EQ(std::string(read[1]), "/data/2");
  EXPECT_EQ(std::string(read[2]), "/data/three and more");

  // Values added after a read through a modifiable reference follow the others.
  PvlKeyword &base = doc.FindGroup("DataDirectory")["Base"];
  // The value is read and replaced before AddValue, so the added value must go behind the changed
  // one: index 0 is /data/new and index 1 /data/extra, both with unit dir.
  iString &first = base[0];
  first = "/data/new";
  base.AddValue("/data/extra", "dir");
  ASSERT_EQ(base.Size(), 2);
  EXPECT_EQ(std::string(base[0]), "/data/new");
  EXPECT_EQ(base.Unit(0), "dir");
  EXPECT_EQ(std::string(base[1]), "/data/extra");
  EXPECT_EQ(base.Unit(1), "dir");
}
