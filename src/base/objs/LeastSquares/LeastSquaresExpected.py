#!/usr/bin/python3
"""Generates the expected values of LeastSquaresTests.cpp with numpy.

Run with Debian's /usr/bin/python3; the output is pasted into the test tables.
Weighted least squares is solved independently of the library: numpy's lstsq
on the rows scaled by the square roots of the weights, and the normal
equations with numpy's dense solver for the sparse cases.
"""
import numpy as np


def fmt(values):
    return "{" + ", ".join(repr(float(v)) for v in np.ravel(values)) + "}"


# Dense weighted quadratic fit: x, y, weight.
x = np.array([-2.0, -1.25, -0.5, 0.0, 0.75, 1.5, 2.25, 3.0])
y = np.array([7.1, 3.2, 0.95, 1.1, 2.05, 5.3, 10.2, 15.4])
w = np.array([1.0, 2.0, 0.5, 4.0, 1.0, 3.0, 1.0, 0.25])
A = np.vander(x, 3, increasing=True)
sw = np.sqrt(w)
coef, *_ = np.linalg.lstsq(A * sw[:, None], y * sw, rcond=None)
res = A @ coef - y
dof = len(x) - 3
sigma0 = np.sqrt(np.sum(w * res ** 2) / dof)
print("// dense quadratic: coefficients, residuals, sigma0")
print(fmt(coef))
print(fmt(res))
print(repr(float(sigma0)))

# Sparse problem: 4 parameters, 7 observations (rows with zeros), weights.
A = np.array([[1.0, 0.0, 2.0, 0.0],
              [0.0, 3.0, 0.0, -1.0],
              [2.0, 1.0, 0.0, 0.0],
              [0.0, 0.0, 1.0, 1.0],
              [1.0, -1.0, 0.0, 2.0],
              [0.0, 2.0, -1.0, 0.0],
              [1.0, 1.0, 1.0, 1.0]])
b = np.array([3.0, 1.5, 4.0, 2.0, -0.5, 1.0, 5.5])
w = np.array([1.0, 4.0, 0.5, 2.0, 1.0, 9.0, 0.25])
sw = np.sqrt(w)
Aw = A * sw[:, None]
N = Aw.T @ Aw
rhs = Aw.T @ (b * sw)
xs = np.linalg.solve(N, rhs)
res = A @ xs - b
dof = 7 - 4
sigma0 = np.sqrt(np.sum(w * res ** 2) / dof)
cov = sigma0 ** 2 * np.linalg.inv(N)
print("// sparse: solution, residuals, sigma0, covariance")
print(fmt(xs))
print(fmt(res))
print(repr(float(sigma0)))
print(fmt(cov))

# The same with parameter weights, solved twice (a reset between): each solve
# adds the weights to the diagonal and subtracts weight * accumulated
# correction from the right-hand side; sigma0 adds the weighted squared
# accumulated corrections; one constrained parameter.
pw = np.array([0.0, 2.0, 0.0, 0.5])
W = np.diag(pw)
corr = np.zeros(4)
print("// sparse with parameter weights: per solve solution, corrections, residuals, sigma0")
for it in range(2):
    x = np.linalg.solve(N + W, rhs - pw * corr)
    corr = corr + x
    res = A @ x - b
    s = np.sum(w * res ** 2) + np.sum(pw * corr ** 2)
    dof = 7 + 1 - 4
    print(fmt(x))
    print(fmt(corr))
    print(fmt(res))
    print(repr(float(np.sqrt(s / dof))))
