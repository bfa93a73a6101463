// A later start hands over to the running copy only when that copy shows its main window and
// answers in time; otherwise it starts by itself, says why, and takes the socket over.
#include "platform/doc_instance.h"
#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

const char kClass[] = "NXHandoverTestClass";

int g_activated = 0;
bool g_shown = true;

// Asks from another thread, as a later copy would, while this thread runs the running
// copy's messages (its listener answers on the user-interface thread).
BOOL AskWhilePumping(std::string* why)
{
    std::atomic<bool> done{false};
    BOOL answer = FALSE;
    std::thread later([&] {
        answer = NXSignalRunningInstance(kClass, why);
        done = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < end)
        NXPumpMessages(10);
    later.join();
    return answer;
}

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

}  // namespace

TEST(InstanceHandover, ALaterStartHandsOverOnlyToACopyThatShowsItsWindowAndAnswers)
{
    const std::string path = NXInstanceSocketPath(kClass);
    ASSERT_FALSE(path.empty());
    enum class Copy { Shown, Hidden, Silent, NoCheck };
    struct Case {
        const char* name;
        Copy copy;
        bool handsOver;
        const char* why;   // part of what the later start says when it starts by itself
    };
    const Case cases[] = {
        {"the copy shows its main window", Copy::Shown, true, ""},
        {"the copy runs with no window shown", Copy::Hidden, false, "shows no window"},
        {"the copy holds the socket but never answers", Copy::Silent, false, "did not answer within a second"},
        {"a copy that asks nothing of its windows", Copy::NoCheck, true, ""},
    };
    for (const Case& c : cases) {
        g_activated = 0;
        g_shown = c.copy == Copy::Shown;
        int silent = -1;
        if (c.copy == Copy::Silent) {
            silent = HoldSocketSilently(path);
            ASSERT_GE(silent, 0) << c.name;
        } else {
            ASSERT_TRUE(NXListenForInstances(kClass, [] { ++g_activated; },
                                             c.copy == Copy::NoCheck ? nullptr : +[] { return g_shown; }))
                << c.name;
        }
        std::string why = "not cleared";
        const auto t0 = std::chrono::steady_clock::now();
        const BOOL handedOver = c.copy == Copy::Silent ? NXSignalRunningInstance(kClass, &why) : AskWhilePumping(&why);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_EQ(bool(handedOver), c.handsOver) << c.name;
        EXPECT_EQ(g_activated, c.handsOver ? 1 : 0) << c.name << ": the copy came to the front";
        if (c.handsOver) {
            EXPECT_EQ(why, "") << c.name;
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
            EXPECT_NE(why.find("process " + std::to_string(::getpid())), std::string::npos) << c.name << ": " << why;
        }
        EXPECT_LT(seconds, 3.0) << c.name;
        if (!c.handsOver) {
            // The later start goes on: it takes the socket over, and a start after it hands
            // over to it.
            ASSERT_TRUE(NXListenForInstances(kClass, [] { ++g_activated; }, [] { return true; })) << c.name;
            EXPECT_TRUE(AskWhilePumping(nullptr)) << c.name;
        }
        NXStopListening();
        if (silent >= 0)
            ::close(silent);
        struct stat st {};
        EXPECT_NE(::lstat(path.c_str(), &st), 0) << c.name << ": the socket was left behind";
    }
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
