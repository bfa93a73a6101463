#include "platform/doc_instance.h"
#include "platform/core_home.h"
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
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

constexpr int kAnswerWaitMs = 1000;   // how long a later copy waits for the first
constexpr int kRequestWaitMs = 200;   // how long the first copy waits for the request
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

BOOL NXSignalRunningInstance(LPCSTR windowClass, std::string* why)
{
    if (why)
        why->clear();
    g_answeredFrom.clear();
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
    sockaddr_un addr;
    int folder = -1;
    if (!NXSocketAddress(path, addr, folder))
        return FALSE;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    const int connectError = errno;
    if (folder >= 0)
        ::close(folder);
    if (fd < 0)
        return FALSE;
    errno = connectError;
    if (!connected && (errno == EINPROGRESS || errno == EAGAIN) && WaitFor(fd, POLLOUT, kAnswerWaitMs)) {
        int error = 0;
        socklen_t len = sizeof error;
        connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
    pid_t peer = 0;
    if (!connected || !PeerIsThisUser(fd, &peer)) {
        ::close(fd);
        return FALSE;
    }
    const std::string answer = WriteText(fd, kRequest) ? ReadLine(fd, kAnswerWaitMs) : std::string();
    ::close(fd);
    if (answer == kAnswer)
        return TRUE;
    if (answer == kDeclined)
        g_answeredFrom = path;
    // A copy runs but is passed over: this one starts by itself, and says why, so that the
    // user can find the other.
    std::string text = "a copy of the program already running (process " + std::to_string(long(peer)) + ") " +
                       (answer == kDeclined ? "shows no window" : "did not answer within a second") +
                       "; this copy starts by itself";
    std::fprintf(stderr, "nimbolux: %s\n", text.c_str());
    if (why)
        *why = std::move(text);
    return FALSE;
}

BOOL NXListenForInstances(LPCSTR windowClass, void (*onActivate)(), bool (*windowShown)())
{
    NXStopListening();
    const std::string path = NXInstanceSocketPath(windowClass);
    struct stat st;
    // The copy that answered lives on: its socket stays its own, and later starts go on
    // reaching it.
    const bool answered = !path.empty() && path == g_answeredFrom;
    g_answeredFrom.clear();
    if (answered && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        return FALSE;
    sockaddr_un addr;
    int folder = -1;
    if (!NXSocketAddress(path, addr, folder))
        return FALSE;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (folder >= 0)
            ::close(folder);
        return FALSE;
    }
    // A socket file still there belongs to a copy that ended or did not answer: this
    // copy takes its place. The folder is the user's own, so nothing else is removed.
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        ::unlink(path.c_str());
    const mode_t mask = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(mask);
    if (folder >= 0)
        ::close(folder);
    if (!bound || ::listen(fd, 4) != 0) {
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

void NXStopListening()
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
