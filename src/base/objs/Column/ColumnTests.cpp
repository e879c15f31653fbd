#include <climits>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Column.h"
#include "iException.h"

using namespace Orva;

namespace {
  //! Runs f, which must fail with exactly one error of the given type and text.
  void expectError(std::function<void()> f, iException::errType type,
                   std::string const &message) {
    iException::Clear();
    try {
      f();
      ADD_FAILURE() << "no error raised, expected: " << message;
    }
    catch (iException &e) {
      EXPECT_EQ(e.Type(), type);
      std::string prefix = (type == iException::UserError) ? "**USER ERROR** "
                                                          : "**PROGRAMMER ERROR** ";
      EXPECT_EQ(iException::Errors(), prefix + message);
    }
    iException::Clear();
  }

  std::string const typeNotSet = "Type has not been set yet!";
}

TEST(Column, DefaultState) {
  Column c;
  EXPECT_EQ(c.Name(), "");
  EXPECT_EQ(c.Width(), 0u);
  EXPECT_EQ(c.Alignment(), Column::NoAlign);
  EXPECT_EQ(c.Precision(), 4u);
  expectError([&] { c.DataType(); }, iException::UserError, typeNotSet);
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
  expectError([] { Column("Line", 8, Column::String, Column::Decimal); },
              iException::ProgrammerError,
              "Decimal alignment does not make sense for integer or string values.");
  expectError([] { Column("Line", 8, Column::Integer, Column::Decimal); },
              iException::ProgrammerError,
              "Decimal alignment does not make sense for integer or string values.");
  // The width is applied before the name.
  expectError([] { Column("LongName", 4, Column::Integer, Column::Left); },
              iException::UserError, "Name[LongName] is wider than width");

  // A negative width becomes a very large unsigned width.
  Column wide("Name", -1, Column::Integer, Column::Right);
  EXPECT_EQ(wide.Width(), UINT_MAX);
}

TEST(Column, NameAndWidthMustFit) {
  Column c;
  c.SetWidth(5);
  c.SetName("abcde");  // exactly as long as the width
  EXPECT_EQ(c.Name(), "abcde");
  expectError([&] { c.SetName("abcdef"); }, iException::UserError,
              "Name[abcdef] is wider than width");
  EXPECT_EQ(c.Name(), "abcde");

  expectError([&] { c.SetWidth(4); }, iException::UserError,
              "Width is insufficient to contain name[abcde]");
  EXPECT_EQ(c.Width(), 5u);
  expectError([&] { c.SetWidth(0); }, iException::UserError,
              "Width is insufficient to contain name[abcde]");
  c.SetWidth(6);
  EXPECT_EQ(c.Width(), 6u);

  // Without a name, width 0 is accepted, and then any name is.
  Column d;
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

  for (Column::Type type : {Column::Integer, Column::String}) {
    Column aligned;
    aligned.SetAlignment(Column::Decimal);
    expectError([&] { aligned.SetType(type); }, iException::UserError, typeError);
    expectError([&] { aligned.DataType(); }, iException::UserError, typeNotSet);

    Column typed;
    typed.SetType(type);
    expectError([&] { typed.SetAlignment(Column::Decimal); }, iException::ProgrammerError,
                alignError);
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
  expectError([&] { fresh.SetPrecision(2); }, iException::UserError, typeNotSet);

  Column real;
  real.SetType(Column::Real);
  real.SetAlignment(Column::Left);
  real.SetPrecision(7);
  EXPECT_EQ(real.Precision(), 7u);

  Column pixel("DN", 10, Column::Pixel, Column::Decimal);
  pixel.SetPrecision(2);
  EXPECT_EQ(pixel.Precision(), 2u);

  for (Column::Type type : {Column::Integer, Column::String}) {
    Column c;
    c.SetType(type);
    expectError([&] { c.SetPrecision(2); }, iException::UserError,
                "Setting precision only makes sense for Decimal Alignment");
    EXPECT_EQ(c.Precision(), 4u);
  }
}
