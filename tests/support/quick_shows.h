// The hook every test program installs to end the start-up shows at once, and a scope
// that lets them play.
#pragma once
#include "platform/afx.h"
#include "platform/doc_dialog.h"

struct QuickShows {
    static NXModalShowHook Hook();
    // While it lives the shows play (or end the way the given hook says).
    struct Off {
        explicit Off(NXModalShowHook instead = nullptr) : old(NXSetModalShowHook(instead)) {}
        ~Off() { NXSetModalShowHook(old); }
        Off(const Off&) = delete;
        Off& operator=(const Off&) = delete;
        NXModalShowHook old;
    };
};
