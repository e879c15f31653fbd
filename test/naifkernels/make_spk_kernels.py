#!/usr/bin/python3
"""Writes the binary test kernels of the NAIF layer: DAF files with SPK type 2
and 3 segments (numpy Chebyshev fits of analytic orbits), a small CK and PCK,
big-endian copies, and truncated and forged variants.

    /usr/bin/python3 make_spk_kernels.py <output directory>

Bodies: the Sun (10) about the solar-system barycentre (0), the planet 499
about the barycentre (in ECLIPJ2000), and the spacecraft -999 about 499. The
files cover et 0 to 86400 (seconds past J2000).
"""
import os
import struct
import sys

import numpy as np
from numpy.polynomial import chebyshev as C

from daf_writer import Segment, write_daf

OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)

DAY = 86400.0


def sun(t):
    w = 2 * np.pi / (11.86 * 365.25 * DAY)
    return np.array([7.4e5 * np.cos(w * t + 0.3), 7.4e5 * np.sin(w * t + 0.3), 1.2e4 + 0 * t])


def planet(t):
    # An ellipse-like orbit in the ecliptic frame, 1.5 AU from the barycentre.
    a = 2.2794e8
    w = 2 * np.pi / (686.98 * DAY)
    return np.array([a * np.cos(w * t + 1.1), 0.98 * a * np.sin(w * t + 1.1),
                     3.0e5 * np.sin(w * t)])


def spacecraft(radius, phase):
    def orbit(t):
        w = 2 * np.pi / 7060.0
        i = 1.3
        return np.array([radius * np.cos(w * t + phase),
                         radius * np.sin(w * t + phase) * np.cos(i),
                         radius * np.sin(w * t + phase) * np.sin(i) + 12.0])
    return orbit


def derivative(f, t, h=1e-3):
    return (f(t + h) - f(t - h)) / (2 * h)


def chebyshev_records(f, start, end, intlen, degree, data_type):
    """The records and directory of a type 2 or 3 segment of f over [start, end]."""
    n = int(round((end - start) / intlen))
    records = []
    x = np.cos(np.pi * (np.arange(4 * (degree + 1)) + 0.5) / (4 * (degree + 1)))
    for i in range(n):
        mid = start + (i + 0.5) * intlen
        radius = intlen / 2
        t = mid + radius * x
        values = f(t)
        rec = [mid, radius]
        for j in range(3):
            rec.extend(C.chebfit(x, values[j], degree))
        if data_type == 3:
            rates = derivative(f, t)
            for j in range(3):
                rec.extend(C.chebfit(x, rates[j], degree))
        records.extend(rec)
    rsize = 2 + (3 if data_type == 2 else 6) * (degree + 1)
    return records + [start, intlen, float(rsize), float(n)]


LONG_LINE = 'x' * 1200
COMMENTS = '\n'.join([
    'Orva test ephemeris.',
    '',
    'Bodies: 10 about 0, 499 about 0 (ECLIPJ2000), -999 about 499.',
    'The positions of this file are id:kelm_spk_abcorr corrected already.',
    LONG_LINE,
] + ['Filler line %03d of the comment area, so that it spans records.' % i
     for i in range(30)] + ['Last line.'])


def spk_segments():
    sc = spacecraft(3800.0, 0.2)
    sc_late = spacecraft(3900.0, 0.9)
    return [
        Segment([0.0, DAY], [10, 0, 1, 2], 'SUN', chebyshev_records(sun, 0.0, DAY, DAY, 8, 2)),
        Segment([0.0, DAY], [499, 0, 17, 2], 'PLANET',
                chebyshev_records(planet, 0.0, DAY, DAY / 4, 10, 2)),
        Segment([0.0, DAY], [-999, 499, 1, 3], 'SPACECRAFT',
                chebyshev_records(sc, 0.0, DAY, 900.0, 12, 3)),
        # Later in the file, so it wins from 6 h to 12 h.
        Segment([6 * 3600.0, 12 * 3600.0], [-999, 499, 1, 2], 'SPACECRAFT LATE',
                chebyshev_records(sc_late, 6 * 3600.0, 12 * 3600.0, 1200.0, 12, 2)),
    ]


main = write_daf(os.path.join(OUT, 'orvatest_main.bsp'), 'DAF/SPK', 2, 6, spk_segments(),
                 COMMENTS, per_record=3)
write_daf(os.path.join(OUT, 'orvatest_main_big.bsp'), 'DAF/SPK', 2, 6, spk_segments(),
          COMMENTS, big=True, per_record=3)
# The same ephemeris without the comment marker of the main file.
write_daf(os.path.join(OUT, 'orvatest_plain.bsp'), 'DAF/SPK', 2, 6, spk_segments(),
          'Orva test ephemeris without markers.', per_record=3)
write_daf(os.path.join(OUT, 'orvatest_override.bsp'), 'DAF/SPK', 2, 6, [
    Segment([18 * 3600.0, 20 * 3600.0], [-999, 499, 1, 3], 'SPACECRAFT OVERRIDE',
            chebyshev_records(spacecraft(4100.0, 2.0), 18 * 3600.0, 20 * 3600.0, 1800.0, 12, 3)),
], 'Override of the spacecraft from 18 h to 20 h.')
# A segment in a frame the layer does not know (frame 1400001).
write_daf(os.path.join(OUT, 'orvatest_oddframe.bsp'), 'DAF/SPK', 2, 6, [
    Segment([0.0, DAY], [-998, 499, 1400001, 2], 'ODD FRAME',
            chebyshev_records(spacecraft(5000.0, 0.0), 0.0, DAY, 3600.0, 8, 2)),
], 'A segment in a frame of a frame kernel.')
write_daf(os.path.join(OUT, 'orvatest.bc'), 'DAF/CK', 2, 6, [
    Segment([0.0, 1.0e6], [-999000, 1, 3, 0], 'CK', np.arange(20.0)),
], 'Pointing placeholder.')
write_daf(os.path.join(OUT, 'orvatest.bpc'), 'DAF/PCK', 2, 5, [
    Segment([0.0, DAY], [3000, 1, 2], 'PCK', np.arange(10.0)),
], None)

# Damaged files: each is refused at load with an error naming it.
damaged = {}
damaged['truncated'] = main[:1500]
damaged['truncated_data'] = main[:len(main) - 4096]
b = bytearray(main); struct.pack_into('<i', b, 8, 200); damaged['forged_nd'] = b
b = bytearray(main); b[88:96] = b'XXX-IEEE'; damaged['forged_order'] = b
fward = struct.unpack_from('<i', main, 76)[0]
b = bytearray(main); struct.pack_into('<d', b, (fward - 1) * 1024 + 16, 1000.0)
damaged['forged_count'] = b
b = bytearray(main); struct.pack_into('<d', b, (fward - 1) * 1024, float(fward))
damaged['forged_loop'] = b
b = bytearray(main); struct.pack_into('<i', b, (fward - 1) * 1024 + 24 + 16 + 20, 2 ** 30)
damaged['forged_address'] = b
b = bytearray(main); struct.pack_into('<i', b, 76, 10 ** 6); damaged['forged_forward'] = b
for name, content in damaged.items():
    with open(os.path.join(OUT, 'orvatest_%s.bsp' % name), 'wb') as f:
        f.write(content)

# A segment whose directory does not describe its records: loads, fails when read.
bad = spk_segments()[:1]
bad[0].data = bad[0].data.copy()
bad[0].data[-1] = 5.0
write_daf(os.path.join(OUT, 'orvatest_forged_directory.bsp'), 'DAF/SPK', 2, 6, bad, 'Bad.')
