// Spacecraft clocks of the NAIF toolkit layer: type 1 clock kernels, read
// from the kernel pool (scs2e_c, sct2e_c, sce2c_c).
//
// A clock reading "p/f1:f2:...:fn" has fields counted by the moduli
// SCLK01_MODULI_<n> from the offsets SCLK01_OFFSETS_<n>; its tick count is
// the reading in units of the last field. The clock's partitions are tick
// ranges [SCLK_PARTITION_START_<n>, SCLK_PARTITION_END_<n>]; the encoded
// (continuous) clock counts ticks from the start of the first partition over
// all partitions. SCLK01_COEFFICIENTS_<n> holds triplets (encoded clock,
// parallel time, rate in parallel seconds per count of the first field);
// the parallel time is TDB or, with SCLK01_TIME_SYSTEM_<n> = 2, TDT.
#include "NaifToolkit.h"
#include "NaifLayer.h"

#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstdlib>

namespace {
  // Filled anew by readClock for each conversion, so no clock is kept between calls. The
  // conversions index it without further checks and rely on what readClock has established: moduli
  // and offsets are of equal length, so are starts, ends and encodedStarts, coefficients come in
  // whole triplets, and none of them is empty.
  struct Clock {
    // The absolute value of the spacecraft code, 999 for -999, as it stands in the variable names
    // and messages.
    int id = 0;
    // Stays false, meaning TDB, when the kernel gives no time system.
    bool tdt = false;
    std::vector<double> moduli;
    std::vector<double> offsets;
    std::vector<double> starts;
    std::vector<double> ends;
    //! Encoded clock at the start of each partition.
    std::vector<double> encodedStarts;
    std::vector<double> coefficients;
    //! Ticks per count of the first field.
    double ticksPerCount = 1.0;
  };

  // For variables a clock cannot do without: one that exists but is empty counts as missing, so a
  // caller may read values[0] after true.
  bool need(char const *routine, std::string const &name, std::vector<double> &values) {
    if (NaifLayer::poolNumbers(name, values) && !values.empty()) return true;
    NaifLayer::signalError("SPICE(KERNELVARNOTFOUND)", std::string(routine) +
        ": the clock variable " + name + " is not in the kernel pool; load the spacecraft "
        "clock kernel first.");
    return false;
  }

  // Returns false in every case, so that a check can signal and leave in one statement.
  bool invalid(char const *routine, std::string const &what) {
    NaifLayer::signalError("SPICE(INVALIDSCLKKERNEL)", std::string(routine) +
                           ": the spacecraft clock kernel is not valid: " + what + ".");
    return false;
  }

  //! A clock type as the kernel gave it: any number, not only one that fits an int.
  std::string typeText(double type) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.14g", type);
    return text;
  }

  //! Reads the clock of a spacecraft from the pool.
  bool readClock(char const *routine, SpiceInt sc, Clock &clock) {
    int id = std::abs(sc);
    std::string n = std::to_string(id);
    clock.id = id;
    std::vector<double> v;
    // The type is optional: a clock that does not state one is read as type 1.
    if (NaifLayer::poolNumbers("SCLK_DATA_TYPE_" + n, v) && !v.empty() && v[0] != 1.0) {
      NaifLayer::signalError("SPICE(NOTSUPPORTED)", std::string(routine) + ": the clock " +
          n + " is of type " + typeText(v[0]) + "; only type 1 is read.");
      return false;
    }
    if (NaifLayer::poolNumbers("SCLK01_TIME_SYSTEM_" + n, v) && !v.empty()) {
      if (v[0] != 1.0 && v[0] != 2.0) return invalid(routine, "the time system is not 1 or 2");
      clock.tdt = v[0] == 2.0;
    }
    std::vector<double> fields;
    if (!need(routine, "SCLK01_N_FIELDS_" + n, fields)) return false;
    if (!need(routine, "SCLK01_MODULI_" + n, clock.moduli)) return false;
    if (!need(routine, "SCLK01_OFFSETS_" + n, clock.offsets)) return false;
    // The delimiter code is required and checked but not kept, since encode accepts every
    // delimiter whatever the kernel names.
    if (!need(routine, "SCLK01_OUTPUT_DELIM_" + n, v)) return false;
    if (v[0] < 1 || v[0] > 5) return invalid(routine, "the output delimiter code is not 1 to 5");
    if (!need(routine, "SCLK_PARTITION_START_" + n, clock.starts)) return false;
    if (!need(routine, "SCLK_PARTITION_END_" + n, clock.ends)) return false;
    if (!need(routine, "SCLK01_COEFFICIENTS_" + n, clock.coefficients)) return false;

    double nf = fields[0];
    // The range is tested in negated form so that NaN fails too, and before the casts to size_t,
    // which need a small non-negative number.
    if (!(nf >= 1 && nf <= 10) || nf != std::floor(nf) ||
        clock.moduli.size() != static_cast<size_t>(nf) ||
        clock.offsets.size() != static_cast<size_t>(nf)) {
      return invalid(routine, "the field count does not match the moduli and offsets");
    }
    clock.ticksPerCount = 1.0;
    for (size_t i = 0; i < clock.moduli.size(); i++) {
      if (!(clock.moduli[i] >= 1)) return invalid(routine, "a modulus is below 1");
      // The first modulus is left out because it does not affect how many ticks one count of the
      // first field has: moduli (1000, 256, 10) give 2560.
      if (i > 0) clock.ticksPerCount *= clock.moduli[i];
    }
    if (clock.starts.size() != clock.ends.size()) {
      return invalid(routine, "the partition starts and ends differ in number");
    }
    double encoded = 0.0;
    for (size_t i = 0; i < clock.starts.size(); i++) {
      // Negated so that NaN is refused as well; a partition of zero length is accepted.
      if (!(clock.ends[i] >= clock.starts[i])) {
        return invalid(routine, "partition " + std::to_string(i + 1) + " ends before it starts");
      }
      // Partitions [0, 100] and [50, 80] get the encoded starts 0 and 100, and the whole encoded
      // clock runs to 130.
      clock.encodedStarts.push_back(encoded);
      encoded += clock.ends[i] - clock.starts[i];
    }
    std::vector<double> const &c = clock.coefficients;
    if (c.size() % 3 != 0) return invalid(routine, "the coefficients are not triplets");
    for (size_t i = 0; i < c.size(); i += 3) {
      // A positive rate lets sce2c_c divide by it and keeps the clock rising within a segment.
      if (!(c[i + 2] > 0)) return invalid(routine, "a coefficient rate is not positive");
      // The encoded clock must rise strictly from triplet to triplet, while the parallel time may
      // repeat. The searches for a segment depend on this order.
      if (i > 0 && !(c[i] > c[i - 3] && c[i + 1] >= c[i - 2])) {
        return invalid(routine, "the coefficient triplets are not in increasing order");
      }
    }
    return true;
  }

  //! The encoded clock of a clock text.
  bool encode(char const *routine, Clock const &clock, std::string const &text,
              double &ticks) {
    auto fail = [&](std::string const &why) {
      NaifLayer::signalError("SPICE(INVALIDSCLKSTRING)", std::string(routine) + ": the clock "
                             "text '" + text + "' " + why + ".");
      return false;
    };
    std::string rest = text;
    // 0 stands for no partition named; a named one is at least 1, so the two cannot be confused.
    long partition = 0;
    size_t slash = rest.find('/');
    if (slash != std::string::npos) {
      std::string p = rest.substr(0, slash);
      char *end = nullptr;
      long value = std::strtol(p.c_str(), &end, 10);
      while (end && *end == ' ') end++;
      // The test for blanks is needed because strtol consumes nothing of a blank text, and the
      // loop above would then skip to its end and make it look like a valid 0.
      if (p.find_first_not_of(' ') == std::string::npos || !end || *end != '\0') {
        return fail("has no partition number before '/'");
      }
      if (value < 1 || value > static_cast<long>(clock.starts.size())) {
        NaifLayer::signalError("SPICE(BADPARTNUMBER)", std::string(routine) + ": the clock "
            "text '" + text + "' names partition " + std::to_string(value) + "; the clock has " +
            std::to_string(clock.starts.size()) + ".");
        return false;
      }
      partition = value;
      rest = rest.substr(slash + 1);
    }
    // Fields: numbers separated by one of the delimiters . : - , or blanks.
    std::vector<double> fields;
    size_t i = 0;
    while (i < rest.size() && rest[i] == ' ') i++;
    // Each pass takes one run of digits and at most one delimiter after it. "1:2" and "1 2" both
    // give two fields, while "1::2" fails because the second pass starts at a delimiter.
    while (i < rest.size()) {
      size_t start = i;
      while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) i++;
      if (i == start) return fail("holds a field that is not a whole number");
      fields.push_back(std::strtod(rest.substr(start, i - start).c_str(), nullptr));
      while (i < rest.size() && rest[i] == ' ') i++;
      if (i < rest.size() && std::string(".:-,").find(rest[i]) != std::string::npos) {
        i++;
        while (i < rest.size() && rest[i] == ' ') i++;
        if (i >= rest.size()) return fail("ends in a delimiter");
      }
    }
    if (fields.empty()) return fail("holds no fields");
    if (fields.size() > clock.moduli.size()) return fail("has more fields than the clock");
    double count = 0.0;
    // Fields left out at the end take their offset and so add nothing: with zero offsets "100"
    // reads as "100:0".
    for (size_t f = 0; f < clock.moduli.size(); f++) {
      double value = f < fields.size() ? fields[f] : clock.offsets[f];
      double reduced = value - clock.offsets[f];
      // The first field has no upper limit here; a reading that runs too far is caught by the
      // partition search instead. The later fields must lie from their offset up to, but not
      // including, offset plus modulus.
      if (reduced < 0 || (f > 0 && reduced >= clock.moduli[f])) {
        return fail("has the field " + std::to_string(f + 1) + " outside its range");
      }
      // With a second modulus of 256 and zero offsets, "100:5" becomes 100 * 256 + 5 = 25605
      // ticks.
      count = count * clock.moduli[f] + reduced;
    }
    // The partition holding the count: the named one, or the first that does.
    size_t p = 0;
    bool found = false;
    // Tick ranges of different partitions may overlap, so a reading without a partition number
    // goes to the earliest one that holds it. Both ends of a range belong to it.
    for (size_t k = 0; k < clock.starts.size(); k++) {
      if (partition != 0 && k + 1 != static_cast<size_t>(partition)) continue;
      if (count >= clock.starts[k] && count <= clock.ends[k]) {
        p = k;
        found = true;
        break;
      }
    }
    if (!found) {
      NaifLayer::signalError("SPICE(INVALIDSCLKTIME)", std::string(routine) + ": the clock "
          "text '" + text + "' lies in no partition of the clock " + std::to_string(clock.id) +
          ".");
      return false;
    }
    // With partitions [0, 100] and [50, 80], count 60 in partition 2 is 100 + (60 - 50) = 110.
    ticks = clock.encodedStarts[p] + (count - clock.starts[p]);
    return true;
  }

  // Interpolates from the last triplet that starts at or before the ticks. Ticks before the first
  // triplet are extrapolated back from it, and those after the last one run on at its rate.
  bool ticksToEt(char const *routine, Clock const &clock, double ticks, double &et) {
    std::vector<double> const &c = clock.coefficients;
    size_t k = 0;
    for (size_t i = 0; i < c.size(); i += 3) {
      if (c[i] <= ticks) k = i;
    }
    // The rate is per count of the first field, hence the division: at rate 1 and 256 ticks per
    // count, 128 ticks past the triplet add 0.5 seconds.
    double parallel = c[k + 1] + (ticks - c[k]) * c[k + 2] / clock.ticksPerCount;
    if (!clock.tdt) {
      et = parallel;
      return true;
    }
    return NaifLayer::tdtToTdb(routine, parallel, et);
  }
}

extern "C" {

void sct2e_c(SpiceInt sc, SpiceDouble sclkdp, SpiceDouble *et) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  Clock clock;
  if (!readClock("sct2e_c", sc, clock)) return;
  // The length of all partitions together, which is the largest encoded clock there is.
  double total = clock.encodedStarts.back() + clock.ends.back() - clock.starts.back();
  if (!(sclkdp >= 0 && sclkdp <= total)) {
    NaifLayer::signalError("SPICE(INVALIDSCLKTIME)", "sct2e_c: the encoded clock " +
        std::to_string(sclkdp) + " lies outside the partitions of the clock " +
        std::to_string(clock.id) + ".");
    return;
  }
  double value;
  // The result goes through a local, so the caller's value stays untouched on any failure.
  if (ticksToEt("sct2e_c", clock, sclkdp, value) && et) *et = value;
}

void scs2e_c(SpiceInt sc, ConstSpiceChar *sclkch, SpiceDouble *et) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  Clock clock;
  if (!readClock("scs2e_c", sc, clock)) return;
  double ticks = 0.0;
  // No range check is needed after this, as encode yields only ticks inside a partition.
  if (!encode("scs2e_c", clock, NaifLayer::text(sclkch), ticks)) return;
  double value;
  if (ticksToEt("scs2e_c", clock, ticks, value) && et) *et = value;
}

void sce2c_c(SpiceInt sc, SpiceDouble et, SpiceDouble *sclkdp) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  Clock clock;
  if (!readClock("sce2c_c", sc, clock)) return;
  double parallel = et;
  if (clock.tdt && !NaifLayer::tdbToTdt("sce2c_c", et, parallel)) return;
  std::vector<double> const &c = clock.coefficients;
  size_t k = 0;
  // The counterpart of the search in ticksToEt, made on parallel time. Where triplets share a
  // parallel time, the last of them is used.
  for (size_t i = 0; i < c.size(); i += 3) {
    if (c[i + 1] <= parallel) k = i;
  }
  // Inverts the formula of ticksToEt: 0.5 seconds past the triplet at rate 1 and 256 ticks per
  // count give 128 ticks. The result is not rounded to whole ticks.
  double ticks = c[k] + (parallel - c[k + 1]) * clock.ticksPerCount / c[k + 2];
  double total = clock.encodedStarts.back() + clock.ends.back() - clock.starts.back();
  // Checked on the ticks and not on the time, because a time before the first triplet may still
  // extrapolate into a partition.
  if (!(ticks >= 0 && ticks <= total)) {
    NaifLayer::signalError("SPICE(VALUEOUTOFRANGE)", "sce2c_c: the time " +
        std::to_string(et) + " lies outside the partitions of the clock " +
        std::to_string(clock.id) + ".");
    return;
  }
  if (sclkdp) *sclkdp = ticks;
}

}
