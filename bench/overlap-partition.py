# Times shapely cutting the footprints of a WKT file (one polygon per line)
# into overlap areas: an STRtree query for the pairs whose envelopes meet, the
# intersection of every such pair that intersects, then the partition of the
# covered ground into the faces of the noded footprint boundaries, each face
# labelled with the footprints that contain it and the faces of one label
# joined into one area. Prints the seconds taken, the number of areas, their
# total area and the number of intersecting pairs.
import sys
import warnings
import time

from shapely import wkt
from shapely.ops import polygonize, unary_union
from shapely.strtree import STRtree


def partition(footprints):
    tree = STRtree(footprints, range(len(footprints)))
    common = []
    for k, footprint in enumerate(footprints):
        for m in tree.query_items(footprint):
            if m > k and footprint.intersects(footprints[m]):
                common.append(footprint.intersection(footprints[m]))

    edges = unary_union([footprint.boundary for footprint in footprints])
    groups = {}
    for face in polygonize(edges):
        inside = face.representative_point()
        label = tuple(sorted(m for m in tree.query_items(inside)
                             if footprints[m].contains(inside)))
        groups.setdefault(label, []).append(face)
    areas = [unary_union(faces) for faces in groups.values()]
    return common, areas


def main():
    warnings.simplefilter("ignore")
    with open(sys.argv[1]) as f:
        footprints = [wkt.loads(line) for line in f if line.strip()]
    start = time.perf_counter()
    common, areas = partition(footprints)
    seconds = time.perf_counter() - start
    total = sum(area.area for area in areas)
    print(f"{seconds:.9f} {len(areas)} {total:.9f} {len(common)}")


main()
