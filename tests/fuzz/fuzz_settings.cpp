// Settings files (.nx3 and the previous version's .nxd/.nxs/.nxb) from arbitrary bytes.
#include "app/docstate.h"
#include "app/settingsfile.h"
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A file the decoder accepts must be written back byte for byte.
    DisplaySettings display;
    SettingsFileBody body;
    if (DecodeSettingsFile(data, size, display, body) == SettingsReadResult::Ok) {
        const auto again = EncodeSettingsFile(display, body);
        if (again.size() != kSettingsFileSize || std::memcmp(again.data(), data, kSettingsFileSize) != 0)
            std::abort();
    }
    static DocumentState* doc = [] {
        auto* d = new DocumentState;
        d->InitNewDocument();
        return d;
    }();
    DocumentState copy = *doc;
    const SettingsLoadResult r = copy.LoadSettingsBytes(data, size, "fuzz.nx3", 1024);
    if (r.Ok())
        (void)copy.SaveSettingsBytes();
    return 0;
}
