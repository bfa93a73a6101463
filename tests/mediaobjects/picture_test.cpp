// Pictures drawn from .pic files: the picture file held open and the picture decoded
// from it set their pixels where they are asked to, and a cached picture, read through
// them, draws the same pixels.
#include "mediaobjects/cachedbitmap.h"
#include "mediaobjects/qtpicture.h"
#include "tests/support/memory_canvas.h"
#include "tools/lib/jpegwriter.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A 32 x 16 picture: its left half red, its right half blue.
std::string WritePicture(const char* stem)
{
    std::vector<uint8_t> rgb(32 * 16 * 3);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &rgb[size_t(y * 32 + x) * 3];
            p[0] = x < 16 ? 230 : 10;
            p[2] = x < 16 ? 10 : 230;
        }
    std::vector<uint8_t> jpeg;
    std::string why;
    EXPECT_TRUE(EncodeJpeg(rgb, 32, 16, 95, jpeg, &why)) << why;
    const std::string path =
        (std::filesystem::temp_directory_path() / (std::string(stem) + std::to_string(getpid()) + ".pic")).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    return path;
}

bool Reddish(COLORREF c) { return GetRValue(c) > 180 && GetBValue(c) < 60 && GetGValue(c) < 60; }
bool Bluish(COLORREF c) { return GetBValue(c) > 180 && GetRValue(c) < 60 && GetGValue(c) < 60; }
bool White(COLORREF c) { return c == RGB(255, 255, 255); }

}  // namespace

TEST(Pictures, PictureFileAndPictureSetTheirPixelsWhereAsked)
{
    const std::string path = WritePicture("nx_picture_");
    QTPictureFile file;
    QTPicture picture;
    MediaItem* items[] = {&file, &picture};
    for (MediaItem* item : items) {
        SCOPED_TRACE(item == &file ? "picture file" : "picture");
        item->SetPath(path.c_str());
        ASSERT_EQ(item->Load(), kMediaOk);
        EXPECT_EQ(item->GetWidth(), 32);
        EXPECT_EQ(item->GetHeight(), 16);
        MemoryCanvas canvas(40, 30);
        // The right half's 12 x 10 pixels from (18, 3) at (5, 6); then the left half's
        // 8 x 8 from (2, 2) at (25, 20), cut at the picture's bottom edge.
        EXPECT_EQ(item->Draw(CDC::FromHandle(canvas.dc), 5, 6, 12, 10, 18, 3), kMediaOk);
        EXPECT_EQ(item->Draw(CDC::FromHandle(canvas.dc), 25, 20, 8, 20, 2, 12), kMediaOk);
        EXPECT_TRUE(White(canvas.px(4, 6)));
        EXPECT_TRUE(Bluish(canvas.px(5, 6)));
        EXPECT_TRUE(Bluish(canvas.px(16, 15)));
        EXPECT_TRUE(White(canvas.px(17, 15)));
        EXPECT_TRUE(White(canvas.px(16, 16)));
        EXPECT_TRUE(Reddish(canvas.px(25, 20)));
        EXPECT_TRUE(Reddish(canvas.px(32, 23)));
        EXPECT_TRUE(White(canvas.px(32, 24))) << "only the picture's last four rows lie below row 12";
        item->Unload();
        EXPECT_EQ(item->GetWidth(), 0);
    }
    EXPECT_EQ(file.Draw(nullptr, 0, 0, 1, 1, 0, 0), kMediaNotLoaded);

    // Read through a picture of its own, the cached picture draws the same pixels.
    CachedBitmap cached;
    cached.SetPath(path.c_str());
    ASSERT_EQ(cached.Load(), kMediaOk);
    EXPECT_EQ(cached.GetWidth(), 32);
    MemoryCanvas canvas(32, 16);
    EXPECT_EQ(cached.Draw(CDC::FromHandle(canvas.dc), 0, 0, 32, 16, 0, 0), kMediaOk);
    EXPECT_TRUE(Reddish(canvas.px(3, 8)));
    EXPECT_TRUE(Bluish(canvas.px(28, 8)));
    std::filesystem::remove(path);
}

TEST(Pictures, FilesThatHoldNoPictureAreRefused)
{
    const std::string folder = (std::filesystem::temp_directory_path() / ("nx_nopicture_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    const std::string text = folder + "/text.pic";
    std::ofstream(text) << "not a picture";
    const struct {
        std::string path;
        int result;
    } cases[] = {{folder + "/missing.pic", kMediaPictureNotOpened}, {folder, kMediaPictureNotOpened},
                 {text, kMediaNoPicture}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QTPicture picture;
        picture.SetPath(c.path.c_str());
        EXPECT_EQ(picture.Load(), c.result);
        EXPECT_EQ(picture.GetWidth(), 0);
        CachedBitmap cached;
        cached.SetPath(c.path.c_str());
        EXPECT_EQ(cached.Load(), c.result);
        MemoryCanvas canvas(4, 4);
        EXPECT_EQ(cached.Draw(CDC::FromHandle(canvas.dc), 0, 0, 4, 4, 0, 0), kMediaNotLoaded);
        EXPECT_TRUE(White(canvas.px(1, 1)));
    }
    std::filesystem::remove_all(folder);
}
