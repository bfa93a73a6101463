// The drop-down menus of the daylight-saving rules (From 340, To 344) of the Set Local Zone
// and Preferences dialogs, answered as a user answers them: the item of a submenu named by
// their words ("Week", "2nd"), its command posted to the dialog as the shown menu posts it.
#pragma once
#include "document/timezone.h"
#include "panels/controls.h"
#include "platform/afx.h"
#include "tests/support/gui_testing.h"

#include <ostream>
#include <string>
#include <utility>

// A rule in a failure's message as the settings file writes it (year month day week
// calendar), with its hour.
inline void PrintTo(const DstRule& r, std::ostream* out)
{
    *out << r.m_year << " " << r.m_month << " " << r.m_day << " " << r.m_week << " " << r.m_calendarDate << " (hour "
         << r.m_hour << ")";
}

namespace rulemenus {

constexpr UINT kFromMenu = 340, kToMenu = 344;

inline std::pair<std::string, std::string>& Wanted()
{
    static std::pair<std::string, std::string> wanted;
    return wanted;
}

// The command of the wanted item; 0 when it is not there or greyed.
inline UINT Pick(HMENU menu, int, int)
{
    char text[64];
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        HMENU sub = GetSubMenu(menu, i);
        if (Wanted().first != text || !sub || (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_GRAYED))
            continue;
        for (int j = 0; j < GetMenuItemCount(sub); ++j) {
            GetMenuString(sub, UINT(j), text, sizeof text, MF_BYPOSITION);
            if (Wanted().second == text)
                return GetMenuItemID(sub, j);
        }
    }
    return 0;
}

// The rule's drop-down arrow clicked on `dialog` and the item chosen from its submenu.
inline void Choose(CWnd& dialog, UINT menu, const char* submenu, const char* item)
{
    Wanted() = {submenu, item};
    const NXPopupMenuTestHook old = NXSetPopupMenuTestHook(Pick);
    dialog.SendMessage(UM_POPUP_MENU, menu, 0);
    NXSetPopupMenuTestHook(old);
    NXPumpMessages(10);
}

// Weeks and weekdays of both rules: the menu, its submenu and item, the field that shows it.
struct RulePick {
    UINT menu;
    const char* submenu;
    const char* item;
    int field;
};
inline constexpr RulePick kWeeksAndDays[] = {
    {kFromMenu, "Week", "2nd", 11204},
    {kFromMenu, "Day", "Tue", 11205},
    {kToMenu, "Week", "3rd", 11208},
    {kToMenu, "Day", "Fri", 11209},
};

}  // namespace rulemenus
