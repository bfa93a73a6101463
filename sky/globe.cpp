/*
 * Stores unit Sun directions per body and draws bodies as flat discs. DrawBody checks the body
 * index, picks the fallback colour and hands over to FillRasterDisc, which converts the colour to
 * the raster's format once and then fills the disc row by row, clipped to the raster.
 */
#include "sky/globe.h"
#include <algorithm>
#include <cmath>
#include <cstring>

T_GlobeRenderer* g_GlobeRenderer = nullptr;

T_GlobeRenderer::T_GlobeRenderer() = default;

void T_GlobeRenderer::SetSunDirection(int body, double x, double y, double z)
{
    const double len = std::sqrt(x * x + y * y + z * z);
    // The negated comparison also refuses a NaN length. A refused call leaves the earlier
    // direction in place; (0, 3, 4) is stored as (0, 0.6, 0.8).
    if (body < 0 || body >= kGlobeBodyCount || !(len > 0.0))
        return;
    m_sunDirection[body][0] = x / len;
    m_sunDirection[body][1] = y / len;
    m_sunDirection[body][2] = z / len;
}

COLORREF T_GlobeRenderer::FallbackColour(int body)
{
    // Mercury .. Pluto (0..8), the Moon (9), the Sun (10); moons and small bodies grey.
    static const COLORREF kPlanets[11] = {
        RGB(160, 150, 140), RGB(240, 225, 180), RGB(80, 120, 200), RGB(210, 110, 70), RGB(215, 190, 150),
        RGB(225, 205, 150), RGB(170, 215, 225), RGB(100, 140, 230), RGB(190, 170, 150), RGB(200, 200, 200),
        RGB(255, 240, 160),
    };
    if (body >= 0 && body < 11)
        return kPlanets[body];
    return RGB(170, 170, 170);
}

int16_t T_GlobeRenderer::DrawBody(CDC*, const RasterInfo* raster, double x, double y, double, int body,
                                  const double*, double, int, const void*, double radius)
{
    if (!raster || body < 0 || body >= kGlobeBodyCount)
        return 0;
    FillRasterDisc(*raster, x, y, std::max(radius, 0.5), FallbackColour(body));
    return 0;
}

void FillRasterDisc(const RasterInfo& raster, double x, double y, double radius, COLORREF colour)
{
    if (!raster.pixels || raster.width <= 0 || raster.height <= 0 || !(radius > 0.0) || !std::isfinite(x) ||
        !std::isfinite(y))
        return;
    const int bpp = BytesPerPixel(raster.format);
    if (bpp == 0)
        return;
    const uint32_t value = ColourToPixel(raster.format, colour);
    const double r2 = radius * radius;
    const int y0 = std::max(0, static_cast<int>(std::floor(y - radius)));
    const int y1 = std::min(raster.height - 1, static_cast<int>(std::ceil(y + radius)));
    for (int row = y0; row <= y1; ++row) {
        // Coverage is tested at pixel centres, hence the half added to row and taken off in the
        // column bounds.
        const double dy = row + 0.5 - y;
        const double span2 = r2 - dy * dy;
        if (span2 < 0.0)
            continue;
        const double span = std::sqrt(span2);
        // With x = 10 and span = 2 this gives columns 8 to 11, whose centres 8.5 to 11.5 lie
        // inside 8 to 12.
        const int x0 = std::max(0, static_cast<int>(std::ceil(x - span - 0.5)));
        const int x1 = std::min(raster.width - 1, static_cast<int>(std::floor(x + span - 0.5)));
        uint8_t* line = raster.pixels + ptrdiff_t(row) * raster.pitch;
        for (int col = x0; col <= x1; ++col) {
            uint8_t* p = line + col * bpp;
            // Three-byte pixels are written from bits 16 to 23 downwards. Four-byte pixels swap
            // the first and third bytes, so 0x112233 is stored as the integer 0x332211.
            switch (bpp) {
            case 1: *p = uint8_t(value); break;
            case 2: { const uint16_t v = uint16_t(value); std::memcpy(p, &v, 2); break; }
            case 3: p[0] = uint8_t(value >> 16); p[1] = uint8_t(value >> 8); p[2] = uint8_t(value); break;
            default: { const uint32_t v = ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
                       std::memcpy(p, &v, 4); break; }
            }
        }
    }
}
