// What the window manager is told of top-level windows: which window an owned window
// belongs to as it is shown, and whether a window can be resized.
#include "platform/afx.h"
#include "platform/gui_internal.h"
#include "tests/support/gui_testing.h"
#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

namespace {

LPCSTR PlainClass() { return AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH)); }

bool Create(CWnd& w, DWORD style, CWnd* owner, int cx = 200, int cy = 100)
{
    return w.CreateEx(0, PlainClass(), "w", style, 10, 10, cx, cy, owner ? owner->GetSafeHwnd() : nullptr, nullptr) !=
           FALSE;
}

QWidget* Widget(const CWnd& w) { return NXWin(w.m_hWnd)->widget; }

// The window the window manager is told the window belongs to (none: it stands alone).
QWindow* TransientOwner(const CWnd& w)
{
    QWindow* window = Widget(w)->windowHandle();
    return window ? window->transientParent() : nullptr;
}

bool FixedAt(const CWnd& w, QSize size)
{
    const QWidget* q = Widget(w);
    return q->minimumSize() == size && q->maximumSize() == size && q->size() == size;
}

bool AnySize(const CWnd& w)
{
    const QWidget* q = Widget(w);
    return q->minimumSize() == QSize(0, 0) && q->maximumSize() == QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

} // namespace

TEST(GuiTopLevel, AnOwnedWindowBelongsToTheFirstShownOwnerAsItIsShown)
{
    const DWORD framed = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    // The main window, made hidden; a hidden window of a subsystem under it; a book under
    // that, made while the main window is still hidden.
    CWnd main, host, book;
    ASSERT_TRUE(Create(main, WS_OVERLAPPEDWINDOW, nullptr, 400, 300));
    ASSERT_TRUE(Create(host, WS_POPUP, &main, 0, 0));
    ASSERT_TRUE(Create(book, framed, &host));
    // Shown before the main window, it stands alone (no owner of it is on the screen).
    book.ShowWindow(SW_SHOW);
    EXPECT_EQ(TransientOwner(book), nullptr);
    book.ShowWindow(SW_HIDE);
    // Shown after the main window: it belongs to the main window, to which every other
    // owned window belongs too (the window manager keeps them above it and brings the one
    // clicked to the front), not to the whole program (above every window of it).
    main.ShowWindow(SW_SHOW);
    book.ShowWindow(SW_SHOW);
    ASSERT_NE(Widget(main)->windowHandle(), nullptr);
    EXPECT_EQ(TransientOwner(book), Widget(main)->windowHandle());
    EXPECT_EQ(Widget(book)->windowType(), Qt::Tool);
    EXPECT_EQ(::GetParent(book.m_hWnd), host.m_hWnd);   // the program's owner stays
    book.DestroyWindow();
    host.DestroyWindow();
    main.DestroyWindow();
}

TEST(GuiTopLevel, AWindowWhoseOwnersAreHiddenStandsAlone)
{
    // The start-up shows play over a frame that is never shown: their window is the
    // program's window on the desktop (its own task-bar entry), transient for nothing.
    CWnd owner, show;
    ASSERT_TRUE(Create(owner, WS_OVERLAPPEDWINDOW, nullptr, 50, 50));
    ASSERT_TRUE(Create(show, WS_POPUP | WS_CAPTION | WS_VISIBLE, &owner, 640, 480));
    EXPECT_FALSE(Widget(owner)->isVisible());
    EXPECT_TRUE(Widget(show)->isVisible());
    EXPECT_EQ(TransientOwner(show), nullptr);
    EXPECT_EQ(Widget(show)->windowType(), Qt::Window);
    EXPECT_EQ(::GetParent(show.m_hWnd), owner.m_hWnd);
    // Once the owner shows, a window shown again belongs to it.
    show.ShowWindow(SW_HIDE);
    owner.ShowWindow(SW_SHOW);
    show.ShowWindow(SW_SHOW);
    EXPECT_EQ(TransientOwner(show), Widget(owner)->windowHandle());
    show.DestroyWindow();
    owner.DestroyWindow();
}

TEST(GuiTopLevel, AWindowWithoutASizingBorderKeepsTheSizeTheProgramGivesIt)
{
    struct Case {
        const char* name;
        DWORD style;
        bool fixed;
    };
    const Case cases[] = {
        {"dialog frame", WS_POPUP | WS_CAPTION | WS_SYSMENU, true},
        {"overlapped without sizing border", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, true},
        {"sizing border", WS_POPUP | WS_CAPTION | WS_THICKFRAME, false},
        {"main window", WS_OVERLAPPEDWINDOW, false},
        {"frameless popup", WS_POPUP, false},   // no frame, no handle: sized freely by the program
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CWnd w;
        ASSERT_TRUE(Create(w, k.style | WS_VISIBLE, nullptr, 300, 200));
        const QSize first = Widget(w)->size();
        EXPECT_EQ(FixedAt(w, first), k.fixed);
        EXPECT_EQ(AnySize(w), !k.fixed);
        // A new size from the program (a window that unfolds) is the one it keeps.
        w.SetWindowPos(nullptr, 0, 0, 360, 420, SWP_NOMOVE | SWP_NOZORDER);
        const QSize second = Widget(w)->size();
        EXPECT_NE(second, first);
        EXPECT_EQ(FixedAt(w, second), k.fixed);
        w.MoveWindow(5, 5, 250, 150);
        EXPECT_EQ(FixedAt(w, Widget(w)->size()), k.fixed);
        w.DestroyWindow();
    }
}

TEST(GuiTopLevel, AWindowKeepsItsSizeOnlyWhileItIsNeitherMaximisedNorFullScreen)
{
    CWnd w;
    ASSERT_TRUE(Create(w, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, nullptr, 300, 200));
    EXPECT_TRUE(FixedAt(w, QSize(300, 200)));
    w.ShowWindow(SW_SHOWMAXIMIZED);
    EXPECT_TRUE(AnySize(w));
    w.ShowWindow(SW_RESTORE);
    EXPECT_TRUE(FixedAt(w, Widget(w)->size()));
    // A sizing border given later frees it; taken away, it is fixed again.
    w.ModifyStyle(0, WS_THICKFRAME);
    EXPECT_TRUE(AnySize(w));
    w.ModifyStyle(WS_THICKFRAME, 0);
    EXPECT_TRUE(FixedAt(w, Widget(w)->size()));
    w.DestroyWindow();
}

// A maximised or full-screen window is the window manager's to size: a size or a style
// the program gives it meanwhile does not pin it to one size. Restored, it keeps its
// size again.
TEST(GuiTopLevel, AMaximisedOrFullScreenWindowStaysFreeWhenResizedOrRestyled)
{
    const struct {
        const char* name;
        DWORD style;
        Qt::WindowState state;
    } cases[] = {
        {"maximised", WS_POPUP | WS_CAPTION | WS_SYSMENU, Qt::WindowMaximized},
        {"full screen (a framed window without a caption)", WS_OVERLAPPED | WS_SYSMENU, Qt::WindowFullScreen},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CWnd w;
        ASSERT_TRUE(Create(w, k.style | WS_VISIBLE, nullptr, 300, 200));
        EXPECT_TRUE(FixedAt(w, QSize(300, 200)));
        w.ShowWindow(SW_SHOWMAXIMIZED);
        ASSERT_TRUE(Widget(w)->windowState() & k.state);
        w.ModifyStyle(0, WS_MINIMIZEBOX);
        EXPECT_TRUE(AnySize(w)) << "restyled";
        ASSERT_TRUE(Widget(w)->windowState() & k.state);
        // (The toolkit takes the state away once the program sets a size.)
        w.SetWindowPos(nullptr, 0, 0, 360, 420, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_TRUE(AnySize(w)) << "resized";
        w.ShowWindow(SW_RESTORE);
        EXPECT_FALSE(Widget(w)->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
        EXPECT_TRUE(FixedAt(w, Widget(w)->size()));
        w.DestroyWindow();
    }
}
