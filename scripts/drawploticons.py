#!/usr/bin/python3
"""Draws the tool-bar, menu and help pictures of the plot windows into
data/icons, with the shapes and renderer of drawicons.py."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drawicons import (BLUE, DARK, GREEN, ORANGE, PAPER, RED, WHITE, YELLOW, disc, png,  # noqa: E402
                       polygon, rect, render, ring, stroke)

# A framed plot area that most of the pictures draw on.
FRAME = [(rect(2, 2, 20, 20), DARK), (rect(3.5, 3.5, 18.5, 18.5), PAPER)]
CURVE = [(stroke(4, 16, 8, 9, 1.6), BLUE), (stroke(8, 9, 12, 13, 1.6), BLUE),
         (stroke(12, 13, 18, 5, 1.6), BLUE)]
POINTS = [(disc(4.5, 16, 1.6), RED), (disc(8, 9, 1.6), RED), (disc(12, 13, 1.6), RED),
          (disc(17.5, 5.5, 1.6), RED)]

PLOT_ICONS = {
    'plot_table.png': FRAME + [(rect(3.5, 3.5, 18.5, 7), BLUE)] +
    [(rect(3.5, y, 18.5, y + 0.8), DARK) for y in (10, 13.5, 17)] +
    [(rect(x, 3.5, x + 0.8, 18.5), DARK) for x in (8.5, 13.5)],
    'plot_switchBackgrd.png': [(rect(2, 2, 20, 20), DARK), (polygon([(3.5, 3.5), (18.5, 3.5), (3.5, 18.5)]), WHITE)],
    'plot_grid.png': FRAME + [(rect(3.5, v, 18.5, v + 0.8), (150, 150, 150, 255)) for v in (7, 11, 15)] +
    [(rect(v, 3.5, v + 0.8, 18.5), (150, 150, 150, 255)) for v in (7, 11, 15)],
    'plot_renameLabels.png': FRAME + [(rect(5, 5, 17, 7), DARK), (rect(5, 15, 13, 17), DARK),
                                      (stroke(9, 13, 18, 4, 2.2), ORANGE)],
    'plot_setScale.png': FRAME + [(stroke(5, 17, 17, 17, 1.4), DARK), (stroke(5, 5, 5, 17, 1.4), DARK),
                                  (stroke(9, 11, 17, 11, 1.6), GREEN),
                                  (polygon([(19, 11), (15.5, 8), (15.5, 14)]), GREEN),
                                  (polygon([(7, 11), (10.5, 8), (10.5, 14)]), GREEN)],
    'plot_showCurves.png': FRAME + CURVE,
    'plot_hideCurves.png': FRAME + CURVE + [(stroke(4, 4, 18, 18, 2.2), RED)],
    'plot_markers.png': FRAME + POINTS,
    'plot_resetscale.png': FRAME + [(ring(11, 11, 4, 6, 60, 120), GREEN),
                                    (polygon([(13, 3.5), (18, 6.5), (13, 9.5)]), GREEN)],
    'plot_clear.png': FRAME + CURVE + [(stroke(5, 5, 17, 17, 2.4), RED), (stroke(17, 5, 5, 17, 2.4), RED)],
    'linefit.png': FRAME + POINTS + [(stroke(3.5, 17.5, 18.5, 4.5, 1.6), GREEN)],
    'plot_configure.png': FRAME + CURVE + [(disc(15, 15, 4), YELLOW), (disc(15, 15, 1.6), DARK)],
}


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'icons')
    os.makedirs(target, exist_ok=True)
    for name, shapes in PLOT_ICONS.items():
        png(os.path.join(target, name), render(shapes))


if __name__ == '__main__':
    main()
