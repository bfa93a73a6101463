// Texts that come from files, names and pages are shown as given: a message box, a tool
// tip and a window title never read them as markup.
#include "platform/afx.h"
#include "platform/gui_internal.h"
#include "tests/support/gui_testing.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <string>

namespace {

// Texts a file or a name may hold that the toolkit would draw differently as markup.
const char* const kMarkup[] = {
    "<b>Mars</b>",
    "Settings <img src=\"/nowhere/picture.png\" width=200 height=200>.NX3",
    "Sun &amp; Moon",
    "<a href=\"x\">link</a> <i>text</i>",
};

// The width the label needs for its text drawn as given.
int LiteralWidth(const QLabel& label)
{
    return QFontMetrics(label.font()).horizontalAdvance(label.text());
}

template <class F> bool PumpUntil(F pred)
{
    for (int i = 0; i < 200 && !pred(); ++i)
        NXPumpMessages(10);
    return pred();
}

} // namespace

TEST(GuiPlainText, AMessageBoxShowsItsTextAsGiven)
{
    NXMessageBoxTestHook old = NXSetMessageBoxTestHook(nullptr);
    for (const char* text : kMarkup) {
        SCOPED_TRACE(text);
        QString shown;
        int needed = 0, given = -1;
        bool plain = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                shown = label->text();
                plain = label->textFormat() == Qt::PlainText;
                label->setWordWrap(false);
                needed = LiteralWidth(*label);
                given = label->sizeHint().width();
            }
            box->done(QMessageBox::Ok);
        });
        EXPECT_EQ(::MessageBox(nullptr, text, "Nimbolux 3", MB_OK | MB_ICONEXCLAMATION), IDOK);
        EXPECT_EQ(shown, QString::fromUtf8(text));
        EXPECT_TRUE(plain);
        // What the label lays out is every character of the text (markup would lay out less,
        // or a picture).
        EXPECT_GE(given, needed);
    }
    NXSetMessageBoxTestHook(old);
}

TEST(GuiPlainText, AToolTipShowsItsTextAsGiven)
{
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, cls, "panel", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    CButton button;
    ASSERT_TRUE(button.Create("Go", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 30), &parent, 101));
    for (const char* text : kMarkup) {
        SCOPED_TRACE(text);
        CToolTipCtrl tip;
        ASSERT_TRUE(tip.Create(&parent, 0));
        tip.AddTool(&button, text);
        MSG m{};
        m.hwnd = button.m_hWnd;
        m.message = WM_MOUSEMOVE;
        m.lParam = MAKELPARAM(5, 5);
        tip.RelayEvent(&m);
        tip.Popup();
        ASSERT_TRUE(PumpUntil([&] { return tip.IsWindowVisible() != FALSE; }));
        auto* label = qobject_cast<QLabel*>(NXWin(tip.m_hWnd)->widget);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(text));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_GE(label->width(), LiteralWidth(*label));
        tip.DestroyWindow();
    }
    parent.DestroyWindow();
}

TEST(GuiPlainText, AWindowTitleShowsItsTextAsGiven)
{
    // The toolkit's placeholder for a modified mark is a text like any other in a title.
    const char* const titles[] = {"Notes [*].NX3", "[*]", "a [*][*] b", "<b>Sky</b> - Default.NX3"};
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    for (const char* title : titles) {
        SCOPED_TRACE(title);
        CWnd w;
        ASSERT_TRUE(w.CreateEx(0, cls, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
        QWindow* window = NXWin(w.m_hWnd)->widget->windowHandle();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->title(), QString::fromUtf8(title));
        w.SetWindowText(title);
        EXPECT_EQ(window->title(), QString::fromUtf8(title));
        CString back;
        w.GetWindowText(back);
        EXPECT_STREQ((LPCSTR)back, title);
        w.DestroyWindow();
    }
}
