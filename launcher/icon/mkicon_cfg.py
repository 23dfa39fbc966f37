#!/usr/bin/env python3
"""Draws the icon of the Kelvane settings utility (a clock face on a green rounded tile, with
a gear wheel) and writes a seven-image .ico in the same formats as mkicon.py."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mkicon  # noqa: E402

TILE = (0x2E, 0x7D, 0x4A)      # green
FACE = (0xFA, 0xFA, 0xF5)
HANDS = (0x20, 0x2A, 0x33)
GEAR = (0xF2, 0xC1, 0x2E)      # amber
TEETH = 8


def on_gear(x, y, cx, cy):
    r = math.hypot(x - cx, y - cy)
    if r < 0.055:
        return False
    if r <= 0.135:
        return True
    if r > 0.19:
        return False
    angle = (math.atan2(y - cy, x - cx) + 2 * math.pi) % (2 * math.pi / TEETH)
    return angle < math.pi / TEETH


def layers(x, y):
    """Yields (colour, covered) from the bottom layer up for a point in unit coordinates."""
    r = 0.18
    qx, qy = abs(x - 0.5) - (0.5 - r) + 0.02, abs(y - 0.5) - (0.5 - r) + 0.02
    d = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    yield TILE, d <= 0
    cx, cy = 0.42, 0.42
    yield FACE, math.hypot(x - cx, y - cy) <= 0.29
    # Hands: ten past two.
    yield HANDS, mkicon.seg_dist(x, y, cx, cy, cx, cy - 0.2) <= 0.035
    yield HANDS, mkicon.seg_dist(x, y, cx, cy, cx + 0.14, cy - 0.07) <= 0.04
    # Gear wheel, bottom right, over the face's edge; its hub shows the tile.
    gx, gy = 0.71, 0.71
    yield TILE, math.hypot(x - gx, y - gy) <= 0.22
    yield GEAR, on_gear(x, y, gx, gy)


if __name__ == '__main__':
    mkicon.layers = layers
    mkicon.main(sys.argv[1])
