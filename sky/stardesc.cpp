#include "sky/stardesc.h"
#include "platform/core_regularfile.h"
#include "framework/byteorder.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

template <size_t N>
void Convert(void* record, const int16_t (&list)[N])
{
    ConvertRecordFields(record, FieldListSize(list, static_cast<int>(N)), list, static_cast<int>(N));
}

const int16_t kStarList42[] = {-1, 2, 2, 2, 2, 2, 2, 2, -1, -1, -1, 4, 2, 2, -4, 2};
const int16_t kStarList26[] = {-1, 2, 2, 2, 2, 2, 2, 2, -1};
const int16_t kStarList32[] = {-1, 2, 2, 2, 2, 2, 2, 2, -1, -1, -1, 4};
const int16_t kDescTycho[] = {1, 2, 2, 1, 2, 8, 8, 4, 4, 4, 2, 2, 2, 4};
const int16_t kDescHipparcos[] = {1, 4, 1, 2, 8, 8, 4, 4, 4, 2, 2, 2, 4};
const int16_t kDescExtension[] = {2, 1, 1, 12, 4, 13, 2, 2, 1, 2, 4, 2, -4, 26};
const int16_t kComponent[] = {2, 4, 1, 1, 1, 4, 4, 4, 4};
const int16_t kOpenCluster[] = {1, 2, 1, 1, 4, 4, 1, 4, 2, 1, 1, 1, 1, 2, 4, 4, 3, 2, 4, 26};
const int16_t kGlobularCluster[] = {1, 2, 1, 1, 4, 4, 1, 4, 4, 4, 4, 1, 2, 4, 4, 1, 4, 26};
const int16_t kGalaxy[] = {1, 2, 1, 1, 4, 4, 1, 4, 4, 4, 4, 4, 15, 7, 5, 2, 3, 26};
const int16_t kPlanetary[] = {1, 9, 2, 1, 1, 4, 4, 1, 2, 4, 2, 1, -2, 15, 4, 1, 10, 4, 26};
const int16_t kBrightNebula[] = {1, 2, 1, 1, 4, 4, 1, 4, 4, 4, -9, 4, 1, 11, 1, 1, 1, -2, 1, 1, 26};
const int16_t kDarkNebula[] = {1, 2, 1, 4, 4, 1, 2, 2, 4, 1, 1, 1, 26};
const int16_t kRadioSource[] = {1, 10, 4, 4, 1, 1, 4, 4, 4, 4, 4, 4, 4, 26};
const int16_t kQuasar[] = {1, 10, 4, 4, 1, 4, 1, 1, 4, 4, 4, 1, 4, 1, 26};
const int16_t kXRaySource[] = {12, 4, 4, 1, 4, 4, 1, -8, 6, 4, 1, 4, 1, 12};

// The extension fields of st_desc.add, by mask bit: offset in the 122-byte record.
const int kExtensionOffset[kStarDescExtensionBits + 1] = {46, 48, 49, 50, 62, 66, 79, 84, 86, 90, 92, 96, 122};

void ConvertStarHead(uint8_t* p)
{
    SwapLong(p);
    // The designation bytes 5..8: one Hipparcos number, or two Tycho fields. The flag
    // byte is never swapped, so it can be read before or after the conversion.
    if (p[4] & 1) {
        SwapLong(p + 5);
    } else {
        SwapShort(p + 5);
        SwapShort(p + 7);
    }
}

uint8_t g_bigEndianTemplate[kStarDescRecordSize];
bool g_templateReady = false;

// Reads exactly n bytes at offset; false on any failure.
bool ReadAt(FILE* f, long offset, void* out, size_t n)
{
    if (offset < 0 || std::fseek(f, offset, SEEK_SET) != 0)
        return false;
    return std::fread(out, 1, n, f) == n;
}

int32_t ReadCount(const std::string& name)
{
    FILE* f = NXOpenRegularStream(name.c_str(), "rb");
    if (!f)
        return 0;
    uint8_t b[4];
    int32_t n = ReadAt(f, 0, b, 4) ? ReadLongBE(b) : 0;
    std::fclose(f);
    return n < 0 ? 0 : n;
}

}  // namespace

void ConvertStarRecord42(void* record)
{
    auto* p = static_cast<uint8_t*>(record);
    ConvertStarHead(p);
    Convert(p + 10, kStarList42);
}

void ConvertStarRecord32(void* record)
{
    auto* p = static_cast<uint8_t*>(record);
    ConvertStarHead(p);
    Convert(p + 10, kStarList32);
}

void ConvertStarRecord26(void* record)
{
    auto* p = static_cast<uint8_t*>(record);
    ConvertStarHead(p);
    Convert(p + 10, kStarList26);
}

void ConvertOpenCluster(void* r) { Convert(r, kOpenCluster); }
void ConvertGlobularCluster(void* r) { Convert(r, kGlobularCluster); }
void ConvertGalaxy(void* r) { Convert(r, kGalaxy); }
void ConvertPlanetaryNebula(void* r) { Convert(r, kPlanetary); }
void ConvertBrightNebula(void* r) { Convert(r, kBrightNebula); }
void ConvertDarkNebula(void* r) { Convert(r, kDarkNebula); }
void ConvertRadioSource(void* r) { Convert(r, kRadioSource); }
void ConvertQuasar(void* r) { Convert(r, kQuasar); }
void ConvertXRaySource(void* r) { Convert(r, kXRaySource); }

int StarDescExtensionSize(int bit)
{
    return bit >= 0 && bit < kStarDescExtensionBits ? kExtensionOffset[bit + 1] - kExtensionOffset[bit] : 0;
}

void ConvertStarDescription(uint8_t* record)
{
    if (record[0] & 1)
        Convert(record, kDescHipparcos);
    else
        Convert(record, kDescTycho);
    Convert(record + kStarDescBaseSize, kDescExtension);
}

void ConvertMultipleStarComponent(uint8_t* component)
{
    Convert(component, kComponent);
}

void StarDescTemplate(uint8_t out[kStarDescRecordSize])
{
    std::memset(out, 0, kStarDescRecordSize);
    const int16_t absent = 9999;
    for (int i = 0; i < 3; ++i)
        std::memcpy(out + 36 + 2 * i, &absent, 2);
    const int32_t none = -1;
    std::memcpy(out + 42, &none, 4);
    const int16_t none16 = -1;
    std::memcpy(out + 46, &none16, 2);
    out[48] = out[49] = 0xFF;
    const float noValue = -1.0f;
    std::memcpy(out + 62, &noValue, 4);
    std::memset(out + 79, 0xFF, 17);
}

T_StarDescReader::T_StarDescReader(const char* folder)
{
    const std::string prefix = folder ? folder : "";
    m_baseName = prefix + "st_desc.bas";
    m_addName = prefix + "st_desc.add";
    m_dmsName = prefix + "st_desc.dms";
    m_count = ReadCount(m_baseName);
    m_blockCount = ReadCount(m_dmsName);
    if (!g_templateReady) {
        // Kept big-endian, so that converting a record converts the defaults it kept.
        StarDescTemplate(g_bigEndianTemplate);
        ConvertStarDescription(g_bigEndianTemplate);
        g_templateReady = true;
    }
}

const uint8_t* T_StarDescReader::Load(int32_t r)
{
    if (r < 0 || r >= m_count)
        return nullptr;
    FILE* base = NXOpenRegularStream(m_baseName.c_str(), "rb");
    if (!base)
        return nullptr;
    uint8_t record[kStarDescRecordSize];
    std::memcpy(record, g_bigEndianTemplate, sizeof record);
    ++m_fileReads;
    const bool read = ReadAt(base, 4 + long(kStarDescBaseSize) * r, record, kStarDescBaseSize);
    std::fclose(base);
    if (!read)
        return nullptr;
    const int32_t extension = ReadLongBE(record + 42);
    if (extension != -1) {
        FILE* add = NXOpenRegularStream(m_addName.c_str(), "rb");
        if (!add)
            return nullptr;
        uint8_t mask[2];
        bool ok = ReadAt(add, extension, mask, 2);
        const int bits = ok ? (mask[0] << 8) | mask[1] : 0;
        for (int i = 0; ok && i < kStarDescExtensionBits; ++i)
            if (bits & (1 << i))
                ok = std::fread(record + kExtensionOffset[i], 1, StarDescExtensionSize(i), add) ==
                     size_t(StarDescExtensionSize(i));
        std::fclose(add);
        if (!ok)
            return nullptr;
    }
    ConvertStarDescription(record);
    std::memcpy(m_record, record, sizeof record);
    m_current = r;
    return m_record;
}

const uint8_t* T_StarDescReader::ReadRecord(int32_t r)
{
    if (r == m_current && r >= 0)
        return m_record;
    return Load(r);
}

const uint8_t* T_StarDescReader::ReadFirst()
{
    return Load(0);
}

const uint8_t* T_StarDescReader::ReadNext()
{
    return m_current < 0 ? nullptr : Load(m_current + 1);
}

const uint8_t* T_StarDescReader::ReadMultipleStarBlock(int32_t k)
{
    if (k == m_currentBlock && k >= 1)
        return m_block;
    if (k < 1 || k - 1 >= m_blockCount)
        return nullptr;
    FILE* f = NXOpenRegularStream(m_dmsName.c_str(), "rb");
    if (!f)
        return nullptr;
    ++m_fileReads;
    uint8_t entry[6];
    uint8_t block[kMultipleStarBlockSize];
    bool ok = ReadAt(f, 4 + 6L * (k - 1), entry, 6);
    const int32_t offset = ok ? ReadLongBE(entry) : -1;
    const int length = ok ? int16_t((entry[4] << 8) | entry[5]) : 0;
    // A block longer than the buffer, or not a whole number of components, is refused.
    ok = ok && offset >= 0 && length >= kMultipleStarComponentSize && length <= kMultipleStarBlockSize &&
         length % kMultipleStarComponentSize == 0 && ReadAt(f, offset, block, size_t(length));
    std::fclose(f);
    if (!ok)
        return nullptr;
    const int components = block[6];
    if (components < 1 || components > kMultipleStarMaxComponents ||
        components * kMultipleStarComponentSize > length)
        return nullptr;
    for (int i = 0; i < components; ++i)
        ConvertMultipleStarComponent(block + i * kMultipleStarComponentSize);
    std::memcpy(m_block, block, sizeof block);
    m_blockComponents = components;
    m_currentBlock = k;
    return m_block;
}

int T_StarDescReader::FormatCatalogueNumber(char* text, size_t size, int bit) const
{
    if (!text || size == 0)
        return 0;
    text[0] = 0;
    const uint8_t* r = m_record;
    const bool hipLayout = r[0] & 1;
    int16_t a16, b16;
    int32_t v32;
    switch (bit) {
    case 1:
        std::memcpy(&v32, r + 1, 4);
        std::snprintf(text, size, "%d", v32);
        break;
    case 2: {
        const int at = hipLayout ? 79 : 1;
        std::memcpy(&a16, r + at, 2);
        std::memcpy(&b16, r + at + 2, 2);
        std::snprintf(text, size, "%d-%d-%d", a16, b16, r[at + 4]);
        return 1;
    }
    case 4:
        std::memcpy(&a16, r + 84, 2);
        std::snprintf(text, size, "%d", a16);
        break;
    case 8:
        std::memcpy(&a16, r + 90, 2);
        std::snprintf(text, size, "%d", a16);
        break;
    case 16:
        std::memcpy(&v32, r + 86, 4);
        std::snprintf(text, size, "%li", long(v32));
        break;
    default:
        return 0;
    }
    return (r[0] & bit) ? bit : 0;
}
