#!/usr/bin/python3
"""An independent reader and writer of the plot curve byte forms.

Reads and writes the "PLOT_CURVE_V1" curve form and the "PLOT_TOOL_CURVE_V1"
part that follows it, with the embedded pen, colour and symbol parts laid
out as QDataStream (version Qt 5.15, big-endian) documents them.

  PlotCurvePeer.py decode FILE        prints the fields as JSON
  PlotCurvePeer.py encode JSON FILE   writes the form the JSON describes
"""
import json
import struct
import sys


class Stream:
    """Big-endian QDataStream fields."""

    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise ValueError("stream ends inside a field")
        values = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return values

    def color(self):
        color_spec, a, r, g, b, _pad = self.take(">bHHHHH")
        return {"colorSpec": color_spec, "rgba": [r >> 8, g >> 8, b >> 8, a >> 8]}

    def transform(self):
        return list(self.take(">9d"))

    def brush(self):
        (style,) = self.take(">B")
        color = self.color()
        transform = self.transform()
        return {"style": style, "color": color, "transform": transform}

    def pen(self):
        (flags,) = self.take(">H")
        (cosmetic,) = self.take(">?")
        (width,) = self.take(">d")
        brush = self.brush()
        (miter,) = self.take(">d")
        (dashes,) = self.take(">I")
        pattern = list(self.take(">%dd" % dashes)) if dashes else []
        (offset,) = self.take(">d")
        (default_width,) = self.take(">?")
        return {"style": flags & 0x0F, "cap": flags & 0xF0, "join": flags & 0xFF00,
                "cosmetic": cosmetic, "width": width, "brush": brush, "miter": miter,
                "dashes": pattern, "offset": offset, "defaultWidth": default_width}

    def size(self):
        return list(self.take(">ii"))

    def int32(self):
        return self.take(">i")[0]


class Form:
    """Little-endian fields of the outer form."""

    def __init__(self, data):
        self.data = data
        self.pos = 0

    def raw(self, n, field):
        if n < 0 or self.pos + n > len(self.data):
            raise ValueError("form ends inside " + field)
        out = self.data[self.pos:self.pos + n]
        self.pos += n
        return out

    def int32(self, field):
        return struct.unpack("<i", self.raw(4, field))[0]

    def double(self, field):
        return struct.unpack("<d", self.raw(8, field))[0]

    def sized(self, field):
        return self.raw(self.int32(field + " length"), field)


def decode(data):
    form = Form(data)
    out = {}
    if form.raw(13, "header") != b"PLOT_CURVE_V1":
        raise ValueError("no curve header")
    out["title"] = form.sized("title").decode("utf-8")
    out["xUnits"] = form.int32("x units")
    out["yUnits"] = form.int32("y units")
    pen = Stream(form.sized("pen"))
    out["pen"] = pen.pen()
    out["penBytesLeft"] = len(pen.data) - pen.pos
    color = Stream(form.sized("colour"))
    out["color"] = color.color()
    symbol = Stream(form.sized("symbol"))
    out["symbol"] = {"brush": symbol.brush(), "pen": symbol.pen(), "size": symbol.size(),
                     "style": symbol.int32()}
    out["symbolBytesLeft"] = len(symbol.data) - symbol.pos
    count = form.int32("point count")
    out["points"] = [[form.double("x"), form.double("y")] for _ in range(count)]
    rest = data[form.pos:]
    if rest[:18] == b"PLOT_TOOL_CURVE_V1":
        form.raw(18, "tool header")
        out["sourceCube"] = form.sized("source cube").decode("utf-8")
        vertices = form.int32("vertex count")
        out["vertices"] = [[form.double("s"), form.double("l")] for _ in range(vertices)]
    out["trailing"] = len(data) - form.pos
    return out


def color_bytes(rgba, color_spec=1):
    r, g, b, a = rgba
    return struct.pack(">bHHHHH", color_spec, a * 257, r * 257, g * 257, b * 257, 0)


def brush_bytes(style, rgba):
    identity = [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]
    return struct.pack(">B", style) + color_bytes(rgba) + struct.pack(">9d", *identity)


DASHES = {1: [], 2: [4.0, 2.0], 3: [1.0, 2.0], 4: [4.0, 2.0, 1.0, 2.0],
          5: [4.0, 2.0, 1.0, 2.0, 1.0, 2.0], 0: []}


def pen_bytes(style, width, rgba):
    flags = style | 0x10 | 0x40  # square cap, bevel join: QPen's defaults
    out = struct.pack(">H?d", flags, False, float(width))
    out += brush_bytes(1, rgba)
    dashes = DASHES.get(style, [])
    out += struct.pack(">d", 2.0) + struct.pack(">I", len(dashes))
    out += struct.pack(">%dd" % len(dashes), *dashes) if dashes else b""
    out += struct.pack(">d?", 0.0, False)
    return out


def sized(data):
    return struct.pack("<i", len(data)) + data


def encode(curve):
    out = b"PLOT_CURVE_V1"
    out += sized(curve["title"].encode("utf-8"))
    out += struct.pack("<ii", curve["xUnits"], curve["yUnits"])
    out += sized(pen_bytes(curve["penStyle"], curve["penWidth"], curve["color"]))
    out += sized(color_bytes(curve["color"]))
    symbol = brush_bytes(1, curve["symbolBrush"])
    symbol += pen_bytes(1, 1, curve["color"])
    symbol += struct.pack(">ii", *curve["symbolSize"]) + struct.pack(">i", curve["symbolStyle"])
    out += sized(symbol)
    out += struct.pack("<i", len(curve["points"]))
    for x, y in curve["points"]:
        out += struct.pack("<dd", x, y)
    out += b"PLOT_TOOL_CURVE_V1"
    out += sized(curve["sourceCube"].encode("utf-8"))
    out += struct.pack("<i", len(curve["vertices"]))
    for s, l in curve["vertices"]:
        out += struct.pack("<dd", s, l)
    out += bytes(curve.get("trailing", 0))
    return out


if __name__ == "__main__":
    if sys.argv[1] == "decode":
        with open(sys.argv[2], "rb") as f:
            print(json.dumps(decode(f.read()), sort_keys=True))
    else:
        with open(sys.argv[3], "wb") as f:
            f.write(encode(json.loads(sys.argv[2])))
