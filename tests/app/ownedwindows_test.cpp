// The windows the main window owns, in the running program: the floating panel column and
// the Home window open inside the sky view (never over the menu bar) and stay above the
// main window as its tool windows, the keys they do not use reach the main menu, the Home
// window's place is written as it reads back, leaving full screen gives the window back
// as it was, and under the Filter box the window manager's close of the panels or of Home
// leaves the program, the box and the window as they were.
#include "app/mainfrm.h"
#include "app/nx3view.h"
#include "media/hypertext/homeframe.h"
#include "panels/panelmanager.h"
#include "platform/doc_menu.h"
#include "platform/gui_internal.h"
#include "tests/support/gui_testing.h"
#include "view_fixture.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class OwnedWindows : public viewtest::ViewFixture {
protected:
    // TOLVAR.INI as the user's last run left it ("" for a first start).
    virtual std::string Ini() const { return ""; }
    void SetUp() override
    {
        DocumentState d;
        d.InitNewDocument();
        MakeFolders("nx_owned_", d);
        if (!Ini().empty()) {
            std::filesystem::create_directories(base / "config" / "nimbolux");
            std::ofstream(base / "config" / "nimbolux" / "TOLVAR.INI") << Ini();
        }
        NXSetMessageBoxTestHook(viewtest::RecordBox);
        ASSERT_TRUE(app.InitInstance());
        FindWindows();
        NXPumpMessages(20);
    }
    void TearDown() override
    {
        CloseProgram();
        RemoveFolders();
    }
    HMENU Menu() const { return NXGetFrameMenu(frame->m_hWnd); }
    // A command of the main menu, and the window system's answer to what it did.
    void Command(UINT id)
    {
        frame->SendMessage(WM_COMMAND, id);
        NXPumpMessages(10);
    }
    CRect WindowRect(CWnd* w) const
    {
        CRect r;
        w->GetWindowRect(&r);
        return r;
    }
    std::string HomeKey() const
    {
        char text[256];
        GetPrivateProfileString("Nimbolux 3", "Home", "", text, sizeof text, "TOLVAR.INI");
        return text;
    }
    // The Home window closed by its own close box, and opened again from the menu.
    void ReopenHome()
    {
        ASSERT_NE(frame->HomeFrame(), nullptr);
        frame->HomeFrame()->SendMessage(WM_CLOSE);
        NXPumpMessages(10);
        ASSERT_EQ(frame->HomeFrame(), nullptr);
        frame->SendMessage(WM_COMMAND, ID_WINDOW_HOME);
        ASSERT_NE(frame->HomeFrame(), nullptr);
    }
};

// The toolkit window of a window of ours.
QWidget* Widget(CWnd* w) { return NXWin(w->GetSafeHwnd())->widget; }

}  // namespace

TEST_F(OwnedWindows, AtTheFirstStartPanelsAndHomeOpenInTheSkyAboveTheMainWindow)
{
    PanelManager* panels = frame->GetPanelManager();
    ASSERT_NE(panels, nullptr);
    PanelColumnWnd* column = panels->GetSingleColumn();
    ASSERT_NE(column, nullptr);
    ASSERT_TRUE(column->IsFloating());
    ASSERT_TRUE(frame->IsHomeShown());
    CWnd* home = frame->HomeFrame();
    ASSERT_NE(home, nullptr);

    // The sky starts below the menu bar; the column at its top-left corner, the Home
    // window at its top beside the column.
    CRect client;
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);
    const CRect sky = frame->GetSkyArea();
    EXPECT_GT(sky.top, client.top);
    const CRect c = WindowRect(column), h = WindowRect(home);
    EXPECT_EQ(c.TopLeft(), sky.TopLeft());
    EXPECT_TRUE(sky.PtInRect(h.TopLeft())) << h.left << "," << h.top;
    EXPECT_GE(h.left, c.right);

    // Both are tool windows of the main window: the window manager keeps them above it
    // and minimises them with it.
    QWindow* main = Widget(frame)->windowHandle();
    ASSERT_NE(main, nullptr);
    for (CWnd* owned : {static_cast<CWnd*>(column), home}) {
        QWidget* q = Widget(owned);
        EXPECT_EQ(q->windowType(), Qt::Tool);
        ASSERT_NE(q->windowHandle(), nullptr);
        EXPECT_EQ(q->windowHandle()->transientParent(), main);
    }
    EXPECT_EQ(Widget(frame)->windowType(), Qt::Window);
}

TEST_F(OwnedWindows, KeysThePanelsAndHomeDoNotUseReachTheMainMenu)
{
    PanelColumnWnd* column = frame->GetPanelManager()->GetSingleColumn();
    ASSERT_NE(column, nullptr);
    ASSERT_NE(Menu(), nullptr);
    // Ctrl+Space (full screen) with the panel column focused, Esc (back) with the Home
    // window focused.
    ASSERT_TRUE(NXTestPressKey(column->GetSafeHwnd(), "Ctrl+Space"));
    NXPumpMessages(10);
    EXPECT_EQ(Menu(), nullptr);
    auto* home = dynamic_cast<CHomeFrame*>(frame->HomeFrame());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(NXTestPressKey(home->GetSafeHwnd(), "Esc"));
    NXPumpMessages(10);
    EXPECT_NE(Menu(), nullptr);
    // The arrow keys are the Home window's own: Up brings the card above forward, and the
    // view does not turn.
    const std::string front = home->GetTitleAt(home->GetFrontIndex());
    double lon = 0, lat = 0, lonAfter = 0, latAfter = 0;
    doc->GetDirectionValue(lon, lat);
    ASSERT_TRUE(NXTestPressKey(home->GetSafeHwnd(), "Up"));
    NXPumpMessages(10);
    EXPECT_NE(home->GetTitleAt(home->GetFrontIndex()), front);
    doc->GetDirectionValue(lonAfter, latAfter);
    EXPECT_EQ(lonAfter, lon);
    EXPECT_EQ(latAfter, lat);
    EXPECT_EQ(doc->GetDirectionActivity(), 0);
}

TEST_F(OwnedWindows, UnderTheFilterBoxTheCloseOfThePanelsOrOfHomeLeavesEverythingAsItWas)
{
    // The column's close would end the program (its close reaches the main window), and
    // the code that runs the box would go on with a frame that is gone.
    const HWND main = frame->GetSafeHwnd();
    PanelColumnWnd* column = frame->GetPanelManager() ? frame->GetPanelManager()->GetSingleColumn() : nullptr;
    ASSERT_NE(column, nullptr);
    ASSERT_NE(frame->HomeFrame(), nullptr);
    const struct {
        const char* name;
        HWND window;
    } owned[] = {{"the panels", column->GetSafeHwnd()}, {"Home", frame->HomeFrame()->GetSafeHwnd()}};
    for (const auto& o : owned) {
        SCOPED_TRACE(o.name);
        bool boxRan = false, boxStayed = false;
        QTimer::singleShot(200, [&] {
            CWnd* sheet = ::IsWindow(main) ? frame->FiltersSheet() : nullptr;
            const HWND box = sheet ? sheet->GetSafeHwnd() : nullptr;
            boxRan = box != nullptr;
            if (NXWindowHandle* w = NXWin(o.window))
                w->widget->close();   // as the window manager's close asks for it
            QApplication::processEvents();
            NXPumpMessages(20);
            boxStayed = ::IsWindow(box);
            if (boxStayed)
                ::PostMessage(box, WM_COMMAND, IDCANCEL, 0);
        });
        ::SendMessage(main, WM_COMMAND, ID_DISPLAY_FILTER_BOX, 0);
        ASSERT_TRUE(::IsWindow(main)) << "the program ended under the box";
        EXPECT_TRUE(boxRan);
        EXPECT_TRUE(boxStayed) << "the box went";
        EXPECT_TRUE(::IsWindow(o.window)) << "closed";
        EXPECT_TRUE(::IsWindowEnabled(main));
        EXPECT_TRUE(::IsWindowEnabled(o.window));
        EXPECT_EQ(frame->FiltersSheet(), nullptr);
    }
}

TEST_F(OwnedWindows, LeavingFullScreenGivesTheWindowBackAsItWas)
{
    // Maximised, as it starts; then restored to a place and size of the user's.
    ASSERT_TRUE(frame->IsZoomed());
    const CRect maximised = WindowRect(frame);
    Command(ID_FULL_SCREEN);
    EXPECT_EQ(Menu(), nullptr);
    Command(ID_ESCAPE);
    EXPECT_TRUE(frame->IsZoomed());
    EXPECT_EQ(WindowRect(frame), maximised);

    frame->ShowWindow(SW_RESTORE);
    frame->SetWindowPos(nullptr, 100, 80, 700, 500, SWP_NOZORDER);
    NXPumpMessages(10);
    const CRect placed = WindowRect(frame);
    // (Here, without a window manager, the size set is the inside's; the place is the outside's.)
    ASSERT_EQ(placed.TopLeft(), CPoint(100, 80));
    Command(ID_FULL_SCREEN);
    EXPECT_NE(WindowRect(frame), placed);
    Command(ID_FULL_SCREEN);
    EXPECT_FALSE(frame->IsZoomed());
    EXPECT_EQ(WindowRect(frame), placed);
    EXPECT_NE(Menu(), nullptr);
}

namespace {
class OwnedWindowsPlaced : public OwnedWindows {
protected:
    // A Home window dragged taller than its pages, at a place of its own; the column
    // (alignment 2: one floating column) left over the menu bar by an older run.
    std::string Ini() const override
    {
        return "[Nimbolux 3]\nHome=300 200 700 1 2\nAlignment=4 2 3 3 3\nPosition=0 0 200 0 0 0 100 100 120 120\n";
    }
};
}  // namespace

TEST_F(OwnedWindowsPlaced, TheHomeWindowsPlaceIsWrittenAsItReadsBack)
{
    CWnd* home = frame->HomeFrame();
    ASSERT_NE(home, nullptr);
    const CRect first = WindowRect(home);
    EXPECT_EQ(first.left, 300);
    EXPECT_EQ(first.top, 200);
    EXPECT_EQ(first.bottom, 700);
    // Closed and opened again, twice: the same rectangle each time.
    for (int i = 0; i < 2; ++i) {
        ReopenHome();
        EXPECT_EQ(WindowRect(frame->HomeFrame()), first) << i;
    }
    // Written at the close as read at the start.
    frame->SendMessage(WM_CLOSE);
    NXPumpMessages(10);
    EXPECT_EQ(HomeKey(), "300 200 700 1 2");
}

TEST_F(OwnedWindowsPlaced, AColumnLeftOverTheMenuBarOpensInTheSky)
{
    PanelColumnWnd* column = frame->GetPanelManager()->GetSingleColumn();
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(WindowRect(column).TopLeft(), frame->GetSkyArea().TopLeft());
}

namespace {
class OwnedWindowsOverTheMenu : public OwnedWindows {
protected:
    std::string Ini() const override { return "[Nimbolux 3]\nHome=0 0 1 1 4\n"; }
};
}  // namespace

TEST_F(OwnedWindowsOverTheMenu, AHomeWindowLeftOverTheMenuBarOpensInTheSkyAtItsOwnHeight)
{
    CWnd* home = frame->HomeFrame();
    ASSERT_NE(home, nullptr);
    const CRect sky = frame->GetSkyArea();
    const CRect r = WindowRect(home);
    EXPECT_TRUE(sky.PtInRect(r.TopLeft())) << r.left << "," << r.top;
    // Its natural height, written back as it reads.
    const int height = r.Height();
    ReopenHome();
    EXPECT_EQ(WindowRect(frame->HomeFrame()).Height(), height);
    const CRect again = WindowRect(frame->HomeFrame());
    frame->SendMessage(WM_CLOSE);
    NXPumpMessages(10);
    EXPECT_EQ(HomeKey(), std::to_string(again.left) + " " + std::to_string(again.top) + " " +
                             std::to_string(again.bottom) + " 1 4");
}
