#ifndef Affine_h
#define Affine_h

#include <vector>

#include <tnt/tnt_array2d.h>

namespace Orva {
  /**
   * A two-dimensional affine transform (x, y) -> (x', y'), held as a 3x3
   * homogeneous matrix together with its inverse so that points map both
   * ways without inverting on every call.
   *
   * Steps compose by multiplying onto the left of the forward matrix: a step
   * added later applies after the earlier ones. Copies own their matrices.
   */
  class Affine {
    public:
      //! The 3x3 matrix type of the transform.
      typedef TNT::Array2D<double> AMatrix;

      Affine();
      Affine(const AMatrix &a);
      Affine(const Affine &other);
      Affine &operator=(const Affine &other);
      ~Affine();

      static AMatrix getIdentity();

      void Identity();
      void Translate(double tx, double ty);
      void Rotate(double rot);
      void Scale(double factor);
      void Solve(const double x[], const double y[], const double xp[],
                 const double yp[], int n);

      void Compute(double x, double y);
      void ComputeInverse(double xp, double yp);

      //! The input x of the last Compute or ComputeInverse.
      double x() const { return p_inX; }
      //! The input y of the last Compute or ComputeInverse.
      double y() const { return p_inY; }
      //! The output x' of the last Compute or ComputeInverse.
      double xp() const { return p_outX; }
      //! The output y' of the last Compute or ComputeInverse.
      double yp() const { return p_outY; }

      std::vector<double> Coefficients(int var);
      std::vector<double> InverseCoefficients(int var);

      //! A copy of the forward matrix.
      AMatrix Forward() const { return p_forward.copy(); }
      //! A copy of the inverse matrix.
      AMatrix Inverse() const { return p_inverse.copy(); }

      AMatrix invert(const AMatrix &a) const;
      void checkDims(const AMatrix &a) const;

    private:
      AMatrix p_forward;  //!< [x', y', 1] = p_forward [x, y, 1]
      AMatrix p_inverse;  //!< [x, y, 1] = p_inverse [x', y', 1]
      double p_inX;       //!< Last input-side x
      double p_inY;       //!< Last input-side y
      double p_outX;      //!< Last output-side x
      double p_outY;      //!< Last output-side y
  };
}

#endif
