#!/usr/bin/python3
"""Expected 8-bit picture of a gray cube viewport, computed with numpy.

The cube is the viewport tests' gradient with bright squares (float32, as the
cube stores it). Each viewport pixel shows the cube pixel nearest to its cube
position (contents position / scale, half up), is black outside the cube, and
its value goes through the piecewise-linear stretch of the pairs; the
component is the low 8 bits of the result rounded half up.

usage: ViewportPeer.py NS NL SCALE HSCROLL VSCROLL WIDTH HEIGHT PAIRS OUT
PAIRS is "in:out,in:out,..."; OUT receives WIDTH*HEIGHT bytes, row by row.
"""
import sys
import numpy as np


def cube(ns, nl):
    s = np.arange(1, ns + 1, dtype=np.float64)[None, :]
    l = np.arange(1, nl + 1, dtype=np.float64)[:, None]
    value = (s - 1) * 0.25 + (l - 1) * 0.2
    si = (np.arange(ns)[None, :] % 125)
    li = (np.arange(nl)[:, None] % 125)
    square = (si >= 40) & (si < 85) & (li >= 40) & (li < 85)
    value = np.where(square, 330.0, value)
    return value.astype(np.float32).astype(np.float64)


def main():
    ns, nl = int(sys.argv[1]), int(sys.argv[2])
    scale = float(sys.argv[3])
    h, v, width, height = (int(a) for a in sys.argv[4:8])
    pairs = [tuple(float(x) for x in p.split(":")) for p in sys.argv[8].split(",")]
    data = cube(ns, nl)

    x = np.arange(width)
    y = np.arange(height)
    sample = np.trunc((x + h - width // 2) / scale + 0.5).astype(int)
    line = np.trunc((y + v - height // 2) / scale + 0.5).astype(int)
    inside = ((sample >= 1) & (sample <= ns))[None, :] & ((line >= 1) & (line <= nl))[:, None]
    values = data[np.clip(line, 1, nl)[:, None] - 1, np.clip(sample, 1, ns)[None, :] - 1]

    xin = np.array([p[0] for p in pairs])
    yout = np.array([p[1] for p in pairs])
    mapped = np.interp(values, xin, yout)
    byte = (np.trunc(mapped + 0.5).astype(np.int64) & 0xFF).astype(np.uint8)
    byte[~inside] = 0
    byte.tofile(sys.argv[9])


main()
