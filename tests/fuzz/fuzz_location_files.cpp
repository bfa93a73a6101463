// The location sets' readers over arbitrary bytes: the input is split at the offset its
// first two bytes give, the front read as a names file and the rest as a positions file;
// every name is searched for and every place's texts and values are read.
#include "filters/recordfiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t split = std::min(size - 2, size_t(data[0] | data[1] << 8));
    FixedRecordFile names;
    names.Assign(data + 2, split);
    IndexedRecordFile positions;
    positions.Assign(std::vector<uint8_t>(data + 2 + split, data + size));
    const uint16_t count = std::min<uint16_t>(names.GetCount(), 512);
    for (uint16_t i = 0; i < count; ++i) {
        const std::string name = names.NameOf(i);
        if (names.FindName(name.c_str()) >= names.GetCount())
            __builtin_trap();
    }
    for (const char* r = names.GetRecord(0); r; r = names.GetRecord(0xFFFF)) {
    }
    const uint16_t places = std::min<uint16_t>(positions.GetCount(), 512);
    positions.LoadAll();
    for (uint16_t i = 0; i <= places; ++i) {
        positions.ReadRecord(i);
        for (uint16_t f = 0; f < 8; ++f)
            positions.GetFieldText(f);
        for (uint16_t f = 0; f < 3; ++f)
            positions.GetFloat(f);
        positions.CopyRecord(i);
    }
    return 0;
}
