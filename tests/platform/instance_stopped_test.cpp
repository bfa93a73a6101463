// A copy stopped in its own start (kill -STOP while it starts, or a start that hangs): a
// later start says on the error output that it waits and for which copy; when that copy shows
// no window within the wait, the later start says so, names the process and what to do, and
// ends, taking nothing of the stopped copy's, also when the stopped copy's queue is full of
// unanswered asks. The stopped copy, let go again, is the one copy and answers the next start.
// When the stopped copy is killed instead, the next start takes its place, and a start behind
// that one waits for it and hands over to it.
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
// told to go on; then its start is over, and it runs until a later start came to its front
// (for at most two minutes). Code 100 + the requests it took.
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
    static int requests = 0;
    if (!NXListenForInstances(kClass, [] { ++requests; }, [] { return true; }))
        return 2;
    if (::write(listening, "l", 1) != 1)
        return 4;
    char word;
    while (::read(go, &word, 1) > 0) {
    }
    NXInstanceStarted();
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (requests == 0 && std::chrono::steady_clock::now() < end)
        NXPumpMessages(10);
    NXStopListening();
    return 100 + requests;
}

[[maybe_unused]] testing::Environment* const g_firstCopy =
    testing::AddGlobalTestEnvironment(new StartedAgainAs("NX_TEST_STOPPED", RunAsFirstCopy));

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
        copy.listens = ::poll(&p, 1, 120000) == 1 && ::read(listening[0], &word, 1) == 1;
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
    const std::string lockFile = path.substr(0, path.rfind('.')) + ".lock";
    struct Case {
        const char* name;
        bool queueFull;   // earlier starts' asks fill the stopped copy's queue
    };
    const Case cases[] = {
        {"a copy stopped in its start", false},
        {"a copy stopped in its start with its queue full", true},
    };
    // Shortened: the stopped copy never answers, however long the wait.
    constexpr int kWaitMs = 2500;
    for (const Case& c : cases) {
        const StoppedCopy stopped = StartACopyAndStopItInItsStart();
        ASSERT_GT(stopped.pid, 0);
        const pid_t first = stopped.pid;
        const bool listens = stopped.listens;
        std::vector<int> queued;
        if (listens && c.queueFull)
            queued = FillQueue(path);
        const ino_t itsSocket = SocketInode(path);

        // The second start.
        NXSetStartingWaitForTest(kWaitMs);
        testing::internal::CaptureStderr();
        const auto t0 = std::chrono::steady_clock::now();
        std::string why;
        const NXRunningCopy found = listens ? NXLookForRunningInstance(kClass, &why) : NXRunningCopy::None;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const std::string said = testing::internal::GetCapturedStderr();
        NXSetStartingWaitForTest(-1);
        const ino_t afterTheStart = SocketInode(path);

        // The stopped copy goes on, ends its start and runs: a start now, waiting as the
        // program does, comes to its front.
        for (int fd : queued)
            ::close(fd);
        ::kill(first, SIGCONT);
        ::close(stopped.go);
        const NXRunningCopy next = listens ? NXLookForRunningInstance(kClass) : NXRunningCopy::None;
        NXStopListening();
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        pid_t ended = 0;
        while ((ended = ::waitpid(first, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ended == 0) {
            ::kill(first, SIGKILL);
            ::waitpid(first, &status, 0);
        }

        ASSERT_TRUE(listens) << c.name << ": the first copy did not listen";
        if (c.queueFull) {
            EXPECT_GE(queued.size(), 2u) << c.name << ": the queue was not filled";
        }
        EXPECT_EQ(found, NXRunningCopy::NoAnswer) << c.name << ": " << said;
        const std::string p = std::to_string(first);
        for (const std::string& words :
             {"nimbolux: a copy of the program is starting (process " + p +
                  "): this start waits for it to show its window, for up to 3 seconds\n",
              "nimbolux: process " + p + " holds the start lock " + lockFile + " and showed no window within 3 seconds" +
                  (c.queueFull ? " (it takes no requests: it may be stopped or hung)" : " (it may be stopped or hung)") +
                  "; this start ends. Let that process go on (kill -CONT " + p + ") or end it (kill " + p +
                  "), then start the program again\n"})
            EXPECT_NE(said.find(words), std::string::npos) << c.name << ": " << said;
        EXPECT_NE(said.find(why), std::string::npos) << c.name << ": " << why;
        EXPECT_GE(seconds, kWaitMs / 1000.0) << c.name << ": the start gave up before the wait was over";
        EXPECT_EQ(afterTheStart, itsSocket) << c.name << ": the start took the stopped copy's socket";
        EXPECT_EQ(next, NXRunningCopy::TookRequest) << c.name << ": the copy that went on did not answer";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 101)
            << c.name << ": the copy that went on did not come to the front once, " << status;
        EXPECT_EQ(SocketInode(path), ino_t(0)) << c.name << ": the socket was left behind";
        ::unlink(path.c_str());
    }
}

// The copy stopped in its start is killed: its lock goes with it, and the next start takes its
// place at once (its socket is left to no one). A start behind that one, while it is still
// starting (it shows no window yet), waits for it instead of running beside it, and hands over
// to it once it shows its window.
TEST(InstanceStopped, AStartAfterTheStoppedCopyIsKilledWaitsForTheCopyStartingInItsPlace)
{
    const std::string path = NXInstanceSocketPath(kClass);
    ASSERT_FALSE(path.empty());
    const StoppedCopy stopped = StartACopyAndStopItInItsStart();
    ASSERT_GT(stopped.pid, 0);
    const pid_t first = stopped.pid;
    const bool listens = stopped.listens;
    ::kill(first, SIGKILL);
    ::close(stopped.go);
    ::waitpid(first, nullptr, 0);
    const ino_t left = SocketInode(path);

    // This copy takes the killed one's place and is still starting: no window yet.
    static std::atomic<bool> shown{false};
    static std::atomic<int> activated{0}, asked{0};
    shown = false;
    activated = 0;
    asked = 0;
    std::string why = "not cleared";
    const NXRunningCopy found = NXLookForRunningInstance(kClass, &why);
    const BOOL runs = found == NXRunningCopy::None && NXListenForInstances(kClass, [] { ++activated; }, [] {
        ++asked;
        return bool(shown);
    });

    // A start now, in a process of its own, waiting as the program does; this copy shows its
    // window once the start has asked it while it showed none.
    StartAgain laterStart("NX_TEST_LATER",
                          {std::string("NX_TEST_LATER=") + std::getenv("XDG_RUNTIME_DIR") + " " +
                           std::getenv("XDG_CONFIG_HOME")},
                          kCase);
    const pid_t later = ::fork();
    if (later == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        laterStart.Exec();
    }
    int status = -1;
    pid_t ended = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while ((ended = ::waitpid(later, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) {
        if (asked > 0)
            shown = true;
        NXPumpMessages(10);
    }
    if (ended == 0) {
        ::kill(later, SIGKILL);
        ::waitpid(later, &status, 0);
    }
    NXInstanceStarted();
    NXStopListening();

    ASSERT_TRUE(listens) << "the first copy did not listen";
    EXPECT_NE(left, ino_t(0)) << "the killed copy took its socket with it";
    EXPECT_EQ(found, NXRunningCopy::None);
    EXPECT_EQ(why, "") << "no copy runs";
    EXPECT_TRUE(runs) << "this copy did not take the killed copy's place";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the later start ran beside the copy that was starting (" << status << ")";
    EXPECT_GE(asked, 2) << "the later start did not ask while this copy showed no window";
    EXPECT_EQ(activated, 1);
    ::unlink(path.c_str());
}
