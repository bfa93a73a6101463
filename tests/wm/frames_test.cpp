// How the window manager frames the program's windows at 1920 x 1080: the splash gets a
// border and no title bar, the time-zone list no title bar; the main window, restored, lies
// within the work area; minimised from the maximised state it comes back maximised at a
// second start; and the window manager's close of the main window under a modal dialog is
// refused and brings the dialog to the front.
#include "wm_properties.h"
#include "wm_session.h"

#include <set>

using namespace nxwm;

namespace {

// The number of colours of a picture: a drawn picture has many, a blank window one or two.
size_t Colours(const Picture& p)
{
    return std::set<uint32_t>(p.pixels.begin(), p.pixels.end()).size();
}

// A frame with no title bar: its top no wider than its sides (a border all round, or
// nothing).
bool NoTitleBar(const Window& w)
{
    return w.top <= w.left && w.top <= 3;
}

}  // namespace

TEST(WindowManager, TheSplashShowsItsPictureInA301PixelSquareWithoutATitleBar)
{
    Session s("nx-wm-splash-");
    ASSERT_EQ(s.Start("", {}, false), "");
    // The splash stands while the program loads (a tenth of a second or so): it is looked
    // for as often as can be until its picture shows or it is gone.
    std::optional<Window> splash;
    bool drawn = false;
    Picture last;
    const auto end = Clock::now() + milliseconds(60000) * kWaitScale;
    while (Clock::now() < end && !drawn && !s.ProgramEnded()) {
        std::optional<Window> now;
        for (const Window& w : s.Windows())
            if (w.client.w > 250 && w.client.w < 350 && w.client.h > 250 && w.client.h < 350)
                now = w;
        if (!now && splash)
            break;   // it came and went
        if (now) {
            splash = now;
            last = s.Capture(now->client);
            drawn = Colours(last) > 100;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    ASSERT_TRUE(splash) << "no splash seen\n" << s.Log();
    EXPECT_EQ(splash->client.w, 301);
    EXPECT_EQ(splash->client.h, 301);
    // A border all round (its style's dialog frame), no title bar.
    EXPECT_TRUE(NoTitleBar(*splash)) << "frame left " << splash->left << " top " << splash->top;
    EXPECT_GT(splash->left, 0) << "no border";
    EXPECT_EQ(splash->top, splash->left);
    EXPECT_EQ(splash->bottom, splash->left);
    EXPECT_TRUE(drawn) << "the loading picture never showed; " << Colours(last) << " colours";
    s.Keep(last, "splash");
    EXPECT_EQ(s.WaitForMain(), "");
}

TEST(WindowManager, TheTimeZoneListHasNoTitleBarPicksWithEnterAndClosesOnAClickOutside)
{
    Session s("nx-wm-zonelist-");
    ASSERT_EQ(s.Start(), "");
    // The zone is the system's until its box is cleared.
    const std::optional<Window> opened = OpenPreferencesWithItsOwnZone(s);
    ASSERT_TRUE(opened) << "no Preferences dialog";
    const Window prefs = *opened;
    // The zone field's drop-down arrow: 18 wide, 2 inside the right edge of its well.
    const Rect well = TemplateControl(kPreferencesDialog, kPreferencesZoneWell);
    ASSERT_GT(well.w, 0);
    const Rect zoneText{prefs.client.x + well.x + 20, prefs.client.y + well.y + 4, 40, well.h - 6};
    auto openList = [&]() -> std::optional<Window> {
        const std::vector<Window> before = s.Windows();
        s.Click(prefs.client.x + well.Right() - 11, prefs.client.y + well.y + well.h / 2);
        std::optional<Window> list;
        s.WaitFor(
            [&] {
                for (const Window& w : NewWindows(s, before))
                    list = w;
                return list.has_value();
            },
            milliseconds(60000));
        s.Settle();
        for (const Window& w : s.Windows())
            if (list && w.id == list->id)
                list = w;
        return list;
    };
    const Picture zoneBefore = s.Capture(zoneText);

    // A click outside the list (on the dialog's corner) closes it and changes nothing.
    {
        const std::optional<Window> list = openList();
        ASSERT_TRUE(list) << "the zone list did not open";
        EXPECT_TRUE(NoTitleBar(*list)) << "frame left " << list->left << " top " << list->top;
        EXPECT_GE(list->client.h, 100) << list->client;
        s.Keep(s.Capture(list->Frame()), "zone-list");
        s.Click(prefs.client.x + 3, prefs.client.Bottom() - 3);
        EXPECT_TRUE(s.WaitFor([&] { return s.StackIndex(list->id) < 0; }, milliseconds(60000)))
            << "the list stayed open";
        s.Settle();
        EXPECT_EQ(s.Capture(zoneText).pixels, zoneBefore.pixels);
    }
    // Home and Enter pick the first zone (-12 hours): the list closes, the field shows it.
    {
        const std::optional<Window> list = openList();
        ASSERT_TRUE(list) << "the zone list did not open again";
        s.Key("Home Return");
        EXPECT_TRUE(s.WaitFor([&] { return s.StackIndex(list->id) < 0; }, milliseconds(60000)))
            << "the list stayed open";
        s.Settle();
        ASSERT_TRUE(s.Find("Preferences")) << "the keys went to the dialog, which closed";
        EXPECT_NE(s.Capture(zoneText).pixels, zoneBefore.pixels) << "the zone did not change";
    }
}

TEST(WindowManager, TheRestoredMainWindowLiesWithinTheWorkAreaWithItsStatusBarOnTheScreen)
{
    Session s("nx-wm-restored-");
    ASSERT_EQ(s.Start(), "");
    WmProperties props(s.DisplayName());
    ASSERT_TRUE(props.Ok());
    const std::optional<Rect> area = props.WorkArea();
    ASSERT_TRUE(area);
    NX_TAKE_WINDOW(maximised, s.Main());
    props.Unmaximise(maximised.id);
    ASSERT_TRUE(s.WaitFor(
        [&] { return !props.Atoms(maximised.id, "_NET_WM_STATE").count("_NET_WM_STATE_MAXIMIZED_VERT"); },
        milliseconds(60000)))
        << "the main window stayed maximised";
    s.Settle();
    NX_TAKE_WINDOW(main, s.Main());
    const Rect frame = main.Frame();
    EXPECT_GE(frame.x, area->x) << frame;
    EXPECT_GE(frame.y, area->y) << frame;
    EXPECT_LE(frame.Right(), area->Right()) << frame;
    EXPECT_LE(frame.Bottom(), area->Bottom()) << frame;
    // Still about the size of the work area: the frame fills it.
    EXPECT_GE(frame.w, area->w - 8) << frame;
    EXPECT_GE(frame.h, area->h - 8) << frame;
    // The status bar, the client area's bottom, is on the screen: its "Ready" pane shows.
    EXPECT_LE(main.client.Bottom(), s.ScreenHeight()) << main.client;
    const Picture bar = s.Capture({main.client.x, main.client.Bottom() - 16, 200, 14});
    EXPECT_GT(Colours(bar), 1u) << "no status bar text";
    s.Keep(s.Capture(frame), "restored");
}

TEST(WindowManager, AMainWindowMinimisedFromMaximisedComesBackMaximisedAtASecondStart)
{
    Session s("nx-wm-minmax-");
    ASSERT_EQ(s.Start(), "");
    WmProperties props(s.DisplayName());
    ASSERT_TRUE(props.Ok());
    NX_TAKE_WINDOW(main, s.Main());
    auto state = [&] { return props.Atoms(main.id, "_NET_WM_STATE"); };
    ASSERT_TRUE(state().count("_NET_WM_STATE_MAXIMIZED_HORZ"));
    props.Minimise(main.id);
    ASSERT_TRUE(s.WaitFor([&] { return state().count("_NET_WM_STATE_HIDDEN") > 0; }, milliseconds(60000)))
        << "not minimised";
    s.Settle();
    // A second start as a user would, on the same display with the same settings.
    Child second;
    StartAnother(s, second, "second.log");
    ASSERT_TRUE(second.WaitFor(milliseconds(60000) * kWaitScale)) << "the second start did not end";
    EXPECT_TRUE(s.WaitFor(
        [&] {
            const std::set<std::string> now = state();
            const std::optional<Window> shown = s.Main();
            return !now.count("_NET_WM_STATE_HIDDEN") && now.count("_NET_WM_STATE_MAXIMIZED_HORZ") &&
                   now.count("_NET_WM_STATE_MAXIMIZED_VERT") && shown && shown->client.w == s.ScreenWidth();
        },
        milliseconds(60000)));
    s.Settle();
    const std::set<std::string> after = state();
    EXPECT_FALSE(after.count("_NET_WM_STATE_HIDDEN")) << "still minimised";
    EXPECT_TRUE(after.count("_NET_WM_STATE_MAXIMIZED_HORZ") && after.count("_NET_WM_STATE_MAXIMIZED_VERT"))
        << "restored to its normal size";
}

namespace {

// The window manager's close of the main window while the modal dialog that `keys` open
// runs is refused: the dialog and the main window stay, the dialog in front with the
// focus, the program runs on. The dialog then closes as usual, and the main window's
// close ends the program with its settings written.
void CloseTheMainWindowUnder(const char* keys, const char* title)
{
    Session s("nx-wm-modalclose-");
    ASSERT_EQ(s.Start(), "");
    const fs::path ini = s.Dir() / "config" / "nimbolux" / "TOLVAR.INI";
    NX_TAKE_WINDOW(main, s.Main());
    s.Key(keys);
    ASSERT_TRUE(s.WaitForWindow(title)) << "the dialog did not open";
    s.Settle();
    s.Close(main.id);
    // Time for the close to take effect, whatever it does.
    s.WaitFor([&] { return !s.Find(title) || !s.Main(); }, milliseconds(2000));
    s.Settle();
    ASSERT_FALSE(s.ProgramEnded()) << "the program ended under the dialog";
    const std::optional<Window> dialog = s.Find(title);
    ASSERT_TRUE(dialog) << "the dialog went";
    ASSERT_TRUE(s.Main()) << "the main window went";
    const std::vector<Window> all = s.Windows();
    EXPECT_EQ(all.back().id, dialog->id) << "the dialog is not in front";
    EXPECT_EQ(s.ActiveWindow(), dialog->id) << "the dialog has not the focus";
    s.Close(dialog->id);
    EXPECT_TRUE(s.WaitUntilGone(title)) << "the dialog did not close";
    s.Settle();
    ASSERT_TRUE(s.Main());
    std::error_code ec;
    fs::remove(ini, ec);
    s.Close(main.id);
    EXPECT_TRUE(s.WaitFor([&] { return s.ProgramEnded(); }, milliseconds(60000))) << "the program did not end";
    EXPECT_NE(nxshot::ReadText(ini).find("Home="), std::string::npos) << "ended without its settings";
}

}  // namespace

TEST(WindowManager, ClosingTheMainWindowUnderAModalDialogIsRefusedAndBringsTheDialogToTheFront)
{
    const struct {
        const char* keys;
        const char* title;
    } dialogs[] = {{"ctrl+d", "Filters"}, {"ctrl+a", "Preferences"}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.title);
        CloseTheMainWindowUnder(d.keys, d.title);
    }
}
