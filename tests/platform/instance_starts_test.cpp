// Starts of the program released in the same instant: one takes the socket's name and runs
// as the first copy; every other one waits for it while it is still starting, then hands
// over to it and ends. No start removes the socket of a copy that runs.
#include "platform/doc_instance.h"
#include "instance_sockets.h"
#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char kClass[] = "NXStartsTestClass";
const char kCase[] = "InstanceStarts.ManyStartsInTheSameInstantLeaveOneCopy";

int g_requests = 0;

bool Readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

// One start, made by this test program started again by the case below with NX_TEST_START
// naming its pipes ("ready go stop") and NX_TEST_START_RUNTIME / NX_TEST_START_CONFIG the
// user's folders. With its toolkit up it says it is ready and waits for the word to go;
// then it looks for a running copy. It ends at once (code 0) when one took its request;
// else it listens as the first copy, is busy with the rest of its start for a moment (no
// request is served meanwhile), and then runs until it is told to stop: code 100 + the
// requests it took.
int RunAsOneStart(const char* pipes)
{
    int ready = -1, go = -1, stop = -1;
    if (std::sscanf(pipes, "%d %d %d", &ready, &go, &stop) != 3)
        return 3;
    ::setenv("XDG_RUNTIME_DIR", std::getenv("NX_TEST_START_RUNTIME"), 1);
    ::setenv("XDG_CONFIG_HOME", std::getenv("NX_TEST_START_CONFIG"), 1);
    NXPumpMessages(0);
    if (::write(ready, "r", 1) != 1)
        return 4;
    ::close(ready);
    char word;
    while (::read(go, &word, 1) > 0) {
    }
    if (NXSignalRunningInstance(kClass))
        return 0;
    if (!NXListenForInstances(kClass, [] { ++g_requests; }, [] { return true; }))
        return 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    NXInstanceStarted();
    while (!Readable(stop, 0))
        NXPumpMessages(20);
    NXStopListening();
    return 100 + std::min(g_requests, 100);
}

[[maybe_unused]] testing::Environment* const g_oneStart =
    testing::AddGlobalTestEnvironment(new StartedAgainAs("NX_TEST_START", RunAsOneStart));

// This program's entries in the socket's folder (the socket and its lock file).
std::vector<std::string> EntriesOfTheClass()
{
    std::vector<std::string> names;
    const std::string folder = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/nimbolux";
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strncmp(e->d_name, kClass, sizeof kClass - 1) == 0)
                names.emplace_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

}  // namespace

TEST(InstanceStarts, ManyStartsInTheSameInstantLeaveOneCopy)
{
    constexpr int kStarts = 12;
    const std::string path = NXInstanceSocketPath(kClass);
    ASSERT_FALSE(path.empty());
    int ready[2], go[2], stop[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(stop), 0);
    // Everything the starts are given is made before they are forked.
    StartAgain again("NX_TEST_START",
                     {"NX_TEST_START=" + std::to_string(ready[1]) + " " + std::to_string(go[0]) + " " +
                          std::to_string(stop[0]),
                      std::string("NX_TEST_START_RUNTIME=") + std::getenv("XDG_RUNTIME_DIR"),
                      std::string("NX_TEST_START_CONFIG=") + std::getenv("XDG_CONFIG_HOME")},
                     kCase);
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::vector<pid_t> starts;
    for (int i = 0; i < kStarts; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            ::close(stop[1]);
            ::dup2(quiet, STDOUT_FILENO);
            again.Exec();
        }
        ASSERT_GT(pid, 0);
        starts.push_back(pid);
    }
    ::close(quiet);
    ::close(ready[1]);
    ::close(go[0]);
    ::close(stop[0]);
    int readyCount = 0;
    char r;
    while (readyCount < kStarts && Readable(ready[0], 60000) && ::read(ready[0], &r, 1) == 1)
        ++readyCount;
    ::close(ready[0]);
    EXPECT_EQ(readyCount, kStarts) << "not every start got ready";
    // The word to go, to all of them at once.
    ::close(go[1]);

    std::vector<int> codes;
    auto collect = [&](int options) {
        for (pid_t& pid : starts) {
            int status = 0;
            if (pid > 0 && ::waitpid(pid, &status, options) == pid) {
                codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status));
                pid = 0;
            }
        }
    };
    // Every start but one ends.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (int(codes.size()) < kStarts - 1 && std::chrono::steady_clock::now() < end) {
        collect(WNOHANG);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << "the running copy's socket is gone";
    ::close(stop[1]);
    const auto stopEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (int(codes.size()) < kStarts && std::chrono::steady_clock::now() < stopEnd) {
        collect(WNOHANG);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (pid_t pid : starts)
        if (pid > 0)
            ::kill(pid, SIGKILL);
    collect(0);

    const int handedOver = int(std::count(codes.begin(), codes.end(), 0));
    const int copies = int(std::count_if(codes.begin(), codes.end(), [](int c) { return c >= 100 && c < 1000; }));
    int requests = 0;
    for (int c : codes)
        if (c >= 100 && c < 1000)
            requests += c - 100;
    std::string all;
    for (int c : codes)
        all += std::to_string(c) + " ";
    EXPECT_EQ(copies, 1) << "exit codes: " << all;
    EXPECT_EQ(handedOver, kStarts - 1) << "exit codes: " << all;
    EXPECT_GE(requests, kStarts - 1) << "exit codes: " << all;
    // The copy took its socket and the start lock with it.
    EXPECT_TRUE(EntriesOfTheClass().empty()) << EntriesOfTheClass().front();
}
