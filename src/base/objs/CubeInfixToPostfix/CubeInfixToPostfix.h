#ifndef CubeInfixToPostfix_h
#define CubeInfixToPostfix_h

#include "InfixToPostfix.h"

namespace Orva {

  /**
   * The converter of cube equations: besides the base vocabulary it knows the
   * cube operands "f1", "f2", ... ("f" followed by one or more digits), each a
   * named value entered in the table the first time it is met.
   */
  class CubeInfixToPostfix : public InfixToPostfix {
    public:
      CubeInfixToPostfix();
      ~CubeInfixToPostfix() override;

      bool IsKnownSymbol(iString token) override;
      InfixOperator *FindOperator(iString token) override;

    private:
      static bool isCubeOperand(const iString &token);
  };
}

#endif
