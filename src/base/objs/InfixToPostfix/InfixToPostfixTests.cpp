/*
 * Runs InfixToPostfix through its public methods, from whole equations down to single table
 * lookups. Two tests feed tables of equations to Convert and compare either the postfix text or
 * the user error it raises. The others cover the nesting limit, the token text that
 * TokenizeEquation and its helpers hand on to the operator stack, and the operator table. Each
 * test builds its own converter, so no state passes between tests.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "InfixToPostfix.h"
#include "OrvaTestSupport.h"

using namespace Orva;
using OrvaTest::expectError;

namespace {
  // Filled by position from the braces in the case table, so the order of the two members matters.
  struct Conversion {
    std::string infix;
    std::string postfix;
  };

  struct Failure {
    std::string infix;
    std::string message;
  };

  //! n calls of sqrt nested in one another around the number 1.
  std::string nestedCalls(int n) {
    // For n = 2 the text is "sqrt(sqrt(1))"; n = 0 gives just "1".
    std::string text;
    for (int i = 0; i < n; i++) text += "sqrt(";
    return text + "1" + std::string(n, ')');
  }
}

TEST(InfixToPostfix, ConvertsPrecedenceNegationAndCalls) {
  // In "1+2*3" the "*" (5) binds tighter than the pending "+" (2), so "+" stays on the stack and
  // is written last. Shifts (3) bind tighter than "+", hence "1 2 << 3 +".
  const std::vector<Conversion> cases = {
    {"1+2*3", "1 2 3 * +"},
    {"1<2+1", "1 2 1 + <"},
    {"2 * 3 ^ 2", "2 3 2 ^ *"},
    {"1 << 2 + 3", "1 2 << 3 +"},
    {"1 == 2 != 0", "1 2 == 0 !="},
    {"1 >= 2 <= 3", "1 2 >= 3 <="},
    // Every binary operator is left-associative, "^" too.
    {"2^3^2", "2 3 ^ 2 ^"},
    {"10 / 5 / 2", "10 5 / 2 /"},
    {"8 - 2 - 1", "8 2 - 1 -"},
    // Negation takes the one operand or call that follows it.
    {"-2^2", "2 -- 2 ^"},
    {"-(1+2)", "1 2 + --"},
    {"2*-3", "2 3 -- *"},
    {"2 / -3", "2 3 -- /"},
    {"1 + -3", "1 3 -- +"},
    {"5--3", "5 3 --"},
    {"-(-(1))", "1 -- --"},
    {"-pi", "pi --"},
    {"-e + 1", "e -- 1 +"},
    {"-sin(1)", "1 sin --"},
    {"-sqrt(max(1, 2))", "1 2 max sqrt --"},
    {"atan2(1, (-2))", "1 2 -- atan2"},
    // Numbers, named values and grouping.
    {"1.5e-3", "1.5e-3"},
    {"1.5E-3 * 2", "1.5e-3 2 *"},
    {"line - 1", "line 1 -"},
    {"[2+1]*3", "2 1 + 3 *"},
    {"{2+1}*3", "2 1 + 3 *"},
    {"pi", "pi"},
    {"pi()", "pi"},
    {"SQRT(4)", "4 sqrt"},
    {"max(1, 2) - 3", "1 2 max 3 -"},
    {"max(min(1, 2), sqrt(4))", "1 2 min 4 sqrt max"},
    {"max((1), ((2)))", "1 2 max"},
    {"max(1 + 2, 3) * 2", "1 2 + 3 max 2 *"},
    {"asinh(1) + linemax(sample)", "1 asinh sample linemax +"},
    {"   1   +   2   ", "1 2 +"},
    // A call right after an operand passes; the calculator finds two operands.
    {"2 sqrt(4)", "2 4 sqrt"},
  };
  // One converter serves all the cases, because Convert keeps its stack and counters in local
  // variables and only reads the table.
  InfixToPostfix converter;
  for (const Conversion &c : cases) {
    EXPECT_EQ(converter.Convert(c.infix), c.postfix) << c.infix;
  }
}

TEST(InfixToPostfix, MalformedEquationsGiveUserErrors) {
  // A minus counts as negation only at the start or after "(", "/", "*" or "+". In "2^-1" it is
  // therefore a second binary operator with no operand between, and is refused. In "line-1" the
  // minus follows an "e" that has a letter before it, so it is kept like an exponent sign and the
  // whole word stays one token.
  const std::vector<Failure> cases = {
    {"x", "The operator 'x' is not recognized."},
    {"f1 + 1", "The operator 'f1' is not recognized."},
    {"7 % 2", "The operator '%' is not recognized."},
    {"1 = 2", "The operator '=' is not recognized."},
    {"1 & 2", "The operator '&' is not recognized."},
    {"1 | 2", "The operator '|' is not recognized."},
    {"line-1", "The operator 'line-1' is not recognized."},
    {"sample-1", "The operator 'sample-1' is not recognized."},
    {"2^-1", "Missing an operand near the operator '-'."},
    {"atan2(1, -2)", "Missing an operand near the operator '-'."},
    {"3 - -2", "Missing an operand near the operator '-'."},
    {"1 + * 2", "Missing an operand near the operator '*'."},
    {"1 2", "Missing an operator before 2."},
    {"pi 2", "Missing an operator before 2."},
    {"1 + 2)", "There are too many closing parentheses (')') in the equation."},
    {"(1 + 2", "There are too many opening parentheses ('(') in the equation."},
    {"pi(1)", "The function pi should not have any arguments."},
    {"sqrt 4", "Missing parenthesis after sqrt"},
    {"max 1, 2", "Missing parenthesis after max"},
    {"-sqrt(4", "Missing closing parentheses after 'sqrt'."},
    {"sqrt(4", "The definition of 'sqrt' is not complete."},
    {"max(1, 2", "The definition of 'max' is not complete."},
    {"max(1)", "There were not enough arguments supplied to the function 'max'."},
    {"sqrt(1, 2)", "There were too many arguments supplied to the function 'sqrt'."},
    {"max(1, 2, 3)", "There were too many arguments supplied to the function 'max'."},
    {"max(, 1)", "Argument 1 in function max must not be empty."},
    {"max(1, ())", "Argument 2 in function max must not be empty."},
    {"sqrt()", "Argument 1 in function sqrt must not be empty."},
  };
  InfixToPostfix converter;
  for (const Failure &c : cases) {
    // Adds the equation to any failure reported inside this pass of the loop.
    SCOPED_TRACE(c.infix);
    expectError([&] { converter.Convert(c.infix); }, iException::UserError, c.message);
  }
  // The converter stays usable after a failure.
  EXPECT_EQ(converter.Convert("1 + 2"), "1 2 +");
}

TEST(InfixToPostfix, DeepNestingIsRefusedBeforeTheStackRunsOut) {
  InfixToPostfix converter;
  // The argument of the k-th nested call is rewritten at depth k, and only a depth above 1000 is
  // refused. So 1000 calls just pass and 1001 fail.
  std::string postfix = converter.Convert(nestedCalls(1000));
  EXPECT_EQ(postfix.substr(0, 7), "1 sqrt ");
  // One character for the operand and five for each " sqrt" make 5001.
  EXPECT_EQ(postfix.size(), std::string("1").size() + 1000 * std::string(" sqrt").size());
  expectError([&] { converter.Convert(nestedCalls(1001)); }, iException::UserError,
              "Function calls are nested more than 1000 deep in the equation.");
}

TEST(InfixToPostfix, TokenizingLowerCasesAndParenthesizesCalls) {
  InfixToPostfix converter;
  // Arguments before the last get parentheses of their own. The unknown word "a" passes here,
  // since only Convert rejects it.
  EXPECT_EQ(converter.TokenizeEquation("MAX(A,2)"), "( max ( ( a ) , 2 ) )");
  EXPECT_EQ(converter.TokenizeEquation("-pi + 1"), "( -- ( ( pi ( ) ) ) ) + 1");
  EXPECT_EQ(converter.TokenizeEquation("2>=[1]"), "2 >= ( 1 )");
  // The first minus follows a digit and is subtraction; the second follows "1e" and stays in the
  // number.
  EXPECT_EQ(converter.TokenizeEquation("4-1e-2"), "4 - 1e-2");
  // FormatFunctionCalls expects tokens already separated by blanks and leaves surplus blanks in
  // its result, so the text is cleaned before comparing.
  EXPECT_EQ(converter.CleanSpaces(converter.FormatFunctionCalls("sqrt ( 4 ) + e")),
            "( sqrt ( 4 ) ) + ( e ( ) )");
  EXPECT_EQ(converter.CleanSpaces("  a   b c  "), "a b c");
  EXPECT_EQ(converter.CleanSpaces("   "), "");
}

TEST(InfixToPostfix, TableLookups) {
  InfixToPostfix converter;
  const struct { const char *token; int precedence; bool function; } entries[] = {
    {"^", 7, false}, {"/", 5, false}, {"*", 5, false}, {"<<", 3, false}, {">>", 3, false},
    {"+", 2, false}, {"-", 2, false}, {">", 1, false}, {"<", 1, false}, {">=", 1, false},
    {"<=", 1, false}, {"==", 1, false}, {"!=", 1, false}, {"(", -1, false}, {",", -1, false},
    {"--", -1, true}, {"atan2", -1, true}, {"pi", -1, true},
  };
  for (const auto &e : entries) {
    // Must stop the test on failure, as FindOperator throws for an unknown token.
    ASSERT_TRUE(converter.IsKnownSymbol(e.token)) << e.token;
    // The table keeps ownership, so the pointer must not be deleted.
    InfixOperator *op = converter.FindOperator(e.token);
    EXPECT_EQ(op->precedence, e.precedence) << e.token;
    EXPECT_EQ(op->isFunction, e.function) << e.token;
    EXPECT_EQ(op->outputString, e.token);
    EXPECT_EQ(converter.IsFunction(e.token), e.function) << e.token;
  }
  // The cast is valid only for entries whose isFunction is true, since those are built as
  // InfixFunction.
  EXPECT_EQ(static_cast<InfixFunction *>(converter.FindOperator("atan2"))->numArguments, 2);
  EXPECT_EQ(static_cast<InfixFunction *>(converter.FindOperator("sqrt"))->numArguments, 1);
  EXPECT_EQ(static_cast<InfixFunction *>(converter.FindOperator("sample"))->numArguments, 0);
  EXPECT_FALSE(converter.IsKnownSymbol("%"));
  // Lookups are case-sensitive; "SQRT(4)" converts only because TokenizeEquation lower-cases the
  // text first.
  EXPECT_FALSE(converter.IsKnownSymbol("SQRT"));
  EXPECT_FALSE(converter.IsFunction("f1"));
  expectError([&] { converter.FindOperator("mod"); }, iException::UserError,
              "The operator 'mod' is not recognized.");

  // The index counts from 0 but the message from 1, so index 1 below is reported as argument 2.
  EXPECT_TRUE(converter.CheckArgument("max", 0, " ( 1 ) "));
  expectError([&] { converter.CheckArgument("max", 1, " ( ( ) ) "); }, iException::UserError,
              "Argument 2 in function max must not be empty.");
}
