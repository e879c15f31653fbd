// The down-sampling of CK pointing records: the quaternion interpolation and
// the reduction of the records within a tolerance.
#include "SpiceRotation.h"
#include "SpiceRotationInternal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "iException.h"
#include "iString.h"
#include "LeastSquares.h"
#include "LineEquation.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "PolynomialUnivariate.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Quaternion.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

namespace Orva {
  using namespace SpiceRotationInternal;

  // ---------------------------------------------------------------------------
  // Down-sampling

  /**
   * Constant-rate interpolation from init (fraction 0) to final (fraction 1)
   * of two quaternions.
   */
  void qmini(double *init, double *final, double frac, double *qintrp) {
    // For a unit init, delta is final times the conjugate of init, so delta times init gives final
    // back. The result is a fraction of delta applied to init.
    double conj[4] = {init[0], -init[1], -init[2], -init[3]};
    double delta[4];
    qxq_c(final, conj, delta);
    // Rounding can put the scalar part just outside [-1, 1], where acos gives NaN, hence the
    // bracket. The value is half the rotation angle. A negative scalar part gives more than pi/2,
    // the long way round, so ck3sdn flips the sign of its second quaternion before it calls this.
    double half = std::acos(brcktd_c(delta[0], -1.0, 1.0));
    double h = 2.0 * half * frac * 0.5;
    double axis[3], length;
    unorm_c(delta + 1, axis, &length);
    double scale[4] = {std::cos(h), std::sin(h) * axis[0], std::sin(h) * axis[1],
                       std::sin(h) * axis[2]};
    qxq_c(scale, init, qintrp);
  }

  namespace {
    //! Signals a down-sampling error with the message and the values of its markers.
    void ck3sdnFail(char const *message, std::vector<double> const &values,
                    std::vector<bool> const &integer, char const *name) {
      // errint_c and errdp_c each replace the first "#" left in the message, so the values must
      // stand in the order of their markers. The chkout_c below pairs with the caller's chkin_c,
      // and the caller has only to return.
      setmsg_c(message);
      for (std::size_t i = 0; i < values.size(); i++) {
        if (integer[i]) {
          errint_c("#", (SpiceInt) values[i]);
        }
        else {
          errdp_c("#", values[i]);
        }
      }
      sigerr_c(name);
      chkout_c("CK3SDN");
    }

    //! The rotation angle between a record quaternion and an interpolated one, sign-free.
    double errorAngle(double const *q, double const *interpolated) {
      double negated[4];
      for (int k = 0; k < 4; k++) negated[k] = -interpolated[k];
      double d = std::min(vdistg_c(q, interpolated, 4), vdistg_c(q, negated, 4));
      // Unit quaternions of rotations an angle t apart lie t/2 apart on the sphere, a chord of d =
      // 2 sin(t/4), hence t = 4 asin(d/2).
      return std::fabs(4.0 * std::asin(d / 2.0));
    }
  }

  /**
   * Down-samples pointing records in place: in each interpolation interval
   * every record that constant-rate interpolation between its kept
   * neighbours reproduces within sdntol is dropped; the kept records move
   * to the front and nrec becomes their number.
   */
  void ck3sdn(double sdntol, bool avflag, int *nrec, double *sclkdp, double *quats, double *avvs,
              int nints, double *starts, double *dparr, int *intarr) {
    if (return_c()) return;
    chkin_c("CK3SDN");
    int n = *nrec;
    if (n <= 0) {
      ck3sdnFail("The number of pointing records must be greater than zero. It was #.", {(double) n},
                 {true}, "SPICE(INVALIDNUMBEROFRECORDS)");
      return;
    }
    if (nints <= 0) {
      ck3sdnFail("The number of interval starts must be greater than zero. It was #.",
                 {(double) nints}, {true}, "SPICE(INVALIDNUMBEROFINTERVALS)");
      return;
    }
    if (n < nints) {
      ck3sdnFail("The number of interval starts, #, is not less than or equal to the number of "
                 "records, #.", {(double) nints, (double) n}, {true, true},
                 "SPICE(BUFFERSIZESMISMATCH)");
      return;
    }
    if (starts[0] != sclkdp[0]) {
      ck3sdnFail("The first interval start time, #, is not the same as the first record time, #.",
                 {starts[0], sclkdp[0]}, {false, false}, "SPICE(FIRSTRECORDMISMATCH)");
      return;
    }
    if (sdntol < 0.0) {
      ck3sdnFail("The down sampling tolerance must be a non-negative number. It was #.", {sdntol},
                 {false}, "SPICE(BADDOWNSAMPLINGTOL)");
      return;
    }

    int dropped = 0;
    int b = 0;
    for (int k = 0; k < nints; k++) {
      int e = n - 1, next = n;
      if (k < nints - 1) {
        // The search needs ascending times and an exact match. It starts at b because dropped
        // records of earlier intervals already hold the largest double and would break the order.
        double *found = std::lower_bound(sclkdp + b, sclkdp + n, starts[k + 1]);
        if (found == sclkdp + n || *found != starts[k + 1]) {
          ck3sdnFail("Cannot find pointing record with time that matches the start time # "
                     "(encoded SCLK ticks) of the interpolation interval number #.",
                     {starts[k + 1], (double) (k + 2)}, {false, true},
                     "SPICE(INTERVALSTARTNOTFOUND)");
          return;
        }
        next = (int) (found - sclkdp);
        e = next - 1;
      }
      // With fewer than three records there is nothing between the ends, so the interval is kept
      // whole.
      if (e - b >= 2) {
        // Record a is the last one kept, and a bisection between left and right looks for a far
        // record that still reproduces all between. With five constant-rate records, mid goes 2,
        // 3, 4; at 4 left equals right, records 1 to 3 are dropped and a becomes 4.
        int a = b, left = b, right = e;
        while (a < e) {
          int mid = (left + right) / 2;
          double qa[4], qm[4], qmNegated[4];
          vhatg_c(quats + 4 * a, 4, qa);
          vhatg_c(quats + 4 * mid, 4, qm);
          for (int c = 0; c < 4; c++) qmNegated[c] = -qm[c];
          if (vdistg_c(qm, qa, 4) > vdistg_c(qmNegated, qa, 4)) std::copy(qmNegated, qmNegated + 4, qm);
          bool passed = true;
          // With mid at a + 1 or at a the loop is empty and the test passes. A failure therefore
          // needs mid of at least a + 2, right stays above a, and a moves forward in the end.
          for (int i = a + 1; i < mid && passed; i++) {
            double dt = sclkdp[mid] - sclkdp[a];
            if (dt == 0.0) {
              sigerr_c("SPICE(CK3SDNBUG)");
              chkout_c("CK3SDN");
              return;
            }
            double frac = (sclkdp[i] - sclkdp[a]) / dt;
            double qi[4];
            qmini(qa, qm, frac, qi);
            passed = sdntol >= errorAngle(quats + 4 * i, qi);
          }
          if (passed && left != right) {
            left = mid + 1;
          }
          else if (passed) {
            // The largest double makes dropped records sort behind the kept ones.
            for (int i = a + 1; i < mid; i++) sclkdp[i] = dpmax_c();
            dropped += mid - a - 1;
            a = left = mid;
            right = e;
          }
          else {
            right = mid - 1;
            if (left > right) left = right;
          }
        }
      }
      b = next;
    }

    if (dropped > 0) {
      orderd_c(sclkdp, n, intarr);
      reordd_c(intarr, n, sclkdp);
      for (int c = 0; c < 4; c++) {
        // reordd_c sorts plain arrays of doubles, so each component is gathered into dparr,
        // reordered and scattered back. Both dparr and intarr need room for the n input records.
        for (int i = 0; i < n; i++) dparr[i] = quats[4 * i + c];
        reordd_c(intarr, n, dparr);
        for (int i = 0; i < n; i++) quats[4 * i + c] = dparr[i];
      }
      // avvs is touched only here, so it may be null when avflag is false.
      if (avflag) {
        for (int c = 0; c < 3; c++) {
          for (int i = 0; i < n; i++) dparr[i] = avvs[3 * i + c];
          reordd_c(intarr, n, dparr);
          for (int i = 0; i < n; i++) avvs[3 * i + c] = dparr[i];
        }
      }
      *nrec = n - dropped;
    }
    chkout_c("CK3SDN");
  }
}
