#include "InfixToPostfix.h"

#include <cctype>
#include <vector>

#include "iException.h"

namespace Orva {

  namespace {
    //! Function calls nested deeper than this are refused (the rewriting recurses per level).
    const int maximumNesting = 1000;

    /**
     * The blank-separated tokens of a text, taken one after the other; the
     * token just taken can be put back.
     */
    class Tokens {
      public:
        explicit Tokens(const std::string &text) : m_next(0) {
          iString::Split(' ', text, m_words, false);
        }

        bool empty() const {
          return m_next >= m_words.size();
        }

        //! The next token, or an empty one when none is left.
        iString take() {
          while (m_next < m_words.size()) {
            const std::string &w = m_words[m_next++];
            if (!w.empty()) return w;
          }
          return iString();
        }

        //! Puts back the token just taken (nothing for the empty one).
        void putBack(const iString &token) {
          if (!token.empty()) m_next--;
        }

      private:
        std::vector<std::string> m_words;
        size_t m_next;
    };

    iException &userError(const std::string &message, int line) {
      return iException::Message(iException::UserError, message, "InfixToPostfix", line);
    }
  }

  //! A converter with the table of operators and functions.
  InfixToPostfix::InfixToPostfix() {
    Initialize();
  }

  InfixToPostfix::~InfixToPostfix() {
    Uninitialize();
  }

  //! Fills the table: the binary operators, "(" and ",", then the functions.
  void InfixToPostfix::Initialize() {
    p_operators.push_back(new InfixOperator(7, "^"));
    p_operators.push_back(new InfixOperator(5, "/"));
    p_operators.push_back(new InfixOperator(5, "*"));
    p_operators.push_back(new InfixOperator(3, "<<"));
    p_operators.push_back(new InfixOperator(3, ">>"));
    p_operators.push_back(new InfixOperator(2, "+"));
    p_operators.push_back(new InfixOperator(2, "-"));
    p_operators.push_back(new InfixOperator(1, ">"));
    p_operators.push_back(new InfixOperator(1, "<"));
    p_operators.push_back(new InfixOperator(1, ">="));
    p_operators.push_back(new InfixOperator(1, "<="));
    p_operators.push_back(new InfixOperator(1, "=="));
    p_operators.push_back(new InfixOperator(1, "!="));
    p_operators.push_back(new InfixOperator(-1, "("));
    p_operators.push_back(new InfixOperator(-1, ","));

    static const struct { const char *name; int arguments; } functions[] = {
      {"--", 1}, {"sqrt", 1}, {"abs", 1},
      {"sin", 1}, {"cos", 1}, {"tan", 1},
      {"csc", 1}, {"sec", 1}, {"cot", 1},
      {"asin", 1}, {"acos", 1}, {"atan", 1}, {"atan2", 2},
      {"sinh", 1}, {"cosh", 1}, {"tanh", 1},
      {"asinh", 1}, {"acosh", 1}, {"atanh", 1},
      {"log", 1}, {"log10", 1}, {"ln", 1},
      {"cubemin", 1}, {"cubemax", 1}, {"linemin", 1}, {"linemax", 1},
      {"min", 2}, {"max", 2},
      {"line", 0}, {"sample", 0}, {"band", 0}, {"pi", 0}, {"e", 0}
    };
    for (const auto &f : functions) p_operators.push_back(new InfixFunction(f.name, f.arguments));
  }

  //! Deletes every table entry, also those a derived class added.
  void InfixToPostfix::Uninitialize() {
    for (InfixOperator *op : p_operators) delete op;
    p_operators.clear();
  }

  /**
   * The postfix text of an infix equation: tokens separated by single blanks.
   * Throws a USER ERROR when the equation is malformed.
   */
  iString InfixToPostfix::Convert(const iString &infix) {
    Tokens tokens(TokenizeEquation(infix));
    iString postfix;
    QStack<InfixOperator> pending;
    int operands = 0;
    int operators = 0;

    while (!tokens.empty()) {
      iString token = tokens.take();
      if (token.empty()) break;

      if (token == "(") {
        pending.push(*FindOperator("("));
      }
      else if (token == ")") {
        CloseParenthesis(postfix, pending);
      }
      else if (IsKnownSymbol(token)) {
        const InfixOperator *op = FindOperator(token);
        AddOperator(postfix, *op, pending);
        if (!op->isFunction) {
          operators++;
          operands = 0;
          if (operators > 1) {
            throw userError("Missing an operand near the operator '" + token + "'.", __LINE__);
          }
        }
        else if (static_cast<const InfixFunction *>(op)->numArguments > 0) {
          operands = 0;
          operators = 1;
        }
        else {
          operands++;
          operators = 0;
        }
      }
      else {
        try {
          token.ToDouble();
        }
        catch (iException &) {
          iException::Clear();
          throw userError("The operator '" + token + "' is not recognized.", __LINE__);
        }
        postfix += " " + token + " ";
        operands++;
        operators = 0;
      }

      if (operands > 1) {
        throw userError("Missing an operator before " + token + ".", __LINE__);
      }
    }

    while (!pending.empty()) {
      InfixOperator top = pending.pop();
      if (top.outputString == "(") {
        throw userError("There are too many opening parentheses ('(') in the equation.",
                        __LINE__);
      }
      postfix += " " + top.outputString + " ";
    }

    postfix.Remove(",");
    return CleanSpaces(postfix);
  }

  /**
   * Pushes op on the pending stack after writing out the pending operators
   * that bind at least as tightly (so equal precedence is left-associative),
   * down to the nearest "(".
   */
  void InfixToPostfix::AddOperator(iString &postfix, const InfixOperator &op,
                                   QStack<InfixOperator> &pending) {
    while (!pending.empty()) {
      InfixOperator top = pending.pop();
      if (top.inputString == "(" || top.precedence < op.precedence) {
        pending.push(top);
        break;
      }
      postfix += " " + top.outputString + " ";
    }
    pending.push(op);
  }

  //! Writes out the pending operators back to the matching "(", which is dropped.
  void InfixToPostfix::CloseParenthesis(iString &postfix, QStack<InfixOperator> &pending) {
    while (true) {
      if (pending.empty()) {
        throw userError("There are too many closing parentheses (')') in the equation.",
                        __LINE__);
      }
      InfixOperator top = pending.pop();
      if (top.inputString == "(") return;
      postfix += " " + top.outputString + " ";
    }
  }

  /**
   * The equation as blank-separated lower-case tokens: brackets and braces
   * become parentheses, a minus becomes negation ("--") at the start or
   * after "(", "/", "*" or "+" and subtraction elsewhere (but stays part of a
   * number's exponent), and every function call is fully parenthesized.
   */
  iString InfixToPostfix::TokenizeEquation(const iString &infix) {
    iString out;
    const int length = (int) infix.size();
    for (int i = 0; i < length; i++) {
      const char c = infix[i];
      const unsigned char uc = (unsigned char) c;

      if (std::isalnum(uc) || std::isspace(uc) || c == '.') {
        out += c;
        continue;
      }
      if (c == '[' || c == '{') {
        out += " ( ";
        continue;
      }
      if (c == ']' || c == '}') {
        out += " ) ";
        continue;
      }
      if (i + 1 < length) {
        std::string pair = infix.substr(i, 2);
        if (pair == "--" || pair == "<<" || pair == ">>" || pair == ">=" || pair == "<=" ||
            pair == "==" || pair == "!=") {
          out += " " + pair + " ";
          i++;
          continue;
        }
      }
      if (c == '-') {
        if (i > 1 && (infix[i - 1] == 'e' || infix[i - 1] == 'E') &&
            std::isalnum((unsigned char) infix[i - 2])) {
          out += c;
          continue;
        }
        int before = i - 1;
        while (before >= 0 && infix[before] == ' ') before--;
        if (before < 0 || infix[before] == '(' || infix[before] == '/' ||
            infix[before] == '*' || infix[before] == '+') {
          out += " -- ";
        }
        else {
          out += " - ";
        }
        continue;
      }
      out += " ";
      out += c;
      out += " ";
    }

    out.DownCase();
    return CleanSpaces(FormatFunctionCalls(out));
  }

  /**
   * Rewrites every function call fully parenthesized: name(a1, ..., an)
   * becomes ( name ( ( A1 ) , ... An ) ) with every argument rewritten in
   * turn, and a named value (name or name()) becomes ( name ( ) ).
   */
  iString InfixToPostfix::FormatFunctionCalls(iString equation) {
    return formatFunctionCalls(equation, 0);
  }

  //! FormatFunctionCalls at the given nesting depth of function calls.
  iString InfixToPostfix::formatFunctionCalls(iString equation, int depth) {
    if (depth > maximumNesting) {
      throw userError("Function calls are nested more than " + iString(maximumNesting) +
                      " deep in the equation.", __LINE__);
    }

    Tokens tokens(equation);
    iString result;

    while (!tokens.empty()) {
      iString token = tokens.take();
      if (token.empty()) break;
      if (!IsFunction(token)) {
        result += " " + token;
        continue;
      }

      const InfixFunction *func = static_cast<const InfixFunction *>(FindOperator(token));
      const iString name = func->inputString;
      result += " ( " + func->outputString + " (";

      if (func->numArguments == 0) {
        iString next = tokens.take();
        if (next != "(") {
          tokens.putBack(next);
        }
        else if (tokens.take() != ")") {
          throw userError("The function " + name + " should not have any arguments.",
                          __LINE__);
        }
        result += " ) ) ";
        continue;
      }

      iString next = tokens.take();
      if (next != "(") {
        if (func->numArguments > 1 || name != "--") {
          throw userError("Missing parenthesis after " + name, __LINE__);
        }
        // Negation of the single operand or call that follows.
        if (IsFunction(next)) {
          iString after = tokens.take();
          if (after != "(") {
            tokens.putBack(after);
            result += " " + formatFunctionCalls(next, depth) + " ) ) ";
          }
          else {
            iString call = next + " (";
            int level = 0;
            while (level >= 0) {
              iString t = tokens.take();
              if (t.empty()) {
                throw userError("Missing closing parentheses after '" + next + "'.", __LINE__);
              }
              if (t == "(") level++;
              if (t == ")") level--;
              call += " " + t;
            }
            result += " " + formatFunctionCalls(call, depth) + " ) ) ";
          }
        }
        else {
          result += " " + formatFunctionCalls(next, depth) + " ) ) ";
        }
        continue;
      }

      // The argument list.
      iString argument;
      int level = 0;
      int index = 0;
      const int last = func->numArguments - 1;
      while (index < func->numArguments) {
        iString t = tokens.take();
        if (t.empty()) {
          throw userError("The definition of '" + name + "' is not complete.", __LINE__);
        }
        if (t == "(") {
          level++;
          argument += " (";
        }
        else if (t == ")") {
          if (level != 0) argument += " )";
          level--;
        }
        else if (t == "," && level == 0) {
          CheckArgument(name, index, argument);
          argument = formatFunctionCalls(argument, depth + 1);
          result += " ( " + argument + " ) , ";
          argument.clear();
          if (index + 1 == func->numArguments) {
            throw userError("There were too many arguments supplied to the function '" +
                            name + "'.", __LINE__);
          }
          index++;
        }
        else {
          argument += " " + t;
        }

        if (index != last && level == -1) {
          throw userError("There were not enough arguments supplied to the function '" +
                          name + "'.", __LINE__);
        }
        if (index == last && level == -1) {
          CheckArgument(name, index, argument);
          argument = formatFunctionCalls(argument, depth + 1);
          result += " " + argument + " ) ) ";
          break;
        }
      }
    }

    return result;
  }

  //! The words of the text joined by single blanks.
  iString InfixToPostfix::CleanSpaces(iString equation) {
    std::vector<std::string> words;
    iString::Split(' ', equation, words, false);
    iString result;
    for (const std::string &w : words) {
      if (w.empty()) continue;
      if (!result.empty()) result += " ";
      result += w;
    }
    return result;
  }

  //! True when the token is known and names a function.
  bool InfixToPostfix::IsFunction(iString token) {
    return IsKnownSymbol(token) && FindOperator(token)->isFunction;
  }

  //! True when some table entry is spelled like the token.
  bool InfixToPostfix::IsKnownSymbol(iString token) {
    for (const InfixOperator *op : p_operators) {
      if (op->inputString == token) return true;
    }
    return false;
  }

  //! The first table entry spelled like the token; it stays owned by the table.
  InfixOperator *InfixToPostfix::FindOperator(iString token) {
    for (InfixOperator *op : p_operators) {
      if (op->inputString == token) return op;
    }
    throw userError("The operator '" + token + "' is not recognized.", __LINE__);
  }

  /**
   * True when the argument of a call holds more than blanks and parentheses;
   * otherwise throws a USER ERROR naming the argument (counted from 1).
   */
  bool InfixToPostfix::CheckArgument(iString functionName, int argumentIndex,
                                     iString argument) {
    argument.Remove(" ()");
    if (argument.empty()) {
      throw userError("Argument " + iString(argumentIndex + 1) + " in function " +
                      functionName + " must not be empty.", __LINE__);
    }
    return true;
  }
}
