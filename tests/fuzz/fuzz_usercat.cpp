// User catalogue records as the list pages read them: any bytes converted to the page's
// units, shown, and converted back; and any file read for its names and records.
#include "usercat/recordunits.h"
#include "usercat/usercatfiles.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const UserKindInfo& kind = UserKindAt(data[0] % kUserKindCount);
    uint8_t record[kMaxUserRecordSize] = {};
    std::memcpy(record, data + 1, std::min(size - 1, kind.recordSize));
    RecordToEditingUnits(kind.kind, record);
    UserRecordTexts(kind.kind, record);
    RecordToStoredUnits(kind.kind, record, 1);
    UserObjectReference(kind.kind, record);

    static const std::string path = "/tmp/nx_fuzz_usercat_" + std::to_string(getpid()) + ".ctl";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    for (const std::string& name : ReadUserRecordNames(path, kind))
        FindUserRecord(path, kind, name, record);
    return 0;
}
