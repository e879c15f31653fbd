/*
 * Drives the list class with small cube labels that the tests write to a temporary directory, so
 * no image data is needed. A global environment first points the serial number translation at test
 * tables. The label helper then builds files with a known clock, instrument and target, and the
 * tests add them and compare positions, serial numbers and observation numbers. Failures are
 * compared as whole message stacks split into lines, which pins both the cause and the context
 * added on top of it. Several tests go on using a list after a rejected addition, to show that the
 * failure left no entry behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SerialNumberList.h"

using namespace Orva;

namespace {
  // Keyword names with their values; a vector keeps them in the order in which they go into the
  // label.
  typedef std::vector<std::pair<std::string, std::string> > Keywords;
  typedef std::vector<std::string> Texts;

  //! Points the data area at the test tables of SerialNumber.
  class SerialNumberData : public ::testing::Environment {
    public:
      // GoogleTest runs this once before the first test, so the tables are in place before a label
      // is translated. Replace makes the test paths take over from entries of the same name that
      // the preferences already hold.
      void SetUp() override {
        std::string root = OrvaTest::sourceDir() + "/src/base/objs/SerialNumber/testdata";
        PvlGroup &dataDir = Preference::Preferences().FindGroup("DataDirectory");
        dataDir.AddKeyword(PvlKeyword("Base", root + "/base"), PvlContainer::Replace);
        dataDir.AddKeyword(PvlKeyword("Alpha", root + "/alpha"), PvlContainer::Replace);
      }
  };

  ::testing::Environment *const serialNumberData =
      ::testing::AddGlobalTestEnvironment(new SerialNumberData);

  /**
   * Cube labels in a temporary directory. The test tables give an instrument
   * CAM the serial number ALPHA_ORBITER/CAM/<clock>/<ccd> and the observation
   * number ALPHA_ORBITER/CAM; an instrument PLAIN gives
   * ALPHA_ORBITER/PLAIN/<clock> for both.
   */
  class Labels {
    public:
      //! Writes a label whose OrvaCube object holds the given groups.
      std::string write(const std::string &name, const std::vector<PvlGroup> &groups) {
        // The object name matters: adding a file whose label has no OrvaCube object fails before
        // targets or serial numbers are looked at, as UnreadableLabels shows.
        PvlObject cube("OrvaCube");
        for (unsigned int i = 0; i < groups.size(); i++) cube.AddGroup(groups[i]);
        Pvl label;
        label.AddObject(cube);
        // Files of one Labels object share a directory, so a name used twice in a test would lead
        // to the same path. The tests give each file its own name.
        std::string file = m_dir.file(name);
        label.Write(file);
        return file;
      }

      //! A label with an Instrument group of the test mission.
      std::string instrument(const std::string &name, const std::string &id,
                             const std::string &clock, const std::string &target = "Mars") {
        // CcdId is fixed at 3, so the clock is what tells two CAM cubes apart: clock "1" gives
        // ALPHA_ORBITER/CAM/1/3 and clock "2" gives ALPHA_ORBITER/CAM/2/3. The target does not
        // enter the serial number, so it can be varied on its own.
        return write(name, {group("Instrument", {{"SpacecraftName", "ALPHA_ORBITER"},
                                                 {"InstrumentId", id},
                                                 {"SpacecraftClockCount", clock},
                                                 {"CcdId", "3"},
                                                 {"TargetName", target}})});
      }

      //! A list file naming the given files.
      std::string list(const std::string &name, const Texts &files) {
        std::string text;
        // Names are written exactly as given, one to a line. A relative name therefore stays
        // relative in the list file and depends on the working directory when the list is read.
        for (unsigned int i = 0; i < files.size(); i++) text += files[i] + "\n";
        std::string file = m_dir.file(name);
        OrvaTest::writeFile(file, text);
        return file;
      }

      // Static, so that a test can build a group first and hand it to write, alone or with others.
      // An empty keyword list gives a group that has a name and nothing else.
      static PvlGroup group(const std::string &name, const Keywords &keywords) {
        PvlGroup g(name);
        for (unsigned int i = 0; i < keywords.size(); i++) {
          g.AddKeyword(PvlKeyword(keywords[i].first, keywords[i].second));
        }
        return g;
      }

      std::string path() const { return m_dir.path(); }

    private:
      OrvaTest::TempDir m_dir;
  };

  //! The error lines that f left, newest first.
  Texts errorLines(const std::function<void()> &f) {
    // The text is cut at each newline: "x\ny" gives "x" and "y". Text ending in a newline would
    // give a last, empty line, and empty text gives no lines at all, so tests that index the
    // result check its size first.
    std::string text = OrvaTest::errorsOf(f);
    Texts lines;
    std::string::size_type start = 0;
    while (start <= text.size() && !text.empty()) {
      std::string::size_type end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      // Steps over the newline. After the last line this is size + 1, which ends the loop.
      start = end + 1;
    }
    return lines;
  }
}

TEST(SerialNumberList, AddAndLookUp) {
  Labels labels;
  std::string a = labels.instrument("a.cub", "CAM", "1");
  std::string b = labels.instrument("b.cub", "PLAIN", "2");
  std::string c = labels.instrument("c.cub", "CAM", "3");

  // The target check is on by default. The three labels share the default target Mars, so it does
  // not interfere here.
  SerialNumberList list;
  EXPECT_EQ(list.Size(), 0);
  list.Add(a);
  {
    // A relative name is stored expanded.
    OrvaTest::WorkingDirectory here(labels.path());
    list.Add("b.cub");
  }
  // The file name fallback is allowed but not needed: the label translates, so the serial number
  // expected below is the translated one and not "c.cub".
  list.Add(c, true);
  // Stops the test on a wrong size, since the loop below would otherwise ask for positions that do
  // not exist.
  ASSERT_EQ(list.Size(), 3);

  struct Entry { std::string file, serial, observation; };
  // Entries stand in order of addition, so the loop index is also the expected position. The PLAIN
  // cube has one value for both numbers, while the two CAM cubes share an observation number.
  std::vector<Entry> entries = {
    {a, "ALPHA_ORBITER/CAM/1/3", "ALPHA_ORBITER/CAM"},
    {b, "ALPHA_ORBITER/PLAIN/2", "ALPHA_ORBITER/PLAIN/2"},
    {c, "ALPHA_ORBITER/CAM/3/3", "ALPHA_ORBITER/CAM"},
  };
  // Checks each entry in all directions, from position, serial number and file name, so that the
  // vector and both maps are shown to agree.
  for (int i = 0; i < 3; i++) {
    const Entry &e = entries[i];
    SCOPED_TRACE(e.serial);
    EXPECT_EQ(list.Filename(i), e.file);
    EXPECT_EQ(list.SerialNumber(i), e.serial);
    EXPECT_EQ(list.ObservationNumber(i), e.observation);
    EXPECT_EQ(list.SerialNumberIndex(e.serial), i);
    EXPECT_EQ(list.Filename(e.serial), e.file);
    EXPECT_EQ(list.FilenameIndex(e.file), i);
    EXPECT_EQ(list.SerialNumber(e.file), e.serial);
    EXPECT_TRUE(list.HasSerialNumber(e.serial));
    EXPECT_TRUE(list.HasSerialNumber(QString::fromStdString(e.serial)));
  }
  // An observation number is not accepted as a serial number, even though it is the leading part
  // of two listed ones. The three calls also go through the three overloads: character pointer,
  // QString and std::string.
  EXPECT_FALSE(list.HasSerialNumber("ALPHA_ORBITER/CAM"));
  EXPECT_FALSE(list.HasSerialNumber(QString("Unknown")));
  EXPECT_FALSE(list.HasSerialNumber(std::string("")));

  // Lookups by file name expand the name first.
  {
    OrvaTest::WorkingDirectory here(labels.path());
    // Expansion turns "./c.cub" into the stored absolute name, so position 2 is found although the
    // spelling differs.
    EXPECT_EQ(list.FilenameIndex("./c.cub"), 2);
    // The "+2" after the name does not take part in the lookup, so the entry for c.cub is found.
    EXPECT_EQ(list.SerialNumber("c.cub+2"), "ALPHA_ORBITER/CAM/3/3");
  }
}

TEST(SerialNumberList, LookupErrors) {
  Labels labels;
  SerialNumberList list(false);
  list.Add(labels.instrument("a.cub", "CAM", "1"));

  // std::function lets lambdas of different types stand in one table, each beside the message it
  // must produce.
  struct Case { std::function<void()> f; std::string message; };
  std::string missing = labels.path() + "/zz.cub";
  // With one entry, position 0 is the only valid index, so -1 and 1 probe just outside both ends.
  // "ALPHA" is a leading part of the listed observation number and must still fail, because
  // observation numbers are compared whole.
  std::vector<Case> cases = {
    {[&]() { list.SerialNumberIndex("X"); },
     "Requested serial number [X] does not exist in the list"},
    {[&]() { list.Filename(std::string("X")); },
     "Requested serial number [X] does not exist in the list"},
    {[&]() { list.Delete("X"); }, "Requested serial number [X] does not exist in the list"},
    {[&]() { list.FilenameIndex(missing); },
     "Requested filename [" + missing + "]does not exist in the list"},
    {[&]() { list.SerialNumber(missing); },
     "Requested filename [" + missing + "]does not exist in the list"},
    {[&]() { list.Filename(-1); }, "Index [-1] is invalid"},
    {[&]() { list.SerialNumber(-1); }, "Index [-1] is invalid"},
    {[&]() { list.SerialNumber(1); }, "Index [1] is invalid"},
    {[&]() { list.ObservationNumber(1); }, "Index [1] is invalid"},
    {[&]() { list.PossibleSerialNumbers("ALPHA"); },
     "Requested observation number [ALPHA] does not exist in the list"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    // These failures are of kind ProgrammerError, unlike the rejected files in the tests below,
    // which are reported as user errors.
    OrvaTest::expectError(c.f, iException::ProgrammerError, c.message);
  }
  // The failed Delete and the failed lookups have left the single entry in place.
  EXPECT_EQ(list.Size(), 1);
}

TEST(SerialNumberList, RejectsDuplicates) {
  Labels labels;
  std::string a = labels.instrument("a.cub", "CAM", "1");
  // Same instrument and clock as a.cub under another file name, so both translate to
  // ALPHA_ORBITER/CAM/1/3.
  std::string copy = labels.instrument("copy.cub", "CAM", "1");
  SerialNumberList list;
  list.Add(a);

  // The newest line, naming the file that was refused, comes first and the cause follows it.
  Texts lines = errorLines([&]() { list.Add(copy); });
  Texts expected = {
    "**USER ERROR** File [" + copy + "] can not be added to serial number list",
    "**USER ERROR** Duplicate, serial number [ALPHA_ORBITER/CAM/1/3] from files [" + a +
        "] and [" + copy + "].",
  };
  EXPECT_EQ(lines, expected);

  OrvaTest::WorkingDirectory here(labels.path());
  // The same file under a relative name is caught as well. The message shows the listed file
  // expanded and the new one as the caller wrote it, which is why [a.cub] appears without its
  // directory.
  lines = errorLines([&]() { list.Add("a.cub"); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "**USER ERROR** Duplicate, serial number [ALPHA_ORBITER/CAM/1/3] from "
                      "files [" + a + "] and [a.cub].");
  EXPECT_EQ(list.Size(), 1);
  // The refused additions must not have touched the file map: a.cub still leads to position 0.
  EXPECT_EQ(list.FilenameIndex(a), 0);
}

TEST(SerialNumberList, TargetCheck) {
  Labels labels;
  std::string mars = labels.instrument("mars.cub", "CAM", "1", "Mars");
  // Differs from the first target in case alone. Targets are compared in upper case, so "Mars" and
  // "MARS" agree and this cube is accepted.
  std::string upper = labels.instrument("upper.cub", "CAM", "2", "MARS");
  std::string moon = labels.instrument("moon.cub", "CAM", "3", "Moon");

  SerialNumberList checked(true);
  checked.Add(mars);
  checked.Add(upper);
  // The message quotes the upper-cased forms, MOON and MARS, and not the words in the labels.
  Texts lines = errorLines([&]() { checked.Add(moon); });
  Texts expected = {
    "**USER ERROR** File [" + moon + "] can not be added to serial number list",
    "**USER ERROR** Target name of [MOON] from file [" + moon + "] does not match [MARS]",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(checked.Size(), 2);

  // With the check off the same two cubes, Mars and Moon, can stand in one list.
  SerialNumberList unchecked(false);
  unchecked.Add(mars);
  unchecked.Add(moon);
  EXPECT_EQ(unchecked.Size(), 2);

  // A missing TargetName is the lookup error, under the list's message.
  std::string noTarget = labels.write("notarget.cub", {Labels::group("Instrument",
      {{"SpacecraftName", "ALPHA_ORBITER"}, {"InstrumentId", "CAM"},
       {"SpacecraftClockCount", "4"}, {"CcdId", "3"}})});
  lines = errorLines([&]() { checked.Add(noTarget); });
  ASSERT_EQ(lines.size(), 2u);
  // A position of 0 means that the line begins with this text; what follows it is left open.
  EXPECT_EQ(lines[1].find("**PVL ERROR** Keyword [TargetName] does not exist"), 0u) << lines[1];
}

// The list target is set by the first file that reaches the comparison,
// even when that file is then rejected.
TEST(SerialNumberList, RejectedFileSetsTarget) {
  Labels labels;
  // The tables have no translation for NO_SUCH_ID, so this cube fails at the serial number, a step
  // that comes after the target comparison.
  std::string untranslatable = labels.instrument("u.cub", "NO_SUCH_ID", "1", "Moon");
  std::string mars = labels.instrument("mars.cub", "CAM", "1", "Mars");
  SerialNumberList list(true);
  EXPECT_NE(OrvaTest::errorsOf([&]() { list.Add(untranslatable); }), "");
  // The list is still empty, yet its target is already MOON from the refused file, so a valid Mars
  // cube is refused too. Setting the target after the serial number check instead would change
  // this result.
  Texts lines = errorLines([&]() { list.Add(mars); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "**USER ERROR** Target name of [MARS] from file [" + mars +
                      "] does not match [MOON]");
  EXPECT_EQ(list.Size(), 0);
}

TEST(SerialNumberList, MapProjectedCubes) {
  Labels labels;
  // A projected cube has no Instrument group here, just a Mapping group that carries the target.
  PvlGroup mapping = Labels::group("Mapping", {{"TargetName", "Mars"}});
  std::string projected = labels.write("map.cub", {mapping});
  std::string bare = labels.write("bare.cub", {Labels::group("Other", {})});

  SerialNumberList list(true);
  // Without the file name fallback the target is looked for in the Instrument group alone, so the
  // Mapping group does not help and the message names Instrument only.
  Texts lines = errorLines([&]() { list.Add(projected, false); });
  Texts expected = {
    "**USER ERROR** File [" + projected + "] can not be added to serial number list",
    "**USER ERROR** Unable to find Instrument group in " + projected + " for comparing target",
  };
  EXPECT_EQ(lines, expected);

  // With the fallback the Mapping group supplies the target, and the file
  // name the serial and observation numbers.
  list.Add(projected, true);
  ASSERT_EQ(list.Size(), 1);
  // The fallback uses the file name without its directory, while the entry still holds the full
  // path, as the lookup by "map.cub" below shows.
  EXPECT_EQ(list.SerialNumber(0), "map.cub");
  EXPECT_EQ(list.ObservationNumber(0), "map.cub");
  EXPECT_EQ(list.Filename(std::string("map.cub")), projected);

  // This label has neither group, so even with the fallback there is no target to compare, and the
  // message now names both groups.
  lines = errorLines([&]() { list.Add(bare, true); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "**USER ERROR** Unable to find Instrument or Mapping group in " + bare +
                      " for comparing target");

  // Without the target check neither group is needed.
  SerialNumberList unchecked(false);
  // With the target check off the missing groups do not matter, and the file name serves as the
  // serial number.
  unchecked.Add(bare, true);
  EXPECT_EQ(unchecked.SerialNumber(0), "bare.cub");
}

TEST(SerialNumberList, UnknownSerialNumbers) {
  Labels labels;
  // The Instrument group and its target are in order; it is the instrument name that cannot be
  // translated, which yields the serial number "Unknown".
  std::string file = labels.instrument("odd.cub", "NO_SUCH_ID", "1");
  SerialNumberList list;
  Texts lines = errorLines([&]() { list.Add(file); });
  Texts expected = {
    "**USER ERROR** File [" + file + "] can not be added to serial number list",
    "**USER ERROR** Invalid serial number [Unknown] from file [" + file + "]",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(list.Size(), 0);

  // The refusal left no entry, so the same file can be added now. With the fallback allowed, the
  // untranslatable serial number is replaced by the file name.
  list.Add(file, true);
  EXPECT_EQ(list.SerialNumber(0), "odd.cub");
  EXPECT_EQ(list.ObservationNumber(0), "odd.cub");
}

// Errors of reading the label reach the caller as they are.
TEST(SerialNumberList, UnreadableLabels) {
  Labels labels;
  SerialNumberList list;
  std::string missing = labels.path() + "/missing.cub";
  OrvaTest::expectError([&]() { list.Add(missing); }, iException::IoError,
                        "Unable to open [" + missing + "]");

  std::string noCube = labels.path() + "/nocube.cub";
  // Well-formed PVL whose Instrument group stands at the top level, outside an OrvaCube object, so
  // the file opens and parses but is not a cube label.
  OrvaTest::writeFile(noCube, "Group = Instrument\nEnd_Group\nEnd\n");
  Texts lines = errorLines([&]() { list.Add(noCube); });
  // A single line: the "can not be added" message is not put on top when the label itself cannot
  // be used.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "**PVL ERROR** Unable to find object [OrvaCube] in file [" + noCube + "]");
  EXPECT_EQ(list.Size(), 0);
}

TEST(SerialNumberList, FromListFile) {
  Labels labels;
  std::string a = labels.instrument("a.cub", "CAM", "1");
  std::string b = labels.instrument("b.cub", "CAM", "2");
  std::string c = labels.instrument("c.cub", "CAM", "3");
  std::string listFile = labels.list("cubes.lis", {a, b, c});

  Progress progress;
  // The constructor adds the files in the order of the list file, so the third line ends up at
  // position 2.
  SerialNumberList list(listFile, true, &progress);
  ASSERT_EQ(list.Size(), 3);
  EXPECT_EQ(list.SerialNumber(2), "ALPHA_ORBITER/CAM/3/3");
  // The count in the text is the number of names in the list file.
  EXPECT_EQ(progress.Text(), "Creating Orva 3 serial numbers from list file.");

  // Without a progress object, which defaults to NULL, the same list is built silently.
  SerialNumberList quiet(listFile, false);
  EXPECT_EQ(quiet.Size(), 3);
}

TEST(SerialNumberList, FailingListFile) {
  Labels labels;
  std::string a = labels.instrument("a.cub", "CAM", "1");
  std::string b = labels.instrument("b.cub", "CAM", "2");
  std::string bad = labels.instrument("bad.cub", "NO_SUCH_ID", "3");
  std::string d = labels.instrument("d.cub", "CAM", "4");
  // The list file and the entry "bad.cub" are both given by relative name, so the working
  // directory must be the one that holds them.
  OrvaTest::WorkingDirectory here(labels.path());
  std::string listFile = labels.list("cubes.lis", {a, b, "bad.cub", d});

  // Three levels are stacked: the list file, the refused cube and the cause. The middle line shows
  // the expanded name and the last one the name as written in the list. The valid cubes before and
  // after the bad one add no lines.
  Texts lines = errorLines([&]() { SerialNumberList list("cubes.lis", true, NULL); });
  Texts expected = {
    "**USER ERROR** Can't open or invalid file list [cubes.lis]",
    "**USER ERROR** File [" + bad + "] can not be added to serial number list",
    "**USER ERROR** Invalid serial number [Unknown] from file [bad.cub]",
  };
  EXPECT_EQ(lines, expected);

  // A list file that does not exist gets the same top line as one with a bad entry. The lines
  // beneath it are not compared.
  Texts missing = errorLines([&]() { SerialNumberList list("nothere.lis"); });
  ASSERT_FALSE(missing.empty());
  EXPECT_EQ(missing[0], "**USER ERROR** Can't open or invalid file list [nothere.lis]");
}

TEST(SerialNumberList, DeleteMovesLaterEntries) {
  Labels labels;
  std::string a = labels.instrument("a.cub", "CAM", "1");
  std::string b = labels.instrument("b.cub", "PLAIN", "2");
  std::string c = labels.instrument("c.cub", "CAM", "3");
  SerialNumberList list;
  list.Add(a);
  list.Add(b);
  list.Add(c);

  // Removing position 0 moves b.cub from 1 to 0 and c.cub from 2 to 1. The checks below ask the
  // vector and both maps, since a map left with old positions would return the wrong entry.
  list.Delete("ALPHA_ORBITER/CAM/1/3");
  ASSERT_EQ(list.Size(), 2);
  EXPECT_FALSE(list.HasSerialNumber("ALPHA_ORBITER/CAM/1/3"));
  EXPECT_EQ(list.Filename(0), b);
  EXPECT_EQ(list.Filename(1), c);
  EXPECT_EQ(list.SerialNumberIndex("ALPHA_ORBITER/PLAIN/2"), 0);
  EXPECT_EQ(list.SerialNumberIndex("ALPHA_ORBITER/CAM/3/3"), 1);
  EXPECT_EQ(list.Filename(std::string("ALPHA_ORBITER/CAM/3/3")), c);
  EXPECT_EQ(list.FilenameIndex(b), 0);
  EXPECT_EQ(list.FilenameIndex(c), 1);
  // The name must be gone from the file map as well, not just the serial number from the other
  // one.
  EXPECT_NE(OrvaTest::errorsOf([&]() { list.FilenameIndex(a); }), "");

  // The removed cube can be added again, at the end.
  list.Add(a);
  // The order is now b, c, a, so the cube that was first comes back at position 2.
  EXPECT_EQ(list.SerialNumberIndex("ALPHA_ORBITER/CAM/1/3"), 2);
  EXPECT_EQ(list.FilenameIndex(a), 2);

  // Removes the middle entry this time: a.cub moves from 2 to 1, while b.cub in front of it keeps
  // position 0.
  list.Delete("ALPHA_ORBITER/CAM/3/3");
  EXPECT_EQ(list.FilenameIndex(a), 1);
  EXPECT_EQ(list.SerialNumber(1), "ALPHA_ORBITER/CAM/1/3");
}

TEST(SerialNumberList, PossibleSerialNumbersMatchExactly) {
  Labels labels;
  SerialNumberList list;
  list.Add(labels.instrument("a.cub", "CAM", "1"));
  list.Add(labels.instrument("p1.cub", "PLAIN", "1"));
  // Its observation number, ALPHA_ORBITER/PLAIN/10, begins with that of p1.cub. A comparison by
  // leading text would return both cubes for ALPHA_ORBITER/PLAIN/1.
  list.Add(labels.instrument("p10.cub", "PLAIN", "10"));
  list.Add(labels.instrument("b.cub", "CAM", "2"));

  // The two CAM cubes lie at positions 0 and 3, and their serial numbers come back in list order.
  EXPECT_EQ(list.PossibleSerialNumbers("ALPHA_ORBITER/CAM"),
            (Texts{"ALPHA_ORBITER/CAM/1/3", "ALPHA_ORBITER/CAM/2/3"}));
  EXPECT_EQ(list.PossibleSerialNumbers("ALPHA_ORBITER/PLAIN/1"),
            (Texts{"ALPHA_ORBITER/PLAIN/1"}));
  // No match is an error and not an empty result, so a caller need not test for an empty vector.
  OrvaTest::expectError([&]() { list.PossibleSerialNumbers("ALPHA_ORBITER"); },
                        iException::ProgrammerError,
                        "Requested observation number [ALPHA_ORBITER] does not exist in the list");
}

TEST(SerialNumberList, CopyKeepsEverything) {
  Labels labels;
  SerialNumberList list(true);
  list.Add(labels.instrument("a.cub", "CAM", "1", "Mars"));

  // A copy has its own entries and maps: the addition below grows the copy to 2 and leaves the
  // original at 1.
  SerialNumberList copy(list);
  copy.Add(labels.instrument("b.cub", "CAM", "2", "Mars"));
  EXPECT_EQ(list.Size(), 1);
  ASSERT_EQ(copy.Size(), 2);
  EXPECT_EQ(copy.SerialNumberIndex("ALPHA_ORBITER/CAM/1/3"), 0);
  // The copy keeps the target check and the list target.
  std::string moon = labels.instrument("moon.cub", "CAM", "3", "Moon");
  // Mars was taken over from the original, so a Moon cube is refused by the copy too.
  EXPECT_NE(OrvaTest::errorsOf([&]() { copy.Add(moon); }), "");
}
