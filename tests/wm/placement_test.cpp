// Where the program's windows open and how they stack under a window manager: at the
// first start the panels' column and the Home window open in the sky below the menu bar and
// stay above the main window when the sky is clicked; the keys of the main menu work from
// a panel; the Help Manual stays above the main window; an object's information window
// opens below the menu bar, its strip whole as its pages unfold and fold; several starts
// side by side, some with a window manager that answers late, all leave the menu bar free.
#include "wm_session.h"

#include <algorithm>
#include <memory>

using namespace nxwm;

namespace {

// The height of the main window's menu bar: the light grey rows from the client area's top
// at its right end (past the menu titles, where no window of the program opens), down to
// the sky, which is dark at night and blue by day.
int MenuBarHeight(Session& s, const Window& main)
{
    const Picture strip = s.Capture({main.client.Right() - 6, main.client.y, 1, 80});
    auto lightGrey = [](uint32_t v) {
        const int r = int(v >> 16 & 0xFF), g = int(v >> 8 & 0xFF), b = int(v & 0xFF);
        return std::min({r, g, b}) > 0xA0 && std::max({r, g, b}) - std::min({r, g, b}) <= 12;
    };
    int h = 0;
    while (h < strip.height && lightGrey(strip.pixels[size_t(h)]))
        ++h;
    return h;
}

// The menu bar's rectangle on the screen, read once the sky is drawn below it (until then
// the window's grey runs on past the bar).
Rect MenuBar(Session& s, const Window& main)
{
    int h = 0;
    s.WaitFor([&] { return (h = MenuBarHeight(s, main)) < 80; }, milliseconds(60000));
    return {main.client.x, main.client.y, main.client.w, h};
}

}  // namespace

TEST(WindowManager, AtTheFirstStartThePanelsAndHomeOpenInTheSkyAndStayAboveTheMainWindow)
{
    Session s("nx-wm-first-");
    ASSERT_EQ(s.Start(), "");
    const std::optional<Window> home = s.WaitForWindow("Home");
    ASSERT_TRUE(home);
    s.Settle();
    NX_TAKE_WINDOW(main, s.Main());
    NX_TAKE_WINDOW(column, s.Column());
    NX_TAKE_WINDOW(homeNow, s.Find("Home"));
    const Rect bar = MenuBar(s, main);
    // The menu bar is there (a light grey bar over the sky), and nothing covers it.
    EXPECT_GE(bar.h, 15);
    EXPECT_LE(bar.h, 40);
    EXPECT_EQ(column.client.y, bar.Bottom()) << "the column at the sky's top";
    EXPECT_EQ(column.client.x, 0);
    EXPECT_FALSE(homeNow.Frame().Intersects(bar)) << "Home " << homeNow.Frame() << " menu bar " << bar;
    EXPECT_GE(homeNow.Frame().x, column.client.Right()) << "Home beside the column";
    // Both stay above the main window, before and after a click on the sky.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "after a click on the sky" : "at the start");
        const int m = s.StackIndex(main.id);
        EXPECT_GT(s.StackIndex(column.id), m);
        EXPECT_GT(s.StackIndex(homeNow.id), m);
        s.Click(main.client.x + main.client.w * 2 / 3, main.client.y + main.client.h / 2);
        s.Settle();
    }
}

TEST(WindowManager, TheMainMenusKeysWorkFromAPanel)
{
    Session s("nx-wm-panelkeys-");
    ASSERT_EQ(s.Start(), "");
    NX_TAKE_WINDOW(column, s.Column());
    // A click on the Time panel's title row (a label): the column has the focus.
    s.Click(column.client.x + 10, column.client.y + 120);
    s.Settle();
    s.WaitFor([&] { return s.ActiveWindow() == column.id; }, milliseconds(60000));
    EXPECT_EQ(s.ActiveWindow(), column.id);
    s.Key("ctrl+f");
    const std::optional<Window> find = s.WaitForWindow("Find");
    ASSERT_TRUE(find) << "Ctrl+F from the panels opened no Find window";
}

TEST(WindowManager, TheHelpManualStaysAboveTheMainWindowWhenTheSkyIsClicked)
{
    Session s("nx-wm-manual-");
    ASSERT_EQ(s.Start(), "");
    NX_TAKE_WINDOW(main, s.Main());
    // Help > Help Manual, by its access keys.
    s.Key("alt+h");
    s.Key("m");
    const std::optional<Window> manual = s.WaitForWindow("Help Manual");
    ASSERT_TRUE(manual);
    s.Settle();
    EXPECT_EQ(manual->transientFor, main.id) << "kept above the main window by the window manager";
    // A click on the sky where the manual does not lie.
    int x = main.client.x + main.client.w - 200, y = main.client.y + main.client.h - 200;
    ASSERT_FALSE(manual->Frame().Contains(x, y));
    s.Click(x, y);
    s.Settle();
    EXPECT_GT(s.StackIndex(manual->id), s.StackIndex(main.id));
}

TEST(WindowManager, AnObjectsInformationWindowOpensBelowTheMenuBarAndKeepsItsStripWhole)
{
    Session s("nx-wm-info-");
    ASSERT_EQ(s.Start(), "");
    NX_TAKE_WINDOW(main, s.Main());
    const Rect bar = MenuBar(s, main);
    // Information > Find (Ctrl+F): the Sun, its links listed, the link "Information on
    // Sun" (the third from the end) chosen, OK.
    s.Key("ctrl+f");
    ASSERT_TRUE(s.WaitForWindow("Find"));
    s.Settle();
    const std::optional<Window> find = s.Find("Find");
    ASSERT_TRUE(find);
    s.Type("Sun");
    const Rect& c = find->client;
    s.Click(c.x + 391, c.y + 313);   // List Links
    s.Settle();
    s.Click(c.x + 395, c.y + 103);   // the first link
    s.Key("End Up Up");
    s.Click(c.x + 415, c.y + 365);   // OK
    std::optional<Window> info;
    ASSERT_TRUE(s.WaitFor(
        [&] {
            for (const Window& w : s.Windows())
                if (w.title == "Object info")
                    info = w;
            return info.has_value();
        },
        std::chrono::milliseconds(60000)));
    s.Settle();
    info = s.Find(info->title);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->Frame().Intersects(bar)) << "information window " << info->Frame() << " menu bar " << bar;
    EXPECT_GE(info->Frame().y, bar.Bottom());

    // The Sun's strip (template 363) whole, its pages unfolded below it by More... and
    // folded away again by the same button, now at the bottom: the strip as it was.
    const auto [w, h] = TemplateSize(363);
    EXPECT_EQ(info->client.w, w);
    EXPECT_EQ(info->client.h, h);
    const auto [mx, my] = TemplateControlCentre(363, 6);
    s.Click(info->client.x + mx, info->client.y + my);
    ASSERT_TRUE(s.WaitFor([&] { return s.Find("Object info")->client.h > h + 100; }, std::chrono::milliseconds(60000)));
    s.Settle();
    info = s.Find("Object info");
    EXPECT_EQ(info->client.w, w);
    s.Click(info->client.x + mx, info->client.Bottom() - (h - my));
    ASSERT_TRUE(s.WaitFor([&] { return s.Find("Object info")->client.h < h + 100; }, std::chrono::milliseconds(60000)));
    s.Settle();
    info = s.Find("Object info");
    EXPECT_EQ(info->client.w, w);
    EXPECT_EQ(info->client.h, h);
}

// The same settings started several times side by side (a busy machine), once with a
// window manager that stops for a second and a half as the main window is shown: the Home
// window and the panels' column open below the menu bar every time.
TEST(WindowManager, AtEveryStartTheHomeWindowAndThePanelsLeaveTheMenuBarFree)
{
    const std::string ini = "[Nimbolux 3]\nIntroduction=0\nHome=127 39 451 1 4\n";
    constexpr int kStarts = 4;
    std::vector<std::unique_ptr<Session>> sessions;
    for (int i = 0; i < kStarts; ++i)
        sessions.push_back(std::make_unique<Session>("nx-wm-starts-"));
    // The others start while the last one's window manager stops.
    for (int i = 0; i + 1 < kStarts; ++i)
        ASSERT_EQ(sessions[size_t(i)]->Start(ini, {}, false), "");
    sessions.back()->HoldWindowManagerAtMainWindow(std::chrono::milliseconds(1500));
    ASSERT_EQ(sessions.back()->Start(ini), "");
    for (int i = 0; i < kStarts; ++i) {
        SCOPED_TRACE("start " + std::to_string(i));
        Session& s = *sessions[size_t(i)];
        ASSERT_EQ(s.WaitForMain(), "");
        ASSERT_TRUE(s.WaitForWindow("Home"));
        s.Settle();
        NX_TAKE_WINDOW(main, s.Main());
        const Rect bar = MenuBar(s, main);
        EXPECT_GE(bar.h, 15);
        EXPECT_EQ(s.Column()->client.y, bar.Bottom());
        EXPECT_FALSE(s.Find("Home")->Frame().Intersects(bar)) << s.Find("Home")->Frame() << " menu bar " << bar;
    }
}

// The main window closed through the window manager while it is still being placed (a busy
// window manager has not framed it yet) ends the program, without a crash. The window
// manager stays stopped until the program has made its main window, however long a busy
// machine takes, and a while after the close.
TEST(WindowManager, AMainWindowClosedWhileItIsBeingPlacedEndsTheProgramCleanly)
{
    Session s("nx-wm-starts-");
    bool asked = false;
    s.HoldWindowManagerAtMainWindow(std::chrono::milliseconds(3000), [&] {
        const auto end = Clock::now() + std::chrono::milliseconds(60000) * kWaitScale;
        while (!asked && Clock::now() < end && !s.ProgramEnded()) {
            for (xcb_window_t w : s.TopLevelsTitled("Nimbolux 3 - Default.NX3")) {
                s.Close(w);
                asked = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (asked)
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    });
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=0\n", {}, false), "");
    ASSERT_TRUE(asked) << "the main window was not seen while the window manager was held";
    ASSERT_TRUE(s.WaitFor([&] { return s.ProgramEnded(); }, std::chrono::milliseconds(60000)))
        << "the program went on after its main window was closed:\n" << s.Log();
    EXPECT_TRUE(WIFEXITED(s.ProgramStatus())) << "the program ended on signal " << WTERMSIG(s.ProgramStatus())
                                              << ":\n" << s.Log();
}

// Tools > Movie Recorder (Ctrl+M), Enter at Save As: the recorder opens at the screen's top
// left, and its Options dialog, centred on it, would reach above the screen. It opens
// whole on the screen, its title bar too, still across the recorder.
TEST(WindowManager, ADialogCentredOnAWindowAtTheScreensTopOpensWholeOnTheScreen)
{
    Session s("nx-wm-movieoptions-");
    ASSERT_EQ(s.Start(), "");
    s.Key("ctrl+m");
    ASSERT_TRUE(s.WaitForWindow("Save As"));
    s.Settle();
    s.Key("Return");
    ASSERT_TRUE(s.WaitForWindow("Movie recorder"));
    s.Settle();
    NX_TAKE_WINDOW(recorder, s.Find("Movie recorder"));
    const auto [ox, oy] = TemplateControlCentre(142, 1002);   // the recorder's Options button
    s.Click(recorder.client.x + ox, recorder.client.y + oy);
    ASSERT_TRUE(s.WaitForWindow("Movie options"));
    s.Settle();
    NX_TAKE_WINDOW(options, s.Find("Movie options"));
    const Rect f = options.Frame();
    EXPECT_GE(f.x, 0) << f;
    EXPECT_GE(f.y, 0) << "its title bar lies above the screen: " << f;
    EXPECT_LE(f.Right(), s.ScreenWidth()) << f;
    EXPECT_LE(f.Bottom(), s.ScreenHeight()) << f;
    EXPECT_TRUE(f.Intersects(recorder.Frame())) << "options " << f << " recorder " << recorder.Frame();
    s.Keep(s.Capture({0, 0, 800, 500}), "movie-options");
}
