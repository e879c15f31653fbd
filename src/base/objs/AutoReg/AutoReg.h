#ifndef AutoReg_h
#define AutoReg_h

#include <vector>

#include "Chip.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlObject.h"

namespace Orva {
  class Buffer;

  /**
   * The abstract base of area-based registration: finds a pattern chip
   * inside a search chip and refines the match to a fraction of a pixel.
   *
   * A concrete algorithm supplies the fit of the pattern against a sub-chip
   * of the search chip (MatchAlgorithm) and the fit of a perfect match
   * (IdealFit). It is built from a definition holding the object
   * "AutoRegistration" with the groups Algorithm, PatternChip, SearchChip
   * and, optionally, SurfaceModel. The caller tacks and loads PatternChip()
   * and SearchChip(), calls Register() and reads the outcome and, on
   * success, the registered position.
   */
  class AutoReg {
    public:
      //! The outcome of a registration; the names are those of the statistics report.
      enum RegistrationOutcome {
        SuccessPixel = 0,
        SuccessSubPixel = 1,
        PatternNotEnoughValidData = 2,
        FitChipNoData = 3,
        FitChipToleranceNotMet = 4,
        SurfaceModelNotEnoughValidData = 5,
        SurfaceModelSolutionInvalid = 6,
        SurfaceModelDistanceInvalid = 7,
        PatternZScoreNotMet = 8,
        SurfaceModelEccentricityRatioNotMet = 9,
        SurfaceModelResidualToleranceNotMet = 10,
        AdaptiveAlgorithmFailed = 11
      };

      //! The filter applied to both chips before matching.
      enum GradientFilterType {
        None = 0,
        Sobel = 1
      };

      AutoReg(Pvl &pvl);
      virtual ~AutoReg();

      virtual bool IsAdaptive();
      virtual iString AlgorithmName() const = 0;
      virtual RegistrationOutcome AdaptiveRegistration(Chip &sChip, Chip &pChip, Chip &fChip,
                                                       int startSamp, int startLine,
                                                       int endSamp, int endLine,
                                                       int bestSamp, int bestLine);
      virtual bool CompareFits(double fit1, double fit2);
      virtual double IdealFit() const = 0;
      virtual double MatchAlgorithm(Chip &pattern, Chip &subsearch) = 0;
      virtual Pvl AlgorithmStatistics(Pvl &pvl);

      void Init();
      void Parse(Pvl &pvl);

      void SetTolerance(double tolerance);
      void SetSubPixelAccuracy(bool on);
      void SetReductionFactor(int factor);
      void SetGradientFilterType(iString const &gradientFilterType);
      void SetChipInterpolator(iString const &interpolator);
      void SetPatternZScoreMinimum(double minimum);
      void SetPatternValidPercent(double percent);
      void SetSubsearchValidPercent(double percent);
      void SetSurfaceModelDistanceTolerance(double distance);
      void SetSurfaceModelResidualTolerance(double residualTolerance);
      void SetSurfaceModelEccentricityRatio(double eccentricityRatio);
      void SetSurfaceModelWindowSize(int size);

      RegistrationOutcome Register();

      Chip Reduce(Chip &chip, int reductionFactor);
      bool ComputeChipZScore(Chip &chip);
      void ApplyGradientFilter(Chip &chip);
      void SobelGradient(Buffer &window, double &result);
      void Match(Chip &sChip, Chip &pChip, Chip &fChip, int startSamp, int endSamp,
                 int startLine, int endLine);
      bool ModelSurface(std::vector<double> &x, std::vector<double> &y,
                        std::vector<double> &z);

      Pvl RegistrationStatistics();
      PvlGroup RegTemplate();

      //! The area to be found; tack and load it before Register.
      Chip *PatternChip() { return &p_patternChip; }
      //! The area searched; tack and load it before Register.
      Chip *SearchChip() { return &p_searchChip; }
      //! One fit value per searched position of the last search, Null elsewhere.
      Chip *FitChip() { return &p_fitChip; }
      //! The filtered search chip of the last success with a gradient filter.
      Chip *GradientSearchChip() { return &p_gradientSearchChip; }
      //! The filtered pattern chip of the last success with a gradient filter.
      Chip *GradientPatternChip() { return &p_gradientPatternChip; }
      //! The reduced filtered pattern of the last reduced search.
      Chip *ReducedPatternChip() { return &p_reducedPatternChip; }
      //! The reduced filtered search chip of the last reduced search.
      Chip *ReducedSearchChip() { return &p_reducedSearchChip; }
      //! The fit values of the last reduced search.
      Chip *ReducedFitChip() { return &p_reducedFitChip; }

      //! The definition object the instance was built from.
      PvlObject const &Template() const { return p_template; }

      //! Whether the match is refined to a fraction of a pixel.
      bool SubPixelAccuracy() const { return p_subpixelAccuracy; }
      //! The reduction factor of the coarse search (1: none).
      int ReductionFactor() const { return p_reductionFactor; }
      //! The gradient filter.
      GradientFilterType GradientFilter() const { return p_gradientFilterType; }
      //! The least z-score the pattern's extremes must reach.
      double PatternZScoreMinimum() const { return p_minimumPatternZScore; }
      //! Percentage of valid pixels the filtered pattern needs.
      double PatternValidPercent() const { return p_patternValidPercent; }
      //! Percentage of valid pixels a search sub-chip needs.
      double SubsearchValidPercent() const { return p_subsearchValidPercent; }
      //! The fit tolerance (Null: any fit passes with the base comparison).
      double Tolerance() const { return p_tolerance; }
      //! Width and height of the fit window of the surface model.
      int WindowSize() const { return p_windowSize; }
      //! Farthest the surface peak may lie from the best pixel.
      double DistanceTolerance() const { return p_distanceTolerance; }
      //! Largest mean absolute residual of the surface fit.
      double ResidualTolerance() const { return p_surfaceModelResidualTolerance; }
      //! Largest major-to-minor axis ratio of the surface's level curves.
      double EccentricityRatio() const { return p_surfaceModelEccentricityRatio; }
      //! The eccentricity that ratio allows: sqrt(r^2 - 1) / r.
      double EccentricityLimit() const { return p_surfaceModelEccentricityLimit; }
      //! Whether the eccentricity test runs.
      bool EccentricityTestOn() const { return p_eccentricityTesting; }
      //! Whether the residual test runs.
      bool ResidualTestOn() const { return p_residualTesting; }

      //! The z-score of the last tested pattern's minimum.
      double MinimumZScore() const { return p_zScoreMin; }
      //! The z-score of the last tested pattern's maximum.
      double MaximumZScore() const { return p_zScoreMax; }
      //! The registered search-chip sample.
      double ChipSample() const { return p_chipSample; }
      //! The registered search-chip line.
      double ChipLine() const { return p_chipLine; }
      //! The registered cube sample.
      double CubeSample() const { return p_cubeSample; }
      //! The registered cube line.
      double CubeLine() const { return p_cubeLine; }
      //! The fit of the registered position.
      double GoodnessOfFit() const { return p_goodnessOfFit; }
      //! The best whole-pixel fit.
      double WholePixelFit() const { return p_wholePixelBestFit; }
      //! The surface model's value at its peak.
      double SurfaceModelFit() const { return p_surfaceModelBestFit; }
      //! Mean absolute residual of the last surface fit.
      double AverageResidual() const { return p_surfaceModelAvgResidual; }
      //! Eccentricity of the last surface fit's level curves.
      double Eccentricity() const { return p_surfaceModelEccentricity; }
      //! Major-to-minor axis ratio of the last surface fit's level curves.
      double FitEccentricityRatio() const { return p_surfaceModelFitEccentricityRatio; }
      //! The best fit of the whole-pixel search.
      double BestFit() const { return p_bestFit; }
      //! Sample of the best whole-pixel fit.
      int BestSample() const { return p_bestSamp; }
      //! Line of the best whole-pixel fit.
      int BestLine() const { return p_bestLine; }
      //! Distance in samples from the best pixel to the surface peak.
      double SampleMovement() const { return p_sampMovement; }
      //! Distance in lines from the best pixel to the surface peak.
      double LineMovement() const { return p_lineMovement; }
      //! The outcome of the last registration.
      RegistrationOutcome Success() const { return p_registrationStatus; }

      //! Registrations run.
      int TotalRegistrations() const { return p_totalRegistrations; }
      //! Whole-pixel successes.
      int PixelSuccesses() const { return p_pixelSuccesses; }
      //! Sub-pixel successes.
      int SubPixelSuccesses() const { return p_subpixelSuccesses; }

    protected:
      //! Adaptive algorithms set the registered chip position before returning success.
      void SetChipSample(double sample) { p_chipSample = sample; }
      //! Adaptive algorithms set the registered chip position before returning success.
      void SetChipLine(double line) { p_chipLine = line; }
      //! Adaptive algorithms set the fit of their result before returning success.
      void SetBestFit(double fit) { p_bestFit = fit; }

    private:
      AutoReg(AutoReg const &) = delete;
      AutoReg &operator=(AutoReg const &) = delete;

      RegistrationOutcome finish(RegistrationOutcome outcome);
      void keepFilteredChips(Chip &gSearch, Chip &gPattern);
      void placeSearch(Chip &gSearch, double sample, double line);

      PvlObject p_template;
      Chip p_patternChip;
      Chip p_searchChip;
      Chip p_fitChip;
      Chip p_gradientSearchChip;
      Chip p_gradientPatternChip;
      Chip p_reducedPatternChip;
      Chip p_reducedSearchChip;
      Chip p_reducedFitChip;

      bool p_subpixelAccuracy;
      bool p_eccentricityTesting;
      bool p_residualTesting;

      int p_totalRegistrations;
      int p_pixelSuccesses;
      int p_subpixelSuccesses;
      int p_patternChipNotEnoughValidData;
      int p_patternZScoreNotMet;
      int p_fitChipNoData;
      int p_fitChipToleranceNotMet;
      int p_surfaceModelNotEnoughValidData;
      int p_surfaceModelSolutionInvalid;
      int p_surfaceModelDistanceInvalid;
      int p_surfaceModelEccentricityRatioNotMet;
      int p_surfaceModelResidualToleranceNotMet;

      double p_zScoreMin;
      double p_zScoreMax;
      double p_minimumPatternZScore;
      double p_patternValidPercent;
      double p_subsearchValidPercent;
      double p_chipSample;
      double p_chipLine;
      double p_cubeSample;
      double p_cubeLine;
      double p_goodnessOfFit;
      double p_wholePixelBestFit;
      double p_surfaceModelBestFit;
      double p_tolerance;
      int p_windowSize;
      double p_distanceTolerance;
      double p_surfaceModelResidualTolerance;
      double p_surfaceModelAvgResidual;
      double p_surfaceModelEccentricityLimit;
      double p_surfaceModelEccentricityRatio;
      double p_surfaceModelEccentricity;
      double p_surfaceModelFitEccentricityRatio;
      double p_bestFit;
      int p_bestSamp;
      int p_bestLine;
      double p_sampMovement;
      double p_lineMovement;
      int p_reductionFactor;
      RegistrationOutcome p_registrationStatus;
      GradientFilterType p_gradientFilterType;
  };
}

#endif
