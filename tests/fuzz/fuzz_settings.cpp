// Settings files (.nx3 and the previous version's .nxd/.nxs/.nxb) from arbitrary bytes.
#include "document/docstate.h"
#include "document/settingsfile.h"
#include "platform/afx.h"
#include <cstdlib>
#include <cstring>

namespace {
// Warnings about the values read (a date out of range ...) are answered, not shown.
int Answer(LPCSTR, LPCSTR, UINT) { return IDOK; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A file the decoder accepts is written back so that it reads the same: decoding the
    // written file and writing it again gives the same bytes. (A file is not always written
    // back byte for byte: a selection whose first two bytes are zero reads as a catalogue
    // index, whichever way its other bytes were written.)
    DisplaySettings display;
    SettingsFileBody body;
    if (DecodeSettingsFile(data, size, display, body) == SettingsReadResult::Ok) {
        const auto once = EncodeSettingsFile(display, body);
        DisplaySettings display2;
        SettingsFileBody body2;
        if (once.size() != kSettingsFileSize ||
            DecodeSettingsFile(once.data(), once.size(), display2, body2) != SettingsReadResult::Ok)
            std::abort();
        const auto twice = EncodeSettingsFile(display2, body2);
        if (twice != once || std::memcmp(&display, &display2, sizeof display) != 0)
            std::abort();
    }
    static DocumentState* doc = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);  // beeps and boxes need no display
        NXSetMessageBoxTestHook(Answer);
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
