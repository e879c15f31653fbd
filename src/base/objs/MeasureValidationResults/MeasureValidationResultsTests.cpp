/*
 * Checks the pass and fail state of a validation result together with the exact texts it builds. A
 * test makes a result, records failures through either addFailure overload, then reads them back
 * through the status queries and toString. The expected strings include line breaks and spaces, so
 * a change of wording or number format in the class shows up here.
 */
#include "MeasureValidationResults.h"

#include <gtest/gtest.h>

#include "SpecialPixel.h"

using Orva::MeasureValidationResults;

TEST(MeasureValidationResults, AFreshResultSucceeds) {
  MeasureValidationResults results;
  EXPECT_TRUE(results.isValid());
  // The loop relies on the Option values being consecutive, with EmissionAngle the lowest and
  // PixelShift the highest.
  for (int o = MeasureValidationResults::EmissionAngle; o <= MeasureValidationResults::PixelShift;
       o++) {
    EXPECT_TRUE(results.getValidStatus(static_cast<MeasureValidationResults::Option>(o)));
  }
  EXPECT_EQ("succeeded", results.toString());
  EXPECT_EQ("Control Measure with Serial Number SN1 in Control Point P7 succeeded",
            results.toString("SN1", "P7"));
  EXPECT_EQ("Control Measure with position (10.5, 3) of Serial Number SN1 in Control Point P7 "
            "succeeded", results.toString("10.5", "3", "SN1", "P7"));
}

TEST(MeasureValidationResults, FailuresAreListedInTheOrderAdded) {
  MeasureValidationResults results;
  // Four arguments select the range overload: 140 lies above the upper bound 135, and the text
  // gives the value and both bounds.
  results.addFailure(MeasureValidationResults::EmissionAngle, 140.0, 0.0, 135.0);
  // Three arguments select the tolerance overload, whose text names the comparison and the limit 2
  // but no measured value.
  results.addFailure(MeasureValidationResults::SampleResidual, 2.0, "greater");
  EXPECT_FALSE(results.isValid());
  for (int o = MeasureValidationResults::EmissionAngle; o <= MeasureValidationResults::PixelShift;
       o++) {
    // The two recorded tests must be reported as failed and the other ten must stay valid, so a
    // failure can't spill over to a neighbour.
    bool failed = o == MeasureValidationResults::EmissionAngle ||
                  o == MeasureValidationResults::SampleResidual;
    EXPECT_EQ(!failed, results.getValidStatus(static_cast<MeasureValidationResults::Option>(o)))
        << o;
  }
  // "failed: " appears once, ahead of the first failure's line break, because the prefix depends
  // on whether the message is still empty.
  EXPECT_EQ("failed: \n  Emission Angle 140 is outside range [0, 135]"
            "\n  Sample Residual is greater than tolerance 2", results.toString());
  EXPECT_TRUE(results.toString("S", "P").startsWith(
      "Control Measure with Serial Number S in Control Point P failed: \n  Emission Angle 140"));
  // The prefix of a later failure has no "failed: ".
  EXPECT_EQ("\n  Line Shift ", results.getFailurePrefix(MeasureValidationResults::LineShift));
}

TEST(MeasureValidationResults, NamesAndNumberFormats) {
  struct Case {
    MeasureValidationResults::Option option;
    const char *name;
  };
  const Case cases[] = {
    {MeasureValidationResults::EmissionAngle, "Emission Angle"},
    {MeasureValidationResults::IncidenceAngle, "Incidence Angle"},
    {MeasureValidationResults::DNValue, "DN Value"},
    {MeasureValidationResults::Resolution, "Resolution"},
    {MeasureValidationResults::PixelsFromEdge, "Pixels From Edge"},
    {MeasureValidationResults::MetersFromEdge, "Meters From Edge"},
    {MeasureValidationResults::SampleResidual, "Sample Residual"},
    {MeasureValidationResults::LineResidual, "Line Residual"},
    {MeasureValidationResults::ResidualMagnitude, "Residual Magnitude"},
    {MeasureValidationResults::SampleShift, "Sample Shift"},
    {MeasureValidationResults::LineShift, "Line Shift"},
    {MeasureValidationResults::PixelShift, "Pixel Shift"},
  };
  for (Case const &c : cases) {
    // Asking for a prefix records nothing, so the empty result puts "failed: " in front of every
    // name.
    MeasureValidationResults fresh;
    EXPECT_EQ(QString("failed: \n  ") + c.name + " ", fresh.getFailurePrefix(c.option));
  }

  MeasureValidationResults edge;
  edge.addFailure(MeasureValidationResults::PixelsFromEdge, 5.0, "less");
  EXPECT_EQ("failed: \n  Pixels From Edge is less than tolerance 5", edge.toString());

  MeasureValidationResults dn;
  // Numbers are printed with six significant digits, so the largest finite double becomes
  // 1.79769e+308 and 1234567 becomes 1.23457e+06, while 0.25 stays as it is.
  dn.addFailure(MeasureValidationResults::DNValue, 0.25, 1.0, 1.7976931348623157e308);
  dn.addFailure(MeasureValidationResults::DNValue, 1234567.0, -0.5, 2.0);
  EXPECT_EQ("failed: \n  DN Value 0.25 is outside range [1, 1.79769e+308]"
            "\n  DN Value 1.23457e+06 is outside range [-0.5, 2]", dn.toString());
  // The same test failed twice: both texts are kept, and its status is simply false.
  EXPECT_FALSE(dn.getValidStatus(MeasureValidationResults::DNValue));
  EXPECT_TRUE(dn.getValidStatus(MeasureValidationResults::EmissionAngle));
}
