// Tool tips fed through TTN_NEEDTEXT, the small floating frame and owner-drawn
// status-bar panes.
#include "platform/afx.h"
#include "platform/doc_statusbar.h"
#include "tests/support/gui_testing.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A panel-like window holding controls; it answers TTN_NEEDTEXT for its buttons.
class TipParent : public CWnd {
public:
    std::vector<UINT_PTR> asked;   // idFrom of each request
    std::vector<UINT> flags;
    std::string answer = "Step forward";

protected:
    afx_msg void OnNeedText(NMHDR* hdr, LRESULT* result)
    {
        auto* t = reinterpret_cast<TOOLTIPTEXT*>(hdr);
        asked.push_back(hdr->idFrom);
        flags.push_back(t->uFlags);
        std::snprintf(t->szText, sizeof t->szText, "%s", answer.c_str());
        *result = 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TipParent, CWnd)
    ON_NOTIFY(TTN_NEEDTEXT, 0, OnNeedText)
END_MESSAGE_MAP()

struct TipFixture {
    TipParent parent;
    CButton button, other;
    CToolTipCtrl tip;
    TipFixture()
    {
        LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
        parent.CreateEx(0, cls, "panel", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr);
        button.Create("Go", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 30), &parent, 101);
        other.Create("No tip", WS_CHILD | WS_VISIBLE, CRect(70, 10, 120, 30), &parent, 102);
        tip.Create(&parent, 0);
        tip.AddTool(&button);   // text callback, tool id 0: the button's window is the tool
    }
    ~TipFixture()
    {
        tip.DestroyWindow();
        parent.DestroyWindow();
    }
    void move(CWnd& over)
    {
        MSG m{};
        m.hwnd = over.m_hWnd;
        m.message = WM_MOUSEMOVE;
        m.lParam = MAKELPARAM(5, 5);
        tip.RelayEvent(&m);
    }
    CString tipText() const
    {
        CString s;
        tip.GetWindowText(s);
        return s;
    }
};

template <class F> bool PumpUntil(F pred)
{
    for (int i = 0; i < 200 && !pred(); ++i)
        NXPumpMessages(10);
    return pred();
}

} // namespace

TEST(GuiToolTip, RestingOnAToolAsksItsParentAndShowsTheAnswer)
{
    TipFixture f;
    EXPECT_EQ(f.tip.GetToolCount(), 1);
    f.tip.SetDelayTime(20);
    f.move(f.button);
    EXPECT_TRUE(f.parent.asked.empty());   // not before the delay
    ASSERT_TRUE(PumpUntil([&] { return f.tip.IsWindowVisible(); }));
    ASSERT_EQ(f.parent.asked.size(), 1u);
    EXPECT_EQ(f.parent.asked[0], (UINT_PTR)f.button.m_hWnd);
    EXPECT_TRUE(f.parent.flags[0] & TTF_IDISHWND);
    EXPECT_STREQ((LPCSTR)f.tipText(), "Step forward");
    // Moving within the same tool keeps it; a click hides it.
    f.move(f.button);
    EXPECT_TRUE(f.tip.IsWindowVisible());
    MSG click{};
    click.hwnd = f.button.m_hWnd;
    click.message = WM_LBUTTONDOWN;
    f.tip.RelayEvent(&click);
    EXPECT_FALSE(f.tip.IsWindowVisible());
}

// A shown tip goes when the pointer is no longer on its tool, as the tip's own look at
// the pointer finds it (the program relays only its own tool windows' messages): off the
// control, or still over the control's place but on a window that has come over it. A
// pointer that stays on the tool keeps the tip.
TEST(GuiToolTip, TheTipGoesWhenThePointerIsNoLongerOnItsTool)
{
    struct Case {
        const char* what;
        POINT to;          // where the pointer goes, in the panel
        bool cover;        // a window comes over the button first
        bool stays;
    };
    const Case cases[] = {
        {"the pointer moves within the button", {40, 22}, false, true},
        {"the pointer leaves for the panel", {150, 60}, false, false},
        {"a window comes over the button", {40, 22}, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TipFixture f;
        f.tip.SetDelayTime(20);
        POINT on{35, 20};
        f.parent.ClientToScreen(&on);
        ::SetCursorPos(on.x, on.y);
        f.move(f.button);
        ASSERT_TRUE(PumpUntil([&] { return f.tip.IsWindowVisible(); }));
        CWnd cover;
        if (k.cover) {
            LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(BLACK_BRUSH));
            CRect r(0, 0, 200, 100);
            f.parent.ClientToScreen(&r);
            ASSERT_TRUE(cover.CreateEx(0, cls, "cover", WS_POPUP | WS_VISIBLE, r, nullptr, 0));
            NXPumpMessages(10);
            POINT at{40, 22};
            f.parent.ClientToScreen(&at);
            ASSERT_EQ(::WindowFromPoint(at), cover.m_hWnd) << "the cover is not over the button";
        }
        POINT to = k.to;
        f.parent.ClientToScreen(&to);
        ::SetCursorPos(to.x, to.y);
        // The tip looks at the pointer on its own timer, ten times a second.
        if (k.stays) {
            for (int i = 0; i < 40; ++i)
                NXPumpMessages(10);
            EXPECT_TRUE(f.tip.IsWindowVisible());
        } else {
            EXPECT_TRUE(PumpUntil([&] { return !f.tip.IsWindowVisible(); })) << "the tip stays";
        }
        if (cover.GetSafeHwnd())
            cover.DestroyWindow();
    }
}

TEST(GuiToolTip, NoTipOutsideToolsWhileInactiveOrWithAnEmptyAnswer)
{
    struct Case {
        const char* name;
        bool overTool;
        bool active;
        const char* answer;
    };
    const Case cases[] = {
        {"a window that is no tool", false, true, "text"},
        {"inactive tip", true, false, "text"},
        {"empty answer", true, true, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TipFixture f;
        f.parent.answer = k.answer;
        f.tip.Activate(k.active);
        f.move(k.overTool ? f.button : f.other);
        f.tip.Popup();
        EXPECT_FALSE(f.tip.IsWindowVisible());
        EXPECT_EQ(f.parent.asked.size(), (k.overTool && k.active) ? 1u : 0u);
    }
}

TEST(GuiToolTip, FixedTextsAndDeletedTools)
{
    TipFixture f;
    f.tip.AddTool(&f.other, "Fixed text");
    EXPECT_EQ(f.tip.GetToolCount(), 2);
    f.move(f.other);
    f.tip.Popup();
    EXPECT_TRUE(f.tip.IsWindowVisible());
    EXPECT_STREQ((LPCSTR)f.tipText(), "Fixed text");
    EXPECT_TRUE(f.parent.asked.empty());
    f.tip.DelTool(&f.other);
    EXPECT_FALSE(f.tip.IsWindowVisible());
    EXPECT_EQ(f.tip.GetToolCount(), 1);
}

TEST(GuiMiniFrame, FloatingFrameIsATopLevelToolWindowOwnedByItsParent)
{
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, cls, "main", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    auto* frame = new CMiniFrameWnd;   // deletes itself when destroyed
    ASSERT_TRUE(frame->Create(nullptr, "Observer", WS_POPUP | WS_CAPTION | WS_SYSMENU | MFS_SYNCACTIVE,
                              CRect(40, 30, 40, 30), &owner));
    EXPECT_EQ(::GetWindow(frame->m_hWnd, GW_OWNER), owner.m_hWnd);
    EXPECT_TRUE(frame->GetExStyle() & WS_EX_TOOLWINDOW);
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ((LPCSTR)title, "Observer");
    // Sizing the frame to a client rectangle.
    CRect r(0, 0, 120, 80);
    frame->CalcWindowRect(&r, CWnd::adjustOutside);
    frame->SetWindowPos(nullptr, 0, 0, r.Width(), r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_EQ(client.Width(), 120);
    EXPECT_EQ(client.Height(), 80);
    frame->DestroyWindow();
    owner.DestroyWindow();
}

namespace {

class PaneBar : public CStatusBar {
public:
    std::vector<UINT> drawn;
    std::vector<CRect> rects;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        drawn.push_back(dis->itemID);
        rects.push_back(dis->rcItem);
        CDC* dc = CDC::FromHandle(dis->hDC);
        dc->FillSolidRect(&dis->rcItem, RGB(255, 0, 0));
        dc->SetTextColor(RGB(0, 0, 255));   // restored by the bar
    }
};

} // namespace

TEST(GuiStatusBar, OwnerDrawnPanesAreDrawnByTheBarsDrawItem)
{
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, cls, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 100, nullptr, nullptr));
    PaneBar bar;
    ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0xE801));
    const UINT ids[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    bar.SetIndicators(ids, 3);
    bar.SetPaneInfo(1, 0, SBPS_OWNERDRAW, 60);
    bar.SetPaneInfo(2, 0, SBPS_OWNERDRAW | SBPS_NOBORDERS, 30);
    bar.SetWindowPos(nullptr, 0, 70, 400, 22, SWP_NOZORDER);
    bar.Invalidate();
    bar.UpdateWindow();
    ASSERT_EQ(bar.drawn, (std::vector<UINT>{1, 2}));
    CRect item;
    bar.GetItemRect(1, &item);
    item.DeflateRect(1, 1);   // inside the pane's border
    EXPECT_EQ(bar.rects[0], item);
    bar.GetItemRect(2, &item);   // no border: the whole pane
    EXPECT_EQ(bar.rects[1], item);
    int w = 0, h = 0;
    std::vector<DWORD> img = NXGrabWindow(bar.m_hWnd, &w, &h);
    ASSERT_EQ(w, 400);
    EXPECT_EQ(img[(size_t)(item.top + 1) * w + item.left + 1] & 0xFFFFFF, 0xFF0000u);
    bar.DestroyWindow();
    frame.DestroyWindow();
}
