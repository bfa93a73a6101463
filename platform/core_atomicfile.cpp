#include "platform/core_atomicfile.h"
#include "platform/core_regularfile.h"
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// The file a path names once symbolic links are followed; the path itself when it
// does not exist yet.
std::string FinalTarget(const std::string& path)
{
    char real[PATH_MAX];
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(path.c_str(), real))
        return real;
    return path;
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

// The temporary file a replace of the file named base writes first: hidden, so that no name
// a user gives a file of their own ("My.NX3.backup") is ever taken for one.
std::string TemporaryPattern(const std::string& folder, const std::string& base)
{
    return (folder == "/" ? "" : folder) + "/." + base + ".XXXXXX";
}

// Whether a folder entry is named as a temporary file of the file named base.
bool TemporaryNameOf(const char* entry, const std::string& base)
{
    constexpr size_t kTail = 6;   // mkstemp's XXXXXX
    if (std::strlen(entry) != 1 + base.size() + 1 + kTail || entry[0] != '.' ||
        base.compare(0, base.size(), entry + 1, base.size()) != 0 || entry[1 + base.size()] != '.')
        return false;
    for (const char* p = entry + 1 + base.size() + 1; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

}  // namespace

int NXRemoveReplaceLeftovers(const std::string& requested)
{
    const std::string path = FinalTarget(requested);
    const std::string folder = FolderOf(path);
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty())
        return 0;
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return 0;
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(d))
        if (TemporaryNameOf(e->d_name, base))
            found.emplace_back(e->d_name);
    ::closedir(d);
    int removed = 0;
    for (const std::string& name : found) {
        const std::string leftover = (folder == "/" ? "" : folder) + "/" + name;
        // Only a regular file of this user (never a link), and only when no replace holds
        // it: a replace writing now keeps its file locked until the rename.
        const int fd = NXOpenRegularFile(leftover, O_RDONLY | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat held, there;
        if (::fstat(fd, &held) == 0 && held.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(leftover.c_str(), &there) == 0 && there.st_dev == held.st_dev && there.st_ino == held.st_ino &&
            ::unlink(leftover.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

int NXReplaceFile(const std::string& requested, const void* data, size_t size)
{
    const std::string path = FinalTarget(requested);
    struct stat old;
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return EISDIR;
    // What a replace of this file that never ended left beside it goes first.
    NXRemoveReplaceLeftovers(path);
    const size_t slash = path.rfind('/');
    std::string tmp = TemporaryPattern(FolderOf(path), slash == std::string::npos ? path : path.substr(slash + 1));
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return errno;
    // Held until the rename: a replace of the same file in another process leaves it.
    ::flock(fd, LOCK_EX);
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
    // Renamed while still held (and so never taken for a leftover), then closed: a write
    // that failed late was told by the flush.
    if (!error && ::rename(tmp.c_str(), path.c_str()) != 0)
        error = errno;
    ::close(fd);
    if (error) {
        ::unlink(tmp.c_str());
        return error;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}
