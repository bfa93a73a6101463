// Draws the button pictures of the Home window's pages and writes them as .pic files
// (JPEG streams): News.pic, Dossier.pic, Story.pic, UsingNX.pic and Tours.pic.
//   usage: nx_homeart <folder>   (run with QT_QPA_PLATFORM=offscreen)
// Button i of a page has its normal image at (1, 62i+1)-(143, 62i+31) and its pressed
// image at (1, 62i+32)-(143, 62i+62): a strip in the pages' colour with a mark at the
// left, the caption on a raised face (pressed: a sunken face, the caption one pixel
// further right and down).
#include "platform/afx.h"
#include "tools/lib/jpegwriter.h"
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A caption's position in the list is the button number i in the layout above, so reordering
// captions moves their images within the picture. The pointers refer to string literals and are
// not owned.
struct PageArt {
    const char* file;
    std::vector<const char*> captions;
};

const PageArt kPages[] = {
    {"News.pic", {"Sky Diary", "Nimbolux News", "Galaxy News", "Objects News", "Space News", "Updates"}},
    {"Dossier.pic", {"Record Breakers", "Dictionary", "Photo Gallery"}},
    {"Story.pic",
     {"The Sky at Night", "Our Star, the Sun", "The Moon and Its Phases", "The Rocky Planets", "The Giant Planets",
      "Comets and Asteroids", "The Lives of Stars", "Constellations and Star Names", "Galaxies and Nebulae",
      "Measuring the Universe"}},
    {"UsingNX.pic",
     {"Start Screen", "Customizing", "Help Manual", "Time Panel", "Location Panel", "Aim Panel", "Control Time Panel",
      "Track Aim Panel", "Control Panel"}},
    {"Tours.pic",
     {"The Essentials", "Sun, Moon and Earth", "The Planets", "Comets and Asteroids", "Sights in the Sky",
      "Spaceflight"}},
};

// The buttons cover columns 1 to 142, which leaves one column of strip colour on either side.
constexpr int kWidth = 144;
// Used for the whole background and for the left part of each button, so the mark seems to stand
// directly on the page.
constexpr COLORREF kStrip = RGB(208, 159, 156);
constexpr COLORREF kFace = RGB(236, 233, 216);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kInk = RGB(0, 0, 64);

// LineTo leaves out the end point, so callers pass an end one past the last pixel wanted. The old
// pen is selected back first because a pen still selected in a device context must not be deleted.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// r and b are exclusive, as FillRect does not paint the right and bottom edges of its rectangle.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    RECT rc{l, t, r, b};
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

// One button image with its top-left corner at (1, top): 142 x 30 pixels.
void DrawButton(HDC dc, int top, const char* caption, bool pressed, HFONT font)
{
    const int l = 1, t = top, r = 143, b = top + 30;
    Fill(dc, l, t, 45, b, kStrip);
    // The mark: a small four-pointed star in the strip.
    const int cx = 23 + (pressed ? 1 : 0), cy = t + 15 + (pressed ? 1 : 0);
    // Each step draws one row and one column of the star, its half-width shrinking with the
    // distance w from the centre. By integer division (7 - w) / 3 is 2 for w 0 and 1, 1 for w 2 to
    // 4, and 0 beyond, so the arms are 5, then 3, then 1 pixel wide. The + 1 makes up for the end
    // point that Line omits.
    for (int k = -7; k <= 7; ++k) {
        const int w = k < 0 ? -k : k;
        Line(dc, cx - (7 - w) / 3, cy + k, cx + (7 - w) / 3 + 1, cy + k, kLight);
        Line(dc, cx + k, cy - (7 - w) / 3, cx + k, cy + (7 - w) / 3 + 1, kLight);
    }
    Fill(dc, 45, t, r, b, kFace);
    // Swapping the two edge colours is all that turns the raised face into a sunken one.
    const COLORREF topLeft = pressed ? kShadow : kLight, bottomRight = pressed ? kLight : kShadow;
    // The top and left lines stop one pixel short, so the top-right and bottom-left corners take
    // the bottomRight colour from the two lines drawn after them.
    Line(dc, 45, t, r - 1, t, topLeft);
    Line(dc, 45, t, 45, b - 1, topLeft);
    Line(dc, 45, b - 1, r - 1, b - 1, bottomRight);
    Line(dc, r - 1, t, r - 1, b, bottomRight);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);
    // All four sides move together when pressed, so the width stays 90 pixels and a caption wraps
    // the same way in both images.
    RECT text{50 + (pressed ? 1 : 0), t + 2 + (pressed ? 1 : 0), r - 3 + (pressed ? 1 : 0), b - 1 + (pressed ? 1 : 0)};
    // DT_CALCRECT draws nothing but rewrites the rectangle it is given, so it works on a copy and
    // text keeps the full area for centring.
    RECT measure = text;
    DrawText(dc, caption, -1, &measure, DT_WORDBREAK | DT_CALCRECT);
    const int h = measure.bottom - measure.top;
    // Centres the wrapped block vertically: in the 27 rows available, a text 13 high starts (27 -
    // 13) / 2 = 7 rows down.
    text.top += (text.bottom - text.top - h) / 2;
    DrawText(dc, caption, -1, &text, DT_WORDBREAK | DT_LEFT);
    SelectObject(dc, old);
}

bool WritePicture(const std::string& path, const PageArt& art, HFONT font)
{
    // Each button takes 62 rows for its two images; the extra 2 allow for the margins. Three
    // captions give 188 rows, and the last pressed image ends at row 185.
    const int height = 62 * int(art.captions.size()) + 2;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kWidth;
    // A negative height makes the bitmap top-down, so the first bytes are the top row. A positive
    // one would turn the picture upside down in the copy below.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel the rows need no padding, which lets the copy below treat the image as
    // one flat array.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !bitmap || !bits)
        return false;
    HGDIOBJ old = SelectObject(dc, bitmap);
    Fill(dc, 0, 0, kWidth, height, kStrip);
    for (size_t i = 0; i < art.captions.size(); ++i) {
        DrawButton(dc, 62 * int(i) + 1, art.captions[i], false, font);
        DrawButton(dc, 62 * int(i) + 32, art.captions[i], true, font);
    }
    // Drawing calls may still be queued; they must be finished before the pixels are read directly
    // through bits.
    GdiFlush();
    std::vector<uint8_t> rgb(size_t(kWidth) * height * 3);
    const auto* px = static_cast<const uint8_t*>(bits);
    // The bitmap stores blue, green, red and an unused byte, while EncodeJpeg is handed red,
    // green, blue. This has to come before DeleteObject, since bits belongs to the bitmap.
    for (size_t i = 0; i < size_t(kWidth) * height; ++i) {
        rgb[3 * i] = px[4 * i + 2];
        rgb[3 * i + 1] = px[4 * i + 1];
        rgb[3 * i + 2] = px[4 * i];
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    std::vector<uint8_t> jpeg;
    std::string why;
    if (!EncodeJpeg(rgb, kWidth, height, 92, jpeg, &why)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: nx_homeart <folder>\n");
        return 2;
    }
    // The negative height asks for characters 11 pixels high, and 700 is bold. One font serves all
    // pages; DrawButton selects it out again after each use, so it can be deleted after the loop.
    HFONT font = CreateFont(-11, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                            PROOF_QUALITY, DEFAULT_PITCH, "Arial");
    for (const PageArt& art : kPages) {
        const std::string path = std::string(argv[1]) + "/" + art.file;
        if (!WritePicture(path, art, font)) {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            return 1;
        }
    }
    DeleteObject(font);
    return 0;
}
