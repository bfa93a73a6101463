// The filter box pages' lists over arbitrary bytes. The input holds seven files (see
// nxfuzz::SplitFiles): the asteroid name index, the comet name index, the spacecraft
// descriptions and their mission phases, and the user asteroid, comet and spacecraft
// catalogues. Each is read as its page reads it: every row's name and numbers, the
// asteroid list's sorting and typed-prefix search, each craft's mission phases; no row may
// claim more of a file than there is.
#include "filters/asteroidlist.h"
#include "filters/filterlists.h"
#include "fuzz_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// The asteroid list over one of its sources: the rows, their catalogue indexes, the user
// rows sorted, and a search for a typed prefix of a row's name.
void ReadAsteroidList(int source, const std::vector<uint8_t>& file)
{
    CAsteroidListWnd list;
    list.Assign(source, file);
    const size_t record = source == 1 ? CAsteroidListWnd::kUserRecord : CAsteroidListWnd::kIndexRecord;
    const size_t header = source == 1 ? CAsteroidListWnd::kUserHeader : 0;
    Check(list.GetCount() >= 0 && header + size_t(list.GetCount()) * record <= std::max(file.size(), header));
    if (source == 1)
        list.SortUserRecords();
    const int rows = std::min(list.GetCount(), 512);
    CString first;
    for (int i = -1; i <= rows; ++i) {
        CString text;
        list.GetItemText(i, text);
        if (i == 0)
            first = text;
        list.CatalogueIndex(i);
    }
    list.SelectPrefix(first.Left(3));
    list.SelectPrefix(first);
    list.SelectPrefix("");
    Check(list.GetCurSel() < list.GetCount());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto files = nxfuzz::SplitFiles(data, size, 7);
    const std::vector<uint8_t>&asteroidIndex = files[0], &cometIndex = files[1], &desc = files[2],
                               &phases = files[3], &userAsteroids = files[4], &userComets = files[5],
                               &userCraft = files[6];

    ReadAsteroidList(0, asteroidIndex);
    ReadAsteroidList(1, userAsteroids);

    const std::vector<CometIndexRow> comets = ReadCometIndex(cometIndex);
    Check(comets.size() * kCometIndexRecord <= cometIndex.size());
    for (const CometIndexRow& row : comets)
        Check(row.name.size() <= 48);

    const struct {
        const std::vector<uint8_t>& file;
        UserRecordLayout layout;
    } users[] = {{userAsteroids, kUserAsteroidRecords}, {userComets, kUserCometRecords}, {userCraft, kUserSpacecraftRecords}};
    for (const auto& u : users) {
        const std::vector<UserRecordRow> rows = ReadUserRecords(u.file, u.layout);
        Check(rows.size() == UserRecordCount(u.file.size(), u.layout.recordSize));
        Check(rows.empty() || kUserCatalogueHeader + rows.size() * u.layout.recordSize <= u.file.size());
        int32_t id = 0;
        for (size_t i = 0; i < rows.size() && i < 64; ++i) {
            Check(rows[i].name.size() <= u.layout.nameLength);
            Check(FindUserRecord(u.file, u.layout, rows[i].name.c_str(), id));
        }
        FindUserRecord(u.file, u.layout, "", id);
    }

    const std::vector<std::string> craft = ReadSpacecraftNames(desc);
    Check(craft.size() * kSpacecraftDescRecord <= desc.size());
    for (size_t i = 0; i < craft.size() && i < 64; ++i) {
        Check(FindSpacecraft(desc, craft[i].c_str()) >= 0);
        Check(ReadMissionPhases(desc, phases, craft[i].c_str(), 15).size() <= 15);
    }
    MissionPhase phase;
    const std::vector<UserRecordRow> userRows = ReadUserRecords(userCraft, kUserSpacecraftRecords);
    for (size_t i = 0; i < userRows.size() && i < 64; ++i)
        Check(ReadUserMission(userCraft, userRows[i].name.c_str(), phase));
    return 0;
}
