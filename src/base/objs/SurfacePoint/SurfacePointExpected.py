#!/usr/bin/python3
"""Expected values of the geometric value type tests (Latitude, SurfacePoint).

Run with Debian's /usr/bin/python3 (numpy). The conversions here are computed
by other routes than the library's: planetographic latitudes from the normal
of the ellipse, covariances through Jacobians taken by finite differences,
great-circle distances from the angle between the position vectors.
"""
import numpy as np


def r(v):
    return repr(float(v))


def ographic_from_ocentric(ocentric_deg, a, c):
    """The angle of the ellipse normal at the point of the given planetocentric latitude."""
    phi = np.radians(ocentric_deg)
    x, z = np.cos(phi), np.sin(phi)
    k = 1.0 / np.sqrt(x * x / a**2 + z * z / c**2)
    x, z = k * x, k * z
    return np.degrees(np.arctan2(z / c**2, x / a**2))


def ocentric_from_ographic(ographic_deg, a, c):
    """The planetocentric latitude of the point whose normal has the given angle."""
    phi = np.radians(ographic_deg)
    # Point (a cos t, c sin t) has normal (cos t / a, sin t / c); solve for t.
    t = np.arctan2(np.sin(phi) * c, np.cos(phi) * a)
    x, z = a * np.cos(t), c * np.sin(t)
    return np.degrees(np.arctan2(z, x))


print("// Latitude: equatorial, polar, planetographic deg -> planetocentric deg")
for a, c, g in [(2.0, 1.0, 45.0), (3396190.0, 3376200.0, 30.0), (3396190.0, 3376200.0, -72.5),
                (1.0, 2.0, 10.0), (6378137.0, 6356752.314245, 89.9)]:
    print(f"{{{r(a)}, {r(c)}, {r(g)}, {r(ocentric_from_ographic(g, a, c))}}},")
print("// Latitude: equatorial, polar, planetocentric deg -> planetographic deg")
for a, c, oc in [(2.0, 1.0, 14.036243467926479), (3396190.0, 3376200.0, -60.0),
                 (6378137.0, 6356752.314245, 45.0), (1.0, 2.0, 80.0)]:
    print(f"{{{r(a)}, {r(c)}, {r(oc)}, {r(ographic_from_ocentric(oc, a, c))}}},")


def rect(lat, lon, rad):
    return np.array([rad * np.cos(lat) * np.cos(lon), rad * np.cos(lat) * np.sin(lon),
                     rad * np.sin(lat)])


def sph(p):
    x, y, z = p
    return np.array([np.arcsin(z / np.linalg.norm(p)), np.arctan2(y, x) % (2 * np.pi),
                     np.linalg.norm(p)])


def jacobian(f, p, steps):
    """Central differences, step per input coordinate."""
    cols = []
    for i in range(3):
        d = np.zeros(3)
        d[i] = steps[i]
        cols.append((f(p + d) - f(p - d)) / (2 * steps[i]))
    return np.array(cols).T


print("// SurfacePoint: lat, lon (deg), radius (m) -> x, y, z (m)")
for lat, lon, rad in [(0.0, 90.0, 1000000.0), (32.0, 120.0, 3396190.0),
                      (-45.5, 359.0, 2439700.0), (89.0, -30.0, 1737400.0)]:
    p = rect(np.radians(lat), np.radians(lon), rad)
    print(f"{{{r(lat)}, {r(lon)}, {r(rad)}, {r(p[0])}, {r(p[1])}, {r(p[2])}}},")

print("// SurfacePoint: x, y, z (m) -> lat, lon (rad), radius (m)")
for p in [(-1.0, -1.0, 0.0), (1200.0, -3400.0, 560.0), (-3.5e6, 1.0e5, -2.0e6)]:
    s = sph(np.array(p))
    print(f"{{{r(p[0])}, {r(p[1])}, {r(p[2])}, {r(s[0])}, {r(s[1])}, {r(s[2])}}},")

# Covariance: spherical -> rectangular at a point.
lat, lon, rad = np.radians(32.0), np.radians(120.0), 3396190.0
S = np.array([[1e-10, 2e-11, 3e-7], [2e-11, 4e-10, -1e-7], [3e-7, -1e-7, 25.0]])
J = jacobian(lambda q: rect(q[0], q[1], q[2]), np.array([lat, lon, rad]), [1e-6, 1e-6, 1.0])
R = J @ S @ J.T
print("// spherical covariance at lat 32, lon 120, radius 3396190 m")
print("S", ", ".join(r(v) for v in S.ravel()))
print("R", ", ".join(r(v) for v in R.ravel()))

# Covariance: rectangular -> spherical at a point.
p = np.array([1.5e6, -2.5e6, 1.2e6])
Rm = np.array([[100.0, 20.0, -5.0], [20.0, 400.0, 30.0], [-5.0, 30.0, 900.0]])
J2 = jacobian(sph, p, [1.0, 1.0, 1.0])
Sm = J2 @ Rm @ J2.T
print("// rectangular covariance at (1.5e6, -2.5e6, 1.2e6) m")
print("R", ", ".join(r(v) for v in Rm.ravel()))
print("S", ", ".join(r(v) for v in Sm.ravel()))

print("// great-circle distances: lat1, lon1, lat2, lon2 (deg), sphere radius (m) -> distance")
for la1, lo1, la2, lo2, rr in [(0, 0, 0, 90, 1000.0), (10, 20, -35, 170, 3396190.0),
                               (45, 10, 45.0001, 10.0001, 1737400.0)]:
    u = rect(np.radians(la1), np.radians(lo1), 1.0)
    v = rect(np.radians(la2), np.radians(lo2), 1.0)
    ang = np.arctan2(np.linalg.norm(np.cross(u, v)), u @ v)
    print(f"{{{r(la1)}, {r(lo1)}, {r(la2)}, {r(lo2)}, {r(rr)}, {r(rr * ang)}}},")
