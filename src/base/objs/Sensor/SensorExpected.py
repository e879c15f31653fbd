#!/usr/bin/python3
"""Expected sensor results on the analytic SPICE test scene, from numpy.

The scene is the one test/support/SpiceFixture.cpp writes: a circular orbit,
nadir pointing with x along the velocity, a target turning about its z axis
with a tilted pole and a sun moving on a straight line. Results at one table
time for look directions in the instrument frame: the first ray-ellipsoid
crossing (closed-form quadratic), latitude, longitude, radius, the three
angles, slant and solar distance, local solar time, right ascension and
declination, and the spacecraft altitude. Prints C++ table rows.
"""
import numpy as np

ET = 1005.0
AU = 149597870.691
ORBIT_RADIUS, PERIOD, INCL = 3796.19, 7060.0, 1.3
SPIN, TILT = 7.088e-5, 0.44
SCENES = {"sphere": (3396.19, 3396.19, 3396.19), "triaxial": (3400.0, 3300.0, 3200.0)}


def about_z(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[c, s, 0], [-s, c, 0], [0, 0, 1]])


def about_x(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[1, 0, 0], [0, c, s], [0, -s, c]])


def spacecraft(et):
    w = 2 * np.pi / PERIOD
    a = w * et
    r = ORBIT_RADIUS
    ci, si = np.cos(INCL), np.sin(INCL)
    pos = np.array([r * np.cos(a), r * np.sin(a) * ci, r * np.sin(a) * si])
    vel = np.array([-r * w * np.sin(a), r * w * np.cos(a) * ci, r * w * np.cos(a) * si])
    return pos, vel


def sun(et):
    return np.array([-1.9e8, 1.2e8, 0.35e8]) + np.array([-12.0, -21.0, -9.5]) * et


def body(et):
    return about_z(0.7 + SPIN * et) @ about_x(TILT)


def pointing(et):
    s, v = spacecraft(et)
    z = -s / np.linalg.norm(s)
    y = np.cross(z, v)
    y /= np.linalg.norm(y)
    x = np.cross(y, z)
    return np.array([x, y, z])


def first_crossing(p, u, radii):
    r = np.array(radii)
    P, D = p / r, u / r
    a, b, c = D @ D, 2 * P @ D, P @ P - 1
    disc = b * b - 4 * a * c
    if disc < 0:
        return None
    roots = sorted([(-b - np.sqrt(disc)) / (2 * a), (-b + np.sqrt(disc)) / (2 * a)])
    t = roots[0] if roots[0] >= 0 else roots[1]
    if t < 0:
        return None
    return p + t * u


def angle(a, b):
    c = a @ b / np.linalg.norm(a) / np.linalg.norm(b)
    return np.degrees(np.arccos(np.clip(c, -1, 1)))


def latlon(p):
    lat = np.degrees(np.arctan2(p[2], np.hypot(p[0], p[1])))
    lon = np.degrees(np.arctan2(p[1], p[0])) % 360.0
    return lat, lon


def ellipsoid_radius(radii, lat, lon):
    a, b, c = radii
    la, lo = np.radians(lat), np.radians(lon)
    rab = a * b / np.hypot(b * np.cos(lo), a * np.sin(lo))
    return c * rab / np.hypot(c * np.cos(la), rab * np.sin(la))


def g(x):
    return "%.17g" % x


def main():
    M = body(ET)
    C = pointing(ET)
    S = M @ spacecraft(ET)[0]
    U = M @ sun(ET)
    sun_lon = latlon(U)[1]

    limb = np.tan(np.radians(60.0))
    looks = [(0.0, 0.0, 1.0), (0.1, -0.05, 1.0), (0.0, limb, 1.0), (-0.3, 0.4, 1.0),
             (np.tan(np.radians(70.0)), 0.0, 1.0), (0.0, 0.0, -1.0)]
    print("// scene, look (instrument), found, x, y, z, lat, lon, radius, phase, incidence,")
    print("// emission, slant, solar distance, local solar time, ra, dec")
    for name, radii in SCENES.items():
        for v in looks:
            v = np.array(v)
            j = C.T @ v
            ra = np.degrees(np.arctan2(j[1], j[0])) % 360.0
            dec = np.degrees(np.arcsin(j[2] / np.linalg.norm(j)))
            u = M @ j
            p = first_crossing(S, u, radii)
            if p is None:
                print("{%s, {%s}, false, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, %s, %s}," %
                      (name.capitalize(), ", ".join(g(x) for x in v), g(ra), g(dec)))
                continue
            lat, lon = latlon(p)
            lst = (lon - sun_lon + 180.0) / 15.0
            lst = lst + 24 if lst < 0 else (lst - 24 if lst > 24 else lst)
            vals = [lat, lon, np.linalg.norm(p), angle(S - p, U - p), angle(U - p, p),
                    angle(S - p, p), np.linalg.norm(p - S), np.linalg.norm(U - p) / AU, lst, ra, dec]
            print("{%s, {%s}, true, {%s}, %s}," % (name.capitalize(), ", ".join(g(x) for x in v),
                  ", ".join(g(x) for x in p), ", ".join(g(x) for x in vals)))

    print("// scene, spacecraft altitude, sub-solar longitude")
    for name, radii in SCENES.items():
        lat, lon = latlon(S)
        print("{%s, %s, %s}," % (name.capitalize(), g(np.linalg.norm(S) - ellipsoid_radius(radii, lat, lon)),
                                g(sun_lon)))


if __name__ == "__main__":
    main()
