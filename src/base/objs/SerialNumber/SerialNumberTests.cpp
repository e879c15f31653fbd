/*
 * Drives serial-number composition through small translation tables on disk and compares the
 * resulting text, fallbacks and error messages with literal expectations. A global environment
 * first redirects entries of the DataDirectory preferences, because the translation state copies
 * that group at first use and keeps its managers until the process ends. Helper functions build
 * labels in memory, and several tests write them to temporary files to reach the file, cube and
 * list paths. Tests in one process share the table cache, so a mission and instrument pair keeps
 * the first table read for it, and a test that writes its own table needs a pair no other test has
 * composed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Cube.h"
#include "iException.h"
#include "ObservationNumber.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "PvlTranslationManager.h"
#include "SerialNumber.h"
#include "SerialNumberList.h"

using namespace Orva;

namespace {
  // Name and value pairs in a fixed order; a vector rather than a map, so that a test can also
  // compare the order of a translated group.
  typedef std::vector<std::pair<std::string, std::string> > Keywords;

  // Owned by SerialNumberData: set in SetUp and deleted in TearDown, so it may be used inside test
  // bodies but not during static initialization.
  OrvaTest::TempDir *scratchArea = NULL;

  /**
   * Points the data area at the test tables before the first composition
   * copies the DataDirectory group: Base and Alpha at the committed tables,
   * Scratch at a temporary directory that tests fill themselves.
   */
  class SerialNumberData : public ::testing::Environment {
    public:
      void SetUp() override {
        // The translations folder is made here because SerialTableFile looks for tables under the
        // mission directory plus "/translations/", and tests write their tables straight into it.
        scratchArea = new OrvaTest::TempDir;
        ::mkdir(scratchArea->file("translations").c_str(), 0777);
        std::string root = OrvaTest::sourceDir() + "/src/base/objs/SerialNumber/testdata";
        // Bound by reference so that the replacements reach the preferences themselves; changes to
        // a local copy would not be seen by the translation state.
        PvlGroup &dataDir = Preference::Preferences().FindGroup("DataDirectory");
        // The translation state asks for this entry as "base", so it relies on a keyword lookup
        // that ignores case.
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

  //! A cube label whose Instrument group holds the given keywords.
  Pvl makeLabel(const Keywords &keywords) {
    // Filled from the inside out, group before object before label, so that each container is
    // complete when it is added. The nesting OrvaCube, Instrument is the input position that the
    // tables name.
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

  //! A label of the mission ALPHA_ORBITER with clock count 1234.5 and CCD 3.
  Pvl alphaLabel(const std::string &instrument, const Keywords &more = Keywords()) {
    // CAM needs all four of these keywords; a case that has to lack one calls makeLabel directly.
    Keywords keywords = {{"SpacecraftName", "ALPHA_ORBITER"}, {"InstrumentId", instrument},
                         {"SpacecraftClockCount", "1234.5"}, {"CcdId", "3"}};
    // Extra keywords are appended and do not replace the four above, so they should carry other
    // names.
    keywords.insert(keywords.end(), more.begin(), more.end());
    return makeLabel(keywords);
  }

  //! A translation table with one key: Keyword1 from the label's keyword.
  std::string oneKeyTable(const std::string &inputKey) {
    // Auto makes the manager's Auto() write the key without being asked for it by name, and the
    // pair (*, *) passes the value through as it is. With one keyword in the group the count is 1,
    // so the serial number is the bare value: a clock count of 77 gives "77".
    return "Group = Key\n"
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

// Labels of the test mission through each kind of serial-number table.
TEST(SerialNumber, ComposesThroughTables) {
  struct Case {
    std::string what;
    Pvl label;
    std::string serial;  // "" when the label cannot be translated
  };
  // The key count is the number of keywords written, which explains the optional keys. Without a
  // last key the count drops from 3 to 2 and Keyword1 and Keyword2 still join. Without a middle
  // key the count is also 2, but Keyword2 is the one absent, so the lookup fails and the label
  // counts as untranslatable. An extra keyword raises the count past the last numbered one, with
  // the same result.
  std::vector<Case> cases = {
    {"highest table version, four keys", alphaLabel("CAM"), "ALPHA_ORBITER/CAM/1234.5/3"},
    {"single key", alphaLabel("ONE_KEY"), "1234.5"},
    {"three keys", alphaLabel("PLAIN"), "ALPHA_ORBITER/PLAIN/1234.5"},
    {"table observation keys do not shorten serials", alphaLabel("OBS_ZERO"), "1234.5/3"},
    {"optional last key present", alphaLabel("OPT_LAST", {{"FilterName", "RED"}}),
     "ALPHA_ORBITER/1234.5/RED"},
    {"optional last key absent", alphaLabel("OPT_LAST"), "ALPHA_ORBITER/1234.5"},
    {"optional middle key present", alphaLabel("OPT_MID", {{"FilterName", "RED"}}),
     "ALPHA_ORBITER/RED/1234.5"},
    {"optional middle key absent", alphaLabel("OPT_MID"), ""},
    {"required key absent",
     makeLabel({{"SpacecraftName", "ALPHA_ORBITER"}, {"InstrumentId", "CAM"},
                {"SpacecraftClockCount", "1"}}), ""},
    {"extra keyword in the key group", alphaLabel("EXTRA"), ""},
    {"no key group written", alphaLabel("ELSEWHERE"), ""},
    {"unreadable table", alphaLabel("BROKEN"), ""},
    {"no table on disk", alphaLabel("MISSING"), ""},
    {"instrument not in the instrument table", alphaLabel("NOT_AN_INSTRUMENT"), ""},
    {"instrument name leading out of the table folder", alphaLabel("ESCAPE"), ""},
    {"no instrument keyword", makeLabel({{"SpacecraftName", "ALPHA_ORBITER"}}), ""},
    {"no mission keyword", makeLabel({{"InstrumentId", "CAM"}}), ""},
    {"mission without data directory",
     makeLabel({{"SpacecraftName", "LOST_PROBE"}, {"InstrumentId", "CAM"}}), ""},
    {"no Instrument group", Pvl(), ""},
  };

  OrvaTest::TempDir dir;
  // Not const, because Compose takes its label by non-const reference.
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string expected = c.serial.empty() ? "Unknown" : c.serial;
    EXPECT_EQ(SerialNumber::Compose(c.label), expected);
    EXPECT_EQ(SerialNumber::Compose(c.label, false), expected);
    // A label built in memory has no file to fall back to.
    EXPECT_EQ(SerialNumber::Compose(c.label, true), expected);
    // Holds for translated and untranslated labels alike; errors left by one case would otherwise
    // show up in the next.
    EXPECT_EQ(iException::Errors(), "");

    // Each case overwrites the same file. A label read back knows its file name, so only now can
    // def2filename give "image.cub", without the directory.
    std::string file = dir.file("image.cub");
    c.label.Write(file);
    Pvl fromFile(file);
    EXPECT_EQ(SerialNumber::Compose(fromFile, false), expected);
    EXPECT_EQ(SerialNumber::Compose(fromFile, true), c.serial.empty() ? "image.cub" : c.serial);
    EXPECT_EQ(SerialNumber::Compose(file, true), c.serial.empty() ? "image.cub" : c.serial);
  }
}

TEST(SerialNumber, FallbackClearsErrorList) {
  // Catching the exception does not empty the error list, so "earlier" is still in it when the
  // composition starts.
  try {
    throw iException::Message(iException::UserError, "earlier", "SerialNumberTests", __LINE__);
  }
  catch (iException &) {
  }
  // No table exists for this instrument, so Compose takes its catch branch, and Clear() there
  // drops the caller's older errors along with its own. A successful composition does not call
  // Clear().
  Pvl label = alphaLabel("MISSING");
  EXPECT_EQ(SerialNumber::Compose(label), "Unknown");
  EXPECT_EQ(iException::Errors(), "");
}

TEST(SerialNumber, ComposeFromFileNames) {
  OrvaTest::TempDir dir;
  std::string file = dir.file("frame.lbl");
  alphaLabel("PLAIN").Write(file);
  EXPECT_EQ(SerialNumber::Compose(file), "ALPHA_ORBITER/PLAIN/1234.5");
  // Attributes after "+" are not part of the file name.
  EXPECT_EQ(SerialNumber::Compose(file + "+1,2"), "ALPHA_ORBITER/PLAIN/1234.5");

  {
    // The inner braces limit how long the working directory is changed.
    OrvaTest::WorkingDirectory here(dir.path());
    EXPECT_EQ(SerialNumber::Compose(std::string("frame.lbl")), "ALPHA_ORBITER/PLAIN/1234.5");
  }

  // A file that cannot be read fails rather than giving "Unknown".
  std::string missing = dir.file("missing.cub");
  // The file is read before the label overload enters its try block, so the reader's error passes
  // through even with def2filename set.
  OrvaTest::expectError([&]() { SerialNumber::Compose(missing, true); },
                        iException::IoError, "Unable to open [" + missing + "]");
}

TEST(SerialNumber, ComposeFromCube) {
  // A one-pixel cube with a detached label.
  OrvaTest::TempDir dir;
  std::string file = dir.file("tiny.lbl");
  Pvl label = alphaLabel("CAM");
  PvlObject core("Core");
  core.AddKeyword(PvlKeyword("StartByte", "1"));
  core.AddKeyword(PvlKeyword("^Core", "tiny.raw"));
  core.AddKeyword(PvlKeyword("Format", "BandSequential"));
  PvlGroup dimensions("Dimensions");
  dimensions.AddKeyword(PvlKeyword("Samples", "1"));
  dimensions.AddKeyword(PvlKeyword("Lines", "1"));
  dimensions.AddKeyword(PvlKeyword("Bands", "1"));
  core.AddGroup(dimensions);
  PvlGroup pixels("Pixels");
  pixels.AddKeyword(PvlKeyword("Type", "UnsignedByte"));
  pixels.AddKeyword(PvlKeyword("ByteOrder", "Lsb"));
  pixels.AddKeyword(PvlKeyword("Base", "0.0"));
  pixels.AddKeyword(PvlKeyword("Multiplier", "1.0"));
  core.AddGroup(pixels);
  // Added through the object found in the label, so Core and Instrument end up side by side in the
  // same OrvaCube.
  label.FindObject("OrvaCube").AddObject(core);
  label.Write(file);
  // One sample, line and band of one byte each make a pixel file of exactly one byte.
  OrvaTest::writeFile(dir.file("tiny.raw"), std::string(1, '\x07'));

  Cube cube;
  cube.open(file);
  EXPECT_EQ(SerialNumber::Compose(cube), "ALPHA_ORBITER/CAM/1234.5/3");
  EXPECT_EQ(SerialNumber::Compose(cube, true), "ALPHA_ORBITER/CAM/1234.5/3");
  // Changes the label held by the open cube, which is the one Compose reads. Keyword4 of the CAM
  // table then has no input and the translation fails.
  cube.getLabel()->FindObject("OrvaCube").FindGroup("Instrument").DeleteKeyword("CcdId");
  EXPECT_EQ(SerialNumber::Compose(cube, false), "Unknown");
  // The fallback names the label file, not the pixel file tiny.raw.
  EXPECT_EQ(SerialNumber::Compose(cube, true), "tiny.lbl");
}


TEST(SerialNumber, FindSerialTranslation) {
  Pvl label = alphaLabel("CAM");
  PvlGroup group = SerialNumber::FindSerialTranslation(label);
  EXPECT_EQ(group.Name(), "SerialNumberKeywords");
  // ObservationKeys is counted before it is appended, so it says 4 although the group ends up with
  // five keywords.
  Keywords expected = {{"Keyword1", "ALPHA_ORBITER"}, {"Keyword2", "CAM"},
                       {"Keyword3", "1234.5"}, {"Keyword4", "3"}, {"ObservationKeys", "4"}};
  // An assertion that stops the test, since the loop indexes expected by positions of the group.
  ASSERT_EQ(group.Keywords(), (int) expected.size());
  for (int i = 0; i < group.Keywords(); i++) {
    EXPECT_EQ(group[i].Name(), expected[i].first);
    ASSERT_EQ(group[i].Size(), 1);
    EXPECT_EQ(std::string(group[i][0]), expected[i].second);
    EXPECT_EQ(group[i].Unit(0), "");
  }

  // Outside the composition the errors of the search reach the caller.
  Pvl stranger = makeLabel({{"SpacecraftName", "STRANGER"}, {"InstrumentId", "CAM"}});
  // Fails at the first step, the mission table, before any instrument is looked up.
  std::string errors = OrvaTest::errorsOf([&]() { SerialNumber::FindSerialTranslation(stranger); });
  EXPECT_NE(errors.find("Unable to find a translation value for [MissionName, STRANGER]"),
            std::string::npos) << errors;

  Pvl missing = alphaLabel("MISSING");
  // Both names translate here; the search fails only when no version of the table file is found.
  errors = OrvaTest::errorsOf([&]() { SerialNumber::FindSerialTranslation(missing); });
  EXPECT_NE(errors.find("No versions available for file ["), std::string::npos) << errors;

  // An instrument name holding "/" would lead the table path out of its folder.
  Pvl escape = alphaLabel("ESCAPE");
  // From the alpha directory this name would lead back to the Camera table that CAM uses, and so
  // to a readable file. The error therefore has to come from the check on "/", not from a missing
  // table.
  errors = OrvaTest::errorsOf([&]() { SerialNumber::FindSerialTranslation(escape); });
  EXPECT_NE(errors.find("**USER ERROR** The instrument name [../../alpha/translations/Camera] "
                        "cannot name a serial-number table: it holds a \"/\""),
            std::string::npos) << errors;
}

TEST(SerialNumber, CreateSerialNumber) {
  PvlGroup group("SerialNumberKeywords");
  // Eleven keywords take the numbering into two digits, where Keyword10 must follow Keyword9 and
  // not Keyword1.
  for (int i = 1; i <= 11; i++) {
    group.AddKeyword(PvlKeyword("Keyword" + iString(i), "v" + iString(i)));
  }
  // Only the first value of a keyword is joined, so "v2" stays alone in the results.
  group.FindKeyword("Keyword2").AddValue("ignored");

  struct Case { int keys; std::string serial; };
  std::vector<Case> cases = {
    {0, "v1"}, {1, "v1"}, {2, "v1/v2"}, {3, "v1/v2/v3"},
    {11, "v1/v2/v3/v4/v5/v6/v7/v8/v9/v10/v11"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SerialNumber::CreateSerialNumber(group, c.keys), c.serial) << c.keys;
  }

  OrvaTest::expectError([&]() { SerialNumber::CreateSerialNumber(group, 12); },
                        iException::PvlError,
                        "Keyword [Keyword12] does not exist in [Group = SerialNumberKeywords]");
  // Even a count of 0 reads Keyword1, so a group without it fails.
  PvlGroup noFirst("SerialNumberKeywords");
  noFirst.AddKeyword(PvlKeyword("Keyword2", "x"));
  OrvaTest::expectError([&]() { SerialNumber::CreateSerialNumber(noFirst, 0); },
                        iException::PvlError,
                        "Keyword [Keyword1] does not exist in [Group = SerialNumberKeywords]");
}

// Serial and observation numbers composed on several threads at once, from
// the first composition of the process on: each thread gets its label's.
TEST(SerialNumber, ComposedOnSeveralThreadsAtOnce) {
  struct Case {
    std::string instrument, serial;
  };
  std::vector<Case> const cases = {
    {"CAM", "ALPHA_ORBITER/CAM/1234.5/3"},
    {"ONE_KEY", "1234.5"},
    {"PLAIN", "ALPHA_ORBITER/PLAIN/1234.5"},
    {"OBS_ZERO", "1234.5/3"},
  };
  // The different results each thread got.
  std::vector<std::set<std::string> > serials(cases.size()), observations(cases.size());
  // Each thread has its own label and writes only to element i of vectors sized beforehand, so the
  // results need no lock.
  OrvaTest::runTogether(static_cast<int>(cases.size()), [&](int i) {
    Pvl label = alphaLabel(cases[i].instrument);
    for (int pass = 0; pass < 25; pass++) {
      // Equal results collapse in the set, so a single wrong one among the 25 passes leaves a
      // second element or a different one.
      serials[i].insert(SerialNumber::Compose(label));
      observations[i].insert(ObservationNumber::Compose(label));
    }
  });
  for (size_t i = 0; i < cases.size(); i++) {
    SCOPED_TRACE(cases[i].instrument);
    EXPECT_EQ(serials[i], std::set<std::string>{cases[i].serial});
    // Composed again on one thread, the observation number is the same.
    Pvl label = alphaLabel(cases[i].instrument);
    EXPECT_EQ(observations[i], std::set<std::string>{ObservationNumber::Compose(label)});
  }
}

// A serial-number table is read once per mission and instrument pair.
TEST(SerialNumber, TableReadOncePerPair) {
  std::string table = scratchArea->file("translations/CameraSerialNumber0001.trn");
  OrvaTest::writeFile(table, oneKeyTable("SpacecraftClockCount"));
  // SCRATCH_PROBE leads to the Scratch directory and CAM to the stem Camera, which together pick
  // the table written above.
  Pvl label = makeLabel({{"SpacecraftName", "SCRATCH_PROBE"}, {"InstrumentId", "CAM"},
                         {"SpacecraftClockCount", "77"}});
  EXPECT_EQ(SerialNumber::Compose(label), "77");

  // Neither a damaged table nor a newer version is seen afterwards.
  OrvaTest::writeFile(table, "Group = (\n");
  // If version 0002 were picked up, the serial number would be "CAM" instead of the clock count.
  OrvaTest::writeFile(scratchArea->file("translations/CameraSerialNumber0002.trn"),
                      oneKeyTable("InstrumentId"));
  Pvl other = makeLabel({{"SpacecraftName", "SCRATCH_PROBE"}, {"InstrumentId", "CAM"},
                         {"SpacecraftClockCount", "78"}});
  // The kept manager still translates each new label, hence 78 and not the earlier 77.
  EXPECT_EQ(SerialNumber::Compose(other), "78");
}

// A pair whose table is missing is searched again on the next composition.
TEST(SerialNumber, MissingTableIsRetried) {
  Pvl label = makeLabel({{"SpacecraftName", "SCRATCH_PROBE"}, {"InstrumentId", "LATER"},
                         {"SpacecraftClockCount", "5"}});
  // The version search throws before anything is inserted into the translator map, so the failure
  // is not remembered.
  EXPECT_EQ(SerialNumber::Compose(label), "Unknown");
  EXPECT_EQ(SerialNumber::Compose(label), "Unknown");
  // The name pattern accepts any four characters as the version, so the first table need not be
  // 0001.
  OrvaTest::writeFile(scratchArea->file("translations/LaterSerialNumber0004.trn"),
                      oneKeyTable("SpacecraftClockCount"));
  EXPECT_EQ(SerialNumber::Compose(label), "5");
}

TEST(SerialNumber, ComposeObservationThroughList) {
  OrvaTest::TempDir dir;
  std::string file = dir.file("a.cub");
  Pvl label = alphaLabel("CAM", {{"TargetName", "Mars"}});
  label.Write(file);

  // With the target check off, Add does not compare target names.
  SerialNumberList list(false);
  list.Add(file);
  // The list turns the serial number into a file name, and the label is read again from that file.
  // The observation number lacks the clock count and CCD parts of the serial number.
  EXPECT_EQ(SerialNumber::ComposeObservation("ALPHA_ORBITER/CAM/1234.5/3", list),
            "ALPHA_ORBITER/CAM");
  // The lookup in the list fails before any label is read, so def2filename has nothing to fall
  // back to.
  OrvaTest::expectError([&]() { SerialNumber::ComposeObservation("NOPE", list, true); },
                        iException::ProgrammerError,
                        "Requested serial number [NOPE] does not exist in the list");
}

// The mission and instrument tables of the base data area.
TEST(SerialNumber, DataAreaTables) {
  // These managers are local and read the source tree's own tables, apart from the redirected
  // preferences and the shared state.
  std::string dir = OrvaTest::sourceDir() + "/data/translations/";
  PvlTranslationManager missions(dir + "MissionName2DataDir.trn");
  PvlTranslationManager instruments(dir + "Instruments.trn");

  struct Case { std::string spacecraft, instrument, mission, name; };
  // The mission value must match a DataDirectory keyword and the instrument value the stem of a
  // table file, so renaming either here means renaming it there too.
  std::vector<Case> cases = {
    {"MARS_RECONNAISSANCE_ORBITER", "HIRISE", "Mro", "Hirise"},
    {"MARS_RECONNAISSANCE_ORBITER", "CTX", "Mro", "Ctx"},
    {"MARS_GLOBAL_SURVEYOR", "MOC-NA", "Mgs", "Moc"},
    {"Cassini-Huygens", "ISSNA", "Cassini", "Iss"},
    {"MESSENGER", "MDIS-WAC", "Messenger", "Mdis"},
    {"LUNAR_RECONNAISSANCE_ORBITER", "NACL", "Lro", "Lroc"},
    {"MARS_ODYSSEY", "THEMIS", "Odyssey", "Themis"},
    {"VIKING_ORBITER_1", "VISUAL_IMAGING_SUBSYSTEM_CAMERA_B", "Viking1", "Vis"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.spacecraft + " " + c.instrument);
    Pvl label = makeLabel({{"SpacecraftName", c.spacecraft}, {"InstrumentId", c.instrument}});
    // The managers are reused for every case, so each needs the new label before it translates.
    missions.SetInputLabel(label);
    instruments.SetInputLabel(label);
    EXPECT_EQ(missions.Translate("MissionName"), c.mission);
    EXPECT_EQ(instruments.Translate("InstrumentName"), c.name);
  }

  // No defaults: an unlisted or missing value is an error.
  Pvl unknown = makeLabel({{"SpacecraftName", "NOT_A_SPACECRAFT"}});
  // This label covers two failures: its spacecraft is not listed, and it has no InstrumentId at
  // all.
  missions.SetInputLabel(unknown);
  instruments.SetInputLabel(unknown);
  EXPECT_NE(OrvaTest::errorsOf([&]() { missions.Translate("MissionName"); }), "");
  EXPECT_NE(OrvaTest::errorsOf([&]() { instruments.Translate("InstrumentName"); }), "");
}
