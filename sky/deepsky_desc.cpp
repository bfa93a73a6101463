/*
 * Turns description records into field values and names, and builds such records for user objects.
 * A user entry goes from raw bytes to DeepSkyUserValues, then into a record that starts as missing
 * marks and gets the supplied values on top, so DeepSkyDesignation can treat it like one read from
 * a class file. Common fields are found through the layout table of deepsky_file; the other
 * offsets are written out in the two class switches, which must stay in step. Records from the
 * files must be converted to native order first.
 */
#include "sky/deepsky_desc.h"
#include "framework/byteorder.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Fields sit at offsets such as 5 and 9, so the bytes are copied out; reading through a cast
// pointer would be an unaligned access.
float DescFloat(const uint8_t* r, int offset)
{
    float v;
    std::memcpy(&v, r + offset, 4);
    return v;
}
int16_t DescShort(const uint8_t* r, int offset)
{
    int16_t v;
    std::memcpy(&v, r + offset, 2);
    return v;
}
void PutDescFloat(uint8_t* r, int offset, float v) { std::memcpy(r + offset, &v, 4); }
void PutDescShort(uint8_t* r, int offset, int16_t v) { std::memcpy(r + offset, &v, 2); }

// strnlen stops at the field's end, so a text that fills all n bytes without a zero is still read
// correctly.
std::string DescText(const uint8_t* r, int offset, int n)
{
    const char* p = reinterpret_cast<const char*>(r + offset);
    return std::string(p, strnlen(p, size_t(n)));
}

void PutDescText(uint8_t* r, int offset, int n, const std::string& text)
{
    // Clearing the whole field first removes any longer old text and leaves the last byte zero: a
    // 26-byte field takes at most 25 characters. n must be at least 1.
    std::memset(r + offset, 0, size_t(n));
    std::memcpy(r + offset, text.data(), std::min(text.size(), size_t(n - 1)));
}

namespace {
void Floats(uint8_t* r, std::initializer_list<int> offsets, float v)
{
    for (int o : offsets)
        PutDescFloat(r, o, v);
}
void Bytes(uint8_t* r, std::initializer_list<int> offsets, uint8_t v)
{
    for (int o : offsets)
        r[o] = v;
}
}  // namespace

void FillDeepSkyMissingMarks(DeepSkyDescClass c, uint8_t* r, size_t size)
{
    // Cleared before the size test, so a refused class or a buffer that is too small comes back as
    // zeros. Fields without a mark, such as RA and Dec, also stay zero.
    std::memset(r, 0, size);
    const DeepSkyDescLayout& l = DeepSkyDescLayoutOf(c);
    if (c == kDdNone || size < size_t(l.size))
        return;
    // An offset of -1 means the class has no such field; without these tests the mark would land
    // in front of the buffer.
    if (l.code >= 0)
        r[l.code] = 255;
    if (l.number >= 0)
        PutDescShort(r, l.number, -1);
    if (l.messier >= 0)
        r[l.messier] = kDeepSkyNoMessier;
    if (l.magnitude >= 0)
        PutDescFloat(r, l.magnitude, kDeepSkyNoMagnitude);
    // These fields are not in the layout table. Widths matter when adding one: in an open cluster
    // the float at 14 fills bytes 14 to 17 and the short at 18 follows directly.
    switch (c) {
    case kDdOpenCluster:
        Bytes(r, {13, 20, 21, 22}, 255);
        PutDescFloat(r, 14, -1);
        PutDescShort(r, 18, -1);
        PutDescShort(r, 24, -1);
        PutDescFloat(r, 30, 9999);
        PutDescShort(r, 37, 9999);
        PutDescFloat(r, 39, -1);
        break;
    case kDdGlobularCluster:
        Bytes(r, {13, 30, 41}, 255);
        Floats(r, {14, 18, 37}, -1);
        Floats(r, {26, 33, 42}, 9999);
        PutDescShort(r, 31, 9999);
        break;
    case kDdGalaxy:
        r[13] = 255;
        PutDescFloat(r, 14, 9999);
        Floats(r, {22, 26, 30}, -1);
        PutDescShort(r, 61, 9999);
        break;
    case kDdPlanetary:
        Bytes(r, {22, 31, 32, 33}, 255);
        PutDescShort(r, 23, -1);
        PutDescFloat(r, 49, 9999);
        PutDescShort(r, 29, 9999);
        PutDescFloat(r, 64, -1);
        break;
    case kDdBrightNebula:
        Bytes(r, {13, 51, 52, 53, 54, 55, 56, 57}, 255);
        Floats(r, {14, 18}, -1);
        PutDescFloat(r, 35, 9999);
        break;
    case kDdDarkNebula:
        Bytes(r, {12, 21, 22}, 255);
        PutDescShort(r, 13, -1);
        PutDescShort(r, 15, -1);
        PutDescFloat(r, 17, -1);
        break;
    case kDdRadioSource:
        Bytes(r, {19, 20}, 255);
        Floats(r, {25, 29, 33, 37, 41, 45}, -1);
        break;
    case kDdQuasar:
        r[19] = 255;
        Floats(r, {26, 30}, 9999);
        Floats(r, {34, 39}, -1);
        break;
    case kDdXRaySource:
        Bytes(r, {20, 29, 48}, 255);
        Floats(r, {21, 25, 44}, -1);
        break;
    default: break;
    }
}

DeepSkyUserValues ReadDeepSkyUserEntry(const uint8_t* e)
{
    DeepSkyUserValues u;
    u.name = DescText(e, 0, 36);
    std::memcpy(&u.id, e + 36, 4);
    u.subtype = e[44];
    u.positionAngle = e[48];
    // Six doubles from byte 52 on: magnitude, the two diameters, distance, RA, Dec.
    double* const doubles[] = {&u.magnitude, &u.major, &u.minor, &u.distance, &u.rightAscension, &u.declination};
    // The entry must hold 100 bytes: the sixth double starts at 52 + 40 = 92 and ends at 100.
    for (int i = 0; i < 6; ++i)
        std::memcpy(doubles[i], e + 52 + 8 * i, 8);
    return u;
}

namespace {
int16_t TruncShort(double v)
{
    // Tested before the cast, because converting a double outside the range is undefined. The
    // negated form also catches NaN, which fails both comparisons. 12.7 gives 12, 40000 gives -1.
    if (!(v > -32768.0 && v < 32768.0))
        return -1;
    return static_cast<int16_t>(v);
}
}  // namespace

void MakeUserDeepSkyDescription(DeepSkyDescClass c, const DeepSkyUserValues& u, uint8_t* r, size_t size)
{
    // Must come first, since it clears the buffer; fields the user does not supply keep their
    // marks.
    FillDeepSkyMissingMarks(c, r, size);
    const DeepSkyDescLayout& l = DeepSkyDescLayoutOf(c);
    if (c == kDdNone || size < size_t(l.size))
        return;
    PutDescFloat(r, l.ra, float(u.rightAscension));
    PutDescFloat(r, l.dec, float(u.declination));
    const float mag = float(u.magnitude);
    switch (c) {
    case kDdOpenCluster:
        PutDescFloat(r, 14, float(u.major));
        // Stored in thousandths of the user's unit: 1.5 becomes 1500, while 40 would be 40000,
        // does not fit and becomes -1, the missing mark of this field.
        PutDescShort(r, 18, TruncShort(u.distance * 1000.0));
        PutDescFloat(r, 26, mag);
        break;
    case kDdGlobularCluster:
        PutDescFloat(r, 14, float(u.major));
        PutDescFloat(r, 18, float(u.distance));
        PutDescFloat(r, 22, mag);
        break;
    case kDdGalaxy:
        PutDescFloat(r, 18, mag);
        PutDescFloat(r, 26, float(u.major));
        PutDescFloat(r, 30, float(u.minor));
        break;
    // The diameter comes in arc minutes and is stored as whole arc seconds: 1.5 becomes 90.
    case kDdPlanetary:
        // A planetary's own magnitude lives at 25; the central star's (49) stays missing.
        PutDescShort(r, 23, TruncShort(u.major * 60.0));
        PutDescFloat(r, 25, mag);
        PutDescFloat(r, 64, float(u.distance));
        break;
    case kDdBrightNebula:
        PutDescFloat(r, 14, float(u.major));
        PutDescFloat(r, 18, float(u.minor));
        PutDescFloat(r, 22, mag);
        break;
    case kDdDarkNebula:
        PutDescShort(r, 13, TruncShort(u.major));
        PutDescShort(r, 15, TruncShort(u.minor));
        break;
    case kDdRadioSource: PutDescFloat(r, 21, mag); break;
    case kDdQuasar: PutDescFloat(r, 20, mag); break;
    case kDdXRaySource:
        PutDescFloat(r, 44, float(u.distance));
        PutDescFloat(r, 49, mag);
        break;
    default: break;
    }
    PutDescText(r, l.name, l.nameSize, u.name);
}

std::string DeepSkyDesignation(int subtype, const uint8_t* r, const char* table, size_t tableSize)
{
    const DeepSkyDescClass c = DeepSkyDescClassOf(subtype);
    if (c == kDdNone)
        return std::string();
    const DeepSkyDescLayout& l = DeepSkyDescLayoutOf(c);
    std::string name = DescText(r, l.name, l.nameSize);
    // Settled before the code is looked up: this class has neither a code offset nor a table
    // section.
    if (c == kDdXRaySource)
        return name.empty() ? std::string("XRS") : name;
    if (!name.empty())
        return name;
    char buf[48];
    if (l.messier >= 0 && r[l.messier] != kDeepSkyNoMessier) {
        std::snprintf(buf, sizeof buf, "M %d", r[l.messier]);
        return buf;
    }
    const int code = r[l.code];
    std::string prefix;
    CatalogueTableLine(table, tableSize, l.section, code, prefix);
    // Radio sources and quasars have no number field, so they must leave here before the number is
    // read at offset -1.
    const bool text = c == kDdRadioSource || c == kDdQuasar || (c == kDdPlanetary && code == kPlanetaryTextCode);
    if (text)
        return prefix + DescText(r, l.text, l.textSize);
    const int number = DescShort(r, l.number);
    const char suffix = static_cast<char>(r[l.suffix]);
    // The missing mark -1 leaves the catalogue text alone. Otherwise the number follows without an
    // added space, so a line "NGC " with 869 gives "NGC 869".
    if (number < 0)
        return prefix;
    std::snprintf(buf, sizeof buf, "%d", number);
    std::string s = prefix + buf;
    // Only printable characters are appended; zero, blanks and bytes from 127 up are dropped
    // whether char is signed or not.
    if (suffix > ' ' && suffix < 127)
        s += suffix;
    return s;
}
