// A popup menu whose owner window goes while the menu is open (the program's own code, a
// timer or a script closing it): the menu goes with it, and the run ends with nothing
// chosen instead of with a menu that no longer exists.
#include "platform/afx.h"
#include "platform/gui_internal.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>

TEST(MenuPopup, AnOwnerThatGoesWhileItsMenuIsOpenEndsTheMenuWithNothingChosen)
{
    CWnd owner;
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(owner.CreateEx(0, cls, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    const HWND handle = owner.GetSafeHwnd();
    // The menu opens over the active owner, as a right click on it opens it. Until then the
    // window system may still deliver what earlier windows left: the activation of a window
    // gone meanwhile leaves the program with no active window, and that closes open menus.
    QWidget* const shownOwner = NXWin(handle)->widget->window();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (QApplication::activeWindow() != shownOwner && std::chrono::steady_clock::now() < limit)
        QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), shownOwner);
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 7, "Text"));
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!QApplication::activePopupWidget())
            return;
        shown = true;
        poll.stop();
        owner.DestroyWindow();
    });
    poll.start(10);
    // However the popup was left, it is closed within ten seconds; the timer ends with the
    // case, so that it never closes the menu of a case after it.
    QObject thisCase;
    QTimer::singleShot(10000, &thisCase, [] {
        while (QWidget* p = QApplication::activePopupWidget())
            p->close();
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), 0);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
