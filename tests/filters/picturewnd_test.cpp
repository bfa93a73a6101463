// The picture button's face: its part of an 8-bit picture centred on the face, the key
// index left in button face, own colours or a one-colour glyph, a part reaching past the
// picture's edge, and a line of text instead of a picture.
#include "filters/picturewnd.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

// An 8 x 4 8-bit picture: index 255 everywhere (the key) except a 2 x 2 block of index 1
// (pure red) at columns 2..3 of the top two rows.
FWHandle Picture()
{
    const int w = 8, h = 4;
    std::vector<uint8_t> bytes(40 + 256 * 4 + size_t(w) * h, 0);
    BmpInfoHeader header{40, w, h, 1, 8, 0, uint32_t(w * h), 0, 0, 256, 0};
    std::memcpy(bytes.data(), &header, sizeof header);
    uint8_t* table = bytes.data() + 40;
    table[1 * 4 + 2] = 255;   // index 1: red (blue, green, red, 0)
    uint8_t* bits = table + 256 * 4;
    std::memset(bits, 255, size_t(w) * h);
    for (int row = 0; row < 2; ++row)         // top rows are the last ones stored
        for (int x = 2; x < 4; ++x)
            bits[(h - 1 - row) * w + x] = 1;
    return ReadBmpBytes(bytes.data(), bytes.size());
}

struct Face : ::testing::Test {
    CWnd parent;
    DibFile picture;
    CPictureWnd* button = new CPictureWnd;
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
        FWHandle packed = Picture();
        ASSERT_NE(packed, nullptr);
        picture.Adopt(packed);
        ASSERT_TRUE(button->CreateStyled(5, &parent, 0, 0, 30, 30, WS_CHILD));
    }
    void TearDown() override { parent.DestroyWindow(); }   // the button goes with it
    // The face drawn into a w x h bitmap, read back pixel by pixel.
    std::vector<COLORREF> Draw(int w, int h)
    {
        CClientDC screen(&parent);
        CBitmap face;
        EXPECT_TRUE(face.CreateCompatibleBitmap(&screen, w, h));
        EXPECT_TRUE(button->DrawFace(&screen, &face));
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap* old = dc.SelectObject(&face);
        std::vector<COLORREF> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(dc.GetPixel(x, y) & 0xFFFFFF);
        dc.SelectObject(old);
        return out;
    }
};

}  // namespace

TEST_F(Face, APartIsCentredWithTheKeyInButtonFaceAndItsOwnOrGlyphColours)
{
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
    button->SetPicture(&picture, 1, 0, 4, 2);   // columns 1..4, rows 0..1: key, red, red, key
    button->SetKeyColors(255, 1, CPictureWnd::kButtonText);
    std::vector<COLORREF> p = Draw(8, 4);       // the 4 x 2 part at (2, 1)
    const COLORREF red = RGB(255, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool block = (y == 1 || y == 2) && (x == 3 || x == 4);
            EXPECT_EQ(p[size_t(y * 8 + x)], block ? red : face) << x << "," << y;
        }
    // The same part as a one-colour glyph in a colour of its own; SetKeyColors alone
    // redraws the surface.
    button->SetKeyColors(255, 0, RGB(0, 0, 255));
    p = Draw(8, 4);
    EXPECT_EQ(p[size_t(1 * 8 + 3)], RGB(0, 0, 255));
    EXPECT_EQ(p[size_t(1 * 8 + 2)], face);
}

TEST_F(Face, APartPastThePicturesEdgeDrawsOnlyWhatThePictureHolds)
{
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
    button->SetPicture(&picture, 3, 1, 18, 17);   // reaches far past the 8 x 4 picture
    button->SetKeyColors(0, 1, CPictureWnd::kButtonText);
    const std::vector<COLORREF> p = Draw(18, 17);
    // Row 1 of the picture: column 3 red, columns 4..7 index 255 (not the key here: black
    // in the palette); nothing beyond column 7 or row 3.
    EXPECT_EQ(p[0], RGB(255, 0, 0));
    EXPECT_EQ(p[1], COLORREF(0));
    EXPECT_EQ(p[5], face);
    EXPECT_EQ(p[size_t(3 * 18)], face);
    EXPECT_EQ(button->GetSurfaceSize(), CSize(18, 17));
}

TEST_F(Face, TextTakesThePlaceOfAPicture)
{
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
    button->SetPicture(&picture, 1, 0, 4, 2);
    button->SetText("OK", 2, RGB(0, 0, 0), nullptr, 20, 14);
    const std::vector<COLORREF> p = Draw(20, 14);
    int dark = 0;
    for (COLORREF c : p)
        dark += c != face;
    EXPECT_GT(dark, 4);
    for (COLORREF c : p)
        EXPECT_TRUE(c == face || c == RGB(0, 0, 0));
}
