#!/usr/bin/env python3
"""Draws the movie recorder's button pictures (record, pause, one frame, stop; up, down,
focused, disabled) and the capture grip into res/bitmaps. Run it from the source root
after changing a picture; its output is kept in the tree with the other resources."""
import os
import struct

W, H = 32, 24
FACE, LIGHT, SHADOW, DARK = (192, 192, 192), (255, 255, 255), (128, 128, 128), (0, 0, 0)


def write_bmp(path, width, height, pixels):
    row = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixels[y][x]
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 14 + len(header) + len(data), 0, 0, 14 + len(header)))
        f.write(header + data)


def face(width, height, pressed, focused):
    p = [[FACE] * width for _ in range(height)]
    top, bottom = (SHADOW, LIGHT) if pressed else (LIGHT, DARK)
    for x in range(width):
        p[0][x] = top
        p[height - 1][x] = bottom
    for y in range(height):
        p[y][0] = top
        p[y][width - 1] = bottom
    if not pressed:
        for x in range(1, width - 1):
            p[height - 2][x] = SHADOW
        for y in range(1, height - 1):
            p[y][width - 2] = SHADOW
    if focused:
        for x in range(3, width - 3, 2):
            p[3][x] = p[height - 4][x] = DARK
        for y in range(3, height - 3, 2):
            p[y][3] = p[y][width - 4] = DARK
    return p


def glyph(kind, x, y):
    cx, cy = x - 16, y - 12
    if kind == 'rec':
        return cx * cx + cy * cy <= 36
    if kind == 'pause':
        return -6 <= cy <= 5 and (-5 <= cx <= -2 or 1 <= cx <= 4)
    if kind == 'one':
        return (-6 <= cy <= 5) and (cx == -6 or cx == -5 or (-3 <= cx <= 5 and abs(cy + 0.5) <= (5 - cx) * 0.6))
    if kind == 'stop':
        return -5 <= cx <= 4 and -5 <= cy <= 4
    return False


COLOURS = {'rec': (200, 0, 0), 'pause': (0, 0, 128), 'one': (0, 96, 0), 'stop': (0, 0, 0)}
NAMES = {'rec': 'STARTREC', 'pause': 'PAUSE', 'one': 'ONEFRAME', 'stop': 'STOPREC'}


def main():
    out = os.path.join('res', 'bitmaps')
    for kind, name in NAMES.items():
        for state, suffix in (('up', 'UP'), ('down', 'DOWN'), ('focus', 'FOCUS'), ('off', 'X')):
            p = face(W, H, state == 'down', state == 'focus')
            shift = 1 if state == 'down' else 0
            for y in range(H):
                for x in range(W):
                    if glyph(kind, x - shift, y - shift):
                        p[y][x] = SHADOW if state == 'off' else COLOURS[kind]
            write_bmp(os.path.join(out, name + suffix + '.bmp'), W, H, p)
    # The grip: arrows of a move in the upper-left, the resize corner's hatching below right.
    g = face(24, 24, False, False)
    for i in range(4, 12):
        g[8][i] = g[i][8] = DARK
    for k in range(6, 20, 4):
        for t in range(0, k - 3):
            x, y = 20 - t, 20 - (k - 3) + t
            if 0 < x < 23 and 0 < y < 23 and 24 - x < y:
                g[y][x] = SHADOW
    write_bmp(os.path.join(out, '150.bmp'), 24, 24, g)


if __name__ == '__main__':
    main()
