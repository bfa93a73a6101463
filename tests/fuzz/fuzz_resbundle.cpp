// Resource bundles are read from a file beside the program: any bytes must be refused or read safely.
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
    }
    return 0;
}
