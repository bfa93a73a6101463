#!/usr/bin/env python3
"""Draws the movie players' button pictures (res/bitmaps/M_<name><state>.bmp): play,
pause, stop, step right and step left, each 20 x 18 pixels in four looks: U up, D down
(pressed), F focused, X disabled; 256 colours, written as Windows bitmaps.

Colours: button face 192 grey, shadow 128 grey, highlight white, text black (the
program replaces them with the system's colours).
Usage: make_movie_buttons.py <res/bitmaps folder>"""
import os
import struct
import sys

W, H = 20, 18
FACE, SHADOW, LIGHT, TEXT = 0, 1, 2, 3
PALETTE = [(192, 192, 192), (128, 128, 128), (255, 255, 255), (0, 0, 0)]


def symbol(kind, x, y):
    """True where the symbol covers local pixel (x, y) of the 20 x 18 face."""
    cy = y - 8.5
    if kind == 'PLAY':
        return 7 <= x <= 13 and abs(cy) <= (13 - x) * 0.75 + 0.5
    if kind == 'PAUSE':
        return (6 <= x <= 8 or 11 <= x <= 13) and 4 <= y <= 13
    if kind == 'STOP':
        return 6 <= x <= 13 and 5 <= y <= 12
    if kind == 'STEPRIGHT':
        return (6 <= x <= 7 and abs(cy) <= 4) or (9 <= x <= 14 and abs(cy) <= (14 - x) * 0.8 + 0.5)
    if kind == 'STEPLEFT':
        return (12 <= x <= 13 and abs(cy) <= 4) or (5 <= x <= 10 and abs(cy) <= (x - 5) * 0.8 + 0.5)
    return False


def face(kind, state):
    px = [[FACE] * W for _ in range(H)]
    for y in range(H):
        for x in range(W):
            top_left = x == 0 or y == 0
            bottom_right = x == W - 1 or y == H - 1
            if state == 'D':
                px[y][x] = SHADOW if top_left else (LIGHT if bottom_right else FACE)
            elif state == 'F' and (x in (1, W - 2) or y in (1, H - 2)):
                px[y][x] = TEXT if (x + y) % 2 == 0 else FACE
            else:
                px[y][x] = LIGHT if top_left else (SHADOW if bottom_right else FACE)
    shift = 1 if state == 'D' else 0
    for y in range(2, H - 2):
        for x in range(2, W - 2):
            if symbol(kind, x - shift, y - shift):
                px[y][x] = SHADOW if state == 'X' else TEXT
    return px


def write_bmp(path, px):
    stride = (W + 3) & ~3
    pixels = b''.join(bytes(px[y]) + b'\0' * (stride - W) for y in reversed(range(H)))
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE) + b'\0' * 4 * (256 - len(PALETTE))
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    with open(path, 'wb') as f:
        f.write(header + info + palette + pixels)


def main():
    out = sys.argv[1]
    for kind in ('PLAY', 'PAUSE', 'STOP', 'STEPRIGHT', 'STEPLEFT'):
        for state in 'UDFX':
            write_bmp(os.path.join(out, 'M_%s%s.bmp' % (kind, state)), face(kind, state))


if __name__ == '__main__':
    main()
