#!/usr/bin/python3
"""Writes the seed corpus of the VICAR harness: small VICAR images of each
pixel format (BYTE, HALF, REAL), byte order (LOW, HIGH) and organisation
(BSQ, BIL, BIP), with binary header records, binary prefixes and an
end-of-file label.

    /usr/bin/python3 fuzz/vicar/make_seeds.py fuzz/vicar/corpus
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, 'corpus')
os.makedirs(OUT, exist_ok=True)

PACK = {'BYTE': 'B', 'HALF': 'h', 'REAL': 'f'}
SIZE = {'BYTE': 1, 'HALF': 2, 'REAL': 4}


def label(items, pad_to):
    text = 'LBLSIZE=%-6d  %s' % (pad_to, '  '.join(items))
    assert len(text) < pad_to
    return text.encode('ascii') + b'\0' * (pad_to - len(text))


def value(fmt, s, l, b):
    v = (s * 7 + l * 13 + b * 29) % 200
    return v if fmt == 'BYTE' else (v - 100) * (3 if fmt == 'HALF' else 0.25)


def image(name, fmt, intfmt, org, ns, nl, nb, nbb=0, nlb=0, eol=None, extra=()):
    e = '<' if intfmt == 'LOW' else '>'
    size = SIZE[fmt]
    recsize = nbb + (nb if org == 'BIP' else ns) * size
    items = ["TYPE='IMAGE'", "FORMAT='%s'" % fmt, 'BUFSIZ=%d' % recsize, 'DIM=3',
             'EOL=%d' % (1 if eol else 0), 'RECSIZE=%d' % recsize, "ORG='%s'" % org,
             'NL=%d' % nl, 'NS=%d' % ns, 'NB=%d' % nb, 'NBB=%d' % nbb, 'NLB=%d' % nlb,
             "INTFMT='%s'" % intfmt, "REALFMT='%s'" % ('RIEEE' if intfmt == 'LOW' else 'IEEE')]
    items += list(extra)
    body = bytearray(label(items, 400))
    body += bytes((i * 37) % 256 for i in range(nlb * recsize))

    def record(values):
        return bytes(range(nbb)) + struct.pack(e + PACK[fmt] * len(values), *values)

    if org == 'BSQ':
        for b in range(nb):
            for l in range(nl):
                body += record([value(fmt, s, l, b) for s in range(ns)])
    elif org == 'BIL':
        for l in range(nl):
            for b in range(nb):
                body += record([value(fmt, s, l, b) for s in range(ns)])
    else:
        for l in range(nl):
            for s in range(ns):
                body += record([value(fmt, s, l, b) for b in range(nb)])
    if eol:
        body += label(eol, 96)
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(bytes(body))


image('byte_bsq.vic', 'BYTE', 'LOW', 'BSQ', 8, 6, 1)
image('half_bil_high.vic', 'HALF', 'HIGH', 'BIL', 6, 4, 2, nbb=4, nlb=1)
image('real_bip_low.vic', 'REAL', 'LOW', 'BIP', 5, 3, 3)
image('real_bsq_eol.vic', 'REAL', 'LOW', 'BSQ', 4, 4, 2, nlb=2,
      eol=["TASK='SEED'", "USER='orva'", "NOTE='after the pixels'"])
image('half_bsq_low.vic', 'HALF', 'LOW', 'BSQ', 7, 5, 1, nbb=2,
      extra=["TASK='SEED'", "LIST=(1,2,3)", "NAME='seed text'", "SCALE=1.5E+00"])
image('byte_bip_high.vic', 'BYTE', 'HIGH', 'BIP', 4, 4, 4, eol=["DONE='YES'"])
