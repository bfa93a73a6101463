// The user catalogue files: one file per kind of object in the user's own folder, a
// 4-byte kind word and then fixed-size little-endian records (name first, an id in each).
// Everything here reads the file as outside input: record counts come from the length,
// an incomplete last record is no record, and every write replaces the whole file in
// one step (temporary file and rename), so a failed write leaves the old file whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The kind word at the start of a user catalogue file (not an ObjectType code).
enum class UserCatalogKind : int32_t { Asteroid = 2, Comet = 3, Spacecraft = 4, Star = 5, DeepSky = 6 };

// How ids are given: from the name (asteroids, comets, spacecraft) or one past the last
// record's (stars, deep sky).
enum class UserIdRule { NameHash, Sequence };

struct UserKindInfo {
    UserCatalogKind kind;
    int32_t objectType;       // ObjectType of the objects in statements
    const char* fileName;     // "user_Asteroids.ctl"
    size_t recordSize;
    size_t nameSize;          // the name field at offset 0
    size_t idOffset;
    UserIdRule idRule;
    unsigned singularName;    // string ids: "Asteroid", ...
    unsigned pluralName;      // "Asteroids", ...
};

// The five kinds in the order of the user-objects sheet's pages.
constexpr int kUserKindCount = 5;
const UserKindInfo& UserKindAt(int page);
const UserKindInfo* UserKindOfFile(int32_t kindWord);
constexpr size_t kMaxUserRecordSize = 314;
// Larger files are refused: no user catalogue comes near it, and a file is read whole.
constexpr size_t kMaxUserCatalogBytes = 64u << 20;

// The folders of the settings file and one path built from them.
struct UserCatalogPaths {
    std::string workDir;      // "WorkDir" as the settings hold it
    std::string userDir;      // "USER" as the settings hold it (begins with '\')
    std::string target;       // this system's path of the kind's file, or of the user folder
};
// objectType 1, 2, 3, 4 or 7 names that kind's file; any other gives the user folder.
UserCatalogPaths GetUserCatalogPaths(int32_t objectType);
std::string UserFolderPath(const UserCatalogPaths& paths);

// Makes the work folder and the user folder exist and leaves the current directory at
// the user folder. The default work folder (the user's data folder) is made without a
// question; a work folder the settings name is made after asking, with its real path
// in the question, and written back to the settings. "Can not create folder" names the
// folder. A user folder that goes with the run (a user with no home) is said to last for
// this run only, once a run. False when the user folder cannot be made the current directory.
bool EnsureUserCatalogFolder(const UserCatalogPaths& paths);

// The name of a record: its bytes up to the first zero, never past the name field.
std::string UserRecordName(const uint8_t* record, const UserKindInfo& kind);
int32_t UserRecordId(const uint8_t* record, const UserKindInfo& kind);
void SetUserRecordId(uint8_t* record, const UserKindInfo& kind, int32_t id);

// A file read whole.
struct UserCatalogFile {
    bool exists = false;
    std::vector<uint8_t> bytes;
    size_t count = 0;          // whole records behind the kind word
    const uint8_t* Record(size_t i) const { return bytes.data() + 4 + i * recordSize; }
    size_t recordSize = 0;
};
// The bytes of an incomplete last record behind the whole ones (0 when there are none): a
// rewrite leaves them out, since records can only follow whole ones; the user is told.
size_t IncompleteTailBytes(const UserCatalogFile& f);
std::string DroppedTailText(const std::string& path, size_t bytes);
enum class UserFileStatus { Ok, Missing, TooLarge, ReadError };
UserFileStatus ReadUserCatalogFile(const std::string& path, const UserKindInfo& kind, UserCatalogFile& out);
// Tells the user why a file could not be read (the file error box); nothing for Ok.
void ReportUserFileStatus(UserFileStatus status, const std::string& path);

// The names of the file's records in file order (none when it is missing; a file that
// cannot be read is reported and gives none).
std::vector<std::string> ReadUserRecordNames(const std::string& path, const UserKindInfo& kind);
// Puts names in the order of a sorted list box: by their Windows-1252 letters with letter
// case aside, names equal so in the order given. A page fills its list with them in this
// order, each added at the end, which takes time in proportion to the count.
void SortNamesAsTheListDoes(std::vector<std::string>& names);
// Copies the first record of that exact name into record; false when none has it (the
// record is then left as it was).
bool FindUserRecord(const std::string& path, const UserKindInfo& kind, const std::string& name, uint8_t* record);

// Turns the working record (editing form) into the stored form with its id set.
using PrepareUserRecord = std::function<void(uint8_t* record, int32_t id)>;

// Adds the working record at the end of the file (the kind word first when the file has
// none); its id from the name or one past the last record's. The working record itself is
// left in its editing form. 1 when the file exists afterwards, 0 when it could not be
// written (the file is then as it was).
int AppendUserRecord(const std::string& path, const UserKindInfo& kind, const uint8_t* working,
                     const PrepareUserRecord& prepare);
// Rewrites the file with every record of the working record's name replaced by it (a
// name-hash kind gets the hash again, a sequence kind keeps the replaced record's id).
// 1 when written, 0 when the file could not be read or written.
int ReplaceUserRecord(const std::string& path, const UserKindInfo& kind, const uint8_t* working,
                      const PrepareUserRecord& prepare);
// Rewrites the file without the records of that name. 1 when written, 0 otherwise.
int DeleteUserRecord(const std::string& path, const UserKindInfo& kind, const std::string& name);

// The whole-record bytes of a new file content (an incomplete tail of the old one dropped).
int WriteUserCatalogBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A rewrite of a user catalogue file by several copies of the program at once (each with a
// settings folder of its own and one data folder) loses nothing another copy wrote: under the
// lock of the file's folder that every copy takes for its rewrites, the file is read as it is
// on the disk, `build` makes the new content from it, and that replaces the file only while
// the file is still as read (else it is read and built again, a few times). Nothing is asked
// and nothing is said while the lock is held: the failures are told once it is let go.
enum class UserRewriteStep { Write, Keep };
using UserRewriteBuild = std::function<UserRewriteStep(const UserCatalogFile& now, std::vector<uint8_t>& out)>;
enum class UserRewriteResult {
    Written,
    Kept,     // build said Keep: nothing written, nothing said
    Failed,   // not read, too large or not written: said, and the file is as it was
};
// A missing file is read as an empty one when missingIsEmpty, else it is a failure. `read`
// receives the file as it was last read (for the incomplete tail it dropped).
UserRewriteResult RewriteUserCatalog(const std::string& path, const UserKindInfo& kind, bool missingIsEmpty,
                                     const UserRewriteBuild& build, UserCatalogFile* read = nullptr);
// Why a new content was not written: it would pass the size a user catalogue file may have,
// which the program could then no longer read.
std::string UserFileTooLargeText(const std::string& path, size_t bytes);
// Why `count` records were not added to a file of numbered records whose last record has
// the number lastId: their numbers would pass the highest one a record can have.
std::string UserIdsRunOutText(const std::string& path, const UserKindInfo& kind, int32_t lastId, size_t count);
