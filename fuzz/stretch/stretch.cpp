// Stretch pair texts: the input is a pair text, parsed plainly and as
// percents of a small histogram. A stretch read maps each input to its
// output, and its pair text and PVL group read back as the same stretch.

#include <cmath>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "Histogram.h"
#include "Pvl.h"
#include "Stretch.h"

using namespace Orva;

namespace {
  void checkStretch(Stretch const &stretch) {
    for (int i = 0; i < stretch.Pairs(); i++) {
      FUZZ_CHECK(std::isfinite(stretch.Input(i)) && std::isfinite(stretch.Output(i)),
                 "a stretch holds a pair that is not finite");
      FUZZ_CHECK(i == 0 || stretch.Input(i - 1) < stretch.Input(i),
                 "a stretch holds inputs that do not ascend");
      FUZZ_CHECK(stretch.Map(stretch.Input(i)) == stretch.Output(i),
                 "a stretch does not map an input to its output");
      if (i > 0) {
        double const middle = stretch.Input(i - 1) / 2 + stretch.Input(i) / 2;
        (void) stretch.Map(middle);
      }
    }
    (void) stretch.Map(0.0);
    (void) stretch.Map(NAN);
  }

  //! Whether two stretches hold the same pairs, number for number.
  bool samePairs(Stretch const &a, Stretch const &b) {
    if (a.Pairs() != b.Pairs()) return false;
    for (int i = 0; i < a.Pairs(); i++) {
      if (a.Input(i) != b.Input(i) || a.Output(i) != b.Output(i)) return false;
    }
    return true;
  }

  //! The stretch a pair text gives; a text that does not read back fails.
  Stretch readBack(std::string const &text) {
    Stretch parsed;
    try {
      parsed.Parse(text);
    }
    catch (iException &) {
      OrvaFuzz::fail("a written pair text does not read back", __FILE__, __LINE__);
    }
    return parsed;
  }

  /**
   * The numbers the written texts give are compared, not the texts: one
   * number can have two texts (9999999999999.9727 is written 10000000000000.0,
   * which reads back as 1e13, written 10000000000000).
   */
  void roundTrip(Stretch const &stretch) {
    std::string const text = stretch.Text();
    Stretch const parsed = readBack(text);
    FUZZ_CHECK(parsed.Pairs() == stretch.Pairs() && samePairs(readBack(parsed.Text()), parsed),
               "a written pair text reads back as another stretch");

    Pvl pvl;
    stretch.Save(pvl, "Stretch");
    std::ostringstream written;
    written << pvl;
    Stretch loaded;
    try {
      Pvl back;
      std::istringstream in(written.str());
      in >> back;
      loaded.Load(back, "Stretch");
    }
    catch (iException &) {
      OrvaFuzz::fail("a saved stretch does not load", __FILE__, __LINE__);
    }
    FUZZ_CHECK(samePairs(loaded, parsed), "a saved stretch loads as another");
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::string const text(reinterpret_cast<char const *>(data), size);

  Stretch stretch;
  try {
    stretch.Parse(text);
    checkStretch(stretch);
    roundTrip(stretch);
  }
  catch (iException &) {
    OrvaFuzz::forget();
    checkStretch(stretch);
  }

  Histogram histogram(0.0, 99.0, 100);
  for (int i = 0; i < 100; i++) {
    double const value = i * i / 99.0;
    histogram.AddData(&value, 1);
  }
  Stretch percents;
  try {
    percents.Parse(text, &histogram);
  }
  catch (iException &) {
    OrvaFuzz::forget();
  }
  checkStretch(percents);
  return 0;
}
