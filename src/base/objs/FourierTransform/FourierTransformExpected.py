#!/usr/bin/python3
"""Generates the expected values of FourierTransformTests.cpp with numpy.

Run with Debian's /usr/bin/python3; the output is pasted into the tests.
numpy's fft has the same sign and (unscaled) normalization as the forward
transform; the padded inputs are zero-extended to the next power of two.
"""
import numpy as np


def fmt(values):
    return "{" + ", ".join("{%r, %r}" % (float(v.real), float(v.imag)) for v in values) + "}"


x = np.array([1.0 + 0.5j, -2.0, 0.25 - 1.0j, 3.0 + 2.0j, -0.5j, 1.5, 2.0 - 2.0j, -1.0 + 1.0j])
print("// eight values and their transform")
print(fmt(x))
print(fmt(np.fft.fft(x)))
y = np.array([2.0, -1.0 + 1.0j, 0.5, 3.0j, -2.5])
print("// five values padded to eight, their transform")
print(fmt(np.fft.fft(np.concatenate([y, np.zeros(3)]))))
print("// the inverse of the five values padded to eight")
print(fmt(np.fft.ifft(np.concatenate([y, np.zeros(3)]))))
