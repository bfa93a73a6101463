// A copy stopped in its own start (kill -STOP while it starts, or a start that hangs): a
// later start says on the error output that it waits and for which copy, and at the end of
// the wait what it does; it then runs by itself and holds the socket's name, so that the
// starts after it reach a copy that runs, also when the stopped copy's queue is full of
// unanswered asks. The stopped copy, let go again, hands over to it at the end of its start
// without taking the name back.
#include "platform/doc_instance.h"
#include "instance_sockets.h"
#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char kClass[] = "NXStoppedStartTestClass";
const char kCase[] = "InstanceStopped.AStartWaitsForACopyStoppedInItsStartSaysSoAndLeavesOneReachableCopy";

// The first copy, made by this test program started again with NX_TEST_STOPPED naming its
// pipes ("listening go") and NX_TEST_STOPPED_RUNTIME / _CONFIG the user's folders: it
// listens, says so, and is busy with the rest of its start (serving no request) until it is
// told to go on; then its start is over and it ends. Code 100 when it ran as the first copy,
// 101 when at the end of its start it handed over to a copy that took its place.
int RunAsFirstCopy(const char* pipes)
{
    int listening = -1, go = -1;
    if (std::sscanf(pipes, "%d %d", &listening, &go) != 2)
        return 3;
    ::setenv("XDG_RUNTIME_DIR", std::getenv("NX_TEST_STOPPED_RUNTIME"), 1);
    ::setenv("XDG_CONFIG_HOME", std::getenv("NX_TEST_STOPPED_CONFIG"), 1);
    NXPumpMessages(0);
    if (NXSignalRunningInstance(kClass))
        return 1;
    if (!NXListenForInstances(kClass, [] {}, [] { return true; }))
        return 2;
    if (::write(listening, "l", 1) != 1)
        return 4;
    char word;
    while (::read(go, &word, 1) > 0) {
    }
    const BOOL goesOn = NXInstanceStarted();
    NXPumpMessages(0);
    NXStopListening();
    return goesOn ? 100 : 101;
}

[[maybe_unused]] testing::Environment* const g_firstCopy =
    testing::AddGlobalTestEnvironment(new StartedAgainAs("NX_TEST_STOPPED", RunAsFirstCopy));

// A later start's ask, while this thread runs this copy's messages.
BOOL AskWhilePumping() { return ::AskWhilePumping(kClass, nullptr, std::chrono::seconds(20)); }

// A later start in a process of its own, made by this test program started again with
// NX_TEST_LATER naming the user's folders ("runtime config"): code 0 when a copy took its
// request, 1 when it would start by itself.
int RunAsLaterStart(const char* folders)
{
    const std::string both = folders;
    const size_t space = both.find(' ');
    if (space == std::string::npos)
        return 3;
    ::setenv("XDG_RUNTIME_DIR", both.substr(0, space).c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", both.substr(space + 1).c_str(), 1);
    return NXSignalRunningInstance(kClass) ? 0 : 1;
}

[[maybe_unused]] testing::Environment* const g_laterStart =
    testing::AddGlobalTestEnvironment(new StartedAgainAs("NX_TEST_LATER", RunAsLaterStart));

// The first copy started as a child and stopped once it listens, in the middle of its start:
// its process, the pipe end that lets it go on when closed, and whether it listened.
struct StoppedCopy {
    pid_t pid = -1;
    int go = -1;
    bool listens = false;
};

StoppedCopy StartACopyAndStopItInItsStart()
{
    StoppedCopy copy;
    int listening[2], go[2];
    if (::pipe(listening) != 0)
        return copy;
    if (::pipe(go) != 0) {
        ::close(listening[0]);
        ::close(listening[1]);
        return copy;
    }
    StartAgain again("NX_TEST_STOPPED",
                     {"NX_TEST_STOPPED=" + std::to_string(listening[1]) + " " + std::to_string(go[0]),
                      std::string("NX_TEST_STOPPED_RUNTIME=") + std::getenv("XDG_RUNTIME_DIR"),
                      std::string("NX_TEST_STOPPED_CONFIG=") + std::getenv("XDG_CONFIG_HOME")},
                     kCase);
    copy.pid = ::fork();
    if (copy.pid == 0) {
        ::close(listening[0]);
        ::close(go[1]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        again.Exec();
    }
    ::close(listening[1]);
    ::close(go[0]);
    copy.go = go[1];
    if (copy.pid > 0) {
        pollfd p{listening[0], POLLIN, 0};
        char word = 0;
        copy.listens = ::poll(&p, 1, 30000) == 1 && ::read(listening[0], &word, 1) == 1;
        ::kill(copy.pid, SIGSTOP);
    }
    ::close(listening[0]);
    return copy;
}

}  // namespace

TEST(InstanceStopped, AStartWaitsForACopyStoppedInItsStartSaysSoAndLeavesOneReachableCopy)

{
    const std::string path = NXInstanceSocketPath(kClass);
    ASSERT_FALSE(path.empty());
    struct Case {
        const char* name;
        bool queueFull;   // earlier starts' asks fill the stopped copy's queue
    };
    const Case cases[] = {
        {"a copy stopped in its start", false},
        {"a copy stopped in its start with its queue full", true},
    };
    constexpr int kWaitMs = 2500;
    NXSetStartingWaitForTest(kWaitMs);
    for (const Case& c : cases) {
        const StoppedCopy stopped = StartACopyAndStopItInItsStart();
        ASSERT_GT(stopped.pid, 0);
        const pid_t first = stopped.pid;
        const bool listens = stopped.listens;
        std::vector<int> queued;
        if (listens && c.queueFull)
            queued = FillQueue(path);

        // The second start.
        testing::internal::CaptureStderr();
        const auto t0 = std::chrono::steady_clock::now();
        const BOOL handedOver = listens ? NXSignalRunningInstance(kClass) : TRUE;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const BOOL runs = listens && !handedOver && NXListenForInstances(kClass, [] {}, [] { return true; });
        const BOOL started = runs && NXInstanceStarted();
        const std::string said = testing::internal::GetCapturedStderr();
        const ino_t own = SocketInode(path);
        // A start after it reaches it, the first copy stopped still.
        const BOOL reached = runs && AskWhilePumping();

        // The stopped copy goes on, ends its start and ends; this copy runs its messages
        // meanwhile, as a running copy does.
        for (int fd : queued)
            ::close(fd);
        ::kill(first, SIGCONT);
        ::close(stopped.go);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        pid_t ended = 0;
        while ((ended = ::waitpid(first, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
            NXPumpMessages(10);
        if (ended == 0) {
            ::kill(first, SIGKILL);
            ::waitpid(first, &status, 0);
        }
        const bool reachedAfter = runs && AskWhilePumping();
        const ino_t afterwards = SocketInode(path);
        NXStopListening();

        ASSERT_TRUE(listens) << c.name << ": the first copy did not listen";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 101)
            << c.name << ": the first copy did not hand over at the end of its start, " << status;
        if (c.queueFull) {
            EXPECT_GE(queued.size(), 2u) << c.name << ": the queue was not filled";
        }
        EXPECT_FALSE(handedOver) << c.name;
        const std::string whom = "(process " + std::to_string(first) + ")";
        EXPECT_NE(said.find("nimbolux: a copy of the program is starting " + whom +
                            ": this start waits for it to show its window, for up to 3 seconds\n"),
                  std::string::npos)
            << c.name << ": " << said;
        EXPECT_NE(said.find("nimbolux: the copy of the program that was starting " + whom +
                            " showed no window within 3 seconds; this copy starts by itself, and later starts "
                            "come to this copy\n"),
                  std::string::npos)
            << c.name << ": " << said;
        EXPECT_GE(seconds, kWaitMs / 1000.0) << c.name;
        EXPECT_LT(seconds, kWaitMs / 1000.0 + 4.0) << c.name;
        EXPECT_TRUE(runs) << c.name << ": the second start holds no socket";
        EXPECT_TRUE(started) << c.name << ": the second start lost its place";
        EXPECT_TRUE(reached) << c.name << ": a later start did not reach the copy that runs";
        EXPECT_TRUE(reachedAfter) << c.name << ": once the stopped copy ended, a later start did not reach the copy "
                                                "that runs";
        EXPECT_EQ(afterwards, own) << c.name << ": the stopped copy took the socket's name with it";
        EXPECT_EQ(SocketInode(path), ino_t(0)) << c.name << ": the socket was left behind";
        ::unlink(path.c_str());
    }
    NXSetStartingWaitForTest(-1);
}

// The copy stopped in its start is killed while the start that took its place is still
// starting (it shows no window yet): a start then waits for that one, as for any copy that is
// starting, instead of taking the free lock and running beside it.
TEST(InstanceStopped, AStartAfterTheStoppedCopyIsKilledWaitsForTheCopyStartingInItsPlace)
{
    const std::string path = NXInstanceSocketPath(kClass);
    ASSERT_FALSE(path.empty());
    const StoppedCopy stopped = StartACopyAndStopItInItsStart();
    ASSERT_GT(stopped.pid, 0);
    const pid_t first = stopped.pid;
    const bool listens = stopped.listens;

    // This copy takes the stopped one's place and is still starting: no window yet.
    static std::atomic<bool> shown{false};
    static std::atomic<int> activated{0}, asked{0};
    shown = false;
    activated = 0;
    asked = 0;
    NXSetStartingWaitForTest(1500);
    testing::internal::CaptureStderr();
    const BOOL handedOver = listens ? NXSignalRunningInstance(kClass) : TRUE;
    const BOOL runs = !handedOver && NXListenForInstances(kClass, [] { ++activated; }, [] {
        ++asked;
        return bool(shown);
    });
    testing::internal::GetCapturedStderr();
    NXSetStartingWaitForTest(-1);
    ::kill(first, SIGKILL);
    ::close(stopped.go);
    ::waitpid(first, nullptr, 0);

    // A start now, in a process of its own; this copy shows its window once the start has
    // asked it while it showed none.
    StartAgain laterStart("NX_TEST_LATER",
                          {std::string("NX_TEST_LATER=") + std::getenv("XDG_RUNTIME_DIR") + " " +
                           std::getenv("XDG_CONFIG_HOME")},
                          kCase);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t later = ::fork();
    if (later == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        laterStart.Exec();
    }
    int status = -1;
    pid_t ended = 0;
    while ((ended = ::waitpid(later, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < t0 + std::chrono::seconds(20)) {
        if (asked > 0)
            shown = true;
        NXPumpMessages(10);
    }
    if (ended == 0) {
        ::kill(later, SIGKILL);
        ::waitpid(later, &status, 0);
    }
    const BOOL started = runs && NXInstanceStarted();
    NXStopListening();

    ASSERT_TRUE(listens) << "the first copy did not listen";
    EXPECT_FALSE(handedOver);
    EXPECT_TRUE(runs) << "this copy did not take the stopped copy's place";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the later start ran beside the copy that was starting (" << status << ")";
    EXPECT_GE(asked, 2) << "the later start did not ask while this copy showed no window";
    EXPECT_EQ(activated, 1);
    EXPECT_TRUE(started);
    ::unlink(path.c_str());
}
