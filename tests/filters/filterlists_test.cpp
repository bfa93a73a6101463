// The filter pages' lists from their files' bytes: only whole records count, however long
// the file; the user catalogues' records follow their header; the comet index's sets; the
// spacecraft's mission phases along their chain.
#include "filters/asteroidlist.h"
#include "filters/filterlists.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

void PutName(std::vector<uint8_t>& file, size_t at, const std::string& name)
{
    std::memcpy(file.data() + at, name.data(), name.size());
}
void PutLe32(std::vector<uint8_t>& file, size_t at, int32_t v) { std::memcpy(file.data() + at, &v, 4); }
void PutLeDouble(std::vector<uint8_t>& file, size_t at, double v) { std::memcpy(file.data() + at, &v, 8); }
void PutBe16(std::vector<uint8_t>& file, size_t at, int v)
{
    file[at] = uint8_t(v >> 8);
    file[at + 1] = uint8_t(v);
}
void PutBe32(std::vector<uint8_t>& file, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        file[at + size_t(i)] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}
void PutBeDouble(std::vector<uint8_t>& file, size_t at, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        file[at + size_t(i)] = uint8_t(bits >> (56 - 8 * i));
}

// A user catalogue of these names (ids 10, 11, ...) with `extra` bytes of a record cut
// short after them.
std::vector<uint8_t> UserFile(const UserRecordLayout& l, const std::vector<std::string>& names, size_t extra = 0)
{
    std::vector<uint8_t> file(kUserCatalogueHeader + l.recordSize * names.size() + extra, 0);
    for (size_t i = 0; i < names.size(); ++i) {
        const size_t at = kUserCatalogueHeader + l.recordSize * i;
        PutName(file, at, names[i]);
        PutLe32(file, at + l.idOffset, int32_t(10 + i));
    }
    if (extra)
        PutName(file, file.size() - extra, std::string(std::min<size_t>(extra, 5), 'a'));
    return file;
}

}  // namespace

TEST(FilterLists, UserCataloguesCountWholeRecordsAfterTheirHeader)
{
    const struct {
        size_t size, record, count;
    } cases[] = {
        {0, 136, 0}, {3, 136, 0}, {4, 136, 0}, {139, 136, 0}, {140, 136, 1},
        // A file as long as whole records counted from its start, not after its header.
        {136, 136, 0}, {272, 136, 1}, {276, 136, 2}, {4 + 144 * 3, 144, 3}, {100, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserRecordCount(c.size, c.record), c.count) << c.size << " bytes of " << c.record;

    for (const UserRecordLayout& l : {kUserAsteroidRecords, kUserCometRecords, kUserSpacecraftRecords}) {
        SCOPED_TRACE(l.recordSize);
        const std::vector<uint8_t> file = UserFile(l, {"Vesta", "ceres"}, l.recordSize - 1);
        const std::vector<UserRecordRow> rows = ReadUserRecords(file, l);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].name, "ceres");
        EXPECT_EQ(rows[1].id, 11);
        int32_t id = 0;
        EXPECT_TRUE(FindUserRecord(file, l, "CERES", id));
        EXPECT_EQ(id, 11);
        EXPECT_FALSE(FindUserRecord(file, l, "aaaaa", id)) << "the cut record is none";
        EXPECT_FALSE(FindUserRecord(file, l, nullptr, id));
    }
    // A name filling its field has no zero: it ends with the field.
    std::vector<uint8_t> full = UserFile(kUserCometRecords, {"x"});
    std::memset(full.data() + kUserCatalogueHeader, 'N', 16);
    EXPECT_EQ(ReadUserRecords(full, kUserCometRecords)[0].name, std::string(16, 'N'));
    // A layout whose id lies outside its record reads nothing.
    EXPECT_TRUE(ReadUserRecords(full, UserRecordLayout{16, 16, 14}).empty());
}

TEST(FilterLists, TheAsteroidListTakesWholeRecordsOnly)
{
    // The user file: two records and most of a third; sorting them stays inside the file.
    CAsteroidListWnd list;
    list.Assign(1, UserFile(kUserAsteroidRecords, {"Zephyr", "alpha"}, 135));
    ASSERT_EQ(list.GetCount(), 2);
    list.SortUserRecords();
    CString text;
    list.GetItemText(0, text);
    EXPECT_EQ(std::string(text), "alpha");
    list.GetItemText(1, text);
    EXPECT_EQ(std::string(text), "Zephyr");
    list.GetItemText(2, text);
    EXPECT_EQ(std::string(text), "");
    EXPECT_EQ(list.CatalogueIndex(0), -1) << "user rows have no catalogue index";
    // 272 bytes: one record after the header, not two.
    list.Assign(1, std::vector<uint8_t>(272, 'b'));
    EXPECT_EQ(list.GetCount(), 1);
    list.SortUserRecords();

    // The index: 20-byte records, a big-endian catalogue index and the name.
    std::vector<uint8_t> index(20 * 2 + 19, 0);
    PutBe16(index, 0, -2);
    PutName(index, 2, "Ceres");
    PutBe16(index, 20, 700);
    PutName(index, 22, std::string(18, 'P'));
    list.Assign(0, index);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.CatalogueIndex(0), -2);
    EXPECT_EQ(list.CatalogueIndex(1), 700);
    EXPECT_EQ(list.CatalogueIndex(2), -1);
    list.GetItemText(1, text);
    EXPECT_EQ(std::string(text), std::string(18, 'P'));
    list.Assign(0, {});
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(FilterLists, TheCometIndexGivesEachNameItsSets)
{
    std::vector<uint8_t> file(kCometIndexRecord * 2 + 51, 0);
    PutName(file, 0, "1P/Halley");
    PutBe16(file, 48, 3);
    PutBe16(file, 50, 5);
    PutName(file, 52, std::string(48, 'C'));
    PutBe16(file, 52 + 48, -1);
    PutBe16(file, 52 + 50, 0x7FFF);
    const std::vector<CometIndexRow> rows = ReadCometIndex(file);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "1P/Halley");
    EXPECT_EQ(rows[0].first, 3);
    EXPECT_EQ(rows[0].last, 5);
    EXPECT_EQ(rows[1].name, std::string(48, 'C'));
    EXPECT_EQ(rows[1].first, -1);
    EXPECT_EQ(rows[1].last, 0x7FFF);
    EXPECT_TRUE(ReadCometIndex(std::vector<uint8_t>(51, 'x')).empty());
}

TEST(FilterLists, MissionPhasesFollowTheirChainInsideTheFile)
{
    // Two craft; the first's phases (key 7) are the file's second and third records, the
    // third saying none follows; the second's key is not in the file.
    std::vector<uint8_t> desc(kSpacecraftDescRecord * 3, 0);
    PutName(desc, 0, "Probe");
    PutBe16(desc, 82, 7);
    PutName(desc, 84, "Lander");
    PutBe16(desc, 84 + 82, 9);
    PutName(desc, 168, "Lost");
    PutBe16(desc, 168 + 82, -3);
    std::vector<uint8_t> phases(kSpacecraftPhaseRecord * 4 + 100, 0);
    auto phase = [&](size_t i, const char* name, int key, int next, double start, double end) {
        const size_t at = kSpacecraftPhaseRecord * i;
        PutName(phases, at, name);
        PutBe16(phases, at + 82, key);
        PutBe16(phases, at + 114, next);
        PutBeDouble(phases, at + 138, start);
        PutBeDouble(phases, at + 146, end);
    };
    phase(0, "Other", 2, 0, 2450000.5, 2450001);
    phase(1, "Launch", 7, 1, 2451000.25, 2451001.75);
    phase(2, "Cruise", 7, 0, std::nan(""), 1e12);
    phase(3, "Beyond", 7, 0, 2452000, 2452001);
    // The first phase starts at an exact day and fraction.
    PutBe16(phases, kSpacecraftPhaseRecord + 116, 3);
    PutBe32(phases, kSpacecraftPhaseRecord + 202, 2451000);
    PutBeDouble(phases, kSpacecraftPhaseRecord + 206, 0.125);

    EXPECT_EQ(ReadSpacecraftNames(desc), (std::vector<std::string>{"Probe", "Lander", "Lost"}));
    EXPECT_EQ(FindSpacecraft(desc, "LANDER"), 1);
    EXPECT_EQ(FindSpacecraft(desc, "Nobody"), -1);
    const std::vector<MissionPhase> probe = ReadMissionPhases(desc, phases, "probe", 15);
    ASSERT_EQ(probe.size(), 2u);
    EXPECT_EQ(probe[0].name, "Launch");
    EXPECT_EQ(probe[0].startDay, 2451000);
    EXPECT_EQ(probe[0].startFraction, 0.125);
    EXPECT_EQ(probe[0].endDay, 2451001);
    EXPECT_DOUBLE_EQ(probe[0].endFraction, 0.75);
    // Dates that are none read as day 0.
    EXPECT_EQ(probe[1].name, "Cruise");
    EXPECT_EQ(probe[1].startDay, 0);
    EXPECT_EQ(probe[1].endDay, 0);
    EXPECT_EQ(ReadMissionPhases(desc, phases, "Probe", 1).size(), 1u);
    EXPECT_TRUE(ReadMissionPhases(desc, phases, "Lander", 15).empty());
    EXPECT_TRUE(ReadMissionPhases(desc, phases, "Lost", 15).empty()) << "a negative key";
    // A chain running to the file's end stops there.
    phase(2, "Cruise", 7, 1, 2451002, 2451003);
    phase(3, "Beyond", 7, 1, 2452000, 2452001);
    EXPECT_EQ(ReadMissionPhases(desc, phases, "Probe", 15).size(), 3u);
    // Files cut anywhere.
    for (size_t cut : {size_t(0), size_t(83), size_t(85), size_t(289), size_t(300)}) {
        const std::vector<uint8_t> d(desc.begin(), desc.begin() + std::min(cut, desc.size()));
        const std::vector<uint8_t> p(phases.begin(), phases.begin() + std::min(cut, phases.size()));
        EXPECT_LE(ReadMissionPhases(d, phases, "Probe", 15).size(), 3u);
        EXPECT_TRUE(ReadMissionPhases(desc, p, "Probe", 15).empty()) << cut;
    }
}

TEST(FilterLists, AUserCraftHasOnePhaseFromItsEpochOrValidity)
{
    std::vector<uint8_t> user = UserFile(kUserSpacecraftRecords, {"Sat", "Kite"}, 200);
    const size_t sat = kUserCatalogueHeader, kite = sat + kUserSpacecraftRecords.recordSize;
    PutLe32(user, sat + 134, 2);
    PutLe32(user, sat + 138, 2460000);
    PutLeDouble(user, sat + 222, 0.5);
    PutLeDouble(user, sat + 150, 2460010.25);
    PutLe32(user, kite + 134, 1);
    PutLeDouble(user, kite + 142, 2459000.75);
    PutLeDouble(user, kite + 150, std::numeric_limits<double>::infinity());
    MissionPhase p;
    ASSERT_TRUE(ReadUserMission(user, "sat", p));
    EXPECT_EQ(p.name, "Sat");
    EXPECT_EQ(p.startDay, 2460000);
    EXPECT_EQ(p.startFraction, 0.5);
    EXPECT_EQ(p.endDay, 2460010);
    EXPECT_EQ(p.endFraction, 0.25);
    ASSERT_TRUE(ReadUserMission(user, "KITE", p));
    EXPECT_EQ(p.startDay, 2459000);
    EXPECT_EQ(p.startFraction, 0.75);
    EXPECT_EQ(p.endDay, 0);
    EXPECT_FALSE(ReadUserMission(user, "aaaaa", p)) << "the cut record is none";
    EXPECT_FALSE(ReadUserMission(std::vector<uint8_t>(user.begin(), user.begin() + 317), "Sat", p));
}
