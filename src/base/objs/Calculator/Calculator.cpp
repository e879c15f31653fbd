#include "Calculator.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <iostream>

#include "Buffer.h"
#include "iException.h"
#include "SpecialPixel.h"

namespace Orva {

  namespace {
    iException &mathError(const std::string &message, int line) {
      return iException::Message(iException::MathError, message, "Calculator", line);
    }

    //! a rounded half away from zero, still as a double.
    double roundedHalfAway(double a) {
      return (a > 0.0) ? std::trunc(a + 0.5) : std::trunc(a - 0.5);
    }

    /**
     * a rounded half away from zero, when that is a 32-bit integer; false for
     * NaN and for values that round outside the range.
     */
    bool roundedInt(double a, int &result) {
      if (std::isnan(a)) return false;
      double r = roundedHalfAway(a);
      if (r > (double) INT_MAX || r < (double) INT_MIN) return false;
      result = (int) r;
      return true;
    }

    //! True for the values the line extremes look at: neither NaN nor special.
    bool isValid(double a) {
      return !std::isnan(a) && !(a < ValidMinimum);
    }
  }

  // ----------------------------------------------------------- element functions

  double NegateOperator(double a) {
    return -a;
  }

  double AddOperator(double a, double b) {
    return a + b;
  }

  double SubtractOperator(double a, double b) {
    return a - b;
  }

  double MultiplyOperator(double a, double b) {
    return a * b;
  }

  double DivideOperator(double a, double b) {
    return a / b;
  }

  double GreaterThanOperator(double a, double b) {
    return a > b ? 1.0 : 0.0;
  }

  double LessThanOperator(double a, double b) {
    return a < b ? 1.0 : 0.0;
  }

  double GreaterThanOrEqualOperator(double a, double b) {
    return a >= b ? 1.0 : 0.0;
  }

  double LessThanOrEqualOperator(double a, double b) {
    return a <= b ? 1.0 : 0.0;
  }

  double EqualOperator(double a, double b) {
    return a == b ? 1.0 : 0.0;
  }

  double NotEqualOperator(double a, double b) {
    return a != b ? 1.0 : 0.0;
  }

  //! Bitwise and of the rounded operands; NaN when either does not round to a 32-bit integer.
  double BitwiseAndOperator(double a, double b) {
    int x, y;
    if (!roundedInt(a, x) || !roundedInt(b, y)) return NAN;
    return (double) (x & y);
  }

  //! Bitwise or of the rounded operands; NaN when either does not round to a 32-bit integer.
  double BitwiseOrOperator(double a, double b) {
    int x, y;
    if (!roundedInt(a, x) || !roundedInt(b, y)) return NAN;
    return (double) (x | y);
  }

  /**
   * The remainder of the truncating division of the rounded operands (its
   * sign follows a); NaN when either does not round to a 32-bit integer or b
   * rounds to 0.
   */
  double ModulusOperator(double a, double b) {
    int x, y;
    if (!roundedInt(a, x) || !roundedInt(b, y) || y == 0) return NAN;
    if (y == -1) return 0.0;   // also for INT_MIN, whose quotient would overflow
    return (double) (x % y);
  }

  double MaximumOperator(double a, double b) {
    return a > b ? a : b;
  }

  double MinimumOperator(double a, double b) {
    return b > a ? a : b;
  }

  double CotangentOperator(double a) {
    return 1.0 / std::tan(a);
  }

  double SecantOperator(double a) {
    return 1.0 / std::cos(a);
  }

  double CosecantOperator(double a) {
    return 1.0 / std::sin(a);
  }

  /**
   * a rounded half away from zero as a 32-bit integer. Values beyond the
   * range saturate at its ends; NaN gives 0.
   */
  int Round(double a) {
    if (std::isnan(a)) return 0;
    double r = roundedHalfAway(a);
    if (r >= (double) INT_MAX) return INT_MAX;
    if (r <= (double) INT_MIN) return INT_MIN;
    return (int) r;
  }

  // ------------------------------------------------------------------ the stack

  Calculator::Calculator() {
  }

  Calculator::~Calculator() {
  }

  //! Pushes a one-element vector.
  void Calculator::Push(double scalar) {
    p_valStack.push(QVector<double>(1, scalar));
  }

  //! Pushes a copy of the values, which must not be empty.
  void Calculator::Push(QVector<double> &values) {
    if (values.isEmpty()) {
      throw mathError("Cannot push an empty vector onto the stack.", __LINE__);
    }
    p_valStack.push(values);
  }

  /**
   * Pushes the pixels of a buffer: Null as NaN, Hrs and His as the largest
   * finite double, Lrs and Lis as its negative, any other special value as 0.
   */
  void Calculator::Push(Buffer &buff) {
    if (buff.size() < 1) {
      throw mathError("Cannot push an empty vector onto the stack.", __LINE__);
    }
    QVector<double> values(buff.size());
    const double *pixels = buff.DoubleBuffer();
    for (int i = 0; i < buff.size(); i++) {
      double v = pixels[i];
      if (!(v < ValidMinimum)) values[i] = v;
      else if (IsNullPixel(v)) values[i] = NAN;
      else if (IsHrsPixel(v) || IsHisPixel(v)) values[i] = DBL_MAX;
      else if (IsLrsPixel(v) || IsLisPixel(v)) values[i] = -DBL_MAX;
      else values[i] = 0.0;
    }
    p_valStack.push(values);
  }

  /**
   * Removes and returns the top vector. With keepSpecials, NaN becomes Null,
   * +infinity Hrs, and -infinity and the largest negative double (the value
   * low saturations are pushed as, whose bits are those of Hrs) become Lrs.
   */
  QVector<double> Calculator::Pop(bool keepSpecials) {
    if (p_valStack.isEmpty()) {
      throw mathError("Stack is empty, cannot perform any more operations.", __LINE__);
    }
    QVector<double> top = p_valStack.pop();
    if (keepSpecials) {
      for (double &v : top) {
        if (std::isnan(v)) v = Null;
        else if (v > DBL_MAX) v = Hrs;
        else if (v <= -DBL_MAX) v = Lrs;
      }
    }
    return top;
  }

  //! Writes the top vector as "[ v1 v2 ... ]" to standard output.
  void Calculator::PrintTop() {
    if (p_valStack.isEmpty()) return;
    std::cout << "[ ";
    for (double v : p_valStack.top()) std::cout << v << " ";
    std::cout << "]" << std::endl;
  }

  bool Calculator::Empty() {
    return p_valStack.isEmpty();
  }

  int Calculator::StackSize() {
    return p_valStack.size();
  }

  void Calculator::Clear() {
    p_valStack.clear();
  }

  // ------------------------------------------------------------ element loops

  //! results[i] = operation(arg1[i]) over the operand.
  void Calculator::PerformOperation(QVector<double> &results,
                                    QVector<double>::const_iterator arg1Start,
                                    QVector<double>::const_iterator arg1End,
                                    double operation(double)) {
    results.resize((int) (arg1End - arg1Start));
    double *out = results.data();
    for (QVector<double>::const_iterator a = arg1Start; a != arg1End; ++a) {
      *out++ = operation(*a);
    }
  }

  /**
   * results[i] = operation(arg1[i], arg2[i]); a one-element operand supplies
   * its value at every position, otherwise the lengths must be equal.
   */
  void Calculator::PerformOperation(QVector<double> &results,
                                    QVector<double>::const_iterator arg1Start,
                                    QVector<double>::const_iterator arg1End,
                                    QVector<double>::const_iterator arg2Start,
                                    QVector<double>::const_iterator arg2End,
                                    double operation(double, double)) {
    const int size1 = (int) (arg1End - arg1Start);
    const int size2 = (int) (arg2End - arg2Start);
    if (size1 != 1 && size2 != 1 && size1 != size2) {
      throw mathError("Cannot operate on vectors of differing sizes.", __LINE__);
    }
    const int size = (size1 > size2) ? size1 : size2;
    results.resize(size);
    double *out = results.data();
    if (size1 == size2) {
      for (int i = 0; i < size; i++) out[i] = operation(arg1Start[i], arg2Start[i]);
    }
    else if (size1 == 1) {
      const double a = *arg1Start;
      for (int i = 0; i < size; i++) out[i] = operation(a, arg2Start[i]);
    }
    else {
      const double b = *arg2Start;
      for (int i = 0; i < size; i++) out[i] = operation(arg1Start[i], b);
    }
  }

  //! Pops one operand and pushes operation of every element.
  void Calculator::unary(double operation(double)) {
    QVector<double> a = Pop();
    QVector<double> result;
    PerformOperation(result, a.constBegin(), a.constEnd(), operation);
    p_valStack.push(result);
  }

  //! Pops y, then x, and pushes operation(x, y) element by element.
  void Calculator::binary(double operation(double, double)) {
    QVector<double> y = Pop();
    QVector<double> x = Pop();
    QVector<double> result;
    PerformOperation(result, x.constBegin(), x.constEnd(), y.constBegin(), y.constEnd(),
                     operation);
    p_valStack.push(result);
  }

  //! Pops y, then x, and pushes operation(y, x) element by element.
  void Calculator::binarySwapped(double operation(double, double)) {
    QVector<double> y = Pop();
    QVector<double> x = Pop();
    QVector<double> result;
    PerformOperation(result, y.constBegin(), y.constEnd(), x.constBegin(), x.constEnd(),
                     operation);
    p_valStack.push(result);
  }

  // ---------------------------------------------------------------- operations

  void Calculator::Negative() {
    unary(NegateOperator);
  }

  void Calculator::Multiply() {
    binary(MultiplyOperator);
  }

  void Calculator::Add() {
    binary(AddOperator);
  }

  void Calculator::Subtract() {
    binary(SubtractOperator);
  }

  void Calculator::Divide() {
    binary(DivideOperator);
  }

  void Calculator::Modulus() {
    binary(ModulusOperator);
  }

  void Calculator::Exponent() {
    binary([](double x, double y) { return std::pow(x, y); });
  }

  void Calculator::SquareRoot() {
    unary([](double a) { return std::sqrt(a); });
  }

  void Calculator::AbsoluteValue() {
    unary([](double a) { return std::fabs(a); });
  }

  void Calculator::Log() {
    unary([](double a) { return std::log(a); });
  }

  void Calculator::Log10() {
    unary([](double a) { return std::log10(a); });
  }

  void Calculator::LeftShift() {
    shift(1);
  }

  void Calculator::RightShift() {
    shift(-1);
  }

  /**
   * Pops a scalar shift amount k and a vector x and pushes x moved by k
   * places (element i is x[i + direction * k], NaN outside x).
   */
  void Calculator::shift(int direction) {
    QVector<double> amount = Pop();
    if (amount.size() != 1) {
      throw mathError("Must use scalars for shifting.", __LINE__);
    }
    QVector<double> x = Pop();
    const int size = x.size();
    double k = std::trunc(amount[0]);
    if (!std::isfinite(k) || k > size) {
      throw mathError("Shift value must be <= to number of samples.", __LINE__);
    }
    // Every amount beyond the length moves the whole vector out.
    const int places = direction * (int) (k < -size ? -size : k);

    QVector<double> result(size);
    for (int i = 0; i < size; i++) {
      long long from = (long long) i + places;
      result[i] = (from >= 0 && from < size) ? x[(int) from] : NAN;
    }
    p_valStack.push(result);
  }

  void Calculator::MinimumLine() {
    lineExtreme(false);
  }

  void Calculator::MaximumLine() {
    lineExtreme(true);
  }

  /**
   * Pops a vector and pushes the minimum or maximum of its valid elements
   * (neither NaN nor below ValidMinimum), or NaN when it has none.
   */
  void Calculator::lineExtreme(bool maximum) {
    QVector<double> v = Pop();
    double m = NAN;
    bool found = false;
    for (double e : v) {
      if (!isValid(e)) continue;
      if (!found || (maximum ? e > m : e < m)) m = e;
      found = true;
    }
    p_valStack.push(QVector<double>(1, m));
  }

  //! y where y is below x, else x (so x whenever either is NaN).
  void Calculator::MinimumPixel() {
    binarySwapped(MinimumOperator);
  }

  //! y where y is above x, else x (so x whenever either is NaN).
  void Calculator::MaximumPixel() {
    binarySwapped(MaximumOperator);
  }

  void Calculator::GreaterThan() {
    binary(GreaterThanOperator);
  }

  void Calculator::LessThan() {
    binary(LessThanOperator);
  }

  void Calculator::Equal() {
    binary(EqualOperator);
  }

  void Calculator::LessThanOrEqual() {
    binary(LessThanOrEqualOperator);
  }

  void Calculator::GreaterThanOrEqual() {
    binary(GreaterThanOrEqualOperator);
  }

  void Calculator::NotEqual() {
    binary(NotEqualOperator);
  }

  void Calculator::And() {
    binary(BitwiseAndOperator);
  }

  void Calculator::Or() {
    binary(BitwiseOrOperator);
  }

  void Calculator::Sine() {
    unary([](double a) { return std::sin(a); });
  }

  void Calculator::Cosine() {
    unary([](double a) { return std::cos(a); });
  }

  void Calculator::Tangent() {
    unary([](double a) { return std::tan(a); });
  }

  void Calculator::Secant() {
    unary(SecantOperator);
  }

  void Calculator::Cosecant() {
    unary(CosecantOperator);
  }

  void Calculator::Cotangent() {
    unary(CotangentOperator);
  }

  void Calculator::Arcsine() {
    unary([](double a) { return std::asin(a); });
  }

  void Calculator::Arccosine() {
    unary([](double a) { return std::acos(a); });
  }

  void Calculator::Arctangent() {
    unary([](double a) { return std::atan(a); });
  }

  void Calculator::Arctangent2() {
    binary([](double x, double y) { return std::atan2(x, y); });
  }

  void Calculator::SineH() {
    unary([](double a) { return std::sinh(a); });
  }

  void Calculator::CosineH() {
    unary([](double a) { return std::cosh(a); });
  }

  void Calculator::TangentH() {
    unary([](double a) { return std::tanh(a); });
  }

  void Calculator::ArcsineH() {
    unary([](double a) { return std::asinh(a); });
  }

  void Calculator::ArccosineH() {
    unary([](double a) { return std::acosh(a); });
  }

  void Calculator::ArctangentH() {
    unary([](double a) { return std::atanh(a); });
  }
}
