// The label is test/fixtures/mission/ciss.lbl, written by
// src/base/objs/MocLabels/MocFixtures.py.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CissLabels.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {
  // Every test that edits the label parses this file again into its own Pvl, so a change made for
  // one case cannot leak into the next.
  std::string labelFile() {
    return OrvaTest::sourceDir() + "/test/fixtures/mission/ciss.lbl";
  }

  // Matched as a substring in both directions: rejected() requires it, while the parse error test
  // requires its absence to show that the error was not reworded by the constructor.
  const std::string invalid = "Labels do not appear contain a valid Cassini ISS instrument";

  // Returns a reference into lab, so edits made through it are what the CissLabels constructor
  // later sees. Traverse finds the group at whatever depth it is nested.
  PvlGroup &group(Pvl &lab, char const *name) {
    return lab.FindGroup(name, Pvl::Traverse);
  }

  /**
   * Constructs from the label, expecting the one constructor error; returns
   * what the constructor printed on standard error.
   */
  std::string rejected(Pvl &lab) {
    // Capture has to start before construction, because the constructor itself prints the detail;
    // it stays active until GetCapturedStderr ends it.
    testing::internal::CaptureStderr();
    // Stays at -1 when the constructor throws nothing, so the check for 1 below fails in that case
    // too.
    int count = -1;
    std::string errors;
    try {
      CissLabels labels(lab);
    }
    catch (iException &) {
      // Count and text are taken before Clear. Without the Clear, errors would pile up across the
      // looping callers and the count would no longer be 1 from the second case on.
      count = iException::Count();
      errors = iException::Errors();
      iException::Clear();
    }
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, count) << "only the constructor's entry remains: " << errors;
    EXPECT_NE(std::string::npos, errors.find(invalid)) << errors;
    return printed;
  }
}

TEST(CissLabels, ReadsEveryValue) {
  CissLabels labels(labelFile());
  EXPECT_EQ("On", labels.AntiBloomingStateFlag());
  EXPECT_TRUE(labels.AntiBloomingOn());
  EXPECT_DOUBLE_EQ(50.377, labels.BiasStripMean());
  EXPECT_TRUE(labels.NarrowAngle());
  EXPECT_EQ("NotCompressed", labels.CompressionRatio());
  EXPECT_EQ("NotCompressed", labels.CompressionType());
  EXPECT_EQ("12Bit", labels.DataConversionType());
  EXPECT_EQ("No", labels.DelayedReadoutFlag());
  EXPECT_DOUBLE_EQ(1000.0, labels.ExposureDuration());
  EXPECT_EQ("1.3", labels.FlightSoftwareVersionId());
  EXPECT_DOUBLE_EQ(0.627499, labels.OpticsTemperature());
  EXPECT_EQ(29, labels.GainModeId());
  EXPECT_EQ(2, labels.GainState());
  // The fraction .123 shows that the number is kept as a double; an int would drop it and a float
  // could not hold this many digits.
  EXPECT_DOUBLE_EQ(1465674475.123, labels.ImageNumber());
  EXPECT_DOUBLE_EQ(182.783997, labels.InstrumentDataRate());
  EXPECT_EQ("ISSNA", labels.InstrumentId());
  EXPECT_EQ("FULL", labels.InstrumentModeId());
  // Held as text, unlike the readout order below, so there is no number conversion that could
  // reject it. That is why it does not appear in ValuesThatDoNotConvert.
  EXPECT_EQ("10", labels.ReadoutCycleIndex());
  EXPECT_EQ(0, labels.ReadoutOrder());
  EXPECT_EQ("NACONLY", labels.ShutterModeId());
  EXPECT_EQ(1, labels.SummingMode());
  // ASSERT rather than EXPECT, since the next lines index the vector and must not run if it is
  // shorter.
  ASSERT_EQ(2u, labels.FilterName().size());
  EXPECT_EQ("CL1", labels.FilterName()[0]);
  EXPECT_EQ("CL2", labels.FilterName()[1]);
  // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
  // two macro arguments.
  EXPECT_EQ((std::vector<int>{17, 18}), labels.FilterIndex());
}

TEST(CissLabels, ParseErrorOfTheFileReachesTheCaller) {
  OrvaTest::TempDir dir;
  // The value list opened by the parenthesis is never closed, so reading fails before any
  // instrument keyword is looked at.
  OrvaTest::writeFile(dir.file("bad.lbl"), "Group = Instrument\n  A = (1, 2\nEnd\n");
  std::string errors = OrvaTest::errorsOf([&] { CissLabels labels(dir.file("bad.lbl")); });
  EXPECT_FALSE(errors.empty());
  EXPECT_EQ(std::string::npos, errors.find(invalid)) << errors;
}

// Both flags come from exact comparison: "ON" and "on" are not "On", and a trailing blank makes
// "ISSNA " something other than the narrow angle camera. An unmatched text is no error; it just
// yields false.
TEST(CissLabels, FlagsAreExactText) {
  struct Case { const char *flag; const char *id; bool on; bool narrow; };
  const Case cases[] = {
    {"On", "ISSNA", true, true},
    {"ON", "ISSWA", false, false},
    {"on", "issna", false, false},
    {"Off", "ISSNA ", false, false},
  };
  for (const Case &c : cases) {
    Pvl lab(labelFile());
    group(lab, "Instrument").AddKeyword(PvlKeyword("AntiBloomingStateFlag", c.flag), Pvl::Replace);
    group(lab, "Instrument").AddKeyword(PvlKeyword("InstrumentId", c.id), Pvl::Replace);
    CissLabels labels(lab);
    // The flag text is returned as the label gave it, even where AntiBloomingOn is false.
    EXPECT_EQ(c.flag, labels.AntiBloomingStateFlag());
    EXPECT_EQ(c.on, labels.AntiBloomingOn()) << c.flag;
    EXPECT_EQ(c.narrow, labels.NarrowAngle()) << c.id;
  }
}

// An index depends on the wheel as well as the name: RED is 6 as filter 1 but 30 as filter 2, and
// IR3 is 24 or 9. Together the rows reach each index from 0 to 35, so a shifted or swapped table
// entry shows up here.
TEST(CissLabels, FilterIndicesOfBothWheels) {
  struct Case { const char *names; int one; int two; };
  const Case cases[] = {
    {"CL1/CL2", 17, 18}, {"RED/CL2", 6, 18}, {"CL1/RED", 17, 30},
    {"BL1/BL1", 3, 31}, {"HAL/HAL", 19, 33}, {"IRP0/IRP0", 20, 35},
    {"IR3/IR3", 24, 9}, {"CB2/CB2", 28, 12}, {"CB3/CB3", 26, 13},
    {"MT2/MT2", 29, 15}, {"MT3/MT3", 27, 16}, {"UV1/UV3", 0, 2},
    {"UV2/BL2", 1, 4}, {"IR2/GRN", 8, 5}, {"IR4/IR1", 10, 7}, {"P0/CB1", 21, 11},
    {"P60/MT1", 22, 14}, {"P120/VIO", 23, 32}, {"IR5/IRP90", 25, 34},
  };
  for (const Case &c : cases) {
    Pvl lab(labelFile());
    group(lab, "BandBin").AddKeyword(PvlKeyword("FilterName", c.names), Pvl::Replace);
    CissLabels labels(lab);
    EXPECT_EQ((std::vector<int>{c.one, c.two}), labels.FilterIndex()) << c.names;
  }
}

// A missing second name and a surplus third one are both reported against filter 2. "CL2/CL2"
// fails on filter 1 because CL2 is known only on the second wheel, and names must match in case
// and without trailing blanks.
TEST(CissLabels, InvalidFiltersPrintTheirDetail) {
  struct Case { const char *names; const char *detail; };
  const Case cases[] = {
    {"CL1", "Labels have invalid filter 2 name.  Cannot get filter 2 index."},
    {"CL1/CL2/CL2", "Labels have invalid filter 2 name.  Cannot get filter 2 index."},
    {"CL2/CL2", "Labels have invalid filter 1 name.  Cannot get filter 1 index."},
    {"cl1/CL2", "Labels have invalid filter 1 name.  Cannot get filter 1 index."},
    {"CL1/GRN ", "Labels have invalid filter 2 name.  Cannot get filter 2 index."},
  };
  for (const Case &c : cases) {
    Pvl lab(labelFile());
    group(lab, "BandBin").AddKeyword(PvlKeyword("FilterName", c.names), Pvl::Replace);
    std::string printed = rejected(lab);
    EXPECT_NE(std::string::npos, printed.find(c.detail)) << c.names << ": " << printed;
  }
}

TEST(CissLabels, EveryKeywordIsRequired) {
  const std::vector<std::pair<const char *, const char *>> keywords = {
    {"Instrument", "AntiBloomingStateFlag"}, {"Instrument", "BiasStripMean"},
    {"Instrument", "CompressionRatio"}, {"Instrument", "CompressionType"},
    {"Instrument", "DataConversionType"}, {"Instrument", "DelayedReadoutFlag"},
    {"Instrument", "ExposureDuration"}, {"Instrument", "FlightSoftwareVersionId"},
    {"Instrument", "GainModeId"}, {"Instrument", "GainState"},
    {"Instrument", "InstrumentDataRate"}, {"Instrument", "InstrumentModeId"},
    {"Instrument", "InstrumentId"}, {"Instrument", "ReadoutCycleIndex"},
    {"Instrument", "ReadoutOrder"}, {"Instrument", "ShutterModeId"},
    {"Instrument", "SummingMode"}, {"Instrument", "OpticsTemperature"},
    {"Archive", "ImageNumber"}, {"BandBin", "FilterName"},
  };
  for (auto const &k : keywords) {
    Pvl lab(labelFile());
    // One keyword goes missing per fresh label, so the failure can only stem from it, and its name
    // must appear in the printed detail.
    group(lab, k.first).DeleteKeyword(k.second);
    std::string printed = rejected(lab);
    EXPECT_NE(std::string::npos, printed.find(k.second)) << k.second << ": " << printed;
  }

  for (const char *name : {"Instrument", "Archive", "BandBin"}) {
    Pvl lab(labelFile());
    // Renaming hides the group while its keywords stay in the label, which shows that they are not
    // searched for outside their own group.
    group(lab, name).SetName("Other");
    rejected(lab);
  }
}

TEST(CissLabels, ValuesThatDoNotConvert) {
  for (const char *name : {"BiasStripMean", "ExposureDuration", "GainModeId", "GainState",
                           "InstrumentDataRate", "ReadoutOrder", "SummingMode",
                           "OpticsTemperature"}) {
    Pvl lab(labelFile());
    group(lab, "Instrument").AddKeyword(PvlKeyword(name, "x1"), Pvl::Replace);
    std::string printed = rejected(lab);
    EXPECT_NE(std::string::npos, printed.find("x1")) << name << ": " << printed;
  }
  // "1.5" is a valid number but not an integer, so it must be refused instead of being cut to 1.
  Pvl lab(labelFile());
  group(lab, "Instrument").AddKeyword(PvlKeyword("GainModeId", "1.5"), Pvl::Replace);
  rejected(lab);
}
