// The whole program in the built data tree with the tour player in reach: its recorder
// window and button bar, a click on one of the bar's buttons, and the command language's
// clock, which the tests replace with one they step themselves.
#pragma once
#include "app/mainfrm.h"
#include "app/mrecorder.h"
#include "app/tourbar.h"
#include "document/cmdtargets.h"
#include "document/command.h"
#include "platform/gui_internal.h"
#include "tests/app/view_fixture.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <string>

namespace viewtest {

class TourPlayerFixture : public DataTreeFixture {
protected:
    // The program started in the data tree with a new document's settings; the caller
    // looks for a fatal failure.
    void StartWithNewDocument(const char* prefix)
    {
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree(prefix, d);
    }
    // Sets the command language's clock to `clock` until the test's end.
    void ReplaceClock(decltype(g_CommandLanguageServices.clock) clock)
    {
        savedClock = g_CommandLanguageServices.clock;
        g_CommandLanguageServices.clock = clock;
    }
    void TearDown() override
    {
        if (frame && frame->RecorderWindow() && frame->RecorderWindow()->GetSafeHwnd())
            frame->RecorderWindow()->DestroyWindow();
        // The commentary outlives the program in a test process: a tour's sound still
        // playing would hold back the next case's automatic play.
        if (g_CommentaryWave && g_CommentaryWave->IsPlaying())
            g_CommentaryWave->Stop();
        CancelCommands();
        g_CommandLanguageServices.clock = savedClock;
        DataTreeFixture::TearDown();
    }
    CMRecorderWnd* Window() const { return dynamic_cast<CMRecorderWnd*>(frame->RecorderWindow()); }
    CTourPlayerBar* Bar() const { return Window() ? Window()->GetBar() : nullptr; }
    // Clicks the bar's button `code`; false when it is missing or not ready for a click.
    bool Click(int code)
    {
        CBitmapTab* tab = Bar()->Tab(code);
        if (!tab || tab->GetState() != CBitmapTab::Normal)
            return false;
        tab->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        return true;
    }

    // Types into an edit box as the keyboard does, key presses on its widget: Ctrl+A
    // first when `selectAll` (what is typed then replaces the box's text), then the text
    // (letters, digits, blanks and punctuation).
    static void TypeInto(CEdit& box, const std::string& text, bool selectAll = false)
    {
        NXWindowHandle* w = NXWin(box.m_hWnd);
        QWidget* widget = w ? w->widget : nullptr;
        ASSERT_NE(widget, nullptr);
        widget->setFocus();
        auto key = [widget](int code, Qt::KeyboardModifiers mods, const QString& s) {
            QKeyEvent press(QEvent::KeyPress, code, mods, s);
            QKeyEvent release(QEvent::KeyRelease, code, mods, s);
            QCoreApplication::sendEvent(widget, &press);
            QCoreApplication::sendEvent(widget, &release);
        };
        if (selectAll)
            key(Qt::Key_A, Qt::ControlModifier, QString());
        for (char c : text) {
            const int code = c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : c == ' ' ? Qt::Key_Space : int(c);
            key(code, Qt::NoModifier, QString(QChar::fromLatin1(c)));
        }
    }

    decltype(g_CommandLanguageServices.clock) savedClock = nullptr;
};

}  // namespace viewtest
