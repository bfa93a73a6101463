#include "tools/lib/stars_build.h"
#include "framework/constellationtable.h"
#include "framework/constants.h"
#include "sky/skyzone.h"
#include "sky/stardesc.h"
#include <map>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

namespace {
constexpr double kMasToRad = kPi / (180.0 * 3600.0 * 1000.0);
constexpr double kMotionUnit = 1.0 / 536870912.0;  // 2^-29
constexpr double kParallaxUnit = 4.848136811095e-10;


int16_t Clamp16(double v)
{
    const double r = std::round(v);
    return static_cast<int16_t>(std::clamp(r, -32767.0, 32767.0));
}

void PutBig(std::vector<uint8_t>& out, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutBigAt(uint8_t* p, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(v >> (8 * (bytes - 1 - i)));
}

uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

uint64_t DoubleBits(double d)
{
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}

int ZoneOfRecord(const StarRecord& r)
{
    double a, d;
    StarRecordAngles(r, a, d);
    return SkyZoneOf(a, d);
}

// Zone of a source star as the reader will see it: from its packed direction.
int ZoneOfSource(const StarSource& s)
{
    return ZoneOfRecord(MakeStarRecord(s, 0, -1));
}

void SortForFile(std::vector<const StarSource*>& v)
{
    std::vector<std::pair<int, const StarSource*>> keyed;
    keyed.reserve(v.size());
    for (const StarSource* s : v)
        keyed.push_back({ZoneOfSource(*s), s});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        const uint8_t ca = MagnitudeClass(a.second->vmag), cb = MagnitudeClass(b.second->vmag);
        if (ca != cb)
            return ca < cb;
        if (a.second->vmag != b.second->vmag)
            return a.second->vmag < b.second->vmag;
        if (a.second->hip != b.second->hip)
            return a.second->hip < b.second->hip;
        return a.second->hd < b.second->hd;
    });
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = keyed[i].second;
}
}  // namespace

uint8_t SpectralClassCode(const std::string& text)
{
    static const char kLetters[] = "OBAFGKMSRNC";
    size_t i = 0;
    if (text.compare(0, 2, "sd") == 0)
        i = 2;
    if (i >= text.size())
        return 255;
    const char* p = std::strchr(kLetters, text[i]);
    if (!p || !*p)
        return 255;
    int code = 10 * int(p - kLetters);
    if (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')
        code += text[i + 1] - '0';
    return uint8_t(code);
}

uint8_t LuminosityClassCode(const std::string& text)
{
    if (SpectralClassCode(text) == 255)
        return 255;
    // The first run of roman numerals after the class letter.
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] != 'I' && text[i] != 'V')
            continue;
        size_t j = i;
        while (j < text.size() && (text[j] == 'I' || text[j] == 'V'))
            ++j;
        const std::string run = text.substr(i, j - i);
        if (run == "I")
            return (j < text.size() && text[j] == 'b') ? 1 : 0;
        static const char* const kRuns[] = {"", "", "II", "III", "IV", "V", "VI", "VII"};
        for (int k = 2; k < 8; ++k)
            if (run == kRuns[k])
                return uint8_t(k);
        return 255;
    }
    return 255;
}

uint8_t MagnitudeClass(double v)
{
    return uint8_t(std::clamp(std::lround((v + 2.0) * 10.0), 0L, 255L));
}

int ConstellationNumber(const std::string& abbreviation)
{
    if (abbreviation.size() != 3)
        return -1;
    return ConstellationFromAbbreviation(abbreviation.c_str());
}

void MakeBayerBytes(int greek, int superscript, int flamsteed, int constellation, uint8_t out[4])
{
    // Greek letters 0..23, Latin letters as their character code + 100.
    out[0] = (greek >= 0 && greek < 24) || (greek >= 165 && greek <= 222) ? uint8_t(greek) : 255;
    out[1] = uint8_t(std::clamp(superscript, 0, 15));
    out[2] = uint8_t(std::clamp(flamsteed, 0, 255));
    out[3] = uint8_t(constellation);
}

StarRecord MakeStarRecord(const StarSource& s, int32_t number, int16_t nameIndex)
{
    StarRecord r;
    std::memset(&r, 0, sizeof r);
    r.number = number;
    r.flags = 0;
    if (s.hip > 0) {
        r.flags |= kStarHasHip;
        r.hip = s.hip;
    }
    // A Tycho star; the record holds its number when it has no Hipparcos number (the
    // description holds it in any case).
    if (s.tycho.Known()) {
        r.flags |= kStarTycho;
        if (s.hip <= 0) {
            r.tycho[0] = s.tycho.region;
            r.tycho[1] = s.tycho.number;
            r.tycho3 = s.tycho.component;
        }
    }
    if (s.hr > 0)
        r.flags |= kStarBsc;
    if (s.fk5 > 0)
        r.flags |= kStarFk5;
    if (s.hd > 0)
        r.flags |= kStarHd;
    if (s.bayer[3] != 255)
        r.flags |= kStarBayer;
    r.magClass = MagnitudeClass(s.vmag);
    const double ca = std::cos(s.ra), sa = std::sin(s.ra), cd = std::cos(s.dec), sd = std::sin(s.dec);
    r.dir[0] = Clamp16(cd * ca * 32767.0);
    r.dir[1] = Clamp16(cd * sa * 32767.0);
    r.dir[2] = Clamp16(sd * 32767.0);
    // Change of the unit vector per year along the east and north directions.
    const double ma = s.pmRaCosDec * kMasToRad, md = s.pmDec * kMasToRad;
    const double dx = -sa * ma - sd * ca * md, dy = ca * ma - sd * sa * md, dz = cd * md;
    r.motion[0] = Clamp16(dx / kMotionUnit);
    r.motion[1] = Clamp16(dy / kMotionUnit);
    r.motion[2] = Clamp16(dz / kMotionUnit);
    r.parallax = s.parallax > 0 ? Clamp16(s.parallax * kMasToRad / kParallaxUnit) : 0;
    r.kind = uint8_t(s.kind);
    r.spectral = SpectralClassCode(s.spectrum);
    r.luminosity = LuminosityClassCode(s.spectrum);
    r.hd = s.hd > 0 ? s.hd : -1;
    r.bsc = s.hr > 0 ? s.hr : -1;
    r.fk5 = s.fk5 > 0 ? s.fk5 : -1;
    std::memcpy(r.bayer, s.bayer, 4);
    r.nameIndex = nameIndex;
    return r;
}

StarFiles PartitionStars(const std::vector<StarSource>& stars)
{
    StarFiles f;
    for (const StarSource& s : stars) {
        if (MagnitudeClass(s.vmag) <= 90 || s.hr > 0 || s.fk5 > 0)
            f.bright.push_back(&s);
        else if (s.hip > 0)
            f.hip.push_back(&s);
        else if (s.hd > 0)
            f.hd.push_back(&s);
        else
            f.tycho.push_back(&s);
    }
    SortForFile(f.bright);
    SortForFile(f.hip);
    SortForFile(f.hd);
    SortForFile(f.tycho);
    return f;
}

bool BuildStarFile(const std::vector<const StarSource*>& stars, int recordSize, int32_t firstNumber,
                   const std::vector<int16_t>& nameIndex, std::vector<uint8_t>& out, std::string* why)
{
    std::vector<int32_t> first(kStarZoneCount, -1), count(kStarZoneCount, 0);
    std::vector<uint8_t> records(stars.size() * size_t(recordSize));
    int lastZone = -1;
    for (size_t i = 0; i < stars.size(); ++i) {
        const StarRecord r = MakeStarRecord(*stars[i], firstNumber + int32_t(i),
                                            i < nameIndex.size() ? nameIndex[i] : int16_t(-1));
        const int z = ZoneOfRecord(r);
        if (z < lastZone) {
            if (why)
                *why = "stars are not in zone order";
            return false;
        }
        lastZone = z;
        if (first[z] < 0)
            first[z] = int32_t(i);
        if (++count[z] > 32767) {
            if (why)
                *why = "zone " + std::to_string(z) + " holds more than 32767 stars";
            return false;
        }
        EncodeStarRecord(r, recordSize, records.data() + i * size_t(recordSize));
    }
    out.clear();
    int32_t next = 0;
    for (int z = 0; z < kStarZoneCount; ++z) {
        PutBig(out, uint32_t(count[z] ? first[z] : next), 4);
        PutBig(out, uint16_t(count[z]), 2);
        next = (count[z] ? first[z] : next) + count[z];
    }
    out.insert(out.end(), records.begin(), records.end());
    return true;
}

bool BuildStarFiles(const StarFiles& files, BuiltStarFiles& out, std::string* why)
{
    out = BuiltStarFiles();
    struct Out {
        const char* name;
        const std::vector<const StarSource*>* stars;
        int size;
    };
    const Out outs[] = {{"ST_RAM_3.DAT", &files.bright, kStarRecordSize},
                        {"ST_HIP.SPH", &files.hip, kStarHipRecordSize},
                        {"ST_HD.SPH", &files.hd, kStarHipRecordSize},
                        {"ST_SPH_3.DAT", &files.tycho, kStarTychoRecordSize}};
    for (const Out& o : outs) {
        std::vector<int16_t> nameIndex;
        for (const StarSource* s : *o.stars) {
            int16_t n = -1;
            if (o.size == kStarRecordSize && !s->name.empty()) {
                if (out.names.size() >= 32767) {
                    if (why)
                        *why = "too many proper names";
                    return false;
                }
                n = int16_t(out.names.size());
                out.names.push_back(s->name);
            }
            nameIndex.push_back(n);
        }
        std::vector<uint8_t> bytes;
        std::string fileWhy;
        if (!BuildStarFile(*o.stars, o.size, int32_t(out.ordered.size()), nameIndex, bytes, &fileWhy)) {
            if (why)
                *why = std::string(o.name) + ": " + fileWhy;
            return false;
        }
        out.files.push_back({o.name, o.size, std::move(bytes)});
        out.ordered.insert(out.ordered.end(), o.stars->begin(), o.stars->end());
    }
    return true;
}

std::vector<uint8_t> BuildNamesFile(const std::vector<std::string>& names)
{
    std::vector<uint8_t> out(names.size() * kStarNameSize, 0);
    for (size_t i = 0; i < names.size(); ++i)
        std::memcpy(out.data() + i * kStarNameSize, names[i].data(),
                    std::min(names[i].size(), size_t(kStarNameSize - 1)));
    return out;
}

void PositionAngleAndSeparation(double ra1, double dec1, double ra2, double dec2, double& angle, double& separation)
{
    const double da = ra2 - ra1;
    const double y = std::sin(da) * std::cos(dec2);
    const double x = std::cos(dec1) * std::sin(dec2) - std::sin(dec1) * std::cos(dec2) * std::cos(da);
    const double c = std::sin(dec1) * std::sin(dec2) + std::cos(dec1) * std::cos(dec2) * std::cos(da);
    angle = std::atan2(y, x) * 180.0 / kPi;
    if (angle < 0)
        angle += 360.0;
    separation = std::atan2(std::hypot(x, y), c) * 180.0 / kPi * 3600.0;
}

namespace {
// Direction of a star at a year from J2000 by its proper motion.
void PlaceAt(const StarSource& s, double years, double& ra, double& dec)
{
    const double cd = std::cos(s.dec);
    dec = s.dec + s.pmDec * kMasToRad * years;
    ra = s.ra + (cd > 1e-9 ? s.pmRaCosDec * kMasToRad * years / cd : 0.0);
}

// The change of a companion's position angle from one year to another along its orbit,
// in degrees, counted through every turn (negative for a retrograde orbit).
double OrbitAngleSweep(const VisualOrbit& o, double from, double to)
{
    const int steps = std::max(1, int(std::ceil(std::fabs(to - from) * 50.0)));
    double sweep = 0, last, separation;
    OrbitMeasure(o, from, last, separation);
    for (int k = 1; k <= steps; ++k) {
        double angle;
        OrbitMeasure(o, from + (to - from) * k / steps, angle, separation);
        double d = angle - last;
        if (d > 180.0)
            d -= 360.0;
        if (d < -180.0)
            d += 360.0;
        sweep += d;
        last = angle;
    }
    return sweep;
}
}  // namespace

std::vector<MultipleStar> MakeMultipleStars(const std::vector<DoubleStarEntry>& entries,
                                            std::map<int, StarSource>& stars)
{
    return MakeMultipleStars(entries, stars, PublishedOrbits());
}

std::vector<MultipleStar> MakeMultipleStars(const std::vector<DoubleStarEntry>& entries,
                                            std::map<int, StarSource>& stars, const std::vector<VisualOrbit>& orbits)
{
    // Systems in the order of their designations; members by Hipparcos number.
    std::map<std::string, std::vector<const DoubleStarEntry*>> systems;
    for (const DoubleStarEntry& e : entries) {
        auto it = stars.find(e.hip);
        if (it == stars.end() || e.system.empty())
            continue;
        if (it->second.kind == 0)
            it->second.kind = 1;
        systems[e.system].push_back(&e);
    }
    constexpr double kEpoch = 1991.25 - 2000.0;
    std::vector<MultipleStar> out;
    for (auto& [name, members] : systems) {
        std::stable_sort(members.begin(), members.end(), [&](const DoubleStarEntry* a, const DoubleStarEntry* b) {
            const StarSource &sa = stars.at(a->hip), &sb = stars.at(b->hip);
            return sa.vmag != sb.vmag ? sa.vmag < sb.vmag : a->hip < b->hip;
        });
        members.erase(std::unique(members.begin(), members.end(),
                                  [](const DoubleStarEntry* a, const DoubleStarEntry* b) { return a->hip == b->hip; }),
                      members.end());
        MultipleStar m;
        const StarSource& primary = stars.at(members[0]->hip);
        StarComponent a;
        a.hip = primary.hip;
        m.components.push_back(a);
        const VisualOrbit* orbit = nullptr;
        for (const VisualOrbit& o : orbits)
            if (o.primary == primary.hip)
                orbit = &o;
        if (orbit) {
            StarComponent b;
            b.letter = 'B';
            b.hip = orbit->companion > 0 && stars.count(orbit->companion) ? orbit->companion : -1;
            OrbitMeasure(*orbit, 1991.25, b.positionAngle, b.separation);
            double angle, separation;
            OrbitMeasure(*orbit, kOrbitChangeYear, angle, separation);
            b.angleChange = OrbitAngleSweep(*orbit, 1991.25, kOrbitChangeYear) / (kOrbitChangeYear - 1991.25);
            b.separationChange = (separation - b.separation) / (kOrbitChangeYear - 1991.25);
            m.components.push_back(b);
        } else if (members.size() == 1) {
            // The list's measure is not known to be the companion's.
            continue;
        }
        double ra0, dec0, ra1, dec1;
        PlaceAt(primary, kEpoch, ra0, dec0);
        PlaceAt(primary, kEpoch + 1.0, ra1, dec1);
        for (size_t i = 1; i < members.size() && m.components.size() < size_t(kMaxStarComponents); ++i) {
            const StarSource& s = stars.at(members[i]->hip);
            if (orbit && s.hip == orbit->companion)
                continue;
            StarComponent c;
            c.hip = s.hip;
            c.letter = char('A' + m.components.size());
            double ra, dec, angle1, separation1;
            PlaceAt(s, kEpoch, ra, dec);
            PositionAngleAndSeparation(ra0, dec0, ra, dec, c.positionAngle, c.separation);
            PlaceAt(s, kEpoch + 1.0, ra, dec);
            PositionAngleAndSeparation(ra1, dec1, ra, dec, angle1, separation1);
            double change = angle1 - c.positionAngle;
            if (change > 180.0)
                change -= 360.0;
            if (change < -180.0)
                change += 360.0;
            c.angleChange = change;
            c.separationChange = separation1 - c.separation;
            m.components.push_back(c);
        }
        out.push_back(std::move(m));
        const int16_t number = int16_t(std::min<size_t>(out.size(), 32767));
        for (const StarComponent& c : out.back().components)
            if (c.hip > 0) {
                StarSource& member = stars.at(c.hip);
                member.multiple = number;
                if (member.kind == 0)
                    member.kind = 1;
            }
    }
    return out;
}

bool BuildMultipleStarFile(const std::vector<MultipleStar>& blocks, std::vector<uint8_t>& out, std::string* why)
{
    out.clear();
    if (blocks.size() > 32767) {
        if (why)
            *why = "more than 32767 multiple stars";
        return false;
    }
    PutBig(out, blocks.size(), 4);
    size_t offset = 4 + 6 * blocks.size();
    for (const MultipleStar& m : blocks) {
        if (m.components.empty() || m.components.size() > size_t(kMaxStarComponents)) {
            if (why)
                *why = "a multiple star with " + std::to_string(m.components.size()) + " components";
            return false;
        }
        const size_t length = m.components.size() * size_t(kMultipleStarComponentSize);
        PutBig(out, uint32_t(offset), 4);
        PutBig(out, uint16_t(length), 2);
        offset += length;
    }
    for (const MultipleStar& m : blocks)
        for (const StarComponent& c : m.components) {
            PutBig(out, 0, 2);
            PutBig(out, uint32_t(c.hip), 4);
            out.push_back(uint8_t(m.components.size()));
            out.push_back(uint8_t(c.letter));
            out.push_back(uint8_t(c.reference));
            PutBig(out, FloatBits(float(c.positionAngle)), 4);
            PutBig(out, FloatBits(float(c.separation)), 4);
            PutBig(out, FloatBits(float(c.angleChange)), 4);
            PutBig(out, FloatBits(float(c.separationChange)), 4);
        }
    return true;
}

StarDescFiles BuildStarDescriptions(const std::vector<const StarSource*>& stars,
                                    const std::vector<MultipleStar>& multiples)
{
    StarDescFiles f;
    PutBig(f.base, stars.size(), 4);
    std::string why;
    if (!BuildMultipleStarFile(multiples, f.dms, &why))
        BuildMultipleStarFile({}, f.dms, nullptr);
    for (const StarSource* s : stars) {
        const StarRecord r = MakeStarRecord(*s, 0, -1);
        uint8_t b[kStarDescBaseSize] = {};
        b[0] = r.flags;
        auto putTycho = [&](uint8_t* at) {
            PutBigAt(at, uint16_t(s->tycho.region), 2);
            PutBigAt(at + 2, uint16_t(s->tycho.number), 2);
            at[4] = s->tycho.component;
        };
        if (r.flags & kStarHasHip)
            PutBigAt(b + 1, uint32_t(s->hip), 4);
        else if (r.flags & kStarTycho)
            putTycho(b + 1);
        PutBigAt(b + 6, uint16_t(Clamp16(s->vmag * 100.0)), 2);
        PutBigAt(b + 8, DoubleBits(s->ra), 8);
        PutBigAt(b + 16, DoubleBits(s->dec), 8);
        const double cd = std::cos(s->dec);
        const double pmRa = cd > 1e-9 ? s->pmRaCosDec * kMasToRad / cd : 0.0;
        PutBigAt(b + 24, FloatBits(float(pmRa)), 4);
        PutBigAt(b + 28, FloatBits(float(s->pmDec * kMasToRad)), 4);
        PutBigAt(b + 32, FloatBits(float(s->parallax > 0 ? s->parallax * kMasToRad : 0.0)), 4);
        // B-V, then the two limits of a variable's range.
        PutBigAt(b + 36, uint16_t(s->bv < 9000 ? Clamp16(s->bv * 100.0) : 9999), 2);
        PutBigAt(b + 38, uint16_t(s->rangeBright < 9000 ? Clamp16(s->rangeBright * 100.0) : 9999), 2);
        PutBigAt(b + 40, uint16_t(s->rangeFaint < 9000 ? Clamp16(s->rangeFaint * 100.0) : 9999), 2);
        // The extension: spectral text, BSC, HD, Bayer/Flamsteed and name when known.
        std::vector<uint8_t> ext;
        int mask = 0;
        auto field = [&](int bit, const uint8_t* bytes) {
            mask |= 1 << bit;
            ext.insert(ext.end(), bytes, bytes + StarDescExtensionSize(bit));
        };
        if (s->multiple > 0 && size_t(s->multiple) <= multiples.size()) {
            uint8_t v[2];
            PutBigAt(v, uint16_t(s->multiple), 2);
            field(0, v);
        }
        if (s->variability != 255) {
            field(1, &s->variability);
            if (s->variabilityType != 255)
                field(2, &s->variabilityType);
        }
        if (!s->spectrum.empty()) {
            uint8_t text[13] = {};
            std::memcpy(text, s->spectrum.data(), std::min(s->spectrum.size(), size_t(12)));
            field(5, text);
        }
        if ((r.flags & kStarHasHip) && (r.flags & kStarTycho)) {
            uint8_t v[5];
            putTycho(v);
            field(6, v);
        }
        if (s->hr > 0) {
            uint8_t v[2];
            PutBigAt(v, uint16_t(s->hr), 2);
            field(7, v);
        }
        if (s->hd > 0) {
            uint8_t v[4];
            PutBigAt(v, uint32_t(s->hd), 4);
            field(8, v);
        }
        if (s->bayer[3] != 255)
            field(10, s->bayer);
        if (!s->name.empty()) {
            uint8_t text[26] = {};
            std::memcpy(text, s->name.data(), std::min(s->name.size(), size_t(25)));
            field(11, text);
        }
        if (mask) {
            PutBigAt(b + 42, uint32_t(f.add.size()), 4);
            PutBig(f.add, uint16_t(mask), 2);
            f.add.insert(f.add.end(), ext.begin(), ext.end());
        } else {
            PutBigAt(b + 42, 0xFFFFFFFFu, 4);
        }
        f.base.insert(f.base.end(), b, b + kStarDescBaseSize);
    }
    return f;
}

StarPlaces::StarPlaces(double radiusArcsec)
    : m_cell(std::max(radiusArcsec, 0.01) / 3600.0 * kPi / 180.0), m_cosRadius(std::cos(radiusArcsec / 3600.0 * kPi / 180.0))
{
}

int64_t StarPlaces::Cell(double v) const
{
    return int64_t(std::floor(v / m_cell));
}

uint64_t StarPlaces::Key(int64_t i, int64_t j, int64_t k)
{
    // A hash of the three cell numbers: Near compares the places themselves, so cells
    // that share a key only cost time.
    return uint64_t(i) * 0x9E3779B97F4A7C15ull ^ uint64_t(j) * 0xC2B2AE3D27D4EB4Full ^ uint64_t(k) * 0x165667B19E3779F9ull;
}

void StarPlaces::Add(double ra, double dec, double vmag)
{
    const Place p{std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec), vmag};
    m_cells[Key(Cell(p.x), Cell(p.y), Cell(p.z))].push_back(p);
    ++m_count;
}

bool StarPlaces::Near(double ra, double dec, double vmag, double magnitudeDifference) const
{
    const double x = std::cos(dec) * std::cos(ra), y = std::cos(dec) * std::sin(ra), z = std::sin(dec);
    const int64_t i = Cell(x), j = Cell(y), k = Cell(z);
    for (int64_t di = -1; di <= 1; ++di)
        for (int64_t dj = -1; dj <= 1; ++dj)
            for (int64_t dk = -1; dk <= 1; ++dk) {
                auto it = m_cells.find(Key(i + di, j + dj, k + dk));
                if (it == m_cells.end())
                    continue;
                for (const Place& p : it->second)
                    if (p.x * x + p.y * y + p.z * z >= m_cosRadius &&
                        (magnitudeDifference < 0 || std::abs(p.vmag - vmag) <= magnitudeDifference))
                        return true;
            }
    return false;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}
