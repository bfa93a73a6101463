// The visibility report's computation on a request a statement or a file may carry
// ("LOAD DIALOG REPORT type id;" names any object): any index, kind, place, date and
// orbit record. The report has the rows asked for, and an object number that names no
// body of the library is refused, never taken for another body.
//
// Input: int32 index, uint8 kind (0..3), uint8 period (0..3), int32 object type, double
// latitude, double longitude (radians), uint32 Julian day, double day fraction, then the
// orbit record (up to 213 bytes, the rest zero).
#include "reports/visibility/visibilitycompute.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

template <class T>
T Take(const uint8_t*& p, size_t& left)
{
    T v{};
    const size_t n = left < sizeof v ? left : sizeof v;
    std::memcpy(&v, p, n);
    p += n;
    left -= n;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* p = data;
    size_t left = size;
    ReportObjectDescriptor r;
    r.index = Take<int32_t>(p, left);
    r.kind = int16_t(Take<uint8_t>(p, left) % 4);   // the integrated orbit (4) needs the sky's own block
    const int period = Take<uint8_t>(p, left) % 4;
    r.objectType = Take<int32_t>(p, left);
    r.latitude = Take<double>(p, left);
    r.longitude = Take<double>(p, left);
    // The starting day is the document's, which its setters keep from 4713 BC to AD 9999.
    r.timeJD = int32_t(Take<uint32_t>(p, left) % 5373487u);
    r.timeFraction = Take<double>(p, left);
    std::vector<uint8_t> record(213, 0);
    std::memcpy(record.data(), p, left < record.size() ? left : record.size());
    r.orbitData = r.kind == 2 || r.kind == 3 ? record.data() : nullptr;

    const int n = VisibilityRowCount(period);
    std::vector<VisibilityRow> rows;
    ComputeVisibilityRows(r, n, VisibilityHooks{}, rows);
    if (int(rows.size()) != n)
        std::abort();
    // Bodies are numbered index + 1 from 1 to 46, the Earth (3) excepted.
    const bool noBody = r.index < 0 || r.index > 45 || r.index == 2;
    if (r.kind == 0 && noBody)
        for (const VisibilityRow& row : rows)
            if (row.objectStatus != kRiseSetError)
                std::abort();
    return 0;
}
