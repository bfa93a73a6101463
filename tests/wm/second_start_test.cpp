// A second start of the program: it hands over to the running copy when that copy shows a
// window (its main window, its start screen), brings that window to the front and ends at
// once; when the running copy hangs, the second start waits for its answer up to a minute,
// then names it on its output, says what to do and ends without a program of its own.
#include "wm_session.h"
#include "wm_properties.h"

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <functional>

using namespace nxwm;

namespace {

// The shown windows of the process pid whose titles are exactly or start with title.
int WindowsOf(Session& s, pid_t pid, const std::string& title, bool exact)
{
    int n = 0;
    for (const Window& w : s.Windows())
        if ((exact ? w.title == title : w.title.rfind(title, 0) == 0) && OwnerOf(s.DisplayName(), w.id) == long(pid))
            ++n;
    return n;
}

int MainWindows(Session& s)
{
    int n = 0;
    for (const Window& w : s.Windows())
        n += w.title.rfind("Nimbolux 3 - ", 0) == 0;
    return n;
}

}  // namespace

TEST(WindowManager, ASecondStartHandsOverToACopyThatShowsItsWindowAndEndsNamingOneThatHangs)
{
    Session s("nx-wm-second-");
    ASSERT_EQ(s.Start(), "");
    const pid_t first = RunningChildProgram();
    ASSERT_GT(first, 0);

    // The running copy shows its main window: the second start hands over and ends.
    {
        Child second;
        StartAnother(s, second, "second.log");
        ASSERT_TRUE(second.WaitFor(milliseconds(60000) * kWaitScale)) << "the second start did not end";
        EXPECT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) == 0);
        EXPECT_EQ(nxshot::ReadText(s.Dir() / "second.log").find("starts by itself"), std::string::npos);
        EXPECT_EQ(MainWindows(s), 1);
    }

    // The running copy hangs: the third start waits for its answer the whole wait (a minute),
    // names it and says what to do, and ends with code 1, showing no program of its own.
    ::kill(first, SIGSTOP);
    struct GoOn {
        pid_t pid;
        ~GoOn() { ::kill(pid, SIGCONT); }
    } goOn{first};
    {
        Child third;
        StartAnother(s, third, "third.log");
        const auto t0 = Clock::now();
        const bool ended = third.WaitFor(milliseconds(150000) * kWaitScale);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const std::string log = nxshot::ReadText(s.Dir() / "third.log");
        ASSERT_TRUE(ended) << (s.ProgramEnded() ? "the hung copy ended while the third start waited (wait status " +
                                                      std::to_string(s.ProgramStatus()) + "):\n"
                                                : std::string("the third start runs beside the hung copy:\n"))
                           << log;
        EXPECT_TRUE(WIFEXITED(third.status) && WEXITSTATUS(third.status) == 1) << log;
        EXPECT_GE(seconds, 60.0) << log;
        EXPECT_EQ(WindowsOf(s, third.pid, "Nimbolux 3", false), 0) << log;
        const std::string p = std::to_string(first);
        EXPECT_NE(log.find("nimbolux: the running copy of the program (process " + p +
                           ") does not answer: this start waits for its answer, for up to 60 seconds\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("nimbolux: the running copy of the program (process " + p +
                           ") did not answer within 60 seconds (it may be stopped or hung); this start ends. Let "
                           "that process go on (kill -CONT " + p + ") or end it (kill " + p +
                           "), then start the program again\n"),
                  std::string::npos)
            << log;
    }
    // Let go, the copy answers the next start again.
    ::kill(first, SIGCONT);
    {
        Child fourth;
        StartAnother(s, fourth, "fourth.log");
        ASSERT_TRUE(fourth.WaitFor(milliseconds(60000) * kWaitScale)) << "the fourth start did not end";
        EXPECT_TRUE(WIFEXITED(fourth.status) && WEXITSTATUS(fourth.status) == 0);
        EXPECT_EQ(MainWindows(s), 1);
    }
}

namespace {

// The start screen: the second of the start-up shows' 640 x 480 framed windows (the logo
// comes first, in a window of its own, and ends by itself).
std::optional<Window> WaitForStartScreen(Session& s)
{
    std::optional<Window> logo, start;
    s.WaitFor(
        [&] {
            for (const Window& w : s.Windows())
                if (w.title == "Nimbolux 3" && w.client.w == 640 && w.top > 0) {
                    if (!logo)
                        logo = w;
                    else if (w.id != logo->id)
                        start = w;
                }
            return start.has_value();
        },
        milliseconds(60000));
    return start;
}

}  // namespace

// A copy at its start screen shows a window: a later start hands over to it, brings the
// start screen back from the task bar to the front, and ends; the copy keeps its socket, so
// a start after that reaches it too.
TEST(WindowManager, ASecondStartDuringTheStartScreenBringsItForwardAndAThirdStillReachesTheFirstCopy)
{
    Session s("nx-wm-second-");
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=1\n", {}, false), "");
    std::optional<Window> start = WaitForStartScreen(s);
    ASSERT_TRUE(start.has_value()) << "no start screen after the logo:\n" << s.Log();
    // The program has shown it once it stands in its place and is the active window: a
    // minimise before then would be undone by its own showing.
    start = s.WaitForCentredShow(start->id);
    ASSERT_TRUE(start.has_value()) << "the start screen did not come to the middle of the screen";
    ASSERT_TRUE(s.WaitFor([&] { return s.ActiveWindow() == start->id; }, milliseconds(60000)))
        << "the start screen did not become the active window";
    s.Settle();
    ASSERT_EQ(MainWindows(s), 0);
    const pid_t first = RunningChildProgram();
    ASSERT_GT(first, 0);
    WmProperties wm(s.DisplayName());
    ASSERT_TRUE(wm.Ok());
    auto hidden = [&] { return wm.Atoms(start->id, "_NET_WM_STATE").count("_NET_WM_STATE_HIDDEN") > 0; };
    // Minimised: only the window manager's task list shows it.
    wm.Minimise(start->id);
    ASSERT_TRUE(s.WaitFor(hidden, milliseconds(60000)))
        << "the start screen was not minimised (its place in the stack " << s.StackIndex(start->id) << ")";

    for (const char* log : {"second.log", "third.log"}) {
        Child later;
        StartAnother(s, later, log);
        ASSERT_TRUE(later.WaitFor(milliseconds(60000) * kWaitScale))
            << log << ": the start did not end:\n" << nxshot::ReadText(s.Dir() / log);
        EXPECT_TRUE(WIFEXITED(later.status) && WEXITSTATUS(later.status) == 0) << log;
        EXPECT_EQ(nxshot::ReadText(s.Dir() / log).find("starts by itself"), std::string::npos)
            << nxshot::ReadText(s.Dir() / log);
        // The start screen is back and in front: shown, the active window, on top.
        EXPECT_TRUE(s.WaitFor([&] { return !hidden() && s.ActiveWindow() == start->id; }, milliseconds(60000)))
            << log << ": the start screen did not come to the front";
        EXPECT_EQ(s.StackIndex(start->id), int(s.Windows().size()) - 1) << log;
        EXPECT_EQ(WindowsOf(s, first, "Nimbolux 3", true), 1) << log;
        EXPECT_EQ(MainWindows(s), 0) << log;
        // Minimised again for the next start.
        wm.Minimise(start->id);
        ASSERT_TRUE(s.WaitFor(hidden, milliseconds(60000)));
    }
    EXPECT_FALSE(s.ProgramEnded());
}

// Starts made in the same instant (a user who clicks the launcher many times): one copy
// shows the program; every other start hands over to it and ends without a word, and a
// start after them still reaches that copy.
TEST(WindowManager, StartsInTheSameInstantLeaveOneCopy)
{
    constexpr int kLater = 7;
    Session s("nx-wm-second-");
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=0\n", {}, false), "");
    std::vector<Child> later(kLater);
    for (int i = 0; i < kLater; ++i)
        StartAnother(s, later[size_t(i)], "start" + std::to_string(i) + ".log");
    auto ended = [&] {
        int n = s.ProgramEnded() ? 1 : 0;
        for (Child& c : later)
            n += c.WaitFor(milliseconds(0)) ? 1 : 0;
        return n;
    };
    // Any of them may be the one that shows the program, the session's own too: the waits
    // go on when it ends.
    auto waitFor = [](const std::function<bool()>& done, milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (!done() && Clock::now() < end)
            std::this_thread::sleep_for(milliseconds(50));
        return done();
    };
    waitFor([&] { return ended() >= kLater; }, milliseconds(60000) * kWaitScale);
    ASSERT_TRUE(waitFor([&] { return MainWindows(s) >= 1; }, milliseconds(60000) * kWaitScale))
        << "no main window:\n" << s.Log();
    std::this_thread::sleep_for(milliseconds(2000));
    EXPECT_EQ(ended(), kLater) << "more than one copy runs";
    EXPECT_EQ(MainWindows(s), 1);
    for (int i = 0; i < kLater; ++i) {
        const Child& c = later[size_t(i)];
        const std::string log = nxshot::ReadText(s.Dir() / ("start" + std::to_string(i) + ".log"));
        if (c.exited) {
            EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0) << "start " << i << ":\n" << log;
        }
        EXPECT_EQ(log.find("starts by itself"), std::string::npos) << "start " << i << ":\n" << log;
    }
    EXPECT_EQ(s.Log().find("starts by itself"), std::string::npos) << s.Log();
    // A start after them hands over too.
    Child last;
    StartAnother(s, last, "last.log");
    ASSERT_TRUE(last.WaitFor(milliseconds(60000) * kWaitScale)) << nxshot::ReadText(s.Dir() / "last.log");
    EXPECT_TRUE(WIFEXITED(last.status) && WEXITSTATUS(last.status) == 0);
    EXPECT_EQ(MainWindows(s), 1);
}
