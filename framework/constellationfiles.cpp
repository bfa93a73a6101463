/*
 * Reads and writes the three constellation catalogue files and finds the constellation that holds
 * a direction in the sky. The boundary and pattern readers share ParseIndexed, which checks the
 * size, then the index, then reads the records; the encoders write the same fields in the same
 * order. For a lookup, BuildPolygon turns boundary records into a polygon in whole milliradians,
 * TestPoint and ShiftedX bring the direction onto the same grid, and InsidePolygon decides.
 * ConstellationAt builds polygons anew on each call, while ConstellationLookup builds them once in
 * its constructor and At only reads them.
 */
#include "framework/constellationfiles.h"
#include <algorithm>
#include "framework/constants.h"

#include "framework/byteorder.h"
#include <cmath>
#include <cstring>

namespace {


// The caller may pass null for why when the reason does not matter. The text is written on failure
// and left alone on success.
void Fail(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
}

// Writes the high byte first. The int parameter takes both the unsigned first numbers and the
// signed values; a negative one comes out in two's complement, so -2 becomes FF FE.
void PutShort(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t((v >> 8) & 0xFF));
    out.push_back(uint8_t(v & 0xFF));
}

// Entries are stored as they are read, so after a failure the index is partly overwritten and must
// not be used.
bool ReadIndex(RecordReader& r, size_t recordCount, ConstellationIndex88& index, std::string* why)
{
    for (int i = 0; i < kConstellationTotal; ++i) {
        ConstellationIndexEntry& e = index.entry[i];
        if (!r.ReadUShortBE(e.first) || !r.ReadShortBE(e.count)) {
            Fail(why, "short index");
            return false;
        }
        // The sign is tested first because a negative count turned into size_t would wrap: first 5
        // with count -1 would add up to 4 and pass. An empty entry may start right at the end of
        // the records.
        if (e.count < 0 || size_t(e.first) + size_t(e.count) > recordCount) {
            Fail(why, "index entry " + std::to_string(i) + " reaches beyond the records");
            return false;
        }
    }
    return true;
}

bool ReadFixed(RecordReader& r, FixedVector3& v)
{
    int16_t c[3];
    if (!r.ReadShort3BE(c))
        return false;
    v = {c[0], c[1], c[2]};
    return true;
}

// The common reader for index-plus-records files; readOne must consume exactly recordBytes, or the
// following records would be read out of step. Clearing out at the start and sizing it only after
// the index has passed keeps it empty on every failure.
template <class Record, class ReadOne>
bool ParseIndexed(const uint8_t* bytes, size_t size, size_t recordBytes, ConstellationIndex88& index,
                  std::vector<Record>& out, std::string* why, ReadOne readOne)
{
    out.clear();
    // The minimum size is tested before the subtraction, which would otherwise wrap around for a
    // short file.
    if (!bytes || size < kConstellationIndexBytes || (size - kConstellationIndexBytes) % recordBytes != 0) {
        Fail(why, "size is not the index and whole records");
        return false;
    }
    // A boundary file of 432 bytes holds (432 - 352) / 8 = 10 records.
    const size_t count = (size - kConstellationIndexBytes) / recordBytes;
    RecordReader r(bytes, size);
    if (!ReadIndex(r, count, index, why))
        return false;
    out.resize(count);
    for (Record& rec : out)
        if (!readOne(r, rec)) {  // cannot happen after the size check; kept as the cursor's answer
            out.clear();
            Fail(why, "short record");
            return false;
        }
    return true;
}

// Writes the 352 index bytes without checking them; entries that reach beyond the records are
// refused when the file is read back.
void EncodeIndex(std::vector<uint8_t>& out, const ConstellationIndex88& index)
{
    for (const ConstellationIndexEntry& e : index.entry) {
        PutShort(out, e.first);
        PutShort(out, e.count);
    }
}

}  // namespace

bool ParseBoundaryFile(const uint8_t* bytes, size_t size, ConstellationIndex88& index,
                       std::vector<BoundaryRecord>& out, std::string* why)
{
    // The && fixes the reading order: six bytes of direction, then two of line number.
    return ParseIndexed(bytes, size, kBoundaryRecordBytes, index, out, why, [](RecordReader& r, BoundaryRecord& b) {
        return ReadFixed(r, b.dir) && r.ReadShortBE(b.line);
    });
}

bool ParsePatternFile(const uint8_t* bytes, size_t size, ConstellationIndex88& index, std::vector<PatternRecord>& out,
                      std::string* why)
{
    return ParseIndexed(bytes, size, kPatternRecordBytes, index, out, why, [](RecordReader& r, PatternRecord& p) {
        // Each end takes 6 + 6 + 2 = 14 bytes, so the two ends fill the 28-byte record.
        for (PatternEnd& e : p.end)
            if (!ReadFixed(r, e.dir) || !r.ReadShort3BE(e.motion) || !r.ReadShortBE(e.unused))
                return false;
        return true;
    });
}

bool ParseInfoFile(const uint8_t* bytes, size_t size, std::vector<ConstellationInfoRecord>& out, std::string* why)
{
    out.clear();
    if (!bytes || size != kConstellationInfoFileBytes) {
        Fail(why, "not 6336 bytes");
        return false;
    }
    out.resize(kConstellationTotal);
    RecordReader r(bytes, size);
    // The field list covers the record exactly: 64 bytes for the three texts (4 + 40 + 20), then
    // four shorts for the centre and the unused number, 72 in all. It has to follow any change to
    // the packed struct.
    static const int16_t kFields[] = {-64, 2, 2, 2, 2};
    for (ConstellationInfoRecord& rec : out)
        r.ReadRecord(&rec, sizeof rec, kFields, 5);
    return true;
}

std::vector<uint8_t> EncodeBoundaryFile(const ConstellationIndex88& index, const std::vector<BoundaryRecord>& records)
{
    std::vector<uint8_t> out;
    EncodeIndex(out, index);
    for (const BoundaryRecord& b : records) {
        PutShort(out, b.dir.x);
        PutShort(out, b.dir.y);
        PutShort(out, b.dir.z);
        PutShort(out, b.line);
    }
    return out;
}

std::vector<uint8_t> EncodePatternFile(const ConstellationIndex88& index, const std::vector<PatternRecord>& records)
{
    std::vector<uint8_t> out;
    EncodeIndex(out, index);
    for (const PatternRecord& p : records)
        for (const PatternEnd& e : p.end) {
            PutShort(out, e.dir.x);
            PutShort(out, e.dir.y);
            PutShort(out, e.dir.z);
            for (int16_t m : e.motion)
                PutShort(out, m);
            PutShort(out, e.unused);
        }
    return out;
}

// Writes as many records as it is given, but ParseInfoFile accepts a file of exactly 88.
std::vector<uint8_t> EncodeInfoFile(const std::vector<ConstellationInfoRecord>& records)
{
    std::vector<uint8_t> out;
    for (const ConstellationInfoRecord& rec : records) {
        const auto* b = reinterpret_cast<const uint8_t*>(&rec);
        // The texts are copied straight from the struct, which works because they are its first 64
        // bytes and it is packed. The numbers go through PutShort, since their order in memory
        // depends on the machine.
        out.insert(out.end(), b, b + 64);
        for (int16_t c : rec.centre)
            PutShort(out, c);
        PutShort(out, rec.unused);
    }
    return out;
}

namespace {

using MilliPoint = ConstellationLookup::Point;

// Even-odd test of a closed polygon (the last point joins the first).
bool InsidePolygon(const MilliPoint* p, int n, int32_t x, int32_t y)
{
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        // A vertex level with y counts as not above it, so a ray through a vertex is not counted
        // twice where the outline passes on. Level edges never qualify, which keeps the division
        // below from having a zero divisor.
        if ((p[i].y > y) != (p[j].y > y)) {
            const double cross =
                double(p[j].x - p[i].x) * double(y - p[i].y) / double(p[j].y - p[i].y) + double(p[i].x);
            if (double(x) < cross)
                inside = !inside;
        }
    }
    return inside;
}

constexpr int32_t kUnwrap = int32_t(kTwoPiRounded * 1000.0);  // 6283

// The polygon of constellation c in whole milliradians, its vertices from the last to
// the first; Octans' ring closed around the pole, the 0h straddlers unwrapped past
// 2 pi. 0 points when the constellation has too few or too many.
int BuildPolygon(int c, const ConstellationIndex88& index, const std::vector<BoundaryRecord>& records,
                 MilliPoint* poly)
{
    const ConstellationIndexEntry& e = index.entry[c];
    // Repeated here because the index may come from somewhere other than the readers. Fewer than
    // three points enclose no area.
    if (e.count < 3 || size_t(e.first) + size_t(e.count) > records.size())
        return 0;
    const bool octans = c == int(ConstellationIndex::Octans);
    const bool straddles = ConstellationStraddlesZeroHours(c);
    // The lower limit for Octans leaves room for its four closing points: 96 + 4 still fits the
    // callers' arrays of 104.
    if (e.count > (octans ? kMaxOctansBoundaryPoints : kMaxBoundaryPoints))
        return 0;
    int n = 0;
    for (int k = e.first + e.count - 1; k >= e.first; --k) {
        double ra, dec;
        AnglesFromFixedVector(records[size_t(k)].dir, ra, dec);
        if (ra < 0)
            ra += kTwoPiRounded;
        // Moves the part just after 0h next to the part just before it: 0.1 rad becomes 6383,
        // beside neighbours near 6200, instead of an edge running across the whole sky.
        if (straddles && ra < kPiRounded)
            ra += kTwoPiRounded;
        poly[n++] = {int32_t(ra * 1000.0), int32_t(dec * 1000.0)};
        // This depends on the record order: the ring must cross 0h between its second and third
        // points counted from the end. The cut lies at the mean declination of those two, and
        // -1570 is the pole. Record k - 1 exists because there are at least three, and n jumps to
        // 6, so this happens once.
        if (octans && n == 2) {
            // Close the ring along 0h and 2 pi down to the pole.
            double r2, d2;
            AnglesFromFixedVector(records[size_t(k - 1)].dir, r2, d2);
            const int32_t m = (poly[1].y + int32_t(d2 * 1000.0)) / 2;
            poly[n++] = {0, m};
            poly[n++] = {0, -1570};
            poly[n++] = {kUnwrap, -1570};
            poly[n++] = {kUnwrap, m};
        }
    }
    return n;
}

// The test point in milliradians; -1 in `cap` unless a polar cap answers.
void TestPoint(double rightAscension, double declination, int32_t& x, int32_t& y, int& cap)
{
    const double degrees = declination * 180.0 / kPiRounded;
    cap = degrees > 89.0 ? int(ConstellationIndex::UrsaMinor) : degrees < -86.0 ? int(ConstellationIndex::Octans) : -1;
    x = int32_t(rightAscension * 1000.0);
    y = int32_t(declination * 1000.0);
}

// Must split at the same half turn as BuildPolygon, or the point and the unwrapped polygon would
// lie a full turn apart. For a straddling constellation 100 becomes 6383, while 6200 stays.
int32_t ShiftedX(int32_t x, bool straddles) { return straddles && double(x) < kPiRounded * 1000.0 ? x + kUnwrap : x; }

}  // namespace

int ConstellationAt(const ConstellationIndex88& index, const std::vector<BoundaryRecord>& records,
                    double rightAscension, double declination)
{
    int32_t x, y;
    int cap;
    TestPoint(rightAscension, declination, x, y, cap);
    if (cap >= 0)
        return cap;
    MilliPoint poly[kMaxBoundaryPoints + 4];
    for (int c = 0; c < kConstellationTotal; ++c) {
        const int n = BuildPolygon(c, index, records, poly);
        // The first match wins, so where the rounded polygons overlap the lower number is the
        // answer.
        if (n > 0 && InsidePolygon(poly, n, ShiftedX(x, ConstellationStraddlesZeroHours(c)), y))
            return c;
    }
    return -1;
}

// Copies what it needs, so index and records may go away afterwards. Polygons are added in number
// order, which makes At settle overlaps as ConstellationAt does.
ConstellationLookup::ConstellationLookup(const ConstellationIndex88& index, const std::vector<BoundaryRecord>& records)
{
    MilliPoint poly[kMaxBoundaryPoints + 4];
    for (int c = 0; c < kConstellationTotal; ++c) {
        const int n = BuildPolygon(c, index, records, poly);
        if (n == 0)
            continue;
        // The box starts as the first vertex alone and grows over the rest; starting from zeros
        // would wrongly stretch it to the origin.
        Polygon p{c, ConstellationStraddlesZeroHours(c), poly[0].x, poly[0].x, poly[0].y, poly[0].y,
                  std::vector<MilliPoint>(poly, poly + n)};
        for (const MilliPoint& q : p.points) {
            p.minX = std::min(p.minX, q.x);
            p.maxX = std::max(p.maxX, q.x);
            p.minY = std::min(p.minY, q.y);
            p.maxY = std::max(p.maxY, q.y);
        }
        m_polygons.push_back(std::move(p));
    }
}

// The caps are decided before any polygon is looked at, so even an empty lookup answers near the
// poles and gives -1 elsewhere.
int ConstellationLookup::At(double rightAscension, double declination) const
{
    int32_t x, y;
    int cap;
    TestPoint(rightAscension, declination, x, y, cap);
    if (cap >= 0)
        return cap;
    for (const Polygon& p : m_polygons) {
        // The shift is redone for each polygon, because the same point needs 100 for one
        // constellation and 6383 for another that crosses 0h.
        const int32_t tx = ShiftedX(x, p.straddles);
        // A point outside the box cannot be inside the polygon, so this skips work without
        // changing the answer. Points on the box edge still get the full test.
        if (tx < p.minX || tx > p.maxX || y < p.minY || y > p.maxY)
            continue;
        if (InsidePolygon(p.points.data(), int(p.points.size()), tx, y))
            return p.constellation;
    }
    return -1;
}
