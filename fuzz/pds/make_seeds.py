#!/usr/bin/python3
"""Writes the seed corpus of the PDS product harness from the products of
test/fixtures/pds/make_pds_fixtures.py (and its JPEG 2000 file).

Attached products are copied as they are. A detached product becomes one
input: "DTCH", the label with its data pointer renamed to "D.DAT", the mark
"@@DATA@@", then the data file.

Run with the system Python:
    /usr/bin/python3 make_seeds.py
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, '..', '..', 'test', 'fixtures', 'pds')
CORPUS = os.path.join(HERE, 'corpus')

ATTACHED = ['att_msb_unsigned_integer_8.img', 'att_lsb_integer_16.img',
            'att_msb_unsigned_integer_16.img', 'att_ieee_real_32.img', 'att_pc_real_32.img',
            'att_bytes_null.img', 'att_lower_unit.img',
            'qube_bsq.qub', 'qube_bil.qub', 'qube_bip.qub', 'qube_plain.qub']

# label, data file, the names of the data file in the label
DETACHED = [('det_bsq.lbl', 'det_bsq.img', ['det_bsq.img']),
            ('det_bil.lbl', 'det_bil.img', ['det_bil.img']),
            ('det_bip.lbl', 'det_bip.img', ['det_bip.img']),
            ('det_plain.lbl', 'det_plain.img', ['det_plain.img']),
            ('upper.lbl', 'lower.img', ['LOWER.IMG']),
            ('orva2.lbl', 'orva2.qub', ['ORVA2.QUB']),
            ('map_west_km.lbl', 'map.img', ['map.img']),
            ('map_catalog_m.lbl', 'map.img', ['map.img']),
            ('map_nounit.lbl', 'map.img', ['map.img']),
            ('jp2.lbl', 'a.jp2', ['A.JP2'])]


def read(name):
    with open(os.path.join(FIXTURES, name), 'rb') as f:
        return f.read()


def write(name, data):
    assert len(data) < 4096, name
    with open(os.path.join(CORPUS, name), 'wb') as f:
        f.write(data)


def main():
    os.makedirs(CORPUS, exist_ok=True)
    for name in ATTACHED:
        write('seed_' + name, read(name))
    for label, data, names in DETACHED:
        text = read(label)
        for n in names:
            text = re.sub(re.escape(n.encode()), b'D.DAT', text)
        assert b'D.DAT' in text, label
        write('seed_' + label, b'DTCH' + text + b'@@DATA@@' + read(data))


main()
