// Construction, the data set, the domain, evaluation, the GSL interpolators and
// the library's own cubic spline and polynomial methods.
#include "NumericalApproximation.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <gsl/gsl_errno.h>

#include "iString.h"
#include "Message.h"
#include "NumericalApproximationInternal.h"

namespace Orva {
  using namespace NumericalApproximationInternal;

  namespace {
    //! The tolerance at the domain ends, added in extended precision.
    long double const DOMAIN_TOLERANCE = 0x1p-52L;

    // The tolerance is absolute, not relative. At a = 1.0 the sum is the next larger double, while
    // at a = 1000.0 it rounds back to a, so far from zero the domain ends are compared exactly.
    double plusTolerance(double a) {
      return static_cast<double>(static_cast<long double>(a) + DOMAIN_TOLERANCE);
    }

    double minusTolerance(double a) {
      return static_cast<double>(static_cast<long double>(a) - DOMAIN_TOLERANCE);
    }

    /**
     * GSL keeps its error handler in one unguarded global; every change of it
     * made here goes through this lock so that concurrent constructions do
     * not race on it.
     */
    std::mutex &gslHandlerMutex() {
      // A function-local static is built on first use, and the language makes that thread-safe, so
      // the lock is ready even for objects constructed during static initialization.
      static std::mutex mutex;
      return mutex;
    }

    // Guards the filling of p_interpFunctors; after that the table is only read, so lookups need
    // no lock.
    std::once_flag functorsFilled;

    //! The end derivative above which a clamped spline end is a natural end.
    double const NATURAL_END_THRESHOLD = 9.9e29;
  }

  // Maps the types served by GSL to their GSL descriptors. Init fills it, and since each
  // constructor runs Init, an existing object can rely on it.
  std::map<NumericalApproximation::InterpType, gsl_interp_type const *>
      NumericalApproximation::p_interpFunctors;

  // ---------------------------------------------------------------------------
  // Construction, copy and destruction

  NumericalApproximation::NumericalApproximation(InterpType const &itype) {
    try {
      Init(itype);
      // With no points yet, validation waits until the first evaluation or domain query.
      p_validated = false;
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "NumericalApproximation() - Unable to construct NumericalApproximation object",
          SOURCE, __LINE__);
    }
  }

  // Unlike the constructor without data, this one validates at once, so too few points or badly
  // ordered x values are reported here and not at the first evaluation.
  NumericalApproximation::NumericalApproximation(unsigned int n, double *x, double *y,
                                                 InterpType const &itype) {
    try {
      Init(itype);
      AddData(n, x, y);
      ValidateDataSet();
    }
    catch (iException &e) {
      // The destructor does not run for an object whose constructor throws, so GSL memory has to
      // be released here.
      GslDeallocation();
      throw iException::Message(e.Type(),
          "NumericalApproximation() - Unable to construct object using the given arrays, "
          "size and interpolation type", SOURCE, __LINE__);
    }
  }

  NumericalApproximation::NumericalApproximation(std::vector<double> const &x,
                                                 std::vector<double> const &y,
                                                 InterpType const &itype) {
    try {
      Init(itype);
      AddData(x, y);
      ValidateDataSet();
    }
    catch (iException &e) {
      GslDeallocation();
      throw iException::Message(e.Type(),
          "NumericalApproximation() - Unable to construct an object using the given "
          "vectors and interpolation type", SOURCE, __LINE__);
    }
  }

  NumericalApproximation::NumericalApproximation(NumericalApproximation const &other) {
    try {
      // Sets the type and null GSL pointers first; CopyState must come second, because setting a
      // type discards the derived state and the Hermite derivatives.
      Init(other.p_type);
      CopyState(other);
    }
    catch (iException &e) {
      GslDeallocation();
      throw iException::Message(e.Type(),
          "NumericalApproximation() - Unable to copy the given object", SOURCE, __LINE__);
    }
  }

  NumericalApproximation &NumericalApproximation::operator=(NumericalApproximation const &other) {
    // Without this test a self-assignment would clear the Hermite derivatives and derived values
    // before copying them from itself.
    if (this == &other) return *this;
    try {
      GslDeallocation();
      // Same order as in the copy constructor: setting the type wipes derived state, which
      // CopyState then fills from the other object.
      SetInterpType(other.p_type);
      CopyState(other);
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "operator=() - Unable to copy the given object", SOURCE, __LINE__);
    }
    return *this;
  }

  NumericalApproximation::~NumericalApproximation() {
    GslDeallocation();
  }

  //! Copies everything but the type and the GSL objects (the copy builds its own).
  void NumericalApproximation::CopyState(NumericalApproximation const &other) {
    p_x = other.p_x;
    p_y = other.p_y;
    // The flags travel with the data they describe, so a validated set is not validated again. The
    // GSL pointers are left out because two owners would free the same memory twice; the copy
    // rebuilds its spline when it is next needed.
    p_validated = other.p_validated;
    p_secondDerivsReady = other.p_secondDerivsReady;
    p_endDerivsSet = other.p_endDerivsSet;
    p_secondDerivs = other.p_secondDerivs;
    p_firstEndDeriv = other.p_firstEndDeriv;
    p_lastEndDeriv = other.p_lastEndDeriv;
    p_nevilleErrors = other.p_nevilleErrors;
    p_hermiteDerivs = other.p_hermiteDerivs;
  }

  void NumericalApproximation::Init(InterpType itype) {
    try {
      // The class-wide table is filled once, safely against concurrent first
      // constructions.
      std::call_once(functorsFilled, []() {
        if (p_interpFunctors.empty()) {
          p_interpFunctors[Linear] = gsl_interp_linear;
          p_interpFunctors[Polynomial] = gsl_interp_polynomial;
          p_interpFunctors[CubicNatural] = gsl_interp_cspline;
          p_interpFunctors[CubicPeriodic] = gsl_interp_cspline_periodic;
          p_interpFunctors[Akima] = gsl_interp_akima;
          p_interpFunctors[AkimaPeriodic] = gsl_interp_akima_periodic;
        }
      });
      // The pointers must be null before SetInterpType, which ends in GslDeallocation and would
      // otherwise free indeterminate addresses.
      p_accel = nullptr;
      p_spline = nullptr;
      SetInterpType(itype);

      // GSL failures are seen as status codes only.
      std::lock_guard<std::mutex> lock(gslHandlerMutex());
      // GSL's default handler aborts the program on an error. Turning it off is process-wide, so
      // other users of GSL in the process are affected too; the status codes are then examined by
      // GslIntegrityCheck.
      gsl_set_error_handler_off();
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "Init() - Unable to initialize NumericalApproximation object", SOURCE, __LINE__);
    }
  }

  // ---------------------------------------------------------------------------
  // Type and reset

  void NumericalApproximation::SetInterpType(InterpType itype) {
    // The type is checked before anything changes, so a refused type leaves the object as it was.
    // An accepted one keeps the data points but drops the derived values, the clamped end
    // derivatives and the Hermite derivatives, even when it equals the current type.
    if (GslInterpType(itype)) {
      try {
        GslFunctor(itype);
      }
      catch (iException &e) {
        throw iException::Message(e.Type(),
            "SetInterpType() - Unable to set interpolation type", SOURCE, __LINE__);
      }
    }
    else if (itype < Linear || itype > AkimaPeriodic) {
      ReportException(iException::ProgrammerError, "SetInterpType()",
          "Invalid argument. Unknown interpolation type: " + intText(itype), SOURCE, __LINE__);
    }

    p_type = itype;
    p_hermiteDerivs.clear();
    Invalidate();
  }

  // Empties the data set but keeps the interpolation type.
  void NumericalApproximation::Reset() {
    p_x.clear();
    p_y.clear();
    p_hermiteDerivs.clear();
    Invalidate();
  }

  void NumericalApproximation::Reset(InterpType itype) {
    try {
      // The data goes first, so a refused type leaves an empty set with the previous type.
      Reset();
      SetInterpType(itype);
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "Reset() - Unable to reset interpolation type", SOURCE, __LINE__);
    }
  }

  // ---------------------------------------------------------------------------
  // Queries

  std::string NumericalApproximation::Name() const {
    // The four types computed by this class have fixed names; the others take the name from their
    // GSL descriptor.
    switch (p_type) {
      case CubicNeighborhood:
        return "cspline-neighborhood";
      case CubicClamped:
        return "cspline-clamped";
      case PolynomialNeville:
        return "polynomial-Neville's";
      case CubicHermite:
        return "cspline-Hermite";
      default:
        break;
    }
    try {
      std::string name = GslFunctor(p_type)->name;
      // GSL calls its natural spline just cspline, so the suffix sets it apart from the class's
      // own cspline variants.
      if (p_type == CubicNatural) name += "-natural";
      return name;
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "Name() - GSL interpolation type not found", SOURCE, __LINE__);
    }
  }

  int NumericalApproximation::MinPoints() {
    switch (p_type) {
      case PolynomialNeville:
      case CubicClamped:
        return 3;
      case CubicNeighborhood:
        return 4;
      case CubicHermite:
        return 2;
      default:
        break;
    }
    try {
      // GSL's own minimum applies here, which depends on the method: 2 points for linear, 5 for
      // Akima.
      return static_cast<int>(GslFunctor(p_type)->min_size);
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "MinPoints() - GSL interpolation not found", SOURCE, __LINE__);
    }
  }

  // Answers for a type other than the object's own, so it has to reject unknown values itself; the
  // form without argument relies on SetInterpType having done so.
  int NumericalApproximation::MinPoints(InterpType itype) {
    if (GslInterpType(itype)) {
      try {
        return static_cast<int>(GslFunctor(itype)->min_size);
      }
      catch (iException &e) {
        throw iException::Message(e.Type(),
            "MinPoints() - GSL interpolation type not found", SOURCE, __LINE__);
      }
    }
    switch (itype) {
      case CubicNeighborhood:
        return 4;
      case CubicClamped:
      case PolynomialNeville:
        return 3;
      case CubicHermite:
        return 2;
      default:
        throw iException::Message(iException::ProgrammerError,
            "MinPoints() - Invalid argument. Unknown interpolation type: " + intText(itype),
            SOURCE, __LINE__);
    }
  }

  double NumericalApproximation::DomainMinimum() {
    try {
      if (GslInterpType(p_type)) {
        // The ends are read from the GSL interpolator, so asking for the domain builds the whole
        // interpolation if needed, and fails when the data is not valid for it.
        if (!GslComputed()) ComputeGsl();
        return p_spline->interp->xmin;
      }
      if (!p_validated) ValidateDataSet();
      // Neville's method accepts points in any order, so the first point need not be the smallest.
      if (p_type == PolynomialNeville) return *std::min_element(p_x.begin(), p_x.end());
      return p_x.front();
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "DomainMinimum() - Unable to calculate the domain minimum for the data set",
          SOURCE, __LINE__);
    }
  }

  double NumericalApproximation::DomainMaximum() {
    try {
      if (GslInterpType(p_type)) {
        if (!GslComputed()) ComputeGsl();
        return p_spline->interp->xmax;
      }
      if (!p_validated) ValidateDataSet();
      if (p_type == PolynomialNeville) return *std::max_element(p_x.begin(), p_x.end());
      return p_x.back();
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "DomainMaximum() - Unable to calculate the domain maximum for the data set",
          SOURCE, __LINE__);
    }
  }

  bool NumericalApproximation::InsideDomain(double a) {
    try {
      // The tolerance widens the domain at both ends. With data from 1.0 to 2.0, a value one
      // double below 1.0 still counts as inside, which absorbs rounding in the caller's
      // arithmetic. Later steps must therefore cope with values slightly beyond the end points.
      if (DomainMinimum() > plusTolerance(a)) return false;
      return !(minusTolerance(a) > DomainMaximum());
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "InsideDomain() - Unable to compute domain boundaries", SOURCE, __LINE__);
    }
  }

  bool NumericalApproximation::Contains(double x) {
    return std::binary_search(p_x.begin(), p_x.end(), x);
  }

  // ---------------------------------------------------------------------------
  // Data input

  //! Discards everything derived from the data points.
  void NumericalApproximation::Invalidate() {
    p_validated = false;
    // The end derivatives belong to the data they were given for, so after adding points the
    // caller has to set them again before a clamped spline can be evaluated.
    p_endDerivsSet = false;
    p_secondDerivsReady = false;
    p_secondDerivs.clear();
    p_nevilleErrors.clear();
    p_firstEndDeriv = 0.0;
    p_lastEndDeriv = 0.0;
    // Null GSL pointers are what marks the interpolation as not computed, so this forces a rebuild
    // at the next use.
    GslDeallocation();
  }

  void NumericalApproximation::AddData(double x, double y) {
    p_x.push_back(x);
    p_y.push_back(y);
    // Order and uniqueness are not checked here; the data set may pass through invalid states
    // while points are added one at a time.
    Invalidate();
  }

  void NumericalApproximation::AddData(unsigned int n, double *x, double *y) {
    // Appends to existing points rather than replacing them; both arrays must hold at least n
    // values.
    p_x.insert(p_x.end(), x, x + n);
    p_y.insert(p_y.end(), y, y + n);
    Invalidate();
  }

  void NumericalApproximation::AddData(std::vector<double> const &x,
                                       std::vector<double> const &y) {
    // Checked before either insert, so a mismatch leaves the stored points unchanged and p_x and
    // p_y keep equal length.
    if (x.size() != y.size()) {
      ReportException(iException::ProgrammerError, "AddData()",
          "Invalid arguments. The sizes of the input vectors do not match", SOURCE, __LINE__);
    }
    p_x.insert(p_x.end(), x.begin(), x.end());
    p_y.insert(p_y.end(), y.begin(), y.end());
    Invalidate();
  }

  void NumericalApproximation::SetCubicClampedEndptDeriv(double yp1, double ypn) {
    if (p_type != CubicClamped) {
      ReportException(iException::ProgrammerError, "SetCubicClampedEndptDeriv()",
          "This method is only valid for cspline-clamped interpolation, may not be used for "
          + Name() + " interpolation", SOURCE, __LINE__);
    }
    // Does not go through Invalidate, which would clear p_endDerivsSet again; the points are
    // unchanged and stay validated. A value above NATURAL_END_THRESHOLD, such as 1e30, asks for a
    // natural end on that side.
    p_firstEndDeriv = yp1;
    p_lastEndDeriv = ypn;
    p_endDerivsSet = true;
    // Second derivatives computed with the previous end derivatives no longer apply.
    p_secondDerivsReady = false;
    p_secondDerivs.clear();
  }

  void NumericalApproximation::AddCubicHermiteDeriv(double fprime) {
    AddCubicHermiteDeriv(std::vector<double>{fprime});
  }

  void NumericalApproximation::AddCubicHermiteDeriv(unsigned int n, double *fprime) {
    AddCubicHermiteDeriv(std::vector<double>(fprime, fprime + n));
  }

  void NumericalApproximation::AddCubicHermiteDeriv(std::vector<double> const &fprime) {
    if (p_type != CubicHermite) {
      ReportException(iException::ProgrammerError, "SetCubicHermiteDeriv()",
          "This method is only valid for cspline-Hermite interpolation, may not be used for "
          + Name() + " interpolation", SOURCE, __LINE__);
    }
    // Appended in the order of the points, one per point. Adding points does not clear these
    // values, so points and derivatives may be added alternately; the counts are compared only at
    // evaluation.
    p_hermiteDerivs.insert(p_hermiteDerivs.end(), fprime.begin(), fprime.end());
  }

  // ---------------------------------------------------------------------------
  // Validation, domain ends and extrapolation

  void NumericalApproximation::ValidateDataSet() {
    // Checks the count, then the x values, then the periodic condition, and sets p_validated only
    // when all pass. The flag holds until Invalidate clears it, so repeated evaluations skip the
    // work.
    unsigned int n = static_cast<unsigned int>(p_x.size());
    if (static_cast<long long>(n) < MinPoints()) {
      ReportException(iException::ProgrammerError, "ValidateDataSet()",
          Name() + " interpolation requires a minimum of " + intText(MinPoints())
          + " data points - currently have " + intText(n), SOURCE, __LINE__);
    }
    for (unsigned int i = 1; i < n; i++) {
      if (p_type == PolynomialNeville) {
        // Neville's method takes the points in any order, so a repeated x value
        // need not be a neighbour; any repeat would divide by zero.
        for (unsigned int j = 0; j < i; j++) {
          if (p_x[j] == p_x[i]) {
            ReportException(iException::ProgrammerError, "ValidateDataSet()",
                "Invalid data set, x-values must be unique: \n\t\tp_x[" + intText(j) + "] = "
                + num(p_x[j]) + " = p_x[" + intText(i) + "]", SOURCE, __LINE__);
          }
        }
        continue;
      }
      // For the other types comparing neighbours is enough: if each x is larger than the one
      // before it, no two can be equal anywhere in the set.
      unsigned int j = i - 1;
      if (p_x[j] == p_x[i]) {
        ReportException(iException::ProgrammerError, "ValidateDataSet()",
            "Invalid data set, x-values must be unique: \n\t\tp_x[" + intText(j) + "] = "
            + num(p_x[j]) + " = p_x[" + intText(i) + "]", SOURCE, __LINE__);
      }
      if (p_x[j] > p_x[i]) {
        ReportException(iException::ProgrammerError, "ValidateDataSet()",
            "Invalid data set, x-values must be in ascending order for " + Name()
            + " interpolation: \n\t\tx[" + intText(j) + "] = " + num(p_x[j]) + " > x["
            + intText(i) + "] = " + num(p_x[i]), SOURCE, __LINE__);
      }
    }
    // A periodic curve repeats after the last point, so differing end values, say 1.0 and 1.5,
    // would make it jump there.
    if (p_type == CubicPeriodic && p_y.front() != p_y.back()) {
      ReportException(iException::ProgrammerError, "ValidateDataSet()",
          "First and last points of the data set must have the same y-value for " + Name()
          + "interpolation to prevent discontinuity at the boundary", SOURCE, __LINE__);
    }
    p_validated = true;
  }

  // Called only for values already found outside the domain. Returns the x to evaluate instead, or
  // throws when the rule or the type does not allow one.
  double NumericalApproximation::ValueToExtrapolate(double a, ExtrapType const &etype) {
    if (etype == NearestEndpoint) {
      double minimum = DomainMinimum();
      if (minimum > plusTolerance(a)) return minimum;
      // The value is outside and not below the minimum, so it lies above the maximum.
      return DomainMaximum();
    }
    if (etype == Extrapolate) {
      // These three have a formula of this class that continues past the end intervals, so the
      // value is passed on unchanged.
      if (p_type == PolynomialNeville || p_type == CubicClamped || p_type == CubicHermite) {
        return a;
      }
      ReportException(iException::ProgrammerError, "Evaluate()",
          "Invalid argument. Cannot extrapolate for type " + Name()
          + ", must choose to throw error or return nearest neighbor", SOURCE, __LINE__);
    }
    // ReportException throws unconditionally, which is why no return follows.
    ReportException(iException::ProgrammerError, "Evaluate()", OutsideDomain(a),
                    SOURCE, __LINE__);
  }

  //! The message for a value a outside the domain.
  std::string NumericalApproximation::OutsideDomain(double a) {
    return "Invalid argument. Value entered, a = " + num(a) + ", is outside of domain = ["
           + num(DomainMinimum()) + ", " + num(DomainMaximum()) + "]";
  }

  // Returns i so that points i and i + 1 both exist, from 0 to n - 2, for values outside the
  // domain as well. The x values must be ascending. With x = 0, 1, 2: a = 0.5 gives 0, a = 1 gives
  // 1 and a = 5 gives 1.
  int NumericalApproximation::FindIntervalLowerIndex(double a) {
    int n = static_cast<int>(p_x.size());
    if (InsideDomain(a)) {
      auto above = std::upper_bound(p_x.begin(), p_x.end(), a);
      // The value is at or past the last point, which has no interval of its own, so the last
      // interval takes it.
      if (above == p_x.end()) return n - 2;
      int index = static_cast<int>(above - p_x.begin()) - 1;
      // A value accepted through the tolerance may lie just below the first point, giving -1
      // before this limit.
      return std::max(index, 0);
    }
    if (DomainMinimum() > plusTolerance(a)) return 0;
    return n - 2;
  }

  // ---------------------------------------------------------------------------
  // Evaluation

  double NumericalApproximation::Evaluate(double a, ExtrapType const &etype) {
    try {
      // InsideDomain validates the data, and for GSL types builds the interpolation, so the
      // branches below can rely on sorted and sufficient points. From here on b replaces a, except
      // in the error text.
      double b = InsideDomain(a) ? a : ValueToExtrapolate(a, etype);

      if (p_type == CubicNeighborhood) return EvaluateCubicNeighborhood(b);
      if (p_type == PolynomialNeville) {
        p_nevilleErrors.clear();
        return EvaluatePolynomialNeville(b);
      }
      if (p_type == CubicClamped) {
        // Solved once and kept for later evaluations until the data or the end derivatives change.
        if (!p_secondDerivsReady) ComputeCubicClamped();
        return EvaluateCubicClamped(b);
      }
      if (p_type == CubicHermite) return EvaluateCubicHermite(b);

      if (!GslComputed()) ComputeGsl();
      // A value inside the domain only through the tolerance lies outside GSL's
      // own range; the nearest-end rule moves it onto the end.
      if (etype == NearestEndpoint) {
        b = std::min(std::max(b, p_spline->interp->xmin), p_spline->interp->xmax);
      }
      double result = 0.0;
      // The accelerator remembers the interval found last, so evaluation changes the object and
      // one object must not be evaluated by several threads at once.
      GslIntegrityCheck(gsl_spline_eval_e(p_spline, b, p_accel, &result), SOURCE, __LINE__);
      return result;
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "Evaluate() - Unable to evaluate the function at the point a = " + num(a),
          SOURCE, __LINE__);
    }
  }

  std::vector<double> NumericalApproximation::Evaluate(std::vector<double> const &a,
                                                       ExtrapType const &etype) {
    try {
      // Has its own vector form, which reuses a fitted spline between values instead of fitting
      // one per value.
      if (p_type == CubicNeighborhood) return EvaluateCubicNeighborhood(a, etype);

      std::vector<double> result;
      result.reserve(a.size());
      if (p_type == PolynomialNeville) {
        // Cleared once for the whole call. Going through the single-value form would clear the
        // list for each value and leave only the last estimate; this way entry i belongs to a[i].
        p_nevilleErrors.clear();
        for (double value : a) {
          double b = InsideDomain(value) ? value : ValueToExtrapolate(value, etype);
          result.push_back(EvaluatePolynomialNeville(b));
        }
        return result;
      }
      for (double value : a) {
        result.push_back(Evaluate(value, etype));
      }
      return result;
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "Evaluate() - Unable to evaluate the function at the given vector of points",
          SOURCE, __LINE__);
    }
  }

  std::vector<double> NumericalApproximation::PolynomialNevilleErrorEstimate() {
    if (p_type != PolynomialNeville) {
      ReportException(iException::ProgrammerError, "PolynomialNevilleErrorEstimate()",
          "This method is only valid for polynomial-Neville's, may not be used for "
          + Name() + " interpolation", SOURCE, __LINE__);
    }
    // The list is filled by evaluation and emptied by Invalidate, so it is empty before the first
    // evaluation and after the data or type changes.
    if (p_nevilleErrors.empty()) {
      ReportException(iException::ProgrammerError, "PolynomialNevilleErrorEstimate()",
          "Error not calculated. This method only valid after Evaluate() has been called",
          SOURCE, __LINE__);
    }
    return p_nevilleErrors;
  }

  std::vector<double> NumericalApproximation::CubicClampedSecondDerivatives() {
    try {
      if (p_type != CubicClamped) {
        ReportException(iException::ProgrammerError, "CubicClampedSecondDerivatives()",
            "This method is only valid for cspline-clamped interpolation type may not be "
            "used for " + Name() + " interpolation", SOURCE, __LINE__);
      }
      // Can be called without evaluating first, but the end derivatives must have been set after
      // the last data change.
      if (!p_secondDerivsReady) ComputeCubicClamped();
      return p_secondDerivs;
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "CubicClampedSecondDerivatives() - Unable to compute clamped cubic spline "
          "interpolation", SOURCE, __LINE__);
    }
  }

  // ---------------------------------------------------------------------------
  // GSL backing

  bool NumericalApproximation::GslInterpType(InterpType itype) const {
    return itype == Linear || itype == Polynomial || itype == CubicNatural ||
           itype == CubicPeriodic || itype == Akima || itype == AkimaPeriodic;
  }

  gsl_interp_type const *NumericalApproximation::GslFunctor(InterpType itype) const {
    auto found = p_interpFunctors.find(itype);
    if (found == p_interpFunctors.end()) {
      ReportException(iException::ProgrammerError, "GslFunctor()",
          "Invalid argument. Unable to find GSL interpolator with id = " + intText(itype),
          SOURCE, __LINE__);
    }
    return found->second;
  }

  // Replaces earlier GSL objects, since their size is fixed at allocation and the number of points
  // may have changed.
  void NumericalApproximation::GslAllocation(unsigned int npoints) {
    GslDeallocation();
    p_accel = gsl_interp_accel_alloc();
    p_spline = gsl_spline_alloc(GslFunctor(p_type), npoints);
    // Either allocation may have failed alone, so the surviving one is freed before the error is
    // raised.
    if (!p_accel || !p_spline) {
      GslDeallocation();
      ReportException(iException::ProgrammerError, "GslAllocation()",
          Message::MemoryAllocationFailed(), SOURCE, __LINE__);
    }
  }

  void NumericalApproximation::GslDeallocation() {
    if (p_spline) gsl_spline_free(p_spline);
    if (p_accel) gsl_interp_accel_free(p_accel);
    // Nulled after freeing, so a second call does nothing and GslComputed reports false.
    p_spline = nullptr;
    p_accel = nullptr;
  }

  // The two pointers serve as the computed flag, which is why ComputeGsl must not leave them set
  // after a failure. Asking for a type without GSL backing is a programming error and throws.
  bool NumericalApproximation::GslComputed() const {
    if (GslInterpType(p_type)) return p_accel != nullptr && p_spline != nullptr;
    throw iException::Message(iException::ProgrammerError,
        "GslComputed() - Method only valid for GSL interpolation types, may not be used for "
        + Name() + " interpolation", SOURCE, __LINE__);
  }

  void NumericalApproximation::ComputeGsl() {
    try {
      if (GslComputed()) return;
      // GSL expects strictly ascending x values, so validation has to come before the allocation
      // and the fit.
      if (!p_validated) ValidateDataSet();
      unsigned int n = static_cast<unsigned int>(p_x.size());
      GslAllocation(n);
      try {
        GslIntegrityCheck(gsl_spline_init(p_spline, p_x.data(), p_y.data(), n),
                          SOURCE, __LINE__);
      }
      catch (iException &) {
        // An interpolation that failed to initialize must not count as computed.
        GslDeallocation();
        // Rethrown unchanged; the outer handler adds the context entry.
        throw;
      }
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "ComputeGsl() - Unable to compute GSL interpolation", SOURCE, __LINE__);
    }
  }

  // Takes the caller's file and line, so the report points to the GSL call and not to this helper.
  int NumericalApproximation::GslIntegrityCheck(int status, char const *file, int line) {
    // GSL's input-domain code comes with a result of NaN: it is a failure, not
    // a value.
    if (status == GSL_SUCCESS) return status;
    ReportException(iException::ProgrammerError, "GslIntegrityCheck(int,char,int)",
        std::string("GslIntegrityCheck(): GSL error occured: ") + gsl_strerror(status),
        file, line);
  }

  void NumericalApproximation::ReportException(iException::errType type,
                                               std::string const &method,
                                               std::string const &message,
                                               char const *file, int line) const {
    throw iException::Message(type, method + " - " + message, file, line);
  }

  // ---------------------------------------------------------------------------
  // Clamped cubic spline

  void NumericalApproximation::ComputeCubicClamped() {
    if (!p_validated) {
      try {
        ValidateDataSet();
      }
      catch (iException &e) {
        throw iException::Message(e.Type(),
            "ComputeCubicClamped() - Unable to compute cubic clamped interpolation",
            SOURCE, __LINE__);
      }
    }
    // Tested after validation, so a faulty data set is reported first.
    if (!p_endDerivsSet) {
      ReportException(iException::ProgrammerError, "ComputeCubicClamped()",
          "Must set endpoint derivative values after adding data in order to compute cubic "
          "spline with clamped boundary conditions", SOURCE, __LINE__);
    }

    std::size_t n = p_x.size();
    std::vector<double> const &x = p_x;
    std::vector<double> const &y = p_y;
    // During the forward sweep y2 and u hold the factors of a tridiagonal system; the back
    // substitution turns y2 into the second derivatives. Example: x = 0, 1, 2 and y = 0, 1, 4 with
    // end slopes 0 and 4 yield 2 at each point, as for the parabola x * x.
    std::vector<double> y2(n, 0.0);
    std::vector<double> u(n, 0.0);

    if (p_firstEndDeriv > NATURAL_END_THRESHOLD) {
      y2[0] = 0.0;
      u[0] = 0.0;
    }
    else {
      // Makes the curve leave the first point with slope p_firstEndDeriv. In the example u[0] = 3
      // * (1 - 0) = 3.
      y2[0] = -0.5;
      u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - p_firstEndDeriv);
    }

    // Eliminates the unknown to the left at each inner point. In the example i = 1 has sig = 0.5
    // and p = 0.5 * -0.5 + 2 = 1.75, so y2[1] is about -0.286 and u[1] = (6 - 1.5) / 1.75, about
    // 2.571.
    for (std::size_t i = 1; i + 1 < n; i++) {
      double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
      double p = sig * y2[i - 1] + 2.0;
      y2[i] = (sig - 1.0) / p;
      u[i] = (6.0 * ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]))
              / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }

    double qn = 0.0;
    double un = 0.0;
    // With qn and un left at 0 the last second derivative becomes 0, the natural end. Otherwise
    // they express the given end slope; in the example un = 3 * (4 - 3) = 3.
    if (!(p_lastEndDeriv > NATURAL_END_THRESHOLD)) {
      qn = 0.5;
      un = (3.0 / (x[n - 1] - x[n - 2]))
           * (p_lastEndDeriv - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
    }

    // In the example (3 - 0.5 * 2.571) / (0.5 * -0.286 + 1) = 2.
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);
    // The test lowers k before the body runs, so k goes from n - 2 to 0 without the unsigned index
    // wrapping. Each step needs the finished value to its right: y2[1] = -0.286 * 2 + 2.571 = 2,
    // then y2[0] = -0.5 * 2 + 3 = 2.
    for (std::size_t k = n - 1; k-- > 0;) {
      y2[k] = y2[k] * y2[k + 1] + u[k];
    }

    p_secondDerivs = y2;
    p_secondDerivsReady = true;
  }

  double NumericalApproximation::EvaluateCubicClamped(double a) {
    std::size_t lo = 0;
    std::size_t hi = p_x.size() - 1;
    // Bisection keeps lo and hi within the array. A value beyond an end settles in the first or
    // last interval, whose cubic is then continued outward.
    while (hi - lo > 1) {
      std::size_t mid = (hi + lo) / 2;
      if (p_x[mid] > a) hi = mid;
      else lo = mid;
    }
    double h = p_x[hi] - p_x[lo];
    double A = (p_x[hi] - a) / h;
    double B = (a - p_x[lo]) / h;
    // A and B are the linear weights of the two ends, and the second-derivative term bends the
    // line between them. For the example parabola at a = 1.5 the line gives 2.5 and the correction
    // (-0.375 * 2 - 0.375 * 2) / 6 = -0.25, so the result is 2.25.
    return A * p_y[lo] + B * p_y[hi]
           + ((A * A * A - A) * p_secondDerivs[lo] + (B * B * B - B) * p_secondDerivs[hi])
             * (h * h) / 6.0;
  }

  // ---------------------------------------------------------------------------
  // Cubic Hermite spline

  /**
   * The lower index of the interval holding a, for a cubic Hermite method
   * (named in its errors); the derivatives must match the points, and with
   * typeChecked the interpolation must be cubic Hermite.
   */
  int NumericalApproximation::hermiteInterval(const char *method, double a, bool typeChecked) {
    if (typeChecked && p_type != CubicHermite) {
      ReportException(iException::UserError, method,
          "This method is only valid for cspline-Hermite interpolation, may not be used for "
          + Name() + " interpolation", SOURCE, __LINE__);
    }
    // Keeps the indexing of p_hermiteDerivs by point index within bounds for the callers of this
    // method.
    if (p_hermiteDerivs.size() != p_x.size()) {
      ReportException(iException::UserError, method,
          "Invalid arguments. The size of the first derivative vector does not match the "
          "number of (x,y) data points.", SOURCE, __LINE__);
    }
    return FindIntervalLowerIndex(a);
  }

  double NumericalApproximation::EvaluateCubicHermite(double a) {
    int i = hermiteInterval("EvaluateCubicHermite()", a, false);
    // At a data point the stored y comes back exactly, without rounding from the basis
    // polynomials.
    if (a == p_x[i]) return p_y[i];
    if (a == p_x[i + 1]) return p_y[i + 1];

    double h = p_x[i + 1] - p_x[i];
    double t = (a - p_x[i]) / h;
    double t2 = t * t;
    double t3 = t2 * t;
    // The four factors weight the two y values and the two slopes; the slopes are scaled by h
    // because t runs from 0 to 1. Example: points (0, 0) and (1, 1) with slopes 0 and 2 at a = 0.5
    // give 0.5 * 1 - 0.125 * 2 = 0.25.
    return (2.0 * t3 - 3.0 * t2 + 1.0) * p_y[i]
           + h * (t3 - 2.0 * t2 + t) * p_hermiteDerivs[i]
           + (-2.0 * t3 + 3.0 * t2) * p_y[i + 1]
           + h * (t3 - t2) * p_hermiteDerivs[i + 1];
  }

  // ---------------------------------------------------------------------------
  // Neville's polynomial

  double NumericalApproximation::EvaluatePolynomialNeville(double a) {
    std::size_t n = p_x.size();
    // c and d hold the corrections that lead from one polynomial order to the next; both start as
    // the y values and are overwritten column by column.
    std::vector<double> c(p_y);
    std::vector<double> d(p_y);

    std::size_t ns = 0;
    double nearest = std::fabs(a - p_x[0]);
    for (std::size_t i = 1; i < n; i++) {
      double distance = std::fabs(a - p_x[i]);
      // Strictly smaller, so of two equally near points the earlier one is the start.
      if (distance < nearest) {
        ns = i;
        nearest = distance;
      }
    }

    // Starts from the nearest y and adds one correction per order. With x = 0, 1, 2, y = 0, 1, 4
    // and a = 1.5 the start is 1, the corrections are 0.5 and 0.75, and the result is 2.25.
    double result = p_y[ns];
    double dy = 0.0;
    for (std::size_t m = 1; m < n; m++) {
      for (std::size_t i = 0; i < n - m; i++) {
        double ho = p_x[i] - a;
        double hp = p_x[i + m] - a;
        double w = c[i + 1] - d[i];
        // ho - hp is p_x[i] - p_x[i + m], so it vanishes only for repeated x values, which
        // validation has excluded.
        double den = w / (ho - hp);
        d[i] = hp * den;
        c[i] = ho * den;
      }
      // Chooses the correction that keeps the path through the table near its centre. When ns is 0
      // the condition holds for each m below n, so the decrement in the other branch cannot wrap.
      if (2 * ns < n - m) {
        dy = c[ns];
      }
      else {
        ns--;
        dy = d[ns];
      }
      result += dy;
    }
    // The last correction serves as the error estimate, 0.75 in the example above.
    p_nevilleErrors.push_back(dy);
    return result;
  }

  // ---------------------------------------------------------------------------
  // Neighbourhood cubic spline

  namespace {
    //! The first of the four points around a: the window of the neighbourhood spline.
    std::size_t neighborhoodStart(std::vector<double> const &x, double a) {
      std::size_t n = x.size();
      std::size_t below = static_cast<std::size_t>(
          std::lower_bound(x.begin(), x.end(), a) - x.begin());
      // k is the index of the last point below a, or 0 when there is none; a value equal to a
      // point belongs to the interval on its left.
      std::size_t k = (below == 0) ? 0 : below - 1;
      if (k < 1) return 0;
      // Starts one point before the interval, at most at n - 4 so that four points follow. With x
      // = 0 to 5: a = 2.5 has k = 2 and takes points 1 to 4, while a = 4.5 has k = 4, limited to
      // 3, and takes points 2 to 5.
      return std::min(k, n - 3) - 1;
    }
  }

  double NumericalApproximation::EvaluateCubicNeighborhood(double a) {
    try {
      std::size_t start = neighborhoodStart(p_x, a);
      // A temporary natural spline through just the four neighbours, so distant points have no
      // influence. The recursion ends there, because CubicNatural is evaluated by GSL.
      NumericalApproximation spline(CubicNatural);
      for (std::size_t i = start; i < start + 4; i++) {
        spline.AddData(p_x[i], p_y[i]);
      }
      // Nearest-end evaluation, since a may lie beyond the window's end by the domain tolerance.
      return spline.Evaluate(a, NearestEndpoint);
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "EvaluateCubicNeighborhood() - Unable to evaluate cubic neighborhood "
          "interpolation at a = " + num(a), SOURCE, __LINE__);
    }
  }

  std::vector<double> NumericalApproximation::EvaluateCubicNeighborhood(
      std::vector<double> const &a, ExtrapType const &etype) {
    try {
      // Needed before the first window is chosen, which assumes ascending x values and at least
      // four points; the single-value form arrives here already validated by Evaluate.
      if (!p_validated) ValidateDataSet();
      std::vector<double> result;
      result.reserve(a.size());
      NumericalApproximation spline(CubicNatural);
      bool haveWindow = false;
      std::size_t previousStart = 0;
      for (double value : a) {
        std::size_t start = neighborhoodStart(p_x, value);
        // The spline is refitted only when the window moves, so values in ascending order cost at
        // most one fit per window.
        if (!haveWindow || start != previousStart) {
          spline.Reset();
          for (std::size_t i = start; i < start + 4; i++) {
            spline.AddData(p_x[i], p_y[i]);
          }
          haveWindow = true;
          previousStart = start;
        }
        // The extrapolation rule is applied against this object's full domain, not the window's. A
        // value beyond an end already selects the window at that end, so the replaced value lies
        // within it.
        double b = InsideDomain(value) ? value : ValueToExtrapolate(value, etype);
        result.push_back(spline.Evaluate(b, NearestEndpoint));
      }
      return result;
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "EvaluateCubicNeighborhood() - Unable to evaluate the function at the given vector "
          "of points using cubic neighborhood interpolation", SOURCE, __LINE__);
    }
  }

}
