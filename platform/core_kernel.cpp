// Kernel services: errors, path resolution, files, kernel-object handles and small calls.
#include "platform/winkernel.h"
#include "platform/core_regularfile.h"
#include "platform/core_home.h"
#include "platform/afxstr.h"
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <csignal>
#include <sys/syscall.h>
#include <pwd.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

DWORD NXErrnoToWin32(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EISDIR:
    case ENXIO:
    case ENODEV: return DWORD(kNXErrorNotRegularFile);
    case EFBIG: return DWORD(kNXErrorFileTooLarge);
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EIO: return ERROR_READ_FAULT;
    default: return ERROR_INVALID_FUNCTION;
    }
}

static void SetErrnoError() { SetLastError(NXErrnoToWin32(errno)); }

// ---------------------------------------------------------------- paths
namespace {
bool Exists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

std::mutex g_pathMutex;
// Folder + '\0' + case-folded name -> the name found on disk. Checked before use, so entries
// for files that went away are simply looked up again.
std::unordered_map<std::string, std::string>& PathCache()
{
    static std::unordered_map<std::string, std::string> cache;
    return cache;
}

std::string Fold(const std::string& s)
{
    std::string f(s);
    for (char& c : f)
        c = (char)NXCharLower1252((BYTE)c);
    return f;
}

std::string Join(const std::string& dir, const std::string& name)
{
    if (dir.empty() || dir == ".")
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string ScanNoCase(const std::string& dir, const std::string& name);

// Finds 'name' in folder 'dir' without regard to case; empty when there is no such entry.
std::string FindNoCase(const std::string& dir, const std::string& name)
{
    std::string key = dir + '\0' + Fold(name);
    {
        std::lock_guard<std::mutex> lock(g_pathMutex);
        auto it = PathCache().find(key);
        if (it != PathCache().end()) {
            if (Exists(Join(dir, it->second)))
                return it->second;
            PathCache().erase(it);
        }
    }
    std::string real = ScanNoCase(dir, name);
    if (!real.empty()) {
        std::lock_guard<std::mutex> lock(g_pathMutex);
        if (PathCache().size() > 4096)
            PathCache().clear();
        PathCache()[key] = real;
    }
    return real;
}

std::string ScanNoCase(const std::string& dir, const std::string& name)
{
    DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str());
    if (!d)
        return std::string();
    std::vector<std::string> hits;
    while (dirent* e = ::readdir(d)) {
        if (NXCompareNoCase1252(e->d_name, name.c_str()) == 0)
            hits.emplace_back(e->d_name);
    }
    ::closedir(d);
    if (hits.empty())
        return std::string();
    std::sort(hits.begin(), hits.end());
    return hits.front();
}
} // namespace

namespace {
// Walks the components of p; once one is missing, keeps the rest as spelled (and says so).
std::string ResolveWalk(const std::string& p, bool& lost)
{
    std::string out;
    size_t i = 0;
    if (!p.empty() && p[0] == '/') {
        out = "/";
        while (i < p.size() && p[i] == '/')
            i++;
    }
    lost = false;
    while (i < p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos)
            j = p.size();
        std::string comp = p.substr(i, j - i);
        size_t next = j;
        while (next < p.size() && p[next] == '/')
            next++;
        if (!comp.empty()) {
            std::string candidate = out.empty() ? comp : Join(out, comp);
            if (!lost && comp != "." && comp != ".." && !Exists(candidate)) {
                std::string real = FindNoCase(out.empty() ? "." : out, comp);
                if (real.empty())
                    lost = true;
                else
                    candidate = out.empty() ? real : Join(out, real);
            }
            out = candidate;
        }
        if (j < p.size() && next >= p.size())
            out += '/';  // keep a trailing separator
        i = next;
    }
    return out;
}

// Folder as spelled by the caller -> folder on disk, for folders that were found whole.
std::unordered_map<std::string, std::string>& FolderCache()
{
    static std::unordered_map<std::string, std::string> cache;
    return cache;
}
} // namespace

std::string NXResolvePath(const char* lpszPath)
{
    if (!lpszPath)
        return std::string();
    std::string p(lpszPath);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty() || Exists(p))
        return p;
    size_t slash = p.find_last_of('/');
    bool lost;
    if (slash == std::string::npos || slash == 0)
        return ResolveWalk(p, lost);

    // The folder part repeats from call to call: resolve it once.
    std::string dirPart = p.substr(0, slash), last = p.substr(slash + 1);
    std::string realDir;
    {
        std::lock_guard<std::mutex> lock(g_pathMutex);
        auto it = FolderCache().find(dirPart);
        if (it != FolderCache().end())
            realDir = it->second;
    }
    if (realDir.empty() || !Exists(realDir)) {
        realDir = ResolveWalk(dirPart, lost);
        std::lock_guard<std::mutex> lock(g_pathMutex);
        if (!lost) {
            if (FolderCache().size() > 1024)
                FolderCache().clear();
            FolderCache()[dirPart] = realDir;
        } else {
            FolderCache().erase(dirPart);
        }
    }
    if (last.empty())
        return realDir.back() == '/' ? realDir : realDir + "/";
    std::string candidate = Join(realDir, last);
    if (last == "." || last == ".." || Exists(candidate))
        return candidate;
    std::string real = FindNoCase(realDir, last);
    return real.empty() ? candidate : Join(realDir, real);
}

int NXNotRegularFileErrno(unsigned stMode) { return S_ISDIR(stMode) ? EISDIR : ENXIO; }

int NXOpenRegularFile(const std::string& path, int flags, unsigned mode)
{
    // Non-blocking so that a pipe's open does not wait for its writer; taken off again.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode_t(mode));
    if (fd < 0)
        return -1;
    struct stat st;
    const bool stated = ::fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        const int error = stated ? NXNotRegularFileErrno(st.st_mode) : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool NXReadRegularFile(const std::string& path, std::string& out, size_t limit, bool* opened)
{
    out.clear();
    const int fd = NXOpenRegularFile(path, O_RDONLY);
    if (opened)
        *opened = fd >= 0;
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 0;
    const bool tooLarge = ok && uint64_t(st.st_size) > limit;
    ok = ok && !tooLarge;
    if (ok) {
        // The size as it is now; a file that changes meanwhile is read no further than the limit.
        out.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ok = done == out.size();
    }
    ::close(fd);
    if (!ok) {
        out.clear();
        errno = tooLarge ? EFBIG : EIO;
    }
    return ok;
}

std::FILE* NXOpenRegularStream(const char* path, const char* mode)
{
    if (!path || !mode || (std::strcmp(mode, "r") != 0 && std::strcmp(mode, "rb") != 0)) {
        errno = EINVAL;
        return nullptr;
    }
    const int fd = NXOpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, mode);
    if (!f)
        ::close(fd);
    return f;
}

NXRegularInput::NXRegularInput(const std::string& path) : std::istream(nullptr)
{
    const int fd = NXOpenRegularFile(path, O_RDONLY);
    if (fd >= 0)
        m_buffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::in | std::ios::binary);
    rdbuf(m_buffer.get());   // no buffer: the stream stays failed
}

NXRegularInput::~NXRegularInput() = default;

// ---------------------------------------------------------------- the user's folders
namespace {
// True for a value the XDG rules accept: an absolute path (empty and relative values are
// to be ignored).
bool AbsolutePath(const char* value) { return value && value[0] == '/'; }

// Plain storage, read when the program ends, after every destructor.
char g_runFolder[4096];
pid_t g_runFolderMaker;
std::mutex g_runFolderMutex;

// Removes the entry `name` of the folder parentFd, and all it holds when it is a folder,
// with system calls alone, so that a signal handler may call it too. Links are removed,
// never followed.
void RemoveTree(int parentFd, const char* name, int depth)
{
    if (::unlinkat(parentFd, name, 0) == 0 || (errno != EISDIR && errno != EPERM))
        return;
    const int fd = depth < 32 ? ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (fd >= 0) {
        // The kernel's folder entries: inode, offset, length, type, then the name.
        struct Entry {
            uint64_t ino;
            int64_t off;
            unsigned short length;
            unsigned char type;
        };
        constexpr size_t kNameAt = 19;
        alignas(8) char buffer[4096];
        // Read again from the start while entries are removed, a bounded number of times.
        for (int pass = 0; pass < 64; ++pass) {
            ::lseek(fd, 0, SEEK_SET);
            bool removed = false;
            long n;
            while ((n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0)
                for (long at = 0; at + long(kNameAt) < n;) {
                    Entry e;
                    std::memcpy(&e, buffer + at, sizeof e);
                    const char* entry = buffer + at + kNameAt;
                    if (e.length == 0)
                        break;
                    at += e.length;
                    if (std::strcmp(entry, ".") != 0 && std::strcmp(entry, "..") != 0) {
                        RemoveTree(fd, entry, depth + 1);
                        removed = true;
                    }
                }
            if (!removed)
                break;
        }
        ::close(fd);
    }
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

void RemoveRunFolder()
{
    // Only the process that made it removes it (a child forked later shares the name, not
    // the duty).
    if (g_runFolder[0] && ::getpid() == g_runFolderMaker)
        RemoveTree(AT_FDCWD, g_runFolder, 0);
}

// The file NXRemoveWhenSignalled names, in plain storage a signal handler may read: the
// handler reads it only while g_signalFileSet is 1, and it is written only while it is 0.
char g_signalFile[4096];
dev_t g_signalFileDevice;
ino_t g_signalFileInode;
pid_t g_signalFileOwner;
volatile sig_atomic_t g_signalFileSet = 0;

void RemoveSignalFile()
{
    struct stat st;
    if (g_signalFileSet && ::getpid() == g_signalFileOwner && ::lstat(g_signalFile, &st) == 0 &&
        st.st_dev == g_signalFileDevice && st.st_ino == g_signalFileInode)
        ::unlink(g_signalFile);
}

// A run ended by a signal (the session's end, an interrupt) removes its folder and its
// named file too, then ends as the signal would have ended it.
void RemoveRunFilesAndEnd(int signal)
{
    const int saved = errno;
    RemoveRunFolder();
    RemoveSignalFile();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = saved;
}

void RemoveRunFilesOnEndingSignals()
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL)
            continue;   // ours already, a handler of someone else's, or the signal ignored
        struct sigaction ours {};
        ours.sa_handler = RemoveRunFilesAndEnd;
        sigemptyset(&ours.sa_mask);
        ::sigaction(signal, &ours, nullptr);
    }
}

long g_homeUidForTest = -1;
bool g_runtimeReplaced = false;
} // namespace

std::string NXHomeFolder()
{
    const char* home = std::getenv("HOME");
    if (AbsolutePath(home))
        return home;
    // The password database is asked once for each user id the program runs as.
    static std::mutex mutex;
    static long lookedUp = -1;
    static std::string fromDatabase;
    const uid_t uid = g_homeUidForTest >= 0 ? uid_t(g_homeUidForTest) : ::getuid();
    std::lock_guard<std::mutex> lock(mutex);
    if (lookedUp != long(uid)) {
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size_t(size > 0 ? size : 16384));
        struct passwd entry {};
        struct passwd* found = nullptr;
        int error;
        while ((error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
               buffer.size() < (size_t(1) << 20))
            buffer.resize(buffer.size() * 2);
        fromDatabase = error == 0 && found && AbsolutePath(found->pw_dir) ? std::string(found->pw_dir) : std::string();
        lookedUp = long(uid);
    }
    return fromDatabase;
}

void NXSetHomeUserForTest(long uid) { g_homeUidForTest = uid; }

std::string NXRunFolder()
{
    std::lock_guard<std::mutex> lock(g_runFolderMutex);
    if (!g_runFolder[0]) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(AbsolutePath(tmp) ? tmp : "/tmp") + "/nimbolux-run-XXXXXX";
        if (pattern.size() >= sizeof g_runFolder || !::mkdtemp(pattern.data()))
            return std::string();
        std::snprintf(g_runFolder, sizeof g_runFolder, "%s", pattern.c_str());
        g_runFolderMaker = ::getpid();
        std::atexit(RemoveRunFolder);
        RemoveRunFilesOnEndingSignals();
    }
    return g_runFolder;
}

void NXRemoveWhenSignalled(const char* path)
{
    std::lock_guard<std::mutex> lock(g_runFolderMutex);
    g_signalFileSet = 0;
    struct stat st;
    if (!path || std::strlen(path) >= sizeof g_signalFile || ::lstat(path, &st) != 0)
        return;
    std::memcpy(g_signalFile, path, std::strlen(path) + 1);
    g_signalFileDevice = st.st_dev;
    g_signalFileInode = st.st_ino;
    g_signalFileOwner = ::getpid();
    g_signalFileSet = 1;
    RemoveRunFilesOnEndingSignals();
}

bool NXEnsureRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (AbsolutePath(runtime) || g_runtimeReplaced)
        return false;
    const std::string run = NXRunFolder();
    if (run.empty())
        return false;
    const std::string folder = run + "/runtime";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    g_runtimeReplaced = true;
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    std::fprintf(stderr, "nimbolux: XDG_RUNTIME_DIR is %s: this run keeps its runtime files in %s, removed when it ends\n",
                 !runtime ? "not set" : *runtime ? "not an absolute path" : "empty", folder.c_str());
    return true;
}

std::string NXUserRuntimeFolder()
{
    // The user had none when the run's own was set.
    if (g_runtimeReplaced)
        return std::string();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return AbsolutePath(runtime) ? std::string(runtime) : std::string();
}

namespace {
// The program's folder of an XDG kind: <$variable>/nimbolux when the variable holds an
// absolute path, else <home>/<underHome>/nimbolux; empty when there is no home either.
std::string XdgFolder(const char* variable, const char* underHome)
{
    const char* xdg = std::getenv(variable);
    if (AbsolutePath(xdg))
        return std::string(xdg) + "/nimbolux";
    if (const std::string home = NXHomeFolder(); !home.empty())
        return (home == "/" ? std::string() : home) + "/" + underHome + "/nimbolux";
    return std::string();
}
} // namespace

std::string NXUserDataFolder()
{
    if (std::string folder = XdgFolder("XDG_DATA_HOME", ".local/share"); !folder.empty())
        return folder;
    const std::string run = NXRunFolder();
    return run.empty() ? std::string("/dev/null/nimbolux") : run + "/data/nimbolux";
}

std::string NXKeptConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string NXConfigFolder()
{
    if (std::string folder = NXKeptConfigFolder(); !folder.empty())
        return folder;
    // No home anywhere: the settings live in the run's own folder and go with it, so that
    // no run reads what another left in a shared place.
    static std::once_flag told;
    const std::string run = NXRunFolder();
    std::call_once(told, [&run] {
        std::fprintf(stderr, "nimbolux: this user has no home folder (HOME is not set and the password database "
                             "has no entry): the settings are kept for this run only\n");
    });
    // Without even that, a place where nothing can be made, by any user: the settings are
    // then not kept at all.
    return run.empty() ? std::string("/dev/null/nimbolux") : run + "/config/nimbolux";
}

// ---------------------------------------------------------------- kernel objects
namespace {
std::mutex g_handleMutex;
std::unordered_set<NXKernelObject*>& Handles()
{
    static std::unordered_set<NXKernelObject*> h;
    return h;
}

class NXFileObject : public NXKernelObject {
public:
    explicit NXFileObject(int fd) : m_fd(fd) {}
    ~NXFileObject() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int m_fd;
};

class NXFindObject : public NXKernelObject {
public:
    std::vector<std::string> names;  // matches, in name order
    std::string dir;
    size_t next = 0;
};
} // namespace

HANDLE NXRegisterHandle(NXKernelObject* pObject)
{
    if (!pObject)
        return NULL;
    std::lock_guard<std::mutex> lock(g_handleMutex);
    Handles().insert(pObject);
    return (HANDLE)pObject;
}

NXKernelObject* NXHandleObject(HANDLE h)
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    auto it = Handles().find((NXKernelObject*)h);
    return it == Handles().end() ? NULL : *it;
}

BOOL CloseHandle(HANDLE hObject)
{
    NXKernelObject* obj = NULL;
    {
        std::lock_guard<std::mutex> lock(g_handleMutex);
        auto it = Handles().find((NXKernelObject*)hObject);
        if (it != Handles().end()) {
            obj = *it;
            Handles().erase(it);
        }
    }
    if (!obj) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete obj;
    return TRUE;
}

// ---------------------------------------------------------------- 16-bit style files
HFILE _lopen(LPCSTR lpPathName, int iReadWrite)
{
    if (!lpPathName)
        return HFILE_ERROR;
    int acc = iReadWrite & 3;
    int flags = acc == OF_WRITE ? O_WRONLY : (acc == OF_READWRITE ? O_RDWR : O_RDONLY);
    if (iReadWrite & OF_CREATE)
        flags |= O_CREAT | O_TRUNC;
    int fd = NXOpenRegularFile(NXResolvePath(lpPathName), flags);
    if (fd < 0) {
        SetErrnoError();
        return HFILE_ERROR;
    }
    return fd;
}

HFILE OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle)
{
    if (!lpFileName)
        return HFILE_ERROR;
    std::string path = NXResolvePath(lpFileName);
    if (lpReOpenBuff) {
        std::memset(lpReOpenBuff, 0, sizeof *lpReOpenBuff);
        lpReOpenBuff->cBytes = (BYTE)sizeof *lpReOpenBuff;
        lpReOpenBuff->fFixedDisk = 1;
        size_t n = std::min(path.size(), (size_t)OFS_MAXPATHNAME - 1);
        std::memcpy(lpReOpenBuff->szPathName, path.data(), n);
    }
    auto fail = [&]() -> HFILE {
        if (lpReOpenBuff)
            lpReOpenBuff->nErrCode = (WORD)GetLastError();
        return HFILE_ERROR;
    };
    if (uStyle & OF_PARSE)
        return 0;
    if (uStyle & OF_DELETE)
        return DeleteFile(lpFileName) ? 1 : fail();
    HFILE h = _lopen(lpFileName, (int)(uStyle & (0x3 | OF_CREATE)));
    if (h == HFILE_ERROR)
        return fail();
    if (uStyle & OF_EXIST) {
        ::close(h);
        return 1;
    }
    return h;
}

HFILE _lcreat(LPCSTR lpPathName, int iAttribute)
{
    if (!lpPathName)
        return HFILE_ERROR;
    int fd = NXOpenRegularFile(NXResolvePath(lpPathName), O_RDWR | O_CREAT | O_TRUNC, (iAttribute & 1) ? 0444 : 0644);
    if (fd < 0) {
        SetErrnoError();
        return HFILE_ERROR;
    }
    return fd;
}

UINT _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes)
{
    size_t done = 0;
    while (done < uBytes) {
        ssize_t n = ::read(hFile, (char*)lpBuffer + done, uBytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            SetErrnoError();
            return (UINT)HFILE_ERROR;
        }
        if (n == 0)
            break;
        done += (size_t)n;
    }
    return (UINT)done;
}

UINT _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes)
{
    size_t done = 0;
    while (done < uBytes) {
        ssize_t n = ::write(hFile, lpBuffer + done, uBytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            SetErrnoError();
            return (UINT)HFILE_ERROR;
        }
        done += (size_t)n;
    }
    return (UINT)done;
}

LONG _llseek(HFILE hFile, LONG lOffset, int iOrigin)
{
    int whence = iOrigin == 1 ? SEEK_CUR : (iOrigin == 2 ? SEEK_END : SEEK_SET);
    off_t r = ::lseek(hFile, lOffset, whence);
    if (r < 0 || r > LONG_MAX) {
        SetErrnoError();
        return HFILE_ERROR;
    }
    return (LONG)r;
}

HFILE _lclose(HFILE hFile)
{
    if (::close(hFile) != 0) {
        SetErrnoError();
        return HFILE_ERROR;
    }
    return 0;
}

// ---------------------------------------------------------------- Win32 files
static int FileFd(HANDLE h)
{
    NXFileObject* f = NXHandleAs<NXFileObject>(h);
    if (!f) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return f->m_fd;
}

HANDLE CreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                  DWORD, HANDLE)
{
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    bool rd = dwDesiredAccess & GENERIC_READ, wr = dwDesiredAccess & GENERIC_WRITE;
    int flags = rd && wr ? O_RDWR : (wr ? O_WRONLY : O_RDONLY);
    std::string path = NXResolvePath(lpFileName);
    bool existed = Exists(path);
    switch (dwCreationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    int fd = NXOpenRegularFile(path, flags);
    if (fd < 0) {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : NXErrnoToWin32(errno));
        return INVALID_HANDLE_VALUE;
    }
    SetLastError((existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS))
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return NXRegisterHandle(new NXFileObject(fd));
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD n, LPDWORD lpRead, LPOVERLAPPED)
{
    if (lpRead)
        *lpRead = 0;
    int fd = FileFd(hFile);
    if (fd < 0)
        return FALSE;
    UINT r = _lread(fd, lpBuffer, n);
    if (r == (UINT)HFILE_ERROR)
        return FALSE;
    if (lpRead)
        *lpRead = r;
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD n, LPDWORD lpWritten, LPOVERLAPPED)
{
    if (lpWritten)
        *lpWritten = 0;
    int fd = FileFd(hFile);
    if (fd < 0)
        return FALSE;
    UINT r = _lwrite(fd, (LPCSTR)lpBuffer, n);
    if (r == (UINT)HFILE_ERROR)
        return FALSE;
    if (lpWritten)
        *lpWritten = r;
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    int fd = FileFd(hFile);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return INVALID_FILE_SIZE;
    if (lpFileSizeHigh)
        *lpFileSizeHigh = (DWORD)((uint64_t)st.st_size >> 32);
    SetLastError(ERROR_SUCCESS);
    return (DWORD)st.st_size;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LPLONG lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
    int fd = FileFd(hFile);
    if (fd < 0)
        return INVALID_SET_FILE_POINTER;
    int64_t dist = lpDistanceToMoveHigh ? (int64_t)(((uint64_t)(uint32_t)*lpDistanceToMoveHigh << 32) | (uint32_t)lDistanceToMove)
                                        : (int64_t)lDistanceToMove;
    int whence = dwMoveMethod == FILE_CURRENT ? SEEK_CUR : (dwMoveMethod == FILE_END ? SEEK_END : SEEK_SET);
    off_t r = ::lseek(fd, (off_t)dist, whence);
    if (r < 0) {
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : NXErrnoToWin32(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = (LONG)((uint64_t)r >> 32);
    SetLastError(ERROR_SUCCESS);
    return (DWORD)r;
}

BOOL DeleteFile(LPCSTR lpFileName)
{
    if (!lpFileName)
        return FALSE;
    std::string p = NXResolvePath(lpFileName);
    struct stat st;
    if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(p.c_str()) != 0) {
        SetErrnoError();
        return FALSE;
    }
    return TRUE;
}

BOOL CopyFile(LPCSTR lpExisting, LPCSTR lpNew, BOOL bFailIfExists)
{
    if (!lpExisting || !lpNew)
        return FALSE;
    int in = NXOpenRegularFile(NXResolvePath(lpExisting), O_RDONLY);
    if (in < 0) {
        SetErrnoError();
        return FALSE;
    }
    int out = NXOpenRegularFile(NXResolvePath(lpNew), O_WRONLY | O_CREAT | (bFailIfExists ? O_EXCL : O_TRUNC));
    if (out < 0) {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : NXErrnoToWin32(errno));
        ::close(in);
        return FALSE;
    }
    char buf[65536];
    BOOL ok = TRUE;
    for (;;) {
        UINT n = _lread(in, buf, sizeof buf);
        if (n == (UINT)HFILE_ERROR) {
            ok = FALSE;
            break;
        }
        if (n == 0)
            break;
        if (_lwrite(out, buf, n) != n) {
            ok = FALSE;
            break;
        }
    }
    ::close(in);
    if (::close(out) != 0)
        ok = FALSE;
    return ok;
}

BOOL MoveFile(LPCSTR lpExisting, LPCSTR lpNew)
{
    if (!lpExisting || !lpNew)
        return FALSE;
    std::string to = NXResolvePath(lpNew);
    if (Exists(to)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (::rename(NXResolvePath(lpExisting).c_str(), to.c_str()) != 0) {
        SetErrnoError();
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileAttributes(LPCSTR lpFileName)
{
    if (!lpFileName)
        return INVALID_FILE_ATTRIBUTES;
    std::string p = NXResolvePath(lpFileName);
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) {
        SetErrnoError();
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD a = 0;
    if (S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_DIRECTORY;
    if (::access(p.c_str(), W_OK) != 0)
        a |= FILE_ATTRIBUTE_READONLY;
    const char* base = std::strrchr(p.c_str(), '/');
    base = base ? base + 1 : p.c_str();
    if (base[0] == '.' && base[1] && std::strcmp(base, "..") != 0)
        a |= FILE_ATTRIBUTE_HIDDEN;
    if (!S_ISDIR(st.st_mode) && !(a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)))
        a = FILE_ATTRIBUTE_NORMAL;
    return a;
}

BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    if (!lpPathName)
        return FALSE;
    if (::mkdir(NXResolvePath(lpPathName).c_str(), 0755) != 0) {
        SetErrnoError();
        return FALSE;
    }
    return TRUE;
}

// Copies text into a buffer the Win32 way: the length without the zero, or the size needed.
static DWORD CopyOut(const std::string& s, LPSTR buf, DWORD n)
{
    if (!buf || n <= s.size())
        return (DWORD)s.size() + 1;
    std::memcpy(buf, s.c_str(), s.size() + 1);
    return (DWORD)s.size();
}

DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer)
{
    const char* t = std::getenv("TMPDIR");
    std::string s = t && *t == '/' ? t : "/tmp";
    if (s.back() != '/')
        s += '/';
    return CopyOut(s, lpBuffer, nBufferLength);
}

UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName)
{
    if (!lpPathName || !lpTempFileName)
        return 0;
    std::string dir = NXResolvePath(lpPathName);
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    std::string prefix = lpPrefixString ? std::string(lpPrefixString).substr(0, 3) : std::string();
    UINT u = uUnique ? uUnique : ((UINT)GetTickCount() & 0xFFFF);
    for (int tries = 0; tries < 65536; tries++, u = (u + 1) & 0xFFFF) {
        if (u == 0)
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "%s%X.TMP", prefix.c_str(), u);
        std::string full = dir + name;
        if (full.size() >= MAX_PATH)
            return 0;
        if (uUnique) {
            std::memcpy(lpTempFileName, full.c_str(), full.size() + 1);
            return u;
        }
        int fd = NXOpenRegularFile(full, O_WRONLY | O_CREAT | O_EXCL);
        if (fd >= 0) {
            ::close(fd);
            std::memcpy(lpTempFileName, full.c_str(), full.size() + 1);
            return u;
        }
        if (errno != EEXIST) {
            SetErrnoError();
            return 0;
        }
    }
    return 0;
}

DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer)
{
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) {
        SetErrnoError();
        return 0;
    }
    return CopyOut(buf, lpBuffer, nBufferLength);
}

BOOL SetCurrentDirectory(LPCSTR lpPathName)
{
    if (!lpPathName || ::chdir(NXResolvePath(lpPathName).c_str()) != 0) {
        SetErrnoError();
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------- finding files
static void FillFindData(const std::string& dir, const std::string& name, LPWIN32_FIND_DATA fd)
{
    std::memset(fd, 0, sizeof *fd);
    std::string full = dir.empty() ? name : dir + "/" + name;
    struct stat st;
    if (::stat(full.c_str(), &st) == 0) {
        fd->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        fd->nFileSizeHigh = (DWORD)((uint64_t)st.st_size >> 32);
        fd->nFileSizeLow = (DWORD)st.st_size;
        uint64_t ft = ((uint64_t)st.st_mtime + 11644473600ULL) * 10000000ULL;
        fd->ftLastWriteTime.dwLowDateTime = (DWORD)ft;
        fd->ftLastWriteTime.dwHighDateTime = (DWORD)(ft >> 32);
        fd->ftCreationTime = fd->ftLastAccessTime = fd->ftLastWriteTime;
    }
    size_t n = std::min(name.size(), (size_t)MAX_PATH - 1);
    std::memcpy(fd->cFileName, name.c_str(), n);
    fd->cFileName[n] = '\0';
}

HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData)
{
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string wildcard(lpFileName);
    std::replace(wildcard.begin(), wildcard.end(), '\\', '/');
    size_t slash = wildcard.rfind('/');
    std::string dirPart = slash == std::string::npos ? std::string() : wildcard.substr(0, slash == 0 ? 1 : slash);
    std::string pattern = slash == std::string::npos ? wildcard : wildcard.substr(slash + 1);
    std::string dir = dirPart.empty() ? std::string() : NXResolvePath(dirPart.c_str());
    if (pattern == "*.*")
        pattern = "*";
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto* f = new NXFindObject;
    f->dir = dir;
    while (dirent* e = ::readdir(d))
        if (::fnmatch(pattern.c_str(), e->d_name, FNM_CASEFOLD) == 0)
            f->names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(f->names.begin(), f->names.end());
    if (f->names.empty()) {
        delete f;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    FillFindData(f->dir, f->names[0], lpFindFileData);
    f->next = 1;
    return NXRegisterHandle(f);
}

BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData)
{
    NXFindObject* f = NXHandleAs<NXFindObject>(hFindFile);
    if (!f || !lpFindFileData) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (f->next >= f->names.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    FillFindData(f->dir, f->names[f->next++], lpFindFileData);
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    if (!NXHandleAs<NXFindObject>(hFindFile))
        return FALSE;
    return CloseHandle(hFindFile);
}

BOOL GetDiskFreeSpaceEx(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeToCaller, PULARGE_INTEGER lpTotal,
                        PULARGE_INTEGER lpTotalFree)
{
    std::string dir = lpDirectoryName ? NXResolvePath(lpDirectoryName) : std::string(".");
    struct statvfs sv;
    if (::statvfs(dir.c_str(), &sv) != 0) {
        SetErrnoError();
        return FALSE;
    }
    uint64_t unit = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
    if (lpFreeToCaller)
        lpFreeToCaller->QuadPart = (ULONGLONG)sv.f_bavail * unit;
    if (lpTotal)
        lpTotal->QuadPart = (ULONGLONG)sv.f_blocks * unit;
    if (lpTotalFree)
        lpTotalFree->QuadPart = (ULONGLONG)sv.f_bfree * unit;
    return TRUE;
}

// ---------------------------------------------------------------- small calls
int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    int64_t p = (int64_t)nNumber * nNumerator;
    int64_t d = nDenominator;
    // Rounded half away from zero, as the system call does.
    bool neg = (p < 0) != (d < 0);
    int64_t ap = p < 0 ? -p : p, ad = d < 0 ? -d : d;
    int64_t q = (ap + ad / 2) / ad;
    if (q > INT_MAX)
        return -1;
    return neg ? (int)-q : (int)q;
}

DWORD GetTickCount() { return (DWORD)GetTickCount64(); }

ULONGLONG GetTickCount64()
{
    using namespace std::chrono;
    return (ULONGLONG)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Sleep(DWORD dwMilliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds)); }

