// The pictures the data build renders from the program's own sky scene: every situation
// picture the Observer panel loads, the motion preview's background, and the frames of
// the preview's twelve movies, as the build wrote them into its data tree.
#include "document/mediapaths.h"
#include "framework/picture.h"
#include "panels/observerui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;  // 3 a pixel, rows top to bottom
    int At(int x, int y, int k) const { return bytes[(size_t(y) * width + x) * 3 + k]; }
};

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A .pic file decoded by the program's own decoder; empty when it does not decode.
Rgb DecodePic(const std::string& path)
{
    Rgb out;
    const std::vector<uint8_t> bytes = ReadBytes(path);
    JpegUse use;
    JpegProbeRecord probe{bytes.data(), long(bytes.size())};
    if (bytes.empty() || !use.ok() || JpegProbe(&probe) != 0 || probe.components != 3)
        return out;
    std::vector<uint8_t> rows(size_t(probe.width) * size_t(probe.height) * 3);
    if (JpegDecode(bytes.data(), long(bytes.size()), rows.data(), probe.width, nullptr, 2, 4, probe.height) != 0)
        return out;
    out.width = probe.width;
    out.height = probe.height;
    out.bytes = std::move(rows);
    return out;
}

// A P6 file with 255 levels; empty when it is anything else.
Rgb ReadPpm(const std::string& path)
{
    Rgb out;
    const std::vector<uint8_t> bytes = ReadBytes(path);
    int w = 0, h = 0, levels = 0, used = 0;
    const std::string head(bytes.begin(), bytes.begin() + long(std::min<size_t>(bytes.size(), 32)));
    if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &w, &h, &levels, &used) != 3 || levels != 255 || w <= 0 ||
        h <= 0 || bytes.size() != size_t(used) + 1 + size_t(w) * h * 3)
        return out;
    out.width = w;
    out.height = h;
    out.bytes.assign(bytes.begin() + used + 1, bytes.end());
    return out;
}

// The standard deviation of all the picture's bytes: 0 for a blank picture.
double Spread(const Rgb& p)
{
    double sum = 0, squares = 0;
    for (uint8_t b : p.bytes) {
        sum += b;
        squares += double(b) * b;
    }
    const double n = double(std::max<size_t>(p.bytes.size(), 1)), mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

// Pixels whose channels differ by more than 24 between two pictures of one size.
int Differing(const Rgb& a, const Rgb& b)
{
    int n = 0;
    for (size_t i = 0; i + 2 < a.bytes.size() && i + 2 < b.bytes.size(); i += 3)
        n += std::abs(a.bytes[i] - b.bytes[i]) > 24 || std::abs(a.bytes[i + 1] - b.bytes[i + 1]) > 24 ||
             std::abs(a.bytes[i + 2] - b.bytes[i + 2]) > 24;
    return n;
}

// Mean brightness of a square of side 2r about (x, y).
double MeanAround(const Rgb& p, int x, int y, int r)
{
    double sum = 0;
    int n = 0;
    for (int j = y - r; j < y + r; ++j)
        for (int i = x - r; i < x + r; ++i) {
            sum += (p.At(i, j, 0) + p.At(i, j, 1) + p.At(i, j, 2)) / 3.0;
            ++n;
        }
    return sum / n;
}

class ScenePictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string root = std::string(NX_BUILD_DIR) + "/";
        SetProgramFolder(root.c_str(), root.size());
        SetCDFolder(root.c_str(), root.size());
    }
};

}  // namespace

// The panel asks for Observ<n><t>.pic by the owner's index and the position type: for the
// planets and the Moon in the first three types, and for the heliocentric position, it finds
// a picture of its own; each is 220 x 116 and shows something. In orbit the body stands in
// the middle of the picture, lit against the dark sky.
TEST_F(ScenePictures, EveryPictureTheObserverPanelLoadsIsARenderOfItsOwn)
{
    struct Case {
        int body, type;
    };
    std::vector<Case> cases;
    for (int body = 0; body <= 9; ++body)
        for (int type = 0; type <= 2; ++type)
            cases.push_back({body, type});
    cases.push_back({2, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "body " << c.body << " type " << c.type);
        CObserverPicture picture(nullptr);
        picture.SetPicture(c.body, c.type);
        EXPECT_FALSE(picture.UsesFallback()) << picture.GetPicturePath().GetString();
        EXPECT_TRUE(picture.HasPicture());
        const Rgb p = DecodePic(ResolveMediaPath(picture.GetPicturePath().GetString()));
        ASSERT_EQ(220, p.width);
        ASSERT_EQ(116, p.height);
        EXPECT_GT(Spread(p), 12.0);
        if (c.type == 2) {
            EXPECT_GT(MeanAround(p, 110, 58, 8), MeanAround(p, 8, 8, 6) + 30);
        }
    }
}

// Other owners fall back to the generic picture of the position type, which the panel
// writes the height scale on in black over its bottom right corner: it is there, a
// render too, and light under that text.
TEST_F(ScenePictures, GenericPicturesCarryALightBandForTheScale)
{
    const char* const names[3] = {"ObservSD.pic", "ObservS1.pic", "ObservOD.pic"};
    for (int type = 0; type <= 2; ++type) {
        SCOPED_TRACE(names[type]);
        CObserverPicture picture(nullptr);
        picture.SetPicture(20, type);
        EXPECT_TRUE(picture.UsesFallback());
        EXPECT_TRUE(picture.HasPicture());
        EXPECT_NE(std::string::npos, std::string(picture.GetPicturePath().GetString()).find(names[type]));
        const Rgb p = DecodePic(ResolveMediaPath(picture.GetPicturePath().GetString()));
        ASSERT_EQ(220, p.width);
        ASSERT_EQ(116, p.height);
        EXPECT_GT(Spread(p), 12.0);
        EXPECT_GT(MeanAround(p, 170, 104, 8), 150.0);
    }
}

// The preview's background is drawn into the whole panel (238 x 252) under the movie.
TEST_F(ScenePictures, PreviewBackgroundIsASkyOfThePanelsSize)
{
    const Rgb p = DecodePic(ResolveMediaPath("Media:Mpreview:MPreview.pic"));
    ASSERT_EQ(238, p.width);
    ASSERT_EQ(252, p.height);
    EXPECT_GT(Spread(p), 8.0);
}

// Each of the twelve rows (3 x position type + direction type) has 36 frames of the media
// view's size; the view changes along each sequence, and no two rows show the same movie.
TEST_F(ScenePictures, EachPreviewRowMovesAcrossItsFrames)
{
    std::vector<Rgb> last(12);
    for (int row = 0; row < 12; ++row) {
        char folder[64];
        std::snprintf(folder, sizeof folder, "%s/preview_frames/MP%02d/", NX_BUILD_DIR, row);
        SCOPED_TRACE(folder);
        const Rgb first = ReadPpm(std::string(folder) + "frame_0000.ppm");
        last[row] = ReadPpm(std::string(folder) + "frame_0035.ppm");
        ASSERT_EQ(200, first.width);
        ASSERT_EQ(200, first.height);
        ASSERT_EQ(200, last[row].width);
        EXPECT_FALSE(std::ifstream(std::string(folder) + "frame_0036.ppm").good());
        EXPECT_GT(Spread(first), 4.0);
        EXPECT_GT(Differing(first, last[row]), 200);
    }
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b)
            EXPECT_GT(Differing(last[a], last[b]), 200) << "rows " << a << " and " << b;
}
