// The sky view's popup menus and clipboard on the platform's own menus and clipboard:
// a click lists the objects under the mouse, choosing one records the object and its
// information dialog for the frame, and Edit / Copy Sky Window puts the picture on the
// clipboard.
#include "app/mainfrm.h"
#include "tests/support/mainframe_probe.h"
#include "app/nx3app.h"
#include "document/nx3doc.h"
#include "app/nx3view.h"
#include "document/startupservices.h"
#include "tests/support/gui_testing.h"
#include "view_fixture.h"
#include "sky/skyframe.h"
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The program's own menu and clipboard functions, taken before any test replaces them.
const auto kRealTrackViewMenu = g_ViewServices.trackViewMenu;
const auto kRealPutClipboard = g_ViewServices.putClipboardBitmap;

// Answers OK without keeping the text, as these tests do not look at message boxes but must not
// wait on one.
int QuietBox(LPCSTR, LPCSTR, UINT)
{
    return IDOK;
}

// Holds copies of texts and ids, since the menu handles need not stay valid once the hook has
// returned.
struct SeenMenu {
    std::vector<std::string> items;     // top level, by position
    std::vector<std::string> features;  // the fourth item's submenu, one level down
    std::vector<UINT> sites;            // ids in the submenus of that submenu
};
SeenMenu g_seen;
int g_menus = 0;
// The command id SeeMenu returns as the user's choice; 0 stands for a menu closed without one.
UINT g_choice = 0;

std::string ItemText(HMENU m, int pos)
{
    char buffer[128];
    const int n = GetMenuString(m, UINT(pos), buffer, sizeof buffer, MF_BYPOSITION);
    // GetMenuString returns the number of characters copied, and 0 for a line or a failure, so
    // both come out as an empty string. Text beyond 127 characters is cut.
    return std::string(buffer, size_t(n > 0 ? n : 0));
}

UINT SeeMenu(HMENU m, int, int)
{
    ++g_menus;
    // Starts from empty lists, so a menu without submenus does not show those of the one before.
    g_seen = {};
    for (int i = 0; i < GetMenuItemCount(m); ++i)
        g_seen.items.push_back(ItemText(m, i));
    // The object list of a click may have fewer than four entries; GetSubMenu then gives null and
    // this part is skipped.
    if (HMENU features = GetSubMenu(m, 3))
        for (int i = 0; i < GetMenuItemCount(features); ++i) {
            g_seen.features.push_back(ItemText(features, i));
            HMENU sub = GetSubMenu(features, i);
            // For an entry without a submenu the handle is null and the count is -1, so the loop
            // does not run.
            for (int j = 0; j < GetMenuItemCount(sub); ++j)
                g_seen.sites.push_back(GetMenuItemID(sub, j));
        }
    return g_choice;
}

// Runs the program with its own menu and clipboard functions and steps in only at the platform's
// popup call, so the code between the view and the menu is tested too.
class ViewMenus : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        DocumentState d;
        d.InitNewDocument();
        MakeFolders("nx_viewmenu_", d);
        NXSetMessageBoxTestHook(QuietBox);
        savedMenu = g_ViewServices.trackViewMenu;
        savedClipboard = g_ViewServices.putClipboardBitmap;
        // Another fixture's replacements may still be in the services, so the program's functions
        // go in for the test and TearDown puts back what was found.
        g_ViewServices.trackViewMenu = kRealTrackViewMenu;
        g_ViewServices.putClipboardBitmap = kRealPutClipboard;
        oldHook = NXSetPopupMenuTestHook(SeeMenu);
        g_menus = 0;
        g_choice = 0;
        ASSERT_TRUE(app.InitInstance());
        FindWindows();
        if (HasFatalFailure())
            return;
        PanelLayoutState s;
        frame->GetPanelManager()->GetLayoutState(s);
        // Alignment 6 gives the whole view to the sky, so positions in the view and in the sky
        // window agree.
        s.m_alignment = 6;
        frame->GetPanelManager()->SetLayoutState(s);
    }
    void TearDown() override
    {
        // The program closes while the test's hook and services are still in place; they are
        // handed back afterwards.
        CloseProgram();
        NXSetPopupMenuTestHook(oldHook);
        g_ViewServices.trackViewMenu = savedMenu;
        g_ViewServices.putClipboardBitmap = savedClipboard;
        RemoveFolders();
    }
    // Puts a visible object at (50, 60), the point the test clicks, so the list is known without
    // relying on what the sky draws.
    void AddHit(int type, int index, const char* name)
    {
        auto& hits = const_cast<SkyItemArray&>(view->GetHitList());
        SkyItem item;
        item.m_type = int16_t(type);
        item.m_index = index;
        item.m_x = 50;
        item.m_y = 60;
        item.m_visible = 1;
        item.m_name = name;
        hits.push_back(item);
    }

    NXPopupMenuTestHook oldHook = nullptr;
    decltype(g_ViewServices.trackViewMenu) savedMenu = nullptr;
    decltype(g_ViewServices.putClipboardBitmap) savedClipboard = nullptr;
};

}  // namespace

TEST_F(ViewMenus, AClickListsTheObjectsAndChoosingOneRecordsTheObjectAndItsInformationDialog)
{
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(400, 300));
    const_cast<SkyItemArray&>(view->GetHitList()).clear();
    AddHit(6, 5, "Jupiter");
    AddHit(2, 1234, "Alpha & Beta");
    // Menu ids count up from 2000, so this picks the first entry.
    g_choice = 2000;
    view->SendMessage(UM_POPUP_MENU, MK_LBUTTON, MAKELPARAM(50, 60));
    ASSERT_EQ(g_menus, 1);
    ASSERT_EQ(g_seen.items.size(), 2u);
    // The order of two objects at the same point is left open, and the checks below accept either
    // one.
    const bool jupiterFirst = g_seen.items[0] == "Jupiter";
    // A single ampersand in a menu text marks the next letter as a shortcut, so the menu needs it
    // doubled; the picked object keeps the plain name.
    EXPECT_EQ(g_seen.items[jupiterFirst ? 1 : 0], "Alpha && Beta");  // the name's own ampersand
    ObjectRef first;
    ASSERT_TRUE(view->GetPickedObject(0, first));
    EXPECT_EQ(std::string((LPCSTR)first.m_name), jupiterFirst ? "Jupiter" : "Alpha & Beta");

    // The chosen command reaches the frame through the queue, which records the object
    // and the number of its information dialog (the planet's window opens; the star's
    // has none yet).
    EXPECT_EQ(MainFrameProbe::InfoTemplate(frame), 0u);
    NXPumpMessages(20);
    EXPECT_EQ(MainFrameProbe::InfoListIndex(frame), 0);
    EXPECT_EQ(MainFrameProbe::InfoObject(frame).m_type, first.m_type);
    EXPECT_EQ(MainFrameProbe::InfoObject(frame).m_id, first.m_id);
    EXPECT_EQ(MainFrameProbe::InfoTemplate(frame), jupiterFirst ? 302u : 188u);

    // The second entry; then an entry past the list records nothing.
    frame->SendMessage(WM_COMMAND, 2001);
    EXPECT_EQ(MainFrameProbe::InfoListIndex(frame), 1);
    EXPECT_EQ(MainFrameProbe::InfoTemplate(frame), jupiterFirst ? 188u : 302u);
    // Reset to 0 so that a command which records nothing can be told apart: 2002 means index 2,
    // and the list ends at 1.
    MainFrameProbe::InfoTemplate(frame) = 0;
    frame->SendMessage(WM_COMMAND, 2002);
    EXPECT_EQ(MainFrameProbe::InfoTemplate(frame), 0u);

    // A pending object is used once, even with the list empty.
    view->SendMessage(UM_POPUP_MENU, MK_LBUTTON, MAKELPARAM(300, 250));  // empty sky
    EXPECT_EQ(view->GetPickedObjects().GetSize(), 0);
    frame->SetPendingObject(3, 17);
    frame->SendMessage(WM_COMMAND, 2000);
    // Type 3 leads to dialog 311. The list is empty, so the object can only have come from the
    // pending one, whose type then drops to 0. The repeated command below therefore finds nothing.
    EXPECT_EQ(MainFrameProbe::InfoTemplate(frame), 311u);
    EXPECT_EQ(MainFrameProbe::InfoObject(frame).m_id, 17);
    EXPECT_EQ(MainFrameProbe::PendingObjectType(frame), 0);
    MainFrameProbe::InfoTemplate(frame) = 0;
    frame->SendMessage(WM_COMMAND, 2000);
    EXPECT_EQ(MainFrameProbe::InfoTemplate(frame), 0u);
}

TEST(ObjectInfoTemplates, TypeAndDeepSkySubtypeChooseTheDialog)
{
    // For type 1 the dialog depends on the bits of the id from 16 up: 0x150000 and 0x170000 both
    // give 353, and 0x180000 gives 0. For type 6 the id itself decides, with 8 giving 302, 9
    // giving 318 and 10 giving 363. A result of 0 means no dialog.
    struct Case {
        int32_t type, id;
        UINT templateId;
    } cases[] = {
        {1, 0x000005, 329}, {1, 0x010005, 329}, {1, 0x0A0000, 336}, {1, 0x150000, 353}, {1, 0x170000, 353},
        {1, 0x1E0000, 340}, {1, 0x280000, 344}, {1, 0x320000, 347}, {1, 0x3C0000, 359}, {1, 0x470000, 350},
        {1, 0x500000, 356}, {1, 0x180000, 0},   {2, 9, 188},        {3, 0, 311},        {4, 0, 314},
        {6, 0, 302},        {6, 8, 302},        {6, 10, 363},       {6, 9, 318},        {6, 301, 318},
        {5, 1, 0},          {7, 1, 0},          {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::ObjectInfoTemplate(c.type, c.id), c.templateId) << c.type << " " << c.id;
}

TEST_F(ViewMenus, TheContextMenuNestsTheFeatureSites)
{
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(400, 300));
    view->GetSkyWnd()->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    ASSERT_EQ(g_menus, 1);
    // Must be fatal, because the next check reads the entry at index 2.
    ASSERT_GE(g_seen.items.size(), 4u);
    EXPECT_EQ(g_seen.items[2], "");  // a line
    EXPECT_EQ(g_seen.features.size(), 4u);
    // The ids are gathered from the submenus in menu order, so this checks their sequence as well
    // as their presence.
    EXPECT_EQ(g_seen.sites, (std::vector<UINT>{2138, 2139, 2140, 2141, 2142, 2143, 2144, 2145}));
}

TEST_F(ViewMenus, CopySkyWindowPutsThePictureOnTheClipboard)
{
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(64, 48));
    view->m_surface.Clear(RGB(0, 0, 248));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Emptied first, so a bitmap found later can only come from the copy command, and closed again
    // so that command can open the clipboard itself.
    EmptyClipboard();
    CloseClipboard();
    frame->SendMessage(WM_COMMAND, ID_EDIT_COPY_SKY);  // Edit / Copy Sky Window
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle still belongs to the clipboard: it is read while the clipboard is open and not
    // deleted here.
    HBITMAP picture = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(picture, nullptr);
    BITMAP bm;
    ASSERT_NE(GetObject(picture, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, view->m_surface.GetWidth());
    EXPECT_EQ(bm.bmHeight, view->m_surface.GetHeight());
    EXPECT_EQ(bm.bmWidth, 64);
    EXPECT_EQ(bm.bmHeight, 48);
    ASSERT_NE(bm.bmBits, nullptr);
    uint32_t pixel;
    // Reads row 20, column 30. With 64 pixels of 4 bytes a row takes 256 bytes, so the offset is
    // 5120 + 120 = 5240. The copy avoids reading the bytes through a pointer of another type.
    std::memcpy(&pixel, static_cast<const uint8_t*>(bm.bmBits) + size_t(bm.bmWidthBytes) * 20 + 4 * 30, 4);
    EXPECT_EQ(pixel & 0xFFFFFF, 0x0000F8u);  // blue
    // Leaves no picture behind on the platform's clipboard for a later test.
    EmptyClipboard();
    CloseClipboard();
}
