#!/usr/bin/python3
"""Generates the expected values of NaifToolkitTests.cpp with numpy and scipy.

Run with Debian's /usr/bin/python3; the output is pasted into the test tables.
Rotations use scipy's own rotation class (active rotations, quaternions with
the scalar part last), converted to the toolkit's conventions here.
"""
import numpy as np
from scipy.spatial.transform import Rotation

np.set_printoptions(precision=17)


def fmt(values):
    return "{" + ", ".join(repr(float(v)) for v in np.ravel(values)) + "}"


def latrec(r, lon, lat):
    return [r * np.cos(lon) * np.cos(lat), r * np.sin(lon) * np.cos(lat), r * np.sin(lat)]


print("// latrec: radius, lon, lat -> x, y, z")
for r, lon, lat in [(1000.0, 0.3, -0.7), (6378.14, 2.5, 1.2), (1.0, -3.0, 0.0)]:
    print(f"{{{r!r}, {lon!r}, {lat!r}, {fmt(latrec(r, lon, lat))}}},")

print("// reclat: x, y, z -> radius, lon, lat (numpy hypot/arctan2)")
for v in [(3.0, -4.0, 12.0), (-1e200, 2e200, -3e200), (-2.0, 0.0, -1e-300), (1e-310, 1e-310, 0.0)]:
    x, y, z = v
    r = np.linalg.norm(np.array(v) / max(abs(c) for c in v)) * max(abs(c) for c in v)
    lon = np.arctan2(y, x)
    lat = np.arctan2(z, np.hypot(x, y))
    print(f"{{{fmt(v)}, {r!r}, {lon!r}, {lat!r}}},")

rng = np.random.default_rng(20240517)
m1 = rng.uniform(-2, 2, (3, 3))
m2 = rng.uniform(-2, 2, (3, 3))
v = rng.uniform(-2, 2, 3)
print("// matrices")
print("m1", fmt(m1))
print("m2", fmt(m2))
print("v", fmt(v))
print("m1*m2", fmt(m1 @ m2))
print("m1*m2^T", fmt(m1 @ m2.T))
print("m1^T*m2", fmt(m1.T @ m2))
print("m1*v", fmt(m1 @ v))
print("m1^T*v", fmt(m1.T @ v))
a = np.array([1e-3, 2.0, -3.0])
b = np.array([4.0, -5.0, 6.5])
print("a", fmt(a), "b", fmt(b))
print("a x b", fmt(np.cross(a, b)))
print("a.b", repr(float(a @ b)))
print("|b|", repr(float(np.linalg.norm(b))))
print("ucrss", fmt(np.cross(a, b) / np.linalg.norm(np.cross(a, b))))
# Separation through arctan2 of |a x b| and a.b, stable at all angles.
print("vsep", repr(float(np.arctan2(np.linalg.norm(np.cross(a, b)), a @ b))))
tiny = np.array([1.0, 1e-9, 0.0])
print("vsep small", repr(float(np.arctan2(np.linalg.norm(np.cross([1.0, 0, 0], tiny)), tiny[0]))))


def frame(angle, axis):
    """The toolkit's frame rotation: the active rotation by -angle."""
    return Rotation.from_rotvec(-angle * np.eye(3)[axis - 1]).as_matrix()


print("// rotate_c(0.4, i)")
for axis in (1, 2, 3):
    print(axis, fmt(frame(0.4, axis)))

print("// m2q: matrix -> quaternion (scalar first, non-negative)")
for rv in [(0.1, -0.2, 0.3), (np.pi - 1e-3, 0.0, 0.0) , (0.0, 2.9, 0.5), (-1.0, -1.5, 2.5)]:
    rot = Rotation.from_rotvec(rv)
    x, y, z, w = rot.as_quat()
    q = np.array([w, x, y, z])
    if q[0] < 0:
        q = -q
    print(f"{{{fmt(rot.as_matrix())}, {fmt(q)}}},")

print("// qxq: q1 * q2 from the matrices of the product")
r1 = Rotation.from_rotvec((0.3, 0.1, -0.4))
r2 = Rotation.from_rotvec((-1.2, 0.7, 0.2))
for r in (r1, r2, r1 * r2):
    x, y, z, w = r.as_quat()
    print(fmt([w, x, y, z]))

print("// eul2m: angle3, angle2, angle1, axis3, axis2, axis1 -> matrix")
for a3, a2, a1, x3, x2, x1 in [(0.3, 0.2, 0.1, 3, 1, 3), (-2.0, 1.1, 2.9, 1, 2, 3),
                               (1.0, -0.5, -3.0, 3, 2, 1), (0.7, 2.5, -0.2, 2, 3, 2),
                               (-3.1, -1.2, 0.4, 2, 1, 3), (2.2, 0.3, 1.7, 1, 3, 1)]:
    m = frame(a3, x3) @ frame(a2, x2) @ frame(a1, x1)
    print(f"{{{a3!r}, {a2!r}, {a1!r}, {x3}, {x2}, {x1}, {fmt(m)}}},")
