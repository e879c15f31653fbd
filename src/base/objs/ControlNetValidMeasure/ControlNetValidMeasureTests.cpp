/*
 * Builds validity definitions in memory from keyword and value pairs, constructs a validator from
 * each, and checks the logged options, the "required" flags and the verdicts. The tests up to the
 * definition errors need no image, because the work they check is done in the constructor or in
 * predicates on plain numbers. The later ones write small cubes into a temporary directory and run
 * the full check, comparing its result text and the group it logs to. Two kinds of cube serve
 * them: one without a camera and with known pixel values, for the pixel and edge rules, and one
 * with a camera, for angles, resolution and ground distance.
 */
#include "ControlNetValidMeasure.h"

#include <cfloat>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Camera.h"
#include "ChipTestSupport.h"
#include "ControlMeasure.h"
#include "ControlNetStatsFixtures.h"
#include "Cube.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"

using Orva::ControlMeasure;
using Orva::ControlNetValidMeasure;
using Orva::Cube;
using Orva::iException;
using Orva::MeasureValidationResults;
using Orva::Pvl;
using Orva::PvlGroup;
using Orva::PvlKeyword;

namespace {
  using Keywords = std::vector<std::pair<std::string, std::string>>;

  //! A definition whose root holds a "ValidMeasure" group of the given keywords.
  Pvl definition(Keywords const &keywords) {
    // Values go in as text, so a number is first converted inside the validator's constructor.
    // That lets a test pass "dark" or "2.5" and see the conversion fail there.
    PvlGroup group("ValidMeasure");
    for (auto const &k : keywords) group.AddKeyword(PvlKeyword(k.first, k.second));
    Pvl pvl;
    pvl.AddGroup(group);
    return pvl;
  }

  //! "name=value" of every keyword of a group, blank-separated.
  std::string texts(PvlGroup const &group) {
    // Comparing this one string checks names, values, order and the absence of extra keywords
    // together. Just the first value of a keyword is shown, and the blank goes before each entry
    // but the first, so no trailing blank has to be matched.
    std::string text;
    for (int i = 0; i < group.Keywords(); i++) {
      text += (i ? " " : "") + group[i].Name() + "=" + std::string(group[i][0]);
    }
    return text;
  }

  // The sixteen options as logged when the definition has no "ValidMeasure" group at its root. NA
  // marks an option that sets no limit. An empty group gives a different log, without the two edge
  // distances, so this text does not fit that case.
  const std::string allDefaults =
      "MinDN=NA MaxDN=NA MinEmission=0.0 MaxEmission=135.0 MinIncidence=0.0 "
      "MaxIncidence=135.0 MinResolution=0.0 MaxResolution=NA PixelsFromEdge=0 "
      "MetersFromEdge=0.0 SampleResidual=NA LineResidual=NA ResidualMagnitude=NA "
      "SampleShift=NA LineShift=NA PixelShift=NA";

  class ValidMeasureTest : public ::testing::Test {
    protected:
      // The error state is static and outlives a test. Clearing it on both sides keeps errors
      // raised in one test out of the report another one compares.
      void SetUp() override { iException::Clear(); }
      void TearDown() override { iException::Clear(); }
  };

  /**
   * A validator whose options a test may set beyond what a definition allows
   * (a definition cannot hold both sample/line and magnitude tolerances).
   */
  class OpenValidator : public ControlNetValidMeasure {
    public:
      using ControlNetValidMeasure::ControlNetValidMeasure;
      // Writes the protected tolerance directly, after the constructor's checks have run, so it
      // can stand beside sample and line residual tolerances.
      void setResidualMagnitude(double t) { m_residualTolerance = t; }
      void setPixelShift(double t) { m_pixelShiftTolerance = t; }
      // The pixel value kept by the latest check, readable here even when no log group was passed.
      double dn() const { return m_dnValue; }
  };
}

TEST_F(ValidMeasureTest, WithoutARootGroupEverythingIsDefault) {
  Pvl empty;
  Pvl nested;
  // The group sits inside an object instead of at the root, so the validator must treat it as
  // absent.
  Orva::PvlObject object("Inner");
  object.AddGroup(PvlGroup("ValidMeasure"));
  nested.AddObject(object);

  ControlNetValidMeasure fromEmpty(empty);
  ControlNetValidMeasure fromNull(nullptr);
  ControlNetValidMeasure fromNested(nested);
  for (ControlNetValidMeasure *v : {&fromEmpty, &fromNull, &fromNested}) {
    EXPECT_EQ(allDefaults, texts(v->StdOptions()));
    EXPECT_FALSE(v->IsCameraRequired());
    EXPECT_FALSE(v->IsDnValueRequired());
    EXPECT_FALSE(v->IsEdgeTestRequired());
    // Without a root group the defaults can be read through StdOptions(), but nothing is added to
    // the log document.
    EXPECT_EQ(0, v->GetLogPvl()->Groups());
    EXPECT_EQ(0, v->GetLogPvl()->Objects());
  }
}

// A group that is present but empty takes another path than a missing one: the two edge distances
// are left out, which turns sixteen entries into fourteen, and the group is added to the log
// document.
TEST_F(ValidMeasureTest, AnEmptyGroupLogsFourteenDefaults) {
  Pvl pvl = definition({});
  ControlNetValidMeasure v(pvl);
  EXPECT_EQ("MinDN=NA MaxDN=NA MinEmission=0.0 MaxEmission=135.0 MinIncidence=0.0 "
            "MaxIncidence=135.0 MinResolution=0.0 MaxResolution=NA SampleResidual=NA "
            "LineResidual=NA ResidualMagnitude=NA SampleShift=NA LineShift=NA PixelShift=NA",
            texts(v.StdOptions()));
  EXPECT_FALSE(v.IsCameraRequired() || v.IsDnValueRequired() || v.IsEdgeTestRequired());
  ASSERT_EQ(1, v.GetLogPvl()->Groups());
  EXPECT_EQ("StandardOptions", v.GetLogPvl()->Group(0).Name());
  EXPECT_EQ(texts(v.StdOptions()), texts(v.GetLogPvl()->Group(0)));
}

TEST_F(ValidMeasureTest, OptionsAreReadAndLoggedInTheirOrder) {
  // The keywords are deliberately out of order and spelled in mixed case or with underscores:
  // "pixel_shift" must be found as PixelShift and "MAXDN" as MaxDN. The log still uses its own
  // order and spelling, and the unknown "extra" is ignored. A given tolerance of 0 is logged as
  // 0.0, not NA, because zero is a real limit.
  Pvl pvl = definition({{"pixel_shift", "0"}, {"MAXDN", "250"}, {"min_dn", "-3.5"},
                        {"MetersFromEdge", "12.5"}, {"PixelsFromEdge", "4"},
                        {"MinEmission", "10"}, {"Max_Incidence", "80"},
                        {"MinResolution", "2"}, {"MaxResolution", "2"},
                        {"SampleResidual", "0"}, {"LineResidual", "1.5"}, {"extra", "1"}});
  ControlNetValidMeasure v(pvl);
  EXPECT_EQ("MinDN=-3.5 MaxDN=250.0 MinEmission=10.0 MaxEmission=135.0 MinIncidence=0.0 "
            "MaxIncidence=80.0 MinResolution=2.0 MaxResolution=2.0 PixelsFromEdge=4 "
            "MetersFromEdge=12.5 SampleResidual=0.0 LineResidual=1.5 ResidualMagnitude=NA "
            "SampleShift=NA LineShift=NA PixelShift=0.0", texts(v.StdOptions()));
  EXPECT_TRUE(v.IsCameraRequired());
  EXPECT_TRUE(v.IsDnValueRequired());
  EXPECT_TRUE(v.IsEdgeTestRequired());
  // The range predicates use the bounds inclusively.
  EXPECT_TRUE(v.ValidEmissionAngle(10.0));
  // MaxEmission was not given, so the upper bound is the default 135, which is inclusive too.
  EXPECT_TRUE(v.ValidEmissionAngle(135.0));
  EXPECT_FALSE(v.ValidEmissionAngle(9.999));
  EXPECT_TRUE(v.ValidIncidenceAngle(80.0));
  EXPECT_FALSE(v.ValidIncidenceAngle(80.001));
  EXPECT_TRUE(v.ValidResolution(2.0));
  EXPECT_FALSE(v.ValidResolution(2.5));
  EXPECT_TRUE(v.ValidDnValue(-3.5));
  EXPECT_TRUE(v.ValidDnValue(250.0));
  EXPECT_FALSE(v.ValidDnValue(250.5));
  // A null camera is fine here because ValidLatLon uses none of its arguments.
  EXPECT_TRUE(v.ValidLatLon(nullptr, 1, 1));
}

TEST_F(ValidMeasureTest, FlagsFollowPresenceNotValues) {
  struct Case {
    Keywords keywords;
    bool camera, dn, edge;
    std::string edgeLog;  // PixelsFromEdge and MetersFromEdge as logged
  };
  // Giving an option turns its test on even when the value equals the default, as with MaxEmission
  // 135 or MinDN 0. Edge distances differ: a negative one is logged as 0 and leaves the flag off,
  // while an explicit 0 turns it on. Residual and shift tolerances set none of the three flags. An
  // empty last column means that neither distance is logged.
  const Case cases[] = {
    {{{"MaxEmission", "135"}}, true, false, false, ""},
    {{{"MinIncidence", "0"}}, true, false, false, ""},
    {{{"MaxResolution", "1e300"}}, true, false, false, ""},
    {{{"MinDN", "0"}}, false, true, false, ""},
    {{{"PixelsFromEdge", "-3"}}, false, false, false, "PixelsFromEdge=0"},
    {{{"PixelsFromEdge", "0"}}, false, false, true, "PixelsFromEdge=0"},
    {{{"MetersFromEdge", "-1"}}, false, false, false, "MetersFromEdge=0.0"},
    {{{"PixelsFromEdge", "-1"}, {"MetersFromEdge", "0"}}, false, false, true,
     "PixelsFromEdge=0 MetersFromEdge=0.0"},
    {{{"SampleResidual", "1"}, {"PixelShift", "1"}}, false, false, false, ""},
  };
  for (Case const &c : cases) {
    Pvl pvl = definition(c.keywords);
    ControlNetValidMeasure v(pvl);
    std::string where = c.keywords[0].first + "=" + c.keywords[0].second;
    EXPECT_EQ(c.camera, v.IsCameraRequired()) << where;
    EXPECT_EQ(c.dn, v.IsDnValueRequired()) << where;
    EXPECT_EQ(c.edge, v.IsEdgeTestRequired()) << where;
    std::string log = texts(v.StdOptions());
    std::string edges;
    for (std::string name : {"PixelsFromEdge=", "MetersFromEdge="}) {
      // Cuts "name=value" out of the log up to the next blank. When the entry is the last one,
      // find returns npos and the resulting huge length is clipped by substr to the end of the
      // text.
      std::string::size_type at = log.find(name);
      if (at != std::string::npos) {
        edges += (edges.empty() ? "" : " ") + log.substr(at, log.find(' ', at) - at);
      }
    }
    EXPECT_EQ(c.edgeLog, edges) << where;
  }
}

// A minimum equal to its maximum is a legal one-value range, and zero is a legal tolerance.
// ResidualMagnitude is given without sample or line residuals, and the shifts without PixelShift,
// since those mixtures are refused.
TEST_F(ValidMeasureTest, EqualBoundsAndZeroTolerancesAreAccepted) {
  Pvl pvl = definition({{"MinDN", "7"}, {"MaxDN", "7"}, {"MinEmission", "135"},
                        {"MaxEmission", "135"}, {"MinIncidence", "0"}, {"MaxIncidence", "0"},
                        {"MinResolution", "0"}, {"MaxResolution", "0"},
                        {"ResidualMagnitude", "0"}, {"SampleShift", "0"}, {"LineShift", "0"}});
  ControlNetValidMeasure v(pvl);
  EXPECT_TRUE(v.ValidDnValue(7.0));
  EXPECT_FALSE(v.ValidDnValue(Orva::Null));
  EXPECT_TRUE(v.ValidEmissionAngle(135.0));
  EXPECT_TRUE(v.ValidResolution(0.0));
}

TEST_F(ValidMeasureTest, DefinitionErrors) {
  struct Case {
    Keywords keywords;
    std::string message;
  };
  // One keyword is enough to fail, because it is also checked against the default of its partner.
  // MinIncidence 200 breaks both the 0 to 135 range and the order against the default maximum, and
  // the range message is the one expected. Residual and shift conflicts go by presence:
  // LineResidual 0 with ResidualMagnitude 0 is still refused.
  const Case cases[] = {
    {{{"MinDN", "5"}, {"MaxDN", "4.9"}}, "MinDN must be less than MaxDN"},
    {{{"MinEmission", "135.0001"}}, "Invalid Min Emission Angle, Valid Range is [0-135]"},
    {{{"MinEmission", "-1"}}, "Invalid Min Emission Angle, Valid Range is [0-135]"},
    {{{"MaxEmission", "136"}}, "Invalid Max Emission Angle, Valid Range is [0-135]"},
    {{{"MinEmission", "50"}, {"MaxEmission", "40"}},
     "Min EmissionAngle must be less than Max EmissionAngle"},
    {{{"MinIncidence", "200"}}, "Invalid Min Incidence Angle, Valid Range is [0-135]"},
    {{{"MaxIncidence", "-0.5"}}, "Invalid Max Incidence Angle, Valid Range is [0-135]"},
    {{{"MinIncidence", "50"}, {"MaxIncidence", "40"}},
     "Min IncidenceAngle must be less than Max IncidenceAngle"},
    {{{"MinResolution", "-1"}},
     "Invalid Resolution value(s), Resolution must be greater than zero"},
    {{{"MaxResolution", "-0.1"}},
     "Invalid Resolution value(s), Resolution must be greater than zero"},
    {{{"MinResolution", "5"}, {"MaxResolution", "4"}},
     "MinResolution must be less than MaxResolution"},
    {{{"SampleResidual", "-1"}}, "Invalid Sample Residual, must be greater than zero"},
    {{{"LineResidual", "-1"}}, "Invalid Line Residual, must be greater than zero"},
    {{{"ResidualMagnitude", "-1"}},
     "Invalid Residual Magnitude Tolerance, must be greater than zero"},
    {{{"SampleResidual", "3"}, {"ResidualMagnitude", "3"}},
     "Cannot have both Sample/Line Residuals and Residual Magnitude."
     "\nChoose either Sample/Line Residual or Residual Magnitude"},
    {{{"LineResidual", "0"}, {"ResidualMagnitude", "0"}},
     "Cannot have both Sample/Line Residuals and Residual Magnitude."
     "\nChoose either Sample/Line Residual or Residual Magnitude"},
    {{{"SampleShift", "-1"}},
     "Invalid Sample Shift tolerance: must be greater than or equal to zero"},
    {{{"LineShift", "-1"}},
     "Invalid Line Shift tolerance: must be greater than or equal to zero"},
    {{{"PixelShift", "-1"}},
     "Invalid Pixel Shift tolerance: must be greater than or equal to zero"},
    {{{"LineShift", "2"}, {"PixelShift", "2"}},
     "Cannot have both Sample/Line Shift and Pixel Shift tolerances.\n"
     "Choose either Sample/Line Shift or Pixel Shift to validate on"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.keywords[0].first + "=" + c.keywords[0].second);
    Pvl pvl = definition(c.keywords);
    if (c.message.find('\n') == std::string::npos) {
      // The constructor is what throws, so the validator is created inside the lambda.
      OrvaTest::expectError([&] { ControlNetValidMeasure v(pvl); }, iException::UserError,
                            c.message);
    }
    else {
      // A two-line message: the report holds it whole as the newest entry.
      std::string errors = OrvaTest::errorsOf([&] { ControlNetValidMeasure v(pvl); });
      // Position 0 requires the report to begin with this message, not just to contain it.
      EXPECT_EQ(0u, errors.find("**USER ERROR** " + c.message)) << errors;
    }
  }

  // Values that are not numbers fail with the conversion error.
  Pvl text = definition({{"MinDN", "dark"}});
  std::string errors = OrvaTest::errorsOf([&] { ControlNetValidMeasure v(text); });
  EXPECT_NE(std::string::npos, errors.find("PARSE ERROR")) << errors;
  // PixelsFromEdge is a whole number of pixels, so 2.5 must be refused, not cut to 2.
  Pvl fraction = definition({{"PixelsFromEdge", "2.5"}});
  errors = OrvaTest::errorsOf([&] { ControlNetValidMeasure v(fraction); });
  EXPECT_NE(std::string::npos, errors.find("Cannot convert (")) << errors;
}

namespace {
  //! A plain cube (no camera) of samples x lines whose pixel (s, l) holds s + 1000 l.
  std::string plainCube(OrvaTest::TempDir const &dir, int samples, int lines,
                        std::vector<std::pair<int, int>> const &nulls = {}) {
    std::vector<double> values;
    for (int l = 1; l <= lines; l++) {
      for (int s = 1; s <= samples; s++) values.push_back(s + 1000.0 * l);
    }
    // Each pair is a one-based (sample, line). In a cube of 100 samples, (40, 10) becomes index 9
    // * 100 + 40 - 1 = 939.
    for (auto const &p : nulls) values[(p.second - 1) * samples + p.first - 1] = Orva::Null;
    std::string path = dir.file("plain.cub");
    OrvaTest::writeTextureCube(path, samples, lines, values);
    return path;
  }

  // Seventeen significant digits bring a double back unchanged from text. The tests place a bound
  // exactly on a measured value, and a shorter form could round it to the wrong side and fail an
  // inclusive comparison.
  std::string exact(double value) {
    char text[40];
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
  }

  class ValidityCheckTest : public ValidMeasureTest {
    protected:
      // Each test gets its own fixture object and so its own directory. As a fixture member it
      // outlives the cubes opened as locals in the test body.
      OrvaTest::TempDir dir;
  };
}

TEST_F(ValidityCheckTest, WithoutFlagsNothingIsTouched) {
  Pvl pvl = definition({});
  ControlNetValidMeasure v(pvl);
  PvlGroup log("Log");
  // The log pointer in fifth place selects the form without a camera, since a PvlGroup pointer
  // cannot become a Camera pointer. With no flag set, the null cube is accepted, and the null
  // measure counts as zero residuals and shifts.
  MeasureValidationResults r = v.ValidStandardOptions(3.0, 4.0, nullptr, nullptr, &log);
  EXPECT_TRUE(r.isValid());
  EXPECT_EQ("SampleResidual=0.0 LineResidual=0.0 ResidualMagnitude=0.0 SampleShift=0.0 "
            "LineShift=0.0 PixelShift=0.0", texts(log));

  // A second check appends a second set.
  r = v.ValidStandardOptions(3.0, 4.0, nullptr, nullptr, &log);
  // Six keywords per check are appended, not replaced, so a group reused for two checks holds
  // twelve.
  EXPECT_EQ(12, log.Keywords());
}

TEST_F(ValidityCheckTest, ResidualsAndShiftsAreComparedAsAbsoluteValues) {
  Pvl pvl = definition({{"SampleResidual", "2"}, {"LineResidual", "2"}, {"SampleShift", "1"}});
  ControlNetValidMeasure v(pvl);

  ControlMeasure unset;  // Null residuals and shifts read as 0
  unset.SetCoordinate(5, 5);
  PvlGroup log("Log");
  EXPECT_TRUE(v.ValidStandardOptions(&unset, nullptr, &log).isValid());
  EXPECT_EQ("SampleResidual=0.0 LineResidual=0.0 ResidualMagnitude=0.0 SampleShift=0.0 "
            "LineShift=0.0 PixelShift=0.0", texts(log));

  struct Case {
    double sampleResidual, lineResidual, aprioriSample;
    std::string text;
  };
  // Limits are inclusive and signs are dropped: a residual of -3 fails against 2, while -2 passes.
  // The shift is the coordinate minus the a priori position, so 5 - 6.5 = -1.5 fails against 1,
  // and 5 - 4 = 1 passes.
  const Case cases[] = {
    {-3.0, 2.0, 5.0, "failed: \n  Sample Residual is greater than tolerance 2"},
    {2.0, -2.0, 5.0, "succeeded"},
    {0.0, -2.5, 6.5, "failed: \n  Line Residual is greater than tolerance 2"
                     "\n  Sample Shift is greater than tolerance 1"},
    {0.0, 0.0, 4.0, "succeeded"},
  };
  for (Case const &c : cases) {
    ControlMeasure m;
    m.SetCoordinate(5, 5);
    m.SetResidual(c.sampleResidual, c.lineResidual);
    m.SetAprioriSample(c.aprioriSample);
    // Equals the measure's line, so the line shift stays 0 and just the sample shift varies.
    m.SetAprioriLine(5);
    EXPECT_EQ(c.text, v.ValidStandardOptions(&m, nullptr).toString().toStdString())
        << c.sampleResidual << " " << c.lineResidual << " " << c.aprioriSample;
  }

  // The predicates compare the values exactly as given.
  MeasureValidationResults direct;
  // The absolute value is taken by ValidStandardOptions, not here, so -3 lies below the tolerance
  // 2 and passes. Direct callers must pass absolute values themselves. The magnitude 9 passes
  // because no magnitude tolerance was given.
  EXPECT_TRUE(v.ValidResidualTolerances(-3.0, 0.0, 9.0, direct));
  EXPECT_FALSE(v.ValidShiftTolerances(1.5, 0.0, 0.0, direct));
  EXPECT_EQ("failed: \n  Sample Shift is greater than tolerance 1", direct.toString());
}

TEST_F(ValidityCheckTest, DnIsReadAtTheNearestPixelAndEdgesUseTruncation) {
  std::string path = plainCube(dir, 100, 30, {{40, 10}});
  Cube cube;
  cube.open(path);
  Pvl pvl = definition({{"MinDN", "0"}, {"PixelsFromEdge", "5"}});
  OpenValidator v(pvl);

  PvlGroup log("Log");
  EXPECT_TRUE(v.ValidStandardOptions(10.6, 20.4, &cube, &log).isValid());
  EXPECT_EQ(11 + 20000.0, v.dn());
  EXPECT_EQ("DNValue", log[0].Name());
  EXPECT_EQ("20011.0", std::string(log[0][0]));
  // (95.6, 20.4) reads pixel 96 but tests the edge at sample 95, which passes.
  EXPECT_TRUE(v.ValidStandardOptions(95.6, 20.4, &cube).isValid());
  EXPECT_EQ(96 + 20000.0, v.dn());

  struct Case { double sample, line; bool valid; };
  const Case cases[] = {
    {5.9, 10, false}, {6, 10, true}, {95, 10, true}, {96, 10, false},
    {20, 5, false}, {20, 6, true}, {20, 25.9, true}, {20, 26, false},
  };
  for (Case const &c : cases) {
    MeasureValidationResults r = v.ValidStandardOptions(c.sample, c.line, &cube);
    EXPECT_EQ(c.valid, r.isValid()) << c.sample << ", " << c.line;
    if (!c.valid) {
      EXPECT_EQ("failed: \n  Pixels From Edge is less than tolerance 5",
                r.toString().toStdString());
    }
  }

  // A special pixel fails whatever the bounds.
  MeasureValidationResults atNull = v.ValidStandardOptions(40.0, 10.0, &cube);
  EXPECT_FALSE(atNull.getValidStatus(MeasureValidationResults::DNValue));
  EXPECT_EQ(Orva::Null, v.dn());

  // A definition that needs the cube's pixels or camera refuses a missing cube.
  OrvaTest::expectError([&] { v.ValidStandardOptions(10.0, 10.0, nullptr); },
                        iException::ProgrammerError,
                        "The validity definition needs a cube, but none was given");

  // Without a camera the edge walk and the camera forms report the cube.
  Pvl meters = definition({{"MetersFromEdge", "1"}});
  // A distance in meters needs the ground resolution, hence a camera, even though no angle or
  // resolution option is set.
  ControlNetValidMeasure walker(meters);
  OrvaTest::expectError([&] { walker.ValidStandardOptions(20, 10, &cube); },
                        iException::UserError,
                        "Cannot Create Camera for Image [" + cube.getFilename() + "]");
  Pvl angles = definition({{"MaxEmission", "90"}});
  ControlNetValidMeasure camera(angles);
  OrvaTest::expectError([&] { camera.ValidStandardOptions(20, 10, &cube); },
                        iException::UserError,
                        "Cannot Create Camera for Image:" + cube.getFilename());
  // The missing cube is reported before a camera is asked for, so this is a programmer error and
  // not the camera error above.
  OrvaTest::expectError([&] { camera.ValidStandardOptions(20, 10, nullptr); },
                        iException::ProgrammerError,
                        "The validity definition needs a cube, but none was given");
}

TEST_F(ValidityCheckTest, CameraGeometryBoundsAreInclusive) {
  Cube cube;
  cube.open(OrvaTest::makeCube(dir, "100", 8, 8));
  Orva::Camera *camera = cube.getCamera();
  // The angles and resolution read next belong to the point set here, so the test stops if the
  // point cannot be set.
  ASSERT_TRUE(camera->SetImage(4.0, 5.0));
  double emission = camera->EmissionAngle();
  double incidence = camera->IncidenceAngle();
  double resolution = camera->PixelResolution();

  // Each bound is the measured value itself, so the check passes just when the comparison is
  // inclusive and the validator arrives at the same geometry for this point.
  Pvl atBounds = definition({{"MaxEmission", exact(emission)},
                             {"MinIncidence", exact(incidence)},
                             {"MinResolution", exact(resolution)}});
  ControlNetValidMeasure v(atBounds);
  PvlGroup log("Log");
  EXPECT_TRUE(v.ValidStandardOptions(4.0, 5.0, nullptr, &cube, &log).isValid());
  EXPECT_EQ("EmissionAngle", log[0].Name());
  EXPECT_EQ(std::string(Orva::iString(emission, 14)), std::string(log[0][0]));
  EXPECT_EQ("IncidenceAngle", log[1].Name());
  EXPECT_EQ("Resolution", log[2].Name());
  EXPECT_EQ(std::string(Orva::iString(resolution, 14)), std::string(log[2][0]));
  // Three camera values plus the six residuals and shifts. There is no DNValue entry, because no
  // pixel bound was given.
  EXPECT_EQ(9, log.Keywords());

  // Scaling by 0.999 puts each maximum slightly below the measured angle, so both tests must fail.
  // Resolution has no bound of its own here and passes on its defaults.
  Pvl beyond = definition({{"MaxEmission", exact(emission * 0.999)},
                           {"MaxIncidence", exact(incidence * 0.999)}});
  ControlNetValidMeasure tight(beyond);
  MeasureValidationResults r = tight.ValidStandardOptions(4.0, 5.0, &cube);
  EXPECT_FALSE(r.getValidStatus(MeasureValidationResults::EmissionAngle));
  EXPECT_FALSE(r.getValidStatus(MeasureValidationResults::IncidenceAngle));
  EXPECT_TRUE(r.getValidStatus(MeasureValidationResults::Resolution));

  // The six-argument form with no camera measures 0 for angles and resolution.
  Pvl minimum = definition({{"MinResolution", "1"}});
  // The cube has a camera, but this form uses the one passed in and does not fetch another. With
  // null the resolution counts as 0, which is below the minimum of 1. The upper limit in the
  // message is the default maximum, the largest double, printed with six digits.
  ControlNetValidMeasure noCamera(minimum);
  EXPECT_EQ("failed: \n  Resolution 0 is outside range [1, 1.79769e+308]",
            noCamera.ValidStandardOptions(4.0, 5.0, nullptr, &cube, nullptr, nullptr)
                .toString().toStdString());
}

TEST_F(ValidityCheckTest, MetersFromEdgeWalksToEveryEdge) {
  Cube cube;
  cube.open(OrvaTest::makeCube(dir, "101", 8, 8));
  Orva::Camera *camera = cube.getCamera();
  ASSERT_TRUE(camera->SetImage(4.0, 4.0));
  double resolution = camera->PixelResolution();
  ASSERT_GT(resolution, 0.0);

  // 2.5 pixels of ground: pixels with at least three neighbours toward every edge pass.
  Pvl pvl = definition({{"MetersFromEdge", exact(2.5 * resolution)}});
  ControlNetValidMeasure v(pvl);
  struct Case { int sample, line; bool valid; };
  // Of eight samples, number 4 has three neighbours to the left and number 5 has three to the
  // right, and three pixels of ground exceed 2.5. Number 3 has two on its left and fails. The half
  // pixel of margin absorbs small changes of resolution across the image.
  const Case cases[] = {
    {4, 4, true}, {5, 5, true}, {3, 4, false}, {6, 4, false}, {4, 3, false}, {4, 6, false},
    {1, 4, false}, {8, 4, false}, {4, 1, false}, {4, 8, false},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(c.valid, v.MetersFromEdge(c.sample, c.line, &cube)) << c.sample << ", " << c.line;
  }
  // The position is cut to pixel (4, 1), on the top edge, and the message shows the tolerance with
  // six significant digits.
  MeasureValidationResults r = v.ValidStandardOptions(4.7, 1.2, &cube);
  EXPECT_EQ("failed: \n  Meters From Edge is less than tolerance " +
            QString::number(2.5 * resolution, 'g', 6).toStdString(), r.toString().toStdString());

  // Explicit zeros do turn the edge tests on, yet even the corner pixel is at distance zero or
  // more and passes.
  Pvl zero = definition({{"PixelsFromEdge", "0"}, {"MetersFromEdge", "0"}});
  ControlNetValidMeasure off(zero);
  EXPECT_TRUE(off.ValidStandardOptions(1.0, 1.0, &cube).isValid());
}

TEST_F(ValidityCheckTest, EveryTestFailsInTheFixedOrder) {
  Cube cube;
  cube.open(OrvaTest::makeCube(dir, "102", 8, 8));
  Pvl pvl = definition({{"MinEmission", "100"}, {"MinIncidence", "135"},
                        {"MinResolution", "1e9"}, {"MinDN", "1e9"}, {"PixelsFromEdge", "100"},
                        {"MetersFromEdge", "1e9"}, {"SampleResidual", "0.5"},
                        {"LineResidual", "0.5"}, {"SampleShift", "0.25"},
                        {"LineShift", "0.25"}});
  OpenValidator v(pvl);
  // Set after construction, because the definition above already holds sample and line tolerances
  // and would be refused with these two added.
  v.setResidualMagnitude(1);
  v.setPixelShift(0.25);

  // The residuals -3 and 4 give a magnitude of 5. The shifts are 4 - 3 = 1 and 4 - 6 = -2, giving
  // a pixel shift of the square root of 5, about 2.24. Each exceeds its tolerance.
  ControlMeasure m;
  m.SetCoordinate(4, 4);
  m.SetAprioriSample(3);
  m.SetAprioriLine(6);
  m.SetResidual(-3, 4);
  PvlGroup log("Log");
  MeasureValidationResults r = v.ValidStandardOptions(&m, &cube, &log);
  EXPECT_FALSE(r.isValid());
  // Walks the option values by number, so it relies on the enumeration running without gaps from
  // EmissionAngle to PixelShift.
  for (int o = MeasureValidationResults::EmissionAngle; o <= MeasureValidationResults::PixelShift;
       o++) {
    EXPECT_FALSE(r.getValidStatus(static_cast<MeasureValidationResults::Option>(o))) << o;
  }
  std::string text = r.toString().toStdString();
  std::vector<std::string> names;
  // Each failure starts with a line break and two blanks, so the text proper begins three
  // characters further on. The name is what stands before " is ". For a range failure that still
  // includes the value, so "DN Value 43" is cut at its last blank to "DN Value".
  for (std::string::size_type at = text.find("\n  "); at != std::string::npos;
       at = text.find("\n  ", at + 1)) {
    std::string line = text.substr(at + 3, text.find("\n", at + 1) - at - 3);
    std::string::size_type cut = line.find(" is ");
    std::string head = line.substr(0, cut);
    // Range failures carry the value before " is outside".
    if (line.find("outside") != std::string::npos) head = head.substr(0, head.rfind(' '));
    names.push_back(head);
  }
  EXPECT_EQ((std::vector<std::string>{"Emission Angle", "Incidence Angle", "Resolution",
                                      "DN Value", "Pixels From Edge", "Meters From Edge",
                                      "Sample Residual", "Line Residual", "Residual Magnitude",
                                      "Sample Shift", "Line Shift", "Pixel Shift"}), names)
      << text;
  // Range failures quote the measured value and both limits, whereas tolerance failures quote just
  // the tolerance.
  EXPECT_NE(std::string::npos, text.find("\n  DN Value 43 is outside range [1e+09, "
                                         "1.79769e+308]")) << text;
  EXPECT_NE(std::string::npos, text.find("\n  Residual Magnitude is greater than tolerance 1"));
  // Logged: the camera values, the pixel, then the absolute residuals and shifts.
  EXPECT_EQ("DNValue=43.0 SampleResidual=3.0 LineResidual=4.0 ResidualMagnitude=5.0 "
            "SampleShift=1.0 LineShift=2.0 PixelShift=" +
            std::string(Orva::iString(std::sqrt(5.0), 14)),
            texts(log).substr(texts(log).find("DNValue")));
}
