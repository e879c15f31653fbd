#!/usr/bin/python3
"""Draws the icons of the program window and of the cube viewer into data/icons.

Each icon is a list of shapes painted in order; every pixel is sampled 4 x 4
times so that edges are smooth. Only the standard library is used.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 22
SUB = 4


def png(path, pixels, size=SIZE):
    raw = b''.join(b'\x00' + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n')
        out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)))
        out.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        out.write(chunk(b'IEND', b''))


def render(shapes, size=SIZE):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUB):
                for sx in range(SUB):
                    px, py = x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB
                    colour = (0, 0, 0, 0)
                    for inside, rgba in shapes:
                        if inside(px, py):
                            colour = rgba
                    a = colour[3] / 255.0
                    for i in range(3):
                        acc[i] += colour[i] * a
                    acc[3] += a
            n = SUB * SUB
            alpha = acc[3] / n
            if alpha > 0:
                rgb = [int(round(acc[i] / acc[3])) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row += rgb + [int(round(alpha * 255))]
        rows.append(row)
    return rows


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1, gap_from=None, gap_to=None):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if not r0 <= d <= r1:
            return False
        if gap_from is None:
            return True
        angle = math.degrees(math.atan2(-(y - cy), x - cx)) % 360
        return not gap_from <= angle <= gap_to
    return inside


def stroke(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= width / 2
    return inside


DARK = (40, 40, 40, 255)
WHITE = (255, 255, 255, 255)
GREEN = (40, 160, 60, 255)
RED = (200, 40, 40, 255)
BLUE = (40, 90, 190, 255)
ORANGE = (220, 130, 30, 255)
PAPER = (245, 245, 235, 255)
YELLOW = (230, 190, 60, 255)

ICONS = {
    'guiRun.png': [(polygon([(5, 3), (19, 11), (5, 19)]), DARK),
                   (polygon([(6.5, 5.5), (16.5, 11), (6.5, 16.5)]), GREEN)],
    'guiStop.png': [(polygon([(7, 2), (15, 2), (20, 7), (20, 15), (15, 20), (7, 20), (2, 15), (2, 7)]), DARK),
                    (polygon([(7.6, 3.5), (14.4, 3.5), (18.5, 7.6), (18.5, 14.4), (14.4, 18.5), (7.6, 18.5), (3.5, 14.4), (3.5, 7.6)]), RED),
                    (rect(6, 9.5, 16, 12.5), WHITE)],
    'guiExit.png': [(rect(4, 2, 15, 20), DARK), (rect(5.5, 3.5, 13.5, 18.5), PAPER),
                    (disc(11.5, 11, 1), DARK),
                    (stroke(12, 11, 20, 11, 2.4), RED), (polygon([(21, 11), (17, 7), (17, 15)]), RED)],
    'guiPrevHistory.png': [(polygon([(2, 11), (11, 3), (11, 8), (20, 8), (20, 14), (11, 14), (11, 19)]), DARK),
                           (polygon([(4.2, 11), (9.5, 6.3), (9.5, 9.5), (18.5, 9.5), (18.5, 12.5), (9.5, 12.5), (9.5, 15.7)]), BLUE)],
    'guiNextHistory.png': [(polygon([(20, 11), (11, 3), (11, 8), (2, 8), (2, 14), (11, 14), (11, 19)]), DARK),
                           (polygon([(17.8, 11), (12.5, 6.3), (12.5, 9.5), (3.5, 9.5), (3.5, 12.5), (12.5, 12.5), (12.5, 15.7)]), BLUE)],
    'guiReset.png': [(ring(11, 11, 5, 8.5, 20, 80), ORANGE),
                     (polygon([(14, 1.5), (21, 5), (14.5, 9.5)]), ORANGE)],
    'guiSaveLog.png': [(rect(3, 3, 19, 19), DARK), (rect(4.5, 4.5, 17.5, 17.5), BLUE),
                       (rect(6.5, 4.5, 15.5, 10), WHITE), (rect(7, 13, 15, 17.5), (200, 200, 200, 255)),
                       (rect(12.5, 5.5, 14.5, 9), DARK)],
    'guiClearLog.png': [(rect(4, 2, 18, 20), DARK), (rect(5.5, 3.5, 16.5, 18.5), PAPER),
                        (rect(7, 6, 15, 7), DARK), (rect(7, 9, 15, 10), DARK), (rect(7, 12, 13, 13), DARK),
                        (stroke(3, 19, 19, 3, 2.6), RED)],
    'contexthelp.png': [(disc(11, 11, 9.5), DARK), (disc(11, 11, 8), BLUE),
                        (ring(11, 8.5, 2.2, 4.2, 200, 330), WHITE),
                        (stroke(12.8, 10.5, 11, 12.5, 2), WHITE), (rect(10, 12, 12, 14), WHITE),
                        (disc(11, 16.3, 1.3), WHITE)],
    'view_tree.png': [(polygon([(2, 5), (8, 5), (10, 7), (20, 7), (20, 18), (2, 18)]), DARK),
                      (polygon([(3.5, 6.5), (7.4, 6.5), (9.4, 8.5), (18.5, 8.5), (18.5, 16.5), (3.5, 16.5)]), YELLOW),
                      (rect(3.5, 10, 18.5, 10.8), DARK)],
}


def outline(points, width, closed=True):
    """The strokes along a chain of points (closed back to the first when asked)."""
    ends = list(zip(points, points[1:] + (points[:1] if closed else [])))
    if not closed:
        ends = ends[:len(points) - 1]
    segments = [stroke(a[0], a[1], b[0], b[1], width) for a, b in ends]
    return lambda x, y: any(inside(x, y) for inside in segments)


def ellipse_ring(cx, cy, rx, ry, width):
    def inside(x, y):
        d = math.hypot((x - cx) / rx, (y - cy) / ry)
        return abs(d - 1.0) * min(rx, ry) <= width / 2
    return inside


LINE = (30, 30, 30, 255)
ACTIVE = (200, 40, 40, 255)


def shape_icons(colour):
    """The rubber band's figure kinds, drawn on 24 x 24."""
    return {
        'circle': [(ellipse_ring(12, 12, 8.5, 8.5, 2), colour)],
        'ellipse': [(ellipse_ring(12, 12, 10, 6, 2), colour)],
        'rectangle': [(outline([(3, 6), (21, 6), (21, 18), (3, 18)], 2), colour)],
        'rotated_rectangle': [(outline([(4, 14), (13, 3), (20, 9), (11, 20)], 2), colour)],
        'polygon': [(outline([(3, 10), (10, 3), (21, 8), (17, 21), (6, 18)], 2), colour)],
        'line': [(stroke(4, 20, 20, 4, 2), colour)],
        'segmentedline': [(outline([(3, 19), (9, 7), (15, 16), (21, 4)], 2, closed=False), colour)],
        'angle': [(outline([(20, 5), (4, 19), (21, 19)], 2, closed=False), colour)],
    }


# The cube viewer's icons: the warning light (22 x 22, shown at 15 x 15),
# the linked and unlinked sub-window icons, and the rubber band's shapes.
VIEWER_ICONS = {
    'pixscope_NoWarning.png': [(disc(11, 11, 8), DARK), (disc(11, 11, 6.5), GREEN)],
    'pixscope_Warning.png': [(polygon([(11, 1.5), (21, 19.5), (1, 19.5)]), DARK),
                             (polygon([(11, 4.5), (18.5, 18), (3.5, 18)]), YELLOW),
                             (rect(10, 8, 12, 13.5), RED), (disc(11, 15.8, 1.2), RED)],
    'linked.png': [(ring(8, 11, 3, 5, None, None), BLUE), (ring(14, 11, 3, 5, None, None), BLUE)],
    'unlinked.png': [(ring(6, 11, 2.5, 4.5, None, None), DARK),
                     (ring(16, 11, 2.5, 4.5, None, None), DARK)],
}


def magnifier(extra):
    """A magnifying glass with a mark inside its lens."""
    return [(ring(9, 9, 5.5, 7.5, None, None), DARK), (disc(9, 9, 5.5), (220, 235, 250, 255)),
            (stroke(14, 14, 20, 20, 3), DARK)] + extra


def arrow(points):
    return [(polygon(points), DARK)]


# The navigation tools' icons: zoom, pan, blink comparator and band choice.
NAVIGATION_ICONS = {
    'viewmag.png': magnifier([]),
    'viewmag+.png': magnifier([(rect(5.5, 8, 12.5, 10), DARK), (rect(8, 5.5, 10, 12.5), DARK)]),
    'viewmag-.png': magnifier([(rect(5.5, 8, 12.5, 10), DARK)]),
    'viewmag1.png': magnifier([(rect(8, 5, 10, 13), DARK), (rect(6.5, 5, 8, 6.5), DARK)]),
    'viewmagfit.png': magnifier([(outline([(6, 6), (12, 6), (12, 12), (6, 12)], 1.4), DARK)]),
    'forward.png': arrow([(20, 11), (12, 3), (12, 8), (2, 8), (2, 14), (12, 14), (12, 19)]),
    'back.png': arrow([(2, 11), (10, 3), (10, 8), (20, 8), (20, 14), (10, 14), (10, 19)]),
    'up.png': arrow([(11, 2), (19, 10), (14, 10), (14, 20), (8, 20), (8, 10), (3, 10)]),
    'down.png': arrow([(11, 20), (19, 12), (14, 12), (14, 2), (8, 2), (8, 12), (3, 12)]),
    'move.png': [(stroke(11, 3, 11, 19, 2), DARK), (stroke(3, 11, 19, 11, 2), DARK),
                 (polygon([(11, 0.5), (14.5, 4.5), (7.5, 4.5)]), DARK),
                 (polygon([(11, 21.5), (14.5, 17.5), (7.5, 17.5)]), DARK),
                 (polygon([(0.5, 11), (4.5, 7.5), (4.5, 14.5)]), DARK),
                 (polygon([(21.5, 11), (17.5, 7.5), (17.5, 14.5)]), DARK)],
    'blink.png': [(rect(2, 4, 13, 15), DARK), (rect(3.5, 5.5, 11.5, 13.5), BLUE),
                  (rect(9, 8, 20, 19), DARK), (rect(10.5, 9.5, 18.5, 17.5), ORANGE)],
    'blinkReverse.png': arrow([(3, 11), (11, 4), (11, 18)]) + [(rect(13, 4, 16, 18), DARK)],
    'blinkStop.png': [(rect(5, 5, 17, 17), RED)],
    'blinkStart.png': [(polygon([(6, 4), (18, 11), (6, 18)]), GREEN)],
    'blinkAdvance.png': arrow([(19, 11), (11, 4), (11, 18)]) + [(rect(6, 4, 9, 18), DARK)],
    'rgb.png': [(disc(8, 8, 5), RED), (disc(14, 8, 5), GREEN), (disc(11, 14, 5), BLUE)],
    'gray.png': [(rect(3, 3, 8, 19), DARK), (rect(8, 3, 13, 19), (120, 120, 120, 255)),
                 (rect(13, 3, 19, 19), (200, 200, 200, 255))],
    'copy_bands.png': [(rect(2, 2, 13, 13), DARK), (rect(3.5, 3.5, 11.5, 11.5), PAPER),
                       (rect(8, 8, 20, 20), DARK), (rect(9.5, 9.5, 18.5, 18.5), PAPER),
                       (rect(11, 12, 17, 13), RED), (rect(11, 14.5, 17, 15.5), GREEN),
                       (rect(11, 17, 17, 18), BLUE)],
}


# The mosaic scene's select tool: a pointer over a dashed selection box.
MOSAIC_ICONS = {
    'mActionSelect.png': [(outline([(2, 2), (14, 2), (14, 14), (2, 14)], 1.2), BLUE),
                          (polygon([(8, 6), (8, 21), (11.5, 17.5), (14, 21.5), (16, 20.5),
                                    (13.5, 16.5), (18.5, 16)]), DARK),
                          (polygon([(9.3, 9), (9.3, 18), (11.7, 15.6), (14, 19.3), (14.4, 19),
                                    (12.2, 15.2), (15.6, 15)]), PAPER)],
}


# The find tool's and the advanced tracking tool's icons.
FIND_TRACK_ICONS = {
    'find.png': magnifier([(disc(9, 9, 2.2), RED)]),
    'link_valid.png': [(ring(8, 11, 3, 5, None, None), GREEN), (ring(14, 11, 3, 5, None, None), GREEN)],
    'redDot.png': [(disc(11, 11, 4.5), RED)],
    'goto.png': [(ring(13, 9, 4.5, 6.5, None, None), DARK), (disc(13, 9, 2.2), RED),
                 (stroke(2, 20, 9.5, 12.5, 2.5), DARK)],
}


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'icons')
    os.makedirs(target, exist_ok=True)
    for name, shapes in ICONS.items():
        png(os.path.join(target, name), render(shapes))
    for name, shapes in VIEWER_ICONS.items():
        png(os.path.join(target, name), render(shapes))
    for name, shapes in NAVIGATION_ICONS.items():
        png(os.path.join(target, name), render(shapes))
    for name, shapes in MOSAIC_ICONS.items():
        png(os.path.join(target, name), render(shapes))
    for name, shapes in FIND_TRACK_ICONS.items():
        png(os.path.join(target, name), render(shapes))
    for name, shapes in shape_icons(LINE).items():
        png(os.path.join(target, 'pixscope_%s.png' % name), render(shapes, 24), 24)
    for name in ('circle', 'ellipse', 'rectangle', 'line'):
        png(os.path.join(target, 'pixscope_%s_active.png' % name),
            render(shape_icons(ACTIVE)[name], 24), 24)


if __name__ == '__main__':
    main()
