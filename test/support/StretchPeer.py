#!/usr/bin/python3
"""Automatic stretch pairs of a set of pixel values, computed with numpy.

The histogram spans the tighter of the observed extremes and the 99.5 percent
Chebyshev bounds (mean -/+ sd / sqrt(0.005), sample standard deviation); its
BINS bins have their centres evenly from the low to the high end; a value
falls into the bin of the nearest centre. The pairs are the centres of the
first bins at which the cumulative count reaches 0.5 and 99.5 percent.
Without at least two distinct values, or with equal percent points, the
no-data pairs are printed.

usage: StretchPeer.py VALUES BINS   (VALUES: a file of numbers separated by white space)
prints "LOW HIGH" with 17 significant digits.
"""
import sys
import numpy as np

NO_DATA = (-np.finfo(np.float64).max, np.finfo(np.float64).max)


def pairs(values, bins):
    v = np.asarray(values, dtype=np.float64)
    if v.size < 2 or abs(v.min() - v.max()) <= np.finfo(np.float64).eps:
        return NO_DATA
    k = 1.0 / np.sqrt(0.005)
    mean, sd = v.mean(), v.std(ddof=1)
    low = max(v.min(), mean - k * sd)
    high = min(v.max(), mean + k * sd)
    inside = v[(v >= low) & (v <= high)]
    if low == high:
        index = np.zeros(inside.size, dtype=int)
    else:
        index = np.floor((bins - 1) / (high - low) * (inside - low) + 0.5).astype(int)
        index = np.clip(index, 0, bins - 1)
    counts = np.bincount(index, minlength=bins).astype(np.float64)
    cumulative = np.cumsum(counts) / inside.size * 100.0
    step = (high - low) / (bins - 1)

    def point(percent):
        hits = np.nonzero(percent <= cumulative)[0]
        i = hits[0] if hits.size else bins - 1
        return low + i * step

    p0, p1 = point(0.5), point(99.5)
    if abs(p0 - p1) <= np.finfo(np.float64).eps:
        return NO_DATA
    return p0, p1


def main():
    values = np.loadtxt(sys.argv[1], dtype=np.float64, ndmin=1)
    low, high = pairs(values, int(sys.argv[2]))
    print("%.17g %.17g" % (low, high))


if __name__ == "__main__":
    main()
