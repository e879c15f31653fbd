"""A small writer of DAF files (SPK, CK and PCK arrays) for the binary test
kernels of the NAIF layer, shared by make_spk_kernels.py and
make_ck_kernels.py."""
import struct

import numpy as np

FTPSTR = b'FTPSTR:\r:\n:\r\n:\r\x00:\x81:\x10\xce:ENDFTP'


class Segment:
    def __init__(self, dc, ic, name, data):
        self.dc, self.ic, self.name, self.data = dc, ic, name, np.asarray(data, float)


def write_daf(path, idword, nd, ni, segments, comments, big=False, per_record=None):
    """Writes a DAF file; returns its bytes (for the forged variants)."""
    e = '>' if big else '<'
    ss = nd + (ni + 1) // 2
    nc = ni * 0 + 8 * ss
    per_record = per_record or (125 // ss)
    area = comments.encode('ascii').replace(b'\n', b'\0') + b'\4' if comments is not None else b''
    comment_records = [area[i:i + 1000] for i in range(0, len(area), 1000)]
    groups = [segments[i:i + per_record] for i in range(0, len(segments), per_record)] or [[]]
    fward = 2 + len(comment_records)
    summary_records = [fward + 2 * k for k in range(len(groups))]
    first_data = summary_records[-1] + 2
    address = (first_data - 1) * 128 + 1
    data = []
    sums = []
    for s in segments:
        begin = address
        end = address + len(s.data) - 1
        address = end + 1
        sums.append((s, begin, end))
        data.append(s.data)
    free = address

    out = bytearray()
    rec = bytearray(1024)
    rec[0:8] = idword.ljust(8).encode()
    struct.pack_into(e + 'ii', rec, 8, nd, ni)
    rec[16:76] = b'ORVA TEST KERNEL'.ljust(60)
    struct.pack_into(e + 'iii', rec, 76, fward, summary_records[-1], free)
    rec[88:96] = b'BIG-IEEE' if big else b'LTL-IEEE'
    rec[699:699 + len(FTPSTR)] = FTPSTR
    out += rec
    for c in comment_records:
        out += c.ljust(1024, b'\0')
    k = 0
    for g, number in enumerate(summary_records):
        srec = bytearray(1024)
        nrec = bytearray(1024)
        nxt = summary_records[g + 1] if g + 1 < len(summary_records) else 0
        prv = summary_records[g - 1] if g > 0 else 0
        struct.pack_into(e + 'ddd', srec, 0, float(nxt), float(prv), float(len(groups[g])))
        for j, s in enumerate(groups[g]):
            seg, begin, end = sums[k]
            k += 1
            off = 24 + 8 * ss * j
            struct.pack_into(e + 'd' * nd, srec, off, *seg.dc)
            struct.pack_into(e + 'i' * ni, srec, off + 8 * nd, *(list(seg.ic) + [begin, end]))
            nrec[nc * j:nc * j + len(seg.name)] = seg.name.encode()
        out += srec + nrec
    body = np.concatenate(data) if data else np.zeros(0)
    out += body.astype(e + 'f8').tobytes()
    # Pad to whole records.
    out += b'\0' * (-len(out) % 1024)
    with open(path, 'wb') as f:
        f.write(out)
    return bytes(out)
