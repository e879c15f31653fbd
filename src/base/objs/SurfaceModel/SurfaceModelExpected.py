#!/usr/bin/python3
"""Generates the expected values of SurfaceModelTests.cpp with numpy.

Run with Debian's /usr/bin/python3; the output is pasted into the tests. The
fit is numpy's lstsq over the terms 1, x, y, x^2, xy, y^2; the stationary
point solves the 2x2 system of the vanishing partial derivatives.
"""
import numpy as np


def fmt(values):
    return "{" + ", ".join(repr(float(v)) for v in np.ravel(values)) + "}"


x = np.array([-2.0, -1.0, 0.0, 1.0, 2.0, -1.5, 0.5, 1.5, -0.5, 0.0, 2.5, -2.5])
y = np.array([0.0, 1.0, -1.0, 2.0, 0.5, -2.0, 1.5, -1.0, 0.0, 2.5, 1.0, 1.0])
z = np.array([6.1, 2.9, 1.2, 5.3, 4.1, 7.9, 3.4, 2.2, 1.1, 6.6, 7.7, 8.8])
A = np.column_stack([np.ones_like(x), x, y, x * x, x * y, y * y])
c, *_ = np.linalg.lstsq(A, z, rcond=None)
H = np.array([[2 * c[3], c[4]], [c[4], 2 * c[5]]])
p = np.linalg.solve(H, -c[1:3])
print("// coefficients, stationary point, value at (0.3, -0.7)")
print(fmt(c))
print(fmt(p))
print(repr(float(c @ [1, 0.3, -0.7, 0.09, -0.21, 0.49])))
