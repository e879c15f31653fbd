#include <gtest/gtest.h>

#include "ControlNetTargetRadii.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "PvlKeyword.h"

using namespace Orva;

TEST(ControlNetTargetRadii, GivenRadiiAreLookedUpByName) {
  ControlNetTargetRadii::SetRadii("Mars", 3396190.0, 3376200.0);
  PvlGroup mapping = ControlNetTargetRadii::Lookup(" mars");
  EXPECT_EQ(mapping.Name(), "Mapping");
  EXPECT_EQ(mapping["TargetName"][0], " mars");
  EXPECT_EQ(mapping["EquatorialRadius"][0], "3396190.0");
  EXPECT_EQ(mapping["EquatorialRadius"].Unit(), "meters");
  EXPECT_EQ(mapping["PolarRadius"][0], "3376200.0");

  {
    // The lock may be held around a lookup by the same thread.
    auto lock = ControlNetTargetRadii::Lock();
    EXPECT_EQ(ControlNetTargetRadii::Lookup("MARS")["PolarRadius"][0], "3376200.0");
  }

  ControlNetTargetRadii::ClearRadii();
  OrvaTest::expectError([] { ControlNetTargetRadii::Lookup("Mars"); }, iException::IoError,
                        "Could not convert target name [Mars] to NAIF code");
}
