/*
 * Decodes, encodes and checks the zone-sorted catalogue, and holds the tables that lead from an
 * object's subtype to its display class, description layout and picture file. Validation runs in
 * stages: the size gives the record count, the zone index is parsed against that count, and only
 * then are records decoded and compared with their zone, subtype, names and class file. The
 * CATALOGS.TAB lookups share one line reader and differ only in how they find a section. Functions
 * keep no state between calls.
 */
#include "sky/deepsky_file.h"
#include "framework/byteorder.h"
#include "sky/skyzone.h"
#include "sky/stardesc.h"
#include <cmath>
#include <cstdio>
#include <cstring>

// Validation compares index positions with the result of SkyZoneOf, so both sides must number the
// same set of zones.
static_assert(kDeepSkyZoneCount == kSkyZoneCount);

// The stored values and the display classes are ordered differently: a globular cluster is 10 in
// the file but class 1, a cluster with nebulosity is 1 but class 2. Hence a switch and no
// arithmetic.
DeepSkyClass DeepSkyClassOf(int subtype)
{
    switch (subtype) {
    case kDsOpenCluster: return kDcOpenCluster;
    case kDsClusterNebula: return kDcClusterNebula;
    case kDsGlobularCluster: return kDcGlobularCluster;
    case kDsEllipticalGalaxy: return kDcEllipticalGalaxy;
    case kDsSpiralGalaxy: return kDcSpiralGalaxy;
    case kDsBarredGalaxy: return kDcBarredGalaxy;
    case kDsIrregularGalaxy: return kDcIrregularGalaxy;
    case kDsPlanetaryNebula: return kDcPlanetaryNebula;
    case kDsBrightNebula: return kDcBrightNebula;
    case kDsDarkNebula: return kDcDarkNebula;
    case kDsRadioSource: return kDcRadioSource;
    case kDsQuasar: return kDcQuasar;
    case kDsBlLac: return kDcBlLac;
    case kDsXRaySource: return kDcXRaySource;
    default: return kDcNone;
    }
}

// Coarser than the display classes: the four galaxy kinds share one description file, as do
// quasars with BL Lac objects and open clusters with those in nebulosity.
DeepSkyDescClass DeepSkyDescClassOf(int subtype)
{
    switch (subtype) {
    case kDsOpenCluster:
    case kDsClusterNebula: return kDdOpenCluster;
    case kDsGlobularCluster: return kDdGlobularCluster;
    case kDsEllipticalGalaxy:
    case kDsSpiralGalaxy:
    case kDsBarredGalaxy:
    case kDsIrregularGalaxy: return kDdGalaxy;
    case kDsPlanetaryNebula: return kDdPlanetary;
    case kDsBrightNebula: return kDdBrightNebula;
    case kDsDarkNebula: return kDdDarkNebula;
    case kDsRadioSource: return kDdRadioSource;
    case kDsQuasar:
    case kDsBlLac: return kDdQuasar;
    case kDsXRaySource: return kDdXRaySource;
    default: return kDdNone;
    }
}

namespace {
// file, section, size, code, number, suffix, messier, text, textSize, ra, dec, magnitude,
// name, nameSize, convert. A planetary's magnitude is the nebula's (25; 49 holds its
// central star's); a radio source's is its approximate optical magnitude.
const DeepSkyDescLayout kLayouts[kDdCount] = {
    {"OCL.DAT", "OCL", 69, 0, 1, 3, 4, -1, 0, 5, 9, 26, 43, 26, ConvertOpenCluster},
    {"GCL.DAT", "GCL", 72, 0, 1, 3, 4, -1, 0, 5, 9, 22, 46, 26, ConvertGlobularCluster},
    {"GAL.DAT", "GAL", 92, 0, 1, 3, 4, -1, 0, 5, 9, 18, 66, 26, ConvertGalaxy},
    {"PLN.DAT", "PLN", 94, 0, 10, 12, 13, 1, 9, 14, 18, 25, 68, 26, ConvertPlanetaryNebula},
    {"LBN.DAT", "LBN", 84, 0, 1, 3, 4, -1, 0, 5, 9, 22, 58, 26, ConvertBrightNebula},
    {"LDN.DAT", "LDN", 50, 0, 1, 3, -1, -1, 0, 4, 8, -1, 24, 26, ConvertDarkNebula},
    {"RS.DAT", "RS", 75, 0, -1, -1, -1, 1, 10, 11, 15, 21, 49, 26, ConvertRadioSource},
    {"QSO.DAT", "QSO", 70, 0, -1, -1, -1, 1, 10, 11, 15, 20, 44, 26, ConvertQuasar},
    {"XRS.DAT", nullptr, 66, -1, -1, -1, -1, -1, 0, 12, 16, 49, 0, 12, ConvertXRaySource},
};
}  // namespace

const DeepSkyDescLayout& DeepSkyDescLayoutOf(DeepSkyDescClass c)
{
    // The rows are picked by enum value, so their order must follow DeepSkyDescClass. An invalid
    // class, kDdNone included, yields the open cluster row instead of an error; callers have to
    // test for kDdNone themselves.
    return kLayouts[(c >= 0 && c < kDdCount) ? c : 0];
}

void DecodeDeepSkyRecord(const uint8_t* b, DeepSkyRecord& out)
{
    out.subtype = b[0];
    out.number = ReadShortBE(b + 1);
    out.ngc = ReadShortBE(b + 3);
    out.suffix = static_cast<char>(b[5]);
    out.messier = b[6];
    out.nameIndex = static_cast<int8_t>(b[7]);
    out.magnitude = b[8];
    out.flags = b[9];
    out.major = ReadFloatBE(b + 10);
    out.minor = ReadFloatBE(b + 14);
    out.positionAngle = b[18];
    for (int i = 0; i < 3; ++i)
        out.dir[i] = ReadFloatBE(b + 19 + 4 * i);
}

void EncodeDeepSkyRecord(const DeepSkyRecord& r, uint8_t* out)
{
    // Works only because the struct is packed to the 31 file bytes. The multi-byte fields are then
    // swapped in place: shorts at 1 and 3, floats at 10, 14 and from 19 on. A changed field must
    // be changed here and in the decoder.
    std::memcpy(out, &r, kDeepSkyRecordSize);
    SwapShort(out + 1);
    SwapShort(out + 3);
    SwapLong(out + 10);
    SwapLong(out + 14);
    for (int i = 0; i < 3; ++i)
        SwapLong(out + 19 + 4 * i);
}

bool ParseDeepSkyZoneIndex(const uint8_t* bytes, size_t size, int recordCount, DeepSkyZoneEntry out[kDeepSkyZoneCount])
{
    if (!bytes || size < size_t(kDeepSkyIndexSize) || recordCount < 0)
        return false;
    int next = 0;
    for (int z = 0; z < kDeepSkyZoneCount; ++z) {
        const int first = ReadShortBE(bytes + 4 * z);
        const int count = ReadShortBE(bytes + 4 * z + 2);
        // An empty zone only needs its first within bounds; a filled one must also start at or
        // after the end of the previous filled one. After {0, 3}, {0, 0} passes but {2, 4} fails,
        // because 2 is below 3. Gaps pass here. On failure the entries before the bad one are
        // already written to out.
        if (first < 0 || count < 0 || first + count > recordCount || (count > 0 && first < next))
            return false;
        if (count > 0)
            next = first + count;
        out[z] = {static_cast<int16_t>(first), static_cast<int16_t>(count)};
    }
    return true;
}

bool ValidateDeepSkyFile(const uint8_t* bytes, size_t size, int nameCount, const int* classCounts, int* records,
                         std::string* why)
{
    auto fail = [&](const std::string& w) {
        if (why)
            *why = w;
        return false;
    };
    if (size < size_t(kDeepSkyIndexSize) || (size - kDeepSkyIndexSize) % kDeepSkyRecordSize != 0)
        return fail("the size is not 968 + 31 n bytes");
    const size_t n = (size - kDeepSkyIndexSize) / kDeepSkyRecordSize;
    // The index stores first and count as signed 16-bit values, so more records could not be
    // addressed.
    if (n > size_t(kDeepSkyMaxRecords))
        return fail("more than 32767 records");
    DeepSkyZoneEntry index[kDeepSkyZoneCount];
    if (!ParseDeepSkyZoneIndex(bytes, size, int(n), index))
        return fail("the zone index points outside the records or out of order");
    size_t covered = 0;
    for (int z = 0; z < kDeepSkyZoneCount; ++z) {
        covered += size_t(index[z].count);
        for (int i = 0; i < index[z].count; ++i) {
            const int k = index[z].first + i;
            DeepSkyRecord r;
            DecodeDeepSkyRecord(bytes + kDeepSkyIndexSize + size_t(k) * kDeepSkyRecordSize, r);
            const std::string at = "record " + std::to_string(k) + ": ";
            const DeepSkyDescClass c = DeepSkyDescClassOf(r.subtype);
            if (c == kDdNone)
                return fail(at + "unknown subtype " + std::to_string(r.subtype));
            if (r.nameIndex >= nameCount)
                return fail(at + "name number beyond the name file");
            // c can index classCounts because kDdNone was turned away above. With a count of 100,
            // the record numbers 0 to 99 pass.
            if (r.number < 0 || (classCounts && r.number >= classCounts[c]))
                return fail(at + "no record " + std::to_string(r.number) + " in " + DeepSkyDescLayoutOf(c).file);
            const double ra = std::atan2(double(r.dir[1]), double(r.dir[0]));
            // Rounding can leave the stored z slightly beyond 1, where asin would give NaN; the
            // clamp turns that into a pole.
            const double dec = std::asin(std::fmax(-1.0, std::fmin(1.0, double(r.dir[2]))));
            if (SkyZoneOf(ra, dec) != z)
                return fail(at + "lies outside its zone " + std::to_string(z));
        }
    }
    // The parsed zones neither overlap nor leave the file, so a sum equal to n means each record
    // belongs to exactly one zone. A gap makes the sum smaller: zones of 3 and 4 records in a file
    // of 8 fail.
    if (covered != n)
        return fail("the zones do not cover every record once");
    if (records)
        *records = int(n);
    return true;
}

namespace {
// The line starting at p: its text without CR, and where the next line starts.
const char* LineAt(const char* p, const char* end, std::string& line)
{
    const char* e = p;
    while (e < end && *e != '\n')
        ++e;
    const char* stop = e;
    // The test against p keeps an empty line from looking at the byte before it. A line holding
    // only CR LF thus counts as empty.
    if (stop > p && stop[-1] == '\r')
        --stop;
    line.assign(p, size_t(stop - p));
    // Without a final line feed the result is end, which stops the callers' loops.
    return e < end ? e + 1 : end;
}

bool CodeLineAfter(const char* p, const char* end, int code, std::string& out)
{
    std::string line;
    // Code 0 is the line right after the section, so code + 1 lines are read: code 2 takes the
    // third. An empty line or the end of the text on the way fails and leaves out as it was, which
    // is why both callers clear it first.
    for (int i = 0; i <= code; ++i) {
        if (p >= end)
            return false;
        p = LineAt(p, end, line);
        if (line.empty())
            return false;
    }
    out = line;
    return true;
}
}  // namespace

bool CatalogueTableLine(const char* text, size_t size, const char* section, int code, std::string& out)
{
    out.clear();
    if (!text || !section || code < 0)
        return false;
    const char* p = text;
    const char* end = text + size;
    std::string line;
    while (p < end) {
        p = LineAt(p, end, line);
        if (line.empty())
            return false;  // the table ends at an empty line
        // The whole line must match, so "RS" is not found in a line "XRS" or in one where more
        // text follows.
        if (line == section)
            return CodeLineAfter(p, end, code, out);
    }
    return false;
}

bool CatalogueTableLineBySubstring(const char* text, size_t size, const char* section, int code, std::string& out)
{
    out.clear();
    // An empty section name is refused because find would match it at position 0.
    if (!text || !section || !*section || code < 0)
        return false;
    const std::string all(text, size);
    // The first occurrence counts even inside another word: "RS" would be found in an earlier
    // "XRS", and the codes would be counted from that line. The exact reader above would go on to
    // the line "RS".
    const size_t at = all.find(section);
    if (at == std::string::npos)
        return false;
    // Over the name and the line end.
    const char* p = text + at + std::strlen(section);
    const char* end = text + size;
    std::string rest;
    // Drops the rest of the line the name was found in, so that code 0 is the line below it.
    p = LineAt(p, end, rest);
    return CodeLineAfter(p, end, code, out);
}

const char* DeepSkyFamilyPictureName(int subtype)
{
    switch (subtype) {
    case kDsOpenCluster:
    case kDsClusterNebula: return "FAM_OSCL.PIC";
    case kDsGlobularCluster: return "FAM_GSCL.PIC";
    case kDsEllipticalGalaxy: return "FAM_EGAL.PIC";
    case kDsSpiralGalaxy: return "FAM_SGAL.PIC";
    case kDsBarredGalaxy: return "FAM_SBAR.PIC";
    case kDsIrregularGalaxy: return "FAM_IRR.PIC";
    case kDsPlanetaryNebula: return "FAM_PNEB.PIC";
    case kDsBrightNebula: return "FAM_OC_N.PIC";
    case kDsDarkNebula:
    case kDsRadioSource:
    case kDsQuasar:
    case kDsBlLac:
    case kDsXRaySource: return "FAMILY.PIC";
    default: return "";
    }
}

std::string DeepSkyOwnPictureName(const DeepSkyRecord& r)
{
    char name[32];
    // Tested before the IC bit, because -1 is 0xFFFF as unsigned and has that bit set too; it
    // would otherwise be named as IC 32767.
    if (r.ngc == kDeepSkyNoNgc) {
        if (r.subtype != kDsBrightNebula)
            return std::string();
        std::snprintf(name, sizeof name, "LBN%2.2d.pic", int(r.number));
    } else if (uint16_t(r.ngc) & kDeepSkyIcBit) {
        // The field is signed, so IC 434 is held as -32334. As unsigned that is 33202, and
        // clearing the top bit gives 434 and "IC0434.pic".
        std::snprintf(name, sizeof name, "IC%4.4d.pic", int(uint16_t(r.ngc) & ~kDeepSkyIcBit));
    } else {
        std::snprintf(name, sizeof name, "NGC%4.4d.pic", int(r.ngc));
    }
    return name;
}
