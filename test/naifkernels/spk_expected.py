#!/usr/bin/python3
"""Reads the test SPK files back with jplephem and writes the values that the
NAIF layer's DAF and SPK tests expect, one per line:

    summary <file> <index> <dc...> <ic...>
    comment <file> <index> <text>
    state <files> <target> <observer> <correction> <et> <x y z vx vy vz> <lt>
    matrix B1950 <the rotation from J2000 to B1950, row by row (erfa)>

<files> is a '+'-joined list of files loaded in that order. States are summed
along the segment chains in Python; light time and stellar aberration are a
numpy transcription of the formulas the layer documents.

    /usr/bin/python3 spk_expected.py <kernel directory> <output file>
"""
import sys

import erfa
import numpy as np
from jplephem.daf import DAF
from jplephem.spk import SPK

DIR, OUT = sys.argv[1], sys.argv[2]
C = 299792.458
EPS = 84381.448 / 3600.0 * np.pi / 180.0
ECLIP = np.array([[1, 0, 0], [0, np.cos(EPS), -np.sin(EPS)], [0, np.sin(EPS), np.cos(EPS)]])
lines = []

for name in ['orvatest_main.bsp', 'orvatest_main_big.bsp', 'orvatest.bc']:
    with open(DIR + '/' + name, 'rb') as f:
        daf = DAF(f)
        for i, (_, values) in enumerate(daf.summaries()):
            dc = values[:daf.nd]
            ic = values[daf.nd:]
            lines.append('summary %s %d %s %s' % (name, i, ' '.join(repr(float(x)) for x in dc),
                                                    ' '.join(str(int(x)) for x in ic)))
        for i, text in enumerate(daf.comments().split('\n')):
            lines.append('comment %s %d %s' % (name, i, text))


def loader(files):
    spks = [SPK.open(DIR + '/' + f) for f in files]
    # Highest priority first: the last file, and in it the last segment.
    segments = [s for spk in reversed(spks) for s in reversed(spk.segments)]

    def link(body, et):
        for s in segments:
            if s.target == body and s.start_second <= et <= s.end_second:
                p, v = s.compute_and_differentiate(2451545.0, et / 86400.0)
                if s.data_type == 3:
                    p, v = p[:3], p[3:]
                else:
                    v = v / 86400.0
                if s.frame == 17:
                    p, v = ECLIP @ p, ECLIP @ v
                return s.center, np.concatenate([p, v])
        return None, None

    def chain(body, et):
        out = [(body, np.zeros(6))]
        while True:
            center, s = link(out[-1][0], et)
            if center is None:
                return out
            out.append((center, out[-1][1] + s))

    def geometric(t, o, et):
        tc, oc = chain(t, et), chain(o, et)
        for ob, os_ in oc:
            for tb, ts in tc:
                if tb == ob:
                    return ts - os_
        raise ValueError('no common centre')

    return geometric


def apparent(geometric, t, o, corr, et):
    if corr == 'NONE':
        s = geometric(t, o, et)
        return s, np.linalg.norm(s[:3]) / C
    obs = geometric(o, 0, et)
    targ = geometric(t, 0, et)
    lt = np.linalg.norm(targ[:3] - obs[:3]) / C
    targ = geometric(t, 0, et - lt)
    r = targ[:3] - obs[:3]
    d = np.linalg.norm(r)
    lt = d / C
    u = r / d
    rate = u @ (targ[3:] - obs[3:]) / (C + u @ targ[3:])
    v = targ[3:] * (1 - rate) - obs[3:]
    if corr == 'LT+S':
        b = obs[3:] / C
        h = np.cross(u, b)
        sinphi = np.linalg.norm(h)
        phi = np.arcsin(sinphi)
        h = h / sinphi
        r = d * (np.cos(phi) * u + np.sin(phi) * np.cross(h, u))
    return np.concatenate([r, v]), lt


cases = []
times = [0.0, 450.0, 900.0, 5000.25, 6 * 3600.0, 7 * 3600.0 + 13.5, 12 * 3600.0, 43201.0,
         18 * 3600.0 + 77.0, 19 * 3600.0, 86400.0]
for files in [['orvatest_main.bsp'], ['orvatest_main_big.bsp'],
              ['orvatest_main.bsp', 'orvatest_override.bsp']]:
    g = loader(files)
    for et in times:
        for t, o in [(-999, 499), (-999, 0), (499, -999), (10, 499), (-999, 10)]:
            cases.append((files, t, o, 'NONE', et, g))
    # Seeded random epochs over the day, on both sides of every segment bound.
    for et in np.random.default_rng(1228).uniform(1.0, 86399.0, 40):
        cases.append((files, -999, 499, 'NONE', float(et), g))
        cases.append((files, 499, -999, 'LT+S', float(et), g))
    for et in [3600.0, 30000.0, 70000.0]:
        for corr in ['LT', 'LT+S']:
            for t, o in [(10, 499), (499, -999), (10, -999)]:
                cases.append((files, t, o, corr, et, g))

for files, t, o, corr, et, g in cases:
    s, lt = apparent(g, t, o, corr, et)
    lines.append('state %s %d %d %s %r %s %r' % ('+'.join(files), t, o, corr, et,
                                                  ' '.join(repr(float(x)) for x in s), float(lt)))

# The rotation from J2000 to B1950 (IAU 1976 precession back to B1950.0).
lines.append('matrix B1950 ' + ' '.join(repr(float(x)) for x in
                                        erfa.pmat76(2433282.42345905, 0.0).ravel()))

with open(OUT, 'w') as f:
    f.write('\n'.join(lines) + '\n')
