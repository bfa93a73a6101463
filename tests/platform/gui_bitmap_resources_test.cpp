// Every bitmap resource of the program, whatever its depth (4, 8 or 24 bits), draws the
// colours its file holds: read through the packed-resource loader, put into a bitmap with
// SetDIBits (as the panels and the status bar load theirs, with system colours put into
// the table) and drawn straight from its bits with StretchDIBits and SetDIBitsToDevice.
#include "platform/afx.h"
#include "platform/core_resources.h"
#include "platform/core_restable.h"
#include "tests/support/gui_testing.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct BitmapResource {
    std::string name;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

std::vector<BitmapResource> BitmapResources()
{
    std::vector<BitmapResource> out;
    for (unsigned i = 0; i < nx_res_table_count; ++i) {
        const NXResTableEntry& e = nx_res_table[i];
        if (e.kind == 1 && std::string(e.type) == "#2")
            out.push_back({e.name, e.data, e.size});
    }
    return out;
}

// The picture a bitmap file holds, decoded here on its own: top row first, 0x00RRGGBB.
struct Decoded {
    int w = 0, h = 0, bits = 0;
    const BITMAPINFOHEADER* header = nullptr;
    const uint8_t* pixels = nullptr;
    std::vector<uint32_t> rgb;
};

bool Decode(const BitmapResource& r, Decoded& d)
{
    if (r.size < sizeof(BITMAPINFOHEADER))
        return false;
    d.header = reinterpret_cast<const BITMAPINFOHEADER*>(r.data);
    const BITMAPINFOHEADER& h = *d.header;
    if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight <= 0)
        return false;
    d.w = h.biWidth;
    d.h = h.biHeight;
    d.bits = h.biBitCount;
    const size_t colours = d.bits <= 8 ? (h.biClrUsed ? h.biClrUsed : size_t(1) << d.bits) : 0;
    const uint8_t* table = r.data + h.biSize;
    d.pixels = table + 4 * colours;
    const size_t stride = (size_t(d.w) * size_t(d.bits) + 31) / 32 * 4;
    if (size_t(d.pixels - r.data) + stride * size_t(d.h) > r.size)
        return false;
    for (int y = 0; y < d.h; ++y) {
        const uint8_t* row = d.pixels + stride * size_t(d.h - 1 - y);
        for (int x = 0; x < d.w; ++x) {
            uint32_t v = 0;
            if (d.bits == 24) {
                v = uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
            } else if (d.bits == 8 || d.bits == 4) {
                const unsigned index = d.bits == 8 ? row[x] : (x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
                if (index >= colours)
                    return false;
                const uint8_t* q = table + 4 * index;
                v = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
            } else {
                return false;
            }
            d.rgb.push_back(v);
        }
    }
    return true;
}

uint32_t Rgb(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

// The pixels of a bitmap as a memory DC reads them.
std::vector<uint32_t> Read(HDC mem, int w, int h)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(Rgb(GetPixel(mem, x, y)));
    return out;
}

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return a.size() + b.size();
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

}  // namespace

TEST(BitmapResources, EveryPictureOfEveryDepthDrawsTheColoursItsFileHolds)
{
    const std::vector<BitmapResource> all = BitmapResources();
    ASSERT_FALSE(all.empty());
    std::set<int> depths;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    for (const BitmapResource& r : all) {
        SCOPED_TRACE("bitmap " + r.name);
        Decoded d;
        ASSERT_TRUE(Decode(r, d)) << "not a bitmap this test reads";
        depths.insert(d.bits);
        const std::vector<uint32_t>& want = d.rgb;
        const auto* info = reinterpret_cast<const BITMAPINFO*>(r.data);

        // The loader of packed resources.
        HBITMAP loaded = LoadBitmap(NXProgramModule(), r.name[0] == '#' ? MAKEINTRESOURCE(std::stoi(r.name.substr(1)))
                                                                         : r.name.c_str());
        ASSERT_NE(loaded, nullptr);
        HGDIOBJ old = SelectObject(mem, loaded);
        EXPECT_EQ(Differing(Read(mem, d.w, d.h), want), 0u) << "LoadBitmap";

        // SetDIBits into a bitmap of the screen's kind.
        HBITMAP set = CreateCompatibleBitmap(screen, d.w, d.h);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(SetDIBits(mem, set, 0, UINT(d.h), d.pixels, info, DIB_RGB_COLORS), d.h) << "SetDIBits";
        SelectObject(mem, set);
        EXPECT_EQ(Differing(Read(mem, d.w, d.h), want), 0u) << "SetDIBits";

        // Drawn straight from the bits, at an offset and then at the corner.
        HBITMAP canvas = CreateCompatibleBitmap(screen, d.w + 3, d.h + 2);
        SelectObject(mem, canvas);
        EXPECT_EQ(StretchDIBits(mem, 3, 2, d.w, d.h, 0, 0, d.w, d.h, d.pixels, info, DIB_RGB_COLORS, SRCCOPY), d.h)
            << "StretchDIBits";
        std::vector<uint32_t> drawn;
        for (int y = 0; y < d.h; ++y)
            for (int x = 0; x < d.w; ++x)
                drawn.push_back(Rgb(GetPixel(mem, x + 3, y + 2)));
        EXPECT_EQ(Differing(drawn, want), 0u) << "StretchDIBits";
        EXPECT_EQ(SetDIBitsToDevice(mem, 0, 0, DWORD(d.w), DWORD(d.h), 0, 0, 0, UINT(d.h), d.pixels, info,
                                    DIB_RGB_COLORS),
                  d.h)
            << "SetDIBitsToDevice";
        EXPECT_EQ(Differing(Read(mem, d.w, d.h), want), 0u) << "SetDIBitsToDevice";

        SelectObject(mem, old);
        DeleteObject(loaded);
        DeleteObject(set);
        DeleteObject(canvas);
    }
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    // The resources hold pictures of these depths; the 4-bit ones are the status bar's
    // clock and integrator strip and the header panels' pattern.
    EXPECT_EQ(depths, (std::set<int>{4, 8, 24}));
}

// A 4-bit picture: both pixels of each byte, an odd width whose last byte is half used,
// rows padded to four bytes, bottom-up and top-down; a colour table shorter than 16.
TEST(BitmapResources, FourBitPixelsTakeTheirOwnColours)
{
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD table[3];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = 3;
    info.h.biPlanes = 1;
    info.h.biBitCount = 4;
    info.h.biCompression = BI_RGB;
    info.h.biClrUsed = 3;
    info.table[0] = RGBQUAD{0, 0, 0, 0};
    info.table[1] = RGBQUAD{0, 0, 255, 0};      // red
    info.table[2] = RGBQUAD{255, 128, 0, 0};    // blue-ish
    // Two rows of four bytes: (1, 2, 0) and (2, 0, 1).
    const uint8_t bits[8] = {0x12, 0x00, 0xAA, 0xAA, 0x20, 0x10, 0xAA, 0xAA};
    const uint32_t red = 0xFF0000, blue = 0x0080FF;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    for (const int height : {2, -2}) {
        SCOPED_TRACE(height > 0 ? "bottom-up" : "top-down");
        info.h.biHeight = height;
        HBITMAP b = CreateCompatibleBitmap(screen, 3, 2);
        ASSERT_EQ(SetDIBits(mem, b, 0, 2, bits, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS), 2);
        HGDIOBJ old = SelectObject(mem, b);
        const std::vector<uint32_t> want = height > 0 ? std::vector<uint32_t>{blue, 0, red, red, blue, 0}
                                                      : std::vector<uint32_t>{red, blue, 0, blue, 0, red};
        EXPECT_EQ(Read(mem, 3, 2), want);
        SelectObject(mem, old);
        DeleteObject(b);
    }
    // No DIB section of 4 bits is made: its memory would not be laid out as asked.
    info.h.biHeight = 2;
    void* section = nullptr;
    EXPECT_EQ(CreateDIBSection(mem, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &section, nullptr, 0),
              nullptr);
    EXPECT_EQ(section, nullptr);
    // Nor are a bitmap's rows read into 4-bit memory: the call says it copied none.
    {
        HBITMAP b = CreateCompatibleBitmap(screen, 3, 2);
        uint8_t out[8];
        std::memset(out, 0x55, sizeof out);
        EXPECT_EQ(GetDIBits(mem, b, 0, 2, out, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 0);
        EXPECT_EQ(out[0], 0x55);
        DeleteObject(b);
    }
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}
