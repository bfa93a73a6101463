#!/usr/bin/env python3
"""Draws the tour player bar's tab pictures (res/bitmaps/769.bmp): six 19 x 19 symbols
side by side (previous, next, play, record, stop, rewind), in three rows for the
normal, selected and disabled looks; 256 colours, written as a Windows bitmap.

Colours: button face 192 grey, shadow 128 grey, highlight white, text black (the
program replaces them with the system's colours), red for record.
Usage: make_tourbar_bitmap.py <output.bmp>"""
import struct
import sys

W, H, CELL = 114, 57, 19
FACE, SHADOW, LIGHT, TEXT, RED = 0, 1, 2, 3, 4
PALETTE = [(192, 192, 192), (128, 128, 128), (255, 255, 255), (0, 0, 0), (200, 0, 0)]


def symbol(kind, x, y):
    """True where the symbol of a cell covers local pixel (x, y), 0..18."""
    cx, cy = x - 9, y - 9
    if kind == 'play':
        return 6 <= x <= 13 and abs(cy) <= (13 - x) * 0.6 + 0.5
    if kind == 'next':
        return (4 <= x <= 10 and abs(cy) <= (10 - x) * 0.7 + 0.5) or (12 <= x <= 13 and abs(cy) <= 4)
    if kind == 'previous':
        return (8 <= x <= 14 and abs(cy) <= (x - 8) * 0.7 + 0.5) or (5 <= x <= 6 and abs(cy) <= 4)
    if kind == 'stop':
        return 5 <= x <= 13 and 5 <= y <= 13
    if kind == 'record':
        return cx * cx + cy * cy <= 18
    if kind == 'rewind':
        return (4 <= x <= 5 and abs(cy) <= 4) or (6 <= x <= 10 and abs(cy) <= (x - 6) * 0.9 + 0.5) or \
               (10 <= x <= 14 and abs(cy) <= (x - 10) * 0.9 + 0.5)
    return False


def cell(kind, state):
    """19 x 19 indices of one tab in a state: 0 normal, 1 selected, 2 disabled."""
    px = [[FACE] * CELL for _ in range(CELL)]
    for y in range(CELL):
        for x in range(CELL):
            top_left = x == 0 or y == 0
            bottom_right = x == CELL - 1 or y == CELL - 1
            if state == 1:
                px[y][x] = SHADOW if top_left else (LIGHT if bottom_right else FACE)
            else:
                px[y][x] = LIGHT if top_left else (SHADOW if bottom_right else FACE)
    shift = 1 if state == 1 else 0
    for y in range(1, CELL - 1):
        for x in range(1, CELL - 1):
            if symbol(kind, x - shift, y - shift):
                if state == 2:
                    px[y][x] = SHADOW
                else:
                    px[y][x] = RED if kind == 'record' else TEXT
    return px


def main():
    kinds = ['previous', 'next', 'play', 'record', 'stop', 'rewind']
    image = [[FACE] * W for _ in range(H)]
    for k, kind in enumerate(kinds):
        for state in range(3):
            c = cell(kind, state)
            for y in range(CELL):
                for x in range(CELL):
                    image[state * CELL + y][k * CELL + x] = c[y][x]
    row = (W + 3) // 4 * 4
    pixels = b''.join(bytes(image[y]) + b'\0' * (row - W) for y in range(H - 1, -1, -1))
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    table += b'\0' * (256 * 4 - len(table))
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(table)
    head = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    with open(sys.argv[1], 'wb') as f:
        f.write(head + info + table + pixels)


if __name__ == '__main__':
    main()
