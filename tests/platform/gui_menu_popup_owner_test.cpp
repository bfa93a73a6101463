// A popup menu whose owner window goes while the menu is open (the program's own code, a
// timer or a script closing it): the menu goes with it, and the run ends with nothing
// chosen instead of with a menu that no longer exists.
#include "platform/afx.h"
#include "platform/gui_internal.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <chrono>

// The same when a choice was made just before the owner went (the item chosen, then the
// owner closed before the run ended): the choice is neither returned nor sent to the window
// that is gone.
TEST(MenuPopup, AnOwnerThatGoesWhileItsMenuIsOpenEndsTheMenuWithNothingChosen)
{
    struct Case {
        const char* name;
        bool choose;   // the item is chosen before the owner goes
        UINT flags;
    };
    const Case cases[] = {
        {"nothing chosen, the choice returned", false, TPM_RETURNCMD},
        {"chosen, the choice returned", true, TPM_RETURNCMD},
        {"nothing chosen, the choice sent", false, 0},
        {"chosen, the choice sent", true, 0},
    };
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWnd owner;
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
        bool shown = false, chose = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* const popup = QApplication::activePopupWidget();
            if (!popup)
                return;
            shown = true;
            poll.stop();
            if (c.choose) {
                if (auto* open = qobject_cast<QMenu*>(popup); open && !open->actions().isEmpty()) {
                    open->actions().front()->trigger();
                    chose = true;
                }
            }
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
        EXPECT_EQ(menu.TrackPopupMenu(c.flags, 10, 10, &owner), 0);
        EXPECT_TRUE(shown);
        EXPECT_EQ(chose, c.choose);
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}
