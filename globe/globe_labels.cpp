/*
 * Places the grid's degree labels so that they do not overlap, and draws them quickly.
 * DrawGridNumbers takes each recorded crossing, forms its two texts, measures them, reserves their
 * box in a one-bit-per-pixel mask and draws them if the box was free. The text cache keeps sizes
 * and pixel masks for one font; where the device context and the raster share memory it copies
 * masks straight into the pixels, otherwise it calls TextOut. SetFont comes first, then Begin,
 * then Measure and Draw.
 */
#include "globe/globe_labels.h"

#include "framework/bodylongitude.h"
#include "platform/afx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

bool LabelMask::Prepare(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    const int pitch = (width + 7) / 8;
    // One bit per pixel with rows rounded up to whole bytes: a width of 10 takes 2 bytes. The
    // buffer is reused when large enough, and then only the part in use is cleared.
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
    // Set only once the bits exist, because the other methods index the buffer by these values.
    m_pitch = pitch;
    m_width = width;
    m_height = height;
    return true;
}

bool LabelMask::Taken(int x, int y) const
{
    // Points outside count as taken, so a caller sees the border as an obstacle.
    if (x < 0 || x >= m_width || y < 0 || y >= m_height)
        return true;
    // The leftmost pixel is the highest bit: x = 10 is bit 0x20 of byte 1.
    return (m_bits[size_t(y) * size_t(m_pitch) + size_t(x / 8)] & (0x80 >> (x & 7))) != 0;
}

namespace {

// The bits of columns [left, right] of a row, a 64-bit word at a time: the first and last
// words through masks of the columns they share with the span. The bits are most
// significant first within each byte, so words are read big-endian.
template <typename F>
void ForEachSpanWord(int left, int right, F&& f)
{
    // Calls f with a byte offset, a byte count and a mask, and needs 0 <= left <= right. Columns 3
    // to 12 make one call with offset 0, 2 bytes and a mask of bits 3 to 12 counted from the top.
    const int b0 = left / 8, b1 = right / 8;
    for (int b = b0; b <= b1; b += 8) {
        // The last word is cut at the span's final byte, so nothing beyond the row's buffer is
        // read or written.
        const int n = std::min(8, b1 - b + 1);
        uint64_t m = ~uint64_t(0);
        if (b == b0)
            m &= ~uint64_t(0) >> (left & 7);
        // The span ends at bit (right & 7) of byte b1, which is byte b1 - b of the word.
        const int endBit = (b1 - b) * 8 + (right & 7);
        // An end at bit 63 gets its own case because shifting a 64-bit value by 64 is undefined.
        if (b + 7 >= b1)
            m &= endBit >= 63 ? ~uint64_t(0) : ~(~uint64_t(0) >> (endBit + 1));
        f(b, n, m);
    }
}

uint64_t LoadBig(const uint8_t* p, int n)
{
    // memcpy allows any alignment. The byte swap puts the first byte on top, given a little-endian
    // machine.
    if (n == 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return __builtin_bswap64(v);
    }
    uint64_t v = 0;
    // Bytes past n are read as zero, so a short word lines up with the same mask as a full one.
    for (int i = 0; i < 8; ++i)
        v = v << 8 | (i < n ? p[i] : 0);
    return v;
}

void StoreBig(uint8_t* p, int n, uint64_t v)
{
    if (n == 8) {
        v = __builtin_bswap64(v);
        std::memcpy(p, &v, 8);
        return;
    }
    // Writes back just the n bytes that were loaded.
    for (int i = 0; i < n; ++i)
        p[i] = uint8_t(v >> (56 - 8 * i));
}

}  // namespace

void LabelMask::Mark(int left, int top, int w, int h)
{
    // The box is cut to the mask, so unlike Reserve this accepts one that lies partly outside. A
    // negative size counts as 0.
    const int x0 = std::max(0, left), x1 = std::min(m_width, left + std::max(0, w));
    const int y0 = std::max(0, top), y1 = std::min(m_height, top + std::max(0, h));
    if (x0 >= x1)
        return;
    for (int r = y0; r < y1; ++r) {
        uint8_t* row = &m_bits[size_t(r) * size_t(m_pitch)];
        ForEachSpanWord(x0, x1 - 1, [&](int b, int n, uint64_t m) { StoreBig(row + b, n, LoadBig(row + b, n) | m); });
    }
}

bool LabelMask::Reserve(int x, int y, int w, int h, uint8_t anchor)
{
    int left, top;
    // Turns the anchor into the box's top left corner, with rows counted downwards: centre, bottom
    // left, top left, top right, bottom right and left middle, for 0 to 5. The + 1 keeps the
    // anchor pixel inside: a right-hand anchor at x = 10 with w = 5 covers columns 6 to 10.
    switch (anchor) {
    case 0: left = x - w / 2, top = y - h / 2; break;
    case 1: left = x, top = y - h + 1; break;
    case 2: left = x, top = y; break;
    case 3: left = x - w + 1, top = y; break;
    case 4: left = x - w + 1, top = y - h + 1; break;
    case 5: left = x, top = y - h / 2; break;
    default: return false;
    }
    // An empty label needs no room: it succeeds, even outside the mask, and marks nothing.
    if (w <= 0 || h <= 0)
        return true;
    // A box that is partly outside is refused, not cut. The sums use 64 bits so that a far-off
    // position cannot overflow.
    if (left < 0 || int64_t(left) + w - 1 > m_width - 1 || top < 0 || int64_t(top) + h - 1 > m_height - 1)
        return false;
    const int right = left + w - 1;
    // Each row is tested before any is marked, so a refused box leaves the mask as it was.
    for (int r = top; r < top + h; ++r) {
        const uint8_t* row = &m_bits[size_t(r) * size_t(m_pitch)];
        bool taken = false;
        ForEachSpanWord(left, right, [&](int b, int n, uint64_t m) { taken = taken || (LoadBig(row + b, n) & m); });
        if (taken)
            return false;
    }
    Mark(left, top, w, h);
    return true;
}

// ---------------------------------------------------------------- label text

namespace {

// Lines longer or taller than these are drawn through TextOut, and a cache holding this
// many lines starts again.
constexpr int kMaxCapturedWidth = 4096, kMaxCapturedHeight = 512;
// The limit applies to each map by itself: the measured sizes and the two sets of captured lines.
constexpr size_t kMaxCapturedLines = 8192;

}  // namespace

LabelTextCache::~LabelTextCache()
{
    Forget();
}

void LabelTextCache::Forget()
{
    m_lines[0].clear();
    m_lines[1].clear();
    m_extents.clear();
    // Windows does not delete a bitmap or font properly while a device context holds it, so the
    // old objects are selected back and the context is deleted first. The fields are then cleared,
    // which allows a second call and lets Font create the font again.
    if (m_scratchDc) {
        if (m_scratchOldFont)
            SelectObject(m_scratchDc, m_scratchOldFont);
        if (m_scratchOld)
            SelectObject(m_scratchDc, m_scratchOld);
        DeleteDC(m_scratchDc);
    }
    if (m_scratchBitmap)
        DeleteObject(m_scratchBitmap);
    if (m_font)
        DeleteObject(m_font);
    m_scratchDc = nullptr;
    m_scratchBitmap = nullptr;
    m_scratchOld = m_scratchOldFont = nullptr;
    m_scratchBits = nullptr;
    m_scratchW = m_scratchH = 0;
    m_font = nullptr;
}

void LabelTextCache::SetFont(int height, uint8_t pitch)
{
    // Sizes and masks hold for one font, so a change drops them all while a repeat of the same
    // font keeps them.
    if (height == m_height && pitch == m_pitch)
        return;
    Forget();
    m_height = height;
    m_pitch = pitch;
}

HFONT LabelTextCache::Font()
{
    // Created on first use and owned by the cache. Callers must take it out of their own device
    // context before Forget or the destructor deletes it.
    if (!m_font)
        m_font = CreateFont(m_height, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, m_pitch, "Arial");
    return m_font;
}

// Decides whether writing to the raster has the same effect as drawing through the context: same
// memory, row order, pixel format and size, no shifted origin and no clip region. A doubt at any
// step returns false, which leads Draw to TextOut.
bool LabelTextCache::SharesPixels(CDC* dc, const RasterInfo& raster)
{
    if (!dc || !dc->GetSafeHdc() || !raster.pixels ||
        (raster.format != PixelFormat::Rgb565 && raster.format != PixelFormat::Rgb555))
        return false;
    const HDC hdc = dc->GetSafeHdc();
    const HGDIOBJ bitmap = GetCurrentObject(hdc, OBJ_BITMAP);
    DIBSECTION ds{};
    // GetObject fills the whole DIBSECTION only for a bitmap made as a DIB section, so the
    // returned size rules out other kinds.
    if (!bitmap || GetObject(bitmap, sizeof ds, &ds) != int(sizeof ds) || !ds.dsBm.bmBits ||
        ds.dsBmih.biBitCount != 16)
        return false;
    const bool is565 = ds.dsBmih.biCompression == BI_BITFIELDS && ds.dsBitfields[0] == 0xF800 &&
                       ds.dsBitfields[1] == 0x07E0 && ds.dsBitfields[2] == 0x001F;
    if (is565 != (raster.format == PixelFormat::Rgb565))
        return false;
    // The raster's first row and its step, as the bitmap lays its rows out.
    const ptrdiff_t rowBytes = ds.dsBm.bmWidthBytes;
    uint8_t* top = static_cast<uint8_t*>(ds.dsBm.bmBits);
    ptrdiff_t pitch = rowBytes;
    // A positive height means the rows are stored bottom-up: the top row comes last and the step
    // is negative. With 100 rows of 200 bytes, top is 19,800 bytes in and the pitch is -200.
    if (ds.dsBmih.biHeight > 0) {
        top += (ptrdiff_t(ds.dsBm.bmHeight) - 1) * rowBytes;
        pitch = -rowBytes;
    }
    if (raster.pixels != top || raster.pitch != pitch || raster.width != ds.dsBm.bmWidth ||
        raster.height != ds.dsBm.bmHeight)
        return false;
    // Logical points are device pixels, and nothing is clipped but the bitmap's border.
    POINT viewport{}, window{};
    if (GetMapMode(hdc) != MM_TEXT || !GetViewportOrgEx(hdc, &viewport) || !GetWindowOrgEx(hdc, &window) ||
        viewport.x || viewport.y || window.x || window.y)
        return false;
    // GetClipRgn needs an existing region to fill and returns 0 when the context has no clip
    // region. Both a region and an error give another value and so rule out direct drawing.
    const HRGN clip = CreateRectRgn(0, 0, 0, 0);
    const int clipped = clip ? GetClipRgn(hdc, clip) : -1;
    if (clip)
        DeleteObject(clip);
    return clipped == 0;
}

bool LabelTextCache::Begin(CDC* dc, const RasterInfo& raster, bool direct)
{
    // The context is kept as a pointer and must outlive the Measure and Draw calls that follow. It
    // should have Font() selected, because Measure asks the context while captured lines use the
    // cache's own font.
    m_dc = dc;
    m_raster = raster;
    m_direct = direct && SharesPixels(dc, raster);
    return m_direct;
}

bool LabelTextCache::Measure(const std::string& text, int& cx, int& cy)
{
    const auto it = m_extents.find(text);
    uint32_t m;
    if (it != m_extents.end()) {
        m = it->second;
    } else {
        if (!m_dc)
            return false;
        const CSize size = m_dc->GetTextExtent(text.c_str(), int(text.size()));
        // Width and height share one value: 40 x 13 is stored as 40 << 16 | 13. An empty, failed
        // or oversized result becomes 0, which is cached as well and makes this call and later
        // ones return false.
        m = size.cx > 0 && size.cy > 0 && size.cx <= 0xFFFF && size.cy <= 0xFFFF ? uint32_t(size.cx) << 16 | uint32_t(size.cy)
                                                                                  : 0;
        if (m_extents.size() >= kMaxCapturedLines)
            m_extents.clear();
        m_extents.emplace(text, m);
    }
    cx = int(m >> 16);
    cy = int(m & 0xFFFF);
    return m != 0;
}

const LabelTextCache::Line* LabelTextCache::Capture(int bottom, const std::string& text)
{
    auto& lines = m_lines[bottom];
    const auto it = lines.find(text);
    // The pointer lasts until the map is cleared, by Forget or by a later capture at the limit, so
    // Draw uses it at once and does not keep it.
    if (it != lines.end())
        return &it->second;
    if (!Font())
        return nullptr;
    // Built once for each font: white text on black, so a set pixel is one that is not black.
    if (!m_scratchDc) {
        m_scratchDc = CreateCompatibleDC(nullptr);
        if (!m_scratchDc)
            return nullptr;
        m_scratchOldFont = SelectObject(m_scratchDc, m_font);
        SetBkMode(m_scratchDc, TRANSPARENT);
        SetTextColor(m_scratchDc, RGB(255, 255, 255));
    }
    SIZE size{};
    // A null result is no failure for the label, as Draw then falls back to TextOut.
    if (text.size() > 255 || !GetTextExtentPoint32(m_scratchDc, text.c_str(), int(text.size()), &size) ||
        size.cx < 0 || size.cy <= 0 || size.cx > kMaxCapturedWidth || size.cy > kMaxCapturedHeight)
        return nullptr;
    // The reference point with a margin of more than a line's height on every side, room
    // for what a line draws beyond its cell.
    const int margin = size.cy + 8, w = size.cx + 2 * margin, h = 2 * size.cy + 2 * margin;
    // The scratch bitmap only grows, taking the larger of old and new in each direction, so lines
    // of mixed sizes do not make it anew each time.
    if (w > m_scratchW || h > m_scratchH) {
        const int nw = std::max(w, m_scratchW), nh = std::max(h, m_scratchH);
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = nw;
        // The negative height stores the top row first, so row y starts at y * m_scratchW.
        bmi.bmiHeader.biHeight = -nh;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        const HBITMAP bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap || !bits) {
            if (bitmap)
                DeleteObject(bitmap);
            return nullptr;
        }
        // The new bitmap is selected before the old one is deleted, since a selected bitmap must
        // not be deleted. Only the first swap returns the context's original bitmap, which Forget
        // has to put back.
        const HGDIOBJ old = SelectObject(m_scratchDc, bitmap);
        if (m_scratchBitmap)
            DeleteObject(m_scratchBitmap);
        else
            m_scratchOld = old;
        m_scratchBitmap = bitmap;
        m_scratchBits = static_cast<uint32_t*>(bits);
        m_scratchW = nw;
        m_scratchH = nh;
    }
    // Clears only the w x h corner in use; rows are still m_scratchW pixels apart.
    for (int y = 0; y < h; ++y)
        std::fill_n(m_scratchBits + size_t(y) * size_t(m_scratchW), w, 0u);
    // The reference point has room for a line both above and below it, since bottom-aligned text
    // rises from it and top-aligned text hangs down. A size of 40 x 13 gives a margin of 21, an
    // area of 82 x 68 and the point (21, 34).
    const int rx = margin, ry = margin + size.cy;
    SetTextAlign(m_scratchDc, TA_LEFT | (bottom ? TA_BOTTOM : TA_TOP));
    TextOut(m_scratchDc, rx, ry, text.c_str(), int(text.size()));
    // The box of the set pixels, then their mask.
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = m_scratchBits + size_t(y) * size_t(m_scratchW);
        for (int x = 0; x < w; ++x)
            if (row[x] & 0xFFFFFF) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    Line line;
    // A text without visible pixels, such as a space, skips this and is cached with an empty mask.
    if (x1 >= x0) {
        // Offsets are measured from the reference point, so one capture serves any position. The
        // size limits above keep the area within 5136 x 2064, which fits int16_t.
        line.left = int16_t(x0 - rx), line.top = int16_t(y0 - ry);
        line.width = int16_t(x1 - x0 + 1), line.height = int16_t(y1 - y0 + 1);
        line.mask.resize(size_t(line.width) * size_t(line.height));
        for (int y = y0; y <= y1; ++y) {
            const uint32_t* row = m_scratchBits + size_t(y) * size_t(m_scratchW);
            uint8_t* out = &line.mask[size_t(y - y0) * size_t(line.width)];
            // Any pixel that is not black counts as fully set, so a smoothed edge turns solid.
            for (int x = x0; x <= x1; ++x)
                out[x - x0] = row[x] & 0xFFFFFF ? 0xFF : 0;
        }
    }
    if (lines.size() >= kMaxCapturedLines)
        lines.clear();
    return &lines.emplace(text, std::move(line)).first->second;
}

void LabelTextCache::Draw(int x, int y, unsigned align, const std::string& text, uint32_t colour)
{
    if (text.empty() || !m_dc)
        return;
    const bool aligned = align == (TA_LEFT | TA_TOP) || align == (TA_LEFT | TA_BOTTOM);
    // Palette colours and other alignments are the context's to resolve.
    const Line* line = m_direct && aligned && !(colour >> 24) ? Capture(align == (TA_LEFT | TA_BOTTOM), text) : nullptr;
    if (!line) {
        // Alignment and colour stay changed in the context afterwards; DrawGridNumbers saves and
        // restores them around its labels.
        m_dc->SetTextAlign(align);
        m_dc->SetTextColor(colour);
        m_dc->TextOut(x, y, text.c_str(), int(text.size()));
        return;
    }
    const uint16_t v = m_raster.format == PixelFormat::Rgb565 ? Rgb565FromColour(colour) : Rgb555FromColour(colour);
    // The line's box within the raster.
    const int64_t left = int64_t(x) + line->left, top = int64_t(y) + line->top;
    // c0 to c1 are the mask columns that fall inside the raster: a 10 pixel line starting at -3
    // uses columns 3 to 9. Wholly outside, the range is empty and nothing is written.
    const int64_t c0 = std::max<int64_t>(0, -left), c1 = std::min<int64_t>(line->width, m_raster.width - left);
    const int64_t r0 = std::max<int64_t>(0, -top), r1 = std::min<int64_t>(line->height, m_raster.height - top);
    for (int64_t r = r0; r < r1; ++r) {
        uint16_t* out = reinterpret_cast<uint16_t*>(m_raster.pixels + ptrdiff_t(top + r) * m_raster.pitch) + left;
        const uint8_t* m = &line->mask[size_t(r) * size_t(line->width)];
        for (int64_t c = c0; c < c1; ++c) {
            // Sign extension widens 0xFF to 0xFFFF and leaves 0 as it is, so the next line picks
            // the colour or the old pixel without a branch.
            const uint16_t set = uint16_t(int16_t(int8_t(m[c])));
            out[c] = uint16_t((out[c] & ~set) | (v & set));
        }
    }
}

namespace {

// The letters of the compass: north, south, east, west.
constexpr char kCompass[] = "NSEW";

std::string Degrees(int value, char letter)
{
    // Character 176 is the degree sign in the Western Windows code page, one byte, so the result
    // is not UTF-8.
    char text[32];
    std::snprintf(text, sizeof text, "%d%c%c", value, char(176), letter);
    return text;
}

}  // namespace

std::string GridLongitudeText(int lon, int convention)
{
    // Takes whole degrees east from 0 to 360. In the east/west form 200 becomes 160 W, 180 stays
    // east and 360 reads as 0 E. The default form counts westwards, so 90 gives 270 W, and both 0
    // and 360 give 0 W.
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
    // Colatitude runs from the north pole: 30 gives 60 N, 90 gives 0 N and 120 gives 30 S.
    return colat <= 90 ? Degrees(90 - colat, kCompass[0]) : Degrees(colat - 90, kCompass[1]);
}

int DrawGridNumbers(CDC* dc, const RasterInfo& raster, const GridCrossings& crossings, int convention,
                    uint16_t c565, LabelMask& mask, LabelTextCache* cache)
{
    // Having no context counts as success; 0 is returned only when the font cannot be created.
    if (!dc)
        return 1;
    // Crossings and the mask are in raster pixels, while the context draws in units sx and sy
    // times finer. Scales below 1 are raised to 1, which also protects the divisions below.
    const int sx = std::max(1, raster.printScaleX), sy = std::max(1, raster.printScaleY);
    LabelTextCache local;
    LabelTextCache& text = cache ? *cache : local;
    text.SetFont(-13 * sy, FIXED_PITCH);
    const HFONT font = text.Font();
    if (!font)
        return 0;
    // Measure reads sizes from this context, so the font must be in place before the loop.
    const HGDIOBJ oldFont = SelectObject(dc->GetSafeHdc(), font);
    // Widens the 5-6-5 parts to 8 bits by shifting, so full red becomes 248 and full green 252.
    const COLORREF colour = RGB(((c565 >> 11) & 31) << 3, ((c565 >> 5) & 63) << 2, (c565 & 31) << 3);
    const COLORREF oldColour = dc->SetTextColor(colour);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const UINT oldAlign = dc->GetTextAlign();
    // Direct drawing is requested only with the caller's cache; the local one dies with this call,
    // and its captures with it.
    text.Begin(dc, raster, cache != nullptr);
    const int H = raster.height;
    for (int i = 0; i < crossings.count && i < kMaxGridCrossings; ++i) {
        const std::string lon = GridLongitudeText(crossings.lon[i], convention);
        const std::string lat = GridLatitudeText(crossings.colat[i]);
        int acx, acy, bcx, bcy;
        if (!text.Measure(lon, acx, acy) || !text.Measure(lat, bcx, bcy))
            continue;
        // The box takes the wider text plus 4 columns, and both heights less 2 rows. At scale 1,
        // texts of 32 x 15 and 24 x 15 reserve 36 x 28.
        const int w = std::max(acx, bcx) / sx + 4, h = (acy + bcy) / sy - 2;
        const int x = crossings.x[i], y = crossings.y[i];
        // Crossing rows count upwards and mask rows downwards, hence H - 1 - y. Earlier crossings
        // win: a later label that would overlap is dropped whole.
        if (!mask.Reserve(x, H - 1 - y, w, h, uint8_t(LabelAnchor::LeftMiddle)))
            continue;
        // The longitude stands above the crossing's row and the latitude hangs below it, both
        // starting 2 raster pixels to the right.
        text.Draw((x + 2) * sx, (H - y) * sy, TA_LEFT | TA_BOTTOM, lon, colour);
        text.Draw((x + 2) * sx, (H - 1 - y) * sy, TA_LEFT | TA_TOP, lat, colour);
    }
    dc->SetTextAlign(oldAlign);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
    // The font must leave the context before a local cache goes out of scope and deletes it.
    SelectObject(dc->GetSafeHdc(), oldFont);
    return 1;
}
