/*
 * Checks how observation numbers are composed from labels and files, and how they pick serial
 * numbers out of a list. A global environment redirects the data directories before the tests run,
 * because a table that has been read stays in use for the rest of the process. Most labels are
 * built in memory for one mission and lead to fixed test tables, with the instrument name choosing
 * the case. The tests of the kept translation state write their own tables into a scratch
 * directory, under mission and instrument pairs that no other test here uses, so the order of
 * tests does not matter to them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "iException.h"
#include "ObservationNumber.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SerialNumber.h"
#include "SerialNumberList.h"

using namespace Orva;

namespace {
  typedef std::vector<std::pair<std::string, std::string> > Keywords;
  typedef std::vector<std::string> Texts;

  // Set between SetUp and TearDown of the environment below; test bodies may use it, static
  // initialisers may not.
  OrvaTest::TempDir *scratchArea = NULL;

  /**
   * Points the data area at the test tables of SerialNumber before the
   * first composition, and Scratch at a directory that tests fill.
   */
  class SerialNumberData : public ::testing::Environment {
    public:
      void SetUp() override {
        scratchArea = new OrvaTest::TempDir;
        ::mkdir(scratchArea->file("translations").c_str(), 0777);
        std::string root = OrvaTest::sourceDir() + "/src/base/objs/SerialNumber/testdata";
        // The reference matters: the keywords have to change the process-wide preferences
        // themselves.
        PvlGroup &dataDir = Preference::Preferences().FindGroup("DataDirectory");
        dataDir.AddKeyword(PvlKeyword("Base", root + "/base"), PvlContainer::Replace);
        dataDir.AddKeyword(PvlKeyword("Alpha", root + "/alpha"), PvlContainer::Replace);
        dataDir.AddKeyword(PvlKeyword("Scratch", scratchArea->path()), PvlContainer::Replace);
      }

      void TearDown() override {
        delete scratchArea;
        scratchArea = NULL;
      }
  };

  ::testing::Environment *const serialNumberData =
      ::testing::AddGlobalTestEnvironment(new SerialNumberData);

  // Builds a label in memory with the keywords in the group Instrument of the object OrvaCube, the
  // place that InputPosition names in the tables written below.
  Pvl makeLabel(const Keywords &keywords) {
    PvlGroup instrument("Instrument");
    for (unsigned int i = 0; i < keywords.size(); i++) {
      instrument.AddKeyword(PvlKeyword(keywords[i].first, keywords[i].second));
    }
    PvlObject cube("OrvaCube");
    cube.AddGroup(instrument);
    Pvl label;
    label.AddObject(cube);
    return label;
  }

  //! A label of the mission ALPHA_ORBITER with the given clock count and CCD 3.
  Pvl alphaLabel(const std::string &instrument, const std::string &clock = "1234.5") {
    // With instrument CAM the defaults give the serial number ALPHA_ORBITER/CAM/1234.5/3, of which
    // the first two keys form the observation number.
    return makeLabel({{"SpacecraftName", "ALPHA_ORBITER"}, {"InstrumentId", instrument},
                      {"SpacecraftClockCount", clock}, {"CcdId", "3"}});
  }

  // The text of a table with one serial key, the unchanged value of inputKey. The text in top goes
  // ahead of the group, so a keyword there is top-level, where ObservationKeys is looked up; it
  // must bring its own newline.
  std::string oneKeyTable(const std::string &inputKey, const std::string &top = "") {
    return top +
           "Group = Key\n"
           "  Auto\n"
           "  InputKey       = " + inputKey + "\n"
           "  InputPosition  = (OrvaCube, Instrument)\n"
           "  OutputName     = Keyword1\n"
           "  OutputPosition = (Group, SerialNumberKeywords)\n"
           "  Translation    = (*, *)\n"
           "End_Group\n"
           "End\n";
  }
}

// The bad key counts show that the two numbers fail separately: text, or a count above the number
// of keys, makes the observation number fall back while the serial number of the same label stays
// 1234.5/3. A count of 0 still yields the first key, as 1 does.
TEST(ObservationNumber, ComposesFirstKeys) {
  struct Case {
    std::string what;
    std::string instrument;
    std::string observation;  // "" when the label cannot be translated
    std::string serial;
  };
  std::vector<Case> cases = {
    {"two of four keys", "CAM", "ALPHA_ORBITER/CAM", "ALPHA_ORBITER/CAM/1234.5/3"},
    {"no ObservationKeys: all keys", "PLAIN", "ALPHA_ORBITER/PLAIN/1234.5",
     "ALPHA_ORBITER/PLAIN/1234.5"},
    {"single key", "ONE_KEY", "1234.5", "1234.5"},
    {"ObservationKeys 0", "OBS_ZERO", "1234.5", "1234.5/3"},
    {"ObservationKeys 1", "OBS_ONE", "1234.5", "1234.5/3"},
    {"ObservationKeys not an integer", "OBS_TEXT", "", "1234.5/3"},
    {"ObservationKeys above the key count", "OBS_BIG", "", "1234.5/3"},
    {"extra keyword in the key group", "EXTRA", "", ""},
    {"no table on disk", "MISSING", "", ""},
    {"unreadable table", "BROKEN", "", ""},
    {"unknown instrument", "NOT_AN_INSTRUMENT", "", ""},
    {"instrument name leading out of the table folder", "ESCAPE", "", ""},
  };
  OrvaTest::TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Pvl label = alphaLabel(c.instrument);
    // A label built in memory has no file name to fall back on, so both values of def2filename
    // lead to Unknown.
    std::string expected = c.observation.empty() ? "Unknown" : c.observation;
    EXPECT_EQ(ObservationNumber::Compose(label), expected);
    EXPECT_EQ(ObservationNumber::Compose(label, true), expected);
    // The fallback swallows an exception; this holds it to leaving no message behind for later
    // callers.
    EXPECT_EQ(iException::Errors(), "");
    EXPECT_EQ(SerialNumber::Compose(label), c.serial.empty() ? "Unknown" : c.serial);

    // A cube's serial number begins with its observation number.
    if (!c.observation.empty()) {
      EXPECT_EQ(c.serial.compare(0, c.observation.size(), c.observation), 0);
    }

    // Once the label is read from a file, the fallback has a name to use: frame.cub without its
    // directory when def2filename is true, still Unknown when it is false.
    std::string file = dir.file("frame.cub");
    label.Write(file);
    EXPECT_EQ(ObservationNumber::Compose(file, true),
              c.observation.empty() ? "frame.cub" : c.observation);
    EXPECT_EQ(ObservationNumber::Compose(file, false), expected);
  }
}

// The label is read before Compose enters its try block, so the error reaches the caller even
// though def2filename asks for a fallback.
TEST(ObservationNumber, UnreadableFileFails) {
  OrvaTest::TempDir dir;
  std::string missing = dir.file("none.cub");
  OrvaTest::expectError([&]() { ObservationNumber::Compose(missing, true); },
                        iException::IoError, "Unable to open [" + missing + "]");
}

TEST(ObservationNumber, FindObservationTranslation) {
  // The size counts the key keywords plus the appended ObservationKeys: CAM has four keys and so 5
  // keywords.
  struct Case { std::string instrument; std::string keys; int size; };
  std::vector<Case> cases = {
    {"CAM", "2", 5},       // the table's own keyword, copied unchanged
    {"PLAIN", "3", 4},     // the count of key keywords
    {"OBS_TEXT", "two", 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.instrument);
    Pvl label = alphaLabel(c.instrument);
    PvlGroup group = ObservationNumber::FindObservationTranslation(label);
    EXPECT_EQ(group.Name(), "SerialNumberKeywords");
    // Fatal on mismatch, since the next line indexes by the expected size.
    ASSERT_EQ(group.Keywords(), c.size);
    PvlKeyword &last = group[c.size - 1];
    EXPECT_EQ(last.Name(), "ObservationKeys");
    ASSERT_EQ(last.Size(), 1);
    // The text "two" comes through here because the conversion to an integer happens later, in
    // Compose.
    EXPECT_EQ(std::string(last[0]), c.keys);
    EXPECT_EQ(std::string(group["Keyword1"][0]),
              c.instrument == "OBS_TEXT" ? "1234.5" : "ALPHA_ORBITER");
  }

  Pvl missing = alphaLabel("MISSING");
  // Without the catch of Compose, the failed table search is reported to the caller.
  std::string errors =
      OrvaTest::errorsOf([&]() { ObservationNumber::FindObservationTranslation(missing); });
  EXPECT_NE(errors.find("No versions available for file ["), std::string::npos) << errors;
}

// Observation numbers keep translation state of their own: a table first
// read for serial numbers is read again at the first observation number.
TEST(ObservationNumber, StateApartFromSerialNumbers) {
  std::string table = scratchArea->file("translations/CameraSerialNumber0001.trn");
  OrvaTest::writeFile(table, oneKeyTable("SpacecraftClockCount"));
  // The clock count 77 and the CCD 9 differ, so the result tells which content of the table was
  // read.
  Pvl label = makeLabel({{"SpacecraftName", "SCRATCH_PROBE"}, {"InstrumentId", "CAM"},
                         {"SpacecraftClockCount", "77"}, {"CcdId", "9"}});
  EXPECT_EQ(SerialNumber::Compose(label), "77");

  OrvaTest::writeFile(table, oneKeyTable("CcdId", "ObservationKeys = 1\n"));
  // This is the first observation number for the pair, so the rewritten table is read and gives 9,
  // while the serial number keeps its earlier translator.
  EXPECT_EQ(ObservationNumber::Compose(label), "9");
  EXPECT_EQ(SerialNumber::Compose(label), "77");

  // From now on neither sees changes of the table.
  OrvaTest::writeFile(table, oneKeyTable("InstrumentId"));
  // A fresh read of the table would give CAM here.
  EXPECT_EQ(ObservationNumber::Compose(label), "9");
  EXPECT_EQ(SerialNumber::Compose(label), "77");
}

// A failed search throws before anything is stored for the mission and instrument, so the next
// call looks for the table again. The first Compose must therefore come before the table is
// written.
TEST(ObservationNumber, MissingTableIsRetried) {
  Pvl label = makeLabel({{"SpacecraftName", "SCRATCH_PROBE"}, {"InstrumentId", "LATER"},
                         {"SpacecraftClockCount", "5"}});
  EXPECT_EQ(ObservationNumber::Compose(label), "Unknown");
  OrvaTest::writeFile(scratchArea->file("translations/LaterSerialNumber0001.trn"),
                      oneKeyTable("SpacecraftClockCount"));
  // This table has no ObservationKeys, so the count of its keys, 1, is used.
  EXPECT_EQ(ObservationNumber::Compose(label), "5");
}

TEST(ObservationNumber, PossibleSerialMatchesTextPrefix) {
  OrvaTest::TempDir dir;
  SerialNumberList list(false);
  struct Cube { std::string name, instrument, clock; };
  // The clock counts 1 and 10 share a text prefix though they are different observations, and the
  // CAM cube between them makes the list order visible.
  std::vector<Cube> cubes = {
    {"a.cub", "PLAIN", "1"}, {"b.cub", "CAM", "1"}, {"c.cub", "PLAIN", "10"},
    {"d.cub", "PLAIN", "2"},
  };
  for (const Cube &c : cubes) {
    std::string file = dir.file(c.name);
    alphaLabel(c.instrument, c.clock).Write(file);
    list.Add(file);
  }

  ObservationNumber on;
  // The prefix ends in the middle of a key value, so clock count 10 matches as well as 1.
  EXPECT_EQ(on.PossibleSerial("ALPHA_ORBITER/PLAIN/1", list),
            (Texts{"ALPHA_ORBITER/PLAIN/1", "ALPHA_ORBITER/PLAIN/10"}));
  EXPECT_EQ(on.PossibleSerial("ALPHA_ORBITER/CAM", list), (Texts{"ALPHA_ORBITER/CAM/1/3"}));
  EXPECT_EQ(on.PossibleSerial("", list),
            (Texts{"ALPHA_ORBITER/PLAIN/1", "ALPHA_ORBITER/CAM/1/3", "ALPHA_ORBITER/PLAIN/10",
                   "ALPHA_ORBITER/PLAIN/2"}));
  EXPECT_TRUE(on.PossibleSerial("BETA", list).empty());
  // The closing slash asks for a further key. PLAIN/1 is shorter than the prefix and PLAIN/10
  // differs in its last character, so neither matches.
  EXPECT_TRUE(on.PossibleSerial("ALPHA_ORBITER/PLAIN/1/", list).empty());

  SerialNumberList empty;
  EXPECT_TRUE(on.PossibleSerial("", empty).empty());
}
