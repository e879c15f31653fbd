#!/usr/bin/python3
"""Generates the expected values of QuaternionTests.cpp with numpy and scipy.

Run with Debian's /usr/bin/python3; the output is pasted into the tests.
scipy's rotations are active (they turn vectors) and put the scalar part
last; the quaternion of a matrix that turns vectors by t about the unit axis
a is (cos(t/2), sin(t/2) a) with the scalar part first, as the NAIF toolkit
has it, taken with a non-negative scalar part.
"""
import numpy as np
from scipy.spatial.transform import Rotation


def fmt(values):
    return "{" + ", ".join(repr(float(v)) for v in np.ravel(values)) + "}"


def naif(rotation):
    x, y, z, w = rotation.as_quat()
    q = np.array([w, x, y, z])
    return -q if w < 0 else q


m1 = Rotation.from_rotvec([0.3, -0.5, 0.8])
m2 = Rotation.from_euler("xyz", [1.1, -0.4, 2.9])
print("// m1: matrix, quaternion")
print(fmt(m1.as_matrix()))
print(fmt(naif(m1)))
print("// m2: matrix, quaternion")
print(fmt(m2.as_matrix()))
print(fmt(naif(m2)))
print("// m1 m2")
print(fmt(m1.as_matrix() @ m2.as_matrix()))
v = np.array([1.5, -2.0, 0.25])
print("// m1 v")
print(fmt(m1.as_matrix() @ v))
