// The pictures of the Sky Diary: the night diagram's pictures of the Moon's phases (24-bit
// bottom-up bitmap files read whole), the Moon that the Events page draws into the
// picture of a close approach at the phase the event's lines state, and the planet it
// draws into the picture of an opposition.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CDC;

struct DiaryPicture24 {
    int width = 0, height = 0;
    std::vector<uint8_t> rows;  // bottom row first, each padded to 4 bytes
    // False when the file is missing or not of that kind (at most 1024 x 1024).
    bool Read(const char* path);
    // Blue, green and red of a pixel, the row counted from the top (as RGB() packs them).
    uint32_t Pixel(int x, int row) const
    {
        const uint8_t* p = &rows[size_t((width * 3 + 3) / 4 * 4) * size_t(height - 1 - row) + size_t(x) * 3];
        return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
    }
};

// The Moon's phase as an event states it: the illuminated fraction (0..1; below 0 when
// the event states none) and whether the Moon waxes (east of the Sun).
struct DiaryMoonPhase {
    double lit = -1;
    bool waxing = true;
};

// Where the close-approach picture ("Media:SkyDiary:9.pic") has its Moon, in the
// picture's own pixels: the Events page draws the Moon of the event there, over it.
constexpr int kDiaryMoonX = 150, kDiaryMoonY = 80, kDiaryMoonRadius = 26;

// The Moon of radius r (logical units) centred on (x, y) of the DC at the phase, drawn as
// the sky is charted, north up and east left: the bright limb faces west (right) while the
// Moon waxes and east (left) while it wanes; the terminator is the half ellipse of
// semi-axis |1 - 2 lit| across the disc, so the lit part of the disc's area is the
// illuminated fraction. The dark part a dim grey, the lit part bright; it covers the disc
// of radius r + 1. Nothing for a phase that states no fraction.
void DrawDiaryMoon(CDC* dc, double x, double y, double r, const DiaryMoonPhase& phase);

// Where the opposition picture ("Media:SkyDiary:5_1.pic") has its planet, in the
// picture's own pixels, and the radius of the disc that covers the picture's own.
constexpr int kDiaryPlanetX = 290, kDiaryPlanetY = 75, kDiaryPlanetRadius = 12;

// The planet (BodyIndex: 3 Mars, 4 Jupiter, 5 Saturn) centred on (x, y) of the DC with its
// globe of radius r (logical units) in the colour the sky draws its disc in, each with its
// own marks: Mars its white polar cap, Jupiter its two dark belts, Saturn its rings (2.25 r
// across, 0.6 r high, passing in front of the globe below its centre). Nothing for any
// other body.
void DrawDiaryPlanet(CDC* dc, double x, double y, double r, int planet);
