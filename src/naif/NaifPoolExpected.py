#!/usr/bin/python3
"""Prints the pool of the test kernels as skyfield's text-kernel reader sees them.

Run with Debian's /usr/bin/python3 from the source root; the output is the
expected table of NaifPoolTests.cpp. The kernels are read in order, "="
replacing and "+=" appending.
"""
from skyfield.data import text_pck


def pool_of(paths):
    pool = {}
    for path in paths:
        with open(path, "rb") as f:
            for name, op, values in text_pck.parse(f):
                if op == b"+=" and name in pool:
                    pool[name] = pool[name] + list(values)
                else:
                    pool[name] = list(values)
    return pool


base = "test/tree/data/kernels/pck/"
for label, paths in (("a", ["orvatest_a.tpc"]), ("ab", ["orvatest_a.tpc", "orvatest_b.tpc"])):
    print(f"// pool after {paths}")
    for name, values in sorted(pool_of([base + p for p in paths]).items()):
        if isinstance(values[0], str):
            items = ", ".join('"' + v + '"' for v in values)
            print(f'{{"{label}", "{name}", {{}}, {{{items}}}}},')
        else:
            items = ", ".join(repr(float(v)) for v in values)
            print(f'{{"{label}", "{name}", {{{items}}}, {{}}}},')
