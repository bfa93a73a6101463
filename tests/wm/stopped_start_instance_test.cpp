// Starts behind a copy stopped in its own start (kill -STOP once it holds the start lock):
// each says that it waits and for which process; when that copy has shown no window for the
// whole wait (a minute), each says so, names the process and what to do, and ends with code 1
// without a window of its own. The stopped copy, let go, is the one copy: a start after them
// all hands over to it. When the stopped copy is killed instead, a start that waits for it
// goes on at once in its place, and later starts reach that one.
#include "wm_session.h"

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>

using namespace nxwm;

namespace {

// The process that holds a start lock in the user's runtime folder for the program, as the
// system tells it (-1 when none does); *file is that lock's file.
pid_t StartLockHolder(std::string* file = nullptr)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const fs::path folder = fs::path(runtime ? runtime : "") / "nimbolux";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (e.path().extension() != ".lock")
            continue;
        const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
        struct flock who {};
        who.l_type = F_WRLCK;
        who.l_whence = SEEK_SET;
        const bool held = fd >= 0 && ::fcntl(fd, F_GETLK, &who) == 0 && who.l_type != F_UNLCK;
        if (fd >= 0)
            ::close(fd);
        if (held) {
            if (file)
                *file = e.path().string();
            return who.l_pid;
        }
    }
    return -1;
}

// The owners of the shown main windows ("Nimbolux 3 - ..."), one entry per window.
std::vector<long> MainWindowOwners(Session& s)
{
    std::vector<long> owners;
    for (const Window& w : s.Windows())
        if (w.title.rfind("Nimbolux 3 - ", 0) == 0)
            owners.push_back(OwnerOf(s.DisplayName(), w.id));
    return owners;
}

// The session's program, found once it holds the start lock, and stopped there.
pid_t StopTheFirstCopyInItsStart(Session& s, std::string* lockFile)
{
    pid_t first = -1;
    if (!s.WaitFor([&] { return (first = RunningChildProgram()) > 0 && StartLockHolder(lockFile) == first; },
                   milliseconds(60000) * kWaitScale))
        return -1;
    ::kill(first, SIGSTOP);
    return first;
}

// Waits until `done` holds, also once the session's program has ended.
bool Until(const std::function<bool()>& done, milliseconds limit)
{
    const auto end = Clock::now() + limit * kWaitScale;
    while (!done() && Clock::now() < end)
        std::this_thread::sleep_for(milliseconds(50));
    return done();
}

const char kWaits[] = ": this start waits for it to show its window, for up to 60 seconds\n";

}  // namespace

TEST(WindowManager, StartsBehindACopyStoppedInItsStartEndNamingItAndALaterStartHandsOverToIt)
{
    constexpr int kLater = 4;
    Session s("nx-wm-instance-");
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=0\n", {}, false), "");
    std::string lockFile;
    const pid_t first = StopTheFirstCopyInItsStart(s, &lockFile);
    ASSERT_GT(first, 0) << s.Log();
    struct GoOn {
        pid_t pid;
        ~GoOn() { ::kill(pid, SIGCONT); }
    } goOn{first};
    const std::string p = std::to_string(first);

    const auto released = Clock::now();
    std::vector<Child> later(kLater);
    for (int i = 0; i < kLater; ++i)
        StartAnother(s, later[size_t(i)], "start" + std::to_string(i) + ".log");
    auto logOf = [&](int i) { return nxshot::ReadText(s.Dir() / ("start" + std::to_string(i) + ".log")); };
    auto ended = [&] {
        int n = 0;
        for (Child& c : later)
            n += c.WaitFor(milliseconds(0)) ? 1 : 0;
        return n;
    };
    // Each says that it waits, for the stopped copy.
    EXPECT_TRUE(s.WaitFor(
        [&] {
            for (int i = 0; i < kLater; ++i)
                if (logOf(i).find("nimbolux: a copy of the program is starting (process " + p + ")" + kWaits) ==
                    std::string::npos)
                    return false;
            return true;
        },
        milliseconds(60000) * kWaitScale));
    // The whole wait, then every start ends: none shows the program beside the stopped copy.
    const bool allEnded = s.WaitFor([&] { return ended() == kLater; }, milliseconds(150000) * kWaitScale);
    const double seconds = std::chrono::duration<double>(Clock::now() - released).count();
    std::string all;
    for (int i = 0; i < kLater; ++i)
        all += "start " + std::to_string(i) + ":\n" + logOf(i);
    // Something outside the case may end the stopped copy (then a start rightly takes its place).
    ASSERT_TRUE(allEnded) << (s.ProgramEnded() ? "the stopped copy ended while the starts waited (wait status " +
                                                     std::to_string(s.ProgramStatus()) + "):\n"
                                               : std::string("a start runs beside the stopped copy:\n"))
                          << all;
    EXPECT_GE(seconds, 60.0);
    EXPECT_TRUE(MainWindowOwners(s).empty()) << all;
    for (int i = 0; i < kLater; ++i) {
        const Child& c = later[size_t(i)];
        const std::string said = logOf(i);
        EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 1) << "start " << i << ":\n" << said;
        EXPECT_NE(said.find("nimbolux: process " + p + " holds the start lock " + lockFile +
                            " and showed no window within 60 seconds (it may be stopped or hung); this start ends. "
                            "Let that process go on (kill -CONT " + p + ") or end it (kill " + p +
                            "), then start the program again\n"),
                  std::string::npos)
            << "start " << i << ":\n" << said;
    }

    // The stopped copy goes on and shows the program.
    ::kill(first, SIGCONT);
    EXPECT_TRUE(s.WaitFor([&] { return MainWindowOwners(s) == std::vector<long>{long(first)}; },
                          milliseconds(60000) * kWaitScale))
        << "the copy that was stopped shows no main window:\n" << s.Log();

    // A start after them all hands over to it, with code 0.
    Child last;
    StartAnother(s, last, "last.log");
    const bool lastEnded = last.WaitFor(milliseconds(60000) * kWaitScale);
    const std::string said = nxshot::ReadText(s.Dir() / "last.log");
    EXPECT_TRUE(lastEnded && WIFEXITED(last.status) && WEXITSTATUS(last.status) == 0) << said;
    EXPECT_EQ(said.find("starts by itself"), std::string::npos) << said;
    EXPECT_EQ(MainWindowOwners(s), std::vector<long>{long(first)});
}

// The copy stopped in its start is killed while a start waits for it: that start goes on at
// once in its place (the lock and the socket went with the killed copy) without a word of
// starting by itself, shows the program, and the starts after it reach it.
TEST(WindowManager, AStartWaitingForACopyKilledInItsStartTakesItsPlaceAndLaterStartsReachIt)
{
    Session s("nx-wm-instance-");
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=0\n", {}, false), "");
    const pid_t first = StopTheFirstCopyInItsStart(s, nullptr);
    ASSERT_GT(first, 0) << s.Log();
    const std::string whom = "(process " + std::to_string(first) + ")";

    Child second;
    StartAnother(s, second, "second.log");
    auto secondLog = [&] { return nxshot::ReadText(s.Dir() / "second.log"); };
    const std::string waits = "nimbolux: a copy of the program is starting " + whom + kWaits;
    const bool said = s.WaitFor([&] { return secondLog().find(waits) != std::string::npos; },
                                milliseconds(60000) * kWaitScale);
    ::kill(first, SIGKILL);
    ASSERT_TRUE(said) << "the waiting start said nothing:\n" << secondLog();
    EXPECT_TRUE(Until([&] { return s.ProgramEnded(); }, milliseconds(60000)));
    EXPECT_TRUE(Until([&] { return MainWindowOwners(s) == std::vector<long>{long(second.pid)}; }, milliseconds(60000)))
        << "the waiting start showed no main window:\n" << secondLog();
    EXPECT_FALSE(second.WaitFor(milliseconds(0))) << secondLog();
    EXPECT_EQ(secondLog().find("starts by itself"), std::string::npos) << secondLog();

    Child later;
    StartAnother(s, later, "third.log");
    const bool ended = later.WaitFor(milliseconds(60000) * kWaitScale);
    const std::string log = nxshot::ReadText(s.Dir() / "third.log");
    EXPECT_TRUE(ended && WIFEXITED(later.status) && WEXITSTATUS(later.status) == 0) << log;
    EXPECT_EQ(MainWindowOwners(s), std::vector<long>{long(second.pid)});
    second.End();
}
