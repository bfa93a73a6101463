// An owner-drawn item in the toolkit's popup: shown at its measured size with the picture
// its menu draws, and chosen by a click on it.
#include "platform/afx.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidgetAction>

namespace {

class GreenMenu : public CMenu {
public:
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override
    {
        mis->itemWidth = 80;
        mis->itemHeight = 20;
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        HBRUSH brush = CreateSolidBrush(RGB(0, 200, 0));
        FillRect(dis->hDC, &dis->rcItem, brush);
        DeleteObject(brush);
    }
};

}  // namespace

TEST(MenuPopup, AnOwnerDrawnItemShowsItsPictureAtItsSizeAndAClickChoosesIt)
{
    CWnd owner;
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(owner.CreateEx(0, cls, "owner", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    GreenMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 7, "Text"));
    ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW, 8));
    QSize shown;
    QRgb middle = 0;
    bool found = false;
    // The timers end with the case, so that none of them acts on the menu of a case after it.
    QObject thisCase;
    QTimer::singleShot(0, &thisCase, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        for (QAction* a : popup->actions()) {
            auto* wa = qobject_cast<QWidgetAction*>(a);
            QWidget* item = wa ? wa->defaultWidget() : nullptr;
            if (!item)
                continue;
            found = true;
            shown = item->size();
            middle = item->grab().toImage().pixel(40, 10);
            const QPointF at(40, 10);
            QMouseEvent release(QEvent::MouseButtonRelease, at, item->mapToGlobal(at), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(item, &release);
            return;
        }
    });
    // However the popup was left, it is closed within two seconds.
    QTimer::singleShot(2000, &thisCase, [] {
        while (QWidget* p = QApplication::activePopupWidget())
            p->close();
    });
    const UINT chosen = UINT(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner));
    EXPECT_TRUE(found);
    EXPECT_EQ(shown, QSize(80, 20));
    EXPECT_EQ(qGreen(middle), 200);
    EXPECT_EQ(qRed(middle), 0);
    EXPECT_EQ(chosen, 8u);
    owner.DestroyWindow();
}
