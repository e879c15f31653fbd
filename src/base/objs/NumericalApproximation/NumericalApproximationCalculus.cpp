// Derivatives by differences and by the interpolators, and integrals by the
// classic rules, Romberg's method and GSL.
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

  // ---------------------------------------------------------------------------
  // Differentiation

  std::vector<double> NumericalApproximation::DifferenceSamples(std::string const &method,
                                                                DifferenceKind kind,
                                                                std::string const &wrapper,
                                                                double a, unsigned int n,
                                                                double h) {
    // The six difference formulas share this sampler. It checks the reach of the formula,
    // evaluates n points spaced h apart and returns them in step order, so that each caller can
    // use fixed indexes into the result. A failed check is reported under the caller's name, held
    // in label.
    std::string label = method + "()";
    if (!InsideDomain(a)) {
      ReportException(iException::ProgrammerError, label, OutsideDomain(a), SOURCE, __LINE__);
    }

    // Widened to a signed type before the subtraction: n = 0 gives k = -1, where unsigned
    // arithmetic would wrap to a huge step count.
    long long k = static_cast<long long>(n) - 1;
    double above = a + static_cast<double>(k) * h;
    double below = a - static_cast<double>(k) * h;
    switch (kind) {
      // The room asked for is (n-1)h on both sides of a. For a = 8, n = 3 and h = 1.5 that is 5 to
      // 11, which a domain of 0 to 10 refuses.
      case CenterDifference:
        if (!InsideDomain(above) || !InsideDomain(below)) {
          ReportException(iException::ProgrammerError, label,
              "Formula steps outside of domain. For " + intText(n)
              + "-point center difference, a-(n-1)h = " + num(below) + " or a+(n-1)h = "
              + num(above) + " is out of domain = [" + num(DomainMinimum()) + ", "
              + num(DomainMaximum()) + "].  Use smaller value for h or n", SOURCE, __LINE__);
        }
        break;
      // One end is enough here, because the samples start at a, which was checked above. With a
      // negative h this end lies to the left of a; InsideDomain tests both limits, so it is still
      // caught.
      case ForwardDifference:
        if (!InsideDomain(above)) {
          ReportException(iException::ProgrammerError, label,
              "Formula steps outside of domain. For " + intText(n)
              + "-point forward difference, a+(n-1)h = " + num(above)
              + " is greater than domain max = " + num(DomainMaximum())
              + ".  Try backward difference or use smaller value for h or n",
              SOURCE, __LINE__);
        }
        break;
      case BackwardDifference:
        if (!InsideDomain(below)) {
          ReportException(iException::ProgrammerError, label,
              "Formula steps outside of domain. For " + intText(n)
              + "-point backward difference, a-(n-1)h = " + num(below)
              + " is smaller than domain min = " + num(DomainMinimum())
              + ".  Try forward difference or use smaller value for h or n",
              SOURCE, __LINE__);
        }
        break;
    }

    // Stands outside the try below, so a validation error leaves without the wrapper text about
    // (a, n, h).
    if (!p_validated) ValidateDataSet();

    // The offset is the index of the sample that falls on a: 0 for forward, n-1 for backward, the
    // middle for center. Five center points give k = 4 and offset 2, hence a-2h to a+2h. With an
    // even count the extra point lies on the +h side: n = 4 gives a-h to a+2h.
    long long offset = 0;
    if (kind == CenterDifference) offset = (k >= 0) ? k / 2 : -1;
    else if (kind == BackwardDifference) offset = k;

    std::vector<double> samples;
    try {
      for (unsigned int i = 0; i < n; i++) {
        // The index turns signed before offset is taken away, since the first steps of center and
        // backward formulas are negative. Each point is computed from a afresh, so rounding does
        // not add up from step to step.
        double xi = a + static_cast<double>(static_cast<long long>(i) - offset) * h;
        samples.push_back(Evaluate(xi, ThrowError));
      }
    }
    catch (iException &e) {
      // The new entry keeps the type of the caught one, so a user error stays a user error in the
      // outer message.
      throw iException::Message(e.Type(),
          wrapper + num(a) + ", " + intText(n) + ", " + num(h) + ")", SOURCE, __LINE__);
    }
    return samples;
  }

  double NumericalApproximation::CenterFirstDifference(double a, unsigned int n, double h) {
    std::vector<double> f = DifferenceSamples("CenterFirstDifference", CenterDifference,
        "CenterFirstDifference() - Unable to calculate center first difference for "
        "(a, n, h) = (", a, n, h);
    // The samples are a-h, a and a+h, and the middle one drops out. For y = 2x + 1 at a = 5 with h
    // = 2 this is (15 - 7) / 4 = 2.
    if (n == 3) return (f[2] - f[0]) / (2.0 * h);
    // Weights 1, -8, 0, 8, -1 over 12h cancel the h squared error of the three-point form, which
    // makes the result exact for a cubic. f[2], the value at a, has weight zero.
    if (n == 5) return (f[0] - 8.0 * f[1] + 8.0 * f[3] - f[4]) / (12.0 * h);
    // The count is refused after the sampling, so domain and evaluation errors are reported first.
    // An n of 0 arrives here with an empty vector, and no element has been read.
    throw iException::Message(iException::ProgrammerError,
        "CenterFirstDifference() - Invalid argument. There is no " + intText(n)
        + "-point center difference formula in use", SOURCE, __LINE__);
  }

  double NumericalApproximation::ForwardFirstDifference(double a, unsigned int n, double h) {
    std::vector<double> f = DifferenceSamples("ForwardFirstDifference", ForwardDifference,
        "ForwardFirstDifference() - Unable to calculate forward first difference for "
        "(a, n, h) = (", a, n, h);
    // A step of zero is not refused: the two samples are then equal and the quotient is 0/0, a
    // NaN.
    if (n == 2) return (f[1] - f[0]) / h;
    if (n == 3) return (-3.0 * f[0] + 4.0 * f[1] - f[2]) / (2.0 * h);
    throw iException::Message(iException::ProgrammerError,
        "ForwardFirstDifference() - Invalid argument. There is no " + intText(n)
        + "-point forward difference formula in use", SOURCE, __LINE__);
  }

  double NumericalApproximation::BackwardFirstDifference(double a, unsigned int n, double h) {
    std::vector<double> f = DifferenceSamples("BackwardFirstDifference", BackwardDifference,
        "BackwardFirstDifference() - Unable to calculate backward first difference for "
        "(a, n, h) = (", a, n, h);
    // Backward samples run upwards and end at a, so f[1] is the value at a and f[0] the one at
    // a-h. That is why the quotient looks the same as the forward one.
    if (n == 2) return (f[1] - f[0]) / h;
    // Mirror image of the three-point forward formula: f[2] lies at a and carries the weight 3.
    if (n == 3) return (f[0] - 4.0 * f[1] + 3.0 * f[2]) / (2.0 * h);
    throw iException::Message(iException::ProgrammerError,
        "BackwardFirstDifference() - Invalid argument. There is no " + intText(n)
        + "-point backward difference formula in use", SOURCE, __LINE__);
  }

  double NumericalApproximation::CenterSecondDifference(double a, unsigned int n, double h) {
    std::vector<double> f = DifferenceSamples("CenterSecondDifference", CenterDifference,
        "CenterSecondDifference() - Unable to calculate center second difference for "
        "(a, n, h) = (", a, n, h);
    if (n == 3) return (f[0] - 2.0 * f[1] + f[2]) / (h * h);
    if (n == 5) {
      // For x squared at a = 0 with h = 1 the samples are 4, 1, 0, 1, 4, and (-4 + 16 - 0 + 16 -
      // 4) / 12 gives 2.
      return (-f[0] + 16.0 * f[1] - 30.0 * f[2] + 16.0 * f[3] - f[4]) / (12.0 * h * h);
    }
    throw iException::Message(iException::ProgrammerError,
        "CenterSecondDifference() - Invalid argument. There is no " + intText(n)
        + "-point center second difference formula in use", SOURCE, __LINE__);
  }

  double NumericalApproximation::ForwardSecondDifference(double a, unsigned int n, double h) {
    std::vector<double> f = DifferenceSamples("ForwardSecondDifference", ForwardDifference,
        "ForwardSecondDifference() - Unable to calculate forward second difference for "
        "(a, n, h) = (", a, n, h);
    // These are the center weights applied to a, a+h and a+2h, so the quotient is centered on a+h.
    // On a cubic with third derivative 6 it differs from the value at a by 6h.
    if (n == 3) return (f[0] - 2.0 * f[1] + f[2]) / (h * h);
    throw iException::Message(iException::ProgrammerError,
        "ForwardSecondDifference() - Invalid argument. There is no " + intText(n)
        + "-point forward second difference formula in use", SOURCE, __LINE__);
  }

  double NumericalApproximation::BackwardSecondDifference(double a, unsigned int n, double h) {
    std::vector<double> f = DifferenceSamples("BackwardSecondDifference", BackwardDifference,
        "BackwardSecondDifference() - Unable to calculate backward second difference for "
        "(a, n, h) = (", a, n, h);
    // Centered on a-h, as the samples are a-2h, a-h and a.
    if (n == 3) return (f[0] - 2.0 * f[1] + f[2]) / (h * h);
    throw iException::Message(iException::ProgrammerError,
        "BackwardSecondDifference() - Invalid argument. There is no " + intText(n)
        + "-point backward second difference formula in use", SOURCE, __LINE__);
  }

  double NumericalApproximation::EvaluateCubicHermiteFirstDeriv(double a) {
    // hermiteInterval refuses a wrong type or a derivative count that does not match the points
    // before the arrays are read. The index it returns must leave room for i + 1.
    int i = hermiteInterval("EvaluateCubicHermiteFirstDeriv()", a, true);
    double x0 = p_x[i], x1 = p_x[i + 1];
    double y0 = p_y[i], y1 = p_y[i + 1];
    double m0 = p_hermiteDerivs[i], m1 = p_hermiteDerivs[i + 1];
    // At a data point the stored slope is returned as it is, without the rounding of the
    // polynomial below.
    if (a == x0) return m0;
    if (a == x1) return m1;
    double d = x1 - x0;
    // t is not limited to 0..1, so a point outside the domain continues the cubic of the interval
    // that was chosen.
    double t = (a - x0) / d;
    double t2 = t * t;
    // The slopes are scaled by d because the basis works in t, and the whole is divided by d to
    // turn d/dt into d/dx. With points (0,0) and (2,4), slopes 0 and 4 and a = 1, t is 0.5 and the
    // sum is (6 - 2) / 2 = 2.
    return ((6.0 * t2 - 6.0 * t) * y0 + d * (3.0 * t2 - 4.0 * t + 1.0) * m0
            + (6.0 * t - 6.0 * t2) * y1 + d * (3.0 * t2 - 2.0 * t) * m1) / d;
  }

  double NumericalApproximation::EvaluateCubicHermiteSecDeriv(double a) {
    int i = hermiteInterval("EvaluateCubicHermiteSecDeriv()", a, true);
    double x0 = p_x[i], x1 = p_x[i + 1];
    double y0 = p_y[i], y1 = p_y[i + 1];
    double m0 = p_hermiteDerivs[i], m1 = p_hermiteDerivs[i + 1];
    double d = x1 - x0;
    double t = (a - x0) / d;
    // Two derivatives in t cost two divisions by d. There is no shortcut at the data points as in
    // the first derivative: neighbouring cubics may bend differently there, and the value is that
    // of interval i.
    return ((12.0 * t - 6.0) * y0 + d * (6.0 * t - 4.0) * m0 + (6.0 - 12.0 * t) * y1
            + d * (6.0 * t - 2.0) * m1) / (d * d);
  }

  double NumericalApproximation::GslFirstDerivative(double a) {
    return GslDerivative(a, gsl_spline_eval_deriv_e, "GslFirstDerivative", "first");
  }

  double NumericalApproximation::GslSecondDerivative(double a) {
    return GslDerivative(a, gsl_spline_eval_deriv2_e, "GslSecondDerivative", "second");
  }

  /**
   * A derivative of the GSL interpolation at a, computed by evaluate; method
   * and order ("first", "second") name the caller and the derivative in the
   * messages.
   */
  double NumericalApproximation::GslDerivative(double a, GslSplineEvaluation evaluate,
                                               std::string const &method,
                                               std::string const &order) {
    // Built ahead of the two try blocks because both catch clauses extend it.
    std::string failure = method + "() - Unable to compute the " + order
                          + " derivative at a = " + num(a);
    try {
      // GslComputed() itself throws for types that GSL does not handle, so this test is also the
      // type check. The spline is built on the first use and kept for later calls.
      if (!GslComputed()) ComputeGsl();
    }
    catch (iException &e) {
      throw iException::Message(e.Type(), failure + " using the GSL interpolation",
                                SOURCE, __LINE__);
    }
    // Follows the build, so a bad type or data set is reported before a bad point. It is outside
    // both try blocks and therefore gives a single entry.
    if (!InsideDomain(a)) {
      ReportException(iException::ProgrammerError, method + "()", OutsideDomain(a),
                      SOURCE, __LINE__);
    }
    double result = 0.0;
    try {
      // The evaluator returns a status code, which GslIntegrityCheck turns into an iException. A
      // point such as -1e-17 can pass InsideDomain through its tolerance and still be refused
      // here. The lookup updates p_accel, so reading a derivative changes state of the object.
      GslIntegrityCheck(evaluate(p_spline, a, p_accel, &result), SOURCE, __LINE__);
    }
    catch (iException &e) {
      throw iException::Message(e.Type(), failure + ". GSL integrity check failed",
                                SOURCE, __LINE__);
    }
    return result;
  }

  // ---------------------------------------------------------------------------
  // Integration

  std::vector<double> NumericalApproximation::EvaluateForIntegration(double a, double b,
                                                                     unsigned int n) {
    // An empty interval, a == b, passes: the spacing is then 0 and the rules add up to 0.
    if (a > b) {
      ReportException(iException::ProgrammerError, "EvaluatedForIntegration()",
          "Invalid interval entered: [a,b] = [" + num(a) + ", " + num(b) + "]",
          SOURCE, __LINE__);
    }
    if (!InsideDomain(a) || !InsideDomain(b)) {
      ReportException(iException::ProgrammerError, "EvaluateForIntegration()",
          "Invalid arguments. Interval entered [" + num(a) + ", " + num(b)
          + "] is not contained within domain [" + num(DomainMinimum()) + ", "
          + num(DomainMaximum()) + "]", SOURCE, __LINE__);
    }
    if (n < 2) {
      // A panel of fewer than two points has no width: no whole number of
      // panels could ever cover the interval.
      ReportException(iException::ProgrammerError, "EvaluateForIntegration()",
          "Invalid argument. A panel needs at least 2 points, n = " + intText(n),
          SOURCE, __LINE__);
    }

    // Starts with one interval per gap between data points and grows to the next multiple of n-1,
    // so that whole panels fill [a, b]. Ten points and n = 5 give 9, raised to 12, hence 13
    // samples. The count does not depend on the width of [a, b].
    unsigned long long intervals = p_x.size() - 1;
    while (intervals % (n - 1) != 0) intervals++;
    double spacing = (b - a) / static_cast<double>(intervals);

    std::vector<double> samples;
    // Room for intervals + 1 samples and the spacing that is appended last.
    samples.reserve(intervals + 2);
    try {
      for (unsigned long long i = 0; i <= intervals; i++) {
        // The last sample is taken at b itself: a + m * spacing may round past
        // b, and so past the end of the domain.
        double xi = (i == intervals) ? b : a + static_cast<double>(i) * spacing;
        samples.push_back(Evaluate(xi, ThrowError));
      }
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "EvaluateForIntegration() - Unable to evaluate the data set for integration",
          SOURCE, __LINE__);
    }
    // The spacing travels as the last element. A caller must take it off before summing, or it
    // would count as a sample.
    samples.push_back(spacing);
    return samples;
  }

  std::vector<double> NumericalApproximation::IntegrationSamples(std::string const &prefix,
                                                                 std::string const &tail,
                                                                 double a, double b,
                                                                 unsigned int n) {
    // Wraps a failure in the text of the calling rule. The interval is printed between prefix and
    // tail, so each rule supplies the words on both sides.
    try {
      return EvaluateForIntegration(a, b, n);
    }
    catch (iException &e) {
      throw iException::Message(e.Type(), prefix + num(a) + ", " + num(b) + tail,
                                SOURCE, __LINE__);
    }
  }

  double NumericalApproximation::TrapezoidalRule(double a, double b) {
    std::vector<double> f = IntegrationSamples(
        "TrapezoidalRule() - Unable to calculate the integral on the interval (a,b) = (",
        ") using the trapeziodal rule", a, b, 2);
    double h = f.back();
    f.pop_back();
    double sum = 0.0;
    // The bound adds to p instead of subtracting from the unsigned size. Neighbouring panels share
    // a sample: the right end of one is the left end of the next.
    for (std::size_t p = 0; p + 1 < f.size(); p += 1) {
      sum += (f[p + 1] + f[p]) * h * 0.5;
    }
    return sum;
  }

  double NumericalApproximation::Simpsons3PointRule(double a, double b) {
    std::vector<double> f = IntegrationSamples(
        "Simpsons3PointRule() - Unable to calculate the integral on the interval (a,b) = (",
        ") using Simpson's 3 point rule", a, b, 3);
    double h = f.back();
    f.pop_back();
    double sum = 0.0;
    for (std::size_t p = 0; p + 2 < f.size(); p += 2) {
      // The weights 1, 4, 1 over 3 add up to 2, the panel width in units of h. Steps of two end
      // exactly on the last sample, because the sampler made the interval count even.
      sum += (f[p] + 4.0 * f[p + 1] + f[p + 2]) * h / 3.0;
    }
    return sum;
  }

  double NumericalApproximation::Simpsons4PointRule(double a, double b) {
    std::vector<double> f = IntegrationSamples(
        "Simpsons4PointRule() - Unable to calculate the integral on the interval (a,b) = (",
        ") using Simpson's 4 point rule", a, b, 4);
    double h = f.back();
    f.pop_back();
    double sum = 0.0;
    for (std::size_t p = 0; p + 3 < f.size(); p += 3) {
      // The 3/8 rule: the weights add up to 8, and 8 * 3 * 0.125 = 3 intervals per panel.
      sum += (f[p] + 3.0 * f[p + 1] + 3.0 * f[p + 2] + f[p + 3]) * h * 3.0 * 0.125;
    }
    return sum;
  }

  double NumericalApproximation::BoolesRule(double a, double b) {
    std::vector<double> f = IntegrationSamples(
        "BoolesRule() - Unable to calculate the integral on the interval (a,b) = (",
        ") using Boole's rule", a, b, 5);
    double h = f.back();
    f.pop_back();
    double sum = 0.0;
    for (std::size_t p = 0; p + 4 < f.size(); p += 4) {
      // The weights add up to 90, and 90 * 2 / 45 = 4 intervals per panel.
      sum += (7.0 * f[p] + 32.0 * f[p + 1] + 12.0 * f[p + 2] + 32.0 * f[p + 3] + 7.0 * f[p + 4])
             * h * 2.0 / 45.0;
    }
    return sum;
  }

  // Stage n yields the trapezoidal sum over 2^(n-1) equal intervals, reusing the stage before. s
  // must be the result of stage n-1 for the same a and b; stage 1 ignores it. The limits may lie
  // outside the domain or in falling order, which flips the sign.
  double NumericalApproximation::RefineExtendedTrap(double a, double b, double s,
                                                    unsigned int n) {
    if (n < 1 || n > 32) {
      // Stage 0 does not exist, and from stage 33 on the number of new points
      // (2^(n-2)) no longer fits a signed 32-bit count.
      ReportException(iException::ProgrammerError, "RefineExtendedTrap()",
          "Invalid argument. The stage n = " + intText(n) + " must be from 1 to 32",
          SOURCE, __LINE__);
    }
    // Evaluate refuses to extrapolate for the linear and neighborhood types, so GSL types and the
    // neighborhood spline are held at their end values outside the domain. The remaining types are
    // continued by their own polynomial.
    ExtrapType rule = (GslInterpType(p_type) || p_type == CubicNeighborhood)
                      ? NearestEndpoint : Extrapolate;
    try {
      if (n == 1) {
        double fa = Evaluate(a, rule);
        double fb = Evaluate(b, rule);
        return (b - a) * 0.5 * (fa + fb);
      }
      // The new points are the midpoints of the previous stage's intervals: 1 at stage 2, 2 at
      // stage 3, 8 at stage 5.
      unsigned long long points = 1ULL << (n - 2);
      double delta = (b - a) / static_cast<double>(points);
      // For [0, 2] at stage 3, delta is 1 and the new points are 0.5 and 1.5; 0, 1 and 2 are
      // already contained in s.
      double x = a + 0.5 * delta;
      double sum = 0.0;
      for (unsigned long long i = 0; i < points; i++) {
        sum += Evaluate(x, rule);
        x += delta;
      }
      // The mean of the midpoint sum and the earlier trapezoidal sum. For x squared on [0, 2],
      // stage 1 gives 4, the midpoint adds 2 * 1, and (2 + 4) / 2 = 3.
      return ((b - a) * sum / static_cast<double>(points) + s) * 0.5;
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "RefineExtendedTrap() - Unable to calculate the integral on the interval (a,b) = ("
          + num(a) + ", " + num(b) + ") using the extended trapeziodal rule", SOURCE, __LINE__);
    }
  }

  // Runs ever finer trapezoidal stages and extrapolates the last five to a step of zero, until the
  // error estimate is small enough. As in RefineExtendedTrap, limits outside the domain or in
  // falling order are accepted.
  double NumericalApproximation::RombergsMethod(double a, double b) {
    int const maxStages = 20;
    int const points = 5;
    double h[maxStages + 1];
    double s[maxStages + 1];
    try {
      // Neville's type is needed because the abscissas fall from stage to stage, and the other
      // types demand ascending x.
      NumericalApproximation extrapolator(PolynomialNeville);
      // h holds the square of the step relative to b - a, since the trapezoidal error is a series
      // in even powers of the step.
      h[0] = 1.0;
      s[0] = 0.0;
      for (int j = 0; j < maxStages; j++) {
        double previous = (j > 0) ? s[j - 1] : 0.0;
        s[j] = RefineExtendedTrap(a, b, previous, j + 1);
        if (j >= points - 1) {
          extrapolator.AddData(points, &h[j - points + 1], &s[j - points + 1]);
          double ss = extrapolator.Evaluate(0.0, Extrapolate);
          double dss = extrapolator.PolynomialNevilleErrorEstimate()[0];
          // Consecutive windows share four points. Without the reset they would be added again and
          // refused as repeated x-values.
          extrapolator.Reset();
          // The absolute bound ends integrals close to zero, where the relative one cannot be met.
          // A NaN fails both comparisons, so such data runs through all the stages.
          if (std::fabs(dss) <= 1.0e-4 * std::fabs(ss) || std::fabs(dss) <= 1.0e-6) {
            return ss;
          }
        }
        s[j + 1] = s[j];
        // Halving the step divides its square by four. At the last stage this writes index 20,
        // which is why the arrays have one element more than maxStages.
        h[j + 1] = 0.25 * h[j];
      }
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "RombergsMethod() - Unable to calculate the integral on the interval (a,b) = ("
          + num(a) + ", " + num(b) + ") using Romberg's method", SOURCE, __LINE__);
    }
    // Reached when no stage met a bound; thrown outside the try, so it is not wrapped in the
    // interval message.
    throw iException::Message(iException::ProgrammerError,
        "RombergsMethod() - Unable to calculate the integral using RombergsMethod() - "
        "Failed to converge in " + intText(maxStages) + " iterations", SOURCE, __LINE__);
  }

  // Integrates the GSL interpolant itself, without sampling. Unlike RombergsMethod it refuses a >
  // b and limits outside the domain; a == b is accepted.
  double NumericalApproximation::GslIntegral(double a, double b) {
    try {
      if (!GslComputed()) ComputeGsl();
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "GslIntegral() - Unable to compute the integral on the interval (a,b) = ("
          + num(a) + ", " + num(b) + ") using the GSL interpolation", SOURCE, __LINE__);
    }
    // Both interval checks come after the build and outside the try blocks, so type and data
    // errors win and an interval error is a single entry.
    if (a > b) {
      ReportException(iException::ProgrammerError, "GslIntegral()",
          "Invalid interval entered: [a,b] = [" + num(a) + ", " + num(b) + "]",
          SOURCE, __LINE__);
    }
    if (!InsideDomain(a) || !InsideDomain(b)) {
      ReportException(iException::ProgrammerError, "GslIntegral()",
          "Invalid arguments. Interval entered [" + num(a) + ", " + num(b)
          + "] is not contained within domain [" + num(DomainMinimum()) + ", "
          + num(DomainMaximum()) + "]", SOURCE, __LINE__);
    }
    double result = 0.0;
    try {
      // A limit that passes InsideDomain only through its tolerance is refused here by GSL's
      // status code.
      GslIntegrityCheck(gsl_spline_eval_integ_e(p_spline, a, b, p_accel, &result),
                        SOURCE, __LINE__);
    }
    catch (iException &e) {
      throw iException::Message(e.Type(),
          "GslIntegral() - Unable to compute the integral on the interval (a,b) = ("
          + num(a) + ", " + num(b) + "). GSL integrity check failed", SOURCE, __LINE__);
    }
    return result;
  }
}
