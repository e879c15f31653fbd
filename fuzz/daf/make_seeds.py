#!/usr/bin/python3
"""Writes the seed corpus of the DAF harness with the DAF writer of the NAIF
test kernels (test/naifkernels/daf_writer.py): small SPK files of types 2
and 3 (little and big endian, comments over several records, several
summary records), and CK files of type 3 for instrument -77000 (whose clock
-77 counts milliseconds past J2000) with and without angular velocity, with
several intervals, and a type 5 header.

    /usr/bin/python3 fuzz/daf/make_seeds.py fuzz/daf/corpus
"""
import math
import os
import sys

import numpy as np
from numpy.polynomial import chebyshev as C

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'test', 'naifkernels'))
from daf_writer import Segment, write_daf  # noqa: E402

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, 'corpus')
os.makedirs(OUT, exist_ok=True)
HOUR = 3600.0


def circle(radius, period, phase=0.0, tilt=0.0):
    def f(t):
        w = 2 * math.pi / period
        return np.array([radius * np.cos(w * t + phase),
                         radius * np.sin(w * t + phase) * math.cos(tilt),
                         radius * np.sin(w * t + phase) * math.sin(tilt)])
    return f


def chebyshev(f, start, end, pieces, degree, data_type):
    """Records and directory of an SPK type 2 or 3 segment of f."""
    intlen = (end - start) / pieces
    x = np.cos(np.pi * (np.arange(2 * (degree + 1)) + 0.5) / (2 * (degree + 1)))
    records = []
    for i in range(pieces):
        mid, radius = start + (i + 0.5) * intlen, intlen / 2
        t = mid + radius * x
        rec = [mid, radius]
        for row in f(t):
            rec.extend(C.chebfit(x, row, degree))
        if data_type == 3:
            h = 1e-3
            for row in (f(t + h) - f(t - h)) / (2 * h):
                rec.extend(C.chebfit(x, row, degree))
        records.extend(rec)
    rsize = 2 + (3 if data_type == 2 else 6) * (degree + 1)
    return records + [start, intlen, float(rsize), float(pieces)]


def spk_segments(end=2 * HOUR):
    return [
        Segment([0.0, end], [10, 0, 1, 2], 'SUN', chebyshev(circle(7.4e5, 3.7e8), 0.0, end, 1, 3, 2)),
        Segment([0.0, end], [499, 0, 17, 2], 'PLANET',
                chebyshev(circle(2.28e8, 5.9e7, 1.1), 0.0, end, 2, 4, 2)),
        Segment([0.0, end], [-999, 499, 1, 3], 'PROBE',
                chebyshev(circle(3800.0, 7060.0, 0.2, 1.3), 0.0, end, 4, 5, 3)),
    ]


write_daf(os.path.join(OUT, 'spk_small.bsp'), 'DAF/SPK', 2, 6, spk_segments(), 'Seed ephemeris.')
write_daf(os.path.join(OUT, 'spk_big.bsp'), 'DAF/SPK', 2, 6, spk_segments(), 'Big endian.', big=True)
write_daf(os.path.join(OUT, 'spk_records.bsp'), 'DAF/SPK', 2, 6, spk_segments(HOUR),
          '\n'.join(['Comment line %02d of a comment area of two records.' % i for i in range(24)]
                    + ['y' * 200]), per_record=1)
write_daf(os.path.join(OUT, 'spk_nocomment.bsp'), 'DAF/SPK', 2, 6,
          [Segment([0.0, HOUR], [301, 399, 1, 2], 'MOON', chebyshev(circle(3.84e5, 2.36e6), 0.0, HOUR, 1, 2, 2)),
           Segment([0.0, HOUR], [399, 0, 1, 2], 'EARTH', chebyshev(circle(1.496e8, 3.16e7), 0.0, HOUR, 1, 2, 2))],
          None)

TICKS = 1000.0


def quaternion(angle):
    return [math.cos(angle / 2), 0.0, 0.0, math.sin(angle / 2)]


def ck3(times, rate, with_rate, starts):
    data = []
    for t in times:
        data.extend(quaternion(rate * t))
        if with_rate:
            data.extend([0.0, 0.0, -rate])
    ticks = [t * TICKS for t in times]
    return data + ticks + [s * TICKS for s in starts] + [float(len(starts)), float(len(times))]


def ck_segment(name, times, rate, with_rate, starts):
    return Segment([times[0] * TICKS, times[-1] * TICKS], [-77000, 1, 3, 1 if with_rate else 0],
                   name, ck3(times, rate, with_rate, starts))


t1 = list(np.arange(0.0, 100.0 + 1, 10.0))
t2 = list(np.arange(200.0, 240.0 + 1, 10.0)) + list(np.arange(260.0, 300.0 + 1, 10.0))
write_daf(os.path.join(OUT, 'ck_rate.bc'), 'DAF/CK', 2, 6,
          [ck_segment('WITH RATE', t1, 0.01, True, [0.0])], 'Seed pointing with rates.')
write_daf(os.path.join(OUT, 'ck_intervals.bc'), 'DAF/CK', 2, 6,
          [ck_segment('NO RATE', t2, -0.004, False, [200.0, 260.0]),
           ck_segment('LATE', t1[3:6], 0.02, True, [30.0]),
           Segment([400.0 * TICKS, 500.0 * TICKS], [-77000, 1, 5, 1], 'TYPE 5 HEADER', np.zeros(8))],
          'Seed pointing, two intervals.', big=True)
write_daf(os.path.join(OUT, 'pck_small.bpc'), 'DAF/PCK', 2, 5,
          [Segment([0.0, HOUR], [3000, 1, 2], 'PCK', np.arange(10.0))], None)
