# Times shapely cutting the footprints of a WKT file (one polygon per line)
# into overlap areas: an STRtree query for the pairs whose envelopes meet, the
# intersection of every such pair that intersects, then the partition of the
# covered ground into the faces of the noded footprint boundaries, each face
# labelled with the footprints that contain it (a face that none contains is
# left out) and the faces of one label joined into one area. Prints the
# seconds taken (from the footprints in memory until what was built is freed
# again, leaving out the counting of the result), the number of areas, their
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
        # A face that no footprint covers is ground enclosed by footprints.
        if label:
            groups.setdefault(label, []).append(face)
    areas = [unary_union(faces) for faces in groups.values()]
    return common, areas


def main():
    warnings.simplefilter("ignore")
    with open(sys.argv[1]) as f:
        footprints = [wkt.loads(line) for line in f if line.strip()]
    start = time.perf_counter()
    common, areas = partition(footprints)
    built = time.perf_counter()
    total = sum(area.area for area in areas)
    count, pairs = len(areas), len(common)
    freeing = time.perf_counter()
    del common, areas
    seconds = (built - start) + (time.perf_counter() - freeing)
    print(f"{seconds:.9f} {count} {total:.9f} {pairs}")


main()
