// The installation's settings file TOLVAR.INI from outside: every key the program reads
// is read as text and as a number, with buffers of every small size; a key written
// afterwards reads back as written and the other keys keep their values.
#include "fuzz_files.h"
#include "platform/afx.h"
#include <cstring>
#include <filesystem>
#include <string>

namespace {
const char* const kKeys[] = {"Alignment", "CDPath", "Home", "Sections", "ShowTooltips", "USER", "WorkDir", nullptr};
const char kSection[] = "Nimbolux 3";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string file = [] {
        // The settings folder is $XDG_CONFIG_HOME/nimbolux: the fuzzer's own folder.
        setenv("XDG_CONFIG_HOME", nxfuzz::Folder().c_str(), 1);
        std::filesystem::create_directories(nxfuzz::Folder() + "nimbolux");
        return nxfuzz::Folder() + "nimbolux/TOLVAR.INI";
    }();
    nxfuzz::WriteFile(file, data, size);
    std::string before[8];
    char buffer[300];
    for (int k = 0; kKeys[k]; ++k) {
        for (DWORD room : {1u, 2u, 16u, 255u}) {
            std::memset(buffer, 0x55, sizeof buffer);
            const DWORD n = GetPrivateProfileString(kSection, kKeys[k], "-", buffer, room, "TOLVAR.INI");
            // The answer ends inside the buffer; its length is returned (a value may
            // hold a zero byte, which ends the text early).
            if (n >= room || std::strlen(buffer) > n)
                std::abort();
        }
        GetPrivateProfileString(kSection, kKeys[k], "", buffer, sizeof buffer, "TOLVAR.INI");
        before[k] = buffer;
        (void)GetPrivateProfileInt(kSection, kKeys[k], 3, "TOLVAR.INI");
    }
    // The program's own writer: a new value reads back; the other keys are untouched.
    if (!WritePrivateProfileString(kSection, "ShowTooltips", "1", "TOLVAR.INI"))
        return 0;
    GetPrivateProfileString(kSection, "ShowTooltips", "", buffer, sizeof buffer, "TOLVAR.INI");
    if (std::strcmp(buffer, "1") != 0)
        std::abort();
    for (int k = 0; kKeys[k]; ++k) {
        if (std::strcmp(kKeys[k], "ShowTooltips") == 0)
            continue;
        GetPrivateProfileString(kSection, kKeys[k], "", buffer, sizeof buffer, "TOLVAR.INI");
        if (before[k] != buffer)
            std::abort();
    }
    return 0;
}
