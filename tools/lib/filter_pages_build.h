// The data of the filter box's pages that the build makes from the catalogues already in
// the data tree: the asteroid name index, the constellation pictures and the pictures of
// the small-body display-level buttons.
//
//   INDEX:fastrds.idx   20-byte records: int16 big-endian catalogue index (the record's
//                       number in AST_ND.DAT), char[18] name (NUL-terminated): every
//                       asteroid that has a name, in ascending order of the name's
//                       search form (double quotes dropped, upper-cased).
#pragma once
#include "framework/constellationfiles.h"
#include "tools/lib/solar_pictures.h"
#include <cstdint>
#include <string>
#include <vector>

namespace filterpages_build {

constexpr size_t kAsteroidIndexRecord = 20;

// The name index from the bytes of AST_ND.DAT; false (and why) when the file is not a
// whole number of records or holds more than 32767 of them.
bool AsteroidNameIndex(const std::vector<uint8_t>& names, std::vector<uint8_t>& index, std::string* why);
// The form names are compared in: double quotes dropped, letters upper-cased.
std::string SearchKey(const char* name, size_t size);

// The picture of constellation c (0..87): its boundary and figure lines seen around its
// centre, east to the left, fitted into width x height.
solar_pictures::Rgb ConstellationPicture(int c, const ConstellationIndex88& boundaryIndex,
                                         const std::vector<BoundaryRecord>& boundaries,
                                         const ConstellationIndex88& patternIndex,
                                         const std::vector<PatternRecord>& patterns, int width, int height);

// The display levels of a selected small body: 18 x 17 faces, column 0 at x 1 (rows
// image, area, icon at y 1, 19, 37), column 1 at x 20 (label, orbit, path); palette
// index `key` is transparent. kind: 0 asteroid, 1 comet, 2 spacecraft.
solar_pictures::Indexed DisplayLevelStrip(int kind, uint8_t key);

// The column symbols of the Sun and planets and Moons pages (Planets.bmp): glyph q (off,
// icon, disk, image, magnified, label, orbit, trail) 13 x 13 at x 14 q + 1, y 1; index 255
// transparent, the glyph in index 0.
solar_pictures::Indexed ColumnSymbols();
// The option pictures of one planet's moons (Moons0.bmp .. Moons6.bmp): 16 rows at y
// 18 r + 2, columns icon, disk, image, label, orbit, trail at x 19 d - 17 (d 1..6),
// 18 x 17 each; index 255 transparent.
solar_pictures::Indexed MoonOptionStrip(int planetGroup);
// The 14 deep-sky class glyphs (NonStell.bmp): 9 x 9 each, class i at y 9 i; index 0
// transparent.
solar_pictures::Indexed DeepSkyClassGlyphs();
// The magnitude scale (Magnf_01.PIC, magnitudes -2 .. 23 across the width) and the
// spectral scale (starf_02.PIC, classes O to M across the width), RGB.
solar_pictures::Rgb MagnitudeScale(int width, int height);
solar_pictures::Rgb SpectralScale(int width, int height);

}  // namespace filterpages_build
