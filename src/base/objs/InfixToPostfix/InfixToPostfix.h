#ifndef InfixToPostfix_h
#define InfixToPostfix_h

#include <QList>
#include <QStack>

#include "iString.h"

namespace Orva {

  /**
   * One entry of the operator table of InfixToPostfix: the spelling looked up
   * in an equation, the token written to the postfix text, the binding
   * strength on the operator stack (higher binds tighter; -1 for "(", "," and
   * every function) and whether it is a function.
   */
  struct InfixOperator {
    InfixOperator() : precedence(0), isFunction(false) {
    }

    InfixOperator(int prec, const iString &inString, const iString &outString = "",
                  bool isFunc = false)
        : precedence(prec), inputString(inString),
          outputString(outString.empty() ? inString : outString), isFunction(isFunc) {
    }

    int precedence;
    iString inputString;
    iString outputString;
    bool isFunction;
  };

  /**
   * A named operation with an argument list (numArguments 1 or 2), or a named
   * value (numArguments 0) such as "pi".
   */
  struct InfixFunction : public InfixOperator {
    InfixFunction(const iString &name, int argCount)
        : InfixOperator(-1, name, name, true), numArguments(argCount) {
    }

    int numArguments;
  };

  /**
   * Converts an arithmetic equation in infix notation, for example
   * "max(a, 2) * -sqrt(4)", into a postfix text of blank-separated tokens in
   * which every operator and function follows its operands.
   *
   * The equation is first tokenized: words and numbers stay whole, brackets
   * and braces become parentheses, a minus is told apart as negation ("--")
   * or subtraction, the text is lower-cased, and every function call is
   * rewritten fully parenthesized so that precedence cannot split it. The
   * tokens are then converted with an operator stack; every binary operator,
   * "^" included, is left-associative.
   *
   * The words known to the converter come from its table of operators and
   * functions; derived classes extend the vocabulary through IsKnownSymbol
   * and FindOperator. Nothing is evaluated here.
   */
  class InfixToPostfix {
    public:
      InfixToPostfix();
      virtual ~InfixToPostfix();

      InfixToPostfix(const InfixToPostfix &) = delete;
      InfixToPostfix &operator=(const InfixToPostfix &) = delete;

      iString Convert(const iString &infix);
      iString TokenizeEquation(const iString &infix);
      iString FormatFunctionCalls(iString equation);
      iString CleanSpaces(iString equation);

      bool IsFunction(iString token);
      virtual bool IsKnownSymbol(iString token);
      virtual InfixOperator *FindOperator(iString token);

      void AddOperator(iString &postfix, const InfixOperator &op,
                       QStack<InfixOperator> &pending);
      void CloseParenthesis(iString &postfix, QStack<InfixOperator> &pending);
      bool CheckArgument(iString functionName, int argumentIndex, iString argument);

      void Initialize();
      void Uninitialize();

    protected:
      //! The table of known operators and functions, owned by this object.
      QList<InfixOperator *> p_operators;

    private:
      iString formatFunctionCalls(iString equation, int depth);
  };
}

#endif
