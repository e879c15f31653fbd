#!/usr/bin/python3
"""Computes the rotations that the frame tests of the NAIF layer expect of
the hand-written FK and PCK and the CK files of make_ck_kernels.py.

    /usr/bin/python3 frames_expected.py <kernels directory> <output file>

The kernels' variables are read with skyfield's planetary-constants reader;
the fixed-offset frames are built with scipy Rotation (from_euler,
from_quat, from_matrix), the site frame on the triaxial body also by
skyfield's own frame builder; the pole and prime-meridian models are a
numpy transcription of the IAU formulas; the CK records are read back with
jplephem and interpolated by scipy's Slerp. Lines (matrices row-major, each
the rotation that turns vectors of the first frame into the second):
    rotation <from> <to> <et> <9 numbers>
    summary <file> <start> <end> <instrument> <frame> <type> <rate flag> <begin> <end>
"""
import re
import sys

import numpy as np
from jplephem.daf import DAF
from scipy.spatial.transform import Rotation, Slerp
from skyfield.planetarylib import PlanetaryConstants

DIR, OUT = sys.argv[1], sys.argv[2]
TICKS = 1000.0
DAY, CENTURY = 86400.0, 36525.0 * 86400.0



def read_fk(path):
    """The assignments of a frame kernel (skyfield's reader does not take
    the negative codes in the names): numbers, quoted strings and lists."""
    text = open(path).read()
    variables = {}
    for block in re.findall(r'\\begindata(.*?)(?:\\begintext|$)', text, re.S):
        for name, op, value in re.findall(r'(\S+)\s*(\+?=)\s*(\([^)]*\)|\'[^\']*\'|\S+)', block):
            items = re.findall(r"'[^']*'|[^\s,()]+", value)
            items = [i[1:-1] if i.startswith("'") else
                     int(i) if re.fullmatch(r'[-+]?\d+', i) else float(i.replace('D', 'E'))
                     for i in items]
            if op == '+=' and name in variables:
                old = variables[name]
                items = (old if isinstance(old, list) else [old]) + items
            variables[name] = items[0] if len(items) == 1 and not value.startswith('(') else items
    return variables


pc = PlanetaryConstants()
pc.read_text(open(DIR + '/pck/orvatest_frames.tpc', 'rb'))
pc.variables.update(read_fk(DIR + '/fk/orvatest.tf'))
V = pc.variables

UNITS = {'DEGREES': np.pi / 180, 'RADIANS': 1.0, 'ARCSECONDS': np.pi / 180 / 3600}


def tk(code):
    """The rotation from the relative frame into the TK frame (a scipy Rotation)."""
    form = V['TKFRAME_%d_SPEC' % code]
    if form == 'ANGLES':
        angles = np.array(V['TKFRAME_%d_ANGLES' % code]) * UNITS[V['TKFRAME_%d_UNITS' % code]]
        axes = ''.join('xyz'[int(a) - 1] for a in V['TKFRAME_%d_AXES' % code])
        # Vectors of the relative frame turn by angle 1 about axis 1, then
        # angle 2 about axis 2, then angle 3 (extrinsic axes).
        return Rotation.from_euler(axes, angles)
    if form == 'MATRIX':
        m = np.array(V['TKFRAME_%d_MATRIX' % code], float).reshape(3, 3)  # rows of the inverse
        return Rotation.from_matrix(m)
    q = V['TKFRAME_%d_Q' % code]
    return Rotation.from_quat([q[1], q[2], q[3], q[0]])


def pole_model(body, et):
    """ra, dec and w (radians) of the body at et."""
    T, d = et / CENTURY, et / DAY
    out = []
    for item, t in (('POLE_RA', T), ('POLE_DEC', T), ('PM', d)):
        c = V['BODY%d_%s' % (body, item)]
        c = [c] if np.isscalar(c) else list(c)
        value = sum(k * t ** i for i, k in enumerate(c))
        terms = V.get('BODY%d_NUT_PREC_%s' % (body, item.split('_')[-1]))
        if terms is not None:
            ang = np.array(V['BODY%d_NUT_PREC_ANGLES' % (body // 100 if 100 < body < 1000 else body)])
            theta = np.radians(ang[0::2] + ang[1::2] * T)[:len(terms)]
            f = np.cos if item == 'POLE_DEC' else np.sin
            value += float(np.sum(np.array(terms) * f(theta)))
        out.append(np.radians(value))
    return out


def body_fixed(body, et):
    """The rotation from J2000 into the body-fixed frame: [w]3 [pi/2-dec]1 [pi/2+ra]3."""
    ra, dec, w = pole_model(body, et)
    # rotate_c-style frame rotations are inverse vector rotations.
    return (Rotation.from_euler('z', -w) * Rotation.from_euler('x', -(np.pi / 2 - dec)) *
            Rotation.from_euler('z', -(np.pi / 2 + ra)))


class PoleSegment:
    """Hands skyfield's frame builder the body's Euler angles."""
    frame = 1

    def __init__(self, body):
        self.body = body

    def compute(self, tdb, tdb2, derivative):
        ra, dec, w = pole_model(self.body, (tdb - 2451545.0) * DAY)
        return np.pi / 2 + ra, np.pi / 2 - dec, w


class Time:
    def __init__(self, et):
        self.tdb = 2451545.0 + et / DAY


def ck_segments(path):
    daf = DAF(open(path, 'rb'))
    segs = []
    for name, values in daf.summaries():
        start, end, inst, frame, dtype, rate, begin, last = values
        segs.append(values)
        if dtype != 3:
            continue
        data = daf.read_array(begin, last)
        n, ni = int(data[-1]), int(data[-2])
        size = 7 if rate else 4
        records = data[:n * size].reshape(n, size)
        ticks = data[n * size:n * size + n]
        starts = data[n * size + n + (n - 1) // 100:][:ni]
        segs[-1] = (values, records, ticks, starts)
    return segs


def ck_rotation(segment, et):
    """C(et) from one segment by Slerp between the records of its interval."""
    values, records, ticks, starts = segment
    t = et * TICKS
    i = int(np.searchsorted(ticks, t, side='right')) - 1
    quats = records[:, :4]
    rots = Rotation.from_quat(np.column_stack([quats[:, 1:4], quats[:, 0]]))
    if ticks[i] == t:
        return rots[i]
    return Slerp(ticks[i:i + 2], rots[i:i + 2])([t])[0]


with open(OUT, 'w') as out:
    def rotation(frm, to, et, r):
        m = r.as_matrix()
        out.write('rotation %s %s %r %s\n' % (frm, to, et, ' '.join(repr(float(x)) for x in m.ravel())))

    sc_first, sc_without = ck_segments(DIR + '/ck/orvatest_ck_a.bc')[:2]
    sc_late, sc_later = ck_segments(DIR + '/ck/orvatest_ck_b.bc')
    camera, star, mount, instrument = tk(-77001), tk(-77002), tk(-77010), tk(-77011)
    for name in ('orvatest_ck_a.bc', 'orvatest_ck_b.bc'):
        for values in DAF(open(DIR + '/ck/' + name, 'rb')).summaries():
            out.write('summary %s %s\n' % (name, ' '.join(repr(v) for v in values[1])))
    # Record times, between records, the ends; both files loaded, so the
    # second file answers from 500 to 700 s.
    for et, seg in ((0.0, sc_first), (10.0, sc_first), (123.4, sc_first), (499.99, sc_first),
                    (500.0, sc_late), (612.5, sc_late), (647.5, sc_later), (660.0, sc_later),
                    (660.5, sc_late), (700.0, sc_late), (700.5, sc_first),
                    (1000.0, sc_first), (2000.0, sc_without), (2390.0, sc_without),
                    (2600.0, sc_without), (2987.25, sc_without)):
        sc = ck_rotation(seg, et)
        rotation('J2000', 'ORVA_SC', et, sc)
        rotation('J2000', 'ORVA_CAMERA', et, camera * sc)
        rotation('J2000', 'ORVA_INSTRUMENT', et, instrument * mount * sc)
        rotation("ORVA_INSTRUMENT", "ORVA_STAR", et, star * mount.inv() * instrument.inv())
    for frame, code in (('ORVA_CAMERA', -77001), ('ORVA_STAR', -77002), ('ORVA_MOUNT', -77010),
                        ('ORVA_INSTRUMENT', -77011)):
        rotation('ORVA_SC' if code != -77011 else 'ORVA_MOUNT', frame, 0.0, tk(code))
    for body, frame in ((2000099, 'ORVA_TRIAX_FIXED'), (499, 'IAU_MARS'), (401, 'IAU_PHOBOS')):
        for et in (0.0, -3.2e8, 6.1e8, 1.0e9 + 0.5):
            rotation('J2000', frame, et, body_fixed(body, et))
    site = pc.build_frame(-77050, _segment=PoleSegment(2000099))
    # Whole days, which the Julian dates of skyfield's time hold exactly.
    for et in (0.0, 4.32e8, -8.64e7 + 21600.0):
        rotation('J2000', 'ORVA_SITE', et, Rotation.from_matrix(site.rotation_at(Time(et))))
