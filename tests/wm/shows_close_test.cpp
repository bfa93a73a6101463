// The start-up shows under a window manager, with a data tree of the test's own whose
// scripts are damaged: a logo or start screen whose script cannot be played ends after its
// message and the start goes on to the main window, with nothing clicked; the window
// manager's close ends a playing show as Escape does; and once the user has closed the
// program's windows through the window manager no process of it is left.
//
// The session runs the program from that data tree (it finds its data beside itself): a
// link to the built program in a folder whose media are the built ones, linked, but for the
// scripts a case replaces.
#include "wm_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using namespace nxwm;

namespace {

const fs::path kBuild = NX_BUILD_DIR;

// A data tree in `root`: the program, its data and its media linked from the build, with
// MEDIA/Start a folder of links of its own so that its scripts can be replaced. "" when it
// is made, else why not.
std::string MakeDataTree(const fs::path& root)
{
    std::error_code ec;
    fs::create_directories(root / "MEDIA" / "Start", ec);
    if (ec)
        return "no folder " + root.string();
    // The program finds its data beside itself (its own file's folder): a hard link or a
    // copy, not a symbolic link.
    fs::create_hard_link(ProgramPath(), root / "nimbolux", ec);
    if (ec) {
        ec.clear();
        fs::copy_file(ProgramPath(), root / "nimbolux", ec);
        if (ec)
            return "the program could not be copied: " + ec.message();
    }
    for (const char* name : {"CATALOGS", "INDEX", "PLANDATA", "Default.NX3", "nx_moviecodecs.so", "nx_soundout.so"})
        if (fs::exists(kBuild / name))
            fs::create_symlink(kBuild / name, root / name, ec);
    for (const fs::directory_entry& e : fs::directory_iterator(kBuild / "MEDIA"))
        if (e.path().filename() != "Start")
            fs::create_symlink(e.path(), root / "MEDIA" / e.path().filename(), ec);
    for (const fs::directory_entry& e : fs::directory_iterator(kBuild / "MEDIA" / "Start"))
        fs::create_symlink(e.path(), root / "MEDIA" / "Start" / e.path().filename(), ec);
    if (ec)
        return "the data tree could not be linked: " + ec.message();
    return "";
}

// Puts `make`'s file in place of the tree's MEDIA/Start/<name>.
void Replace(const fs::path& root, const std::string& name, const std::function<void(const fs::path&)>& make)
{
    const fs::path p = root / "MEDIA" / "Start" / name;
    fs::remove(p);
    make(p);
}

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The built scripts are there (the data build made them).
bool MediaBuilt() { return fs::exists(kBuild / "MEDIA" / "Start" / "Logo.txt"); }

// A show window: "Nimbolux 3", 640 x 480 (the logo and the start screen), once the window
// manager has framed it (where its client area is on the screen is known from then on).
std::optional<Window> Show(Session& s)
{
    for (const Window& w : s.Windows())
        if (w.title == "Nimbolux 3" && w.client.w == 640 && w.client.h == 480 && w.top > 0)
            return w;
    return std::nullopt;
}

std::string Titles(Session& s)
{
    std::string out;
    for (const Window& w : s.Windows()) {
        std::ostringstream line;
        line << "  \"" << w.title << "\" " << w.client << "\n";
        out += line.str();
    }
    return out;
}

// Closes the main window through the window manager; whether the program then ends.
bool CloseMainAndEnd(Session& s)
{
    const std::optional<Window> main = s.Main();
    if (!main)
        return false;
    s.Close(main->id);
    for (auto end = Clock::now() + milliseconds(60000) * kWaitScale; Clock::now() < end;) {
        if (s.ProgramEnded())
            return true;
        std::this_thread::sleep_for(milliseconds(100));
    }
    return false;
}

struct Damage {
    const char* what;
    const char* script;   // the file of MEDIA/Start replaced
    std::function<void(const fs::path&)> make;
    bool box;   // "Error loading main script file" is shown first
};

}  // namespace

// Each start shows either the damaged script's message or nothing; once the message box is
// closed (through the window manager, as a user may) nothing else is asked of the user: the
// main window comes up. Then its close ends the program.
TEST(WindowManager, AShowWhoseScriptCannotBePlayedEndsAndTheStartGoesOn)
{
    if (!MediaBuilt())
        GTEST_SKIP() << "the media have not been built";
    const std::vector<Damage> cases = {
        {"an empty logo", "Logo.txt", [](const fs::path& p) { WriteText(p, ""); }, true},
        {"a logo that is a pipe", "Logo.txt", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, true},
        {"a logo of noise", "Logo.txt",
         [](const fs::path& p) {
             std::string noise(3000, 0);
             uint32_t x = 88172645u;
             for (char& c : noise) {
                 x ^= x << 13;
                 x ^= x >> 17;
                 x ^= x << 5;
                 c = char(x);
             }
             WriteText(p, noise);
         },
         false},
        {"a start screen with no script", "Start.txt", [](const fs::path&) {}, true},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        Session s("nx-wm-shows-");
        const fs::path tree = s.Dir() / "tree";
        ASSERT_EQ(MakeDataTree(tree), "");
        s.UseProgram((tree / "nimbolux").string());
        Replace(tree, d.script, d.make);
        const bool startScreen = std::string(d.script) == "Start.txt";
        ASSERT_EQ(s.Start(std::string("[Nimbolux 3]\nIntroduction=") + (startScreen ? "1" : "0") + "\n", {}, false),
                  "");
        if (d.box) {
            // The box is the one still there once the screen has settled (the splash, a
            // small window of the program too, comes and goes first, and is no box).
            std::optional<Window> box;
            const auto found = [&] { return (box = s.ProgramBox()).has_value(); };
            bool settled = false;
            for (int tries = 0; tries < 3 && !settled; ++tries) {
                ASSERT_TRUE(s.WaitFor(found, milliseconds(60000))) << "no message box; the windows:\n"
                                                                     << Titles(s) << s.Log();
                s.Settle();
                settled = found();
            }
            ASSERT_TRUE(settled) << "no message box stayed; the windows:\n" << Titles(s);
            s.Close(box->id);
        }
        const bool up = s.WaitFor([&] { return s.Main().has_value() && !Show(s); }, milliseconds(60000));
        ASSERT_TRUE(up) << "the start stopped; the windows:\n" << Titles(s) << s.Log();
        s.Settle();
        EXPECT_TRUE(CloseMainAndEnd(s)) << "the program went on after its main window was closed:\n" << Titles(s);
    }
}

// A show that plays until it is left: the window manager's close on it ends it as Escape
// does (the start screen also keeps its check box), and the start goes on; the main
// window's close then ends the program.
TEST(WindowManager, TheWindowManagersCloseEndsAPlayingShowAsEscapeDoes)
{
    if (!MediaBuilt())
        GTEST_SKIP() << "the media have not been built";
    Session s("nx-wm-shows-");
    const fs::path tree = s.Dir() / "tree";
    ASSERT_EQ(MakeDataTree(tree), "");
    s.UseProgram((tree / "nimbolux").string());
    // A logo of ten minutes.
    Replace(tree, "Logo.txt", [](const fs::path& p) { WriteText(p, "PICT\tMedia:Start:Logo.pic\t600000\n"); });
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=1\n", {}, false), "");
    std::optional<Window> logo;
    ASSERT_TRUE(s.WaitFor([&] { return (logo = Show(s)).has_value(); }, milliseconds(60000))) << Titles(s);
    s.Settle();
    s.Close(logo->id);
    // The start screen follows: another window of the same size.
    std::optional<Window> start;
    ASSERT_TRUE(s.WaitFor([&] { return (start = Show(s)).has_value() && start->id != logo->id; }, milliseconds(60000)))
        << "the logo stayed; the windows:\n"
        << Titles(s);
    s.Settle();
    start = s.WaitForCentredShow(start->id);
    ASSERT_TRUE(start.has_value()) << Titles(s);
    EXPECT_FALSE(s.Main().has_value());
    // Its check box ("Show this screen at start-up", at 31, 459 - 44, 472) unchecked, then
    // the window manager's close.
    s.Click(start->client.x + 37, start->client.y + 465);
    s.Settle();
    s.Close(start->id);
    ASSERT_TRUE(s.WaitFor([&] { return s.Main().has_value() && !Show(s); }, milliseconds(60000)))
        << "the start screen stayed; the windows:\n"
        << Titles(s);
    s.Settle();
    // Left as by Escape: its check box was saved.
    const std::string ini = nxshot::ReadText(s.Dir() / "config" / "nimbolux" / "TOLVAR.INI");
    EXPECT_NE(ini.find("Introduction=0"), std::string::npos) << ini;
    EXPECT_TRUE(CloseMainAndEnd(s)) << Titles(s);
}
