/*
 * Exercises the registration base class through small concrete algorithms and checks its outcomes,
 * positions, reports and errors. Definitions are built as PVL text and parsed, the chips are
 * resized, filled with synthetic blobs and tacked, and then Register runs and the getters and the
 * statistics report are compared with expected values. The helper algorithms replace the fit or
 * claim to be adaptive, so that one stage of the registration can be steered at a time. Sobel
 * gradients, fit values and surface fits are recomputed by Python scripts, so those tests need
 * Python with numpy, and the gradient one scipy too.
 */
#include "AutoReg.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AutoRegTestAlgorithms.h"
#include "Buffer.h"
#include "Chip.h"
#include "ChipTestSupport.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "PixelType.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"

using namespace Orva;
using OrvaTest::SsdAutoReg;

namespace {

  //! The lines of a PVL group.
  std::string group(std::string const &name, std::string const &body) {
    // The body is pasted in unchanged, so its last line must end with a newline; otherwise
    // End_Group would run into the value of that line.
    return "  Group = " + name + "\n" + body + "  End_Group\n";
  }

  //! The document of a PVL text.
  Pvl parse(std::string const &text) {
    // A document read from a stream carries no file name, which is why the construction errors
    // expected below show empty brackets after "AutoReg PVL".
    Pvl pvl;
    std::istringstream in(text);
    in >> pvl;
    return pvl;
  }

  /**
   * A registration definition: the Algorithm, PatternChip and SearchChip
   * groups get the given keyword lines after their defaults; inner groups are
   * added inside the AutoRegistration object, outer text after it.
   */
  Pvl definition(std::string const &algorithm = "", std::string const &pattern = "",
                 std::string const &search = "", std::string const &inner = "",
                 std::string const &outer = "") {
    // The huge Tolerance lets the squared-difference fits of these tests pass the fit check, so a
    // test that wants a tolerance failure has to lower it itself. The sizes 15 and 31 equal the
    // defaults of Scene, and Scene::load sets them again anyway.
    std::string text = "Object = AutoRegistration\n" +
                       group("Algorithm", "    Name = TestSsd\n    Tolerance = 1.0e+30\n" +
                             algorithm) +
                       group("PatternChip", "    Samples = 15\n    Lines = 15\n" + pattern) +
                       group("SearchChip", "    Samples = 31\n    Lines = 31\n" + search) +
                       inner + "End_Object\n" + outer + "End\n";
    return parse(text);
  }

  //! A minimal definition with only the required keywords and the given pattern size.
  Pvl minimal(int patternSamples = 5, int patternLines = 7) {
    // The default sizes 5, 7, 11 and 13 all differ, so a mix-up of samples with lines, or of
    // pattern with search chip, shows in the checks.
    std::string text = "Object = AutoRegistration\n" +
                       group("Algorithm", "    Name = TestSsd\n    Tolerance = 0.7\n") +
                       group("PatternChip", "    Samples = " + std::to_string(patternSamples) +
                                            "\n    Lines = " + std::to_string(patternLines) +
                                            "\n") +
                       group("SearchChip", "    Samples = 11\n    Lines = 13\n") +
                       "End_Object\nEnd\n";
    return parse(text);
  }

  /**
   * A test algorithm whose fit is a given function of the candidate
   * position, recovered from where the search cut the sub-chip.
   */
  class SurfaceAutoReg : public SsdAutoReg {
    public:
      // The function is called once per candidate with 1-based search-chip coordinates, sample
      // first, and its result is the fit.
      SurfaceAutoReg(Pvl &pvl, std::function<double(int, int)> f) : SsdAutoReg(pvl), surface(f) {}

      double MatchAlgorithm(Chip &pattern, Chip &subsearch) override {
        // The sub-chip's tack still marks the tack pixel of the search chip, counted in sub-chip
        // columns. With a 15-wide pattern and the search tack at 16, the candidate at sample 10
        // covers samples 3 to 17, so the tack sits in column 14 and 8 + 16 - 14 gives back 10.
        // This assumes that SearchChip() itself was cut and not a reduced copy, which has a tack
        // of its own.
        int samp = (pattern.Samples() - 1) / 2 + 1 + SearchChip()->TackSample() -
                   subsearch.TackSample();
        int line = (pattern.Lines() - 1) / 2 + 1 + SearchChip()->TackLine() -
                   subsearch.TackLine();
        return surface(samp, line);
      }

      // Public and not const, so a test can swap the fit between two registrations of the same
      // instance.
      std::function<double(int, int)> surface;
  };

  //! A maximum-type fit, 1 at a perfect match, falling with the squared differences.
  class PeakAutoReg : public SsdAutoReg {
    public:
      explicit PeakAutoReg(Pvl &pvl) : SsdAutoReg(pvl) {}
      // The ideal is the upper end here, so larger fits are better; the squared differences of the
      // parent class work the other way round.
      double IdealFit() const override { return 1.0; }
      double MatchAlgorithm(Chip &pattern, Chip &subsearch) override {
        double ssd = SsdAutoReg::MatchAlgorithm(pattern, subsearch);
        // Null marks a position without a fit and must pass through unchanged, since the formula
        // would turn it into an ordinary number. A squared difference of 2000 becomes 1 - 0.02 =
        // 0.98.
        return ssd == Null ? Null : 1.0 - ssd / 1.0e5;
      }
  };

  //! Claims to be adaptive without its own refinement.
  class HalfAdaptive : public SsdAutoReg {
    public:
      explicit HalfAdaptive(Pvl &pvl) : SsdAutoReg(pvl) {}
      // Claiming to be adaptive sends Register to the AdaptiveRegistration of the base class,
      // which raises a programmer error because nothing here overrides it.
      bool IsAdaptive() override { return true; }
  };

  //! A blob scene: pattern chip holds a blob at its tack, the search chip the same blob moved.
  struct Scene {
    // The shift of the search blob from the tack pixel of its chip. The expected registered
    // position is therefore the tack plus the shift, here 16.3 and 15.6 in a 31 by 31 search chip.
    double dx = 0.3, dy = -0.4;
    // Equal widths give a round blob; unequal ones stretch the fit surface, which the eccentricity
    // case relies on.
    double sigmaSample = 2.5, sigmaLine = 2.5;
    double height = 60.0;
    // Both chips are square. These sizes replace the ones from the definition as soon as load
    // runs.
    int patternSize = 15, searchSize = 31;

    // Resizes, refills and tacks both chips, so pixel edits made before this call are lost and
    // must be made after it.
    void load(AutoReg &reg) const {
      std::ostringstream patternBlob, searchBlob;
      // Seventeen digits carry a double through text without change, so the blob centres in the
      // texture are exactly those the tests compare with.
      patternBlob.precision(17);
      searchBlob.precision(17);
      // The integer division gives the tack pixel: 15 leads to 8, 31 to 16, and an even size of 18
      // to 9.
      double pc = (patternSize - 1) / 2 + 1;
      double sc = (searchSize - 1) / 2 + 1;
      patternBlob << "(" << pc << ", " << pc << ", " << sigmaSample << ", " << sigmaLine << ", "
                  << height << ")";
      searchBlob << "(" << sc + dx << ", " << sc + dy << ", " << sigmaSample << ", "
                 << sigmaLine << ", " << height << ")";
      // The sizes come first because the texture is laid out for exactly these widths and the tack
      // pixel depends on them.
      reg.PatternChip()->SetSize(patternSize, patternSize);
      reg.SearchChip()->SetSize(searchSize, searchSize);
      OrvaTest::fillChip(*reg.PatternChip(),
                         OrvaTest::blobTexture(patternSize, patternSize, patternBlob.str()),
                         patternSize);
      OrvaTest::fillChip(*reg.SearchChip(),
                         OrvaTest::blobTexture(searchSize, searchSize, searchBlob.str()),
                         searchSize);
      // The two tacks lie at different cube positions, so a result taken from the wrong chip would
      // stand out. Registered cube positions are those of the search chip, for instance 100 + 16.3
      // - 16 = 100.3 for sample 16.3.
      reg.PatternChip()->TackCube(500, 600);
      reg.SearchChip()->TackCube(100, 200);
    }
  };

  // Report values are text, so the first value of the keyword is converted to a number before it
  // is compared.
  int count(Pvl &stats, std::string const &groupName, std::string const &keyword) {
    return iString(std::string(stats.FindGroup(groupName)[keyword.c_str()][0])).ToInteger();
  }
}

// ---------------------------------------------------------------------------
// The definition

TEST(AutoReg, MinimalDefinitionGivesEveryDefault) {
  Pvl pvl = minimal();
  SsdAutoReg reg(pvl);
  EXPECT_EQ(0.7, reg.Tolerance());
  EXPECT_EQ(5, reg.PatternChip()->Samples());
  EXPECT_EQ(7, reg.PatternChip()->Lines());
  EXPECT_EQ(11, reg.SearchChip()->Samples());
  EXPECT_EQ(13, reg.SearchChip()->Lines());
  EXPECT_EQ(ValidMinimum, reg.PatternChip()->GetValidMinimum());
  EXPECT_EQ(DBL_MAX, reg.SearchChip()->GetValidMaximum());
  EXPECT_TRUE(reg.SubPixelAccuracy());
  EXPECT_EQ(1, reg.ReductionFactor());
  EXPECT_EQ(AutoReg::None, reg.GradientFilter());
  EXPECT_EQ(1.0, reg.PatternZScoreMinimum());
  EXPECT_EQ(50.0, reg.PatternValidPercent());
  EXPECT_EQ(50.0, reg.SubsearchValidPercent());
  EXPECT_EQ(5, reg.WindowSize());
  EXPECT_EQ(1.5, reg.DistanceTolerance());
  EXPECT_EQ(0.1, reg.ResidualTolerance());
  EXPECT_EQ(2.0, reg.EccentricityRatio());
  // The limit follows from the ratio as sqrt(r^2 - 1) / r, and for 2.0 this is sqrt(3) / 2.
  EXPECT_EQ(0.8660254037844386, reg.EccentricityLimit());
  // Both limits have defaults, but their tests stay off until the definition names the keyword.
  EXPECT_FALSE(reg.EccentricityTestOn());
  EXPECT_FALSE(reg.ResidualTestOn());
  // Results start as Null and not as 0, so a value read before any registration cannot pass for a
  // real fit or z-score.
  for (double result : {reg.MinimumZScore(), reg.MaximumZScore(), reg.GoodnessOfFit(),
                        reg.WholePixelFit(), reg.SurfaceModelFit(), reg.AverageResidual(),
                        reg.Eccentricity(), reg.FitEccentricityRatio(), reg.BestFit()}) {
    EXPECT_EQ(Null, result);
  }
  // Chip coordinates start at 1, so 0 means that no best pixel has been found yet.
  EXPECT_EQ(0, reg.BestSample());
  EXPECT_EQ(0, reg.BestLine());
  EXPECT_EQ(0.0, reg.SampleMovement());
  // The result chips start at small fixed sizes filled with Null. Later tests read an unchanged
  // size of 5 or 3 as the sign that no search or filter result was stored.
  EXPECT_EQ(5, reg.FitChip()->Samples());
  EXPECT_EQ(Null, reg.FitChip()->GetValue(3, 3));
  EXPECT_EQ(3, reg.ReducedPatternChip()->Samples());
  EXPECT_EQ(Null, reg.ReducedPatternChip()->GetValue(1, 1));
  EXPECT_EQ(5, reg.ReducedSearchChip()->Lines());
  EXPECT_EQ(Null, reg.ReducedSearchChip()->GetValue(5, 5));
  EXPECT_EQ(5, reg.ReducedFitChip()->Samples());
  EXPECT_EQ(3, reg.GradientSearchChip()->Samples());
  EXPECT_EQ(Interpolator::CubicConvolutionType, reg.PatternChip()->GetReadInterpolator());
  EXPECT_EQ("TestSsd", std::string(reg.Template().FindGroup("Algorithm").FindKeyword("Name")[0]));
}

// Apart from SubpixelAccuracy, every keyword gets a value other than its default, so one that
// failed to reach its setter would show up here.
TEST(AutoReg, DefinitionKeywordsReachTheSetters) {
  Pvl pvl = definition("    ChipInterpolator = NearestNeighborType\n"
                       "    SubpixelAccuracy = True\n    ReductionFactor = 2\n"
                       "    Gradient = Sobel\n",
                       "    ValidMinimum = -5\n    ValidMaximum = 500\n"
                       "    MinimumZScore = 1.5\n    ValidPercent = 75\n",
                       "    ValidMaximum = 400\n    SubchipValidPercent = 80\n",
                       group("SurfaceModel", "    DistanceTolerance = 2.5\n    WindowSize = 7\n"
                                             "    EccentricityRatio = 3\n"
                                             "    ResidualTolerance = 0.5\n"));
  SsdAutoReg reg(pvl);
  EXPECT_EQ(1.0e30, reg.Tolerance());
  EXPECT_EQ(Interpolator::NearestNeighborType, reg.PatternChip()->GetReadInterpolator());
  EXPECT_EQ(Interpolator::NearestNeighborType, reg.ReducedSearchChip()->GetReadInterpolator());
  // The interpolator is passed on to the pattern and search chips and their reduced copies, but
  // not to the fit chips or the gradient chips.
  EXPECT_EQ(Interpolator::CubicConvolutionType, reg.FitChip()->GetReadInterpolator());
  EXPECT_EQ(Interpolator::CubicConvolutionType, reg.GradientPatternChip()->GetReadInterpolator());
  EXPECT_TRUE(reg.SubPixelAccuracy());
  EXPECT_EQ(2, reg.ReductionFactor());
  EXPECT_EQ(AutoReg::Sobel, reg.GradientFilter());
  EXPECT_EQ(-5, reg.PatternChip()->GetValidMinimum());
  EXPECT_EQ(500, reg.PatternChip()->GetValidMaximum());
  // The search chip is given only a maximum, so its minimum must keep the default: each bound can
  // be set without the other.
  EXPECT_EQ(ValidMinimum, reg.SearchChip()->GetValidMinimum());
  EXPECT_EQ(400, reg.SearchChip()->GetValidMaximum());
  EXPECT_EQ(1.5, reg.PatternZScoreMinimum());
  EXPECT_EQ(75, reg.PatternValidPercent());
  EXPECT_EQ(80, reg.SubsearchValidPercent());
  EXPECT_EQ(2.5, reg.DistanceTolerance());
  EXPECT_EQ(7, reg.WindowSize());
  EXPECT_TRUE(reg.EccentricityTestOn());
  EXPECT_EQ(3, reg.EccentricityRatio());
  // For the ratio 3 the limit is sqrt(9 - 1) / 3, about 0.943.
  EXPECT_DOUBLE_EQ(std::sqrt(8.0) / 3.0, reg.EccentricityLimit());
  EXPECT_TRUE(reg.ResidualTestOn());
  EXPECT_EQ(0.5, reg.ResidualTolerance());

  // The interpolator stays through a resize.
  reg.PatternChip()->SetSize(9, 9);
  EXPECT_EQ(Interpolator::NearestNeighborType, reg.PatternChip()->GetReadInterpolator());
}

// Sub-pixel refinement is on by default, and only the exact text True keeps it on once the keyword
// is there: true, TRUE and Yes switch it off without an error. The keyword's own name is matched
// more loosely, so subpixel_accuracy still finds it.
TEST(AutoReg, ValuesAreTakenExactlyButNamesAsPvlNames) {
  struct Case { std::string algorithm; bool subpixel; };
  for (Case c : {Case{"    SubpixelAccuracy = True\n", true},
                 Case{"    SubpixelAccuracy = true\n", false},
                 Case{"    SubpixelAccuracy = TRUE\n", false},
                 Case{"    SubpixelAccuracy = Yes\n", false},
                 Case{"    subpixel_accuracy = True\n", true}}) {
    Pvl pvl = definition(c.algorithm);
    SsdAutoReg reg(pvl);
    EXPECT_EQ(c.subpixel, reg.SubPixelAccuracy()) << c.algorithm;
  }

  Pvl lower = definition("    Gradient = sobel\n");
  std::string errors = OrvaTest::errorsOf([&] { SsdAutoReg reg(lower); });
  // The text is compared only up to the first "chip", so whatever the error adds after the message
  // does not matter. Without that word the length wraps round to 3 and the comparison fails, with
  // the whole text printed.
  EXPECT_EQ("**USER ERROR** Improper format for AutoReg PVL []\n"
            "**USER ERROR** Invalid Gradient type.  Cannot use [sobel] to filter chip",
            errors.substr(0, errors.find("chip") + 4)) << errors;
}

// A window size of 3 shows that the group was read and 5 that it was passed over. The optional
// group counts only directly inside the definition object, unlike PatternChip and SearchChip,
// which construction also finds outside it.
TEST(AutoReg, SurfaceModelGroupCountsOnlyInsideTheDefinition) {
  std::string surface = group("SurfaceModel", "    WindowSize = 3\n    EccentricityRatio = 4\n");
  Pvl inside = definition("", "", "", surface);
  SsdAutoReg used(inside);
  EXPECT_EQ(3, used.WindowSize());
  EXPECT_TRUE(used.EccentricityTestOn());

  Pvl outside = definition("", "", "", "", surface);
  SsdAutoReg ignored(outside);
  EXPECT_EQ(5, ignored.WindowSize());
  EXPECT_FALSE(ignored.EccentricityTestOn());

  // Inside a nested object of the definition it is not among the definition's own groups.
  Pvl nested = definition("", "", "", "  Object = Deeper\n" + surface + "  End_Object\n");
  SsdAutoReg deeper(nested);
  EXPECT_EQ(5, deeper.WindowSize());
}

TEST(AutoReg, SetterLimitsAndMessages) {
  Pvl pvl = minimal();
  SsdAutoReg reg(pvl);
  // Each call catches the same instance by reference, so the values checked after the loop show
  // whether a refused call changed anything.
  struct Case {
    std::function<void()> set;
    std::string message;
  };
  // The messages are matched by their exact wording, number format included: a double prints as
  // 0.0 and an int as 0.
  std::vector<Case> refused = {
    {[&] { reg.SetReductionFactor(0); },
     "Invalid value for Algorithm ReductionFactor [0].  Must greater than or equal to 1."},
    {[&] { reg.SetGradientFilterType("Prewitt"); },
     "Invalid Gradient type.  Cannot use [Prewitt] to filter chip"},
    {[&] { reg.SetChipInterpolator("BilinearType"); },
     "Invalid Interpolator type.  Cannot use [BilinearType] to load chip"},
    {[&] { reg.SetPatternZScoreMinimum(0); },
     "Invalid value for PatternChip MinimumZScore [0.0].  Must be greater than 0.0. "
     "(Default is 1.0)."},
    {[&] { reg.SetPatternValidPercent(0); },
     "Invalid value for PatternChip ValidPercent [0.0].  Must be greater than 0.0 and less "
     "than or equal to 100.0 (Default is 50.0)."},
    {[&] { reg.SetPatternValidPercent(100.5); },
     "Invalid value for PatternChip ValidPercent [100.5].  Must be greater than 0.0 and less "
     "than or equal to 100.0 (Default is 50.0)."},
    {[&] { reg.SetSubsearchValidPercent(-1); },
     "Invalid value for SearchChip SubchipValidPercent [-1.0].  Must be greater than 0.0 and "
     "less than or equal to 100.0 (Default is 50.0)."},
    {[&] { reg.SetSurfaceModelDistanceTolerance(0); },
     "Invalid value for SurfaceModel DistanceTolerance [0.0].  Must greater than 0.0."},
    {[&] { reg.SetSurfaceModelResidualTolerance(-0.5); },
     "Invalid value for SurfaceModel ResidualTolerance [-0.5].  Must greater than or equal "
     "to 0.0."},
    {[&] { reg.SetSurfaceModelEccentricityRatio(0.99); },
     "Invalid value for SurfaceModel EccentricityRatio [0.99].  Must greater than or equal "
     "to 1.0."},
    {[&] { reg.SetSurfaceModelWindowSize(4); },
     "Invalid value for SurfaceModel WindowSize [4].  Must be an odd number greater than or "
     "equal to 3"},
    {[&] { reg.SetSurfaceModelWindowSize(1); },
     "Invalid value for SurfaceModel WindowSize [1].  Must be an odd number greater than or "
     "equal to 3"},
    {[&] { reg.SetSurfaceModelWindowSize(-3); },
     "Invalid value for SurfaceModel WindowSize [-3].  Must be an odd number greater than or "
     "equal to 3"},
  };
  for (Case const &c : refused) OrvaTest::expectError(c.set, iException::UserError, c.message);
  // Every refusal kept the earlier value.
  EXPECT_EQ(1, reg.ReductionFactor());
  // These checks hold only if each setter tests its argument before it stores it, an order worth
  // keeping when a setter changes.
  EXPECT_EQ(AutoReg::None, reg.GradientFilter());
  EXPECT_EQ(Interpolator::CubicConvolutionType, reg.SearchChip()->GetReadInterpolator());
  EXPECT_EQ(1.0, reg.PatternZScoreMinimum());
  EXPECT_EQ(50.0, reg.PatternValidPercent());
  EXPECT_EQ(50.0, reg.SubsearchValidPercent());
  EXPECT_EQ(1.5, reg.DistanceTolerance());
  EXPECT_EQ(0.1, reg.ResidualTolerance());
  EXPECT_EQ(2.0, reg.EccentricityRatio());
  EXPECT_EQ(5, reg.WindowSize());

  // The accepted ends of the ranges: 100 percent is allowed while 0 was refused above, a residual
  // tolerance of exactly 0 is allowed, and 3 is the smallest window.
  reg.SetPatternValidPercent(100);
  EXPECT_EQ(100, reg.PatternValidPercent());
  reg.SetSurfaceModelResidualTolerance(0);
  EXPECT_EQ(0, reg.ResidualTolerance());
  reg.SetSurfaceModelWindowSize(3);
  EXPECT_EQ(3, reg.WindowSize());
  // The ratio 1 describes a circle, and its limit is sqrt(1 - 1) / 1 = 0.
  reg.SetSurfaceModelEccentricityRatio(1);
  EXPECT_EQ(0.0, reg.EccentricityLimit());
  // Sobel is set first so that the change back to None is a real one and not just the starting
  // value.
  reg.SetGradientFilterType("Sobel");
  reg.SetGradientFilterType("None");
  EXPECT_EQ(AutoReg::None, reg.GradientFilter());
  // The spelling counts: BiLinearType is taken, while BilinearType was refused above.
  reg.SetChipInterpolator("BiLinearType");
  EXPECT_EQ(Interpolator::BiLinearType, reg.SearchChip()->GetReadInterpolator());
  EXPECT_EQ(Interpolator::BiLinearType, reg.ReducedPatternChip()->GetReadInterpolator());
  EXPECT_EQ(Interpolator::CubicConvolutionType, reg.FitChip()->GetReadInterpolator());
  EXPECT_EQ(Interpolator::CubicConvolutionType, reg.ReducedFitChip()->GetReadInterpolator());
  EXPECT_EQ(Interpolator::CubicConvolutionType,
            reg.GradientSearchChip()->GetReadInterpolator());
}

TEST(AutoReg, BadDefinitionsFailTheConstruction) {
  // Construction puts this line in front of the error that stopped it, so both levels are checked
  // together.
  std::string const improper = "**USER ERROR** Improper format for AutoReg PVL [";
  struct Case { Pvl pvl; std::string inner; };
  // The cases cover a value refused by a setter, a chip size of zero, an empty valid range, a
  // number that cannot be read and a window size from the optional group. All are parsed from
  // text, hence the empty name in the brackets.
  std::vector<Case> cases = {
    {definition("    ReductionFactor = 0\n"),
     "**USER ERROR** Invalid value for Algorithm ReductionFactor [0].  Must greater than or "
     "equal to 1."},
    {minimal(0, 15), "**USER ERROR** Unable to set chip size to [0, 15]"},
    {definition("", "    ValidMinimum = 10\n    ValidMaximum = 10\n"),
     "**PROGRAMMER ERROR** Unable to set valid chip range to [10.0, 10.0]"},
    {definition("    ReductionFactor = two\n"), "**PARSE ERROR**"},
    {definition("", "", "", group("SurfaceModel", "    WindowSize = 4\n")),
     "**USER ERROR** Invalid value for SurfaceModel WindowSize [4]"},
  };
  for (Case &c : cases) {
    std::string errors = OrvaTest::errorsOf([&] { SsdAutoReg reg(c.pvl); });
    // A find result of 0 means that the error text starts with these two lines; anything after
    // them is free.
    EXPECT_EQ(0u, errors.find(improper + "]\n" + c.inner)) << errors;
  }

  // A missing required keyword; the file name of a definition read from a file.
  OrvaTest::TempDir dir;
  // The definition lacks the chip groups as well as Tolerance, and the error names Tolerance, so
  // that keyword is looked up before the chips.
  OrvaTest::writeFile(dir.file("reg.def"),
                      "Object = AutoRegistration\n  Group = Algorithm\n    Name = TestSsd\n"
                      "  End_Group\nEnd_Object\nEnd\n");
  // A document read from a file knows its name, and the error must show it between the brackets.
  Pvl fromFile(dir.file("reg.def"));
  std::string errors = OrvaTest::errorsOf([&] { SsdAutoReg reg(fromFile); });
  EXPECT_EQ(0u, errors.find(improper + dir.file("reg.def") + "]\n**PVL ERROR** Keyword "
                            "[Tolerance] does not exist")) << errors;

  // Without the object the search error itself is raised.
  Pvl noObject;
  errors = OrvaTest::errorsOf([&] { SsdAutoReg reg(noObject); });
  EXPECT_EQ(0u, errors.find("**PVL ERROR** Unable to find object [AutoRegistration]")) << errors;
}

// ---------------------------------------------------------------------------
// Registration

TEST(AutoReg, SizeChecksComeFirst) {
  // The search chip must exceed the pattern by half the window, rounded up: 3 pixels for a window
  // of 5 and 4 for a window of 7. So 17 against 15 is refused in the first case, and so is 18
  // against 15 with the wider window. When both directions are too small, the samples are
  // reported.
  struct Case { int pattern, searchSamples, searchLines, window; std::string message; };
  std::string const wider = "Search chips samples [17] must be at least [3] pixels wider than "
                            "the pattern chip samples [15] for successful surface modeling";
  std::string const taller = "Search chips lines [17] must be at least [3] pixels taller than "
                             "the pattern chip lines [15] for successful surface modeling";
  for (Case c : {Case{15, 17, 18, 5, wider}, Case{15, 18, 17, 5, taller},
                 Case{15, 17, 17, 5, wider},
                 Case{15, 18, 19, 7, "Search chips samples [18] must be at least [4] pixels "
                                     "wider than the pattern chip samples [15] for successful "
                                     "surface modeling"}}) {
    Pvl pvl = definition();
    SsdAutoReg reg(pvl);
    reg.SetSurfaceModelWindowSize(c.window);
    reg.SetSubPixelAccuracy(false);  // checked whatever the sub-pixel setting
    reg.PatternChip()->SetSize(c.pattern, c.pattern);
    reg.SearchChip()->SetSize(c.searchSamples, c.searchLines);
    OrvaTest::expectError([&] { reg.Register(); }, iException::UserError, c.message);
    // A registration refused for its sizes is not counted, unlike one refused for its reduction
    // factor, which is found out later.
    EXPECT_EQ(0, reg.TotalRegistrations());
  }

  Pvl pvl = definition();
  SsdAutoReg reg(pvl);
  Scene scene;
  scene.patternSize = 15;
  // With a window of 5 this is the smallest search size allowed, 15 + 3.
  scene.searchSize = 18;
  scene.load(reg);
  reg.SetSubPixelAccuracy(false);
  EXPECT_EQ(AutoReg::SuccessPixel, reg.Register());
  EXPECT_EQ(1, reg.TotalRegistrations());
}

// Runs the whole path from loaded chips to a cube position for several shifts, with and without a
// reduced search or a gradient filter. Each expected position is the search tack 16 plus the
// shift.
TEST(AutoReg, BlobsRegisterWithinATenthOfAPixel) {
  struct Case { double dx, dy; int factor; std::string gradient; };
  for (Case c : {Case{0.3, -0.4, 1, "None"}, Case{-1.35, 2.2, 1, "None"},
                 Case{0.3, -0.4, 2, "None"}, Case{2.45, -3.3, 4, "None"},
                 Case{0.3, -0.4, 1, "Sobel"}}) {
    Pvl pvl = definition();
    SsdAutoReg reg(pvl);
    reg.SetReductionFactor(c.factor);
    reg.SetGradientFilterType(c.gradient);
    Scene scene;
    scene.dx = c.dx;
    scene.dy = c.dy;
    scene.load(reg);
    // The later checks read positions that mean something only after a success, so a failure ends
    // the test here.
    ASSERT_EQ(AutoReg::SuccessSubPixel, reg.Register())
        << c.dx << " " << c.dy << " factor " << c.factor << " " << c.gradient;
    // The quadratic surface only approximates the real shape of the fit around its best pixel, so
    // the peak is compared to a tenth of a pixel and not exactly.
    EXPECT_NEAR(16 + c.dx, reg.ChipSample(), 0.1) << c.factor << " " << c.gradient;
    EXPECT_NEAR(16 + c.dy, reg.ChipLine(), 0.1) << c.factor << " " << c.gradient;
    EXPECT_DOUBLE_EQ(100 + reg.ChipSample() - 16, reg.CubeSample());
    EXPECT_DOUBLE_EQ(200 + reg.ChipLine() - 16, reg.CubeLine());
    // On success the search chip itself is moved to the registered position and not just the
    // stored results.
    EXPECT_DOUBLE_EQ(reg.CubeSample(), reg.SearchChip()->CubeSample());
    // The whole-pixel winner is the pixel nearest to the true centre: a shift of -1.35 gives 14.65
    // and so 15, and 2.45 gives 18.45 and so 18.
    EXPECT_EQ(std::lround(16 + c.dx), reg.BestSample());
    EXPECT_EQ(std::lround(16 + c.dy), reg.BestLine());
    EXPECT_DOUBLE_EQ(std::fabs(reg.BestSample() - reg.ChipSample()), reg.SampleMovement());
    // After refinement the reported goodness is the height of the surface at its peak, while the
    // whole-pixel fit keeps the value found by the search.
    EXPECT_EQ(reg.SurfaceModelFit(), reg.GoodnessOfFit());
    EXPECT_EQ(reg.BestFit(), reg.WholePixelFit());
    if (c.factor > 1) {
      // Integer division drops pixels that do not fill a block: with a factor of 4, 15 becomes 3
      // and 31 becomes 7. The reduced fit chip has the size of the reduced search chip.
      EXPECT_EQ(15 / c.factor, reg.ReducedPatternChip()->Samples());
      EXPECT_EQ(31 / c.factor, reg.ReducedSearchChip()->Samples());
      EXPECT_EQ(31 / c.factor, reg.ReducedFitChip()->Samples());
    }
    if (c.gradient == "Sobel") {
      EXPECT_EQ(31, reg.GradientSearchChip()->Samples());
      // The filter needs all eight neighbours, so the outer ring is Null and (2, 2) is the first
      // pixel with a gradient.
      EXPECT_EQ(Null, reg.GradientPatternChip()->GetValue(1, 1));
      EXPECT_NE(Null, reg.GradientPatternChip()->GetValue(2, 2));
    }
    else {
      // Without a filter no filtered chip is kept, so the starting size of 3 remains.
      EXPECT_EQ(3, reg.GradientSearchChip()->Samples());
    }
  }
}

// Each case disturbs one thing in a scene that would otherwise register, and must end in its own
// outcome and raise only its own counter.
TEST(AutoReg, EveryOutcomeHasItsFixture) {
  struct Case {
    std::string name;
    AutoReg::RegistrationOutcome outcome;
    // Gets both the instance and the scene, since some cases change the blob and others the chips
    // or a limit.
    std::function<void(AutoReg &, Scene &)> prepare;
    std::string algorithm = "", surface = "";
    std::string keyword = "";
  };
  auto nothing = [](AutoReg &, Scene &) {};
  // In the exact match the shift is whole pixels, so the best candidate reaches the ideal fit and
  // is not refined although refinement is on. A shift of -8.2 puts the blob at sample 7.8, so the
  // best candidate is the first one, sample 8, and the fit window around it has no values at
  // samples 6 and 7.
  std::vector<Case> cases = {
    {"whole pixel", AutoReg::SuccessPixel, nothing, "    SubpixelAccuracy = False\n", "",
     "SuccessPixel"},
    {"exact match", AutoReg::SuccessPixel,
     [](AutoReg &, Scene &s) { s.dx = 2; s.dy = -1; }, "    SubpixelAccuracy = True\n", "",
     "SuccessPixel"},
    {"sub-pixel", AutoReg::SuccessSubPixel, nothing, "    SubpixelAccuracy = True\n", "",
     "SuccessSubPixel"},
    {"pattern mostly Null", AutoReg::PatternNotEnoughValidData,
     [](AutoReg &reg, Scene &) {
       // Blanking 8 of the 15 lines leaves 105 of 225 pixels, about 47 percent, which is just
       // under the default of 50.
       for (int l = 1; l <= 8; l++) {
         for (int s = 1; s <= 15; s++) reg.PatternChip()->SetValue(s, l, Null);
       }
     }, "", "", "PatternNotEnoughValidData"},
    {"flat pattern", AutoReg::PatternZScoreNotMet,
     [](AutoReg &reg, Scene &) { reg.PatternChip()->SetAllValues(42.0); }, "", "",
     "PatternZScoreNotMet"},
    {"search all Null", AutoReg::FitChipNoData,
     [](AutoReg &reg, Scene &) { reg.SearchChip()->SetAllValues(Null); }, "", "",
     "FitChipNoData"},
    {"tolerance", AutoReg::FitChipToleranceNotMet,
     [](AutoReg &reg, Scene &) { reg.SetTolerance(1.0e-4); }, "", "",
     "FitChipToleranceNotMet"},
    {"best on the border", AutoReg::SurfaceModelNotEnoughValidData,
     [](AutoReg &, Scene &s) { s.dx = -8.2; }, "", "", "SurfaceModelNotEnoughValidData"},
    {"peak too far", AutoReg::SurfaceModelDistanceInvalid, nothing, "",
     group("SurfaceModel", "    DistanceTolerance = 0.1\n"), "SurfaceModelDistanceInvalid"},
    {"residuals", AutoReg::SurfaceModelResidualToleranceNotMet, nothing, "",
     group("SurfaceModel", "    ResidualTolerance = 0.0\n"),
     "SurfaceModelResidualToleranceNotMet"},
  };
  for (Case &c : cases) {
    Pvl pvl = definition(c.algorithm, "", "", c.surface);
    SsdAutoReg reg(pvl);
    Scene scene;
    // This first call is for cases that change the scene, which must happen before load. Cases
    // that edit pixels also run here, on chips sized by the definition, but load overwrites that,
    // so they take effect in the second call. A prepare function must therefore stand being run
    // twice.
    c.prepare(reg, scene);
    scene.load(reg);
    c.prepare(reg, scene);  // edits of the loaded chips
    EXPECT_EQ(c.outcome, reg.Register()) << c.name;
    EXPECT_EQ(c.outcome, reg.Success()) << c.name;
    Pvl stats = reg.RegistrationStatistics();
    std::string groupName;
    // Starts after the totals group, which also counts this run and is checked on its own below
    // the loop. In the other groups one keyword must be 1 and all the rest 0.
    for (int g = 1; g < stats.Groups(); g++) {
      PvlGroup &grp = stats.Group(g);
      for (int k = 0; k < grp.Keywords(); k++) {
        int expected = grp[k].Name() == c.keyword ? 1 : 0;
        EXPECT_EQ(expected, iString(std::string(grp[k][0])).ToInteger())
            << c.name << ": " << grp[k].Name();
      }
    }
    EXPECT_EQ(1, count(stats, "AutoRegStatistics", "Total")) << c.name;
  }
}

TEST(AutoReg, OutcomeDetailsOfTheFailures) {
  {
    // Outcome 7: the search chip stays at the whole pixel, the chip position holds the peak.
    Pvl pvl = definition("", "", "", group("SurfaceModel", "    DistanceTolerance = 0.1\n"));
    SsdAutoReg reg(pvl);
    Scene scene;
    scene.load(reg);
    ASSERT_EQ(AutoReg::SurfaceModelDistanceInvalid, reg.Register());
    // The rejected peak can still be read from the chip position, which helps to tell how far off
    // it was.
    EXPECT_NEAR(16.3, reg.ChipSample(), 0.1);
    EXPECT_NEAR(15.6, reg.ChipLine(), 0.1);
    EXPECT_EQ(16, reg.SearchChip()->ChipSample());
    EXPECT_EQ(16, reg.SearchChip()->ChipLine());
    // The cube position belongs to the whole pixel (16, 16), which is the tack, and so equals the
    // tacked cube position.
    EXPECT_EQ(100, reg.CubeSample());
    EXPECT_EQ(200, reg.CubeLine());
    // The goodness already holds the surface's value although the registration failed, so Success
    // has to be looked at first.
    EXPECT_EQ(reg.SurfaceModelFit(), reg.GoodnessOfFit());
    EXPECT_NE(reg.WholePixelFit(), reg.GoodnessOfFit());
  }
  {
    // Outcome 2 precedes the z-score test; with a Sobel filter the ring counts as invalid.
    Pvl pvl = definition();
    SsdAutoReg reg(pvl);
    reg.SetGradientFilterType("Sobel");
    Scene scene;
    // Only the centre of a 3 by 3 pattern survives the filter, 1 pixel in 9 or about 11 percent,
    // which fails the default of 50.
    scene.patternSize = 3;
    scene.searchSize = 9;
    scene.load(reg);
    EXPECT_EQ(AutoReg::PatternNotEnoughValidData, reg.Register());
    // The z-scores are still Null, which shows that the test for valid pixels ended the run before
    // they were computed.
    EXPECT_EQ(Null, reg.MaximumZScore());
    // At 10 percent the single centre pixel is enough, so the run now gets as far as the z-score
    // test and fails there.
    reg.SetPatternValidPercent(10);
    reg.SetSubsearchValidPercent(10);
    reg.PatternChip()->SetAllValues(5.0);
    EXPECT_EQ(AutoReg::PatternZScoreNotMet, reg.Register());
  }
  {
    // A single valid pattern pixel has no z-scores and fails the test.
    Pvl pvl = definition();
    SsdAutoReg reg(pvl);
    // One pixel in 225 is about 0.44 percent, so the limit has to be this low for the run to reach
    // the z-score test.
    reg.SetPatternValidPercent(0.1);
    Scene scene;
    scene.load(reg);
    reg.PatternChip()->SetAllValues(Null);
    reg.PatternChip()->SetValue(8, 8, 10.0);
    EXPECT_EQ(AutoReg::PatternZScoreNotMet, reg.Register());
    EXPECT_EQ(Null, reg.MinimumZScore());
  }
  {
    // Outcome 9: an elongated peak fails a ratio that a round one passes.
    for (auto sigmas : {std::make_pair(2.5, 2.5), std::make_pair(1.2, 4.0)}) {
      Pvl pvl = definition("", "", "", group("SurfaceModel", "    EccentricityRatio = 1.5\n"));
      PeakAutoReg reg(pvl);
      Scene scene;
      scene.sigmaSample = sigmas.first;
      scene.sigmaLine = sigmas.second;
      scene.load(reg);
      bool round = sigmas.first == sigmas.second;
      EXPECT_EQ(round ? AutoReg::SuccessSubPixel : AutoReg::SurfaceModelEccentricityRatioNotMet,
                reg.Register());
      // For the stretched blob the eccentricity must exceed the limit of the ratio 1.5, about
      // 0.745. For the round one it need only be above 0, since the fitted curves are never
      // perfect circles here.
      EXPECT_GT(reg.Eccentricity(), round ? 0.0 : reg.EccentricityLimit());
      // The ratio and the eccentricity hold the same information: 1 / sqrt(1 - e^2) turns 0.866
      // back into a ratio of 2.
      EXPECT_DOUBLE_EQ(1.0 / std::sqrt(1.0 - reg.Eccentricity() * reg.Eccentricity()),
                       reg.FitEccentricityRatio());
      Pvl stats = reg.RegistrationStatistics();
      EXPECT_EQ(round ? 0 : 1,
                count(stats, "SurfaceModelFailures", "SurfaceModelEccentricityRatioNotMet"));
    }
  }
  {
    // Outcome 6: a fit that is not a finite number leaves no surface solution.
    Pvl pvl = definition();
    // The infinite value lies next to the best pixel (16, 16), whose fit is 0.04 + 0.01 = 0.05. It
    // cannot win the search but falls inside the fit window, so the least squares fail.
    SurfaceAutoReg reg(pvl, [](int s, int l) {
      if (s == 17 && l == 16) return std::numeric_limits<double>::infinity();
      return (s - 16.2) * (s - 16.2) + (l - 15.9) * (l - 15.9);
    });
    Scene scene;
    scene.load(reg);
    EXPECT_EQ(AutoReg::SurfaceModelSolutionInvalid, reg.Register());
    EXPECT_EQ(16, reg.BestSample());
    EXPECT_EQ(16, reg.BestLine());
    // The failure becomes an outcome, and its error must not stay behind in the error list, where
    // it would turn up in a later report.
    EXPECT_EQ("", iException::Errors());
    Pvl stats = reg.RegistrationStatistics();
    EXPECT_EQ(1, count(stats, "SurfaceModelFailures", "SurfaceModelSolutionInvalid"));
  }
}

TEST(AutoReg, AdaptiveAlgorithmsReplaceTheSearch) {
  {
    Pvl pvl = definition("    AdaptiveSample = 17.25\n    AdaptiveLine = 14.5\n"
                         "    AdaptiveFit = 0.125\n    Gradient = Sobel\n");
    OrvaTest::AdaptiveStandIn reg(pvl);
    Scene scene;
    scene.load(reg);
    EXPECT_EQ(AutoReg::SuccessSubPixel, reg.Register());
    EXPECT_EQ(17.25, reg.ChipSample());
    // The position of the algorithm is turned into cube coordinates like that of a normal search:
    // 100 + 17.25 - 16 = 101.25, and 200 + 14.5 - 16 = 198.5.
    EXPECT_DOUBLE_EQ(101.25, reg.CubeSample());
    EXPECT_DOUBLE_EQ(198.5, reg.CubeLine());
    EXPECT_DOUBLE_EQ(101.25, reg.SearchChip()->CubeSample());
    EXPECT_EQ(0.125, reg.GoodnessOfFit());
    // No whole-pixel search ran, so the fit set by the algorithm stands for both values.
    EXPECT_EQ(0.125, reg.WholePixelFit());
    EXPECT_EQ(31, reg.GradientSearchChip()->Samples());
    EXPECT_EQ(5, reg.FitChip()->Samples());  // no whole-pixel search
    EXPECT_EQ(Null, reg.FitChip()->GetValue(3, 3));
    // In the order start sample, start line, end sample, end line, best sample, best line. A
    // 15-wide pattern needs 7 pixels on each side, so the centres run from 8 to 31 - 7 = 24, and
    // without a reduced search the starting pixel is the tack, 16.
    int expected[6] = {8, 8, 24, 24, 16, 16};
    for (int i = 0; i < 6; i++) EXPECT_EQ(expected[i], reg.lastArgs[i]) << i;
    Pvl stats = reg.RegistrationStatistics();
    EXPECT_EQ(1, count(stats, "Successes", "SuccessSubPixel"));
    // This group comes from the algorithm's own statistics, which the report carries along with
    // the common counters.
    EXPECT_EQ(1, count(stats, "TestAdaptiveStatistics", "Calls"));
  }
  {
    // With a reduced search first the adaptive step gets the narrowed bounds and coarse winner.
    Pvl pvl = definition("    ReductionFactor = 2\n");
    OrvaTest::AdaptiveStandIn reg(pvl);
    Scene scene;
    scene.dx = 3.0;
    scene.dy = -2.0;
    scene.load(reg);
    EXPECT_EQ(AutoReg::SuccessSubPixel, reg.Register());
    // The reduced winner (the last smallest fit) maps to full resolution as
    // 2 (k - 1) + 1; the bounds narrow to a margin of 2 + 5 + 1 = 8 around it.
    Chip *reducedFit = reg.ReducedFitChip();
    int winSamp = 0, winLine = 0;
    for (int l = 1; l <= reducedFit->Lines(); l++) {
      for (int s = 1; s <= reducedFit->Samples(); s++) {
        double fit = reducedFit->GetValue(s, l);
        // The comparison with <= keeps the last of equal fits, as the search does; with < a tie
        // could give another winner and wrong expected bounds. Null positions are skipped, and the
        // first valid one is always taken.
        if (fit != Null && (winSamp == 0 || fit <= reducedFit->GetValue(winSamp, winLine))) {
          winSamp = s;
          winLine = l;
        }
      }
    }
    ASSERT_NE(0, winSamp);
    int cs = 2 * (winSamp - 1) + 1, cl = 2 * (winLine - 1) + 1;
    // The reduced search only knows blocks of two pixels, and the mapping gives the first pixel of
    // a block, so the true centre (19, 14) is met only to within 2.
    EXPECT_NEAR(19, cs, 2);
    EXPECT_NEAR(14, cl, 2);
    int expected[6] = {std::max(cs - 8, 8), std::max(cl - 8, 8), std::min(cs + 8, 24),
                       std::min(cl + 8, 24), cs, cl};
    for (int i = 0; i < 6; i++) EXPECT_EQ(expected[i], reg.lastArgs[i]) << i;
  }
  {
    Pvl pvl = definition("    AdaptiveFails = True\n");
    OrvaTest::AdaptiveStandIn reg(pvl);
    Scene scene;
    scene.load(reg);
    EXPECT_EQ(AutoReg::AdaptiveAlgorithmFailed, reg.Register());
    Pvl stats = reg.RegistrationStatistics();
    // An adaptive failure shows only in these totals, since the report has no keyword for that
    // outcome.
    EXPECT_EQ(1, count(stats, "AutoRegStatistics", "Total"));
    EXPECT_EQ(0, count(stats, "AutoRegStatistics", "Successful"));
    EXPECT_EQ(1, count(stats, "AutoRegStatistics", "Failure"));
    EXPECT_EQ(3, reg.GradientSearchChip()->Samples());
  }
  {
    Pvl pvl = definition();
    HalfAdaptive reg(pvl);
    Scene scene;
    scene.load(reg);
    OrvaTest::expectError([&] { reg.Register(); }, iException::ProgrammerError,
                          "Programmer needs to write their own virtual AdaptiveRegistration "
                          "method");
  }
}

// Both sides of the pattern must keep at least two pixels after the integer division: 8 / 4 = 2 is
// enough, but 7 / 4 = 1 is not. The rule also holds for a factor of 1, so a pattern one pixel wide
// is refused even without a reduced search.
TEST(AutoReg, ReductionFactorMustLeaveTwoPixels) {
  struct Case { int factor, samples, lines; bool refused; };
  for (Case c : {Case{2, 3, 4, true}, Case{2, 4, 4, false}, Case{1, 1, 5, true},
                 Case{1, 5, 1, true}, Case{1, 2, 2, false}, Case{4, 8, 8, false},
                 Case{4, 8, 7, true}}) {
    Pvl pvl = definition();
    SsdAutoReg reg(pvl);
    reg.SetReductionFactor(c.factor);
    reg.SetPatternValidPercent(100);
    reg.PatternChip()->SetSize(c.samples, c.lines);
    // Nine extra pixels clear the size check, which would otherwise refuse the chips before the
    // reduction factor is looked at.
    reg.SearchChip()->SetSize(c.samples + 9, c.lines + 9);
    std::vector<double> texture = OrvaTest::blobTexture(c.samples + 9, c.lines + 9,
                                                        "(6.0, 6.0, 1.5, 1.5, 50.0)");
    OrvaTest::fillChip(*reg.SearchChip(), texture, c.samples + 9);
    // The pattern is cut from the search chip around the blob's centre, so the two chips agree
    // until the next line changes one pixel.
    reg.SearchChip()->Extract(6, 6, *reg.PatternChip());
    reg.PatternChip()->SetValue(1, 1, 500.0);  // enough contrast for the z-score test
    std::string errors = OrvaTest::errorsOf([&] { reg.Register(); });
    // Only the reduction error is looked for; a case that is not refused may still end in any
    // outcome.
    EXPECT_EQ(c.refused, errors.find("**USER ERROR** Reduction factor is too large") == 0)
        << c.factor << " " << c.samples << "x" << c.lines << " " << errors;
    // The run is counted even when it is refused, because this check comes after the counter has
    // been raised.
    EXPECT_EQ(1, reg.TotalRegistrations());
  }
}

TEST(AutoReg, ReduceAveragesWholeBlocks) {
  Pvl pvl = minimal();
  SsdAutoReg reg(pvl);
  Chip chip(5, 5);
  for (int l = 1; l <= 5; l++) {
    for (int s = 1; s <= 5; s++) chip.SetValue(s, l, 10 * s + l);
  }
  chip.SetValue(3, 3, Null);
  chip.SetValue(4, 4, Lrs);
  Chip reduced = reg.Reduce(chip, 2);
  // Five pixels give two whole blocks of two; the fifth sample and line are left out.
  EXPECT_EQ(2, reduced.Samples());
  EXPECT_EQ(2, reduced.Lines());
  // The reduced chip has its own tack pixel, (2 - 1) / 2 + 1 = 1.
  EXPECT_EQ(1, reduced.TackSample());
  EXPECT_DOUBLE_EQ((11 + 21 + 12 + 22) / 4.0, reduced.GetValue(1, 1));
  EXPECT_DOUBLE_EQ((34 + 43) / 2.0, reduced.GetValue(2, 2));  // the specials do not count

  // The first block now holds nothing but special pixels, one of them not a Null, and must give
  // Null, as there is nothing to average.
  chip.SetValue(1, 1, Null);
  chip.SetValue(2, 1, Null);
  chip.SetValue(1, 2, His);
  chip.SetValue(2, 2, Null);
  EXPECT_EQ(Null, reg.Reduce(chip, 2).GetValue(1, 1));
  // A factor of 1 leaves every pixel as it was, Null included.
  Chip one = reg.Reduce(chip, 1);
  EXPECT_EQ(5, one.Samples());
  EXPECT_EQ(Null, one.GetValue(1, 1));
  EXPECT_EQ(55, one.GetValue(5, 5));
  EXPECT_EQ(1, reg.Reduce(chip, 4).Samples());
}

// Compares the filter with scipy over a whole chip and then checks a single window by hand.
TEST(AutoReg, SobelMatchesScipy) {
  Pvl pvl = minimal();
  SsdAutoReg reg(pvl);
  reg.SetGradientFilterType("Sobel");
  std::vector<double> texture = OrvaTest::blobTexture(9, 7, "(4.2, 3.7, 1.5, 2.0, 30.0)",
                                                      0.6, -1.1);
  Chip chip(9, 7);
  OrvaTest::fillChip(chip, texture, 9);
  chip.SetValue(8, 2, Null);
  reg.ApplyGradientFilter(chip);

  // The script works out the gradient twice, with scipy and with the weights written out, and
  // stops if the inner pixels differ. scipy also gives values along the border, but there the chip
  // must hold Null, so they are not compared.
  std::string script = "import numpy as np\nfrom scipy import ndimage\n"
                       "t = np.array(" + OrvaTest::pythonList(texture) + ").reshape(7, 9)\n"
                       "g = np.abs(ndimage.sobel(t, axis=0)) + np.abs(ndimage.sobel(t, axis=1))\n"
                       "f = np.zeros_like(t)\n"
                       "for i in range(1, 6):\n"
                       "    for j in range(1, 8):\n"
                       "        p = t[i-1:i+2, j-1:j+2].ravel()\n"
                       "        f[i, j] = abs((p[0] + 2*p[1] + p[2]) - (p[6] + 2*p[7] + p[8])) + "
                       "abs((p[2] + 2*p[5] + p[8]) - (p[0] + 2*p[3] + p[6]))\n"
                       "assert np.allclose(f[1:-1, 1:-1], g[1:-1, 1:-1])\n"
                       "print(' '.join(repr(float(v)) for v in g.ravel()))\n";
  std::vector<double> expected = OrvaTest::numbersOf(OrvaTest::python(script));
  ASSERT_EQ(63u, expected.size());
  for (int l = 1; l <= 7; l++) {
    for (int s = 1; s <= 9; s++) {
      bool border = s == 1 || s == 9 || l == 1 || l == 7;
      bool nearNull = s >= 7 && s <= 9 && l >= 1 && l <= 3;
      if (border || nearNull) {
        EXPECT_EQ(Null, chip.GetValue(s, l)) << s << "," << l;
      }
      else {
        // The printed values run line by line, so the 1-based pixel (s, l) is found at (l - 1) * 9
        // + s - 1.
        EXPECT_NEAR(expected[(l - 1) * 9 + s - 1], chip.GetValue(s, l), 1e-9) << s << "," << l;
      }
    }
  }

  Buffer window(3, 3, 1, Real);
  // The nine values are given line by line. The last is 10 and not 9, so the pattern is not quite
  // regular: the lines differ by 33 - 8 = 25 and the samples by 25 - 16 = 9, which makes 34.
  double values[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  for (int i = 0; i < 9; i++) window[i] = values[i];
  double result = 0;
  reg.SobelGradient(window, result);
  EXPECT_DOUBLE_EQ(std::fabs((1 + 4 + 3) - (7 + 16 + 10)) + std::fabs((3 + 12 + 10) - (1 + 8 + 7)),
                   result);
  // The centre has no weight in either sum, yet a special value there still makes the result Null.
  window[4] = Hrs;
  reg.SobelGradient(window, result);
  EXPECT_EQ(Null, result);
}

// A chip narrower or lower than 3 pixels cannot hold one filter window. Without a filter the same
// chip passes untouched, and after the error its pixels are unchanged as well.
TEST(AutoReg, SobelRefusesChipsSmallerThanItsNeighbourhood) {
  Pvl pvl = minimal();
  SsdAutoReg reg(pvl);
  struct Case {
    int samples, lines;
  };
  for (Case c : {Case{2, 5}, Case{5, 2}, Case{1, 1}}) {
    Chip chip(c.samples, c.lines);
    chip.SetAllValues(4.0);
    reg.SetGradientFilterType("None");
    reg.ApplyGradientFilter(chip);
    EXPECT_EQ(4.0, chip.GetValue(1, 1));
    reg.SetGradientFilterType("Sobel");
    OrvaTest::expectError([&] { reg.ApplyGradientFilter(chip); }, iException::ProgrammerError,
                          "Cannot extract sub-chip of size [3, 3] from chip of size [" +
                          std::to_string(c.samples) + ", " + std::to_string(c.lines) + "]");
    EXPECT_EQ(4.0, chip.GetValue(1, 1));
  }
  // The filter is still Sobel from the last pass of the loop. Three by three is the smallest chip
  // it takes, and it leaves a single value in the middle.
  Chip smallest(3, 3);
  reg.ApplyGradientFilter(smallest);
  EXPECT_EQ(0.0, smallest.GetValue(2, 2));
  EXPECT_EQ(Null, smallest.GetValue(1, 1));
}

// Recomputes the fit of each candidate with numpy. A 7-wide pattern in a 13-wide search chip has
// its centres from 4 to 10, so there are 7 by 7 = 49 of them.
TEST(AutoReg, FitChipMatchesNumpyOverEveryCandidate) {
  Pvl pvl = definition("    SubpixelAccuracy = False\n");
  SsdAutoReg reg(pvl);
  Scene scene;
  scene.patternSize = 7;
  scene.searchSize = 13;
  scene.dx = 1.4;
  scene.dy = -0.7;
  scene.load(reg);
  reg.SearchChip()->SetValue(1, 1, Null);  // a candidate with a Null pixel still counts
  ASSERT_EQ(AutoReg::SuccessPixel, reg.Register());

  std::vector<double> pattern, search;
  for (int l = 1; l <= 7; l++) {
    for (int s = 1; s <= 7; s++) pattern.push_back(reg.PatternChip()->GetValue(s, l));
  }
  for (int l = 1; l <= 13; l++) {
    for (int s = 1; s <= 13; s++) {
      double v = reg.SearchChip()->GetValue(s, l);
      // Null has no meaning in Python, so it travels as nan, and the script leaves those pixels
      // out of the sum.
      search.push_back(v == Null ? std::nan("") : v);
    }
  }
  // The centres are 1-based, while the slices count from 0: the centre 4 takes the indices 0 to 6.
  // Sums run over the valid pixels only, as in the test algorithm.
  std::string script = "import numpy as np\nnan = float('nan')\n"
                       "p = np.array(" + OrvaTest::pythonList(pattern) + ").reshape(7, 7)\n"
                       "s = np.array(" + OrvaTest::pythonList(search) + ").reshape(13, 13)\n"
                       "out = []\n"
                       "for l in range(4, 11):\n"
                       "    for c in range(4, 11):\n"
                       "        w = s[l-4:l+3, c-4:c+3]\n"
                       "        d = (p - w)[~np.isnan(w)]\n"
                       "        out.append(float(np.sum(d * d)))\n"
                       "print(' '.join(repr(v) for v in out))\n";
  std::string printed = OrvaTest::python(script);
  std::vector<double> expected = OrvaTest::numbersOf(printed);
  ASSERT_EQ(49u, expected.size());
  int bestIndex = 0;
  for (int i = 0; i < 49; i++) {
    int line = 4 + i / 7, samp = 4 + i % 7;
    EXPECT_NEAR(expected[i], reg.FitChip()->GetValue(samp, line), 1e-7 * (1 + expected[i]));
    // Equal values move the winner on, in keeping with the search, which gives ties to the later
    // candidate.
    if (expected[i] <= expected[bestIndex]) bestIndex = i;
  }
  EXPECT_EQ(4 + bestIndex % 7, reg.BestSample());
  EXPECT_EQ(4 + bestIndex / 7, reg.BestLine());
  // Positions where the pattern would stick out of the search chip are never tried and stay Null;
  // sample 3 is the last of these before the first centre.
  for (int s = 1; s <= 13; s++) EXPECT_EQ(Null, reg.FitChip()->GetValue(s, 1));
  EXPECT_EQ(Null, reg.FitChip()->GetValue(3, 5));
}

TEST(AutoReg, TiesGoToTheLaterCandidate) {
  Pvl pvl = definition("    SubpixelAccuracy = False\n");
  // Three candidates share the best fit. Lines are searched from top to bottom and samples from
  // left to right, so (12, 9) comes first, then (10, 12), and (14, 12) is the last and wins.
  SurfaceAutoReg reg(pvl, [](int s, int l) {
    return ((s == 10 && l == 12) || (s == 14 && l == 12) || (s == 12 && l == 9)) ? 1.0 : 5.0;
  });
  Scene scene;
  scene.load(reg);
  EXPECT_EQ(AutoReg::SuccessPixel, reg.Register());
  EXPECT_EQ(14, reg.BestSample());
  EXPECT_EQ(12, reg.BestLine());
  EXPECT_EQ(14, reg.ChipSample());

  // When all fits are equal the winner is the very last candidate, 31 - 7 = 24 on both axes.
  reg.surface = [](int, int) { return 3.0; };
  EXPECT_EQ(AutoReg::SuccessPixel, reg.Register());
  EXPECT_EQ(24, reg.BestSample());
  EXPECT_EQ(24, reg.BestLine());

  // One candidate only on each axis is refused.
  Chip search(5, 5), pattern(5, 5), fit(5, 5);
  OrvaTest::expectError([&] { reg.Match(search, pattern, fit, 3, 3, 3, 3); },
                        iException::ProgrammerError,
                        "StartSample [3] = EndSample [3] and StartLine [3] = EndLine [3].");
}

// Fits the surface to known points and compares peak, height, eccentricity and mean residual with
// numpy. ModelSurface is called directly, so no chips are needed.
TEST(AutoReg, SurfaceModelMatchesNumpy) {
  // The limits are set wide so that neither test rejects this surface and the values can be
  // compared.
  Pvl pvl = definition("", "", "", group("SurfaceModel", "    EccentricityRatio = 10\n"
                                                         "    ResidualTolerance = 100\n"));
  SsdAutoReg reg(pvl);
  std::vector<double> xs, ys, zs;
  for (int l = 8; l <= 12; l++) {
    for (int s = 18; s <= 22; s++) {
      double dx = s - 20.3, dy = l - 9.8;
      xs.push_back(s);
      ys.push_back(l);
      // The last term is cubic and cannot be matched by a quadratic surface. It leaves a real
      // residual, without which the mean residual would only be checked near 0.
      zs.push_back(5.0 - 0.8 * dx * dx - 0.3 * dx * dy - 0.4 * dy * dy + 0.05 * dx * dx * dy);
    }
  }
  ASSERT_TRUE(reg.ModelSurface(xs, ys, zs));

  // The peak is where both slopes of the fitted quadratic are 0, found from its matrix of second
  // derivatives. The eigenvalues of that matrix give the axes of the level curves, and sqrt(1 -
  // min / max) their eccentricity.
  std::string script = "import numpy as np\n"
                       "x = np.array(" + OrvaTest::pythonList(xs) + ")\n"
                       "y = np.array(" + OrvaTest::pythonList(ys) + ")\n"
                       "z = np.array(" + OrvaTest::pythonList(zs) + ")\n"
                       "A = np.stack([np.ones_like(x), x, y, x*x, x*y, y*y], axis=1)\n"
                       "c = np.linalg.lstsq(A, z, rcond=None)[0]\n"
                       "M = np.array([[2*c[3], c[4]], [c[4], 2*c[5]]])\n"
                       "x0, y0 = np.linalg.solve(M, [-c[1], -c[2]])\n"
                       "z0 = c @ [1, x0, y0, x0*x0, x0*y0, y0*y0]\n"
                       "ev = np.abs(np.linalg.eigvalsh(M))\n"
                       "ecc = np.sqrt(1 - ev.min() / ev.max())\n"
                       "res = np.mean(np.abs(A @ c - z))\n"
                       "print(x0, y0, z0, ecc, res)\n";
  std::vector<double> expected = OrvaTest::numbersOf(OrvaTest::python(script));
  ASSERT_EQ(5u, expected.size());
  EXPECT_NEAR(expected[0], reg.ChipSample(), 1e-9);
  EXPECT_NEAR(expected[1], reg.ChipLine(), 1e-9);
  EXPECT_NEAR(expected[2], reg.GoodnessOfFit(), 1e-9);
  EXPECT_EQ(reg.GoodnessOfFit(), reg.SurfaceModelFit());
  EXPECT_NEAR(expected[3], reg.Eccentricity(), 1e-9);
  EXPECT_NEAR(expected[4], reg.AverageResidual(), 1e-9);

  // Too few points for the six coefficients: the error is absorbed into outcome 6.
  std::vector<double> few(5, 1.0), fx = {1, 2, 3, 4, 5}, fy = {2, 1, 3, 5, 4};
  EXPECT_FALSE(reg.ModelSurface(fx, fy, few));
  EXPECT_EQ(AutoReg::SurfaceModelSolutionInvalid, reg.Success());
  EXPECT_EQ("", iException::Errors());
  Pvl stats = reg.RegistrationStatistics();
  EXPECT_EQ(1, count(stats, "SurfaceModelFailures", "SurfaceModelSolutionInvalid"));

  // A saddle's level curves are no ellipses: eccentricity 0.
  std::vector<double> saddle;
  // The surface rises along the samples and falls along the lines from (20, 10), so that point is
  // flat but no peak.
  for (size_t i = 0; i < xs.size(); i++) {
    saddle.push_back((xs[i] - 20) * (xs[i] - 20) - (ys[i] - 10) * (ys[i] - 10));
  }
  // The eccentricity test is on, but 0 is below any limit, so the saddle is accepted and its flat
  // point becomes the chip position.
  EXPECT_TRUE(reg.ModelSurface(xs, ys, saddle));
  EXPECT_NEAR(0.0, reg.Eccentricity(), 0.0);
  EXPECT_NEAR(20.0, reg.ChipSample(), 1e-9);
  EXPECT_NEAR(10.0, reg.ChipLine(), 1e-9);
}

// ---------------------------------------------------------------------------
// Reports

TEST(AutoReg, StatisticsCountAMixedRun) {
  Pvl pvl = definition();
  SsdAutoReg reg(pvl);
  Pvl fresh = reg.RegistrationStatistics();
  ASSERT_EQ(5, fresh.Groups());
  // Groups and keywords are checked in order, so moving or renaming one in the report breaks this
  // test.
  std::vector<std::string> names = {"AutoRegStatistics", "Successes", "PatternChipFailures",
                                    "FitChipFailures", "SurfaceModelFailures"};
  std::vector<std::vector<std::string> > keywords = {
    {"Total", "Successful", "Failure"},
    {"SuccessPixel", "SuccessSubPixel"},
    {"PatternNotEnoughValidData", "PatternZScoreNotMet"},
    {"FitChipNoData", "FitChipToleranceNotMet"},
    {"SurfaceModelNotEnoughValidData", "SurfaceModelSolutionInvalid",
     "SurfaceModelEccentricityRatioNotMet", "SurfaceModelDistanceInvalid",
     "SurfaceModelResidualToleranceNotMet"}};
  for (int g = 0; g < 5; g++) {
    PvlGroup &grp = fresh.Group(g);
    EXPECT_EQ(names[g], grp.Name());
    ASSERT_EQ((int) keywords[g].size(), grp.Keywords());
    for (int k = 0; k < grp.Keywords(); k++) {
      EXPECT_EQ(keywords[g][k], grp[k].Name());
      // A report taken before any registration must already list all the counters, with plain
      // zeros and no units.
      EXPECT_EQ("0", std::string(grp[k][0]));
      EXPECT_EQ("", grp[k].Unit(0));
    }
  }

  Scene scene;
  scene.load(reg);
  // One instance runs three times on chips loaded once, and its counters add up over the runs: one
  // whole-pixel success, one sub-pixel success and one tolerance failure give 3 = 2 + 1.
  reg.SetSubPixelAccuracy(false);
  EXPECT_EQ(AutoReg::SuccessPixel, reg.Register());
  reg.SetSubPixelAccuracy(true);
  EXPECT_EQ(AutoReg::SuccessSubPixel, reg.Register());
  reg.SetTolerance(1.0e-4);
  EXPECT_EQ(AutoReg::FitChipToleranceNotMet, reg.Register());
  Pvl stats = reg.RegistrationStatistics();
  EXPECT_EQ(3, count(stats, "AutoRegStatistics", "Total"));
  EXPECT_EQ(2, count(stats, "AutoRegStatistics", "Successful"));
  EXPECT_EQ(1, count(stats, "AutoRegStatistics", "Failure"));
  EXPECT_EQ(1, count(stats, "Successes", "SuccessPixel"));
  EXPECT_EQ(1, count(stats, "Successes", "SuccessSubPixel"));
  EXPECT_EQ(1, count(stats, "FitChipFailures", "FitChipToleranceNotMet"));
  EXPECT_EQ(0, count(stats, "FitChipFailures", "FitChipNoData"));
  // This algorithm adds no statistics of its own, so only the five common groups are there.
  EXPECT_EQ(5, stats.Groups());
}

// The template is a flat group, so keywords that share a name in the definition are told apart by
// a prefix: Samples becomes PatternSamples or SearchSamples.
TEST(AutoReg, TemplateWritesTheDefinitionBack) {
  Pvl small = minimal();
  SsdAutoReg minimalReg(small);
  // The setter must not show in the template, which writes the 0.7 of the definition and not the
  // value now in force.
  minimalReg.SetTolerance(0.2);
  PvlGroup written = minimalReg.RegTemplate();
  EXPECT_EQ("AutoRegistration", written.Name());
  // Only keywords found in the definition are written; defaults are not added.
  std::vector<std::pair<std::string, std::string> > expected = {
    {"Algorithm", "TestSsd"}, {"Tolerance", "0.7"}, {"PatternSamples", "5"},
    {"PatternLines", "7"}, {"SearchSamples", "11"}, {"SearchLines", "13"}};
  ASSERT_EQ((int) expected.size(), written.Keywords());
  for (int k = 0; k < written.Keywords(); k++) {
    EXPECT_EQ(expected[k].first, written[k].Name());
    EXPECT_EQ(expected[k].second, std::string(written[k][0]));
  }

  // One maximum carries a unit, to show that the template writes the number and drops the unit.
  Pvl full = definition("    ChipInterpolator = BiLinearType\n    SubpixelAccuracy = False\n"
                        "    ReductionFactor = 2\n    Gradient = None\n",
                        "    ValidMinimum = 1\n    ValidMaximum = 2000 <DN>\n"
                        "    MinimumZScore = 1.5\n    ValidPercent = 60\n",
                        "    ValidMinimum = 3\n    ValidMaximum = 4000\n"
                        "    SubchipValidPercent = 70\n",
                        group("SurfaceModel", "    DistanceTolerance = 2.0\n    WindowSize = 3\n"
                                              "    EccentricityRatio = 2.5\n"
                                              "    ResidualTolerance = 0.2\n"));
  SsdAutoReg reg(full);
  // Both percentages are changed after construction so that the last checks can tell whether
  // RegTemplate touches them.
  reg.SetPatternValidPercent(30);
  reg.SetSubsearchValidPercent(35);
  written = reg.RegTemplate();
  // Values come back with the text they had in the definition, so 1.0e+30 and 2.0 keep their form.
  expected = {{"Algorithm", "TestSsd"}, {"Tolerance", "1.0e+30"}, {"SubpixelAccuracy", "False"},
              {"ReductionFactor", "2"}, {"Gradient", "None"}, {"PatternSamples", "15"},
              {"PatternLines", "15"}, {"PatternMinimum", "1"}, {"PatternMaximum", "2000"},
              {"MinimumZScore", "1.5"}, {"ValidPercent", "60"}, {"SearchSamples", "31"},
              {"SearchLines", "31"}, {"SearchMinimum", "3"}, {"SearchMaximum", "4000"},
              {"SubchipValidPercent", "70"}, {"DistanceTolerance", "2.0"}, {"WindowSize", "3"},
              {"EccentricityRatio", "2.5"}, {"ResidualTolerance", "0.2"}};
  ASSERT_EQ((int) expected.size(), written.Keywords());
  for (int k = 0; k < written.Keywords(); k++) {
    EXPECT_EQ(expected[k].first, written[k].Name());
    EXPECT_EQ(expected[k].second, std::string(written[k][0]));
    EXPECT_EQ("", written[k].Unit(0)) << written[k].Name();
  }
  // RegTemplate does more than write: it puts both percentages back to those of the definition, 60
  // and 70, so values set by hand before the call are lost.
  EXPECT_EQ(60, reg.PatternValidPercent());
  EXPECT_EQ(70, reg.SubsearchValidPercent());

  // A SurfaceModel group outside the definition object is not written.
  Pvl outside = definition("", "", "", "", group("SurfaceModel", "    WindowSize = 3\n"));
  SsdAutoReg outer(outside);
  EXPECT_FALSE(outer.RegTemplate().HasKeyword("WindowSize"));
}

TEST(AutoReg, TemplateNeedsWhatTheParseDoesNotRead) {
  // The parse finds its groups anywhere, the template only inside the definition object.
  std::string text = "Object = AutoRegistration\n" +
                     group("Algorithm", "    Tolerance = 0.5\n") +
                     "End_Object\n" + group("PatternChip", "    Samples = 5\n    Lines = 5\n") +
                     group("SearchChip", "    Samples = 9\n    Lines = 9\n") + "End\n";
  Pvl pvl = parse(text);
  // Construction succeeds although Algorithm has no Name, so that keyword is needed only when the
  // template is written.
  SsdAutoReg reg(pvl);
  std::string errors = OrvaTest::errorsOf([&] { reg.RegTemplate(); });
  // Name is looked up before the chip groups, so its absence is what gets reported and the
  // misplaced groups are not reached.
  EXPECT_EQ(0u, errors.find("**PVL ERROR** Keyword [Name] does not exist")) << errors;
}
