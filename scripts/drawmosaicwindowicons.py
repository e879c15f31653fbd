#!/usr/bin/python3
"""Draws the mosaic main window's File menu icons into data/icons, with the
shapes and renderer of drawicons.py."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drawicons import (BLUE, DARK, GREEN, ORANGE, PAPER, YELLOW, png, polygon, rect,  # noqa: E402
                       render, stroke)

FOLDER = [(polygon([(2, 5), (8, 5), (10, 7), (20, 7), (20, 18), (2, 18)]), DARK),
          (polygon([(3.5, 6.5), (7.4, 6.5), (9.4, 8.5), (18.5, 8.5), (18.5, 16.5), (3.5, 16.5)]), YELLOW)]
DISK = [(rect(3, 3, 19, 19), DARK), (rect(4.5, 4.5, 17.5, 17.5), BLUE),
        (rect(6.5, 4.5, 15.5, 10), PAPER), (rect(7, 13, 15, 17.5), (200, 200, 200, 255)),
        (rect(12.5, 5.5, 14.5, 9), DARK)]

WINDOW_ICONS = {
    'fileopen.png': FOLDER + [(stroke(11, 15, 11, 9, 2), GREEN),
                              (polygon([(11, 7), (14.5, 11), (7.5, 11)]), GREEN)],
    'mActionHelpContents.png': [(rect(4, 2, 18, 20), DARK), (rect(5.5, 3.5, 16.5, 18.5), PAPER),
                                (rect(7, 6, 15, 7), DARK), (rect(7, 9, 15, 10), DARK),
                                (rect(7, 12, 15, 13), DARK), (rect(7, 15, 12, 16), DARK)],
    'mActionExportMapServer.png': FOLDER + [(rect(6, 10, 10, 14), BLUE), (rect(12, 10, 16, 14), ORANGE)],
    'mActionFileSave.png': DISK,
    'mActionFileSaveAs.png': DISK + [(stroke(13, 20, 21, 12, 2.2), ORANGE)],
}


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'icons')
    os.makedirs(target, exist_ok=True)
    for name, shapes in WINDOW_ICONS.items():
        png(os.path.join(target, name), render(shapes))


if __name__ == '__main__':
    main()
