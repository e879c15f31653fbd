// Fixed-offset (TK) frames of the NAIF toolkit layer: the rotation from a
// frame to the frame it is relative to, from TKFRAME_<id>_RELATIVE and
// TKFRAME_<id>_SPEC "MATRIX", "ANGLES" or "QUATERNION". Every value is
// checked for its count and type before it is used.
#include "NaifToolkit.h"
#include "NaifLayer.h"
#include "NaifFrames.h"

#include <algorithm>
#include <cmath>

namespace {
  // Returns false so that a caller can signal and fail in one statement, as in "return
  // invalid(...)".
  bool invalid(int id, std::string const &why) {
    NaifLayer::signalError("SPICE(INVALIDFRAMEDEF)", "The fixed-offset frame " +
                           std::to_string(id) + " " + why + ".");
    return false;
  }

  // Fills v only as a list of exactly count numbers; anything else signals an error and gives
  // false.
  bool numbers(int id, std::string const &item, size_t count, std::vector<double> &v) {
    std::string name = "TKFRAME_" + std::to_string(id) + "_" + item;
    std::vector<std::string> text;
    // Text is looked for first, so that a variable holding strings is reported as such and not as
    // missing.
    if (NaifLayer::poolStrings(name, text)) return invalid(id, "has text in " + name);
    if (!NaifLayer::poolNumbers(name, v)) return invalid(id, "has no " + name);
    if (v.size() != count) {
      return invalid(id, "has " + std::to_string(v.size()) + " values in " + name + "; " +
                     std::to_string(count) + " are expected");
    }
    return true;
  }

  bool word(int id, std::string const &item, std::string &value) {
    std::string name = "TKFRAME_" + std::to_string(id) + "_" + item;
    std::vector<std::string> v;
    if (!NaifLayer::poolStrings(name, v) || v.size() != 1) {
      return invalid(id, "needs one text value in " + name);
    }
    // Upper case here lets the callers compare with upper-case words, so "matrix" in a kernel
    // selects MATRIX.
    value = NaifLayer::upperTrimmed(v[0]);
    return true;
  }

  //! Radians per unit of the "_UNITS" words; 0 for an unknown word.
  double unitScale(std::string const &unit) {
    const double degree = M_PI / 180.0;
    if (unit == "RADIANS") return 1.0;
    if (unit == "DEGREES") return degree;
    if (unit == "ARCMINUTES") return degree / 60.0;
    if (unit == "ARCSECONDS") return degree / 3600.0;
    // A full turn is 24 hours, so one hour is 15 degrees: 6 hours give 90 degrees, or pi/2.
    if (unit == "HOURANGLE") return 15.0 * degree;
    if (unit == "MINUTEANGLE") return 15.0 * degree / 60.0;
    if (unit == "SECONDANGLE") return 15.0 * degree / 3600.0;
    return 0.0;
  }
}

namespace NaifFrames {
  // Looks the frame up in the cache and reads the pool only on a miss. A frame without a
  // definition is cached too, with found false; r and relative are then left unchanged.
  bool fixedOffset(int id, double r[3][3], int &relative, bool &found) {
    std::map<int, Offset> &cached = caches().offsets;
    auto it = cached.find(id);
    if (it == cached.end()) {
      Offset o;
      // A malformed definition is not cached, so the next call reads it again.
      if (!readOffset(id, o.r, o.relative, o.found)) return false;
      it = cached.emplace(id, o).first;
    }
    found = it->second.found;
    if (found) {
      std::copy(&it->second.r[0][0], &it->second.r[0][0] + 9, &r[0][0]);
      relative = it->second.relative;
    }
    return true;
  }

  // Has three results: true with found set, true with found false when there is no definition, and
  // false with an error signalled. On failure r and relative may already be written; fixedOffset
  // passes its own Offset, so its caller does not see them.
  bool readOffset(int id, double r[3][3], int &relative, bool &found) {
    found = false;
    std::string prefix = "TKFRAME_" + std::to_string(id) + "_";
    std::vector<double> n;
    std::vector<std::string> s;
    // Numbers count as present too, so that a RELATIVE or SPEC of the wrong type reaches word()
    // and is reported, not taken for a missing definition.
    bool hasRelative = NaifLayer::poolStrings(prefix + "RELATIVE", s) ||
                       NaifLayer::poolNumbers(prefix + "RELATIVE", n);
    bool hasSpec = NaifLayer::poolStrings(prefix + "SPEC", s) ||
                   NaifLayer::poolNumbers(prefix + "SPEC", n);
    if (!hasRelative && !hasSpec) return true;

    std::string relativeName, form;
    if (!word(id, "RELATIVE", relativeName) || !word(id, "SPEC", form)) return false;
    relative = code(relativeName);
    if (relative == 0) return invalid(id, "is relative to the unknown frame '" + relativeName + "'");

    std::vector<double> v;
    if (form == "MATRIX") {
      if (!numbers(id, "MATRIX", 9, v)) return false;
      // Column order: the first three values are the first column.
      for (int i = 0; i < 3; i++) {
        // For example v[1] goes to r[1][0] and v[3] to r[0][1].
        for (int j = 0; j < 3; j++) r[i][j] = v[i + 3 * j];
      }
      double rt[3][3], p[3][3];
      xpose_c(r, rt);
      mxm_c(r, rt, p);
      double worst = 0.0;
      for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) worst = std::max(worst, std::fabs(p[i][j] - (i == j)));
      }
      // The product with the transpose must be the identity within 1e-6. A reflection such as
      // diag(1, 1, -1) passes that test, so the determinant's sign is checked as well.
      if (worst > 1e-6 || det_c(r) < 0.0) return invalid(id, "has a MATRIX that is not a rotation");
    } else if (form == "ANGLES") {
      std::vector<double> axes;
      std::string unit;
      if (!numbers(id, "ANGLES", 3, v) || !numbers(id, "AXES", 3, axes) ||
          !word(id, "UNITS", unit)) {
        return false;
      }
      double scale = unitScale(unit);
      if (scale == 0.0) return invalid(id, "has the unknown UNITS '" + unit + "'");
      int ax[3];
      for (int k = 0; k < 3; k++) {
        ax[k] = static_cast<int>(std::lround(axes[k]));
        // Comparing with the unrounded value rejects fractions: 1.5 rounds to 2, which is in range
        // but differs from 1.5.
        if (ax[k] < 1 || ax[k] > 3 || axes[k] != ax[k]) {
          return invalid(id, "has AXES that are not 1, 2 or 3");
        }
      }
      // From this frame to the relative one: [a1]ax1 [a2]ax2 [a3]ax3.
      double m[3][3], t[3][3];
      // The product grows on the right, so the first angle's matrix stays leftmost.
      rotate_c(v[0] * scale, ax[0], r);
      for (int k = 1; k < 3; k++) {
        rotate_c(v[k] * scale, ax[k], m);
        mxm_c(r, m, t);
        for (int i = 0; i < 3; i++) {
          for (int j = 0; j < 3; j++) r[i][j] = t[i][j];
        }
      }
    } else if (form == "QUATERNION") {
      if (!numbers(id, "Q", 4, v)) return false;
      double q[4] = {v[0], v[1], v[2], v[3]};
      double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
      // Written as a negated "less than" so that a NaN length is rejected too.
      if (!(std::fabs(length - 1.0) < 1e-6)) return invalid(id, "has a Q that is not a unit quaternion");
      double c[3][3];
      q2m_c(q, c);
      // q2m_c gives the rotation from the relative frame into this one; its transpose is the
      // inverse, the direction r needs.
      xpose_c(c, r);
    } else {
      return invalid(id, "has the SPEC '" + form + "'; MATRIX, ANGLES or QUATERNION are read");
    }
    // Set only after every check has passed, so a failed read leaves found false.
    found = true;
    return true;
  }
}
