#!/usr/bin/python3
"""Writes hull_cases.txt: measure sets on one cube with the convex-hull area and
ratio that shapely gives for them.

Each line: name samples lines n s1 l1 ... sn ln area ratio
(area and ratio 0 for fewer than three measures, as the statistics count them).
"""
import random

from shapely.geometry import MultiPoint

random.seed(55)
cases = [
    ("one", 200, 100, [(10, 10)]),
    ("two", 200, 100, [(10, 10), (150, 80)]),
    ("collinear", 200, 100, [(1, 1), (50, 25.5), (101, 51)]),
    ("repeated", 200, 100, [(7.25, 3.5)] * 4),
    ("triangle", 200, 100, [(1, 1), (101, 1), (1, 51)]),
    ("crossing", 300, 250, [(10, 10), (200, 200), (200, 10), (10, 200), (100, 100)]),
]
general = [(round(random.uniform(0.5, 640.5), 3), round(random.uniform(0.5, 480.5), 3))
           for _ in range(12)]
cases.append(("general", 640, 480, general))

with open("hull_cases.txt", "w") as out:
    for name, samples, lines, points in cases:
        area = MultiPoint(points).convex_hull.area if len(points) >= 3 else 0.0
        ratio = area / (lines * samples)
        coords = " ".join("%r %r" % (float(s), float(l)) for s, l in points)
        out.write("%s %d %d %d %s %r %r\n" % (name, samples, lines, len(points), coords,
                                              area, ratio))
