#ifndef Gruen_h
#define Gruen_h

#include <string>

#include "AutoReg.h"
#include "CollectorMap.h"
#include "DbProfile.h"
#include "GruenTypes.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Statistics.h"

namespace Orva {
  class Chip;

  /**
   * Adaptive least-squares registration: refines a match to a fraction of a
   * pixel by iterated least squares, each step fitting an affine transform
   * (6 parameters) and a linear radiometric correction (2 parameters)
   * between the pattern chip and a resampled copy of the search chip.
   *
   * Failures are counted codes, not exceptions: 1 too few points, 2 the
   * Cholesky solve failed, 3 the eigen solution failed, 4 the affine is not
   * invertible, 5 too many iterations, 6 the radiometric shift, 7 the
   * radiometric gain, 8 the eigenvalue magnitude and 9 the affine distance
   * exceeded their tolerances. Every failure makes the registration outcome
   * AdaptiveAlgorithmFailed.
   *
   * Parameters come from the Algorithm group of a registration definition,
   * or from the default definition
   * "$base/templates/autoreg/alignpair.adaptgruen.p1515s3030.def".
   */
  class Gruen : public AutoReg {
    public:
      //! One failure counter of the report.
      struct ErrorCounter {
        ErrorCounter() : code(0), name(), count(0) { }
        ErrorCounter(int c, std::string const &n) : code(c), name(n), count(0) { }

        int code;
        std::string name;
        long long count;
      };

      typedef CollectorMap<int, ErrorCounter> ErrorList;

      Gruen();
      Gruen(Pvl &definition);
      virtual ~Gruen();

      static Pvl &getDefaultParameters();

      bool IsAdaptive() override { return true; }
      iString AlgorithmName() const override { return "Gruen"; }
      RegistrationOutcome AdaptiveRegistration(Chip &sChip, Chip &pChip, Chip &fChip,
                                               int startSamp, int startLine,
                                               int endSamp, int endLine,
                                               int bestSamp, int bestLine) override;
      bool CompareFits(double fit, double tolerance) override;
      double IdealFit() const override { return 0.0; }
      double MatchAlgorithm(Chip &pattern, Chip &subsearch) override;
      Pvl AlgorithmStatistics(Pvl &report) override;

      void init(Pvl &definition);

      int algorithm(Chip &pattern, Chip &subsearch, Radiometric const &radio,
                    long long &points, double &sumSquares, GMatrix &atai,
                    AffineRadio &increment);
      FitAnalysis errorAnalysis(long long const &points, double const &sumSquares,
                                GMatrix const &atai);
      int CheckConstraints(MatchPoint &point);
      Coordinate getChipUpdate(Chip &search, MatchPoint &point);

      GMatrix Choldc(GMatrix const &a, GVector &p);
      GMatrix Cholsl(GMatrix const &a, GVector const &p, GMatrix const &b,
                     GMatrix const &x);
      static GMatrix Identity(int const &n);
      int Jacobi(GMatrix const &a, GVector &evals, GMatrix &evecs, int const &maxIterations);
      void EigenSort(GVector &evals, GMatrix &evecs);

      long long MinValidPoints(long long total) const;
      bool ValidPoints(long long total, long long points) const;

      void setAffineRadio(AffineRadio const &affine);
      void setAffineRadio();
      AffineLimits getAffineTolerance() const;

      int logError(int code, std::string const &text);
      RegistrationOutcome Status(MatchPoint const &point) const;

      void resetStats();
      void WriteSubsearchChips(std::string const &pattern);
      PvlGroup ParameterLog() const;
      PvlGroup StatsLog() const;

      ErrorList initErrorList() const;
      PvlKeyword ValidateKey(std::string const &key, double const &value,
                             std::string const &unit = "") const;

      /**
       * The value at position index of keyword key of the profile, or dflt
       * when the keyword is absent or has fewer than index values.
       */
      template <typename T>
      T ConfKey(DbProfile const &profile, std::string const &key, T const &dflt,
                int index = 0) const {
        if (!profile.exists(key)) return dflt;
        if (profile.count(key) < index) return dflt;
        return convert<T>(profile.value(key, index));
      }

      //! The last match that converged.
      MatchPoint getLastMatch() const { return m_point; }
      //! The parameter profile.
      DbProfile const &getProfile() const { return m_prof; }
      //! The seed of the next adaptive call.
      AffineRadio const &getAffineRadio() const { return m_affine; }
      //! The affine of the default radiometry.
      AffineRadio const &getDefaultAffineRadio() const { return m_defAffine; }
      //! The distance in pixels a registered point may lie from its prediction.
      double getSpiceConstraint() const { return m_spiceTol; }
      //! The largest number of least-squares steps of a call.
      int getMaxIterations() const { return m_maxIters; }
      //! Adaptive calls since the last configuration.
      long long AdaptiveCalls() const { return m_callsSinceInit; }
      //! Least-squares steps since the last configuration.
      long long TotalIterations() const { return m_totalIterations; }
      //! The failure counters by code.
      ErrorList const &Errors() const { return m_errors; }
      //! Failures of codes without a counter.
      long long UnclassifiedErrors() const { return m_unclassified; }

    private:
      Gruen(Pvl &&definition, bool);

      template <typename T> static T convert(std::string const &text);

      void unconfigured();
      static std::string padded(long long value, int width);

      long long m_callsSinceInit;        //!< adaptive calls since init
      std::string m_filePattern;         //!< subsearch chip file pattern, empty: none
      ErrorList m_errors;                //!< failure counters of codes 1 to 9
      long long m_unclassified;          //!< failures of other codes
      int m_maxIters;                    //!< least-squares steps a call may take
      int m_nIters;                      //!< steps of the current call
      long long m_totalIterations;       //!< all least-squares steps
      DbProfile m_prof;                  //!< the parameter profile
      double m_transTol;                 //!< affine translation tolerance
      double m_scaleTol;                 //!< affine scale tolerance
      double m_shearTol;                 //!< affine shear tolerance
      double m_spiceTol;                 //!< registered to predicted point distance
      double m_affineTol;                //!< affine distance tolerance
      double m_shiftTol;                 //!< radiometric shift tolerance
      double m_rgainMinTol;              //!< least 1 + gain
      double m_rgainMaxTol;              //!< largest 1 + gain
      double m_defGain;                  //!< default radiometric gain
      double m_defShift;                 //!< default radiometric shift
      AffineRadio m_defAffine;           //!< identity with the default radiometry
      AffineRadio m_affine;              //!< seed of the next adaptive call
      MatchPoint m_point;                //!< last converged match
      Statistics m_eigenStat;            //!< eigenvalue magnitudes
      Statistics m_iterStat;             //!< iterations of accepted calls
      Statistics m_shiftStat;            //!< radiometric shifts
      Statistics m_gainStat;             //!< radiometric gains
  };

  template <> inline double Gruen::convert<double>(std::string const &text) {
    return iString(text).ToDouble();
  }

  template <> inline int Gruen::convert<int>(std::string const &text) {
    return iString(text).ToInteger();
  }

  template <> inline std::string Gruen::convert<std::string>(std::string const &text) {
    return text;
  }
}

#endif
