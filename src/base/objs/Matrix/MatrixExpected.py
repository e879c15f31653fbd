#!/usr/bin/python3
"""Generates the expected values of MatrixTests.cpp with numpy.

Run with Debian's /usr/bin/python3; the output is pasted into the tests.
"""
import numpy as np


def fmt(values):
    return "{" + ", ".join(repr(float(v)) for v in np.ravel(values)) + "}"


a = np.array([[2.0, -1.0, 0.5], [4.0, 3.0, -2.0], [-1.0, 0.25, 6.0]])
print("// general 3x3: determinant, inverse")
print(repr(float(np.linalg.det(a))))
print(fmt(np.linalg.inv(a)))

s = np.array([[4.0, 1.0, -2.0], [1.0, 3.0, 0.5], [-2.0, 0.5, 5.0]])
w, v = np.linalg.eigh(s)
print("// symmetric 3x3: ascending eigenvalues, eigenvectors as columns")
print(fmt(w))
print(fmt(v))

b = np.array([[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]])
c = np.array([[1.0, 0.0, 2.0, -1.0], [0.5, 1.0, 0.0, 3.0], [2.0, -2.0, 1.0, 0.0]])
print("// 2x3 times 3x4")
print(fmt(b @ c))
