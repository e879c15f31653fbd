#!/usr/bin/python3
"""Writes the CK test kernels of the NAIF layer: type 3 segments of the
spacecraft frame of CK instrument -77000 (clock -77 of
test/tree/data/kernels/sclk/orvatest_ck.tsc, one tick a millisecond), each
a rotation at a constant rate about a fixed axis (scipy Rotation).

    /usr/bin/python3 make_ck_kernels.py <output directory>

orvatest_ck_a.bc:
    0 to 1000 s, every 10 s, with angular velocity, one interval;
    2000 to 3000 s, every 20 s, no angular velocity, intervals 2000-2400 and
    2600-3000 (a gap between them);
    5000 to 6000 s, a type 5 segment (header only: its data is not pointing).
orvatest_ck_b.bc: 500 to 700 s, every 5 s, with angular velocity; loaded
    after the first file, it takes priority there; and after it in the file,
    640 to 660 s, every 5 s, without angular velocity, which takes priority
    over the first segment of the file.
orvatest_ck_turnback.bc: the first file's motion of 2000 to 3000 s (turning
    at -0.004 rad/s), every 20 s, with angular velocity, one interval.
orvatest_ck_badcount.bc, orvatest_ck_badinterval.bc: the first segment with
    a record count, an interval count that do not fit its size.
"""
import os
import struct
import sys

import numpy as np
from scipy.spatial.transform import Rotation

from daf_writer import Segment, write_daf

OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)
TICKS = 1000.0
INSTRUMENT = -77000


def motion(c0, axis, rate):
    """C(t), the rotation from J2000 to the spacecraft frame, whose axes turn
    about the J2000 axis at rate (rad/s): C(t) = C0 R(axis, rate t)^T."""
    axis = np.asarray(axis, float) / np.linalg.norm(axis)

    def c(t):
        return c0 * Rotation.from_rotvec(axis * rate * t).inv()
    return c, axis * rate


def spice_quaternion(rotation):
    x, y, z, w = rotation.as_quat()
    q = np.array([w, x, y, z])
    return q if w >= 0 else -q


def type3(times, c, av, starts):
    records = []
    for t in times:
        records.extend(spice_quaternion(c(t)))
        if av is not None:
            records.extend(av)
    ticks = [t * TICKS for t in times]
    directory = ticks[99:-1:100] if len(ticks) > 100 else []
    start_ticks = [t * TICKS for t in starts]
    start_directory = start_ticks[99:-1:100] if len(start_ticks) > 100 else []
    return records + ticks + directory + start_ticks + start_directory + [
        float(len(starts)), float(len(times))]


def segment(name, times, c, av, starts, with_rate):
    data = type3(times, c, av if with_rate else None, starts)
    return Segment([times[0] * TICKS, times[-1] * TICKS], [INSTRUMENT, 1, 3, 1 if with_rate else 0],
                   name, data)


first, first_av = motion(Rotation.from_euler('ZXZ', [0.3, 1.0, -0.7]), [1, 2, 2], 0.01)
second, second_av = motion(Rotation.from_euler('XYZ', [0.5, -0.2, 1.3]), [0, 0.6, 0.8], -0.004)
late, late_av = motion(Rotation.from_euler('ZYX', [-1.2, 0.4, 2.0]), [1, 0, 0], 0.02)
later, later_av = motion(Rotation.from_euler('XZX', [0.9, 1.4, -0.3]), [0, 1, 0], 0.05)

t1 = np.arange(0.0, 1000.0 + 1, 10.0)
t2 = np.concatenate([np.arange(2000.0, 2400.0 + 1, 20.0), np.arange(2600.0, 3000.0 + 1, 20.0)])
t3 = np.arange(500.0, 700.0 + 1, 5.0)
t4 = np.arange(640.0, 660.0 + 1, 5.0)

segments_a = [
    segment('WITH RATE', t1, first, first_av, [0.0], True),
    segment('WITHOUT RATE', t2, second, second_av, [2000.0, 2600.0], False),
    Segment([5000.0 * TICKS, 6000.0 * TICKS], [INSTRUMENT, 1, 5, 1], 'TYPE 5 HEADER',
            np.zeros(8)),
]
write_daf(os.path.join(OUT, 'orvatest_ck_a.bc'), 'DAF/CK', 2, 6, segments_a,
          'Orva test pointing, first file.')
write_daf(os.path.join(OUT, 'orvatest_ck_b.bc'), 'DAF/CK', 2, 6,
          [segment('LATE', t3, late, late_av, [500.0], True),
           segment('LATER IN FILE', t4, later, later_av, [640.0], False)],
          'Orva test pointing, second file.')

write_daf(os.path.join(OUT, 'orvatest_ck_turnback.bc'), 'DAF/CK', 2, 6,
          [segment('TURNING BACK', np.arange(2000.0, 3000.0 + 1, 20.0), second, second_av,
                   [2000.0], True)],
          'Orva test pointing, turning back with its rate.')

# The first segment with one count forged: the record count (the last
# number), then the interval count (the one before it).
for name, offset, value in (('badcount', 1, 1000.0), ('badinterval', 2, 0.0)):
    seg = segment('WITH RATE', t1, first, first_av, [0.0], True)
    seg.data = seg.data.copy()
    seg.data[-offset] = value
    write_daf(os.path.join(OUT, 'orvatest_ck_%s.bc' % name), 'DAF/CK', 2, 6, [seg], 'Forged.')
