// Frame Work files over POSIX descriptors.
#include "framework/fw.h"
#include "platform/core_regularfile.h"
#include "platform/winkernel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A handle is the descriptor plus one, so that no open file is ever null.
int FdOf(FWFile f)
{
    // Undoes the plus one of HandleOf: handle 1 is descriptor 0. Null, FW_INVALID_FILE (-1) and
    // values beyond a 32-bit int all give -1, which the callers test before making any system
    // call.
    intptr_t v = (intptr_t)f;
    if (v <= 0 || v > INT32_MAX)
        return -1;
    return (int)(v - 1);
}

// A failed open passes straight through, since a negative descriptor becomes FW_INVALID_FILE,
// while descriptor 0 becomes handle 1 and not null.
FWFile HandleOf(int fd)
{
    return fd < 0 ? FW_INVALID_FILE : (FWFile)(intptr_t)(fd + 1);
}

// Program paths ('\\' separators, any letter case for existing entries) as
// names of this system.
std::string Native(const char* path)
{
    return NXResolvePath(path ? path : "");
}

} // namespace

void FW_NativePath(const char* path, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return;
    std::string n = Native(path);
    // A name that does not fit is cut to outSize - 1 bytes to leave room for the terminator.
    // outSize is at least 1 here, so the subtraction cannot wrap.
    size_t len = n.size() < outSize - 1 ? n.size() : outSize - 1;
    std::memcpy(out, n.data(), len);
    out[len] = 0;
}

FWFile FW_FileOpen(const char* path, int mode)
{
    if (!path)
        return FW_INVALID_FILE;
    int flags;
    switch (mode & 3) {
    case 0: flags = O_RDONLY; break;
    case 1: flags = O_WRONLY; break;
    case 2: flags = O_RDWR; break;
    default: flags = O_PATH; break;
    }
    if (flags == O_PATH) {
        // A name only: nothing is read, and a pipe is not waited on.
        int fd = ::open(Native(path).c_str(), O_PATH | O_CLOEXEC);
        struct stat st;
        // Mode 3 refuses directories; the descriptor is closed before the failure is reported, or
        // it would leak.
        if (fd >= 0 && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
            ::close(fd);
            fd = -1;
        }
        return HandleOf(fd);
    }
    return HandleOf(NXOpenRegularFile(Native(path), flags));
}

FWFile FW_FileCreate(const char* path)
{
    if (!path)
        return FW_INVALID_FILE;
    // The flags ask for an existing file to be emptied, and the handle can be read as well as
    // written.
    int fd = NXOpenRegularFile(Native(path), O_RDWR | O_CREAT | O_TRUNC);
    return HandleOf(fd);
}

int FW_FileClose(FWFile file)
{
    int fd = FdOf(file);
    if (fd < 0)
        return 0;
    return ::close(fd) == 0 ? 1 : 0;
}

long FW_FileRead(FWFile file, long count, void* buffer)
{
    int fd = FdOf(file);
    if (fd < 0 || count < 0 || (!buffer && count > 0))
        return -1;
    // read may deliver less than was asked, so the loop goes on until count bytes have come or the
    // file ends. A result below count therefore means the end was reached; an error gives -1 even
    // when earlier bytes are already in the buffer.
    long done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, (char*)buffer + done, (size_t)(count - done));
        if (n < 0) {
            // A signal came before any data moved, so the same request is made again.
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

long FW_FileWrite(FWFile file, long count, const void* buffer)
{
    int fd = FdOf(file);
    if (fd < 0 || count < 0 || (!buffer && count > 0))
        return -1;
    long done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, (const char*)buffer + done, (size_t)(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += n;
    }
    return done;
}

long FW_FileSeek(FWFile file, int origin, long offset)
{
    int fd = FdOf(file);
    if (fd < 0)
        return -1;
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(fd, (off_t)offset, whence);
    return r < 0 ? -1 : (long)r;
}

long FW_FileTell(FWFile file)
{
    int fd = FdOf(file);
    if (fd < 0)
        return -1;
    off_t r = ::lseek(fd, 0, SEEK_CUR);
    return r < 0 ? -1 : (long)r;
}

long FW_FileSize(FWFile file)
{
    int fd = FdOf(file);
    if (fd < 0)
        return -1;
    // The size is found by moving to the end and back, so the position is noted first and restored
    // afterwards. A descriptor that cannot seek, such as a pipe, gives -1.
    off_t pos = ::lseek(fd, 0, SEEK_CUR);
    if (pos < 0)
        return -1;
    off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0)
        return -1;
    if (::lseek(fd, pos, SEEK_SET) < 0)
        return -1;
    return (long)end;
}

int FW_FileDelete(const char* path)
{
    if (!path)
        return -1;
    // Here 0 means success and -1 failure, unlike FW_FileClose, where 1 is success.
    return ::unlink(Native(path).c_str()) == 0 ? 0 : -1;
}

int FW_MacPathExists(char* path)
{
    if (!path)
        return 0;
    // One leading colon is dropped and the others become separators, so ":MEDIA:x" turns into
    // "MEDIA\x".
    const char* src = path[0] == ':' ? path + 1 : path;
    std::string conv;
    size_t i = 0;
    // A drive prefix such as "C:\" keeps its colon.
    if (std::strlen(src) >= 3 && ((src[0] | 0x20) >= 'a' && (src[0] | 0x20) <= 'z') && src[1] == ':' &&
        src[2] == '\\') {
        conv.append(src, 3);
        i = 3;
    }
    for (; src[i]; ++i)
        conv += src[i] == ':' ? '\\' : src[i];
    struct stat st;
    // The test uses the native name, but the buffer later receives the form with backslashes. A
    // directory counts as missing, and on failure the buffer is left untouched.
    if (::stat(Native(conv.c_str()).c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    // The converted path is never longer than the original.
    std::memcpy(path, conv.c_str(), conv.size() + 1);
    return 1;
}
