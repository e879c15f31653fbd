#!/usr/bin/python3
"""A small model of type 1 spacecraft clocks, written from the clock kernel's
definition, and the conversions the NAIF layer's clock tests expect of the
test tree's clock kernels, one per line:

    scs2e <kernel> <spacecraft> <et> <clock text>
    sct2e <kernel> <spacecraft> <ticks> <et>
    sce2c <kernel> <spacecraft> <et> <ticks>

    /usr/bin/python3 sclk_expected.py <kernels directory> <output file>
"""
import math
import re
import sys

DIR, OUT = sys.argv[1], sys.argv[2]


def numbers(path):
    """The numeric assignments of a text kernel's data sections."""
    text = open(path).read()
    data = ''.join(re.findall(r'\\begindata(.*?)(?:\\begintext|$)', text, re.S))
    out = {}
    for name, value in re.findall(r'([A-Z0-9_/]+)\s*=\s*(\([^)]*\)|\S+)', data):
        items = value.strip('()').replace(',', ' ').split()
        vals = []
        for item in items:
            try:
                vals.append(float(item.replace('D', 'E')))
            except ValueError:
                pass
        out[name] = vals
    return out


lsk = numbers(DIR + '/lsk/naif0001.tls')
K, EB = lsk['DELTET/K'][0], lsk['DELTET/EB'][0]
M0, M1 = lsk['DELTET/M']


def tdt_to_tdb(tdt):
    m = M0 + M1 * tdt
    return tdt + K * math.sin(m + EB * math.sin(m))


def tdb_to_tdt(tdb):
    tdt = tdb
    for _ in range(20):
        tdt = tdb - (tdt_to_tdb(tdt) - tdt)
    return tdt


class Clock:
    def __init__(self, kernel, sc):
        v = numbers(DIR + '/sclk/' + kernel)
        n = str(abs(sc))
        self.moduli = v['SCLK01_MODULI_' + n]
        self.offsets = v['SCLK01_OFFSETS_' + n]
        self.starts = v['SCLK_PARTITION_START_' + n]
        self.ends = v['SCLK_PARTITION_END_' + n]
        c = v['SCLK01_COEFFICIENTS_' + n]
        self.triplets = [c[i:i + 3] for i in range(0, len(c), 3)]
        self.tdt = v.get('SCLK01_TIME_SYSTEM_' + n, [1])[0] == 2
        self.per_count = math.prod(self.moduli[1:])
        self.first = [sum(e - s for s, e in zip(self.starts[:i], self.ends[:i]))
                      for i in range(len(self.starts))]

    def ticks(self, text):
        partition = None
        if '/' in text:
            p, text = text.split('/')
            partition = int(p)
        fields = [int(f) for f in re.split(r'[.:\-, ]+', text.strip())]
        fields += self.offsets[len(fields):]
        count = 0
        for f, m, o in zip(fields, self.moduli, self.offsets):
            count = count * m + (f - o)
        for i, (s, e) in enumerate(zip(self.starts, self.ends)):
            if (partition is None or partition == i + 1) and s <= count <= e:
                return self.first[i] + count - s
        raise ValueError(text)

    def et(self, ticks):
        enc, par, rate = [t for t in self.triplets if t[0] <= ticks][-1]
        p = par + (ticks - enc) * rate / self.per_count
        return tdt_to_tdb(p) if self.tdt else p

    def encode(self, et):
        p = tdb_to_tdt(et) if self.tdt else et
        enc, par, rate = [t for t in self.triplets if t[1] <= p][-1]
        return enc + (p - par) * self.per_count / rate


lines = []
one = Clock('orvatest_one.tsc', -999)
two = Clock('orvatest_two.tsc', -998)
texts = {
    (one, 'orvatest_one.tsc', -999): ['0:0', '1/0.0', '500000', '500000:128', '499999:255',
                                      '1000000.000', '1/1234567:17', '2000000:0', '1500000,3'],
    (two, 'orvatest_two.tsc', -998): ['10000:1:0', '1/10000-1-0', '510000:1:0', '509999:100:7',
                                      '1/300000:50:3', '2/0:1:0', '2/250000:1:0', '260000:1:0',
                                      '2/123456 7 5', '1/10000'],
}
for (clock, kernel, sc), items in texts.items():
    for t in items:
        lines.append('scs2e %s %d %r %s' % (kernel, sc, clock.et(clock.ticks(t)), t))
    total = clock.first[-1] + clock.ends[-1] - clock.starts[-1]
    for ticks in [0.0, 1.0, total / 3, clock.triplets[1][0], clock.triplets[1][0] - 0.5,
                  clock.triplets[-1][0] + 12.25, total]:
        lines.append('sct2e %s %d %r %r' % (kernel, sc, ticks, clock.et(ticks)))
        e = clock.et(ticks)
        lines.append('sce2c %s %d %r %r' % (kernel, sc, e, clock.encode(e)))

with open(OUT, 'w') as f:
    f.write('\n'.join(lines) + '\n')
