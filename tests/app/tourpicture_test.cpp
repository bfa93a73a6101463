// LOAD PICT: the picture a tour lays over the sky, drawn onto a small sky surface at
// the place the statement gives, or centred without one.
#include "document/command.h"
#include "document/mediapaths.h"
#include "app/tourbar.h"
#include "framework/dibsurface.h"
#include "sky/colourramps.h"
#include "platform/windows.h"
#include "tests/support/gui_testing.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The surface's 5-6-5 pixels as colours.
std::vector<DWORD> Pixels(DibSurface& s)
{
    RasterInfo r;
    std::vector<DWORD> out;
    if (!s.Lock(0, r))
        return out;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            uint16_t v;
            std::memcpy(&v, r.pixels + ptrdiff_t(y) * r.pitch + 2 * x, 2);
            const DWORD red = ((v >> 11) & 31) * 255 / 31, green = ((v >> 5) & 63) * 255 / 63, blue = (v & 31) * 255 / 31;
            out.push_back(0xFF000000u | red << 16 | green << 8 | blue);
        }
    s.Unlock();
    return out;
}

int Grey(const std::vector<DWORD>& p, int width, int x, int y) { return int(p[size_t(y) * width + x] & 0xFF); }

class TourPicture : public ::testing::Test {
protected:
    NXMessageBoxTestHook savedBoxHook = nullptr;
    void SetUp() override
    {
        const std::string folder = std::string(NX_BUILD_DIR) + "/";
        SetProgramFolder(folder.c_str(), folder.size());
        KeyWordTable::Init();
        CommandHandlerTable::Init();
        savedBoxHook = NXSetMessageBoxTestHook([](LPCSTR, LPCSTR, UINT) { return IDOK; });
    }
    void TearDown() override
    {
        FreeLoadedPicture();
        NXSetMessageBoxTestHook(savedBoxHook);
    }
    // A black 5-6-5 surface with the sky ramp of a black sky.
    void MakeSurface(DibSurface& s, int w, int h)
    {
        ASSERT_TRUE(s.Create(w, h));
        s.Clear(RGB(0, 0, 0));
        RasterInfo r;
        ASSERT_TRUE(s.Lock(0, r));
        BuildSkyRamp(0, 0, 0, &r);
        s.Unlock();
    }
    KeyWordTable keyWords;
    CommandHandlerTable handlers;
};

}  // namespace

TEST_F(TourPicture, ThePictureLiesWhereTheStatementPutsIt)
{
    DibSurface s(PixelFormat::Rgb565);
    MakeSurface(s, 160, 120);
    ExecuteString(nullptr, "LOAD PICT MEDIA:Tours:Sun.pic 10 20;");
    ASSERT_NE(g_LoadedPicture.handle, nullptr);
    EXPECT_EQ(g_LoadedPicture.width, 96);
    EXPECT_EQ(g_PictPlaced, 1);
    ASSERT_EQ(DrawLoadedPicture(&s), 1);
    std::vector<DWORD> p = Pixels(s);
    EXPECT_GT(Grey(p, 160, 10 + 48, 20 + 48), 200);  // the disc's middle
    EXPECT_EQ(Grey(p, 160, 5, 5), 0);                 // nothing left of and above it
    EXPECT_EQ(Grey(p, 160, 150, 60), 0);
    std::string why;
    const std::string golden = std::string(NX_TEST_DATA) + "/../golden/tour_picture_sun.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/tour_picture_sun_actual.png";
    EXPECT_TRUE(NXCompareWithGolden(p, 160, 120, golden.c_str(), 24, 0.002, actual.c_str(), &why)) << why;

    // Without a place the picture is centred; a picture larger than the view starts
    // left of and above it and is clipped.
    ExecuteString(nullptr, "LOAD PICT MEDIA:Tours:Sun.pic;");
    EXPECT_EQ(g_PictPlaced, 0);
    DibSurface small(PixelFormat::Rgb565);
    MakeSurface(small, 64, 48);
    ASSERT_EQ(DrawLoadedPicture(&small), 1);
    p = Pixels(small);
    EXPECT_GT(Grey(p, 64, 32, 24), 200);
    EXPECT_GT(Grey(p, 64, 47, 24), 100);  // the disc reaches 29 pixels out
    // An x without a y: y is 0.
    ExecuteString(nullptr, "LOAD PICT MEDIA:Tours:Sun.pic 10;");
    EXPECT_EQ(g_PictPlaced, 1);
    EXPECT_EQ(g_PictX, 10);
    EXPECT_EQ(g_PictY, 0);
    // A picture that does not open keeps the one before; nothing at all draws nothing.
    ExecuteString(nullptr, "LOAD PICT MEDIA:Tours:Nothing.pic;");
    EXPECT_NE(g_LoadedPicture.handle, nullptr);
    FreeLoadedPicture();
    EXPECT_EQ(DrawLoadedPicture(&small), 0);
}
