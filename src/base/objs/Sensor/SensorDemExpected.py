#!/usr/bin/python3
"""Expected elevation-model intersections for the sensor tests.

The test DEMs are global equirectangular cubes of 1 pixel per degree, padded
by one post beyond every edge, on a sphere of radius A (meters): post (s, l)
lies at longitude s - 1.5 and latitude 91.5 - l. Their radii (meters, stored
as 32-bit floats) are a constant, or a smooth hill on a base radius; the same
formulas are in SensorTests.cpp.

The bilinear surface of the posts is sampled at the DEM samples and lines
that PROJ (+proj=eqc) gives for a ground point, and the first crossing of a
ray with it is the root of "ray radius minus surface radius" found by
scipy.optimize.brentq after a fine scan along the ray. The sensor's
iteration onto the DEM (radius at the current point, then the ray's crossing
with the sphere of that radius, to 1 cm) is replayed to tell the rays it
settles from those left to the march. Prints C++ table rows.
"""
import numpy as np
from pyproj import Transformer
from scipy.optimize import brentq

from SensorExpected import ET, body, pointing, spacecraft

A = 3396190.0
RES = A * np.pi / 180.0          # meters per pixel: one degree
X0, Y0 = -181.0 * RES, 91.0 * RES
SAMPLES, LINES = 362, 182
HILL_BASE, HILL_HEIGHT, HILL_LAT, HILL_LON, HILL_WIDTH = 3390000.0, 40000.0, 23.0, 10.0, 3.0

to_eqc = Transformer.from_crs("+proj=longlat +R=%r +no_defs" % A,
                              "+proj=eqc +R=%r +lon_0=180 +no_defs" % A, always_xy=True)


def hill(lat, lon):
    dlat = lat - HILL_LAT
    dlon = (lon - HILL_LON) * np.cos(np.radians(HILL_LAT))
    return HILL_BASE + HILL_HEIGHT * np.exp(-(dlat * dlat + dlon * dlon) / (HILL_WIDTH ** 2))


s_idx = np.arange(1, SAMPLES + 1)
l_idx = np.arange(1, LINES + 1)
LON, LAT = np.meshgrid(s_idx - 1.5, 91.5 - l_idx)
POSTS = hill(LAT, LON).astype(np.float32).astype(np.float64)   # [line-1, sample-1]


def dem_km(lat, lon):
    """The bilinear DEM radius in km at a ground point, via PROJ's eqc x and y."""
    lon180 = lon - 360.0 if lon > 180.0 else lon
    x, y = to_eqc.transform(lon180, lat)
    sample = (x - X0) / RES + 0.5
    line = (Y0 - y) / RES + 0.5
    s0, l0 = int(np.floor(sample)), int(np.floor(line))
    fs, fl = sample - s0, line - l0
    w = POSTS[l0 - 1:l0 + 1, s0 - 1:s0 + 1]
    v = ((1 - fs) * (1 - fl) * w[0, 0] + fs * (1 - fl) * w[0, 1] +
         (1 - fs) * fl * w[1, 0] + fs * fl * w[1, 1])
    return v / 1000.0


def latlon(p):
    return (np.degrees(np.arctan2(p[2], np.hypot(p[0], p[1]))),
            np.degrees(np.arctan2(p[1], p[0])) % 360.0)


def sphere_crossing(s, u, r):
    b = 2 * s @ u
    c = s @ s - r * r
    disc = b * b - 4 * (u @ u) * c
    if disc < 0:
        return None
    t = (-b - np.sqrt(disc)) / (2 * (u @ u))
    if t < 0:
        t = (-b + np.sqrt(disc)) / (2 * (u @ u))
    return s + t * u


def iteration_outcome(s, u, p):
    """"Settles", "Misses" (a DEM sphere missed: no march) or "Marches"."""
    for _ in range(100):
        r = dem_km(*latlon(p))
        q = sphere_crossing(s, u, r)
        if q is None:
            return "Misses"
        if np.sum((p - q) ** 2) * 1e6 < 1e-4:
            return "Settles"
        p = q
    return "Marches"


def first_root(s, u):
    n = u / np.linalg.norm(u)
    height = lambda t: np.linalg.norm(s + t * n) - dem_km(*latlon(s + t * n))
    rmax = POSTS.max() / 1000.0
    b = s @ n
    t = -b - np.sqrt(b * b - (s @ s - rmax * rmax))
    step = 0.01
    while height(t + step) > 0:
        t += step
    return s + brentq(height, t, t + step, xtol=1e-12) * n


def row(values):
    return ", ".join("%.17g" % x for x in values)


def look(theta, phi):
    t = np.tan(np.radians(theta))
    return np.array([t * np.cos(np.radians(phi)), t * np.sin(np.radians(phi)), 1.0])


def main():
    M = body(ET)
    C = pointing(ET)
    S = M @ spacecraft(ET)[0]
    ellipsoid = 3396.19

    print("// constant DEM of 3401 km: look (instrument), crossing with that sphere (km)")
    for theta, phi in [(0.0, 0.0), (30.0, 45.0), (63.0, 250.0)]:
        v = look(theta, phi)
        print("{{%s}, {%s}}," % (row(v), row(sphere_crossing(S, M @ (C.T @ v), 3401.0))))

    v = look(63.5, 90.0)
    u = M @ (C.T @ v)
    assert sphere_crossing(S, u, ellipsoid) is None and sphere_crossing(S, u, 3401.0) is not None
    print("// misses the ellipsoid, meets the 3401 km sphere: {%s}" % row(v))

    print("// hill DEM: latitude, longitude, bilinear radius (km)")
    for lat, lon in [(23.0, 10.0), (24.3, 8.6), (21.75, 11.5), (0.0, 0.25), (-10.0, 359.8)]:
        print("{%s, %s, %.17g}," % (lat, lon, dem_km(lat, lon)))

    print("// hill DEM: look (instrument), iteration outcome, first crossing (km)")
    for theta, phi in [(0.0, 0.0), (40.0, 90.0), (55.0, 65.0), (58.0, 70.0), (60.0, 75.0),
                       (61.0, 80.0), (62.0, 75.0), (62.0, 80.0), (63.0, 70.0), (63.3, 100.0)]:
        v = look(theta, phi)
        u = M @ (C.T @ v)
        p = sphere_crossing(S, u, ellipsoid)
        outcome = iteration_outcome(S, u, p)
        q = first_root(S, u) if outcome != "Misses" else np.zeros(3)
        print("{{%s}, %s, {%s}}," % (row(v), outcome, row(q)))


if __name__ == "__main__":
    main()
