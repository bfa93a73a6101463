// The whole program in the built data tree with the tour player in reach: its recorder
// window and button bar, a click on one of the bar's buttons, and the command language's
// clock, which the tests replace with one they step themselves.
#pragma once
#include "app/mainfrm.h"
#include "app/mrecorder.h"
#include "app/tourbar.h"
#include "document/command.h"
#include "tests/app/view_fixture.h"

namespace viewtest {

class TourPlayerFixture : public DataTreeFixture {
protected:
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

    decltype(g_CommandLanguageServices.clock) savedClock = nullptr;
};

}  // namespace viewtest
