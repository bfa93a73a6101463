// Menus: items, states, submenus, removal, the wrapper class and popup tracking.
#include "platform/afx.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Text(HMENU m, UINT item, UINT flags)
{
    char buffer[64];
    const int n = GetMenuString(m, item, buffer, sizeof buffer, flags);
    return std::string(buffer, size_t(n > 0 ? n : 0));
}

// File(10, 11 checked) | Sub: (20, separator, 21 grayed) | 30
HMENU MakeSample(HMENU* subOut = nullptr)
{
    HMENU m = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    EXPECT_TRUE(AppendMenu(m, MF_STRING, 10, "Open"));
    EXPECT_TRUE(AppendMenu(m, MF_STRING | MF_CHECKED, 11, "Check"));
    EXPECT_TRUE(AppendMenu(sub, MF_STRING, 20, "Inner"));
    EXPECT_TRUE(AppendMenu(sub, MF_SEPARATOR, 0, nullptr));
    EXPECT_TRUE(AppendMenu(sub, MF_STRING | MF_GRAYED, 21, "Grey"));
    EXPECT_TRUE(AppendMenu(m, MF_POPUP, UINT_PTR(sub), "Sub"));
    EXPECT_TRUE(AppendMenu(m, MF_STRING, 30, "Last"));
    if (subOut)
        *subOut = sub;
    return m;
}

class MenuWnd : public CWnd {
public:
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(UINT(LOWORD(wParam)));
        return TRUE;
    }
};

UINT g_pick = 0;
std::vector<std::string> g_seen;
UINT PickHook(HMENU m, int x, int y)
{
    g_seen.clear();
    for (int i = 0; i < GetMenuItemCount(m); ++i)
        g_seen.push_back(Text(m, UINT(i), MF_BYPOSITION));
    g_seen.push_back(std::to_string(x) + "," + std::to_string(y));
    return g_pick;
}

}  // namespace

TEST(Menus, ItemsStatesAndLookUpThroughSubmenus)
{
    HMENU sub = nullptr;
    HMENU m = MakeSample(&sub);
    EXPECT_EQ(GetMenuItemCount(m), 4);
    EXPECT_EQ(GetMenuItemID(m, 0), 10u);
    EXPECT_EQ(GetMenuItemID(m, 2), UINT(-1));   // a submenu
    EXPECT_EQ(GetMenuItemID(m, 4), UINT(-1));   // past the end
    EXPECT_EQ(GetSubMenu(m, 2), sub);
    EXPECT_EQ(GetSubMenu(m, 0), nullptr);
    EXPECT_EQ(Text(m, 2, MF_BYPOSITION), "Sub");
    EXPECT_EQ(Text(m, 21, MF_BYCOMMAND), "Grey");   // found inside the submenu
    EXPECT_EQ(Text(m, 99, MF_BYCOMMAND), "");

    // Check and enable report the previous state.
    EXPECT_EQ(CheckMenuItem(m, 11, MF_BYCOMMAND | MF_UNCHECKED), DWORD(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(m, 11, MF_BYCOMMAND | MF_CHECKED), DWORD(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(m, 99, MF_CHECKED), DWORD(-1));
    EXPECT_EQ(EnableMenuItem(m, 21, MF_ENABLED), BOOL(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(m, 0, MF_BYPOSITION | MF_DISABLED), BOOL(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(m, 99, MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(m, 11, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    EXPECT_EQ(GetMenuState(sub, 1, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));

    // Truncated copies keep their terminator.
    char small[4];
    EXPECT_EQ(GetMenuString(m, 10, small, sizeof small, MF_BYCOMMAND), 3);
    EXPECT_STREQ(small, "Ope");

    // Insertion before an item, by position or command; past the end appends.
    EXPECT_TRUE(InsertMenu(m, 30, MF_BYCOMMAND | MF_STRING, 29, "Before last"));
    EXPECT_TRUE(InsertMenu(m, 0, MF_BYPOSITION | MF_STRING, 9, "First"));
    EXPECT_TRUE(InsertMenu(m, 100, MF_BYPOSITION | MF_STRING, 31, "End"));
    EXPECT_FALSE(InsertMenu(m, 77, MF_BYCOMMAND | MF_STRING, 1, "Nowhere"));
    ASSERT_EQ(GetMenuItemCount(m), 7);
    EXPECT_EQ(GetMenuItemID(m, 0), 9u);
    EXPECT_EQ(GetMenuItemID(m, 4), 29u);
    EXPECT_EQ(GetMenuItemID(m, 6), 31u);

    // A menu cannot hold itself; bad handles are refused.
    EXPECT_FALSE(AppendMenu(m, MF_POPUP, UINT_PTR(m), "Self"));
    EXPECT_FALSE(AppendMenu(nullptr, MF_STRING, 1, "x"));
    EXPECT_EQ(GetMenuItemCount(nullptr), -1);
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(sub));   // submenus go with their menu
    EXPECT_FALSE(DestroyMenu(m));
}

TEST(Menus, DeleteDestroysASubmenuAndRemoveKeepsIt)
{
    HMENU sub = nullptr;
    HMENU m = MakeSample(&sub);
    EXPECT_TRUE(RemoveMenu(m, 2, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(sub));
    EXPECT_EQ(GetMenuItemCount(m), 3);
    EXPECT_TRUE(AppendMenu(m, MF_POPUP, UINT_PTR(sub), "Again"));
    EXPECT_TRUE(DeleteMenu(m, 20, MF_BYCOMMAND));   // an item inside the submenu
    EXPECT_EQ(GetMenuItemCount(sub), 2);
    EXPECT_TRUE(DeleteMenu(m, 3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_FALSE(DeleteMenu(m, 3, MF_BYPOSITION));
    DestroyMenu(m);
}

TEST(Menus, TrackingReturnsOrPostsTheChosenCommand)
{
    MenuWnd owner;
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(owner.CreateEx(0, cls, "owner", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    HMENU m = MakeSample();
    const NXPopupMenuTestHook old = NXSetPopupMenuTestHook(PickHook);

    g_pick = 30;
    EXPECT_EQ(TrackPopupMenu(m, TPM_LEFTALIGN | TPM_RETURNCMD, 120, 140, 0, owner.GetSafeHwnd(), nullptr), 30);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"Open", "Check", "Sub", "Last", "120,140"}));
    NXPumpMessages(0);
    EXPECT_TRUE(owner.commands.empty());   // returned, not posted

    g_pick = 10;
    EXPECT_TRUE(TrackPopupMenu(m, TPM_LEFTALIGN, 1, 2, 0, owner.GetSafeHwnd(), nullptr));
    NXPumpMessages(0);
    EXPECT_EQ(owner.commands, std::vector<UINT>{10});

    g_pick = 0;   // dismissed
    EXPECT_FALSE(TrackPopupMenu(m, TPM_LEFTALIGN, 1, 2, 0, owner.GetSafeHwnd(), nullptr));
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 1, 2, 0, owner.GetSafeHwnd(), nullptr), 0);
    EXPECT_FALSE(TrackPopupMenu(nullptr, TPM_RETURNCMD, 1, 2, 0, owner.GetSafeHwnd(), nullptr));

    // The wrapper: attach, temporary wrappers of submenus, destruction with the object.
    {
        CMenu menu;
        ASSERT_TRUE(menu.Attach(m));
        EXPECT_FALSE(menu.Attach(m));
        CMenu* sub = menu.GetSubMenu(2);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub, CMenu::FromHandle(sub->m_hMenu));
        CString text;
        EXPECT_EQ(sub->GetMenuString(21, text, MF_BYCOMMAND), 4);
        EXPECT_EQ(std::string(text), "Grey");
        g_pick = 20;
        EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 5, 6, &owner), 20);
    }
    EXPECT_FALSE(IsMenu(m));
    {
        CMenu popup;
        ASSERT_TRUE(popup.CreatePopupMenu());
        EXPECT_TRUE(popup.AppendMenu(MF_STRING, 7, "Seven"));
        EXPECT_EQ(popup.GetMenuItemCount(), 1u);
        m = popup.Detach();
    }
    EXPECT_TRUE(IsMenu(m));
    DestroyMenu(m);
    NXSetPopupMenuTestHook(old);
    owner.DestroyWindow();
}
