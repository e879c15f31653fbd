#!/usr/bin/python3
"""Draws the File menu icons of the mosaic main window and of the cube
viewer into data/icons, with the shapes and renderer of drawicons.py."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drawicons import (BLUE, DARK, GREEN, ORANGE, PAPER, RED, YELLOW, png, polygon,  # noqa: E402
                       rect, render, stroke)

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

# The cube viewer's File menu: save, save as, export view, print and exit.
VIEWER_FILE_ICONS = {
    'filesave.png': DISK,
    'filesaveas.png': DISK + [(stroke(13, 20, 21, 12, 2.2), ORANGE)],
    'fileexport.png': [(rect(2, 4, 15, 17), DARK), (rect(3.5, 5.5, 13.5, 15.5), BLUE),
                       (polygon([(3.5, 15.5), (8, 10), (13.5, 15.5)]), GREEN),
                       (stroke(12, 11, 19, 11, 2.2), ORANGE),
                       (polygon([(21, 11), (17, 7.5), (17, 14.5)]), ORANGE)],
    'fileprint.png': [(rect(6, 2, 16, 9), DARK), (rect(7.5, 3.5, 14.5, 9), PAPER),
                      (rect(2, 8, 20, 16), DARK), (rect(3.5, 9.5, 18.5, 14.5), (170, 170, 170, 255)),
                      (rect(6, 13, 16, 20), DARK), (rect(7.5, 14.5, 14.5, 18.5), PAPER),
                      (rect(16, 10.5, 17.5, 12), GREEN)],
    'fileclose.png': [(rect(4, 2, 15, 20), DARK), (rect(5.5, 3.5, 13.5, 18.5), PAPER),
                      (stroke(12, 11, 20, 11, 2.4), RED), (polygon([(21, 11), (17, 7), (17, 15)]), RED)],
}


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'icons')
    os.makedirs(target, exist_ok=True)
    for icons in (WINDOW_ICONS, VIEWER_FILE_ICONS):
        for name, shapes in icons.items():
            png(os.path.join(target, name), render(shapes))


if __name__ == '__main__':
    main()
