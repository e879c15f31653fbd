"""Independent check of an overlap-list file against the footprints it came from.

Usage: check_partition.py LIST FOOTPRINTS
FOOTPRINTS holds one footprint per line: serial number, a tab, WKT.
Every record is decoded with shapely and with OGR; the overlaps must be
pairwise disjoint, cover exactly the union of the footprints, and each must
name exactly the footprints containing its representative point.
Prints "OK <records>" or one line per failure.
"""
import sys

import shapely.wkb
import shapely.wkt
from osgeo import ogr
from shapely.ops import unary_union


def records(path):
    text = open(path).read()
    lines = text.split("\n")
    if len(lines) % 2 != 0:
        raise SystemExit("odd number of lines: %d" % len(lines))
    for k in range(0, len(lines), 2):
        serials = [s for s in lines[k].split(",") if s]
        yield serials, lines[k + 1]


def main(list_path, footprint_path):
    footprints = {}
    for line in open(footprint_path):
        serial, wkt = line.rstrip("\n").split("\t")
        footprints[serial] = shapely.wkt.loads(wkt)
    failures = []
    overlaps = []
    for serials, hexwkb in records(list_path):
        geom = shapely.wkb.loads(hexwkb, hex=True)
        other = ogr.CreateGeometryFromWkb(bytes.fromhex(hexwkb))
        if geom.geom_type != "MultiPolygon" or other.GetGeometryName() != "MULTIPOLYGON":
            failures.append("record %d is %s / %s" % (len(overlaps), geom.geom_type,
                                                     other.GetGeometryName()))
        if abs(geom.area - other.GetArea()) > 1e-12:
            failures.append("record %d: shapely and OGR areas differ" % len(overlaps))
        overlaps.append((serials, geom))
    for i, (_, a) in enumerate(overlaps):
        for j in range(i + 1, len(overlaps)):
            shared = a.intersection(overlaps[j][1]).area
            if shared >= 1e-12:
                failures.append("records %d and %d share %g" % (i, j, shared))
    union = unary_union(list(footprints.values()))
    covered = unary_union([g for _, g in overlaps])
    if union.symmetric_difference(covered).area > 1e-9:
        failures.append("coverage differs by %g" % union.symmetric_difference(covered).area)
    for i, (serials, geom) in enumerate(overlaps):
        if geom.is_empty:
            continue
        inside = geom.representative_point()
        expected = sorted(s for s, f in footprints.items() if f.contains(inside))
        if sorted(serials) != expected:
            failures.append("record %d names %s, expected %s" % (i, serials, expected))
    if failures:
        print("\n".join(failures))
    else:
        print("OK %d" % len(overlaps))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
