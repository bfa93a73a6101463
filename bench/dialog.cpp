// Dialog creation: a template of 60 controls of every kind made into a dialog and shown
// (target: under 20 ms each).
#include "platform/afx.h"
#include "platform/core_dlgtemplate.h"
#include "platform/core_resources.h"
#include "platform/doc_dialog.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {
// Times building a dialog from an in-memory template until it is visible. AddTemplate must run
// first, because it registers the resource under kTemplate, the same number each CDialog is then
// created from. Every pass makes a fresh dialog, shows it and paints it, then tears it down with
// the clock stopped. The static object here picks the offscreen platform before main, and an
// already set QT_QPA_PLATFORM wins.
struct Offscreen {
    Offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
} g_offscreen;

const UINT kTemplate = 31000;

// Ten rows of six controls: static, edit, check box, list box, combo box, track bar.
void AddTemplate()
{
    NXDlgTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    t.cx = 420;
    t.cy = 250;
    t.pointSize = 8;
    t.face = "MS Sans Serif";
    t.caption = "Sixty controls";
    struct Kind {
        const char* cls;
        DWORD style;
        short cx, cy;
    } kinds[] = {
        {"Static", SS_LEFT, 40, 8},
        {"Edit", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 60, 12},
        {"Button", BS_AUTOCHECKBOX | WS_TABSTOP, 60, 10},
        {"ListBox", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 70, 22},
        {"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 70, 60},
        {"msctls_trackbar32", WS_TABSTOP, 70, 14},
    };
    // Ids run on across rows, so they stay unique: 1000 to 1059.
    WORD id = 1000;
    for (int row = 0; row < 10; row++) {
        short x = 4;
        for (const Kind& k : kinds) {
            NXDlgItem c;
            c.cls = k.cls;
            c.style = WS_CHILD | WS_VISIBLE | k.style;
            c.x = x;
            // Rows are 24 units apart: the last starts at 4 + 9 * 24 = 220, and its 22-unit list
            // box ends at 242, inside the height of 250.
            c.y = (short)(4 + row * 24);
            c.cx = k.cx;
            c.cy = k.cy;
            c.id = id++;
            c.text = "Item";
            t.items.push_back(c);
            x = (short)(x + k.cx + 4);
        }
    }
    const std::string rec = NXWriteDlgTemplate(t);
    NXProgramModule()->AddResource(RT_DIALOG, MAKEINTRESOURCE(kTemplate), rec.data(), (DWORD)rec.size());
}
} // namespace

static void BM_CreateDialogOf60Controls(benchmark::State& state)
{
    AddTemplate();
    for (auto _ : state) {
        CDialog dlg(kTemplate);
        if (!dlg.Create(kTemplate)) {
            state.SkipWithError("the dialog could not be created");
            // After SkipWithError the loop has to be left explicitly.
            break;
        }
        dlg.ShowWindow(SW_SHOW);
        // Paints now, so that drawing falls inside the timed part.
        dlg.UpdateWindow();
        state.PauseTiming();
        dlg.DestroyWindow();
        NXPumpMessages(0);   // lets the toolkit free the widgets
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateDialogOf60Controls)->Unit(benchmark::kMillisecond);
