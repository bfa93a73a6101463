// The user's own star file (user_Stars.ctl) from outside, beside an empty bright file:
// loading it, walking every zone, and each user star's designation, description record
// and apparent place must stay inside what was read.
#include "fuzz_starwalk.h"
#include "platform/afx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = nxfuzz::Folder();
    static const bool made = (nxfuzz::WriteEmptyBrightFiles(folder), true);
    (void)made;
    T_Stars::s_report = nxfuzz::QuietStars;
    nxfuzz::WriteFile(folder + "user_Stars.ctl", data, size);
    T_Stars layer;
    DisplaySettings s = nxfuzz::StarSettings(14, 90);  // to magnitude 7: the walk needs no deep file
    if (!nxfuzz::LoadStars(layer, folder, folder + "user_Stars.ctl", s))
        return 0;
    nxfuzz::WalkEveryZone(layer, 4000, [&](const StarRecord& r) {
        CString text;
        layer.GetFullDesignation(r, text);
        layer.GetDesignation(r.number, text);
        const uint8_t* info = nullptr;
        layer.GetInfoRecord(r.number, 0, &info);
        double ra, dec;
        layer.GetApparentPosition(r.number, 2451545, 0.0, ra, dec, 0);
    });
    return 0;
}
