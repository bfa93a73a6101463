// The splash window's loading picture: decoded from its .pic file and drawn in colour.
#include "app/splash.h"
#include "tests/support/memory_canvas.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kBuiltPicture = std::string(NX_BUILD_DIR) + "/MEDIA/Start/Loading.pic";

int WhitePixels(const MemoryCanvas& c, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += (c.bits[size_t(y) * c.w + x] & 0xFFFFFF) == 0xFFFFFF;
    return n;
}

}  // namespace

TEST(SplashPicture, TheLoadingPictureIsDrawnInItsColoursAtItsPlace)
{
    ASSERT_TRUE(fs::exists(kBuiltPicture)) << "build the data first (nx_data)";
    CachedBitmap picture;
    picture.SetPath(kBuiltPicture.c_str());
    ASSERT_EQ(picture.Load(), 0);
    ASSERT_EQ(picture.GetWidth(), 301);
    ASSERT_EQ(picture.GetHeight(), 301);

    // At (10, 20) on a white canvas: the picture's square is painted, the rest stays white.
    MemoryCanvas canvas(330, 330);
    picture.Draw(CDC::FromHandle(canvas.dc), 10, 20, 301, 301, 0, 0);
    EXPECT_EQ(WhitePixels(canvas, 0, 0, 330, 20), 330 * 20);
    EXPECT_EQ(WhitePixels(canvas, 0, 20, 10, 321), 10 * 301);
    EXPECT_LT(WhitePixels(canvas, 10, 20, 311, 321), 301 * 301 / 100);
    std::set<uint32_t> colours;
    for (int y = 20; y < 321; ++y)
        for (int x = 10; x < 311; ++x)
            colours.insert(canvas.bits[size_t(y) * canvas.w + x] & 0xFFFFFF);
    EXPECT_GT(colours.size(), 100u) << "a picture, not a fill";

    // A part of the picture from a source offset lands where the whole drawing put it.
    MemoryCanvas part(330, 330);
    picture.Draw(CDC::FromHandle(part.dc), 60, 70, 100, 80, 50, 50);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(part.bits[size_t(70 + y) * part.w + 60 + x], canvas.bits[size_t(70 + y) * canvas.w + 60 + x])
                << x << "," << y;
}

TEST(SplashPicture, AFileThatIsNoPictureLoadsNothingAndDrawsNothing)
{
    std::string folder = (fs::temp_directory_path() / "nx_splash_XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const fs::path file = fs::path(folder) / "Loading.pic";
    const std::string cases[] = {"", "picture", std::string("\xFF\xD8\xFF\xE0", 4)};
    for (const std::string& bytes : cases) {
        std::ofstream(file, std::ios::binary) << bytes;
        CachedBitmap picture;
        picture.SetPath(file.c_str());
        EXPECT_EQ(picture.Load(), kMediaNoPicture) << bytes.size();
        EXPECT_EQ(picture.GetWidth(), 0);
        MemoryCanvas canvas(20, 20);
        picture.Draw(CDC::FromHandle(canvas.dc), 0, 0, 20, 20, 0, 0);
        EXPECT_EQ(WhitePixels(canvas, 0, 0, 20, 20), 400);
    }
    CachedBitmap missing;
    missing.SetPath((fs::path(folder) / "none.pic").c_str());
    EXPECT_EQ(missing.Load(), kMediaPictureNotOpened);
    EXPECT_EQ(missing.Draw(nullptr, 0, 0, 20, 20, 0, 0), kMediaNotLoaded);
    fs::remove_all(folder);
}
