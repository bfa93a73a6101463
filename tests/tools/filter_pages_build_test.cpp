// The filter box pages' data: the asteroid name index (every named asteroid once, in the
// order the list's prefix search relies on, with its catalogue number) and the pictures'
// layouts.
#include "sky/smallbody_file.h"
#include "tools/lib/filter_pages_build.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace filterpages_build;

namespace {

// Builds a names file in memory: one AsteroidNameRecord for each row, copied byte for byte.
// Zeroing the record and copying at most the field's size less one leaves a terminating zero, so a
// longer text is cut.
std::vector<uint8_t> NameFile(const std::vector<std::pair<std::string, std::string>>& rows)
{
    std::vector<uint8_t> bytes;
    for (const auto& [name, designation] : rows) {
        AsteroidNameRecord r{};
        // The same number in every record: the distinct indexes the test expects (6, 5, 4, 2, 0)
        // can then come only from the records' places in the file.
        r.number = 1;
        std::strncpy(r.name, name.c_str(), sizeof r.name - 1);
        std::strncpy(r.designation, designation.c_str(), sizeof r.designation - 1);
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        bytes.insert(bytes.end(), p, p + sizeof r);
    }
    return bytes;
}

struct Row {
    int index;
    std::string name;
};

// Decodes the built index: each record starts with a signed 16-bit number, high byte first, then
// the name from byte 2. The name is bounded at 18 bytes, since a name filling its field would have
// no terminator. A partial record at the end is passed over.
std::vector<Row> Rows(const std::vector<uint8_t>& index)
{
    std::vector<Row> rows;
    for (size_t at = 0; at + kAsteroidIndexRecord <= index.size(); at += kAsteroidIndexRecord)
        rows.push_back({int(int16_t(uint16_t(index[at] << 8 | index[at + 1]))),
                        std::string(reinterpret_cast<const char*>(&index[at + 2]),
                                    strnlen(reinterpret_cast<const char*>(&index[at + 2]), 18))});
    return rows;
}

}  // namespace

TEST(FilterPagesBuild, TheAsteroidIndexListsNamesInSearchOrderWithTheirRecordNumbers)
{
    // The rows stand out of order, with quotes and mixed case, so the expected list shows that
    // neither counts in the sorting: "Apollo" in its quotes falls between Aa and ceres, and ceres
    // comes before Vesta.
    const std::vector<uint8_t> names = NameFile({{"Vesta", ""},
                                                {"", "1998 QE2"},   // no name: left out
                                                {"ceres", ""},
                                                {"", ""},
                                                {"\"Apollo\"", ""},
                                                {"Aa", ""},
                                                {"A very long name beyond eighteen", ""}});
    std::vector<uint8_t> index;
    std::string why;
    ASSERT_TRUE(AsteroidNameIndex(names, index, &why)) << why;
    const std::vector<Row> rows = Rows(index);
    ASSERT_EQ(rows.size(), 5u);
    // Indexes count from 0 over all rows, the nameless ones included, so ceres is 2. The long name
    // keeps 17 characters, the last a space.
    const Row expected[] = {{6, "A very long name "}, {5, "Aa"}, {4, "\"Apollo\""}, {2, "ceres"},
                            {0, "Vesta"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].index, expected[i].index) << i;
        EXPECT_EQ(rows[i].name, expected[i].name) << i;
    }
    // Neighbours are compared by the search's own key, so the order is checked apart from the
    // literal list; equal keys may follow each other.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(SearchKey(rows[i - 1].name.c_str(), 18), SearchKey(rows[i].name.c_str(), 18)) << i;
}

TEST(FilterPagesBuild, AnAsteroidNameFileThatIsNotWholeRecordsIsRefused)
{
    std::vector<uint8_t> names = NameFile({{"Vesta", ""}});
    // One byte short, the size is no longer a multiple of the record's.
    names.pop_back();
    std::vector<uint8_t> index;
    std::string why;
    EXPECT_FALSE(AsteroidNameIndex(names, index, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(index.empty());
    // One record over the limit but in whole records, so a partial record cannot be the reason for
    // this refusal.
    std::vector<uint8_t> tooMany((kSmallBodyMaxRecords + 1) * kAsteroidNameRecordSize, 0);
    EXPECT_FALSE(AsteroidNameIndex(tooMany, index, &why));
}

TEST(FilterPagesBuild, TheDisplayLevelStripsHoldSixFacesOnTheirKey)
{
    for (int kind = 0; kind < 3; ++kind) {
        const uint8_t key = kind == 2 ? 0 : 245;
        const solar_pictures::Indexed s = DisplayLevelStrip(kind, key);
        // The last column's face starts at x 20 and is 18 wide, so it needs 38 columns. These are
        // assertions because the loops below index the pixels unchecked.
        ASSERT_GE(s.width, 38);
        ASSERT_GE(s.height, 55);
        // Each 18 x 17 face holds some drawing and some transparent key.
        for (int col = 0; col < 2; ++col)
            for (int row = 0; row < 3; ++row) {
                int drawn = 0, clear = 0;
                for (int y = 0; y < 17; ++y)
                    for (int x = 0; x < 18; ++x)
                        (s.pixels[size_t(18 * row + 1 + y) * s.width + 1 + 19 * col + x] == key ? clear : drawn)++;
                EXPECT_GT(drawn, 8) << kind << " " << col << " " << row;
                EXPECT_GT(clear, 8) << kind << " " << col << " " << row;
            }
    }
}

TEST(FilterPagesBuild, AConstellationPictureDrawsItsFigureInsideThePicture)
{
    // One square boundary and one figure line around RA 0, Dec 0, for constellation 5.
    ConstellationIndex88 bi{}, pi{};
    // A unit vector scaled to the 16-bit range, from right ascension and declination in radians.
    auto dir = [](double ra, double dec) {
        return FixedVector3{int16_t(32767 * std::cos(dec) * std::cos(ra)), int16_t(32767 * std::cos(dec) * std::sin(ra)),
                            int16_t(32767 * std::sin(dec))};
    };
    // Five records for four corners: the first is repeated to close the square.
    std::vector<BoundaryRecord> b = {{dir(-0.1, -0.1), 1}, {dir(0.1, -0.1), 1}, {dir(0.1, 0.1), 1},
                                     {dir(-0.1, 0.1), 1},  {dir(-0.1, -0.1), 1}};
    // The first record and the number of records, here 0 and 5.
    bi.entry[5] = {0, int16_t(b.size())};
    std::vector<PatternRecord> p(1);
    p[0].end[0].dir = dir(-0.05, 0);
    p[0].end[1].dir = dir(0.05, 0.05);
    pi.entry[5] = {0, 1};
    const solar_pictures::Rgb pic = ConstellationPicture(5, bi, b, pi, p, 172, 116);
    ASSERT_EQ(pic.pixels.size(), size_t(172 * 116 * 3));
    int bright = 0;
    // Red and green must both pass 200, well above the 100 that red stays under in the picture
    // without records.
    for (size_t i = 0; i < pic.pixels.size(); i += 3)
        if (pic.pixels[i] > 200 && pic.pixels[i + 1] > 200)
            ++bright;
    EXPECT_GT(bright, 40);
    // A constellation without records is only the background.
    const solar_pictures::Rgb empty = ConstellationPicture(6, bi, b, pi, p, 172, 116);
    for (size_t i = 0; i < empty.pixels.size(); i += 3)
        ASSERT_LT(empty.pixels[i], 100);
}

TEST(FilterPagesBuild, EveryButtonPictureCellHoldsADrawingOnItsKey)
{
    // One rectangle of a picture, in pixels from the top left, with the palette index that counts
    // as not drawn there.
    struct Cell {
        const char* what;
        solar_pictures::Indexed pic;
        uint8_t key;
        int x, y, w, h;
    };
    std::vector<Cell> cells;
    const solar_pictures::Indexed symbols = ColumnSymbols();
    for (int q = 0; q < 8; ++q)
        cells.push_back({"column symbol", symbols, 255, 14 * q + 1, 1, 13, 13});
    const solar_pictures::Indexed moons = MoonOptionStrip(2);
    // Cells stand 19 apart across and 18 down: d = 6 starts at x 97, r = 15 at y 272.
    for (int r = 0; r < 16; ++r)
        for (int d = 1; d <= 6; ++d)
            cells.push_back({"moon option", moons, 255, 19 * d - 17, 18 * r + 2, 18, 17});
    const solar_pictures::Indexed classes = DeepSkyClassGlyphs();
    // The glyphs are stacked in one column, 9 rows each, the last from y 117.
    for (int i = 0; i < 14; ++i)
        cells.push_back({"deep-sky class", classes, 0, 0, 9 * i, 9, 9});
    for (const Cell& c : cells) {
        // Checked before the pixels are read, as a cell past the edge would index outside them.
        ASSERT_LE(c.x + c.w, c.pic.width) << c.what;
        ASSERT_LE(c.y + c.h, c.pic.height) << c.what;
        int drawn = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                drawn += c.pic.pixels[size_t(c.y + y) * c.pic.width + c.x + x] != c.key;
        EXPECT_GT(drawn, 3) << c.what << " at " << c.x << "," << c.y;
        EXPECT_LT(drawn, c.w * c.h) << c.what << " at " << c.x << "," << c.y;
    }
}

TEST(FilterPagesBuild, TheScalesRunFromBrightToFaintAndFromBlueToRed)
{
    const solar_pictures::Rgb m = MagnitudeScale(216, 32);
    // The brightest red value in columns x0 up to, but not including, x1, over the full height.
    auto light = [&m](int x0, int x1) {
        int best = 0;
        for (int y = 0; y < m.height; ++y)
            for (int x = x0; x < x1; ++x)
                best = std::max(best, int(m.pixels[(size_t(y) * m.width + x) * 3]));
        return best;
    };
    EXPECT_GT(light(0, 10), light(200, 216));
    const solar_pictures::Rgb s = SpectralScale(196, 32);
    // Row 16 is mid-height, and columns 2 and 193 each lie two pixels in from their edge of the
    // 196.
    const uint8_t* left = &s.pixels[(size_t(16) * s.width + 2) * 3];
    const uint8_t* right = &s.pixels[(size_t(16) * s.width + 193) * 3];
    EXPECT_GT(left[2], left[0]);    // blue at O
    EXPECT_GT(right[0], right[2]);  // red at M
}

TEST(FilterPagesBuild, ThePlanetStripHoldsTheIconsAndTheOptionColumns)
{
    const solar_pictures::Indexed s = solar_pictures::IconStrip();
    // The sixth column's right edge: it starts at 19 * 5 + 2 = 97 and is 18 wide, 115 in all.
    ASSERT_GE(s.width, 19 * 5 + 2 + 18);
    for (int row = 0; row < 10; ++row)
        for (int q = 1; q <= 6; ++q) {
            int drawn = 0;
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 18; ++x)
                    drawn += s.pixels[size_t(18 * row + 2 + y) * s.width + 19 * (q - 1) + 2 + x] != 255;
            EXPECT_GT(drawn, 5) << row << " " << q;
        }
}
