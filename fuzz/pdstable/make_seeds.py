#!/usr/bin/python3
"""Writes the seed corpus of the PDS table harness: the tables of
test/fixtures/pds/make_pds_fixtures.py with their pointer renamed to "T.TAB",
and a few small tables of other column types and line endings.

An input is the label, the mark "@@TABLE@@", then the table text.

Run with the system Python:
    /usr/bin/python3 make_seeds.py
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, '..', '..', 'test', 'fixtures', 'pds')
CORPUS = os.path.join(HERE, 'corpus')


def read(name):
    with open(os.path.join(FIXTURES, name), 'rb') as f:
        return f.read()


def write(name, label, table):
    data = label + b'@@TABLE@@' + table
    assert len(data) < 4096, name
    with open(os.path.join(CORPUS, name), 'wb') as f:
        f.write(data)


def pointed(label, pointer='"T.TAB"'):
    return re.sub(rb'\^TABLE = [^\r\n]*', b'^TABLE = ' + pointer.encode(), label)


def label(columns, rows, row_bytes, pointer='"T.TAB"', eol='\r\n'):
    lines = ['PDS_VERSION_ID = PDS3', 'RECORD_TYPE = FIXED_LENGTH',
             'RECORD_BYTES = %d' % row_bytes, '^TABLE = %s' % pointer, 'OBJECT = TABLE',
             '  INTERCHANGE_FORMAT = ASCII', '  ROWS = %d' % rows,
             '  COLUMNS = %d' % len(columns), '  ROW_BYTES = %d' % row_bytes]
    for name, dtype, start, width in columns:
        lines += ['  OBJECT = COLUMN', '    NAME = %s' % name, '    DATA_TYPE = %s' % dtype,
                  '    START_BYTE = %d' % start, '    BYTES = %d' % width,
                  '  END_OBJECT = COLUMN']
    lines += ['END_OBJECT = TABLE', 'END']
    return ''.join(l + eol for l in lines).encode('ascii')


def main():
    os.makedirs(CORPUS, exist_ok=True)
    write('seed_table', pointed(read('table.lbl')), read('table.tab'))
    write('seed_badint', pointed(read('badint.lbl')), read('badint.tab'))
    numbers = [('SAMPLE', 'ASCII_INTEGER', 1, 5), ('LINE', 'MSB_INTEGER', 7, 5),
               ('RADIUS', 'IEEE_REAL', 13, 10), ('ANGLE', 'PC_REAL', 24, 8),
               ('WEIGHT', 'ASCII_DOUBLE', 33, 6), ('LEVEL', 'FLOAT', 40, 4)]
    rows = ['    1     2  3396.190  -12.5    0.25  1.5',
            '   10    20     1e-3     0.0       1   -2',
            '  -42     0  -1.0E+10  359.99  -0.125   0']
    write('seed_numbers', label(numbers, 3, 44), ''.join(r + '\r\n' for r in rows).encode())
    # Line feeds only, a pointer in lower case and a row count beyond the rows given.
    text = [('NAME', 'CHARACTER', 1, 6), ('TIME', 'TIME', 8, 23)]
    write('seed_lf', label(text, 5, 32, '"t.tab"', '\n'),
          b'alpha  2001-02-03T04:05:06.789\nbeta   2001-02-03T04:05:07.000\n')
    # A record pointer and a column reaching beyond its row.
    write('seed_short', label([('X', 'ASCII_REAL', 1, 4), ('Y', 'ASCII_REAL', 6, 30)], 2, 40,
                              '2'), b' 1.0  2.0\r\n 3.0\r\n')


main()
