#!/usr/bin/env python3
"""Writes a font object as the datafile loader reads it: one mono range of 8 x 8 glyphs.

    mono_font.py FIRST LAST OUT

Each glyph is a hollow box, so the characters the font holds show where they are drawn.
"""
import struct
import sys


def main():
    first, last, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    data = struct.pack(">hhB", 0, 1, 1) + struct.pack(">ii", first, last)
    box = bytes([0xFF] + [0x81] * 6 + [0xFF])
    for _ in range(first, last + 1):
        data += struct.pack(">hh", 8, 8) + box
    open(out, "wb").write(data)


main()
