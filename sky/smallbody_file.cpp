/*
 * Turns small-body catalogue records into native form and back, and judges whether their contents
 * can be used. Decoding and encoding go by fixed byte offsets, so the two halves of a pair have to
 * change together. For writing, ElementRecordFromElements builds the orbit, and GroupOfRecord or
 * CometKindOfRecord derives the group byte, which ValidateSmallBodyFile later derives again to
 * compare. For reading, LoadElementRecords runs ReadCatalogueBytes, SmallBodyRecordCount,
 * DecodeSmallBodyRecord and SmallBodyRecordIsSound in that order and stops at the first failure.
 * The obliquity is the one value kept here between calls; the reported flags belong to the
 * callers.
 */
#include "sky/smallbody_file.h"
#include "sky/sky.h"
#include "ephemeris/kosmil32.h"
#include "framework/constants.h"
#include "framework/byteorder.h"
#include "framework/fw.h"
#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Copies a text field and makes sure it ends in a NUL.
void CopyText(char* dst, const uint8_t* src, size_t n)
{
    std::memcpy(dst, src, n);
    // A text that fills all n bytes loses its last character here. n must be at least 1, or n - 1
    // would wrap round.
    dst[n - 1] = '\0';
}

// The mean obliquity of J2000, the one the sky layers turn ecliptic vectors with.
double ObliquityJ2000()
{
    // Computed on the first call and kept, so that turning many records costs one nutation call.
    static const double eps = [] {
        double v = 0.0;
        // 2451545 is the Julian day of J2000; the fourth argument receives the obliquity, in
        // radians as the sines and cosines below need it.
        nutation(2451545, 0.0, nullptr, &v, nullptr, nullptr);
        return v;
    }();
    return eps;
}

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

void DecodeSmallBodyRecord(const uint8_t* b, SmallBodyElementRecord& r)
{
    r.word = ReadShortBE(b);
    r.group = b[2];
    r.magnitudeClass = b[3];
    r.size = ReadFloatBE(b + 4);
    r.e = ReadFloatBE(b + 8);
    for (int k = 0; k < 3; ++k) {
        // P fills bytes 12 to 23 and Q bytes 24 to 35: for k = 1 the reads are at 16 and 28.
        r.P[k] = ReadFloatBE(b + 12 + 4 * k);
        r.Q[k] = ReadFloatBE(b + 24 + 4 * k);
    }
    r.n = ReadFloatBE(b + 36);
    r.m0 = ReadFloatBE(b + 40);
    r.diameter = ReadFloatBE(b + 44);
    r.epochDay = ReadLongBE(b + 48);
    r.epochFraction = ReadDoubleBE(b + 52);
    r.slope = ReadShortBE(b + 60);
}

// Mirrors DecodeSmallBodyRecord offset for offset and fills all 62 bytes, the last two being the
// slope at 60.
void EncodeSmallBodyRecord(const SmallBodyElementRecord& r, uint8_t* b)
{
    WriteShortBE(b, r.word);
    b[2] = r.group;
    b[3] = r.magnitudeClass;
    WriteFloatBE(b + 4, r.size);
    WriteFloatBE(b + 8, r.e);
    for (int k = 0; k < 3; ++k) {
        WriteFloatBE(b + 12 + 4 * k, r.P[k]);
        WriteFloatBE(b + 24 + 4 * k, r.Q[k]);
    }
    WriteFloatBE(b + 36, r.n);
    WriteFloatBE(b + 40, r.m0);
    WriteFloatBE(b + 44, r.diameter);
    WriteLongBE(b + 48, r.epochDay);
    WriteDoubleBE(b + 52, r.epochFraction);
    WriteShortBE(b + 60, r.slope);
}

void DecodeAsteroidName(const uint8_t* b, AsteroidNameRecord& r)
{
    r.number = ReadShortBE(b);
    // The fields follow without gaps: 2 bytes of number, 18 of name up to byte 20, 10 of
    // designation up to byte 30.
    CopyText(r.name, b + 2, sizeof r.name);
    CopyText(r.designation, b + 20, sizeof r.designation);
}

void EncodeAsteroidName(const AsteroidNameRecord& r, uint8_t* b)
{
    WriteShortBE(b, r.number);
    // The text goes out with whatever follows its NUL, and no terminator is added here, so the
    // caller has to supply one and clear the rest if the files are to be reproducible.
    std::memcpy(b + 2, r.name, sizeof r.name);
    std::memcpy(b + 20, r.designation, sizeof r.designation);
}

// The swapped fields of an asteroid description: 32-bit words at these offsets, the
// double at 32 and the int16 at 40; everything else is bytes.
static const int kAsteroidWords[] = {0, 4, 8, 12, 16, 20, 24, 42, 46, 50, 58, 62, 66, 106};

void DecodeAsteroidDescription(const uint8_t* b, AsteroidDescription& r)
{
    // The struct is packed to the file's layout, so one copy places the byte fields and the text;
    // the multi-byte numbers are then overwritten in native order.
    std::memcpy(&r, b, kAsteroidDescriptionSize);
    for (int off : kAsteroidWords) {
        const float v = ReadFloatBE(b + off);
        // Copied as bytes because some of these offsets, 42 for one, are not multiples of 4 and a
        // float pointer there could be misaligned.
        std::memcpy(reinterpret_cast<uint8_t*>(&r) + off, &v, 4);
    }
    // The epoch day at 28 is an integer and the fraction at 32 a double, so neither is in the
    // table of words and both are read by name.
    r.epochDay = ReadLongBE(b + 28);
    r.epochFraction = ReadDoubleBE(b + 32);
    r.word = ReadShortBE(b + 40);
    r.name[sizeof r.name - 1] = '\0';
}

void EncodeAsteroidDescription(const AsteroidDescription& r, uint8_t* b)
{
    // Runs first, since it lays down every byte in native order; the writes below replace the
    // numbers with their big-endian form. A new multi-byte field needs an entry in the table or a
    // line of its own, here and in the decoder.
    std::memcpy(b, &r, kAsteroidDescriptionSize);
    for (int off : kAsteroidWords) {
        float v;
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + off, 4);
        WriteFloatBE(b + off, v);
    }
    WriteLongBE(b + 28, r.epochDay);
    WriteDoubleBE(b + 32, r.epochFraction);
    WriteShortBE(b + 40, r.word);
}

void DecodeCometNameEntry(const uint8_t* b, CometNameEntry& r)
{
    CopyText(r.name, b, sizeof r.name);
    // The range of element sets follows the 48 bytes of name. It is taken as stored;
    // ValidateCometNameIndex is what checks it.
    r.first = ReadShortBE(b + 48);
    r.last = ReadShortBE(b + 50);
}

void EncodeCometNameEntry(const CometNameEntry& r, uint8_t* b)
{
    std::memcpy(b, r.name, sizeof r.name);
    WriteShortBE(b + 48, r.first);
    WriteShortBE(b + 50, r.last);
}

// The swapped fields of a comet description: the elements, the catalogue word, the
// dialog values this catalogue fills in (75-106) and the three values from 201.
static const int kCometWords[] = {0, 4, 8, 12, 16, 20, 24, 75, 87, 91, 95, 99, 103, 201, 205, 209};

void DecodeCometDescription(const uint8_t* b, CometDescription& r)
{
    std::memcpy(&r, b, kCometDescriptionSize);
    for (int off : kCometWords) {
        const float v = ReadFloatBE(b + off);
        std::memcpy(reinterpret_cast<uint8_t*>(&r) + off, &v, 4);
    }
    r.epochDay = ReadLongBE(b + 28);
    r.epochFraction = ReadDoubleBE(b + 32);
    // This double takes bytes 79 to 86, which is why the table steps from 75 straight to 87.
    r.perihelionDay = ReadDoubleBE(b + 79);
    r.word = ReadShortBE(b + 70);
    r.name[sizeof r.name - 1] = '\0';
    r.designation[sizeof r.designation - 1] = '\0';
}

void EncodeCometDescription(const CometDescription& r, uint8_t* b)
{
    // Same order as for the asteroids: the whole struct first, then the numbers over it.
    std::memcpy(b, &r, kCometDescriptionSize);
    for (int off : kCometWords) {
        float v;
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + off, 4);
        WriteFloatBE(b + off, v);
    }
    WriteLongBE(b + 28, r.epochDay);
    WriteDoubleBE(b + 32, r.epochFraction);
    WriteDoubleBE(b + 79, r.perihelionDay);
    WriteShortBE(b + 70, r.word);
}

long SmallBodyRecordCount(size_t size, size_t recordSize)
{
    // The zero test has to come first, as it guards the remainder and the division. An empty file
    // passes with 0 records; 124 bytes at 62 a record give 2, and 125 give -1.
    if (recordSize == 0 || size % recordSize != 0 || size / recordSize > kSmallBodyMaxRecords)
        return -1;
    return long(size / recordSize);
}

SmallBodyElementRecord ElementRecordFromElements(const SmallBodyElements& el)
{
    SmallBodyElementRecord r{};
    // Orbit axes in the ecliptic, then turned about x by the obliquity.
    const double cO = std::cos(el.node), sO = std::sin(el.node);
    const double cw = std::cos(el.peri), sw = std::sin(el.peri);
    const double ci = std::cos(el.i), si = std::sin(el.i);
    // P points from the Sun to perihelion and Q lies 90 degrees ahead of it in the direction of
    // motion. With node, perihelion and inclination all 0, P is (1, 0, 0) and Q is (0, 1, 0).
    const double P[3] = {cO * cw - sO * sw * ci, sO * cw + cO * sw * ci, sw * si};
    const double Q[3] = {-cO * sw - sO * cw * ci, -sO * sw + cO * cw * ci, cw * si};
    const double eps = ObliquityJ2000(), ce = std::cos(eps), se = std::sin(eps);
    r.P[0] = float(P[0]);
    // The turn about x leaves the x component alone. It takes the ecliptic pole (0, 0, 1) to (0,
    // -sin eps, cos eps), which GroupOfRecord undoes to get the inclination back.
    r.P[1] = float(ce * P[1] - se * P[2]);
    r.P[2] = float(se * P[1] + ce * P[2]);
    r.Q[0] = float(Q[0]);
    r.Q[1] = float(ce * Q[1] - se * Q[2]);
    r.Q[2] = float(se * Q[1] + ce * Q[2]);
    r.e = float(el.e);
    r.epochDay = el.epochDay;
    r.epochFraction = el.epochFraction;
    const double t = double(el.epochDay) + el.epochFraction;
    // The branch follows the stored single-precision e, as the readers do.
    const float ef = float(el.e);
    // An e of 0.99999999 rounds to 1.0f and is stored as a parabola. Testing the double instead
    // would write a semi-major axis where readers expect a perihelion distance.
    if (ef < 1.0f) {
        const double a = el.q / (1.0 - el.e);
        const double n = kGaussK / (a * std::sqrt(a));  // radians per day
        r.size = float(a);
        // Radians per day become revolutions per 3652500 days: for a = 1, 0.01720209895 / 2 pi *
        // 3652500 is about 9999.8.
        r.n = float(n / kTwoPi * kRecordMotionDays);
        r.m0 = float(el.m0);
    } else if (ef == 1.0f) {
        // For q = 1 this is 0.01720209895 / sqrt(2), about 0.01216 a day.
        const double n = kGaussK / std::sqrt(2.0 * el.q * el.q * el.q);
        r.size = float(el.q);
        r.n = float(n);
        // Open orbits count from perihelion, so the anomaly is negative when the epoch comes
        // before it; el.m0 is not used on this path.
        r.m0 = float((t - el.perihelionTime) * n);
    } else {
        // Dividing by e - 1 keeps a positive, as the square root needs: q = 1 and e = 1.5 give a =
        // 2. This a serves the mean motion alone, and the record stores q.
        const double a = el.q / (el.e - 1.0);
        const double n = kGaussK / (a * std::sqrt(a));
        r.size = float(el.q);
        r.n = float(n);
        r.m0 = float((t - el.perihelionTime) * n);
    }
    return r;
}

// Only widens the floats and converts no units. The descriptions hold n in radians per day, unlike
// an elliptic element record, whose n is in revolutions, so a record's n must not be passed here
// as it stands.
OrbitElements OrbitElementsFromDescription(float size, float e, float i, float node, float peri, float n,
                                           float m0, int32_t epochDay, double epochFraction)
{
    OrbitElements el{};
    el.size = size;
    el.e = e;
    el.i = i;
    el.node = node;
    el.peri = peri;
    el.n = n;
    el.m0 = m0;
    el.epochDay = epochDay;
    el.epochFraction = epochFraction;
    return el;
}

// The first test that matches decides, so the order is part of the definition: the tests on
// perihelion and aphelion distance come before the belts. A NaN fails every comparison and ends as
// no group.
AsteroidGroup ClassifyAsteroid(double a, double e, double inclination)
{
    const double q = a * (1.0 - e), Q = a * (1.0 + e);
    const double deg = inclination * kRadToDeg;
    if (a < 1.0 && Q > 0.983)
        return kAsteroidAten;
    if (a >= 1.0 && q < 1.017)
        return kAsteroidApollo;
    if (q < 1.0 && Q > 1.0)
        return kAsteroidEarthCrossing;
    if (q < 1.3)
        return kAsteroidAmor;
    // Takes bodies that would also fit a belt below: a = 2.3 and e = 0.3 give q = 1.61, a Mars
    // crosser even at 25 degrees of inclination. With a = 3.25 and e = 0.5, q is 1.625 but a is
    // too large, and the body goes on to Griqua.
    if (q < 1.666 && a < 3.2)
        return kAsteroidMarsCrossing;
    if (a >= 1.78 && a <= 2.0 && e < 0.18 && deg >= 16.0 && deg <= 34.0)
        return kAsteroidHungaria;
    if (a >= 2.25 && a <= 2.5 && e >= 0.1 && deg >= 18.0 && deg <= 32.0)
        return kAsteroidPhocaea;
    if (a >= 3.1 && a < 3.27 && e >= 0.2)
        return kAsteroidGriqua;
    // The limits meet without overlap: a = 3.27 belongs here and not to Griqua, and a = 3.7 is
    // still on this side of Hilda.
    if (a >= 3.27 && a <= 3.7 && e < 0.3 && deg < 25.0)
        return kAsteroidCybele;
    if (a > 3.7 && a <= 4.2 && e < 0.3 && deg < 20.0)
        return kAsteroidHilda;
    if (a >= 5.05 && a <= 5.35 && e < 0.3)
        return kAsteroidTrojan;
    if (a > 30.1)
        return kAsteroidKuiper;
    return kAsteroidNoGroup;
}

AsteroidGroup GroupOfRecord(const SmallBodyElementRecord& r)
{
    // The inclination is the angle of the orbit normal P x Q to the ecliptic pole.
    const double eps = ObliquityJ2000();
    // The factors are widened before multiplying, so the rounding left is mainly that of the
    // stored floats.
    const double W[3] = {double(r.P[1]) * r.Q[2] - double(r.P[2]) * r.Q[1],
                         double(r.P[2]) * r.Q[0] - double(r.P[0]) * r.Q[2],
                         double(r.P[0]) * r.Q[1] - double(r.P[1]) * r.Q[0]};
    const double len = std::sqrt(W[0] * W[0] + W[1] * W[1] + W[2] * W[2]);
    // The z component of the normal after turning back from the equator to the ecliptic. For an
    // orbit in the ecliptic the normal is (0, -sin eps, cos eps), and the sum is sin² + cos² = 1,
    // an inclination of 0.
    const double wz = -std::sin(eps) * W[1] + std::cos(eps) * W[2];
    // Rounding can push the ratio just past 1, where acos would give NaN and every inclination
    // test would fail; the clamp prevents that. A normal of zero length counts as inclination 0
    // and avoids the division.
    const double inc = len > 0.0 ? std::acos(std::fmax(-1.0, std::fmin(1.0, wz / len))) : 0.0;
    // r.size is the semi-major axis only while e is below 1, so the result has meaning for closed
    // orbits alone.
    return ClassifyAsteroid(r.size, r.e, inc);
}

CometOrbitKind CometKindOfRecord(const SmallBodyElementRecord& r)
{
    if (r.e > 1.0f)
        return kCometHyperbolic;
    // By Kepler's third law a to the power 1.5 is the period in years: a = 34 gives about 198 and
    // is elliptic, a = 35 gives about 207 and is near-parabolic.
    if (r.e < 1.0f && double(r.size) * std::sqrt(double(r.size)) < 200.0)
        return kCometElliptic;
    return kCometNearParabolic;
}

bool ValidateSmallBodyFile(const uint8_t* bytes, size_t size, bool comets, long* records, std::string* why)
{
    // An index below 0 marks a problem of the file as a whole. Record numbers in these messages
    // count from 0, while LoadElementRecords counts from 1.
    auto fail = [&](long index, const char* what) {
        if (why)
            *why = index < 0 ? std::string(what) : "record " + std::to_string(index) + ": " + what;
        return false;
    };
    const long count = SmallBodyRecordCount(size, kSmallBodyRecordSize);
    if (count < 0)
        return fail(-1, "not a whole number of 62-byte records, or more than 32767");
    // Set as soon as the length is right, so the count is filled in even when a record fails
    // below.
    if (records)
        *records = count;
    for (long k = 0; k < count; ++k) {
        SmallBodyElementRecord r;
        DecodeSmallBodyRecord(bytes + size_t(k) * kSmallBodyRecordSize, r);
        const double vals[] = {r.size, r.e, r.P[0], r.P[1], r.P[2], r.Q[0], r.Q[1], r.Q[2],
                               r.n, r.m0, r.diameter, r.epochFraction};
        for (double v : vals)
            if (!Finite(v))
                return fail(k, "a value that is not finite");
        if (r.e < 0.0f || r.size <= 0.0f || r.n <= 0.0f)
            return fail(k, "negative eccentricity, or a distance or mean motion that is not positive");
        const double pp = double(r.P[0]) * r.P[0] + double(r.P[1]) * r.P[1] + double(r.P[2]) * r.P[2];
        const double qq = double(r.Q[0]) * r.Q[0] + double(r.Q[1]) * r.Q[1] + double(r.Q[2]) * r.Q[2];
        const double pq = double(r.P[0]) * r.Q[0] + double(r.P[1]) * r.Q[1] + double(r.P[2]) * r.Q[2];
        // The squares are compared, so no root is needed. Single-precision rounding is far below
        // 1e-5, which leaves room for it but not for a wrongly turned axis.
        if (std::fabs(pp - 1.0) > 1e-5 || std::fabs(qq - 1.0) > 1e-5 || std::fabs(pq) > 1e-5)
            return fail(k, "orbit axes that are not unit vectors at right angles");
        if (r.epochFraction < 0.0 || r.epochFraction >= 1.0)
            return fail(k, "an epoch fraction outside [0, 1)");
        if (comets) {
            // The kind depends on the period too, so a changed semi-major axis can make a stored
            // byte wrong while e stays the same.
            if (r.group != CometKindOfRecord(r))
                return fail(k, "an orbit kind that does not match the eccentricity");
        } else {
            // Has to come before the group test: on an open orbit the size is q, and GroupOfRecord
            // would take it for a.
            if (r.e >= 1.0f)
                return fail(k, "an asteroid on an open orbit");
            if (r.group != GroupOfRecord(r))
                return fail(k, "a group byte that does not follow from the orbit");
        }
    }
    return true;
}

bool ValidateCometNameIndex(const uint8_t* bytes, size_t size, long sets, std::string* why)
{
    auto fail = [&](const std::string& what) {
        if (why)
            *why = what;
        return false;
    };
    const long count = SmallBodyRecordCount(size, kCometNameEntrySize);
    if (count < 0)
        return fail("not a whole number of 52-byte entries, or more than 32767");
    // Holds the entry that claimed each element set, -1 while unclaimed. A negative sets makes it
    // empty, and any entry is then refused by the range test.
    std::vector<int> owner(size_t(sets > 0 ? sets : 0), -1);
    for (long k = 0; k < count; ++k) {
        const uint8_t* p = bytes + size_t(k) * kCometNameEntrySize;
        // Looks at the raw bytes, because DecodeCometNameEntry forces a NUL into the last byte and
        // would hide the lack of one.
        if (!std::memchr(p, 0, 48))
            return fail("entry " + std::to_string(k) + ": name without a terminator");
        CometNameEntry e;
        DecodeCometNameEntry(p, e);
        // Also keeps the loop below inside owner, so it must stay ahead of it.
        if (e.first < 0 || e.first > e.last || e.last >= sets)
            return fail("entry " + std::to_string(k) + ": range outside the element sets");
        for (int s = e.first; s <= e.last; ++s) {
            // Ranges 0-2 and 2-3 fail here on set 2.
            if (owner[size_t(s)] >= 0)
                return fail("entries " + std::to_string(owner[size_t(s)]) + " and " + std::to_string(k) +
                            " share element set " + std::to_string(s));
            owner[size_t(s)] = int(k);
        }
    }
    // With overlaps already refused, this makes the ranges a full partition: for 5 sets, 0-1 and
    // 3-4 fail because set 2 has no owner.
    for (long s = 0; s < sets; ++s)
        if (owner[size_t(s)] < 0)
            return fail("element set " + std::to_string(s) + " belongs to no comet");
    return true;
}

bool ReadCatalogueBytes(const char* virtualPath, std::vector<uint8_t>& bytes)
{
    const char* path = FW_ResolveMediaPath(virtualPath);
    if (!path || !path[0])
        return false;
    FWFile f = FW_FileOpen(path, 0);
    if (f == FW_INVALID_FILE)
        return false;
    const long size = FW_FileSize(f);
    bool ok = size >= 0;
    if (ok) {
        bytes.resize(size_t(size));
        // An empty file succeeds with an empty vector and no read. After a failed read, bytes
        // already has the new size, so its contents count only when the answer is true.
        ok = size == 0 || FW_FileRead(f, size, bytes.data()) == size;
    }
    FW_FileClose(f);
    return ok;
}

int ReadCatalogueRecord(const char* virtualPath, size_t index, size_t recordSize, uint8_t* out)
{
    const char* path = FW_ResolveMediaPath(virtualPath);
    FWFile f = path && path[0] ? FW_FileOpen(path, 0) : FW_INVALID_FILE;
    if (f == FW_INVALID_FILE)
        return -1;
    const unsigned long long offset = (unsigned long long)index * recordSize;
    // The product is formed in 64 bits and limited to 31 before the cast, as long has 32 bits on
    // some platforms. Record 100 of 62 bytes starts at 6200. An index past the end gives 0 through
    // the seek or the short read, and out must then not be used.
    const bool ok = offset <= 0x7FFFFFFFull && FW_FileSeek(f, 0, long(offset)) == long(offset) &&
                    FW_FileRead(f, long(recordSize), out) == long(recordSize);
    FW_FileClose(f);
    return ok ? 1 : 0;
}

long CatalogueFileRecords(const char* virtualPath, size_t recordSize)
{
    const char* path = FW_ResolveMediaPath(virtualPath);
    struct stat st {};
    // The order of the tests matters: the path before stat, and recordSize before the remainder.
    if (!path || !path[0] || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || recordSize == 0 ||
        size_t(st.st_size) % recordSize != 0)
        return -1;
    // Unlike SmallBodyRecordCount this does not refuse more than 32767 records; it only caps the
    // count so that it fits a 32-bit long.
    return long(std::min<unsigned long long>(static_cast<unsigned long long>(st.st_size) / recordSize, 0x7FFFFFFFull));
}

std::string CatalogueCountsDisagree(const CatalogueFileCount* files, size_t count)
{
    // The count most of the counted files hold.
    long common = -1;
    size_t best = 0, counted = 0;
    for (size_t i = 0; i < count; ++i) {
        if (files[i].records < 0)
            continue;
        ++counted;
        size_t same = 0;
        // Counts file i itself as well, so best is at least 1 once a file is counted. Files marked
        // -1 never match, since i is not one of them.
        for (size_t j = 0; j < count; ++j)
            same += files[j].records == files[i].records;
        if (same > best)
            best = same, common = files[i].records;
    }
    if (counted < 2 || best == counted)
        return std::string();
    // A strict majority is needed to blame the others. Counts 7098, 7098 and 3549 give 2 * 2 > 3,
    // and the third file alone is named; 7098 against 3549 gives 2 * 1 > 2, which is false, and
    // both are named.
    const bool most = 2 * best > counted;
    std::string names, counts;
    for (size_t i = 0; i < count; ++i) {
        if (files[i].records < 0 || (most && files[i].records == common))
            continue;
        names += std::string(names.empty() ? "" : ", ") + "'" + files[i].name + "'";
        counts += std::string(counts.empty() ? "" : ", ") + std::to_string(files[i].records);
    }
    if (most)
        return names + "\nFile damaged: " + counts + " records, where the other files of the catalogue hold " +
               std::to_string(common) + ".";
    return names + "\nFile damaged: " + counts + " records, where each file should hold one record a body.";
}

void ReportCatalogueProblemOnce(const char* what, bool& reported)
{
    if (reported)
        return;
    // Set before the report goes out, so a handler that leads back here with the same flag does
    // not report again.
    reported = true;
    if (g_SkySceneServices.catalogueProblem)
        g_SkySceneServices.catalogueProblem(what);
    else
        std::fprintf(stderr, "nimbolux: %s\n", what);
}

bool LoadElementRecords(const char* virtualPath, const char* fileName, std::vector<SmallBodyElementRecord>& out,
                        bool& reported)
{
    std::vector<uint8_t> bytes;
    const std::string file = std::string("'") + fileName + "'\n";
    if (!ReadCatalogueBytes(virtualPath, bytes)) {
        ReportCatalogueProblemOnce((file + "Can't open file").c_str(), reported);
        return false;
    }
    // A length that fits but is 0 is accepted and gives an empty list.
    const long count = SmallBodyRecordCount(bytes.size(), kSmallBodyRecordSize);
    if (count < 0) {
        const std::string what = file + "File damaged: not a whole number of orbit records, or too many. " +
                                 "None of its bodies are shown.";
        ReportCatalogueProblemOnce(what.c_str(), reported);
        return false;
    }
    RecordReader in(bytes.data(), bytes.size());
    std::vector<SmallBodyElementRecord> records(static_cast<size_t>(count));
    uint8_t raw[kSmallBodyRecordSize];
    for (size_t k = 0; k < records.size(); ++k) {
        if (!in.ReadBytes(raw, sizeof raw))
            return false;
        DecodeSmallBodyRecord(raw, records[k]);
        // Records are found by their place, so one that cannot be an orbit makes the file
        // unusable: it is said once and the layer shows none of its bodies.
        if (!SmallBodyRecordIsSound(records[k])) {
            // The record is numbered from 1 for the reader of the message.
            const std::string what = file + "File damaged: record " + std::to_string(k + 1) +
                                     " holds no orbit (elements not numbers or out of range). " +
                                     "None of its bodies are shown.";
            ReportCatalogueProblemOnce(what.c_str(), reported);
            return false;
        }
    }
    // out changes only here, so after any failure the caller still has the records it held before.
    out.swap(records);
    return true;
}

bool SmallBodyRecordIsSound(const SmallBodyElementRecord& r)
{
    // Infinities fail as well, since every upper limit is finite; no separate test for finite
    // values is needed.
    const auto within = [](double v, double low, double high) { return v >= low && v <= high; };   // false for NaN
    // The axes by value: the record is packed, so a pointer to them may be misaligned.
    const auto unit = [&](double x, double y, double z) { return within(x * x + y * y + z * z, 0.98, 1.02); };
    // Looser than ValidateSmallBodyFile, being a test of whether a record can be drawn from at
    // all: squared axis lengths of 0.98 to 1.02 allow lengths of about 0.99 to 1.01, a mean motion
    // of 0 passes, and neither the right angle between the axes nor the group byte is looked at.
    return within(r.size, 1e-6, 1e7) && within(r.e, 0.0, 1000.0) && unit(r.P[0], r.P[1], r.P[2]) &&
           unit(r.Q[0], r.Q[1], r.Q[2]) &&
           within(r.n, 0.0, 1e7) && within(r.m0, -1000.0, 1000.0) && within(r.diameter, 0.0, 1e5) &&
           within(r.epochDay, 0.0, 5373484.0) && within(r.epochFraction, 0.0, 1.0);
}
