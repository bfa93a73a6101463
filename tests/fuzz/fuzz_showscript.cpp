// Show scripts from outside (the logo's, the start screen's and the lectures' main scripts
// and option button scripts) played by the presentation players: each input is a main
// script and a button script. A show set up as the logo is (no buttons, closing at its end)
// opens and runs to its end on a clock of its own; one set up as the start screen is
// (option buttons, progress controls) opens and is driven through its entries, options,
// progress bar and items. A logo that stays open must have an item to play (it never waits
// on an empty window), and no show stands on a row outside its script.
#include "document/mediapaths.h"
#include "fuzz_files.h"
#include "media/players/presentation.h"
#include "mediaobjects/mediaitem.h"
#include "mediaobjects/mediaview.h"
#include "platform/afx.h"
#include "platform/mmsystem.h"
#include "platform/qtmovie.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

DWORD g_now = 100000;
DWORD Now() { return g_now; }
int AnswerBox(LPCSTR, LPCSTR, UINT) { return IDOK; }

// A show that records how it closes instead of ending.
class Show : public CPresentationDialog {
public:
    explicit Show(const char* script) : CPresentationDialog(IDD_PRESENTATION, nullptr, script) {}
    int closed = 0;

protected:
    void Close(int result) override { closed = result; }
};

void Prepare()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static CWinApp* app = new CWinApp("show script fuzzer");
    (void)app;
    NXSetMessageBoxTestHook(AnswerBox);
    // Media paths resolve into the fuzzer's folder only.
    const std::string& folder = nxfuzz::Folder();
    SetProgramFolder(folder.c_str(), folder.size());
    SetCDFolder(folder.c_str(), folder.size());
    std::filesystem::create_directories(folder + "MEDIA");
    MediaItem::s_pfnTickCount = Now;
    QTSetMovieClock(Now);
    NXWaveOutUseSilentDevice(true);
    NXWaveOutSetClock(Now);
}

void CheckRow(const CPresentationDialog& show)
{
    if (show.GetCurrentRow() < 0 || show.GetCurrentRow() > show.GetRowCount())
        std::abort();
}

// The clock moves on a second at a time and the play area looks at its item, as its
// timer does.
void Step(CPresentationDialog& show)
{
    g_now += 1000;
    if (CTWDualView* view = show.GetPlayView(); view && view->GetSafeHwnd())
        view->SendMessage(WM_TIMER, CTWView::kPollTimer);
    CheckRow(show);
}

void Press(CWnd* view)
{
    if (view && view->GetSafeHwnd())
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = (Prepare(), true);
    (void)prepared;
    const std::vector<std::vector<uint8_t>> files = nxfuzz::SplitFiles(data, size, 2);
    nxfuzz::WriteFile(nxfuzz::Folder() + "MEDIA/script.txt", files[0]);
    nxfuzz::WriteFile(nxfuzz::Folder() + "MEDIA/buttons.txt", files[1]);

    {
        // As the logo: closes at its end, on a click and on Escape.
        Show logo("Media:script.txt");
        logo.SetWindowRect(0, 0, 64, 48);
        logo.SetPlayViewRect(0, 0, 64, 48);
        logo.SetAutoPlay();
        logo.SetFlags(kShowCloseAtEnd | kShowClickCloses | kShowEscapeCloses);
        logo.Create(IDD_PRESENTATION, nullptr);
        // Open, it plays an item; otherwise it has ended.
        if (logo.closed == 0 && (logo.IsFinished() || !logo.IsPlaying()))
            std::abort();
        CheckRow(logo);
        for (int i = 0; i < 32 && logo.closed == 0 && !logo.IsFinished(); ++i)
            Step(logo);
        if (logo.GetSafeHwnd())
            logo.DestroyWindow();
    }
    {
        // As the start screen: option buttons and progress controls.
        Show start("Media:script.txt");
        start.SetWindowRect(0, 0, 64, 48);
        start.SetPlayViewRect(0, 0, 32, 32);
        start.SetButtonScript("Media:buttons.txt", TRUE);
        start.SetProgressPicture("Media:progress.pic", 0, 32, 48, 8);
        start.SetAutoPlay();
        start.SetFlags(kShowEscapeCloses);
        start.Create(IDD_PRESENTATION, nullptr);
        if (start.GetSafeHwnd() && start.closed == 0) {
            CheckRow(start);
            if (start.GetOptionCount() < 0)
                std::abort();
            for (int n : {-1, 0, 1, 2, 3, 7, 100, 101}) {
                start.GoToEntry(n);
                CheckRow(start);
            }
            for (int n = 1; n <= 6; ++n) {
                Press(start.GetOption(n));
                CheckRow(start);
                Step(start);
            }
            if (CTWSliderView* bar = start.GetProgressBar(); bar && bar->GetSafeHwnd())
                for (int x : {0, 1, 11, 24, 47, 60})
                    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 4));
            CheckRow(start);
            Press(start.GetProgressButton());   // pause
            Step(start);
            Press(start.GetProgressButton());   // play
            for (int i = 0; i < 16 && !start.IsFinished(); ++i)
                Step(start);
        }
        if (start.GetSafeHwnd())
            start.DestroyWindow();
    }
    // The views' widgets go when the event loop next runs, as in the program.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
