#include "platform/core_atomicfile.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

int NXReplaceFile(const std::string& requested, const void* data, size_t size)
{
    const std::string path = FinalTarget(requested);
    struct stat old;
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return EISDIR;
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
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
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(tmp.c_str(), path.c_str()) != 0)
        error = errno;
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
