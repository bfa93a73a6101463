#!/usr/bin/env python3
"""Writes res/rcdata/1.bin, the program's drawing palette: 256 RGB triples.

Entries 0-9 and 246-255 are the twenty static colours of the screen (the
surfaces take those from the system); entries 10-245 are the program's own:
a grey ramp for pictures and the night sky, the hues of the star colour ramps
at several saturations and brightnesses, sky and ground tones, and the fixed
colours the layers name. Run from the repository root; the output is fixed
(no randomness), so it only changes when this script does.
"""
import colorsys
import os
import sys

STATIC_LOW = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128),
              (128, 0, 128), (0, 128, 128), (192, 192, 192), (192, 220, 192), (166, 202, 240)]
STATIC_HIGH = [(255, 251, 240), (160, 160, 164), (128, 128, 128), (255, 0, 0), (0, 255, 0),
               (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]

# Colours the layers draw with by name (lines, symbols, labels, fills).
NAMED = [(204, 153, 51), (96, 48, 207), (204, 153, 102), (153, 204, 204), (66, 178, 231),
         (5, 5, 50), (40, 40, 30), (30, 40, 50), (255, 204, 153), (255, 204, 102),
         (204, 153, 153), (153, 255, 255), (0, 204, 204), (51, 153, 204), (50, 200, 50),
         (255, 85, 0), (255, 204, 51), (255, 204, 0), (255, 153, 153), (255, 153, 102),
         (255, 102, 51), (22, 22, 40), (204, 204, 51), (204, 102, 102), (153, 153, 102),
         (15, 15, 30), (204, 206, 208), (255, 0, 0), (0, 255, 0), (0, 0, 255),
         (255, 255, 0), (255, 0, 255), (0, 255, 255)]

# Start hues of the eight groups of star colour ramps (a full turn = 360).
RAMP_HUES = [0xD776, 0xAAAA, 0x9554, 0x7FFF, 0x3FFF, 0x2AAA, 0x1555, 0xFFFF]

# Twilight and day sky, horizon and ground.
SKY = [(0, 0, 40), (0, 10, 70), (10, 30, 100), (30, 60, 140), (60, 100, 180), (100, 140, 210),
       (140, 180, 235), (180, 210, 250), (20, 40, 20), (40, 70, 30), (70, 90, 40), (90, 70, 40),
       (120, 100, 60), (60, 45, 30)]


def build():
    own = []

    def add(c):
        c = tuple(max(0, min(255, int(v))) for v in c)
        if c not in own:
            own.append(c)

    for c in NAMED:
        add(c)
    for c in SKY:
        add(c)
    # Grey ramp: every fourth level and white.
    for i in range(0, 256, 4):
        add((i, i, i))
    add((255, 255, 255))
    # Ramp hues: the middle hue of each group, two saturations, seven values
    # from a fifth of full brightness to full brightness (as the ramps run).
    for h0 in RAMP_HUES:
        hue = ((h0 - 5 * 546) % 65536) / 65536.0
        for sat in (0.22, 0.5):
            for k in range(7):
                v = 0.2 + 0.8 * k / 6
                r, g, b = colorsys.hsv_to_rgb(hue, sat, v)
                add((round(r * 255), round(g * 255), round(b * 255)))
    if len(own) > 236:
        sys.exit("palette: %d colours do not fit in 236 entries" % len(own))
    # Fill what is left with a finer grey ramp so every entry is used.
    level = 2
    while len(own) < 236:
        add((level, level, level))
        level += 4
    return STATIC_LOW + own + STATIC_HIGH


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join("res", "rcdata", "1.bin")
    pal = build()
    assert len(pal) == 256
    with open(out, "wb") as f:
        f.write(bytes(v for c in pal for v in c))


if __name__ == "__main__":
    main()
