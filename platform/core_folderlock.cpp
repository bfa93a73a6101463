#include "platform/core_folderlock.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<NXFolderLockWaitTestHook> g_waitHook{nullptr};

long long Nanoseconds(const struct timespec& t) { return (long long)t.tv_sec * 1000000000LL + t.tv_nsec; }

}  // namespace

NXFolderLock::NXFolderLock(const std::string& folder)
    : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (m_fd < 0)
        return;
    constexpr long long kPatienceNs = 20LL * 1000000000LL;
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool told = false;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (errno != EWOULDBLOCK || Nanoseconds(now) - Nanoseconds(start) > kPatienceNs)
            break;
        if (!told) {
            told = true;
            if (const NXFolderLockWaitTestHook hook = g_waitHook.load())
                hook(folder);
        }
        ::usleep(2000);
    }
}

NXFolderLock::~NXFolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string NXFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

NXDiskStamp NXDiskStamp::Of(const std::string& path)
{
    NXDiskStamp d;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        d = NXDiskStamp{true, st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim)};
    return d;
}

void NXSetFolderLockWaitTestHook(NXFolderLockWaitTestHook hook) { g_waitHook.store(hook); }
