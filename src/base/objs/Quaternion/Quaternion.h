#ifndef Quaternion_h
#define Quaternion_h

#include <vector>

namespace Orva {
  /**
   * A rotation quaternion (q0, q1, q2, q3), scalar part first, in the NAIF
   * toolkit's convention: made from a 3x3 rotation matrix or from four
   * components, convertible back to a matrix and to Euler angles, with
   * products, the conjugate and rotation of a 3-vector. No normalization is
   * applied except by the product with a scalar.
   */
  class Quaternion {
    public:
      Quaternion();
      Quaternion(const std::vector<double> rotation);
      Quaternion(const Quaternion &quat) = default;
      ~Quaternion();

      void Set(std::vector<double> rotation);
      //! A copy of the four components.
      std::vector<double> GetQuaternion() const { return p_quaternion; }

      Quaternion &operator=(const Quaternion &quat);
      Quaternion &operator*=(const Quaternion &quat);
      Quaternion operator*(const Quaternion &quat) const;
      Quaternion operator*(const double &scalar);

      Quaternion Conjugate();
      std::vector<double> ToMatrix();
      std::vector<double> ToAngles(int axis3, int axis2, int axis1);
      std::vector<double> Qxv(const std::vector<double> &vin);
      void Polish(Quaternion &quat);

    private:
      std::vector<double> p_quaternion; //!< q0 (scalar), q1, q2, q3
  };
}

#endif
