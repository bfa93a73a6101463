// The panel layout resource as the build writes it from panels/layout768.txt, and the
// reader's walk over chunks, entries and records.
#include "panels/layout_resource.h"
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

using namespace panel_layout;

namespace {

// The tests check the built layout resource against fixed offsets and counts, then feed the reader
// small resources from Make(), some of them damaged. The data is a list of chunks, each with a
// size word, a tag and entries; an entry has a size word, an id and data. A size word does not
// count itself, and a zero word ends both the entries of a chunk and the list of chunks.
// FindPanelSize and ReadControlSet walk this form by tag and then by id.
std::vector<uint8_t> BuiltLayout()
{
    HMODULE module = GetModuleHandle(nullptr);
    HRSRC res = FindResource(module, MAKEINTRESOURCE(768), RT_RCDATA);
    // Without the resource the result is empty, and the size check in the calling test reports it.
    if (!res)
        return {};
    // The locked memory belongs to the module and is not freed; the copy gives the tests bytes of
    // their own to cut.
    const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(module, res)));
    return std::vector<uint8_t>(p, p + SizeofResource(module, res));
}

uint32_t Word(const std::vector<uint8_t>& d, size_t at)
{
    // Copying the bytes avoids a misaligned read. Nothing checks the range here, so the caller
    // must make sure that at + 4 lies within the data.
    uint32_t v;
    std::memcpy(&v, d.data() + at, 4);
    return v;
}

void Put(std::vector<uint8_t>& d, uint32_t v)
{
    // Low byte first, as Word() reads it back on Windows: 232 becomes E8 00 00 00.
    for (int i = 0; i < 4; ++i)
        d.push_back(uint8_t(v >> (8 * i)));
}

// A resource of chunks given as {tag, entries {id, data words}}.
struct Entry {
    uint32_t id;
    std::vector<uint32_t> data;
};
std::vector<uint8_t> Make(const std::vector<std::pair<uint32_t, std::vector<Entry>>>& chunks)
{
    std::vector<uint8_t> d;
    for (const auto& [tag, entries] : chunks) {
        // The tag and the closing zero take 4 bytes each, and an entry adds 8 for its size word
        // and id. Fourteen entries of two data words make 8 + 14 * 16 = 232, the first chunk size
        // of the built resource.
        size_t size = 4 + 4;
        for (const Entry& e : entries)
            size += 8 + 4 * e.data.size();
        Put(d, uint32_t(size));
        Put(d, tag);
        for (const Entry& e : entries) {
            // Counts the id and the data but not this word itself: 12 for an entry of two data
            // words.
            Put(d, uint32_t(4 + 4 * e.data.size()));
            Put(d, e.id);
            for (uint32_t w : e.data)
                Put(d, w);
        }
        // This zero ends the entries and is already counted in the chunk's size; the one after the
        // loop ends the list of chunks and belongs to none.
        Put(d, 0);
    }
    Put(d, 0);
    return d;
}

}  // namespace

TEST(LayoutResource, BuiltBytesHaveTheChunksEntriesAndRecordsOfTheLayout)
{
    const std::vector<uint8_t> d = BuiltLayout();
    // The fixed offsets below are read without a range check, so the test stops here if the length
    // is wrong.
    ASSERT_EQ(d.size(), 7756u);
    EXPECT_EQ(Word(d, 0), 232u);
    EXPECT_EQ(Word(d, 4), kTagPanelSizes);
    EXPECT_EQ(Word(d, 236), 7512u);
    EXPECT_EQ(Word(d, 240), kTagControlSets);
    EXPECT_EQ(Word(d, 7752), 0u);

    struct Size {
        int id, w, h;
    };
    const Size sizes[] = {{14, 120, 85}, {1, 120, 48},  {2, 120, 64},   {3, 120, 163}, {4, 120, 97},
                          {5, 120, 143}, {6, 120, 68},  {7, 120, 48},   {8, 120, 64},  {9, 120, 57},
                          {10, 120, 179}, {11, 120, 80}, {12, 228, 352}, {13, 238, 252}};
    // The sizes in resource order, each entry 12 bytes after its size word.
    for (size_t i = 0; i < 14; ++i) {
        // 8 skips the chunk's size and tag. An entry takes 16 bytes: its size word, id, width and
        // height.
        const size_t at = 8 + 16 * i;
        EXPECT_EQ(Word(d, at), 12u);
        EXPECT_EQ(Word(d, at + 4), uint32_t(sizes[i].id));
        int w = 0, h = 0;
        ASSERT_TRUE(FindPanelSize(d.data(), d.size(), sizes[i].id, w, h));
        EXPECT_EQ(w, sizes[i].w);
        EXPECT_EQ(h, sizes[i].h);
    }

    struct Set {
        int id, records, entrySize;
    };
    const Set sets[] = {{14, 14, 604}, {1, 7, 316},   {2, 20, 848}, {3, 34, 1460}, {4, 29, 1224}, {5, 11, 452},
                        {6, 7, 296},   {7, 12, 500},  {8, 6, 328},  {9, 26, 1156}, {10, 6, 228},  {13, 1, 44}};
    // Record length (with its length word) of each kind.
    const std::map<int, int> lengths = {{kLabel, 48},       {kDropDown, 36},  {kWell, 32},    {kEdit, 44},
                                        {kStripButton, 40}, {kChoiceButton, 64}, {kNavView, 32}, {kMediaView, 36},
                                        {kTextButton, 36},  {kScrollBar, 32}, {kSprite, 40}};
    // The second chunk starts at 4 + 232 = 236, and its size and tag take 8 more bytes.
    size_t at = 244;
    int total = 0;
    for (const Set& s : sets) {
        EXPECT_EQ(Word(d, at), uint32_t(s.entrySize)) << s.id;
        EXPECT_EQ(Word(d, at + 4), uint32_t(s.id));
        std::vector<ControlRecord> records;
        ASSERT_TRUE(ReadControlSet(d.data(), d.size(), s.id, records));
        EXPECT_EQ(int(records.size()), s.records) << s.id;
        // length leaves out its own word, hence the 4: a well of length 28 fills 32 bytes. A kind
        // missing from the table makes at() throw, so it cannot pass unnoticed.
        for (const ControlRecord& r : records)
            EXPECT_EQ(r.length + 4, lengths.at(r.Kind())) << "set " << s.id << " control " << r.Id();
        total += int(records.size());
        // Stepping by the stated sizes, not by what the reader found, checks that the sets follow
        // one another without gaps up to the terminator.
        at += 4 + size_t(s.entrySize);
    }
    EXPECT_EQ(total, 173);
    EXPECT_EQ(at, 7752u - 4);   // the entries' terminator, then the list's

    // A few records word by word.
    std::vector<ControlRecord> set14;
    ReadControlSet(d.data(), d.size(), 14, set14);
    const ControlRecord& title = set14[3];
    EXPECT_EQ(title.Id(), 37842);
    // A COLORREF keeps blue in its third byte, so 0x84 there is a pure, darkened blue.
    EXPECT_EQ(title.KindWord(0), 0x00840000);   // dark blue
    // The low byte is the system colour index, 15; the high bits set it apart from a plain colour
    // value.
    EXPECT_EQ(title.KindWord(1), 0x1000000F);   // COLOR_BTNFACE
    EXPECT_EQ(title.KindWord(3), 831);
    const ControlRecord& align = set14[8];
    EXPECT_EQ(align.Kind(), kChoiceButton);
    EXPECT_EQ(align.KindWord(0), 205);
    EXPECT_EQ(align.KindWord(4), -1);
    EXPECT_EQ(align.KindWord(6), 825);
}

TEST(LayoutResource, LookupsSkipOtherTagsAndFindOnlyWhatIsThere)
{
    const uint32_t other = 0x4B4E554A;   // "JUNK"
    // The foreign chunk also has an entry with id 3, so a reader that ignored tags would return 7
    // by 7 instead of 120 by 163.
    const std::vector<uint8_t> d = Make({{other, {{3, {7, 7}}}},
                                         {kTagPanelSizes, {{3, {120, 163}}}},
                                         {kTagControlSets, {{3, {28, kWell, 1, 500, 1, 2, 3, 4, 0}}}},
                                         {kTagPanelSizes, {{4, {1, 1}}}}});
    int w = 0, h = 0;
    EXPECT_TRUE(FindPanelSize(d.data(), d.size(), 3, w, h));
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 163);
    // Only the first chunk of a tag is searched.
    EXPECT_FALSE(FindPanelSize(d.data(), d.size(), 4, w, h));
    std::vector<ControlRecord> r;
    EXPECT_TRUE(ReadControlSet(d.data(), d.size(), 3, r));
    EXPECT_EQ(r.size(), 1u);
    for (int absent : {11, 12})
        EXPECT_FALSE(ReadControlSet(d.data(), d.size(), absent, r)) << absent;

    // In the built layout panels 11 and 12 do have sizes, so a size being found does not mean that
    // a control set exists.
    const std::vector<uint8_t> built = BuiltLayout();
    for (int absent : {11, 12})
        EXPECT_FALSE(ReadControlSet(built.data(), built.size(), absent, r)) << absent;
}

TEST(LayoutResource, RecordsCarryTheKindWordsTheirLengthGives)
{
    // A well of length 28 (no kind words), a media view of length 32 (one), a choice
    // record cut to length 36 (two of its eight; the rest read as 0).
    const std::vector<uint8_t> d = Make({{kTagControlSets,
                                          {{9,
                                            {28, kWell, 1, 1, 0, 0, 5, 5,   //
                                             32, kMediaView, 1, 2, 0, 0, 5, 5, 0x77,   //
                                             36, kChoiceButton, 1, 3, 0, 0, 5, 5, 205, 47, 0}}}}});
    std::vector<ControlRecord> r;
    ASSERT_TRUE(ReadControlSet(d.data(), d.size(), 9, r));
    ASSERT_EQ(r.size(), 3u);
    // The common part of a record makes up 28 of its length, and each further 4 bytes carry one
    // kind word: 32 gives one and 36 gives two.
    EXPECT_EQ(r[0].KindWordsCarried(), 0);
    EXPECT_EQ(r[1].KindWordsCarried(), 1);
    EXPECT_EQ(r[1].KindWord(0), 0x77);
    EXPECT_EQ(r[2].KindWordsCarried(), 2);
    EXPECT_EQ(r[2].KindWord(1), 47);
    EXPECT_EQ(r[2].KindWord(6), 0);
}

TEST(LayoutResource, SizesThatReachPastTheirContainerEndTheWalk)
{
    struct Case {
        const char* what;
        // Offsets count from the start of the resource. The first chunk fills 28 bytes, and the
        // next 16 hold the second chunk's size, tag, entry size and id, so the first record's
        // length is at 44. That record fills 32 bytes, which puts the second at 76.
        size_t at;       // word to overwrite
        uint32_t value;
        bool sizeFound, setFound;
        size_t records;
    } cases[] = {
        {"chunk size past the end", 0, 0x7FFFFFF0, false, false, 0},
        {"entry size past its chunk", 8, 1000, false, true, 2},
        {"record length over 84", 28 + 16, 88, true, true, 0},
        {"record length not a multiple of 4", 28 + 16, 30, true, true, 0},
        {"record length under the header", 28 + 16, 24, true, true, 0},
        {"second record past the set", 28 + 16 + 32, 400, true, true, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> d = Make({{kTagPanelSizes, {{1, {120, 48}}}},
                                       {kTagControlSets,
                                        {{2, {28, kWell, 1, 1, 0, 0, 5, 5, 28, kWell, 1, 2, 0, 0, 5, 5}}}}});
        std::memcpy(d.data() + c.at, &c.value, 4);
        int w, h;
        // A bad entry size ends the search of its own chunk, but the chunk's size is intact, so
        // the walk still reaches the control sets. A bad chunk size leaves no way to the next
        // chunk, and both lookups fail.
        EXPECT_EQ(FindPanelSize(d.data(), d.size(), 1, w, h), c.sizeFound) << c.what;
        std::vector<ControlRecord> r;
        // A set counts as found even when a record in it is bad; the records read before the bad
        // one are kept.
        EXPECT_EQ(ReadControlSet(d.data(), d.size(), 2, r), c.setFound) << c.what;
        EXPECT_EQ(r.size(), c.records) << c.what;
    }
    // Truncated anywhere: never a read past the bytes (checked under the sanitizers).
    const std::vector<uint8_t> full = BuiltLayout();
    // 97 is one more than a multiple of 4, so the cuts fall at word boundaries and at each offset
    // inside a word. The first cut is an empty resource.
    for (size_t n = 0; n < full.size(); n += 97) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + long(n));
        std::vector<ControlRecord> r;
        int w, h;
        // Id 13 is last in both chunks, so these lookups walk as far as the cut allows. Their
        // results do not matter here.
        FindPanelSize(cut.data(), cut.size(), 13, w, h);
        ReadControlSet(cut.data(), cut.size(), 13, r);
    }
}

TEST(PanelPictures, TheBitmapsHaveTheirSizesAndTheHandCursorLoads)
{
    struct Case {
        UINT id;
        int w, h, bits;
    } cases[] = {{768, 394, 106, 8}, {330, 8, 8, 4}, {344, 14, 14, 4}, {368, 188, 12, 4}, {769, 114, 57, 8}};
    for (const Case& c : cases) {
        HMODULE module = GetModuleHandle(nullptr);
        HRSRC res = FindResource(module, MAKEINTRESOURCE(c.id), RT_BITMAP);
        ASSERT_NE(res, nullptr) << c.id;
        // A bitmap resource has no file header, so its bytes begin with the BITMAPINFOHEADER.
        BITMAPINFOHEADER h;
        std::memcpy(&h, LockResource(LoadResource(module, res)), sizeof h);
        EXPECT_EQ(h.biWidth, c.w) << c.id;
        EXPECT_EQ(h.biHeight, c.h) << c.id;
        EXPECT_EQ(h.biBitCount, c.bits) << c.id;
    }
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    HCURSOR hand = LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(230));
    EXPECT_NE(hand, arrow);
    EXPECT_EQ(LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(230)), hand);   // made once
    EXPECT_EQ(LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(231)), arrow);  // none: the arrow
}
