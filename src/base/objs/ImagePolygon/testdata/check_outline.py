"""Independent outline of the valid pixels of a one-degree map cube.

Usage: check_outline.py FOOTPRINT_WKT ROWS X0 Y0
ROWS holds one line of '#' (valid) and '.' (Null) per image line; the cube's
upper-left corner is at longitude X0, latitude Y0. Pieces of the footprint
east of longitude 180 are shifted back by 360 first, so a footprint split at
the seam is compared whole. Prints three numbers: the footprint's area more
than one pixel away from the valid cells, the area of the valid cells' core
(one pixel in from their edge) the footprint misses, and the symmetric
difference divided by the cells' perimeter (below 1: within one pixel ring).
"""
import sys

import numpy as np
import shapely.wkt
from shapely.affinity import translate
from shapely.geometry import box
from shapely.ops import unary_union


def main(wkt_path, rows_path, x0, y0):
    rows = [r for r in open(rows_path).read().split("\n") if r]
    valid = np.array([[c == "#" for c in r] for r in rows])
    cells = [box(x0 + s, y0 - l - 1, x0 + s + 1, y0 - l)
             for l, s in zip(*np.nonzero(valid))]
    union = unary_union(cells)
    footprint = shapely.wkt.loads(open(wkt_path).read())
    pieces = [translate(g, -360.0) if g.centroid.x >= 180.0 and x0 < 0 else g
              for g in footprint.geoms]
    whole = unary_union(pieces)
    outside = whole.difference(union.buffer(1.0, join_style=2)).area
    missed = union.buffer(-1.0, join_style=2).difference(whole).area
    ring = whole.symmetric_difference(union).area / union.length
    print("%.12g %.12g %.6f" % (outside, missed, ring))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]))
