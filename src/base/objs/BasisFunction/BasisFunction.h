#ifndef BasisFunction_h
#define BasisFunction_h

#include <string>
#include <vector>

namespace Orva {
  /**
   * A linear model for least-squares fitting: a named function of a fixed
   * number of variables, written as the sum of coefficient i times term i.
   *
   * Expand() turns one set of variable values into the term values; the base
   * form takes the variables themselves as the terms, so a plain
   * BasisFunction models a function linear in its variables. Evaluate()
   * expands and sums. The coefficients stay empty until a solver writes them
   * with SetCoefficients().
   */
  class BasisFunction {
    public:
      BasisFunction(const std::string &name, int variableCount,
                    int coefficientCount);
      virtual ~BasisFunction();

      virtual void Expand(const std::vector<double> &vars);

      double Evaluate(const std::vector<double> &vars);
      void SetCoefficients(const std::vector<double> &coefs);

      //! The basis name.
      std::string Name() const { return p_name; }
      //! The number of variables the function takes.
      int VariableCount() const { return p_variableCount; }
      //! The number of coefficients (and of terms an expansion produces).
      int CoefficientCount() const { return p_coefficientCount; }

      double Coefficient(int i) const;
      double Term(int i) const;

    protected:
      std::string p_name;                //!< The basis name
      int p_variableCount;               //!< Number of variables
      int p_coefficientCount;            //!< Number of coefficients and terms
      std::vector<double> p_coefficients; //!< Coefficients, empty until set
      std::vector<double> p_termValues;   //!< Terms of the latest expansion
  };
}

#endif
