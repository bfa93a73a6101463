// Every menu of the menu bar and every submenu in it, opened with the mouse as a user
// opens them: each shows as many items as the menu resource gives it (separators apart).
#include "wm_session.h"

#include "platform/doc_menu.h"
#include "platform/windows.h"

using namespace nxwm;

namespace {

// The items of a menu that are not separators.
int ItemCount(HMENU menu)
{
    int n = 0;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        n += GetSubMenu(menu, i) != nullptr || GetMenuItemID(menu, i) != 0;
    return n;
}

struct Opened {
    Popup popup;
    std::vector<std::pair<int, int>> bands;
};

}  // namespace

TEST(WindowManager, EveryMenuAndSubmenuOfTheMenuBarShowsItsItems)
{
    // The menus as the resources give them. The program puts the Aim panel's target list in
    // the Control menu's "Center on" place; the lists inside it are the panels' own, made
    // at run time.
    HMENU bar = NXLoadMenu(128);
    ASSERT_NE(bar, nullptr);
    HMENU targets = GetSubMenu(NXLoadMenu(774), 0);
    ASSERT_NE(targets, nullptr);

    Session s("nx-wm-menus-");
    ASSERT_EQ(s.Start(), "");
    NX_TAKE_WINDOW(main, s.Main());
    const std::vector<int> titles = s.MenuTitles();
    ASSERT_EQ(int(titles.size()), GetMenuItemCount(bar));

    // Opens the submenu at item band `band` of `parent` by pointing at it.
    auto openSubmenu = [&](const Opened& parent, int band) -> std::optional<Opened> {
        const auto& [y0, y1] = parent.bands[size_t(band)];
        const std::optional<Popup> sub = s.OpenSubmenu(parent.popup, (y0 + y1) / 2);
        if (!sub)
            return std::nullopt;
        return Opened{*sub, MenuBands(s.Capture(sub->rect))};
    };

    int submenus = 0;
    for (int m = 0; m < GetMenuItemCount(bar); ++m) {
        char name[64];
        GetMenuString(bar, UINT(m), name, sizeof name, MF_BYPOSITION);
        SCOPED_TRACE(name);
        HMENU menu = GetSubMenu(bar, m);
        const std::optional<Popup> popup = s.OpenBarMenu(titles[size_t(m)]);
        ASSERT_TRUE(popup);
        const Opened top{*popup, MenuBands(s.Capture(popup->rect))};
        EXPECT_EQ(int(top.bands.size()), ItemCount(menu));
        s.Keep(s.Capture(popup->rect), std::string("menu-") + char('0' + m));
        ASSERT_EQ(int(top.bands.size()), ItemCount(menu));
        // Each submenu, pointed at.
        int band = 0;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            HMENU sub = GetSubMenu(menu, i);
            if (!sub && GetMenuItemID(menu, i) == 0)
                continue;   // a separator has no band
            if (sub) {
                char text[64];
                GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
                SCOPED_TRACE(text);
                const bool centerOn = m == 3 && i == 8;
                const std::optional<Opened> opened = openSubmenu(top, band);
                ASSERT_TRUE(opened) << "the submenu did not open";
                ++submenus;
                EXPECT_EQ(int(opened->bands.size()), ItemCount(centerOn ? targets : sub));
                // The target list's own lists (planets, stars, ...), each with its entries.
                for (int j = 0, b = 0; centerOn && j < GetMenuItemCount(targets); ++j) {
                    if (!GetSubMenu(targets, j) && GetMenuItemID(targets, j) == 0)
                        continue;
                    if (GetSubMenu(targets, j)) {
                        char inner[64];
                        GetMenuString(targets, UINT(j), inner, sizeof inner, MF_BYPOSITION);
                        const std::optional<Opened> list = openSubmenu(*opened, b);
                        // "Previous" lists the targets chosen before: none yet.
                        if (std::string(inner) != "Previous") {
                            ASSERT_TRUE(list) << inner;
                            EXPECT_GE(list->bands.size(), 1u) << inner;
                            ++submenus;
                        }
                    }
                    ++b;
                }
            }
            ++band;
        }
        ASSERT_TRUE(s.CloseMenus());
    }
    EXPECT_GE(submenus, 4);
}
