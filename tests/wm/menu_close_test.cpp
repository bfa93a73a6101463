// The main window closed through the window manager (as a desktop's logout, a taskbar or a
// script closes it) while one of the program's popup menus is open: the menu goes, the
// program ends as after any close, with exit code 0, and writes its settings on the way.
#include "wm_session.h"

#include <sys/wait.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace nxwm;

namespace {

// The sky's part of the main window: right of the panels' column, below the menu bar,
// clear of the status bar.
Rect SkyOf(const Window& main, const Window& column)
{
    const int left = std::max(main.client.x, column.Frame().Right()) + 20;
    return {left, main.client.y + 60, main.client.Right() - left - 20, main.client.h - 120};
}

// A star in the sky: clicks on the brightest lone points of the sky, one after the other,
// until a click opens the pick menu; whether one did. Points under the program's other
// windows (Home) are left out.
bool OpenPickMenu(Session& s, const Window& main, const Rect& sky)
{
    const Picture p = s.CaptureSteady(sky);
    std::vector<Rect> covered;
    for (const Window& w : s.Windows())
        if (w.id != main.id)
            covered.push_back(w.Frame());
    auto level = [&](int x, int y) {
        const uint32_t v = p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
        return int(v >> 16 & 0xFF) + int(v >> 8 & 0xFF) + int(v & 0xFF);
    };
    // Bright points with nothing but the dark sky three pixels round them (no line, no
    // label), brightest first.
    std::vector<std::pair<int, std::pair<int, int>>> points;
    for (int y = 4; y + 4 < p.height; ++y)
        for (int x = 4; x + 4 < p.width; ++x) {
            const int here = level(x, y);
            if (here < 300 || level(x - 1, y) > here || level(x, y - 1) > here || level(x - 1, y - 1) > here ||
                level(x + 1, y) >= here || level(x, y + 1) >= here || level(x + 1, y + 1) >= here)
                continue;
            bool alone = true;
            for (int d = -3; d <= 3 && alone; ++d)
                alone = level(x + d, y - 3) < 90 && level(x + d, y + 3) < 90 && level(x - 3, y + d) < 90 &&
                        level(x + 3, y + d) < 90;
            const bool hidden = std::any_of(covered.begin(), covered.end(), [&](const Rect& r) {
                return r.Contains(sky.x + x, sky.y + y);
            });
            if (alone && !hidden)
                points.push_back({here, {x, y}});
        }
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < points.size() && i < 20; ++i) {
        s.Click(sky.x + points[i].second.first, sky.y + points[i].second.second);
        if (WaitForPopup(s, milliseconds(3000 * kWaitScale)))
            return true;
    }
    ADD_FAILURE() << "no click on " << std::min<size_t>(points.size(), 20) << " stars opened the pick menu";
    s.Keep(p, "menuclose-sky");
    return false;
}

}  // namespace

TEST(WindowManager, TheMainWindowsCloseDuringAPopupMenuEndsTheProgramCleanly)
{
    const struct {
        const char* menu;
        std::function<bool(Session&, const Window& main, const Window& column)> open;
    } rows[] = {
        {"the sky's own menu (a right click)",
         [](Session& s, const Window& main, const Window& column) {
             const Rect sky = SkyOf(main, column);
             s.Click(sky.x + sky.w / 2, sky.y + sky.h / 2, 3);
             return WaitForPopup(s, milliseconds(5000 * kWaitScale)).has_value();
         }},
        {"the pick menu (a click on a star)",
         [](Session& s, const Window& main, const Window& column) {
             return OpenPickMenu(s, main, SkyOf(main, column));
         }},
        {"a menu of the menu bar",
         [](Session& s, const Window&, const Window&) {
             const std::vector<int> titles = s.MenuTitles();
             return titles.size() >= 3 && s.OpenBarMenu(titles[2]).has_value();
         }},
        {"the panels' Filters menu",
         [](Session& s, const Window&, const Window& column) {
             // The Filters field of the column's first panel, the combined header (its
             // place in the panels' layout: 67, 39, 48 x 16).
             s.Click(column.client.x + 67 + 24, column.client.y + 39 + 8);
             const std::optional<Popup> menu = WaitForPopup(s, milliseconds(5000 * kWaitScale));
             // Its menu hangs from the field's bottom edge, its right side at the field's
             // right (or pushed right, to stay on the screen).
             return menu && std::abs(menu->rect.y - (column.client.y + 39 + 16)) <= 8 &&
                    menu->rect.x <= column.client.x + 67;
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.menu);
        Session s("nx-wm-menuclose-");
        ASSERT_EQ(s.Start(), "");
        NX_TAKE_WINDOW(main, s.Main());
        NX_TAKE_WINDOW(column, s.Column());
        const fs::path ini = s.Dir() / "config" / "nimbolux" / "TOLVAR.INI";
        // Written as the program ends.
        ASSERT_EQ(nxshot::ReadText(ini).find("ShowTooltips="), std::string::npos);
        if (!r.open(s, main, column)) {
            ADD_FAILURE() << "the menu did not open";
            continue;
        }
        s.Close(main.id);
        ASSERT_TRUE(s.WaitFor([&] { return s.ProgramEnded(); }, milliseconds(30000 * kWaitScale)))
            << "the program did not end; its output:\n"
            << s.Log();
        const int status = s.ProgramStatus();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                    : "exit code " + std::to_string(WEXITSTATUS(status)))
            << "; its output:\n"
            << s.Log();
        EXPECT_NE(nxshot::ReadText(ini).find("ShowTooltips="), std::string::npos) << nxshot::ReadText(ini);
    }
}
