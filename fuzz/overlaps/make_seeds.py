#!/usr/bin/python3
"""Writes the seed corpus of the footprint and overlap-list harness: footprint
WKT texts, overlap-list files of records (serial numbers, then the polygon as
hexadecimal WKB, little- and big-endian), and the two inputs whose nesting ran
GEOS's readers out of stack: a footprint of collections nested 23000 deep and
a record of collections nested 12500 deep, each no deeper than needed.

Run with the system Python:
    /usr/bin/python3 make_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, 'corpus')


def write(name, data, limit=4096):
    if isinstance(data, str):
        data = data.encode()
    assert len(data) < limit, name
    with open(os.path.join(CORPUS, name), 'wb') as f:
        f.write(data)


def ring(points, order):
    fmt = order + 'I' + 'dd' * len(points)
    return struct.pack(fmt, len(points), *[v for p in points for v in p])


def polygon(rings, order='<'):
    data = bytes([1 if order == '<' else 0]) + struct.pack(order + 'II', 3, len(rings))
    return data + b''.join(ring(r, order) for r in rings)


def multipolygon(polygons, order='<'):
    head = bytes([1 if order == '<' else 0]) + struct.pack(order + 'II', 6, len(polygons))
    return head + b''.join(polygon(p, order) for p in polygons)


def square(x, y, side):
    return [(x, y), (x, y + side), (x + side, y + side), (x + side, y), (x, y)]


def main():
    os.makedirs(CORPUS, exist_ok=True)
    write('footprint-multipolygon', 'MULTIPOLYGON (((10 50, 10 54, 14 54, 14 50, 10 50)), '
          '((356 10, 356 12, 360 12, 360 10, 356 10)))')
    write('footprint-with-hole', 'POLYGON ((0 0, 0 6, 6 6, 6 0, 0 0), (1 1, 5 1, 5 5, 1 5, 1 1))')
    write('footprint-collection',
          'GEOMETRYCOLLECTION (MULTIPOLYGON (((0 0, 0 1, 1 1, 1 0, 0 0))), POINT (3 3))')

    a, b = square(0, 0, 4), square(2, 2, 4)
    records = [
        ('a', multipolygon([[square(0, 0, 2)]])),
        ('b', multipolygon([[square(4, 4, 2)]])),
        ('a,b', multipolygon([[square(2, 2, 2)]])),
    ]
    write('list-three-records', '\n'.join(s + '\n' + w.hex().upper() for s, w in records))
    write('list-big-endian', 'c,d\n' + multipolygon([[a]], '>').hex().upper())
    write('list-overlapping-records', 'a\n' + multipolygon([[a]]).hex().upper() + '\nb\n' +
          multipolygon([[b], [square(10, 10, 1)]]).hex().upper())
    write('list-polygon-record', 'a\n' + polygon([square(0, 0, 1)]).hex())

    # Regression inputs: GEOS descends once per nested collection, and these
    # ran it out of an 8 MiB stack (about 21000 and 11700 levels are enough).
    write('deep-footprint-collections', 'GEOMETRYCOLLECTION(' * 23000, limit=1 << 20)
    write('deep-overlap-record', 'a\n' + '010700000001000000' * 12500, limit=1 << 20)


main()
