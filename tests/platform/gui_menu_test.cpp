// Menus: items, states, submenus, removal, the wrapper class and popup tracking.
#include "platform/afx.h"
#include "platform/doc_menu.h"
#include "tests/support/gui_testing.h"
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The returned length decides what is copied, because the buffer starts uninitialised. A lookup
// that fails gives zero or less and becomes an empty string, so tests can compare a missing item
// with "".
std::string Text(HMENU m, UINT item, UINT flags)
{
    char buffer[64];
    const int n = GetMenuString(m, item, buffer, sizeof buffer, flags);
    return std::string(buffer, size_t(n > 0 ? n : 0));
}

// File(10, 11 checked) | Sub: (20, separator, 21 grayed) | 30
HMENU MakeSample(HMENU* subOut = nullptr)
{
    // The positions are Open 0, Check 1, Sub 2 and Last 3, with the separator at position 1 inside
    // Sub. Once appended, the submenu belongs to the returned menu, so a caller destroys only the
    // outer one. The checks here are EXPECT because gtest's ASSERT macros need a function
    // returning void.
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

// Records the command ids that reach the owner window. Returning TRUE reports each as handled, and
// the base class is not called.
class MenuWnd : public CWnd {
public:
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(UINT(LOWORD(wParam)));
        return TRUE;
    }
};

// The hook has no parameter for test data, so the test sets its answer in g_pick before tracking
// and reads what it saw from g_seen afterwards.
UINT g_pick = 0;
std::vector<std::string> g_seen;
// Stands in for the user at an open popup: it notes the top-level texts in order, then the
// position as "x,y", and answers with g_pick. Clearing first means g_seen describes only the
// latest call. An answer of 0 means the menu was dismissed.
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
    // MF_BYCOMMAND is zero, so flags without MF_BYPOSITION mean a lookup by id. Item 21 is found
    // through the outer menu although it sits in the submenu.
    EXPECT_EQ(EnableMenuItem(m, 21, MF_ENABLED), BOOL(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(m, 0, MF_BYPOSITION | MF_DISABLED), BOOL(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(m, 99, MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(m, 11, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    EXPECT_EQ(GetMenuState(sub, 1, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));

    // Truncated copies keep their terminator.
    char small[4];
    // Four bytes hold three characters and the terminator, and the result counts the characters
    // copied, not the full length of "Open".
    EXPECT_EQ(GetMenuString(m, 10, small, sizeof small, MF_BYCOMMAND), 3);
    EXPECT_STREQ(small, "Ope");

    // Insertion before an item, by position or command; past the end appends.
    EXPECT_TRUE(InsertMenu(m, 30, MF_BYCOMMAND | MF_STRING, 29, "Before last"));
    EXPECT_TRUE(InsertMenu(m, 0, MF_BYPOSITION | MF_STRING, 9, "First"));
    EXPECT_TRUE(InsertMenu(m, 100, MF_BYPOSITION | MF_STRING, 31, "End"));
    // Only a position may lie past the end. An unknown command id names no place to insert, so the
    // call fails and the count stays at seven.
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
    // Removal leaves the submenu alive but without a parent, so it has to be appended again or
    // destroyed separately. Appending puts it last, at position 3, which is where the later delete
    // finds it.
    EXPECT_TRUE(RemoveMenu(m, 2, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(sub));
    EXPECT_EQ(GetMenuItemCount(m), 3);
    EXPECT_TRUE(AppendMenu(m, MF_POPUP, UINT_PTR(sub), "Again"));
    EXPECT_TRUE(DeleteMenu(m, 20, MF_BYCOMMAND));   // an item inside the submenu
    EXPECT_EQ(GetMenuItemCount(sub), 2);
    EXPECT_TRUE(DeleteMenu(m, 3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub));
    // The same call now fails because only three items are left, at positions 0 to 2.
    EXPECT_FALSE(DeleteMenu(m, 3, MF_BYPOSITION));
    DestroyMenu(m);
}

namespace {
// Update handlers that name their items with text that is gone when they return.
class NamingWnd : public CWnd {
protected:
    // The joined string is a temporary that dies at the end of this statement, so a menu that kept
    // only the pointer would later read freed memory.
    afx_msg void OnUpdateOpen(CCmdUI* ui) { ui->SetText((std::string("Radius of the planet ") + "Mars").c_str()); }
    afx_msg void OnUpdateCheck(CCmdUI* ui)
    {
        // The buffer is overwritten right after SetText, so an item that kept the pointer instead
        // of a copy could not show "Equator of Mars".
        char text[32] = "Equator of Mars";
        ui->SetText(text);
        std::strcpy(text, "overwritten");
    }
    afx_msg void OnUpdateLast(CCmdUI* ui) { ui->Enable(TRUE); }
    DECLARE_MESSAGE_MAP()
};
// The ids are those of the sample menu's top-level text items, so updating that menu reaches all
// three handlers.
BEGIN_MESSAGE_MAP(NamingWnd, CWnd)
    ON_UPDATE_COMMAND_UI(10, OnUpdateOpen)
    ON_UPDATE_COMMAND_UI(11, OnUpdateCheck)
    ON_UPDATE_COMMAND_UI(30, OnUpdateLast)
END_MESSAGE_MAP()
}  // namespace

TEST(Menus, AnItemShowsTheTextItsUpdateHandlerGaveAfterThatTextIsGone)
{
    NamingWnd owner;
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(owner.CreateEx(0, cls, "owner", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    HMENU m = MakeSample();
    NXUpdateMenuItems(&owner, m);
    EXPECT_EQ(Text(m, 10, MF_BYCOMMAND), "Radius of the planet Mars");
    EXPECT_EQ(Text(m, 11, MF_BYCOMMAND), "Equator of Mars");
    EXPECT_EQ(GetMenuState(m, 11, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));   // the state stays
    EXPECT_EQ(Text(m, 30, MF_BYCOMMAND), "Last");   // no text given: the item keeps its own
    DestroyMenu(m);
    owner.DestroyWindow();
}

TEST(Menus, TrackingReturnsOrPostsTheChosenCommand)
{
    MenuWnd owner;
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(owner.CreateEx(0, cls, "owner", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    HMENU m = MakeSample();
    // The hook answers in place of a real popup, so tracking needs no user. The previous hook is
    // kept and put back at the end, since the setting outlives this test.
    const NXPopupMenuTestHook old = NXSetPopupMenuTestHook(PickHook);

    g_pick = 30;
    EXPECT_EQ(TrackPopupMenu(m, TPM_LEFTALIGN | TPM_RETURNCMD, 120, 140, 0, owner.GetSafeHwnd(), nullptr), 30);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"Open", "Check", "Sub", "Last", "120,140"}));
    // Pumping gives a wrongly posted command the chance to arrive; without it the empty list would
    // prove nothing.
    NXPumpMessages(0);
    EXPECT_TRUE(owner.commands.empty());   // returned, not posted

    g_pick = 10;
    EXPECT_TRUE(TrackPopupMenu(m, TPM_LEFTALIGN, 1, 2, 0, owner.GetSafeHwnd(), nullptr));
    // The choice is posted, not delivered during tracking, so the owner sees it only once messages
    // are pumped.
    NXPumpMessages(0);
    EXPECT_EQ(owner.commands, std::vector<UINT>{10});

    g_pick = 0;   // dismissed
    EXPECT_FALSE(TrackPopupMenu(m, TPM_LEFTALIGN, 1, 2, 0, owner.GetSafeHwnd(), nullptr));
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 1, 2, 0, owner.GetSafeHwnd(), nullptr), 0);
    EXPECT_FALSE(TrackPopupMenu(nullptr, TPM_RETURNCMD, 1, 2, 0, owner.GetSafeHwnd(), nullptr));

    // The wrapper: attach, temporary wrappers of submenus, destruction with the object.
    {
        // The wrapper takes over the handle, and the end of this block destroys the menu along
        // with it. That is why m is no longer a menu afterwards.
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
        // Detaching hands the handle back, so the menu outlives its wrapper and must be destroyed
        // by hand.
        m = popup.Detach();
    }
    EXPECT_TRUE(IsMenu(m));
    DestroyMenu(m);
    NXSetPopupMenuTestHook(old);
    owner.DestroyWindow();
}

// ---- Owner-drawn items ----------------------------------------------------------------------

namespace {

// A menu whose items are measured w x h and filled with one colour, recording what the
// owner window passed on.
class PaintedMenu : public CMenu {
public:
    UINT width = 30, height = 12;
    COLORREF colour = RGB(255, 0, 0);
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override
    {
        // The structure is copied before the size is filled in, so the record shows what the owner
        // window passed on.
        measured.push_back(*mis);
        mis->itemWidth = width;
        mis->itemHeight = height;
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        drawn.push_back(*dis);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT r = dis->rcItem;
        r.right = r.left + 5;   // the left five columns only
        FillRect(dis->hDC, &r, brush);
        DeleteObject(brush);
    }
};

COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF c = GetPixel(dc, x, y);
    // The old object is selected back before the DC goes, so the bitmap is free again and the
    // caller can delete it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

SIZE SizeOf(HBITMAP bitmap)
{
    BITMAP bm{};
    GetObject(bitmap, sizeof bm, &bm);
    return SIZE{bm.bmWidth, bm.bmHeight};
}

}  // namespace

TEST(Menus, OwnerDrawnItemsAreMeasuredAndDrawnByTheMenuThroughTheOwnerWindow)
{
    MenuWnd owner;
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(owner.CreateEx(0, cls, "owner", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    PaintedMenu menu, inner;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(inner.CreatePopupMenu());
    // A width other than the default 30 shows in the picture's size which of the two objects did
    // the measuring.
    inner.width = 44;
    // For an owner-drawn item the text argument is plain item data. 0x1234 is not a real pointer;
    // it only has to come back unchanged in itemData.
    ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW, 40, reinterpret_cast<LPCSTR>(UINT_PTR(0x1234))));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 41, "Text"));
    ASSERT_TRUE(inner.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 50, nullptr));
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, UINT_PTR(inner.m_hMenu), "Inner"));
    EXPECT_EQ(menu.GetMenuState(0, MF_BYPOSITION) & MF_OWNERDRAW, UINT(MF_OWNERDRAW));

    // The caller owns the returned bitmap and deletes it after checking its pixels.
    HBITMAP item = NXDrawMenuItem(menu, 0, owner.GetSafeHwnd(), ODS_SELECTED);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(SizeOf(item).cx, 30);
    EXPECT_EQ(SizeOf(item).cy, 12);
    ASSERT_EQ(menu.measured.size(), 1u);
    EXPECT_EQ(menu.measured[0].CtlType, UINT(ODT_MENU));
    EXPECT_EQ(menu.measured[0].itemID, 40u);
    EXPECT_EQ(menu.measured[0].itemData, ULONG_PTR(0x1234));
    ASSERT_EQ(menu.drawn.size(), 1u);
    const DRAWITEMSTRUCT& d = menu.drawn[0];
    EXPECT_EQ(d.CtlType, UINT(ODT_MENU));
    EXPECT_EQ(d.itemID, 40u);
    EXPECT_EQ(d.itemState, UINT(ODS_SELECTED));
    EXPECT_EQ(reinterpret_cast<HMENU>(d.hwndItem), menu.m_hMenu);
    EXPECT_EQ(d.rcItem.right, 30);
    EXPECT_EQ(d.rcItem.bottom, 12);
    EXPECT_EQ(d.itemData, ULONG_PTR(0x1234));
    // What the menu drew is the item's picture; the rest keeps the menu colour.
    EXPECT_EQ(PixelOf(item, 4, 6), RGB(255, 0, 0));
    // The fill covers columns 0 to 4, as a rectangle's right edge is exclusive, so column 5 is the
    // first one left untouched.
    EXPECT_EQ(PixelOf(item, 5, 6), GetSysColor(COLOR_MENU));
    DeleteObject(item);

    // An item of a submenu is measured and drawn by the submenu's own object.
    item = NXDrawMenuItem(inner, 0, owner.GetSafeHwnd(), ODS_GRAYED);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(SizeOf(item).cx, 44);
    EXPECT_EQ(inner.measured.size(), 1u);
    ASSERT_EQ(inner.drawn.size(), 1u);
    EXPECT_EQ(inner.drawn[0].itemState, UINT(ODS_GRAYED));
    EXPECT_EQ(menu.measured.size(), 1u);
    DeleteObject(item);

    // Text items, positions past the end, items nobody measures: no picture.
    EXPECT_EQ(NXDrawMenuItem(menu, 1, owner.GetSafeHwnd(), 0), nullptr);
    EXPECT_EQ(NXDrawMenuItem(menu, 9, owner.GetSafeHwnd(), 0), nullptr);
    EXPECT_EQ(NXDrawMenuItem(menu, 0, nullptr, 0), nullptr);
    // A zero width counts as not measured, even though the object still answers the request.
    menu.width = 0;
    EXPECT_EQ(NXDrawMenuItem(menu, 0, owner.GetSafeHwnd(), 0), nullptr);
    // A menu without an object of its own draws nothing.
    HMENU bare = CreatePopupMenu();
    AppendMenu(bare, MF_OWNERDRAW, 60, nullptr);
    EXPECT_EQ(NXDrawMenuItem(bare, 0, owner.GetSafeHwnd(), 0), nullptr);
    DestroyMenu(bare);
    // Locals are destroyed in reverse order, so inner goes before menu. Taking it out first keeps
    // menu from holding a submenu handle that is already gone.
    menu.RemoveMenu(2, MF_BYPOSITION);   // the inner menu is destroyed by its own object
    owner.DestroyWindow();
}

TEST(Menus, APermanentMenuObjectIsFoundByItsHandleOnlyWhileAttached)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // The handle is copied because it is still needed after Detach, both for the lookup and to
    // destroy the menu, which the object no longer owns.
    const HMENU h = menu.m_hMenu;
    EXPECT_EQ(CMenu::FromHandlePermanent(h), &menu);
    EXPECT_NE(CMenu::FromHandle(h), nullptr);   // a temporary wrapper does not replace it
    EXPECT_EQ(CMenu::FromHandlePermanent(h), &menu);
    menu.Detach();
    EXPECT_EQ(CMenu::FromHandlePermanent(h), nullptr);
    DestroyMenu(h);
    EXPECT_EQ(CMenu::FromHandlePermanent(nullptr), nullptr);
}
