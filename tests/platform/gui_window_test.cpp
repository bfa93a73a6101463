// Windows, message maps, the message queue and loop, timers, idle passes,
// painting and message boxes, under the offscreen toolkit platform.
#include "platform/afx.h"
#include "platform/gui_internal.h"
#include "tests/support/gui_testing.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <string>
#include <vector>

namespace {

#define WM_TEST_LOG (WM_USER + 1)
#define WM_TEST_SYNC (WM_USER + 2)
#define WM_TEST_POSTER (WM_USER + 3)

class TestApp : public CWinApp {
public:
    std::vector<LONG> idleCounts;
    LONG stopAt = -1;   // OnIdle returns FALSE at this count (-1: never)
    BOOL OnIdle(LONG lCount) override
    {
        idleCounts.push_back(lCount);
        return stopAt < 0 || lCount < stopAt;
    }
};

class LogWnd : public CWnd {
public:
    std::vector<std::string> log;
    int paints = 0;
    int timers = 0;
    UINT lastFlags = 0;
    CPoint lastPoint;
    bool destroyed = false;
    bool* ncDestroyed = nullptr;
    std::string keys;

    void PostNcDestroy() override
    {
        if (ncDestroyed)
            *ncDestroyed = true;
    }

protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        ++paints;
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(255, 255, 255));
        // A red line, a blue filled triangle and green text.
        CPen red(PS_SOLID, 1, RGB(255, 0, 0));
        CPen* oldPen = dc.SelectObject(&red);
        dc.MoveTo(10, 10);
        dc.LineTo(50, 10);
        CBrush blue(RGB(0, 0, 255));
        CBrush* oldBrush = dc.SelectObject(&blue);
        CPen* noPen = (CPen*)dc.SelectStockObject(NULL_PEN);
        (void)noPen;
        POINT tri[3] = {{60, 10}, {100, 10}, {80, 40}};
        dc.Polygon(tri, 3);
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
        CFont font;
        font.CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        CFont* oldFont = dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 128, 0));
        dc.TextOut(10, 50, "Hello");
        dc.SelectObject(oldFont);
    }
    afx_msg LRESULT OnLog(WPARAM wp, LPARAM)
    {
        log.push_back("post" + std::to_string(wp));
        if (wp == 1) {
            PostMessage(WM_TEST_LOG, 3);
            SendMessage(WM_TEST_SYNC, 9);
            log.push_back("after-send");
        }
        return 0;
    }
    afx_msg LRESULT OnSync(WPARAM wp, LPARAM lp) { log.push_back("sync" + std::to_string(wp)); return (LRESULT)(wp + lp); }
    afx_msg void OnTimer(UINT id)
    {
        if (id == 7)
            ++timers;
    }
    afx_msg void OnLButtonDown(UINT flags, CPoint pt)
    {
        log.push_back("ldown");
        lastFlags = flags;
        lastPoint = pt;
    }
    afx_msg void OnMouseMove(UINT flags, CPoint pt)
    {
        lastFlags = flags;
        lastPoint = pt;
    }
    afx_msg void OnKeyDown(UINT nChar, UINT, UINT) { keys += "D" + std::to_string(nChar) + ";"; }
    afx_msg void OnChar(UINT nChar, UINT, UINT) { keys += "C" + std::to_string(nChar) + ";"; }
    afx_msg void OnSize(UINT, int cx, int cy) { log.push_back("size" + std::to_string(cx) + "x" + std::to_string(cy)); }
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        log.push_back(std::string("create:") + (cs->lpszName ? cs->lpszName : ""));
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnDestroy()
    {
        destroyed = true;
        CWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LogWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_SIZE()
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_TEST_LOG, OnLog)
    ON_MESSAGE(WM_TEST_SYNC, OnSync)
END_MESSAGE_MAP()

bool CreatePopup(CWnd& w, int cx = 200, int cy = 100, DWORD extra = WS_VISIBLE)
{
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    return w.CreateEx(0, cls, "test", WS_POPUP | extra, 0, 0, cx, cy, nullptr, nullptr) != FALSE;
}

// Runs the loop until pred holds (or about two seconds pass, for loaded machines).
template <class F> bool PumpUntil(F pred)
{
    for (int i = 0; i < 200 && !pred(); ++i)
        NXPumpMessages(10);
    return pred();
}

DWORD At(const std::vector<DWORD>& img, int w, int x, int y)
{
    return img[(size_t)y * (size_t)w + (size_t)x];
}

} // namespace

TEST(GuiWindow, PaintsLinesPolygonAndTextIntoTheWindow)
{
    LogWnd w;
    ASSERT_TRUE(CreatePopup(w));
    EXPECT_EQ(w.log.front(), "create:test");
    EXPECT_EQ(w.log.at(1), "size200x100");
    NXPumpMessages(50);
    int width = 0, height = 0;
    std::vector<DWORD> img = NXGrabWindow(w.m_hWnd, &width, &height);
    ASSERT_EQ(width, 200);
    ASSERT_EQ(height, 100);
    EXPECT_GE(w.paints, 1);
    // Line: from (10,10) up to but not including (50,10).
    EXPECT_EQ(At(img, width, 10, 10), 0xFF0000u);
    EXPECT_EQ(At(img, width, 49, 10), 0xFF0000u);
    EXPECT_EQ(At(img, width, 50, 10), 0xFFFFFFu);
    EXPECT_EQ(At(img, width, 30, 11), 0xFFFFFFu);
    // Triangle interior is blue, outside stays white.
    EXPECT_EQ(At(img, width, 80, 20), 0x0000FFu);
    EXPECT_EQ(At(img, width, 62, 38), 0xFFFFFFu);
    // Text: some pure green pixels (no blending) in the text cell, none outside it.
    int green = 0, other = 0;
    for (int y = 50; y < 70; ++y)
        for (int x = 10; x < 60; ++x) {
            DWORD p = At(img, width, x, y);
            if (p == 0x008000u)
                ++green;
            else if (p != 0xFFFFFFu)
                ++other;
        }
    EXPECT_GT(green, 20);
    EXPECT_EQ(other, 0);   // no anti-aliased in-between colours

    // Invalidate + UpdateWindow repaints at once.
    int before = w.paints;
    w.Invalidate();
    w.UpdateWindow();
    EXPECT_EQ(w.paints, before + 1);
    w.DestroyWindow();
}

TEST(GuiWindow, PostedMessagesArriveInOrderAfterTheSenderReturns)
{
    LogWnd w;
    ASSERT_TRUE(CreatePopup(w));
    NXPumpMessages(0);
    w.log.clear();
    EXPECT_TRUE(w.PostMessage(WM_TEST_LOG, 1));
    EXPECT_TRUE(::PostMessage(w.m_hWnd, WM_TEST_LOG, 2, 0));
    EXPECT_TRUE(w.log.empty());
    NXPumpMessages(20);
    // The message posted while handling 1 comes after 2; the sent one inside the handler at once.
    std::vector<std::string> want = {"post1", "sync9", "after-send", "post2", "post3"};
    EXPECT_EQ(w.log, want);

    // SendMessage runs the handler before returning and hands back its result.
    w.log.clear();
    EXPECT_EQ(::SendMessage(w.m_hWnd, WM_TEST_SYNC, 4, 5), 9);
    EXPECT_EQ(w.log, std::vector<std::string>{"sync4"});

    // Messages posted to a window that is gone are dropped; posting to a dead handle fails.
    w.PostMessage(WM_TEST_LOG, 5);
    HWND h = w.m_hWnd;
    w.DestroyWindow();
    EXPECT_FALSE(::PostMessage(h, WM_TEST_LOG, 6, 0));
    w.log.clear();
    NXPumpMessages(10);
    EXPECT_TRUE(w.log.empty());
}

TEST(GuiWindow, TimerFiresUntilKilled)
{
    LogWnd w;
    ASSERT_TRUE(CreatePopup(w));
    EXPECT_EQ(w.SetTimer(7, 10, nullptr), 7u);
    EXPECT_TRUE(PumpUntil([&] { return w.timers >= 3; }));
    EXPECT_TRUE(w.KillTimer(7));
    int n = w.timers;
    NXPumpMessages(50);
    EXPECT_EQ(w.timers, n);
    EXPECT_FALSE(w.KillTimer(7));
    w.DestroyWindow();
}

TEST(GuiWindow, IdlePassesRunWhileIdleAndStopWhenOnIdleSaysSo)
{
    TestApp app;
    app.stopAt = 5;
    NXPumpMessages(0);
    app.idleCounts.clear();
    LogWnd w;
    ASSERT_TRUE(CreatePopup(w));
    // Any queued message starts the idle passes again at count 0.
    w.PostMessage(WM_TEST_LOG, 2);
    ASSERT_TRUE(PumpUntil([&] { return !app.idleCounts.empty() && app.idleCounts.back() == 5; }));
    ASSERT_GE(app.idleCounts.size(), 6u);
    std::vector<LONG> tail(app.idleCounts.end() - 6, app.idleCounts.end());
    EXPECT_EQ(tail, (std::vector<LONG>{0, 1, 2, 3, 4, 5}));
    size_t n = app.idleCounts.size();
    NXPumpMessages(60);
    EXPECT_EQ(app.idleCounts.size(), n);   // stopped: no passes without new messages

    w.PostMessage(WM_TEST_LOG, 2);
    ASSERT_TRUE(PumpUntil([&] { return app.idleCounts.size() > n; }));
    EXPECT_EQ(app.idleCounts[n], 0);

    // While OnIdle keeps asking for more, passes come at most every 4 ms.
    app.stopAt = -1;
    app.idleCounts.clear();
    w.PostMessage(WM_TEST_LOG, 2);
    NXPumpMessages(100);
    EXPECT_GE(app.idleCounts.size(), 1u);
    EXPECT_LE(app.idleCounts.size(), 27u);
    w.DestroyWindow();
}

TEST(GuiWindow, ToolkitInputBecomesMouseAndKeyMessages)
{
    LogWnd w;
    ASSERT_TRUE(CreatePopup(w));
    NXPumpMessages(0);
    ASSERT_TRUE(NXTestMouseInput(w.m_hWnd, WM_LBUTTONDOWN, 33, 44, MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(w.lastPoint, CPoint(33, 44));
    EXPECT_EQ(w.lastFlags, (UINT)(MK_LBUTTON | MK_SHIFT));
    ASSERT_TRUE(NXTestMouseInput(w.m_hWnd, WM_MOUSEMOVE, 5, 6, 0));
    EXPECT_EQ(w.lastPoint, CPoint(5, 6));
    EXPECT_EQ(w.lastFlags, 0u);

    ASSERT_TRUE(NXTestKeyInput(w.m_hWnd, 'A', TRUE, "a"));
    ASSERT_TRUE(NXTestKeyInput(w.m_hWnd, VK_LEFT, TRUE, nullptr));
    ASSERT_TRUE(NXTestKeyInput(w.m_hWnd, VK_RETURN, TRUE, "\r"));
    EXPECT_EQ(w.keys, "D65;C97;D37;D13;C13;");

    // Capture sends the mouse to the capturing window in its own coordinates.
    LogWnd other;
    ASSERT_TRUE(CreatePopup(other));
    other.MoveWindow(50, 0, 100, 100);
    other.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &other);
    other.log.clear();
    NXTestMouseInput(w.m_hWnd, WM_LBUTTONDOWN, 60, 10, MK_LBUTTON);
    EXPECT_EQ(other.log, std::vector<std::string>{"ldown"});
    EXPECT_EQ(other.lastPoint, CPoint(10, 10));
    ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    other.DestroyWindow();
    w.DestroyWindow();
}

TEST(GuiWindow, ChildWindowsGeometryTextAndDestruction)
{
    LogWnd parent;
    ASSERT_TRUE(CreatePopup(parent, 300, 200));
    parent.MoveWindow(100, 50, 300, 200);
    LogWnd child;
    bool childNc = false;
    child.ncDestroyed = &childNc;
    ASSERT_TRUE(child.Create(nullptr, "kid", WS_VISIBLE, CRect(10, 20, 110, 70), &parent, 42));
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(parent.GetDlgItem(42), &child);
    EXPECT_EQ(child.GetDlgCtrlID(), 42);
    CRect rc;
    child.GetClientRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 100, 50));
    child.MoveWindow(5, 6, 40, 30);
    EXPECT_EQ(child.log.back(), "size40x30");
    CPoint p(0, 0);
    child.ClientToScreen(&p);
    CPoint q(0, 0);
    parent.ClientToScreen(&q);
    EXPECT_EQ(p - q, CSize(5, 6));
    child.ScreenToClient(&p);
    EXPECT_EQ(p, CPoint(0, 0));

    child.SetWindowText("new text");
    char buf[5];
    EXPECT_EQ(child.GetWindowText(buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "new ");
    CString s;
    child.GetWindowText(s);
    EXPECT_EQ(s, "new text");
    EXPECT_EQ(child.GetWindowTextLength(), 8);

    EXPECT_TRUE(child.IsWindowEnabled());
    child.EnableWindow(FALSE);
    EXPECT_FALSE(child.IsWindowEnabled());
    child.ShowWindow(SW_HIDE);
    EXPECT_FALSE(child.IsWindowVisible());
    child.ShowWindow(SW_SHOW);
    EXPECT_TRUE(child.IsWindowVisible());

    // WM_CLOSE by default destroys; children go with their parent.
    parent.SendMessage(WM_CLOSE);
    EXPECT_TRUE(parent.destroyed);
    EXPECT_TRUE(child.destroyed);
    EXPECT_TRUE(childNc);
    EXPECT_EQ(parent.m_hWnd, nullptr);
    EXPECT_EQ(child.m_hWnd, nullptr);
}

namespace {
class CmdView : public CWnd {
public:
    std::vector<UINT> got;
protected:
    afx_msg void OnOne() { got.push_back(1); }
    afx_msg void OnRange(UINT id) { got.push_back(id); }
    afx_msg void OnUpdateOne(CCmdUI* ui) { ui->Enable(FALSE); ui->SetCheck(1); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CmdView, CWnd)
    ON_COMMAND(101, OnOne)
    ON_COMMAND_RANGE(200, 210, OnRange)
    ON_UPDATE_COMMAND_UI(101, OnUpdateOne)
END_MESSAGE_MAP()

class CmdFrame : public CFrameWnd {
public:
    std::vector<UINT>* got = nullptr;
protected:
    afx_msg void OnOne() { got->push_back(1001); }
    afx_msg void OnTwo() { got->push_back(1002); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CmdFrame, CFrameWnd)
    ON_COMMAND(101, OnOne)
    ON_COMMAND(102, OnTwo)
END_MESSAGE_MAP()
} // namespace

TEST(GuiWindow, CommandsRouteThroughTheMapsOfViewFrameAndApplication)
{
    std::vector<UINT> got;
    auto* frame = new CmdFrame;   // deletes itself when destroyed
    frame->got = &got;
    ASSERT_TRUE(frame->Create(nullptr, "Frame"));
    CmdView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), frame, 1));
    frame->SendMessage(WM_COMMAND, 101, 0);
    frame->SendMessage(WM_COMMAND, 102, 0);
    frame->SendMessage(WM_COMMAND, 205, 0);
    EXPECT_EQ(got, (std::vector<UINT>{1001, 1002}));
    view.SendMessage(WM_COMMAND, 101, 0);
    view.SendMessage(WM_COMMAND, 205, 0);
    view.SendMessage(WM_COMMAND, 300, 0);
    EXPECT_EQ(view.got, (std::vector<UINT>{1, 205}));

    CCmdUI ui;
    ui.m_nID = 101;
    EXPECT_TRUE(ui.DoUpdate(&view, TRUE));
    EXPECT_FALSE(ui.m_bEnabled);
    EXPECT_EQ(ui.m_nCheck, 1);
    CCmdUI none;
    none.m_nID = 999;
    EXPECT_FALSE(none.DoUpdate(&view, TRUE));
    EXPECT_FALSE(none.m_bEnabled);   // no handler: disabled
    CCmdUI has;
    has.m_nID = 102;
    EXPECT_FALSE(has.DoUpdate(frame, TRUE));
    EXPECT_TRUE(has.m_bEnabled);     // a command handler exists: left enabled

    // The frame's title and its destruction by WM_CLOSE.
    char title[32];
    frame->GetWindowText(title, sizeof title);
    EXPECT_STREQ(title, "Frame");
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(view.m_hWnd, nullptr);
}

TEST(GuiWindow, DestroyingTheMainWindowEndsTheLoop)
{
    TestApp app;
    app.stopAt = 0;
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Main"));
    app.m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    EXPECT_TRUE(NXPumpMessages(20));
    EXPECT_EQ(AfxGetMainWnd(), frame);
    frame->DestroyWindow();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_FALSE(NXPumpMessages(20));
}

namespace {
class InitFailApp : public CWinApp {
public:
    BOOL InitInstance() override { return FALSE; }
    int ExitInstance() override { return 7; }
};
class QuitApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        m_pMainWnd = new CFrameWnd;
        static_cast<CFrameWnd*>(m_pMainWnd)->Create(nullptr, "Quit");
        ::PostQuitMessage(3);
        return TRUE;
    }
};
} // namespace

TEST(GuiWindow, WinMainRunsInitInstanceLoopAndExitInstance)
{
    char name[] = "nimbolux";
    char* argv[] = {name, nullptr};
    {
        InitFailApp app;
        EXPECT_EQ(AfxWinMain(1, argv), 7);
    }
    {
        QuitApp app;
        EXPECT_EQ(AfxWinMain(1, argv), 3);
        if (app.m_pMainWnd)
            app.m_pMainWnd->DestroyWindow();
        NXPumpMessages(0);
    }
}

namespace {
struct BoxCall {
    std::string text, caption;
    UINT type;
};
std::vector<BoxCall> g_boxes;
int RecordBox(LPCSTR text, LPCSTR caption, UINT type)
{
    g_boxes.push_back({text, caption, type});
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}
} // namespace

TEST(GuiWindow, MessageBoxesGoThroughTheTestHook)
{
    g_boxes.clear();
    NXMessageBoxTestHook old = NXSetMessageBoxTestHook(&RecordBox);
    CWinApp app("Nimbolux Test");
    EXPECT_EQ(AfxMessageBox("Really?", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(::MessageBox(nullptr, "Plain", "Cap", MB_OK), IDOK);
    EXPECT_EQ(AfxMessageBox(65001u, MB_OK), IDOK);   // a missing string shows an empty text
    LogWnd w;
    ASSERT_TRUE(CreatePopup(w));
    EXPECT_EQ(w.MessageBox("From window"), IDOK);
    // Error reports of the core classes show as message boxes too.
    CFileException e(CFileException::fileNotFound, -1, "missing.dat");
    e.ReportError();
    ASSERT_EQ(g_boxes.size(), 5u);
    g_boxes.erase(g_boxes.begin() + 2);
    EXPECT_EQ(g_boxes[0].text, "Really?");
    EXPECT_EQ(g_boxes[0].caption, "Nimbolux Test");
    EXPECT_EQ(g_boxes[0].type, (UINT)(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(g_boxes[1].caption, "Cap");
    EXPECT_EQ(g_boxes[2].caption, "Nimbolux Test");
    EXPECT_FALSE(g_boxes[3].text.empty());
    NXSetMessageBoxTestHook(old);
    w.DestroyWindow();
}

TEST(GuiWindow, AMessageBoxBelongsToTheWindowTheUserWorksIn)
{
    // A dialog over the main window asks: its box is the dialog's, so that the dialog,
    // not the main window, is the one the user is back in when the box closes.
    NXMessageBoxTestHook old = NXSetMessageBoxTestHook(nullptr);
    CWinApp app("Nimbolux Test");
    LogWnd main, dialog;
    ASSERT_TRUE(CreatePopup(main, 400, 300));
    ASSERT_TRUE(CreatePopup(dialog));
    app.m_pMainWnd = &main;
    ::SetFocus(dialog.m_hWnd);
    QWidget* owner = nullptr;
    QTimer::singleShot(0, [&owner] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            box->done(QMessageBox::Ok);
        }
    });
    EXPECT_EQ(AfxMessageBox("Enter a value from 0 to 23", MB_OK), IDOK);
    EXPECT_EQ(owner, NXWin(dialog.m_hWnd)->widget->window());
    EXPECT_EQ(::GetFocus(), dialog.m_hWnd);
    app.m_pMainWnd = nullptr;
    dialog.DestroyWindow();
    main.DestroyWindow();
    NXSetMessageBoxTestHook(old);
}

// The box the user sees carries the caption it was asked for, as given: no caption is
// "Error", a character of the Windows code page is that character, and "[*]" is shown
// as it stands (to the toolkit it marks where a modified window's asterisk goes).
TEST(GuiWindow, AShownMessageBoxCarriesItsCaption)
{
    NXMessageBoxTestHook old = NXSetMessageBoxTestHook(nullptr);
    CWinApp app("Nimbolux Test");
    const struct {
        const char* caption;
        QString title;
    } cases[] = {
        {"Sky Diary", "Sky Diary"},
        {nullptr, "Error"},
        {"Caf\xe9 [*]", QString::fromUtf8("Caf\u00e9 [*]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QString title, text;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->windowHandle() != nullptr;
                if (shown)
                    title = box->windowHandle()->title();
                text = box->text();
                box->done(QMessageBox::Ok);
            }
        });
        EXPECT_EQ(::MessageBox(nullptr, "Saved.", c.caption, MB_OK), IDOK);
        ASSERT_TRUE(shown);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(text, "Saved.");
    }
    NXSetMessageBoxTestHook(old);
}

TEST(GuiWindow, SystemMetricsAndColours)
{
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 4);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(999), 0u);
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    EXPECT_NE(AfxGetInstanceHandle(), nullptr);
}

TEST(GuiWindow, OwnPumpsPeekAndDispatchQueuedMessages)
{
    LogWnd w;
    ASSERT_TRUE(CreatePopup(w));
    NXPumpMessages(0);
    w.log.clear();
    w.PostMessage(WM_TEST_SYNC, 1);
    w.PostMessage(WM_KEYDOWN, VK_RETURN);
    w.PostMessage(WM_TEST_SYNC, 2);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_NOREMOVE));
    std::vector<UINT> seen;
    bool stop = false;
    // A long computation's pump: take everything, note Enter, dispatch.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        seen.push_back(m.message);
        if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN)
            stop = true;
        DispatchMessage(&m);
    }
    EXPECT_TRUE(stop);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_TEST_SYNC, WM_KEYDOWN, WM_TEST_SYNC}));
    EXPECT_EQ(w.log, (std::vector<std::string>{"sync1", "sync2"}));
    EXPECT_EQ(w.keys, "D13;");

    // Messages a filtered peek leaves behind still reach their window through the loop.
    w.log.clear();
    w.PostMessage(WM_TEST_SYNC, 3);
    w.PostMessage(WM_TEST_LOG, 4);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_TEST_LOG, WM_TEST_LOG, PM_REMOVE));
    EXPECT_EQ(m.wParam, 4u);
    EXPECT_TRUE(PeekMessage(&m, w.m_hWnd, WM_TEST_SYNC, WM_TEST_SYNC, PM_NOREMOVE));
    EXPECT_TRUE(w.log.empty());
    NXPumpMessages(5);
    EXPECT_EQ(w.log, std::vector<std::string>{"sync3"});
    w.DestroyWindow();
}

namespace {
class DropWnd : public CWnd {
public:
    std::vector<std::string> files;
    CPoint at;
protected:
    afx_msg void OnDropFiles(HDROP h)
    {
        UINT n = DragQueryFile(h, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            char buf[260];
            UINT len = DragQueryFile(h, i, nullptr, 0);
            EXPECT_EQ(DragQueryFile(h, i, buf, sizeof buf), len);
            files.push_back(buf);
        }
        POINT p;
        DragQueryPoint(h, &p);
        at = p;
        DragFinish(h);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DropWnd, CWnd)
    ON_WM_DROPFILES()
END_MESSAGE_MAP()
} // namespace

TEST(GuiWindow, DroppedFilesArriveOnlyWhenAccepted)
{
    DropWnd w;
    ASSERT_TRUE(CreatePopup(w));
    const char* paths[] = {"/tmp/a.nx3", "/tmp/b c.nx3", nullptr};
    EXPECT_FALSE(NXTestDropFiles(w.m_hWnd, paths, 3, 4));
    w.DragAcceptFiles(TRUE);
    EXPECT_TRUE(NXTestDropFiles(w.m_hWnd, paths, 3, 4));
    NXPumpMessages(5);
    EXPECT_EQ(w.files, (std::vector<std::string>{"/tmp/a.nx3", "/tmp/b c.nx3"}));
    EXPECT_EQ(w.at, CPoint(3, 4));
    w.DestroyWindow();
}

namespace {
class ListWnd : public CWnd {
public:
    std::vector<UINT> codes;
    int top = 0;
    int sizes = 0;
protected:
    afx_msg void OnVScroll(UINT code, UINT, CScrollBar* bar)
    {
        EXPECT_EQ(bar, nullptr);   // the window's own bar
        codes.push_back(code);
        if (code == SB_LINEDOWN)
            top = SetScrollPos(SB_VERT, GetScrollPos(SB_VERT) + 1) + 1;
    }
    afx_msg void OnSize(UINT, int, int) { ++sizes; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ListWnd, CWnd)
    ON_WM_VSCROLL()
    ON_WM_SIZE()
END_MESSAGE_MAP()
} // namespace

TEST(GuiWindow, OwnScrollBarsShrinkTheClientAreaAndReportUserActions)
{
    ListWnd w;
    LPCSTR cls = AfxRegisterWndClass(0);
    ASSERT_TRUE(w.CreateEx(0, cls, "list", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 80, nullptr, nullptr));
    CRect rc;
    w.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 100 - 16);   // a new WS_VSCROLL window shows its bar (range 0..100)
    // A page that covers the whole range hides the bar and gives the room back (with WM_SIZE).
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 9, 10, 0, 0};
    int sizes = w.sizes;
    w.SetScrollInfo(SB_VERT, &si);
    w.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 100);
    EXPECT_GT(w.sizes, sizes);
    // 50 rows, 10 visible: shown; the position stays within 0 .. 40.
    si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 49, 10, 45, 0};
    w.SetScrollInfo(SB_VERT, &si);
    w.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 84);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 40);
    EXPECT_EQ(w.GetScrollLimit(SB_VERT), 40);
    w.SetScrollPos(SB_VERT, 3);
    // The user's click arrives as WM_VSCROLL; the bar moves only when the program moves it.
    ASSERT_TRUE(NXTestScrollBar(w.m_hWnd, SB_VERT, SB_LINEDOWN));
    EXPECT_EQ(w.codes, std::vector<UINT>{SB_LINEDOWN});
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 4);
    ASSERT_TRUE(NXTestScrollBar(w.m_hWnd, SB_VERT, SB_PAGEDOWN));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 4);   // not handled: unchanged
    w.ShowScrollBar(SB_VERT, FALSE);
    w.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 100);
    int lo = -1, hi = -1;
    w.GetScrollRange(SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 49);
    w.DestroyWindow();
}

namespace {

// A child window without a background of its own: it writes one word in red over
// whatever lies beneath it.
class WordWnd : public CWnd {
public:
    int paints = 0;

protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        ++paints;
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 0, 0));
        dc.TextOut(2, 0, "Link");
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(WordWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

bool Reddish(DWORD p) { return (p >> 16 & 0xFF) > (p >> 8 & 0xFF) + 40 && (p >> 16 & 0xFF) > (p & 0xFF) + 40; }

} // namespace

TEST(GuiWindow, ASeeThroughChildDrawsOverWhatLiesBeneathIt)
{
    // A grey parent with a text label; the child covers the label's right half and
    // reaches past it onto the parent's face.
    LogWnd parent;
    LPCSTR grey = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    ASSERT_TRUE(parent.CreateEx(0, grey, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 60, nullptr, nullptr));
    CStatic label;
    ASSERT_TRUE(label.Create("MMMMMMMM", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &parent, 7));
    NXPumpMessages(20);
    int w = 0, h = 0;
    const std::vector<DWORD> beneath = NXGrabWindowAsShown(parent.m_hWnd, &w, &h);
    ASSERT_EQ(w, 200);
    const CRect over(60, 14, 160, 34);
    auto inkIn = [&](const std::vector<DWORD>& img, const CRect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += (At(img, w, x, y) & 0xFF) < 100 && !Reddish(At(img, w, x, y));
        return n;
    };
    ASSERT_GT(inkIn(beneath, CRect(60, 10, 110, 30)), 20) << "no label text under the child's place";

    WordWnd link;
    LPCSTR bare = AfxRegisterWndClass(0, nullptr, nullptr);
    ASSERT_TRUE(link.CreateEx(WS_EX_TRANSPARENT, bare, "", WS_CHILD | WS_VISIBLE, over, &parent, 8));
    NXPumpMessages(20);
    std::vector<DWORD> shown = NXGrabWindowAsShown(parent.m_hWnd);
    ASSERT_EQ(shown.size(), beneath.size());
    EXPECT_GE(link.paints, 1);
    // The child's word is there; every other pixel of its place is what lay beneath:
    // the label's letters and the parent's grey, not a backing of the child's own.
    auto compare = [&](const std::vector<DWORD>& before, const std::vector<DWORD>& after, int& red) {
        int changed = 0;
        red = 0;
        for (int y = over.top; y < over.bottom; ++y)
            for (int x = over.left; x < over.right; ++x) {
                const DWORD a = At(before, w, x, y), b = At(after, w, x, y);
                if (Reddish(b) && !Reddish(a))
                    ++red;
                else
                    changed += a != b;
            }
        return changed;
    };
    int red = 0;
    EXPECT_EQ(compare(beneath, shown, red), 0);
    EXPECT_GT(red, 10) << "the child's word is missing";

    // What lies beneath changes: the child shows the new picture under its word.
    label.SetWindowText("iiiiiiii");
    NXPumpMessages(20);
    const std::vector<DWORD> newBeneath = [&] {
        link.ShowWindow(SW_HIDE);
        NXPumpMessages(20);
        std::vector<DWORD> img = NXGrabWindowAsShown(parent.m_hWnd);
        link.ShowWindow(SW_SHOW);
        NXPumpMessages(20);
        return img;
    }();
    ASSERT_NE(inkIn(newBeneath, CRect(60, 10, 110, 30)), inkIn(beneath, CRect(60, 10, 110, 30)));
    shown = NXGrabWindowAsShown(parent.m_hWnd);
    EXPECT_EQ(compare(newBeneath, shown, red), 0);
    EXPECT_GT(red, 10);

    // A dotted frame drawn outside the paint is not painted over when the window shows
    // it, and drawing it again takes it away.
    const std::vector<DWORD> plain = NXGrabWindow(link.m_hWnd);
    auto dotted = [&] {
        {
            CClientDC dc(&link);
            CRect r(0, 0, over.Width(), over.Height());
            dc.DrawFocusRect(&r);
        }
        NXPumpMessages(20);
        const std::vector<DWORD> now = NXGrabWindow(link.m_hWnd);
        int differ = 0;
        for (size_t i = 0; i < now.size() && i < plain.size(); ++i)
            differ += now[i] != plain[i];
        return differ;
    };
    EXPECT_GT(dotted(), 50) << "the dotted frame is gone";
    EXPECT_EQ(dotted(), 0);
    link.DestroyWindow();
    label.DestroyWindow();
    parent.DestroyWindow();
}

TEST(GuiWindow, TheBackingStoreShowsEachWindowsPixelsUnderTheWindowsAboveIt)
{
    // What reaches the toolkit's backing store (the image flushed to the display): a
    // child window's own pixels at its place in the top-level window, with a sibling
    // that lies over part of it keeping its own pixels there, after the lower child is
    // painted whole again.
    LPCSTR bare = AfxRegisterWndClass(0, nullptr, nullptr);
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, bare, "top", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr));
    CWnd lower, upper;
    ASSERT_TRUE(lower.CreateEx(0, bare, "", WS_CHILD | WS_VISIBLE, CRect(10, 20, 131, 101), &top, 1));
    ASSERT_TRUE(upper.CreateEx(0, bare, "", WS_CHILD | WS_VISIBLE, CRect(60, 50, 111, 91), &top, 2));
    NXPumpMessages(20);
    NXWindowHandle* lw = NXWin(lower.m_hWnd);
    NXWindowHandle* uw = NXWin(upper.m_hWnd);
    ASSERT_TRUE(lw && uw && lw->widget && uw->widget);
    // The toolkit's stacking decides which child is over the other.
    const QObjectList& kids = lw->widget->parentWidget()->children();
    ASSERT_GT(kids.indexOf(uw->widget), kids.indexOf(lw->widget)) << "the later child is not over the earlier one";
    auto pattern = [](int x, int y) { return RGB((x * 7) & 0xFF, (y * 13) & 0xFF, (x ^ y) & 0xFF); };
    {
        CClientDC dc(&upper);
        CBrush blue(RGB(0, 0, 255));
        dc.FillRect(CRect(0, 0, 51, 41), &blue);
    }
    {
        CClientDC dc(&lower);
        for (int y = 0; y < 81; ++y)
            for (int x = 0; x < 121; ++x)
                dc.SetPixel(x, y, pattern(x, y));
    }
    NXPumpMessages(20);
    lower.Invalidate(FALSE);
    NXPumpMessages(20);

    QBackingStore* store = lw->widget->window()->backingStore();
    ASSERT_NE(store, nullptr);
    QPaintDevice* device = store->paintDevice();
    ASSERT_TRUE(device && device->devType() == QInternal::Image);
    const QImage shown = static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32);
    const QPoint at = lw->widget->mapTo(lw->widget->window(), QPoint(0, 0));
    const QRect over = uw->widget->geometry().translated(-lw->widget->pos());
    int wrongOwn = 0, wrongOver = 0;
    for (int y = 0; y < 81; ++y)
        for (int x = 0; x < 121; ++x) {
            const QRgb p = shown.pixel(at + QPoint(x, y)) & 0xFFFFFF;
            if (over.contains(x, y)) {
                wrongOver += p != 0x0000FF;
            } else {
                const COLORREF c = pattern(x, y);
                wrongOwn += p != (QRgb(GetRValue(c)) << 16 | QRgb(GetGValue(c)) << 8 | GetBValue(c));
            }
        }
    EXPECT_EQ(wrongOwn, 0);
    EXPECT_EQ(wrongOver, 0) << "the lower window's pixels over the upper one";

    // Into an image with premultiplied alpha (what the X11 backing store holds) the pixels
    // come opaque, also where the backing's top byte was left clear.
    reinterpret_cast<uint32_t*>(lw->backing.scanLine(5))[7] = 0x00123456u;
    QImage premultiplied(121, 81, QImage::Format_ARGB32_Premultiplied);
    premultiplied.fill(0);
    lw->widget->render(&premultiplied, QPoint(), QRegion(), {});
    int wrong = 0;
    for (int y = 0; y < 81; ++y)
        for (int x = 0; x < 121; ++x) {
            const COLORREF c = pattern(x, y);
            const QRgb want = (x == 7 && y == 5) ? 0xFF123456u
                                                 : 0xFF000000u | QRgb(GetRValue(c)) << 16 | QRgb(GetGValue(c)) << 8 | GetBValue(c);
            wrong += premultiplied.pixel(x, y) != want;
        }
    EXPECT_EQ(wrong, 0);
    top.DestroyWindow();
}
