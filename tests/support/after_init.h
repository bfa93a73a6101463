// Drives the program's dialogs from inside their modal loops through the dialog base's
// after-init seam (CDialog::s_pfnAfterInit): each dialog class gets its own script, and a
// dialog of any other class that opens meanwhile passes untouched.
#pragma once
#include "platform/doc_dialog.h"
#include <algorithm>
#include <vector>

namespace after_init_detail {
using Runner = bool (*)(CDialog* dialog);
inline std::vector<Runner>& Runners()
{
    static std::vector<Runner> runners;
    return runners;
}
template <class D>
void (*&ScriptOf())(D*)
{
    static void (*script)(D*) = nullptr;
    return script;
}
inline void Dispatch(CDialog* dialog)
{
    for (Runner run : std::vector<Runner>(Runners()))
        if (run(dialog))
            return;
}
}  // namespace after_init_detail

// Runs script with every dialog of class D (or derived from it) once it is initialised;
// null takes D's script away. The seam is cleared when no class has a script.
template <class D>
void SetAfterInit(void (*script)(D* dialog))
{
    using namespace after_init_detail;
    ScriptOf<D>() = script;
    const Runner run = [](CDialog* dialog) {
        D* d = dynamic_cast<D*>(dialog);
        if (!d || !ScriptOf<D>())
            return false;
        ScriptOf<D>()(d);
        return true;
    };
    std::vector<Runner>& runners = Runners();
    runners.erase(std::remove(runners.begin(), runners.end(), run), runners.end());
    if (script)
        runners.push_back(run);
    CDialog::s_pfnAfterInit = runners.empty() ? nullptr : Dispatch;
}
