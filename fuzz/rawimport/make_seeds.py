#!/usr/bin/python3
"""Writes the seed corpus of the raw-import harness: each seed is the
12-byte description the harness reads (pixel type and flags, samples - 1,
lines - 1, bands - 1, organisation, file header, file trailer, data header,
data trailer, prefix and suffix bytes, which pieces are kept) followed by a
raw file of that layout.

    /usr/bin/python3 fuzz/rawimport/make_seeds.py fuzz/rawimport/corpus
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, 'corpus')
os.makedirs(OUT, exist_ok=True)

TYPES = {'UnsignedByte': (0, 'B', 1), 'UnsignedWord': (1, 'H', 2), 'SignedWord': (2, 'h', 2),
         'Real': (3, 'f', 4)}
ORGS = {'BSQ': 0, 'BIL': 1, 'BIP': 2}


def piece(n, seed):
    return bytes((seed * 31 + i * 7) % 256 for i in range(n))


def seed(name, ptype, org, ns, nl, nb, msb=False, scaled=False, specials=False,
         fh=0, ft=0, dh=0, dt=0, pre=0, suf=0, keep=0):
    code, fmt, size = TYPES[ptype]
    flags = code | (8 if msb else 0) | (0x10 if scaled else 0) | (0x20 if specials else 0)
    head = bytes([flags, ns - 1, nl - 1, nb - 1, ORGS[org], fh, ft, dh, dt, pre, suf, keep])
    e = '>' if msb else '<'

    def values(l, b, count):
        out = []
        for s in range(count):
            v = (s * 5 + l * 11 + b * 17) % 250
            out.append(float(v) - 60.5 if fmt == 'f' else v - (100 if fmt == 'h' else 0))
        return struct.pack(e + fmt * count, *out)

    body = bytearray(piece(fh, 1))
    if org == 'BSQ':
        for b in range(nb):
            body += piece(dh, 2 + b)
            for l in range(nl):
                body += piece(pre, 3 + l) + values(l, b, ns) + piece(suf, 4 + l)
            body += piece(dt, 5 + b)
    elif org == 'BIL':
        for l in range(nl):
            for b in range(nb):
                body += piece(pre, 3 + l) + values(l, b, ns) + piece(suf, 4 + l)
    else:
        # A line's prefix, its pixels band by band for each sample, then a suffix a band.
        for l in range(nl):
            body += piece(pre, 3 + l)
            lines = [struct.unpack(e + fmt * ns, values(l, b, ns)) for b in range(nb)]
            for s in range(ns):
                body += struct.pack(e + fmt * nb, *[lines[b][s] for b in range(nb)])
            for b in range(nb):
                body += piece(suf, 4 + l)
    body += piece(ft, 6)
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(head + bytes(body))


seed('ub_bsq_plain', 'UnsignedByte', 'BSQ', 8, 5, 1)
seed('ub_bsq_pieces', 'UnsignedByte', 'BSQ', 6, 4, 2, fh=10, ft=3, dh=4, dt=2, pre=3, suf=2, keep=63)
seed('uw_bil_msb', 'UnsignedWord', 'BIL', 5, 4, 3, msb=True, fh=8, pre=2, suf=1, keep=49)
seed('sw_bip_lsb', 'SignedWord', 'BIP', 4, 3, 3, fh=4, ft=4, pre=2, suf=2, keep=51)
seed('real_bsq_scaled', 'Real', 'BSQ', 5, 3, 2, msb=True, scaled=True, dh=8, keep=4)
seed('ub_bil_null_saturation_ranges', 'UnsignedByte', 'BIL', 7, 3, 2, specials=True, ft=5, keep=2)
seed('real_bip_plain', 'Real', 'BIP', 3, 4, 2)
