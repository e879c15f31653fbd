/*
 * Checks the mapper's arithmetic at the corner, at pixel centres and on round trips.
 */
#include "PFPixelMapper.h"

#include <gtest/gtest.h>

TEST(PFPixelMapper, CornerIsTheOuterCornerOfTheFirstPixel) {
  Orva::PFPixelMapper mapper(100, 1000, 5000);
  EXPECT_EQ(0.5, mapper.WorldX(1000));
  EXPECT_EQ(0.5, mapper.WorldY(5000));
  EXPECT_EQ(1050.0, mapper.ProjectionX(1.0));
  EXPECT_EQ(4950.0, mapper.ProjectionY(1.0));
  EXPECT_EQ(100.0, mapper.Resolution());
  // Lines grow downward while projection y grows upward.
  EXPECT_EQ(3.0, mapper.WorldY(4750));
  // Sample 12 maps to 1000 + 11.5 * 100 = 2150, and (2150 - 1000) / 100 + 0.5 is 12 again.
  EXPECT_EQ(12.0, mapper.WorldX(mapper.ProjectionX(12.0)));
  EXPECT_EQ(7.25, mapper.WorldY(mapper.ProjectionY(7.25)));

  const Orva::WorldMapper &base = mapper;
  EXPECT_EQ(100.0, base.Resolution());
}
