// Controls in the Symbol font show its letters as the Greek ones the font draws, whether
// the font comes before or after the text.
#include "platform/afx.h"
#include "platform/gui_internal.h"
#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

QString Shown(HWND h)
{
    NXWindowHandle* w = NXWin(h);
    if (auto* l = w ? dynamic_cast<QLabel*>(w->widget) : nullptr)
        return l->text();
    if (auto* b = w ? dynamic_cast<QAbstractButton*>(w->widget) : nullptr)
        return b->text();
    return "?";
}

}  // namespace

TEST(SymbolFont, StaticsAndButtonsShowGreekLetters)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    HFONT symbol = CreateFont(15, 0, 0, 0, FW_BOLD, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Symbol");
    HFONT arial = CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    const struct {
        const char* cls;
        DWORD style;
    } controls[] = {{"STATIC", SS_LEFT}, {"BUTTON", BS_PUSHBUTTON}, {"BUTTON", BS_AUTOCHECKBOX}};
    for (const auto& c : controls) {
        SCOPED_TRACE(c.cls);
        HWND h = CreateWindow(c.cls, "W", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 40, 20, parent.GetSafeHwnd(), nullptr,
                              nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(Shown(h), QString("W"));
        SendMessage(h, WM_SETFONT, (WPARAM)symbol, FALSE);   // the font after the text
        EXPECT_EQ(Shown(h), QString(QChar(0x03A9)));        // Omega
        SetWindowText(h, "w a");                             // the text after the font
        EXPECT_EQ(Shown(h), QString::fromUtf16(u"\u03C9 \u03B1"));
        SendMessage(h, WM_SETFONT, (WPARAM)arial, FALSE);
        EXPECT_EQ(Shown(h), QString("w a"));
        DestroyWindow(h);
    }
    parent.DestroyWindow();
    DeleteObject(symbol);
    DeleteObject(arial);
}
