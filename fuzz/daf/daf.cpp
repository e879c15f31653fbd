// DAF files (SPK and CK): the input is loaded through the NAIF layer after
// the test tree's leap-second kernel and the clock and frame kernels of its
// pointing probe. Its comment area is read to the end, its arrays searched
// and unpacked, and for each array (up to a bound) the states of an SPK
// segment's target relative to its centre and to the barycentre are computed
// with every correction, and the pointing of a CK segment's instrument is
// looked up, each at the segment's start, middle and end. A file the layer
// refuses and a routine that signals an error are accepted outcomes: the
// error state is reset and every kernel unloaded between inputs.

#include <cmath>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "NaifToolkit.h"

namespace {
  const int kMaxArrays = 24;

  bool cleared() {
    if (!failed_c()) return false;
    reset_c();
    return true;
  }

  void comments(int handle) {
    char lines[8][81];
    SpiceBoolean done = SPICEFALSE;
    for (int calls = 0; calls < 200 && !done; calls++) {
      SpiceInt n = -1;
      dafec_c(handle, 8, 81, &n, lines, &done);
      if (cleared()) return;
      FUZZ_CHECK(n >= 0 && n <= 8, "dafec_c gave more lines than room");
      for (SpiceInt i = 0; i < n; i++) {
        FUZZ_CHECK(std::memchr(lines[i], '\0', 81) != nullptr, "dafec_c left a line unterminated");
      }
    }
  }

  void spk(double const *dc, SpiceInt const *ic) {
    static const char *const corrections[] = {"NONE", "LT", "LT+S"};
    static const char *const frames[] = {"J2000", "ECLIPJ2000"};
    double times[3] = {dc[0], 0.5 * (dc[0] + dc[1]), dc[1]};
    for (double et : times) {
      if (!std::isfinite(et)) continue;
      for (char const *abcorr : corrections) {
        double state[6], position[3], lt = 0.0;
        spkez_c(ic[0], et, frames[ic[0] & 1], abcorr, ic[1], state, &lt);
        cleared();
        spkezp_c(ic[0], et, "J2000", abcorr, 0, position, &lt);
        cleared();
      }
    }
  }

  void ck(double const *dc, SpiceInt const *ic) {
    SpiceInt inst = ic[0];
    SpiceInt clock = inst / 1000;
    double ticks[3] = {dc[0], 0.5 * (dc[0] + dc[1]), dc[1]};
    for (double tick : ticks) {
      if (!std::isfinite(tick)) continue;
      double et = 0.0;
      sct2e_c(clock, tick, &et);
      if (cleared()) et = tick / 1000.0;
      double rot[9];
      SpiceInt ref = 0;
      SpiceBoolean found = SPICEFALSE;
      ckfrot_(&inst, &et, rot, &ref, &found);
      cleared();
      double r[3][3];
      pxform_c("J2000", "ORVA_SC", et, r);
      cleared();
      pxform_c("ORVA_CAMERA", "ECLIPJ2000", et, r);
      cleared();
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::string file = OrvaFuzz::scratch() + "/kernel.daf";
  OrvaFuzz::writeBytes(file, data, size);

  reset_c();
  kclear_c();
  furnsh_c(ORVA_SOURCE_DIR "/test/tree/data/kernels/lsk/naif0001.tls");
  furnsh_c(ORVA_SOURCE_DIR "/test/tree/data/kernels/sclk/orvatest_ck.tsc");
  furnsh_c(ORVA_SOURCE_DIR "/test/tree/data/kernels/fk/orvatest.tf");
  furnsh_c(ORVA_SOURCE_DIR "/test/tree/data/kernels/pck/orvatest_frames.tpc");
  FUZZ_CHECK(!failed_c(), "the test tree's text kernels do not load");
  furnsh_c(file.c_str());
  if (cleared()) {
    kclear_c();
    return 0;
  }

  char type[16] = {0}, source[8] = {0};
  SpiceInt handle = 0;
  SpiceBoolean found = SPICEFALSE;
  kinfo_c(file.c_str(), sizeof(type), sizeof(source), type, source, &handle, &found);
  FUZZ_CHECK(!cleared() && found, "a loaded kernel has no information");
  std::string kind(type);
  if (kind == "SPK" || kind == "CK" || kind == "PCK") {
    comments(handle);
    // A second reading starts again at the first line.
    comments(handle);

    int nd = 2, ni = kind == "PCK" ? 5 : 6;
    dafbfs_c(handle);
    for (int k = 0; k < kMaxArrays && !cleared(); k++) {
      SpiceBoolean more = SPICEFALSE;
      daffna_c(&more);
      if (cleared() || !more) break;
      double sum[128];
      dafgs_c(sum);
      if (cleared()) break;
      double dc[2];
      SpiceInt ic[6];
      dafus_c(sum, nd, ni, dc, ic);
      if (cleared()) break;
      if (ic[ni - 2] >= 1 && ic[ni - 1] >= ic[ni - 2] && ic[ni - 1] - ic[ni - 2] < 8) {
        double values[8];
        dafgda_c(handle, ic[ni - 2], ic[ni - 1], values);
        cleared();
      }
      if (kind == "SPK") spk(dc, ic);
      if (kind == "CK") ck(dc, ic);
      // Other routines run between, so the search goes on where it stood.
      dafcs_c(handle);
    }
    cleared();
  }

  reset_c();
  kclear_c();
  return 0;
}
