// File > Exit with changes to a settings file not saved asks whether to save them. Cancel keeps the program as
// it was: every window it showed stays, and the sky still redraws when a layer is switched;
// No ends the program.
#include "wm_session.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace nxwm;

namespace {

// The windows the window manager shows, by title.
std::vector<std::string> Titles(Session& s)
{
    std::vector<std::string> titles;
    for (const Window& w : s.Windows())
        titles.push_back(w.title);
    std::sort(titles.begin(), titles.end());
    return titles;
}

// The box the question comes up in, or nothing within ten seconds.
std::optional<Window> Question(Session& s)
{
    std::optional<Window> box;
    s.WaitFor([&] { return (box = s.ProgramBox()).has_value(); }, milliseconds(10000 * kWaitScale));
    return box;
}

size_t Differing(const Picture& a, const Picture& b)
{
    size_t n = 0;
    for (size_t i = 0; i < std::min(a.pixels.size(), b.pixels.size()); ++i)
        n += a.pixels[i] != b.pixels[i];
    return n;
}

}  // namespace

TEST(WindowManager, ExitThenCancelKeepsEveryWindowAndASkyThatRedrawsAndNoEnds)
{
    Session s("nx-wm-exitcancel-");
    // A settings file of the user's (the default settings are never offered for saving).
    const fs::path settings = s.Dir() / "Evening.NX3";
    fs::create_directories(s.Dir());
    fs::copy_file(fs::path(NX_BUILD_DIR) / "Default.NX3", settings);
    ASSERT_EQ(s.Start("", {settings.string()}), "");
    ASSERT_TRUE(s.WaitForWindow("Home"));
    // Information > Sky Diary, by its access key (shared with Dictionary: it is chosen
    // first, then Return opens it).
    s.Key("alt+i");
    s.Key("d");
    s.Key("Return");
    ASSERT_TRUE(s.WaitForWindow("Sky Diary")) << s.Log();
    s.Settle();
    NX_TAKE_WINDOW(main, s.Main());
    NX_TAKE_WINDOW(column, s.Column());
    // The main window takes the keys again (a click on its title), then a change to the
    // document: the Filter box closed with OK.
    s.Click(main.client.x + main.client.w / 2, main.client.y - main.top / 2);
    s.Settle();
    s.Key("ctrl+d");
    ASSERT_TRUE(s.WaitForWindow("Filters")) << s.Log();
    s.Settle();
    NX_TAKE_WINDOW(filters, s.Find("Filters"));
    const auto [okX, okY] = TemplateControlCentre(197, IDOK);
    ASSERT_GE(okX, 0) << "no OK button in the Filter box's template";
    s.Click(filters.client.x + okX, filters.client.y + okY);
    ASSERT_TRUE(s.WaitUntilGone("Filters"));
    s.Settle();
    const std::vector<std::string> shown = Titles(s);
    // The sky right of the panels' column and below the menu bar.
    const Rect sky{column.Frame().Right() + 10, main.client.y + 60, main.client.Right() - column.Frame().Right() - 20,
                   main.client.h - 120};

    // File > Exit, then Cancel (Esc) in the question.
    s.Key("alt+f");
    s.Key("x");
    const std::optional<Window> box = Question(s);
    ASSERT_TRUE(box.has_value()) << "no question came up; the program's output:\n" << s.Log();
    s.Settle();
    s.Key("Escape");
    ASSERT_TRUE(s.WaitFor([&] { return !s.ProgramBox(); }, milliseconds(5000 * kWaitScale)));
    s.Settle();
    EXPECT_FALSE(s.ProgramEnded());
    EXPECT_EQ(Titles(s), shown) << "the windows shown changed after Cancel";

    // The sky still answers: Display > Constellations off redraws it (by day as by night).
    const Picture withFigures = s.CaptureSteady(sky);
    s.Key("alt+d");
    s.Key("o");
    const Picture withoutFigures = s.CaptureSteady(sky);
    EXPECT_GT(Differing(withFigures, withoutFigures), 100u) << "the sky did not redraw after Cancel";
    if (HasFailure()) {
        s.Keep(withFigures, "exit-cancel-before");
        s.Keep(withoutFigures, "exit-cancel-after");
    }

    // File > Exit, then No: the program ends.
    s.Key("alt+f");
    s.Key("x");
    const std::optional<Window> again = Question(s);
    ASSERT_TRUE(again.has_value()) << "no question came up the second time";
    s.Settle();
    s.Key("n");
    EXPECT_TRUE(s.WaitFor([&] { return s.ProgramEnded(); }, milliseconds(10000 * kWaitScale)))
        << "the program still runs after No";
}
