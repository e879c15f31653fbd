/*
 * Pins down the results and the error reports of NumericalApproximation for its interpolation
 * types. Values are compared with scipy fixtures or with lines, parabolas and cubics whose answers
 * can be worked out by hand. Failures go through expectFailure, which compares the complete chain
 * of messages, newest first, so a changed wording or an added layer breaks a test. Probe opens
 * protected state to show when computed data is kept or dropped. The handler tests change GSL's
 * process-wide error handler and must switch it off again before they end.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "iException.h"
#include "NumericalApproximation.h"
#include "OrvaTestSupport.h"

// Expected values computed with scipy by NumericalApproximationFixtures.py.
#include "NumericalApproximationFixtures.inc"

using namespace Orva;
using NA = NumericalApproximation;

namespace {

  // Markers for the expected entries. report() compares with USER alone and prints any other
  // number as a programmer error.
  int const USER = 1;
  int const PROGRAMMER = 2;

  //! Access to the internals that the class keeps for itself and derived classes.
  class Probe : public NumericalApproximation {
    public:
      using NumericalApproximation::NumericalApproximation;
      using NumericalApproximation::FindIntervalLowerIndex;
      using NumericalApproximation::GslIntegrityCheck;
      // These three read protected members without triggering any computation, so a test can look
      // at the state between two calls.
      InterpType type() const { return p_type; }
      bool validated() const { return p_validated; }
      // Both the spline and its accelerator must exist; one without the other does not count as
      // built.
      bool gslBuilt() const { return p_spline != nullptr && p_accel != nullptr; }
  };

  // The data sets of the fixtures.
  std::vector<double> const X = {0.0, 0.7, 1.5, 2.1, 3.0, 4.2, 5.0, 6.3};
  // Paired with X by index. The scipy fixtures belong to exactly these numbers, so a change here
  // calls for new fixture values.
  std::vector<double> const Y = {1.0, 1.9, 0.4, -0.8, 0.2, 2.5, 1.1, -0.3};
  // Evaluation points inside the domain. 0.0, 2.1 and 6.3 are data points, the others fall between
  // them.
  std::vector<double> const T = {0.0, 0.35, 1.0, 2.1, 2.9, 4.0, 5.5, 6.3};
  // Points for derivatives, none of which is a value of X: a piecewise interpolant may have two
  // different slopes where its pieces meet.
  std::vector<double> const TD = {0.35, 1.0, 2.5, 3.3, 4.6, 5.9};
  // The whole domain, an inner stretch, an empty interval and one that starts at a data point.
  // Fixture arrays of integrals follow this order.
  std::vector<std::pair<double, double>> const INTERVALS = {
      {0.0, 6.3}, {0.35, 5.5}, {1.0, 1.0}, {2.1, 4.0}};
  std::vector<double> const XP = {0.0, 0.8, 1.7, 2.5, 3.4, 4.4, 5.2, 6.0};
  // Starts and ends with 0.5, because the periodic cubic refuses data whose end values differ.
  std::vector<double> const YP = {0.5, 1.2, -0.3, 0.9, 2.0, -1.0, 0.1, 0.5};
  std::vector<double> const TP = {0.0, 0.35, 1.0, 2.5, 2.9, 4.0, 5.5, 6.0};
  // Like TD, avoids the data points, here those of XP.
  std::vector<double> const TPD = {0.35, 1.0, 2.9, 4.0, 5.5};
  std::vector<std::pair<double, double>> const PINTERVALS = {{0.0, 6.0}, {0.35, 5.5}};
  // One slope for each value of X, for the Hermite tests.
  std::vector<double> const D = {0.9, 0.3, -2.0, -0.5, 1.8, 0.4, -1.5, -0.2};
  // One point on either side of X, 0.6 below the first and 0.8 above the last.
  std::vector<double> const OUTSIDE = {-0.6, 7.1};
  // End slopes for the clamped splines; adding data afterwards discards them, so the tests set
  // them last.
  double const YP1 = 0.5;
  double const YPN = -1.2;

  //! x = 0 .. 10 in steps of 1 with y = 2x + 1.
  std::vector<double> zeroToTen() {
    std::vector<double> x;
    for (int i = 0; i <= 10; i++) x.push_back(i);
    return x;
  }
  // Has slope 2 everywhere and the antiderivative x squared + x, which the difference and integral
  // tests rely on.
  std::vector<double> line(std::vector<double> const &x) {
    std::vector<double> y;
    for (double v : x) y.push_back(2.0 * v + 1.0);
    return y;
  }

  //! The cubic x^3 - 2x^2 + x, its derivatives and antiderivative.
  double cubic(double x) { return x * x * x - 2.0 * x * x + x; }
  double cubic1(double x) { return 3.0 * x * x - 4.0 * x + 1.0; }
  double cubic2(double x) { return 6.0 * x - 4.0; }
  // From 1 to 7 this gives 396, and from 7 to 1 the negative.
  double cubicIntegral(double a, double b) {
    auto F = [](double x) { return x * x * x * x / 4.0 - 2.0 * x * x * x / 3.0 + x * x / 2.0; };
    return F(b) - F(a);
  }

  //! A clamped spline through the cubic at x = 0 .. 10 with its true end slopes:
  //! it reproduces the cubic exactly.
  NA exactCubic() {
    NA na(NA::CubicClamped);
    for (int i = 0; i <= 10; i++) na.AddData(i, cubic(i));
    // Must follow the AddData calls, since new data drops the end slopes. The slopes are 1 at x =
    // 0 and 261 at x = 10.
    na.SetCubicClampedEndptDeriv(cubic1(0.0), cubic1(10.0));
    return na;
  }

  //! The report of the calling thread's errors for entries given newest first.
  std::string report(std::vector<std::pair<int, std::string>> const &newestFirst) {
    // Entries are joined by line breaks with none at the end. The first entry is the outermost
    // message, as in the report it is compared with.
    std::string text;
    for (auto const &entry : newestFirst) {
      if (!text.empty()) text += "\n";
      text += std::string("**") + (entry.first == USER ? "USER ERROR" : "PROGRAMMER ERROR")
              + "** " + entry.second;
    }
    return text;
  }

  //! Runs f, which must fail with exactly the given entries, newest first.
  void expectFailure(std::function<void()> const &f,
                     std::vector<std::pair<int, std::string>> const &newestFirst) {
    // The complete text is compared, so the number of layers, their order, their types and the
    // number format are all fixed.
    EXPECT_EQ(OrvaTest::errorsOf(f), report(newestFirst));
  }

  // The object is taken by non-const reference because evaluating may build and store the
  // interpolation.
  void expectValues(NA &na, std::vector<double> const &at, std::vector<double> const &expected,
                    double tolerance, NA::ExtrapType etype = NA::ThrowError) {
    // A failed assertion leaves this helper, not the test that called it. It keeps the loop from
    // reading past the end of expected.
    ASSERT_EQ(at.size(), expected.size());
    for (std::size_t i = 0; i < at.size(); i++) {
      EXPECT_NEAR(na.Evaluate(at[i], etype), expected[i], tolerance)
          << na.Name() << " at " << at[i];
    }
  }

  std::string const EVALUATE_AT = "Evaluate() - Unable to evaluate the function at the point a = ";
}

// ---------------------------------------------------------------------------
// Types, names and minimum sizes

TEST(NumericalApproximationTypes, NamesAndMinimumPoints) {
  // minPoints is checked both for an object of the type and through another object that is asked
  // about the type.
  struct Case { NA::InterpType type; char const *name; int minPoints; };
  std::vector<Case> const cases = {
      {NA::Linear, "linear", 2},
      {NA::Polynomial, "polynomial", 3},
      {NA::PolynomialNeville, "polynomial-Neville's", 3},
      {NA::CubicNatural, "cspline-natural", 3},
      {NA::CubicClamped, "cspline-clamped", 3},
      {NA::CubicPeriodic, "cspline-periodic", 2},
      {NA::CubicNeighborhood, "cspline-neighborhood", 4},
      {NA::CubicHermite, "cspline-Hermite", 2},
      {NA::Akima, "akima", 5},
      {NA::AkimaPeriodic, "akima-periodic", 5}};
  NA other(NA::Linear);
  for (Case const &c : cases) {
    NA na(c.type);
    EXPECT_EQ(na.Name(), c.name);
    EXPECT_EQ(na.MinPoints(), c.minPoints) << c.name;
    EXPECT_EQ(other.MinPoints(c.type), c.minPoints) << c.name;
  }
  // Asking about other types must not change the object's own type.
  EXPECT_EQ(other.Name(), "linear");
}

TEST(NumericalApproximationTypes, UnknownTypesAreRejected) {
  // Construction passes through Init and SetInterpType, and each adds its entry to the report.
  expectFailure([] { NA na(static_cast<NA::InterpType>(10)); },
      {{PROGRAMMER, "NumericalApproximation() - Unable to construct NumericalApproximation object"},
       {PROGRAMMER, "Init() - Unable to initialize NumericalApproximation object"},
       {PROGRAMMER, "SetInterpType() - Invalid argument. Unknown interpolation type: 10"}});

  Probe na(NA::Akima);
  // A refused change must leave the object as it was; the two checks below read the type and the
  // name again.
  expectFailure([&] { na.SetInterpType(static_cast<NA::InterpType>(10)); },
      {{PROGRAMMER, "SetInterpType() - Invalid argument. Unknown interpolation type: 10"}});
  EXPECT_EQ(na.type(), NA::Akima);
  EXPECT_EQ(na.Name(), "akima");

  // Values below the range are refused as well as values above it.
  expectFailure([&] { na.MinPoints(static_cast<NA::InterpType>(-1)); },
      {{PROGRAMMER, "MinPoints() - Invalid argument. Unknown interpolation type: -1"}});
  // Reset wraps the refusal in an entry of its own, unlike the direct call of SetInterpType above.
  expectFailure([&] { na.Reset(static_cast<NA::InterpType>(12)); },
      {{PROGRAMMER, "Reset() - Unable to reset interpolation type"},
       {PROGRAMMER, "SetInterpType() - Invalid argument. Unknown interpolation type: 12"}});
}

// ---------------------------------------------------------------------------
// GSL-backed interpolation against scipy

TEST(NumericalApproximationGsl, ValuesMatchIndependentInterpolants) {
  // Holds references, so the vectors must outlive the table. Those bound below are the data sets
  // and fixtures of the file.
  struct Case {
    NA::InterpType type;
    std::vector<double> const &x, &y, &at, &expected;
  };
  std::vector<Case> const cases = {
      {NA::Linear, X, Y, T, kLinearValues},
      {NA::Polynomial, X, Y, T, kPolynomialValues},
      {NA::CubicNatural, X, Y, T, kNaturalValues},
      {NA::Akima, X, Y, T, kAkimaValues},
      {NA::CubicPeriodic, XP, YP, TP, kPeriodicValues},
      {NA::AkimaPeriodic, XP, YP, TP, kAkimaPeriodicValues}};
  for (Case const &c : cases) {
    NA na(c.x, c.y, c.type);
    // The same points go first through the single-value overload and then through the vector
    // overload, which must agree with the same fixtures.
    expectValues(na, c.at, c.expected, 1e-12);
    std::vector<double> all = na.Evaluate(c.at, NA::ThrowError);
    ASSERT_EQ(all.size(), c.expected.size());
    for (std::size_t i = 0; i < all.size(); i++) EXPECT_NEAR(all[i], c.expected[i], 1e-12);
    EXPECT_DOUBLE_EQ(na.DomainMinimum(), c.x.front());
    EXPECT_DOUBLE_EQ(na.DomainMaximum(), c.x.back());
  }
  // A query without points gives an empty result, not an error, although the object holds data.
  NA empty(NA::Linear);
  empty.AddData(X, Y);
  EXPECT_TRUE(empty.Evaluate(std::vector<double>(), NA::ThrowError).empty());
}

TEST(NumericalApproximationGsl, TooFewPointsReportsEveryLayerAndRecovers) {
  NA na(NA::CubicNatural);
  na.AddData(0.0, 0.0);
  na.AddData(1.0, 2.0);
  // Evaluate asks for the domain first, so the shortage of points surfaces through InsideDomain,
  // DomainMinimum and ComputeGsl. AddData alone did not complain: validation waits until the data
  // is used.
  expectFailure([&] { na.Evaluate(0.5, NA::ThrowError); },
      {{PROGRAMMER, EVALUATE_AT + "0.5"},
       {PROGRAMMER, "InsideDomain() - Unable to compute domain boundaries"},
       {PROGRAMMER, "DomainMinimum() - Unable to calculate the domain minimum for the data set"},
       {PROGRAMMER, "ComputeGsl() - Unable to compute GSL interpolation"},
       {PROGRAMMER, "ValidateDataSet() - cspline-natural interpolation requires a minimum of 3 "
                    "data points - currently have 2"}});
  // A natural spline through points on a line is that line.
  na.AddData(2.0, 4.0);
  // The failed attempt must leave nothing behind that hinders a later one. With (2, 4) added the
  // line is y = 2x, which is 1 at 0.5.
  EXPECT_NEAR(na.Evaluate(0.5, NA::ThrowError), 1.0, 1e-14);
}

TEST(NumericalApproximationData, ConstructorsWithDataValidateAtOnce) {
  std::vector<double> x = {0.0, 1.0};
  std::vector<double> y = {0.0, 1.0};
  // Constructors that take data validate it straight away, whereas points given to AddData are
  // checked on first use.
  expectFailure([&] { NA na(x, y, NA::Akima); },
      {{PROGRAMMER, "NumericalApproximation() - Unable to construct an object using the given "
                    "vectors and interpolation type"},
       {PROGRAMMER, "ValidateDataSet() - akima interpolation requires a minimum of 5 data "
                    "points - currently have 2"}});

  // x falls from 2 to 1 between indexes 1 and 2, the pair that the message names.
  double ax[] = {0.0, 2.0, 1.0};
  double ay[] = {1.0, 2.0, 3.0};
  expectFailure([&] { NA na(3, ax, ay, NA::Linear); },
      {{PROGRAMMER, "NumericalApproximation() - Unable to construct object using the given "
                    "arrays, size and interpolation type"},
       {PROGRAMMER, "ValidateDataSet() - Invalid data set, x-values must be in ascending order "
                    "for linear interpolation: \n\t\tx[1] = 2.0 > x[2] = 1.0"}});

  // The same unordered arrays are accepted by Neville's type, and validated() shows that the check
  // ran during construction.
  Probe ok(3, ax, ay, NA::PolynomialNeville);
  EXPECT_TRUE(ok.validated());
}

TEST(NumericalApproximationData, MismatchedVectorsLeaveTheObjectUnchanged) {
  // Evaluating before the failing call makes sure there is a built spline that a careless AddData
  // could drop.
  Probe na(X, Y, NA::Linear);
  double before = na.Evaluate(1.0, NA::ThrowError);
  // The size check has to come before any change. Both the surviving spline and the identical
  // value afterwards show that no point was added.
  expectFailure([&] { na.AddData(std::vector<double>{1.0, 2.0}, std::vector<double>{1.0}); },
      {{PROGRAMMER, "AddData() - Invalid arguments. The sizes of the input vectors do not match"}});
  EXPECT_TRUE(na.gslBuilt());
  EXPECT_EQ(na.Evaluate(1.0, NA::ThrowError), before);
}

TEST(NumericalApproximationData, OrderingRulesOfEveryType) {
  std::vector<NA::InterpType> const all = {
      NA::Linear, NA::Polynomial, NA::PolynomialNeville, NA::CubicNatural, NA::CubicClamped,
      NA::CubicPeriodic, NA::CubicNeighborhood, NA::CubicHermite, NA::Akima, NA::AkimaPeriodic};
  // Five values, the minimum for the Akima types, with equal first and last values, so that
  // neither the size check nor the periodic check fails before the order check.
  std::vector<double> const y = {1.0, 2.0, 0.0, 3.0, 1.0};
  std::string const wrapper = "NumericalApproximation() - Unable to construct an object using "
                              "the given vectors and interpolation type";
  for (NA::InterpType type : all) {
    std::string name = NA(type).Name();
    // Indexes 2 and 3 are swapped. Neville's type takes them, and at x = 3 it must return the
    // value stored at index 2, which is 0.
    std::vector<double> unordered = {0.0, 1.0, 3.0, 2.0, 4.0};
    if (type == NA::PolynomialNeville) {
      NA na(unordered, y, type);
      EXPECT_EQ(na.Evaluate(3.0, NA::ThrowError), 0.0);
    }
    else {
      expectFailure([&] { NA na(unordered, y, type); },
          {{PROGRAMMER, wrapper},
           {PROGRAMMER, "ValidateDataSet() - Invalid data set, x-values must be in ascending "
                        "order for " + name + " interpolation: \n\t\tx[2] = 3.0 > x[3] = 2.0"}});
    }
    // Equal neighbours are a case of their own: the report speaks of uniqueness, not of ascending
    // order, and Neville's type is not exempt.
    std::vector<double> repeated = {0.0, 1.0, 1.0, 2.0, 3.0};
    expectFailure([&] { NA na(repeated, y, type); },
        {{PROGRAMMER, wrapper},
         {PROGRAMMER, "ValidateDataSet() - Invalid data set, x-values must be unique: "
                      "\n\t\tp_x[1] = 1.0 = p_x[2]"}});
  }
}

TEST(NumericalApproximationData, NevilleRejectsRepeatedXAnywhere) {
  // Repeats that are not neighbours would make Neville's differences divide by zero.
  NA na(NA::PolynomialNeville);
  // The value 1.0 stands at indexes 0 and 2, so comparing neighbours alone would miss it. The
  // message must name both indexes.
  na.AddData(std::vector<double>{1.0, 2.0, 1.0, 3.0}, std::vector<double>{0.0, 1.0, 5.0, 2.0});
  expectFailure([&] { na.Evaluate(1.5, NA::ThrowError); },
      {{PROGRAMMER, EVALUATE_AT + "1.5"},
       {PROGRAMMER, "InsideDomain() - Unable to compute domain boundaries"},
       {PROGRAMMER, "DomainMinimum() - Unable to calculate the domain minimum for the data set"},
       {PROGRAMMER, "ValidateDataSet() - Invalid data set, x-values must be unique: "
                    "\n\t\tp_x[0] = 1.0 = p_x[2]"}});
  // The constructor finds the repeated 0.5 at indexes 1 and 3 at once, without waiting for an
  // evaluation.
  expectFailure([] {
        NA bad(std::vector<double>{3.0, 0.5, 2.0, 0.5}, std::vector<double>{1, 2, 3, 4},
               NA::PolynomialNeville);
      },
      {{PROGRAMMER, "NumericalApproximation() - Unable to construct an object using the given "
                    "vectors and interpolation type"},
       {PROGRAMMER, "ValidateDataSet() - Invalid data set, x-values must be unique: "
                    "\n\t\tp_x[1] = 0.5 = p_x[3]"}});
}

TEST(NumericalApproximationData, PeriodicEndsMustMatchForCubicOnly) {
  std::vector<double> x = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
  std::vector<double> y = {0.0, 1.0, 0.5, -1.0, 0.2, 0.7};
  // y starts at 0.0 and ends at 0.7, which the periodic cubic refuses.
  expectFailure([&] { NA na(x, y, NA::CubicPeriodic); },
      {{PROGRAMMER, "NumericalApproximation() - Unable to construct an object using the given "
                    "vectors and interpolation type"},
       {PROGRAMMER, "ValidateDataSet() - First and last points of the data set must have the same "
                    "y-value for cspline-periodicinterpolation to prevent discontinuity at the "
                    "boundary"}});
  // The same data is accepted by the periodic Akima type. No reference value is used; the result
  // has to be a finite number.
  NA akima(x, y, NA::AkimaPeriodic);
  EXPECT_TRUE(std::isfinite(akima.Evaluate(2.5, NA::ThrowError)));
}

// ---------------------------------------------------------------------------
// Domain, extrapolation rules and interval lookup

TEST(NumericalApproximationDomain, ToleranceAtTheEnds) {
  NA na(zeroToTen(), line(zeroToTen()), NA::Linear);
  EXPECT_TRUE(na.InsideDomain(0.0));
  // Below the first point, 1e-16 is tolerated and 1e-15 is not.
  EXPECT_TRUE(na.InsideDomain(-1.0e-16));
  EXPECT_FALSE(na.InsideDomain(-1.0e-15));
  EXPECT_TRUE(na.InsideDomain(10.0));
  // Doubles near 10 are about 1.8e-15 apart, so even the next one above the end is already
  // outside.
  EXPECT_FALSE(na.InsideDomain(std::nextafter(10.0, 11.0)));

  // The domain ends at 0, where doubles are fine enough to try the tolerance at the upper end too.
  std::vector<double> x = {-10.0, -5.0, 0.0};
  NA top(x, x, NA::Linear);
  EXPECT_TRUE(top.InsideDomain(1.0e-16));
  EXPECT_FALSE(top.InsideDomain(1.0e-15));
}

TEST(NumericalApproximationDomain, ExtrapolationRules) {
  std::vector<double> x = zeroToTen();
  std::vector<double> y = line(x);
  // On y = 2x + 1 over 0 to 10 the end values are 1 and 21, which the nearest-end rule must
  // return.
  NA linear(x, y, NA::Linear);
  expectFailure([&] { linear.Evaluate(11.0, NA::ThrowError); },
      {{PROGRAMMER, EVALUATE_AT + "11.0"},
       {PROGRAMMER, "Evaluate() - Invalid argument. Value entered, a = 11.0, is outside of "
                    "domain = [0.0, 10.0]"}});
  EXPECT_DOUBLE_EQ(linear.Evaluate(11.0, NA::NearestEndpoint), 21.0);
  EXPECT_DOUBLE_EQ(linear.Evaluate(-1.0, NA::NearestEndpoint), 1.0);
  // Extrapolation is refused by type. The message speaks of the type, not of the domain, even
  // though 11 lies outside it.
  expectFailure([&] { linear.Evaluate(11.0, NA::Extrapolate); },
      {{PROGRAMMER, EVALUATE_AT + "11.0"},
       {PROGRAMMER, "Evaluate() - Invalid argument. Cannot extrapolate for type linear, must "
                    "choose to throw error or return nearest neighbor"}});

  // The neighborhood spline is not a GSL type but follows the same rule: nearest end yes,
  // extrapolation no.
  NA neighborhood(x, y, NA::CubicNeighborhood);
  EXPECT_NEAR(neighborhood.Evaluate(-1.0, NA::NearestEndpoint), 1.0, 1e-12);
  expectFailure([&] { neighborhood.Evaluate(11.0, NA::Extrapolate); },
      {{PROGRAMMER, EVALUATE_AT + "11.0"},
       {PROGRAMMER, "Evaluate() - Invalid argument. Cannot extrapolate for type "
                    "cspline-neighborhood, must choose to throw error or return nearest "
                    "neighbor"}});

  // A clamped spline with the line's slope at both ends is the line, also outside.
  NA clamped(x, y, NA::CubicClamped);
  // With slope 2 at both ends the line continues to 2 * 11 + 1 = 23 and 2 * -2 + 1 = -3.
  clamped.SetCubicClampedEndptDeriv(2.0, 2.0);
  EXPECT_NEAR(clamped.Evaluate(11.0, NA::Extrapolate), 23.0, 1e-12);
  EXPECT_NEAR(clamped.Evaluate(-2.0, NA::Extrapolate), -3.0, 1e-12);
  // On the same object the rule alone decides: 11 now gives the value at 10.
  EXPECT_NEAR(clamped.Evaluate(11.0, NA::NearestEndpoint), 21.0, 1e-12);
}

TEST(NumericalApproximationDomain, FindIntervalLowerIndex) {
  Probe na(std::vector<double>{0.0, 1.0, 2.0, 3.0}, std::vector<double>{0.0, 1.0, 4.0, 9.0},
           NA::CubicHermite);
  // The result must leave room for the upper neighbour, so with four points it stays within 0 to
  // 2. A data point belongs to the interval that starts there, except the last one, which closes
  // interval 2. Values outside go to the nearest interval.
  std::vector<std::pair<double, int>> const cases = {
      {-5.0, 0}, {-1.0e-16, 0}, {0.0, 0}, {0.5, 0}, {1.0, 1}, {1.5, 1},
      {2.0, 2}, {2.9, 2}, {3.0, 2}, {7.0, 2}};
  for (auto const &c : cases) {
    EXPECT_EQ(na.FindIntervalLowerIndex(c.first), c.second) << c.first;
  }
}

TEST(NumericalApproximationDomain, ContainsOnlyStoredValues) {
  NA na(X, Y, NA::Linear);
  for (double x : X) EXPECT_TRUE(na.Contains(x)) << x;
  EXPECT_FALSE(na.Contains(0.35));
  // The comparison is exact: the next double after 0.7 is not contained.
  EXPECT_FALSE(na.Contains(std::nextafter(0.7, 1.0)));
  // An object without data answers false and does not fail validation.
  EXPECT_FALSE(NA(NA::Linear).Contains(0.0));
}

// ---------------------------------------------------------------------------
// GSL out-of-domain results and GSL's error handler

TEST(NumericalApproximationGslSafety, OutOfRangeResultIsAnErrorNotNaN) {
  // -1e-17 counts as inside the domain [0, 10] through the tolerance, but lies
  // outside GSL's own range: GSL reports its input-domain code with NaN.
  Probe na(zeroToTen(), line(zeroToTen()), NA::Linear);
  // The same inner message ends all four chains below, since each call passes its GSL status
  // through GslIntegrityCheck.
  std::string const domainError =
      "GslIntegrityCheck(int,char,int) - GslIntegrityCheck(): GSL error occured: "
      "input domain error";
  expectFailure([&] { na.Evaluate(-1.0e-17, NA::ThrowError); },
      {{PROGRAMMER, EVALUATE_AT + "-1.0e-17"}, {PROGRAMMER, domainError}});
  expectFailure([&] { na.GslFirstDerivative(-1.0e-17); },
      {{PROGRAMMER, "GslFirstDerivative() - Unable to compute the first derivative at a = "
                    "-1.0e-17. GSL integrity check failed"},
       {PROGRAMMER, domainError}});
  expectFailure([&] { na.GslSecondDerivative(-1.0e-17); },
      {{PROGRAMMER, "GslSecondDerivative() - Unable to compute the second derivative at a = "
                    "-1.0e-17. GSL integrity check failed"},
       {PROGRAMMER, domainError}});
  // Only the lower limit is outside GSL's range; one such limit is enough to fail the integral.
  expectFailure([&] { na.GslIntegral(-1.0e-17, 5.0); },
      {{PROGRAMMER, "GslIntegral() - Unable to compute the integral on the interval (a,b) = "
                    "(-1.0e-17, 5.0). GSL integrity check failed"},
       {PROGRAMMER, domainError}});

  // The nearest-end rule moves such a value onto the end.
  EXPECT_EQ(na.Evaluate(-1.0e-17, NA::NearestEndpoint), 1.0);

  // Status 0 is GSL's success code and is handed back unchanged.
  EXPECT_EQ(na.GslIntegrityCheck(0, "NumericalApproximation", 1), 0);
  // 1 is GSL's input-domain code, the same one that the calls above run into.
  expectFailure([&] { na.GslIntegrityCheck(1, "NumericalApproximation", 1); },
                {{PROGRAMMER, domainError}});
}

namespace {
  using GslHandler = void(char const *, char const *, int, int);
  using SetHandler = GslHandler *(*)(GslHandler *);
  using OffHandler = GslHandler *(*)();

  // Counts calls across the process; the test that reads it sets it to zero before installing the
  // handler.
  int g_handlerCalls = 0;

  // Throws a standard exception, not an iException, so the test can tell a handler call from an
  // ordinary reported failure.
  void throwingHandler(char const *reason, char const *, int, int) {
    ++g_handlerCalls;
    throw std::runtime_error(reason);
  }

  //! GSL's handler setter, found in the process (the library links GSL).
  SetHandler gslSetHandler() {
    // A missing symbol gives a null pointer, which the tests check before calling. The cast has to
    // match GSL's own signature.
    return reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, "gsl_set_error_handler"));
  }
  // GSL's function for this returns the handler that was installed before, which the construction
  // test depends on.
  OffHandler gslHandlerOff() {
    return reinterpret_cast<OffHandler>(dlsym(RTLD_DEFAULT, "gsl_set_error_handler_off"));
  }
}

TEST(NumericalApproximationGslSafety, ConstructionSwitchesTheHandlerOff) {
  SetHandler set = gslSetHandler();
  OffHandler off = gslHandlerOff();
  ASSERT_NE(set, nullptr);
  ASSERT_NE(off, nullptr);
  // Called twice on purpose: the first call installs the silent handler, and the second returns it
  // as the previous one, which yields a pointer to compare with.
  off();
  GslHandler *noHandler = off();  // GSL's handler that does nothing
  set(&throwingHandler);
  NA na(NA::Linear);
  // Setting a handler returns the one in force, so this reads what the construction above has
  // installed.
  EXPECT_EQ(set(&throwingHandler), noHandler);
  // The handler belongs to the whole process, so the throwing one must not stay in place for later
  // tests.
  off();
}

TEST(NumericalApproximationGslSafety, NoGslHandlerRunsFromAnyFailure) {
  SetHandler set = gslSetHandler();
  OffHandler off = gslHandlerOff();
  ASSERT_NE(set, nullptr);
  ASSERT_NE(off, nullptr);
  // Objects made first (every construction switches the handler off), then a
  // throwing handler as another part of the process might install it.
  NA natural(NA::CubicNatural);
  // Each object stands for its own kind of failure: too few points, a wrong order, periodic ends
  // that differ, and bad points or intervals on valid data.
  NA akima(NA::Akima);
  NA linear(zeroToTen(), line(zeroToTen()), NA::Linear);
  NA periodic(NA::CubicPeriodic);
  g_handlerCalls = 0;
  set(&throwingHandler);

  // The order of the cases matters because they share objects. The first leaves the point x = 0 in
  // natural, and the third adds 2 and 1 behind it, which makes 0, 2, 1 and so an ordering error.
  std::vector<std::function<void()>> const failures = {
      [&] { natural.AddData(0.0, 1.0); natural.Evaluate(0.0, NA::ThrowError); },
      [&] { akima.AddData(std::vector<double>{0, 1, 2, 3}, std::vector<double>{0, 1, 2, 3});
            // Four points, one short of Akima's minimum.
            akima.GslFirstDerivative(1.0); },
      [&] { natural.AddData(std::vector<double>{2.0, 1.0}, std::vector<double>{0.0, 1.0});
            natural.GslIntegral(0.0, 1.0); },
      [&] { periodic.AddData(std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 2});
            // Three points are enough in number, but y runs from 0 to 2, so the periodic check
            // refuses them.
            periodic.Evaluate(1.0, NA::ThrowError); },
      [&] { linear.Evaluate(-1.0e-17, NA::ThrowError); },
      [&] { linear.GslIntegral(5.0, 1.0); },
      [&] { linear.GslIntegral(0.0, 11.0); },
      [&] { linear.GslSecondDerivative(-3.0); },
      [&] { linear.TrapezoidalRule(-1.0e-17, 3.0); }};
  for (std::size_t i = 0; i < failures.size(); i++) {
    bool caught = false;
    try {
      failures[i]();
    }
    catch (iException &) {
      // The expected outcome. Clearing drops the recorded entries so they cannot show up in the
      // report of a later test.
      caught = true;
      iException::Clear();
    }
    catch (std::exception &e) {
      // Any other exception comes from the throwing handler, which means a GSL routine raised an
      // error through it.
      ADD_FAILURE() << "case " << i << " let GSL's handler throw: " << e.what();
    }
    EXPECT_TRUE(caught) << "case " << i;
  }
  // Catches a handler call even if its exception was swallowed or translated on the way.
  EXPECT_EQ(g_handlerCalls, 0);
  // Good calls still work with the throwing handler in force.
  EXPECT_DOUBLE_EQ(linear.Evaluate(2.5, NA::ThrowError), 6.0);
  off();
}

TEST(NumericalApproximationGslSafety, ConcurrentObjectsInManyThreads) {
  // One counter for each thread. A thread writes to its own element alone, so no lock is needed.
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; t++) {
    threads.emplace_back([t, &mismatches] {
      for (int round = 0; round < 50; round++) {
        // Objects are local to the thread and the round; what the threads have in common is the
        // library's own state and the constant data.
        NA natural(X, Y, NA::CubicNatural);
        NA akima(X, Y, NA::Akima);
        NA neighborhood(X, Y, NA::CubicNeighborhood);
        for (std::size_t i = 0; i < T.size(); i++) {
          if (std::fabs(natural.Evaluate(T[i], NA::ThrowError) - kNaturalValues[i]) > 1e-12 ||
              std::fabs(akima.Evaluate(T[i], NA::ThrowError) - kAkimaValues[i]) > 1e-12 ||
              std::fabs(neighborhood.Evaluate(T[i], NA::ThrowError) - kNeighborhoodValues[i])
                  > 1e-12) {
            mismatches[t]++;
          }
        }
        try {
          // One point is too few, so every round also records and clears an error. Reaching the
          // next line without an exception counts as a mismatch.
          NA bad(std::vector<double>{1.0}, std::vector<double>{1.0}, NA::CubicNatural);
          mismatches[t]++;
        }
        catch (iException &) {
          iException::Clear();
        }
      }
    });
  }
  // The counters are read after all threads have ended.
  for (std::thread &thread : threads) thread.join();
  for (int t = 0; t < 8; t++) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// ---------------------------------------------------------------------------
// Lifecycle: type changes, added data, copies, reset

TEST(NumericalApproximationLifecycle, ChangingTheTypeKeepsTheData) {
  Probe na(X, Y, NA::Linear);
  // Evaluating first builds a linear spline, so the change of type has something to drop.
  expectValues(na, T, kLinearValues, 1e-12);
  EXPECT_TRUE(na.gslBuilt());
  // The type decides both the spline and the validation rules, so both results are discarded while
  // the points stay. The Akima values then come from the same data.
  na.SetInterpType(NA::Akima);
  EXPECT_FALSE(na.gslBuilt());
  EXPECT_FALSE(na.validated());
  expectValues(na, T, kAkimaValues, 1e-12);
}

TEST(NumericalApproximationLifecycle, AddingDataDropsWhatWasComputed) {
  Probe na(NA::Linear);
  na.AddData(0.0, 0.0);
  na.AddData(1.0, 1.0);
  // Building the spline on two points sets both flags, which the third point has to clear.
  EXPECT_DOUBLE_EQ(na.Evaluate(0.5, NA::ThrowError), 0.5);
  EXPECT_TRUE(na.validated());
  EXPECT_TRUE(na.gslBuilt());
  na.AddData(2.0, 5.0);
  EXPECT_FALSE(na.validated());
  EXPECT_FALSE(na.gslBuilt());
  // The value lies in the new interval from (1, 1) to (2, 5), where 1 + 0.5 * 4 = 3. An old spline
  // would not reach that far.
  EXPECT_DOUBLE_EQ(na.Evaluate(1.5, NA::ThrowError), 3.0);
  EXPECT_DOUBLE_EQ(na.DomainMaximum(), 2.0);
  EXPECT_TRUE(na.gslBuilt());
}

TEST(NumericalApproximationLifecycle, CopiesAreIndependent) {
  Probe source(X, Y, NA::CubicNatural);
  Probe copy(source);
  EXPECT_EQ(copy.type(), NA::CubicNatural);
  expectValues(copy, T, kNaturalValues, 1e-12);
  // Evaluating the copy builds a spline for the copy only. The source stays unbuilt, so the two do
  // not share one.
  EXPECT_TRUE(copy.gslBuilt());
  EXPECT_FALSE(source.gslBuilt());
  expectValues(source, T, kNaturalValues, 1e-12);

  NA clamped(X, Y, NA::CubicClamped);
  clamped.SetCubicClampedEndptDeriv(YP1, YPN);
  // The source is evaluated before it is assigned, so its computed spline data exists at the time
  // of the copy.
  clamped.Evaluate(1.0, NA::ThrowError);
  Probe assigned(NA::Linear);
  assigned.AddData(0.0, 0.0);
  // The cast selects the assignment of the base class, as the source is not a Probe. The type and
  // the point stored in assigned must both be replaced.
  static_cast<NA &>(assigned) = clamped;
  EXPECT_EQ(assigned.type(), NA::CubicClamped);
  expectValues(assigned, T, kClampedValues, 1e-12);
  std::vector<double> second = assigned.CubicClampedSecondDerivatives();
  ASSERT_EQ(second.size(), kClampedSecondDerivs.size());
  for (std::size_t i = 0; i < second.size(); i++) {
    EXPECT_NEAR(second[i], kClampedSecondDerivs[i], 1e-11);
  }

  NA hermite(X, Y, NA::CubicHermite);
  hermite.AddCubicHermiteDeriv(D);
  NA hermiteCopy(NA::Linear);
  hermiteCopy = hermite;
  NA const &self = hermiteCopy;
  // Self-assignment through a reference. The points and slopes must survive it, as the values
  // below show.
  hermiteCopy = self;
  expectValues(hermiteCopy, T, kHermiteValues, 1e-12);
}

TEST(NumericalApproximationLifecycle, ResetKeepsOnlyTheType) {
  Probe na(X, Y, NA::CubicHermite);
  na.AddCubicHermiteDeriv(D);
  na.Evaluate(1.0, NA::ThrowError);
  // Without an argument the type stays, while the points, the slopes and the validation are
  // dropped.
  na.Reset();
  EXPECT_EQ(na.type(), NA::CubicHermite);
  EXPECT_FALSE(na.validated());
  expectFailure([&] { na.Evaluate(1.0, NA::ThrowError); },
      {{PROGRAMMER, EVALUATE_AT + "1.0"},
       {PROGRAMMER, "InsideDomain() - Unable to compute domain boundaries"},
       {PROGRAMMER, "DomainMinimum() - Unable to calculate the domain minimum for the data set"},
       {PROGRAMMER, "ValidateDataSet() - cspline-Hermite interpolation requires a minimum of 2 "
                    "data points - currently have 0"}});
  // The Hermite derivatives went too: the same points again need them again.
  na.AddData(X, Y);
  // Only the start of the report is compared: its outermost entry must be a user error, which is
  // the type used for a derivative count that does not match.
  EXPECT_EQ(OrvaTest::errorsOf([&] { na.Evaluate(1.0, NA::ThrowError); }).find("**USER ERROR** "),
            0u);

  // The variant with an argument empties the object and changes the type in one call.
  na.Reset(NA::Linear);
  EXPECT_EQ(na.type(), NA::Linear);
  na.AddData(X, Y);
  expectValues(na, T, kLinearValues, 1e-12);
}

// ---------------------------------------------------------------------------
// Clamped cubic spline

TEST(NumericalApproximationClamped, MatchesIndependentSpline) {
  NA na(X, Y, NA::CubicClamped);
  na.SetCubicClampedEndptDeriv(YP1, YPN);
  expectValues(na, T, kClampedValues, 1e-12);
  // Continuing the end cubics magnifies rounding, hence the looser tolerance outside the domain.
  expectValues(na, OUTSIDE, kClampedOutside, 1e-11, NA::Extrapolate);
  // One second derivative per data point, in the order of X.
  std::vector<double> second = na.CubicClampedSecondDerivatives();
  ASSERT_EQ(second.size(), kClampedSecondDerivs.size());
  for (std::size_t i = 0; i < second.size(); i++) {
    EXPECT_NEAR(second[i], kClampedSecondDerivs[i], 1e-11);
  }
}

TEST(NumericalApproximationClamped, NaturalEndsAboveThreshold) {
  std::vector<double> x = {0.0, 1.0, 2.0, 3.0};
  std::vector<double> y = {0.0, 1.0, 8.0, 27.0};
  NA clamped(x, y, NA::CubicClamped);
  // 0 and 27 are the true slopes of x cubed at 0 and 3, so the clamped spline is the cubic itself.
  clamped.SetCubicClampedEndptDeriv(0.0, 27.0);
  for (double a : {0.0, 0.3, 1.0, 1.7, 2.5, 3.0}) {
    EXPECT_NEAR(clamped.Evaluate(a, NA::ThrowError), a * a * a, 1e-12) << a;
  }

  NA natural(x, y, NA::CubicNatural);
  NA bothNatural(x, y, NA::CubicClamped);
  // A slope of 1e30 is not used as a slope: it asks for a natural end, and with both ends natural
  // the GSL spline must come out.
  bothNatural.SetCubicClampedEndptDeriv(1e30, 1e30);
  for (double a : {0.0, 0.3, 1.0, 1.7, 2.5, 3.0}) {
    EXPECT_NEAR(bothNatural.Evaluate(a, NA::ThrowError), natural.Evaluate(a, NA::ThrowError),
                1e-12) << a;
  }

  NA firstNatural(X, Y, NA::CubicClamped);
  // The two ends are independent: natural at the first point, a real slope at the last.
  firstNatural.SetCubicClampedEndptDeriv(1e30, YPN);
  expectValues(firstNatural, T, kClampedNaturalFirstValues, 1e-12);

  // 9.9e29 itself is a slope, not a natural end.
  NA big(X, Y, NA::CubicClamped);
  big.SetCubicClampedEndptDeriv(9.9e29, YPN);
  std::vector<double> second = big.CubicClampedSecondDerivatives();
  ASSERT_EQ(second.size(), kClampedBigSecondDerivs.size());
  for (std::size_t i = 0; i < second.size(); i++) {
    // The results are enormous, so the ratio is compared with 1 instead of the difference with 0.
    EXPECT_NEAR(second[i] / kClampedBigSecondDerivs[i], 1.0, 1e-9) << i;
  }
}

TEST(NumericalApproximationClamped, NewEndDerivativesRecomputeTheSpline) {
  std::vector<double> x = {0.0, 1.0, 2.0, 3.0};
  std::vector<double> y = {0.0, 1.0, 8.0, 27.0};
  NA na(x, y, NA::CubicClamped);
  na.SetCubicClampedEndptDeriv(0.0, 27.0);
  // At 0.5 the cubic gives 0.125, and its second derivative 6x is 0 at the first point.
  EXPECT_NEAR(na.Evaluate(0.5, NA::ThrowError), 0.125, 1e-12);
  EXPECT_NEAR(na.CubicClampedSecondDerivatives()[0], 0.0, 1e-12);

  NA natural(x, y, NA::CubicNatural);
  // New slopes on an evaluated object must cause a new computation. If the old one were kept,
  // 0.125 would come back.
  na.SetCubicClampedEndptDeriv(1e30, 1e30);
  EXPECT_NEAR(na.Evaluate(0.5, NA::ThrowError), natural.Evaluate(0.5, NA::ThrowError), 1e-12);
  std::vector<double> second = na.CubicClampedSecondDerivatives();
  // At a natural end the second derivative is set to zero, so the comparison is exact.
  EXPECT_EQ(second.front(), 0.0);
  EXPECT_EQ(second.back(), 0.0);
  // At the inner point the result must equal GSL's second derivative of the natural spline.
  EXPECT_NEAR(second[1], natural.GslSecondDerivative(1.0), 1e-12);
}

TEST(NumericalApproximationClamped, EndDerivativesMustFollowTheData) {
  NA na(X, Y, NA::CubicClamped);
  na.SetCubicClampedEndptDeriv(YP1, YPN);
  na.Evaluate(1.0, NA::ThrowError);
  // The new point discards the slopes set before, and using the spline then fails until they are
  // given again.
  na.AddData(7.0, 1.0);
  std::string const message = "ComputeCubicClamped() - Must set endpoint derivative values after "
                              "adding data in order to compute cubic spline with clamped "
                              "boundary conditions";
  // Both ways into the computation end in the same message; only the outer entry differs.
  expectFailure([&] { na.Evaluate(1.5, NA::ThrowError); },
                {{PROGRAMMER, EVALUATE_AT + "1.5"}, {PROGRAMMER, message}});
  expectFailure([&] { na.CubicClampedSecondDerivatives(); },
      {{PROGRAMMER, "CubicClampedSecondDerivatives() - Unable to compute clamped cubic spline "
                    "interpolation"},
       {PROGRAMMER, message}});

  NA bad(NA::CubicClamped);
  bad.AddData(std::vector<double>{0.0, 1.0}, std::vector<double>{0.0, 1.0});
  // The slopes are set this time, so the computation gets as far as validation, and
  // ComputeCubicClamped adds an entry around the shortage of points.
  bad.SetCubicClampedEndptDeriv(1.0, 1.0);
  expectFailure([&] { bad.CubicClampedSecondDerivatives(); },
      {{PROGRAMMER, "CubicClampedSecondDerivatives() - Unable to compute clamped cubic spline "
                    "interpolation"},
       {PROGRAMMER, "ComputeCubicClamped() - Unable to compute cubic clamped interpolation"},
       {PROGRAMMER, "ValidateDataSet() - cspline-clamped interpolation requires a minimum of 3 "
                    "data points - currently have 2"}});
}

TEST(NumericalApproximationClamped, MethodsOfOtherTypesAreRefused) {
  NA linear(X, Y, NA::Linear);
  // The setter refuses with a single entry, while the getter below wraps its own refusal in a
  // second one under the same method name.
  expectFailure([&] { linear.SetCubicClampedEndptDeriv(1.0, 1.0); },
      {{PROGRAMMER, "SetCubicClampedEndptDeriv() - This method is only valid for cspline-clamped "
                    "interpolation, may not be used for linear interpolation"}});
  expectFailure([&] { linear.CubicClampedSecondDerivatives(); },
      {{PROGRAMMER, "CubicClampedSecondDerivatives() - Unable to compute clamped cubic spline "
                    "interpolation"},
       {PROGRAMMER, "CubicClampedSecondDerivatives() - This method is only valid for "
                    "cspline-clamped interpolation type may not be used for linear "
                    "interpolation"}});
  std::string const hermiteOnly = "SetCubicHermiteDeriv() - This method is only valid for "
                                  "cspline-Hermite interpolation, may not be used for linear "
                                  "interpolation";
  double d[] = {1.0};
  // All three overloads give the same message, whatever form the derivatives are passed in.
  expectFailure([&] { linear.AddCubicHermiteDeriv(1.0); }, {{PROGRAMMER, hermiteOnly}});
  expectFailure([&] { linear.AddCubicHermiteDeriv(1, d); }, {{PROGRAMMER, hermiteOnly}});
  expectFailure([&] { linear.AddCubicHermiteDeriv(std::vector<double>{1.0}); },
                {{PROGRAMMER, hermiteOnly}});
  expectFailure([&] { linear.PolynomialNevilleErrorEstimate(); },
      {{PROGRAMMER, "PolynomialNevilleErrorEstimate() - This method is only valid for "
                    "polynomial-Neville's, may not be used for linear interpolation"}});
}

// ---------------------------------------------------------------------------
// Cubic Hermite spline

TEST(NumericalApproximationHermite, MatchesIndependentSpline) {
  NA na(X, Y, NA::CubicHermite);
  // The three ways of adding derivatives append in order.
  na.AddCubicHermiteDeriv(D[0]);
  double middle[] = {D[1], D[2], D[3]};
  na.AddCubicHermiteDeriv(3, middle);
  na.AddCubicHermiteDeriv(std::vector<double>(D.begin() + 4, D.end()));
  expectValues(na, T, kHermiteValues, 1e-12);
  for (std::size_t i = 0; i < X.size(); i++) {
    // Exact equality: at a data point the stored y comes back without going through the
    // polynomial.
    EXPECT_EQ(na.Evaluate(X[i], NA::ThrowError), Y[i]);
  }
  expectValues(na, OUTSIDE, kHermiteOutside, 1e-11, NA::Extrapolate);
  // Under the nearest-end rule an outside point also gives the stored end value exactly.
  EXPECT_EQ(na.Evaluate(-0.6, NA::NearestEndpoint), Y.front());
  EXPECT_EQ(na.Evaluate(7.1, NA::NearestEndpoint), Y.back());
}

TEST(NumericalApproximationHermite, DerivativeCountMustMatch) {
  NA na(NA::CubicHermite);
  // Seven slopes for eight points. They are added before the data, which is allowed, because the
  // counts are compared on evaluation.
  na.AddCubicHermiteDeriv(std::vector<double>(D.begin(), D.end() - 1));
  na.AddData(X, Y);
  std::string const size = "Invalid arguments. The size of the first derivative vector does not "
                           "match the number of (x,y) data points.";
  // The inner error is a user error, and the entry that Evaluate adds takes over that type.
  expectFailure([&] { na.Evaluate(1.0, NA::ThrowError); },
      {{USER, EVALUATE_AT + "1.0"}, {USER, "EvaluateCubicHermite() - " + size}});
  expectFailure([&] { na.EvaluateCubicHermiteFirstDeriv(1.0); },
                {{USER, "EvaluateCubicHermiteFirstDeriv() - " + size}});
  expectFailure([&] { na.EvaluateCubicHermiteSecDeriv(1.0); },
                {{USER, "EvaluateCubicHermiteSecDeriv() - " + size}});
  // Derivatives added before or after the points count alike.
  na.AddCubicHermiteDeriv(D.back());
  // The eighth slope completes the set and the same object then works, with the earlier failures
  // leaving no trace.
  expectValues(na, T, kHermiteValues, 1e-12);
}

// ---------------------------------------------------------------------------
// Neville's polynomial

TEST(NumericalApproximationNeville, ParabolaAndErrorEstimates) {
  NA na(NA::PolynomialNeville);
  // There is no estimate before the first evaluation, and asking for one is an error, not an empty
  // list.
  expectFailure([&] { na.PolynomialNevilleErrorEstimate(); },
      {{PROGRAMMER, "PolynomialNevilleErrorEstimate() - Error not calculated. This method only "
                    "valid after Evaluate() has been called"}});
  na.AddData(std::vector<double>{0.0, 1.0, 2.0}, std::vector<double>{0.0, 1.0, 4.0});
  EXPECT_NEAR(na.Evaluate(3.0, NA::Extrapolate), 9.0, 1e-12);
  // The last correction: the parabola's 9 against 7 on the line through the
  // two points nearest to 3.
  std::vector<double> errors = na.PolynomialNevilleErrorEstimate();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NEAR(errors[0], 2.0, 1e-12);

  // The vector overload records one estimate for each point.
  std::vector<double> values = na.Evaluate(std::vector<double>{0.5, 1.5, -1.0}, NA::Extrapolate);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_NEAR(values[0], 0.25, 1e-12);
  EXPECT_NEAR(values[1], 2.25, 1e-12);
  EXPECT_NEAR(values[2], 1.0, 1e-12);
  EXPECT_EQ(na.PolynomialNevilleErrorEstimate().size(), 3u);
  // A later evaluation replaces the estimates; they do not pile up.
  na.Evaluate(1.5, NA::ThrowError);
  EXPECT_EQ(na.PolynomialNevilleErrorEstimate().size(), 1u);

  // Points on a parabola: the cubic term's correction is zero.
  NA four(std::vector<double>{3.0, 0.0, 2.0, 1.0}, std::vector<double>{9.0, 0.0, 4.0, 1.0},
          NA::PolynomialNeville);
  EXPECT_NEAR(four.Evaluate(2.5, NA::ThrowError), 6.25, 1e-12);
  EXPECT_NEAR(four.PolynomialNevilleErrorEstimate()[0], 0.0, 1e-12);
  // Added data makes the old estimates meaningless, so they are dropped as if nothing had been
  // evaluated.
  na.AddData(5.0, 1.0);
  expectFailure([&] { na.PolynomialNevilleErrorEstimate(); },
      {{PROGRAMMER, "PolynomialNevilleErrorEstimate() - Error not calculated. This method only "
                    "valid after Evaluate() has been called"}});
}

TEST(NumericalApproximationNeville, UnorderedPointsMatchIndependentPolynomial) {
  std::vector<double> x = {2.0, -1.0, 0.5, 3.5, 1.2};
  std::vector<double> y = {0.3, 1.7, -0.4, 2.2, 0.9};
  NA na(x, y, NA::PolynomialNeville);
  // The extremes stand at indexes 1 and 3, so the domain has to be found by searching, not from
  // the first and last element.
  EXPECT_DOUBLE_EQ(na.DomainMinimum(), -1.0);
  EXPECT_DOUBLE_EQ(na.DomainMaximum(), 3.5);
  // 4.0 and -1.5 lie outside the domain, which is why the values are requested with extrapolation.
  std::vector<double> const at = {0.0, 1.0, 2.7, 4.0, -1.5};
  expectValues(na, at, kNevilleValues, 1e-11, NA::Extrapolate);
  std::vector<double> all = na.Evaluate(at, NA::Extrapolate);
  for (std::size_t i = 0; i < at.size(); i++) EXPECT_NEAR(all[i], kNevilleValues[i], 1e-11);
  // The nearest end of 4.0 is x = 3.5, in the middle of the list, with y = 2.2.
  EXPECT_NEAR(na.Evaluate(4.0, NA::NearestEndpoint), 2.2, 1e-12);
}

// ---------------------------------------------------------------------------
// Neighbourhood cubic spline

TEST(NumericalApproximationNeighborhood, WindowsOfFourPoints) {
  NA na(X, Y, NA::CubicNeighborhood);
  expectValues(na, T, kNeighborhoodValues, 1e-12);
  // This type cannot extrapolate, so its outside fixtures hold the values at the ends.
  expectValues(na, OUTSIDE, kNeighborhoodOutside, 1e-12, NA::NearestEndpoint);
  EXPECT_NEAR(na.Evaluate(X[4], NA::ThrowError), Y[4], 1e-14);

  std::vector<double> at = T;
  at.insert(at.end(), OUTSIDE.begin(), OUTSIDE.end());
  at.push_back(1.0);  // back into a window used before
  std::vector<double> all = na.Evaluate(at, NA::NearestEndpoint);
  ASSERT_EQ(all.size(), at.size());
  for (std::size_t i = 0; i < at.size(); i++) {
    // The vector overload must give for each point what a single evaluation gives, however the
    // points jump between windows.
    EXPECT_NEAR(all[i], na.Evaluate(at[i], NA::NearestEndpoint), 1e-15) << at[i];
  }
  // The last point is 1.0 again, which is T[2], so its value is fixture number 2.
  EXPECT_NEAR(all.back(), kNeighborhoodValues[2], 1e-12);

  // One point outside fails the whole call. The vector form of this type adds an entry of its own,
  // which other types do not show.
  expectFailure([&] { na.Evaluate(std::vector<double>{1.0, 7.1}, NA::ThrowError); },
      {{PROGRAMMER, "Evaluate() - Unable to evaluate the function at the given vector of points"},
       {PROGRAMMER, "EvaluateCubicNeighborhood() - Unable to evaluate the function at the given "
                    "vector of points using cubic neighborhood interpolation"},
       {PROGRAMMER, "Evaluate() - Invalid argument. Value entered, a = 7.1, is outside of "
                    "domain = [0.0, 6.3]"}});
}

TEST(NumericalApproximationNeighborhood, TooFewPointsFailsBeforeAnyWindow) {
  NA na(NA::CubicNeighborhood);
  na.AddData(std::vector<double>{0.0, 1.0, 2.0}, std::vector<double>{0.0, 1.0, 4.0});
  // The point lies well inside the data, so the report must be about the number of points, and it
  // comes from validation.
  expectFailure([&] { na.Evaluate(std::vector<double>{0.5}, NA::ThrowError); },
      {{PROGRAMMER, "Evaluate() - Unable to evaluate the function at the given vector of points"},
       {PROGRAMMER, "EvaluateCubicNeighborhood() - Unable to evaluate the function at the given "
                    "vector of points using cubic neighborhood interpolation"},
       {PROGRAMMER, "ValidateDataSet() - cspline-neighborhood interpolation requires a minimum "
                    "of 4 data points - currently have 3"}});
}

// ---------------------------------------------------------------------------
// Differentiation

TEST(NumericalApproximationDifferences, FormulasOnAnExactCubic) {
  NA na = exactCubic();
  // The five-point formulas need 2 on either side, so 3 to 7 must lie in the domain of 0 to 10.
  double const a = 5.0;
  double const h = 0.5;
  // Truncation errors of each formula on a cubic (f''' = 6, f'''' = 0).
  struct Case {
    // The formula's name is used in the failure message only; the call is stored as a function so
    // that one loop can run them all.
    char const *name;
    std::function<double()> value;
    double expected;
  };
  // At a = 5 the derivatives are 56 and 26. Forward with two points therefore gives 56 + 6.5 +
  // 0.25 = 62.75, forward with three 56 - 0.5 = 55.5. The one-sided second differences miss by 6h
  // = 3, and the center ones are exact on a cubic.
  std::vector<Case> const cases = {
      {"center 3", [&] { return na.CenterFirstDifference(a, 3, h); }, cubic1(a) + h * h},
      {"center 5", [&] { return na.CenterFirstDifference(a, 5, h); }, cubic1(a)},
      {"forward 2", [&] { return na.ForwardFirstDifference(a, 2, h); },
       cubic1(a) + h * cubic2(a) / 2.0 + h * h},
      {"forward 3", [&] { return na.ForwardFirstDifference(a, 3, h); }, cubic1(a) - 2.0 * h * h},
      {"backward 2", [&] { return na.BackwardFirstDifference(a, 2, h); },
       cubic1(a) - h * cubic2(a) / 2.0 + h * h},
      {"backward 3", [&] { return na.BackwardFirstDifference(a, 3, h); },
       cubic1(a) - 2.0 * h * h},
      {"center second 3", [&] { return na.CenterSecondDifference(a, 3, h); }, cubic2(a)},
      {"center second 5", [&] { return na.CenterSecondDifference(a, 5, h); }, cubic2(a)},
      {"forward second 3", [&] { return na.ForwardSecondDifference(a, 3, h); },
       cubic2(a) + 6.0 * h},
      {"backward second 3", [&] { return na.BackwardSecondDifference(a, 3, h); },
       cubic2(a) - 6.0 * h}};
  for (Case const &c : cases) {
    EXPECT_NEAR(c.value(), c.expected, 1e-9) << c.name;
  }
}

TEST(NumericalApproximationDifferences, PointAndReachChecks) {
  NA na(zeroToTen(), line(zeroToTen()), NA::Linear);
  // Reaches 1 to 9, just within the domain, and samples at 3, 5 and 7.
  EXPECT_NEAR(na.CenterFirstDifference(5.0, 3, 2.0), 2.0, 1e-12);
  // The check uses (n-1)h = 3 on both sides, so 11 is refused although the samples would lie
  // between 6.5 and 9.5.
  expectFailure([&] { na.CenterFirstDifference(8.0, 3, 1.5); },
      {{PROGRAMMER, "CenterFirstDifference() - Formula steps outside of domain. For 3-point "
                    "center difference, a-(n-1)h = 5.0 or a+(n-1)h = 11.0 is out of domain = "
                    "[0.0, 10.0].  Use smaller value for h or n"}});
  expectFailure([&] { na.CenterSecondDifference(1.0, 5, 0.5); },
      {{PROGRAMMER, "CenterSecondDifference() - Formula steps outside of domain. For 5-point "
                    "center difference, a-(n-1)h = -1.0 or a+(n-1)h = 3.0 is out of domain = "
                    "[0.0, 10.0].  Use smaller value for h or n"}});
  // At the upper end the forward formula has no room, and the message proposes the backward one,
  // which the next check shows to work.
  expectFailure([&] { na.ForwardFirstDifference(10.0, 2, 0.5); },
      {{PROGRAMMER, "ForwardFirstDifference() - Formula steps outside of domain. For 2-point "
                    "forward difference, a+(n-1)h = 10.5 is greater than domain max = 10.0.  "
                    "Try backward difference or use smaller value for h or n"}});
  EXPECT_NEAR(na.BackwardFirstDifference(10.0, 2, 0.5), 2.0, 1e-12);
  // The lower end is the mirror case: 0.5 - 2 * 0.5 = -0.5 lies below the domain.
  expectFailure([&] { na.BackwardSecondDifference(0.5, 3, 0.5); },
      {{PROGRAMMER, "BackwardSecondDifference() - Formula steps outside of domain. For 3-point "
                    "backward difference, a-(n-1)h = -0.5 is smaller than domain min = 0.0.  "
                    "Try forward difference or use smaller value for h or n"}});
  // A negative step samples to the left, and is still checked as "forward".
  EXPECT_NEAR(na.ForwardFirstDifference(5.0, 2, -1.0), 2.0, 1e-12);
  // The message keeps the words of the forward formula, though the point it names, -0.5, lies
  // below the domain.
  expectFailure([&] { na.ForwardFirstDifference(0.5, 2, -1.0); },
      {{PROGRAMMER, "ForwardFirstDifference() - Formula steps outside of domain. For 2-point "
                    "forward difference, a+(n-1)h = -0.5 is greater than domain max = 10.0.  "
                    "Try backward difference or use smaller value for h or n"}});
  // Both a and the count 4 are invalid. The position of a is checked first, so the count is not
  // mentioned.
  expectFailure([&] { na.CenterFirstDifference(11.0, 4, 0.1); },
      {{PROGRAMMER, "CenterFirstDifference() - Invalid argument. Value entered, a = 11.0, is "
                    "outside of domain = [0.0, 10.0]"}});
  // h = 0 passes every check; the quotient is 0/0.
  EXPECT_TRUE(std::isnan(na.ForwardFirstDifference(5.0, 2, 0.0)));

  // Within the tolerance below the first point counts as inside.
  NA cubicNa = exactCubic();
  // The cubic is 0 at both 0 and 1, so the quotient is 0. The clamped spline computes the point
  // itself, without GSL's range check.
  EXPECT_NEAR(cubicNa.ForwardFirstDifference(-1.0e-17, 2, 1.0), 0.0, 1e-12);
}

TEST(NumericalApproximationDifferences, UnsupportedPointCounts) {
  NA na(zeroToTen(), line(zeroToTen()), NA::Linear);
  struct Case {
    std::function<double()> call;
    std::string message;
  };
  // Every call has room in the domain, so the count is the only thing left to refuse. With n = 0
  // the reach (n-1)h is -1, which gives 4 and 6 around a = 5, and no sample is taken.
  std::vector<Case> const cases = {
      {[&] { return na.CenterFirstDifference(5.0, 4, 1.0); },
       "CenterFirstDifference() - Invalid argument. There is no 4-point center difference "
       "formula in use"},
      {[&] { return na.ForwardFirstDifference(2.0, 4, 1.0); },
       "ForwardFirstDifference() - Invalid argument. There is no 4-point forward difference "
       "formula in use"},
      {[&] { return na.BackwardFirstDifference(8.0, 1, 1.0); },
       "BackwardFirstDifference() - Invalid argument. There is no 1-point backward difference "
       "formula in use"},
      {[&] { return na.CenterSecondDifference(5.0, 2, 1.0); },
       "CenterSecondDifference() - Invalid argument. There is no 2-point center second "
       "difference formula in use"},
      {[&] { return na.ForwardSecondDifference(0.0, 5, 1.0); },
       "ForwardSecondDifference() - Invalid argument. There is no 5-point forward second "
       "difference formula in use"},
      {[&] { return na.BackwardSecondDifference(9.0, 2, 1.0); },
       "BackwardSecondDifference() - Invalid argument. There is no 2-point backward second "
       "difference formula in use"},
      {[&] { return na.CenterFirstDifference(5.0, 0, 1.0); },
       "CenterFirstDifference() - Invalid argument. There is no 0-point center difference "
       "formula in use"}};
  for (Case const &c : cases) {
    expectFailure([&] { c.call(); }, {{PROGRAMMER, c.message}});
  }

  // The samples are taken before the count is refused.
  NA clamped(zeroToTen(), line(zeroToTen()), NA::CubicClamped);
  // The end slopes are missing, so the first sample already fails. It is at 4.0, because four
  // center points start one step below a.
  expectFailure([&] { clamped.CenterFirstDifference(5.0, 4, 1.0); },
      {{PROGRAMMER, "CenterFirstDifference() - Unable to calculate center first difference for "
                    "(a, n, h) = (5.0, 4, 1.0)"},
       {PROGRAMMER, EVALUATE_AT + "4.0"},
       {PROGRAMMER, "ComputeCubicClamped() - Must set endpoint derivative values after adding "
                    "data in order to compute cubic spline with clamped boundary conditions"}});
}

TEST(NumericalApproximationDifferences, HermiteDerivatives) {
  // x squared given by its values and slopes at 0 and 2, so the first derivative is 2a and the
  // second is 2 everywhere.
  NA parabola(std::vector<double>{0.0, 2.0}, std::vector<double>{0.0, 4.0}, NA::CubicHermite);
  parabola.AddCubicHermiteDeriv(std::vector<double>{0.0, 4.0});
  EXPECT_NEAR(parabola.EvaluateCubicHermiteFirstDeriv(1.0), 2.0, 1e-12);
  // At a data point the stored slope is returned, hence the exact comparison.
  EXPECT_EQ(parabola.EvaluateCubicHermiteFirstDeriv(2.0), 4.0);
  // Beyond the last point the end cubic goes on, with no error and no extrapolation rule to
  // choose.
  EXPECT_NEAR(parabola.EvaluateCubicHermiteFirstDeriv(3.0), 6.0, 1e-12);
  for (double a : {-1.0, 0.0, 0.5, 1.0, 2.0, 3.0}) {
    EXPECT_NEAR(parabola.EvaluateCubicHermiteSecDeriv(a), 2.0, 1e-12) << a;
  }

  NA na(X, Y, NA::CubicHermite);
  na.AddCubicHermiteDeriv(D);
  for (std::size_t i = 0; i < TD.size(); i++) {
    EXPECT_NEAR(na.EvaluateCubicHermiteFirstDeriv(TD[i]), kHermiteFirstDerivs[i], 1e-11);
    EXPECT_NEAR(na.EvaluateCubicHermiteSecDeriv(TD[i]), kHermiteSecondDerivs[i], 1e-10);
  }
  // Tolerances grow outside the domain, where the powers of t exceed 1.
  for (std::size_t i = 0; i < OUTSIDE.size(); i++) {
    EXPECT_NEAR(na.EvaluateCubicHermiteFirstDeriv(OUTSIDE[i]), kHermiteOutsideFirstDerivs[i],
                1e-10);
    EXPECT_NEAR(na.EvaluateCubicHermiteSecDeriv(OUTSIDE[i]), kHermiteOutsideSecondDerivs[i],
                1e-10);
  }
  for (std::size_t i = 0; i < X.size(); i++) {
    // Exact equality holds at inner and end points alike.
    EXPECT_EQ(na.EvaluateCubicHermiteFirstDeriv(X[i]), D[i]);
  }

  NA linear(X, Y, NA::Linear);
  // A wrong type is a user error here, whereas adding slopes to a wrong type is a programmer
  // error.
  expectFailure([&] { linear.EvaluateCubicHermiteFirstDeriv(1.0); },
      {{USER, "EvaluateCubicHermiteFirstDeriv() - This method is only valid for cspline-Hermite "
              "interpolation, may not be used for linear interpolation"}});
  expectFailure([&] { linear.EvaluateCubicHermiteSecDeriv(1.0); },
      {{USER, "EvaluateCubicHermiteSecDeriv() - This method is only valid for cspline-Hermite "
              "interpolation, may not be used for linear interpolation"}});

  NA onePoint(NA::CubicHermite);
  onePoint.AddData(1.0, 1.0);
  // One slope for one point: the counts match, so the failure must come from the minimum of two
  // points, and it reaches the caller without an entry of the derivative method.
  onePoint.AddCubicHermiteDeriv(0.0);
  expectFailure([&] { onePoint.EvaluateCubicHermiteFirstDeriv(1.0); },
      {{PROGRAMMER, "InsideDomain() - Unable to compute domain boundaries"},
       {PROGRAMMER, "DomainMinimum() - Unable to calculate the domain minimum for the data set"},
       {PROGRAMMER, "ValidateDataSet() - cspline-Hermite interpolation requires a minimum of 2 "
                    "data points - currently have 1"}});
}

TEST(NumericalApproximationDifferences, GslDerivativesMatchIndependentInterpolants) {
  struct Case {
    NA::InterpType type;
    std::vector<double> const &x, &y, &at, &first;
    // A pointer, so that a case can leave out its second derivatives; the others are references
    // and must be bound.
    std::vector<double> const *second;
  };
  // A linear interpolant has no curvature between its points.
  std::vector<double> const zeros(TD.size(), 0.0);
  std::vector<Case> const cases = {
      {NA::Linear, X, Y, TD, kLinearFirstDerivs, &zeros},
      {NA::Polynomial, X, Y, TD, kPolynomialFirstDerivs, &kPolynomialSecondDerivs},
      {NA::CubicNatural, X, Y, TD, kNaturalFirstDerivs, &kNaturalSecondDerivs},
      {NA::Akima, X, Y, TD, kAkimaFirstDerivs, &kAkimaSecondDerivs},
      {NA::CubicPeriodic, XP, YP, TPD, kPeriodicFirstDerivs, &kPeriodicSecondDerivs},
      {NA::AkimaPeriodic, XP, YP, TPD, kAkimaPeriodicFirstDerivs, nullptr}};
  for (Case const &c : cases) {
    NA na(c.x, c.y, c.type);
    for (std::size_t i = 0; i < c.at.size(); i++) {
      EXPECT_NEAR(na.GslFirstDerivative(c.at[i]), c.first[i], 1e-10) << na.Name() << c.at[i];
      // Skips the periodic Akima case, for which the table holds a null pointer.
      if (c.second) {
        EXPECT_NEAR(na.GslSecondDerivative(c.at[i]), (*c.second)[i], 1e-9)
            << na.Name() << c.at[i];
      }
    }
  }
}

TEST(NumericalApproximationDifferences, GslDerivativeErrors) {
  NA clamped(X, Y, NA::CubicClamped);
  // The type is refused inside the first try block, so the report carries the wrapper about the
  // GSL interpolation.
  expectFailure([&] { clamped.GslFirstDerivative(1.0); },
      {{PROGRAMMER, "GslFirstDerivative() - Unable to compute the first derivative at a = 1.0 "
                    "using the GSL interpolation"},
       {PROGRAMMER, "GslComputed() - Method only valid for GSL interpolation types, may not be "
                    "used for cspline-clamped interpolation"}});
  NA linear(zeroToTen(), line(zeroToTen()), NA::Linear);
  // The spline was built, so the point is at fault. That check stands outside the try blocks and
  // gives one entry.
  expectFailure([&] { linear.GslSecondDerivative(11.0); },
      {{PROGRAMMER, "GslSecondDerivative() - Invalid argument. Value entered, a = 11.0, is "
                    "outside of domain = [0.0, 10.0]"}});
  NA few(NA::CubicNatural);
  few.AddData(1.0, 1.0);
  // The point is the only data point, yet the data is validated first, and the missing points are
  // reported.
  expectFailure([&] { few.GslSecondDerivative(1.0); },
      {{PROGRAMMER, "GslSecondDerivative() - Unable to compute the second derivative at a = "
                    "1.0 using the GSL interpolation"},
       {PROGRAMMER, "ComputeGsl() - Unable to compute GSL interpolation"},
       {PROGRAMMER, "ValidateDataSet() - cspline-natural interpolation requires a minimum of 3 "
                    "data points - currently have 1"}});
}

// ---------------------------------------------------------------------------
// Integration

TEST(NumericalApproximationIntegration, SampleCountsFollowTheDataPoints) {
  std::vector<double> x10 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  NA ten(x10, line(x10), NA::Linear);
  std::vector<double> x2 = {0.0, 4.0};
  NA two(x2, line(x2), NA::Linear);
  // The expected number of samples for data sets of ten and two points, not counting the spacing.
  struct Case { unsigned int n; std::size_t tenSamples, twoSamples; };
  // Nine gaps become 9, 10, 9 and 12 intervals when rounded up to multiples of n-1, and each count
  // has one sample more. A single gap becomes n-1 intervals.
  std::vector<Case> const cases = {{2, 10, 2}, {3, 11, 3}, {4, 10, 4}, {5, 13, 5}};
  for (Case const &c : cases) {
    // The second interval is nine times narrower and must still get the same number of samples.
    for (auto interval : {std::make_pair(0.0, 9.0), std::make_pair(2.0, 3.0)}) {
      std::vector<double> s = ten.EvaluateForIntegration(interval.first, interval.second, c.n);
      // One element more than the samples, for the spacing at the end.
      ASSERT_EQ(s.size(), c.tenSamples + 1) << c.n;
      double spacing = (interval.second - interval.first) / (c.tenSamples - 1);
      EXPECT_DOUBLE_EQ(s.back(), spacing);
      EXPECT_DOUBLE_EQ(s.front(), 2.0 * interval.first + 1.0);
      // The last sample stands just before the spacing and must be the value at the upper limit.
      EXPECT_DOUBLE_EQ(s[s.size() - 2], 2.0 * interval.second + 1.0);
    }
    EXPECT_EQ(two.EvaluateForIntegration(0.0, 4.0, c.n).size(), c.twoSamples + 1) << c.n;
  }
  // n-1 would be 0 here, and the rounding to whole panels divides by it.
  expectFailure([&] { ten.EvaluateForIntegration(0.0, 1.0, 1); },
      {{PROGRAMMER, "EvaluateForIntegration() - Invalid argument. A panel needs at least 2 "
                    "points, n = 1"}});
}

TEST(NumericalApproximationIntegration, CompositeRulesAndRombergOnAnExactCubic) {
  NA na = exactCubic();
  double const a = 1.0;
  double const b = 7.0;
  double const exact = cubicIntegral(a, b);  // 396
  // Trapezoids over 10 intervals of 0.6: the cubic's error is h^2/12 (f'(b) - f'(a)).
  EXPECT_NEAR(na.TrapezoidalRule(a, b), exact + 0.36 / 12.0 * (cubic1(b) - cubic1(a)), 1e-9);
  // Simpson's and Boole's rules integrate cubics exactly, so no error term is added for them.
  EXPECT_NEAR(na.Simpsons3PointRule(a, b), exact, 1e-9);
  EXPECT_NEAR(na.Simpsons4PointRule(a, b), exact, 1e-9);
  EXPECT_NEAR(na.BoolesRule(a, b), exact, 1e-9);
  EXPECT_NEAR(na.RombergsMethod(a, b), exact, 1e-9);
  // Romberg's method accepts falling limits and changes the sign.
  EXPECT_NEAR(na.RombergsMethod(b, a), -exact, 1e-9);

  // Stage n of the extended trapezoidal rule is the trapezoidal rule with 2^(n-1) intervals.
  double s = 0.0;
  for (unsigned int n = 1; n <= 6; n++) {
    // Each stage gets the previous result in s. Stage 1 uses h = 6 and gives 396 + 3 * 120 = 756,
    // and every further stage cuts the error to a quarter.
    s = na.RefineExtendedTrap(a, b, s, n);
    double h = (b - a) / std::pow(2.0, n - 1);
    EXPECT_NEAR(s, exact + h * h / 12.0 * (cubic1(b) - cubic1(a)), 1e-9) << n;
  }
  // The first values on either side of the allowed range of stages.
  for (unsigned int n : {0u, 33u}) {
    expectFailure([&] { na.RefineExtendedTrap(a, b, 0.0, n); },
        {{PROGRAMMER, "RefineExtendedTrap() - Invalid argument. The stage n = "
                      + std::to_string(n) + " must be from 1 to 32"}});
  }
}

TEST(NumericalApproximationIntegration, CompositeRulesOnTheNaturalSpline) {
  NA na(X, Y, NA::CubicNatural);
  double const a = 0.35;
  double const b = 5.5;
  // Eight points have seven gaps, so the four rules use 7, 8, 9 and 8 intervals. The fixture lists
  // them in this order.
  EXPECT_NEAR(na.TrapezoidalRule(a, b), kNaturalCompositeRules[0], 1e-12);
  EXPECT_NEAR(na.Simpsons3PointRule(a, b), kNaturalCompositeRules[1], 1e-12);
  EXPECT_NEAR(na.Simpsons4PointRule(a, b), kNaturalCompositeRules[2], 1e-12);
  EXPECT_NEAR(na.BoolesRule(a, b), kNaturalCompositeRules[3], 1e-12);
  // Index 1 is the interval from 0.35 to 5.5 in INTERVALS, the same as a and b here.
  EXPECT_NEAR(na.RombergsMethod(a, b), kNaturalRomberg[1], 1e-10);
}

TEST(NumericalApproximationIntegration, LastSampleLiesAtTheIntervalEnd) {
  // With 10 points the trapezoids take 9 intervals; 0.3836 + 9 * ((10 - 0.3836) / 9)
  // rounds to just above 10, which lies outside the domain.
  std::vector<double> x = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10};
  NA na(x, line(x), NA::Linear);
  double const a = 0.3836;
  // The antiderivative x squared + x is 110 at x = 10.
  double const exact = 110.0 - (a * a + a);
  EXPECT_NEAR(na.TrapezoidalRule(a, 10.0), exact, 1e-11);
  // Nine is also a multiple of three, so this rule samples the same ten points as the trapezoids.
  EXPECT_NEAR(na.Simpsons4PointRule(a, 10.0), exact, 1e-11);
}

TEST(NumericalApproximationIntegration, ConstantAndEmptyIntervals) {
  NA na(std::vector<double>{0.0, 1.0, 2.0}, std::vector<double>{1.0, 1.0, 1.0}, NA::Linear);
  // With y = 1 each rule returns the width of the interval, which checks that its weights add up
  // to the panel width.
  EXPECT_NEAR(na.TrapezoidalRule(0.0, 2.0), 2.0, 1e-14);
  EXPECT_NEAR(na.Simpsons3PointRule(0.0, 2.0), 2.0, 1e-14);
  EXPECT_NEAR(na.Simpsons4PointRule(0.0, 2.0), 2.0, 1e-14);
  EXPECT_NEAR(na.BoolesRule(0.0, 2.0), 2.0, 1e-14);
  EXPECT_NEAR(na.RombergsMethod(0.0, 2.0), 2.0, 1e-14);
  EXPECT_NEAR(na.GslIntegral(0.0, 2.0), 2.0, 1e-14);
  // With equal limits the spacing is 0 and every panel vanishes, so the zero is exact and not an
  // error.
  EXPECT_EQ(na.TrapezoidalRule(1.0, 1.0), 0.0);
  EXPECT_EQ(na.Simpsons3PointRule(1.0, 1.0), 0.0);
  EXPECT_EQ(na.Simpsons4PointRule(1.0, 1.0), 0.0);
  EXPECT_EQ(na.BoolesRule(1.0, 1.0), 0.0);
  EXPECT_EQ(na.RombergsMethod(1.0, 1.0), 0.0);
  EXPECT_EQ(na.GslIntegral(1.0, 1.0), 0.0);
}

TEST(NumericalApproximationIntegration, IntervalErrors) {
  NA na(zeroToTen(), line(zeroToTen()), NA::Linear);
  struct Case {
    std::function<double()> call;
    std::string wrapper;
  };
  // The limits are valid points in falling order, so the order is the only fault. All four rules
  // share the inner entry and differ in the wrapper.
  std::vector<Case> const rules = {
      {[&] { return na.TrapezoidalRule(5.0, 1.0); },
       "TrapezoidalRule() - Unable to calculate the integral on the interval (a,b) = (5.0, 1.0) "
       "using the trapeziodal rule"},
      {[&] { return na.Simpsons3PointRule(5.0, 1.0); },
       "Simpsons3PointRule() - Unable to calculate the integral on the interval (a,b) = "
       "(5.0, 1.0) using Simpson's 3 point rule"},
      {[&] { return na.Simpsons4PointRule(5.0, 1.0); },
       "Simpsons4PointRule() - Unable to calculate the integral on the interval (a,b) = "
       "(5.0, 1.0) using Simpson's 4 point rule"},
      {[&] { return na.BoolesRule(5.0, 1.0); },
       "BoolesRule() - Unable to calculate the integral on the interval (a,b) = (5.0, 1.0) "
       "using Boole's rule"}};
  for (Case const &c : rules) {
    expectFailure([&] { c.call(); },
        {{PROGRAMMER, c.wrapper},
         {PROGRAMMER, "EvaluatedForIntegration() - Invalid interval entered: [a,b] = "
                      "[5.0, 1.0]"}});
  }
  // The lower limit is outside the domain, and the composite rules refuse it; they do not hold or
  // extrapolate.
  expectFailure([&] { na.BoolesRule(-1.0, 5.0); },
      {{PROGRAMMER, "BoolesRule() - Unable to calculate the integral on the interval (a,b) = "
                    "(-1.0, 5.0) using Boole's rule"},
       {PROGRAMMER, "EvaluateForIntegration() - Invalid arguments. Interval entered [-1.0, 5.0] "
                    "is not contained within domain [0.0, 10.0]"}});
  // GslIntegral checks its limits itself and reports one entry, without the layers of the
  // composite rules.
  expectFailure([&] { na.GslIntegral(5.0, 1.0); },
      {{PROGRAMMER, "GslIntegral() - Invalid interval entered: [a,b] = [5.0, 1.0]"}});
  expectFailure([&] { na.GslIntegral(1.0, 10.5); },
      {{PROGRAMMER, "GslIntegral() - Invalid arguments. Interval entered [1.0, 10.5] is not "
                    "contained within domain [0.0, 10.0]"}});
  // Romberg takes the order as given: the integral from 5 to 1 is minus that from 1 to 5.
  EXPECT_NEAR(na.RombergsMethod(5.0, 1.0), -28.0, 1e-12);

  NA neville(std::vector<double>{0.0, 1.0, 2.0}, std::vector<double>{0.0, 1.0, 4.0},
             NA::PolynomialNeville);
  // The limits are fine, but Neville's type has no GSL spline, which is found out before the
  // limits are looked at.
  expectFailure([&] { neville.GslIntegral(0.0, 1.0); },
      {{PROGRAMMER, "GslIntegral() - Unable to compute the integral on the interval (a,b) = "
                    "(0.0, 1.0) using the GSL interpolation"},
       {PROGRAMMER, "GslComputed() - Method only valid for GSL interpolation types, may not be "
                    "used for polynomial-Neville's interpolation"}});
}

TEST(NumericalApproximationIntegration, GslIntegralsMatchIndependentInterpolants) {
  struct Case {
    NA::InterpType type;
    std::vector<double> const &x, &y;
    std::vector<std::pair<double, double>> const &intervals;
    // Two sets of results: the true integrals, and what Romberg's stopping rule arrives at on the
    // same interpolant.
    std::vector<double> const &expected, &romberg;
  };
  std::vector<Case> const cases = {
      {NA::Linear, X, Y, INTERVALS, kLinearIntegrals, kLinearRomberg},
      {NA::Polynomial, X, Y, INTERVALS, kPolynomialIntegrals, kPolynomialRomberg},
      {NA::CubicNatural, X, Y, INTERVALS, kNaturalIntegrals, kNaturalRomberg},
      {NA::Akima, X, Y, INTERVALS, kAkimaIntegrals, kAkimaRomberg},
      {NA::CubicPeriodic, XP, YP, PINTERVALS, kPeriodicIntegrals, kPeriodicRomberg},
      {NA::AkimaPeriodic, XP, YP, PINTERVALS, kAkimaPeriodicIntegrals, kAkimaPeriodicRomberg}};
  for (Case const &c : cases) {
    NA na(c.x, c.y, c.type);
    for (std::size_t i = 0; i < c.intervals.size(); i++) {
      // The outer entry of each fixture array goes with the interval of the same index, so both
      // tables must keep their order.
      EXPECT_NEAR(na.GslIntegral(c.intervals[i].first, c.intervals[i].second), c.expected[i],
                  1e-11) << na.Name() << " " << i;
      // Romberg stops on its own error estimate, which the kinks of piecewise
      // interpolants mislead; the smooth polynomial reaches the true integral.
      EXPECT_NEAR(na.RombergsMethod(c.intervals[i].first, c.intervals[i].second), c.romberg[i],
                  1e-10) << na.Name() << " " << i;
    }
  }
}

TEST(NumericalApproximationIntegration, RombergOfTheSmoothPolynomialIsItsIntegral) {
  NA na(X, Y, NA::Polynomial);
  for (std::size_t i = 0; i < INTERVALS.size(); i++) {
    // Compared with the integrals from scipy, not with the separate Romberg fixtures, and
    // therefore with a wider tolerance than there.
    EXPECT_NEAR(na.RombergsMethod(INTERVALS[i].first, INTERVALS[i].second),
                kPolynomialIntegrals[i], 1e-9) << i;
  }
}

TEST(NumericalApproximationIntegration, RombergBeyondTheDomain) {
  NA natural(X, Y, NA::CubicNatural);
  // Held at the end values for a GSL type, continued by the end cubics when clamped.
  EXPECT_NEAR(natural.RombergsMethod(-0.5, 6.7), kRombergOutside[0], 1e-10);
  NA clamped(X, Y, NA::CubicClamped);
  clamped.SetCubicClampedEndptDeriv(YP1, YPN);
  // Same limits and data points as before; the difference between the two fixtures comes from the
  // rule used outside and the end conditions.
  EXPECT_NEAR(clamped.RombergsMethod(-0.5, 6.7), kRombergOutside[1], 1e-10);
  // The composite rules check the domain first, so the interval that Romberg's method accepted is
  // refused here.
  expectFailure([&] { clamped.TrapezoidalRule(-0.5, 6.7); },
      {{PROGRAMMER, "TrapezoidalRule() - Unable to calculate the integral on the interval (a,b) = "
                    "(-0.5, 6.7) using the trapeziodal rule"},
       {PROGRAMMER, "EvaluateForIntegration() - Invalid arguments. Interval entered [-0.5, 6.7] "
                    "is not contained within domain [0.0, 6.3]"}});
}

TEST(NumericalApproximationIntegration, RombergStopsOnTheAbsoluteBound) {
  // A sine sampled over a whole period: the integral is close to 0, where no
  // relative bound can be met.
  std::vector<double> x, y;
  for (int i = 0; i <= 12; i++) {
    x.push_back(i * M_PI / 6.0);
    // The small tilt makes the integral about 3.8e-8 rather than zero. A relative bound of 1e-4
    // would then ask for an error near 4e-12.
    y.push_back(std::sin(i * M_PI / 6.0) + 1e-9 * i);
  }
  NA na(x, y, NA::CubicNatural);
  double expected = na.GslIntegral(0.0, x.back());
  // The tolerance equals the absolute bound at which the method stops, so nothing closer can be
  // expected.
  EXPECT_NEAR(na.RombergsMethod(0.0, x.back()), expected, 1e-6);
}

TEST(NumericalApproximationIntegration, RombergFailures) {
  double const nan = std::numeric_limits<double>::quiet_NaN();
  // The NaN sits in the middle value, which both linear pieces use. The error estimate turns into
  // NaN, satisfies no bound, and all 20 stages run.
  NA na(std::vector<double>{0.0, 1.0, 2.0}, std::vector<double>{0.0, nan, 1.0}, NA::Linear);
  expectFailure([&] { na.RombergsMethod(0.0, 2.0); },
      {{PROGRAMMER, "RombergsMethod() - Unable to calculate the integral using RombergsMethod() "
                    "- Failed to converge in 20 iterations"}});

  NA clamped(X, Y, NA::CubicClamped);
  // The missing slopes already fail the first evaluation, at 0.0. This error arises inside the try
  // blocks, so each layer adds its entry, unlike the single entry for failed convergence above.
  expectFailure([&] { clamped.RombergsMethod(0.0, 1.0); },
      {{PROGRAMMER, "RombergsMethod() - Unable to calculate the integral on the interval (a,b) = "
                    "(0.0, 1.0) using Romberg's method"},
       {PROGRAMMER, "RefineExtendedTrap() - Unable to calculate the integral on the interval "
                    "(a,b) = (0.0, 1.0) using the extended trapeziodal rule"},
       {PROGRAMMER, EVALUATE_AT + "0.0"},
       {PROGRAMMER, "ComputeCubicClamped() - Must set endpoint derivative values after adding "
                    "data in order to compute cubic spline with clamped boundary conditions"}});
}
