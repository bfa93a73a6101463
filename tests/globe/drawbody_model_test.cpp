// DrawBody close up: the level of detail that picks the 3-D models of Venus, the Earth,
// Mars and the Moon, the model drawn in place of the globe with the light and shadows
// over it, what happens when a model is missing or cannot be drawn, and a golden picture
// of the Earth at a radius of 700 px through the built Earth_4.
#include "globe/globe.h"
#include "globe/globe_draw.h"
#include "globe/globe_texfile.h"
#include "model3d/model_file.h"

#include "ephemeris/kosmil32.h"
#include "framework/constants.h"
#include "platform/winuser.h"
#include "tests/support/globe_scene.h"
#include "tests/support/gui_testing.h"
#include "tests/support/memory_canvas.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const double kIdentityOrientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// A sphere model whose picture is one colour (5-6-5), written to a file of its own.
std::string WriteModel(const std::string& tag, uint16_t colour)
{
    const std::vector<uint16_t> px(64 * 32, colour);
    const std::vector<uint8_t> file = MakeModelFile(
        {}, {{"poly", MakeModelMesh(MakeSphereMesh(64, 32))}, {"_img", MakeModelPicture(64, 32, px)}}, "");
    const std::string path = std::filesystem::temp_directory_path().string() + "/nx_drawbody_model_" + std::to_string(getpid()) + "_" + tag;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    return path;
}

int Count(const RasterBuffer& buf, uint32_t value)
{
    const RasterInfo info = buf.Info();
    int n = 0;
    for (int row = 0; row < info.height; ++row)
        for (int col = 0; col < info.width; ++col)
            n += buf.Pixel(col, row) == value;
    return n;
}

}  // namespace

TEST(DrawBodyModel, LevelOfDetail)
{
    struct Case {
        int body, layer;
        double radius;
        int level;
        const char* name;
    };
    const Case cases[] = {
        {3, 0, 400, 2, "Mars_3"},     // below its threshold of 600
        {0, 0, 400, 2, "Mercur_3"},   // no model: level 2 from 330 on
        {0, 0, 5000, 2, "Mercur_3"},
        {3, 0, 599.9, 2, "Mars_3"},
        {3, 0, 600, 3, "Mars_4"},
        {9, 0, 700, 3, "Moon_4"},
        {1, 0, 700, 3, "Venus_4"},
        {1, 1, 700, 2, "VenusC_3"},   // Venus's clouds have no model
        {1, 1, 200, 2, "VenusC_3"},   // and the standard thresholds
        {2, 0, 700, 3, "Earth_4"},
        {2, 1, 700, 3, "EarthC_4"},
        {2, 0, 2999, 3, "Earth_4"},
        {2, 0, 3000, 4, "Earth_5"},
        {2, 1, 3500, 4, "EarthC_5"},
    };
    for (const Case& c : cases) {
        const int level = GlobeDetailLevel(c.body, c.layer, c.radius);
        EXPECT_EQ(c.level, level) << c.name << " at " << c.radius;
        EXPECT_EQ(c.name, TextureSlotName(c.body, 0, level, c.layer));
    }
}

TEST(DrawBodyModel, TheModelIsDrawnCloseUpAndLitOver)
{
    const std::string path = WriteModel("green", 0x07E0);
    T_GlobeRenderer g;
    std::vector<std::string> asked;
    g.DrawState().models.path = [&](const std::string& name) {
        asked.push_back(name);
        return path;
    };
    RasterBuffer buf(200, 200, PixelFormat::Rgb565);
    const RasterInfo info = buf.Info();
    FillRaster(info, RGB(0, 0, 0));
    double o[9];
    TiltedPoleUp(0.3, o);
    const double d = GetPlanetRadius(2) * 20;
    // Phases off: the model's own picture, a disc of the caller's radius.
    EXPECT_EQ(0, g.DrawBody(nullptr, &info, 100, 100, d, 2, o, 1.0, 1, nullptr, 700));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ("Earth_4", asked.back());
    EXPECT_EQ(200 * 200, Count(buf, 0x07E0));
    // The model's rim on the caller's radius: a 650 px Earth whose centre lies 600 px
    // left of the raster's shows 50 px of it at the middle row.
    FillRaster(info, RGB(0, 0, 0));
    EXPECT_EQ(0, g.DrawBody(nullptr, &info, -500, 100, d, 2, o, 1.0, 1, nullptr, 650));
    EXPECT_EQ(0x07E0u, buf.Pixel(148, 100));
    EXPECT_EQ(0u, buf.Pixel(152, 100));
    // Lit over the model: the Sun behind the eye leaves the picture as it is, the Sun
    // behind the body darkens it, the Sun to the right darkens the left side more.
    g.SetPhasesOn(2);
    struct Light {
        double sun[3];
        int col;
        int minGreen, maxGreen;
    };
    for (const Light& l : {Light{{0, 0, -1}, 100, 63, 63}, Light{{0, 0, 1}, 100, 0, 7}, Light{{1, 0, 0}, 190, 40, 63},
                           Light{{1, 0, 0}, 10, 0, 30}}) {
        FillRaster(info, RGB(0, 0, 0));
        double b[3];
        ToBody(o, l.sun[0], l.sun[1], l.sun[2], b);
        g.SetSunDirection(2, b[0], b[1], b[2]);
        EXPECT_EQ(0, g.DrawBody(nullptr, &info, 100, 100, d, 2, o, 1.0, 1, nullptr, 700));
        const int green = int((buf.Pixel(l.col, 100) >> 5) & 63);
        EXPECT_GE(green, l.minGreen) << l.sun[0] << " " << l.sun[2] << " at " << l.col;
        EXPECT_LE(green, l.maxGreen) << l.sun[0] << " " << l.sun[2] << " at " << l.col;
        EXPECT_EQ(0, int(buf.Pixel(l.col, 100) >> 11)) << "no red";
    }
    std::remove(path.c_str());
}

// The Sun's light laid over the model as the library draws it (the fast way) against the
// shading pass over the drawn model (the way shadows still take): a sphere whose picture
// has every channel's levels, lit from the side so that the terminator crosses it, in
// 5-6-5 and 5-5-5. The brightness follows different meshes and projections (the
// model's own corners; the shading mesh, a hair larger, projected as the globe is), so
// the terminator lies a fraction of a degree apart and pixels near it differ by a
// level or two.
TEST(DrawBodyModel, LightLaidByTheModelMatchesTheShadingPass)
{
    std::vector<uint16_t> px(256 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x)
            px[size_t(y) * 256 + size_t(x)] = uint16_t((x / 8) << 11 | (y / 2) << 5 | ((x + y) & 31));
    const std::vector<uint8_t> file = MakeModelFile(
        {}, {{"poly", MakeModelMesh(MakeSphereMesh(128, 64))}, {"_img", MakeModelPicture(256, 128, px)}}, "");
    const std::string path = std::filesystem::temp_directory_path().string() + "/nx_drawbody_model_" + std::to_string(getpid()) + "_levels";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    double o[9], b[3];
    TiltedPoleUp(0.3, o);
    // The Sun beyond the body to the right: the terminator about 80 px from the left,
    // the lit limb at 170 px.
    ToBody(o, 0.5, -0.1, 0.86, b);
    for (int format : {PixelFormat::Rgb565, PixelFormat::Rgb555}) {
        auto draw = [&](bool lightInModel) {
            T_GlobeRenderer g;
            g.DrawState().models.path = [&](const std::string&) { return path; };
            g.DrawState().models.lightInModel = lightInModel;
            g.SetSunDirection(2, b[0], b[1], b[2]);
            g.SetPhasesOn(2);
            RasterBuffer buf(240, 240, format);
            FillRaster(buf.Info(), RGB(0, 0, 0));
            const RasterInfo info = buf.Info();
            EXPECT_EQ(0, g.DrawBody(nullptr, &info, -480, 120, GetPlanetRadius(2) * 20, 2, o, 1.0, 1, nullptr, 650));
            std::vector<uint32_t> out;
            for (int row = 0; row < 240; ++row)
                for (int col = 0; col < 240; ++col)
                    out.push_back(buf.Pixel(col, row));
            return out;
        };
        const std::vector<uint32_t> fast = draw(true), oracle = draw(false);
        // Channels widened to 8 bits: the two ways differ by at most two 5-bit levels at
        // all but a few pixels, and on average by less than one.
        const bool is565 = format == PixelFormat::Rgb565;
        auto rgb8 = [&](uint32_t v, int k) {
            return k == 0 ? int(v >> (is565 ? 11 : 10) & 31) * 8 : k == 1 ? int(v >> 5 & (is565 ? 63 : 31)) * (is565 ? 4 : 8) : int(v & 31) * 8;
        };
        int lit = 0, beyondTwoLevels = 0, worst = 0;
        double sum = 0;
        for (size_t i = 0; i < fast.size(); ++i) {
            lit += fast[i] != 0;
            int d = 0;
            for (int k = 0; k < 3; ++k) {
                const int diff = rgb8(fast[i], k) - rgb8(oracle[i], k);
                sum += diff;
                d = std::max(d, std::abs(diff));
            }
            beyondTwoLevels += d > 16;
            worst = std::max(worst, d);
        }
        const int n = int(fast.size());
        EXPECT_GT(lit, n / 4) << format;
        EXPECT_LE(beyondTwoLevels, n / 200) << format;
        EXPECT_LE(worst, 48) << format;
        EXPECT_LT(std::fabs(sum / (3.0 * n)), 8.0) << format;
    }
    std::remove(path.c_str());
}

TEST(DrawBodyModel, MissingBrokenAndUninstalledModels)
{
    RasterBuffer buf(64, 64, PixelFormat::Rgb565);
    const RasterInfo info = buf.Info();
    const double d = GetPlanetRadius(3) * 30;
    // No texture folder installed: the level-2 picture stands in.
    {
        T_GlobeRenderer g;
        std::vector<int> levels;
        g.DrawState().slots.source = [&](int, int part, int level, int, SlotPicture& out) {
            levels.push_back(level);
            out.layout = StandardTileLayout(part, 0);
            out.texels.assign(size_t(out.layout.U) * out.layout.H, 0xFFFF);
            return 0;
        };
        g.DrawState().models.path = [](const std::string&) { return std::string(); };
        EXPECT_EQ(0, g.DrawBody(nullptr, &info, 32, 32, d, 3, kIdentityOrientation, 1.0, 1, nullptr, 650));
        EXPECT_EQ(std::vector<int>{2}, levels);
    }
    // A missing or broken model file: result 8 and nothing drawn, the file tried once.
    const std::string broken = std::filesystem::temp_directory_path().string() + "/nx_drawbody_model_" + std::to_string(getpid()) + "_broken";
    {
        FILE* f = std::fopen(broken.c_str(), "wb");
        std::fputs("RIFF", f);
        std::fclose(f);
    }
    for (const std::string& file : {std::string("/nonexistent/Mars_4"), broken}) {
        T_GlobeRenderer g;
        int opened = 0;
        g.DrawState().models.path = [&](const std::string&) {
            ++opened;
            return file;
        };
        FillRaster(info, RGB(0, 0, 0));
        EXPECT_EQ(8, g.DrawBody(nullptr, &info, 32, 32, d, 3, kIdentityOrientation, 1.0, 1, nullptr, 650)) << file;
        EXPECT_EQ(8, g.DrawBody(nullptr, &info, 32, 32, d, 3, kIdentityOrientation, 1.0, 1, nullptr, 650)) << file;
        EXPECT_EQ(64 * 64, Count(buf, 0));
        EXPECT_EQ(nullptr, g.DrawState().models.Handle(3, 0, 3));
    }
    std::remove(broken.c_str());
}

TEST(DrawBodyModel, OneModelAtATime)
{
    const std::string path = WriteModel("grey", 0x8410);
    T_GlobeRenderer g;
    g.DrawState().models.path = [&](const std::string&) { return path; };
    RasterBuffer buf(64, 64, PixelFormat::Rgb565);
    const RasterInfo info = buf.Info();
    EXPECT_EQ(0, g.DrawBody(nullptr, &info, 32, 32, GetPlanetRadius(9) * 30, 9, kIdentityOrientation, 1.0, 1, nullptr, 650));
    EXPECT_NE(nullptr, g.DrawState().models.Handle(9, 0, 3));
    // The Earth's model unloads the Moon's.
    EXPECT_EQ(0, g.DrawBody(nullptr, &info, 32, 32, GetPlanetRadius(2) * 30, 2, kIdentityOrientation, 1.0, 1, nullptr, 650));
    EXPECT_EQ(nullptr, g.DrawState().models.Handle(9, 0, 3));
    EXPECT_NE(nullptr, g.DrawState().models.Handle(2, 0, 3));
    // A raster of another format makes the model again for it.
    RasterBuffer buf555(64, 64, PixelFormat::Rgb555);
    const RasterInfo info555 = buf555.Info();
    EXPECT_EQ(0, g.DrawBody(nullptr, &info555, 32, 32, GetPlanetRadius(2) * 30, 2, kIdentityOrientation, 1.0, 1, nullptr, 650));
    EXPECT_EQ(0x4210u, buf555.Pixel(32, 32));
    EXPECT_EQ(64 * 64, Count(buf555, 0x4210)) << "no gap between the triangles";
    std::remove(path.c_str());
}

// The Earth at a radius of 700 px through the Earth_4 the model builder wrote into the
// data tree: a 256 x 256 window over its north pole, 5-6-5, lit from the right, with the
// 15-degree grid, its numbers (through a device context over the raster) and the pole
// mark.
TEST(DrawBodyModel, EarthAtRadius700Golden)
{
    const std::filesystem::path model = std::filesystem::path(NX_BUILD_DIR) / "MEDIA/TEXTURE/Earth_4";
    if (!std::filesystem::exists(model))
        GTEST_SKIP() << "the data tree has not been built";
    T_GlobeRenderer g;
    g.DrawState().models.path = [&](const std::string& name) {
        return (std::filesystem::path(NX_BUILD_DIR) / "MEDIA/TEXTURE" / name).string();
    };
    MemoryCanvas canvas(256, 256, 16, true);
    RECT all{0, 0, 256, 256};
    FillRect(canvas.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    RasterInfo info;
    info.width = info.height = 256;
    info.pitch = 512;
    info.format = PixelFormat::Rgb565;
    info.pixels = reinterpret_cast<uint8_t*>(canvas.bits);
    double o[9], b[3];
    TiltedPoleUp(0.5, o);
    ToBody(o, 0.8, -0.1, -0.4, b);
    g.SetSunDirection(2, b[0], b[1], b[2]);
    g.SetPhasesOn(2);
    g.SetGridOn(2);
    g.SetGridSpacing(2, kPi / 12, kPi / 12);
    g.SetGridNumbersOn(2);
    g.SetPolesOn(2);
    // The centre 60 px left of and 560 px below the window's centre: the north pole,
    // tilted towards the eye, 74 px from the window's top.
    EXPECT_EQ(0, g.DrawBody(CDC::FromHandle(canvas.dc), &info, 128 - 60, 128 + 560, GetPlanetRadius(2) * 12, 2, o, 1.0, 1,
                            nullptr, 700));
    std::map<uint32_t, int> n;
    std::vector<DWORD> rgb;
    for (int row = 0; row < 256; ++row)
        for (int col = 0; col < 256; ++col) {
            const uint32_t v = reinterpret_cast<const uint16_t*>(canvas.bits)[row * 256 + col];
            ++n[v];
            rgb.push_back(DWORD(((v >> 8) & 0xF8) << 16 | ((v >> 3) & 0xFC) << 8 | ((v << 3) & 0xF8)));
        }
    // The grid's lines and numbers in the grid colour, the north pole's mark in blue.
    EXPECT_GT(n[0xE71C], 300);
    EXPECT_GT(n[0x001F], 4);
    const std::string golden = std::string(NX_TEST_DATA) + "/../golden/globe_earth_model_700.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/globe_earth_model_700_actual.png";
    std::string why;
    // The numbers are drawn by the platform's font engine: a few pixels may differ
    // between machines.
    EXPECT_TRUE(NXCompareWithGolden(rgb, 256, 256, golden.c_str(), 8, 0.002, actual.c_str(), &why)) << why;
}

// The model and the level-2 picture show the same surface the same way round: the Moon
// drawn just below and just above the model's threshold, from the data tree's files,
// differs only by the pictures' detail.
TEST(DrawBodyModel, ModelAndPictureAgree)
{
    const std::filesystem::path folder = std::filesystem::path(NX_BUILD_DIR) / "MEDIA/TEXTURE";
    if (!std::filesystem::exists(folder / "Moon_4") || !std::filesystem::exists(folder / "Moon_3"))
        GTEST_SKIP() << "the data tree has not been built";
    T_GlobeRenderer g;
    g.DrawState().models.path = [&](const std::string& name) { return (folder / name).string(); };
    g.DrawState().slots.source = [&](int body, int part, int level, int layer, SlotPicture& out) {
        std::vector<uint8_t> file;
        FILE* f = std::fopen((folder / TextureSlotName(body, part, level, layer)).c_str(), "rb");
        if (!f)
            return 4;
        int ch;
        while ((ch = std::fgetc(f)) != EOF)
            file.push_back(uint8_t(ch));
        std::fclose(f);
        std::string why;
        return DecodeTextureFile(file, part, out, why);
    };
    double o[9];
    TiltedPoleUp(0.3, o);
    auto draw = [&](double radius) {
        RasterBuffer buf(160, 160, PixelFormat::Rgb565);
        const RasterInfo info = buf.Info();
        FillRaster(info, RGB(0, 0, 0));
        EXPECT_EQ(0, g.DrawBody(nullptr, &info, 80, 80, GetPlanetRadius(9) * 40, 9, o, 1.0, 1, nullptr, radius));
        // Brightness in blocks of 8 x 8 pixels: the pictures' detail aside.
        std::vector<int> grey(20 * 20, 0);
        for (int row = 0; row < 160; ++row)
            for (int col = 0; col < 160; ++col) {
                const uint32_t v = buf.Pixel(col, row);
                grey[size_t(row / 8) * 20 + size_t(col / 8)] += int(v >> 11) * 2 + int((v >> 5) & 63) + int(v & 31) * 2;
            }
        return grey;
    };
    const std::vector<int> picture = draw(599.5), model = draw(600.5);
    ASSERT_NE(nullptr, g.DrawState().models.Handle(9, 0, 3));
    // Correlation of the two pictures' brightness: the same maria in the same places.
    auto correlation = [](const std::vector<int>& a, const std::vector<int>& b) {
        double ma = 0, mb = 0;
        for (size_t i = 0; i < a.size(); ++i)
            ma += a[i], mb += b[i];
        ma /= double(a.size()), mb /= double(b.size());
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = 0; i < a.size(); ++i)
            ab += (a[i] - ma) * (b[i] - mb), aa += (a[i] - ma) * (a[i] - ma), bb += (b[i] - mb) * (b[i] - mb);
        return ab / std::sqrt(aa * bb);
    };
    EXPECT_GT(correlation(picture, model), 0.9);
    // Mirrored left to right, the model would not agree.
    std::vector<int> mirrored(model.size());
    for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 20; ++col)
            mirrored[size_t(row) * 20 + size_t(col)] = model[size_t(row) * 20 + size_t(19 - col)];
    EXPECT_LT(correlation(picture, mirrored), 0.5);
}
