#!/usr/bin/env python3
"""Draws the two status-lamp pictures, lamp01.bmp (idle, green) and lamp02.bmp (a write in
progress, red), as 16 x 16 24-bit BMP files next to this script.

Run it again only to change the pictures; the BMP files are kept with the sources and built
into the program as Qt resources."""

import math
import os
import struct

SIZE = 16
BACKGROUND = (240, 240, 240)
OUTLINE = (64, 64, 64)


def lamp_pixel(x, y, colour):
    cx = cy = (SIZE - 1) / 2.0
    r = math.hypot(x - cx, y - cy)
    if r > 6.8:
        return BACKGROUND
    if r > 5.8:
        return OUTLINE
    # A light spot up and to the left makes the lamp look round.
    spot = math.hypot(x - (cx - 2.0), y - (cy - 2.0))
    shine = max(0.0, 1.0 - spot / 4.0) * 0.6
    return tuple(min(255, int(c + (255 - c) * shine)) for c in colour)


def write_bmp(path, colour):
    row_size = (SIZE * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(SIZE)):  # BMP rows go bottom-up
        row = bytearray()
        for x in range(SIZE):
            r, g, b = lamp_pixel(x, y, colour)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        pixels += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, "lamp01.bmp"), (0, 176, 64))
    write_bmp(os.path.join(here, "lamp02.bmp"), (224, 32, 32))
