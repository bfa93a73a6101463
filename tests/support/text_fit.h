// The texts a window's controls cut: buttons, check boxes, radio buttons, group boxes and
// texts measured in the fonts their windows give them, at the sizes they have.
#pragma once
#include "platform/afx.h"
#include "platform/gui_internal.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <string>
#include <vector>

namespace textfit {

// A control's text as it is drawn: "&&" shows one '&', a single '&' underlines the next
// letter and is not drawn.
inline QString DrawnText(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// The texts among a window's children (at any depth, past the windows of skip) that their
// controls cut: each as "where: "text" (id) needs W x H pixels, has W x H".
inline void CutTexts(HWND parent, const std::string& where, std::vector<std::string>& out, const std::vector<HWND>& skip = {})
{
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!(::GetWindowLong(c, GWL_STYLE) & WS_VISIBLE) || std::find(skip.begin(), skip.end(), c) != skip.end())
            continue;
        NXWindowHandle* w = NXWin(c);
        QWidget* widget = w ? w->widget : nullptr;
        if (!widget)
            continue;
        CutTexts(c, where, out);
        const DWORD style = DWORD(::GetWindowLong(c, GWL_STYLE));
        QString text;
        int needsWidth = 0, needsHeight = 0;
        const int width = widget->width(), height = widget->height();
        if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
            const DWORD kind = style & BS_TYPEMASK;
            text = DrawnText(button->text());
            if (text.isEmpty() || kind == BS_OWNERDRAW)
                continue;
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            option.rect = button->rect();
            const bool check = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
            const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
            const int advance = button->fontMetrics().horizontalAdvance(text);
            if (check || radio) {
                const QRect contents = button->style()->subElementRect(
                    radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
                needsWidth = contents.left() + advance;
            } else {
                const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
                needsWidth = advance + (width - contents.width());
            }
        } else if (auto* group = dynamic_cast<QGroupBox*>(widget)) {
            text = DrawnText(group->title());
            if (text.isEmpty())
                continue;
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            option.rect = group->rect();
            const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                               QStyle::SC_GroupBoxLabel, group);
            needsWidth = label.left() + group->fontMetrics().horizontalAdvance(text);
        } else if (auto* label = dynamic_cast<QLabel*>(widget)) {
            text = label->text();
            if (text.isEmpty() || !label->pixmap().isNull())
                continue;
            const QRect box = label->contentsRect();
            const QFontMetrics fm = label->fontMetrics();
            // Every line down to the last one's baseline: what falls below it is no more
            // than the descenders' ends.
            if (label->wordWrap()) {
                const QRect used = fm.boundingRect(QRect(0, 0, box.width(), 100000),
                                                   int(label->alignment()) | Qt::TextWordWrap, text);
                needsWidth = used.width() + (width - box.width());
                needsHeight = used.height() - fm.descent() + (height - box.height());
            } else {
                needsWidth = fm.horizontalAdvance(text) + (width - box.width());
                needsHeight = fm.ascent() + (height - box.height());
            }
        } else {
            continue;
        }
        if (needsWidth > width || needsHeight > height)
            out.push_back(where + ": \"" + text.toStdString() + "\" (" + std::to_string(::GetDlgCtrlID(c)) +
                          ") needs " + std::to_string(needsWidth) +
                          (needsHeight ? " x " + std::to_string(needsHeight) : std::string()) + " pixels, has " +
                          std::to_string(width) + " x " + std::to_string(height));
    }
}

inline std::string Lines(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

}  // namespace textfit
