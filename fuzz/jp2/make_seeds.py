#!/usr/bin/python3
"""Writes the seed corpus of the JPEG 2000 harness: the small files of
test/fixtures/jp2/make_jp2_fixtures.py (and the JPEG 2000 file of the PDS
fixtures), and small tiled and many-strip files encoded the same way, by
opj_compress from numpy samples.

Run with the system Python:
    /usr/bin/python3 make_seeds.py
"""
import os
import shutil
import subprocess
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, '..', '..', 'test', 'fixtures')
CORPUS = os.path.join(HERE, 'corpus')
rng = np.random.default_rng(41)


def encode(name, bands, lines, width, bits, signed, args):
    lo, hi = (-(1 << (bits - 1)), 1 << (bits - 1)) if signed else (0, 1 << bits)
    samples = rng.integers(lo, hi, size=(bands, lines, width))
    dtype = {8: 'u1', 12: '<u2', 16: '<i2' if signed else '<u2'}[bits]
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, 'in.rawl')
        out = os.path.join(tmp, 'out.jp2')
        samples.astype(dtype).tofile(raw)
        form = '%d,%d,%d,%d,%s' % (width, lines, bands, bits, 's' if signed else 'u')
        subprocess.run(['opj_compress', '-i', raw, '-o', out, '-F', form] + args, check=True,
                       stdout=subprocess.DEVNULL)
        shutil.copy(out, os.path.join(CORPUS, 'seed_' + name + '.jp2'))


def main():
    os.makedirs(CORPUS, exist_ok=True)
    for name in ('u8', 'u12', 's16', 'rgb', 'u20', 'plain'):
        shutil.copy(os.path.join(FIXTURES, 'jp2', name + '.jp2'),
                    os.path.join(CORPUS, 'seed_' + name + '.jp2'))
    shutil.copy(os.path.join(FIXTURES, 'pds', 'a.jp2'), os.path.join(CORPUS, 'seed_pds.jp2'))
    # Tiled, two bands of 16 bits, edge tiles on both sides.
    encode('tiled', 2, 13, 21, 16, False, ['-n', '2', '-t', '8,8'])
    # One tile decoded in several strips of 4-line code-blocks.
    encode('strips', 1, 30, 9, 8, False, ['-n', '2', '-b', '4,4'])
    # Signed 16 bits, tiled, one resolution level.
    encode('signed_tiled', 1, 9, 10, 16, True, ['-n', '1', '-t', '4,4'])
    for f in os.listdir(CORPUS):
        assert os.path.getsize(os.path.join(CORPUS, f)) < 4096, f


main()
