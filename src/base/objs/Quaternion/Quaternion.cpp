#include "Quaternion.h"

#include <cmath>
#include <string>

#include "iException.h"
#include "NaifToolkit.h"

namespace Orva {
  //! The quaternion of four zeros.
  Quaternion::Quaternion() : p_quaternion(4, 0.0) {
  }

  //! From nine values (a row-major rotation matrix) or four components.
  Quaternion::Quaternion(const std::vector<double> rotation) : p_quaternion(4, 0.0) {
    Set(rotation);
  }

  Quaternion::~Quaternion() {
  }

  /**
   * Nine values are a rotation matrix in row-major order, converted to its
   * quaternion; four values are the components, stored as given.
   */
  void Quaternion::Set(std::vector<double> rotation) {
    if (rotation.size() == 9) {
      double matrix[3][3];
      for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) matrix[i][j] = rotation[3 * i + j];
      }
      // A matrix that is not a rotation leaves q as it is (the toolkit's
      // error stays pending), so the components are then kept.
      double q[4] = {p_quaternion[0], p_quaternion[1], p_quaternion[2], p_quaternion[3]};
      m2q_c(matrix, q);
      p_quaternion.assign(q, q + 4);
    }
    else if (rotation.size() == 4) {
      p_quaternion = rotation;
    }
    else {
      std::string msg = "Input vector of unexpected size for matrix or quaternion";
      throw iException::Message(iException::ProgrammerError, msg, "Quaternion", __LINE__);
    }
  }

  Quaternion &Quaternion::operator=(const Quaternion &quat) {
    p_quaternion = quat.p_quaternion;
    return *this;
  }

  //! This becomes this * quat.
  Quaternion &Quaternion::operator*=(const Quaternion &quat) {
    double q[4];
    qxq_c(p_quaternion.data(), quat.p_quaternion.data(), q);
    p_quaternion.assign(q, q + 4);
    return *this;
  }

  //! The product this * quat.
  Quaternion Quaternion::operator*(const Quaternion &quat) const {
    Quaternion product(*this);
    product *= quat;
    return product;
  }

  /**
   * The quaternion whose scalar part is multiplied by scalar, returned to
   * unit length and polished to a non-negative scalar part.
   */
  Quaternion Quaternion::operator*(const double &scalar) {
    Quaternion result(*this);
    double c = scalar;
    double q0 = result.p_quaternion[0];
    double e = q0 * q0 * (c * c - 1.0) + 1.0;
    if (!(e > 0.0)) {
      std::string msg = "Unable to make quaternion a unit quaternion";
      throw iException::Message(iException::ProgrammerError, msg, "Quaternion", __LINE__);
    }
    double f = std::sqrt(e);
    result.p_quaternion[0] = c * q0 / f;
    for (int i = 1; i < 4; i++) result.p_quaternion[i] /= f;
    Polish(result);
    return result;
  }

  //! The conjugate (q0, -q1, -q2, -q3).
  Quaternion Quaternion::Conjugate() {
    Quaternion conjugate(*this);
    for (int i = 1; i < 4; i++) conjugate.p_quaternion[i] = -conjugate.p_quaternion[i];
    return conjugate;
  }

  //! The rotation matrix, nine values in row-major order.
  std::vector<double> Quaternion::ToMatrix() {
    double matrix[3][3];
    q2m_c(p_quaternion.data(), matrix);
    std::vector<double> values;
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) values.push_back(matrix[i][j]);
    }
    return values;
  }

  /**
   * The Euler angles (radians) of the rotation for the axes axis3, axis2,
   * axis1 (1 = x, 2 = y, 3 = z), returned as (angle1, angle2, angle3): the
   * first value is the angle about the last axis given.
   */
  std::vector<double> Quaternion::ToAngles(int axis3, int axis2, int axis1) {
    std::vector<double> values = ToMatrix();
    double matrix[3][3];
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) matrix[i][j] = values[3 * i + j];
    }
    double angle1 = 0.0, angle2 = 0.0, angle3 = 0.0;
    m2eul_c(matrix, axis3, axis2, axis1, &angle3, &angle2, &angle1);
    std::vector<double> angles(3);
    angles[0] = angle1;
    angles[1] = angle2;
    angles[2] = angle3;
    return angles;
  }

  //! The 3-vector vin rotated by the quaternion: (q * (0, vin)) * conjugate.
  std::vector<double> Quaternion::Qxv(const std::vector<double> &vin) {
    if (vin.size() != 3) {
      std::string msg = "Unexpected vector size -- 3 expected";
      throw iException::Message(iException::ProgrammerError, msg, "Quaternion", __LINE__);
    }
    double p[4] = {0.0, vin[0], vin[1], vin[2]};
    double first[4];
    qxq_c(p_quaternion.data(), p, first);
    Quaternion conjugate = Conjugate();
    double result[4];
    qxq_c(first, conjugate.p_quaternion.data(), result);
    return std::vector<double>(result + 1, result + 4);
  }

  //! Negates all four components of quat when its scalar part is negative.
  void Quaternion::Polish(Quaternion &quat) {
    if (quat.p_quaternion[0] < 0.0) {
      for (int i = 0; i < 4; i++) quat.p_quaternion[i] = -quat.p_quaternion[i];
    }
  }
}
