#include "Affine.h"

#include <cmath>
#include <string>

#include <tnt/tnt_array1d.h>
#include <tnt/tnt_array2d.h>
#include <tnt/tnt_array2d_utils.h>
#include <tnt/tnt_math_utils.h>
#include <jama/jama_svd.h>

#include "iException.h"
#include "iString.h"
#include "LeastSquares.h"
#include "Message.h"
#include "PolynomialBivariate.h"

namespace Orva {
  //! The identity transform; all four coordinates 0.
  Affine::Affine() : p_inX(0.0), p_inY(0.0), p_outX(0.0), p_outY(0.0) {
    Identity();
  }

  /**
   * The transform of a given 3x3 forward matrix (copied), whose inverse is
   * computed now.
   */
  Affine::Affine(const AMatrix &a) : p_inX(0.0), p_inY(0.0), p_outX(0.0), p_outY(0.0) {
    checkDims(a);
    AMatrix forward = a.copy();
    p_inverse = invert(forward);
    p_forward = forward;
  }

  Affine::Affine(const Affine &other) :
    p_forward(other.p_forward.copy()), p_inverse(other.p_inverse.copy()),
    p_inX(other.p_inX), p_inY(other.p_inY), p_outX(other.p_outX), p_outY(other.p_outY) {
  }

  Affine &Affine::operator=(const Affine &other) {
    if (this != &other) {
      p_forward = other.p_forward.copy();
      p_inverse = other.p_inverse.copy();
      p_inX = other.p_inX;
      p_inY = other.p_inY;
      p_outX = other.p_outX;
      p_outY = other.p_outY;
    }
    return *this;
  }

  Affine::~Affine() {
  }

  //! A new 3x3 identity matrix.
  Affine::AMatrix Affine::getIdentity() {
    AMatrix identity(3, 3, 0.0);
    for (int i = 0; i < 3; i++) identity[i][i] = 1.0;
    return identity;
  }

  //! Makes the transform the identity.
  void Affine::Identity() {
    p_forward = getIdentity();
    p_inverse = getIdentity();
  }

  //! Adds a translation by (tx, ty).
  void Affine::Translate(double tx, double ty) {
    AMatrix trans = getIdentity();
    trans[0][2] = tx;
    trans[1][2] = ty;
    p_forward = TNT::matmult(trans, p_forward);

    trans[0][2] = -tx;
    trans[1][2] = -ty;
    p_inverse = TNT::matmult(p_inverse, trans);
  }

  //! Adds a rotation by rot degrees (counterclockwise for x right, y up).
  void Affine::Rotate(double rot) {
    double theta = rot * 3.141592653589793 / 180.0;

    AMatrix forward = getIdentity();
    forward[0][0] = std::cos(theta);
    forward[0][1] = -std::sin(theta);
    forward[1][0] = std::sin(theta);
    forward[1][1] = std::cos(theta);
    p_forward = TNT::matmult(forward, p_forward);

    AMatrix inverse = getIdentity();
    inverse[0][0] = std::cos(-theta);
    inverse[0][1] = -std::sin(-theta);
    inverse[1][0] = std::sin(-theta);
    inverse[1][1] = std::cos(-theta);
    p_inverse = TNT::matmult(p_inverse, inverse);
  }

  /**
   * Adds a uniform scaling; the inverse is recomputed. A factor that makes
   * the transform singular fails and leaves the transform as it was.
   */
  void Affine::Scale(double factor) {
    AMatrix scale = getIdentity();
    scale[0][0] = factor;
    scale[1][1] = factor;
    AMatrix forward = TNT::matmult(scale, p_forward);
    p_inverse = invert(forward);
    p_forward = forward;
  }

  /**
   * Fits the forward matrix to n point pairs (x[i], y[i]) -> (xp[i], yp[i])
   * by least squares, then computes its inverse. On failure the transform
   * stays as it was.
   */
  void Affine::Solve(const double x[], const double y[], const double xp[],
                     const double yp[], int n) {
    PolynomialBivariate xpFunction(1);
    PolynomialBivariate ypFunction(1);
    LeastSquares xpSolver(xpFunction, false, 0, 0, false);
    LeastSquares ypSolver(ypFunction, false, 0, 0, false);

    for (int i = 0; i < n; i++) {
      std::vector<double> vars(2);
      vars[0] = x[i];
      vars[1] = y[i];
      xpSolver.AddKnown(vars, xp[i], 1.0);
      ypSolver.AddKnown(vars, yp[i], 1.0);
    }

    xpSolver.Solve(LeastSquares::SVD);
    ypSolver.Solve(LeastSquares::SVD);

    // Terms are 1, x, y: coefficients c0, c1, c2.
    AMatrix forward = getIdentity();
    forward[0][0] = xpFunction.Coefficient(1);
    forward[0][1] = xpFunction.Coefficient(2);
    forward[0][2] = xpFunction.Coefficient(0);
    forward[1][0] = ypFunction.Coefficient(1);
    forward[1][1] = ypFunction.Coefficient(2);
    forward[1][2] = ypFunction.Coefficient(0);

    p_inverse = invert(forward);
    // Written in place: the matrix belongs to this object alone.
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) p_forward[i][j] = forward[i][j];
    }
  }

  //! Maps (x, y) with the forward matrix; the result is read with xp() and yp().
  void Affine::Compute(double x, double y) {
    p_inX = x;
    p_inY = y;
    p_outX = p_forward[0][0] * x + p_forward[0][1] * y + p_forward[0][2];
    p_outY = p_forward[1][0] * x + p_forward[1][1] * y + p_forward[1][2];
  }

  //! Maps (xp, yp) with the inverse matrix; the result is read with x() and y().
  void Affine::ComputeInverse(double xp, double yp) {
    p_outX = xp;
    p_outY = yp;
    p_inX = p_inverse[0][0] * xp + p_inverse[0][1] * yp + p_inverse[0][2];
    p_inY = p_inverse[1][0] * xp + p_inverse[1][1] * yp + p_inverse[1][2];
  }

  namespace {
    std::vector<double> row(const Affine::AMatrix &m, int var) {
      if (var < 1 || var > 3) {
        throw iException::Message(iException::ProgrammerError,
                                  Message::ArraySubscriptNotInRange(var), "Affine", __LINE__);
      }
      std::vector<double> coefs;
      for (int j = 0; j < 3; j++) coefs.push_back(m[var - 1][j]);
      return coefs;
    }
  }

  //! Row var (1 for x', 2 for y', 3) of the forward matrix: (a, b, c) of a x + b y + c.
  std::vector<double> Affine::Coefficients(int var) {
    return row(p_forward, var);
  }

  //! Row var (1 for x, 2 for y, 3) of the inverse matrix.
  std::vector<double> Affine::InverseCoefficients(int var) {
    return row(p_inverse, var);
  }

  /**
   * The inverse V S^-1 U' from the singular value decomposition. Only a
   * singular value of exactly 0 makes the matrix not invertible; so does an
   * element that is not a finite number.
   */
  Affine::AMatrix Affine::invert(const AMatrix &a) const {
    for (int i = 0; i < a.dim1(); i++) {
      for (int j = 0; j < a.dim2(); j++) {
        if (!std::isfinite(a[i][j])) {
          std::string msg = "Affine transform not invertible";
          throw iException::Message(iException::MathError, msg, "Affine", __LINE__);
        }
      }
    }

    JAMA::SVD<double> svd(a);
    AMatrix u, v;
    svd.getU(u);
    svd.getV(v);
    AMatrix s;
    svd.getS(s);

    for (int i = 0; i < s.dim1(); i++) {
      if (s[i][i] == 0.0) {
        std::string msg = "Affine transform not invertible";
        throw iException::Message(iException::MathError, msg, "Affine", __LINE__);
      }
      s[i][i] = 1.0 / s[i][i];
    }

    AMatrix uTranspose(u.dim2(), u.dim1());
    for (int i = 0; i < u.dim1(); i++) {
      for (int j = 0; j < u.dim2(); j++) uTranspose[j][i] = u[i][j];
    }
    return TNT::matmult(TNT::matmult(v, s), uTranspose);
  }

  //! Fails unless the matrix is 3x3.
  void Affine::checkDims(const AMatrix &a) const {
    if (a.dim1() != 3 || a.dim2() != 3) {
      std::string msg = "Affine matrices must be 3x3 - this one is " + iString(a.dim1()) +
                        "x" + iString(a.dim2());
      throw iException::Message(iException::ProgrammerError, msg, "Affine", __LINE__);
    }
  }
}
