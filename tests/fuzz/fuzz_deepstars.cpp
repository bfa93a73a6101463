// The deep star files from outside: ST_HD.SPH and ST_SPH_3.DAT are taken from the input
// (beside an empty bright file, name list and Hipparcos file); walking every zone with
// every catalogue on, and the searches near a point, must stay inside what was read.
#include "framework/objectref.h"
#include "fuzz_starwalk.h"
#include "platform/afx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = nxfuzz::Folder();
    static const bool made = [&] {
        nxfuzz::WriteEmptyBrightFiles(folder);
        nxfuzz::WriteFile(folder + "ST_HIP.SPH", std::vector<uint8_t>(size_t(kStarIndexSize), 0));
        return true;
    }();
    (void)made;
    T_Stars::s_report = nxfuzz::QuietStars;
    const auto files = nxfuzz::SplitFiles(data, size, 2);
    nxfuzz::WriteFile(folder + "ST_HD.SPH", files[0]);
    nxfuzz::WriteFile(folder + "ST_SPH_3.DAT", files[1]);

    T_Stars layer;
    DisplaySettings s = nxfuzz::StarSettings(14, 254);  // every file
    if (!nxfuzz::LoadStars(layer, folder, folder + "none.ctl", s))
        return 0;
    nxfuzz::WalkEveryZone(layer, 4000, [&](const StarRecord& r) {
        CString text;
        layer.GetFullDesignation(r, text);
    });
    ObjectRefArray found;
    layer.FindNear(1.0, 0.2, &found, 0.3);
    layer.FindNear(4.0, -1.2, &found, 0.3);
    return 0;
}
