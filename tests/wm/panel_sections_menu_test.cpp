// Window > Panel Sections in the running program under the window manager: each item shows
// its check mark exactly while its section is shown, and the marks follow when a section is
// shown or hidden from the menu.
#include "wm_session.h"

#include "platform/doc_menu.h"
#include "platform/windows.h"

using namespace nxwm;

namespace {

// Whether the band [y0, y1) of a menu's picture holds a check mark: dark pixels in the
// column left of the items' texts.
bool Marked(const Picture& menu, std::pair<int, int> band)
{
    for (int y = band.first; y < band.second; ++y)
        for (int x = 2; x < 22 && x < menu.width; ++x) {
            const uint32_t v = menu.pixels[size_t(y) * menu.width + x];
            if (((v >> 16) & 0xFF) < 0x60 && ((v >> 8) & 0xFF) < 0x60 && (v & 0xFF) < 0x60)
                return true;
        }
    return false;
}

}  // namespace

TEST(WindowManager, PanelSectionsMarksTheSectionsShownAndFollowsTheMenusChoices)
{
    // Where Window and its Panel Sections stand, from the menu resource.
    HMENU bar = NXLoadMenu(128);
    ASSERT_NE(bar, nullptr);
    int windowMenu = -1, sectionsBand = -1;
    for (int m = 0; m < GetMenuItemCount(bar); ++m) {
        char name[64];
        GetMenuString(bar, UINT(m), name, sizeof name, MF_BYPOSITION);
        if (std::string(name) == "&Window")
            windowMenu = m;
    }
    ASSERT_GE(windowMenu, 0);
    HMENU window = GetSubMenu(bar, windowMenu);
    for (int i = 0, band = 0; i < GetMenuItemCount(window); ++i) {
        if (GetSubMenu(window, i)) {
            sectionsBand = band;
            break;
        }
        band += GetMenuItemID(window, i) != 0;
    }
    ASSERT_GE(sectionsBand, 0);

    Session s("nx-wm-sections-");
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=0\nHome=127 39 451 0 4\n"), "");
    const std::vector<int> titles = s.MenuTitles();
    ASSERT_GT(int(titles.size()), windowMenu);
    // The six items' marks (Time, Location, Aim, Control Time, Track Aim, Control), and the
    // pop-up of Panel Sections left open.
    auto marks = [&](std::optional<Popup>& sub) {
        std::vector<bool> out;
        const std::optional<Popup> top = s.OpenBarMenu(titles[size_t(windowMenu)]);
        if (!top)
            return out;
        const std::vector<std::pair<int, int>> bands = WaitForMenuBands(s, *top, size_t(sectionsBand) + 1);
        if (int(bands.size()) <= sectionsBand)
            return out;
        sub = s.OpenSubmenu(*top, (bands[size_t(sectionsBand)].first + bands[size_t(sectionsBand)].second) / 2);
        if (!sub)
            return out;
        Picture picture;
        s.WaitFor([&] { return MenuBands(picture = s.Capture(sub->rect)).size() >= 6u; }, milliseconds(60000));
        s.Keep(picture, "sections");
        for (const auto& band : MenuBands(picture))
            out.push_back(Marked(picture, band));
        return out;
    };
    // Chooses item `i` of the open Panel Sections pop-up.
    auto choose = [&](const Popup& sub, int i) {
        const std::vector<std::pair<int, int>> bands = MenuBands(s.Capture(sub.rect));
        ASSERT_GT(int(bands.size()), i);
        ClickItem(s, sub, bands[size_t(i)]);
        ASSERT_TRUE(s.WaitFor([&] { return s.Popups().empty(); }, milliseconds(60000)));
        s.Settle(milliseconds(1000));
    };

    // The first start: Time, Location, Aim and Control Time shown.
    std::optional<Popup> sub;
    EXPECT_EQ(marks(sub), (std::vector<bool>{true, true, true, true, false, false}));
    ASSERT_TRUE(sub);
    choose(*sub, 4);   // Track Aim shown
    EXPECT_EQ(marks(sub), (std::vector<bool>{true, true, true, true, true, false}));
    ASSERT_TRUE(sub);
    choose(*sub, 0);   // Time hidden
    EXPECT_EQ(marks(sub), (std::vector<bool>{false, true, true, true, true, false}));
    EXPECT_TRUE(s.CloseMenus());
}
