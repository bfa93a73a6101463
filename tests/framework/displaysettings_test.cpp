// The display-settings block: layout, defaults and the byte order of settings files.
#include "framework/displaysettings.h"
#include <gtest/gtest.h>
#include <array>
#include <vector>

namespace {

// Every field of the block in file terms: offset, element count and kind.
// 'h' int16 big-endian, 'w' int32 or float32 big-endian, 'L' int16 kept little-endian,
// 'b' single byte, 's' SelectionRef.
struct Field {
    int offset;
    int count;
    char kind;
};

const Field kFields[] = {
    {0, 1, 'h'}, {2, 1, 'h'}, {4, 1, 'w'}, {8, 1, 'w'}, {12, 1, 'h'},
    {14, 1, 'h'}, {16, 88, 'h'}, {192, 4, 'h'},
    {200, 1, 'h'}, {202, 1, 'h'}, {204, 3, 'h'}, {210, 1, 'h'}, {212, 16, 'h'},
    {244, 2, 'b'}, {246, 1, 'b'}, {247, 1, 'b'},
    {248, 1, 'h'}, {250, 1, 'b'}, {251, 1, 'h'}, {253, 1, 'b'}, {254, 1, 'b'}, {255, 1, 'b'},
    {256, 2, 'b'}, {258, 2, 'b'}, {260, 1, 'b'}, {261, 1, 'b'}, {262, 1, 'b'}, {263, 1, 'b'},
    {264, 1, 'h'}, {266, 7, 'h'}, {280, 8, 'h'}, {296, 7, 'h'}, {310, 8, 'h'},
    {326, 1, 'h'}, {328, 1, 'L'}, {330, 1, 'h'}, {332, 2, 'w'}, {340, 2, 'w'}, {348, 1, 'w'},
    {352, 3, 'h'}, {358, 1, 'h'}, {360, 1, 's'}, {364, 1, 'L'}, {366, 1, 'h'}, {368, 3, 'h'},
    {374, 1, 'h'}, {376, 1, 'h'}, {378, 1, 'w'}, {382, 1, 'h'},
    {384, 1, 'h'}, {386, 1, 'L'}, {388, 12, 'h'}, {412, 3, 'L'}, {418, 1, 'h'}, {420, 2, 'w'},
    {428, 2, 'w'}, {436, 1, 'w'}, {440, 1, 'h'}, {442, 1, 's'}, {446, 1, 'L'}, {448, 1, 'h'},
    {450, 3, 'h'}, {456, 1, 'h'}, {458, 1, 'h'}, {460, 1, 'w'}, {464, 1, 'h'},
    {466, 1, 'h'}, {468, 1, 's'}, {472, 1, 'L'}, {474, 1, 'h'}, {476, 3, 'h'}, {482, 1, 'h'},
    {484, 1, 'h'}, {486, 1, 'w'}, {490, 1, 'h'},
    {492, 1, 'h'}, {494, 1, 'h'}, {496, 46, 'h'}, {588, 6 * 46, 'b'},
    {864, 2, 'h'}, {868, 7, 'L'}, {882, 7, 'L'}, {896, 2, 'L'}, {900, 1, 'h'}, {902, 1, 'h'},
};

int Width(char kind)
{
    switch (kind) {
    case 'h': case 'L': return 2;
    case 'w': case 's': return 4;
    default: return 1;
    }
}

// For each byte of the swapped block, the byte of the original it must hold.
std::array<int, 904> ExpectedSource(bool selectionIsUserId)
{
    std::array<int, 904> src{};
    src.fill(-1);
    for (const Field& f : kFields) {
        const int w = Width(f.kind);
        for (int e = 0; e < f.count; ++e) {
            const int base = f.offset + e * w;
            for (int k = 0; k < w; ++k) {
                int from = base + k;
                if (f.kind == 'h' || f.kind == 'w')
                    from = base + w - 1 - k;
                else if (f.kind == 's')
                    from = selectionIsUserId ? base + 3 - k : (k < 2 ? base + k : base + 5 - k);
                src[base + k] = from;
            }
        }
    }
    return src;
}

}  // namespace

TEST(DisplaySettings, FieldTableCoversEveryByteOnce)
{
    std::vector<int> covered(904, 0);
    for (const Field& f : kFields)
        for (int i = 0; i < f.count * Width(f.kind); ++i)
            ++covered[f.offset + i];
    for (int i = 0; i < 904; ++i)
        EXPECT_EQ(covered[i], 1) << "offset " << i;
}

TEST(DisplaySettings, SwapMovesEveryByteAsItsFieldSays)
{
    for (bool userId : {true, false}) {
        DisplaySettings s;
        auto* b = reinterpret_cast<uint8_t*>(&s);
        std::vector<uint8_t> orig(904);
        for (int i = 0; i < 904; ++i)
            orig[i] = uint8_t(i * 37 + 11) | 1;  // never zero
        if (!userId)
            for (int off : {360, 442, 468})
                orig[off] = orig[off + 1] = 0;  // catalogue index
        std::memcpy(b, orig.data(), 904);
        SwapDisplaySettings(s);
        const auto src = ExpectedSource(userId);
        for (int i = 0; i < 904; ++i)
            ASSERT_EQ(b[i], orig[src[i]]) << "offset " << i << (userId ? " (user ids)" : "");
        SwapDisplaySettings(s);
        EXPECT_EQ(std::memcmp(b, orig.data(), 904), 0);
    }
}

TEST(DisplaySettings, SelectionRefsSurviveTheFileOrder)
{
    DisplaySettings s;
    InitDisplaySettings(s);
    s.m_selectedComet.SetInt32(int32_t(USER_OBJECT_FLAG | 0x356598D0u));
    s.m_selectedAsteroid.SetCatalogueIndex(37);
    const DisplaySettings before = s;
    SwapDisplaySettings(s);
    const auto* b = reinterpret_cast<const uint8_t*>(&s);
    // The user id is one big-endian int32; the catalogue index two big-endian int16.
    EXPECT_EQ(b[360], 0xB5);
    EXPECT_EQ(b[363], 0xD0);
    EXPECT_EQ(b[442], 0);
    EXPECT_EQ(b[443], 0);
    EXPECT_EQ(b[444], 0);
    EXPECT_EQ(b[445], 37);
    SwapDisplaySettings(s);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    EXPECT_EQ(uint32_t(s.m_selectedComet.GetId()), USER_OBJECT_FLAG | 0x356598D0u);
    EXPECT_EQ(s.m_selectedAsteroid.GetId(), 37);
    EXPECT_EQ(s.m_selectedSpacecraft.GetId(), -1);
}

TEST(DisplaySettings, FreshDefaults)
{
    DisplaySettings s;
    std::memset(&s, 0x5A, sizeof s);
    InitDisplaySettings(s);
    EXPECT_EQ(s.m_planetsOn, 1);
    EXPECT_EQ(s.m_moonsOn, 1);
    for (int16_t v : {s.m_milkyWayOn, s.m_constellationsOn, s.m_deepSkyOn, s.m_starsOn,
                      s.m_guidesOn, s.m_cometsOn, s.m_asteroidsOn, s.m_spacecraftOn})
        EXPECT_EQ(v, 0);
    for (int i = 0; i < kBodyCount; ++i) {
        EXPECT_EQ(s.m_bodyMagnification[i], 1);
        EXPECT_EQ(s.m_bodyDisplayMode[i], 0);
    }
    EXPECT_EQ(s.m_baseLimitingMagnitude, 100.0f);
    EXPECT_EQ(int(s.m_starDrawMode), 3);  // odd offset: read by value
    EXPECT_EQ(s.m_starCatalogue, 14);
    // The default ranges let every classified star through.
    EXPECT_EQ(s.m_starSpectralRange[0], 10);
    EXPECT_EQ(s.m_starSpectralRange[1], 80);
    EXPECT_EQ(s.m_starLuminosityRange[0], 0);
    EXPECT_EQ(s.m_starLuminosityRange[1], 7);
    EXPECT_EQ(s.m_selectedComet.m_kind, 0);
    EXPECT_EQ(s.m_selectedComet.m_index, -1);
    EXPECT_EQ(s.m_selectedSpacecraftIndex, -1);
    EXPECT_EQ(int(s.m_cometReserved378), -1);
    EXPECT_EQ(s.m_atmosphereOn, 1);
    EXPECT_EQ(s.m_ringsOn, 1);
    // Bytes a settings file supplies are set to zero, never left as they were.
    EXPECT_EQ(s.m_limitingMagnitude, 0.0f);
    EXPECT_EQ(s.m_asteroidGroups[14], 0);
    EXPECT_EQ(s.m_bodyMagnified[45], 0);
}

TEST(DisplaySettings, FloatBeforeOddNeighboursInFileOrder)
{
    DisplaySettings s;
    InitDisplaySettings(s);
    s.m_baseLimitingMagnitude = 6.5f;  // 0x40D00000
    s.m_magnitudeLinkedToZoom = 0x0102;
    s.m_cometDisplayMode = 0x0304;    // kept little-endian
    SwapDisplaySettings(s);
    const auto* b = reinterpret_cast<const uint8_t*>(&s);
    EXPECT_EQ(b[8], 0x40);
    EXPECT_EQ(b[9], 0xD0);
    EXPECT_EQ(b[11], 0x00);
    EXPECT_EQ(b[12], 0x01);
    EXPECT_EQ(b[13], 0x02);
    EXPECT_EQ(b[328], 0x04);
    EXPECT_EQ(b[329], 0x03);
}
