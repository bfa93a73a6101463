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

    UserCatalogFile current;
    const UserFileStatus status = ReadUserCatalogFile(target, *kind, current);
    if (status != UserFileStatus::Ok && status != UserFileStatus::Missing) {
        ReportUserFileStatus(status, target);
        return;
    }
    // The target's kind word (the source's for a new file) and its whole records: an
    // incomplete last record is dropped, so the added records start on a record boundary.
    std::vector<uint8_t> out;
    if (current.bytes.size() < 4)
        out.assign(probe.bytes.begin(), probe.bytes.begin() + 4);
    else
        out.assign(current.bytes.begin(), current.bytes.begin() + 4 + current.count * kind->recordSize);
    // Where each name of the target is (several records may share one), found at once for
    // each record of the file: a walk through the target for each would take a time that
    // grows with the product of the two counts.
    std::unordered_map<std::string, std::vector<size_t>> names;
    int32_t lastId = 0;
    for (size_t i = 0; i < current.count; ++i) {
        names[UserRecordName(current.Record(i), *kind)].push_back(i);
        lastId = UserRecordId(current.Record(i), *kind);
    }
    int32_t id = lastId + 1;
    int added = 0, replaced = 0;
    // A name the target holds already: the user says whether the file's record replaces
    // it (keeping the id that the target's record had), for this one or for all the rest.
    enum { kAsk, kReplaceAll, kSkipAll } duplicates = kAsk;
    for (size_t i = 0; i < sourceCount; ++i) {
        std::vector<uint8_t> record(probe.bytes.begin() + 4 + i * kind->recordSize,
                                    probe.bytes.begin() + 4 + (i + 1) * kind->recordSize);
        const std::string name = UserRecordName(record.data(), *kind);
        if (const auto there = names.find(name); there != names.end()) {
            bool replace = duplicates == kReplaceAll;
            if (duplicates == kAsk) {
                const std::string text = Format(IDS_OBJECT_EXISTS, Str(kind->singularName).c_str(), name.c_str()) +
                                         "\n\nReplace it with the one from the file?";
                switch (AfxMessageBox(text.c_str(), MB_YESNOTOALL | MB_ICONQUESTION | MB_DEFBUTTON2)) {
                case IDYESTOALL: duplicates = kReplaceAll; [[fallthrough]];
                case IDYES: replace = true; break;
                case IDNOTOALL: duplicates = kSkipAll; break;
                default: break;
                }
            }
            if (!replace)
                continue;
            for (const size_t k : there->second) {
                uint8_t* old = out.data() + 4 + k * kind->recordSize;
                const int32_t oldId = UserRecordId(old, *kind);
                std::memcpy(old, record.data(), kind->recordSize);
                GiveId(old, *kind, oldId);
            }
            ++replaced;
            continue;
        }
        // A spacecraft's id comes from its name, as the Spacecraft page gives it; the other
        // kinds are numbered on from the file's last record.
        if (kind->kind == UserCatalogKind::Spacecraft)
            GiveId(record.data(), *kind, HashObjectName(name.c_str()));
        else
            GiveId(record.data(), *kind, id++);
        out.insert(out.end(), record.begin(), record.end());
        ++added;
    }
    const bool write = added || replaced || current.bytes.size() < 4;
    if (write && !WriteUserCatalogBytes(target, out))
        return;
    if (write)
        LayersTakeTheFile(kind->kind, replaced > 0);
    const std::string summary =
        Summary(source, target, *kind, sourceCount, added, replaced, write ? IncompleteTailBytes(current) : 0);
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
