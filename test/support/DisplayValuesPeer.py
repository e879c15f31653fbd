"""Decodes the "Values" text of a cube's display properties without the
library: lower-case hexadecimal of a QDataStream (version 12, big-endian)
holding a map of int to QVariant, highest id first.

decode(hexText) gives one "id:value" word per entry, in stream order:
"b0"/"b1" for a bool, "cR,G,B,A" for an RGB colour (8-bit components),
"invalid" for an invalid value. Any other layout fails an assertion."""
import struct

BOOL, COLOR, INVALID = 1, 67, 0


def entries(hexText):
    b = bytes.fromhex(hexText)
    n, = struct.unpack_from('>I', b, 0)
    p = 4
    out = []
    for _ in range(n):
        i, t, null = struct.unpack_from('>iIb', b, p)
        p += 9
        if t == BOOL:
            v, = struct.unpack_from('>b', b, p)
            p += 1
            out.append((i, 'b%d' % v))
        elif t == COLOR:
            model, a, r, g, bl, pad = struct.unpack_from('>bHHHHH', b, p)
            p += 11
            assert model == 1 and pad == 0 and all(x % 257 == 0 for x in (a, r, g, bl))
            out.append((i, 'c%d,%d,%d,%d' % (r // 257, g // 257, bl // 257, a // 257)))
        else:
            # An invalid QVariant is written with its null flag and an empty type name.
            assert t == INVALID and null == 1
            s, = struct.unpack_from('>I', b, p)
            p += 4
            assert s == 0xffffffff
            out.append((i, 'invalid'))
    assert p == len(b), 'bytes left after the map'
    return out


def decode(hexText):
    return ' '.join('%d:%s' % e for e in entries(hexText))
