/*
 * Checks the radii returned for a known body, the error for an unknown one, and that lookups made
 * from several threads at once agree.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ControlNetTargetRadii.h"
#include "iException.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "PvlKeyword.h"

using namespace Orva;

TEST(ControlNetTargetRadii, RadiiComeFromThePlanetaryConstantsKernel) {
  PvlGroup mapping = ControlNetTargetRadii::Lookup("Mars");
  EXPECT_EQ(mapping.Name(), "Mapping");
  EXPECT_EQ(mapping["TargetName"][0], "Mars");
  EXPECT_EQ(mapping["EquatorialRadius"][0], "3396190.0");
  EXPECT_EQ(mapping["EquatorialRadius"].Unit(), "meters");
  EXPECT_EQ(mapping["PolarRadius"][0], "3376200.0");

  {
    // The lock may be held around a lookup by the same thread.
    auto lock = ControlNetTargetRadii::Lock();
    EXPECT_EQ(ControlNetTargetRadii::Lookup("MARS")["PolarRadius"][0], "3376200.0");
  }

  OrvaTest::expectError([] { ControlNetTargetRadii::Lookup("Planet Nine"); }, iException::IoError,
                        "Could not convert target name [Planet Nine] to NAIF code");
}

TEST(ControlNetTargetRadii, LookupsOnSeveralThreadsTakeTurns) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so each one writes only its own element and the vector never
  // reallocates under them.
  std::vector<std::string> polar(4);
  for (int i = 0; i < 4; i++) {
    threads.emplace_back([&polar, i] {
      for (int k = 0; k < 20; k++) polar[i] = ControlNetTargetRadii::Lookup("Mars")["PolarRadius"][0];
    });
  }
  for (std::thread &t : threads) t.join();
  for (std::string const &p : polar) EXPECT_EQ("3376200.0", p);
  // Counts the kernels still loaded once the threads have joined; zero means that the lookups left
  // none of theirs behind.
  SpiceInt loaded = 0;
  ktotal_c("ALL", &loaded);
  EXPECT_EQ(0, loaded);
}
