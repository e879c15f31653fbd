#!/usr/bin/python3
"""Prints the expected values of NaifMathTests.cpp with numpy and scipy.

Run with Debian's /usr/bin/python3; the output is pasted into the test tables.
"""
import numpy as np
from scipy.spatial.transform import Rotation


def fmt(values):
    return "{" + ", ".join(repr(float(v)) for v in np.ravel(values)) + "}"


def frame(angle, axis):
    """The toolkit's frame rotation about axis 1, 2 or 3."""
    return Rotation.from_rotvec(-angle * np.eye(3)[axis - 1]).as_matrix()


rng = np.random.default_rng(20261227)

print("// vperp: a, b -> a - (a.b / b.b) b")
for a, b in [(rng.uniform(-5, 5, 3), rng.uniform(-5, 5, 3)),
             (np.array([1e200, 2e200, -1e200]), np.array([3e-200, 0.0, 1e-200]))]:
    bb = b / np.abs(b).max()
    aa = a / np.abs(a).max()
    p = np.abs(a).max() * (aa - aa.dot(bb) / bb.dot(bb) * bb)
    print(f"{{{fmt(a)}, {fmt(b)}, {fmt(p)}}},")

v = rng.uniform(-3, 3, 5)
w = rng.uniform(-3, 3, 5)
print("// vhatg, vdistg of 5 components")
print("v", fmt(v), "w", fmt(w), "hat", fmt(v / np.linalg.norm(v)), "dist", repr(float(np.linalg.norm(v - w))))

m = rng.uniform(-2, 2, (2, 4))
x = rng.uniform(-2, 2, 4)
print("// mxvg 2x4 * 4:", fmt(m), fmt(x), fmt(m @ x))

d = rng.uniform(-2, 2, (3, 3))
print("// det:", fmt(d), repr(float(np.linalg.det(d))))

print("// rotmat: m, angle, axis -> frame(angle, axis) @ m")
for angle, axis in [(0.7, 1), (-2.1, 2), (3.0, 3)]:
    print(f"{{{angle!r}, {axis}, {fmt(frame(angle, axis) @ d)}}},")

print("// axisar/raxisa: axis, angle -> matrix (scipy active rotation)")
cases = [(np.array([1.0, 2.0, -2.0]), 0.9), (np.array([0.0, 0.0, 5.0]), -0.4),
         (np.array([-1.0, 0.5, 0.25]), 1e-9), (np.array([0.3, -0.4, 0.5]), np.pi - 1e-9),
         (np.array([0.0, 1.0, 0.0]), np.pi)]
for axis, angle in cases:
    u = axis / np.linalg.norm(axis)
    r = Rotation.from_rotvec(angle * u)
    rv = r.as_rotvec()
    back = np.linalg.norm(rv)
    print(f"{{{fmt(axis)}, {angle!r}, {fmt(r.as_matrix())}, {fmt(rv / back)}, {back!r}}},")

print("// recrad: rect -> range, ra in [0, 2pi), dec")
for p in [(1.0, 1.0, 1.0), (-3.0, -4.0, 12.0), (0.0, -2.0, -1.0), (2.0, -1e-12, 0.0)]:
    x, y, z = p
    ra = np.arctan2(y, x) % (2 * np.pi)
    print(f"{{{fmt(p)}, {np.linalg.norm(p)!r}, {ra!r}, {np.arctan2(z, np.hypot(x, y))!r}}},")

print("// surfpt: vertex, direction, a, b, c -> point (numpy quadratic), or miss")
def surfpt(p, u, radii):
    radii = np.array(radii)
    P = np.array(p) / radii
    D = np.array(u) / radii
    A, B, C = D.dot(D), 2 * P.dot(D), P.dot(P) - 1
    disc = B * B - 4 * A * C
    if disc < 0:
        return None
    roots = sorted([(-B - np.sqrt(disc)) / (2 * A), (-B + np.sqrt(disc)) / (2 * A)])
    # The first crossing ahead of the vertex: the exit from inside, the vertex itself on the surface.
    ahead = [t for t in roots if t >= 0]
    if not ahead:
        return None
    return radii * (P + ahead[0] * D)

for p, u, radii in [((5000.0, 1000.0, -200.0), (-1.0, -0.1, 0.05), (3396.19, 3396.19, 3376.2)),
                    ((10.0, 20.0, 30.0), (0.3, -0.2, 0.9), (3396.19, 3396.19, 3376.2)),
                    ((0.0, 0.0, 0.0), (1.0, 1.0, 1.0), (3.0, 2.0, 1.0)),
                    ((5000.0, 0.0, 0.0), (1.0, 0.0, 0.0), (3396.19, 3396.19, 3376.2)),
                    ((5000.0, 0.0, 0.0), (0.0, 1.0, 0.0), (3396.19, 3396.19, 3376.2)),
                    ((-4.0, 0.5, 0.2), (2.0, 0.1, 0.0), (3.0, 2.0, 1.0))]:
    q = surfpt(p, u, radii)
    found = "true" if q is not None else "false"
    print(f"{{{fmt(p)}, {fmt(u)}, {fmt(radii)}, {found}, {fmt(q if q is not None else [0, 0, 0])}}},")

print("// surfpt from a vertex on the surface, looking in, along and out")
for p, u, radii in [((3.0, 0.0, 0.0), (-1.0, 0.0, 0.0), (3.0, 2.0, 1.0)),
                    ((3.0, 0.0, 0.0), (-1.0, 0.5, 0.25), (3.0, 2.0, 1.0)),
                    ((3.0, 0.0, 0.0), (0.0, 1.0, 0.0), (3.0, 2.0, 1.0)),
                    ((3.0, 0.0, 0.0), (1.0, -0.5, 0.0), (3.0, 2.0, 1.0)),
                    ((0.0, 0.0, -1.0), (0.2, 0.1, 1.0), (3.0, 2.0, 1.0))]:
    q = surfpt(p, u, radii)
    found = "true" if q is not None else "false"
    print(f"{{{fmt(p)}, {fmt(u)}, {fmt(radii)}, {found}, {fmt(q if q is not None else [0, 0, 0])}}},")

print("// surfpt of grazing rays just inside and just outside the limb")
for p, u, radii in [((5.0, 0.999999, 0.0), (-1.0, 0.0, 0.0), (1.0, 1.0, 1.0)),
                    ((5.0, 1.000001, 0.0), (-1.0, 0.0, 0.0), (1.0, 1.0, 1.0)),
                    ((10.0, 0.0, 0.9999999), (-1.0, 0.0, 0.0), (3.0, 2.0, 1.0)),
                    ((10.0, 0.0, 1.0000001), (-1.0, 0.0, 0.0), (3.0, 2.0, 1.0)),
                    ((3796.19, 0.0, 0.0), (-0.8946, 0.4469, 0.0), (3396.19, 3396.19, 3396.19))]:
    q = surfpt(p, u, radii)
    found = "true" if q is not None else "false"
    print(f"{{{fmt(p)}, {fmt(u)}, {fmt(radii)}, {found}, {fmt(q if q is not None else [0, 0, 0])}}},")
