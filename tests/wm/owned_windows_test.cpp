// The program's top-level windows as a window manager shows them: the windows the main
// window owns stay above it and come to the front when clicked, among them the books over
// Home and the panels; no stray window shows at the start, where the start-up show's
// own window is the program's entry on the desktop; windows without a sizing border have
// no resize handle.
#include "wm_properties.h"
#include "wm_session.h"

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace nxwm;

namespace {

// A point of `w`'s frame that no window of `over` covers, looked for from the frame's
// bottom row up, left to right; none when it is all covered.
std::optional<std::pair<int, int>> FreePoint(const Window& w, const std::vector<Window>& over)
{
    const Rect f = w.Frame();
    for (int y = f.Bottom() - 4; y > f.y + 2; y -= 6)
        for (int x = f.x + 4; x < f.Right() - 2; x += 6) {
            bool covered = false;
            for (const Window& o : over)
                covered |= o.Frame().Contains(x, y);
            if (!covered)
                return std::make_pair(x, y);
        }
    return std::nullopt;
}

}  // namespace

TEST(WindowManager, TheWindowsTheMainWindowOwnsComeToTheFrontWhenClickedAndStayAboveIt)
{
    Session s("nx-wm-owned-");
    ASSERT_EQ(s.Start(), "");
    ASSERT_TRUE(s.WaitForWindow("Home"));
    s.Settle();
    NX_TAKE_WINDOW(main, s.Main());
    // Information > Photo Gallery, by its access keys: it opens over Home and the panels.
    s.Key("alt+i");
    s.Key("p");
    ASSERT_TRUE(s.WaitForWindow("Photo Gallery"));
    s.Settle();
    NX_TAKE_WINDOW(gallery, s.Find("Photo Gallery"));
    NX_TAKE_WINDOW(home, s.Find("Home"));
    NX_TAKE_WINDOW(column, s.Column());
    ASSERT_TRUE(gallery.Frame().Intersects(home.Frame())) << "the gallery " << gallery.Frame() << " Home " << home.Frame();
    ASSERT_GT(s.StackIndex(gallery.id), s.StackIndex(home.id));
    // All three belong to the main window, not to the whole program (a window of the
    // program's group stays above every other window of it).
    for (const Window* w : {&gallery, &home, &column})
        EXPECT_EQ(w->transientFor, main.id) << w->title;

    // A click on the part of each that shows brings it to the front: Home over the
    // gallery, the panels over both, the gallery over both again.
    struct Step {
        const char* name;
        xcb_window_t id;
    };
    const Step steps[] = {{"Home", home.id}, {"the panels", column.id}, {"the gallery", gallery.id}, {"Home", home.id}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("a click on ") + step.name);
        std::vector<Window> all = s.Windows(), above;
        bool seen = false;
        Window target;
        for (const Window& w : all) {
            if (seen)
                above.push_back(w);
            if (w.id == step.id) {
                seen = true;
                target = w;
            }
        }
        ASSERT_TRUE(seen);
        const std::optional<std::pair<int, int>> at = FreePoint(target, above);
        ASSERT_TRUE(at) << step.name << " is all covered";
        s.Click(at->first, at->second);
        s.Settle();
        s.WaitFor(
            [&] {
                for (xcb_window_t other : {home.id, column.id, gallery.id})
                    if (other != step.id && s.StackIndex(step.id) <= s.StackIndex(other))
                        return false;
                return true;
            },
            milliseconds(60000));
        for (xcb_window_t other : {home.id, column.id, gallery.id}) {
            if (other != step.id) {
                EXPECT_GT(s.StackIndex(step.id), s.StackIndex(other)) << step.name << " not above the others";
            }
        }
    }
    // A click on the sky keeps them all above the main window.
    const int x = main.client.x + main.client.w - 200, y = main.client.y + main.client.h - 200;
    for (const Window& w : s.Windows())
        ASSERT_FALSE(w.id != main.id && w.Frame().Contains(x, y)) << w.title << " covers the sky's corner";
    s.Click(x, y);
    s.Settle();
    for (xcb_window_t w : {home.id, column.id, gallery.id})
        EXPECT_GT(s.StackIndex(w), s.StackIndex(main.id));
}

TEST(WindowManager, NoStrayWindowShowsAtTheStartAndTheLogoIsTheProgramsEntry)
{
    Session s("nx-wm-stray-");
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=0\n", {}, false), "");
    WmProperties wm(s.DisplayName());
    ASSERT_TRUE(wm.Ok());
    // Every window the program shows until the main window is up: the splash (a square
    // picture in the screen's middle) and the logo (640 x 480), nothing else. They stand
    // on their own (transient for no window of the program) and are not kept off the task
    // bar.
    std::map<xcb_window_t, Window> seen;
    std::set<xcb_window_t> skipped;
    bool logo = false;
    const auto end = Clock::now() + std::chrono::milliseconds(60000) * kWaitScale;
    while (Clock::now() < end && !s.ProgramEnded() && !s.Main()) {
        for (const Window& w : s.Windows()) {
            if (w.title.rfind("Nimbolux 3 - ", 0) == 0)
                break;   // the main window is up
            seen.emplace(w.id, w);
            if (wm.Atoms(w.id, "_NET_WM_STATE").count("_NET_WM_STATE_SKIP_TASKBAR"))
                skipped.insert(w.id);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(s.WaitForMain(), "");
    // The main window itself may be seen a moment before its title names the settings.
    const std::optional<Window> main = s.Main();
    ASSERT_TRUE(main);
    seen.erase(main->id);
    for (const auto& [id, w] : seen) {
        SCOPED_TRACE("\"" + w.title + "\" " + std::to_string(w.client.w) + "x" + std::to_string(w.client.h));
        const bool isLogo = w.client.w == 640 && w.client.h == 480;
        const bool isSplash = w.client.w == w.client.h && w.client.w > 200 &&
                              std::abs(w.client.x + w.client.w / 2 - s.ScreenWidth() / 2) <= 30 &&
                              std::abs(w.client.y + w.client.h / 2 - s.ScreenHeight() / 2) <= 30;
        logo |= isLogo;
        EXPECT_TRUE(isLogo || isSplash) << "a stray window at " << w.client;
        EXPECT_EQ(seen.count(w.transientFor), 0u) << "transient for another window of the program";
        EXPECT_EQ(skipped.count(id), 0u) << "kept off the task bar";
    }
    EXPECT_TRUE(logo) << "the logo was not seen";
    // With the main window up, every window of the program lies on the screen.
    s.Settle();
    for (const Window& w : s.Windows()) {
        const Rect f = w.Frame();
        EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.Right() <= s.ScreenWidth() && f.Bottom() <= s.ScreenHeight())
            << "\"" << w.title << "\" " << f;
    }
}

TEST(WindowManager, WindowsWithoutASizingBorderHaveNoResizeHandle)
{
    Session s("nx-wm-fixed-");
    ASSERT_EQ(s.Start(), "");
    ASSERT_TRUE(s.WaitForWindow("Home"));
    WmProperties wm(s.DisplayName());
    ASSERT_TRUE(wm.Ok());
    // Home and Find have no sizing border, the Help Manual and the main window have one.
    s.Key("alt+h");
    s.Key("m");
    ASSERT_TRUE(s.WaitForWindow("Help Manual"));
    s.Settle();
    s.Key("ctrl+f");
    ASSERT_TRUE(s.WaitForWindow("Find"));
    s.Settle();
    struct Case {
        const char* title;
        bool resizable;
    };
    const Case cases[] = {{"Home", false}, {"Find", false}, {"Help Manual", true}, {"Nimbolux 3 - ", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.title);
        NX_TAKE_WINDOW(w, s.Find(k.title));
        const std::set<std::string> actions = wm.Atoms(w.id, "_NET_WM_ALLOWED_ACTIONS");
        ASSERT_FALSE(actions.empty());
        EXPECT_EQ(actions.count("_NET_WM_ACTION_RESIZE") != 0, k.resizable);
        // A window the user cannot resize has no handle along its bottom edge: its frame is
        // as thin there as at its sides (with the handle, Home's was 5 pixels).
        if (!k.resizable) {
            EXPECT_EQ(w.bottom, w.left) << "frame " << w.left << ", " << w.top << ", " << w.right << ", " << w.bottom;
            s.Keep(s.Capture(w.Frame()), std::string("fixed-") + k.title);
        }
    }
}
