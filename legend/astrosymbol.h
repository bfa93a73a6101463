// The astronomical map symbols of the printed sky chart and its legend: stars,
// double and variable stars, the Sun, the Moon, the planets, moons, asteroids,
// comets, spacecraft and the deep-sky classes, each drawn centred on a point in one
// colour at a nominal size. The painter keeps no state: every call makes its own
// pens, brushes and fonts and leaves the device context as it found it.
#pragma once
#include "platform/wintypes.h"

class CDC;

// Symbol codes: 0 star, 1 double star, 2 variable-star ring, 3 dotted ring, 4 ring
// with a cross, 5 cross under a white disc, 6 flat ellipse; 10..18 Mercury..Pluto
// (10 + body index), 19 Moon, 20 Sun, 21 any other moon; 30 asteroid, 40 comet;
// 50..59 deep-sky classes (open, globular, cluster with nebulosity, elliptical,
// spiral, barred spiral, irregular, planetary, bright and dark nebula); 60..64 the
// lettered marks R, I, Q, B, X; 70 spacecraft. Other codes draw nothing.
//
// size is the nominal symbol size S in the DC's logical units; extents, when given,
// receives the symbol's half-extents as the table of codes gives them (3S/4 for codes
// without their own). Always 1.
int DrawAstroSymbol(CDC* dc, const POINT* centre, COLORREF colour, int size, int code, double scale,
                    int* extents = nullptr);

// Coordinates of the printed legend pass through this; it returns the value as it is.
int SymbolCoordHook(int value, double scale, double offset);
// a + b, at least 1.
int MinSizeOne(int a, int b);
// x + y truncated toward zero, at least 1 (with y = 0.5: rounded, at least 1).
int RoundMinSizeOne(double x, double y);
// Discs of radius r, 5r/4 and r, each moved by (-(r/2), -(r/2)) from the one before,
// with the DC's pen and brush; p ends at the last disc's centre.
void DrawDiscTriplet(CDC* dc, POINT* p, int r, double scale);
// A letter between two quarter arcs (the radio, quasar, BL Lac and X-ray marks).
void DrawLetterMark(CDC* dc, int x, int y, int u, char letter, COLORREF colour, double scale);
