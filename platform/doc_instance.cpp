#include "platform/doc_instance.h"
#include "platform/core_home.h"
#include "platform/core_regularfile.h"
#include "platform/gui_internal.h"
#include "platform/winkernel.h"
#include "platform/winuser.h"
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

int g_listenFd = -1;
std::string g_listenPath;
ino_t g_listenInode = 0;
QSocketNotifier* g_notifier = nullptr;
void (*g_onActivate)() = nullptr;
bool (*g_windowShown)() = nullptr;
long g_testUid = -1;
// The socket that a running copy answered from when this run last signalled: that copy
// lives, and its socket is left to it.
std::string g_answeredFrom;
// The socket of a copy that took this run's request and did not answer it (its inode): this
// copy takes its place.
std::string g_silentFrom;
ino_t g_silentInode = 0;

// The start lock: a file beside the socket that a start holds from the moment it looks for
// a running copy until its own start is over (NXInstanceStarted), so that two starts never
// both take the socket's name, and a later start finds the copy that is still starting.
std::mutex g_lockMutex;
int g_lockFd = -1;
std::string g_lockPath;

// This copy's own start, from the moment it listens holding the start lock until the start
// is over: what it listens for, so that NXInstanceStarted can tell whether another copy took
// its place meanwhile (this start was stopped or hung for longer than later starts wait) and
// can listen again when it goes on.
struct OwnStart {
    bool on = false;
    std::string windowClass;
    std::string path;
    void (*onActivate)() = nullptr;
    bool (*windowShown)() = nullptr;
};
OwnStart g_ownStart;

constexpr int kAnswerWaitMs = 1000;   // how long a later copy waits for the first
constexpr int kRequestWaitMs = 200;   // how long the first copy waits for the request
// How long a later start waits for a copy that is starting to show a window; a copy that
// takes longer is passed over as one that does not answer.
constexpr int kStartingWaitMs = 60000;
int g_startingWaitMs = kStartingWaitMs;
// How long a copy that listens without a start of its own waits for the start lock.
constexpr int kListenLockWaitMs = 1000;
// The start locks one after the other: a start that passes over the copy holding one (it was
// stopped or hung in its start) takes the next, and so does every start while a process that
// is no copy of the program holds one.
constexpr int kLockGenerations = 8;
const char kRequest[] = "raise\n";
const char kAnswer[] = "ok\n";          // the window comes to the front: the later copy ends
const char kDeclined[] = "hidden\n";    // no window shown: the later copy starts by itself

uid_t OwnUid() { return g_testUid >= 0 ? uid_t(g_testUid) : ::getuid(); }

// The user's private folder for the socket: made when missing, refused unless it is a
// folder (not a link) of this user that no one else may enter; *why then says why.
std::string PrivateFolder(std::string* why = nullptr)
{
    std::string folder;
    // The user's own runtime folder, not one the program made for this run alone: the
    // socket must be found by the next run.
    if (const std::string runtime = NXUserRuntimeFolder(); !runtime.empty())
        folder = runtime + "/nimbolux";
    else
        folder = "/tmp/nimbolux-" + std::to_string(unsigned(::getuid()));
    ::mkdir(folder.c_str(), 0700);
    struct stat st;
    const char* refused = nullptr;
    char mode[64];
    if (::lstat(folder.c_str(), &st) != 0)
        refused = "cannot be made";
    else if (S_ISLNK(st.st_mode))
        refused = "is a link";
    else if (!S_ISDIR(st.st_mode))
        refused = "is not a folder";
    else if (st.st_uid != ::getuid())
        refused = "belongs to another user";
    else if ((st.st_mode & 077) != 0) {
        std::snprintf(mode, sizeof mode, "may be entered by other users (mode %04o)", unsigned(st.st_mode & 07777));
        refused = mode;
    }
    if (refused) {
        if (why)
            *why = folder + " " + refused;
        return std::string();
    }
    return folder;
}

// True when the process at the other end of a connected socket runs as this user; *pid
// then names it.
bool PeerIsThisUser(int fd, pid_t* pid = nullptr)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    const bool same = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
                      cred.uid == OwnUid();
    if (pid)
        *pid = cred.pid;
    return same;
}

// Waits until fd is ready for the given events, for at most ms milliseconds.
bool WaitFor(int fd, short events, int ms)
{
    pollfd p{fd, events, 0};
    int r;
    do
        r = ::poll(&p, 1, ms);
    while (r < 0 && errno == EINTR);
    return r == 1 && (p.revents & events);
}

// Reads one short line (its newline included) within ms milliseconds; empty when none came
// whole in time.
std::string ReadLine(int fd, int ms)
{
    std::string line;
    char c = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (line.size() < 16) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() < 0 || !WaitFor(fd, POLLIN, int(left.count())))
            break;
        if (::read(fd, &c, 1) != 1)
            break;
        line += c;
        if (c == '\n')
            return line;
    }
    return std::string();
}

bool WriteText(int fd, const char* text)
{
    const size_t n = std::strlen(text);
    return ::send(fd, text, n, MSG_NOSIGNAL) == ssize_t(n);
}

void ServeOneRequest()
{
    const int client = ::accept4(g_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    bool raise = false;
    if (PeerIsThisUser(client) && ReadLine(client, kRequestWaitMs) == kRequest) {
        // Only a copy that shows a window takes the request: one that shows none would
        // swallow the start.
        const bool shown = !g_windowShown || g_windowShown();
        raise = WriteText(client, shown ? kAnswer : kDeclined) && shown;
    }
    ::close(client);
    if (raise && g_onActivate)
        g_onActivate();
}

}  // namespace

std::string NXPrivateRuntimeFolder() { return PrivateFolder(); }

namespace {
// A top-level window of the program as the user sees one: not a menu or a tip.
bool ShownWindow(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isVisible() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool);
}
}  // namespace

bool NXShowsAnyWindow()
{
    if (!qApp)
        return false;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (ShownWindow(w))
            return true;
    return false;
}

BOOL NXBringShownWindowForward(HWND preferred)
{
    if (preferred && ::IsWindowVisible(preferred)) {
        if (::IsIconic(preferred))
            ::ShowWindow(preferred, SW_RESTORE);
        return ::SetForegroundWindow(preferred);
    }
    if (!qApp)
        return FALSE;
    QWidget* shown = QApplication::activeWindow();
    if (!shown || !ShownWindow(shown)) {
        shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!shown && ShownWindow(w))
                shown = w;
    }
    if (!shown)
        return FALSE;
    if (shown->isMinimized())
        shown->setWindowState((shown->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    shown->raise();
    shown->activateWindow();
    return TRUE;
}

bool NXSocketAddress(const std::string& path, sockaddr_un& addr, int& folder)
{
    folder = -1;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty())
        return false;
    std::string name = path;
    if (path.size() >= sizeof addr.sun_path) {
        // Through the folder: /proc/self/fd/<n>/<file name>, short whatever the folder.
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return false;
        folder = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return false;
        name = "/proc/self/fd/" + std::to_string(folder) + path.substr(slash);
        if (name.size() >= sizeof addr.sun_path) {
            ::close(folder);
            folder = -1;
            return false;
        }
    }
    std::memcpy(addr.sun_path, name.c_str(), name.size());
    return true;
}

namespace {
// The socket file for a window class in the user's private folder.
std::string SocketPathIn(const std::string& folder, LPCSTR windowClass)
{
    // One copy per settings folder (TOLVAR.INI's): tests and other profiles with their
    // own folder run beside the user's copy. Runs whose settings last the run only (a
    // user with no home) have no such folder and share the one name, so that each finds
    // the one before.
    const std::string config = NXKeptConfigFolder();
    unsigned hash = 2166136261u;
    for (unsigned char c : config)
        hash = (hash ^ c) * 16777619u;
    char name[100];
    std::snprintf(name, sizeof name, "/%.60s-%08x.sock", windowClass, hash);
    return folder + name;
}
}  // namespace

std::string NXInstanceSocketPath(LPCSTR windowClass)
{
    const std::string folder = PrivateFolder();
    return folder.empty() ? folder : SocketPathIn(folder, windowClass);
}

void NXSetInstanceUserForTest(long uid) { g_testUid = uid; }

void NXSetStartingWaitForTest(int ms) { g_startingWaitMs = ms >= 0 ? ms : kStartingWaitMs; }

namespace {
// The start lock's file for a socket file: the same name, ending in ".lock"; a later
// generation's ends in ".<generation>.lock".
std::string LockPathFor(const std::string& socketPath, int generation = 0)
{
    const size_t dot = socketPath.rfind('.');
    const std::string base = dot == std::string::npos ? socketPath : socketPath.substr(0, dot);
    return generation == 0 ? base + ".lock" : base + "." + std::to_string(generation) + ".lock";
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

enum class Lock { Taken, Busy, Failed };

// Takes the lock file at path, waiting at most ms milliseconds (0: one try). Its holder
// removes the file when it lets it go, so a lock is held only on the file that is still
// there under the name; a waiter on a removed file opens the new one.
Lock TakeLock(const std::string& path, int ms, int& fd)
{
    fd = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int file = -1;
    for (;;) {
        if (file < 0) {
            file = NXOpenRegularFile(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
            if (file < 0)
                return Lock::Failed;
        }
        struct stat held, there;
        if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
            if (::fstat(file, &held) == 0 && ::lstat(path.c_str(), &there) == 0 && SameFile(held, there)) {
                fd = file;
                return Lock::Taken;
            }
            ::close(file);   // removed by the holder meanwhile
            file = -1;
            continue;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(file);
            return Lock::Failed;
        }
        if (std::chrono::steady_clock::now() >= end) {
            ::close(file);
            return Lock::Busy;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The holder may have let the file go while another took its new one.
        if (::fstat(file, &held) != 0 || ::lstat(path.c_str(), &there) != 0 || !SameFile(held, there)) {
            ::close(file);
            file = -1;
        }
    }
}

bool HoldsLock()
{
    std::lock_guard<std::mutex> guard(g_lockMutex);
    return g_lockFd >= 0;
}

// The start lock is kept by this process: its file names the process, so that a start that
// waits for it can say for whom it waits.
void KeepLock(int fd, const std::string& path)
{
    std::lock_guard<std::mutex> guard(g_lockMutex);
    g_lockFd = fd;
    g_lockPath = path;
    const std::string pid = std::to_string(long(::getpid())) + "\n";
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.data(), pid.size(), 0);
}

// The process that holds the start lock, as its file names it; 0 when it does not say.
pid_t LockHolder(const std::string& path)
{
    std::string text;
    if (!NXReadRegularFile(path, text, 32))
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(text.c_str(), &end, 10);
    return pid > 0 && end != text.c_str() && (*end == '\n' || *end == 0) ? pid_t(pid) : 0;
}

// Lets a lock taken on the file at path go, removing the file first while it is still the one
// locked, so that a start never takes a lock on a file that is about to go.
void LetGo(int fd, const std::string& path)
{
    struct stat held, there;
    if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &there) == 0 && SameFile(held, there))
        ::unlink(path.c_str());
    ::close(fd);
}

// Lets the start lock go, removing its file (a lock left to the kernel at the end of the
// process leaves the file, which the next start takes and removes).
void ReleaseLock()
{
    std::lock_guard<std::mutex> guard(g_lockMutex);
    if (g_lockFd < 0)
        return;
    LetGo(g_lockFd, g_lockPath);
    g_lockFd = -1;
    g_lockPath.clear();
}

// The system's table of file locks (/proc/locks); false when it cannot be read.
bool ReadLockTable(std::string& table)
{
    table.clear();
    const int fd = NXOpenRegularFile("/proc/locks", O_RDONLY);
    if (fd < 0)
        return false;
    char buffer[8192];
    bool read = true;
    // A table past a few megabytes is read no further: a lock it leaves out is not found.
    while (table.size() < (size_t(4) << 20)) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            read = n == 0;
            break;
        }
        table.append(buffer, size_t(n));
    }
    ::close(fd);
    return read;
}

// The process holding a whole-file lock (flock) on the file st describes, as the lock table
// lists it ("1: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF", a waiter's line
// with "->" before FLOCK); *found says whether it lists one. A file system whose files show
// another device than their locks' (a subvolume's own) is matched by the inode alone.
pid_t FlockHolder(const std::string& table, const struct stat& st, bool* found)
{
    *found = false;
    pid_t byInode = 0;
    bool inodeOnly = false;
    size_t at = 0;
    while (at < table.size()) {
        size_t end = table.find('\n', at);
        if (end == std::string::npos)
            end = table.size();
        const std::string line = table.substr(at, end - at);
        at = end + 1;
        char kind[16] = {0};
        long pid = 0;
        unsigned deviceMajor = 0, deviceMinor = 0;
        unsigned long inode = 0;
        if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %ld %x:%x:%lu", kind, &pid, &deviceMajor, &deviceMinor,
                        &inode) != 5 ||
            std::strcmp(kind, "FLOCK") != 0 || inode != st.st_ino)
            continue;
        if (deviceMajor == major(st.st_dev) && deviceMinor == minor(st.st_dev)) {
            *found = true;
            return pid_t(pid);
        }
        byInode = pid_t(pid);
        inodeOnly = true;
    }
    *found = inodeOnly;
    return byInode;
}

enum class Program { Same, Other, Unknown };

// Whether the process runs this program's executable (as /proc shows it); Unknown when this
// process cannot see its own.
Program ProgramOf(pid_t pid)
{
    struct stat own, other;
    if (::stat("/proc/self/exe", &own) != 0)
        return Program::Unknown;
    if (pid <= 0 || ::stat(("/proc/" + std::to_string(long(pid)) + "/exe").c_str(), &other) != 0)
        return Program::Other;   // gone, or not this user's to see
    return SameFile(own, other) ? Program::Same : Program::Other;
}

enum class Holder {
    None,      // no lock is on the file now (it went, or was let go)
    Copy,      // a copy of the program holds it: it is starting
    Other,     // a process that is no copy of the program holds it (or one not known)
    Unknown,   // held, and who holds it cannot be told on this system
};

// Who holds the start lock on the file at path, which this process found locked: the lock
// table names the process (the file's text only where the table does not list it); it counts
// as a copy when it runs this program or is the process that listens on the socket (peer).
// *pid names it only when it is a copy.
Holder HolderOf(const std::string& path, pid_t peer, pid_t* pid)
{
    *pid = 0;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return Holder::None;
    std::string table;
    bool found = false;
    pid_t holder = ReadLockTable(table) ? FlockHolder(table, st, &found) : 0;
    if (!found)
        holder = LockHolder(path);
    if (holder > 0 && holder == peer) {
        *pid = holder;
        return Holder::Copy;
    }
    switch (ProgramOf(holder)) {
    case Program::Same:
        *pid = holder;
        return Holder::Copy;
    case Program::Unknown:
        return Holder::Unknown;
    case Program::Other:
        break;
    }
    return Holder::Other;
}

// The latest generation after `after` whose start lock a copy of the program holds, as the
// lock table lists it (-1 when none): that copy took the place of one that hung in its start,
// and is the one that starts now. *pid names it.
int StartingAfter(const std::string& socketPath, int after, pid_t peer, pid_t* pid)
{
    *pid = 0;
    std::string table;
    bool read = false;
    for (int generation = kLockGenerations - 1; generation > after; --generation) {
        struct stat st;
        if (::lstat(LockPathFor(socketPath, generation).c_str(), &st) != 0)
            continue;
        if (!read && !ReadLockTable(table))
            return -1;
        read = true;
        bool found = false;
        const pid_t holder = FlockHolder(table, st, &found);
        if (found && holder > 0 && (holder == peer || ProgramOf(holder) == Program::Same)) {
            *pid = holder;
            return generation;
        }
    }
    return -1;
}

// Connects to the socket file within kAnswerWaitMs; -1 when no copy listens on it, or when
// the listener does not take the connection in time: *full then says that a copy listens
// there and leaves every ask in its queue (one that is stopped or hangs).
int Connect(const std::string& path, bool* full = nullptr)
{
    if (full)
        *full = false;
    sockaddr_un addr;
    int folder = -1;
    if (!NXSocketAddress(path, addr, folder))
        return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    int fd = -1;
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            break;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            break;
        // A listener whose queue is full refuses with EAGAIN: asked again until the end.
        const bool queueFull = errno == EAGAIN;
        ::close(fd);
        fd = -1;
        if (full)
            *full = queueFull;
        if (!queueFull || std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (folder >= 0)
        ::close(folder);
    return fd;
}

enum class Answer {
    None,       // no copy of this user listens there
    Taken,      // the copy brings its window to the front
    Declined,   // the copy shows no window
    Silent,     // the copy took the request and did not answer within the wait
};

// Sends the request to the copy listening on the socket file: the connection it waits on
// for the answer, or -1 with *none (no copy of this user listens there) or Silent (a copy
// listens but its queue is full: it takes no requests). *peer names the process that
// listens (0 when unknown), *inode the socket file asked.
int SendRequest(const std::string& path, pid_t* peer, ino_t* inode, Answer* none)
{
    *peer = 0;
    struct stat st;
    *inode = ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    bool full = false;
    const int fd = Connect(path, &full);
    *none = full ? Answer::Silent : Answer::None;
    if (fd < 0)
        return -1;
    if (!PeerIsThisUser(fd, peer) || !WriteText(fd, kRequest)) {
        *none = Answer::None;
        ::close(fd);
        return -1;
    }
    return fd;
}

// Asks the copy listening on the socket file to come to the front. *peer names the process
// that listens, *inode the socket file asked.
Answer Ask(const std::string& path, pid_t* peer, ino_t* inode)
{
    Answer none;
    const int fd = SendRequest(path, peer, inode, &none);
    if (fd < 0)
        return none;
    const std::string answer = ReadLine(fd, kAnswerWaitMs);
    ::close(fd);
    return answer == kAnswer ? Answer::Taken : answer == kDeclined ? Answer::Declined : Answer::Silent;
}

// The answer come so far on a request's connection, waiting at most ms milliseconds for the
// rest: Silent while none has come whole, None when the copy closed it unanswered.
Answer AnswerSoFar(int fd, std::string& got, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < 16 && (got.empty() || got.back() != '\n')) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() < 0 || !WaitFor(fd, POLLIN, int(left.count())))
            return Answer::Silent;
        char c;
        if (::read(fd, &c, 1) != 1)
            return Answer::None;
        got += c;
    }
    return got == kAnswer ? Answer::Taken : got == kDeclined ? Answer::Declined : Answer::None;
}

// " (process N)", or nothing when the process is not known.
std::string Whom(pid_t pid) { return pid > 0 ? " (process " + std::to_string(long(pid)) + ")" : std::string(); }

// True when a copy listens on the socket file (it takes connections, or its queue is full).
bool Listened(const sockaddr_un& addr)
{
    // A copy binds before it listens: a refusal counts only when it is still one a moment later.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return true;   // cannot tell: left as it is
        const bool refused = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 &&
                             (errno == ECONNREFUSED || errno == ENOENT);
        ::close(fd);
        if (!refused)
            return true;
    }
    return false;
}
}  // namespace

namespace {
// What a start found when it looked for a running copy, besides whether one took its request.
struct Looked {
    pid_t peer = 0;           // the process that listens on the socket, as last asked
    bool took = false;        // this process holds a start lock
    bool waitedOut = false;   // a copy that was starting showed no window within the wait
    pid_t passedOver = 0;     // that copy, when it is known to be one
    bool noLock = false;      // no start lock could be had
};

// Milliseconds since a moment.
long long Since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

// The socket file's inode; 0 when there is no socket.
ino_t SocketAt(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) ? st.st_ino : 0;
}

// Looks for a running copy on the socket file. Unless this process holds a start lock
// already, it takes one first; while a copy of the program holds it, that copy is starting:
// it is asked again and again until it takes the request (it does as soon as it shows a
// window), or its start is over, or it has shown none for the whole wait: it is then passed
// over, and this start takes the next generation's lock, or, when another start took that one
// first, waits for that start in the same way. A lock that no copy holds is passed by at
// once. TRUE when a copy took the request; otherwise this process holds a start lock (unless
// none could be had) and what it found is in *looked.
BOOL Look(const std::string& path, Looked& looked)
{
    ino_t inode = 0;
    looked.took = HoldsLock();
    if (!looked.took) {
        const int waitSeconds = (g_startingWaitMs + 999) / 1000;
        const auto began = std::chrono::steady_clock::now();
        auto waitBegan = began;   // when the wait for the copy waited for began
        int generation = 0;       // the lowest generation this start may take
        int waitedFor = -1;       // the generation whose copy it waits for
        pid_t starting = 0;       // that copy, when it is known to be one
        bool said = false;        // the wait was said
        // One request at a time waits in the starting copy's queue: a copy stopped in its
        // start (or one that hangs there) never has its queue filled by this start.
        int pending = -1;
        ino_t pendingTo = 0;
        std::string got;
        for (;;) {
            if (generation >= kLockGenerations) {
                looked.noLock = true;
                break;
            }
            const std::string lockPath = LockPathFor(path, generation);
            int fd = -1;
            const Lock lock = TakeLock(lockPath, 0, fd);
            if (lock == Lock::Failed) {
                ++generation;
                continue;
            }
            // A copy starting in a later generation took the place of one that hung: it is the
            // one that starts now.
            pid_t laterCopy = 0;
            const int later = StartingAfter(path, generation, looked.peer, &laterCopy);
            if (lock == Lock::Taken && later < 0) {
                KeepLock(fd, lockPath);
                looked.took = true;
                break;
            }
            if (lock == Lock::Taken)
                LetGo(fd, lockPath);
            if (later >= 0) {
                generation = later;
                continue;
            }
            pid_t holder = 0;
            const Holder held = HolderOf(lockPath, looked.peer, &holder);
            if (held == Holder::None) {   // let go meanwhile: taken at the next try
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            if (held == Holder::Other) {   // no copy is starting: nothing to wait for
                ++generation;
                continue;
            }
            if (generation != waitedFor) {
                // Another copy waited for: said at once when a wait was said before.
                const bool passed = waitedFor >= 0 && looked.waitedOut && looked.passedOver == starting;
                waitedFor = generation;
                waitBegan = std::chrono::steady_clock::now();
                if (said) {
                    std::string text =
                        passed ? "the copy of the program that was starting" + Whom(looked.passedOver) +
                                     " showed no window within " + std::to_string(waitSeconds) +
                                     " seconds; a copy of the program is starting in its place" + Whom(holder)
                               : "a copy of the program is starting" + Whom(holder) +
                                     " in the place of the one this start waited for";
                    std::fprintf(stderr,
                                 "nimbolux: %s: this start waits for it to show its window, for up to %d seconds\n",
                                 text.c_str(), waitSeconds);
                }
                starting = holder;
            }
            // The request goes to the copy that listens on the socket now.
            if (pending >= 0 && SocketAt(path) != pendingTo) {
                ::close(pending);
                pending = -1;
            }
            if (pending < 0) {
                Answer none;
                got.clear();
                pending = SendRequest(path, &looked.peer, &pendingTo, &none);
            }
            if (pending >= 0) {
                const Answer answer = AnswerSoFar(pending, got, 250);
                if (answer == Answer::Taken) {
                    ::close(pending);
                    return TRUE;
                }
                if (answer != Answer::Silent) {   // declined (no window yet) or closed: asked again
                    ::close(pending);
                    pending = -1;
                }
            }
            if (!said && Since(began) >= kAnswerWaitMs) {
                // A wait the user may notice: said, with the copy waited for.
                std::fprintf(stderr,
                             "nimbolux: a copy of the program is starting%s: this start waits for it to show its "
                             "window, for up to %d seconds\n",
                             Whom(starting).c_str(), waitSeconds);
                said = true;
            }
            if (Since(waitBegan) >= g_startingWaitMs) {
                // Started too long: passed over as one that does not answer.
                looked.waitedOut = true;
                looked.passedOver = starting;
                ++generation;
                continue;
            }
            if (pending < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (pending >= 0)
            ::close(pending);
    }
    pid_t asked = 0;
    const Answer answer = Ask(path, &asked, &inode);
    if (asked > 0)
        looked.peer = asked;
    if (answer == Answer::Taken) {
        if (looked.took)
            ReleaseLock();
        return TRUE;
    }
    // This start goes on, holding the lock until its own start is over.
    if (answer == Answer::Declined)
        g_answeredFrom = path;
    if (answer == Answer::Silent) {
        g_silentFrom = path;
        g_silentInode = inode;
    }
    return FALSE;
}

// What a start that goes on by itself says, and why; empty when it has nothing to say (no
// copy runs).
std::string WhyByItself(const std::string& path, const Looked& looked)
{
    const bool declined = g_answeredFrom == path;
    const bool silent = g_silentFrom == path;
    const std::string wait = std::to_string((g_startingWaitMs + 999) / 1000);
    if (looked.waitedOut) {
        // Said whatever the last ask found: the user was told that this start waits.
        if (declined)
            return "the copy of the program that was starting" + Whom(looked.peer) +
                   " shows no window; this copy starts by itself";
        const pid_t whom = looked.passedOver ? looked.passedOver : silent ? looked.peer : 0;
        return "the copy of the program that was starting" + Whom(whom) + " showed no window within " + wait +
               " seconds; this copy starts by itself, and later starts come to this copy";
    }
    if (declined || silent) {
        // A copy runs but is passed over: this one starts by itself, and says why, so that
        // the user can find the other.
        return "a copy of the program already running" + Whom(looked.peer) + " " +
               (declined ? "shows no window" : "did not answer within a second") + "; this copy starts by itself";
    }
    if (looked.noLock) {
        const size_t slash = path.rfind('/');
        return "no start lock could be taken in " + path.substr(0, slash == std::string::npos ? 0 : slash) +
               " (other programs hold them, or they cannot be opened): one running copy per user is not kept; "
               "this copy starts by itself";
    }
    return std::string();
}
}  // namespace

BOOL NXSignalRunningInstance(LPCSTR windowClass, std::string* why)
{
    if (why)
        why->clear();
    g_answeredFrom.clear();
    g_silentFrom.clear();
    std::string refused;
    const std::string own = PrivateFolder(&refused);
    if (own.empty()) {
        // Said, as the other refusals are: a later start will not find this copy either.
        std::string text = refused + ": one running copy per user is not kept; this copy starts by itself";
        std::fprintf(stderr, "nimbolux: %s\n", text.c_str());
        if (why)
            *why = std::move(text);
        return FALSE;
    }
    const std::string path = SocketPathIn(own, windowClass);
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
        // Something of the user's own in the socket's place: left as it is, and said.
        std::string text = path + (S_ISDIR(st.st_mode) ? " is a folder" : " is a file") +
                           ", not a running copy's socket: one running copy per user is not kept; this copy "
                           "starts by itself";
        std::fprintf(stderr, "nimbolux: %s\n", text.c_str());
        if (why)
            *why = std::move(text);
        return FALSE;
    }
    Looked looked;
    if (Look(path, looked))
        return TRUE;
    std::string text = WhyByItself(path, looked);
    if (!text.empty())
        std::fprintf(stderr, "nimbolux: %s\n", text.c_str());
    if (why)
        *why = std::move(text);
    return FALSE;
}

namespace {
void StopServing()
{
    delete g_notifier;
    g_notifier = nullptr;
    if (g_listenFd >= 0) {
        NXRemoveWhenSignalled(nullptr);
        ::close(g_listenFd);
        // Only this copy's own socket is removed: a later copy may have taken the name.
        struct stat st;
        if (::lstat(g_listenPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == g_listenInode)
            ::unlink(g_listenPath.c_str());
    }
    g_listenFd = -1;
    g_listenPath.clear();
    g_onActivate = nullptr;
    g_windowShown = nullptr;
}

// Binds fd to the socket file. A socket file there is taken over only when no copy listens
// on it any more, or when it is the copy that took this run's request and did not answer.
bool Bind(int fd, const std::string& path, const sockaddr_un& addr, bool takeFromSilent)
{
    const mode_t mask = ::umask(077);
    bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    struct stat st;
    if (!bound && errno == EADDRINUSE && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        const ino_t there = st.st_ino;
        const bool replace = (takeFromSilent && there == g_silentInode) || !Listened(addr);
        if (replace && ::lstat(path.c_str(), &st) == 0 && st.st_ino == there) {
            ::unlink(path.c_str());
            bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
        }
    }
    ::umask(mask);
    return bound;
}
}  // namespace

BOOL NXListenForInstances(LPCSTR windowClass, void (*onActivate)(), bool (*windowShown)())
{
    StopServing();
    const std::string path = NXInstanceSocketPath(windowClass);
    // The copy that answered lives on: its socket stays its own, and later starts go on
    // reaching it.
    const bool answered = !path.empty() && path == g_answeredFrom;
    const bool silent = !path.empty() && path == g_silentFrom;
    g_answeredFrom.clear();
    g_silentFrom.clear();
    struct stat st;
    if (path.empty() || (answered && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))) {
        ReleaseLock();
        return FALSE;
    }
    // The lock this start took when it looked for a running copy is kept until its start
    // is over; a copy that listens without having looked holds it while it binds.
    const bool forStart = HoldsLock();
    if (!forStart) {
        int lock = -1;
        if (TakeLock(LockPathFor(path), kListenLockWaitMs, lock) == Lock::Taken)
            KeepLock(lock, LockPathFor(path));
    }
    sockaddr_un addr;
    int folder = -1;
    const int fd = NXSocketAddress(path, addr, folder) ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)
                                                       : -1;
    const bool listening = fd >= 0 && Bind(fd, path, addr, silent) && ::listen(fd, 32) == 0;
    if (folder >= 0)
        ::close(folder);
    if (forStart) {
        // Kept until the start is over, when it is asked whether this copy still holds the
        // socket's name.
        g_ownStart.on = true;
        g_ownStart.windowClass = windowClass ? windowClass : "";
        g_ownStart.path = path;
        g_ownStart.onActivate = onActivate;
        g_ownStart.windowShown = windowShown;
    }
    if (!forStart || !listening)
        ReleaseLock();
    if (!listening) {
        if (fd >= 0)
            ::close(fd);
        return FALSE;
    }
    NXEnsureApplication();
    g_listenFd = fd;
    g_listenPath = path;
    g_listenInode = ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    g_onActivate = onActivate;
    g_windowShown = windowShown;
    NXRemoveWhenSignalled(path.c_str());
    g_notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(g_notifier, &QSocketNotifier::activated, [] { ServeOneRequest(); });
    return TRUE;
}

BOOL NXInstanceStarted()
{
    const OwnStart start = g_ownStart;
    g_ownStart = OwnStart();
    // Whether this copy still holds the socket's name it started to listen on.
    if (!start.on || (g_listenFd >= 0 && g_listenPath == start.path && SocketAt(start.path) == g_listenInode &&
                      g_listenInode != 0)) {
        ReleaseLock();
        return TRUE;
    }
    // Another start took its place meanwhile (this start showed no window for longer than a
    // later start waits: it was stopped or hung), or it could not listen: it looks for a
    // running copy again, as a later start would, and hands over to the copy that takes its
    // request.
    StopServing();   // on a socket file that is not its own any more (that file stays)
    ReleaseLock();
    Looked looked;
    if (Look(start.path, looked)) {
        std::fprintf(stderr, "nimbolux: a copy of the program%s took this copy's place while it was starting: this "
                     "copy hands over to it\n", Whom(looked.peer).c_str());
        return FALSE;
    }
    const std::string text = WhyByItself(start.path, looked);
    if (!text.empty())
        std::fprintf(stderr, "nimbolux: %s\n", text.c_str());
    NXListenForInstances(start.windowClass.c_str(), start.onActivate, start.windowShown);
    g_ownStart = OwnStart();
    ReleaseLock();
    return TRUE;
}

void NXStopListening()
{
    g_ownStart = OwnStart();
    StopServing();
    ReleaseLock();
}
