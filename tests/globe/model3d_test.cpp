// The 3-D model files and their wrapper: the RIFF structure and index checks with small
// hand-made files, the codes kept in the handle, the target and transform it keeps, and
// the model library drawing a textured sphere into 8, 15 and 16-bit targets.
#include "globe/globe_model.h"
#include "model3d/du3zu.h"
#include "model3d/model_file.h"
#include "model3d/model_raster.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string WriteTemp(const std::string& tag, const std::vector<uint8_t>& bytes)
{
    const std::string path = std::filesystem::temp_directory_path().string() + "/nx_model3d_" + std::to_string(getpid()) + "_" + tag;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// A picture of w x h texels: the western half red, the eastern half blue, the top row green.
std::vector<uint8_t> TwoHalves(uint32_t w, uint32_t h)
{
    std::vector<uint16_t> px(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            px[y * w + x] = x < w / 2 ? 0xF800 : 0x001F;
    return MakeModelPicture(w, h, px);
}

std::vector<ModelChunk> SphereChunks(bool hots = true)
{
    std::vector<ModelChunk> c = {{"poly", MakeModelMesh(MakeSphereMesh(64, 32))}};
    if (hots)
        c.push_back({"hots", {1, 2, 3}});
    c.push_back({"_img", TwoHalves(64, 32)});
    return c;
}

std::vector<uint8_t> Riff(const std::string& form, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks)
{
    auto word = [](std::vector<uint8_t>& v, uint32_t w) {
        for (int i = 0; i < 4; ++i)
            v.push_back(uint8_t(w >> (8 * i)));
    };
    std::vector<uint8_t> body(form.begin(), form.end());
    for (const auto& [id, data] : chunks) {
        body.insert(body.end(), id.begin(), id.end());
        word(body, uint32_t(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        if (data.size() & 1)
            body.push_back(0);
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    word(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace

TEST(Model3D, OpeningCodes)
{
    const std::vector<ModelChunk> full = SphereChunks();
    std::vector<ModelIndexEntry> index = ModelIndexFor(full);
    // Index entries of the full file: modl, poly, hots, _img.
    auto withIndex = [&](std::vector<ModelIndexEntry> idx) { return MakeModelFileWithIndex({}, full, idx, ""); };
    std::vector<ModelIndexEntry> polyWrongSize = index;
    polyWrongSize[1].size += 2;
    std::vector<ModelIndexEntry> polyAtHots = index;
    polyAtHots[1].position = index[2].position;
    std::vector<ModelIndexEntry> noPoly = {index[0], index[2], index[3]};
    std::vector<ModelIndexEntry> secondModelBeforeHots = {index[0], index[1], {"modl", 4, 0}, index[2]};
    std::vector<ModelIndexEntry> polyOfNextModel = {index[0], {"modl", 4, 0}, index[1]};
    std::vector<ModelIndexEntry> polyBeyondFile = index;
    polyBeyondFile[1].position = 0x7FFFFFF0;
    std::vector<uint8_t> truncated = MakeModelFile({}, full, "");
    truncated.resize(truncated.size() - 10);
    std::vector<uint8_t> trailing = MakeModelFile({}, full, "");
    std::vector<uint8_t> badMesh = MakeModelFile({}, {{"poly", {'m', 's', 'h', '2', 0, 0, 0, 0, 0, 0, 0, 0}}}, "");
    std::vector<uint8_t> shortImg = MakeModelFile({}, {{"poly", MakeModelMesh(MakeSphereMesh(8, 4))}, {"_img", {4, 0, 0, 0, 4, 0, 0, 0, 1}}}, "");

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t code;
    };
    const std::vector<Case> cases = {
        {"a whole model", MakeModelFile({9, 9, 9}, full, "made for the test"), 0},
        {"no hots, no later model", MakeModelFile({}, SphereChunks(false), ""), 0},
        {"first model lacks hots, a second follows", withIndex(secondModelBeforeHots), -1},
        {"index entry of another size", withIndex(polyWrongSize), -1},
        {"index entry at another chunk's header", withIndex(polyAtHots), -1},
        {"index entry beyond the file", withIndex(polyBeyondFile), -1},
        {"poly only in the next model", withIndex(polyOfNextModel), -1},
        {"no poly in the index", withIndex(noPoly), -2},
        {"not a RIFF file", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'v', 'r', '_', '_'}, -11},
        {"another form type", Riff("vr_x", {{"entr", {}}}), -11},
        {"no entr", Riff("vr__", {{"midx", {}}}), -11},
        {"no mlst", Riff("vr__", {{"entr", {}}, {"midx", {}}}), -11},
        {"no midx", Riff("vr__", {{"entr", {}}, {"LIST", {'m', 'l', 's', 't'}}}), -11},
        {"a chunk running past the file", truncated, -11},
        {"a mesh the library refuses", badMesh, kTw3dBadData},
        {"a picture shorter than its size", shortImg, kTw3dBadData},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string path = WriteTemp("open" + std::to_string(i), cases[i].bytes);
        Model3D h = Model3DCreate(path.c_str(), 5, nullptr);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(cases[i].code, Model3DGetError(h)) << cases[i].what;
        // A failed handle keeps no model: drawing it is -7000.
        if (cases[i].code != 0) {
            EXPECT_EQ(0, Model3DDraw(h, 0)) << cases[i].what;
            EXPECT_EQ(kModel3DNoModel, Model3DGetError(h)) << cases[i].what;
        }
        Model3DDestroy(h);
        std::remove(path.c_str());
    }
}

TEST(Model3D, ChunksKeptAndFlagsReduced)
{
    const std::string path = WriteTemp("kept", MakeModelFile({}, SphereChunks(), "a comment"));
    Model3D h = Model3DCreate(path.c_str(), 0x40030007u, nullptr);
    ASSERT_EQ(0, Model3DGetError(h));
    Model3DInfo info = Model3DDescribe(h);
    EXPECT_EQ(15, info.depth);
    EXPECT_EQ(0, info.kind);     // 0x30000 is not a kind
    EXPECT_EQ(0, info.variant);  // nor 7 a variant
    EXPECT_FALSE(info.hasEntries);  // the "entr" chunk is empty
    EXPECT_TRUE(info.hasComment);
    EXPECT_TRUE(info.hasShots);
    EXPECT_EQ(4u, info.indexEntries);
    EXPECT_NE(0u, info.imagePosition);
    EXPECT_EQ(400.0, info.scale);
    // The identity turned a quarter about the second axis, then about the third.
    const double turned[12] = {0, -1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(turned[i], info.transform[i], 1e-12) << i;
    Model3DDestroy(h);
    // Odd trailing bytes of the index are ignored; without "cmnt" the handle holds none.
    std::vector<ModelIndexEntry> idx = ModelIndexFor(SphereChunks());
    std::vector<uint8_t> file = MakeModelFileWithIndex({1}, SphereChunks(), idx, "");
    const std::string path2 = WriteTemp("kept2", file);
    h = Model3DCreate(path2.c_str(), 0x00010001u, nullptr);
    ASSERT_EQ(0, Model3DGetError(h));
    info = Model3DDescribe(h);
    EXPECT_EQ(16, info.depth);
    EXPECT_EQ(0x10000, info.kind);
    EXPECT_EQ(1, info.variant);
    EXPECT_TRUE(info.hasEntries);
    EXPECT_FALSE(info.hasComment);
    Model3DDestroy(h);
    std::remove(path.c_str());
    std::remove(path2.c_str());
}

TEST(Model3D, DepthPaletteNamesAndNullHandles)
{
    const uint16_t palette[256] = {};
    // Depth 8 without a palette is refused before the file is opened (it does not exist).
    Model3D h = Model3DCreate("/nonexistent/model", 0x80000004u, nullptr);
    EXPECT_EQ(kModel3DDepthMismatch, Model3DGetError(h));
    Model3DDestroy(h);
    h = Model3DCreate("/nonexistent/model", 5, palette);
    EXPECT_EQ(kModel3DDepthMismatch, Model3DGetError(h));
    Model3DDestroy(h);
    h = Model3DCreate("/nonexistent/model", 5, nullptr);
    EXPECT_EQ(kModel3DOpenFailed, Model3DGetError(h));
    Model3DDestroy(h);
    h = Model3DCreate(nullptr, 5, nullptr);
    EXPECT_EQ(kModel3DNoFileName, Model3DGetError(h));
    Model3DDestroy(h);
    // A null handle: every call does nothing; its code is -1.
    Model3DDestroy(nullptr);
    EXPECT_EQ(-1, Model3DGetError(nullptr));
    EXPECT_EQ(0, Model3DDraw(nullptr, 0));
    Model3DSetScale(nullptr, 2.0);
    Model3DMarkAllDirty(nullptr);
}

TEST(Model3D, TargetsAndDepths)
{
    const std::string path = WriteTemp("target", MakeModelFile({}, SphereChunks(), ""));
    uint16_t palette[256] = {};
    palette[1] = 0x7C00;  // red
    palette[2] = 0x001F;  // blue
    Model3D h8 = Model3DCreate(path.c_str(), 0x80000004u, palette);
    ASSERT_EQ(0, Model3DGetError(h8));
    // A bottom-up target is kept as its last row with the stride negated.
    std::vector<uint16_t> px(32 * 24, 0);
    Model3DSetTarget(h8, px.data(), 1, 32, 24, 64, 16);
    Model3DInfo info = Model3DDescribe(h8);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(px.data()) + 23 * 64, info.target.bits);
    EXPECT_EQ(-64, info.target.stride);
    EXPECT_EQ(0, info.target.bottomUp);
    // An 8-bit model drawn into a 5-6-5 target: nothing drawn, -8000.
    EXPECT_EQ(0, Model3DDraw(h8, 0));
    EXPECT_EQ(kModel3DDepthMismatch, Model3DGetError(h8));
    for (uint16_t p : px)
        ASSERT_EQ(0, p);
    Model3DDestroy(h8);
    std::remove(path.c_str());
}

namespace {

// Draws the test sphere (west half red, east half blue) facing the viewer with longitude
// -90 on the left, 5 radii away, radius about 40 px, into a w x h target of the depth.
struct Drawn {
    int32_t code = 0;
    std::vector<uint8_t> bytes;
};

Drawn DrawSphere(int depth, bool bottomUp, double distance = 5.0, int w = 100, int h = 90)
{
    const std::string path = WriteTemp("draw" + std::to_string(depth), MakeModelFile({}, SphereChunks(), ""));
    static uint16_t palette[256] = {};
    palette[1] = 0x7C00;
    palette[2] = 0x001F;
    const uint32_t flags = depth == 8 ? 0x80000004u : depth == 15 ? 0x40000005u : 5u;
    Model3D m = Model3DCreate(path.c_str(), flags, depth == 8 ? palette : nullptr);
    Drawn out;
    const int bpp = depth == 8 ? 1 : 2;
    out.bytes.assign(size_t(w) * h * bpp, 0);
    uint8_t* first = bottomUp ? out.bytes.data() + size_t(h - 1) * w * bpp : out.bytes.data();
    Model3DSetTarget(m, first, 0, w, h, bottomUp ? -w * bpp : w * bpp, depth);
    Model3DSetScale(m, 40.0 * std::sqrt(std::max(distance * distance - 1, 1.0)));
    // Body x axis towards the viewer, y to the right, z up (longitude 0 faces the eye).
    const double T[12] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, -distance};
    Model3DSetTransform(m, T);
    if (depth == 8)
        Model3DSetPalette(m, palette);
    Model3DDraw(m, 0);
    out.code = Model3DGetError(m);
    Model3DDestroy(m);
    std::remove(path.c_str());
    return out;
}

}  // namespace

TEST(Model3D, DrawsTheTexturedSphereInEveryDepth)
{
    struct Depth {
        int depth;
        uint32_t red, blue;
    };
    for (const Depth d : {Depth{16, 0xF800, 0x001F}, Depth{15, 0x7C00, 0x001F}, Depth{8, 1, 2}}) {
        const Drawn top = DrawSphere(d.depth, false);
        ASSERT_EQ(0, top.code) << d.depth;
        const int bpp = d.depth == 8 ? 1 : 2;
        auto at = [&](const Drawn& dr, int x, int y) {
            return bpp == 1 ? uint32_t(dr.bytes[size_t(y) * 100 + size_t(x)])
                            : uint32_t(dr.bytes[(size_t(y) * 100 + size_t(x)) * 2] | dr.bytes[(size_t(y) * 100 + size_t(x)) * 2 + 1] << 8);
        };
        // The disc: radius 40 about (50.5, 45.5) in pixel-centre terms, within a pixel at the rim.
        int inside = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 100; ++x)
                inside += at(top, x, y) != 0;
        EXPECT_NEAR(3.14159 * 40 * 40, inside, 2 * 3.14159 * 40) << d.depth;
        EXPECT_EQ(0u, at(top, 50, 3)) << d.depth;
        EXPECT_NE(0u, at(top, 50, 7)) << d.depth;
        // West of the central meridian red, east blue; the central meridian faces the eye.
        EXPECT_EQ(d.red, at(top, 30, 45)) << d.depth;
        EXPECT_EQ(d.blue, at(top, 70, 45)) << d.depth;
        // Rows upwards in memory (negative stride) give the same picture.
        const Drawn up = DrawSphere(d.depth, true);
        ASSERT_EQ(0, up.code);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 100; ++x) {
                const size_t flipped = size_t(89 - y) * 100 + size_t(x);
                const uint32_t a = at(top, x, y);
                const uint32_t b = bpp == 1 ? up.bytes[flipped] : uint32_t(up.bytes[flipped * 2] | up.bytes[flipped * 2 + 1] << 8);
                ASSERT_EQ(a, b) << d.depth << " at " << x << ", " << y;
            }
    }
}

TEST(Model3D, LibraryRefusals)
{
    // The model reaching the eye's plane is too close to draw.
    EXPECT_EQ(kTw3dTooClose, DrawSphere(16, false, 0.9).code);
    EXPECT_EQ(kTw3dTooClose, DrawSphere(16, false, 1.0).code);
    // A target too small for its stride is refused.
    std::vector<uint8_t> tiny(4);
    const std::string path = WriteTemp("refuse", MakeModelFile({}, SphereChunks(), ""));
    Model3D m = Model3DCreate(path.c_str(), 5, nullptr);
    Model3DSetTarget(m, tiny.data(), 0, 2, 1, 2, 16);
    EXPECT_EQ(0, Model3DDraw(m, 0));
    EXPECT_EQ(kTw3dBadTarget, Model3DGetError(m));
    Model3DDestroy(m);
    std::remove(path.c_str());
}

TEST(Model3D, ModelJustInFrontOfTheEyeStaysBounded)
{
    // The sphere's near side a hair in front of the eye's plane: its corners project
    // millions of pixels away; the drawing stays within the target and succeeds.
    const Drawn d = DrawSphere(16, false, 1.0 + 1e-6);
    EXPECT_EQ(0, d.code);
}

// The model drawn with the fast fill and with the plain one gives the same bytes: lit and
// unlit, in every depth, wholly inside the target, across its border and close to the eye.
TEST(Model3D, FastDrawingMatchesThePlainOne)
{
    uint32_t seed = 5;
    std::vector<uint16_t> noise(128 * 64);
    for (auto& p : noise)
        p = uint16_t((seed = seed * 1103515245u + 12345u) >> 16);
    const std::string path = WriteTemp(
        "oracle", MakeModelFile({}, {{"poly", MakeModelMesh(MakeSphereMesh(48, 24))}, {"_img", MakeModelPicture(128, 64, noise)}}, ""));
    static uint16_t palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = uint16_t(i * 0x0421 & 0x7FFF);
    Tw3dLight light;
    light.direction[0] = 0.6, light.direction[1] = -0.48, light.direction[2] = 0.64;
    for (int i = 0; i <= 80; ++i)
        light.curve[i] = int16_t(std::clamp(-400 + i * 70, 0, 4096));
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            light.dither[r][c] = int16_t((r * 8 + c) * 29 % 64);
    struct View {
        const char* what;
        double distance, radius, tx, ty;
    };
    const View views[] = {{"inside", 6.0, 50.0, 0.0, 0.0},
                          {"across the border", 3.0, 140.0, 0.9, -0.4},
                          {"close to the eye", 1.0 + 1e-4, 60.0, 0.2, 0.1}};
    const int w = 160, h = 120;
    for (const View& view : views)
        for (int depth : {16, 15, 8})
            for (bool lit : {false, true}) {
                if (depth == 8 && lit)
                    continue;
                const uint32_t flags = depth == 8 ? 0x80000004u : depth == 15 ? 0x40000005u : 5u;
                Model3D m = Model3DCreate(path.c_str(), flags, depth == 8 ? palette : nullptr);
                ASSERT_EQ(0, Model3DGetError(m));
                const int bpp = depth == 8 ? 1 : 2;
                auto draw = [&](bool plain) {
                    std::vector<uint8_t> bytes(size_t(w) * h * bpp, 0);
                    Model3DSetTarget(m, bytes.data(), 0, w, h, w * bpp, depth);
                    Model3DSetScale(m, view.radius * std::sqrt(std::max(view.distance * view.distance - 1, 1e-12)));
                    const double c = std::cos(0.7), s = std::sin(0.7);
                    const double T[12] = {c, s, 0, view.tx, 0, 0, 1, view.ty, s, -c, 0, -view.distance};
                    Model3DSetTransform(m, T);
                    Model3DSetLight(m, lit ? &light : nullptr);
                    if (depth == 8)
                        Model3DSetPalette(m, palette);
                    g_modelFillPlain = plain;
                    Model3DDraw(m, 0);
                    g_modelFillPlain = false;
                    EXPECT_EQ(0, Model3DGetError(m));
                    return bytes;
                };
                const std::vector<uint8_t> fast = draw(false), plain = draw(true);
                const std::string what = std::string(view.what) + " depth " + std::to_string(depth) + (lit ? " lit" : "");
                EXPECT_GT(std::count_if(fast.begin(), fast.end(), [](uint8_t b) { return b != 0; }), w * h / 16) << what;
                EXPECT_TRUE(fast == plain) << what;
                Model3DDestroy(m);
            }
    std::remove(path.c_str());
}

// A mesh may carry coarser versions of its surface, each for drawings up to a width: they
// survive the file, malformed ones are refused, and a drawing uses the coarsest version
// that serves its width.
TEST(Model3D, CoarserVersionsServeNarrowerDrawings)
{
    ModelMesh mesh = MakeSphereMesh(64, 32);
    ModelMesh coarse = MakeSphereMesh(16, 8);
    // The coarse version reads only the picture's first texel (red): where it is drawn, the
    // whole disc is red.
    for (size_t i = 0; i < coarse.vertices.size(); i += 5)
        coarse.vertices[i + 3] = coarse.vertices[i + 4] = 0.0f;
    mesh.coarser.push_back({60, coarse.vertices, coarse.triangles});
    const std::vector<uint8_t> block = MakeModelMesh(mesh);
    ModelMesh back;
    std::string why;
    ASSERT_TRUE(ParseModelMesh(block.data(), uint32_t(block.size()), back, why)) << why;
    ASSERT_EQ(1u, back.coarser.size());
    EXPECT_EQ(60u, back.coarser[0].widest);
    EXPECT_EQ(coarse.triangles, back.coarser[0].triangles);
    EXPECT_EQ(mesh.vertices, back.vertices);
    // Malformed: a version cut short, trailing bytes that are no version, a width of 0, a
    // width not above the one before, more versions than allowed.
    auto refused = [&](const ModelMesh& m, size_t cut, const std::vector<uint8_t>& extra, const char* what) {
        std::vector<uint8_t> b = MakeModelMesh(m);
        b.resize(b.size() - cut);
        b.insert(b.end(), extra.begin(), extra.end());
        ModelMesh out;
        std::string w;
        EXPECT_FALSE(ParseModelMesh(b.data(), uint32_t(b.size()), out, w)) << what;
        EXPECT_FALSE(w.empty()) << what;
        EXPECT_TRUE(out.vertices.empty() && out.coarser.empty()) << what;
    };
    refused(mesh, 4, {}, "cut short");
    refused(mesh, 0, {'l', 'o', 'd'}, "trailing bytes");
    ModelMesh bad = mesh;
    bad.coarser[0].widest = 0;
    refused(bad, 0, {}, "width 0");
    bad = mesh;
    bad.coarser.push_back(bad.coarser[0]);
    refused(bad, 0, {}, "width not growing");
    bad = mesh;
    for (uint32_t k = 1; k <= kModelMaxCoarser; ++k)
        bad.coarser.push_back({60 + k, coarse.vertices, coarse.triangles});
    refused(bad, 0, {}, "too many versions");

    // Drawn 40 px wide the coarse version serves (all red); 80 px wide the model's own
    // mesh (red west, blue east).
    const std::string path = WriteTemp("coarser", MakeModelFile({}, {{"poly", block}, {"_img", TwoHalves(64, 32)}}, ""));
    Model3D m = Model3DCreate(path.c_str(), 5, nullptr);
    ASSERT_EQ(0, Model3DGetError(m));
    for (double radius : {20.0, 40.0}) {
        std::vector<uint16_t> px(100 * 90, 0);
        Model3DSetTarget(m, px.data(), 0, 100, 90, 200, 16);
        Model3DSetScale(m, radius * std::sqrt(24.0));
        const double T[12] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, -5};
        Model3DSetTransform(m, T);
        ASSERT_EQ(1, Model3DDraw(m, 0));
        const uint16_t east = px[45 * 100 + 50 + int(radius / 2)];
        EXPECT_EQ(radius < 30 ? 0xF800 : 0x001F, east) << radius;
        EXPECT_EQ(0xF800, px[45 * 100 + 50 - int(radius / 2)]) << radius;
    }
    Model3DDestroy(m);
    std::remove(path.c_str());
}
