#include "tools/lib/stars_build.h"
#include "framework/constellationtable.h"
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
constexpr double kPi = 3.14159265358979323846;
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

bool KnownMeasure(const DoubleStarEntry& e)
{
    return e.positionAngle >= 0 && e.positionAngle <= 360 && e.separation > 0 && e.separation < 999.9;
}
}  // namespace

std::vector<MultipleStar> MakeMultipleStars(const std::vector<DoubleStarEntry>& entries,
                                            std::map<int, StarSource>& stars)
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
        if (members.size() == 1) {
            // The measured companion is not a Hipparcos star.
            if (!KnownMeasure(*members[0]))
                continue;
            StarComponent b;
            b.letter = 'B';
            b.positionAngle = members[0]->positionAngle;
            b.separation = members[0]->separation;
            m.components.push_back(b);
        } else {
            double ra0, dec0, ra1, dec1;
            PlaceAt(primary, kEpoch, ra0, dec0);
            PlaceAt(primary, kEpoch + 1.0, ra1, dec1);
            for (size_t i = 1; i < members.size() && i < size_t(kMaxStarComponents); ++i) {
                const StarSource& s = stars.at(members[i]->hip);
                StarComponent c;
                c.hip = s.hip;
                c.letter = char('A' + i);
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
        }
        out.push_back(std::move(m));
        const int16_t number = int16_t(std::min<size_t>(out.size(), 32767));
        for (const StarComponent& c : out.back().components)
            if (c.hip > 0)
                stars.at(c.hip).multiple = number;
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
        if (r.flags & kStarHasHip)
            PutBigAt(b + 1, uint32_t(s->hip), 4);
        PutBigAt(b + 6, uint16_t(Clamp16(s->vmag * 100.0)), 2);
        PutBigAt(b + 8, DoubleBits(s->ra), 8);
        PutBigAt(b + 16, DoubleBits(s->dec), 8);
        const double cd = std::cos(s->dec);
        const double pmRa = cd > 1e-9 ? s->pmRaCosDec * kMasToRad / cd : 0.0;
        PutBigAt(b + 24, FloatBits(float(pmRa)), 4);
        PutBigAt(b + 28, FloatBits(float(s->pmDec * kMasToRad)), 4);
        PutBigAt(b + 32, FloatBits(float(s->parallax > 0 ? s->parallax * kMasToRad : 0.0)), 4);
        // B-V, then the two limits of a variable's range (not known here).
        PutBigAt(b + 36, uint16_t(s->bv < 9000 ? Clamp16(s->bv * 100.0) : 9999), 2);
        for (int i = 1; i < 3; ++i)
            PutBigAt(b + 36 + 2 * i, 9999, 2);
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
        if (!s->spectrum.empty()) {
            uint8_t text[13] = {};
            std::memcpy(text, s->spectrum.data(), std::min(s->spectrum.size(), size_t(12)));
            field(5, text);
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

namespace {
std::array<double, 3> Normalized(std::array<double, 3> v)
{
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n > 0)
        for (double& c : v)
            c /= n;
    return v;
}

// Solves the 3 x 3 system m x = b (Gaussian elimination with pivoting); false when singular.
bool Solve3(double m[3][3], double b[3], double x[3])
{
    double a[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            a[i][j] = m[i][j];
        a[i][3] = b[i];
    }
    for (int i = 0; i < 3; ++i) {
        int p = i;
        for (int r = i + 1; r < 3; ++r)
            if (std::abs(a[r][i]) > std::abs(a[p][i]))
                p = r;
        if (std::abs(a[p][i]) < 1e-300)
            return false;
        for (int c = 0; c < 4; ++c)
            std::swap(a[i][c], a[p][c]);
        for (int r = 0; r < 3; ++r)
            if (r != i) {
                const double f = a[r][i] / a[i][i];
                for (int c = i; c < 4; ++c)
                    a[r][c] -= f * a[i][c];
            }
    }
    for (int i = 0; i < 3; ++i)
        x[i] = a[i][3] / a[i][i];
    return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

// One least-squares pass over the stars marked in use.
bool FitPass(const std::vector<double>& x0, const std::vector<double>& x1,
             const std::vector<std::array<double, 3>>& dirs, const std::vector<char>& use, ZonePlane& plane)
{
    std::array<double, 3> centre{};
    for (size_t i = 0; i < dirs.size(); ++i)
        if (use[i])
            for (int k = 0; k < 3; ++k)
                centre[k] += dirs[i][k];
    centre = Normalized(centre);
    for (int iteration = 0; iteration < 5; ++iteration) {
        double m[3][3] = {}, b[3][3] = {};
        for (size_t i = 0; i < dirs.size(); ++i) {
            if (!use[i])
                continue;
            const double along = dirs[i][0] * centre[0] + dirs[i][1] * centre[1] + dirs[i][2] * centre[2];
            if (along < 0.05)
                return false;
            const double row[3] = {1.0, x0[i], x1[i]};
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    m[r][c] += row[r] * row[c];
                for (int k = 0; k < 3; ++k)
                    b[k][r] += row[r] * dirs[i][k] / along;
            }
        }
        double p[3][3];  // p[k]: coefficients of coordinate k
        for (int k = 0; k < 3; ++k) {
            double mm[3][3];
            std::memcpy(mm, m, sizeof mm);
            if (!Solve3(mm, b[k], p[k]))
                return false;
        }
        for (int k = 0; k < 3; ++k) {
            plane.centre[k] = p[k][0];
            plane.axis0[k] = p[k][1];
            plane.axis1[k] = p[k][2];
        }
        centre = Normalized({p[0][0], p[1][0], p[2][0]});
    }
    return true;
}

double OffArcsec(const ZonePlane& plane, double x0, double x1, const std::array<double, 3>& dir)
{
    const std::array<double, 3> d = ZonePlaneDirection(plane, x0, x1);
    const double c = d[0] * dir[0] + d[1] * dir[1] + d[2] * dir[2];
    const double s = std::sqrt(std::pow(d[1] * dir[2] - d[2] * dir[1], 2) + std::pow(d[2] * dir[0] - d[0] * dir[2], 2) +
                               std::pow(d[0] * dir[1] - d[1] * dir[0], 2));
    return std::atan2(s, c) * 180.0 / kPi * 3600.0;
}
}  // namespace

bool FitZonePlane(const std::vector<double>& x0, const std::vector<double>& x1,
                  const std::vector<std::array<double, 3>>& directions, ZonePlane& plane, double* rmsArcsec)
{
    const size_t n = directions.size();
    if (n < 3 || x0.size() != n || x1.size() != n)
        return false;
    // Coordinates of order 1 keep the normal equations well conditioned.
    double scale = 0;
    for (size_t i = 0; i < n; ++i)
        scale = std::max({scale, std::abs(x0[i]), std::abs(x1[i])});
    if (!(scale > 0) || !std::isfinite(scale))
        return false;
    std::vector<double> s0(n), s1(n);
    for (size_t i = 0; i < n; ++i) {
        s0[i] = x0[i] / scale;
        s1[i] = x1[i] / scale;
    }
    std::vector<char> use(n, 1);
    if (!FitPass(s0, s1, directions, use, plane))
        return false;
    std::vector<double> off(n);
    for (size_t i = 0; i < n; ++i)
        off[i] = OffArcsec(plane, s0[i], s1[i], directions[i]);
    std::vector<double> sorted = off;
    std::nth_element(sorted.begin(), sorted.begin() + long(n / 2), sorted.end());
    const double limit = std::max(5.0, 5.0 * sorted[n / 2]);
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
        kept += (use[i] = off[i] <= limit);
    if (kept < 3)
        return false;
    if (kept < n && !FitPass(s0, s1, directions, use, plane))
        return false;
    for (int k = 0; k < 3; ++k) {
        plane.axis0[k] /= scale;
        plane.axis1[k] /= scale;
    }
    if (rmsArcsec) {
        double sum = 0;
        for (size_t i = 0; i < n; ++i)
            if (use[i])
                sum += std::pow(OffArcsec(plane, x0[i], x1[i], directions[i]), 2);
        *rmsArcsec = std::sqrt(sum / double(kept));
    }
    return true;
}

std::array<double, 3> ZonePlaneDirection(const ZonePlane& p, double x0, double x1)
{
    return Normalized({p.centre[0] + x0 * p.axis0[0] + x1 * p.axis1[0], p.centre[1] + x0 * p.axis0[1] + x1 * p.axis1[1],
                       p.centre[2] + x0 * p.axis0[2] + x1 * p.axis1[2]});
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}
