/*
 * Checks the conversion of cube equations to postfix through exact output strings, error messages
 * and the size of the operator table. Each test builds its own converter, so no table entries
 * carry over from one test to another. Within a test the converter is shared, so operands entered
 * by one conversion are still there for the next.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CubeInfixToPostfix.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;
using OrvaTest::expectError;

namespace {
  //! A cube converter that shows the size of its table.
  class CountingConverter : public CubeInfixToPostfix {
    public:
      // The count includes the base vocabulary, so callers compare it with the size taken before
      // the first conversion.
      int tableSize() const {
        return p_operators.size();
      }
  };
}

TEST(CubeInfixToPostfix, ConvertsCubeOperands) {
  const struct { const char *infix; const char *postfix; } cases[] = {
    {"f1 + 2 * f2", "f1 2 f2 * +"},
    {"cubemax(f3) - f3", "f3 cubemax f3 -"},
    {"max(f1, f2) - cubemin(f1)", "f1 f2 max f1 cubemin -"},
    {"max(f1, f2) / (f1 + f2) - cubemin(f1)", "f1 f2 max f1 f2 + / f1 cubemin -"},
    {"SQRT(F1)", "f1 sqrt"},
    {"-f1", "f1 --"},
    {"-sin(f1)", "f1 sin --"},
    {"-pi", "pi --"},
    {"[f1+1]", "f1 1 +"},
    {"{f1+1}", "f1 1 +"},
    {"f007 * f12", "f007 f12 *"},
    {"F2", "f2"},
    {"linemin(f1) << 2", "f1 linemin 2 <<"},
  };
  CubeInfixToPostfix converter;
  for (const auto &c : cases) {
    EXPECT_EQ(converter.Convert(c.infix), c.postfix) << c.infix;
  }
}

TEST(CubeInfixToPostfix, OnlyFFollowedByDigitsIsACube) {
  CubeInfixToPostfix converter;
  for (const char *known : {"f1", "f12", "f007", "sqrt", "+"}) {
    EXPECT_TRUE(converter.IsKnownSymbol(known)) << known;
  }
  // "f" fails the length check and "f2x" the digit loop. "F1" fails because the token is compared
  // as given, although Convert accepts "F2" and yields "f2".
  for (const char *unknown : {"f", "f2x", "fx", "F1", "g1", "x"}) {
    EXPECT_FALSE(converter.IsKnownSymbol(unknown)) << unknown;
  }
  EXPECT_TRUE(converter.IsFunction("f3"));
  // The cast is unchecked; it holds because FindOperator enters cube operands as InfixFunction
  // objects.
  EXPECT_EQ(static_cast<InfixFunction *>(converter.FindOperator("f3"))->numArguments, 0);

  const struct { const char *infix; const char *message; } failures[] = {
    {"f + 1", "The operator 'f' is not recognized."},
    {"f2x", "The operator 'f2x' is not recognized."},
    {"x * f1", "The operator 'x' is not recognized."},
    {"f1 f2", "Missing an operator before f2."},
    {"f1(2)", "The function f1 should not have any arguments."},
  };
  for (const auto &c : failures) {
    SCOPED_TRACE(c.infix);
    expectError([&] { converter.Convert(c.infix); }, iException::UserError, c.message);
  }
  expectError([&] { converter.FindOperator("f"); }, iException::UserError,
              "The operator 'f' is not recognized.");
}

TEST(CubeInfixToPostfix, TableGrowsOncePerDistinctOperand) {
  CountingConverter converter;
  const int initial = converter.tableSize();
  EXPECT_EQ(converter.Convert("f1 + f2 * f1"), "f1 f2 f1 * +");
  // Three mentions but two distinct names: the second f1 finds the entry made by the first.
  EXPECT_EQ(converter.tableSize(), initial + 2);
  EXPECT_EQ(converter.Convert("f2 - f1"), "f2 f1 -");
  EXPECT_EQ(converter.tableSize(), initial + 2);

  InfixOperator *first = converter.FindOperator("f3");
  // The same pointer must come back, since a second entry for f3 would also make the table one
  // larger than initial + 3.
  EXPECT_EQ(converter.FindOperator("f3"), first);
  EXPECT_EQ(converter.tableSize(), initial + 3);
  EXPECT_EQ(first->inputString, "f3");
  EXPECT_TRUE(first->isFunction);
  EXPECT_EQ(first->precedence, -1);
  // Base words are found through the cube variant without leaving errors behind.
  EXPECT_EQ(OrvaTest::errorsOf([&] { converter.FindOperator("sqrt"); }), "");
}
