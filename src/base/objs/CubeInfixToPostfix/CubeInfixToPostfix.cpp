#include "CubeInfixToPostfix.h"

#include <cctype>

#include "iException.h"

namespace Orva {

  CubeInfixToPostfix::CubeInfixToPostfix() {
  }

  CubeInfixToPostfix::~CubeInfixToPostfix() {
  }

  //! True for "f" followed by one or more decimal digits.
  bool CubeInfixToPostfix::isCubeOperand(const iString &token) {
    if (token.size() < 2 || token[0] != 'f') return false;
    for (size_t i = 1; i < token.size(); i++) {
      if (!std::isdigit((unsigned char) token[i])) return false;
    }
    return true;
  }

  //! True for the words of the base table and for cube operands.
  bool CubeInfixToPostfix::IsKnownSymbol(iString token) {
    return InfixToPostfix::IsKnownSymbol(token) || isCubeOperand(token);
  }

  /**
   * The table entry of the token; a cube operand not yet in the table is
   * entered as a named value first.
   */
  InfixOperator *CubeInfixToPostfix::FindOperator(iString token) {
    if (InfixToPostfix::IsKnownSymbol(token)) return InfixToPostfix::FindOperator(token);
    if (isCubeOperand(token)) {
      p_operators.push_back(new InfixFunction(token, 0));
      return p_operators.back();
    }
    throw iException::Message(iException::UserError,
                              "The operator '" + token + "' is not recognized.",
                              "CubeInfixToPostfix", __LINE__);
  }
}
