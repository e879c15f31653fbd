#!/usr/bin/python3
"""Independent values for SpicePositionTests.cpp, computed by scipy, numpy and
a plain struct reader (Debian's /usr/bin/python3).

    /usr/bin/python3 SpicePositionPeer.py hermite <input> <output>
        input lines "point s x y z vx vy vz" and "query s"; one output line
        "x y z vx vy vz" per query: scipy's CubicHermiteSpline through the
        points (extrapolating beyond them) and its first derivative.
    /usr/bin/python3 SpicePositionPeer.py polyfit <input> <output>
        input lines "degree d" and "point s x y z"; output three lines of
        numpy.polynomial.polynomial.polyfit coefficients (x, y, z), constant
        first.
    /usr/bin/python3 SpicePositionPeer.py table <table file> <output>
        the label keywords of the table object ("keyword name value"), its
        fields ("field name type size"), the record size ("recordbytes n")
        and every record ("record v1 v2 ...") unpacked with struct.
"""
import struct
import sys

import numpy as np


def numbers(line):
    return [float(x) for x in line.split()[1:]]


def hermite(src, out):
    from scipy.interpolate import CubicHermiteSpline
    points, queries = [], []
    for line in open(src):
        if line.startswith('point'):
            points.append(numbers(line))
        elif line.startswith('query'):
            queries.append(numbers(line)[0])
    p = np.array(points)
    spline = CubicHermiteSpline(p[:, 0], p[:, 1:4], p[:, 4:7], axis=0, extrapolate=True)
    rate = spline.derivative()
    with open(out, 'w') as f:
        for s in queries:
            values = list(spline(s)) + list(rate(s))
            f.write(' '.join(repr(float(v)) for v in values) + '\n')


def polyfit(src, out):
    from numpy.polynomial import polynomial as P
    degree, points = 0, []
    for line in open(src):
        if line.startswith('degree'):
            degree = int(line.split()[1])
        elif line.startswith('point'):
            points.append(numbers(line))
    p = np.array(points)
    with open(out, 'w') as f:
        for k in range(3):
            c = P.polyfit(p[:, 0], p[:, k + 1], degree)
            f.write(' '.join(repr(float(v)) for v in c) + '\n')


def table(path, out):
    """A reader of the table file written by Table::Write: PVL text up to End,
    then the records at StartByte, little-endian as ByteOrder Lsb says."""
    raw = open(path, 'rb').read()
    end = raw.index(b'\nEnd\n')
    lines = [l.strip() for l in raw[:end].decode('ascii').split('\n')]
    keywords, fields, depth, group = [], [], 0, None
    for line in lines:
        if not line or line.startswith('/*'):
            continue
        key, _, value = (part.strip() for part in line.partition('='))
        if key == 'Object':
            depth += 1
        elif key == 'End_Object':
            depth -= 1
        elif key == 'Group':
            group = {}
        elif key == 'End_Group':
            fields.append(group)
            group = None
        elif group is not None:
            group[key] = value
        elif depth == 1:
            keywords.append((key, value))
    label = dict(keywords)
    order = {'Lsb': '<', 'Msb': '>'}[label['ByteOrder']]
    codes = {'Double': 'd', 'Integer': 'i', 'Real': 'f'}
    fmt = order + ''.join(codes[g['Type']] * int(g['Size']) for g in fields)
    size = struct.calcsize(fmt)
    start = int(label['StartByte']) - 1
    with open(out, 'w') as f:
        for key, value in keywords:
            f.write('keyword %s %s\n' % (key, value))
        for g in fields:
            f.write('field %s %s %s\n' % (g['Name'], g['Type'], g['Size']))
        f.write('recordbytes %d\n' % size)
        for r in range(int(label['Records'])):
            values = struct.unpack_from(fmt, raw, start + r * size)
            f.write('record ' + ' '.join(repr(float(v)) for v in values) + '\n')


{'hermite': hermite, 'polyfit': polyfit, 'table': table}[sys.argv[1]](sys.argv[2], sys.argv[3])
