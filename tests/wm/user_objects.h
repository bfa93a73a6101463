// The user-objects sheet (Tools, Add User Object...) under the window manager, and its
// pages' New button, which opens a page's record editor.
#pragma once
#include "wm_session.h"

namespace nxwm {

// The Stars page's template (New is button 6 on it, the same on every page), and where the
// pages lie in the sheet's client area (under the tab row).
inline constexpr int kUserObjectsPage = 273, kUserObjectsNew = 6;
inline constexpr int kUserObjectsPageX = 6, kUserObjectsPageY = 30;

// Tools, Add User Object... (the Tools menu's first item, `titles` being the menu bar's
// titles): `sheet` is the user-objects sheet it opens.
inline void OpenUserObjects(Session& s, const std::vector<int>& titles, std::optional<Window>& sheet)
{
    const std::optional<Popup> tools = s.OpenBarMenu(titles[4]);
    ASSERT_TRUE(tools);
    const std::vector<std::pair<int, int>> bands = MenuBands(s.Capture(tools->rect));
    ASSERT_FALSE(bands.empty());
    ClickItem(s, *tools, bands[0]);
    ASSERT_TRUE(s.WaitForWindow("User's object")) << "no user-objects sheet";
    s.Settle();
    NX_TAKE_WINDOW(shown, s.Find("User's object"));
    sheet = shown;
}

// A click on New of the page the sheet shows.
inline void ClickNew(Session& s, const Window& sheet)
{
    const Rect newButton = TemplateControl(kUserObjectsPage, kUserObjectsNew);
    ASSERT_GT(newButton.w, 0);
    s.Click(sheet.client.x + kUserObjectsPageX + newButton.x + newButton.w / 2,
            sheet.client.y + kUserObjectsPageY + newButton.y + newButton.h / 2);
}

}  // namespace nxwm
