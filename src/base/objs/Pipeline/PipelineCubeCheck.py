#!/usr/bin/python3
"""Checks the pixels of a pipeline's output cube, read with numpy.

    PipelineCubeCheck.py CUBE FACTOR BAND...

The input cubes of the pipeline tests hold s + 1000 l + 1000000 b at sample
s, line l and band b (all from 1). Band k of CUBE must hold FACTOR times the
input's values of the k-th BAND given. The cube is read from its attached
label (Real pixels, BandSequential or Tile layout) without the library.
Exits with 0 when every pixel is right, else prints the first difference and
exits with 1.
"""
import re
import sys

import numpy as np


def keyword(label, name):
    return re.search(r"^\s*%s\s*=\s*(\S+)" % name, label, re.M).group(1)


def main():
    path, factor, bands = sys.argv[1], float(sys.argv[2]), [int(b) for b in sys.argv[3:]]
    data = open(path, "rb").read()
    label = data[:data.find(b"End_Object\nObject = Label")].decode("ascii", "replace")
    start = int(keyword(label, "StartByte")) - 1
    ns, nl, nb = (int(keyword(label, k)) for k in ("Samples", "Lines", "Bands"))
    if keyword(label, "Type") != "Real" or nb != len(bands):
        print("unexpected pixel type or band count")
        return 1
    order = "<f4" if keyword(label, "ByteOrder") == "Lsb" else ">f4"

    if keyword(label, "Format") == "Tile":
        ts, tl = int(keyword(label, "TileSamples")), int(keyword(label, "TileLines"))
        across, down = -(-ns // ts), -(-nl // tl)
        tiles = np.frombuffer(data, order, across * down * nb * ts * tl, start)
        tiles = tiles.reshape(nb, down, across, tl, ts)
        cube = tiles.transpose(0, 1, 3, 2, 4).reshape(nb, down * tl, across * ts)[:, :nl, :ns]
    else:
        cube = np.frombuffer(data, order, ns * nl * nb, start).reshape(nb, nl, ns)

    s = np.arange(1, ns + 1)[None, None, :]
    l = np.arange(1, nl + 1)[None, :, None]
    b = np.array(bands)[:, None, None]
    expected = factor * (s + 1000.0 * l + 1000000.0 * b)
    wrong = np.argwhere(cube != expected)
    if len(wrong):
        k, y, x = wrong[0]
        print("band %d line %d sample %d: %r, expected %r" %
              (k + 1, y + 1, x + 1, cube[k, y, x], expected[k, y, x]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
