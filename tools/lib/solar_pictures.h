// The pictures of the planet, Sun, moon and asteroid information windows, drawn from
// fixed rules (no outside sources): the body icon strip, the small-body glyphs, and the
// pages' pictures. Deterministic: the same program gives the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace solar_pictures {

// An 8-bit bitmap with its 256-entry colour table (rows top to bottom).
struct Indexed {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint32_t palette[256] = {};  // 0x00RRGGBB
};

// The icon strip: cell n (14 x 13) at column 2, top row 18 n + 4; cell 0 the Sun, cell
// b + 1 body b (0-8 planets, 9 the Moon); index 255 is transparent. Beside the icons, the
// Sun and planets filter page's option pictures: 18 x 17 at x 19 (q - 1) + 2, y 18 n + 2
// for columns q 2 .. 6 (disk, image, label, orbit, trail) and cells 0 .. 9.
Indexed IconStrip();
// The glyphs: glyph k (9 x 9) at rows 9 k.., columns 1-9, index 255 the glyph's pixels;
// 0 asteroid, 1 comet.
Indexed GlyphStrip();
// A .bmp file (file header, 40-byte header, colour table, rows bottom-up).
std::vector<uint8_t> BmpBytes(const Indexed& picture);

// An RGB picture (rows top to bottom, 3 bytes a pixel).
struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};
// The pictures of MEDIA/ObjInfo by their path below it ("Planets/Plnt_2_4.pic" ...).
std::vector<std::pair<std::string, Rgb>> PagePictures();

}  // namespace solar_pictures
