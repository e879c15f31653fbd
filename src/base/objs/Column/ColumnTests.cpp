/*
 * Exercises Column through its public interface: each test sets up a column, applies setters in a
 * chosen order and reads the result back. Calls that must be refused run inside
 * OrvaTest::errorsOf, whose result is compared with the full error text, class prefix included, so
 * rewording a message breaks these tests. After many refusals the getter is read again, because a
 * refused setter must leave the old value in place. The order of setters matters throughout, since
 * a rule linking two settings is checked by whichever setter runs second.
 */
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "Column.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {
  // Shared by three tests, because both DataType and SetPrecision report this while the type is
  // still NoType.
  std::string const typeNotSet = "Type has not been set yet!";
}

TEST(Column, DefaultState) {
  Column c;
  EXPECT_EQ(c.Name(), "");
  EXPECT_EQ(c.Width(), 0u);
  EXPECT_EQ(c.Alignment(), Column::NoAlign);
  EXPECT_EQ(c.Precision(), 4u);
  EXPECT_EQ(OrvaTest::errorsOf([&] { c.DataType(); }), "**USER ERROR** " + typeNotSet);
}

TEST(Column, FourArgumentConstructor) {
  Column c("Sample", 10, Column::Real, Column::Decimal);
  EXPECT_EQ(c.Name(), "Sample");
  EXPECT_EQ(c.Width(), 10u);
  EXPECT_EQ(c.DataType(), Column::Real);
  EXPECT_EQ(c.Alignment(), Column::Decimal);
  EXPECT_EQ(c.Precision(), 4u);

  // The type is applied before the alignment, so integer with decimal
  // alignment fails in the alignment step.
  EXPECT_EQ(
      OrvaTest::errorsOf([] { Column("Line", 8, Column::String, Column::Decimal); }),
      "**PROGRAMMER ERROR** Decimal alignment does not make sense for integer or string values.");
  EXPECT_EQ(
      OrvaTest::errorsOf([] { Column("Line", 8, Column::Integer, Column::Decimal); }),
      "**PROGRAMMER ERROR** Decimal alignment does not make sense for integer or string values.");
  // The width is applied before the name.
  EXPECT_EQ(OrvaTest::errorsOf([] { Column("LongName", 4, Column::Integer, Column::Left); }),
            "**USER ERROR** Name[LongName] is wider than width");

  // A negative width becomes a very large unsigned width.
  Column wide("Name", -1, Column::Integer, Column::Right);
  EXPECT_EQ(wide.Width(), UINT_MAX);
}

TEST(Column, NameAndWidthMustFit) {
  Column c;
  c.SetWidth(5);
  c.SetName("abcde");  // exactly as long as the width
  EXPECT_EQ(c.Name(), "abcde");
  EXPECT_EQ(OrvaTest::errorsOf([&] { c.SetName("abcdef"); }),
            "**USER ERROR** Name[abcdef] is wider than width");
  EXPECT_EQ(c.Name(), "abcde");

  EXPECT_EQ(OrvaTest::errorsOf([&] { c.SetWidth(4); }),
            "**USER ERROR** Width is insufficient to contain name[abcde]");
  EXPECT_EQ(c.Width(), 5u);
  // Width 0 gets no special treatment once a name is present: the five letters of the name must
  // still fit.
  EXPECT_EQ(OrvaTest::errorsOf([&] { c.SetWidth(0); }),
            "**USER ERROR** Width is insufficient to contain name[abcde]");
  c.SetWidth(6);
  EXPECT_EQ(c.Width(), 6u);

  // Without a name, width 0 is accepted, and then any name is.
  Column d;
  // Going through 3 first shows that 0 lifts a width already set; with 3 still in force the
  // 29-character name below would be refused.
  d.SetWidth(3);
  d.SetWidth(0);
  EXPECT_EQ(d.Width(), 0u);
  d.SetName("a name much longer than three");
  EXPECT_EQ(d.Name(), "a name much longer than three");
}

TEST(Column, DecimalAlignmentAndTypes) {
  std::string const typeError = "Integer or string type is not sensible if alignment is Decimal.";
  std::string const alignError =
      "Decimal alignment does not make sense for integer or string values.";

  // Both orders are tried for each kind, since either setter may be the one that meets the
  // conflict. SetType reports it as a user error, SetAlignment as a programmer error.
  for (Column::Type type : {Column::Integer, Column::String}) {
    Column aligned;
    aligned.SetAlignment(Column::Decimal);
    EXPECT_EQ(OrvaTest::errorsOf([&] { aligned.SetType(type); }), "**USER ERROR** " + typeError);
    // The refused SetType stored nothing, so reading the type still fails.
    EXPECT_EQ(OrvaTest::errorsOf([&] { aligned.DataType(); }), "**USER ERROR** " + typeNotSet);

    Column typed;
    typed.SetType(type);
    EXPECT_EQ(OrvaTest::errorsOf([&] { typed.SetAlignment(Column::Decimal); }),
              "**PROGRAMMER ERROR** " + alignError);
    EXPECT_EQ(typed.Alignment(), Column::NoAlign);
    typed.SetAlignment(Column::Left);
    EXPECT_EQ(typed.Alignment(), Column::Left);
  }

  for (Column::Type type : {Column::Real, Column::Pixel}) {
    Column c;
    c.SetAlignment(Column::Decimal);
    c.SetType(type);
    EXPECT_EQ(c.DataType(), type);
  }
}

TEST(Column, Precision) {
  Column fresh;
  EXPECT_EQ(OrvaTest::errorsOf([&] { fresh.SetPrecision(2); }), "**USER ERROR** " + typeNotSet);

  Column real;
  real.SetType(Column::Real);
  // Precision depends on the kind of value and not on the alignment: a Real column aligned Left
  // takes 7.
  real.SetAlignment(Column::Left);
  real.SetPrecision(7);
  EXPECT_EQ(real.Precision(), 7u);

  Column pixel("DN", 10, Column::Pixel, Column::Decimal);
  pixel.SetPrecision(2);
  EXPECT_EQ(pixel.Precision(), 2u);

  for (Column::Type type : {Column::Integer, Column::String}) {
    Column c;
    c.SetType(type);
    EXPECT_EQ(OrvaTest::errorsOf([&] { c.SetPrecision(2); }),
              "**USER ERROR** Setting precision only makes sense for Decimal Alignment");
    // The refused call leaves the initial 4 digits.
    EXPECT_EQ(c.Precision(), 4u);
  }
}
