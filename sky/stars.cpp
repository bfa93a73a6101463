#include "sky/stars.h"
#include "platform/core_regularfile.h"
#include "framework/byteorder.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "framework/settingsblocks.h"
#include "framework/objectref.h"
#include "ephemeris/kosmil32.h"
#include "framework/fixedproj.h"
#include "framework/sprite.h"
#include "platform/afx.h"
#include "res/resids.h"
#include "sky/colourramps.h"
#include "sky/skyframe.h"
#include "sky/skyzone.h"
#include "sky/usercatalog.h"
#include "sky/stars_orbits.h"
#include "sky/stars_place.h"
#include "sky/stars_walk.h"
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

using namespace star_place;

namespace {
constexpr int kStarBatch = 64;  // stars placed before they are drawn
constexpr double kLightDayFactor = 0.0057755;       // AU per day in units of the speed of light
constexpr int32_t kUserFlag = int32_t(USER_OBJECT_FLAG);

// A message box over the main window; without one (a headless run) the message goes
// to the error output, so that nothing waits for a box nobody sees.
void DefaultReport(const char* text)
{
    if (AfxGetMainWnd())
        AfxMessageBox(text, MB_OK);
    else
        std::fprintf(stderr, "%s\n", text);
}

}  // namespace

T_Stars::Aberration T_Stars::FrameAberration()
{
    Aberration a;
    if (!g_pSkyViewState)
        return a;
    const double* s = g_pSkyViewState->m_observerState;
    a.v = {s[3] * kLightDayFactor, s[4] * kLightDayFactor, s[5] * kLightDayFactor};
    const double b = std::sqrt(Vector3Dot(a.v, a.v));
    if (!(b < 1.0))
        return a;
    a.g = std::sqrt(1.0 - b * b);
    a.valid = true;
    return a;
}

namespace {

struct UserStar {
    char name[17];
    int32_t id, luminosity, spectral;
    double magnitude, pmRa, pmDec, value68, ra, dec, distance;
};

UserStar ParseUser(const uint8_t* p)
{
    UserStar u{};
    // The name field may lack its terminating zero: the copy stays within the field.
    std::memcpy(u.name, p, 16);
    u.name[16] = 0;
    std::memcpy(&u.id, p + 16, 4);
    std::memcpy(&u.luminosity, p + 24, 4);
    std::memcpy(&u.spectral, p + 28, 4);
    std::memcpy(&u.magnitude, p + 36, 8);
    std::memcpy(&u.pmRa, p + 44, 8);
    std::memcpy(&u.pmDec, p + 52, 8);
    std::memcpy(&u.value68, p + 68, 8);
    std::memcpy(&u.ra, p + 76, 8);
    std::memcpy(&u.dec, p + 84, 8);
    std::memcpy(&u.distance, p + 92, 8);
    return u;
}

}  // namespace

void (*T_Stars::s_report)(const char* text) = DefaultReport;

T_Stars::T_Stars()
{
    m_deep[kSourceTycho].recordSize = kStarTychoRecordSize;
    m_deep[kSourceTycho].name = "ST_SPH_3.DAT";
    m_deep[kSourceHd].recordSize = kStarHipRecordSize;
    m_deep[kSourceHd].name = "ST_HD.SPH";
    m_deep[kSourceHip].recordSize = kStarHipRecordSize;
    m_deep[kSourceHip].name = "ST_HIP.SPH";
}

namespace {
// The layer registered as the source of star names.
T_Stars* g_starNameSource = nullptr;
}  // namespace

T_Stars::~T_Stars()
{
    if (g_starNameSource == this) {
        RegisterObjectNameSource(OBJ_STAR, nullptr);
        g_starNameSource = nullptr;
    }
    for (int s = 0; s < 3; ++s)
        CloseDeep(s);
}

void T_Stars::Init(const int16_t* zones, SearchSpace* space)
{
    m_zoneTable = zones;
    m_space = space;
    m_initialised = 1;
    m_nameSource.stars = this;
    RegisterObjectNameSource(OBJ_STAR, &m_nameSource);
    g_starNameSource = this;
}

int T_Stars::NameSource::GetName(int32_t id, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = 0;
    if (!stars)
        return 0;
    CString designation;
    stars->GetDesignation(id, designation);
    const char* text = designation;
    const size_t n = std::min(size - 1, std::strlen(text));
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return n > 0;
}

void T_Stars::SetCatalogueFolder(const std::string& folder)
{
    m_folder = folder;
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
    m_folderSet = true;
    m_descReader.reset();
}

std::string T_Stars::Path(const char* name) const
{
    if (m_folderSet)
        return m_folder + name;
    return FW_ResolveMediaPath((std::string("CATALOGS:") + name).c_str());
}

void T_Stars::SetSprites(SpriteSet* magnitudeSprites, SpriteSet* symbols)
{
    m_starSprites = magnitudeSprites;
    m_symbolSprites = symbols;
    m_spritesTried = true;
}

void T_Stars::Report(const char* file, const char* what, bool& reported)
{
    if (reported)
        return;
    reported = true;
    const std::string text = std::string("'") + file + "'\n" + what;
    if (s_report)
        s_report(text.c_str());
}

int T_Stars::LoadCatalogue()
{
    // Loaded once; the frame asks every time it shows stars.
    if (m_brightLoaded && m_namesLoaded && m_userLoaded && m_descReader)
        return 1;
    if (!m_descReader) {
        const std::string folder = m_folderSet ? m_folder : std::string(FW_ResolveMediaPath("CATALOGS:"));
        m_descReader = std::make_unique<T_StarDescReader>(
            (folder.empty() || folder.back() == '/' ? folder : folder + "/").c_str());
    }
    if (!m_brightLoaded) {
        bool found = false;
        const std::vector<uint8_t> bytes = ReadWholeFile(Path("ST_RAM_3.DAT"), found);
        if (!found) {
            Report("ST_RAM_3.DAT", "File not found", m_reportedBright);
            return 0;
        }
        // A damaged file is said once; the zones that are sound still draw.
        std::vector<StarRecord> records;
        StarZoneEntry index[kStarZoneCount];
        std::string why;
        const int dropped = SalvageStarFile(bytes.data(), bytes.size(), kStarRecordSize, records, index, &why);
        if (!why.empty()) {
            const std::string text = "File damaged (" + why + "): the stars of " + std::to_string(dropped) +
                                     " of " + std::to_string(kStarZoneCount) + " sky zones are left out";
            Report("ST_RAM_3.DAT", text.c_str(), m_reportedBright);
        }
        m_bright.swap(records);
        std::memcpy(m_brightIndex, index, sizeof index);
        m_brightLoaded = true;
        m_orbitStars.clear();
        for (const StarRecord& c : m_bright)
            if (const VisualOrbit* o = (c.flags & kStarHasHip) ? FindOrbitOfCompanion(c.hip) : nullptr)
                for (const StarRecord& p : m_bright)
                    if ((p.flags & kStarHasHip) && p.hip == o->primary && p.number != c.number)
                        m_orbitStars.push_back({c.number, p.number, o});
    }
    if (!m_namesLoaded) {
        bool found = false;
        std::vector<uint8_t> names = ReadWholeFile(Path("NAMES.BIN"), found);
        if (!found) {
            Report("NAMES.BIN", "File not found", m_reportedNames);
            return 0;
        }
        if (names.size() % 26 != 0) {
            Report("NAMES.BIN", "File reading error", m_reportedNames);
            return 0;
        }
        // Each name is text ended by a zero inside its 26 bytes; one that is not is left
        // empty (its star shows no name) and the damage is said once.
        int unreadable = 0;
        for (size_t at = 0; at < names.size(); at += 26) {
            uint8_t* r = names.data() + at;
            uint8_t* end = std::find(r, r + 26, uint8_t(0));
            if (end == r + 26 || !std::all_of(r, end, [](uint8_t c) { return c >= 0x20 && c != 0x7F; })) {
                std::fill(r, r + 26, uint8_t(0));
                ++unreadable;
            }
        }
        if (unreadable) {
            const std::string text = "File damaged: " + std::to_string(unreadable) + " of " +
                                     std::to_string(names.size() / 26) + " star names cannot be read and are not shown";
            Report("NAMES.BIN", text.c_str(), m_reportedNames);
        }
        m_names.swap(names);
        m_namesLoaded = true;
        // A name index beyond the names read is dropped, so no label reads past them.
        for (StarRecord& r : m_bright)
            if (r.nameIndex < -1 || r.nameIndex >= NameCount())
                r.nameIndex = -1;
    }
    LoadUserStars();
    m_userLoaded = true;
    return 1;
}

int T_Stars::LoadUserStars()
{
    const std::string path = m_userFile.empty() ? UserCatalogFilePath("user_Stars.ctl") : m_userFile;
    bool found = false;
    std::vector<uint8_t> bytes = ReadWholeFile(path, found);
    if (!found || bytes.size() < 4)
        return 1;  // the previous user stars stay
    const size_t count = (bytes.size() - 4) / kUserStarRecordSize;
    std::vector<uint8_t> records(bytes.begin() + 4, bytes.begin() + 4 + std::ptrdiff_t(count * kUserStarRecordSize));
    m_userStars.swap(records);
    m_userStarCount = int(count);
    // A user star's information record was built from the records read before.
    if (m_infoId != -1 && (m_infoId & kUserFlag))
        m_infoId = -1;
    return 1;
}

T_Stars::DeepFile* T_Stars::Deep(int source)
{
    return source >= 0 && source < 3 ? &m_deep[source] : nullptr;
}

bool T_Stars::IsDeepFileOpen(int source) const
{
    return source >= 0 && source < 3 && m_deep[source].file != nullptr;
}

int T_Stars::OpenDeep(int source)
{
    DeepFile* f = Deep(source);
    if (!f)
        return 0;
    if (f->file)
        return 1;
    FILE* file = NXOpenRegularStream(Path(f->name).c_str(), "rb");
    if (!file) {
        Report(f->name, "File not found", f->reported);
        return 0;
    }
    uint8_t index[kStarIndexSize];
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    StarZoneEntry zones[kStarZoneCount];
    const bool ok = size >= kStarIndexSize && std::fseek(file, 0, SEEK_SET) == 0 &&
                    std::fread(index, 1, sizeof index, file) == sizeof index &&
                    ParseStarZoneIndex(index, sizeof index, (size - kStarIndexSize) / f->recordSize, zones);
    std::string why = ok ? "" : "zone index out of range";
    if (ok && (size - kStarIndexSize) % f->recordSize != 0)
        why = "not a whole number of records";
    if (ok && why.empty())
        CheckStarZoneCoverage(zones, (size - kStarIndexSize) / f->recordSize, &why);
    if (!why.empty()) {
        std::fclose(file);
        Report(f->name, ("File damaged (" + why + ")").c_str(), f->reported);
        return 0;
    }
    int largest = 0;
    for (const StarZoneEntry& z : zones)
        largest = std::max<int>(largest, z.count);
    f->file = file;
    std::memcpy(f->index, zones, sizeof zones);
    f->buffer.assign(size_t(largest) * size_t(f->recordSize), 0);
    f->bufferZone = -1;
    f->decoded.assign(size_t(kStarZoneCount), {});
    f->columns.assign(size_t(kStarZoneCount), {});
    f->zoneRead.assign(size_t(kStarZoneCount), 0);
    f->taken.assign(size_t(kStarZoneCount), 0);
    f->takenFor.assign(size_t(kStarZoneCount), 0);
    return 1;
}

void T_Stars::CloseDeep(int source)
{
    DeepFile* f = Deep(source);
    if (!f || !f->file)
        return;
    std::fclose(f->file);
    f->file = nullptr;
    f->buffer.clear();
    f->buffer.shrink_to_fit();
    f->bufferZone = -1;
    f->decoded.clear();
    f->columns.clear();
    f->zoneRead.clear();
    f->taken.clear();
    f->takenFor.clear();
}

bool T_Stars::ReadZone(DeepFile& f, int zone)
{
    if (zone < 0 || zone >= kStarZoneCount || f.zoneRead.size() != size_t(kStarZoneCount))
        return false;
    if (f.zoneRead[size_t(zone)])
        return true;
    f.bufferZone = -1;
    const StarZoneEntry z = f.index[zone];
    const size_t bytes = size_t(z.count) * size_t(f.recordSize);
    if (bytes > f.buffer.size())
        return false;
    if (std::fseek(f.file, long(kStarIndexSize) + long(z.first) * f.recordSize, SEEK_SET) != 0 ||
        std::fread(f.buffer.data(), 1, bytes, f.file) != bytes)
        return false;
    f.bufferZone = zone;
    std::vector<StarRecord>& records = f.decoded[size_t(zone)];
    records.resize(size_t(z.count));
    for (size_t i = 0; i < records.size(); ++i)
        DecodeStarRecord(f.buffer.data() + i * size_t(f.recordSize), f.recordSize, records[i]);
    f.columns[size_t(zone)].Build(records.data(), records.size());
    f.zoneRead[size_t(zone)] = 1;
    return true;
}

int T_Stars::StartSource(const StarSettings& s) const
{
    const bool deep = s.faintLimit > 90 && (s.drawMode != StarDrawMode::MagnitudeSprites || g_LimitingMagnitudeCode > 90);
    if (!deep)
        return kSourceBright;
    switch (s.catalogue) {
    case StarCatalogue::Hipparcos: return kSourceHip;
    case StarCatalogue::HenryDraper: return kSourceHd;
    case StarCatalogue::FK5:
    case StarCatalogue::Bright: return kSourceBright;
    default: return kSourceTycho;
    }
}

const StarFilter& T_Stars::CurrentFilter() const
{
    if (!m_drawing) {
        const StarSettings s = ReadStarSettings(m_settingsBlock ? m_settingsBlock : m_settings);
        if (!m_filter.BuiltFor(s, g_LimitingMagnitudeCode))
            m_filter.Build(s, g_LimitingMagnitudeCode);
    }
    return m_filter;
}

int T_Stars::FilterStar(const StarRecord& r) const
{
    return CurrentFilter().Verdict(r);
}

void T_Stars::StarDirection(const StarRecord& r, Vector3& out) const
{
    out = PlaceStar(r, g_YearsSinceJ2000 * kMotionUnit, g_pSkyViewState ? g_pSkyViewState->m_observerState : nullptr,
                    m_drawing ? m_frameAberration : FrameAberration());
}

const uint8_t* T_Stars::UserRecord(int32_t id, int* position) const
{
    const int32_t plain = id & ~kUserFlag;
    for (int i = 0; i < m_userStarCount; ++i) {
        int32_t rid;
        std::memcpy(&rid, m_userStars.data() + size_t(i) * kUserStarRecordSize + 16, 4);
        if ((rid & ~kUserFlag) == plain) {
            if (position)
                *position = i;
            return m_userStars.data() + size_t(i) * kUserStarRecordSize;
        }
    }
    return nullptr;
}

bool T_Stars::TakeUserStar(int index, StarRecord& out, Vector3& direction)
{
    const StarSettings s = m_drawing ? m_frameSettings : ReadStarSettings(m_settingsBlock ? m_settingsBlock : m_settings);
    const UserStar u = ParseUser(m_userStars.data() + size_t(index) * kUserStarRecordSize);
    const double cls = (u.magnitude + 2.0) * 10.0;
    if (!(cls >= s.brightLimit) || cls > s.faintLimit || (s.drawMode == StarDrawMode::MagnitudeSprites && cls > g_LimitingMagnitudeCode))
        return false;
    const bool undefinedOk = s.undefinedFlags != 0;
    if (u.spectral == 255) {
        if (!undefinedOk)
            return false;
    } else if (u.spectral < s.spectralRange[0] || u.spectral > s.spectralRange[1]) {
        return false;
    }
    if (u.luminosity == -1) {
        if (!undefinedOk)
            return false;
    } else if (u.luminosity < s.luminosityRange[0] || u.luminosity > s.luminosityRange[1]) {
        return false;
    }
    std::memset(&out, 0, sizeof out);
    out.number = u.id | kUserFlag;
    out.magClass = uint8_t(std::clamp(cls, 0.0, 255.0));
    out.spectral = u.spectral == 255 ? 255 : uint8_t(u.spectral - 10);
    out.luminosity = u.luminosity < 0 ? 255 : uint8_t(u.luminosity);
    out.hd = -1;
    out.bsc = out.fk5 = -1;
    std::memset(out.bayer, 0xFF, 4);
    out.nameIndex = -1;
    double ra = 0, dec = 0;
    const int32_t jd = g_pSkyViewState ? g_pSkyViewState->m_jd : 2451545;
    const double fr = g_pSkyViewState ? g_pSkyViewState->m_dayFraction : 0.0;
    GetApparentPosition(out.number, jd, fr, ra, dec, 0);
    direction = VectorFromAngles(ra, dec);
    return true;
}

const StarRecord* T_Stars::NextRecord(const int16_t* zoneFlags, StarWalk& w, StarRecord& userOut, Vector3& userDirection)
{
    const StarSettings s = m_drawing ? m_frameSettings : ReadStarSettings(m_settingsBlock ? m_settingsBlock : m_settings);
    const StarFilter& filter = CurrentFilter();
    if (!w.started) {
        w = StarWalk{};
        w.started = true;
        w.source = StartSource(s);
    }
    while (w.source <= kSourceUser) {
        if (w.source < kSourceBright) {
            DeepFile& f = m_deep[w.source];
            if (!f.file && !OpenDeep(w.source)) {
                // A file that is missing or damaged is left out; the others still draw.
                ++w.source;
                w.zone = 0;
                w.record = 0;
                continue;
            }
            for (; w.zone < kStarZoneCount; ++w.zone, w.record = 0) {
                if (!zoneFlags[w.zone] || f.index[w.zone].count == 0)
                    continue;
                if (!ReadZone(f, w.zone))
                    continue;
                const std::vector<StarRecord>& records = f.decoded[size_t(w.zone)];
                if (const StarRecord* r = NextInZone(records.data(), int(records.size()), w.record, filter))
                    return r;
            }
        } else if (w.source == kSourceBright) {
            if (m_brightLoaded && s.brightLimit < 130) {
                for (; w.zone < kStarZoneCount; ++w.zone, w.record = 0) {
                    if (!zoneFlags[w.zone])
                        continue;
                    const StarZoneEntry z = m_brightIndex[w.zone];
                    if (const StarRecord* r = NextInZone(m_bright.data() + z.first, z.count, w.record, filter))
                        return r;
                }
            }
        } else {
            while (w.record < m_userStarCount) {
                const int i = w.record++;
                if (TakeUserStar(i, userOut, userDirection))
                    return &userOut;
            }
        }
        ++w.source;
        w.zone = 0;
        w.record = 0;
    }
    w = StarWalk{};
    return nullptr;
}

int T_Stars::NextStar(const int16_t* zoneFlags, StarWalk& w, StarRecord& out, Vector3& direction)
{
    const StarRecord* r = NextRecord(zoneFlags, w, out, direction);
    if (!r)
        return 0;
    if (r != &out) {
        out = *r;
        StarDirection(*r, direction);
    }
    return 1;
}

int T_Stars::GetInfoRecord(int32_t id, int, const uint8_t** out)
{
    if (out)
        *out = nullptr;
    if (id == m_infoId && m_infoId != -1) {
        if (out)
            *out = m_info;
        return 1;
    }
    if (id & kUserFlag) {
        const uint8_t* p = UserRecord(id);
        if (!p)
            return 0;
        const UserStar u = ParseUser(p);
        uint8_t rec[kStarDescRecordSize];
        StarDescTemplate(rec);
        // Not a number (a damaged user record) stores 0.
        auto toShort = [](double v) { return v == v ? int16_t(std::clamp(v, -32768.0, 32767.0)) : int16_t(0); };
        const int16_t mag100 = toShort(u.magnitude * 100.0);
        std::memcpy(rec + 6, &mag100, 2);
        std::memcpy(rec + 8, &u.ra, 8);
        std::memcpy(rec + 16, &u.dec, 8);
        const float pmRa = float(u.pmRa), pmDec = float(u.pmDec);
        std::memcpy(rec + 24, &pmRa, 4);
        std::memcpy(rec + 28, &pmDec, 4);
        // A distance of 0 (or not a number) means unknown: no parallax.
        const float plx = u.distance > 0.0 ? float(3.261613319666658 / u.distance * 4.848136811095355e-6) : 0.0f;
        std::memcpy(rec + 32, &plx, 4);
        // The colour index B - V, a double in magnitudes, is held in hundredths (to the
        // nearest, so that 0.29 reads back as 0.29).
        const int16_t v36[3] = {toShort(std::round(u.value68 * 100.0)), mag100, mag100};
        std::memcpy(rec + 36, v36, 6);
        std::memset(rec + 50, 0, 12);
        const float zero = 0.0f;
        std::memcpy(rec + 62, &zero, 4);
        static const char* const kLum[8] = {"Ia", "Ib", "II", "III", "IV", "V", "VI", "VII"};
        static const char kLetters[] = " OBAFGKMSRNC";
        char spectral[13] = "";
        if (u.spectral >= 10 && u.spectral < 120 && u.luminosity >= 0 && u.luminosity <= 7)
            std::snprintf(spectral, sizeof spectral, "%c%d %s", kLetters[u.spectral / 10], u.spectral % 10,
                          kLum[u.luminosity]);
        std::memcpy(rec + 66, spectral, 13);
        std::memset(rec + 96, 0, 26);
        std::memcpy(rec + 96, u.name, std::strlen(u.name));
        std::memcpy(m_info, rec, sizeof rec);
    } else {
        if (!m_descReader)
            LoadCatalogue();
        const uint8_t* r = m_descReader ? m_descReader->ReadRecord(id) : nullptr;
        if (!r)
            return 0;
        std::memcpy(m_info, r, sizeof m_info);
    }
    m_infoId = id;
    if (out)
        *out = m_info;
    return 1;
}

void T_Stars::GetName(int32_t id, char* text, size_t size)
{
    if (!text || size == 0)
        return;
    text[0] = 0;
    const uint8_t* r = nullptr;
    if (!GetInfoRecord(id, 0, &r) || !r)
        return;
    const size_t n = std::min(size - 1, strnlen(reinterpret_cast<const char*>(r + 96), 26));
    std::memcpy(text, r + 96, n);
    text[n] = 0;
}

double T_Stars::GetMagnitude(int32_t id)
{
    const uint8_t* r = nullptr;
    if (!GetInfoRecord(id, 0, &r) || !r)
        return 9999.0;
    int16_t m;
    std::memcpy(&m, r + 6, 2);
    return m * 0.01;
}

int T_Stars::GetApparentPosition(int32_t id, int32_t jd, double fraction, double& ra, double& dec, int precess)
{
    if (const OrbitStar* o = (id & kUserFlag) ? nullptr : OrbitStarOf(id)) {
        // The primary's place, and the companion where its orbit has it from there: the
        // position angle from the north through the east.
        double a0, d0;
        if (!GetApparentPosition(o->primary, jd, fraction, a0, d0, precess))
            return 0;
        double angle, separation;
        OrbitMeasure(*o->orbit, 2000.0 + (double(jd) - 2451545.0 + fraction) / 365.25, angle, separation);
        const double t = angle * kPi / 180.0, s = separation * kPi / (180.0 * 3600.0);
        const double sd = std::sin(d0) * std::cos(s) + std::cos(d0) * std::sin(s) * std::cos(t);
        dec = std::asin(std::clamp(sd, -1.0, 1.0));
        ra = a0 + std::atan2(std::sin(t) * std::sin(s) * std::cos(d0), std::cos(s) - std::sin(d0) * sd);
        ra = std::fmod(ra, 2.0 * kPi);
        if (ra < 0.0)
            ra += 2.0 * kPi;
        return 1;
    }
    const uint8_t* r = nullptr;
    if (!GetInfoRecord(id, 0, &r) || !r)
        return 0;
    double a, d;
    float ma, md, p;
    std::memcpy(&a, r + 8, 8);
    std::memcpy(&d, r + 16, 8);
    std::memcpy(&ma, r + 24, 4);
    std::memcpy(&md, r + 28, 4);
    std::memcpy(&p, r + 32, 4);
    const double years = (double(jd) - 2451545.0 + fraction) * 0.000027378507871321012 * 100.0;
    const double* P = g_pSkyViewState ? g_pSkyViewState->m_observerState : nullptr;
    const double px = P ? P[0] : 0.0, py = P ? P[1] : 0.0, pz = P ? P[2] : 0.0;
    const double sa = std::sin(a), ca = std::cos(a), sd = std::sin(d), cd = std::cos(d);
    Vector3 v = {cd * ca + years * (-sa * cd * ma - ca * sd * md) - p * px,
                 cd * sa + years * (ca * cd * ma - sa * sd * md) - p * py,
                 sd + years * cd * md - p * pz};
    Aberrate(v, FrameAberration());
    if (precess) {
        double m[9];
        const bool far = !g_pSkyViewState ||
                         std::fabs((double(jd) + fraction) - (g_pSkyViewState->m_jd + g_pSkyViewState->m_dayFraction)) > 1.0;
        if (far)
            reduction_matrix(0, 0, 2451545, 0.0, jd, fraction, nullptr, nullptr, m, nullptr, nullptr, nullptr, nullptr);
        else
            std::memcpy(m, g_pSkyViewState->m_reductionMatrix, sizeof m);
        v = Matrix3MulVector(Matrix3FromArray(m), v);
    }
    AnglesFromVector(v.x, v.y, v.z, ra, dec);
    return 1;
}

void T_Stars::GetFullDesignation(const StarRecord& r, CString& out)
{
    CString star;
    star.LoadString(IDS_STAR);
    if (star.IsEmpty())
        star = "Star";
    out.Empty();
    if (r.number & kUserFlag) {
        if (const uint8_t* p = UserRecord(r.number))
            out.Format("%s:%s", LPCSTR(star), ParseUser(p).name);
        return;
    }
    if (r.nameIndex >= 0) {
        char name[32];
        GetName(r.number, name, sizeof name);
        out.Format("%s:%s", LPCSTR(star), name);
        return;
    }
    char bayer[64] = "";
    if (r.flags & kStarBayer) {
        AppendBayerFlamsteed(r.bayer, bayer, sizeof bayer);
        out.Format("%s:%s", LPCSTR(star), bayer);
    } else if (r.flags & kStarBsc) {
        out.Format("%s:BSC %d", LPCSTR(star), r.bsc);
    } else if (r.flags & kStarFk5) {
        out.Format("%s:FK5 %d", LPCSTR(star), r.fk5);
    } else if (r.flags & kStarHd) {
        out.Format("%s:HD %d", LPCSTR(star), r.hd);
    } else if (r.flags & kStarHasHip) {
        out.Format("%s:Hip %ld", LPCSTR(star), long(r.hip));
    } else if (r.flags & kStarTycho) {
        out.Format("%s:Tycho %d-%d-%d", LPCSTR(star), r.tycho[0], r.tycho[1], r.tycho3);
    }
}

void T_Stars::GetDesignation(int32_t id, CString& out)
{
    out.Empty();
    if (id & kUserFlag) {
        if (const uint8_t* p = UserRecord(id))
            out.Format("%s", ParseUser(p).name);
        return;
    }
    const uint8_t* r = nullptr;
    if (!GetInfoRecord(id, 0, &r) || !r)
        return;
    char name[27];
    std::memcpy(name, r + 96, 26);
    name[26] = 0;
    if (name[0]) {
        out = name;
        return;
    }
    const uint8_t flags = r[0];
    int16_t v16;
    int32_t v32;
    if ((flags & kStarBayer) && r[95] != 0xFF) {
        char bayer[64] = "";
        AppendBayerFlamsteed(r + 92, bayer, sizeof bayer);
        out = bayer;
    } else if (flags & kStarBsc) {
        std::memcpy(&v16, r + 84, 2);
        out.Format("BSC %d", v16);
    } else if (flags & kStarFk5) {
        std::memcpy(&v16, r + 90, 2);
        out.Format("FK5 %d", v16);
    } else if (flags & kStarHd) {
        std::memcpy(&v32, r + 86, 4);
        out.Format("HD %d", v32);
    } else if (flags & kStarHasHip) {
        std::memcpy(&v32, r + 1, 4);
        out.Format("Hip %ld", long(v32));
    } else if (flags & kStarTycho) {
        int16_t a, b;
        std::memcpy(&a, r + 1, 2);
        std::memcpy(&b, r + 3, 2);
        out.Format("Tycho %d-%d-%d", a, b, r[5]);
    }
}

int T_Stars::FindNear(double ra, double dec, ObjectRefArray* out, double radius)
{
    int16_t zones[kStarZoneCount] = {};
    MarkSkyZonesAround(ra, dec, radius, zones);
    if (!m_brightLoaded)
        LoadCatalogue();
    const bool detail = g_pSkyViewState && StarsPlacedInFull(*g_pSkyViewState);
    const double cosRadius = std::cos(radius);
    // A record's place farther than this is no full place within the radius.
    const double cosRecordRadius = std::cos(std::min(radius + kStarRecordPlaceError, kPi));
    StarWalk w;
    StarRecord r;
    Vector3 d;
    auto cosFrom = [&](double a, double b) {
        return std::sin(b) * std::sin(dec) + std::cos(a - ra) * std::cos(b) * std::cos(dec);
    };
    while (NextStar(zones, w, r, d)) {
        double a, b;
        AnglesFromVector(d.x, d.y, d.z, a, b);
        const bool orbit = !m_orbitStars.empty() && OrbitStarOf(r.number);
        if ((detail || orbit) && g_pSkyViewState) {
            if (!(r.number & kUserFlag) && !orbit && cosFrom(a, b) < cosRecordRadius)
                continue;
            GetApparentPosition(r.number, g_pSkyViewState->m_jd, g_pSkyViewState->m_dayFraction, a, b, 0);
        }
        const double c = cosFrom(a, b);
        if (c >= cosRadius && out) {
            CString name;
            GetFullDesignation(r, name);
            ObjectRef ref(LPCSTR(name), 2, r.number);
            out->Add(ref);
        }
    }
    return 0;
}

bool StarsPlacedInFull(const SkyViewState& vs)
{
    return vs.m_fieldOfView < g_StarDetailFov || vs.m_projectionScale > kStarPreciseScale;
}

bool T_Stars::MayShowInFull(const Vector3& d) const
{
    const SkyViewState& vs = *g_pSkyViewState;
    const Matrix3& m = m_view;
    const double z = m.m20 * d.x + m.m21 * d.y + m.m22 * d.z;
    if (!(z > m_cosFullCone))
        return false;
    // Within the cone the screen's projection stretches a small angle by at most the
    // scale over z squared (z being at least a little above 0 where the screen's corners are).
    const double k = vs.m_projectionScale * 32767.0 / (double(vs.m_fixedUnit) + 32767.0 * z);
    const double px = k * (m.m00 * d.x + m.m01 * d.y + m.m02 * d.z);
    const double py = k * (m.m10 * d.x + m.m11 * d.y + m.m12 * d.z);
    const double margin = 9.0 + 2.0 * kStarRecordPlaceError * vs.m_projectionScale / std::max(z * z, 0.25);
    const double w = vs.m_screenSize[0] / 2, h = vs.m_screenSize[1] / 2;
    return std::fabs(px) <= std::max(w, double(m_raster->width) - w) + margin &&
           std::fabs(py) <= std::max(h, double(m_raster->height) - h) + margin;
}

bool T_Stars::ProjectStarToScreen(const StarRecord& r, Vector3 d, PendingStar& out)
{
    const SkyViewState& vs = *g_pSkyViewState;
    NormalizeStar(d);
    int x = 0, y = 0;
    if (m_detail || (!m_orbitStars.empty() && OrbitStarOf(r.number))) {
        // The full place takes the star's description; a star whose record's place is
        // too far off the raster for it to show is left without (a companion on its
        // orbit may stand farther from its record's place, and is always placed).
        if (!(r.number & kUserFlag) && !MayShowInFull(d) && !OrbitStarOf(r.number))
            return false;
        double a, b;
        if (!GetApparentPosition(r.number, vs.m_jd, vs.m_dayFraction, a, b, 0))
            return false;
        d = VectorFromAngles(a, b);
    }
    if (!ProjectStar(d, m_view, vs, x, y))
        return false;
    return FinishPlacement(r.magClass, r.spectral, x, y, out);
}

bool T_Stars::FinishPlacement(uint8_t magClass, uint8_t spectral, int x, int y, PendingStar& out)
{
    if (!OnScreen(x, y))
        return false;
    SetSprite(magClass, spectral, x, y, out);
    if (out.sprite && out.desc.sizeMode != 0)
        m_starSprites->Prefetch(x, y, out.desc.frame);
    return true;
}

void T_Stars::DrawProjected(const PendingStar& p)
{
    const StarRecord& r = *p.record;
    const int x = p.x, y = p.y;
    const StarSettings& s = m_frameSettings;
    if (s.drawMode == StarDrawMode::MagnitudeSprites) {
        if (p.sprite)
            p.sprite->Draw(x, y, p.desc);
    } else if (s.drawMode == StarDrawMode::Symbols) {
        if (m_symbolSprites)
            m_symbolSprites->DrawSolid(x, y, r.kind == 0 ? 2 : r.kind == 2 ? 3 : 4);
    }
    LabelAndMark(r, p.source, p.userPosition, x, y);
}

void T_Stars::LabelAndMark(const StarRecord& r, int source, int userPosition, int x, int y)
{
    const StarSettings& s = m_frameSettings;
    if (m_space && s.labels >= 10 && s.labelLimit >= r.magClass)
        PlaceStarLabel(*m_space, r, s.labels, source, userPosition, x, y);
    const int dx = x - m_centerX, dy = y - m_centerY;
    if (dx * dx + dy * dy < 16) {
        g_pSkyViewState->m_frameObjectRef[0] = 2;
        g_pSkyViewState->m_frameObjectRef[1] = r.number;
    }
}

bool T_Stars::BeginFrame(const RasterInfo* raster, const void* settingsBlock)
{
    if (!raster || !g_pSkyViewState)
        return false;
    if (settingsBlock)
        m_settings = settingsBlock;
    m_frameSettings = ReadStarSettings(settingsBlock ? settingsBlock : (m_settingsBlock ? m_settingsBlock : m_settings));
    const StarSettings& s = m_frameSettings;
    SkyViewState& vs = *g_pSkyViewState;
    m_raster = raster;
    m_centerX = raster->width / 2;
    m_centerY = raster->height / 2;
    m_view = Matrix3FromArray(&vs.m_viewMatrix[0][0]);
    g_YearsSinceJ2000 = (double(vs.m_jd) - 2451545.0 + vs.m_dayFraction) * 0.0027378507871321013;
    if (!m_brightLoaded && !LoadCatalogue())
        return false;
    if (g_SkyBrightness > 3 && s.drawMode == StarDrawMode::MagnitudeSprites)
        return false;
    // A chosen catalogue needs none of the deep files its stars are not in.
    switch (s.catalogue) {
    case StarCatalogue::Hipparcos: CloseTychoFile(); CloseHdFile(); break;
    case StarCatalogue::HenryDraper: CloseTychoFile(); break;
    case StarCatalogue::FK5:
    case StarCatalogue::Bright: CloseTychoFile(); CloseHdFile(); CloseHipFile(); break;
    default: break;
    }
    if (!m_spritesTried) {
        m_spritesTried = true;
        auto load = [](const char* path) -> std::unique_ptr<SpriteSet> {
            bool found = false;
            const std::vector<uint8_t> bytes = ReadWholeFile(FW_ResolveMediaPath(path), found);
            auto set = std::make_unique<SpriteSet>();
            if (!found || !set->Parse(bytes.data(), bytes.size()))
                return nullptr;
            return set;
        };
        m_ownStarSprites = load("MEDIA:SKYOBJCT:ICONS:STSPRITE.DAT");
        m_ownSymbolSprites = load("MEDIA:SKYOBJCT:ICONS:ASSPRITE.DAT");
        m_starSprites = m_ownStarSprites.get();
        m_symbolSprites = m_ownSymbolSprites.get();
    }
    m_detail = StarsPlacedInFull(vs);
    m_cosFullCone = std::cos(std::min(vs.m_fieldOfView + kStarRecordPlaceError, kPi));
    m_frameAberration = FrameAberration();
    SetSpriteColour(203, 203, 203);
    if (!m_filter.BuiltFor(m_frameSettings, g_LimitingMagnitudeCode))
        m_filter.Build(m_frameSettings, g_LimitingMagnitudeCode);
    // The sprites by class for this frame: the descriptor SpriteIndexFromMagnitude
    // fills is its ramps, a ramp row by spectral class and a frame by magnitude class.
    for (int v = 0; v < 256; ++v) {
        SpriteDescriptor d;
        d.sizeMode = 1;
        SpriteIndexFromMagnitude(d, uint8_t(v), int8_t(v == 255 ? 0 : FoldSpectral(v) + 9));
        m_classSprite[v] = {d.frame, d.sizeMode};
        m_spectralRow[v] = d.rampRow;
        m_frameRamps = d.ramps;
    }
    return true;
}

int T_Stars::TakeBatch(const int16_t* zones, StarWalk& w, TakenStar* taken, int capacity, bool& more)
{
    int n = 0;
    while (n < capacity) {
        TakenStar& t = taken[n];
        t.record = NextRecord(zones, w, t.user, t.direction);
        if (!t.record) {
            more = false;
            break;
        }
        t.source = w.source;
        t.userPosition = w.source == kSourceUser ? w.record - 1 : -1;
        ++n;
        if (w.source >= kSourceUser)
            continue;
        // The rest of this zone's records straight from its array, as NextRecord would
        // hand them out one by one.
        const StarRecord* records;
        int count;
        if (w.source == kSourceBright) {
            const StarZoneEntry z = m_brightIndex[w.zone];
            records = m_bright.data() + z.first;
            count = z.count;
        } else {
            const std::vector<StarRecord>& zone = m_deep[w.source].decoded[size_t(w.zone)];
            records = zone.data();
            count = int(zone.size());
        }
        while (n < capacity) {
            const StarRecord* r = NextInZone(records, count, w.record, m_filter);
            if (!r)
                break;
            taken[n].record = r;
            taken[n].source = w.source;
            taken[n].userPosition = -1;
            ++n;
        }
    }
    return n;
}

int T_Stars::PlaceBatch(const TakenStar* taken, int n, const Frame& frame, PendingStar* placed)
{
    int m = 0;
    auto keep = [&](const TakenStar& t) {
        placed[m].record = t.record;  // the batch's records stay put until it is drawn
        placed[m].source = t.source;
        placed[m].userPosition = t.userPosition;
        ++m;
    };
    // (A companion on its orbit is placed on its own, from its primary.)
    auto catalogue = [&](int i) {
        return taken[i].record != &taken[i].user && (m_orbitStars.empty() || !OrbitStarOf(taken[i].record->number));
    };
    auto finish = [&](const StarRecord& r, int x, int y) { return FinishPlacement(r.magClass, r.spectral, x, y, placed[m]); };
    for (int i = 0; i < n; ++i) {
        const TakenStar& t = taken[i];
        if (!m_detail && i + 3 < n && catalogue(i) && catalogue(i + 1) && catalogue(i + 2) && catalogue(i + 3)) {
            // Four catalogue stars side by side in the lanes of vector registers.
            const StarRecord* four[4] = {t.record, taken[i + 1].record, taken[i + 2].record, taken[i + 3].record};
            int x[4], y[4];
            bool ok[4];
            PlaceQuad(four, frame, x, y, ok);
            for (int k = 0; k < 4; ++k)
                if (ok[k] && finish(*four[k], x[k], y[k]))
                    keep(taken[i + k]);
            i += 3;
            continue;
        }
        if (!m_detail && catalogue(i) && i + 1 < n && catalogue(i + 1)) {
            // Two catalogue stars side by side in the lanes of one register.
            const TakenStar& u = taken[i + 1];
            int x[2], y[2];
            bool ok[2];
            PlacePair(*t.record, *u.record, frame, x, y, ok);
            if (ok[0] && finish(*t.record, x[0], y[0]))
                keep(t);
            if (ok[1] && finish(*u.record, x[1], y[1]))
                keep(u);
            ++i;
            continue;
        }
        const Vector3 d = t.record != &t.user ? PlaceStar(*t.record, frame.motionT, frame.observer, m_frameAberration)
                                              : t.direction;
        if (ProjectStarToScreen(*t.record, d, placed[m]))
            keep(t);
    }
    return m;
}

void T_Stars::DrawDeepZone(DeepFile& f, int zone, int source, const Frame& frame, PendingStar* placed)
{
    const StarColumns& c = f.columns[size_t(zone)];
    const StarRecord* records = f.decoded[size_t(zone)].data();
    int count = int(c.Size());
    // Mostly the filter takes a zone's stars down to a magnitude and none after: that
    // many, once for each filter.
    if (f.takenFor[size_t(zone)] != m_filter.Id()) {
        int n = 0;
        StarVerdict verdict = kStarFainter;
        while (n < count && (verdict = m_filter.Verdict(c.flags[size_t(n)], c.luminosity[size_t(n)],
                                                         c.spectral[size_t(n)], c.magClass[size_t(n)])) == kStarTake)
            ++n;
        f.taken[size_t(zone)] = n == count || verdict == kStarFainter ? n : -1;
        f.takenFor[size_t(zone)] = m_filter.Id();
    }
    const bool prefix = f.taken[size_t(zone)] >= 0;
    if (prefix)
        count = f.taken[size_t(zone)];
    int entries[kStarBatch], x[kStarBatch], y[kStarBatch];
    bool ok[kStarBatch];
    const bool lean = m_frameSettings.drawMode == StarDrawMode::MagnitudeSprites && m_starSprites;
    // Made once for the zone, not for each batch: every field a batch's stars use is
    // set for each of them.
    static thread_local SpriteDescriptor d[kStarBatch];
    for (int next = 0; next < count;) {
        // The stars the filter takes, as NextInZone would hand them out.
        int n = 0;
        if (prefix)
            for (; n < kStarBatch && next < count; ++next)
                entries[n++] = next;
        while (n < kStarBatch && next < count) {
            const StarVerdict verdict = m_filter.Verdict(c.flags[size_t(next)], c.luminosity[size_t(next)],
                                                         c.spectral[size_t(next)], c.magClass[size_t(next)]);
            if (verdict == kStarFainter) {
                next = count;
                break;
            }
            if (verdict == kStarTake)
                entries[n++] = next;
            ++next;
        }
        PlaceColumns(c, entries, n, frame, x, y, ok);
        if (lean) {
            // The stars that show, and their sprites: the record is read only for a
            // label or a star at the centre.
            int shown[kStarBatch], m = 0;
            for (int k = 0; k < n; ++k) {
                shown[m] = k;
                m += int(ok[k]);
            }
            int xs[kStarBatch], ys[kStarBatch];
            for (int i = 0; i < m; ++i) {
                const int k = shown[i];
                const size_t e = size_t(entries[k]);
                const ClassSprite sprite = m_classSprite[c.magClass[e]];
                d[i].ramps = m_frameRamps;
                d[i].rampRow = m_spectralRow[c.spectral[e]];
                d[i].frame = sprite.frame;
                d[i].sizeMode = sprite.sizeMode;
                xs[i] = x[k];
                ys[i] = y[k];
            }
            // The sprites in runs up to each star that takes a label or a mark, which
            // is drawn over its own sprite before the next star's.
            const bool labels = m_space && m_frameSettings.labels >= 10;
            int from = 0;
            for (int i = 0; i < m; ++i) {
                const int dx = xs[i] - m_centerX, dy = ys[i] - m_centerY;
                if (labels || dx * dx + dy * dy < 16) {
                    m_starSprites->DrawMany(xs + from, ys + from, d + from, i + 1 - from);
                    LabelAndMark(records[entries[shown[i]]], source, -1, xs[i], ys[i]);
                    from = i + 1;
                }
            }
            m_starSprites->DrawMany(xs + from, ys + from, d + from, m - from);
            continue;
        }
        int m = 0;
        for (int k = 0; k < n; ++k) {
            // Every star is written to the next place and kept there when it shows
            // (no branch on whether it does: stars in and out of the screen mix).
            const size_t e = size_t(entries[k]);
            SetSprite(c.magClass[e], c.spectral[e], x[k], y[k], placed[m]);
            placed[m].record = records + e;  // read only for what the sprite does not tell
            placed[m].source = source;
            placed[m].userPosition = -1;
            m += int(ok[k] & OnScreen(x[k], y[k]));
        }
        for (int i = 0; i < m; ++i)
            if (placed[i].sprite && placed[i].desc.sizeMode != 0)
                m_starSprites->Prefetch(placed[i].x, placed[i].y, placed[i].desc.frame);
        for (int i = 0; i < m; ++i)
            DrawProjected(placed[i]);
    }
}

void T_Stars::Draw(const RasterInfo* raster, const void* settingsBlock)
{
    if (!BeginFrame(raster, settingsBlock))
        return;
    static const int16_t kAllZones[kStarZoneCount] = {
#define NX_ONE16 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
        NX_ONE16, NX_ONE16, NX_ONE16, NX_ONE16, NX_ONE16, NX_ONE16, NX_ONE16, NX_ONE16,
        NX_ONE16, NX_ONE16, NX_ONE16, NX_ONE16, NX_ONE16, NX_ONE16, NX_ONE16, 1, 1};
#undef NX_ONE16
    const int16_t* zones = m_zoneTable ? m_zoneTable : kAllZones;
    Frame frame;
    frame.motionT = g_YearsSinceJ2000 * kMotionUnit;
    frame.observer = g_pSkyViewState->m_observerState;
    frame.aberration = m_frameAberration;
    frame.view = m_view;
    frame.state = g_pSkyViewState;
    // Where a star can show (its sprite reaching the raster).
    frame.screenLow[0] = frame.screenLow[1] = -7;
    frame.screenHigh[0] = raster->width + 7;
    frame.screenHigh[1] = raster->height + 7;
    // The stars go in batches, in walk order: taken from the walk through the filter,
    // placed (each star's arithmetic independent of the others', and its raster rows
    // asked for), then drawn, so that neither the arithmetic nor the memory reads of one
    // star wait for those of the star before.
    static thread_local TakenStar taken[kStarBatch];
    static thread_local PendingStar placed[kStarBatch];
    m_drawing = true;
    StarWalk walk;
    if (!m_detail && FloatPlacementFits(frame)) {
        // The deep files first (their stars come first in the walk), straight from
        // their zones' columns; then the walk goes on from the bright stars.
        walk.started = true;
        for (walk.source = StartSource(m_frameSettings); walk.source < kSourceBright; ++walk.source) {
            DeepFile& f = m_deep[walk.source];
            if (!f.file && !OpenDeep(walk.source))
                continue;  // a file that is missing or damaged is left out
            for (int zone = 0; zone < kStarZoneCount; ++zone)
                if (zones[zone] && f.index[zone].count != 0 && ReadZone(f, zone))
                    DrawDeepZone(f, zone, walk.source, frame, placed);
        }
    }
    for (bool more = true; more;) {
        const int n = TakeBatch(zones, walk, taken, kStarBatch, more);
        const int m = PlaceBatch(taken, n, frame, placed);
        for (int i = 0; i < m; ++i)
            DrawProjected(placed[i]);
    }
    m_drawing = false;
}
