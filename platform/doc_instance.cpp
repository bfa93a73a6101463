#include "platform/doc_instance.h"
#include "platform/core_home.h"
#include "platform/core_regularfile.h"
#include "platform/gui_internal.h"
#include "platform/winkernel.h"
#include "platform/winuser.h"
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <algorithm>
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
#include <sys/socket.h>
#include <sys/stat.h>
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
// The socket that a running copy answered from when this run last looked (it shows no
// window): that copy lives, and its socket is left to it.
std::string g_answeredFrom;

// The start lock: a record lock (fcntl) on a file beside the socket that a start holds from
// the moment it looks for a running copy until its own start is over (NXInstanceStarted), so
// that one start at a time takes the socket's name, and a later start finds the copy that is
// still starting. The kernel names the process that holds it. The file stays; it is opened
// once per process while the lock is held (closing any other descriptor of it would let a
// record lock go).
std::mutex g_lockMutex;
int g_lockFd = -1;

constexpr int kAnswerWaitMs = 1000;   // a wait longer than this is said on the error output
constexpr int kRequestWaitMs = 200;   // how long the first copy waits for the request
// How long a later start waits for the copy that holds the start lock to show a window, or
// for a running copy to answer; then it ends, naming that process.
constexpr int kStartingWaitMs = 60000;
int g_startingWaitMs = kStartingWaitMs;
// How long a copy that listens without a start of its own waits for the start lock.
constexpr int kListenLockWaitMs = 1000;
const char kRequest[] = "raise\n";
const char kAnswer[] = "ok\n";          // the window comes to the front: the later copy ends
const char kDeclined[] = "hidden\n";    // no window shown: the later copy asks again, or starts by itself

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
// The start lock's file for a socket file: the same name, ending in ".lock".
std::string LockPathFor(const std::string& socketPath)
{
    const size_t dot = socketPath.rfind('.');
    return (dot == std::string::npos ? socketPath : socketPath.substr(0, dot)) + ".lock";
}

// Milliseconds since a moment.
long long Since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

// Milliseconds left until a moment, rounded up (0 only once it has come).
int Left(std::chrono::steady_clock::time_point end)
{
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return int(std::clamp<long long>(ms.count(), 0, 1 << 30));
}

// Opens the start lock's file (a regular file of this user, never a link); -1 when it
// cannot be.
int OpenLockFile(const std::string& path) { return NXOpenRegularFile(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600); }

// Tries the start lock on an open lock file once. Otherwise *holder names the process that
// holds it (0 when the system does not tell, as for a process of another pid namespace).
enum class Lock { Taken, Busy, Failed };
Lock TryLock(int fd, pid_t* holder)
{
    *holder = 0;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &fl) == 0)
        return Lock::Taken;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR)
        return Lock::Failed;
    struct flock who {};
    who.l_type = F_WRLCK;
    who.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &who) == 0 && who.l_type != F_UNLCK && who.l_pid > 0)
        *holder = who.l_pid;
    return Lock::Busy;
}

bool HoldsLock()
{
    std::lock_guard<std::mutex> guard(g_lockMutex);
    return g_lockFd >= 0;
}

void KeepLock(int fd)
{
    std::lock_guard<std::mutex> guard(g_lockMutex);
    g_lockFd = fd;
}

// Lets the start lock go (the end of the process lets it go too).
void ReleaseLock()
{
    std::lock_guard<std::mutex> guard(g_lockMutex);
    if (g_lockFd >= 0)
        ::close(g_lockFd);
    g_lockFd = -1;
}

// Takes the start lock for a socket file, waiting at most ms milliseconds for it.
Lock TakeLock(const std::string& socketPath, int ms)
{
    const int fd = OpenLockFile(LockPathFor(socketPath));
    if (fd < 0)
        return Lock::Failed;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    pid_t holder = 0;
    Lock lock;
    while ((lock = TryLock(fd, &holder)) == Lock::Busy && Left(end) > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, Left(end))));
    if (lock == Lock::Taken)
        KeepLock(fd);
    else
        ::close(fd);
    return lock;
}

// " (process N)", or nothing when the process is not known.
std::string Whom(pid_t pid) { return pid > 0 ? " (process " + std::to_string(long(pid)) + ")" : std::string(); }

// Connects to the socket file at once; -1 when no copy listens on it, or when its queue is
// full (*full: a copy listens there and leaves every ask in its queue: it is stopped or hangs).
int Connect(const std::string& path, bool* full)
{
    *full = false;
    sockaddr_un addr;
    int folder = -1;
    if (!NXSocketAddress(path, addr, folder))
        return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        *full = errno == EAGAIN;
        ::close(fd);
        fd = -1;
    }
    if (folder >= 0)
        ::close(folder);
    return fd;
}

enum class Answer {
    None,       // no copy of this user listens there (or it closed the request unanswered)
    Taken,      // the copy brings its window to the front
    Declined,   // the copy shows no window
    Silent,     // a copy listens and has not answered yet
};

// Sends the request to the copy listening on the socket file: the connection it waits on
// for the answer, or -1 with *none (None: no copy of this user listens there; Silent: a copy
// listens but its queue is full). *peer names the process that listens (left as it was when
// it is not known), *inode the socket file asked.
int SendRequest(const std::string& path, pid_t* peer, ino_t* inode, Answer* none)
{
    struct stat st;
    *inode = ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) ? st.st_ino : 0;
    bool full = false;
    const int fd = Connect(path, &full);
    *none = full ? Answer::Silent : Answer::None;
    if (fd < 0)
        return -1;
    pid_t listener = 0;
    const bool same = PeerIsThisUser(fd, &listener);
    if (listener > 0)
        *peer = listener;
    if (!same || !WriteText(fd, kRequest)) {
        *none = Answer::None;
        ::close(fd);
        return -1;
    }
    return fd;
}

// The answer come so far on a request's connection, waiting at most ms milliseconds for the
// rest: Silent while none has come whole, None when the copy closed it unanswered.
Answer AnswerSoFar(int fd, std::string& got, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < 16 && (got.empty() || got.back() != '\n')) {
        if (!WaitFor(fd, POLLIN, Left(end)))
            return Answer::Silent;
        char c;
        if (::read(fd, &c, 1) != 1)
            return Answer::None;
        got += c;
    }
    return got == kAnswer ? Answer::Taken : got == kDeclined ? Answer::Declined : Answer::None;
}

// The socket file's inode; 0 when there is no socket.
ino_t SocketAt(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) ? st.st_ino : 0;
}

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

// What a look for a running copy found when no copy took its request.
struct Looked {
    NXRunningCopy found = NXRunningCopy::None;
    std::string why;
};

// Looks for a running copy on the socket file, holding the start lock once it has it. While
// another process holds the lock, a copy is starting there: it is asked again and again, one
// request at a time, until it takes the request (it does as soon as it shows a window). Once
// this start holds the lock, no copy is starting: the copy that listens takes the request or
// declines it (it shows no window), or none listens; one that takes it and does not answer is
// waited for. Nothing is waited for past the wait: the start then ends, naming the process
// that did not answer.
Looked Look(const std::string& path)
{
    Looked looked;
    const std::string lockPath = LockPathFor(path);
    const int waitMs = g_startingWaitMs;
    const std::string waitText = std::to_string((waitMs + 999) / 1000) + " seconds";
    const auto began = std::chrono::steady_clock::now();
    const auto end = began + std::chrono::milliseconds(waitMs);
    bool held = HoldsLock();   // a look of this process's own start, already holding the lock
    bool taken = false;        // the lock was taken by this look
    int lockFile = -1;         // the lock's file while this look tries to take the lock
    pid_t holder = 0;          // the process that holds the lock, while another does
    pid_t peer = 0;            // the process that listens on the socket, as last asked
    int pending = -1;          // one request at a time waits in the copy's queue
    ino_t pendingTo = 0;
    std::string got;
    bool full = false;         // the copy's queue is full: it takes no requests
    bool said = false;
    for (;;) {
        if (!held) {
            if (lockFile < 0 && (lockFile = OpenLockFile(lockPath)) < 0)
                break;
            const Lock lock = TryLock(lockFile, &holder);
            if (lock == Lock::Failed)
                break;
            if (lock == Lock::Taken) {
                KeepLock(lockFile);
                lockFile = -1;
                held = taken = true;
                holder = 0;
            }
        }
        // The request goes to the copy that listens on the socket now.
        if (pending >= 0 && SocketAt(path) != pendingTo) {
            ::close(pending);
            pending = -1;
        }
        Answer answer = Answer::None;
        if (pending < 0) {
            got.clear();
            pending = SendRequest(path, &peer, &pendingTo, &answer);
            full = pending < 0 && answer == Answer::Silent;
            if (pending < 0 && held && answer == Answer::None)
                break;   // no copy runs: this start is the copy
        }
        if (pending >= 0) {
            answer = AnswerSoFar(pending, got, std::min(250, Left(end)));
            if (answer != Answer::Silent) {
                ::close(pending);
                pending = -1;
            }
            if (answer == Answer::Taken) {
                looked.found = NXRunningCopy::TookRequest;
                break;
            }
            if (answer == Answer::Declined && held) {
                // A copy runs, its start over, and shows no window: it would swallow the
                // start, so this one starts by itself and leaves that copy its socket.
                g_answeredFrom = path;
                looked.why = "a copy of the program already running" + Whom(peer) +
                             " shows no window; this copy starts by itself";
                break;
            }
        }
        if (Left(end) == 0) {
            // Waited the whole wait: this start ends, and says for whom it waited and what
            // the user can do.
            looked.found = NXRunningCopy::NoAnswer;
            const pid_t named = held ? peer : holder;
            if (!held)
                looked.why = (holder > 0 ? "process " + std::to_string(long(holder)) : std::string("another process")) +
                             " holds the start lock " + lockPath + " and showed no window within " + waitText;
            else
                looked.why = "the running copy of the program" + Whom(peer) + " did not answer within " + waitText;
            looked.why += full ? " (it takes no requests: it may be stopped or hung); this start ends. "
                               : " (it may be stopped or hung); this start ends. ";
            looked.why += named > 0 ? "Let that process go on (kill -CONT " + std::to_string(long(named)) +
                                          ") or end it (kill " + std::to_string(long(named)) +
                                          "), then start the program again"
                                    : "Let the copy that runs go on, or end it, then start the program again";
            break;
        }
        if (!said && Since(began) >= kAnswerWaitMs) {
            // A wait the user may notice: said, with the process waited for.
            if (!held)
                std::fprintf(stderr,
                             "nimbolux: a copy of the program is starting%s: this start waits for it to show its "
                             "window, for up to %s\n",
                             Whom(holder).c_str(), waitText.c_str());
            else
                std::fprintf(stderr,
                             "nimbolux: the running copy of the program%s does not answer: this start waits for its "
                             "answer, for up to %s\n",
                             Whom(peer).c_str(), waitText.c_str());
            said = true;
        }
        if (pending < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(100, Left(end))));
    }
    if (pending >= 0)
        ::close(pending);
    if (lockFile >= 0)
        ::close(lockFile);   // opened for a lock this look did not get
    // Gone on without the lock: its file is not a regular file of this user, or cannot be
    // locked.
    if (!held && looked.found == NXRunningCopy::None)
        looked.why = "no start lock could be taken on " + lockPath +
                     " (something else is in its place, or it cannot be locked): one running copy per user is not "
                     "kept; this copy starts by itself";
    if (taken && looked.found != NXRunningCopy::None)
        ReleaseLock();   // this start ends
    return looked;
}
}  // namespace

NXRunningCopy NXLookForRunningInstance(LPCSTR windowClass, std::string* why)
{
    if (why)
        why->clear();
    g_answeredFrom.clear();
    std::string refused;
    const std::string own = PrivateFolder(&refused);
    std::string text;
    Looked looked;
    if (own.empty()) {
        // Said, as the other refusals are: a later start will not find this copy either.
        text = refused + ": one running copy per user is not kept; this copy starts by itself";
    } else {
        const std::string path = SocketPathIn(own, windowClass);
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
            // Something of the user's own in the socket's place: left as it is, and said.
            text = path + (S_ISDIR(st.st_mode) ? " is a folder" : " is a file") +
                   ", not a running copy's socket: one running copy per user is not kept; this copy starts by "
                   "itself";
        } else {
            looked = Look(path);
            text = looked.why;
        }
    }
    if (!text.empty())
        std::fprintf(stderr, "nimbolux: %s\n", text.c_str());
    if (why)
        *why = std::move(text);
    return looked.found;
}

BOOL NXSignalRunningInstance(LPCSTR windowClass, std::string* why)
{
    return NXLookForRunningInstance(windowClass, why) != NXRunningCopy::None;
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
// on it any more.
bool Bind(int fd, const std::string& path, const sockaddr_un& addr)
{
    const mode_t mask = ::umask(077);
    bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    struct stat st;
    if (!bound && errno == EADDRINUSE && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        const ino_t there = st.st_ino;
        if (!Listened(addr) && ::lstat(path.c_str(), &st) == 0 && st.st_ino == there) {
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
    g_answeredFrom.clear();
    if (path.empty() || (answered && SocketAt(path) != 0)) {
        ReleaseLock();
        return FALSE;
    }
    // The lock this start took when it looked for a running copy is kept until its start
    // is over; a copy that listens without having looked holds it while it binds.
    const bool forStart = HoldsLock();
    if (!forStart)
        TakeLock(path, kListenLockWaitMs);
    sockaddr_un addr;
    int folder = -1;
    const int fd = NXSocketAddress(path, addr, folder) ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)
                                                       : -1;
    const bool listening = fd >= 0 && Bind(fd, path, addr) && ::listen(fd, 32) == 0;
    if (folder >= 0)
        ::close(folder);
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
    g_listenInode = SocketAt(path);
    g_onActivate = onActivate;
    g_windowShown = windowShown;
    NXRemoveWhenSignalled(path.c_str());
    g_notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(g_notifier, &QSocketNotifier::activated, [] { ServeOneRequest(); });
    return TRUE;
}

void NXInstanceStarted() { ReleaseLock(); }

void NXStopListening()
{
    StopServing();
    ReleaseLock();
}
