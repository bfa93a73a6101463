// A second start of the program: it hands over to the running copy when that copy shows its
// main window, and ends at once; when the running copy hangs or shows no main window, the
// second start shows a program of its own and says why on its output.
#include "wm_session.h"

#include <csignal>
#include <dirent.h>
#include <fstream>

using namespace nxwm;

namespace {

// The program the session started: the child of this process that runs it.
pid_t FirstCopy()
{
    pid_t found = -1;
    if (DIR* d = ::opendir("/proc")) {
        while (dirent* e = ::readdir(d)) {
            const pid_t pid = pid_t(std::atol(e->d_name));
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
            std::string line;
            std::getline(stat, line);
            // pid (comm) state ppid ...
            const size_t close = line.rfind(')');
            if (close == std::string::npos || line.find("(nimbolux)") == std::string::npos)
                continue;
            std::istringstream rest(line.substr(close + 2));
            char state = 0;
            long parent = 0;
            rest >> state >> parent;
            if (parent == long(::getpid()))
                found = pid;
        }
        ::closedir(d);
    }
    return found;
}

// Starts another copy as a user would, on the session's display with the same settings.
void StartAnother(Session& s, Child& copy, const std::string& log)
{
    copy.pid = nxshot::Start({NX_PROGRAM},
                             {"DISPLAY=" + s.DisplayName(), "QT_QPA_PLATFORM=xcb",
                              "XDG_CONFIG_HOME=" + (s.Dir() / "config").string()},
                             NX_BUILD_DIR, (s.Dir() / log).string());
}

// The process that owns a window, as the toolkit tells the window manager (_NET_WM_PID);
// -1 when it does not say.
long OwnerOf(const std::string& display, xcb_window_t id)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    long pid = -1;
    if (c && !xcb_connection_has_error(c)) {
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
        if (atom) {
            xcb_get_property_reply_t* p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, id, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            if (p && xcb_get_property_value_length(p) == 4)
                pid = long(*static_cast<const uint32_t*>(xcb_get_property_value(p)));
            std::free(p);
            std::free(atom);
        }
    }
    if (c)
        xcb_disconnect(c);
    return pid;
}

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

TEST(WindowManager, ASecondStartHandsOverToACopyThatShowsItsWindowAndNeverToOneThatHangs)
{
    Session s("nx-wm-second-");
    ASSERT_EQ(s.Start(), "");
    const pid_t first = FirstCopy();
    ASSERT_GT(first, 0);

    // The running copy shows its main window: the second start hands over and ends.
    {
        Child second;
        StartAnother(s, second, "second.log");
        ASSERT_TRUE(second.WaitFor(milliseconds(20000) * kWaitScale)) << "the second start did not end";
        EXPECT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) == 0);
        EXPECT_EQ(nxshot::ReadText(s.Dir() / "second.log").find("starts by itself"), std::string::npos);
        EXPECT_EQ(MainWindows(s), 1);
    }

    // The running copy hangs: the second start shows its own main window.
    ::kill(first, SIGSTOP);
    {
        Child third;
        StartAnother(s, third, "third.log");
        const bool shown = s.WaitFor([&] { return WindowsOf(s, third.pid, "Nimbolux 3 - ", false) == 1; },
                                     milliseconds(60000));
        ::kill(first, SIGCONT);
        const std::string log = nxshot::ReadText(s.Dir() / "third.log");
        EXPECT_TRUE(shown) << "the start was swallowed by the hung copy:\n" << log;
        EXPECT_FALSE(third.WaitFor(milliseconds(0))) << "the third start ended:\n" << log;
        EXPECT_NE(log.find("(process " + std::to_string(first) + ") did not answer within a second"),
                  std::string::npos)
            << log;
    }
}

// A copy whose main window is not shown (here: still at the start screen, the way a copy
// whose windows were all closed while it went on is) does not keep a start from showing.
TEST(WindowManager, ASecondStartIsNotSwallowedByACopyThatShowsNoMainWindow)
{
    Session s("nx-wm-second-");
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=1\n", {}, false), "");
    // The start screen stands: a 640 x 480 framed window, and no main window.
    ASSERT_TRUE(s.WaitFor(
        [&] {
            for (const Window& w : s.Windows())
                if (w.title == "Nimbolux 3" && w.client.w == 640 && w.top > 0)
                    return true;
            return false;
        },
        milliseconds(30000)))
        << s.Log();
    s.Settle();
    ASSERT_EQ(MainWindows(s), 0);
    const pid_t first = FirstCopy();
    ASSERT_GT(first, 0);
    Child second;
    StartAnother(s, second, "second.log");
    std::string log;
    const bool said = s.WaitFor(
        [&] {
            log = nxshot::ReadText(s.Dir() / "second.log");
            return log.find("shows no window") != std::string::npos;
        },
        milliseconds(20000));
    EXPECT_TRUE(said) << log;
    EXPECT_NE(log.find("(process " + std::to_string(first) + ") shows no window; this copy starts by itself"),
              std::string::npos)
        << log;
    // It goes on: windows of its own come up (its logo, then its start screen) while the
    // first copy's start screen stays.
    const bool shown = s.WaitFor([&] { return WindowsOf(s, second.pid, "Nimbolux 3", true) > 0; },
                                 milliseconds(30000));
    EXPECT_TRUE(shown) << "the second start shows nothing:\n" << log;
    EXPECT_FALSE(second.WaitFor(milliseconds(0))) << "the second start ended:\n" << log;
    EXPECT_GT(WindowsOf(s, first, "Nimbolux 3", true), 0);
}
