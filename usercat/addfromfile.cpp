#include "usercat/addfromfile.h"
#include "framework/skyutil.h"
#include "platform/afx.h"
#include "platform/doc_filedialog.h"
#include "platform/msgbox_toall.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/nonstellars.h"
#include "sky/sky.h"
#include "sky/spacecraft.h"
#include "sky/stars.h"
#include "usercat/usercatfiles.h"
#include "document/nx3doc.h"
#include "res/resids.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

std::string Str(unsigned id)
{
    CString s;
    s.LoadString(id);
    return (LPCSTR)s;
}

std::string Format(unsigned id, const char* a, const char* b = "")
{
    CString s;
    s.Format(id, a, b);
    return (LPCSTR)s;
}

std::string FormatInt(unsigned id, int n)
{
    CString s;
    s.Format(id, n);
    return (LPCSTR)s;
}

bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

std::string Summary(const std::string& source, const std::string& target, const UserKindInfo& kind, size_t count,
                    int added, int replaced, size_t droppedTail)
{
    const std::string singular = Str(kind.singularName), plural = Str(kind.pluralName);
    std::string text;
    if (Str(IDS_DIARY_LANGUAGE) == "English") {
        text = Format(IDS_FILE_NAME_QUOTED, source.c_str()) + " ";
        text += count ? FormatInt(IDS_CONTAINS_COUNT, int(count)) : Str(IDS_DOES_NOT_CONTAIN_ANY);
        text += " " + (count < 2 ? singular : plural);
        text += "\n\n" + (added ? std::to_string(added) : Str(IDS_NO)) + " " + Str(IDS_NEW) + " ";
        text += (added == 1 ? singular : plural) + " " + Str(IDS_HAVE_BEEN_ADDED_TO) + "\n\n";
        text += Format(IDS_FILE_NAME_QUOTED, target.c_str());
    } else {
        text = Format(IDS_TYPE_OBJECTS_FORMAT, plural.c_str()) + "\n\n" + Format(IDS_FILE_NAME_QUOTED, source.c_str()) + "\n" + FormatInt(IDS_CONTAINS_COUNT, int(count)) +
               "\n" + (added ? FormatInt(IDS_HAVE_BEEN_ADDED_TO, added) : Str(IDS_NO));
    }
    if (replaced)
        text += "\n\n" + std::to_string(replaced) + " " + (replaced == 1 ? singular : plural) + " replaced.";
    if (droppedTail)
        text += "\n\n" + DroppedTailText(target, droppedTail);
    return text;
}

// A spacecraft holds its id twice: at its id field and in its integration data. The
// layer finds the craft by the first; the two never disagree.
constexpr size_t kSpacecraftIdCopy = 230;

void GiveId(uint8_t* record, const UserKindInfo& kind, int32_t id)
{
    SetUserRecordId(record, kind, id);
    if (kind.kind == UserCatalogKind::Spacecraft)
        std::memcpy(record + kSpacecraftIdCopy, &id, 4);
}

// The sky's layers take what the file now holds, as after a record added or replaced on
// the user-objects pages: the stars and deep-sky objects they keep in memory are read
// again, the spacecraft file is opened afresh, and a replaced body that a layer holds
// (or integrates) is read again before it is shown.
void LayersTakeTheFile(UserCatalogKind kind, bool replaced)
{
    T_Sky* sky = GetSky();
    if (!sky)
        return;
    switch (kind) {
    case UserCatalogKind::Star:
        if (T_Stars* stars = sky->GetStarsLayer())
            stars->LoadUserStars();
        break;
    case UserCatalogKind::DeepSky:
        if (T_NonStellars* deep = sky->GetNonStellarsLayer())
            deep->LoadUserDeepSky();
        break;
    case UserCatalogKind::Spacecraft:
        if (T_SpaceCraft* craft = sky->GetSpaceCraftLayer()) {
            craft->CloseUserFile();
            if (replaced)
                craft->ForgetSelection();
        }
        break;
    case UserCatalogKind::Asteroid:
        if (T_Asteroids* asteroids = sky->GetAsteroidsLayer(); asteroids && replaced)
            asteroids->ForgetSelection();
        break;
    case UserCatalogKind::Comet:
        if (T_Comets* comets = sky->GetCometsLayer(); comets && replaced)
            comets->ForgetSelection();
        break;
    }
}

// The user's answers to "already exists, replace it?", one for each record of the file
// that met a name of the target, and an answer for all from the record where it was given.
class DuplicateAnswers {
public:
    explicit DuplicateAnswers(size_t count) : m_answer(count, kNotAsked) {}
    // Whether record i replaces its namesakes; false with *known false when not asked yet.
    bool Replaces(size_t i, bool* known) const
    {
        *known = true;
        if (m_answer[i] != kNotAsked)
            return m_answer[i] == kYes;
        if (i >= m_allFrom)
            return m_allYes;
        *known = false;
        return false;
    }
    // Asks about the records in `records` (in file order) that no answer covers yet.
    void Ask(const std::vector<size_t>& records, const uint8_t* sourceRecords, const UserKindInfo& kind)
    {
        for (const size_t i : records) {
            bool known;
            Replaces(i, &known);
            if (known)
                continue;
            const std::string name = UserRecordName(sourceRecords + i * kind.recordSize, kind);
            const std::string text = Format(IDS_OBJECT_EXISTS, Str(kind.singularName).c_str(), name.c_str()) +
                                     "\n\nReplace it with the one from the file?";
            const int answer = AfxMessageBox(text.c_str(), MB_YESNOTOALL | MB_ICONQUESTION | MB_DEFBUTTON2);
            m_answer[i] = answer == IDYES || answer == IDYESTOALL ? kYes : kNo;
            if (answer == IDYESTOALL || answer == IDNOTOALL) {
                m_allFrom = std::min(m_allFrom, i);
                m_allYes = answer == IDYESTOALL;
            }
        }
    }

private:
    enum : int8_t { kNotAsked, kYes, kNo };
    std::vector<int8_t> m_answer;
    size_t m_allFrom = SIZE_MAX;
    bool m_allYes = false;
};

// The target as it is now with the file's records merged in: a record of a name the target
// holds replaces every record of that name (each keeping its id) when the user said so, the
// others are added behind the target's whole records. Work in proportion to the two counts.
struct Merge {
    std::vector<uint8_t> out;
    int added = 0, replaced = 0;
    std::vector<size_t> unanswered;   // records of names the target holds, not asked about yet
    bool idsRunOut = false;
    int32_t lastId = 0;
};

Merge MergeInto(const UserCatalogFile& now, const uint8_t* sourceHead, const uint8_t* sourceRecords,
                size_t sourceCount, const UserKindInfo& kind, const DuplicateAnswers& answers)
{
    Merge m;
    // The target's kind word (the source's for a new file) and its whole records: an
    // incomplete last record is dropped, so the added records start on a record boundary.
    if (now.bytes.size() < 4)
        m.out.assign(sourceHead, sourceHead + 4);
    else
        m.out.assign(now.bytes.begin(), now.bytes.begin() + 4 + now.count * kind.recordSize);
    // Where each name of the target is (several records may share one), and the last
    // record of the file that replaces them.
    struct Namesake {
        std::vector<size_t> at;
        size_t replacement = SIZE_MAX;
    };
    std::unordered_map<std::string, Namesake> names;
    names.reserve(now.count);
    for (size_t i = 0; i < now.count; ++i)
        names[UserRecordName(now.Record(i), kind)].at.push_back(i);
    m.lastId = now.count ? UserRecordId(now.Record(now.count - 1), kind) : 0;
    // The kinds other than spacecraft are numbered on from the target's last record; a
    // number past the highest an id can hold is never given.
    int64_t id = int64_t(m.lastId) + 1;
    std::vector<size_t> additions;
    for (size_t i = 0; i < sourceCount; ++i) {
        const uint8_t* record = sourceRecords + i * kind.recordSize;
        const auto there = names.find(UserRecordName(record, kind));
        if (there == names.end()) {
            additions.push_back(i);
            continue;
        }
        bool known;
        if (answers.Replaces(i, &known)) {
            there->second.replacement = i;
            ++m.replaced;
        } else if (!known) {
            m.unanswered.push_back(i);
        }
    }
    m.added = int(additions.size());
    if (!m.unanswered.empty())
        return m;
    if (kind.kind != UserCatalogKind::Spacecraft && int64_t(additions.size()) > int64_t(INT32_MAX) - id + 1) {
        m.idsRunOut = true;
        return m;
    }
    for (auto& [name, namesake] : names) {
        if (namesake.replacement == SIZE_MAX)
            continue;
        const uint8_t* record = sourceRecords + namesake.replacement * kind.recordSize;
        for (const size_t k : namesake.at) {
            uint8_t* old = m.out.data() + 4 + k * kind.recordSize;
            const int32_t oldId = UserRecordId(old, kind);
            std::memcpy(old, record, kind.recordSize);
            GiveId(old, kind, oldId);
        }
    }
    m.out.reserve(m.out.size() + additions.size() * kind.recordSize);
    for (const size_t i : additions) {
        const uint8_t* record = sourceRecords + i * kind.recordSize;
        const size_t at = m.out.size();
        m.out.insert(m.out.end(), record, record + kind.recordSize);
        uint8_t* added = m.out.data() + at;
        // A spacecraft's id comes from its name, as the Spacecraft page gives it.
        if (kind.kind == UserCatalogKind::Spacecraft)
            GiveId(added, kind, HashObjectName(UserRecordName(added, kind).c_str()));
        else
            GiveId(added, kind, int32_t(id++));
    }
    return m;
}

}  // namespace

void AddUserObjectsFromPath(const std::string& source)
{
    // The kind word, then whole records of that kind.
    UserCatalogFile probe;
    UserKindInfo anyKind = UserKindAt(0);
    anyKind.recordSize = 1;
    if (ReadUserCatalogFile(source, anyKind, probe) == UserFileStatus::Missing)
        return;
    int32_t kindWord = 0;
    if (probe.bytes.size() >= 4)
        std::memcpy(&kindWord, probe.bytes.data(), 4);
    const UserKindInfo* kind = UserKindOfFile(kindWord);
    if (!probe.exists || probe.bytes.size() < 4 || !kind || (probe.bytes.size() - 4) % kind->recordSize != 0) {
        const std::string text = Format(IDS_FILE_NAME_QUOTED, source.c_str()) + " " + Str(IDS_INCORRECT_FORMAT);
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const size_t sourceCount = (probe.bytes.size() - 4) / kind->recordSize;

    const UserCatalogPaths paths = GetUserCatalogPaths(0);
    const std::string target = UserFolderPath(paths) + "/" + kind->fileName;
    if (SameFile(source, target))
        return;   // a file is never merged into itself
    if (!EnsureUserCatalogFolder(paths))
        return;
    const std::string question = Str(IDS_DO_YOU_WANT) + " " + Str(IDS_TO_ADD) + " " + Str(IDS_NEW) + " " + Str(kind->pluralName) + "?\n\n" +
                                 Format(IDS_FROM_TO_FILES, source.c_str(), target.c_str());
    if (AfxMessageBox(question.c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;

    // Another copy of the program may write the target while the user answers: the merge
    // is made under the lock with the target as it is then, and the names another copy
    // brought in meanwhile are asked about (with the lock let go) before it is made again.
    const uint8_t* sourceRecords = probe.bytes.data() + 4;
    DuplicateAnswers answers(sourceCount);
    Merge merged;
    UserCatalogFile current;
    UserRewriteResult result;
    for (;;) {
        result = RewriteUserCatalog(
            target, *kind, true,
            [&](const UserCatalogFile& now, std::vector<uint8_t>& out) {
                merged = MergeInto(now, probe.bytes.data(), sourceRecords, sourceCount, *kind, answers);
                if (!merged.unanswered.empty() || merged.idsRunOut ||
                    !(merged.added || merged.replaced || now.bytes.size() < 4))
                    return UserRewriteStep::Keep;
                out = std::move(merged.out);
                return UserRewriteStep::Write;
            },
            &current);
        if (result != UserRewriteResult::Kept || merged.unanswered.empty())
            break;
        answers.Ask(merged.unanswered, sourceRecords, *kind);
    }
    if (result == UserRewriteResult::Failed)
        return;
    if (merged.idsRunOut) {
        const std::string text = UserIdsRunOutText(target, *kind, merged.lastId, size_t(merged.added));
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const bool written = result == UserRewriteResult::Written;
    if (written)
        LayersTakeTheFile(kind->kind, merged.replaced > 0);
    const std::string summary = Summary(source, target, *kind, sourceCount, merged.added, merged.replaced,
                                        written ? IncompleteTailBytes(current) : 0);
    AfxMessageBox(summary.c_str(), MB_OK | MB_ICONINFORMATION);
}

void AddUserObjectsFromFile()
{
    const std::string filter = Str(IDS_ADD_FILE_FILTER) + "|*.ctl||";
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                       filter.c_str());
    const std::string title = Str(IDS_ADD_FROM_FILE_TITLE);
    char folder[256] = "";
    GetUserDataFolder(folder, sizeof folder);
    dialog.m_ofn.lpstrTitle = title.c_str();
    dialog.m_ofn.lpstrInitialDir = folder;
    dialog.m_strInitialDir = folder;
    if (dialog.DoModal() != IDOK)
        return;
    const std::string source = (LPCSTR)dialog.GetPathName();
    SetUserDataFolder(source.c_str());
    AddUserObjectsFromPath(source);
}
