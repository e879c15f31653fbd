#!/usr/bin/python3
"""Independent values for SpiceRotationTests.cpp from scipy's Rotation and
Slerp (Debian's /usr/bin/python3). Quaternions are scalar first; a matrix
turns vectors of its source frame into its destination frame.

    /usr/bin/python3 SpiceRotationPeer.py slerp <input> <output>
        input lines "q w x y z w x y z frac": one output line, the scalar-first
        quaternion of scipy's Slerp between the two at the fraction (the
        matrix form "m <9> <9> frac" gives the 9 values of the matrix).
    /usr/bin/python3 SpiceRotationPeer.py euler313 <input> <output>
        input lines "m <9 values>": one output line (a1, a2, a3) with
        m = [a3]3 [a2]1 [a1]3 in frame rotations, from as_euler('ZXZ') of m's
        transpose.
    /usr/bin/python3 SpiceRotationPeer.py reduced <input> <output>
        input lines "record t w x y z" and "kept t": one output line, the
        largest angle between a dropped record and the Slerp of its kept
        neighbours.
"""
import sys

import numpy as np
from scipy.spatial.transform import Rotation, Slerp


def rot_q(q):
    return Rotation.from_quat([q[1], q[2], q[3], q[0]])


def q_of(r):
    x, y, z, w = r.as_quat()
    return [w, x, y, z]


def main():
    mode, src, out = sys.argv[1:4]
    lines = [l.split() for l in open(src) if l.strip()]
    result = []
    if mode == 'slerp':
        for l in lines:
            v = [float(x) for x in l[1:]]
            if l[0] == 'q':
                a, b, frac = rot_q(v[0:4]), rot_q(v[4:8]), v[8]
            else:
                a = Rotation.from_matrix(np.array(v[0:9]).reshape(3, 3))
                b = Rotation.from_matrix(np.array(v[9:18]).reshape(3, 3))
                frac = v[18]
            if 0.0 <= frac <= 1.0:
                r = Slerp([0.0, 1.0], Rotation.concatenate([a, b]))([frac])[0]
            else:
                # Beyond the pair (which Slerp does not extrapolate): the same turn, continued.
                r = a * Rotation.from_rotvec(frac * (a.inv() * b).as_rotvec())
            result.append(q_of(r) if l[0] == 'q' else list(r.as_matrix().ravel()))
    elif mode == 'euler313':
        for l in lines:
            m = np.array([float(x) for x in l[1:10]]).reshape(3, 3)
            result.append(list(Rotation.from_matrix(m.T).as_euler('ZXZ')))
    elif mode == 'reduced':
        records = [[float(x) for x in l[1:]] for l in lines if l[0] == 'record']
        kept = [float(l[1]) for l in lines if l[0] == 'kept']
        times = np.array([r[0] for r in records])
        rots = Rotation.from_quat([[r[2], r[3], r[4], r[1]] for r in records])
        kept_index = [int(np.argmin(np.abs(times - k))) for k in kept]
        worst = 0.0
        for a, b in zip(kept_index[:-1], kept_index[1:]):
            if b - a < 2:
                continue
            s = Slerp([times[a], times[b]], Rotation.concatenate([rots[a], rots[b]]))
            for i in range(a + 1, b):
                worst = max(worst, (s([times[i]])[0].inv() * rots[i]).magnitude())
        result.append([worst])
    with open(out, 'w') as f:
        for r in result:
            f.write(' '.join(repr(float(x)) for x in r) + '\n')


main()
