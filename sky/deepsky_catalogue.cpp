#include "sky/deepsky_catalogue.h"
#include "platform/core_regularfile.h"
#include "framework/byteorder.h"
#include "framework/fw.h"
#include "platform/afx.h"
#include "sky/usercatalog.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
void DefaultReport(const char* text)
{
    if (AfxGetMainWnd())
        AfxMessageBox(text, MB_OK);
    else
        std::fprintf(stderr, "%s\n", text);
}

// Reads record n of size bytes; false on a missing file, a record beyond the end or a
// short read.
bool ReadRecordOf(const std::string& path, int n, int size, uint8_t* out, bool& found)
{
    FILE* f = NXOpenRegularStream(path.c_str(), "rb");
    found = f != nullptr;
    if (!f)
        return false;
    bool ok = false;
    if (n >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
        const long length = std::ftell(f);
        const long at = long(n) * size;
        ok = length >= at + size && std::fseek(f, at, SEEK_SET) == 0 &&
             std::fread(out, 1, size_t(size), f) == size_t(size);
    }
    std::fclose(f);
    return ok;
}
}  // namespace

void (*DeepSkyCatalogue::s_report)(const char* text) = DefaultReport;

void DeepSkyCatalogue::SetFolder(const std::string& folder)
{
    m_folder = folder;
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
    m_folderSet = true;
    m_cachedId = -1;
}

std::string DeepSkyCatalogue::Path(const char* name) const
{
    if (m_folderSet)
        return m_folder + name;
    return FW_ResolveMediaPath((std::string("CATALOGS:") + name).c_str());
}

void DeepSkyCatalogue::ReportOnce(const std::string& text)
{
    if (std::find(m_reported.begin(), m_reported.end(), text) != m_reported.end())
        return;
    m_reported.push_back(text);
    if (s_report)
        s_report(text.c_str());
}

bool DeepSkyCatalogue::Load()
{
    m_loaded = true;  // tried once; a missing file is not looked for every frame
    m_records.clear();
    m_units.clear();
    m_names.clear();
    m_table.clear();
    m_cachedId = -1;
    std::memset(m_index, 0, sizeof m_index);
    bool found = false;
    const std::vector<uint8_t> cat = ReadWholeFile(Path("non_st_float.sph"), found);
    if (!found) {
        ReportOnce("'non_st_float.sph'\nFile not found");
        return false;
    }
    if (cat.size() < size_t(kDeepSkyIndexSize)) {
        ReportOnce("'non_st_float.sph'\nFile reading error");
        return false;
    }
    // The records: a whole number of 31-byte records, at most 32767, and an index that
    // stays within them; anything else loads no record at all.
    const size_t body = cat.size() - kDeepSkyIndexSize;
    const size_t n = body / kDeepSkyRecordSize;
    DeepSkyZoneEntry index[kDeepSkyZoneCount];
    const bool whole = body % kDeepSkyRecordSize == 0 && n <= size_t(kDeepSkyMaxRecords);
    if (whole && ParseDeepSkyZoneIndex(cat.data(), cat.size(), int(n), index)) {
        RecordReader in(cat.data(), cat.size());
        in.Seek(kDeepSkyIndexSize);
        m_records.resize(n);
        uint8_t raw[kDeepSkyRecordSize];
        m_units.resize(n);
        for (size_t i = 0; i < n && in.ReadBytes(raw, sizeof raw); ++i) {
            DecodeDeepSkyRecord(raw, m_records[i]);
            const DeepSkyRecord& r = m_records[i];
            const Vector3 d = {r.dir[0], r.dir[1], r.dir[2]};
            const double q = Vector3Dot(d, d);
            m_units[i] = q > 1e-18 ? Vector3Scale(1.0 / std::sqrt(q), d) : Vector3{0.0, 0.0, 1.0};
        }
        std::memcpy(m_index, index, sizeof m_index);
    }

    const std::vector<uint8_t> names = ReadWholeFile(Path("ns_names.bin"), found);
    if (!found) {
        ReportOnce("'ns_names.bin'\nFile not found");
    } else {
        RecordReader in(names.data(), names.size());
        char raw[kDeepSkyNameRecordSize];
        while (int(m_names.size()) < kDeepSkyMaxNames && in.ReadBytes(raw, sizeof raw))
            m_names.emplace_back(raw, strnlen(raw, kDeepSkyNameLength));
    }
    // Name numbers are checked once here, so the frame can index without a test.
    for (DeepSkyRecord& r : m_records)
        if (r.nameIndex >= int(m_names.size()))
            r.nameIndex = -1;

    const std::vector<uint8_t> table = ReadWholeFile(Path("CATALOGS.TAB"), found);
    if (!found)
        ReportOnce("'CATALOGS.TAB'\nFile not found");
    else
        m_table.assign(table.begin(), table.end());
    LoadUserObjects();
    return true;
}

void DeepSkyCatalogue::LoadUserObjects()
{
    const std::string path = m_userFile.empty() ? UserCatalogFilePath("user_DeepSky.ctl") : m_userFile;
    bool found = false;
    const std::vector<uint8_t> bytes = ReadWholeFile(path, found);
    if (!found)
        return;  // the previous objects stay
    // A 4-byte header, then whole 100-byte entries; a partial entry at the end is not read.
    std::vector<DeepSkyUserValues> user;
    RecordReader in(bytes.data(), bytes.size());
    uint8_t entry[kDeepSkyUserRecordSize];
    if (in.Skip(kDeepSkyUserHeaderSize))
        while (in.ReadBytes(entry, sizeof entry))
            user.push_back(ReadDeepSkyUserEntry(entry));
    m_user.swap(user);
    m_cachedId = -1;
}

std::string DeepSkyCatalogue::Name(int n) const
{
    return n >= 0 && n < int(m_names.size()) ? m_names[size_t(n)] : std::string();
}

DeepSkyRecord DeepSkyCatalogue::UserRecord(const DeepSkyUserValues& u)
{
    constexpr double kArcmin = 0.0002908882086657213;
    DeepSkyRecord r{};
    r.subtype = u.subtype;
    r.number = int16_t(uint16_t(u.id & 0x7FFF) | kDeepSkyUserNumberBit);
    r.ngc = kDeepSkyNoNgc;
    r.suffix = 0;
    r.messier = kDeepSkyNoMessier;
    r.nameIndex = -1;
    const double code = std::trunc((u.magnitude + 2) * 10);
    r.magnitude = (code >= 0 && code < 255) ? uint8_t(code) : kDeepSkyNoMagnitudeCode;
    r.flags = 0;
    r.major = float(u.major * kArcmin);
    r.minor = float(u.minor * kArcmin);
    r.positionAngle = u.positionAngle;
    r.dir[0] = float(std::cos(u.rightAscension) * std::cos(u.declination));
    r.dir[1] = float(std::sin(u.rightAscension) * std::cos(u.declination));
    r.dir[2] = float(std::sin(u.declination));
    return r;
}

bool DeepSkyCatalogue::GetDescription(int32_t id, uint8_t out[kDeepSkyDescMaxSize])
{
    const int subtype = (uint32_t(id) >> 16) & 0xFF;
    const DeepSkyDescClass c = DeepSkyDescClassOf(subtype);
    if (c == kDdNone)
        return false;
    if (id == m_cachedId) {
        std::memcpy(out, m_cached, kDeepSkyDescMaxSize);
        return true;
    }
    const DeepSkyDescLayout& l = DeepSkyDescLayoutOf(c);
    uint8_t record[kDeepSkyDescMaxSize];
    if (uint32_t(id) & kDeepSkyUserObjectFlag) {
        if (!m_loaded)
            Load();
        const int32_t userId = id & 0x7FFF;
        auto it = std::find_if(m_user.begin(), m_user.end(),
                               [&](const DeepSkyUserValues& u) { return (u.id & 0x7FFF) == userId; });
        if (it == m_user.end())
            return false;
        MakeUserDeepSkyDescription(c, *it, record, sizeof record);
    } else {
        FillDeepSkyMissingMarks(c, record, sizeof record);
        bool found = false;
        ++m_descReads;
        if (!ReadRecordOf(Path(l.file), int16_t(id & 0xFFFF), l.size, record, found)) {
            if (!found)
                ReportOnce(std::string("'") + l.file + "'\nFile not found");
            return false;
        }
        l.convert(record);
    }
    std::memcpy(m_cached, record, kDeepSkyDescMaxSize);
    m_cachedId = id;
    std::memcpy(out, record, kDeepSkyDescMaxSize);
    return true;
}

bool DeepSkyCatalogue::GetDesignation(int32_t id, std::string& out)
{
    uint8_t record[kDeepSkyDescMaxSize];
    if (!GetDescription(id, record))
        return false;
    if (!m_loaded)
        Load();
    out = DeepSkyDesignation((uint32_t(id) >> 16) & 0xFF, record, m_table.data(), m_table.size());
    return true;
}

std::string DeepSkyCatalogue::GetCatalogueName(const char* section, int code) const
{
    std::string line;
    CatalogueTableLine(m_table.data(), m_table.size(), section, code, line);
    return line;
}
