// Resource bundles are read from a file beside the program: any bytes must be refused or read
// safely, and so must the dialog templates inside them.
#include "platform/core_dlgtemplate.h"
#include "platform/core_resources.h"
#include "platform/windows.h"
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<NXModule> m(NXModule::ParseBundle(data, size));
    if (m) {
        char buf[64];
        LoadString(m.get(), 1, buf, sizeof buf);
        HRSRC r = FindResource(m.get(), MAKEINTRESOURCE(1), RT_RCDATA);
        if (r)
            (void)SizeofResource(m.get(), r);
        if (HRSRC d = FindResource(m.get(), MAKEINTRESOURCE(1), RT_DIALOG)) {
            NXDlgTemplate t;
            if (NXReadDlgTemplate(LockResource(LoadResource(m.get(), d)), SizeofResource(m.get(), d), t))
                (void)NXWriteDlgTemplate(t);
        }
    }
    // The same bytes taken as a template on their own.
    NXDlgTemplate t;
    if (NXReadDlgTemplate(data, size, t)) {
        const std::string again = NXWriteDlgTemplate(t);
        if (again.size() != size)
            __builtin_trap();   // what was read must write back to the same record
    }
    return 0;
}
