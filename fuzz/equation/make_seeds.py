#!/usr/bin/python3
"""Writes the seed corpus of the equation harness: infix cube equations over
f1 and f2 with every kind of operator, function and named value, and a few
postfix texts as the calculator compiles them.

    /usr/bin/python3 fuzz/equation/make_seeds.py fuzz/equation/corpus
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, 'corpus')
os.makedirs(OUT, exist_ok=True)

SEEDS = [
    'f1 + f2',
    '(f1 - f2) * 2 / 3',
    '-f1 ^ 2 % 5',
    'max(f1, f2) - min(f1, 2.5e1)',
    'sqrt(abs(f1)) + log(f2) + log10(f2) + ln(abs(f1) + 1)',
    'sin(f1) * cos(f2) + tan(pi / 4) + csc(1) + sec(1) + cot(1)',
    'asin(0.5) + acos(0.5) + atan(1) + atan2(f1, f2)',
    'sinh(1) + cosh(1) + tanh(1) + asinh(1) + acosh(2) + atanh(0.5)',
    'f1 > f2 and f1 < 3 or f2 >= 1 and f1 <= 2 or f1 == f2 or f1 != 0',
    '(f1 << 2) + (f2 >> 1) & 255 | 1',
    'cubemin(f1) + cubemax(f2) + linemin(f1) + linemax(f2)',
    'line + sample * band - e',
    '[f1 + {f2 * 2}] / --3',
    'f1 2 +',
    'f1 f2 max 3 * --',
    'sample line band + + pi *',
]

for i, text in enumerate(SEEDS):
    with open(os.path.join(OUT, 'seed%02d.txt' % i), 'w') as f:
        f.write(text)
