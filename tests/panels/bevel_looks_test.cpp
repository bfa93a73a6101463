// The looks of a bevel button, pixel by pixel: the raised and sunken bevels, the face
// shifted by one more pixel when sunken, the checkerboard of a checked button, the
// embossed disabled face and the highlighted menu face.
#include "tests/panels/panel_fixture.h"

using namespace paneltest;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = 0, kShadow = RGB(128, 128, 128), kFace = RGB(192, 192, 192);

class BevelLooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.Make());
        button = new CStripButton;
        button->SetStrip(Resources().GetBitmap(), 118, 33);   // the "<<" step button
        ASSERT_TRUE(button->Create(1, &parent, 0, 0, 20, 16));
        ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
        ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 20, 16));
        dc.SelectObject(&bmp);
        ASSERT_TRUE(strip.CreateCompatibleDC(&screen));
        strip.SelectObject(Resources().GetBitmap());
    }
    void TearDown() override { parent.DestroyWindow(); }
    void Paint()
    {
        dc.FillSolidRect(0, 0, 20, 16, RGB(1, 2, 3));
        button->Paint(&dc, CRect(0, 0, 20, 16));
    }
    COLORREF At(int x, int y) { return dc.GetPixel(x, y) & 0xFFFFFF; }
    COLORREF Strip(int x, int y) { return strip.GetPixel(118 + x, 33 + y) & 0xFFFFFF; }
    Recorder parent;
    CStripButton* button = nullptr;
    CClientDC screen{nullptr};
    CDC dc, strip;
    CBitmap bmp;
};

}  // namespace

TEST_F(BevelLooks, RaisedAndSunkenBevelsAndTheFaceOffset)
{
    Paint();
    EXPECT_EQ(At(0, 0), kWhite);     // light top and left
    EXPECT_EQ(At(0, 10), kWhite);
    EXPECT_EQ(At(19, 5), kBlack);    // frame right and bottom
    EXPECT_EQ(At(5, 15), kBlack);
    EXPECT_EQ(At(5, 14), kShadow);   // inner shadow
    EXPECT_EQ(At(18, 5), kShadow);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 17; ++x)
            ASSERT_EQ(At(1 + x, 1 + y), Strip(x, y)) << x << "," << y;

    button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));   // pressed: sunken
    Paint();
    EXPECT_EQ(At(0, 0), kBlack);
    EXPECT_EQ(At(19, 5), kWhite);
    EXPECT_EQ(At(5, 15), kWhite);
    EXPECT_EQ(At(5, 1), kShadow);    // inner shadow top and left
    EXPECT_EQ(At(1, 5), kShadow);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(At(2 + x, 2 + y), Strip(x, y)) << x << "," << y;   // two pixels in
    button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
}

TEST_F(BevelLooks, CheckedFacesGetACheckerboardAndDisabledFacesAreEmbossed)
{
    button->SetCheck(true);
    Paint();
    // The face-coloured pixels of the face alternate between face and highlight; ink stays.
    int checks = 0, ink = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const COLORREF s = Strip(x, y), d = At(2 + x, 2 + y);
            if (s == kFace) {
                checks += d == kWhite;
                ASSERT_TRUE(d == kWhite || d == kFace) << x << "," << y;
            } else if (s == kBlack) {
                ++ink;
                ASSERT_EQ(d, kBlack) << x << "," << y;
            }
        }
    EXPECT_GT(checks, 40);
    EXPECT_GT(ink, 5);
    // Neighbouring face pixels differ: a one-pixel checkerboard.
    EXPECT_NE(At(3, 3), At(4, 3));

    button->SetCheck(false);
    button->EnableWindow(FALSE);
    Paint();
    int embossed = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            if (Strip(x, y) == kBlack) {
                ASSERT_EQ(At(1 + x, 1 + y), kShadow) << x << "," << y;   // ink turns to shadow
                ++embossed;
            }
    EXPECT_GT(embossed, 5);
}

TEST_F(BevelLooks, TheSelectedLookHighlightsTheFaceAndLightensTheInk)
{
    CBitmap face;
    ASSERT_TRUE(face.CreateCompatibleBitmap(&screen, 17, 13));
    CDC f;
    ASSERT_TRUE(f.CreateCompatibleDC(&screen));
    CBitmap* old = f.SelectObject(&face);
    f.BitBlt(0, 0, 17, 13, &strip, 118, 33, SRCCOPY);
    f.SelectObject(old);
    dc.FillSolidRect(0, 0, 20, 16, RGB(1, 2, 3));
    BitmapStateRenderer(&face, 0, 0, 17, 13).Draw(&dc, 1, 1, BitmapStateRenderer::Selected);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 17; ++x) {
            const COLORREF s = Strip(x, y);
            if (s == kFace) {
                ASSERT_EQ(At(1 + x, 1 + y), COLORREF(GetSysColor(COLOR_HIGHLIGHT))) << x << "," << y;
            } else if (s == kBlack) {
                ASSERT_EQ(At(1 + x, 1 + y), COLORREF(GetSysColor(COLOR_HIGHLIGHTTEXT))) << x << "," << y;
            }
        }
}
