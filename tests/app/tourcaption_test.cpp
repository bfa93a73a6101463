// The caption box of the tour player in the running program, with the sample tours the
// build wrote: each frame's caption is laid out whole in the box, its words wrapped at the
// box's width, and the box's scroll bar reaches its last line.
#include "app/mainfrm.h"
#include "app/mrecorder.h"
#include "app/tourbar.h"
#include "document/cmdtargets.h"
#include "platform/gui_internal.h"
#include "view_fixture.h"
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <string>

namespace {

uint32_t g_now = 0;
uint32_t FakeClock() { return g_now += 50; }

class TourCaption : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_tourcaption_", d);
        if (HasFatalFailure())
            return;
        savedClock = g_CommandLanguageServices.clock;
        g_CommandLanguageServices.clock = FakeClock;
    }
    void TearDown() override
    {
        if (frame && frame->RecorderWindow() && frame->RecorderWindow()->GetSafeHwnd())
            frame->RecorderWindow()->DestroyWindow();
        CancelCommands();
        g_CommandLanguageServices.clock = savedClock;
        DataTreeFixture::TearDown();
    }
    CMRecorderWnd* Window() const { return dynamic_cast<CMRecorderWnd*>(frame->RecorderWindow()); }
    // Runs the frame's block and motion to their end, then presses Next as the user would.
    bool Next()
    {
        for (int i = 0; i < 100000 && (IsBlockRunning() || IsMotionActive()); ++i) {
            StepBlock();
            TickMotion();
        }
        CBitmapTab* tab = Window()->GetBar()->Tab(kPlayerNext);
        if (!tab || tab->GetState() != CBitmapTab::Normal)
            return false;
        tab->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        return true;
    }

    decltype(g_CommandLanguageServices.clock) savedClock = nullptr;
};

// The caption as the box lays it out: every character on a laid-out line, one line after
// another, none wider than the box; with the scroll bar at its end the last line shows.
void ExpectShownWhole(CEdit& box, const std::string& caption)
{
    NXWindowHandle* w = NXWin(box.m_hWnd);
    auto* pe = w ? dynamic_cast<QPlainTextEdit*>(w->widget) : nullptr;
    ASSERT_NE(pe, nullptr);
    ASSERT_EQ(pe->toPlainText().toStdString(), caption);
    const double room = pe->viewport()->width() - 2 * pe->document()->documentMargin();
    int lines = 0;
    for (QTextBlock b = pe->document()->firstBlock(); b.isValid(); b = b.next()) {
        pe->document()->documentLayout()->blockBoundingRect(b);
        const QTextLayout* layout = b.layout();
        int next = 0;
        for (int i = 0; i < layout->lineCount(); ++i, ++lines) {
            const QTextLine line = layout->lineAt(i);
            EXPECT_EQ(line.textStart(), next) << "line " << lines;
            next = line.textStart() + line.textLength();
            EXPECT_LE(line.naturalTextWidth(), room)
                << "line " << lines << ": " << b.text().mid(line.textStart(), line.textLength()).toStdString();
        }
        EXPECT_EQ(next, b.length() - 1) << "characters left off the layout";
    }
    EXPECT_EQ(box.GetLineCount(), lines);
    QScrollBar* bar = pe->verticalScrollBar();
    bar->setValue(bar->maximum());
    QTextCursor end(pe->document());
    end.movePosition(QTextCursor::End);
    const QRect last = pe->cursorRect(end);
    EXPECT_GE(last.top(), 0);
    EXPECT_LE(last.bottom(), pe->viewport()->height());
    bar->setValue(0);
}

}  // namespace

TEST_F(TourCaption, EachSampleCaptionIsShownWholeInTheBox)
{
    size_t wrapped = 0;
    for (const char* name : {"Solar", "Winter"}) {
        SCOPED_TRACE(name);
        const std::string params = std::string("MEDIA:Tours:") + name + ".gtr;" + name + ";0;";
        frame->SendMessage(UM_OPEN_TOUR, 0, LPARAM(params.c_str()));
        CMRecorderWnd* w = Window();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->IsWindowVisible());
        for (int k = 0; k < w->GetFrameCount(); ++k) {
            if (k > 0) {
                ASSERT_TRUE(Next()) << k;
            }
            NXPumpMessages(2);
            const std::string caption(w->GetCaptionText());
            SCOPED_TRACE(caption);
            ASSERT_FALSE(caption.empty());
            ExpectShownWhole(w->CaptionEdit(), caption);
            wrapped += w->CaptionEdit().GetLineCount() > 1;
        }
        w->SendMessage(WM_COMMAND, 18);  // Close
        ASSERT_EQ(frame->RecorderWindow(), nullptr);
    }
    // The samples' longer captions take more than one line.
    EXPECT_GT(wrapped, 0u);
}
