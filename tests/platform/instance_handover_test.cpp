// A later start hands over to the running copy when that copy shows a window; when the
// copy shows none, the later start starts by itself and says why. A copy that does not answer
// is waited for, however late it answers, up to the wait: then the later start names it and
// ends, and never takes its socket.
#include "platform/afx.h"
#include "platform/doc_instance.h"
#include "instance_sockets.h"
#include "platform/winuser.h"
#include "core_testutil.h"
#include "tests/support/modal_box_closer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char kClass[] = "NXHandoverTestClass";

int g_activated = 0;
bool g_shown = true;

// A later copy's ask, while this thread runs the running copy's messages.
BOOL AskWhilePumping(std::string* why) { return ::AskWhilePumping(kClass, why, std::chrono::seconds(10)); }

// A socket bound and listening in the copy's place that never takes a request: a copy that
// hangs.
int HoldSocketSilently(const std::string& path)
{
    sockaddr_un addr{};
    int folder = -1;
    if (!NXSocketAddress(path, addr, folder))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 4) == 0;
    if (folder >= 0)
        ::close(folder);
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A running copy in another thread: it listens on the socket and answers each request in
// turn with the next of its answers, each after its delay.
class Peer {
public:
    struct Reply {
        const char* text;
        std::chrono::milliseconds delay;
    };
    Peer(const std::string& path, std::vector<Reply> replies) : m_fd(HoldSocketSilently(path))
    {
        m_thread = std::thread([this, replies] {
            for (const Reply& r : replies) {
                pollfd p{m_fd, POLLIN, 0};
                if (::poll(&p, 1, 10000) != 1)
                    return;
                const int c = ::accept(m_fd, nullptr, nullptr);
                char request[16] = {0};
                (void)!::read(c, request, sizeof request - 1);
                std::this_thread::sleep_for(r.delay);
                ::send(c, r.text, std::strlen(r.text), MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    ~Peer()
    {
        m_thread.join();
        ::close(m_fd);
    }
    bool Listens() const { return m_fd >= 0; }

private:
    int m_fd;
    std::thread m_thread;
};

}  // namespace

TEST(InstanceHandover, ALaterStartHandsOverOnlyToACopyThatShowsItsWindowAndAnswers)
{
    const std::string path = NXInstanceSocketPath(kClass);
    ASSERT_FALSE(path.empty());
    enum class Copy { Shown, Hidden, Silent, SilentQueueFull, NoCheck };
    struct Case {
        const char* name;
        Copy copy;
        NXRunningCopy found;
        const char* why;   // part of what the later start says
    };
    const Case cases[] = {
        {"the copy shows a window", Copy::Shown, NXRunningCopy::TookRequest, ""},
        {"the copy runs with no window shown", Copy::Hidden, NXRunningCopy::None,
         "shows no window; this copy starts by itself"},
        {"the copy holds the socket but never answers", Copy::Silent, NXRunningCopy::NoAnswer,
         " did not answer within 2 seconds (it may be stopped or hung); this start ends. Let that process go on"},
        // Earlier asks fill its queue: the connection itself is refused, and no process is named.
        {"the copy never answers and its queue is full", Copy::SilentQueueFull, NXRunningCopy::NoAnswer,
         "the running copy of the program did not answer within 2 seconds (it takes no requests: it may be "
         "stopped or hung); this start ends. Let the copy that runs go on, or end it"},
        {"a copy that asks nothing of its windows", Copy::NoCheck, NXRunningCopy::TookRequest, ""},
    };
    // Shortened for the copies that never answer, however long the wait.
    constexpr int kWaitMs = 1500;
    for (const Case& c : cases) {
        g_activated = 0;
        g_shown = c.copy == Copy::Shown;
        const bool silentCopy = c.copy == Copy::Silent || c.copy == Copy::SilentQueueFull;
        int silent = -1;
        std::vector<int> queued;
        if (silentCopy) {
            silent = HoldSocketSilently(path);
            ASSERT_GE(silent, 0) << c.name;
            if (c.copy == Copy::SilentQueueFull)
                queued = FillQueue(path);
        } else {
            ASSERT_TRUE(NXListenForInstances(kClass, [] { ++g_activated; },
                                             c.copy == Copy::NoCheck ? nullptr : +[] { return g_shown; }))
                << c.name;
        }
        const ino_t itsSocket = SocketInode(path);
        std::string why = "not cleared";
        NXRunningCopy found = NXRunningCopy::None;
        double seconds = 0;
        if (silentCopy) {
            NXSetStartingWaitForTest(kWaitMs);
            const auto t0 = std::chrono::steady_clock::now();
            found = NXLookForRunningInstance(kClass, &why);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            NXSetStartingWaitForTest(-1);
        } else {
            found = AskWhilePumping(&why) ? NXRunningCopy::TookRequest : NXRunningCopy::None;
        }
        EXPECT_EQ(found, c.found) << c.name << ": " << why;
        EXPECT_EQ(g_activated, c.found == NXRunningCopy::TookRequest ? 1 : 0) << c.name << ": the copy came to the front";
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        if (c.found == NXRunningCopy::TookRequest) {
            EXPECT_EQ(why, "") << c.name;
        } else if (c.copy != Copy::SilentQueueFull) {
            // The process is named when it took the connection.
            EXPECT_NE(why.find("(process " + std::to_string(::getpid()) + ")"), std::string::npos)
                << c.name << ": " << why;
        }
        if (silentCopy) {
            EXPECT_GE(seconds, kWaitMs / 1000.0) << c.name << ": the start gave up before the wait was over";
            // The start ends: the socket stays the copy's.
            EXPECT_FALSE(NXListenForInstances(kClass, [] {}, [] { return true; })) << c.name;
        }
        EXPECT_EQ(SocketInode(path), itsSocket) << c.name << ": the later start took the running copy's socket";
        NXStopListening();
        for (int fd : queued)
            ::close(fd);
        if (silent >= 0)
            ::close(silent);
        struct stat st {};
        EXPECT_TRUE(silentCopy || ::lstat(path.c_str(), &st) != 0) << c.name << ": the socket was left behind";
        ::unlink(path.c_str());
    }
}

// A copy that answers late (busy, or on a loaded machine) is handed over to: the later start
// never runs beside it because an answer took its time.
TEST(InstanceHandover, ACopyThatAnswersLateIsHandedOver)
{
    const std::string path = NXInstanceSocketPath(kClass);
    ASSERT_FALSE(path.empty());
    {
        Peer slow(path, {{"ok\n", std::chrono::milliseconds(2500)}});
        ASSERT_TRUE(slow.Listens());
        std::string why;
        EXPECT_EQ(NXLookForRunningInstance(kClass, &why), NXRunningCopy::TookRequest) << why;
    }
    ::unlink(path.c_str());
}

// A copy that answered lives: the later start that it declined (it shows no window) starts
// by itself but leaves the socket to it, so that the starts after reach it still.
TEST(InstanceHandover, ACopyThatAnsweredKeepsItsSocket)
{
    const std::string path = NXInstanceSocketPath(kClass);
    ASSERT_FALSE(path.empty());
    {
        Peer first(path, {{"hidden\n", std::chrono::milliseconds(0)}, {"ok\n", std::chrono::milliseconds(0)}});
        ASSERT_TRUE(first.Listens());
        const ino_t socket = SocketInode(path);
        std::string why;
        EXPECT_FALSE(NXSignalRunningInstance(kClass, &why));
        EXPECT_NE(why.find("shows no window"), std::string::npos) << why;
        EXPECT_FALSE(NXListenForInstances(kClass, [] {}));
        EXPECT_EQ(SocketInode(path), socket) << "the later start took the running copy's socket";
        // The next start reaches the first copy, which shows its window by now.
        EXPECT_TRUE(NXSignalRunningInstance(kClass));
        NXStopListening();
        EXPECT_EQ(SocketInode(path), socket);
    }
    ::unlink(path.c_str());
}

// Where the user's folder for the socket is refused, no copy finds another: the start says
// so on the error output, naming the folder and what is wrong with it.
TEST(InstanceHandover, AStartWithoutAPrivateFolderSaysThatOneCopyPerUserIsNotKept)
{
    NXTempDir runtime;
    NXTempDir elsewhere;
    const std::string folder = runtime / "nimbolux";
    struct Case {
        const char* name;
        std::function<bool()> make;
        const char* said;
    };
    auto withMode = [&](mode_t mode) {
        return [&folder, mode] { return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), mode) == 0; };
    };
    const std::vector<Case> cases = {
        {"open to other users", withMode(0755), "may be entered by other users (mode 0755)"},
        {"open to others outside the group", withMode(0705), "may be entered by other users (mode 0705)"},
        {"open to the group", withMode(0750), "may be entered by other users (mode 0750)"},
        {"passable by the group", withMode(0710), "may be entered by other users (mode 0710)"},
        {"a link to a private folder", [&] { return ::symlink(elsewhere.path.c_str(), folder.c_str()) == 0; }, "is a link"},
        {"another user's", [&] { return ::mkdir(folder.c_str(), 0700) == 0 && ::chown(folder.c_str(), ::getuid() + 1, -1) == 0; },
         "belongs to another user"},
    };
    const char* was = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> saved = was ? std::optional<std::string>(was) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
    std::error_code ec;
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder, ec);
        if (!c.make()) {
            std::printf("skipped: %s (cannot be made by this user)\n", c.name);
            continue;
        }
        std::string why;
        testing::internal::CaptureStderr();
        const BOOL handedOver = NXSignalRunningInstance(kClass, &why);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(handedOver) << c.name;
        EXPECT_NE(said.find("nimbolux: " + folder + " " + c.said + ": one running copy per user is not kept"),
                  std::string::npos)
            << c.name << ": " << said;
        EXPECT_NE(why.find(c.said), std::string::npos) << c.name << ": " << why;
        EXPECT_FALSE(NXListenForInstances(kClass, [] {})) << c.name;
        NXStopListening();
    }
    std::filesystem::remove_all(folder, ec);
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

// What a copy counts as showing a window, and what it brings forward: the main window when
// it is shown, else the window shown in its stead (a start-up show over the hidden main
// window), from the task bar too.
TEST(InstanceHandover, TheWindowShownIsBroughtForwardFromTheTaskBarToo)
{
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    CWnd main, show;
    ASSERT_TRUE(main.CreateEx(0, cls, "main", WS_OVERLAPPEDWINDOW, 10, 10, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(show.CreateEx(0, cls, "show", WS_POPUP | WS_CAPTION, 20, 20, 640, 480, main.m_hWnd, nullptr));
    EXPECT_FALSE(NXShowsAnyWindow()) << "a window of another test is still shown";
    EXPECT_FALSE(NXBringShownWindowForward(main.m_hWnd));

    show.ShowWindow(SW_SHOW);
    EXPECT_TRUE(NXShowsAnyWindow());
    show.ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(show.IsIconic());
    EXPECT_TRUE(NXShowsAnyWindow()) << "a minimised window counts";
    EXPECT_TRUE(NXBringShownWindowForward(main.m_hWnd));
    EXPECT_FALSE(show.IsIconic());
    EXPECT_TRUE(show.IsWindowVisible());
    EXPECT_FALSE(main.IsWindowVisible()) << "the hidden main window came up";
    show.ShowWindow(SW_HIDE);

    main.ShowWindow(SW_MINIMIZE);
    EXPECT_TRUE(NXShowsAnyWindow());
    EXPECT_TRUE(NXBringShownWindowForward(main.m_hWnd));
    EXPECT_FALSE(main.IsIconic());
    EXPECT_FALSE(show.IsWindowVisible());
    show.DestroyWindow();
    main.DestroyWindow();
    EXPECT_FALSE(NXShowsAnyWindow());
}

// The copy that shows no window now may show it later: it takes the next request.
TEST(InstanceHandover, ACopyTakesTheRequestOnceItsWindowIsShown)
{
    g_activated = 0;
    g_shown = false;
    ASSERT_TRUE(NXListenForInstances(kClass, [] { ++g_activated; }, [] { return g_shown; }));
    EXPECT_FALSE(AskWhilePumping(nullptr));
    g_shown = true;
    EXPECT_TRUE(AskWhilePumping(nullptr));
    EXPECT_EQ(g_activated, 1);
    NXStopListening();
}

// Something of the user's own in the socket's place (a file, a folder) is left as it is: the
// start says that one running copy per user is not kept, and why.
TEST(InstanceHandover, AFileOrFolderInTheSocketsPlaceIsLeftAndSaid)
{
    const std::string path = NXInstanceSocketPath(kClass);
    ASSERT_FALSE(path.empty());
    struct Case {
        const char* name;
        std::function<bool()> make;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"a file", [&] { return bool(std::ofstream(path) << "the user's"); }, " is a file"},
        {"a folder", [&] { return ::mkdir(path.c_str(), 0700) == 0; }, " is a folder"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.make()) << c.name;
        std::string why;
        testing::internal::CaptureStderr();
        const BOOL handedOver = NXSignalRunningInstance(kClass, &why);
        const BOOL listens = NXListenForInstances(kClass, [] {});
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(handedOver) << c.name;
        EXPECT_FALSE(listens) << c.name;
        const std::string want = path + c.said + ", not a running copy's socket: one running copy per user is not kept";
        EXPECT_NE(said.find("nimbolux: " + want), std::string::npos) << c.name << ": " << said;
        EXPECT_NE(why.find(want), std::string::npos) << c.name << ": " << why;
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << c.name << ": removed";
        EXPECT_FALSE(S_ISSOCK(st.st_mode)) << c.name;
        NXStopListening();
        std::filesystem::remove(path);
    }
}

// Something in the start lock's place (a folder): left as it is; the start says that one
// running copy per user is not kept, and runs.
TEST(InstanceHandover, AFolderInTheStartLocksPlaceIsLeftAndSaid)
{
    const std::string path = NXInstanceSocketPath(kClass);
    ASSERT_FALSE(path.empty());
    const std::string lock = path.substr(0, path.rfind('.')) + ".lock";
    // The lock's file that an earlier start left (it stays) makes way for the folder.
    NXStopListening();
    ::unlink(lock.c_str());
    ASSERT_EQ(::mkdir(lock.c_str(), 0700), 0) << std::strerror(errno);
    std::string why;
    testing::internal::CaptureStderr();
    const NXRunningCopy found = NXLookForRunningInstance(kClass, &why);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string want = "no start lock could be taken on " + lock +
                             " (something else is in its place, or it cannot be locked): one running copy per "
                             "user is not kept; this copy starts by itself";
    EXPECT_EQ(found, NXRunningCopy::None);
    EXPECT_NE(said.find("nimbolux: " + want + "\n"), std::string::npos) << said;
    EXPECT_EQ(why, want);
    struct stat st {};
    EXPECT_TRUE(::lstat(lock.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << "the folder was not left";
    NXStopListening();
    ::rmdir(lock.c_str());
}

// A copy whose only window is a message box (a start-up failure it reports, before any
// main window) shows a window: a later start hands over to it and brings the box forward.
TEST(InstanceHandover, AMessageBoxAloneIsAWindowShown)
{
    const NXMessageBoxTestHook hook = NXSetMessageBoxTestHook(nullptr);
    g_activated = 0;
    ASSERT_FALSE(NXShowsAnyWindow()) << "a window of another test is still shown";
    ASSERT_TRUE(NXListenForInstances(kClass, [] { ++g_activated; }, NXShowsAnyWindow));
    std::atomic<bool> done{false};
    BOOL handedOver = FALSE;
    bool shownDuringTheBox = false;
    std::thread later;
    QTimer::singleShot(0, [&] {
        shownDuringTheBox = NXShowsAnyWindow();
        later = std::thread([&] {
            handedOver = NXSignalRunningInstance(kClass);
            done = true;
        });
    });
    // The box's own loop serves the request; the box goes once the later start is done.
    ModalBoxCloser closer(done);
    ::MessageBox(nullptr, "Data folders not found.", "Nimbolux", MB_OK);
    closer.Stop();
    if (later.joinable())
        later.join();
    NXStopListening();
    NXSetMessageBoxTestHook(hook);
    EXPECT_TRUE(shownDuringTheBox);
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(g_activated, 1);
}

// What a start finds in the socket's place: the socket a copy left when it was killed (no
// copy listens on it) is taken over, and a start after reaches the new copy; the socket of a
// copy that listens is its own, and a copy that listens without having asked leaves it.
TEST(InstanceHandover, TheSocketOfAKilledCopyIsTakenOverAndThatOfARunningCopyIsLeft)
{
    const std::string path = NXInstanceSocketPath(kClass);
    ASSERT_FALSE(path.empty());
    struct Case {
        const char* name;
        bool listens;   // the copy that made the socket still listens on it
    };
    const Case cases[] = {
        {"a killed copy's socket", false},
        {"a running copy's socket", true},
    };
    for (const Case& c : cases) {
        // Made as the copy made it; a killed copy's descriptor went with it, its file stays.
        int other = HoldSocketSilently(path);
        ASSERT_GE(other, 0) << c.name;
        if (!c.listens) {
            ::close(other);
            other = -1;
        }
        const ino_t before = SocketInode(path);
        ASSERT_NE(before, ino_t(0)) << c.name;
        if (!c.listens) {
            std::string why = "not cleared";
            EXPECT_FALSE(NXSignalRunningInstance(kClass, &why)) << c.name;
            EXPECT_EQ(why, "") << c.name << ": no copy runs";
        }
        g_activated = 0;
        EXPECT_EQ(bool(NXListenForInstances(kClass, [] { ++g_activated; }, [] { return true; })), !c.listens)
            << c.name;
        if (c.listens) {
            EXPECT_EQ(SocketInode(path), before) << c.name << ": the running copy's socket was taken";
        } else {
            EXPECT_TRUE(AskWhilePumping(nullptr)) << c.name << ": a later start did not reach the new copy";
            EXPECT_EQ(g_activated, 1) << c.name;
        }
        NXStopListening();
        if (other >= 0)
            ::close(other);
        ::unlink(path.c_str());
    }
}

// A copy that was passed over (it did not answer, and a later start took the socket's name)
// removes only its own socket when it ends: the copy that replaced it stays reachable.
TEST(InstanceHandover, ACopyThatWasPassedOverLeavesTheSocketOfTheCopyThatReplacedIt)
{
    const std::string path = NXInstanceSocketPath(kClass);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(NXListenForInstances(kClass, [] {}, [] { return true; }));
    const ino_t own = SocketInode(path);
    // The later copy takes the name: a socket of its own in the place of this copy's.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    const int later = HoldSocketSilently(path);
    ASSERT_GE(later, 0);
    const ino_t replaced = SocketInode(path);
    ASSERT_NE(replaced, own);
    NXStopListening();
    EXPECT_EQ(SocketInode(path), replaced) << "the copy that was passed over removed its successor's socket";
    ::close(later);
    ::unlink(path.c_str());
}
