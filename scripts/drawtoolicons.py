#!/usr/bin/python3
"""Draws the icons of the cube viewer's stretch, edit, measure, histogram,
statistics, plot and special pixel tools and of the scatter plot window into
data/icons, with the shapes and renderer of drawicons.py."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drawicons import (BLUE, DARK, GREEN, ORANGE, PAPER, RED, WHITE, YELLOW, disc,  # noqa: E402
                       ellipse_ring, outline, png, polygon, rect, render, ring, stroke)

GREYS = [(g, g, g, 255) for g in (30, 70, 110, 150, 190, 230)]

# A framed picture with a grey ramp: the look of a stretched image.
RAMP = [(rect(2, 2, 20, 20), DARK)] + \
    [(rect(3.5 + 2.5 * i, 3.5, 6 + 2.5 * i, 18.5), g) for i, g in enumerate(GREYS)]
STRETCH_LINE = [(stroke(4, 18, 18, 4, 2.2), ORANGE)]
PAGE = [(rect(2, 2, 13, 13), DARK), (rect(3.5, 3.5, 11.5, 11.5), PAPER)]
FRAME = [(rect(2, 2, 20, 20), DARK), (rect(3.5, 3.5, 18.5, 18.5), PAPER)]
AXES = [(stroke(3, 3, 3, 19, 1.4), DARK), (stroke(3, 19, 20, 19, 1.4), DARK)]


def mirrored(shapes):
    return [((lambda inside: lambda x, y: inside(22 - x, y))(inside), colour) for inside, colour in shapes]


UNDO = [(ring(12, 12, 4.5, 7.5, 200, 340), BLUE), (polygon([(1, 11), (9, 11), (5, 17)]), BLUE)]

TOOL_ICONS = {
    'stretch_global.png': RAMP + STRETCH_LINE,
    'global_stretch.png': RAMP + [(stroke(4, 18, 18, 4, 2.2), GREEN)],
    'regional_stretch-2.png': RAMP + [(outline([(7, 7), (15, 7), (15, 15), (7, 15)], 1.8), RED)],
    'copy_stretch.png': [(rect(2, 2, 13, 13), DARK)] +
    [(rect(3.5 + 2 * i, 3.5, 5.5 + 2 * i, 11.5), g) for i, g in enumerate(GREYS[:4])] +
    [(rect(9, 9, 20, 20), DARK)] +
    [(rect(10.5 + 2 * i, 10.5, 12.5 + 2 * i, 18.5), g) for i, g in enumerate(GREYS[:4])] +
    [(stroke(11, 18, 18, 11, 1.8), ORANGE)],
    'color_line.png': [(stroke(2, 20, 12, 14, 2.2), RED),
                       (polygon([(12, 13), (18, 3), (21, 5), (15, 15)]), YELLOW),
                       (polygon([(12, 13), (15, 15), (11.5, 17)]), (230, 200, 160, 255)),
                       (polygon([(18, 3), (19, 1.3), (22, 3.3), (21, 5)]), RED)],
    'undo.png': UNDO,
    'redo.png': mirrored(UNDO),
    'measure.png': [(polygon([(1, 15), (15, 1), (21, 7), (7, 21)]), DARK),
                    (polygon([(2.8, 15), (15, 2.8), (19.2, 7), (7, 19.2)]), YELLOW)] +
    [(stroke(4 + 2.5 * i, 14 - 2.5 * i, 6.5 + 2.5 * i - (i % 2) * 1.2,
             16.5 - 2.5 * i - (i % 2) * 1.2, 1), DARK) for i in range(5)],
    'histogram.png': AXES + [(rect(4.5 + 3 * i, 19 - h, 6.8 + 3 * i, 18.3), BLUE)
                             for i, h in enumerate((4, 9, 14, 11, 6, 3))],
    'statistics.png': FRAME + [(polygon([(6, 5.5), (16, 5.5), (16, 8), (9.5, 8), (12.5, 11),
                                         (9.5, 14), (16, 14), (16, 16.5), (6, 16.5), (6, 15),
                                         (10, 11), (6, 7)]), DARK)],
    'scatterplot.png': AXES + [(disc(x, y, 1.3), BLUE) for x, y in
                               ((6, 15), (8, 13), (9, 15.5), (11, 11), (12, 13), (13, 9),
                                (15, 10), (16, 7), (18, 5), (14, 12))],
    'spatial_plot.png': [(rect(2, 2, 20, 20), DARK), (rect(3.5, 3.5, 18.5, 18.5), (150, 150, 150, 255)),
                         (stroke(4, 15, 18, 6, 1.4), RED),
                         (stroke(4, 12, 8, 8, 1.4), YELLOW), (stroke(8, 8, 12, 13, 1.4), YELLOW),
                         (stroke(12, 13, 18, 9, 1.4), YELLOW)],
    'spectral_plot.png': [(rect(8, 2, 20, 14), DARK), (rect(9.5, 3.5, 18.5, 12.5), BLUE),
                          (rect(5, 5, 17, 17), DARK), (rect(6.5, 6.5, 15.5, 15.5), GREEN),
                          (rect(2, 8, 14, 20), DARK), (rect(3.5, 9.5, 12.5, 18.5), RED),
                          (stroke(4, 17, 8, 11, 1.4), WHITE), (stroke(8, 11, 12, 14, 1.4), WHITE)],
    'colorize.png': [(rect(2, 2, 20, 20), DARK)] +
    [(rect(3.5 + 5.5 * (i % 3), 3.5 + 5.5 * (i // 3), 7.5 + 5.5 * (i % 3), 7.5 + 5.5 * (i // 3)), c)
     for i, c in enumerate((RED, GREEN, BLUE, YELLOW, WHITE, ORANGE, (0, 0, 0, 255),
                            (160, 60, 200, 255), (120, 120, 120, 255)))],
    'scatterplotcontour.png': AXES + [(ellipse_ring(12, 11, 7, 5, 1.2), BLUE),
                                      (ellipse_ring(12, 11, 4.5, 3, 1.2), GREEN),
                                      (ellipse_ring(12, 11, 2, 1.2, 1.2), RED)],
    'scatterplotalarming.png': AXES + [(disc(x, y, 1.3), DARK) for x, y in
                                       ((6, 15), (8, 13), (16, 7), (18, 5), (14, 12))] +
    [(outline([(9, 8), (14, 8), (14, 13), (9, 13)], 1.2), RED),
     (disc(10.5, 10.5, 1.3), RED), (disc(12.5, 11.5, 1.3), RED)],
}


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'icons')
    os.makedirs(target, exist_ok=True)
    for name, shapes in TOOL_ICONS.items():
        png(os.path.join(target, name), render(shapes))


if __name__ == '__main__':
    main()
