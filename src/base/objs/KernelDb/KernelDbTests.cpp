/*
 * Exercises kernel selection from the single Selection group up to whole system databases. Small
 * PVL texts are parsed into a KernelDb, a synthetic cube label is searched against them, and the
 * chosen file names show which selections won and in what order. The fixture supplies a camera
 * table in a temporary working directory, because a search asks for the camera version of the
 * label. The last test also changes the shared DataDirectory preferences and puts Base back before
 * it checks results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "iException.h"
#include "iTime.h"
#include "KernelDb.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "Preference.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;
using kernAttach::kernelTypeEnum;

namespace {
  //! A working directory whose camera table gives the test camera version 2.
  class KernelDbTest : public ::testing::Test {
    protected:
      // FindAll asks for the camera version before it looks for the object, so even a search that
      // expects nothing needs this table in place.
      void SetUp() override {
        OrvaTest::writeFile(dir.file("Camera.plugin"),
                            "Group = TestCraft/Wide_Cam\n"
                            "  Library = libtestcamera.so\n"
                            "  Routine = TestCameraPlugin\n"
                            "  Version = 2\n"
                            "End_Group\nEnd\n");
      }
      void TearDown() override { iException::Clear(); }

      // Must stay declared before cwd: members are initialised in declaration order, and cwd takes
      // its path from dir.
      OrvaTest::TempDir dir;
      OrvaTest::WorkingDirectory cwd{dir.path()};
  };

  // An empty stop leaves StopTime out of the label, which makes FindAll use the start for both
  // ends.
  Pvl label(std::string const &start = "2005-01-01T00:00:00",
            std::string const &stop = "2005-01-01T01:00:00") {
    Pvl lab;
    PvlObject cube("OrvaCube");
    PvlGroup inst("Instrument");
    inst.AddKeyword(PvlKeyword("SpacecraftName", "Test Craft"));
    inst.AddKeyword(PvlKeyword("InstrumentId", "Wide Cam"));
    // The two blanks are deliberate: comparison collapses them, so this value equals "Red Filter"
    // and "  red   FILTER " alike.
    inst.AddKeyword(PvlKeyword("FilterName", "Red  Filter"));
    inst.AddKeyword(PvlKeyword("StartTime", start));
    if (!stop.empty()) inst.AddKeyword(PvlKeyword("StopTime", stop));
    cube.AddGroup(inst);
    lab.AddObject(cube);
    return lab;
  }

  Pvl parse(std::string const &text) {
    std::istringstream in(text);
    Pvl pvl;
    in >> pvl;
    return pvl;
  }

  // The default mask 15 is 1 + 2 + 4 + 8, so all four qualities are allowed. A database built this
  // way calls itself "internal stream" in its errors.
  KernelDb database(std::string const &text, unsigned int mask = 15) {
    std::istringstream in(text);
    return KernelDb(in, mask);
  }

  // Takes the queue by value, since reading past the top means popping; the caller's queue keeps
  // its records.
  std::vector<std::vector<std::string>> drain(std::priority_queue<Kernel> queue) {
    std::vector<std::vector<std::string>> out;
    for (; !queue.empty(); queue.pop()) out.push_back(queue.top().kernels);
    return out;
  }

  using Files = std::vector<std::string>;
}

TEST(KernelTypes, TextsAndBetter) {
  struct Case {
    std::string text;
    int type;
  } cases[] = {
    {"PREDICTED", 1}, {"nadir", 2}, {" reconstructed ", 4}, {"Smithed", 8},
    {"\tSMITHED\n", 8}, {"", 0}, {"SMITHED KERNEL", 0}, {"RECON STRUCTED", 0},
  };
  // Outer white space and case do not matter, but a blank inside a word does: "RECON STRUCTED"
  // keeps it and gives 0, as does any other text outside the table.
  for (Case const &c : cases) EXPECT_EQ(kernelTypeEnum(c.text), c.type) << c.text;

  KernelDb all(15), reconstructed(4);
  EXPECT_TRUE(all.Better("SMITHED", "RECONSTRUCTED"));
  // The mask comes before the rank: Smithed is 8, and 8 & 4 is 0, so the higher quality is
  // refused.
  EXPECT_FALSE(reconstructed.Better("SMITHED", "RECONSTRUCTED"));
  // Equal quality counts as better as long as the mask allows it.
  EXPECT_TRUE(reconstructed.Better("RECONSTRUCTED", "RECONSTRUCTED"));
  EXPECT_FALSE(all.Better("PREDICTED", "RECONSTRUCTED"));
  // An unknown type is 0 and shares no bit with any mask, so it loses even against another unknown
  // type.
  EXPECT_FALSE(all.Better(kernelTypeEnum(""), kernelTypeEnum("")));
}

TEST_F(KernelDbTest, MatchesTimesConditionsAndCameraVersions) {
  std::string const day = "Time = (\"2005-01-01T00:00:00\", \"2005-01-02T00:00:00\")\n";
  // Each row is the body of one Selection group, tried at one instant with one camera version.
  // Time ranges are alternatives, while Match and CameraVersion conditions must all hold. The
  // values of a CameraVersion are conditions too: (1, 2) fits neither 1 nor 2, but ("1,2", 2-3)
  // fits 2 because both values list it. Inside one value the commas separate alternatives, yet an
  // item that is not a number spoils the value even after a hit, as in "2,x".
  struct Case {
    std::string selection;
    std::string instant;
    int version;
    bool fits;
  } cases[] = {
    {"", "1990-01-01T00:00:00", 2, true},
    {day, "2005-01-01T00:00:00", 2, true},
    {day, "2005-01-02T00:00:00", 2, true},
    {day, "2005-01-02T00:00:01", 2, false},
    {day + "Time = (\"2006-01-01T00:00:00\", \"2006-01-02T00:00:00\")\n",
     "2006-01-01T12:00:00", 2, true},
    {"Match = (Instrument, FilterName, \"  red   FILTER \")\n", "2005-01-01T00:00:00", 2, true},
    {"Match = (Instrument, Filter_Name, \"Red Filter\")\n", "2005-01-01T00:00:00", 2, true},
    {"Match = (Instrument, FilterName, \"Blue Filter\")\n", "2005-01-01T00:00:00", 2, false},
    {"Match = (Instrument, FilterName, \"Red Filter\")\nMatch = (Instrument, InstrumentId, "
     "Other)\n", "2005-01-01T00:00:00", 2, false},
    {"Match = (Missing, FilterName, \"Red Filter\")\n", "2005-01-01T00:00:00", 2, false},
    {"Match = (Instrument, NoSuchKey, \"Red Filter\")\n", "2005-01-01T00:00:00", 2, false},
    {"Match = (Instrument, FilterName)\n", "2005-01-01T00:00:00", 2, false},
    {day + "Match = (Instrument, FilterName, \"Blue\")\n", "2005-01-01T00:00:00", 2, false},
    {"CameraVersion = 1-3\n", "2005-01-01T00:00:00", 1, true},
    {"CameraVersion = 1-3\n", "2005-01-01T00:00:00", 3, true},
    {"CameraVersion = 1-3\n", "2005-01-01T00:00:00", 4, false},
    {"CameraVersion = 3-1\n", "2005-01-01T00:00:00", 2, true},
    {"CameraVersion = 3-1\n", "2005-01-01T00:00:00", 0, false},
    {"CameraVersion = \"2,4-5\"\n", "2005-01-01T00:00:00", 2, true},
    {"CameraVersion = \"2,4-5\"\n", "2005-01-01T00:00:00", 5, true},
    {"CameraVersion = \"2,4-5\"\n", "2005-01-01T00:00:00", 3, false},
    {"CameraVersion = (1, 2)\n", "2005-01-01T00:00:00", 1, false},
    {"CameraVersion = (1, 2)\n", "2005-01-01T00:00:00", 2, false},
    {"CameraVersion = (\"1,2\", 2-3)\n", "2005-01-01T00:00:00", 2, true},
    {"CameraVersion = 1-2000000000\n", "2005-01-01T00:00:00", 1999999999, true},
    {"CameraVersion = 2000000000-1\n", "2005-01-01T00:00:00", 2000000001, false},
    {"CameraVersion = \"x,2\"\n", "2005-01-01T00:00:00", 2, false},
    {"CameraVersion = \"2,x\"\n", "2005-01-01T00:00:00", 2, false},
    // Items run up to each comma: an empty one is not a number; a last comma
    // leaves nothing behind it.
    {"CameraVersion = \"1,,2\"\n", "2005-01-01T00:00:00", 2, false},
    {"CameraVersion = \",2\"\n", "2005-01-01T00:00:00", 2, false},
    {"CameraVersion = \"2,\"\n", "2005-01-01T00:00:00", 2, true},
    {"CameraVersion = \"1-3,x\"\n", "2005-01-01T00:00:00", 2, false},
    {"CameraVersion = (\"2,x\", 2)\n", "2005-01-01T00:00:00", 2, false},
    {"CameraVersion = 2\nCameraVersion = 3\n", "2005-01-01T00:00:00", 2, false},
  };
  Pvl lab = label();
  // An empty database is enough, because Matches reads only the label and the group it is given.
  KernelDb db(15);
  for (Case const &c : cases) {
    SCOPED_TRACE(c.selection + " at " + c.instant + " version " + std::to_string(c.version));
    Pvl sel = parse("Group = Selection\n" + c.selection + "End_Group\nEnd\n");
    EXPECT_EQ(db.Matches(lab, sel.FindGroup("Selection"), iTime(c.instant), c.version), c.fits);
  }

  // A Time with one value raises when its second value is read, unlike a Match with too few
  // values, which only makes the selection unfit.
  Pvl bad = parse("Group = Selection\nTime = \"2005-01-01T00:00:00\"\nEnd_Group\nEnd\n");
  EXPECT_NE(OrvaTest::errorsOf([&] {
    db.Matches(lab, bad.FindGroup("Selection"), iTime("2005-01-01T00:00:00"), 2);
  }), "");
}

TEST_F(KernelDbTest, FindAllRanksSelectionsByQualityThenByPlaceInTheObject) {
  std::string const text =
      "Object = SpacecraftPosition\n"
      "  Group = Selection\n    Time = (\"2005-01-01\", \"2005-01-02\")\n"
      "    Type = Reconstructed\n    File = a.bsp\n  End_Group\n"
      "  Group = Selection\n    Time = (\"2005-01-01\", \"2005-01-02\")\n"
      "    Type = Reconstructed\n    File = b.bsp\n    File = (base, b2.bsp)\n  End_Group\n"
      "  Group = Selection\n    Type = Predicted\n    File = c.bsp\n  End_Group\n"
      "  Group = Selection\n    File = none.bsp\n  End_Group\n"
      "  Group = Selection\n    Time = (\"2006-01-01\", \"2006-01-02\")\n"
      "    Type = Smithed\n    File = late.bsp\n  End_Group\n"
      "  Group = Other\n    File = other.bsp\n  End_Group\n"
      "End_Object\n"
      "Object = SpacecraftPointing\n"
      "  Group = Selection\n    Type = Smithed\n    File = s.bc\n  End_Group\n"
      "  Group = Selection\n    Type = Reconstructed\n    File = r.bc\n  End_Group\n"
      "End_Object\nEnd\n";
  Pvl lab = label();

  KernelDb all = database(text);
  // The underscore in the entry name does not hinder the lookup. Groups are visited from the last
  // to the first, so b is queued before a, which has the same quality. The selection without a
  // Type has quality 0 and comes last; late.bsp does not cover the label's times, and the group
  // named Other is no Selection.
  EXPECT_EQ(drain(all.FindAll("Spacecraft_Position", lab)),
            (std::vector<Files>{{"./b.bsp", "$base/b2.bsp"}, {"./a.bsp"}, {"./c.bsp"},
                                {"./none.bsp"}}));
  Kernel best = all.SpacecraftPosition(lab);
  EXPECT_EQ(best.kernelType, kernAttach::Reconstructed);
  EXPECT_EQ(best.kernels, (Files{"./b.bsp", "$base/b2.bsp"}));
  // A smithed selection wins wherever it stands in the object.
  EXPECT_EQ(all.SpacecraftPointing(lab).top().kernels, Files{"./s.bc"});

  // Mask 4 drops the Predicted selection, since 1 & 4 is 0. The one without a Type stays, because
  // the mask is tested only where a Type is given.
  KernelDb reconstructed = database(text, 4);
  std::priority_queue<Kernel> queue = reconstructed.FindAll("SpacecraftPosition", lab);
  EXPECT_EQ(drain(queue), (std::vector<Files>{{"./b.bsp", "$base/b2.bsp"}, {"./a.bsp"},
                                              {"./none.bsp"}}));
  EXPECT_EQ(reconstructed.SpacecraftPointing(lab).top().kernels, Files{"./r.bc"});

  // Without a stop time the search uses the start alone.
  Pvl late = label("2006-01-01T12:00:00", "");
  EXPECT_EQ(all.SpacecraftPosition(late).kernels, Files{"./late.bsp"});
  Pvl spanning = label("2005-01-01T12:00:00", "2006-01-01T12:00:00");
  // The selections a and b hold the start but not the end. The search for a continuation reaches
  // c.bsp, which has no Time and so covers both ends alone; it is queued by itself with the
  // quality of the selection it replaces, Reconstructed. late.bsp cannot continue them, as it does
  // not hold their end, 2005-01-02.
  EXPECT_EQ(all.SpacecraftPosition(spanning).kernels, Files{"./c.bsp"});

  // A database without the object gives nothing.
  EXPECT_TRUE(all.FindAll("Frame", lab).empty());
  Kernel none = all.Frame(lab);
  // Quality 0 with no files is how FindLast reports that nothing fitted; it does not raise.
  EXPECT_EQ(none.kernelType, 0);
  EXPECT_TRUE(none.kernels.empty());
  EXPECT_TRUE(KernelDb(15).Dem(lab).kernels.empty());
}

// The label runs from 00:10 to 01:00 and g.bc ends at 00:30. A continuation must hold both 00:30
// and 01:00: the h1/h2 selection from 00:20 does, gap.bc from 00:40 does not. untyped.bc covers
// the times but is passed over, because both selections must have a Type or both lack one.
TEST_F(KernelDbTest, ASelectionCoveringOnlyTheStartIsContinued) {
  std::string const text =
      "Object = SpacecraftPointing\n"
      "  Group = Selection\n    Time = (\"2005-01-01T00:00:00\", \"2005-01-01T00:30:00\")\n"
      "    Type = Reconstructed\n    File = g.bc\n  End_Group\n"
      "  Group = Selection\n    Time = (\"2005-01-01T00:20:00\", \"2005-01-01T02:00:00\")\n"
      "    Type = Predicted\n    File = h1.bc\n    File = h2.bc\n  End_Group\n"
      "  Group = Selection\n    Time = (\"2005-01-01T00:40:00\", \"2005-01-01T02:00:00\")\n"
      "    Type = Predicted\n    File = gap.bc\n  End_Group\n"
      "  Group = Selection\n    Time = (\"2005-01-01T00:20:00\", \"2005-01-01T02:00:00\")\n"
      "    File = untyped.bc\n  End_Group\n"
      "End_Object\nEnd\n";
  Pvl lab = label("2005-01-01T00:10:00", "2005-01-01T01:00:00");
  // Mask 4 forbids Predicted as a starting selection, but it is not applied to the continuation,
  // so the Predicted h files can still complete g.bc.
  KernelDb db = database(text, 4);
  std::priority_queue<Kernel> queue = db.FindAll("SpacecraftPointing", lab);
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.top().kernelType, kernAttach::Reconstructed);
  // The record keeps the quality of the starting selection, and the files of the continuation
  // follow in reverse order.
  EXPECT_EQ(queue.top().kernels, (Files{"./g.bc", "./h2.bc", "./h1.bc"}));
}

TEST_F(KernelDbTest, FileNamesVersionsAndErrors) {
  OrvaTest::writeFile(dir.file("k_0001.bsp"), "");
  OrvaTest::writeFile(dir.file("k_0003.bsp"), "");
  std::string const text =
      "Object = Instrument\n"
      "  Group = Selection\n    File = \"" + dir.path() + "/k_????.bsp\"\n"
      "    file = ignored.ti\n  End_Group\n"
      "End_Object\n"
      "Object = Frame\n"
      "  Group = Selection\n    File = (a, b, c)\n  End_Group\n"
      "End_Object\nEnd\n";
  OrvaTest::writeFile(dir.file("kernels.db"), text);
  Pvl lab = label();

  KernelDb fromFile(dir.file("kernels.db"), 15);
  EXPECT_EQ(fromFile.Instrument(lab).kernels, Files{dir.path() + "/k_0003.bsp"});
  // Three values are neither a plain name nor a variable with a path. The error surfaces only when
  // the selection is used, so the same database still served Instrument above.
  OrvaTest::expectError([&] { fromFile.Frame(lab); }, iException::ParseError,
      "Invalid File keyword value in [Group = Selection] in database file [" +
      dir.file("kernels.db") + "]");
  OrvaTest::expectError([&] { database(text).Frame(lab); }, iException::ParseError,
      "Invalid File keyword value in [Group = Selection] in database file [internal stream]");

  Pvl noStart = label();
  noStart.FindObject("OrvaCube").FindGroup("Instrument").DeleteKeyword("StartTime");
  // The entry has to exist in the database: for an absent object FindAll returns before it reads
  // StartTime, and nothing would be raised.
  EXPECT_NE(OrvaTest::errorsOf([&] { fromFile.Instrument(noStart); }), "");
}

TEST_F(KernelDbTest, SystemDatabasesComeFromTheDataArea) {
  iTime warmUp("2005-01-01T00:00:00");  // the leap seconds are loaded before Base moves
  OrvaTest::TempDir base, mission;
  // A database whose objects each select one file: the database itself.
  auto db = [](OrvaTest::TempDir const &root, std::string const &dir, std::string const &name,
               std::string const &objects) {
    std::filesystem::create_directories(root.file(dir));
    std::istringstream entries(objects);
    std::string text, entry;
    // Since each selection names its own database file, the file a search returns tells which
    // database the object was read from.
    while (entries >> entry) {
      text += "Object = " + entry + "\n  Group = Selection\n    File = \"" + dir + "/" + name +
              "\"\n  End_Group\nEnd_Object\n";
    }
    OrvaTest::writeFile(root.file(dir + "/" + name), text + "End\n");
  };
  db(base, "kernels/lsk", "kernels.0001.db", "LeapSecond");
  // Two versions side by side show that only the highest one is read.
  db(base, "kernels/lsk", "kernels.0002.db", "LeapSecond");
  db(base, "kernels/pck", "kernels.0001.db", "TargetAttitudeShape");
  db(base, "kernels/spk", "kernels.0001.db", "TargetPosition");
  db(base, "dems", "kernels.0001.db", "Dem");
  // The mission has its own pck directory, so its database is read instead of the one under base.
  db(mission, "kernels/pck", "kernels.0005.db", "TargetAttitudeShape");
  db(mission, "kernels/ck", "kernels.0001.db", "SpacecraftPointing");
  db(mission, "kernels/fk", "kernels.0001.db", "Frame");
  db(mission, "kernels/ik", "kernels.0001.db", "Instrument");
  db(mission, "kernels/sclk", "kernels.0001.db", "SpacecraftClock");
  // This mission has no tspk directory, so TargetPosition comes from the spk database under base.
  // That one is added earlier than this file, and the first object of a name is the one found, so
  // the TargetPosition here must not win.
  db(mission, "kernels/spk", "kernels.0007.db", "SpacecraftPosition TargetPosition");
  db(mission, "kernels/iak", "kernels.0001.db", "InstrumentAddendum");

  PvlGroup &dataDir = Preference::Preferences(false).FindGroup("DataDirectory");
  // A copy, not a reference: the keyword in the group is about to be replaced, and the old value
  // is needed to restore it.
  PvlKeyword oldBase = dataDir["Base"];
  dataDir.AddKeyword(PvlKeyword("Base", base.path()), PvlContainer::Replace);
  dataDir.AddKeyword(PvlKeyword("OrvaTestMission", mission.path()), PvlContainer::Replace);

  Pvl lab = label();
  KernelDb system(15);
  // The mission is looked up before any database is added, so the failed call leaves system empty
  // for the real load.
  std::string missing = OrvaTest::errorsOf([&] { system.LoadSystemDb("NoSuchMission"); });
  system.LoadSystemDb("OrvaTestMission");
  // Base is restored before the searches, which work on the contents already read into system.
  dataDir.AddKeyword(oldBase, PvlContainer::Replace);

  EXPECT_NE(missing, "");
  struct Case {
    Kernel kernel;
    std::string file;
  } cases[] = {
    {system.LeapSecond(lab), "kernels/lsk/kernels.0002.db"},
    {system.TargetAttitudeShape(lab), "kernels/pck/kernels.0005.db"},
    {system.TargetPosition(lab), "kernels/spk/kernels.0001.db"},
    {system.Dem(lab), "dems/kernels.0001.db"},
    {system.SpacecraftPointing(lab).top(), "kernels/ck/kernels.0001.db"},
    {system.Frame(lab), "kernels/fk/kernels.0001.db"},
    {system.Instrument(lab), "kernels/ik/kernels.0001.db"},
    {system.SpacecraftClock(lab), "kernels/sclk/kernels.0001.db"},
    {system.SpacecraftPosition(lab), "kernels/spk/kernels.0007.db"},
    {system.InstrumentAddendum(lab), "kernels/iak/kernels.0001.db"},
  };
  for (Case const &c : cases) EXPECT_EQ(c.kernel.kernels, Files{c.file});
}
