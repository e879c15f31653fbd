// The labels, the test tree's mgs data area and MocExpected.txt are written by
// MocFixtures.py beside this file: the clock kernel's coefficients are binary
// fractions, so the expected ephemeris times are exact; the cut-off time of the
// pre-mapping gain comes from astropy.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "iException.h"
#include "iTime.h"
#include "MocLabels.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {
  // The tests look for this text as a substring of the error list, so a change to its wording has
  // to be made in the constructor and here together.
  const std::string invalid = "Labels do not appear contain a valid MOC instrument";

  std::string fixture(std::string const &name) {
    return OrvaTest::sourceDir() + "/test/fixtures/mission/" + name;
  }

  // Reads the name and value pairs once and keeps them for the process. Tests look values up with
  // at(), so a name that the file lacks throws instead of comparing against a silent zero.
  std::map<std::string, double> const &expected() {
    static std::map<std::string, double> values;
    if (values.empty()) {
      std::istringstream in(OrvaTest::readFile(
          OrvaTest::sourceDir() + "/src/base/objs/MocLabels/MocExpected.txt"));
      std::string name;
      double value;
      while (in >> name >> value) values[name] = value;
    }
    return values;
  }

  // Overwrites one keyword of a label held in memory and leaves the fixture file alone. Traverse
  // finds groups nested inside objects, such as Dimensions, so callers give just the group's name.
  void set(Pvl &lab, char const *group, char const *name, std::string const &value) {
    lab.FindGroup(group, Pvl::Traverse).AddKeyword(PvlKeyword(name, value), Pvl::Replace);
  }

  //! The entries of the error list, newest first, one per line of the text.
  std::string errorsOf(std::function<void()> const &f) {
    return OrvaTest::errorsOf(f);
  }

  //! Expects the constructor's error with the detail somewhere below it.
  void expectRejected(Pvl &lab, std::string const &detail) {
    std::string errors = errorsOf([&] { MocLabels labels(lab); });
    std::size_t top = errors.find(invalid);
    // The list is newest first, so the constructor's general message must stand before the detail
    // that caused it. Both are checked for presence before their positions are compared, because
    // npos would make the comparison meaningless.
    EXPECT_NE(std::string::npos, top) << errors;
    std::size_t below = errors.find(detail);
    EXPECT_NE(std::string::npos, below) << "missing [" << detail << "] in " << errors;
    if (top != std::string::npos && below != std::string::npos) {
      EXPECT_LT(top, below) << errors;
    }
  }

  /**
   * Checks after every test that no kernel of a MOC label is left loaded and
   * no toolkit error is pending. The leap-second kernel that iTime keeps for
   * the process is loaded first, so that it is part of the baseline.
   */
  class MocLabelsTest : public ::testing::Test {
    protected:
      void SetUp() override {
        iTime warm("2000-01-01T12:00:00");
        ASSERT_FALSE(failed_c());
        // The count is taken after the iTime above has loaded its leap-second kernel. Taken
        // earlier, that kernel would look like a leak in TearDown.
        ktotal_c("ALL", &m_kernels);
        m_mgs = dataDirectory().FindKeyword("mgs")[0];
      }

      void TearDown() override {
        // A count cannot be negative, so a call that leaves the variable untouched fails the
        // comparison as well.
        int kernels = -1;
        ktotal_c("ALL", &kernels);
        EXPECT_EQ(m_kernels, kernels) << "a kernel outlived the call";
        EXPECT_FALSE(failed_c()) << "a toolkit error is pending";
        // The toolkit's error state, the preferences and the exception list belong to the process,
        // not to the fixture. They are put back here, after the checks, so that one failing test
        // does not spoil the next.
        reset_c();
        setMgs(m_mgs);
        iException::Clear();
      }

      static PvlGroup &dataDirectory() {
        return Preference::Preferences().FindGroup("DataDirectory");
      }

      // Redirects "$mgs" for all later expansions in the process. Since the table is read on the
      // first Gain or Offset call, a test may construct its labels before or after this, but must
      // call it before that first request.
      static void setMgs(std::string const &path) {
        dataDirectory().AddKeyword(PvlKeyword("mgs", path), Pvl::Replace);
      }

      //! A label whose kernels are named without "$mgs", so the data area can move.
      static Pvl movable(std::string const &name) {
        Pvl lab(fixture(name));
        // These paths are fixed to the test tree, so the clock conversions of the table load still
        // find their kernels while "$mgs" points to a temporary area that holds nothing but a
        // table.
        std::string kernels = OrvaTest::testTree() + "/data/mgs/kernels/";
        set(lab, "Kernels", "LeapSecond", kernels + "lsk/mgs0001.tls");
        set(lab, "Kernels", "SpacecraftClock", kernels + "sclk/mgs_sclk.tsc");
        return lab;
      }

      // Baseline and preference saved by SetUp; TearDown compares with the first and restores the
      // second.
      int m_kernels = 0;
      std::string m_mgs;
  };

  //! One 35-character record of a wide-angle table, dt seconds after the red image's start.
  std::string record(std::string const &filter, double dt, std::string const &gain,
                     std::string const &offset = "   1.0") {
    // The clock runs at two counts per second, with the remainder in 256ths: dt = 10.25 gives 20.5
    // counts, written as 0650000020:0128. Using floor keeps the remainder positive before the
    // start too: dt = -0.25 gives 0649999999:0128.
    long long counts = 650000000LL + static_cast<long long>(std::floor(2 * dt));
    int fraction = static_cast<int>(std::lround((2 * dt - std::floor(2 * dt)) * 256));
    char clock[32];
    std::snprintf(clock, sizeof clock, "%010lld:%04d", counts, fraction);
    std::string text = "\"" + filter + "\",";
    // The filter field is padded to eight characters so that the clock starts in the same column
    // after "RED" and after "BLUE". With 15 characters of clock, 6 of gain and separators and 6 of
    // offset this makes 35.
    text.resize(8, ' ');
    text += clock;
    text += ",\"" + gain + "\"," + offset;
    // Guards the column layout against a gain or offset argument of the wrong width; an offset
    // must be exactly six characters, quotes and tabs included. The newline is added after the
    // check and is not part of the 35.
    EXPECT_EQ(35u, text.size()) << text;
    return text + "\n";
  }
}

TEST_F(MocLabelsTest, NarrowAngleLabel) {
  MocLabels labels(fixture("moc_na.lbl"));
  EXPECT_EQ("MOC-NA", labels.InstrumentId());
  EXPECT_TRUE(labels.NarrowAngle());
  EXPECT_FALSE(labels.WideAngleRed());
  EXPECT_FALSE(labels.WideAngleBlue());
  EXPECT_EQ("BROAD_BAND", labels.FilterName());
  EXPECT_EQ(1, labels.FirstLineSample());
  EXPECT_EQ(2, labels.CrosstrackSumming());
  EXPECT_EQ(1, labels.DowntrackSumming());
  EXPECT_DOUBLE_EQ(125.0, labels.ExposureDuration());
  EXPECT_DOUBLE_EQ(7.9, labels.FocalPlaneTemperature());
  EXPECT_EQ("600000000:64", labels.SpacecraftClockCount());
  EXPECT_EQ(1234, labels.OrbitNumber());
  EXPECT_EQ("52", labels.GainModeId());
  EXPECT_EQ(5, labels.OffsetModeId());
  EXPECT_EQ("1998-01-01T00:00:00.000", labels.StartTime());
  EXPECT_EQ("OK", labels.DataQuality());
  EXPECT_EQ(1024, labels.ImageSamples());
  EXPECT_EQ(300, labels.ImageLines());
  EXPECT_DOUBLE_EQ(0.125, labels.LineRate());
  EXPECT_DOUBLE_EQ(5.866, labels.LabelGain());
  // The offset is five times the label's OffsetModeId, here 5 * 5 = 25.
  EXPECT_DOUBLE_EQ(25.0, labels.LabelOffset());

  EXPECT_EQ(expected().at("NaStartEt"), labels.StartEphemerisTime());
  EXPECT_EQ(expected().at("NaEndEt"), labels.EndEphemerisTime());
  EXPECT_EQ(labels.StartEphemerisTime(), labels.EphemerisTime(0.5));
  EXPECT_EQ(labels.StartEphemerisTime() + 0.0625, labels.EphemerisTime(1.0));

  // No table is read for a narrow-angle image: not even a data area is needed.
  OrvaTest::TempDir empty;
  setMgs(empty.path());
  // Lines before and after the image's 300 are included because Gain and Offset do not reject
  // them.
  for (int line : {-5, 0, 1, 150, 300, 301}) {
    EXPECT_DOUBLE_EQ(5.866, labels.Gain(line));
    EXPECT_DOUBLE_EQ(25.0, labels.Offset(line));
  }
}

TEST_F(MocLabelsTest, WideAngleLabelsAndTheirTimes) {
  MocLabels red(fixture("moc_wa_red.lbl"));
  EXPECT_TRUE(red.WideAngleRed());
  EXPECT_FALSE(red.WideAngleBlue());
  EXPECT_FALSE(red.NarrowAngle());
  // The line rate is 0.25 seconds although the exposure below is 125 milliseconds. For a
  // wide-angle image the two are not the same quantity in different units, so neither can be
  // derived from the other by a factor of 1000 alone.
  EXPECT_DOUBLE_EQ(0.25, red.LineRate());
  EXPECT_DOUBLE_EQ(125.0, red.ExposureDuration()) << "wide-angle durations stay unsummed";
  EXPECT_EQ(expected().at("WaStartEt"), red.StartEphemerisTime());
  EXPECT_EQ(expected().at("WaEndEt"), red.EndEphemerisTime());

  MocLabels blue(fixture("moc_wa_blue.lbl"));
  EXPECT_TRUE(blue.WideAngleBlue());
  EXPECT_FALSE(blue.WideAngleRed());

  // The end time is that of the last line before any cropping.
  Pvl lab(fixture("moc_wa_red.lbl"));
  PvlGroup alpha("AlphaCube");
  alpha.AddKeyword(PvlKeyword("AlphaSamples", "128"));
  alpha.AddKeyword(PvlKeyword("AlphaLines", "1000"));
  alpha.AddKeyword(PvlKeyword("AlphaStartingSample", "0.5"));
  alpha.AddKeyword(PvlKeyword("AlphaStartingLine", "0.5"));
  alpha.AddKeyword(PvlKeyword("AlphaEndingSample", "128.5"));
  alpha.AddKeyword(PvlKeyword("AlphaEndingLine", "1000.5"));
  alpha.AddKeyword(PvlKeyword("BetaSamples", "128"));
  alpha.AddKeyword(PvlKeyword("BetaLines", "400"));
  lab.FindObject("OrvaCube").AddGroup(alpha);
  MocLabels cropped(lab);
  EXPECT_EQ(1000, cropped.ImageLines());
  EXPECT_EQ(expected().at("WaStartEt") + 999.5 * 0.25, cropped.EndEphemerisTime());

  // A clock count of the first clock segment.
  set(lab, "Instrument", "SpacecraftClockCount", "1000:128");
  // StartTime in the label is unchanged here, so this also shows that the start ephemeris time
  // follows the clock count and not the calendar time.
  EXPECT_EQ(expected().at("EarlyClockEt"), MocLabels(lab).StartEphemerisTime());
}

TEST_F(MocLabelsTest, OptionalKeywords) {
  Pvl lab(fixture("moc_wa_red.lbl"));
  lab.FindGroup("Instrument", Pvl::Traverse).DeleteKeyword("OrbitNumber");
  // Only the keyword is optional. The Archive group itself must stay, as RequiredKeywordsAndGroups
  // checks.
  lab.FindGroup("Archive", Pvl::Traverse).DeleteKeyword("DataQualityDesc");
  MocLabels labels(lab);
  EXPECT_EQ(0, labels.OrbitNumber());
  EXPECT_EQ("Unknown", labels.DataQuality());
}

TEST_F(MocLabelsTest, RequiredKeywordsAndGroups) {
  const std::vector<std::pair<const char *, const char *>> keywords = {
    {"Instrument", "InstrumentId"}, {"Instrument", "FirstLineSample"},
    {"Instrument", "CrosstrackSumming"}, {"Instrument", "DowntrackSumming"},
    {"Instrument", "LineExposureDuration"}, {"Instrument", "FocalPlaneTemperature"},
    {"Instrument", "SpacecraftClockCount"}, {"Instrument", "GainModeId"},
    {"Instrument", "OffsetModeId"}, {"Instrument", "StartTime"}, {"BandBin", "FilterName"},
    {"Kernels", "LeapSecond"}, {"Kernels", "SpacecraftClock"},
  };
  for (auto const &k : keywords) {
    // Each round begins with a fresh label, so exactly one keyword is absent and the error has to
    // name that one.
    Pvl lab(fixture("moc_wa_red.lbl"));
    lab.FindGroup(k.first, Pvl::Traverse).DeleteKeyword(k.second);
    expectRejected(lab, k.second);
  }
  for (const char *name : {"Instrument", "Archive", "BandBin", "Kernels"}) {
    Pvl lab(fixture("moc_wa_red.lbl"));
    // Renaming hides the group from lookup while its keywords stay in the label, so the rejection
    // must come from the missing group name.
    lab.FindGroup(name, Pvl::Traverse).SetName("Other");
    expectRejected(lab, name);
  }
}

TEST_F(MocLabelsTest, ValuesThatDoNotConvert) {
  // "2x" begins with a valid digit, so a conversion that stops at the first bad character would
  // accept it as 2. OrbitNumber is in the list because an optional keyword may be absent but not
  // malformed.
  for (const char *name : {"FirstLineSample", "CrosstrackSumming", "DowntrackSumming",
                           "LineExposureDuration", "FocalPlaneTemperature", "OrbitNumber",
                           "OffsetModeId"}) {
    Pvl lab(fixture("moc_wa_red.lbl"));
    set(lab, "Instrument", name, "2x");
    expectRejected(lab, "2x");
  }
}

TEST_F(MocLabelsTest, Validation) {
  struct Case { const char *id; const char *filter; int cross; int down; const char *detail; };
  // A null detail marks a label that must be accepted. The accepted rows sit on the limits, 8 for
  // the narrow-angle and 127 for the wide-angle camera, and the rejected ones just outside. The
  // filter matters for MOC-WA only, where it is case sensitive; MOC-NA takes any name, even "RED".
  const Case cases[] = {
    {"MOC-NA", "ANYTHING", 1, 8, nullptr},
    {"MOC-NA", "RED", 8, 1, nullptr},
    {"MOC-NA", "BROAD_BAND", 9, 1,
     "MOC-NA keyword [CrosstrackSumming] must be between 1 and 8, but is [9]"},
    {"MOC-NA", "BROAD_BAND", 0, 1,
     "MOC-NA keyword [CrosstrackSumming] must be between 1 and 8, but is [0]"},
    {"MOC-NA", "BROAD_BAND", 1, 9,
     "MOC-NA keyword [DowntrackSumming] must be between 1 and 8, but is [9]"},
    {"MOC-WA", "RED", 127, 127, nullptr},
    {"MOC-WA", "BLUE", 1, 1, nullptr},
    {"MOC-WA", "RED", 128, 1,
     "MOC-WA keyword [CrosstrackSumming] must be between 1 and 127, but is [128]"},
    {"MOC-WA", "BLUE", 1, 0,
     "MOC-WA keyword [DowntrackSumming] must be between 1 and 127, but is [0]"},
    {"MOC-WA", "BLUE", 1, -3,
     "MOC-WA keyword [DowntrackSumming] must be between 1 and 127, but is [-3]"},
    {"MOC-WA", "GREEN", 1, 1,
     "InstrumentID [MOC-WA] and/or FilterName [GREEN] are inappropriate for the MOC camera"},
    {"MOC-WA", "red", 1, 1,
     "InstrumentID [MOC-WA] and/or FilterName [red] are inappropriate for the MOC camera"},
    {"MOC-XX", "RED", 1, 1,
     "InstrumentID [MOC-XX] and/or FilterName [RED] are inappropriate for the MOC camera"},
  };
  for (const Case &c : cases) {
    // The red label serves for both cameras, so the other values must suit either one: "0A" is a
    // key of both gain maps, and a 2007 start is past the cut-off of the pre-mapping gain. A
    // rejection can then come only from the values under test.
    Pvl lab(fixture("moc_wa_red.lbl"));
    set(lab, "Instrument", "InstrumentId", c.id);
    set(lab, "BandBin", "FilterName", c.filter);
    set(lab, "Instrument", "CrosstrackSumming", std::to_string(c.cross));
    set(lab, "Instrument", "DowntrackSumming", std::to_string(c.down));
    set(lab, "Instrument", "GainModeId", "0A");
    set(lab, "Instrument", "StartTime", "2007-01-01T00:00:00");
    // Keep the samples within the detectors of both cameras.
    set(lab, "Dimensions", "Samples", "1");
    if (c.detail == nullptr) {
      EXPECT_EQ("", errorsOf([&] { MocLabels labels(lab); })) << c.id << " " << c.filter;
    }
    else {
      expectRejected(lab, c.detail);
    }
  }
}

TEST_F(MocLabelsTest, GainMapsOfBothCameras) {
  struct Case { const char *id; const char *gain; double value; };
  // The cameras need separate maps because they share keys with different meanings: "8A" is 23.386
  // for the narrow-angle camera but 1.412 for the wide-angle one.
  const Case cases[] = {
    {"MOC-NA", "F2", 1.0}, {"MOC-NA", "D2", 1.456}, {"MOC-NA", "B2", 2.076},
    {"MOC-NA", "92", 2.935}, {"MOC-NA", "72", 4.15}, {"MOC-NA", "52", 5.866},
    {"MOC-NA", "32", 8.292}, {"MOC-NA", "12", 11.73}, {"MOC-NA", "EA", 7.968},
    {"MOC-NA", "CA", 11.673}, {"MOC-NA", "AA", 16.542}, {"MOC-NA", "8A", 23.386},
    {"MOC-NA", "6A", 33.067}, {"MOC-NA", "4A", 46.74}, {"MOC-NA", "2A", 66.071},
    {"MOC-NA", "0A", 93.465},
    {"MOC-WA", "9A", 1.0}, {"MOC-WA", "8A", 1.412}, {"MOC-WA", "7A", 2.002},
    {"MOC-WA", "6A", 2.832}, {"MOC-WA", "5A", 4.006}, {"MOC-WA", "4A", 5.666},
    {"MOC-WA", "3A", 8.014}, {"MOC-WA", "2A", 11.34}, {"MOC-WA", "1A", 16.03},
    {"MOC-WA", "0A", 22.67}, {"MOC-WA", "96", 16.03}, {"MOC-WA", "86", 22.634},
    {"MOC-WA", "76", 32.092}, {"MOC-WA", "66", 45.397}, {"MOC-WA", "56", 64.216},
    {"MOC-WA", "46", 90.826}, {"MOC-WA", "36", 128.464}, {"MOC-WA", "26", 181.78},
    {"MOC-WA", "16", 256.961}, {"MOC-WA", "06", 363.4},
  };
  for (const Case &c : cases) {
    Pvl lab(fixture("moc_wa_red.lbl"));
    set(lab, "Instrument", "InstrumentId", c.id);
    set(lab, "Instrument", "GainModeId", c.gain);
    set(lab, "Instrument", "OffsetModeId", "3");
    set(lab, "Instrument", "DowntrackSumming", "1");
    // The downtrack summing of 1 set above keeps the pre-mapping rule from changing a narrow-angle
    // gain, so the value read is the map's own entry. The offset is 3 * 5 = 15 for both cameras.
    MocLabels labels(lab);
    EXPECT_DOUBLE_EQ(c.value, labels.LabelGain()) << c.id << " " << c.gain;
    EXPECT_DOUBLE_EQ(15.0, labels.LabelOffset());
  }

  // Keys are matched exactly. "F2" exists only for the narrow-angle camera, "0a" differs in case,
  // and "9A " carries a trailing blank that is not trimmed away.
  const Case unknown[] = {{"MOC-NA", "A2", 0}, {"MOC-WA", "F2", 0}, {"MOC-NA", "0a", 0},
                          {"MOC-WA", "9A ", 0}};
  for (const Case &c : unknown) {
    Pvl lab(fixture("moc_wa_red.lbl"));
    set(lab, "Instrument", "InstrumentId", c.id);
    set(lab, "Instrument", "GainModeId", c.gain);
    expectRejected(lab, std::string("Invalid value for keyword GainModeId [") + c.gain + "]");
  }
}

TEST_F(MocLabelsTest, PreMappingNarrowAngleGain) {
  // The tolerance of 0.1 milliseconds is finer than the 1 millisecond between the first and third
  // cases below, so those two really do fall on either side of the cut-off.
  EXPECT_NEAR(expected().at("CutoffEt"), iTime("1999-04-03T01:00:40.441").Et(), 1e-4)
      << "the cut-off time agrees with astropy";

  struct Case { const char *start; int down; double gain; double exposure; };
  // Before the cut-off, the label's gain is divided by the downtrack summing and replaced by the
  // nearest gain of the map: 5.866 / 2 = 2.933 becomes 2.935. A start exactly at the cut-off keeps
  // 5.866. The exposure is summed whatever the date: 125 * 2 = 250 milliseconds.
  const Case cases[] = {
    {"1999-04-03T01:00:40.440", 2, 2.935, 250.0},
    {"1998-01-01T00:00:00", 2, 2.935, 250.0},
    {"1999-04-03T01:00:40.441", 2, 5.866, 250.0},
    {"2001-01-01T00:00:00", 2, 5.866, 250.0},
    {"1998-01-01T00:00:00", 1, 5.866, 125.0},
    {"1998-01-01T00:00:00", 4, 1.456, 500.0},  // 5.866 / 4 = 1.4665, nearest D2
  };
  for (const Case &c : cases) {
    Pvl lab(fixture("moc_na.lbl"));
    set(lab, "Instrument", "StartTime", c.start);
    set(lab, "Instrument", "DowntrackSumming", std::to_string(c.down));
    MocLabels labels(lab);
    EXPECT_DOUBLE_EQ(c.gain, labels.LabelGain()) << c.start << " / " << c.down;
    EXPECT_DOUBLE_EQ(c.exposure, labels.ExposureDuration()) << c.start << " / " << c.down;
  }

  Pvl lab(fixture("moc_na.lbl"));
  set(lab, "Instrument", "DowntrackSumming", "2");
  set(lab, "Instrument", "LineExposureDuration", "0.5");
  MocLabels summed(lab);
  // An exposure of 0.5 milliseconds summed over 2 lines gives 1.0 millisecond, which is 0.001
  // seconds per line. The line rate applies the summing once, not again on top of the summed
  // exposure.
  EXPECT_DOUBLE_EQ(0.001, summed.LineRate());
  EXPECT_DOUBLE_EQ(1.0, summed.ExposureDuration());

  // A start time the toolkit cannot read rejects the label and leaves no error pending.
  set(lab, "Instrument", "StartTime", "not a time");
  expectRejected(lab, "not a time");
}

TEST_F(MocLabelsTest, ToolkitErrorsOfTheConstructor) {
  struct Case { const char *keyword; const char *group; const char *value; const char *detail; };
  // The third case names a leap-second kernel as the clock kernel. The file exists and loads, so
  // the error arises only when the clock count is converted and the data for spacecraft -94 are
  // not found.
  const Case cases[] = {
    {"LeapSecond", "Kernels", "$mgs/kernels/lsk/none.tls", "none.tls"},
    {"SpacecraftClock", "Kernels", "$mgs/kernels/sclk/none.tsc", "none.tsc"},
    {"SpacecraftClock", "Kernels", "$mgs/kernels/lsk/mgs0001.tls", "94"},
    {"SpacecraftClockCount", "Instrument", "abc:def", "abc:def"},
  };
  for (const Case &c : cases) {
    Pvl lab(fixture("moc_wa_red.lbl"));
    set(lab, c.group, c.keyword, c.value);
    std::string errors = errorsOf([&] { MocLabels labels(lab); });
    // Only the first line of the list is searched, so the constructor's own message has to be the
    // newest error, with the toolkit's text somewhere in the list.
    EXPECT_NE(std::string::npos, errors.substr(0, errors.find('\n')).find(invalid)) << errors;
    EXPECT_NE(std::string::npos, errors.find("NAIF")) << errors;
    EXPECT_NE(std::string::npos, errors.find(c.detail)) << c.value << ": " << errors;
    // Counting inside the loop ties a leaked kernel to its case; TearDown alone would show just
    // the total. A kernel loaded before the failure must be released on the error path too.
    int kernels = -1;
    ktotal_c("ALL", &kernels);
    EXPECT_EQ(m_kernels, kernels) << c.value;
    EXPECT_FALSE(failed_c()) << c.value;
  }
}

// The test tree's table (MGSC_0002, the highest version) by hand: for the red
// image the record just before the start is blue, so the red entries begin at
// the start itself; line l lies (l - 0.5) / 4 seconds after the start.
TEST_F(MocLabelsTest, WideAngleGainOfEveryLine) {
  struct Range { int first; int last; double gain; double offset; };
  const std::vector<Range> redLines = {
    {0, 0, 1.0, 25.0},          // before the first entry: the label's values
    {1, 80, 4.006, 25.0},       // "5A", offset 5, at the start
    {81, 200, 5.666, 30.0},     // "4A" from line 81, whose time equals the entry's
    {201, 302, 11.34, 40.0},    // "2A" of a record that names neither colour
    {303, 400, 16.03, 50.0},    // "96"
    {401, 480, 16.03, 50.0},    // beyond the image: the list still answers
    {481, 500, 22.67, 55.0},    // "0A", the first record after the end
  };
  const std::vector<Range> blueLines = {
    {-200, -200, 1.0, 25.0},    // before the first blue entry
    {0, 120, 2.832, 20.0},      // "6A", the last blue record before the start
    {121, 200, 8.014, 35.0},    // "3A" at 30 seconds
    {201, 400, 11.34, 40.0},    // "2A"
  };
  struct Image { const char *label; std::vector<Range> const &lines; };
  for (const Image &image : {Image{"moc_wa_red.lbl", redLines}, Image{"moc_wa_blue.lbl", blueLines}}) {
    MocLabels labels(fixture(image.label));
    for (Range const &range : image.lines) {
      for (int line = range.first; line <= range.last; line++) {
        // The first call loads the table and the rest search the same list. ASSERT ends the test
        // at the first wrong line, where EXPECT would repeat one shifted boundary for hundreds of
        // lines.
        ASSERT_DOUBLE_EQ(range.gain, labels.Gain(line)) << image.label << " line " << line;
        ASSERT_DOUBLE_EQ(range.offset, labels.Offset(line)) << image.label << " line " << line;
      }
    }
  }
}

TEST_F(MocLabelsTest, WideAngleTableCases) {
  struct Case {
    const char *name;
    std::string table;
    std::vector<std::pair<int, double>> gains;  // line, expected gain
  };
  const Case cases[] = {
    {"image between two records", record("RED", -10, "5A") + record("RED", 200, "4A"),
     {{1, 1.0}, {200, 1.0}, {400, 1.0}}},
    {"walks stop at the first and last record",
     record("RED", 10, "5A") + record("RED", 20, "4A") + record("RED", 30, "3A"),
     {{1, 1.0}, {40, 1.0}, {41, 4.006}, {81, 5.666}, {121, 8.014}, {400, 8.014}}},
    {"one record only", record("RED", 10, "5A"), {{100, 1.0}}},
    {"blue records are left out",
     record("RED", -10, "5A") + record("BLUE", 5, "4A") + record("RED", 20, "3A"),
     {{1, 4.006}, {41, 4.006}, {81, 8.014}}},
    {"partial record ignored",
     record("RED", -10, "5A") + record("RED", 20, "3A") + "\"RED\",  06500",
     {{1, 4.006}, {81, 8.014}}},
    {"offset of white space and quotes",
     record("RED", -10, "5A", " \"2.0\"") + record("RED", 20, "4A", "\t  4.0"),
     {{1, 4.006}, {81, 5.666}}},
  };
  for (const Case &c : cases) {
    OrvaTest::TempDir area;
    ::mkdir(area.file("calibration").c_str(), 0755);
    // The only version here is 0007, so the lookup must search for the highest number present and
    // cannot count up from 0001.
    OrvaTest::writeFile(area.file("calibration/MGSC_0007_wago.tab"), c.table);
    setMgs(area.path());
    Pvl lab = movable("moc_wa_red.lbl");
    MocLabels labels(lab);
    for (auto const &g : c.gains) {
      EXPECT_DOUBLE_EQ(g.second, labels.Gain(g.first)) << c.name << " line " << g.first;
    }
  }

  // Offsets are five times the table's value; the label's offset before the entries.
  OrvaTest::TempDir area;
  ::mkdir(area.file("calibration").c_str(), 0755);
  OrvaTest::writeFile(area.file("calibration/MGSC_0001_wago.tab"),
                      record("RED", -10, "5A", " \"2.0\"") + record("RED", 20, "4A", "\t  3.0"));
  setMgs(area.path());
  Pvl lab = movable("moc_wa_red.lbl");
    MocLabels labels(lab);
  EXPECT_DOUBLE_EQ(10.0, labels.Offset(1));
  EXPECT_DOUBLE_EQ(15.0, labels.Offset(81));
}

TEST_F(MocLabelsTest, DuplicateTimesLeaveOneEntry) {
  OrvaTest::TempDir area;
  ::mkdir(area.file("calibration").c_str(), 0755);
  OrvaTest::writeFile(area.file("calibration/MGSC_0001_wago.tab"),
                      record("RED", -10, "5A") + record("RED", 20, "4A", "   2.0") +
                      record("RED", 20, "3A", "   3.0") + record("RED", 500, "2A"));
  setMgs(area.path());
  Pvl lab = movable("moc_wa_red.lbl");
    MocLabels labels(lab);
  EXPECT_DOUBLE_EQ(4.006, labels.Gain(80));
  double gain = labels.Gain(81);
  double offset = labels.Offset(81);
  // Entries are ordered and compared by time alone, so nothing in them decides which of the two
  // records stays. Either is accepted, but gain and offset must come from the same one.
  EXPECT_TRUE((gain == 5.666 && offset == 10.0) || (gain == 8.014 && offset == 15.0))
      << gain << " " << offset << ": the values of one of the two records";
  EXPECT_EQ(gain, labels.Gain(400));
  EXPECT_EQ(offset, labels.Offset(400));
}

TEST_F(MocLabelsTest, UnreadableAndMissingTables) {
  // The highest version cannot be read: every line gets the label values.
  OrvaTest::TempDir area;
  ::mkdir(area.file("calibration").c_str(), 0755);
  OrvaTest::writeFile(area.file("calibration/MGSC_0001_wago.tab"),
                      record("RED", -10, "5A") + record("RED", 20, "4A"));
  ::mkdir(area.file("calibration/MGSC_0002_wago.tab").c_str(), 0755);
  setMgs(area.path());
  {
    Pvl lab = movable("moc_wa_red.lbl");
    MocLabels labels(lab);
    EXPECT_EQ("", errorsOf([&] {
      for (int line : {1, 81, 400}) {
        EXPECT_DOUBLE_EQ(1.0, labels.Gain(line));
        EXPECT_DOUBLE_EQ(25.0, labels.Offset(line));
      }
    }));
  }

  // No directory, or no version in it: the error reaches the first caller only.
  for (bool directory : {false, true}) {
    OrvaTest::TempDir none;
    if (directory) ::mkdir(none.file("calibration").c_str(), 0755);
    setMgs(none.path());
    Pvl lab = movable("moc_wa_red.lbl");
    MocLabels labels(lab);
    std::string errors = errorsOf([&] { labels.Gain(5); });
    EXPECT_NE(std::string::npos, errors.find(directory ? "No versions available" : "does not exist"))
        << errors;
    // Gain and Offset share one load, and a failed attempt counts as done. Offset therefore does
    // not search again and returns the label's 25.
    EXPECT_EQ("", errorsOf([&] { EXPECT_DOUBLE_EQ(25.0, labels.Offset(5)); }));
  }
}

TEST_F(MocLabelsTest, FailedLoadsLeaveTheListEmpty) {
  struct Case { const char *name; std::string table; const char *message; };
  // Each table starts with a good record, so the failure comes midway through the load. "BOTH"
  // names neither colour and so applies to the red image, where "F2" is no wide-angle key. The
  // letters in the last case fill the 15 clock columns exactly, which keeps the other fields in
  // place.
  const Case cases[] = {
    {"narrow-angle key", record("RED", -10, "5A") + record("BOTH", 20, "F2"),
     "Invalid GainModeId [F2] in wago table"},
    {"offset that does not convert", record("RED", -10, "5A") + record("RED", 20, "4A", "  x1.0"),
     "x1.0"},
    {"clock the toolkit cannot read",
     record("RED", -10, "5A") + "\"RED\",  abcdefghijklmno,\"4A\",   1.0\n", "NAIF"},
  };
  for (const Case &c : cases) {
    OrvaTest::TempDir area;
    ::mkdir(area.file("calibration").c_str(), 0755);
    OrvaTest::writeFile(area.file("calibration/MGSC_0001_wago.tab"), c.table);
    setMgs(area.path());
    Pvl lab = movable("moc_wa_red.lbl");
    MocLabels labels(lab);
    // The load is started through Offset here and through Gain in the other tests, as either may
    // be the first call.
    std::string errors = errorsOf([&] { labels.Offset(100); });
    EXPECT_NE(std::string::npos, errors.find(c.message)) << c.name << ": " << errors;
    // The clock conversions of the table need kernels loaded, so an error in the middle of the
    // table must still unload them.
    int kernels = -1;
    ktotal_c("ALL", &kernels);
    EXPECT_EQ(m_kernels, kernels) << c.name;
    EXPECT_FALSE(failed_c()) << c.name;
    // The load is not repeated, and the entries read before the failure are dropped.
    for (int line : {1, 100, 400}) {
      EXPECT_DOUBLE_EQ(1.0, labels.Gain(line)) << c.name;
      EXPECT_DOUBLE_EQ(25.0, labels.Offset(line)) << c.name;
    }
  }
}

namespace {
  //! Start, end and sample-coordinate maps built by Python from the summing tables.
  struct Maps { std::vector<int> start, end; std::vector<double> sample; };

  // Works out the reference maps independently of the class, for summing c, first line sample f
  // and n samples. Modes 13 and 27 have varying widths and add them up from sample to sample;
  // other modes use c detectors each. In mode 13, samples 1 to 164 take one detector each, so
  // sample 165 covers 164 and 165 when f is 1. Detectors outside the image keep -1.
  Maps pythonMaps(int c, int f, int n, int detectors) {
    std::string script = R"PY(
import sys
c, f, n, detectors = )PY" + std::to_string(c) + ", " + std::to_string(f) + ", " +
        std::to_string(n) + ", " + std::to_string(detectors) + R"PY(
modes = {
 13: "1 for 1 to 164; 2 for 165 to 211; 3 for 212 to 234; 4 for 235 to 258; 5 for 259 to 276; "
     "6 for 277 to 288; 7 for 289 to 302; 8 for 303 to 313; 9 for 314 to 323; 10 for 324 to 335; "
     "11 for 336 to 341; 12 for 342 to 356; 13 for 357 to 412; 12 for 413 to 427; 11 for 428 to 433; "
     "10 for 434 to 445; 9 for 446 to 455; 8 for 456 to 466; 7 for 467 to 480; 6 for 481 to 492; "
     "5 for 493 to 510; 4 for 511 to 534; 3 for 535 to 557; 2 for 558 to 604; 1 for 605 to 768",
 27: "1 for 1 to 49; 2 for 50 to 72; 3 for 73 to 88; 4 for 89 to 100; 5 for 101 to 109; "
     "6 for 110 to 113; 7 for 114 to 120; 8 for 121 to 126; 9 for 127 to 131; 10 for 132 to 136; "
     "11 for 137 to 140; 12 for 141; 13 for 142 to 145; 14 for 146 to 149; 15 for 150 to 152; "
     "16 for 153 to 155; 17 for 156 to 157; 18 for 158 to 159; 19 for 160 to 162; "
     "20 for 163 to 165; 21 for 166 to 168; 22 for 169 to 170; 23 for 171; 24 for 172 to 174; "
     "25 for 175 to 178; 26 for 179 to 183; 27 for 184 to 201; 26 for 202 to 206; "
     "25 for 207 to 210; 24 for 211 to 213; 23 for 214; 22 for 215 to 216; 21 for 217 to 219; "
     "20 for 220 to 222; 19 for 223 to 225; 18 for 226 to 227; 17 for 228 to 229; "
     "16 for 230 to 232; 15 for 233 to 235; 14 for 236 to 239; 13 for 240 to 243; 12 for 244; "
     "11 for 245 to 248; 10 for 249 to 253; 9 for 254 to 258; 8 for 259 to 264; 7 for 265 to 271; "
     "6 for 272 to 275; 5 for 276 to 284; 4 for 285 to 296; 3 for 297 to 312; 2 for 313 to 335; "
     "1 for 336 to 384",
}
ranges = []
if c in modes:
    widths = {}
    for part in modes[c].split(";"):
        count, _, span = part.strip().split(" ", 2)
        bounds = span.split(" to ")
        lo, hi = int(bounds[0]), int(bounds[-1])
        for s in range(lo, hi + 1):
            widths[s] = int(count)
    assert sorted(widths) == list(range(1, len(widths) + 1))
    d = 0
    for s in range(1, n + 1):
        ranges.append((d + f - 1, d + widths[s] - 1 + f - 1))
        d += widths[s]
else:
    ranges = [(f - 1 + (s - 1) * c, f - 1 + (s - 1) * c + c - 1) for s in range(1, n + 1)]
sample = [-1.0] * detectors
for s, (a, b) in enumerate(ranges, 1):
    for d in range(a, b + 1):
        sample[d] = (s - 0.5) + (d - a + 0.5) / (b - a + 1)
print(" ".join(str(a) for a, _ in ranges))
print(" ".join(str(b) for _, b in ranges))
print(" ".join(repr(v) for v in sample))
)PY";
    // The script prints three lines in a fixed order: starts, ends, sample coordinates. Python's
    // repr writes enough digits for each double to be read back unchanged.
    std::istringstream out(OrvaTest::python(script));
    Maps maps;
    std::string line;
    std::getline(out, line);
    std::istringstream starts(line);
    for (int v; starts >> v;) maps.start.push_back(v);
    std::getline(out, line);
    std::istringstream ends(line);
    for (int v; ends >> v;) maps.end.push_back(v);
    std::getline(out, line);
    std::istringstream samples(line);
    for (double v; samples >> v;) maps.sample.push_back(v);
    return maps;
  }

  // Gain mode "0A" is valid for both cameras, so the one fixture can carry either instrument and a
  // rejection can be put down to c, f or n.
  Pvl mapLabel(const char *id, int c, int f, int n) {
    Pvl lab(fixture("moc_wa_red.lbl"));
    set(lab, "Instrument", "InstrumentId", id);
    set(lab, "Instrument", "GainModeId", "0A");
    set(lab, "Instrument", "CrosstrackSumming", std::to_string(c));
    set(lab, "Instrument", "FirstLineSample", std::to_string(f));
    set(lab, "Dimensions", "Samples", std::to_string(n));
    return lab;
  }
}

TEST_F(MocLabelsTest, DetectorMaps) {
  struct Case { const char *id; int c; int f; int n; };
  // The rows include full-width images and shifted ones. With summing 4 and first sample 5, 511
  // samples end at detector 4 + 510 * 4 + 3 = 2047, the last of the narrow-angle camera.
  const Case cases[] = {
    {"MOC-NA", 1, 1, 2048}, {"MOC-NA", 2, 1, 1024}, {"MOC-NA", 4, 5, 511},
    {"MOC-WA", 1, 1, 3456}, {"MOC-WA", 13, 1, 768}, {"MOC-WA", 13, 10, 768},
    {"MOC-WA", 27, 1, 384}, {"MOC-WA", 27, 10, 300}, {"MOC-WA", 5, 7, 100},
  };
  for (const Case &c : cases) {
    int detectors = std::string(c.id) == "MOC-NA" ? 2048 : 3456;
    Maps maps = pythonMaps(c.c, c.f, c.n, detectors);
    // The sizes are checked first because the loops below index the vectors directly, and short
    // script output would otherwise be read past its end.
    ASSERT_EQ(static_cast<std::size_t>(c.n), maps.start.size()) << c.c;
    ASSERT_EQ(static_cast<std::size_t>(detectors), maps.sample.size()) << c.c;
    Pvl lab = mapLabel(c.id, c.c, c.f, c.n);
    MocLabels labels(lab);
    for (int s = 1; s <= c.n; s++) {
      ASSERT_EQ(maps.start[s - 1], labels.StartDetector(s)) << c.id << " c=" << c.c << " f=" << c.f << " s=" << s;
      ASSERT_EQ(maps.end[s - 1], labels.EndDetector(s)) << c.id << " c=" << c.c << " f=" << c.f << " s=" << s;
    }
    // Every detector of the camera is compared, including those that no sample covers, where both
    // sides must give -1.
    for (int d = 0; d < detectors; d++) {
      ASSERT_DOUBLE_EQ(maps.sample[d], labels.Sample(d)) << c.id << " c=" << c.c << " f=" << c.f << " d=" << d;
    }
  }

  // A few values by hand.
  Pvl two = mapLabel("MOC-NA", 2, 1, 10);
  MocLabels na(two);
  EXPECT_EQ(0, na.StartDetector(1));
  EXPECT_EQ(1, na.EndDetector(1));
  // Sample 1 spans the coordinates 0.5 to 1.5 and is split between two detectors, whose centres
  // lie at 0.75 and 1.25. Ten samples use detectors 0 to 19, so detector 20 has no sample.
  EXPECT_DOUBLE_EQ(0.75, na.Sample(0));
  EXPECT_DOUBLE_EQ(1.25, na.Sample(1));
  EXPECT_DOUBLE_EQ(-1.0, na.Sample(20));
  Pvl thirteen = mapLabel("MOC-WA", 13, 1, 768);
  MocLabels wa(thirteen);
  EXPECT_EQ(164, wa.StartDetector(165));
  EXPECT_EQ(165, wa.EndDetector(165));
  EXPECT_EQ(3181, wa.StartDetector(768));
  EXPECT_EQ(3181, wa.EndDetector(768));
  Pvl shifted = mapLabel("MOC-NA", 4, 5, 3);
  MocLabels four(shifted);
  // First sample 5 moves the whole map by four detectors, and the four before it stay unmapped.
  EXPECT_EQ(4, four.StartDetector(1));
  EXPECT_EQ(7, four.EndDetector(1));
  for (int d = 0; d < 4; d++) EXPECT_DOUBLE_EQ(-1.0, four.Sample(d));
}

TEST_F(MocLabelsTest, DetectorMapBounds) {
  Pvl naLab = mapLabel("MOC-NA", 2, 1, 10);
  MocLabels na(naLab);
  Pvl waLab = mapLabel("MOC-WA", 2, 1, 10);
  MocLabels wa(waLab);
  using OrvaTest::expectError;
  const auto programmer = iException::ProgrammerError;
  expectError([&] { na.StartDetector(0); }, programmer, "Out of array bounds in MocLabels::StartDetector");
  expectError([&] { na.StartDetector(11); }, programmer, "Out of array bounds in MocLabels::StartDetector");
  expectError([&] { na.EndDetector(0); }, programmer, "Out of array bounds in MocLabels::EndDetector");
  expectError([&] { na.EndDetector(11); }, programmer, "Out of array bounds in MocLabels::EndDetector");
  expectError([&] { na.Sample(-1); }, programmer, "Out of array bounds in MocLabels::Sample");
  // The limit is the camera's own detector count, not the 3456 entries that the maps have room
  // for. The same detector 2048 is valid for the wide-angle labels below and merely unmapped.
  expectError([&] { na.Sample(2048); }, programmer, "Out of array bounds in MocLabels::Sample");
  expectError([&] { wa.Sample(3456); }, programmer, "Out of array bounds in MocLabels::Sample");
  EXPECT_EQ(19, na.EndDetector(10));
  EXPECT_DOUBLE_EQ(-1.0, wa.Sample(2048));
  EXPECT_DOUBLE_EQ(-1.0, wa.Sample(3455));

  // Labels that do not fit the maps are rejected.
  struct Case { const char *id; int c; int f; int n; const char *detail; };
  // Two limits are reported differently. Too many samples for the map or for a summing table, 768
  // in mode 13 and 384 in mode 27, are named as samples. A range that leaves the detectors is
  // blamed on FirstLineSample: 5 + 510 * 4 + 3 = 2048 and 275 + 3181 = 3456 are each one too far.
  const Case cases[] = {
    {"MOC-WA", 1, 1, 3457, "[3457] samples"},
    {"MOC-WA", 13, 1, 769, "[769] samples"},
    {"MOC-WA", 27, 1, 385, "[385] samples"},
    {"MOC-NA", 1, 1, 2049, "[FirstLineSample] of [1]"},
    {"MOC-NA", 4, 6, 511, "[FirstLineSample] of [6]"},
    {"MOC-WA", 13, 276, 768, "[FirstLineSample] of [276]"},
    {"MOC-WA", 1, 0, 10, "[FirstLineSample] of [0]"},
  };
  for (const Case &c : cases) {
    Pvl lab = mapLabel(c.id, c.c, c.f, c.n);
    expectRejected(lab, c.detail);
  }
  // The last fitting first line sample of mode 13: table detector 3181 + 274 = 3455.
  Pvl fits = mapLabel("MOC-WA", 13, 275, 768);
  EXPECT_EQ(3455, MocLabels(fits).EndDetector(768));
}

TEST_F(MocLabelsTest, KernelThatFailsToLoadForTheTable) {
  // Construction succeeds because "$mgs" still points to the test tree. The labels keep the kernel
  // names unexpanded, so the later load resolves them against whatever the preference holds by
  // then.
  MocLabels labels(fixture("moc_wa_red.lbl"));
  // The label names its kernels through $mgs, which now points elsewhere.
  OrvaTest::TempDir elsewhere;
  setMgs(elsewhere.path());
  std::string errors = errorsOf([&] { labels.Gain(10); });
  EXPECT_NE(std::string::npos, errors.find("NAIF")) << errors;
  EXPECT_NE(std::string::npos, errors.find("mgs0001.tls")) << errors;
  EXPECT_FALSE(failed_c());
  // The failed kernel load is not tried again; the second call gives the label's gain without an
  // error.
  EXPECT_DOUBLE_EQ(1.0, labels.Gain(10));
}
