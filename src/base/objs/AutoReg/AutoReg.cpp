#include "AutoReg.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Buffer.h"
#include "iException.h"
#include "LeastSquares.h"
#include "Matrix.h"
#include "PixelType.h"
#include "PolynomialBivariate.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "Statistics.h"

namespace Orva {

  namespace {
    //! The first value of a keyword as a double.
    double numberOf(PvlGroup &group, std::string const &name) {
      return iString(std::string(group.FindKeyword(name)[0])).ToDouble();
    }

    //! The first value of a keyword as an int.
    int integerOf(PvlGroup &group, std::string const &name) {
      return iString(std::string(group.FindKeyword(name)[0])).ToInteger();
    }

    //! The first value of a keyword as text.
    iString textOf(PvlGroup const &group, std::string const &name) {
      return iString(std::string(group.FindKeyword(name)[0]));
    }

    [[noreturn]] void refuse(std::string const &msg, int line) {
      throw iException::Message(iException::UserError, msg, "AutoReg", line);
    }

    //! Refuses a percentage outside (0, 100] for the named keyword.
    void checkPercent(double percent, std::string const &keyword, int line) {
      if (!(percent > 0.0 && percent <= 100.0)) {
        refuse("Invalid value for " + keyword + " [" + iString(percent, 14) +
               "].  Must be greater than 0.0 and less than or equal to 100.0 (Default is 50.0).",
               line);
      }
    }
  }

  /**
   * Builds the registration from a definition: pvl must hold the object
   * "AutoRegistration" among its direct members. Every setting starts at its
   * default, then the definition is parsed; a bad definition fails the
   * construction.
   */
  AutoReg::AutoReg(Pvl &pvl) :
    p_patternChip(3, 3), p_searchChip(3, 3), p_fitChip(3, 3), p_gradientSearchChip(3, 3),
    p_gradientPatternChip(3, 3), p_reducedPatternChip(3, 3), p_reducedSearchChip(3, 3),
    p_reducedFitChip(3, 3) {
    p_template = pvl.FindObject("AutoRegistration");

    p_patternChip.SetSize(3, 3);
    p_searchChip.SetSize(5, 5);
    p_fitChip.SetSize(5, 5);
    p_reducedPatternChip.SetSize(3, 3);
    p_reducedSearchChip.SetSize(5, 5);
    p_reducedFitChip.SetSize(5, 5);

    p_gradientFilterType = None;
    SetPatternValidPercent(50.0);
    SetSubsearchValidPercent(50.0);
    SetPatternZScoreMinimum(1.0);
    SetTolerance(Null);
    SetSubPixelAccuracy(true);
    p_eccentricityTesting = false;
    p_residualTesting = false;
    SetSurfaceModelDistanceTolerance(1.5);
    SetSurfaceModelWindowSize(5);
    SetSurfaceModelEccentricityRatio(2.0);
    SetSurfaceModelResidualTolerance(0.1);
    SetReductionFactor(1);

    p_totalRegistrations = 0;
    p_pixelSuccesses = 0;
    p_subpixelSuccesses = 0;
    p_patternChipNotEnoughValidData = 0;
    p_patternZScoreNotMet = 0;
    p_fitChipNoData = 0;
    p_fitChipToleranceNotMet = 0;
    p_surfaceModelNotEnoughValidData = 0;
    p_surfaceModelSolutionInvalid = 0;
    p_surfaceModelDistanceInvalid = 0;
    p_surfaceModelEccentricityRatioNotMet = 0;
    p_surfaceModelResidualToleranceNotMet = 0;
    p_sampMovement = 0.0;
    p_lineMovement = 0.0;

    // Not set until a registration; zero keeps them defined.
    p_chipSample = 0.0;
    p_chipLine = 0.0;
    p_cubeSample = 0.0;
    p_cubeLine = 0.0;
    p_registrationStatus = SuccessPixel;

    Init();
    Parse(pvl);
  }

  AutoReg::~AutoReg() {
  }

  /**
   * Resets the results of a registration; the registered positions,
   * movements, status, counters and settings stay.
   */
  void AutoReg::Init() {
    p_zScoreMin = Null;
    p_zScoreMax = Null;
    p_goodnessOfFit = Null;
    p_wholePixelBestFit = Null;
    p_surfaceModelBestFit = Null;
    p_surfaceModelAvgResidual = Null;
    p_surfaceModelEccentricity = Null;
    p_surfaceModelFitEccentricityRatio = Null;
    p_bestFit = Null;
    p_bestSamp = 0;
    p_bestLine = 0;
    p_fitChip.SetAllValues(Null);
    p_reducedPatternChip.SetAllValues(Null);
    p_reducedSearchChip.SetAllValues(Null);
  }

  /**
   * Applies a definition through the setters, so their limits hold for it
   * too. Any error is reported as an improper definition, the cause listed
   * before it; the steps already applied stay applied.
   */
  void AutoReg::Parse(Pvl &pvl) {
    try {
      PvlGroup &algo = pvl.FindGroup("Algorithm", Pvl::Traverse);
      SetTolerance(numberOf(algo, "Tolerance"));
      if (algo.HasKeyword("ChipInterpolator")) {
        SetChipInterpolator(textOf(algo, "ChipInterpolator"));
      }
      if (algo.HasKeyword("SubpixelAccuracy")) {
        SetSubPixelAccuracy(std::string(textOf(algo, "SubpixelAccuracy")) == "True");
      }
      if (algo.HasKeyword("ReductionFactor")) {
        SetReductionFactor(integerOf(algo, "ReductionFactor"));
      }
      if (algo.HasKeyword("Gradient")) {
        SetGradientFilterType(textOf(algo, "Gradient"));
      }

      PvlGroup &pchip = pvl.FindGroup("PatternChip", Pvl::Traverse);
      int lines = integerOf(pchip, "Lines");
      int samples = integerOf(pchip, "Samples");
      p_patternChip.SetSize(samples, lines);
      double minimum = pchip.HasKeyword("ValidMinimum") ? numberOf(pchip, "ValidMinimum") :
                       ValidMinimum;
      double maximum = pchip.HasKeyword("ValidMaximum") ? numberOf(pchip, "ValidMaximum") :
                       DBL_MAX;
      p_patternChip.SetValidRange(minimum, maximum);
      if (pchip.HasKeyword("MinimumZScore")) {
        SetPatternZScoreMinimum(numberOf(pchip, "MinimumZScore"));
      }
      if (pchip.HasKeyword("ValidPercent")) {
        SetPatternValidPercent(numberOf(pchip, "ValidPercent"));
      }

      PvlGroup &schip = pvl.FindGroup("SearchChip", Pvl::Traverse);
      lines = integerOf(schip, "Lines");
      samples = integerOf(schip, "Samples");
      p_searchChip.SetSize(samples, lines);
      minimum = schip.HasKeyword("ValidMinimum") ? numberOf(schip, "ValidMinimum") :
                ValidMinimum;
      maximum = schip.HasKeyword("ValidMaximum") ? numberOf(schip, "ValidMaximum") : DBL_MAX;
      p_searchChip.SetValidRange(minimum, maximum);
      if (schip.HasKeyword("SubchipValidPercent")) {
        SetSubsearchValidPercent(numberOf(schip, "SubchipValidPercent"));
      }

      PvlObject &definition = pvl.FindObject("AutoRegistration");
      if (definition.HasGroup("SurfaceModel")) {
        PvlGroup &smodel = definition.FindGroup("SurfaceModel", Pvl::Traverse);
        if (smodel.HasKeyword("DistanceTolerance")) {
          SetSurfaceModelDistanceTolerance(numberOf(smodel, "DistanceTolerance"));
        }
        if (smodel.HasKeyword("WindowSize")) {
          SetSurfaceModelWindowSize(integerOf(smodel, "WindowSize"));
        }
        if (smodel.HasKeyword("EccentricityRatio")) {
          p_eccentricityTesting = true;
          SetSurfaceModelEccentricityRatio(numberOf(smodel, "EccentricityRatio"));
        }
        if (smodel.HasKeyword("ResidualTolerance")) {
          p_residualTesting = true;
          SetSurfaceModelResidualTolerance(numberOf(smodel, "ResidualTolerance"));
        }
      }
    }
    catch (iException &) {
      std::string msg = "Improper format for AutoReg PVL [" + pvl.FileName() + "]";
      throw iException::Message(iException::UserError, msg, "AutoReg", __LINE__);
    }
  }

  //! Sets the fit tolerance; any value is accepted.
  void AutoReg::SetTolerance(double tolerance) {
    p_tolerance = tolerance;
  }

  //! Turns the sub-pixel refinement on or off.
  void AutoReg::SetSubPixelAccuracy(bool on) {
    p_subpixelAccuracy = on;
  }

  //! Sets the reduction factor of the coarse search, at least 1.
  void AutoReg::SetReductionFactor(int factor) {
    if (factor < 1) {
      refuse("Invalid value for Algorithm ReductionFactor [" + iString(factor) +
             "].  Must greater than or equal to 1.", __LINE__);
    }
    p_reductionFactor = factor;
  }

  //! Sets the gradient filter: exactly "None" or "Sobel".
  void AutoReg::SetGradientFilterType(iString const &gradientFilterType) {
    if (gradientFilterType == "None") {
      p_gradientFilterType = None;
    }
    else if (gradientFilterType == "Sobel") {
      p_gradientFilterType = Sobel;
    }
    else {
      refuse("Invalid Gradient type.  Cannot use [" + gradientFilterType + "] to filter chip",
             __LINE__);
    }
  }

  /**
   * Sets the read interpolator of the pattern, search, reduced pattern and
   * reduced search chips: exactly "NearestNeighborType", "BiLinearType" or
   * "CubicConvolutionType".
   */
  void AutoReg::SetChipInterpolator(iString const &interpolator) {
    Interpolator::interpType itype;
    if (interpolator == "NearestNeighborType") {
      itype = Interpolator::NearestNeighborType;
    }
    else if (interpolator == "BiLinearType") {
      itype = Interpolator::BiLinearType;
    }
    else if (interpolator == "CubicConvolutionType") {
      itype = Interpolator::CubicConvolutionType;
    }
    else {
      refuse("Invalid Interpolator type.  Cannot use [" + interpolator + "] to load chip",
             __LINE__);
      return;
    }
    p_patternChip.SetReadInterpolator(itype);
    p_searchChip.SetReadInterpolator(itype);
    p_reducedPatternChip.SetReadInterpolator(itype);
    p_reducedSearchChip.SetReadInterpolator(itype);
  }

  //! Sets the least z-score the pattern's extremes must reach, above 0.
  void AutoReg::SetPatternZScoreMinimum(double minimum) {
    if (!(minimum > 0.0)) {
      refuse("Invalid value for PatternChip MinimumZScore [" + iString(minimum, 14) +
             "].  Must be greater than 0.0. (Default is 1.0).", __LINE__);
    }
    p_minimumPatternZScore = minimum;
  }

  //! Sets the valid percentage the filtered pattern needs, in (0, 100].
  void AutoReg::SetPatternValidPercent(double percent) {
    checkPercent(percent, "PatternChip ValidPercent", __LINE__);
    p_patternValidPercent = percent;
  }

  //! Sets the valid percentage a search sub-chip needs, in (0, 100].
  void AutoReg::SetSubsearchValidPercent(double percent) {
    checkPercent(percent, "SearchChip SubchipValidPercent", __LINE__);
    p_subsearchValidPercent = percent;
  }

  //! Sets how far the surface peak may lie from the best pixel, above 0.
  void AutoReg::SetSurfaceModelDistanceTolerance(double distance) {
    if (!(distance > 0.0)) {
      refuse("Invalid value for SurfaceModel DistanceTolerance [" + iString(distance, 14) +
             "].  Must greater than 0.0.", __LINE__);
    }
    p_distanceTolerance = distance;
  }

  //! Sets the largest mean absolute residual of the surface fit, at least 0.
  void AutoReg::SetSurfaceModelResidualTolerance(double residualTolerance) {
    if (!(residualTolerance >= 0.0)) {
      refuse("Invalid value for SurfaceModel ResidualTolerance [" +
             iString(residualTolerance, 14) + "].  Must greater than or equal to 0.0.",
             __LINE__);
    }
    p_surfaceModelResidualTolerance = residualTolerance;
  }

  /**
   * Sets the largest major-to-minor axis ratio r (at least 1) of the
   * surface's level curves and the eccentricity it allows, sqrt(r^2 - 1) / r.
   */
  void AutoReg::SetSurfaceModelEccentricityRatio(double eccentricityRatio) {
    if (!(eccentricityRatio >= 1.0)) {
      refuse("Invalid value for SurfaceModel EccentricityRatio [" +
             iString(eccentricityRatio, 14) + "].  Must greater than or equal to 1.0.",
             __LINE__);
    }
    p_surfaceModelEccentricityRatio = eccentricityRatio;
    p_surfaceModelEccentricityLimit =
        std::sqrt(eccentricityRatio * eccentricityRatio - 1.0) / eccentricityRatio;
  }

  //! Sets the surface model's window size: odd and at least 3.
  void AutoReg::SetSurfaceModelWindowSize(int size) {
    if (size % 2 != 1 || size < 3) {
      refuse("Invalid value for SurfaceModel WindowSize [" + iString(size) +
             "].  Must be an odd number greater than or equal to 3", __LINE__);
    }
    p_windowSize = size;
  }

  //! False in the base: the whole-pixel search and the surface model refine.
  bool AutoReg::IsAdaptive() {
    return false;
  }

  //! An adaptive algorithm's own refinement; the base has none.
  AutoReg::RegistrationOutcome AutoReg::AdaptiveRegistration(Chip &, Chip &, Chip &, int, int,
                                                              int, int, int, int) {
    std::string msg = "Programmer needs to write their own virtual AdaptiveRegistration method";
    throw iException::Message(iException::ProgrammerError, msg, "AutoReg", __LINE__);
  }

  //! True when fit1 is at least as close to the ideal fit as fit2.
  bool AutoReg::CompareFits(double fit1, double fit2) {
    return std::fabs(fit1 - IdealFit()) <= std::fabs(fit2 - IdealFit());
  }

  //! The statistics report as the algorithm hands it back; the base adds nothing.
  Pvl AutoReg::AlgorithmStatistics(Pvl &pvl) {
    return pvl;
  }

  //! Stores the outcome as the status and counts it.
  AutoReg::RegistrationOutcome AutoReg::finish(RegistrationOutcome outcome) {
    switch (outcome) {
      case SuccessPixel: p_pixelSuccesses++; break;
      case SuccessSubPixel: p_subpixelSuccesses++; break;
      case PatternNotEnoughValidData: p_patternChipNotEnoughValidData++; break;
      case FitChipNoData: p_fitChipNoData++; break;
      case FitChipToleranceNotMet: p_fitChipToleranceNotMet++; break;
      case SurfaceModelNotEnoughValidData: p_surfaceModelNotEnoughValidData++; break;
      case SurfaceModelSolutionInvalid: p_surfaceModelSolutionInvalid++; break;
      case SurfaceModelDistanceInvalid: p_surfaceModelDistanceInvalid++; break;
      case PatternZScoreNotMet: p_patternZScoreNotMet++; break;
      case SurfaceModelEccentricityRatioNotMet: p_surfaceModelEccentricityRatioNotMet++; break;
      case SurfaceModelResidualToleranceNotMet: p_surfaceModelResidualToleranceNotMet++; break;
      case AdaptiveAlgorithmFailed: break;
    }
    p_registrationStatus = outcome;
    return outcome;
  }

  //! Keeps copies of the filtered chips when a gradient filter is set.
  void AutoReg::keepFilteredChips(Chip &gSearch, Chip &gPattern) {
    if (p_gradientFilterType != None) {
      p_gradientSearchChip = gSearch;
      p_gradientPatternChip = gPattern;
    }
  }

  //! Moves the search chip and its filtered copy to a chip position; takes its cube position.
  void AutoReg::placeSearch(Chip &gSearch, double sample, double line) {
    p_searchChip.SetChipPosition(sample, line);
    gSearch.SetChipPosition(sample, line);
    p_cubeSample = p_searchChip.CubeSample();
    p_cubeLine = p_searchChip.CubeLine();
  }

  /**
   * Registers the pattern chip within the search chip and returns the
   * outcome. Only inconsistent chip sizes and settings raise errors.
   */
  AutoReg::RegistrationOutcome AutoReg::Register() {
    int margin = p_windowSize / 2 + 1;
    if (p_searchChip.Samples() < p_patternChip.Samples() + margin) {
      std::string msg = "Search chips samples [" + iString(p_searchChip.Samples()) +
                        "] must be at ";
      msg += "least [" + iString(margin) + "] pixels wider than the pattern chip samples [" +
             iString(p_patternChip.Samples()) + "] for successful surface modeling";
      refuse(msg, __LINE__);
    }
    if (p_searchChip.Lines() < p_patternChip.Lines() + margin) {
      std::string msg = "Search chips lines [" + iString(p_searchChip.Lines()) +
                        "] must be at ";
      msg += "least [" + iString(margin) + "] pixels taller than the pattern chip lines [" +
             iString(p_patternChip.Lines()) + "] for successful surface modeling";
      refuse(msg, __LINE__);
    }

    Init();
    p_totalRegistrations++;

    Chip gPattern(p_patternChip);
    Chip gSearch(p_searchChip);
    ApplyGradientFilter(gPattern);
    ApplyGradientFilter(gSearch);

    if (!gPattern.IsValid(p_patternValidPercent)) return finish(PatternNotEnoughValidData);
    if (!ComputeChipZScore(gPattern)) return finish(PatternZScoreNotMet);

    const int factor = p_reductionFactor;
    if (gPattern.Samples() / factor <= 1 || gPattern.Lines() / factor <= 1) {
      refuse("Reduction factor is too large", __LINE__);
    }

    int startSamp = (gPattern.Samples() - 1) / 2 + 1;
    int endSamp = gSearch.Samples() - (gPattern.Samples() - 1) / 2;
    int startLine = (gPattern.Lines() - 1) / 2 + 1;
    int endLine = gSearch.Lines() - (gPattern.Lines() - 1) / 2;
    int bestSamp = gSearch.TackSample();
    int bestLine = gSearch.TackLine();

    if (factor != 1) {
      Interpolator::interpType patternInterp = p_reducedPatternChip.GetReadInterpolator();
      Interpolator::interpType searchInterp = p_reducedSearchChip.GetReadInterpolator();
      p_reducedPatternChip = Reduce(gPattern, factor);
      p_reducedPatternChip.SetReadInterpolator(patternInterp);
      if (!ComputeChipZScore(p_reducedPatternChip)) return finish(PatternZScoreNotMet);
      p_reducedSearchChip = Reduce(gSearch, factor);
      p_reducedSearchChip.SetReadInterpolator(searchInterp);

      int halfSamples = (p_reducedPatternChip.Samples() - 1) / 2;
      int halfLines = (p_reducedPatternChip.Lines() - 1) / 2;
      Match(p_reducedSearchChip, p_reducedPatternChip, p_reducedFitChip, halfSamples + 1,
            p_reducedSearchChip.Samples() - halfSamples, halfLines + 1,
            p_reducedSearchChip.Lines() - halfLines);
      if (p_bestFit == Null) return finish(FitChipNoData);

      int coarseSamp = factor * (p_bestSamp - 1) + (factor - 1) / 2 + 1;
      int coarseLine = factor * (p_bestLine - 1) + (factor - 1) / 2 + 1;
      int width = factor + p_windowSize + 1;
      startSamp = std::max(coarseSamp - width, startSamp);
      endSamp = std::min(coarseSamp + width, endSamp);
      startLine = std::max(coarseLine - width, startLine);
      endLine = std::min(coarseLine + width, endLine);
      p_bestSamp = 0;
      p_bestLine = 0;
      p_bestFit = Null;
      bestSamp = coarseSamp;
      bestLine = coarseLine;
    }

    if (IsAdaptive()) {
      RegistrationOutcome outcome = AdaptiveRegistration(gSearch, gPattern, p_fitChip,
                                                         startSamp, startLine, endSamp,
                                                         endLine, bestSamp, bestLine);
      p_registrationStatus = outcome;
      if (outcome == SuccessSubPixel) {
        p_searchChip.SetChipPosition(p_chipSample, p_chipLine);
        gSearch.SetChipPosition(p_chipSample, p_chipLine);
        p_cubeSample = gSearch.CubeSample();
        p_cubeLine = gSearch.CubeLine();
        keepFilteredChips(gSearch, gPattern);
        p_goodnessOfFit = p_bestFit;
        p_wholePixelBestFit = p_bestFit;
        p_subpixelSuccesses++;
      }
      return outcome;
    }

    Match(gSearch, gPattern, p_fitChip, startSamp, endSamp, startLine, endLine);
    if (p_bestFit == Null) return finish(FitChipNoData);

    p_goodnessOfFit = p_bestFit;
    p_wholePixelBestFit = p_bestFit;
    // The whole-pixel winner is the registered position until the surface
    // model refines it.
    p_chipSample = p_bestSamp;
    p_chipLine = p_bestLine;
    placeSearch(gSearch, p_bestSamp, p_bestLine);

    if (!CompareFits(p_bestFit, p_tolerance)) return finish(FitChipToleranceNotMet);

    if (!p_subpixelAccuracy || std::fabs(IdealFit() - p_bestFit) < 0.00001) {
      keepFilteredChips(gSearch, gPattern);
      return finish(SuccessPixel);
    }

    std::vector<double> samps, lines, fits;
    int half = p_windowSize / 2;
    for (int line = p_bestLine - half; line <= p_bestLine + half; line++) {
      if (line < 1 || line > p_fitChip.Lines()) continue;
      for (int samp = p_bestSamp - half; samp <= p_bestSamp + half; samp++) {
        if (samp < 1 || samp > p_fitChip.Samples()) continue;
        double fit = p_fitChip.GetValue(samp, line);
        if (fit == Null) continue;
        samps.push_back(samp);
        lines.push_back(line);
        fits.push_back(fit);
      }
    }
    if ((int) fits.size() < 2 * p_windowSize * p_windowSize / 3 + 1) {
      return finish(SurfaceModelNotEnoughValidData);
    }

    if (!ModelSurface(samps, lines, fits)) return p_registrationStatus;

    p_sampMovement = std::fabs(p_bestSamp - p_chipSample);
    p_lineMovement = std::fabs(p_bestLine - p_chipLine);
    if (p_sampMovement > p_distanceTolerance || p_lineMovement > p_distanceTolerance) {
      return finish(SurfaceModelDistanceInvalid);
    }

    placeSearch(gSearch, p_chipSample, p_chipLine);
    keepFilteredChips(gSearch, gPattern);
    return finish(SuccessSubPixel);
  }

  /**
   * The chip averaged over blocks of factor x factor pixels, special pixels
   * not counting (Null for a block without any); source pixels beyond the
   * last whole block are dropped.
   */
  Chip AutoReg::Reduce(Chip &chip, int reductionFactor) {
    Chip reduced(chip.Samples() / reductionFactor, chip.Lines() / reductionFactor);
    Orva::Statistics block;
    for (int j = 1; j <= reduced.Lines(); j++) {
      for (int k = 1; k <= reduced.Samples(); k++) {
        block.Reset();
        for (int line = (j - 1) * reductionFactor + 1; line <= j * reductionFactor; line++) {
          for (int samp = (k - 1) * reductionFactor + 1; samp <= k * reductionFactor; samp++) {
            block.AddData(chip.GetValue(samp, line));
          }
        }
        reduced.SetValue(k, j, block.Average());
      }
    }
    return reduced;
  }

  /**
   * Whether the chip's extreme values stand out: the z-score of its maximum,
   * or minus that of its minimum, reaches the pattern's minimum z-score.
   * A chip with fewer than two valid pixels has no z-scores and fails.
   */
  bool AutoReg::ComputeChipZScore(Chip &chip) {
    Orva::Statistics patternStats;
    for (int line = 1; line <= chip.Lines(); line++) {
      for (int samp = 1; samp <= chip.Samples(); samp++) {
        patternStats.AddData(chip.GetValue(samp, line));
      }
    }
    p_zScoreMin = patternStats.ZScore(patternStats.Minimum());
    p_zScoreMax = patternStats.ZScore(patternStats.Maximum());
    if (p_zScoreMin == Null || p_zScoreMax == Null) return false;
    return p_zScoreMax >= p_minimumPatternZScore || -p_zScoreMin >= p_minimumPatternZScore;
  }

  /**
   * Filters the chip in place by the gradient setting. The Sobel filter
   * computes every pixel from the unfiltered chip; its one-pixel border
   * becomes Null.
   */
  void AutoReg::ApplyGradientFilter(Chip &chip) {
    if (p_gradientFilterType == None) return;
    if (p_gradientFilterType != Sobel) {
      std::string msg = "No rule to set sub-chip width for selected Gradient Filter Type.";
      throw iException::Message(iException::ProgrammerError, msg, "AutoReg", __LINE__);
    }

    Chip original(chip);
    // Each neighbourhood is a 3 x 3 sub-chip, so a chip narrower or shorter
    // than that is refused as Extract refuses it.
    if (original.Samples() < 3 || original.Lines() < 3) original.Extract(3, 3, 1, 1);
    Chip neighbourhood(3, 3);
    Buffer window(3, 3, 1, Orva::Real);
    for (int line = 1; line <= original.Lines(); line++) {
      for (int samp = 1; samp <= original.Samples(); samp++) {
        original.Extract(samp, line, neighbourhood);
        for (int i = 0; i < 9; i++) window[i] = neighbourhood.GetValue(i % 3 + 1, i / 3 + 1);
        double result;
        SobelGradient(window, result);
        chip.SetValue(samp, line, result);
      }
    }
  }

  /**
   * The Sobel gradient magnitude of a 3 x 3 window (p1 to p9 row by row),
   * |vertical| + |horizontal|; Null when any pixel is special.
   */
  void AutoReg::SobelGradient(Buffer &window, double &result) {
    double const *p = window.DoubleBuffer();
    for (int i = 0; i < 9; i++) {
      if (IsSpecial(p[i])) {
        result = Null;
        return;
      }
    }
    result = std::fabs((p[0] + 2 * p[1] + p[2]) - (p[6] + 2 * p[7] + p[8])) +
             std::fabs((p[2] + 2 * p[5] + p[8]) - (p[0] + 2 * p[3] + p[6]));
  }

  /**
   * The exhaustive whole-pixel search: the fit of the pattern against the
   * search sub-chip centred on every candidate position, stored in the fit
   * chip (sized as the search chip, Null elsewhere). The best fit goes to
   * the later candidate on ties.
   */
  void AutoReg::Match(Chip &sChip, Chip &pChip, Chip &fChip, int startSamp, int endSamp,
                      int startLine, int endLine) {
    if (startSamp == endSamp && startLine == endLine) {
      std::string msg = "StartSample [" + iString(startSamp) + "] = EndSample [" +
                        iString(endSamp) + "] and StartLine [" + iString(startLine) + "]";
      msg += " = EndLine [" + iString(endLine) + "].";
      throw iException::Message(iException::ProgrammerError, msg, "AutoReg", __LINE__);
    }

    fChip.SetSize(sChip.Samples(), sChip.Lines());
    fChip.SetAllValues(Null);
    Chip subsearch(pChip.Samples(), pChip.Lines());
    for (int line = startLine; line <= endLine; line++) {
      for (int samp = startSamp; samp <= endSamp; samp++) {
        sChip.Extract(samp, line, subsearch);
        if (!subsearch.IsValid(p_subsearchValidPercent)) continue;
        double fit = MatchAlgorithm(pChip, subsearch);
        if (fit == Null) continue;
        fChip.SetValue(samp, line, fit);
        if (p_bestFit == Null || CompareFits(fit, p_bestFit)) {
          p_bestFit = fit;
          p_bestSamp = samp;
          p_bestLine = line;
        }
      }
    }
  }

  /**
   * Fits z = c0 + c1 x + c2 y + c3 x^2 + c4 xy + c5 y^2 to the fit values
   * around the best pixel, applies the eccentricity and residual tests when
   * they are on, and moves the registered chip position to the surface's
   * stationary point. A failure stores and counts its outcome.
   */
  bool AutoReg::ModelSurface(std::vector<double> &x, std::vector<double> &y,
                             std::vector<double> &z) {
    PolynomialBivariate basis(2);
    LeastSquares lsq(basis, false, 0, 0, false);
    for (size_t i = 0; i < z.size(); i++) {
      lsq.AddKnown({x[i], y[i]}, z[i], 1.0);
    }
    try {
      lsq.Solve(LeastSquares::SVD);
    }
    catch (iException &) {
      iException::Clear();
      finish(SurfaceModelSolutionInvalid);
      return false;
    }

    double c[6];
    for (int i = 0; i < 6; i++) c[i] = basis.Coefficient(i);

    if (p_eccentricityTesting) {
      Matrix m3(3, 3, 0.0);
      m3[0][0] = c[3];       m3[0][1] = c[4] / 2.0; m3[0][2] = c[1] / 2.0;
      m3[1][0] = c[4] / 2.0; m3[1][1] = c[5];       m3[1][2] = c[2] / 2.0;
      m3[2][0] = c[1] / 2.0; m3[2][1] = c[2] / 2.0; m3[2][2] = c[0];
      Matrix m2(2, 2, 0.0);
      m2[0][0] = c[3];       m2[0][1] = c[4] / 2.0;
      m2[1][0] = c[4] / 2.0; m2[1][1] = c[5];
      double det3 = m3.Determinant();
      double det2 = m2.Determinant();

      double eccentricity = 0.0;
      if (det3 != 0.0 && det2 > 0.0 && det3 / (c[3] + c[5]) < 0.0) {
        double a = c[3], b = c[4] / 2.0, cc = c[5], d = c[1] / 2.0, f = c[2] / 2.0, g = c[0];
        double num = 2.0 * (a * f * f + cc * d * d + g * b * b - 2.0 * b * d * f - a * cc * g);
        double den = b * b - a * cc;
        double root = std::sqrt((a - cc) * (a - cc) + 4.0 * b * b);
        double axis1 = std::sqrt(num / ((root - (a + cc)) * den));
        double axis2 = std::sqrt(num / ((-root - (a + cc)) * den));
        double major = std::max(axis1, axis2);
        double minor = std::min(axis1, axis2);
        eccentricity = std::sqrt(major * major - minor * minor) / major;
      }
      p_surfaceModelEccentricity = eccentricity;
      p_surfaceModelFitEccentricityRatio = std::sqrt(1.0 / (1.0 - eccentricity * eccentricity));
      if (eccentricity > p_surfaceModelEccentricityLimit) {
        finish(SurfaceModelEccentricityRatioNotMet);
        return false;
      }
    }

    if (p_residualTesting) {
      std::vector<double> residuals = lsq.Residuals();
      double sum = 0.0;
      for (double r : residuals) sum += std::fabs(r);
      p_surfaceModelAvgResidual = sum / residuals.size();
      if (p_surfaceModelAvgResidual > p_surfaceModelResidualTolerance) {
        finish(SurfaceModelResidualToleranceNotMet);
        return false;
      }
    }

    double den = 4.0 * c[3] * c[5] - c[4] * c[4];
    if (den == 0.0) {
      finish(SurfaceModelSolutionInvalid);
      return false;
    }
    p_chipSample = (c[2] * c[4] - 2.0 * c[1] * c[5]) / den;
    p_chipLine = (c[1] * c[4] - 2.0 * c[2] * c[3]) / den;
    p_surfaceModelBestFit = lsq.Evaluate({p_chipSample, p_chipLine});
    p_goodnessOfFit = p_surfaceModelBestFit;
    return true;
  }

  /**
   * The statistics report: the counters in five groups, then whatever the
   * algorithm adds.
   */
  Pvl AutoReg::RegistrationStatistics() {
    Pvl stats;
    auto count = [](std::string const &name, int value) {
      return PvlKeyword(name, iString(value));
    };

    PvlGroup summary("AutoRegStatistics");
    summary.AddKeyword(count("Total", p_totalRegistrations));
    summary.AddKeyword(count("Successful", p_pixelSuccesses + p_subpixelSuccesses));
    summary.AddKeyword(count("Failure", p_totalRegistrations - p_subpixelSuccesses - p_pixelSuccesses));
    stats.AddGroup(summary);

    PvlGroup successes("Successes");
    successes.AddKeyword(count("SuccessPixel", p_pixelSuccesses));
    successes.AddKeyword(count("SuccessSubPixel", p_subpixelSuccesses));
    stats.AddGroup(successes);

    PvlGroup pattern("PatternChipFailures");
    pattern.AddKeyword(count("PatternNotEnoughValidData", p_patternChipNotEnoughValidData));
    pattern.AddKeyword(count("PatternZScoreNotMet", p_patternZScoreNotMet));
    stats.AddGroup(pattern);

    PvlGroup fit("FitChipFailures");
    fit.AddKeyword(count("FitChipNoData", p_fitChipNoData));
    fit.AddKeyword(count("FitChipToleranceNotMet", p_fitChipToleranceNotMet));
    stats.AddGroup(fit);

    PvlGroup model("SurfaceModelFailures");
    model.AddKeyword(count("SurfaceModelNotEnoughValidData", p_surfaceModelNotEnoughValidData));
    model.AddKeyword(count("SurfaceModelSolutionInvalid", p_surfaceModelSolutionInvalid));
    model.AddKeyword(count("SurfaceModelEccentricityRatioNotMet", p_surfaceModelEccentricityRatioNotMet));
    model.AddKeyword(count("SurfaceModelDistanceInvalid", p_surfaceModelDistanceInvalid));
    model.AddKeyword(count("SurfaceModelResidualToleranceNotMet", p_surfaceModelResidualToleranceNotMet));
    stats.AddGroup(model);

    return AlgorithmStatistics(stats);
  }

  /**
   * The definition written back as one group "AutoRegistration", with the
   * values of the definition the instance was built from. The pattern and
   * subsearch valid percents return to the definition's values.
   */
  PvlGroup AutoReg::RegTemplate() {
    PvlGroup reg("AutoRegistration");
    auto copy = [&reg](PvlGroup const &group, std::string const &name, std::string const &as) {
      reg.AddKeyword(PvlKeyword(as, textOf(group, name)));
    };
    auto copyIfPresent = [&copy](PvlGroup const &group, std::string const &name,
                                 std::string const &as) {
      if (group.HasKeyword(name)) copy(group, name, as);
    };

    PvlGroup &algo = p_template.FindGroup("Algorithm", Pvl::Traverse);
    copy(algo, "Name", "Algorithm");
    copy(algo, "Tolerance", "Tolerance");
    copyIfPresent(algo, "SubpixelAccuracy", "SubpixelAccuracy");
    copyIfPresent(algo, "ReductionFactor", "ReductionFactor");
    copyIfPresent(algo, "Gradient", "Gradient");

    PvlGroup &pchip = p_template.FindGroup("PatternChip", Pvl::Traverse);
    copy(pchip, "Samples", "PatternSamples");
    copy(pchip, "Lines", "PatternLines");
    copyIfPresent(pchip, "ValidMinimum", "PatternMinimum");
    copyIfPresent(pchip, "ValidMaximum", "PatternMaximum");
    copyIfPresent(pchip, "MinimumZScore", "MinimumZScore");
    if (pchip.HasKeyword("ValidPercent")) {
      SetPatternValidPercent(numberOf(pchip, "ValidPercent"));
      copy(pchip, "ValidPercent", "ValidPercent");
    }

    PvlGroup &schip = p_template.FindGroup("SearchChip", Pvl::Traverse);
    copy(schip, "Samples", "SearchSamples");
    copy(schip, "Lines", "SearchLines");
    copyIfPresent(schip, "ValidMinimum", "SearchMinimum");
    copyIfPresent(schip, "ValidMaximum", "SearchMaximum");
    if (schip.HasKeyword("SubchipValidPercent")) {
      SetSubsearchValidPercent(numberOf(schip, "SubchipValidPercent"));
      copy(schip, "SubchipValidPercent", "SubchipValidPercent");
    }

    if (p_template.HasGroup("SurfaceModel")) {
      PvlGroup &smodel = p_template.FindGroup("SurfaceModel", Pvl::Traverse);
      copyIfPresent(smodel, "DistanceTolerance", "DistanceTolerance");
      copyIfPresent(smodel, "WindowSize", "WindowSize");
      copyIfPresent(smodel, "EccentricityRatio", "EccentricityRatio");
      copyIfPresent(smodel, "ResidualTolerance", "ResidualTolerance");
    }
    return reg;
  }
}
