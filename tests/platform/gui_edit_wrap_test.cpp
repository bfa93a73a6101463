// Multi-line edits that wrap their words at their width: which styles wrap, the line
// messages counting the lines as the control lays them out, and the vertical scroll bar
// reaching the last of them.
#include "platform/afx.h"
#include "platform/gui_internal.h"
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kSentence[] = "The planets move along the ecliptic, the path the Sun follows through the "
                         "constellations of the zodiac in the course of a year.";

// A parent of its own for each case.
class EditWrap : public ::testing::Test {
protected:
    void SetUp() override
    {
        LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
        ASSERT_TRUE(parent.CreateEx(0, cls, "edits", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    }
    void TearDown() override
    {
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
    }
    HWND Edit(DWORD style, const char* text, int w = 120, int h = 60, CWnd* in = nullptr)
    {
        HWND e = ::CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | style, 10, 10, w, h,
                                  (in ? in : &parent)->m_hWnd, (HMENU)(INT_PTR)(100 + count++), nullptr, nullptr);
        ::SetWindowText(e, text);
        NXPumpMessages(5);
        return e;
    }
    CWnd parent;
    int count = 0;
};

QPlainTextEdit* Widget(HWND e)
{
    NXWindowHandle* w = NXWin(e);
    return w ? dynamic_cast<QPlainTextEdit*>(w->widget) : nullptr;
}

// How many lines the control lays its text out in at its width.
int LaidOutLines(QPlainTextEdit* pe)
{
    int lines = 0;
    for (QTextBlock b = pe->document()->firstBlock(); b.isValid(); b = b.next()) {
        pe->document()->documentLayout()->blockBoundingRect(b);
        lines += b.layout()->lineCount();
    }
    return lines;
}

std::string Line(HWND e, int line)
{
    char buf[512] = {};
    *(WORD*)buf = sizeof buf;
    const LRESULT n = ::SendMessage(e, EM_GETLINE, WPARAM(line), (LPARAM)buf);
    return std::string(buf, size_t(n));
}

}  // namespace

TEST_F(EditWrap, AMultiLineEditWrapsUnlessItScrollsSideways)
{
    const struct {
        DWORD style;
        bool wraps;
    } cases[] = {
        {ES_MULTILINE, true},
        {ES_MULTILINE | WS_BORDER | WS_VSCROLL | ES_READONLY, true},
        {ES_MULTILINE | WS_VSCROLL | ES_AUTOVSCROLL | ES_WANTRETURN, true},
        {ES_MULTILINE | ES_AUTOHSCROLL, false},
        {ES_MULTILINE | WS_HSCROLL, false},
        {ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN, false},   // a panel's list field
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
        HWND e = Edit(c.style, kSentence);
        QPlainTextEdit* pe = Widget(e);
        ASSERT_NE(pe, nullptr);
        const int shown = LaidOutLines(pe);
        EXPECT_EQ(shown > 1, c.wraps);
        // The line messages count the lines the control shows.
        EXPECT_EQ(::SendMessage(e, EM_GETLINECOUNT, 0, 0), LRESULT(shown));
        if (c.wraps) {
            // Lines end at a word's end: each but the last ends in the blank it broke at.
            for (int i = 0; i + 1 < shown; i++)
                EXPECT_EQ(Line(e, i).back(), ' ') << Line(e, i);
        }
    }
}

TEST_F(EditWrap, TheLineMessagesCountTheWrappedLinesAndCoverTheText)
{
    // Two lines of text: a sentence that wraps, a word longer than the box (broken where it
    // reaches the edge) and a short last line.
    const std::string text = std::string(kSentence) + "\r\n" + std::string(60, 'x') + "\r\nend";
    HWND e = Edit(ES_MULTILINE | WS_BORDER | WS_VSCROLL | ES_READONLY, text.c_str(), 150, 50);
    QPlainTextEdit* pe = Widget(e);
    ASSERT_NE(pe, nullptr);
    const int count = int(::SendMessage(e, EM_GETLINECOUNT, 0, 0));
    ASSERT_GT(count, 4);
    EXPECT_EQ(::SendMessage(e, EM_LINEINDEX, WPARAM(count), 0), -1);
    const QFontMetrics fm(pe->font());
    const int width = pe->viewport()->width();
    std::string joined;
    for (int i = 0; i < count; i++) {
        SCOPED_TRACE(i);
        const int start = int(::SendMessage(e, EM_LINEINDEX, WPARAM(i), 0));
        const std::string line = Line(e, i);
        // The lines follow one another: each starts where the text before it ends.
        ASSERT_EQ(start, int(joined.size())) << line;
        EXPECT_EQ(::SendMessage(e, EM_LINEFROMCHAR, WPARAM(start), 0), i);
        EXPECT_EQ(::SendMessage(e, EM_LINELENGTH, WPARAM(start), 0), LRESULT(line.size()));
        EXPECT_FALSE(line.empty());
        // Each line fits the box, its blank at a break aside.
        EXPECT_LE(fm.horizontalAdvance(QString::fromLatin1(line.c_str()).trimmed()), width) << line;
        joined += line;
        if (text.compare(joined.size(), 2, "\r\n") == 0)
            joined += "\r\n";
        // The end of a text line is on that line, not the next.
        if (i + 1 < count && joined.size() >= 2 && joined.compare(joined.size() - 2, 2, "\r\n") == 0) {
            EXPECT_EQ(::SendMessage(e, EM_LINEFROMCHAR, WPARAM(joined.size() - 2), 0), i);
        }
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(Line(e, count - 1), "end");

    // Scrolling counts the same lines: the last one can come to the top, no further.
    ::SendMessage(e, EM_LINESCROLL, 0, 100);
    EXPECT_EQ(::SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), count - 1);
    ::SendMessage(e, EM_LINESCROLL, 0, -100);
    EXPECT_EQ(::SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(EditWrap, TheScrollBarReachesTheLastWrappedLine)
{
    std::string text;
    for (int i = 0; i < 4; i++)
        text += std::string(kSentence) + " ";
    text += "Last.";
    HWND e = Edit(ES_MULTILINE | WS_BORDER | WS_VSCROLL | ES_READONLY, text.c_str(), 200, 50);
    QPlainTextEdit* pe = Widget(e);
    ASSERT_NE(pe, nullptr);
    QScrollBar* bar = pe->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    NXPumpMessages(5);
    QTextCursor end(pe->document());
    end.movePosition(QTextCursor::End);
    const QRect last = pe->cursorRect(end);
    EXPECT_GE(last.top(), 0);
    EXPECT_LE(last.bottom(), pe->viewport()->height());
    EXPECT_EQ(::SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), bar->maximum());
}

TEST_F(EditWrap, AHiddenEditCountsTheLinesItWillShow)
{
    CWnd hidden;
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, nullptr);
    ASSERT_TRUE(hidden.CreateEx(0, cls, "hidden", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
    HWND e = Edit(ES_MULTILINE | WS_BORDER | WS_VSCROLL, kSentence, 120, 60, &hidden);
    const LRESULT before = ::SendMessage(e, EM_GETLINECOUNT, 0, 0);
    hidden.ShowWindow(SW_SHOW);
    NXPumpMessages(5);
    EXPECT_GT(before, 1);
    EXPECT_EQ(before, ::SendMessage(e, EM_GETLINECOUNT, 0, 0));
    EXPECT_EQ(before, LRESULT(LaidOutLines(Widget(e))));
    hidden.DestroyWindow();
}

namespace {

// The lines the toolkit's own word wrap makes of one paragraph at a width, in a font.
std::vector<std::string> ToolkitLines(const std::string& text, const QFont& font, const QTextOption& option,
                                      qreal width)
{
    const QString s = QString::fromLatin1(text.c_str());
    QTextLayout layout(s, font);
    QTextOption wrap = option;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    std::vector<std::string> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.push_back(s.mid(line.textStart(), line.textLength()).toStdString());
    }
    layout.endLayout();
    return lines;
}

std::vector<std::string> ControlLines(HWND e)
{
    std::vector<std::string> lines;
    const int count = int(::SendMessage(e, EM_GETLINECOUNT, 0, 0));
    for (int i = 0; i < count; i++)
        lines.push_back(Line(e, i));
    return lines;
}

}  // namespace

TEST_F(EditWrap, TheLinesBreakWhereTheToolkitsWordWrapBreaksThemAtTheTextsWidth)
{
    // The text's width is the edit's less its frame and the margins either side. A word
    // longer than several lines is broken into pieces that fill the line, as the toolkit's
    // word wrap breaks it.
    std::string sentences;
    for (int i = 0; i < 3; i++)
        sentences += std::string(kSentence) + " ";
    std::string longWord;
    for (int i = 0; i < 90; i++)
        longWord += "Nimbolux";
    const std::string texts[] = {sentences, "Its name: " + longWord + " and then a few words more."};
    for (const std::string& text : texts)
        for (const int width : {90, 117, 150, 203}) {
            SCOPED_TRACE(testing::Message() << "width " << width << ": " << text.substr(0, 20));
            HWND e = Edit(ES_MULTILINE | WS_BORDER | WS_VSCROLL | ES_READONLY, text.c_str(), width, 80);
            QPlainTextEdit* pe = Widget(e);
            ASSERT_NE(pe, nullptr);
            const qreal textWidth = pe->viewport()->width() - 2 * pe->document()->documentMargin();
            ASSERT_GT(textWidth, 20);
            const std::vector<std::string> expected =
                ToolkitLines(text, pe->document()->defaultFont(), pe->document()->defaultTextOption(), textWidth);
            ASSERT_GT(expected.size(), 2u);
            EXPECT_EQ(ControlLines(e), expected);
            ::DestroyWindow(e);
        }
}

TEST_F(EditWrap, AWordTwiceAsLongTakesTwiceTheWorkToWrap)
{
    // Each line of a word longer than several lines is measured on its own: the work grows
    // with the word's length, not its square (a word of a megabyte froze the program).
    auto work = [&](size_t length) {
        const std::string word(length, 'x');
        const size_t before = NXWrapMeasuredCharacters();
        HWND e = Edit(ES_MULTILINE | WS_BORDER | WS_VSCROLL | ES_READONLY, word.c_str(), 200, 80);
        EXPECT_GT(::SendMessage(e, EM_GETLINECOUNT, 0, 0), 100);
        const size_t measured = NXWrapMeasuredCharacters() - before;
        ::DestroyWindow(e);
        return measured;
    };
    const size_t single = work(32 * 1024), twice = work(64 * 1024);
    EXPECT_GE(single, size_t(32 * 1024)) << "the word was not laid out";
    EXPECT_LE(twice, single * 5 / 2) << "32 kB: " << single << " characters measured, 64 kB: " << twice;
}
