#include "framework/dibfile.h"
#include "framework/byteorder.h"
#include "platform/windows.h"
#include <cstring>
#include <vector>

namespace {

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void Message(const char* text) { MessageBox(nullptr, text, "", MB_OK); }

bool SupportedDepth(uint16_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

uint32_t CountBmpColours(const BmpInfoHeader& h)
{
    if (h.size != 12 && h.usedColours != 0)
        return h.usedColours;
    switch (h.bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

uint32_t BmpColourTableSize(const BmpInfoHeader& h)
{
    return CountBmpColours(h) * (h.size == 12 ? 3 : 4);
}

uint32_t BmpRowBytes(const BmpInfoHeader& h)
{
    return uint32_t((uint64_t(h.bitCount) * uint32_t(h.width) + 31) / 32 * 4);
}

FWHandle ReadBmpBytes(const uint8_t* data, size_t size)
{
    RecordReader in(data, size);
    // The file header, when there is one: "BM", file size, two reserved words, the
    // offset of the pixels from the start of the file.
    uint8_t fileHeader[14];
    uint32_t pixelOffset = 0;
    if (!in.ReadBytes(fileHeader, sizeof fileHeader))
        return nullptr;
    if (fileHeader[0] == 'B' && fileHeader[1] == 'M')
        pixelOffset = Le32(fileHeader + 10);
    else
        in.Seek(0);
    uint8_t raw[40];
    if (!in.ReadBytes(raw, 4))
        return nullptr;
    BmpInfoHeader h{};
    h.size = Le32(raw);
    if (h.size == 12) {
        if (!in.ReadBytes(raw + 4, 8))
            return nullptr;
        h.width = Le16(raw + 4);
        h.height = Le16(raw + 6);
        h.planes = Le16(raw + 8);
        h.bitCount = Le16(raw + 10);
    } else if (h.size == 40) {
        if (!in.ReadBytes(raw + 4, 36))
            return nullptr;
        h.width = int32_t(Le32(raw + 4));
        h.height = int32_t(Le32(raw + 8));
        h.planes = Le16(raw + 12);
        h.bitCount = Le16(raw + 14);
        h.compression = Le32(raw + 16);
        h.imageSize = Le32(raw + 20);
        h.xPelsPerMeter = int32_t(Le32(raw + 24));
        h.yPelsPerMeter = int32_t(Le32(raw + 28));
        h.usedColours = Le32(raw + 32);
        h.importantColours = Le32(raw + 36);
    } else {
        return nullptr;
    }
    // Uncompressed bottom-up rows of a known depth, within the size limit.
    if (h.width <= 0 || h.height <= 0 || !SupportedDepth(h.bitCount) || h.compression != 0 ||
        int64_t(h.width) * h.height > kMaxBmpPixels)
        return nullptr;
    const uint32_t colours = CountBmpColours(h);
    if (colours > 256 || (h.bitCount <= 8 && colours > (1u << h.bitCount)))
        return nullptr;
    const uint64_t imageSize = uint64_t(BmpRowBytes(h)) * uint32_t(h.height);
    if (h.imageSize != 0 && h.imageSize < imageSize)
        return nullptr;
    const bool core = h.size == 12;
    h.size = 40;
    h.imageSize = uint32_t(imageSize);
    if (core) {
        h.usedColours = h.importantColours = colours;
    } else if (h.usedColours == 0) {
        h.usedColours = colours;
    }
    const size_t entry = core ? 3 : 4;
    const size_t tableAt = in.Offset();
    if (!in.Has(colours * entry))
        return nullptr;
    size_t pixelsAt = tableAt + colours * entry;
    if (pixelOffset != 0) {
        // The pixels may not overlap the headers or the colour table.
        if (pixelOffset < pixelsAt || pixelOffset > size)
            return nullptr;
        pixelsAt = pixelOffset;
    }
    if (imageSize > size - pixelsAt)
        return nullptr;
    FWHandle packed = FW_HandleAlloc(40 + colours * 4 + size_t(imageSize));
    if (!packed)
        return nullptr;
    auto* out = static_cast<uint8_t*>(FW_HandleLock(packed));
    std::memcpy(out, &h, 40);
    const uint8_t* table = data + tableAt;
    for (uint32_t i = 0; i < colours; ++i) {
        std::memcpy(out + 40 + i * 4, table + i * entry, 3);
        out[40 + i * 4 + 3] = core ? 0 : table[i * entry + 3];
    }
    std::memcpy(out + 40 + colours * 4, data + pixelsAt, size_t(imageSize));
    FW_HandleUnlock(packed);
    return packed;
}

FWHandle ReadBmpFile(const char* path)
{
    if (!path || !*path)
        return nullptr;
    bool found = false;
    const std::vector<uint8_t> bytes = ReadWholeFile(path, found);
    if (!found) {
        Message("Can't open file");
        return nullptr;
    }
    return bytes.empty() ? nullptr : ReadBmpBytes(bytes.data(), bytes.size());
}

bool GetBmpHeader(FWHandle packed, BmpInfoHeader& out)
{
    if (!packed || FW_HandleSize(packed) < sizeof out)
        return false;
    std::memcpy(&out, FW_HandleLock(packed), sizeof out);
    FW_HandleUnlock(packed);
    return true;
}

DibFile::DibFile() { m_name[0] = '\0'; }

DibFile::~DibFile() { Free(); }

void DibFile::SetName(const char* name)
{
    std::strncpy(m_name, name ? name : "", sizeof m_name - 1);
    m_name[sizeof m_name - 1] = '\0';
}

int DibFile::Load()
{
    Free();
    if (!m_name[0])
        return 1;
    m_packed = ReadBmpFile(FW_ResolveMediaPath(m_name));
    return m_packed ? 1 : 0;
}

void DibFile::Free()
{
    if (m_packed)
        FW_HandleFree(m_packed);
    m_packed = nullptr;
}

void DibFile::Adopt(FWHandle packed)
{
    Free();
    m_packed = packed;
}

FWHandle DibFile::GetPixels8(long* outSize) const
{
    BmpInfoHeader h;
    if (!GetBmpHeader(m_packed, h))
        return nullptr;
    if (h.bitCount != 8) {
        Message("It's not a 8 bit bitmap");
        return nullptr;
    }
    const size_t width = size_t(h.width), height = size_t(h.height);
    const size_t stride = h.imageSize / height;
    const size_t pixelsAt = 40 + size_t(h.usedColours) * 4;
    if (stride < width || FW_HandleSize(m_packed) < pixelsAt + stride * height)
        return nullptr;
    FWHandle out = FW_HandleAlloc(width * height);
    if (!out)
        return nullptr;
    auto* dst = static_cast<uint8_t*>(FW_HandleLock(out));
    const auto* src = static_cast<const uint8_t*>(FW_HandleLock(m_packed)) + pixelsAt;
    for (size_t y = 0; y < height; ++y)
        std::memcpy(dst + y * width, src + (height - 1 - y) * stride, width);
    FW_HandleUnlock(m_packed);
    FW_HandleUnlock(out);
    if (outSize)
        *outSize = long(width * height);
    return out;
}
