#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GaussianDistribution.h"
#include "GaussianStretch.h"
#include "Histogram.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"

using namespace Orva;

TEST(GaussianStretch, OneValueGivesOnePair) {
  Histogram h(0.0, 10.0, 11);
  std::vector<double> values(50, 5.0);
  h.AddData(values.data(), values.size());

  GaussianStretch s(h, 0.0, 1.0);
  EXPECT_EQ(5.0, s.Map(5.0));
  // A single pair: everything else lies below or above it.
  EXPECT_EQ(Lrs, s.Map(4.999));
  EXPECT_EQ(Hrs, s.Map(5.001));
  EXPECT_EQ(Null, s.Map(Null));
  EXPECT_EQ(0, s.TotalPixels());
}


TEST(GaussianStretch, PercentilesMapToTheNormalDistribution) {
  // Values 0 .. 255, each 100 times, in 256 bins: the i/256 percentile is
  // the bin middle i - 1 (reached exactly at its last count).
  Histogram h(0.0, 255.0, 256);
  std::vector<double> values;
  for (int v = 0; v < 256; v++) {
    for (int k = 0; k < 100; k++) values.push_back(v);
  }
  h.AddData(values.data(), values.size());

  const double mean = 128.0, sigma = 40.0;
  GaussianStretch s(h, mean, sigma);
  GaussianDistribution normal(mean, sigma);

  // The ends of the data map to themselves.
  EXPECT_EQ(0.0, s.Map(0.0));
  EXPECT_EQ(255.0, s.Map(255.0));
  EXPECT_EQ(Lrs, s.Map(-0.5));
  EXPECT_EQ(Hrs, s.Map(255.5));

  for (int i = 1; i < 256; i++) {
    double percent = i * 100.0 / 256.0;
    double input = h.Percent(percent);
    EXPECT_EQ(i - 1.0, input) << i;
    if (input == 0.0) continue;  // the minimum's own pair came first
    EXPECT_NEAR(normal.InverseCumulativeDistribution(percent), s.Map(input), 1e-9) << i;
  }

  // Between the pairs the map rises steadily.
  double last = s.Map(0.0);
  for (double v = 0.1; v < 255.0; v += 0.37) {
    double m = s.Map(v);
    EXPECT_GT(m, last) << v;
    last = m;
  }
}


TEST(GaussianStretch, RepeatedPercentilesContributeOnePair) {
  // Two clusters: most percents fall into the same two bins.
  Histogram h(0.0, 100.0, 101);
  std::vector<double> values(300, 20.0);
  values.insert(values.end(), 700, 80.0);
  h.AddData(values.data(), values.size());

  GaussianStretch s(h, 50.0, 10.0);
  GaussianDistribution normal(50.0, 10.0);
  // Pairs: (20, 20) from the minimum, (80, first percent reaching bin 80),
  // and no (80, 80) since the maximum repeats the last input.
  double first80 = 0.0;
  for (int i = 1; i < 101; i++) {
    if (h.Percent(i * 100.0 / 101.0) == 80.0) {
      first80 = i * 100.0 / 101.0;
      break;
    }
  }
  ASSERT_GT(first80, 0.0);
  EXPECT_EQ(20.0, s.Map(20.0));
  EXPECT_NEAR(normal.InverseCumulativeDistribution(first80), s.Map(80.0), 1e-12);
  EXPECT_EQ(Hrs, s.Map(80.5));
  double halfway = (20.0 + normal.InverseCumulativeDistribution(first80)) / 2.0;
  EXPECT_NEAR(halfway, s.Map(50.0), 1e-9);
}


TEST(GaussianStretch, HistogramWithRemovedDataFails) {
  Histogram h(0.0, 10.0, 11);
  const double values[] = {1.0, 2.0, 3.0};
  h.AddData(values, 3);
  h.RemoveData(values, 1);
  std::string errors = OrvaTest::errorsOf([&] { GaussianStretch s(h, 0.0, 1.0); });
  EXPECT_EQ(0u, errors.rfind("**PROGRAMMER ERROR** Minimum is invalid since you removed data", 0))
      << errors;
}
