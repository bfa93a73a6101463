// Byte order of catalogue files.
#include "framework/byteorder.h"
#include "platform/core_regularfile.h"
#include "platform/afxwin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Swaps from both ends until the indices meet. n must be at least 1, because n - 1 would wrap
// round for 0; the callers pass 2, 4 or 8.
void Reverse(uint8_t* p, size_t n)
{
    for (size_t i = 0, j = n - 1; i < j; ++i, --j) {
        uint8_t t = p[i];
        p[i] = p[j];
        p[j] = t;
    }
}

uint16_t Load16BE(const uint8_t* b)
{
    return (uint16_t)((b[0] << 8) | b[1]);
}

uint32_t Load32BE(const uint8_t* b)
{
    // Each byte is widened to unsigned before the shift: a first byte of 0x80 or more would
    // otherwise be shifted into the sign bit of an int.
    return ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3];
}

uint64_t Load64BE(const uint8_t* b)
{
    return ((uint64_t)Load32BE(b) << 32) | Load32BE(b + 4);
}

void ShowCatalogMessage(const char* text)
{
    AfxMessageBox(text, MB_OK);
}

} // namespace

// ---------------------------------------------------------------- swaps

void SwapShort(void* p)
{
    Reverse((uint8_t*)p, 2);
}

void SwapShorts(void* p, unsigned count)
{
    uint8_t* b = (uint8_t*)p;
    // The offset is computed in size_t, so that doubling a large index cannot wrap in 32 bits.
    for (unsigned i = 0; i < count; ++i)
        Reverse(b + 2 * (size_t)i, 2);
}

void SwapLong(void* p)
{
    Reverse((uint8_t*)p, 4);
}

void SwapLongs(void* p, int16_t count)
{
    uint8_t* b = (uint8_t*)p;
    for (int i = 0; i < count; ++i)
        Reverse(b + 4 * (size_t)i, 4);
}

void SwapDouble(void* p)
{
    Reverse((uint8_t*)p, 8);
}

// ---------------------------------------------------------------- readers

uint8_t ReadByteAt(const void* p)
{
    return *(const uint8_t*)p;
}

int16_t ReadShortBE(const void* p)
{
    // The cast restores the sign: bytes FF FE give 0xFFFE, which is -2.
    return (int16_t)Load16BE((const uint8_t*)p);
}

int32_t ReadLongBE(const void* p)
{
    return (int32_t)Load32BE((const uint8_t*)p);
}

int32_t ReadLongNative(const void* p)
{
    const uint8_t* b = (const uint8_t*)p;
    // Takes the low byte first whatever the machine's own order is: bytes 01 02 00 00 give 513.
    return (int32_t)((uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24));
}

float ReadFloatBE(const void* p)
{
    // The bits are put in order as an integer and only then copied into the float. memcpy keeps
    // the pattern unchanged and avoids the aliasing trouble of a pointer cast.
    uint32_t u = Load32BE((const uint8_t*)p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

double ReadDoubleBE(const void* p)
{
    uint64_t u = Load64BE((const uint8_t*)p);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

void ReadShort3BE(const void* p, int16_t dst[3])
{
    const uint8_t* b = (const uint8_t*)p;
    for (int i = 0; i < 3; ++i)
        dst[i] = (int16_t)Load16BE(b + 2 * i);
}

void ReadLong2BE(const void* p, int32_t dst[2])
{
    const uint8_t* b = (const uint8_t*)p;
    dst[0] = (int32_t)Load32BE(b);
    dst[1] = (int32_t)Load32BE(b + 4);
}

void ReadDouble2BE(const void* p, double dst[2])
{
    const uint8_t* b = (const uint8_t*)p;
    dst[0] = ReadDoubleBE(b);
    dst[1] = ReadDoubleBE(b + 8);
}

// ---------------------------------------------------------------- unchecked writers

namespace {
void StoreBE(void* p, uint64_t u, int bytes)
{
    uint8_t* b = (uint8_t*)p;
    // The highest of the wanted bytes goes first: for 0x1234 in 2 bytes the shifts are 8 and 0,
    // storing 12 and then 34.
    for (int k = 0; k < bytes; ++k)
        b[k] = uint8_t(u >> (8 * (bytes - 1 - k)));
}
}  // namespace

void WriteShortBE(void* p, int16_t v) { StoreBE(p, uint16_t(v), 2); }
void WriteLongBE(void* p, int32_t v) { StoreBE(p, uint32_t(v), 4); }
void WriteFloatBE(void* p, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    StoreBE(p, u, 4);
}
void WriteDoubleBE(void* p, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, 8);
    StoreBE(p, u, 8);
}

// ---------------------------------------------------------------- records

size_t FieldListSize(const int16_t* fieldSizes, int count)
{
    // A null list counts as 0 bytes. The list {2, -4, 8} gives 14.
    size_t total = 0;
    for (int i = 0; fieldSizes && i < count; ++i) {
        int n = fieldSizes[i];
        total += (size_t)(n < 0 ? -n : n);
    }
    return total;
}

bool ConvertRecordFields(void* record, size_t recordSize, const int16_t* fieldSizes, int count)
{
    // All checks come before the first swap, so a refused record is left wholly untouched.
    if (count < 0 || (count > 0 && !fieldSizes) || FieldListSize(fieldSizes, count) > recordSize ||
        (recordSize > 0 && !record))
        return false;
    uint8_t* b = (uint8_t*)record;
    size_t off = 0;
    for (int i = 0; i < count; ++i) {
        int n = fieldSizes[i];
        // The sign matters: 4 is reversed, while -4 steps over four bytes unchanged. In {2, -4, 8}
        // the fields start at offsets 0, 2 and 6, and the first and last are reversed.
        if (n == 2 || n == 4 || n == 8)
            Reverse(b + off, (size_t)n);
        off += (size_t)(n < 0 ? -n : n);
    }
    return true;
}

bool RecordReader::Seek(size_t offset)
{
    // The end itself is a valid position, where only reads of zero bytes succeed. Keeping m_pos at
    // or below m_size is what stops the subtraction in Has and Remaining from wrapping.
    if (offset > m_size)
        return false;
    m_pos = offset;
    return true;
}

bool RecordReader::Skip(size_t n)
{
    // Has compares n with the bytes remaining instead of adding it to the offset, so a huge n
    // cannot overflow.
    if (!Has(n))
        return false;
    m_pos += n;
    return true;
}

bool RecordReader::ReadByte(uint8_t& v)
{
    if (!Has(1))
        return false;
    v = m_data[m_pos++];
    return true;
}

bool RecordReader::ReadShortBE(int16_t& v)
{
    if (!Has(2))
        return false;
    // The leading :: picks the free function; inside the class the member of the same name would
    // hide it.
    v = ::ReadShortBE(m_data + m_pos);
    m_pos += 2;
    return true;
}

bool RecordReader::ReadUShortBE(uint16_t& v)
{
    if (!Has(2))
        return false;
    // Read without a sign: bytes FF FF give 65535, where ReadShortBE gives -1.
    v = Load16BE(m_data + m_pos);
    m_pos += 2;
    return true;
}

bool RecordReader::ReadLongBE(int32_t& v)
{
    if (!Has(4))
        return false;
    v = ::ReadLongBE(m_data + m_pos);
    m_pos += 4;
    return true;
}

bool RecordReader::ReadLongNative(int32_t& v)
{
    if (!Has(4))
        return false;
    v = ::ReadLongNative(m_data + m_pos);
    m_pos += 4;
    return true;
}

bool RecordReader::ReadFloatBE(float& v)
{
    if (!Has(4))
        return false;
    v = ::ReadFloatBE(m_data + m_pos);
    m_pos += 4;
    return true;
}

bool RecordReader::ReadDoubleBE(double& v)
{
    if (!Has(8))
        return false;
    v = ::ReadDoubleBE(m_data + m_pos);
    m_pos += 8;
    return true;
}

bool RecordReader::ReadShort3BE(int16_t dst[3])
{
    if (!Has(6))
        return false;
    ::ReadShort3BE(m_data + m_pos, dst);
    m_pos += 6;
    return true;
}

bool RecordReader::ReadLong2BE(int32_t dst[2])
{
    if (!Has(8))
        return false;
    ::ReadLong2BE(m_data + m_pos, dst);
    m_pos += 8;
    return true;
}

bool RecordReader::ReadDouble2BE(double dst[2])
{
    if (!Has(16))
        return false;
    ::ReadDouble2BE(m_data + m_pos, dst);
    m_pos += 16;
    return true;
}

bool RecordReader::ReadBytes(void* dst, size_t n)
{
    // A null target is accepted for zero bytes, and memcpy is then not called.
    if (!Has(n) || (n > 0 && !dst))
        return false;
    if (n)
        std::memcpy(dst, m_data + m_pos, n);
    m_pos += n;
    return true;
}

bool RecordReader::ReadRecord(void* dst, size_t recordSize, const int16_t* fieldSizes, int count)
{
    // The list is measured before anything is copied, so one that covers too much leaves both the
    // target and the offset alone.
    if (!Has(recordSize) || (recordSize > 0 && !dst) || count < 0 ||
        FieldListSize(fieldSizes, count) > recordSize)
        return false;
    if (recordSize)
        std::memcpy(dst, m_data + m_pos, recordSize);
    // The result can be ignored: the sizes were checked above, and a null list leaves the copied
    // bytes as they are.
    ConvertRecordFields(dst, recordSize, fieldSizes, count);
    m_pos += recordSize;
    return true;
}

bool RecordReader::ReadRecordAt(size_t index, void* dst, size_t recordSize, const int16_t* fieldSizes,
                                int count)
{
    // Bounding the index by the quotient keeps the product below from overflowing or passing the
    // end. With 100 bytes and records of 30, index 3 still passes and sets the offset to 90;
    // ReadRecord then refuses it, as only 10 bytes remain.
    if (recordSize == 0 || index > m_size / recordSize)
        return false;
    size_t save = m_pos;
    m_pos = index * recordSize;
    if (!ReadRecord(dst, recordSize, fieldSizes, count)) {
        // ReadRecord leaves the offset at the record's start when it refuses, so the caller's
        // position is put back here.
        m_pos = save;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- whole files

FWHandle LoadCatalogFile(const char* virtualPath, long* outSize)
{
    // Cleared first, so that each failure below reports a size of 0.
    if (outSize)
        *outSize = 0;
    FWFile f = FW_FileOpen(FW_ResolveMediaPath(virtualPath), 0);
    if (f == FW_INVALID_FILE) {
        ShowCatalogMessage("Catalog\nFile not found");
        return nullptr;
    }
    long size = FW_FileSize(f);
    if (size < 0) {
        FW_FileClose(f);
        ShowCatalogMessage("Catalog\nFile reading error");
        return nullptr;
    }
    // From here on each failure has to close the file, and after this allocation succeeds the
    // handle must be freed too.
    FWHandle h = FW_HandleAlloc((size_t)size);
    if (!h) {
        FW_FileClose(f);
        return nullptr;
    }
    void* p = FW_HandleLock(h);
    long got = FW_FileRead(f, size, p);
    FW_HandleUnlock(h);
    FW_FileClose(f);
    // A short read counts as a failure, so the caller never gets a partly filled handle.
    if (got != size) {
        ShowCatalogMessage("Catalog\nFile reading error");
        FW_HandleFree(h);
        return nullptr;
    }
    if (outSize)
        *outSize = size;
    return h;
}

// The limit comes to 268,435,456 bytes. An empty vector alone does not tell a missing file from an
// empty one; found does.
std::vector<uint8_t> ReadWholeFile(const std::string& path, bool& found)
{
    // Far above the largest data file: a larger one is not read.
    constexpr size_t kWholeFileLimit = size_t(256) << 20;
    std::string bytes;
    NXReadRegularFile(path, bytes, kWholeFileLimit, &found);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
