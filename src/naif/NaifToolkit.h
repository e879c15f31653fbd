#ifndef NaifToolkit_h
#define NaifToolkit_h

/**
 * The library's own C-callable layer of NAIF toolkit routines.
 *
 * The routines keep the toolkit's published names, argument orders and units
 * (kilometers and radians), so that code written against the toolkit calls
 * them unchanged. Vectors are arrays of three doubles, quaternions arrays of
 * four (scalar part first), and matrices 3x3 arrays in row-major order.
 *
 * Unless a routine says otherwise, an output array may be the same array as
 * one of its inputs: every result is computed completely before it is
 * written.
 *
 * Rotation conventions (those of the toolkit):
 * - rotate_c(angle, axis) is the matrix that rotates the coordinate frame by
 *   angle about the axis (1 = x, 2 = y, 3 = z); applied to a fixed vector it
 *   turns the vector by -angle.
 * - A unit quaternion q = (cos(t/2), sin(t/2) * a) belongs to the matrix that
 *   turns vectors by the angle t about the unit axis a (right-hand rule), and
 *   q2m_c(qxq_c(p, q)) = q2m_c(p) * q2m_c(q).
 */

#ifdef __cplusplus
extern "C" {
#endif

typedef double SpiceDouble;
typedef int SpiceInt;
typedef int SpiceBoolean;
typedef char SpiceChar;
typedef const double ConstSpiceDouble;
typedef const int ConstSpiceInt;
typedef const char ConstSpiceChar;

#define SPICETRUE 1
#define SPICEFALSE 0

/* ---- Three-vectors ---------------------------------------------------- */

/** vout = v1 + v2 */
void vadd_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]);
/** vout = v1 - v2 */
void vsub_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]);
/** vout = s * v1 */
void vscl_c(SpiceDouble s, ConstSpiceDouble v1[3], SpiceDouble vout[3]);
/** vout = vin */
void vequ_c(ConstSpiceDouble vin[3], SpiceDouble vout[3]);
/** vout = -v1 */
void vminus_c(ConstSpiceDouble v1[3], SpiceDouble vout[3]);
/** The dot product of v1 and v2. */
SpiceDouble vdot_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3]);
/** vout = v1 x v2 */
void vcrss_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]);
/** The Euclidean length of v1, computed without overflow for large components. */
SpiceDouble vnorm_c(ConstSpiceDouble v1[3]);
/** The unit vector along v1; the zero vector gives the zero vector. */
void vhat_c(ConstSpiceDouble v1[3], SpiceDouble vout[3]);
/** The unit vector along v1 and the length of v1; the zero vector gives the zero vector and 0. */
void unorm_c(ConstSpiceDouble v1[3], SpiceDouble vout[3], SpiceDouble *vmag);
/** The unit vector along v1 x v2; parallel vectors give the zero vector. */
void ucrss_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]);
/** The angle between v1 and v2 in [0, pi], accurate also near 0 and pi; 0 when either is zero. */
SpiceDouble vsep_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3]);

/* ---- 3x3 matrices ------------------------------------------------------ */

/** mout = m1 * m2 */
void mxm_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble m2[3][3], SpiceDouble mout[3][3]);
/** mout = m1 * transpose(m2) */
void mxmt_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble m2[3][3], SpiceDouble mout[3][3]);
/** mout = transpose(m1) * m2 */
void mtxm_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble m2[3][3], SpiceDouble mout[3][3]);
/** vout = m * vin */
void mxv_c(ConstSpiceDouble m[3][3], ConstSpiceDouble vin[3], SpiceDouble vout[3]);
/** vout = transpose(m) * vin */
void mtxv_c(ConstSpiceDouble m[3][3], ConstSpiceDouble vin[3], SpiceDouble vout[3]);
/** mout = transpose(m1) */
void xpose_c(ConstSpiceDouble m1[3][3], SpiceDouble mout[3][3]);
/** matrix = the identity */
void ident_c(SpiceDouble matrix[3][3]);

/* ---- Coordinates ------------------------------------------------------- */

/**
 * Latitudinal to rectangular coordinates:
 * x = r cos(lon) cos(lat), y = r sin(lon) cos(lat), z = r sin(lat).
 */
void latrec_c(SpiceDouble radius, SpiceDouble longitude, SpiceDouble latitude,
              SpiceDouble rectan[3]);

/**
 * Rectangular to latitudinal coordinates: the distance from the origin, the
 * longitude in (-pi, pi] and the latitude in [-pi/2, pi/2]. A point on the z
 * axis has longitude 0; the origin has radius, longitude and latitude 0.
 */
void reclat_c(ConstSpiceDouble rectan[3], SpiceDouble *radius, SpiceDouble *longitude,
              SpiceDouble *latitude);

/* ---- Rotations --------------------------------------------------------- */

/**
 * The matrix that rotates the coordinate frame by angle (radians) about axis
 * iaxis (1 = x, 2 = y, 3 = z; other values are taken modulo 3, so 4 is x and
 * 0 is z).
 */
void rotate_c(SpiceDouble angle, SpiceInt iaxis, SpiceDouble mout[3][3]);

/**
 * The matrix r = [angle3]axis3 [angle2]axis2 [angle1]axis1, where [a]i is
 * rotate_c(a, i). Axis numbers outside 1 to 3 leave r unchanged.
 */
void eul2m_c(SpiceDouble angle3, SpiceDouble angle2, SpiceDouble angle1,
             SpiceInt axis3, SpiceInt axis2, SpiceInt axis1, SpiceDouble r[3][3]);

/**
 * The Euler angles of a rotation matrix: r = [angle3]axis3 [angle2]axis2
 * [angle1]axis1 (see eul2m_c). axis2 must differ from axis3 and axis1;
 * axis3 and axis1 may be equal. angle3 and angle1 lie in (-pi, pi]; angle2
 * lies in [0, pi] when axis3 equals axis1 and in [-pi/2, pi/2] otherwise.
 * When angle2 is at the end of its range that makes the decomposition
 * ambiguous, angle1 is 0 and angle3 carries the whole rotation about the
 * first axis. Invalid axis numbers leave the three outputs unchanged.
 */
void m2eul_c(ConstSpiceDouble r[3][3], SpiceInt axis3, SpiceInt axis2, SpiceInt axis1,
             SpiceDouble *angle3, SpiceDouble *angle2, SpiceDouble *angle1);

/**
 * The unit quaternion of a rotation matrix, with a non-negative scalar part.
 * The matrix is assumed to be a rotation; it is not tested.
 */
void m2q_c(ConstSpiceDouble r[3][3], SpiceDouble q[4]);

/**
 * The rotation matrix of a quaternion. A quaternion that is not of unit
 * length gives the matrix of the same quaternion scaled to unit length; the
 * zero quaternion gives the identity.
 */
void q2m_c(ConstSpiceDouble q[4], SpiceDouble r[3][3]);

/** The quaternion product qout = q1 * q2 (scalar parts first). */
void qxq_c(ConstSpiceDouble q1[4], ConstSpiceDouble q2[4], SpiceDouble qout[4]);

#ifdef __cplusplus
}
#endif

#endif
