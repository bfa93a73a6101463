// Fuzzes the catalogue record reader: field-size lists, record sizes and
// record numbers taken from the input, then every kind of read over the rest
// of it. Every refused read must leave the reader where it was. The same
// bytes then go through the statement splitter and the spectral-type parser.
#include "framework/byteorder.h"
#include "framework/skyutil.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // Header: field count, then that many signed field sizes.
    int count = data[0] % 17;
    size_t pos = 1;
    std::vector<int16_t> fields;
    for (int i = 0; i < count && pos < size; ++i, ++pos)
        fields.push_back((int16_t)(int8_t)data[pos]);
    if (pos >= size)
        return 0;
    size_t recordSize = data[pos++] % 64;
    if (pos >= size)
        return 0;
    uint8_t script = data[pos++];

    // The file image lives in its own allocation so that any read beyond it is caught.
    size_t imageSize = size - pos;
    uint8_t* image = (uint8_t*)std::malloc(imageSize ? imageSize : 1);
    if (!image)
        return 0;
    std::memcpy(image, data + pos, imageSize);

    RecordReader r(image, imageSize);
    std::vector<uint8_t> rec(recordSize ? recordSize : 1);
    const size_t listSize = FieldListSize(fields.data(), (int)fields.size());

    // Records one after the other until the reader refuses.
    while (true) {
        size_t before = r.Offset();
        bool ok = r.ReadRecord(rec.data(), recordSize, fields.data(), (int)fields.size());
        if (!ok) {
            if (r.Offset() != before)
                std::abort();
            break;
        }
        if (listSize > recordSize || r.Offset() != before + recordSize || r.Offset() > imageSize)
            std::abort();
        if (recordSize == 0)
            break;
    }

    // Records by number, including numbers far beyond the end.
    for (size_t index : {(size_t)0, (size_t)script, imageSize, SIZE_MAX / 3}) {
        size_t before = r.Offset();
        if (!r.ReadRecordAt(index, rec.data(), recordSize, fields.data(), (int)fields.size()) &&
            r.Offset() != before)
            std::abort();
    }

    // Typed reads in an order the script byte picks.
    r.Seek(0);
    for (int step = 0; step < 4096; ++step) {
        size_t before = r.Offset();
        bool ok;
        switch ((script + step * 7) % 11) {
        case 0: { uint8_t v; ok = r.ReadByte(v); break; }
        case 1: { int16_t v; ok = r.ReadShortBE(v); break; }
        case 2: { uint16_t v; ok = r.ReadUShortBE(v); break; }
        case 3: { int32_t v; ok = r.ReadLongBE(v); break; }
        case 4: { int32_t v; ok = r.ReadLongNative(v); break; }
        case 5: { float v; ok = r.ReadFloatBE(v); break; }
        case 6: { double v; ok = r.ReadDoubleBE(v); break; }
        case 7: { int16_t v[3]; ok = r.ReadShort3BE(v); break; }
        case 8: { int32_t v[2]; ok = r.ReadLong2BE(v); break; }
        case 9: { double v[2]; ok = r.ReadDouble2BE(v); break; }
        default: ok = r.Skip(script % 5); break;
        }
        if (!ok) {
            if (r.Offset() != before)
                std::abort();
            if (r.Remaining() == 0)
                break;
        }
    }

    // In-place conversion of the whole image as one record.
    ConvertRecordFields(image, imageSize, fields.data(), (int)fields.size());

    // The same bytes as command text of a tour file and as a catalogue's
    // spectral type: neither may be read beyond its length.
    std::vector<char*> statements;
    SplitStatementsInto((const char*)image, (int)(imageSize < 0x7FFFFFFF ? imageSize : 0x7FFFFFFF),
                        statements);
    for (char* st : statements) {
        if (std::strlen(st) + 1 > FW_BlockSize(st))
            std::abort();
        FW_BlockFree(st);
    }
    char type[16];
    size_t n = imageSize < sizeof type - 1 ? imageSize : sizeof type - 1;
    std::memcpy(type, image, n);
    type[n] = 0;
    BYTE code = ParseSpectralType(type);
    if (code != 255 && code > 109)
        std::abort();
    std::free(image);
    return 0;
}
