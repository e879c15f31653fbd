#ifndef Calculator_h
#define Calculator_h

#include <QStack>
#include <QVector>

namespace Orva {
  class Buffer;

  /**
   * A stack machine for postfix arithmetic over lines of pixels.
   *
   * Operands are vectors of doubles; a one-element vector is a scalar and is
   * spread over the other operand of a binary operation. Each operation pops
   * its operands (the last pushed is the last operand, so "7 2 -" is 5),
   * computes element by element and pushes one result vector.
   *
   * Special pixels travel through the arithmetic as plain IEEE values:
   * Push(Buffer &) turns Null into NaN, the high saturations into the largest
   * finite double and the low saturations into its negative; Pop(true) turns
   * NaN back into Null, +infinity into Hrs, and -infinity and the negative
   * of the largest double (a low saturation still) into Lrs.
   */
  class Calculator {
    public:
      Calculator();
      virtual ~Calculator();

      void Push(double scalar);
      void Push(QVector<double> &values);
      void Push(Buffer &buff);
      QVector<double> Pop(bool keepSpecials = false);
      void PrintTop();
      bool Empty();
      int StackSize();
      virtual void Clear();

      // Arithmetic
      void Negative();
      void Multiply();
      void Add();
      void Subtract();
      void Divide();
      void Modulus();
      void Exponent();
      void SquareRoot();
      void AbsoluteValue();
      void Log();
      void Log10();

      // Shifts, line extremes and pixel extremes
      void LeftShift();
      void RightShift();
      void MinimumLine();
      void MaximumLine();
      void MinimumPixel();
      void MaximumPixel();

      // Comparisons and bitwise operations
      void GreaterThan();
      void LessThan();
      void Equal();
      void LessThanOrEqual();
      void GreaterThanOrEqual();
      void NotEqual();
      void And();
      void Or();

      // Trigonometry
      void Sine();
      void Cosine();
      void Tangent();
      void Secant();
      void Cosecant();
      void Cotangent();
      void Arcsine();
      void Arccosine();
      void Arctangent();
      void Arctangent2();
      void SineH();
      void CosineH();
      void TangentH();
      void ArcsineH();
      void ArccosineH();
      void ArctangentH();

      void PerformOperation(QVector<double> &results,
                            QVector<double>::const_iterator arg1Start,
                            QVector<double>::const_iterator arg1End,
                            double operation(double));
      void PerformOperation(QVector<double> &results,
                            QVector<double>::const_iterator arg1Start,
                            QVector<double>::const_iterator arg1End,
                            QVector<double>::const_iterator arg2Start,
                            QVector<double>::const_iterator arg2End,
                            double operation(double, double));

    private:
      void unary(double operation(double));
      void binary(double operation(double, double));
      void binarySwapped(double operation(double, double));
      void shift(int direction);
      void lineExtreme(bool maximum);

      QStack<QVector<double> > p_valStack;
  };

  // Element functions of the operations.
  double NegateOperator(double a);
  double AddOperator(double a, double b);
  double SubtractOperator(double a, double b);
  double MultiplyOperator(double a, double b);
  double DivideOperator(double a, double b);
  double GreaterThanOperator(double a, double b);
  double LessThanOperator(double a, double b);
  double GreaterThanOrEqualOperator(double a, double b);
  double LessThanOrEqualOperator(double a, double b);
  double EqualOperator(double a, double b);
  double NotEqualOperator(double a, double b);
  double BitwiseAndOperator(double a, double b);
  double BitwiseOrOperator(double a, double b);
  double ModulusOperator(double a, double b);
  double MaximumOperator(double a, double b);
  double MinimumOperator(double a, double b);
  double CotangentOperator(double a);
  double SecantOperator(double a);
  double CosecantOperator(double a);
  int Round(double a);
}

#endif
