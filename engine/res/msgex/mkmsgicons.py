#!/usr/bin/env python3
"""Draws the four icons of the extended message box and writes them as .ico files into the
given folder: msgex-error (red disc, white cross), msgex-question (blue disc, question mark),
msgex-warning (yellow triangle, exclamation mark), msgex-info (blue disc, letter i). Each has
32, 48 and 64 pixel images, 32-bit colour with a mask."""
import math
import os
import sys

# The .ico writing is the launchers' icon script's.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'launcher', 'icon'))
import mkicon  # noqa: E402

SIZES = (32, 48, 64)
RED = (0xC8, 0x28, 0x28)
BLUE = (0x1F, 0x5F, 0xB4)
YELLOW = (0xF5, 0xC2, 0x1B)
WHITE = (0xFF, 0xFF, 0xFF)
BLACK = (0x20, 0x20, 0x20)
EDGE = (0x60, 0x48, 0x10)


seg = mkicon.seg_dist


def disc(x, y):
    return math.hypot(x - 0.5, y - 0.5) <= 0.46


def triangle(x, y, inset=0.0):
    # Apex at the top, base at the bottom, rounded a little by the inset.
    top, bottom = 0.06 + inset * 1.8, 0.92 - inset
    if y < top or y > bottom:
        return False
    half = (y - 0.06) / (0.92 - 0.06) * 0.46 - inset
    return abs(x - 0.5) <= half


def error_layers(x, y):
    yield RED, disc(x, y)
    yield WHITE, seg(x, y, 0.32, 0.32, 0.68, 0.68) <= 0.07 or seg(x, y, 0.68, 0.32, 0.32, 0.68) <= 0.07


def question_layers(x, y):
    yield BLUE, disc(x, y)
    r = math.hypot(x - 0.5, y - 0.36)
    ang = math.atan2(y - 0.36, x - 0.5)
    on_hook = abs(r - 0.14) <= 0.055 and not (ang > 1.2 or ang < -2.9)
    yield WHITE, on_hook or seg(x, y, 0.55, 0.49, 0.5, 0.6) <= 0.055 or math.hypot(x - 0.5, y - 0.74) <= 0.065


def warning_layers(x, y):
    yield EDGE, triangle(x, y)
    yield YELLOW, triangle(x, y, 0.035)
    yield BLACK, seg(x, y, 0.5, 0.36, 0.5, 0.62) <= 0.055 or math.hypot(x - 0.5, y - 0.77) <= 0.06


def info_layers(x, y):
    yield BLUE, disc(x, y)
    yield WHITE, seg(x, y, 0.5, 0.45, 0.5, 0.75) <= 0.06 or math.hypot(x - 0.5, y - 0.3) <= 0.065


def render(size, layers):
    ss = 4
    pixels = []
    for j in range(size):
        row = []
        for i in range(size):
            acc = [0.0, 0.0, 0.0]
            covered = 0
            for sj in range(ss):
                for si in range(ss):
                    x = (i + (si + 0.5) / ss) / size
                    y = (j + (sj + 0.5) / ss) / size
                    colour = None
                    for c, on in layers(x, y):
                        if on:
                            colour = c
                    if colour:
                        covered += 1
                        for k in range(3):
                            acc[k] += colour[k]
            if covered:
                rgb = [int(round(acc[k] / covered)) for k in range(3)]
            else:
                rgb = [0, 0, 0]
            row.append((rgb[0], rgb[1], rgb[2], int(round(255 * covered / (ss * ss)))))
        pixels.append(row)
    return pixels


def write_ico(path, layers):
    mkicon.write_ico(path, [(size, mkicon.dib(size, render(size, layers))) for size in SIZES])


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, layers in (('error', error_layers), ('question', question_layers),
                         ('warning', warning_layers), ('info', info_layers)):
        write_ico(os.path.join(folder, 'msgex-%s.ico' % name), layers)


if __name__ == '__main__':
    main(sys.argv[1])
