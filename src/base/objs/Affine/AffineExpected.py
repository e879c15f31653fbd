#!/usr/bin/python3
"""Generates the expected values of AffineTests.cpp with numpy.

Run with Debian's /usr/bin/python3; the output is pasted into the tests.
Each output coordinate is fitted by numpy's lstsq over the terms x, y, 1.
"""
import numpy as np


def fmt(values):
    return "{" + ", ".join(repr(float(v)) for v in np.ravel(values)) + "}"


x = np.array([0.0, 10.0, 0.0, 10.0, 5.0, 2.0])
y = np.array([0.0, 0.0, 10.0, 10.0, 5.0, 7.0])
xp = np.array([1.02, 21.1, -2.95, 17.0, 9.1, 2.3])
yp = np.array([3.0, 8.05, 18.1, 22.9, 12.98, 16.0])
A = np.column_stack([x, y, np.ones_like(x)])
cx, *_ = np.linalg.lstsq(A, xp, rcond=None)
cy, *_ = np.linalg.lstsq(A, yp, rcond=None)
F = np.array([cx, cy, [0.0, 0.0, 1.0]])
print("// forward rows (a, b, c), inverse rows")
print(fmt(F))
print(fmt(np.linalg.inv(F)))
