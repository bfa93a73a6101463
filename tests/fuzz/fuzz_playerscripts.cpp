// Page lists and presentation scripts from outside: read by the column reader (sections
// counted, lines found and read) and as a text table (rows, fields and the two-key
// lookup), with buffers of every small size.
#include "mediaobjects/texttable.h"
#include "fuzz_files.h"
#include "mediaobjects/columnreader.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = nxfuzz::Folder() + "prev_next.dat";
    nxfuzz::WriteFile(path, data, size);
    {
        ColumnTextReader reader(path.c_str(), 0, '!', '}', 64);
        char line[40];
        reader.FindLine("SubDirs", false);
        for (int i = 0; i < 64; ++i) {
            reader.CountLines(i % 2 == 0);
            std::memset(line, 0x55, sizeof line);
            const int r = reader.ReadLine(line, int(sizeof line) - 1);
            if (r == -1)
                break;
            if (r == 1 && !std::memchr(line, 0, sizeof line))
                std::abort();
        }
    }
    TextTable table;
    table.SetPath(path.c_str());
    if (table.Load() != 0)
        return 0;
    char out[130];
    for (int row = -1; row <= table.GetRowCount(); ++row)
        for (int field = 0; field < 8; ++field)
            for (int room : {1, 5, 125}) {
                std::memset(out, 0x55, sizeof out);
                table.GetField(row, field, out, room);
                if (!std::memchr(out, 0, size_t(room)))
                    std::abort();
                table.GetLong(row, field);
            }
    return 0;
}
