// Texture slots: names, loading once, the budget and its oldest-first eviction, the
// protected slot, the 5-5-5 form, result codes; and DrawBody's use of them: the level of
// detail, Saturn's pass order, the flat disc when no room is left.
#include "globe/globe.h"
#include "globe/globe_draw.h"

#include "ephemeris/kosmil32.h"
#include "tests/support/globe_scene.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A source of small plain pictures that records what it was asked for.
struct Recorder {
    std::vector<std::tuple<int, int, int, int>> calls;
    int failWith = 0;
    int failPart = -1;
    uint16_t texel = 0xFFFF;
    SlotPictureSource Source()
    {
        return [this](int body, int part, int level, int layer, SlotPicture& out) {
            calls.emplace_back(body, part, level, layer);
            if (failWith && (failPart < 0 || failPart == part))
                return failWith;
            out.layout = StandardTileLayout(part, 0);
            out.texels.assign(size_t(out.layout.U) * out.layout.H, texel);
            return 0;
        };
    }
};

uint32_t PictureCharge() { return 256 * 128 * 2 + SlotMeshEstimate(StandardTileLayout(0, 0)); }

}  // namespace

TEST(GlobeSlots, NamesAndNumbers)
{
    EXPECT_EQ(0, TextureSlotNumber(0, 0, 0, 0));
    EXPECT_EQ(1879, TextureSlotNumber(46, 3, 4, 1));
    EXPECT_EQ(-1, TextureSlotNumber(47, 0, 0, 0));
    EXPECT_EQ(-1, TextureSlotNumber(0, 0, 5, 0));
    const std::pair<std::tuple<int, int, int, int>, const char*> names[] = {
        {{0, 0, 0, 0}, "Mercur_1"}, {{15, 0, 1, 0}, "Ganyme_2"}, {{5, 3, 0, 0}, "SaturA_3"},
        {{46, 0, 1, 0}, "Astero_3"}, {{2, 0, 1, 1}, "EarthC_2"}, {{10, 0, 0, 0}, "Sun_3"},
        {{11, 0, 1, 0}, "Phobos_3"}, {{11, 0, 0, 0}, "Phobos_1"}, {{3, 0, 3, 0}, "Mars_4"},
        {{2, 0, 4, 1}, "EarthC_5"}, {{1, 0, 3, 0}, "Venus_4"},
    };
    for (const auto& [slot, want] : names) {
        const auto [b, p, l, y] = slot;
        EXPECT_EQ(want, TextureSlotName(b, p, l, y));
    }
    EXPECT_EQ("", TextureSlotName(3, 0, 0, 1)) << "Mars has no cloud layer";
    EXPECT_EQ("", TextureSlotName(4, 1, 0, 0)) << "Jupiter's rings are not pictures";
    // 117 picture files (levels 0 to 2) and 7 models (levels 3 and 4).
    std::set<std::string> files[2];
    for (int b = 0; b < 47; ++b)
        for (int p = 0; p < 4; ++p)
            for (int l = 0; l < 5; ++l)
                for (int y = 0; y < 2; ++y)
                    if (!TextureSlotName(b, p, l, y).empty())
                        files[l > 2].insert(TextureSlotName(b, p, l, y));
    EXPECT_EQ(117u, files[0].size());
    EXPECT_EQ(7u, files[1].size());
}

TEST(GlobeSlots, LoadOnceBudgetAndOldestFirst)
{
    TextureSlotCache cache;
    Recorder rec;
    cache.source = rec.Source();
    cache.budget = 3 * PictureCharge();
    const int A = TextureSlotNumber(13, 0, 0, 0), B = TextureSlotNumber(14, 0, 0, 0),
              C = TextureSlotNumber(15, 0, 0, 0);
    EXPECT_EQ(0, cache.Load(13, 0, 0, 0, PixelFormat::Rgb565));
    EXPECT_EQ(0, cache.Load(14, 0, 0, 0, PixelFormat::Rgb565));
    EXPECT_EQ(0, cache.Load(15, 0, 0, 0, PixelFormat::Rgb565));
    EXPECT_EQ(3 * PictureCharge(), cache.bytesInUse);
    // Loaded again: nothing read.
    EXPECT_EQ(0, cache.Load(13, 0, 0, 0, PixelFormat::Rgb565));
    EXPECT_EQ(3u, rec.calls.size());
    // A fourth needs room: A goes first although it was used last, then B.
    EXPECT_EQ(0, cache.Load(16, 0, 0, 0, PixelFormat::Rgb565));
    EXPECT_FALSE(cache.Slot(A).loaded);
    EXPECT_TRUE(cache.Slot(B).loaded);
    EXPECT_EQ(0, cache.Load(17, 0, 0, 0, PixelFormat::Rgb565));
    EXPECT_FALSE(cache.Slot(B).loaded);
    EXPECT_TRUE(cache.Slot(C).loaded);
    EXPECT_EQ(3 * PictureCharge(), cache.bytesInUse);
    // Unloading credits exactly what was charged.
    cache.UnloadAll();
    EXPECT_EQ(0u, cache.bytesInUse);
    EXPECT_TRUE(cache.LoadOrder().empty());
}

TEST(GlobeSlots, ProtectedSlotAndResults)
{
    TextureSlotCache cache;
    Recorder rec;
    cache.source = rec.Source();
    cache.budget = PictureCharge();
    ASSERT_EQ(0, cache.Load(13, 0, 0, 0, PixelFormat::Rgb565));
    const int A = TextureSlotNumber(13, 0, 0, 0);
    // Only the protected slot left: nothing freed, no endless loop.
    EXPECT_FALSE(cache.RecoveryStep(A));
    EXPECT_TRUE(cache.Slot(A).loaded);
    // No room even after freeing everything else and asking for other memory: 5.
    int asked = 0;
    cache.freeOtherMemory = [&] { return ++asked < 0; };
    cache.budget = PictureCharge() / 2;
    EXPECT_EQ(5, cache.Load(14, 0, 0, 0, PixelFormat::Rgb565));
    EXPECT_EQ(1, asked);
    EXPECT_EQ(0u, cache.bytesInUse) << "A was freed on the way; nothing of B is charged";
    // Bad arguments, an unsupported raster, a picture that cannot be read (once), a
    // picture of the wrong size.
    cache.budget = 9000000;
    EXPECT_EQ(2, cache.Load(47, 0, 0, 0, PixelFormat::Rgb565));
    EXPECT_EQ(3, cache.Load(13, 0, 0, 0, PixelFormat::Rgb32));
    rec.failWith = 4;
    rec.calls.clear();
    EXPECT_EQ(4, cache.Load(20, 0, 0, 0, PixelFormat::Rgb565));
    EXPECT_EQ(4, cache.Load(20, 0, 0, 0, PixelFormat::Rgb565));
    EXPECT_EQ(1u, rec.calls.size()) << "a broken picture is not read again";
    TextureSlotCache sized;
    sized.source = [](int, int part, int, int, SlotPicture& out) {
        out.layout = StandardTileLayout(part, 0);
        out.texels.assign(10, 0);
        return 0;
    };
    EXPECT_EQ(2, sized.Load(13, 0, 0, 0, PixelFormat::Rgb565));
    EXPECT_EQ(0u, sized.bytesInUse);
}

TEST(GlobeSlots, RawPicturesIn555)
{
    TextureSlotCache cache;
    Recorder rec;
    cache.source = rec.Source();
    ASSERT_EQ(0, cache.Load(13, 0, 0, 0, PixelFormat::Rgb565));
    const int A = TextureSlotNumber(13, 0, 0, 0);
    EXPECT_EQ(0xFFFF, cache.Slot(A).texels[0]);
    // Asked for in another format: unloaded and loaded again for it.
    ASSERT_EQ(0, cache.Load(13, 0, 0, 0, PixelFormat::Rgb555));
    EXPECT_EQ(0x7FFF, cache.Slot(A).texels[0]);
    EXPECT_EQ(2u, rec.calls.size());
}

namespace {

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

}  // namespace

TEST(GlobeSlots, DrawBodyLevelsPassesAndFallback)
{
    // Level of detail by the drawn radius: Mars's finer pictures change later.
    struct Case {
        int body;
        double radius;
        int level;
    };
    const Case levels[] = {{3, 400, 2}, {0, 400, 2}, {0, 100, 1}, {3, 100, 0}, {9, 130, 1}, {13, 40, 0}};
    for (const Case& c : levels) {
        T_GlobeRenderer g;
        Recorder rec;
        g.DrawState().slots.source = rec.Source();
        RasterBuffer buf(64, 64, PixelFormat::Rgb565);
        const RasterInfo info = buf.Info();
        EXPECT_EQ(0, g.DrawBody(nullptr, &info, 32, 32, 1e9, c.body, kIdentity, 1.0, 1, nullptr, c.radius));
        ASSERT_EQ(1u, rec.calls.size());
        EXPECT_EQ(c.level, std::get<2>(rec.calls[0])) << c.body << " at " << c.radius;
    }
    // Saturn with its rings: the far halves of rings 3, 2, 1, the globe, then the near
    // halves (whose pictures are loaded already).
    {
        T_GlobeRenderer g;
        Recorder rec;
        g.DrawState().slots.source = rec.Source();
        g.SetRingsOn(5);
        RasterBuffer buf(128, 128, PixelFormat::Rgb565);
        const RasterInfo info = buf.Info();
        double o[9];
        TiltedPoleUp(0.3, o);
        EXPECT_EQ(0, g.DrawBody(nullptr, &info, 64, 64, 1e9, 5, o, 1.0, 1, nullptr, 20));
        std::vector<int> parts;
        for (const auto& call : rec.calls)
            parts.push_back(std::get<1>(call));
        EXPECT_EQ((std::vector<int>{3, 2, 1, 0}), parts);
        // A far ring half without room: result 2 although the later passes draw.
        T_GlobeRenderer h;
        Recorder short3;
        short3.failWith = 5;
        short3.failPart = 3;
        h.DrawState().slots.source = short3.Source();
        h.SetRingsOn(5);
        FillRaster(info, RGB(0, 0, 0));
        EXPECT_EQ(2, h.DrawBody(nullptr, &info, 64, 64, 1e9, 5, o, 1.0, 1, nullptr, 20));
        EXPECT_NE(0u, buf.Pixel(64, 64)) << "the globe was drawn";
    }
    // A budget too small for any picture: the flat disc in the body's colour, result 2;
    // the small-body model gets no disc.
    {
        T_GlobeRenderer g;
        g.m_textureBudget = 1000;
        RasterBuffer buf(64, 64, PixelFormat::Rgb565);
        FillRaster(buf.Info(), RGB(0, 0, 0));
        const RasterInfo info = buf.Info();
        EXPECT_EQ(2, g.DrawBody(nullptr, &info, 32, 32, 1e9, 3, kIdentity, 1.0, 1, nullptr, 10));
        EXPECT_EQ(Rgb565FromColour(T_GlobeRenderer::FallbackColour(3)), buf.Pixel(32, 32));
        FillRaster(buf.Info(), RGB(0, 0, 0));
        EXPECT_EQ(2, g.DrawBody(nullptr, &info, 32, 32, 1e9, 46, kIdentity, 1.0, 1, nullptr, 10));
        EXPECT_EQ(0u, buf.Pixel(32, 32));
    }
    // A picture that cannot be read: 4, no disc, reported once.
    {
        T_GlobeRenderer g;
        Recorder rec;
        rec.failWith = 4;
        g.DrawState().slots.source = rec.Source();
        RasterBuffer buf(64, 64, PixelFormat::Rgb565);
        FillRaster(buf.Info(), RGB(0, 0, 0));
        const RasterInfo info = buf.Info();
        EXPECT_EQ(4, g.DrawBody(nullptr, &info, 32, 32, 1e9, 13, kIdentity, 1.0, 1, nullptr, 10));
        EXPECT_EQ(4, g.DrawBody(nullptr, &info, 32, 32, 1e9, 13, kIdentity, 1.0, 1, nullptr, 10));
        EXPECT_EQ(1u, rec.calls.size());
        EXPECT_EQ(0u, buf.Pixel(32, 32));
    }
}

TEST(GlobeSlots, PhobosAlternativeAfterTheHiddenSequence)
{
    // Oldest first: the hidden sequence reversed.
    const std::vector<int> run = {9, 1, 0, 8, 7, 6, 4, 3};
    struct Case {
        const char* what;
        std::vector<int> bodies;
        int namedResult;      // what the alternative picture's source gives
        bool alternative;     // Phobos drawn with the alternative picture
    };
    std::vector<int> swapped = run;
    std::swap(swapped[6], swapped[7]);
    std::vector<int> longer = run;
    longer.insert(longer.begin(), 5);  // one more before: the last eight still match
    const Case cases[] = {
        {"the sequence", run, 0, true},
        {"the sequence after another body", longer, 0, true},
        {"two bodies swapped", swapped, 0, false},
        {"only seven bodies", std::vector<int>(run.begin() + 1, run.end()), 0, false},
        {"the alternative picture missing", run, 4, false},
    };
    for (const Case& c : cases) {
        TextureSlotCache cache;
        Recorder rec;
        cache.source = rec.Source();
        std::vector<std::string> named;
        cache.namedSource = [&](const std::string& name, SlotPicture& out) {
            named.push_back(name);
            if (c.namedResult != 0)
                return c.namedResult;
            out.layout = StandardTileLayout(0, 0);
            out.texels.assign(size_t(out.layout.U) * out.layout.H, 0x1234);
            return 0;
        };
        for (int body : c.bodies)
            ASSERT_EQ(0, cache.Load(body, 0, 0, 0, PixelFormat::Rgb565)) << c.what;
        ASSERT_EQ(0, cache.Load(11, 0, 1, 0, PixelFormat::Rgb565)) << c.what;
        const TextureSlot& phobos = cache.Slot(TextureSlotNumber(11, 0, 1, 0));
        EXPECT_EQ(c.alternative, phobos.texels[0] == 0x1234) << c.what;
        const bool asked = !named.empty();
        EXPECT_EQ(c.alternative || c.namedResult != 0, asked) << c.what;
        if (asked) {
            EXPECT_EQ("Phobos_2", named[0]) << c.what;
        }
    }
}
