#include "platform/core_atomicfile.h"
#include "platform/core_regularfile.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string FolderOf(const std::string& path);

// The file a path names once symbolic links are followed, also when the last link names a
// file that does not exist yet (a save then makes that file, as it replaces one that
// exists); the path itself when it is no link. Empty, with errno ELOOP, for links that
// never end in a name.
std::string FinalTarget(const std::string& path)
{
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
        if (n <= 0)
            return at;
        target[n] = '\0';
        at = target[0] == '/' ? std::string(target) : FolderOf(at) + "/" + target;
    }
    errno = ELOOP;
    return std::string();
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0644 & ~mask;
}

// A replace's temporary file: ".<name>.XXXXXX.nxpart". The ending and the attribute below are
// the program's own; a file is taken for a leftover only when it has both.
constexpr char kTemporaryEnding[] = ".nxpart";
constexpr size_t kRandomLetters = 6;   // mkostemps' XXXXXX
// Set on a temporary file from the moment its replace holds it until just before its rename:
// a file with it that no replace holds was left by a replace that never ended.
constexpr char kUnfinishedMark[] = "user.nimbolux.unfinished-replace";

NXReplaceTestHook g_testHook = nullptr;
NXReplaceTestHook g_namedHook = nullptr;

size_t LongestNameIn(const std::string& folder)
{
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? size_t(longest) : size_t(NAME_MAX);
}

// The part of a temporary file's name before its random letters: "." + base + "." when the
// whole name fits in the longest name the folder takes; else the base is cut (at the start
// of a character) and followed by "~" and eight hex digits of a hash of the whole base, so
// that two long names alike in their first part keep temporary names of their own.
std::string TemporaryStem(const std::string& base, size_t longest)
{
    constexpr size_t kFixed = 1 + 1 + kRandomLetters + sizeof kTemporaryEnding - 1;   // ".", ".", XXXXXX, ending
    if (base.size() + kFixed <= longest)
        return "." + base + ".";
    constexpr size_t kHash = 1 + 8;   // "~" and eight hex digits
    size_t cut = longest > kFixed + kHash ? std::min(base.size(), longest - kFixed - kHash) : 0;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
        --cut;
    uint32_t hash = 2166136261u;   // FNV-1a
    for (const char c : base)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char tail[16];
    std::snprintf(tail, sizeof tail, "~%08x.", unsigned(hash));
    return "." + base.substr(0, cut) + tail;
}

// Whether a folder entry is named as a temporary file of the file whose stem is given.
bool TemporaryNameOf(const char* entry, const std::string& stem)
{
    constexpr size_t kEnding = sizeof kTemporaryEnding - 1;
    const size_t length = std::strlen(entry);
    if (length != stem.size() + kRandomLetters + kEnding || stem.compare(0, stem.size(), entry, stem.size()) != 0 ||
        std::strcmp(entry + stem.size() + kRandomLetters, kTemporaryEnding) != 0)
        return false;
    for (size_t i = stem.size(); i < stem.size() + kRandomLetters; ++i)
        if (!std::isalnum(static_cast<unsigned char>(entry[i])))
            return false;
    return true;
}

// Whether the open file carries the mark of an unfinished replace.
// Puts random letters and digits in place of the kRandomLetters letters at `at`.
void PutRandomLetters(std::string& name, size_t at)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kRandomLetters];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
        // No random bytes from the system yet: the clock and the process, enough to tell
        // names apart (a name taken is tried again).
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        uint64_t mix = uint64_t(now.tv_nsec) * 6364136223846793005u + uint64_t(now.tv_sec) + uint64_t(::getpid());
        for (unsigned char& b : bytes) {
            mix = mix * 6364136223846793005u + 1442695040888963407u;
            b = static_cast<unsigned char>(mix >> 56);
        }
    }
    for (size_t i = 0; i < kRandomLetters; ++i)
        name[at + i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
}

// Tests only: files without a name are taken as unavailable, as on a file system that makes none.
bool g_noUnnamedFiles = false;

// Makes a file in `folder` held and marked with `mark` before it has a name there: made
// without a name, locked and marked, and only then linked under a free name of the form
// `name` gives (its kRandomLetters letters at `letters` filled in). A program ended before the
// link leaves nothing behind, one ended after it a marked file that no one holds. The
// descriptor, or -1 where the file system makes no file without a name or it cannot be linked
// (no /proc): the caller then makes a named file itself.
int OpenUnnamedMarked(const std::string& folder, std::string& name, size_t letters, const char* mark)
{
    if (g_noUnnamedFiles)
        return -1;
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    // The mark comes once the file is held, so that a marked file no one holds is a leftover.
    if (::flock(fd, LOCK_EX) == 0)
        ::fsetxattr(fd, mark, "1", 1, 0);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        PutRandomLetters(name, letters);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    ::close(fd);
    return -1;
}

}  // namespace

bool NXCarriesMark(int fd, const char* mark)
{
    char value[8];
    const ssize_t n = ::fgetxattr(fd, mark, value, sizeof value);
    return n == 1 && value[0] == '1';
}

bool NXRemoveUnheldMarkedFile(const std::string& path, const char* mark)
{
    const int fd = NXOpenRegularFile(path, O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // The name must still lead to the file that was looked at, not to one put in its place
    // meanwhile.
    struct stat held, there;
    const bool removed = ::fstat(fd, &held) == 0 && held.st_uid == ::geteuid() && NXCarriesMark(fd, mark) &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &there) == 0 &&
                         there.st_dev == held.st_dev && there.st_ino == held.st_ino && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

void NXSetReplaceNamedTestHook(NXReplaceTestHook hook) { g_namedHook = hook; }

void NXSetReplaceTestHook(NXReplaceTestHook hook) { g_testHook = hook; }

void NXSetUnnamedFilesTestSwitch(bool unavailable) { g_noUnnamedFiles = unavailable; }

int NXMakeMarkedFile(std::string& path, size_t suffix, const char* mark)
{
    if (path.size() < suffix + kRandomLetters) {
        errno = EINVAL;
        return -1;
    }
    const size_t letters = path.size() - suffix - kRandomLetters;
    const std::string pattern = path;
    int fd = OpenUnnamedMarked(FolderOf(path), path, letters, mark);
    if (fd >= 0) {
        if (g_namedHook)
            g_namedHook(path);
        return fd;
    }
    // A file system that makes no file without a name: the file is named as it is made, then
    // held and marked. A program ended between the two leaves an unmarked file, which nothing
    // removes (it may be another write's, about to be held).
    path = pattern;
    fd = ::mkostemps(path.data(), int(suffix), O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (g_namedHook)
        g_namedHook(path);
    if (::flock(fd, LOCK_EX) == 0)
        ::fsetxattr(fd, mark, "1", 1, 0);
    return fd;
}

int NXRemoveReplaceLeftovers(const std::string& requested)
{
    const std::string path = FinalTarget(requested);
    if (path.empty())
        return 0;
    const std::string folder = FolderOf(path);
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty())
        return 0;
    const std::string stem = TemporaryStem(base, LongestNameIn(folder));
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return 0;
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(d))
        if (TemporaryNameOf(e->d_name, stem))
            found.emplace_back(e->d_name);
    ::closedir(d);
    int removed = 0;
    for (const std::string& name : found) {
        const std::string leftover = (folder == "/" ? "" : folder) + "/" + name;
        // A replace writing now keeps its file locked until the rename.
        if (NXRemoveUnheldMarkedFile(leftover, kUnfinishedMark))
            ++removed;
    }
    return removed;
}

int NXReplaceFile(const std::string& requested, const void* data, size_t size)
{
    return NXReplaceFileIf(requested, data, size, nullptr);
}

int NXReplaceFileIf(const std::string& requested, const void* data, size_t size, const std::function<bool()>& unchanged)
{
    const std::string path = FinalTarget(requested);
    if (path.empty())
        return errno;
    struct stat old;
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return EISDIR;
    // What a replace of this file that never ended left beside it goes first.
    NXRemoveReplaceLeftovers(path);
    const size_t slash = path.rfind('/');
    const std::string folder = FolderOf(path);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp = (folder == "/" ? "" : folder) + "/" + TemporaryStem(base, LongestNameIn(folder)) +
                      std::string(kRandomLetters, 'X') + kTemporaryEnding;
    // Held until the rename (a replace of the same file in another process leaves it), and
    // marked from before it has a name.
    const int fd = NXMakeMarkedFile(tmp, sizeof kTemporaryEnding - 1, kUnfinishedMark);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::fchmod(fd, exists ? (old.st_mode & 07777) : NewFileMode()) != 0)
        error = errno;
    // Past a file-size limit a write then fails with EFBIG instead of ending the program.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (!error && left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno != EINTR)
                error = errno;
            continue;
        }
        p += n;
        left -= size_t(n);
    }
    ::sigaction(SIGXFSZ, &previous, nullptr);
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (!error && g_testHook)
        g_testHook(tmp);
    // The caller's last look at the target: changed since it was read, nothing is replaced.
    if (!error && unchanged && !unchanged())
        error = EAGAIN;
    // Renamed while still held and marked (a save ended at any point before the rename
    // leaves a file the next save or open removes), then the mark is taken off the file now
    // in the target's place, and it is closed: a write that failed late was told by the
    // flush. A save ended between the rename and the mark's removal leaves the mark on the
    // target itself, where nothing acts on it (only a file under a temporary name is ever
    // removed) and the next save puts a file without it in its place.
    if (!error && ::rename(tmp.c_str(), path.c_str()) != 0)
        error = errno;
    if (!error)
        ::fremovexattr(fd, kUnfinishedMark);
    ::close(fd);
    if (error) {
        ::unlink(tmp.c_str());
        return error;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}
