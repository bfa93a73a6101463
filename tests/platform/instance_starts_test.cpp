// Starts of the program released together: in the same instant, behind a copy stopped in its
// own start, or while a process that is no copy of the program holds the start lock. Starts
// in the same instant leave one copy that answers, whatever the load: every other start hands
// over to it. Behind a start lock that no one lets go, every start waits the whole wait, says
// which process holds the lock and what to do, and ends: none runs beside it, and the stopped
// copy, once it goes on, is the one copy.
#include "platform/doc_instance.h"
#include "core_testutil.h"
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
#include <memory>
#include <poll.h>
#include <regex>
#include <set>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char kClass[] = "NXStartsTestClass";
const char kCase[] = "InstanceStarts.StartsReleasedTogetherLeaveOneCopyThatAnswersAndTheOthersHandOverToIt";

// How a start ended.
constexpr int kHandedOver = 0;   // a running copy took its request when it looked for one
constexpr int kGaveUp = 60;      // the copy it waited for did not answer within the wait
constexpr int kRan = 100;        // + the requests it took: it ran as the copy

int g_requests = 0;

bool Readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

// One start, made by this test program started again by the case below with NX_TEST_START
// naming its pipes ("ready go stop"), NX_TEST_START_RUNTIME / NX_TEST_START_CONFIG the
// user's folders, NX_TEST_START_WAIT how long it waits for a copy that is starting, and
// NX_TEST_START_STOP where it stops itself (SIGSTOP) in its own start: "locked" (it looked
// for a running copy and holds the start lock) or "listening". With its toolkit up it says it
// is ready and waits for the word to go; then it looks for a running copy and ends at once
// when one took its request. Else it listens as the first copy, is busy with the rest of its
// start for a moment (no request is served meanwhile), ends its start, and runs until it is
// told to stop.
int RunAsOneStart(const char* pipes)
{
    int ready = -1, go = -1, stop = -1;
    if (std::sscanf(pipes, "%d %d %d", &ready, &go, &stop) != 3)
        return 3;
    ::setenv("XDG_RUNTIME_DIR", std::getenv("NX_TEST_START_RUNTIME"), 1);
    ::setenv("XDG_CONFIG_HOME", std::getenv("NX_TEST_START_CONFIG"), 1);
    if (const char* wait = std::getenv("NX_TEST_START_WAIT"))
        NXSetStartingWaitForTest(std::atoi(wait));
    const std::string stopAt = std::getenv("NX_TEST_START_STOP") ? std::getenv("NX_TEST_START_STOP") : "";
    NXPumpMessages(0);
    if (::write(ready, "r", 1) != 1)
        return 4;
    ::close(ready);
    char word;
    while (::read(go, &word, 1) > 0) {
    }
    switch (NXLookForRunningInstance(kClass)) {
    case NXRunningCopy::TookRequest:
        return kHandedOver;
    case NXRunningCopy::NoAnswer:
        return kGaveUp;
    case NXRunningCopy::None:
        break;
    }
    if (stopAt == "locked")
        ::raise(SIGSTOP);
    NXListenForInstances(kClass, [] { ++g_requests; }, [] { return true; });
    if (stopAt == "listening")
        ::raise(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    NXInstanceStarted();
    while (!Readable(stop, 0))
        NXPumpMessages(20);
    NXStopListening();
    return kRan + std::min(g_requests, 100);
}

[[maybe_unused]] testing::Environment* const g_oneStart =
    testing::AddGlobalTestEnvironment(new StartedAgainAs("NX_TEST_START", RunAsOneStart));

// This program's entries in the socket's folder (the socket and its lock files).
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

// The process numbers a start's words name ("(process N)").
std::set<long> NamedProcesses(const std::string& said)
{
    std::set<long> pids;
    static const std::regex named("\\(process ([0-9]+)\\)");
    for (std::sregex_iterator i(said.begin(), said.end(), named), end; i != end; ++i)
        pids.insert(std::stol((*i)[1].str()));
    return pids;
}

// Waits for the child to stop (SIGSTOP), for at most ms milliseconds.
bool WaitStopped(pid_t pid, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WUNTRACED | WNOHANG);
        if (r == pid)
            return WIFSTOPPED(status);
        if (r < 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Ends a child and gives its exit code (1000 + the signal when a signal ended it); waits at
// most ms milliseconds before it kills it.
int EndOf(pid_t pid, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (r < 0)
            return -1;
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(pid, SIGCONT);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

}  // namespace

TEST(InstanceStarts, StartsReleasedTogetherLeaveOneCopyThatAnswersAndTheOthersHandOverToIt)
{
    const std::string path = NXInstanceSocketPath(kClass);
    ASSERT_FALSE(path.empty());
    const std::string lockFile = path.substr(0, path.rfind('.')) + ".lock";
    enum class Before {
        Nothing,            // the starts are the first
        StoppedLocked,      // a copy stopped in its start, holding the start lock, not yet listening
        StoppedListening,   // a copy stopped in its start while it listens
        OtherProgram,       // a process that is no copy holds the start lock; the lock's file says "1"
    };
    struct Case {
        const char* name;
        Before before;
        int starts;
        int waitMs;   // how long a start waits for the copy that holds the lock
    };
    // Starts in the same instant wait as long as the program does: the verdict never
    // depends on how fast a loaded machine gets through its starts. A wait is shortened only
    // where no one would ever answer.
    const Case cases[] = {
        {"starts in the same instant", Before::Nothing, 12, 60000},
        {"starts behind a copy stopped once it holds the start lock", Before::StoppedLocked, 6, 2500},
        {"starts behind a copy stopped while it listens", Before::StoppedListening, 6, 2500},
        {"starts while another program holds the start lock", Before::OtherProgram, 6, 2500},
    };
    for (const Case& c : cases) {
        const bool stopped = c.before == Before::StoppedLocked || c.before == Before::StoppedListening;
        const bool blocked = c.before != Before::Nothing;   // no one answers the starts
        NXTempDir logs;
        int ready[2], go[2], stop[2], firstReady[2], firstGo[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(stop), 0);
        ASSERT_EQ(::pipe(firstReady), 0);
        ASSERT_EQ(::pipe(firstGo), 0);
        // Everything the starts are given is made before they are forked.
        auto startAgain = [&](int r, int g, const char* stopAt) {
            std::vector<std::string> env = {
                "NX_TEST_START=" + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(stop[0]),
                std::string("NX_TEST_START_RUNTIME=") + std::getenv("XDG_RUNTIME_DIR"),
                std::string("NX_TEST_START_CONFIG=") + std::getenv("XDG_CONFIG_HOME"),
                "NX_TEST_START_WAIT=" + std::to_string(c.waitMs)};
            if (stopAt)
                env.push_back(std::string("NX_TEST_START_STOP=") + stopAt);
            return std::make_unique<StartAgain>("NX_TEST_START", env, kCase);
        };
        const auto later = startAgain(ready[1], go[0], nullptr);
        const auto first =
            startAgain(firstReady[1], firstGo[0], c.before == Before::StoppedLocked ? "locked" : "listening");
        std::vector<std::string> logNames;
        for (int i = 0; i < c.starts; ++i)
            logNames.push_back(logs / ("start" + std::to_string(i) + ".log"));
        const std::string firstLog = logs / "first.log";
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        auto launch = [&](StartAgain& again, const std::string& log) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(ready[0]);
                ::close(go[1]);
                ::close(stop[1]);
                ::close(firstReady[0]);
                ::close(firstGo[1]);
                ::dup2(quiet, STDOUT_FILENO);
                const int said = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                ::dup2(said, STDERR_FILENO);
                again.Exec();
            }
            return pid;
        };

        // What is there before the starts.
        pid_t firstPid = -1, holder = -1;
        if (stopped) {
            firstPid = launch(*first, firstLog);
            ASSERT_GT(firstPid, 0);
            char r;
            EXPECT_TRUE(Readable(firstReady[0], 120000) && ::read(firstReady[0], &r, 1) == 1) << c.name;
            ::close(firstGo[1]);
            firstGo[1] = -1;
            ASSERT_TRUE(WaitStopped(firstPid, 120000)) << c.name << ": the first copy did not stop in its start";
        } else if (c.before == Before::OtherProgram) {
            int held[2];
            ASSERT_EQ(::pipe(held), 0);
            holder = ::fork();
            if (holder == 0) {
                // Holds the lock, its file naming process 1, and becomes another program that
                // keeps none of the starts' pipes (a record lock stays across the exec).
                ::close(held[0]);
                for (int fd : {ready[0], ready[1], go[0], go[1], stop[0], stop[1], firstReady[0], firstReady[1],
                               firstGo[0], firstGo[1], quiet})
                    ::close(fd);
                const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
                struct flock fl {};
                fl.l_type = F_WRLCK;
                fl.l_whence = SEEK_SET;
                if (fd < 0 || ::fcntl(fd, F_SETLK, &fl) != 0 || ::ftruncate(fd, 0) != 0 || ::write(fd, "1\n", 2) != 2)
                    ::_exit(1);
                (void)!::write(held[1], "h", 1);
                ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            ASSERT_GT(holder, 0);
            ::close(held[1]);
            char h;
            EXPECT_TRUE(Readable(held[0], 60000) && ::read(held[0], &h, 1) == 1) << c.name;
            ::close(held[0]);
        }
        const ino_t socketBefore = SocketInode(path);

        std::vector<pid_t> starts;
        for (int i = 0; i < c.starts; ++i) {
            const pid_t pid = launch(*later, logNames[size_t(i)]);
            ASSERT_GT(pid, 0);
            starts.push_back(pid);
        }
        ::close(quiet);
        ::close(ready[1]);
        ::close(go[0]);
        ::close(stop[0]);
        ::close(firstReady[1]);
        ::close(firstGo[0]);
        ::close(firstReady[0]);
        if (firstGo[1] >= 0)
            ::close(firstGo[1]);
        int readyCount = 0;
        char r;
        while (readyCount < c.starts && Readable(ready[0], 120000) && ::read(ready[0], &r, 1) == 1)
            ++readyCount;
        ::close(ready[0]);
        EXPECT_EQ(readyCount, c.starts) << c.name << ": not every start got ready";
        // The word to go, to all of them at once.
        const auto released = std::chrono::steady_clock::now();
        ::close(go[1]);

        std::vector<int> codes(starts.size(), -1);
        std::vector<double> endedAfter(starts.size(), -1);
        auto collect = [&] {
            int ended = 0;
            for (size_t i = 0; i < starts.size(); ++i) {
                int status = 0;
                if (codes[i] < 0 && ::waitpid(starts[i], &status, WNOHANG) == starts[i]) {
                    codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
                    endedAfter[i] =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - released).count();
                }
                ended += codes[i] >= 0;
            }
            return ended;
        };
        // Every start but the one that runs ends; behind a lock no one lets go, every start
        // ends. The limit is only for a start that never would.
        const int toEnd = blocked ? c.starts : c.starts - 1;
        const auto end = released + std::chrono::milliseconds(c.waitMs) + std::chrono::seconds(240);
        while (collect() < toEnd && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // No start took the socket's name meanwhile.
        if (blocked) {
            EXPECT_EQ(SocketInode(path), socketBefore) << c.name;
        }
        // The stopped copy goes on, ends its start and runs; the other program ends.
        if (stopped)
            ::kill(firstPid, SIGCONT);
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
        // The copy that runs answers a start after them all, waiting as the program does.
        const NXRunningCopy last = NXLookForRunningInstance(kClass);
        NXStopListening();   // the lock, when that start took it
        ::close(stop[1]);
        int firstCode = -1;
        if (stopped)
            firstCode = EndOf(firstPid, 120000);
        for (size_t i = 0; i < starts.size(); ++i)
            if (codes[i] < 0)
                codes[i] = EndOf(starts[i], 120000);

        int copies = 0, requests = 0, handedOver = 0, gaveUp = 0;
        pid_t running = stopped ? firstPid : -1;
        std::string all;
        for (size_t i = 0; i < codes.size(); ++i) {
            all += std::to_string(codes[i]) + " ";
            handedOver += codes[i] == kHandedOver;
            gaveUp += codes[i] == kGaveUp;
            if (codes[i] >= kRan && codes[i] < 1000) {
                ++copies;
                requests += codes[i] - kRan;
                running = starts[i];
            }
        }
        if (stopped) {
            EXPECT_GE(firstCode, kRan + 1) << c.name << ": the stopped copy, once it went on, did not answer";
            requests += firstCode - kRan;
        }
        EXPECT_EQ(copies, blocked ? 0 : 1) << c.name << ": exit codes " << all;
        EXPECT_EQ(handedOver, blocked ? 0 : c.starts - 1) << c.name << ": exit codes " << all;
        EXPECT_EQ(gaveUp, blocked ? c.starts : 0) << c.name << ": exit codes " << all;
        EXPECT_EQ(last, c.before == Before::OtherProgram ? NXRunningCopy::None : NXRunningCopy::TookRequest)
            << c.name << ": the start after them all";
        // Each start that handed over, and the last one, came to the front of the copy that runs.
        if (c.before != Before::OtherProgram) {
            EXPECT_GE(requests, handedOver + 1) << c.name << ": exit codes " << all;
        }

        // What the starts said. Behind a lock no one lets go: that a start waits, that it
        // waited the whole wait for the process that holds the lock (as the system names it,
        // not as the lock's file says), and what to do; none said it before the wait was over.
        const long blocker = stopped ? long(firstPid) : long(holder);
        std::set<long> known(starts.begin(), starts.end());
        known.insert(long(running));
        for (size_t i = 0; i < starts.size(); ++i) {
            const std::string said = logs.Read("start" + std::to_string(i) + ".log");
            EXPECT_EQ(said.find("starts by itself"), std::string::npos) << c.name << ": start " << i << ":\n" << said;
            if (!blocked) {
                for (long pid : NamedProcesses(said))
                    EXPECT_TRUE(known.count(pid)) << c.name << ": start " << i << " names process " << pid << ":\n"
                                                  << said;
                continue;
            }
            const std::string b = std::to_string(blocker);
            for (const std::string& words :
                 {"nimbolux: a copy of the program is starting (process " + b +
                      "): this start waits for it to show its window, for up to 3 seconds\n",
                  "nimbolux: process " + b + " holds the start lock " + lockFile +
                      " and showed no window within 3 seconds",
                  "this start ends. Let that process go on (kill -CONT " + b + ") or end it (kill " + b +
                      "), then start the program again\n"})
                EXPECT_NE(said.find(words), std::string::npos) << c.name << ": start " << i << ":\n" << said;
            EXPECT_GE(endedAfter[i], c.waitMs / 1000.0) << c.name << ": start " << i << " gave up early";
        }
        // The socket went with the copy; the lock's file stays, held by no one.
        std::vector<std::string> left = EntriesOfTheClass();
        left.erase(std::remove(left.begin(), left.end(), lockFile.substr(lockFile.rfind('/') + 1)), left.end());
        EXPECT_TRUE(left.empty()) << c.name << ": " << (left.empty() ? "" : left.front());
        for (const std::string& name : left)
            ::unlink((std::string(std::getenv("XDG_RUNTIME_DIR")) + "/nimbolux/" + name).c_str());
        ::unlink(lockFile.c_str());
    }
}
