/*
 * Checks the linear conversion between image and detector positions in both directions, on maps
 * that have no camera. A table of summing and start values is applied to both axes, and a second
 * test changes the sample axis alone.
 */
#include <gtest/gtest.h>

#include "CameraDetectorMap.h"

using namespace Orva;

TEST(CameraDetectorMap, SummingAndStartMoveTheDetectorPosition) {
  struct Case {
    double summing, start, parent, detector;
  } cases[] = {
    {1.0, 1.0, 1.0, 1.0},       // the identity
    {2.0, 1.0, 1.0, 1.5},       // pixel 1 covers detector pixels 1 and 2
    {2.0, 1.0, 2.0, 3.5},
    {4.0, 101.0, 1.0, 102.5},   // pixel 1 covers 101 to 104
    {4.0, 101.0, 0.5, 100.5},   // its outer edge
    {0.5, 1.0, 3.0, 1.75},      // an image finer than the detector
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(std::to_string(c.summing) + " " + std::to_string(c.start) + " " +
                 std::to_string(c.parent));
    // A new map for each case starts from summing 1 and start 1, so no setting carries over.
    CameraDetectorMap map;
    map.SetSampleSumming(c.summing);
    map.SetStartingSample(c.start);
    map.SetLineSumming(c.summing);
    map.SetStartingLine(c.start);
    EXPECT_DOUBLE_EQ(map.SampleScaleFactor(), c.summing);
    EXPECT_DOUBLE_EQ(map.LineScaleFactor(), c.summing);

    ASSERT_TRUE(map.SetParent(c.parent, c.parent + 10.0));
    EXPECT_DOUBLE_EQ(map.DetectorSample(), c.detector);
    EXPECT_DOUBLE_EQ(map.DetectorLine(), c.detector + 10.0 * c.summing);

    ASSERT_TRUE(map.SetDetector(c.detector, c.detector + 10.0 * c.summing));
    EXPECT_DOUBLE_EQ(map.ParentSample(), c.parent);
    EXPECT_DOUBLE_EQ(map.ParentLine(), c.parent + 10.0);
  }
}

TEST(CameraDetectorMap, AxesAreIndependentAndAFrameHasNoLineRate) {
  CameraDetectorMap map;
  map.SetSampleSumming(4.0);
  map.SetStartingSample(101.0);
  ASSERT_TRUE(map.SetParent(1.0, 7.0));
  EXPECT_DOUBLE_EQ(map.DetectorSample(), 102.5);
  // The line axis keeps its defaults, so 7 maps to (7 - 1) * 1 + 1 = 7.
  EXPECT_DOUBLE_EQ(map.DetectorLine(), 7.0);
  EXPECT_EQ(map.LineRate(), 0.0);
}
