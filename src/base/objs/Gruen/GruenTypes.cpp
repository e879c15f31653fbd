#include "GruenTypes.h"

#include "iException.h"
#include "iString.h"

namespace Orva {

  namespace {
    GMatrix identity3() {
      GMatrix m(3, 3, 0.0);
      for (int i = 0; i < 3; i++) m[i][i] = 1.0;
      return m;
    }
  }

  AffineRadio::AffineRadio() : affine(identity3()), radio() {
  }

  //! A copy of a 3 x 3 matrix with zero radiometry.
  AffineRadio::AffineRadio(GMatrix const &matrix) : affine(matrix.copy()), radio() {
  }

  /**
   * The affine of one least-squares solution (p0 sample translation, p1 and
   * p2 the sample coefficients of x and y, p3 line translation, p4 and p5 the
   * line coefficients, p6 shift, p7 gain) added to the identity.
   */
  AffineRadio::AffineRadio(GVector const &alpha) : affine(identity3()), radio() {
    if (alpha.dim1() != 8) {
      std::string msg = "Alpha array for AffineRadio must have 8 elements  but has " +
                        iString(alpha.dim1());
      throw iException::Message(iException::ProgrammerError, msg, "AffineRadio", __LINE__);
    }
    affine[0][0] += alpha[1];
    affine[0][1] += alpha[2];
    affine[0][2] += alpha[0];
    affine[1][0] += alpha[4];
    affine[1][1] += alpha[5];
    affine[1][2] += alpha[3];
    radio = Radiometric(alpha[6], alpha[7]);
  }

  AffineRadio::AffineRadio(AffineRadio const &other)
      : affine(other.affine.copy()), radio(other.radio) {
  }

  AffineRadio &AffineRadio::operator=(AffineRadio const &other) {
    if (this != &other) {
      affine = other.affine.copy();
      radio = other.radio;
    }
    return *this;
  }

  void AffineRadio::Translate(double const &sample, double const &line) {
    GMatrix moved = affine.copy();
    for (int j = 0; j < 3; j++) {
      moved[0][j] = affine[0][j] + sample * affine[2][j];
      moved[1][j] = affine[1][j] + line * affine[2][j];
    }
    affine = moved;
  }
}
