#!/usr/bin/python3
"""Generates the expected values of PrincipalComponentAnalysisTests.cpp.

Run with Debian's /usr/bin/python3 (numpy); the output is pasted into the
tests. The transform is the eigenvector matrix of the bands' correlation
matrix with the largest eigenvalue's column first.
"""
import numpy as np


def fmt(values):
    return "{" + ", ".join(repr(float(v)) for v in np.ravel(values)) + "}"


bands = np.array([
    [1.0, 2.0, 4.0, 3.5, 5.0, 7.25, 6.0, 8.0],
    [2.0, 2.5, 3.0, 5.0, 4.5, 6.0, 8.5, 7.0],
    [9.0, 7.5, 8.0, 6.0, 4.0, 5.5, 2.0, 1.0],
])
r = np.corrcoef(bands)
w, v = np.linalg.eigh(r)
t = v[:, ::-1]
print("// correlation matrix")
print(fmt(r))
print("// eigenvalues, descending")
print(fmt(w[::-1]))
print("// transform (row-major)")
print(fmt(t))
row = np.array([[2.0, -1.0, 0.5]])
print("// row x transform")
print(fmt(row @ t))
