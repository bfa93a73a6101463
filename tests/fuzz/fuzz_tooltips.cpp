// The tool-tip table MEDIA:ToolTips.txt from outside: loaded from its file, then looked
// up as the help cursor and the tool tips do (control number and variant; the text and
// the help page), with buffers of every small size.
#include "mediaobjects/texttable.h"
#include "fuzz_files.h"
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = nxfuzz::Folder() + "ToolTips.txt";
    nxfuzz::WriteFile(path, data, size);
    TextTable table;
    table.SetPath(path.c_str());
    if (table.Load() != 0)
        return 0;
    char out[96];
    for (int control : {-1, 0, 1, 500, 3115, 57600, 0x7FFFFFFF})
        for (int variant : {0, 1, 2})
            for (int field : {-1, 0, 1, 3, 9})
                for (int room : {1, 2, 8, 80, int(sizeof out)}) {
                    std::memset(out, 0x55, sizeof out);
                    table.LookupByTwoKeys(control, 0, variant, 2, out, room, field);
                    if (!std::memchr(out, 0, size_t(room)))
                        std::abort();  // the answer must end inside the buffer
                }
    return 0;
}
