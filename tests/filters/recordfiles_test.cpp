// The names and positions files of the location sets: searching the names as the user types,
// the coordinate texts, and every count, offset and length of the files checked.
#include "filters/recordfiles.h"
#include "tests/filters/location_files.h"

#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace findtest;

// The search gives the index of the first name not less than the key, with case ignored, and stays
// on the last row when there is none. This rests on the names being in sorted order.
TEST(RecordFiles, NameSearchLandsOnTheFirstNameNotBeforeTheKey)
{
    const std::vector<std::string> names = {"Aldrin", "Apollo 11", "Copernicus", "Kepler", "Tycho"};
    FixedRecordFile file;
    // The bytes come from temporaries that are gone after this statement, so the searches below
    // rely on the object holding its own data.
    ASSERT_TRUE(file.Assign(NamesFile(names, 16).data(), NamesFile(names, 16).size()));
    const struct {
        const char* key;
        int row;
    } cases[] = {
        {"", 0},                 // an empty key: the first row
        {"a", 0},
        {"ap", 1},               // typed one letter at a time, the row follows
        {"apo", 1},
        {"b", 2},                // between names: the next one
        {"copernicus", 2},       // case does not count
        {"COPERNICUSX", 3},
        {"\"Kepler\"", 3},       // double quotes are dropped from the key
        {"tycho", 4},
        {"zzz", 4},              // after every name: the last row
        {"\xE9", 4},             // bytes above 127 sort after the letters
    };
    for (const auto& c : cases)
        EXPECT_EQ(file.FindName(c.key), c.row) << c.key;

    FixedRecordFile one;
    const auto single = NamesFile({"Mons"}, 8);
    ASSERT_TRUE(one.Assign(single.data(), single.size()));
    // A key before, equal to or after the only name gives the same row.
    for (const char* key : {"A", "Mons", "Z"})
        EXPECT_EQ(one.FindName(key), 0) << key;
    // Row 0 also comes back when there are no names at all, so the result alone does not prove
    // that a row exists.
    FixedRecordFile none;
    EXPECT_EQ(none.FindName("A"), 0);
}

// 0xFFFF is no index but asks for the record after the one last read. A read by index sets that
// place: after record 0 the next two calls give B and C, then null.
TEST(RecordFiles, RecordsAreReadByIndexOrOneAfterTheOther)
{
    const auto bytes = NamesFile({"A", "B", "C"}, 4);
    FixedRecordFile file;
    ASSERT_TRUE(file.Assign(bytes.data(), bytes.size()));
    EXPECT_STREQ(file.GetRecord(0), "A");
    EXPECT_STREQ(file.GetRecord(0xFFFF), "B");
    EXPECT_STREQ(file.GetRecord(0xFFFF), "C");
    EXPECT_EQ(file.GetRecord(0xFFFF), nullptr);
    // Running off the end does no lasting harm; a read by index works again.
    EXPECT_STREQ(file.GetRecord(1), "B");
    EXPECT_EQ(file.GetRecordSize(), 4);
}

// A header that does not fit the bytes makes the whole file empty, while a name without its
// closing zero is kept and cut short.
TEST(RecordFiles, NamesFilesThatDoNotHoldWhatTheyPromiseAreEmpty)
{
    // Two bytes of count, two of record size, low byte first, then the records: 4 + 2 * 8 = 20
    // bytes, so the row with its last byte removed promises more than it holds.
    auto good = NamesFile({"Alpha", "Beta"}, 8);
    auto unended = good;
    // Offset 4 is the first record after the header; eight letters overwrite its closing zero as
    // well.
    std::memset(unended.data() + 4, 'x', 8);   // a name filling its whole record
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int count;
    } cases[] = {
        {"no header", {1, 0}, 0},
        {"records cut", std::vector<uint8_t>(good.begin(), good.end() - 1), 0},
        {"record size 0", {2, 0, 0, 0}, 0},
        {"count 0", {0, 0, 8, 0}, 0},
        {"a name without its end", unended, 2},
    };
    for (const auto& c : cases) {
        FixedRecordFile file;
        file.Assign(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(file.GetCount(), c.count) << c.what;
        if (c.count) {
            // Seven letters of the eight remain, as the last byte has to serve as the end;
            // otherwise the text would run on into the next record.
            EXPECT_EQ(std::strlen(file.GetRecord(0)), 7u) << c.what;   // ended inside its record
        }
    }
}

// Field 0 is the latitude and field 1 the longitude. The letter follows the sign of the value, not
// of the whole degrees, so -0.5 prints 0 degrees 30 minutes S, and zero counts as N and E. A
// longitude of 359.5 stays as it is and is not turned into a western one.
TEST(RecordFiles, CoordinatesPrintInDegreesAndRoundedMinutes)
{
    const struct {
        float lat, lon;
        const char* latText;
        const char* lonText;
    } cases[] = {
        {51.5f, -0.1f, " 51\xB0 30' N ", "  0\xB0  6' W "},
        {-33.99999f, 151.2f, " 34\xB0  0' S ", "151\xB0 12' E "},   // 59.9994' rounds to the next degree
        {0.0f, 0.0f, "  0\xB0  0' N ", "  0\xB0  0' E "},
        {-0.5f, 359.5f, "  0\xB0 30' S ", "359\xB0 30' E "},
    };
    for (const auto& c : cases) {
        IndexedRecordFile file;
        ASSERT_TRUE(file.Assign(PositionsFile(0, {Place{c.lat, c.lon, 0, {}}})));
        ASSERT_NE(file.ReadRecord(0), nullptr);
        EXPECT_STREQ(file.GetFieldText(0), c.latText);
        EXPECT_STREQ(file.GetFieldText(1), c.lonText);
    }
    // A damaged place is none: it reads as no record, and prints as 0, not as a number no
    // place has.
    IndexedRecordFile damaged;
    // 3e38 is still a finite float, so a check for infinity or NaN alone would let it pass.
    ASSERT_TRUE(damaged.Assign(PositionsFile(0, {Place{3e38f, -3e38f, 0, {}}})));
    EXPECT_EQ(damaged.ReadRecord(0), nullptr);
    EXPECT_STREQ(damaged.GetFieldText(0), "  0\xB0  0' N ");
    EXPECT_STREQ(damaged.GetFieldText(1), "  0\xB0  0' E ");
    // Halves go up, towards plus infinity, as floor(x + 0.5) does: 2.5 gives 3 but -2.5 gives -2.
    // Values beyond int are pinned to its limits and NaN gives 0, because a plain conversion of
    // them is undefined in C++.
    EXPECT_EQ(RoundToNearest(2.5), 3);
    EXPECT_EQ(RoundToNearest(-2.5), -2);
    EXPECT_EQ(RoundToNearest(2.49), 2);
    EXPECT_EQ(RoundToNearest(1e300), INT_MAX);
    EXPECT_EQ(RoundToNearest(-1e300), INT_MIN);
    EXPECT_EQ(RoundToNearest(std::nan("")), 0);
}

// Text i of a place is field 3 + i, so field 4 is the second text; an index past the last text
// gives null.
TEST(RecordFiles, TextsAndTheThirdValueOfAPlace)
{
    IndexedRecordFile towns;
    ASSERT_TRUE(towns.Assign(PositionsFile(2, {Place{10, 20, 2240, {"Mexico", "Federal District"}}, Place{1, 2, 5, {}}})));
    ASSERT_NE(towns.ReadRecord(0), nullptr);
    EXPECT_STREQ(towns.GetText(0), "Mexico");
    EXPECT_STREQ(towns.GetFieldText(4), "Federal District");
    EXPECT_EQ(towns.GetText(2), nullptr);
    // Kind 2: the third value reads as 0 but still prints.
    EXPECT_EQ(towns.GetFloat(2), 0.0);
    EXPECT_STREQ(towns.GetFieldText(2), "2240");
    // A field that holds no number gives -1, unlike the 0 of the third value above.
    EXPECT_EQ(towns.GetFloat(7), -1.0);
    ASSERT_NE(towns.ReadRecord(1), nullptr);
    EXPECT_EQ(towns.GetText(0), nullptr);   // a record without texts

    IndexedRecordFile observatories;
    // With kind 4 the third value does read as a number, which kind 2 withholds.
    ASSERT_TRUE(observatories.Assign(PositionsFile(4, {Place{19.8f, -155.5f, 4205, {"USA", "Hawaii"}}})));
    observatories.ReadRecord(0);
    EXPECT_FLOAT_EQ(float(observatories.GetFloat(2)), 4205.0f);
    EXPECT_FLOAT_EQ(float(observatories.GetFloat(1)), -155.5f);
}

// A count that the index cannot hold empties the file, but a bad entry costs only its own record:
// the count stays 2 and the other record can still be read.
TEST(RecordFiles, EveryIndexEntryIsCheckedAgainstTheFile)
{
    // The count is at byte 4 and the index starts at byte 6, with six bytes an entry: a 32-bit
    // offset, then a 16-bit length. So the first length is at 10 and the second at 6 + 6 + 4 = 16.
    const std::vector<uint8_t> good = PositionsFile(3, {Place{1, 2, 3, {"one"}}, Place{4, 5, 6, {"two"}}});
    // Works on a copy, so each case has one fault and the good bytes stay whole. The offset
    // 0xFFFFFFF0 is so near the top that adding a length of 16 or more in 32 bits would wrap to a
    // small, plausible number.
    auto patch32 = [&](size_t at, uint32_t v) {
        auto b = good;
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
        return b;
    };
    auto patch16 = [&](size_t at, uint16_t v) {
        auto b = good;
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
        return b;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int count;
        bool first, second;
    } cases[] = {
        {"whole", good, 2, true, true},
        {"header cut", {3, 0, 0}, 0, false, false},
        {"count past the index", patch16(4, 500), 0, false, false},
        {"offset past the end", patch32(6, 0xFFFFFFF0u), 2, false, true},
        {"length past the end", patch16(10, 0xFFFF), 2, false, true},
        {"record longer than 268 bytes", patch16(16, 300), 2, true, false},
        {"last record cut", std::vector<uint8_t>(good.begin(), good.end() - 2), 2, true, false},
    };
    for (const auto& c : cases) {
        IndexedRecordFile file;
        file.Assign(c.bytes);
        EXPECT_EQ(file.GetCount(), c.count) << c.what;
        EXPECT_EQ(file.ReadRecord(0) != nullptr, c.first) << c.what;
        EXPECT_EQ(file.ReadRecord(1) != nullptr, c.second) << c.what;
        // A record that cannot be read shows as an empty one.
        if (!c.second) {
            // In some rows the first record was read just before; its values must not show through
            // after the failed read.
            EXPECT_EQ(file.GetFloat(0), 0.0) << c.what;
            EXPECT_EQ(file.GetText(0), nullptr) << c.what;
        }
        EXPECT_EQ(file.ReadRecord(2), nullptr) << c.what;
    }
}

// CopyRecord serves only what LoadAll has brought in, and gives null before that and for an index
// past the end.
TEST(RecordFiles, AllRecordsLoadAtOnceAndAreCopiedOut)
{
    IndexedRecordFile file;
    ASSERT_TRUE(file.Assign(PositionsFile(3, {Place{1, 2, 3, {"a"}}, Place{-4, 5, 6, {"b", "c"}}})));
    EXPECT_EQ(file.CopyRecord(0), nullptr);   // before LoadAll
    ASSERT_EQ(file.LoadAll(), 1);
    const uint8_t* r = file.CopyRecord(1);
    ASSERT_NE(r, nullptr);
    float lat;
    // The record is raw bytes that begin with the latitude; copying avoids reading a float through
    // a pointer that may not be aligned.
    std::memcpy(&lat, r, 4);
    EXPECT_EQ(lat, -4.0f);
    EXPECT_EQ(file.CopyRecord(2), nullptr);
}

TEST(RecordFiles, BadCoordinateFieldsAreRefusedWithTheirMessage)
{
    std::vector<std::string> boxes;
    // The hook is a lambda without captures, so it reaches the local list through a static
    // pointer, set anew on each run.
    static std::vector<std::string>* s_boxes;
    s_boxes = &boxes;
    const auto saved = NXSetMessageBoxTestHook([](LPCSTR text, LPCSTR, UINT) {
        s_boxes->push_back(text ? text : "");
        return IDOK;
    });
    IndexedRecordFile file;
    file.Assign(PositionsFile(3, {Place{1, 2, 3, {}}}));
    file.ReadRecord(0);
    // Field 2 is the third value and no coordinate, so the answer is null and a message.
    EXPECT_EQ(file.GetCoordinate(2), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Bad nomField 2 in function Features::GetCoordinate");

    // A file that is not there: the message names it and the readers are empty.
    FixedRecordFile names("catalogs\\features\\no_such_set.nms");
    IndexedRecordFile positions("catalogs\\features\\no_such_set.top");
    EXPECT_EQ(names.GetCount(), 0);
    EXPECT_EQ(positions.GetCount(), 0);
    EXPECT_EQ(positions.ReadRecord(0), nullptr);
    // One box from before and one for each file that would not open; the calls on the empty
    // readers add none.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1], "Can't open file catalogs\\features\\no_such_set.nms");
    // The hook has to go before the list it writes to does.
    NXSetMessageBoxTestHook(saved);
}

// The key is changed in place: quotes go, but case and the trailing space stay. Length is capped,
// 400 letters becoming 255. SearchForm also turns the letters into capitals.
TEST(RecordFiles, KeyFoldingDropsQuotesAndMakesTheResourcesReplacements)
{
    ResetSearchKeyFolding();
    std::string key = "\"Mare\" Imbrium \"";
    FoldSearchKey(key);
    EXPECT_EQ(key, "Mare Imbrium ");   // the program's own strings replace nothing
    std::string longKey(400, 'a');
    FoldSearchKey(longKey);
    EXPECT_EQ(longKey.size(), 255u);
    EXPECT_EQ(SearchForm("\"tycho\""), "TYCHO");
}
