// The sprite builder: designs, encoding, and the reader's acceptance.
#include "framework/sprite.h"
#include "tools/lib/spritedesigns.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {
int Lit(const SpriteImage& img)
{
    int n = 0;
    for (uint8_t v : img)
        n += v != 0;
    return n;
}
int Sum(const SpriteImage& img)
{
    int s = 0;
    for (uint8_t v : img)
        s += v;
    return s;
}
}  // namespace

TEST(ToolsSprites, EncodesAndDecodesEveryFrameExactly)
{
    for (const SpriteSetDesign& d : AllSpriteDesigns()) {
        std::string why;
        auto bytes = EncodeSpriteFile(d.box, d.frames, &why);
        ASSERT_FALSE(bytes.empty()) << d.fileName << ": " << why;
        EXPECT_EQ(ValidateSpriteFile(bytes.data(), bytes.size()), 1) << d.fileName;
        for (size_t f = 0; f < d.frames.size(); ++f)
            ASSERT_EQ(DecodeSpriteFrame(bytes, int(f)), d.frames[f]) << d.fileName << " frame " << f;
        // Same bytes every time.
        EXPECT_EQ(EncodeSpriteFile(d.box, d.frames), bytes);
    }
}

TEST(ToolsSprites, SetsHaveTheFramesTheLayersUse)
{
    auto st = DesignStarSprites();
    ASSERT_EQ(st.frames.size(), 37u);
    EXPECT_EQ(st.box.Width(), 15);
    EXPECT_EQ(st.box.Height(), 15);
    // Brighter steps never cover fewer pixels nor carry less light.
    for (int k = 1; k <= 18; ++k) {
        EXPECT_GE(Lit(st.frames[k - 1]), Lit(st.frames[k])) << k;
        EXPECT_GT(Sum(st.frames[k - 1]), Sum(st.frames[k])) << k;
    }
    for (int k = 20; k <= 36; ++k)
        EXPECT_GE(Sum(st.frames[k - 1]), Sum(st.frames[k])) << k;
    // Every frame lights its centre pixel (column 7, row 7).
    for (const auto& f : st.frames)
        EXPECT_NE(f[7 * 15 + 7], 0);
    EXPECT_GE(DesignPlanetSprites().frames.size(), 18u);
    EXPECT_EQ(DesignSolarSystemSprites().frames.size(), 12u);
    EXPECT_GE(DesignSmallBodySprites().frames.size(), 6u);
    EXPECT_GE(DesignDeepSkySprites().frames.size(), 14u);
    for (const auto& d : AllSpriteDesigns())
        for (const auto& f : d.frames)
            EXPECT_GT(Lit(f), 0) << d.fileName;
}

// How wide a star of each magnitude shows: the frame of a star k magnitudes above the
// limiting magnitude is 18 - k, and its lit width (columns with any light) grows with k,
// so that the bright stars of a constellation stand out from the faint ones at every
// field of view.
TEST(ToolsSprites, StarsGrowWithEveryMagnitudeAboveTheLimit)
{
    auto width = [](const SpriteImage& img) {
        int w = 0;
        for (int x = 0; x < 15; ++x) {
            bool lit = false;
            for (int y = 0; y < 15; ++y)
                lit = lit || img[size_t(y * 15 + x)] != 0;
            w += lit;
        }
        return w;
    };
    struct Case {
        int k;             // magnitudes above the limit
        int least, most;   // lit width, pixels
    };
    const auto stars = DesignStarSprites(), planets = DesignPlanetSprites();
    for (const Case c : {Case{1, 3, 3}, Case{2, 3, 3}, Case{4, 5, 5}, Case{6, 7, 7}, Case{8, 7, 9}, Case{10, 9, 9},
                         Case{12, 11, 11}, Case{14, 13, 13}, Case{18, 15, 15}}) {
        EXPECT_GE(width(stars.frames[size_t(18 - c.k)]), c.least) << "star " << c.k << " magnitudes above the limit";
        EXPECT_LE(width(stars.frames[size_t(18 - c.k)]), c.most) << "star " << c.k << " magnitudes above the limit";
        EXPECT_GE(width(planets.frames[size_t(18 - c.k)]), c.least) << "planet " << c.k << " magnitudes above";
    }
}

TEST(ToolsSprites, EncoderRefusesBadInput)
{
    std::string why;
    EXPECT_TRUE(EncodeSpriteFile({0, 0, 2, 2}, {SpriteImage(3)}, &why).empty());
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(EncodeSpriteFile({0, 0, 2, 2}, std::vector<SpriteImage>(256, SpriteImage(4))).empty());
    EXPECT_TRUE(EncodeSpriteFile({0, 0, 0, 2}, {SpriteImage()}).empty());
}

// The build wrote the five files into the data tree; the reader takes each
// and refuses every truncated copy.
TEST(ToolsSprites, DataTreeFilesAreAcceptedAndDamagedCopiesRefused)
{
    for (const char* name : {"ASSPRITE.DAT", "NSSPRITE.DAT", "PLSPRITE.DAT", "SSSPRITE.DAT", "STSPRITE.DAT"}) {
        std::ifstream in(std::string(NX_BUILD_DIR) + "/MEDIA/SKYOBJCT/ICONS/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name << " missing: build the nx_data target";
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SpriteSet set;
        ASSERT_EQ(set.Parse(bytes.data(), bytes.size()), 1) << name << ": " << set.ParseError();
        for (size_t cut = 1; cut < bytes.size(); cut += 7) {
            std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(bytes.size() - cut));
            ASSERT_EQ(ValidateSpriteFile(part.data(), part.size()), 0) << name << " cut " << cut;
        }
    }
}
