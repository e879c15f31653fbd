#ifndef NumericalApproximation_h
#define NumericalApproximation_h

#include <map>
#include <string>
#include <vector>

#include <gsl/gsl_spline.h>

#include "iException.h"

namespace Orva {

  /**
   * One-dimensional numerical approximation over a set of (x, y) data points:
   * interpolation by one of ten methods, evaluation with a rule for values
   * outside the domain of the data, derivatives and integrals of the
   * interpolant.
   *
   * Six methods are computed by GSL's one-dimensional interpolation
   * (Linear, Polynomial, CubicNatural, CubicPeriodic, Akima, AkimaPeriodic);
   * the other four (PolynomialNeville, CubicClamped, CubicNeighborhood,
   * CubicHermite) are computed here.
   *
   * Validation of the data, the GSL interpolation and the clamped spline's
   * second derivatives are computed lazily by the first query that needs
   * them and kept until the data or the type changes. Evaluation therefore
   * changes the object: use one object from one thread at a time.
   *
   * GSL's error handler is switched off by every construction; the class
   * checks every GSL status code itself and never lets GSL reach an error
   * handler through its own calls (inputs are checked before they reach GSL).
   */
  class NumericalApproximation {
    public:
      //! Interpolation types; the numbers are fixed.
      enum InterpType : int {
        Linear = 0,
        Polynomial = 1,
        PolynomialNeville = 2,
        CubicNatural = 3,
        CubicClamped = 4,
        CubicPeriodic = 5,
        CubicNeighborhood = 6,
        CubicHermite = 7,
        Akima = 8,
        AkimaPeriodic = 9
      };

      //! What evaluation does with a value outside the domain.
      enum ExtrapType : int {
        ThrowError = 0,
        Extrapolate = 1,
        NearestEndpoint = 2
      };

      NumericalApproximation(InterpType const &itype = CubicNatural);
      NumericalApproximation(unsigned int n, double *x, double *y,
                             InterpType const &itype = CubicNatural);
      NumericalApproximation(std::vector<double> const &x, std::vector<double> const &y,
                             InterpType const &itype = CubicNatural);
      NumericalApproximation(NumericalApproximation const &other);
      NumericalApproximation &operator=(NumericalApproximation const &other);
      virtual ~NumericalApproximation();

      // Type and reset
      void SetInterpType(InterpType itype);
      void Reset();
      void Reset(InterpType itype);

      // Queries
      std::string Name() const;
      int MinPoints();
      int MinPoints(InterpType itype);
      double DomainMinimum();
      double DomainMaximum();
      bool InsideDomain(double a);
      bool Contains(double x);

      // Data input
      void AddData(double x, double y);
      void AddData(unsigned int n, double *x, double *y);
      void AddData(std::vector<double> const &x, std::vector<double> const &y);
      void SetCubicClampedEndptDeriv(double yp1, double ypn);
      void AddCubicHermiteDeriv(double fprime);
      void AddCubicHermiteDeriv(unsigned int n, double *fprime);
      void AddCubicHermiteDeriv(std::vector<double> const &fprime);

      // Evaluation
      double Evaluate(double a, ExtrapType const &etype = ThrowError);
      std::vector<double> Evaluate(std::vector<double> const &a,
                                   ExtrapType const &etype = ThrowError);
      std::vector<double> PolynomialNevilleErrorEstimate();
      std::vector<double> CubicClampedSecondDerivatives();

      // Differentiation
      double CenterFirstDifference(double a, unsigned int n, double h);
      double ForwardFirstDifference(double a, unsigned int n, double h);
      double BackwardFirstDifference(double a, unsigned int n, double h);
      double CenterSecondDifference(double a, unsigned int n, double h);
      double ForwardSecondDifference(double a, unsigned int n, double h);
      double BackwardSecondDifference(double a, unsigned int n, double h);
      double EvaluateCubicHermiteFirstDeriv(double a);
      double EvaluateCubicHermiteSecDeriv(double a);
      double GslFirstDerivative(double a);
      double GslSecondDerivative(double a);

      // Integration
      std::vector<double> EvaluateForIntegration(double a, double b, unsigned int n);
      double TrapezoidalRule(double a, double b);
      double Simpsons3PointRule(double a, double b);
      double Simpsons4PointRule(double a, double b);
      double BoolesRule(double a, double b);
      double RefineExtendedTrap(double a, double b, double s, unsigned int n);
      double RombergsMethod(double a, double b);
      double GslIntegral(double a, double b);

    protected:
      InterpType p_type = Linear;           //!< The type in force.
      std::vector<double> p_x;              //!< x values, in the order added.
      std::vector<double> p_y;              //!< y values, parallel to p_x.
      bool p_validated = false;             //!< Data passed validation since the last change.
      gsl_interp_accel *p_accel = nullptr;  //!< GSL lookup accelerator (owned, may be null).
      gsl_spline *p_spline = nullptr;       //!< GSL interpolation (owned, may be null).
      bool p_endDerivsSet = false;          //!< Clamped end derivatives set since the last change.
      bool p_secondDerivsReady = false;     //!< Clamped second derivatives are computed.
      double p_firstEndDeriv = 0.0;         //!< Clamped y' at the first point.
      double p_lastEndDeriv = 0.0;          //!< Clamped y' at the last point.
      std::vector<double> p_secondDerivs;   //!< Clamped second derivatives, one per point.
      std::vector<double> p_nevilleErrors;  //!< Neville error estimates of the latest evaluation.
      std::vector<double> p_hermiteDerivs;  //!< Hermite first derivatives, one per point.

      //! GSL interpolation types by interpolation type, filled on first construction.
      static std::map<InterpType, gsl_interp_type const *> p_interpFunctors;

      void Init(InterpType itype);
      void ValidateDataSet();
      double ValueToExtrapolate(double a, ExtrapType const &etype);
      int FindIntervalLowerIndex(double a);

      // GSL backing
      bool GslInterpType(InterpType itype) const;
      gsl_interp_type const *GslFunctor(InterpType itype) const;
      void GslAllocation(unsigned int npoints);
      void GslDeallocation();
      bool GslComputed() const;
      void ComputeGsl();
      int GslIntegrityCheck(int status, char const *file, int line);

      // The library's own methods
      void ComputeCubicClamped();
      double EvaluateCubicClamped(double a);
      double EvaluateCubicHermite(double a);
      int hermiteInterval(const char *method, double a, bool typeChecked);
      double EvaluatePolynomialNeville(double a);
      double EvaluateCubicNeighborhood(double a);
      std::vector<double> EvaluateCubicNeighborhood(std::vector<double> const &a,
                                                    ExtrapType const &etype);

      [[noreturn]] void ReportException(iException::errType type, std::string const &method,
                                        std::string const &message, char const *file,
                                        int line) const;

    private:
      enum DifferenceKind { CenterDifference, ForwardDifference, BackwardDifference };
      std::vector<double> DifferenceSamples(std::string const &method, DifferenceKind kind,
                                            std::string const &wrapper, double a,
                                            unsigned int n, double h);
      std::vector<double> IntegrationSamples(std::string const &prefix,
                                             std::string const &tail, double a, double b,
                                             unsigned int n);
      typedef int (*GslSplineEvaluation)(gsl_spline const *, double, gsl_interp_accel *,
                                         double *);
      double GslDerivative(double a, GslSplineEvaluation evaluate, std::string const &method,
                           std::string const &order);
      std::string OutsideDomain(double a);
      void CopyState(NumericalApproximation const &other);
      void Invalidate();
  };
}

#endif
