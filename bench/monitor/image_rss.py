#!/usr/bin/env python3
"""Resident memory of loaded PE images in a Wine process, in KB.

usage: image_rss.py PID FILE...

Wine maps an image's header from its file and, for images whose sections are not page
aligned in the file, copies the sections into private memory. The header mapping names the
file; the image spans SizeOfImage from there. Prints "<name> <KB>" for each FILE, summing
the resident pages of every mapping inside that span (0 when the image is not loaded).
"""
import os
import struct
import sys


def size_of_image(path):
    with open(path, 'rb') as f:
        data = f.read(4096)
    pe = struct.unpack_from('<I', data, 0x3c)[0]
    if data[pe:pe + 4] != b'PE\0\0':
        raise ValueError(path + ': not a PE file')
    return struct.unpack_from('<I', data, pe + 24 + 56)[0]   # optional header + 56


def mappings(pid):
    """(start, end, rss_kb, path) of every mapping of the process."""
    out, cur = [], None
    with open('/proc/%s/smaps' % pid) as f:
        for line in f:
            head = line.split()
            if '-' in head[0] and len(head) >= 5 and ':' in head[3]:
                start, end = (int(x, 16) for x in head[0].split('-'))
                cur = [start, end, 0, head[5] if len(head) > 5 else '']
                out.append(cur)
            elif head[0] == 'Rss:' and cur is not None:
                cur[2] = int(head[1])
    return out


def main():
    pid, files = sys.argv[1], sys.argv[2:]
    maps = mappings(pid)
    for path in files:
        name = os.path.basename(path).lower()
        base = min((m[0] for m in maps if os.path.basename(m[3]).lower() == name), default=None)
        kb = 0
        if base is not None:
            end = base + size_of_image(path)
            kb = sum(m[2] for m in maps if m[0] >= base and m[1] <= end)
        print(name, kb)


if __name__ == '__main__':
    main()
