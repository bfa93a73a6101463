// Grid-number texts in the three longitude conventions, the label mask and the grid
// numbers drawn through a device context.
#include "framework/bodylongitude.h"
#include "globe/globe_labels.h"
#include "platform/afx.h"
#include "tests/support/memory_canvas.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Deg(const std::string& n, char letter) { return n + char(176) + letter; }

}  // namespace

TEST(GlobeLabels, LongitudeAndLatitudeTexts)
{
    struct Case {
        int body, lon;
        std::string text;
    };
    for (const Case& c : {Case{2, 180, Deg("180", 'E')}, Case{2, 190, Deg("170", 'W')}, Case{2, 360, Deg("0", 'E')},
                          Case{9, 30, Deg("30", 'E')}, Case{3, 0, Deg("0", 'W')}, Case{3, 90, Deg("270", 'W')},
                          Case{1, 360, Deg("0", 'E')}, Case{1, 200, Deg("200", 'E')}, Case{43, 90, Deg("90", 'E')},
                          Case{4, 330, Deg("30", 'W')}})
        EXPECT_EQ(c.text, GridLongitudeText(c.lon, BodyLongitudeConvention(c.body))) << c.body << " " << c.lon;
    EXPECT_EQ(Deg("0", 'N'), GridLatitudeText(90));
    EXPECT_EQ(Deg("45", 'S'), GridLatitudeText(135));
    EXPECT_EQ(Deg("90", 'N'), GridLatitudeText(0));
    EXPECT_EQ(Deg("90", 'S'), GridLatitudeText(180));
}

TEST(GlobeLabels, MaskRefusesWhatLeavesTheRasterOrOverlaps)
{
    LabelMask mask;
    ASSERT_TRUE(mask.Prepare(20, 10));
    EXPECT_EQ(3, mask.Pitch());
    // A 4 x 3 box at every anchor, placed to touch the raster's edges: accepted; one
    // pixel farther out: refused.
    struct Case {
        int x, y;
        uint8_t anchor;
        bool ok;
    };
    for (const Case& c : {Case{2, 1, 0, true}, Case{1, 1, 0, false},  // centre: left = x - 2
                          Case{0, 2, 1, true}, Case{0, 1, 1, false},  // bottom-left: top = y - 2
                          Case{16, 7, 2, true}, Case{17, 7, 2, false}, Case{16, 8, 2, false},
                          Case{19, 0, 3, true}, Case{20, 0, 3, false}, Case{3, 9, 4, true}, Case{3, 10, 4, false},
                          Case{2, 9, 4, false}, Case{0, 5, 5, true}, Case{-1, 5, 5, false}, Case{5, 5, 6, false}}) {
        LabelMask m;
        m.Prepare(20, 10);
        EXPECT_EQ(c.ok, m.Reserve(c.x, c.y, 4, 3, c.anchor)) << c.x << "," << c.y << " anchor " << int(c.anchor);
    }
    EXPECT_TRUE(mask.Reserve(5, 5, 4, 3, 2));
    EXPECT_FALSE(mask.Reserve(8, 7, 4, 3, 2));  // shares the pixel (8, 7)
    EXPECT_TRUE(mask.Reserve(9, 5, 4, 3, 2));
    EXPECT_TRUE(mask.Reserve(0, 0, 0, 3, 2));   // empty: accepted, takes nothing
    EXPECT_FALSE(mask.Taken(0, 0));
    // Clearing again frees everything.
    ASSERT_TRUE(mask.Prepare(20, 10));
    EXPECT_TRUE(mask.Reserve(5, 5, 4, 3, 2));
}

TEST(GlobeLabels, OverlappingCrossingsAreNumberedOnce)
{
    // Text pixels the numbers leave on a black 5-6-5 canvas.
    auto textPixels = [](const GridCrossings& c) {
        MemoryCanvas canvas(160, 80, 16, true);
        RECT r{0, 0, 160, 80};
        FillRect(canvas.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
        RasterInfo info;
        info.width = 160, info.height = 80, info.pitch = 320, info.format = PixelFormat::Rgb565;
        info.pixels = reinterpret_cast<uint8_t*>(canvas.bits);
        LabelMask mask;
        mask.Prepare(160, 80);
        EXPECT_EQ(1, DrawGridNumbers(CDC::FromHandle(canvas.dc), info, c, 0, 0xE71C, mask));
        int n = 0;
        const uint16_t* p = reinterpret_cast<const uint16_t*>(canvas.bits);
        for (int i = 0; i < 160 * 80; ++i)
            n += p[i] != 0;
        return n;
    };
    GridCrossings one, overlapping, apart;
    one.Add(30, 60, 20, 40);
    overlapping.Add(30, 60, 20, 40);
    overlapping.Add(60, 90, 26, 42);
    apart.Add(30, 60, 20, 40);
    apart.Add(60, 90, 100, 40);
    const int a = textPixels(one);
    EXPECT_GT(a, 20);
    EXPECT_EQ(a, textPixels(overlapping));
    EXPECT_GT(textPixels(apart), a + 20);
    // Without a device context nothing is drawn and the call still succeeds.
    LabelMask mask;
    mask.Prepare(10, 10);
    RasterInfo none;
    EXPECT_EQ(1, DrawGridNumbers(nullptr, none, one, 0, 0xE71C, mask));
}
