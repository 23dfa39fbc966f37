#!/usr/bin/env python3
"""Draws the Kelvane icon (a clock face on a rounded tile, with a log-off arrow) and writes
a seven-image .ico: 16, 20, 24, 32, 40, 48 as 32-bit DIBs with masks, 256 as PNG."""
import math
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 256)
TILE = (0x1F, 0x5F, 0x8C)      # deep blue
FACE = (0xFA, 0xFA, 0xF5)
HANDS = (0x20, 0x2A, 0x33)
ARROW = (0xF0, 0x8A, 0x24)     # orange


def seg_dist(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - (ax + t * vx), py - (ay + t * vy))


def layers(x, y):
    """Yields (colour, covered) from the bottom layer up for a point in unit coordinates."""
    # Rounded tile.
    r = 0.18
    qx, qy = abs(x - 0.5) - (0.5 - r) + 0.02, abs(y - 0.5) - (0.5 - r) + 0.02
    d = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    yield TILE, d <= 0
    # Clock face.
    cx, cy = 0.45, 0.45
    yield FACE, math.hypot(x - cx, y - cy) <= 0.31
    # Hands: ten to twelve.
    yield HANDS, seg_dist(x, y, cx, cy, cx, cy - 0.22) <= 0.035
    yield HANDS, seg_dist(x, y, cx, cy, cx - 0.15, cy - 0.08) <= 0.04
    # Log-off arrow, bottom right.
    ax0, ay0, ax1 = 0.58, 0.78, 0.90
    on_shaft = seg_dist(x, y, ax0, ay0, ax1 - 0.06, ay0) <= 0.05
    on_head = (x <= ax1 and x >= ax1 - 0.16 and abs(y - ay0) <= (x - (ax1 - 0.16)) * -0.9 + 0.15)
    yield ARROW, on_shaft or on_head


def render(size):
    ss = 4 if size < 256 else 2
    pixels = []
    for j in range(size):
        row = []
        for i in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(ss):
                for si in range(ss):
                    x = (i + (si + 0.5) / ss) / size
                    y = (j + (sj + 0.5) / ss) / size
                    colour, alpha = None, 0.0
                    for c, covered in layers(x, y):
                        if covered:
                            colour, alpha = c, 1.0
                    if colour:
                        for k in range(3):
                            acc[k] += colour[k]
                        acc[3] += alpha
            n = ss * ss
            a = acc[3] / n
            if acc[3] > 0:
                rgb = [int(round(acc[k] / acc[3])) for k in range(3)]
            else:
                rgb = [0, 0, 0]
            row.append((rgb[0], rgb[1], rgb[2], int(round(a * 255))))
        pixels.append(row)
    return pixels


def dib(size, pixels):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    body = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            body += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for i, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bits
    return header + bytes(body) + bytes(mask)


def png(size, pixels):
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def write_ico(path, images):
    """Writes (size, image data) pairs as one .ico file; sizes of 256 and more are stored as 0."""
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack('<BBBBHHII', dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, 'wb') as f:
        f.write(out)


def main(path):
    images = []
    for size in SIZES:
        px = render(size)
        images.append((size, png(size, px) if size >= 256 else dib(size, px)))
    write_ico(path, images)


if __name__ == '__main__':
    main(sys.argv[1])
