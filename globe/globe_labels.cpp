#include "globe/globe_labels.h"

#include "framework/bodylongitude.h"
#include "platform/afx.h"

#include <algorithm>
#include <cstdio>
#include <new>

bool LabelMask::Prepare(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    const int pitch = (width + 7) / 8;
    const size_t need = size_t(pitch) * size_t(height);
    try {
        if (m_bits.size() < need)
            m_bits.assign(need, 0);
        else
            std::fill(m_bits.begin(), m_bits.begin() + ptrdiff_t(need), uint8_t(0));
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    m_pitch = pitch;
    m_width = width;
    m_height = height;
    return true;
}

bool LabelMask::Taken(int x, int y) const
{
    if (x < 0 || x >= m_width || y < 0 || y >= m_height)
        return true;
    return (m_bits[size_t(y) * size_t(m_pitch) + size_t(x / 8)] & (0x80 >> (x & 7))) != 0;
}

void LabelMask::Mark(int left, int top, int w, int h)
{
    const int x0 = std::max(0, left), x1 = std::min(m_width, left + std::max(0, w));
    const int y0 = std::max(0, top), y1 = std::min(m_height, top + std::max(0, h));
    for (int r = y0; r < y1; ++r)
        for (int c = x0; c < x1; ++c)
            m_bits[size_t(r) * size_t(m_pitch) + size_t(c / 8)] |= uint8_t(0x80 >> (c & 7));
}

bool LabelMask::Reserve(int x, int y, int w, int h, uint8_t anchor)
{
    int left, top;
    switch (anchor) {
    case 0: left = x - w / 2, top = y - h / 2; break;
    case 1: left = x, top = y - h + 1; break;
    case 2: left = x, top = y; break;
    case 3: left = x - w + 1, top = y; break;
    case 4: left = x - w + 1, top = y - h + 1; break;
    case 5: left = x, top = y - h / 2; break;
    default: return false;
    }
    if (w <= 0 || h <= 0)
        return true;
    if (left < 0 || int64_t(left) + w - 1 > m_width - 1 || top < 0 || int64_t(top) + h - 1 > m_height - 1)
        return false;
    // Each row's span is tested a byte at a time: the first and last bytes through masks
    // of the columns they share with the rectangle.
    const int right = left + w - 1, b0 = left / 8, b1 = right / 8;
    const uint8_t m0 = uint8_t(0xFF >> (left & 7)), m1 = uint8_t(0xFF << (7 - (right & 7)));
    auto spanMask = [&](int b) { return uint8_t((b == b0 ? m0 : 0xFF) & (b == b1 ? m1 : 0xFF)); };
    for (int r = top; r < top + h; ++r) {
        const uint8_t* row = &m_bits[size_t(r) * size_t(m_pitch)];
        for (int b = b0; b <= b1; ++b)
            if (row[b] & spanMask(b))
                return false;
    }
    for (int r = top; r < top + h; ++r) {
        uint8_t* row = &m_bits[size_t(r) * size_t(m_pitch)];
        for (int b = b0; b <= b1; ++b)
            row[b] |= spanMask(b);
    }
    return true;
}

namespace {

// The letters of the compass: north, south, east, west.
constexpr char kCompass[] = "NSEW";

std::string Degrees(int value, char letter)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d%c%c", value, char(176), letter);
    return text;
}

}  // namespace

std::string GridLongitudeText(int lon, int convention)
{
    switch (convention) {
    case kLongitudeEastWest:
        if (lon >= 360)
            return Degrees(0, kCompass[2]);
        return lon <= 180 ? Degrees(lon, kCompass[2]) : Degrees(360 - lon, kCompass[3]);
    case kLongitudeEast:
        return Degrees(lon >= 360 ? 0 : lon, kCompass[2]);
    default:
        return Degrees(lon == 0 ? 0 : 360 - lon, kCompass[3]);
    }
}

std::string GridLatitudeText(int colat)
{
    return colat <= 90 ? Degrees(90 - colat, kCompass[0]) : Degrees(colat - 90, kCompass[1]);
}

int DrawGridNumbers(CDC* dc, const RasterInfo& raster, const GridCrossings& crossings, int convention,
                    uint16_t c565, LabelMask& mask)
{
    if (!dc)
        return 1;
    const int sx = std::max(1, raster.printScaleX), sy = std::max(1, raster.printScaleY);
    CFont font;
    if (!font.CreateFont(-13 * sy, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, FIXED_PITCH, "Arial"))
        return 0;
    CFont* oldFont = dc->SelectObject(&font);
    const COLORREF oldColour =
        dc->SetTextColor(RGB(((c565 >> 11) & 31) << 3, ((c565 >> 5) & 63) << 2, (c565 & 31) << 3));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const UINT oldAlign = dc->GetTextAlign();
    const int H = raster.height;
    for (int i = 0; i < crossings.count && i < kMaxGridCrossings; ++i) {
        const std::string lon = GridLongitudeText(crossings.lon[i], convention);
        const std::string lat = GridLatitudeText(crossings.colat[i]);
        const CSize a = dc->GetTextExtent(lon.c_str()), b = dc->GetTextExtent(lat.c_str());
        if (a.cx <= 0 || b.cx <= 0)
            continue;
        const int w = std::max(a.cx, b.cx) / sx + 4, h = (a.cy + b.cy) / sy - 2;
        const int x = crossings.x[i], y = crossings.y[i];
        if (!mask.Reserve(x, H - 1 - y, w, h, uint8_t(LabelAnchor::LeftMiddle)))
            continue;
        dc->SetTextAlign(TA_LEFT | TA_BOTTOM);
        dc->TextOut((x + 2) * sx, (H - y) * sy, lon.c_str());
        dc->SetTextAlign(TA_LEFT | TA_TOP);
        dc->TextOut((x + 2) * sx, (H - 1 - y) * sy, lat.c_str());
    }
    dc->SetTextAlign(oldAlign);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
    dc->SelectObject(oldFont);
    return 1;
}
