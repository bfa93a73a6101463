#include "usercat/usercatfiles.h"
#include "document/nx3doc.h"
#include "platform/core_regularfile.h"
#include "framework/codes.h"
#include "framework/skyutil.h"
#include "platform/afx.h"
#include "platform/core_atomicfile.h"
#include "platform/core_folderlock.h"
#include "res/resids.h"
#include "sky/usercatalog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sys/stat.h>

namespace {

constexpr const char* kSection = "Nimbolux 3";
constexpr const char* kIni = "TOLVAR.INI";

// Pages in sheet order: asteroids, comets, spacecraft, stars, deep sky.
const UserKindInfo kKinds[kUserKindCount] = {
    {UserCatalogKind::Asteroid, OBJ_ASTEROID, "user_Asteroids.ctl", 136, 16, 16, UserIdRule::NameHash, 29, 142},
    {UserCatalogKind::Comet, OBJ_COMET, "user_Comets.ctl", 144, 16, 16, UserIdRule::NameHash, 42, 143},
    {UserCatalogKind::Spacecraft, OBJ_SPACECRAFT, "user_Spacecraft.ctl", 314, 100, 100, UserIdRule::NameHash, 144, 33},
    {UserCatalogKind::Star, OBJ_STAR, "user_Stars.ctl", 100, 16, 16, UserIdRule::Sequence, 30, 145},
    {UserCatalogKind::DeepSky, OBJ_DEEPSKY, "user_DeepSky.ctl", 100, 36, 36, UserIdRule::Sequence, 32, 31},
};

void ReportFileError(int err, const std::string& path)
{
    CFileException e(CFileException::ErrnoToException(err), err, path.c_str());
    char text[512];
    e.GetErrorMessage(text, sizeof text);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// "Can not create folder", with the folder this system was asked to make.
void ReportCannotCreate(const std::string& folder)
{
    CString text;
    text.LoadString(IDS_CANNOT_CREATE_FOLDER);
    AfxMessageBox(CString(text + " \"" + folder.c_str() + "\"."), MB_OK | MB_ICONEXCLAMATION);
}

// A user with no home keeps the catalogue in the folder the run keeps for itself: the
// user is told so, once a run, before the first object goes there.
void TellWhenKeptForTheRunOnly(const std::string& userFolder)
{
    static bool told = false;
    if (told || !IsKeptForTheRunOnly((userFolder + "/" + kKinds[0].fileName).c_str()))
        return;
    told = true;
    const std::string text = "This user has no home folder: the user catalogue is kept in \"" + userFolder +
                             "\" for this run only, and the objects added to it are removed when the program ends."
                             "\n\nTo keep them, start the program with HOME (or XDG_DATA_HOME) naming a folder of your own.";
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
}

std::vector<uint8_t> KindWord(UserCatalogKind kind)
{
    const int32_t k = int32_t(kind);
    std::vector<uint8_t> out(4);
    std::memcpy(out.data(), &k, 4);
    return out;
}

// The file's kind word and whole records (an incomplete last record dropped). A file of
// at most 4 bytes gets the kind's own word when appended to; a rewrite keeps any 4 bytes.
std::vector<uint8_t> WholeRecords(const UserCatalogFile& f, const UserKindInfo& kind, bool append)
{
    if (f.bytes.size() < 4 || (append && f.bytes.size() == 4))
        return KindWord(kind.kind);
    return std::vector<uint8_t>(f.bytes.begin(), f.bytes.begin() + 4 + f.count * kind.recordSize);
}

// Tells the user when the old file's incomplete last record did not go into the new one.
void TellDroppedTail(const std::string& path, const UserCatalogFile& f)
{
    if (const size_t dropped = IncompleteTailBytes(f)) {
        const std::string text = DroppedTailText(path, dropped);
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
    }
}

}  // namespace

size_t IncompleteTailBytes(const UserCatalogFile& f)
{
    return f.bytes.size() > 4 ? f.bytes.size() - 4 - f.count * f.recordSize : 0;
}

std::string DroppedTailText(const std::string& path, size_t bytes)
{
    return "The last record of \"" + path + "\" was incomplete (" + std::to_string(bytes) +
           " bytes): it could not be read and has been left out of the file.";
}

const UserKindInfo& UserKindAt(int page)
{
    return kKinds[page >= 0 && page < kUserKindCount ? page : 0];
}

const UserKindInfo* UserKindOfFile(int32_t kindWord)
{
    for (const UserKindInfo& k : kKinds)
        if (int32_t(k.kind) == kindWord)
            return &k;
    return nullptr;
}

UserCatalogPaths GetUserCatalogPaths(int32_t objectType)
{
    char user[256] = "";
    GetPrivateProfileString(kSection, "USER", "\\User_Catalog", user, sizeof user, kIni);
    UserCatalogPaths p{UserCatalogWorkDir(), user, {}};
    std::string target = p.workDir + p.userDir;
    for (const UserKindInfo& k : kKinds)
        if (k.objectType == objectType)
            target += std::string("\\") + k.fileName;
    p.target = UserCatalogLocalPath(target);
    return p;
}

std::string UserFolderPath(const UserCatalogPaths& paths)
{
    return UserCatalogLocalPath(paths.workDir + paths.userDir);
}

bool EnsureUserCatalogFolder(const UserCatalogPaths& paths)
{
    const std::string work = UserCatalogLocalPath(paths.workDir);
    const std::string userFolder = UserFolderPath(paths);
    TellWhenKeptForTheRunOnly(userFolder);
    if (!SetCurrentDirectory(work.c_str())) {
        if (paths.workDir == DefaultUserCatalogWorkDir()) {
            // The user's own data folder is made without a question, with its parents.
            std::error_code ec;
            std::filesystem::create_directories(work, ec);
            if (ec)
                ReportCannotCreate(work);
        } else {
            CString question;
            question.Format(IDS_WORKING_FOLDER_MISSING, work.c_str());
            if (AfxMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
                const size_t slash = work.find_last_of('/');
                if (slash != std::string::npos && slash > 0)
                    CreateDirectory(work.substr(0, slash).c_str(), nullptr);
                if (!CreateDirectory(work.c_str(), nullptr))
                    ReportCannotCreate(work);
                else
                    WritePrivateProfileString(kSection, "WorkDir", paths.workDir.c_str(), kIni);
            }
        }
    }
    if (SetCurrentDirectory(work.c_str()) && !SetCurrentDirectory(userFolder.c_str())) {
        if (CreateDirectory(userFolder.c_str(), nullptr))
            WritePrivateProfileString(kSection, "USER", paths.userDir.c_str(), kIni);
        else
            ReportCannotCreate(userFolder);
    }
    return SetCurrentDirectory(userFolder.c_str()) != FALSE;
}

std::string UserRecordName(const uint8_t* record, const UserKindInfo& kind)
{
    const char* name = reinterpret_cast<const char*>(record);
    return std::string(name, strnlen(name, kind.nameSize));
}

int32_t UserRecordId(const uint8_t* record, const UserKindInfo& kind)
{
    int32_t id;
    std::memcpy(&id, record + kind.idOffset, 4);
    return id;
}

void SetUserRecordId(uint8_t* record, const UserKindInfo& kind, int32_t id)
{
    std::memcpy(record + kind.idOffset, &id, 4);
}

UserFileStatus ReadUserCatalogFile(const std::string& path, const UserKindInfo& kind, UserCatalogFile& out)
{
    out = UserCatalogFile{};
    out.recordSize = kind.recordSize;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return UserFileStatus::Missing;
    if (!S_ISREG(st.st_mode)) {
        errno = NXNotRegularFileErrno(st.st_mode);   // a folder, pipe or device is never opened
        return UserFileStatus::ReadError;
    }
    if (uint64_t(st.st_size) > kMaxUserCatalogBytes)
        return UserFileStatus::TooLarge;
    std::string bytes;
    if (!NXReadRegularFile(path, bytes, kMaxUserCatalogBytes))
        return UserFileStatus::ReadError;
    out.bytes.assign(bytes.begin(), bytes.end());
    const size_t got = out.bytes.size();
    out.exists = true;
    out.count = got > 4 ? (got - 4) / kind.recordSize : 0;
    return UserFileStatus::Ok;
}

std::vector<std::string> ReadUserRecordNames(const std::string& path, const UserKindInfo& kind)
{
    std::vector<std::string> names;
    UserCatalogFile f;
    const UserFileStatus status = ReadUserCatalogFile(path, kind, f);
    if (status != UserFileStatus::Missing)
        ReportUserFileStatus(status, path);
    if (status != UserFileStatus::Ok)
        return names;
    for (size_t i = 0; i < f.count; ++i)
        names.push_back(UserRecordName(f.Record(i), kind));
    return names;
}

void SortNamesAsTheListDoes(std::vector<std::string>& names)
{
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return NXCompareNoCase1252(a.c_str(), b.c_str()) < 0;
    });
}

bool FindUserRecord(const std::string& path, const UserKindInfo& kind, const std::string& name, uint8_t* record)
{
    UserCatalogFile f;
    if (ReadUserCatalogFile(path, kind, f) != UserFileStatus::Ok)
        return false;
    for (size_t i = 0; i < f.count; ++i)
        if (UserRecordName(f.Record(i), kind) == name) {
            std::memcpy(record, f.Record(i), kind.recordSize);
            return true;
        }
    return false;
}

int WriteUserCatalogBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const int err = NXReplaceFile(path, bytes.data(), bytes.size());
    if (err != 0) {
        ReportFileError(err, path);
        return 0;
    }
    return 1;
}

void ReportUserFileStatus(UserFileStatus status, const std::string& path)
{
    switch (status) {
    case UserFileStatus::Ok: break;
    case UserFileStatus::Missing: ReportFileError(ENOENT, path); break;
    case UserFileStatus::TooLarge: ReportFileError(EFBIG, path); break;
    case UserFileStatus::ReadError: ReportFileError(errno ? errno : EIO, path); break;
    }
}

UserRewriteResult RewriteUserCatalog(const std::string& path, const UserKindInfo& kind, bool missingIsEmpty,
                                     const UserRewriteBuild& build, UserCatalogFile* read)
{
    UserCatalogFile f;
    std::vector<uint8_t> out;
    UserFileStatus status = UserFileStatus::Ok;
    int err = 0;
    size_t tooLarge = 0;
    UserRewriteResult result = UserRewriteResult::Failed;
    {
        NXFolderLock lock(NXFolderOf(path));
        for (int attempt = 0; attempt < 8; ++attempt) {
            const NXDiskStamp stamp = NXDiskStamp::Of(path);
            status = ReadUserCatalogFile(path, kind, f);
            if (status != UserFileStatus::Ok && !(status == UserFileStatus::Missing && missingIsEmpty)) {
                err = errno;
                break;
            }
            status = UserFileStatus::Ok;
            out.clear();
            if (build(f, out) == UserRewriteStep::Keep) {
                result = UserRewriteResult::Kept;
                break;
            }
            if (out.size() > kMaxUserCatalogBytes) {
                tooLarge = out.size();
                break;
            }
            err = NXReplaceFileIf(path, out.data(), out.size(), [&] { return NXDiskStamp::Of(path) == stamp; });
            if (err != EAGAIN) {
                if (err == 0)
                    result = UserRewriteResult::Written;
                break;
            }
        }
    }
    if (read)
        *read = std::move(f);
    if (result != UserRewriteResult::Failed)
        return result;
    // Said once the lock is let go: another copy waits for none of the user's answers.
    if (status != UserFileStatus::Ok) {
        errno = err;
        ReportUserFileStatus(status, path);
    } else if (tooLarge) {
        const std::string text = UserFileTooLargeText(path, tooLarge);
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    } else {
        ReportFileError(err, path);
    }
    return result;
}

std::string UserFileTooLargeText(const std::string& path, size_t bytes)
{
    return "\"" + path + "\" has been left as it was: with this change it would hold " + std::to_string(bytes) +
           " bytes, more than the " + std::to_string(kMaxUserCatalogBytes) +
           " bytes (64 MB) that a user catalogue file may have, and the program could no longer read it.";
}

std::string UserIdsRunOutText(const std::string& path, const UserKindInfo& kind, int32_t lastId, size_t count)
{
    CString plural;
    plural.LoadString(kind.pluralName);
    return "No " + std::string((LPCSTR)plural) + " have been added to \"" + path + "\": its last record has the number " +
           std::to_string(lastId) + ", and " + (count == 1 ? std::string("a new record") : std::to_string(count) + " new records") +
           " would be numbered past " + std::to_string(std::numeric_limits<int32_t>::max()) +
           ", the highest number a record can have. The file has been left as it was.";
}

namespace {

void AppendPrepared(std::vector<uint8_t>& out, const UserKindInfo& kind, const uint8_t* working, int32_t id,
                    const PrepareUserRecord& prepare)
{
    uint8_t record[kMaxUserRecordSize];
    std::memcpy(record, working, kind.recordSize);
    SetUserRecordId(record, kind, id);
    if (prepare)
        prepare(record, id);
    out.insert(out.end(), record, record + kind.recordSize);
}

}  // namespace

int AppendUserRecord(const std::string& path, const UserKindInfo& kind, const uint8_t* working,
                     const PrepareUserRecord& prepare)
{
    bool runOut = false;
    int32_t lastId = 0;
    UserCatalogFile f;
    const UserRewriteResult result = RewriteUserCatalog(
        path, kind, true,
        [&](const UserCatalogFile& now, std::vector<uint8_t>& out) {
            int32_t id;
            if (kind.idRule == UserIdRule::NameHash) {
                id = HashObjectName(UserRecordName(working, kind).c_str());
            } else {
                lastId = now.count > 0 ? UserRecordId(now.Record(now.count - 1), kind) : 0;
                runOut = lastId == std::numeric_limits<int32_t>::max();
                if (runOut)
                    return UserRewriteStep::Keep;
                id = lastId + 1;
            }
            // An incomplete last record is dropped: the new record must start on a record
            // boundary to be read back.
            out = WholeRecords(now, kind, true);
            AppendPrepared(out, kind, working, id, prepare);
            return UserRewriteStep::Write;
        },
        &f);
    if (runOut) {
        const std::string text = UserIdsRunOutText(path, kind, lastId, 1);
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (result != UserRewriteResult::Written)
        return 0;
    TellDroppedTail(path, f);
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? 1 : 0;
}

namespace {

// Rewrites the file as it is now with the records named `name` handed to `matched` (which
// appends what takes their place, or nothing) and every other record kept; 1 when written.
template <class Matched>
int RewriteNamedRecords(const std::string& path, const UserKindInfo& kind, const std::string& name, Matched matched)
{
    UserCatalogFile f;
    const UserRewriteResult result = RewriteUserCatalog(
        path, kind, false,
        [&](const UserCatalogFile& now, std::vector<uint8_t>& out) {
            out = WholeRecords(now, kind, false);
            out.resize(4);
            for (size_t i = 0; i < now.count; ++i) {
                const uint8_t* r = now.Record(i);
                if (UserRecordName(r, kind) != name)
                    out.insert(out.end(), r, r + kind.recordSize);
                else
                    matched(out, r);
            }
            return UserRewriteStep::Write;
        },
        &f);
    if (result != UserRewriteResult::Written)
        return 0;
    TellDroppedTail(path, f);
    return 1;
}

}  // namespace

int ReplaceUserRecord(const std::string& path, const UserKindInfo& kind, const uint8_t* working,
                      const PrepareUserRecord& prepare)
{
    const std::string name = UserRecordName(working, kind);
    return RewriteNamedRecords(path, kind, name, [&](std::vector<uint8_t>& out, const uint8_t* r) {
        const int32_t id = kind.idRule == UserIdRule::NameHash ? HashObjectName(name.c_str()) : UserRecordId(r, kind);
        AppendPrepared(out, kind, working, id, prepare);
    });
}

int DeleteUserRecord(const std::string& path, const UserKindInfo& kind, const std::string& name)
{
    return RewriteNamedRecords(path, kind, name, [](std::vector<uint8_t>&, const uint8_t*) {});
}
