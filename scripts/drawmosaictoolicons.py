#!/usr/bin/python3
"""Draws the icons of the mosaic scene's find, grid, area and control network
tools into data/icons, with the shapes and painter of drawicons.py."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drawicons import BLUE, DARK, disc, outline, png, rect, render, ring, stroke  # noqa: E402

RED = (210, 30, 30, 255)

ICONS = {
    'find.png': [(ring(9, 9, 5, 7, None, None), DARK), (stroke(13.5, 13.5, 20, 20, 3), DARK),
                 (disc(9, 9, 2.5), RED)],
    'grid.png': [(stroke(x, 2, x, 20, 1.2), DARK) for x in (4, 11, 18)] +
                [(stroke(2, y, 20, y, 1.2), DARK) for y in (4, 11, 18)],
    'tilescape_area.png': [(outline([(4, 4), (18, 4), (18, 18), (4, 18)], 2), DARK),
                           (disc(11, 11, 1.8), RED)],
    'HILLBLU_molecola.png': [(stroke(5, 6, 17, 8, 1.6), DARK), (stroke(17, 8, 9, 17, 1.6), DARK),
                             (stroke(5, 6, 9, 17, 1.6), DARK), (disc(5, 6, 3.2), BLUE),
                             (disc(17, 8, 3.2), BLUE), (disc(9, 17, 3.2), BLUE)],
}


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'icons')
    os.makedirs(target, exist_ok=True)
    for name, shapes in ICONS.items():
        png(os.path.join(target, name), render(shapes))


if __name__ == '__main__':
    main()
