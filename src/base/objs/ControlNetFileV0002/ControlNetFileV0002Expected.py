#!/usr/bin/python3
"""Expected values of the covariance comments of the PVL network form.

A point at latitude 30, longitude 45 (degrees), radius 3390000 m on a body of radii
3396190 m (equatorial) and 3376200 m (polar); sigmas of 50 m in latitude, 100 m in
longitude and 20 m in radius as ground distances. The rectangular covariance is
J S J^T with S the spherical covariance (latitude and longitude sigmas as angles:
50 / Re and 100 cos(lat) / Re radians); the comments must give back 50, 100 and 20.
"""
import numpy as np

re_, lat, lon, r = 3396190.0, np.radians(30.0), np.radians(45.0), 3390000.0
xyz = r * np.array([np.cos(lat) * np.cos(lon), np.cos(lat) * np.sin(lon), np.sin(lat)])
s = np.diag([(50.0 / re_) ** 2, (100.0 * np.cos(lat) / re_) ** 2, 20.0 ** 2])
j = np.array([
    [-r * np.sin(lat) * np.cos(lon), -r * np.cos(lat) * np.sin(lon), np.cos(lat) * np.cos(lon)],
    [-r * np.sin(lat) * np.sin(lon), r * np.cos(lat) * np.cos(lon), np.cos(lat) * np.sin(lon)],
    [r * np.cos(lat), 0.0, np.sin(lat)]])
c = j @ s @ j.T
print("xyz", " ".join(repr(v) for v in xyz))
print("covar", " ".join(repr(v) for v in (c[0, 0], c[0, 1], c[0, 2], c[1, 1], c[1, 2], c[2, 2])))
