"""Independent partition of footprints, compared with an overlap-list file.

Usage: compare_partition.py LIST FOOTPRINTS TOLERANCE
FOOTPRINTS holds one footprint per line: serial number, a tab, WKT.
shapely cuts the covered ground into the faces of the noded footprint
boundaries and labels each face with the footprints containing it. For every
label, the area of the records naming exactly those footprints must equal the
area of its faces; the records must not overlap and must cover the union of
the footprints. Areas are compared within TOLERANCE.
Prints "OK <records>" or one line per failure.
"""
import sys

import shapely.wkb
import shapely.wkt
from shapely.ops import polygonize, unary_union


def main(list_path, footprint_path, tolerance):
    footprints = {}
    for line in open(footprint_path):
        serial, wkt = line.rstrip("\n").split("\t")
        footprints[serial] = shapely.wkt.loads(wkt)
    lines = open(list_path).read().split("\n")
    records = [(tuple(sorted(s for s in lines[k].split(",") if s)),
                shapely.wkb.loads(lines[k + 1], hex=True)) for k in range(0, len(lines), 2)]

    expected = {}
    for face in polygonize(unary_union([f.boundary for f in footprints.values()])):
        inside = face.representative_point()
        label = tuple(sorted(s for s, f in footprints.items() if f.contains(inside)))
        if label:
            expected[label] = expected.get(label, 0.0) + face.area
    found = {}
    for label, geom in records:
        found[label] = found.get(label, 0.0) + geom.area

    failures = []
    for label in sorted(set(expected) | set(found)):
        gap = found.get(label, 0.0) - expected.get(label, 0.0)
        if abs(gap) > tolerance:
            failures.append("%s: records hold %.12g, the faces %.12g" %
                            (",".join(label), found.get(label, 0.0), expected.get(label, 0.0)))
    covered = unary_union([g for _, g in records])
    shared = sum(g.area for _, g in records) - covered.area
    if shared > tolerance:
        failures.append("records overlap by %g" % shared)
    union = unary_union(list(footprints.values()))
    missing = union.symmetric_difference(covered).area
    if missing > tolerance:
        failures.append("coverage differs by %g" % missing)
    print("\n".join(failures) if failures else "OK %d" % len(records))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], float(sys.argv[3]))
