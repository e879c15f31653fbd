// Text kernels (leap seconds, clocks, orientation, frames, body names): the
// input is one kernel, loaded through the NAIF layer after the test tree's
// leap-second kernel. Every variable it assigns is read back in each of its
// forms; then the frames it defines are looked up and turned to J2000, the
// bodies with a pole model turned, the clocks it defines converted both ways,
// the body names it defines looked up, and a few times read and written. A
// failed load or a routine that signals an error is an accepted outcome; once
// unloaded, nothing the kernel assigned may stay in the pool. The
// error state is reset and the pool cleared between inputs.

#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "NaifToolkit.h"

namespace {
  const char *const kLeapSeconds = ORVA_SOURCE_DIR "/test/tree/data/kernels/lsk/naif0001.tls";
  const int kMaxNames = 64;
  const int kRoom = 64;

  //! Clears a signalled error; true when one was pending.
  bool cleared() {
    if (!failed_c()) return false;
    reset_c();
    return true;
  }

  //! The names the text assigns to ("NAME =" or "NAME +="), in order, each once.
  std::vector<std::string> assignedNames(std::string const &text) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    size_t pos = 0;
    while (pos < text.size() && (int) names.size() < kMaxNames) {
      size_t eq = text.find('=', pos);
      if (eq == std::string::npos) break;
      size_t end = eq;
      if (end > 0 && text[end - 1] == '+') end--;
      while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) end--;
      size_t begin = end;
      while (begin > 0 && !std::isspace((unsigned char) text[begin - 1]) && text[begin - 1] != '='
             && text[begin - 1] != ')' && text[begin - 1] != '(') begin--;
      std::string name = text.substr(begin, end - begin);
      if (!name.empty() && name.size() <= 64 && seen.insert(name).second) names.push_back(name);
      pos = eq + 1;
    }
    return names;
  }

  //! The number that follows prefix in name up to suffix, as in "FRAME_<n>_NAME".
  bool codeBetween(std::string const &name, std::string const &prefix, std::string const &suffix,
                   int &code) {
    if (name.size() <= prefix.size() + suffix.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.size() > 9) return false;
    size_t i = digits[0] == '-' ? 1 : 0;
    if (i == digits.size()) return false;
    for (; i < digits.size(); i++) {
      if (!std::isdigit((unsigned char) digits[i])) return false;
    }
    code = std::stoi(digits);
    return true;
  }

  std::string upperCase(std::string text) {
    for (char &c : text) c = (char) std::toupper((unsigned char) c);
    return text;
  }

  //! Reads a variable as numbers, integers and strings; the counts must agree.
  void readVariable(std::string const &name) {
    double numbers[kRoom];
    SpiceInt integers[kRoom];
    char strings[kRoom][81];
    SpiceInt n = -1;
    SpiceBoolean found = SPICEFALSE;
    gdpool_c(name.c_str(), 0, kRoom, &n, numbers, &found);
    if (cleared()) return;
    FUZZ_CHECK(n >= 0 && n <= kRoom, "gdpool_c gave more values than room");
    FUZZ_CHECK(found || n == 0, "gdpool_c gave values of a variable it did not find");
    SpiceInt ni = -1;
    SpiceBoolean foundi = SPICEFALSE;
    gipool_c(name.c_str(), 0, kRoom, &ni, integers, &foundi);
    if (!cleared()) {
      FUZZ_CHECK(foundi == found && ni == n, "gipool_c and gdpool_c disagree");
    }
    if (found && n > 1) {
      SpiceInt n2 = -1;
      double later[kRoom];
      gdpool_c(name.c_str(), 1, kRoom, &n2, later, &found);
      if (!cleared()) {
        FUZZ_CHECK(found && n2 >= n - 1, "gdpool_c from index 1 lost values");
        FUZZ_CHECK(std::memcmp(later, numbers + 1, sizeof(double) * (n - 1)) == 0, "gdpool_c from index 1 gave other values");
      }
    }
    SpiceInt nc = -1;
    SpiceBoolean foundc = SPICEFALSE;
    gcpool_c(name.c_str(), 0, kRoom, 81, &nc, strings, &foundc);
    if (cleared()) return;
    FUZZ_CHECK(nc >= 0 && nc <= kRoom, "gcpool_c gave more values than room");
    FUZZ_CHECK(!(found && foundc), "a variable holds both numbers and strings");
    for (SpiceInt i = 0; i < nc; i++) {
      FUZZ_CHECK(std::memchr(strings[i], '\0', 81) != nullptr, "gcpool_c left a value unterminated");
    }
  }

  void frame(int code, double const *times, int count) {
    SpiceInt cent = 0, cls = 0, id = 0;
    SpiceBoolean found = SPICEFALSE;
    frinfo_c(code, &cent, &cls, &id, &found);
    if (cleared() || !found) return;
    char name[33] = {0};
    SpiceInt fcode = 0;
    cidfrm_c(cent, sizeof(name), &fcode, name, &found);
    cleared();
    SpiceInt j2000 = 1;
    for (int i = 0; i < count; i++) {
      double et = times[i];
      double rot[9];
      refchg_(&code, &j2000, &et, rot);
      cleared();
      double xform[36];
      frmchg_(&code, &j2000, &et, xform);
      cleared();
    }
  }

  void clock(int sc) {
    double ticks = 0.0, et = 0.0;
    sce2c_c(sc, 0.0, &ticks);
    if (!cleared()) {
      sct2e_c(sc, ticks, &et);
      cleared();
    }
    sct2e_c(sc, 1000.0, &et);
    cleared();
    static const char *const texts[] = {"1", "1/0", "1/100.5", "2/3:4", "0", "1/4294967295.999"};
    for (char const *text : texts) {
      scs2e_c(sc, text, &et);
      cleared();
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::string file = OrvaFuzz::scratch() + "/kernel.tk";
  OrvaFuzz::writeBytes(file, data, size);
  std::string text(reinterpret_cast<char const *>(data), size);

  reset_c();
  kclear_c();
  furnsh_c(kLeapSeconds);
  FUZZ_CHECK(!failed_c(), "the test tree's leap-second kernel does not load");
  furnsh_c(file.c_str());
  if (cleared()) {
    SpiceInt count = -1;
    ktotal_c("TEXT", &count);
    FUZZ_CHECK(count == 1, "a kernel that failed to load is listed as loaded");
    kclear_c();
    return 0;
  }

  std::vector<std::string> names = assignedNames(text);
  for (std::string const &name : names) readVariable(name);

  static const double times[] = {0.0, -4.0e8, 3.0e8, 123456.789};
  std::set<int> frames, bodies, clocks;
  for (std::string const &raw : names) {
    std::string name = upperCase(raw);
    int code = 0;
    if (codeBetween(name, "FRAME_", "_CLASS", code)) frames.insert(code);
    if (codeBetween(name, "BODY", "_POLE_RA", code) || codeBetween(name, "BODY", "_PM", code)) bodies.insert(code);
    if (codeBetween(name, "SCLK_DATA_TYPE_", "", code) || codeBetween(name, "SCLK01_COEFFICIENTS_", "", code)) {
      clocks.insert(-code);
    }
    if (name.compare(0, 6, "FRAME_") == 0 && name.find('_', 6) == std::string::npos) {
      SpiceInt fc = 0;
      namfrm_c(name.c_str() + 6, &fc);
      if (!cleared() && fc != 0) frames.insert(fc);
    }
  }
  int steps = 0;
  for (int code : frames) {
    if (steps++ > 16) break;
    frame(code, times, 4);
  }
  for (int body : bodies) {
    if (steps++ > 32) break;
    for (double et : times) {
      double tipm[3][3];
      tipbod_c("J2000", body, et, tipm);
      cleared();
    }
    double radii[kRoom];
    SpiceInt dim = 0;
    SpiceInt n = 0;
    SpiceBoolean found = SPICEFALSE;
    gdpool_c(("BODY" + std::to_string(body) + "_RADII").c_str(), 0, kRoom, &n, radii, &found);
    cleared();
    if (found && n <= kRoom) {
      bodvar_c(body, "RADII", &dim, radii);
      cleared();
    }
  }
  for (int sc : clocks) {
    if (steps++ > 48) break;
    clock(sc);
  }

  // The body names the kernel assigns.
  char bodyNames[16][81];
  SpiceInt count = 0;
  SpiceBoolean found = SPICEFALSE;
  gcpool_c("NAIF_BODY_NAME", 0, 16, 81, &count, bodyNames, &found);
  if (!cleared()) {
    for (SpiceInt i = 0; i < count; i++) {
      SpiceInt code = 0;
      bodn2c_c(bodyNames[i], &code, &found);
      cleared();
    }
  }

  // Times, with the kernel's leap seconds when it gave any.
  static const char *const texts[] = {"2000-01-01T12:00:00", "1999-080 10:11:12.5", "JD 2451545.0",
                                      "2016-12-31T23:59:60.5", "1972 JAN 1 00:00:00 TDB"};
  for (char const *t : texts) {
    double et = 0.0;
    str2et_c(t, &et);
    if (cleared()) continue;
    char out[64];
    timout_c(et, "YYYY-MM-DDTHR:MN:SC.### ::RND", sizeof(out), out);
    cleared();
    timout_c(et, "YYYY-DOY // HR:MN:SC.#########", sizeof(out), out);
    cleared();
  }

  // Unloaded, the kernel leaves nothing behind but what the leap-second kernel assigns.
  reset_c();
  unload_c(file.c_str());
  FUZZ_CHECK(!cleared(), "unloading a loaded kernel fails");
  static std::set<std::string> const leapSecondNames = []() {
    std::ifstream in(kLeapSeconds);
    std::string lsk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> upper;
    for (std::string name : assignedNames(lsk)) upper.insert(upperCase(name));
    return upper;
  }();
  for (std::string const &name : names) {
    if (leapSecondNames.count(upperCase(name))) continue;
    SpiceInt n = 0;
    SpiceBoolean numeric = SPICEFALSE, text = SPICEFALSE;
    double number;
    char string[2][8];
    gdpool_c(name.c_str(), 0, 1, &n, &number, &numeric);
    gcpool_c(name.c_str(), 0, 1, 8, &n, string, &text);
    if (cleared()) continue;
    FUZZ_CHECK(!numeric && !text, "a variable of an unloaded kernel is still in the pool");
  }

  reset_c();
  kclear_c();
  return 0;
}
