// Where a tool tip stands: below the pointer, moved back onto the screen at its right
// edge and put above the pointer at its bottom edge, so that it stands wholly on the
// screen and never under the pointer.
#include "platform/afx.h"
#include "platform/gui_internal.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>

TEST(GuiToolTip, ATipStandsWhollyOnTheScreenAtItsEdges)
{
    NXEnsureApplication();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->geometry();
    struct Case {
        const char* name;
        int x, y;   // the pointer on the screen
    };
    const Case cases[] = {
        {"at the right edge", area.right() - 3, area.center().y()},
        {"at the bottom edge", area.center().x(), area.bottom() - 3},
        {"in the bottom right corner", area.right() - 3, area.bottom() - 3},
        {"in the top left corner", area.left() + 2, area.top() + 2},
    };
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A window over the whole screen with one tool, a rectangle round the pointer.
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, cls, "owner", WS_POPUP | WS_VISIBLE, area.x(), area.y(), area.width(),
                                   area.height(), nullptr, nullptr));
        CToolTipCtrl tip;
        ASSERT_TRUE(tip.Create(&owner, 0));
        POINT at{k.x, k.y};
        ::ScreenToClient(owner.m_hWnd, &at);
        tip.AddTool(&owner, "A tip long enough to need some room", CRect(at.x - 2, at.y - 2, at.x + 3, at.y + 3), 1);
        QCursor::setPos(k.x, k.y);
        MSG m{};
        m.hwnd = owner.m_hWnd;
        m.message = WM_MOUSEMOVE;
        m.lParam = MAKELPARAM(at.x, at.y);
        tip.RelayEvent(&m);
        tip.Popup();
        ASSERT_TRUE(tip.IsWindowVisible());
        CRect r;
        tip.GetWindowRect(&r);
        EXPECT_GT(r.Width(), 0);
        EXPECT_GE(r.left, area.left());
        EXPECT_GE(r.top, area.top());
        EXPECT_LE(r.right, area.right() + 1);
        EXPECT_LE(r.bottom, area.bottom() + 1);
        EXPECT_FALSE(r.PtInRect(CPoint(k.x, k.y))) << "the tip stands under the pointer";
        tip.DestroyWindow();
        owner.DestroyWindow();
    }
}
