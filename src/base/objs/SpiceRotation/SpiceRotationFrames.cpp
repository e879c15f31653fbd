// The frame chain of a rotation, traced through the kernels into its constant
// and time-based parts, and vectors and states rotated by it.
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
#include "NaifVectorMath.h"
#include "PolynomialUnivariate.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Quaternion.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

namespace Orva {
  using namespace SpiceRotationInternal;

  /**
   * Traces the frame chain from the object's frame towards J2000: the
   * leading fixed-offset frames are constant, the rest depends on time.
   */
  void SpiceRotation::FrameTrace(double et) {
    NaifStatus::CheckErrors(true);
    std::vector<int> codes(1, p_constantFrames[0]);
    std::vector<int> classes;
    while (codes.back() != 1) {
      SpiceInt code = codes.back();
      SpiceInt center = 0, frameClass = 0, classId = 0;
      SpiceBoolean found = SPICEFALSE;
      frinfo_c(code, &center, &frameClass, &classId, &found);
      if (!found) {
        if (p_source == Nadir) {
          classes.push_back(0);
          break;
        }
        throw programmer("The frame" + iString(code) + " is not supported by Naif", __LINE__);
      }
      SpiceInt next = 1;
      double rotation[9];
      if (frameClass == 1 || frameClass == 2) {
        next = 1;
      }
      else if (frameClass == 3) {
        double time = et;
        SpiceBoolean ckFound = SPICEFALSE;
        ckfrot_(&classId, &time, rotation, &next, &ckFound);
        if (!ckFound) {
          if (p_source == Nadir) {
            classes.push_back(0);
            break;
          }
          throw programmer("The ck rotation from frame " + iString(code) + " can not be found" +
                           " due to no pointing available at requested time or a problem with "
                           "the frame", __LINE__);
        }
      }
      else if (frameClass == 4) {
        SpiceBoolean tkFound = SPICEFALSE;
        tkfram_(&classId, rotation, &next, &tkFound);
        if (!tkFound) {
          throw programmer("The tk rotation from frame " + iString(code) + " can not be found",
                           __LINE__);
        }
      }
      else if (frameClass == 5) {
        double time = et;
        zzdynrot_(&classId, &center, &time, rotation, &next);
      }
      else {
        throw programmer("The frame " + iString(code) + " has a type " + iString(frameClass) +
                         " not supported by your version of Naif Spicelib." +
                         "You need to update.", __LINE__);
      }
      codes.push_back(next);
      classes.push_back(frameClass);
    }

    if (codes.size() == 1 && p_source != Nadir) {
      p_constantFrames.push_back(codes[0]);
      p_timeFrames.push_back(codes[0]);
      return;
    }

    std::size_t junction = 0;
    if (!classes.empty() && classes[0] == 4) {
      junction = classes.size();
      for (std::size_t i = 1; i < classes.size(); i++) {
        if (classes[i] != 4) {
          junction = i;
          break;
        }
      }
    }
    p_constantFrames.assign(codes.begin(), codes.begin() + junction + 1);
    if (p_source == Nadir) {
      p_timeFrames.push_back(codes[junction]);
      p_timeFrames.push_back(1);
    }
    else {
      p_timeFrames.insert(p_timeFrames.end(), codes.begin() + junction, codes.end());
    }
  }

  //! Traces the chain and computes the rotation from the junction frame to the object's frame.
  void SpiceRotation::InitConstantRotation(double et) {
    forgetConstantProducts();
    FrameTrace(et);
    p_TC.assign(9, 0.0);
    SpiceInt from = p_timeFrames[0], to = p_constantFrames[0];
    refchg_(&from, &to, &et, p_TC.data());
    xpose_c(m(p_TC), m(p_TC));
  }

  //! The constant rotation is known once the chain is traced or a table is read.
  void SpiceRotation::CheckConstantRotation() const {
    if (p_TC.size() != 9) {
      throw programmer("The SpiceRotation has no constant rotation until its frame chain is "
                       "traced or a table is loaded", __LINE__);
    }
  }

  //! The quaternion of the constant rotation.
  std::vector<double> SpiceRotation::ConstantRotation() {
    CheckConstantRotation();
    std::vector<double> q(4, 0.0);
    m2q_c(cm(p_TC), q.data());
    return q;
  }

  //! The quaternion of the time-based rotation.
  std::vector<double> SpiceRotation::TimeBasedRotation() {
    CheckConstantRotation();
    std::vector<double> q(4, 0.0);
    m2q_c(cm(p_CJ), q.data());
    return q;
  }

  /**
   * The product of the two factors, made once for each change of either:
   * vectors rotated at one time (every pixel of a framing image) share it.
   */
  void SpiceRotation::makeRotationTJ() {
    mxm_c(cm(p_TC), cm(p_CJ), p_productTJ);
    p_productKnown = true;
  }

  /**
   * A J2000 vector (3 values) or state (6 values) in the object's frame;
   * any other length gives three zeros.
   */
  std::vector<double> SpiceRotation::ReferenceVector(std::vector<double> const &j2000Vector) {
    if (j2000Vector.size() == 3) {
      std::vector<double> out(3, 0.0);
      ReferenceVector(j2000Vector.data(), out.data());
      return out;
    }
    NaifStatus::CheckErrors(true);
    CheckConstantRotation();
    std::vector<double> out(3, 0.0);
    if (j2000Vector.size() == 6) {
      std::vector<double> state = StateTJ();
      out.assign(6, 0.0);
      mxvg_c(state.data(), j2000Vector.data(), 6, 6, out.data());
    }
    NaifStatus::CheckErrors(true);
    return out;
  }

  void SpiceRotation::ReferenceVector(const double j2000Vector[3], double out[3]) {
    NaifStatus::CheckErrors(true);
    NaifVectorMath::mxv(matrixTJ(), j2000Vector, out);
    NaifStatus::CheckErrors(true);
  }

  /**
   * A vector (3 values) or state (6 values) of the object's frame in J2000;
   * any other length gives an empty vector.
   */
  std::vector<double> SpiceRotation::J2000Vector(std::vector<double> const &referenceVector) {
    if (referenceVector.size() == 3) {
      std::vector<double> out(3, 0.0);
      J2000Vector(referenceVector.data(), out.data());
      return out;
    }
    NaifStatus::CheckErrors(true);
    CheckConstantRotation();
    std::vector<double> out;
    if (referenceVector.size() == 6) {
      std::vector<double> state = StateTJ();
      double column[6][6], inverse[6][6], rows[6][6];
      xpose6_c(reinterpret_cast<double (*)[6]>(state.data()), column);
      invstm_(&column[0][0], &inverse[0][0]);
      xpose6_c(inverse, rows);
      out.assign(6, 0.0);
      mxvg_c(rows, referenceVector.data(), 6, 6, out.data());
    }
    NaifStatus::CheckErrors(true);
    return out;
  }

  void SpiceRotation::J2000Vector(const double referenceVector[3], double out[3]) {
    NaifStatus::CheckErrors(true);
    NaifVectorMath::mtxv(matrixTJ(), referenceVector, out);
    NaifStatus::CheckErrors(true);
  }

  //! The 6x6 state transformation from J2000 to the object's frame, row-major.
  std::vector<double> SpiceRotation::StateTJ() {
    CheckConstantRotation();
    double xf[6][6];
    rav2xf_c(cm(p_CJ), p_av.data(), xf);
    double t[3][3], dt[3][3];
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        t[i][j] = xf[i][j];
        dt[i][j] = xf[i + 3][j];
      }
    }
    double kt[3][3], kdt[3][3];
    mxm_c(cm(p_TC), t, kt);
    mxm_c(cm(p_TC), dt, kdt);
    std::vector<double> out(36, 0.0);
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        out[i * 6 + j] = kt[i][j];
        out[(i + 3) * 6 + j] = kdt[i][j];
        out[(i + 3) * 6 + j + 3] = kt[i][j];
      }
    }
    return out;
  }
}
