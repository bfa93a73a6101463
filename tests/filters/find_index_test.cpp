// The keyword indexes and topic files under the Find dialog and the keyword links: the
// page cache, walking the paged tree by position and by key, the two sort orders, the
// topics and command lines, the writers' limits and damaged files refused or read safely.
#include "filters/blockcache.h"
#include "filters/kwindex.h"
#include "filters/kwindexwriter.h"
#include "filters/topicfile.h"
#include "tests/filters/find_files.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

using namespace findtest;

namespace {

std::string TextOf(KeywordIndex& index, int pos)
{
    char buffer[300] = "?";
    index.GetText(buffer, sizeof buffer, pos);
    return buffer;
}

}  // namespace

TEST(FindIndex, EveryEntryOfAManyLevelTreeIsReachedByPositionAndByKey)
{
    // 30000 names fill about 190 leaf pages: the tree has interior pages below page 0.
    const int n = 30000;
    const auto bytes = NumberedIndex(n);
    ASSERT_GT(bytes.size(), 150u * 2048);
    KeywordIndex index;
    ASSERT_TRUE(index.Open(WriteTemp("many.kwd", bytes).c_str(), true));
    ASSERT_EQ(index.GetCount(), n);
    for (int pos : {0, 1, 99, 100, 4095, 12345, n - 2, n - 1}) {
        const std::string name = "Star " + std::to_string(pos + 1);   // natural order: by number
        EXPECT_EQ(TextOf(index, pos), name);
        EXPECT_EQ(index.GetText(nullptr, 0, pos), int32_t(name.size()));
        uint32_t ids[10] = {};
        EXPECT_EQ(index.GetItemData(ids, 10, pos), 1);
        EXPECT_EQ(ids[0], uint32_t(pos + 1));
        EXPECT_EQ(ids[1], 0u);
        EXPECT_EQ(index.FindPrefix(name.c_str()), pos) << name;
        EXPECT_EQ(index.FindPrefix(("\"" + name + "\"").c_str()), pos) << "quotes are folded away";
    }
    const struct {
        const char* key;
        int pos;
    } keys[] = {
        {"", 0}, {"A", 0}, {"star", 0}, {"STAR 1", 0}, {"star 1x", 1}, {"Star 29999", n - 2},
        {"Star 30000", n - 1}, {"Star 30001", n}, {"Zeta", n},   // after every name: the count
    };
    for (const auto& k : keys)
        EXPECT_EQ(index.FindPrefix(k.key), k.pos) << k.key;
    // No entry past the end or before the start.
    EXPECT_EQ(index.GetText(nullptr, 0, n), 0);
    EXPECT_EQ(index.GetText(nullptr, 0, -1), 0);
    EXPECT_EQ(index.FindEntry(n), nullptr);
    // Only page 0 and at most ten pages are held, and a row costs one page a level.
    EXPECT_EQ(index.Cache().PagesByUse().size(), 10u);
}

TEST(FindIndex, NaturalAndPlainOrders)
{
    const struct {
        const char* a;
        const char* b;
        int natural, plain;   // signs
    } cases[] = {
        {"NGC 224", "NGC 1000", -1, 1},
        {"ngc 224", "NGC 224", 0, 0},            // letter case does not count
        {"M 31", "M31", 0, 0},                    // a blank between letter and number does not count
        {"ngc1976", "NGC  1976", 0, 0},
        {"M 31", "M 3", 1, 1},
        {"FK5 123", "FK5123", -1, -1},            // a blank between numbers does
        {"21 And", "21And", -1, -1},
        {"HR 7", "HR 007", -1, 1},                // equal numbers: the rest byte by byte
        {"HR 15 A", "HR 15 B", -1, -1},
        {"Alpha 2 Cen", "Alpha 10 Cen", -1, 1},
        {"\"Vega\"", "Vega", 0, 0},
        {"Star", "Star 1", -1, -1},
    };
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    KeywordIndex natural, plain;
    for (const auto& c : cases) {
        const auto nat = WriteKeywordIndex({{c.a, {1}}}, true, nullptr);
        ASSERT_TRUE(natural.Open(WriteTemp("nat.kwd", nat).c_str(), true));
        ASSERT_TRUE(plain.Open(WriteTemp("nat.kwd", nat).c_str(), false));
        EXPECT_EQ(sign(natural.Compare(c.a, c.b)), c.natural) << c.a << " / " << c.b;
        EXPECT_EQ(sign(plain.Compare(c.a, c.b)), c.plain) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(UsesNaturalOrder("FIND_DEEPSKY_NGC_IC"));
    EXPECT_TRUE(UsesNaturalOrder("find_stars_BSC5"));
    EXPECT_TRUE(UsesNaturalOrder("find_all"));
    EXPECT_FALSE(UsesNaturalOrder("find_stars"));
    EXPECT_FALSE(UsesNaturalOrder(nullptr));

    // The writer sorts in the order the index is opened with.
    const std::vector<KeywordEntry> ngc = {{"NGC 1000", {1}}, {"NGC 224", {2}}, {"NGC 7000", {3}}};
    KeywordIndex a, b;
    ASSERT_TRUE(a.Open(WriteTemp("ngc_nat.kwd", WriteKeywordIndex(ngc, true, nullptr)).c_str(), true));
    ASSERT_TRUE(b.Open(WriteTemp("ngc_plain.kwd", WriteKeywordIndex(ngc, false, nullptr)).c_str(), false));
    EXPECT_EQ(TextOf(a, 0), "NGC 224");
    EXPECT_EQ(TextOf(b, 0), "NGC 1000");
    EXPECT_EQ(a.FindPrefix("ngc 500"), 1);
    EXPECT_EQ(b.FindPrefix("ngc 500"), 2);   // after "NGC 224" as text
}

// A designation is found however its blank and letter case are typed, in either order.
TEST(FindIndex, DesignationsAreFoundAsTheyAreTyped)
{
    const std::vector<KeywordEntry> names = {
        {"M 4", {1}},  {"M 42 (Great Orion Nebula)", {2}}, {"M 43", {3}},        {"Maia", {4}},
        {"NGC 1976 (M 42)", {5}}, {"NGC 197", {6}},        {"NGC 7000 (North America Nebula)", {7}},
        {"Mars", {8}}, {"IC 434 (Horsehead Nebula)", {9}}};
    const struct {
        const char* typed;
        const char* found;
    } cases[] = {
        {"M 42", "M 42 (Great Orion Nebula)"}, {"M42", "M 42 (Great Orion Nebula)"}, {"m 42", "M 42 (Great Orion Nebula)"},
        {"m42", "M 42 (Great Orion Nebula)"},  {"M  42 (", "M 42 (Great Orion Nebula)"}, {"M 4", "M 4"},
        {"M4", "M 4"},                         {"M 43", "M 43"},  {"Ma", "Maia"},   {"mar", "Mars"},
        {"NGC 1976", "NGC 1976 (M 42)"},       {"ngc1976", "NGC 1976 (M 42)"}, {"NGC 197", "NGC 197"},
        {"NGC 7000", "NGC 7000 (North America Nebula)"}, {"ic434", "IC 434 (Horsehead Nebula)"},
    };
    for (const bool natural : {true, false}) {
        KeywordIndex index;
        ASSERT_TRUE(index.Open(WriteTemp("typed.kwd", WriteKeywordIndex(names, natural, nullptr)).c_str(), natural));
        for (const auto& c : cases)
            EXPECT_EQ(TextOf(index, index.FindPrefix(c.typed)), c.found) << c.typed << (natural ? " natural" : " plain");
    }
    // Names that differ only in such a blank are one name to the writer.
    std::string why;
    EXPECT_TRUE(WriteKeywordIndex({{"M 42", {1}}, {"m42", {2}}}, true, &why).empty());
    EXPECT_NE(why.find("sort as one"), std::string::npos) << why;
}

// Typed into the search field, a comet's designation with its name finds the comet where
// the lists file it under its name ("Encke (2P)"); whatever a name begins with is found as
// before, the designation lists included.
TEST(FindIndex, ACometsDesignationWithItsNameFindsItUnderItsName)
{
    const std::vector<KeywordEntry> byName = {
        {"3C 144 (Taurus A)", {1}}, {"Ceres (1)", {2}},   {"Enceladus", {3}},  {"Encke (2P)", {4}},
        {"Encke Gap", {5}},         {"Halley (1P)", {6}}, {"Hale-Bopp (C/1995 O1)", {7}},
        {"Schwassmann-Wachmann (73P-B)", {8}}, {"Vega", {9}}, {"Brorsen (5D)", {10}}, {"6 Hebe", {14}},
        {"LINEAR (160P)", {11}},    {"LINEAR (209P)", {12}}, {"LINEAR (C/1999 S4)", {13}}};
    const struct {
        const char* typed;
        const char* found;   // null: the row FindPrefix gives
    } cases[] = {
        {"2P/Encke", "Encke (2P)"},
        {"2p/ENCKE", "Encke (2P)"},
        {"1P/Halley", "Halley (1P)"},
        {"73P-B/Schwassmann-Wachmann", "Schwassmann-Wachmann (73P-B)"},
        {"5D/Brorsen", "Brorsen (5D)"},  // a defunct comet
        // A name many comets share: the one of the designation typed.
        {"209P/LINEAR", "LINEAR (209P)"},
        {"C/1999 S4 (LINEAR)", "LINEAR (C/1999 S4)"},
        {"C/1995 O1 (Hale-Bopp)", "Hale-Bopp (C/1995 O1)"},
        // While the name is typed: the first name that begins with it.
        {"2P/Enc", "Enceladus"},
        {"2P/Enck", "Encke (2P)"},
        {"C/1995 O1 (Hale-B", "Hale-Bopp (C/1995 O1)"},
        // A name the list holds as typed, and texts that are no such designation.
        {"Encke", "Encke (2P)"},
        {"3C 144", "3C 144 (Taurus A)"},
        {"2P/", nullptr},
        {"2P/Biela", nullptr},
        {"1/Ceres", nullptr},
        {"Vega (Alpha Lyr)", nullptr},
        {"", nullptr},
    };
    const std::vector<KeywordEntry> byDesignation = {{"1P/Halley", {1}}, {"2P/Encke", {2}}, {"C/1995 O1 (Hale-Bopp)", {3}}};
    for (const bool natural : {true, false}) {
        KeywordIndex index, designations;
        ASSERT_TRUE(index.Open(WriteTemp("names.kwd", WriteKeywordIndex(byName, natural, nullptr)).c_str(), natural));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (natural ? " natural" : " plain"));
            if (c.found) {
                EXPECT_EQ(TextOf(index, index.FindTyped(c.typed)), c.found);
            } else {
                EXPECT_EQ(index.FindTyped(c.typed), index.FindPrefix(c.typed));
            }
        }
        ASSERT_TRUE(designations.Open(WriteTemp("designations.kwd", WriteKeywordIndex(byDesignation, natural, nullptr)).c_str(),
                                      natural));
        EXPECT_EQ(TextOf(designations, designations.FindTyped("2P/Encke")), "2P/Encke");
        EXPECT_EQ(TextOf(designations, designations.FindTyped("C/1995 O1 (Hale-Bopp)")), "C/1995 O1 (Hale-Bopp)");
    }
    KeywordIndex closed;
    EXPECT_EQ(closed.FindTyped("2P/Encke"), 0);
}

TEST(FindIndex, AtMostNineTopicsOfAnEntryAreHandedOut)
{
    KeywordEntry e{"Jupiter", {}};
    for (uint32_t t = 1; t <= 12; ++t)
        e.topics.push_back(t * 10);
    KeywordIndex index;
    ASSERT_TRUE(index.Open(WriteTemp("twelve.kwd", WriteKeywordIndex({e}, false, nullptr)).c_str(), false));
    uint32_t ids[10];
    std::memset(ids, 0xFF, sizeof ids);
    EXPECT_EQ(index.GetItemData(ids, 10, 0), 9);
    EXPECT_EQ(ids[8], 90u);
    EXPECT_EQ(ids[9], 0u);
    EXPECT_EQ(index.GetItemData(nullptr, 0, 0), 12);
}

TEST(FindIndex, TheCacheReplacesTheLeastRecentlyUsedPageAndKeepsPageZero)
{
    std::vector<uint8_t> file(13 * 2048);
    for (size_t p = 0; p < 13; ++p)
        file[p * 2048] = uint8_t(p);
    BlockCache cache(10);
    ASSERT_TRUE(cache.Open(WriteTemp("pages.bin", file).c_str()));
    const uint8_t* zero = cache.GetBlock(0);
    for (uint32_t p = 1; p <= 10; ++p)
        ASSERT_EQ(cache.GetBlock(p)[0], p);
    EXPECT_EQ(cache.PagesByUse(), (std::vector<uint32_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // Using page 1 again makes it the newest; page 11 then replaces page 2.
    ASSERT_EQ(cache.GetBlock(1)[0], 1);
    const uint64_t reads = cache.GetReadCount();
    ASSERT_EQ(cache.GetBlock(11)[0], 11);
    EXPECT_EQ(cache.GetReadCount(), reads + 1);
    EXPECT_EQ(cache.PagesByUse(), (std::vector<uint32_t>{11, 1, 10, 9, 8, 7, 6, 5, 4, 3}));
    ASSERT_EQ(cache.GetBlock(5)[0], 5);   // held: no read
    EXPECT_EQ(cache.GetReadCount(), reads + 1);
    EXPECT_EQ(cache.GetBlock(0), zero);
    EXPECT_EQ(zero[0], 0);
    // A page past the end is no page; its slot goes to the back for reuse.
    EXPECT_EQ(cache.GetBlock(40), nullptr);
    EXPECT_EQ(cache.PagesByUse().front(), 5u);
    cache.Close();
    EXPECT_EQ(cache.GetBlock(0), nullptr);
}

TEST(FindIndex, DamagedIndexesAreRefusedOrReadOnlyAsFarAsTheyHold)
{
    const auto good = NumberedIndex(3000);   // 20 leaf pages and an interior page 0
    KeywordIndex index;

    // Not an index: a wrong magic, a file shorter than page 0, no file.
    auto bad = good;
    bad[0] = 'X';
    EXPECT_FALSE(index.Open(WriteTemp("magic.kwd", bad).c_str(), true));
    EXPECT_FALSE(index.Open(WriteTemp("short.kwd", std::vector<uint8_t>(good.begin(), good.begin() + 2047)).c_str(), true));
    EXPECT_FALSE(index.Open((TempFolder() / "none.kwd").c_str(), true));
    EXPECT_FALSE(index.IsOpen());
    EXPECT_EQ(index.GetCount(), 0);
    EXPECT_EQ(index.FindPrefix("Star"), 0);

    // The last page cut short: its entries are not found, the others are.
    const auto cut = std::vector<uint8_t>(good.begin(), good.end() - 100);
    ASSERT_TRUE(index.Open(WriteTemp("cut.kwd", cut).c_str(), true));
    EXPECT_EQ(TextOf(index, 0), "Star 1");
    EXPECT_EQ(index.GetText(nullptr, 0, 2999), 0);
    EXPECT_EQ(index.FindEntry(2999), nullptr);

    // A node size that runs past its page, the root list outside page 0, an entry count
    // larger than the tree, and a child page that is the list itself: nothing is read out
    // of bounds and the walks end.
    auto overrun = good;
    Set16(overrun, 2048, 4000);
    ASSERT_TRUE(index.Open(WriteTemp("overrun.kwd", overrun).c_str(), true));
    EXPECT_EQ(index.GetText(nullptr, 0, 0), 0);
    auto root = good;
    Set32(root, 16, 2047);
    ASSERT_TRUE(index.Open(WriteTemp("root.kwd", root).c_str(), true));
    EXPECT_EQ(index.FindEntry(0), nullptr);
    EXPECT_EQ(index.FindPrefix("Star 5"), 0);
    // Root offsets near the top of 32 bits must not wrap round to the page's start.
    for (uint32_t at : {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFF801u}) {
        Set32(root, 16, at);
        ASSERT_TRUE(index.Open(WriteTemp("root.kwd", root).c_str(), true));
        EXPECT_EQ(index.FindEntry(0), nullptr) << at;
        EXPECT_EQ(index.FindPrefix("Star 5"), 0) << at;
    }
    auto count = good;
    Set32(count, 12, 0x7FFFFFFF);
    ASSERT_TRUE(index.Open(WriteTemp("count.kwd", count).c_str(), true));
    EXPECT_EQ(index.FindEntry(5000000), nullptr);
    EXPECT_EQ(TextOf(index, 2999), "Star 3000");
    // Page 0's root list points at page 1 ...; make page 1 an interior list pointing at
    // itself.
    std::vector<uint8_t> loop(2 * 2048, 0);
    std::memcpy(loop.data(), "INKW", 4);
    Set32(loop, 12, 5);
    Set32(loop, 16, 20);
    Set16(loop, 20, 16);   // root: interior node of 5 entries, page 1, name "Z"
    Set32(loop, 24, 5);
    Set32(loop, 28, 1);
    loop[32] = 'Z';
    Set16(loop, 2048, 16);   // page 1: the same node again, below it page 1
    Set32(loop, 2048 + 4, 5);
    Set32(loop, 2048 + 8, 1);
    loop[2048 + 12] = 'Z';
    ASSERT_TRUE(index.Open(WriteTemp("loop.kwd", loop).c_str(), true));
    EXPECT_EQ(index.FindEntry(2), nullptr);
    EXPECT_EQ(index.FindPrefix("A"), 0);
    EXPECT_EQ(index.FindPrefix("ZZ"), 5);
    // A leaf node whose topics reach past it ends its list.
    auto topics = NumberedIndex(2);
    Set16(topics, 2048 + 2, 600);
    ASSERT_TRUE(index.Open(WriteTemp("topics.kwd", topics).c_str(), true));
    EXPECT_EQ(index.FindEntry(0), nullptr);
    EXPECT_EQ(index.GetItemData(nullptr, 0, 1), 0);
}

TEST(FindIndex, TheWriterRefusesWhatTheReaderCannotHold)
{
    std::string why;
    EXPECT_TRUE(WriteKeywordIndex({{"", {1}}}, false, &why).empty());
    EXPECT_NE(why.find("1 to 255"), std::string::npos);
    EXPECT_TRUE(WriteKeywordIndex({{std::string(256, 'a'), {1}}}, false, &why).empty());
    EXPECT_TRUE(WriteKeywordIndex({{"Vega", {}}}, false, &why).empty());
    EXPECT_TRUE(WriteKeywordIndex({{"Vega", {0}}}, false, &why).empty());
    EXPECT_TRUE(WriteKeywordIndex({{"Vega", {1}}, {"VEGA", {2}}}, false, &why).empty());
    EXPECT_NE(why.find("sort as one"), std::string::npos);
    EXPECT_TRUE(WriteKeywordIndex({{"M 31", {1}}, {"m 31", {2}}}, true, &why).empty());
    // An empty index is one page and opens with no entries.
    const auto empty = WriteKeywordIndex({}, false, &why);
    ASSERT_EQ(empty.size(), 2048u);
    KeywordIndex index;
    ASSERT_TRUE(index.Open(WriteTemp("empty.kwd", empty).c_str(), false));
    EXPECT_EQ(index.GetCount(), 0);
    EXPECT_EQ(index.FindPrefix("A"), 0);

    TopicFileWriter topics;
    topics.AddTopic(1, 0, 1);   // over a line that does not exist
    EXPECT_TRUE(topics.Write(&why).empty());
    TopicFileWriter kinds;
    kinds.AddTopic(8, kinds.AddLine("SET", "ZOOM VALUE 1"), 1);
    EXPECT_TRUE(kinds.Write(&why).empty());
    TopicFileWriter longTopic;   // more lines than the dialog's link can count
    const uint32_t first = longTopic.AddLine("SET", "ZOOM VALUE 1");
    for (int i = 0; i < 255; ++i)
        longTopic.AddLine("SET", "ZOOM VALUE 1");
    longTopic.AddTopic(1, first, 256);
    EXPECT_TRUE(longTopic.Write(&why).empty());
    EXPECT_NE(why.find("255 lines"), std::string::npos);
    TopicFileWriter many;   // more record pages than page 0 counts
    for (int i = 0; i < 2100 * 2; ++i)
        many.AddLine("LOAD DIALOG INFO", std::string(1000, 'x'));
    EXPECT_TRUE(many.Write(&why).empty());
    EXPECT_NE(why.find("record pages"), std::string::npos);
}

namespace {

// A topic file of three topics (kinds 3, 1, 0) of one object and a two-line topic.
std::vector<uint8_t> ObjectTopics()
{
    TopicFileWriter w;
    const uint32_t owner = w.AddLine("SET POSITION OWNER", "6 4");
    w.AddLine("SET POSITION TYPE", "2");
    w.AddLine("SET POSITION VALUE", "0.000000 0.000000 0.000020053761");
    const uint32_t centre = w.AddLine("SET DIRECTION CENTERON", "6 4");
    w.AddLine("SET DIRECTION TYPE", "2");
    const uint32_t info = w.AddLine("LOAD DIALOG INFO", "6 4");
    w.AddTopic(3, info, 1);     // 1 Information
    w.AddTopic(1, centre, 1);   // 2 Look at
    w.AddTopic(0, owner, 3);    // 3 Locate on
    w.AddTopic(2, centre, 2);   // 4 Lock on
    return w.Write(nullptr);
}

}  // namespace

TEST(FindTopics, TopicsSortByClassAndGiveTheirCommandText)
{
    TopicList list;
    ASSERT_TRUE(list.Open(WriteTemp("object.idx", ObjectTopics()).c_str()));
    EXPECT_EQ(list.GetTopicCount(), 4u);
    EXPECT_EQ(list.GetLineCount(), 6u);
    const uint32_t ids[] = {1, 2, 3};
    list.SetTopics(ids, 3);
    const char* expected[] = {"Look at %s", "Locate on %s", "Information on %s"};
    for (int i = 0; i < 3; ++i) {
        char title[64] = "";
        int lines = 0, first = 0;
        ASSERT_TRUE(list.GetSortedTopic(i, title, sizeof title, &lines, &first));
        EXPECT_STREQ(title, expected[i]);
    }
    EXPECT_FALSE(list.GetSortedTopic(3, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(TopicTitle("Look at %s", "Jupiter"), "Look at Jupiter");
    EXPECT_EQ(TopicTitle("No keyword", "Jupiter"), "No keyword");

    char line[300];
    ASSERT_TRUE(list.GetLine(4, line, sizeof line));
    EXPECT_STREQ(line, "SET DIRECTION CENTERON 6 4");
    ASSERT_TRUE(list.GetLine(4, line, 12));
    EXPECT_STREQ(line, "SET DIRECTI") << "cut to the room";
    EXPECT_FALSE(list.GetLine(0, line, sizeof line));
    EXPECT_FALSE(list.GetLine(7, line, sizeof line));
    int lines = 0, first = 0;
    ASSERT_TRUE(list.GetTopic(4, nullptr, 0, &lines, &first, nullptr));
    EXPECT_EQ(list.CommandText(uint32_t(first), uint32_t(lines), 256),
              "SET DIRECTION CENTERON 6 4;\nSET DIRECTION TYPE 2;");
    EXPECT_EQ(list.CommandText(5, 3, 256), "LOAD DIALOG INFO 6 4;") << "stops at the first missing line";
    EXPECT_FALSE(list.GetTopic(5, nullptr, 0, nullptr, nullptr, nullptr));
    EXPECT_FALSE(list.GetTopic(0, nullptr, 0, nullptr, nullptr, nullptr));

    const struct {
        const char* text;
        int classCode;
    } kinds[] = {{"0", 2}, {"1", 0}, {"2", 1}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7 photo", 7},
                 {"8", -1}, {"12", -1}, {"-1", -1}, {"", 2}};
    for (const auto& k : kinds)
        EXPECT_EQ(TopicTitleFormat(nullptr, 0, k.text), k.classCode) << k.text;
}

TEST(FindTopics, RecordsAreFoundPageByPageAndDamageIsRefused)
{
    auto bytes = ObjectTopics();
    // Page 1 holding no records: record 1 is looked for on page 2.
    std::vector<uint8_t> moved(bytes.begin(), bytes.begin() + 2048);
    moved.insert(moved.end(), 2048, 0);                            // an empty page 1
    moved.insert(moved.end(), bytes.begin() + 2048, bytes.end());  // records on page 2, verbs on 3
    moved[17] = moved[16];
    moved[16] = 0;
    Set32(moved, 12, 3);
    TopicFile file;
    ASSERT_TRUE(file.Open(WriteTemp("moved.idx", moved).c_str()));
    char title[64];
    int lines = 0, first = -1, c = -9;
    ASSERT_TRUE(file.GetTopic(1, title, sizeof title, &lines, &first, &c));
    EXPECT_STREQ(title, "Information on %s");
    EXPECT_EQ(c, 3);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(first, 5);
    char line[64];
    EXPECT_TRUE(file.GetLine(6, line, sizeof line));
    EXPECT_STREQ(line, "LOAD DIALOG INFO 6 4");

    // A wrong magic; a verb number past the verb table; a record size that runs off its
    // page; counts that promise records that are not there.
    auto magic = bytes;
    magic[3] = 'Q';
    EXPECT_FALSE(file.Open(WriteTemp("magic.idx", magic).c_str()));
    auto verb = bytes;
    size_t at = 2048;   // walk to record 5, the first line, by the sizes
    for (int r = 0; r < 4; ++r)
        at += size_t(verb[at] | verb[at + 1] << 8);
    Set16(verb, at + 2, 99);
    ASSERT_TRUE(file.Open(WriteTemp("verb.idx", verb).c_str()));
    EXPECT_FALSE(file.GetLine(1, line, sizeof line));
    EXPECT_TRUE(file.GetLine(2, line, sizeof line));
    auto size = bytes;
    Set16(size, 2048, 3000);
    ASSERT_TRUE(file.Open(WriteTemp("size.idx", size).c_str()));
    EXPECT_FALSE(file.GetTopic(1, nullptr, 0, nullptr, nullptr, nullptr));
    EXPECT_FALSE(file.GetTopic(2, nullptr, 0, nullptr, nullptr, nullptr));
    auto counts = bytes;
    Set32(counts, 4, 0xFFFFFFF0u);
    Set32(counts, 8, 0xFFFFFFF0u);
    std::memset(counts.data() + 16, 255, 2048 - 16);
    ASSERT_TRUE(file.Open(WriteTemp("counts.idx", counts).c_str()));
    EXPECT_FALSE(file.GetTopic(0xFFFFFF00u, nullptr, 0, nullptr, nullptr, nullptr));
    EXPECT_FALSE(file.GetLine(0xFFFFFF00u, line, sizeof line));
    EXPECT_FALSE(file.GetLine(15, line, sizeof line));
}
