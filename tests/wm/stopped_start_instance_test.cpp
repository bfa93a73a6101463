// Starts behind a copy stopped in its own start (kill -STOP once it holds the start lock):
// when that copy has shown no window for the whole wait (a minute), one of the starts says so
// and shows the program; every other start hands over to it and ends. The stopped copy, let
// go, hands over to that one at the end of its start and ends, so one copy runs, and a start
// after them all reaches it.
#include "wm_session.h"

#include <csignal>
#include <dirent.h>
#include <fstream>

using namespace nxwm;

namespace {

// Whether a start lock's file in the user's runtime folder for the program names pid.
bool NamedByAStartLock(pid_t pid)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const fs::path folder = fs::path(runtime ? runtime : "") / "nimbolux";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".lock" && nxshot::ReadText(e.path()) == std::to_string(pid) + "\n")
            return true;
    return false;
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

}  // namespace

TEST(WindowManager, StartsBehindACopyStoppedInItsStartLeaveOneCopyAndTheStoppedCopyHandsOverToIt)
{
    constexpr int kLater = 4;
    Session s("nx-wm-instance-");
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=0\n", {}, false), "");
    pid_t first = -1;
    ASSERT_TRUE(s.WaitFor([&] { return (first = RunningChildProgram()) > 0 && NamedByAStartLock(first); },
                          milliseconds(30000) * kWaitScale))
        << s.Log();
    ::kill(first, SIGSTOP);
    struct GoOn {
        pid_t pid;
        ~GoOn() { ::kill(pid, SIGCONT); }
    } goOn{first};
    const std::string whom = "(process " + std::to_string(first) + ")";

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
    // A minute's wait for the stopped copy, then one start shows the program and the others
    // hand over to it.
    const bool othersEnded = s.WaitFor([&] { return ended() >= kLater - 1; }, milliseconds(100000) * kWaitScale);
    int running = -1;
    for (int i = 0; i < kLater; ++i)
        if (!later[size_t(i)].WaitFor(milliseconds(0)))
            running = i;
    std::string all;
    for (int i = 0; i < kLater; ++i)
        all += "start " + std::to_string(i) + ":\n" + logOf(i);
    ASSERT_TRUE(othersEnded && running >= 0) << "more than one start runs, or none:\n" << all;
    const pid_t runningPid = later[size_t(running)].pid;
    EXPECT_TRUE(s.WaitFor([&] { return MainWindowOwners(s) == std::vector<long>{long(runningPid)}; },
                          milliseconds(30000) * kWaitScale))
        << "the start that runs shows no main window of its own:\n" << all;
    for (int i = 0; i < kLater; ++i) {
        const Child& c = later[size_t(i)];
        const std::string said = logOf(i);
        if (i == running) {
            EXPECT_NE(said.find("nimbolux: the copy of the program that was starting " + whom +
                                " showed no window within 60 seconds; this copy starts by itself, and later "
                                "starts come to this copy\n"),
                      std::string::npos)
                << said;
        } else {
            EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0) << "start " << i << ":\n" << said;
            EXPECT_EQ(said.find("starts by itself"), std::string::npos) << "start " << i << ":\n" << said;
        }
    }

    // The stopped copy goes on: it ends without a main window of its own, saying to whom it
    // handed over.
    ::kill(first, SIGCONT);
    EXPECT_TRUE(s.WaitFor([&] { return s.ProgramEnded(); }, milliseconds(60000) * kWaitScale))
        << "the copy that was stopped runs on beside the one that took its place:\n" << s.Log();
    EXPECT_NE(s.Log().find("nimbolux: a copy of the program (process " + std::to_string(runningPid) +
                           ") took this copy's place while it was starting: this copy hands over to it\n"),
              std::string::npos)
        << s.Log();
    EXPECT_EQ(MainWindowOwners(s), std::vector<long>{long(runningPid)});

    // A start after them all hands over to the one copy that runs.
    Child last;
    StartAnother(s, last, "last.log");
    const bool lastEnded = last.WaitFor(milliseconds(20000) * kWaitScale);
    const std::string said = nxshot::ReadText(s.Dir() / "last.log");
    EXPECT_TRUE(lastEnded && WIFEXITED(last.status) && WEXITSTATUS(last.status) == 0) << said;
    EXPECT_EQ(said.find("starts by itself"), std::string::npos) << said;
    EXPECT_EQ(MainWindowOwners(s), std::vector<long>{long(runningPid)});
    later[size_t(running)].End();
}
